// Queries over the open project's design database: the result list UnitList,
// the visible-name lookup with its early end, and the smaller queries.
#pragma once
#include "designdb.h"

// Ends a lookup; code 1: its first match cannot be overloaded.
class EXCEPTION_THROW_ERROR {
public:
    explicit EXCEPTION_THROW_ERROR(int c) : code(c) {}
    int code;
};

struct UnitEntry {
    tobj* item;
    UnitEntry* prev;    // older
    UnitEntry* next;    // newer
    int mark;
};

class UnitList {
public:
    UnitList() {}
    ~UnitList();
    UnitList(const UnitList&) = delete;
    UnitList& operator=(const UnitList&) = delete;
    // Appends.  Flag 0 on an empty list with an item that cannot be
    // overloaded ends the lookup: EXCEPTION_THROW_ERROR(1).
    void Add(tobj* item, int flag);
    int Count() const { return count; }
    tobj* Item(int n) const;
    UnitEntry* Head() const { return head; }
    UnitEntry* Tail() const { return tail; }
    // Newly allocated copies of the item names in insertion order (free each
    // and the array); null when empty.
    char** Names() const;
    tobj* FindBase(const char* name);

private:
    int count = 0;
    UnitEntry* head = nullptr;
    UnitEntry* tail = nullptr;
};

// The project's own library name (project file base name without extension),
// or null without a project.  Static buffer.
const char* ProjectLibName();

UnitList* db_entities();
UnitList* db_unit_items(tobj* unit_item);
void db_unit_signals(UnitList* list, tobj* item);
void db_architecture_names(NameList* names);
tobj* db_find_entity(const char* name);
// Texts of the items of that name visible at the item, newest first (array
// and texts malloc'd, owned by the caller); places: "%s*%d" (file, line).
char** db_lookup(tobj* item, const char* name, int* count, char*** places);
char** db_lookup_subprograms(tobj* item, const char* name, int* count);
const char* db_item_file(tobj* item);
// The lookup's walk; see db_lookup.
UnitList* db_collect(tobj* item, const char* name, int* count);
void db_collect_visible(UnitList* list, const char* name, tobj* item);
// Signature of a subprogram, else the item's source line (malloc'd).
char* db_item_text(tobj* item);
