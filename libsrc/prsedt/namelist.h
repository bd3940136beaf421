// NameList: a counted list of tname records without duplicates (names
// compared ignoring case), with an optional own name that always counts as
// contained (matched against the base name of a path).
#pragma once
#include "kvt.h"

class NameList {
public:
    NameList(const char* own_name, bool owns_items);
    explicit NameList(bool owns_items);
    ~NameList();
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    int Count() const { return count; }
    tname* First() const { return first; }
    tname* Last() const;
    void Prepend(tname* item);
    void Append(tname* item);
    void AppendName(const char* text);
    // Adds a copy of the text unless contained; 1 when added.
    int AddUnique(const char* text, bool at_end);
    // The same for a ready record; a duplicate is freed and 0 returned.
    int AddUniqueItem(tname* item, bool at_end);
    bool Contains(const char* text) const;
    bool ContainsItem(tname* item) const { return item && Contains(item->name); }

private:
    int count = 0;
    tname* first = nullptr;
    bool owns_items;
    char* own_name = nullptr;
};
