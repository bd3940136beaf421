/*
 * Answers queries over the current project's design items, collecting results in UnitList, a
 * doubly linked list that only grows. db_collect_visible walks outward from an item through
 * item_owner and adds each name match in every scope it meets. Add throws code 1 when the first
 * match cannot be overloaded, and db_collect catches that as a normal end with the list kept.
 * db_lookup then renders texts from the tail, newest first. The other queries walk the project's
 * file items directly.
 */
#include "dbquery.h"
#include "dbhost.h"
#include "namelist.h"
#include "paths.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Frees only the entries; the items they point to are not touched.
UnitList::~UnitList()
{
    for (UnitEntry* e = head; e;) {
        UnitEntry* n = e->next;
        delete e;
        e = n;
    }
}

// Functions, procedures, packages and configurations may share a name, so the lookup goes on past
// them; any other first match ends it.
static bool repeatable(tobj* item)
{
    if (tdeclaration* d = item_declaration(item))
        return d->tag == EFunction_tag || d->tag == EProcedure_tag;
    if (tunit* u = item_unit(item))
        return u->tag == EPackage_tag || u->tag == EConfiguration_tag;
    return false;
}

// The throw comes after the append, so the list keeps the match that ended the lookup. Only the
// first entry added with flag 0 can throw; flags 1 and -1 never do.
void UnitList::Add(tobj* item, int flag)
{
    bool was_empty = count == 0;
    UnitEntry* e = new UnitEntry{item, tail, nullptr, 0};
    if (tail)
        tail->next = e;
    else
        head = e;
    tail = e;
    count++;
    if (flag == 0 && was_empty && !repeatable(item))
        throw EXCEPTION_THROW_ERROR(1);
}

// Zero-based from the head: Item(2) on three entries steps twice and returns the third, while
// Item(3) runs off the end and gives null. Any negative n returns the head.
tobj* UnitList::Item(int n) const
{
    UnitEntry* e = head;
    while (e && n-- > 0)
        e = e->next;
    return e && n < 0 ? e->item : nullptr;
}

// A null item name becomes an empty string.
char** UnitList::Names() const
{
    if (!count)
        return nullptr;
    char** r = (char**)calloc(count, sizeof(char*));
    int i = 0;
    for (UnitEntry* e = head; e; e = e->next) {
        const char* n = tobj_name(e->item);
        r[i++] = strdup(n ? n : "");
    }
    return r;
}

// Compares the base_part of both names, case-sensitively, and sets mark on the first hit only.
tobj* UnitList::FindBase(const char* name)
{
    const char* b = base_part(name);
    for (UnitEntry* e = head; e; e = e->next) {
        const char* n = tobj_name(e->item);
        if (n && strcmp(base_part(n), b) == 0) {
            e->mark = 1;
            return e->item;
        }
    }
    return nullptr;
}

// Each call overwrites the same buffer, and names longer than 1023 bytes are cut.
const char* ProjectLibName()
{
    static char buf[1024];
    tproject* p = design_host()->current_project();
    if (!p || !p->path)
        return nullptr;
    char* n = without_extension(base_part(p->path));
    snprintf(buf, sizeof buf, "%s", n);
    free(n);
    return buf;
}

// A file whose units list starts with a file item holds nested files and is searched recursively.
// Flag 1 keeps Add from throwing.
static void entities_of(tobj* files, UnitList* list)
{
    for (tobj* i = files; i; i = i->next) {
        tfile* f = item_file(i);
        if (!f)
            continue;
        if (f->units && f->units->tag == FileType_tag) {
            entities_of(f->units, list);
            continue;
        }
        for (tobj* u = f->units; u; u = u->next)
            if (unit_is_entity(item_unit(u)))
                list->Add(u, 1);
    }
}

// The caller owns the list; it stays empty without a project.
UnitList* db_entities()
{
    UnitList* list = new UnitList;
    if (tproject* p = design_host()->current_project())
        entities_of(p->files, list);
    return list;
}

static bool is_signal_declaration(tobj* i)
{
    tdeclaration* d = item_declaration(i);
    return d && d->tag == EDataObject_tag && d->EDataObject.kind && d->EDataObject.kind->tag == ESignal_tag;
}

static void signals_of(UnitList* list, tobj* decls)
{
    for (; decls; decls = decls->next)
        if (is_signal_declaration(decls))
            list->Add(decls, -1);
}

// Depth first: a block's signals come before those of its nested blocks.
static void block_signals(UnitList* list, tobj* blocks)
{
    for (; blocks; blocks = blocks->next)
        if (tblock* b = item_block(blocks)) {
            signals_of(list, b->declarations);
            block_signals(list, b->blocks);
        }
}

