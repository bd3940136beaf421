/*
 * Keeps a singly linked list of tname entries with a count, freeing them in the destructor only
 * when it owns them. Prepending takes constant time, while appending walks to the last node. The
 * AddUnique calls skip duplicates, and Contains compares without regard to case.
 */
#include "namelist.h"

#include <cstring>
#include <strings.h>

NameList::NameList(const char* own, bool owns) : owns_items(owns), own_name(new_tmstring(own)) {}

NameList::NameList(bool owns) : owns_items(owns) {}

NameList::~NameList()
{
    if (owns_items) {
        free_tname_list(first);
        first = nullptr;
    }
    free_tmstring(own_name);
}

tname* NameList::Last() const
{
    tname* t = first;
    while (t && t->next)
        t = t->next;
    return t;
}

void NameList::Prepend(tname* item)
{
    item->next = first;
    first = item;
    count++;
}

void NameList::Append(tname* item)
{
    item->next = nullptr;
    if (tname* last = Last())
        last->next = item;
    else
        first = item;
    count++;
}

void NameList::AppendName(const char* text) { Append(new_tname(new_tmstring(text))); }

int NameList::AddUnique(const char* text, bool at_end)
{
    if (Contains(text))
        return 0;
    tname* t = new_tname(new_tmstring(text));
    if (at_end)
        Append(t);
    else
        Prepend(t);
    return 1;
}

int NameList::AddUniqueItem(tname* item, bool at_end)
{
    // A duplicate item is freed even if the list does not own its items, so callers must not use
    // it after a 0 return.
    if (ContainsItem(item)) {
        free_tname(item);
        return 0;
    }
    if (at_end)
        Append(item);
    else
        Prepend(item);
    return 1;
}

bool NameList::Contains(const char* text) const
{
    if (!text)
        return false;
    // A text whose last path component matches own_name counts as present, so own name "lib"
    // matches "x/LIB".
    if (own_name) {
        const char* slash = strrchr(text, '/');
        if (strcasecmp(slash ? slash + 1 : text, own_name) == 0)
            return true;
    }
    for (tname* t = first; t; t = t->next)
        if (t->name && strcasecmp(t->name, text) == 0)
            return true;
    return false;
}
