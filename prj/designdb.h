// The design database: the open project's file items with their units, the
// editing of the project's file list, iterators and cursors over the item
// graph, lookups by name, relative and absolute file names, and line shifts.
//
// Every list element has next and back: back is the previous element, the
// first element points back to the item that owns the list (the first file
// of the project's own list has none).  Windows are reached only through the
// design host.
#pragma once
#include "access.h"

class NameList;

class ProjectFileList {
public:
    ProjectFileList(tobj** files, void* project_tree);
    tobj* AddFile(const char* path, int mode);
    void Insert(tobj* item, int mode);
    void Append(tobj* item) { Insert(item, 1); }
    void InsertAfter(tobj* predecessor, tobj* item);
    void InsertBeforeName(const char* name, tobj* item);
    // The item of that exact name, and its predecessor.
    tobj* FindByName(const char* name, tobj** predecessor = nullptr);
    tobj* FindPredecessor(tobj* item);
    const char* FirstLibrary();
    int Contains(const char* name);
    void Remove(tobj* item);

private:
    tobj* head;
    tobj** slot;
    void* project_tree;
};

class ProjectIterator {
public:
    explicit ProjectIterator(const char* library = nullptr);
    ProjectIterator(tobj* list, tobj* end);
    void Next() { if (current != end) current = current->next; }
    bool Done() const { return current == end; }
    tobj* Current() const { return current != end ? current : nullptr; }
    const char* Name() const;
    tobj* Units() const;
    void SetView(void* view) { if (Current()) current->view = view; }
    tunit* FindEntity(const char* name);
    tunit* FindPackage(const char* name);
    tunit* FindArchitecture(const char* name, const char* entity);
    tobj* FindEntityItem(const char* name);
    tobj* FindPackageItem(const char* name);
    const char* FileOfEntity(const char* name);
    // "File : %s\n" per dependent (base names); null when none.
    char* Dependents(const char* file, int* count);
    int NeedsRescan();
    int PathOf(const char* name, char** text);
    tobj* FindByPath(const char* path);
    tobj* FindByBaseName(const char* name);
    void RelativisePaths(const char* base, const char* search_path);
    void ExpandPaths(const char* base, const char* search_path);
    static char* RelativePath(const char* path, const char* base);
    static char* ResolvePath(const char* name, const char* base);
    static bool PathRoundTrip(const char* unconverted, const char* base, const char* converted, bool relativised);

private:
    tobj* start;
    tobj* current;
    tobj* end;
};

class ObjIterator {
public:
    explicit ObjIterator(tobj* list) : start(list), current(list) {}
    void Next() { if (current) current = current->next; }
    tobj* Current() const { return current; }
    void SetView(void* view) { if (current) current->view = view; }
    tfile* File() const { return item_file(current); }
    tunit* Unit() const { return item_unit(current); }
    tunit* Entity() const { tunit* u = Unit(); return unit_is_entity(u) ? u : nullptr; }
    tunit* Architecture() const { tunit* u = Unit(); return unit_is_architecture(u) ? u : nullptr; }
    tunit* Package() const { tunit* u = Unit(); return unit_is_package(u) ? u : nullptr; }
    tobj* FindEntity(const char* name);
    tobj* FindArchitectureOf(const char* entity);
    tobj* FindArchitecture(const char* name, const char* entity);
    void LibraryNames(NameList* names);

private:
    tobj* start;
    tobj* current;
};

// Cursors over one list of items.
class ItemCursor {
public:
    explicit ItemCursor(tobj* head) : current(head) {}
    void Next() { if (current) current = current->next; }
    tobj* Current() const { return current; }
    void SetView(void* view) { if (current) current->view = view; }
    long Line() const { return item_line(current); }
    kword Kind() const { return current ? current->tag : 0xffff; }
    const char* Name() const { return tobj_name(current); }
    void* Payload() const { return current ? current->payload.any : nullptr; }

protected:
    tobj* current;
};

class FormalList : public ItemCursor {
public:
    using ItemCursor::ItemCursor;
    // Signal formals of mode in or inout, added at the front without duplicates.
    void InputNames(NameList* names);
    tobj* FindSignal(const char* name);
};
class InterfaceList : public ItemCursor { public: using ItemCursor::ItemCursor; };
class BlockList : public ItemCursor { public: using ItemCursor::ItemCursor; };
class InstanceList : public ItemCursor { public: using ItemCursor::ItemCursor; };
class ContextList : public ItemCursor {
public:
    using ItemCursor::ItemCursor;
    // Items of that name in the packages named by the use clauses.
    void CollectUsed(UnitList* list, const char* name);
};

char* find_library_file(const char* base, const char* search_path, const char* name);
void db_shift_item_lines(ObjIterator* units, long after, long delta);
// Whether a file item is a library entry (extension "lib").
bool is_library_entry(tobj* item);