// Recursion follows back, which may be a list predecessor, so earlier siblings and then the owners
// add their signals too, up to the file item. For an architecture, the signal ports of its entity
// are added as well.
void db_unit_signals(UnitList* list, tobj* item)
{
    if (!item || item->tag == FileType_tag)
        return;
    ItemView v(item);
    block_signals(list, v.blocks);
    // Skipped when declarations is the item itself, so the list the item sits in is not scanned.
    if (v.declarations != item)
        signals_of(list, v.declarations);
    if (item->back && item->back->tag != FileType_tag)
        db_unit_signals(list, item->back);
    tunit* u = item_unit(item);
    if (unit_is_architecture(u) && u->EArch.entity) {
        if (tunit* e = ProjectIterator().FindEntity(u->EArch.entity))
            for (tobj* p = e->Eentity.ports; p; p = p->next) {
                tformal* f = item_formal(p);
                if (f && f->kind && f->kind->tag == ESignal_tag)
                    list->Add(p, -1);
            }
    }
}

UnitList* db_unit_items(tobj* unit_item)
{
    UnitList* list = new UnitList;
    db_unit_signals(list, unit_item);
    return list;
}

// Each entry reads "entity (architecture)", for example "cpu (rtl)". Files holding nested files
// are skipped here, unlike in entities_of.
void db_architecture_names(NameList* names)
{
    tproject* p = design_host()->current_project();
    if (!p)
        return;
    for (tobj* i = p->files; i; i = i->next) {
        tfile* f = item_file(i);
        if (!f || (f->units && f->units->tag == FileType_tag))
            continue;
        for (tobj* u = f->units; u; u = u->next) {
            tunit* a = item_unit(u);
            if (unit_is_architecture(a)) {
                char buf[2048];
                snprintf(buf, sizeof buf, "%s (%s)", a->EArch.entity ? a->EArch.entity : "",
                         a->EArch.name ? a->EArch.name : "");
                names->AddUnique(buf, false);
            }
        }
    }
}

// First case-insensitive match, returned as the item rather than the record.
tobj* db_find_entity(const char* name)
{
    tproject* p = design_host()->current_project();
    if (!p)
        return nullptr;
    for (tobj* i = p->files; i; i = i->next) {
        tfile* f = item_file(i);
        if (!f || (f->units && f->units->tag == FileType_tag))
            continue;
        for (tobj* u = f->units; u; u = u->next)
            if (unit_is_entity(item_unit(u)) && u->payload.unit->Eentity.name &&
                strcasecmp(u->payload.unit->Eentity.name, name) == 0)
                return u;
    }
    return nullptr;
}

const char* db_item_file(tobj* item)
{
    // Bounded walk: a damaged back chain ends as "not found".
    for (int guard = 0; item && guard < 1000000; guard++) {
        if (item->tag == FileType_tag)
            return item->payload.file && item->payload.file->name ? item->payload.file->name : "FILENOTFOUND";
        // A tag above BlockType_tag ends the walk as not found.
        if (item->tag > BlockType_tag)
            break;
        item = item->back;
    }
    return "FILENOTFOUND";
}

static void add_matching(UnitList* list, tobj* l, const char* name)
{
    for (; l; l = l->next) {
        const char* n = tobj_name(l);
        if (n && strcasecmp(n, name) == 0)
            list->Add(l, 0);
    }
}

// Searches the named entity's scope too, starting from the entity item.
static void lookup_in_entity(UnitList* list, const char* name, const char* entity)
{
    if (!entity)
        return;
    if (tobj* e = ProjectIterator().FindEntityItem(entity))
        db_collect_visible(list, name, e);
}

// Stops at a file or context item. Exceptions from Add propagate to the caller.
void db_collect_visible(UnitList* list, const char* name, tobj* item)
{
    for (tobj* cur = item; cur;) {
        if (cur->tag == FileType_tag || cur->tag == ContextType_tag)
            return;
        ItemView v(cur);
        // The item's own scope.
        if (v.declarations != cur)
            add_matching(list, v.declarations, name);
        add_matching(list, v.generics, name);
        add_matching(list, v.ports, name);
        add_matching(list, v.parameters, name);
        add_matching(list, v.blocks, name);
        // A design unit: its names again, itself, its use clauses, an
        // architecture's entity.
        if (tunit* u = item_unit(cur)) {
            unit_lookup_name(cur, list, name);
            switch (u->tag) {
            case Eentity_tag: ContextList(u->Eentity.context).CollectUsed(list, name); break;
            case EPackage_tag: ContextList(u->EPackage.context).CollectUsed(list, name); break;
            case EArch_tag:
                ContextList(u->EArch.context).CollectUsed(list, name);
                lookup_in_entity(list, name, u->EArch.entity);
                break;
            }
        }
        cur = item_owner(cur);
    }
}

// count is zeroed first, so every null return leaves it at 0. Code 1 is the normal early end and
// keeps the list. Any other code is reported and gives null, and any other exception is reported
// as 13.
UnitList* db_collect(tobj* item, const char* name, int* count)
{
    *count = 0;
    if (!item)
        return nullptr;
    UnitList* list = new UnitList;
    try {
        db_collect_visible(list, name, item);
    } catch (EXCEPTION_THROW_ERROR& e) {
        if (e.code != 1) {
            design_host()->system_trouble(e.code);
            delete list;
            return nullptr;
        }
    } catch (...) {
        design_host()->system_trouble(13);
        delete list;
        return nullptr;
    }
    *count = list->Count();
    return list;
}

// Asks the host first, then reads the file. Line numbers below 1 or past the end give "". Trailing
// CRs and leading blanks and tabs are removed, so "  \tsignal a;\r" becomes "signal a;".
static char* read_source_line(const char* file, long line)
{
    if (char* s = design_host()->source_line(file, (int)line))
        return s;
    std::string text;
    if (line >= 1)
        if (FILE* f = fopen(file, "re")) {
            long n = 1;
            int c;
            while (n < line && (c = getc(f)) != EOF)
                if (c == '\n')
                    n++;
            if (n == line)
                while ((c = getc(f)) != EOF && c != '\n')
                    text += (char)c;
            fclose(f);
        }
    while (!text.empty() && (text.back() == '\r'))
        text.pop_back();
    size_t skip = text.find_first_not_of(" \t");
    return strdup(skip == std::string::npos ? "" : text.c_str() + skip);
}

// Produces a signature such as "add(a : integer, b : integer) return integer". A parameter that
// would push the text past 2048 bytes (with 5 bytes spare) is dropped together with all after it,
// and the whole text is cut to 2047 characters.
char* db_item_text(tobj* item)
{
    tdeclaration* d = item_declaration(item);
    if (d && (d->tag == EFunction_tag || d->tag == EProcedure_tag)) {
        bool fn = d->tag == EFunction_tag;
        const char* name = fn ? d->EFunction.name : d->EProcedure.name;
        tobj* params = fn ? d->EFunction.parameters : d->EProcedure.parameters;
        std::string s = std::string(name ? name : "") + "(";
        bool first = true;
        for (tobj* p = params; p; p = p->next) {
            tformal* f = item_formal(p);
            if (!f)
                continue;
            std::string part = std::string(f->name ? f->name : "") + " : " + (f->type ? f->type : "");
            if (s.size() + part.size() + 5 > 2048)
                break;
            if (!first)
                s += ", ";
            s += part;
            first = false;
        }
        if (fn)
            s += std::string(") return ") + (d->EFunction.return_type ? d->EFunction.return_type : "");
        else
            s += ")";
        if (s.size() > 2047)
            s.resize(2047);
        return strdup(s.c_str());
    }
    return read_source_line(db_item_file(item), item_line(item));
}

// Filled from the tail through prev, so index 0 is the newest match. places entries read
// "file*line".
static char** texts_of(UnitList* list, char*** places)
{
    int n = list->Count();
    char** texts = (char**)calloc(n, sizeof(char*));
    if (places)
        *places = (char**)calloc(n, sizeof(char*));
    int i = 0;
    for (UnitEntry* e = list->Tail(); e; e = e->prev, i++) {
        texts[i] = db_item_text(e->item);
        if (places) {
            char buf[2048];
            snprintf(buf, sizeof buf, "%s*%ld", db_item_file(e->item), item_line(e->item));
            (*places)[i] = strdup(buf);
        }
    }
    return texts;
}

// The list is freed here. The arrays and their strings go to the caller, and count is 0 when
// nothing matched.
char** db_lookup(tobj* item, const char* name, int* count, char*** places)
{
    if (places)
        *places = nullptr;
    UnitList* list = db_collect(item, name, count);
    char** r = nullptr;
    if (list && list->Count())
        r = texts_of(list, places);
    else
        *count = 0;
    delete list;
    return r;
}

// Texts are produced only when the newest match is a function or procedure; otherwise the result
// is null and count is 0, even if older matches are subprograms.
char** db_lookup_subprograms(tobj* item, const char* name, int* count)
{
    UnitList* list = db_collect(item, name, count);
    char** r = nullptr;
    tdeclaration* d = list && list->Tail() ? item_declaration(list->Tail()->item) : nullptr;
    if (d && (d->tag == EFunction_tag || d->tag == EProcedure_tag))
        r = texts_of(list, nullptr);
    else
        *count = 0;
    delete list;
    return r;
}
