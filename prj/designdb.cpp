/*
 * Walks and maintains the project's file list and the design units parsed from its files.
 * ProjectFileList edits the list through a copy of its head and the project's slot pointer, and
 * tells the host file tree of each change. ProjectIterator works on a range of file items ending
 * before end, descending into library entries whose units are file items in their own right; it
 * finds units, paths and dependent files, and converts stored paths between absolute and relative
 * form, keeping a result only when converting it back gives the original. ObjIterator searches a
 * unit list, the line-shift functions move stored line numbers after an edit, and FormalList and
 * ContextList scan formals and context clauses.
 */
#include "designdb.h"
#include "dbhost.h"
#include "dbquery.h"
#include "namelist.h"
#include "paths.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <cctype>
#include <strings.h>
#include <sys/stat.h>

// Formats up to three string arguments, nulls shown as empty, and truncates the result to 1023
// characters.
static std::string fmt1024(const char* f, const char* a, const char* b = "", const char* c = "")
{
    char buf[1024];
    snprintf(buf, sizeof buf, f, a ? a : "", b ? b : "", c ? c : "");
    return buf;
}

static void message(const std::string& text) { design_host()->show_message(text.c_str()); }

// A library entry is a file item whose name has the extension lib.
bool is_library_entry(tobj* item)
{
    tfile* f = item_file(item);
    return f && f->name && ext_cmp(f->name, "lib") == 0;
}

// A file item's units are another library's file items when the first
// element is a file item.
static bool holds_files(tfile* f) { return f && f->units && f->units->tag == FileType_tag; }

// ---- ProjectFileList ----------------------------------------------------------

ProjectFileList::ProjectFileList(tobj** files, void* tree) : head(*files), slot(files), project_tree(tree) {}

// Rejects a name already in the list, a path that stat cannot find, and a file the host fails to
// scan, each with a message and a null return; otherwise the scanned file is wrapped in an item
// and inserted according to mode.
tobj* ProjectFileList::AddFile(const char* path, int mode)
{
    if (Contains(path)) {
        message(fmt1024("File (%s) is in project!", path));
        return nullptr;
    }
    struct stat st;
    if (stat(path, &st) != 0) {
        message(fmt1024("File (%s) does not exist!", path));
        return nullptr;
    }
    tfile* f = design_host()->scan_source(path);
    if (!f) {
        message("Internal error reading file.");
        return nullptr;
    }
    tobj* item = new_FileType(nullptr, f);
    Insert(item, mode);
    return item;
}

// Mode 1 appends at the end, since FindPredecessor(nullptr) returns the last item. Mode 2 inserts
// before the first library entry, or at the end when there is none: for a.vhd, x.lib, b.vhd the
// new item lands between a.vhd and x.lib. Any other mode puts it at the front.
void ProjectFileList::Insert(tobj* item, int mode)
{
    if (!item)
        return;
    tobj* pred = nullptr;
    if (mode == 1) {
        pred = FindPredecessor(nullptr);
    } else if (mode == 2) {
        tobj* lib = head;
        while (lib && !is_library_entry(lib))
            lib = lib->next;
        pred = lib ? FindPredecessor(lib) : FindPredecessor(nullptr);
    }
    InsertAfter(pred, item);
    design_host()->file_tree_add(project_tree, item);
}

// With no predecessor the item becomes the head; *slot is written too so the list's owner sees the
// new first element. File list heads keep a null back link.
void ProjectFileList::InsertAfter(tobj* pred, tobj* item)
{
    if (pred) {
        item->next = pred->next;
        item->back = pred;
        if (pred->next)
            pred->next->back = item;
        pred->next = item;
    } else {
        item->next = head;
        item->back = nullptr;
        if (head)
            head->back = item;
        head = item;
        *slot = head;
    }
}

// If name is not found, or is the head, the predecessor is null and the item goes to the front.
void ProjectFileList::InsertBeforeName(const char* name, tobj* item)
{
    tobj* pred = nullptr;
    FindByName(name, &pred);
    InsertAfter(pred, item);
}

// Compares names exactly and case-sensitively; *predecessor is null both for a match at the head
// and when nothing matches.
tobj* ProjectFileList::FindByName(const char* name, tobj** predecessor)
{
    tobj* prev = nullptr;
    for (tobj* i = head; i; prev = i, i = i->next) {
        const char* n = tobj_name(i);
        if (n && strcmp(n, name) == 0) {
            if (predecessor)
                *predecessor = prev;
            return i;
        }
    }
    if (predecessor)
        *predecessor = nullptr;
    return nullptr;
}

// A null item yields the last element; the head yields null.
tobj* ProjectFileList::FindPredecessor(tobj* item)
{
    tobj* prev = nullptr;
    for (tobj* i = head; i && i != item; i = i->next)
        prev = i;
    return prev;
}

const char* ProjectFileList::FirstLibrary()
{
    for (tobj* i = head; i; i = i->next)
        if (is_library_entry(i))
            return tobj_name(i);
    return nullptr;
}

// Library names match on their base part alone, so one library found in two directories counts as
// present; other names must match in full. Returns 1 or 0.
int ProjectFileList::Contains(const char* name)
{
    bool lib = ext_cmp(name, "lib") == 0;
    for (tobj* i = head; i; i = i->next) {
        const char* n = tobj_name(i);
        if (!n)
            continue;
        if (lib ? strcmp(base_part(n), base_part(name)) == 0 : strcmp(n, name) == 0)
            return 1;
    }
    return 0;
}

void ProjectFileList::Remove(tobj* item)
{
    if (!item)
        return;
    tobj* pred = FindPredecessor(item);
    // Removing the head also updates *slot and clears the new head's back link.
    if (item == head) {
        head = item->next;
        if (head)
            head->back = nullptr;
        *slot = head;
    } else if (pred) {
        pred->next = item->next;
        if (item->next)
            item->next->back = pred;
    } else {
        return;     // not in this list
    }
    // next is cut before freeing so the freed item no longer reaches its siblings.
    item->next = nullptr;
    free_tobj(item);
    design_host()->file_tree_remove(project_tree, pred);
}

// ---- ProjectIterator ----------------------------------------------------------

ProjectIterator::ProjectIterator(const char* library) : start(nullptr), current(nullptr), end(nullptr)
{
    // Without a project the range stays empty. With a library name, the range is the units of the
    // first library entry whose base name equals it exactly, extension included, e.g. "x.lib";
    // with no such entry it stays empty.
    tproject* p = design_host()->current_project();
    if (!p)
        return;
    tobj* list = p->files;
    if (library) {
        list = nullptr;
        for (tobj* i = p->files; i; i = i->next)
            if (is_library_entry(i) && strcmp(base_part(tobj_name(i)), library) == 0) {
                list = i->payload.file->units;
                break;
            }
    }
    start = current = list;
}

// Iterates list up to, but not including, e; a null e runs to the end.
ProjectIterator::ProjectIterator(tobj* list, tobj* e) : start(list), current(list), end(e) {}

const char* ProjectIterator::Name() const { return tobj_name(Current()); }

// The unit list of the current file item, or null when it is not a file.
tobj* ProjectIterator::Units() const
{
    tfile* f = item_file(Current());
    return f ? f->units : nullptr;
}

// Depth-first search of a file list for a unit.
template <class Match>
static tobj* find_unit(tobj* list, tobj* end, Match match)
{
    // Only the top-level range is bounded by end; nested library lists are searched to their end.
    // Returns the unit item.
    for (tobj* i = list; i && i != end; i = i->next) {
        tfile* f = item_file(i);
        if (!f)
            continue;
        if (holds_files(f)) {
            if (tobj* r = find_unit(f->units, nullptr, match))
                return r;
            continue;
        }
        for (tobj* u = f->units; u; u = u->next)
            if (item_unit(u) && match(item_unit(u)))
                return u;
    }
    return nullptr;
}

// Case-insensitive; a null on either side never matches.
static bool same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

tobj* ProjectIterator::FindEntityItem(const char* name)
{
    return find_unit(start, end, [&](tunit* u) { return u->tag == Eentity_tag && same(u->Eentity.name, name); });
}

tobj* ProjectIterator::FindPackageItem(const char* name)
{
    return find_unit(start, end, [&](tunit* u) { return u->tag == EPackage_tag && same(u->EPackage.name, name); });
}

tunit* ProjectIterator::FindEntity(const char* name) { return item_unit(FindEntityItem(name)); }
tunit* ProjectIterator::FindPackage(const char* name) { return item_unit(FindPackageItem(name)); }

// A null entity matches an architecture of any entity.
tunit* ProjectIterator::FindArchitecture(const char* name, const char* entity)
{
    return item_unit(find_unit(start, end, [&](tunit* u) {
        return u->tag == EArch_tag && same(u->EArch.name, name) && (!entity || same(u->EArch.entity, entity));
    }));
}

const char* ProjectIterator::FileOfEntity(const char* name)
{
    // Starts at current rather than start and skips entries that hold files, so units inside
    // libraries are not searched. Returns the file's name.
    for (tobj* i = current; i && i != end; i = i->next) {
        tfile* f = item_file(i);
        if (!f || holds_files(f))
            continue;
        for (tobj* u = f->units; u; u = u->next)
            if (unit_is_entity(item_unit(u)) && same(u->payload.unit->Eentity.name, name))
                return f->name;
    }
    return nullptr;
}

// Each file in the range whose dependencies name file exactly is listed once, the file itself
// excluded. Two hits give "File : a.vhd\nFile : b.vhd\n" with *count 2. The text is strdup'ed for
// the caller to free; with no hits it returns null and sets *count to 0.
char* ProjectIterator::Dependents(const char* file, int* count)
{
    std::string text;
    int n = 0;
    for (tobj* i = start; i && i != end; i = i->next) {
        tfile* f = item_file(i);
        if (!f || !f->name || strcmp(f->name, file) == 0)
            continue;
        for (tname* d = f->dependencies; d; d = d->next)
            if (d->name && strcmp(d->name, file) == 0) {
                text += "File : ";
                text += base_part(f->name);
                text += "\n";
                n++;
                break;
            }
    }
    if (count)
        *count = n;
    return n ? strdup(text.c_str()) : nullptr;
}

// Returns 1 when the file's open buffer is modified or the file on disk is newer than its scan
// time; a failing stat counts as unchanged.
int ProjectIterator::NeedsRescan()
{
    tfile* f = item_file(Current());
    if (!f)
        return 0;
    if (f->buffer && design_host()->buffer_modified(f->buffer))
        return 1;
    struct stat st;
    if (f->name && stat(f->name, &st) == 0 && (unsigned long)st.st_mtime > (unsigned long)f->scan_time)
        return 1;
    return 0;
}

// Whether a source item matches a name as PathOf compares it ('+' and what
// follows left out).
static bool path_match(tobj* item, const std::string& key)
{
    const char* n = tobj_name(item);
    if (!n)
        return false;
    // A key with a slash must equal the whole name; otherwise it is compared with the base name
    // without extension, so "cpu" matches "/src/cpu.vhd".
    if (key.find('/') != std::string::npos)
        return key == n;
    char* b = without_extension(base_part(n));
    bool r = key == b;
    free(b);
    return r;
}

static tobj* path_search(tobj* list, tobj* end, const std::string& key, std::string* prefix)
{
    for (tobj* i = list; i && i != end; i = i->next) {
        tfile* f = item_file(i);
        if (!f)
            continue;
        if (holds_files(f) || is_library_entry(i)) {
            size_t mark = prefix ? prefix->size() : 0;
            if (prefix)
                *prefix += std::string(base_part(f->name)) + "/";
            if (tobj* r = path_search(f->units, nullptr, key, prefix))
                return r;
            if (prefix)
                prefix->resize(mark);
            continue;
        }
        if (path_match(i, key))
            return i;
    }
    return nullptr;
}

// Drops everything from the first '+', e.g. "cpu+rtl" becomes "cpu".
static std::string key_of(const char* name)
{
    std::string k = name;
    size_t p = k.find('+');
    if (p != std::string::npos)
        k.resize(p);
    return k;
}

// On a hit, appends the library prefix and the name to *text, which must be null or heap memory
// and is replaced by a new strdup'ed string. With *text "lib: ", a hit in x.lib and name "cpu+rtl"
// the result is "lib: x.lib/cpu+rtl"; the '+' part is kept.
int ProjectIterator::PathOf(const char* name, char** text)
{
    std::string prefix;
    if (!path_search(start, end, key_of(name), &prefix))
        return 0;
    std::string r = (*text ? *text : "") + prefix + (strchr(name, '/') ? base_part(name) : name);
    free(*text);
    *text = strdup(r.c_str());
    return 1;
}

tobj* ProjectIterator::FindByBaseName(const char* name) { return path_search(start, end, key_of(name), nullptr); }

// Each slash-separated component must equal an item's base name at its level, and every component
// but the last must be a library entry or an item holding files, whose units are then searched to
// their end. "x.lib/cpu.vhd" finds cpu.vhd inside x.lib.
tobj* ProjectIterator::FindByPath(const char* path)
{
    std::string p = path;
    tobj* list = start;
    tobj* e = end;
    size_t pos = 0;
    for (;;) {
        size_t slash = p.find('/', pos);
        std::string comp = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        bool more = slash != std::string::npos;
        tobj* hit = nullptr;
        for (tobj* i = list; i && i != e; i = i->next) {
            const char* n = tobj_name(i);
            if (n && comp == base_part(n)) {
                hit = i;
                break;
            }
        }
        if (!hit)
            return nullptr;
        if (!more)
            return hit;
        tfile* f = item_file(hit);
        if (!is_library_entry(hit) && !holds_files(f))
            return nullptr;
        list = f->units;
        e = nullptr;
        pos = slash + 1;
    }
}

// Leading directories of an absolute path (its file name excluded).
static std::vector<std::string> dirs_of(const std::string& p)
{
    // pos starts at 1 to skip the leading slash: "/a/b/c.vhd" gives {"a", "b"}.
    std::vector<std::string> d;
    size_t pos = 1;
    for (;;) {
        size_t s = p.find('/', pos);
        if (s == std::string::npos)
            break;
        d.push_back(p.substr(pos, s - pos));
        pos = s + 1;
    }
    return d;
}

// Drive letters are dropped and both paths must then be absolute, otherwise null. Directories
// shared from the root are skipped, one "../" is emitted per remaining base directory, or "./"
// when none remain. For path /a/b/c.vhd and base /a/d/p.prj: one common directory, offset 3,
// result "../b/c.vhd". Directory names compare case-sensitively.
char* ProjectIterator::RelativePath(const char* path, const char* base)
{
    char* p0 = without_drive(path);
    char* b0 = without_drive(base);
    std::string p = p0, b = b0;
    free(p0);
    free(b0);
    if (p[0] != '/' || b[0] != '/')
        return nullptr;
    std::vector<std::string> pd = dirs_of(p), bd = dirs_of(b);
    size_t common = 0, offset = 1;
    while (common < pd.size() && common < bd.size() && pd[common] == bd[common]) {
        offset += pd[common].size() + 1;
        common++;
    }
    std::string r;
    if (bd.size() > common)
        for (size_t i = common; i < bd.size(); i++)
            r += "../";
    else
        r = "./";
    r += p.substr(offset);
    return strdup(r.c_str());
}

// Only names starting with '.' are resolved; others give null. "./x" is placed in base's
// directory. Each "../" moves one directory up from base, stopping at the root: "../b/c.vhd" with
// base /a/d/p.prj gives /a/b/c.vhd.
char* ProjectIterator::ResolvePath(const char* name, const char* base)
{
    if (name[0] != '.')
        return nullptr;
    std::string b = base;
    if (strncmp(name, "./", 2) == 0) {
        size_t s = b.rfind('/');
        std::string dir = s == std::string::npos ? b + "/" : b.substr(0, s + 1);
        return strdup((dir + (name + 2)).c_str());
    }
    size_t at = b.rfind('/');
    const char* rest = name;
    while (strncmp(rest, "../", 3) == 0) {
        rest += 3;
        if (at != std::string::npos && at > 0) {
            size_t up = b.rfind('/', at - 1);
            if (up != std::string::npos)
                at = up;
        }
    }
    std::string dir = at == std::string::npos ? std::string() : b.substr(0, at + 1);
    return strdup((dir + rest).c_str());
}

// Applies the inverse conversion to converted and compares it case-insensitively with unconverted;
// relativised means converted is the relative form and is resolved back.
bool ProjectIterator::PathRoundTrip(const char* unconverted, const char* base, const char* converted, bool relativised)
{
    if (!converted)
        return false;
    char* back = relativised ? ResolvePath(converted, base) : RelativePath(converted, base);
    bool ok = back && strcasecmp(back, unconverted) == 0;
    free(back);
    return ok;
}

// A library entry keeps its own name; its units are relativised against the library file found for
// it. For other files the name and each dependency are replaced only when the round trip succeeds;
// otherwise a message reports it, a null relative form showing as empty.
void ProjectIterator::RelativisePaths(const char* base, const char* search_path)
{
    for (tobj* i = start; i && i != end; i = i->next) {
        tfile* f = item_file(i);
        if (!f || !f->name)
            continue;
        if (is_library_entry(i)) {
            if (char* lib = find_library_file(base, search_path, f->name)) {
                ProjectIterator(f->units, nullptr).RelativisePaths(lib, search_path);
                free(lib);
            }
            continue;
        }
        char* rel = RelativePath(f->name, base);
        if (rel && PathRoundTrip(f->name, base, rel, true)) {
            free_tmstring(f->name);
            f->name = new_tmstring(rel);
        } else {
            message(fmt1024("Problem file: %s %s", rel, f->name));
        }
        free(rel);
        for (tname* d = f->dependencies; d; d = d->next) {
            if (!d->name)
                continue;
            char* r = RelativePath(d->name, base);
            if (r && PathRoundTrip(d->name, base, r, true)) {
                free_tmstring(d->name);
                d->name = new_tmstring(r);
            } else {
                message(fmt1024("Problem depends:  fi:%s re:%s or:%s", f->name, r, d->name));
            }
            free(r);
        }
    }
}

void ProjectIterator::ExpandPaths(const char* base, const char* search_path)
{
    for (tobj* i = start; i && i != end; i = i->next) {
        tfile* f = item_file(i);
        if (!f || !f->name)
            continue;
        if (is_library_entry(i)) {
            if (char* lib = find_library_file(base, search_path, f->name)) {
                ProjectIterator(f->units, nullptr).ExpandPaths(lib, search_path);
                free(lib);
            }
            continue;
        }
        // Names starting with a letter are left alone with their dependencies; names not starting
        // with '.' come back null from ResolvePath and are also kept without a message.
        if (isalpha((unsigned char)f->name[0]))
            continue;
        if (char* r = ResolvePath(f->name, base)) {
            if (PathRoundTrip(f->name, base, r, false)) {
                free_tmstring(f->name);
                f->name = new_tmstring(r);
            } else {
                message(fmt1024("File Problem: %s %s", f->name, r));
            }
            free(r);
        }
        for (tname* d = f->dependencies; d; d = d->next) {
            if (!d->name)
                continue;
            if (char* r = ResolvePath(d->name, base)) {
                if (PathRoundTrip(d->name, base, r, false)) {
                    free_tmstring(d->name);
                    d->name = new_tmstring(r);
                } else {
                    message(fmt1024("Depend Problem: %s %s", f->name, d->name));
                }
                free(r);
            }
        }
    }
}

// Candidates are the name next to base, then the name in each ';'-separated search entry, adding a
// slash when missing: "/l1;/l2/" with x.lib tries /l1/x.lib and /l2/x.lib. The first that opens
// for reading and has a real path under 1024 characters is returned, strdup'ed.
char* find_library_file(const char* base, const char* search_path, const char* name)
{
    std::vector<std::string> cands;
    if (base) {
        char* d = dir_part(base);
        cands.push_back(std::string(d) + name);
        free(d);
    }
    if (search_path) {
        std::string s = search_path;
        size_t pos = 0;
        for (;;) {
            size_t e = s.find(';', pos);
            std::string entry = s.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
            if (!entry.empty())
                cands.push_back(entry + (entry.back() == '/' ? "" : "/") + name);
            if (e == std::string::npos)
                break;
            pos = e + 1;
        }
    }
    for (const std::string& c : cands) {
        // The 'e' mode flag asks glibc to open with close-on-exec.
        FILE* f = fopen(c.c_str(), "re");
        if (!f)
            continue;
        fclose(f);
        char real[PATH_MAX];
        if (realpath(c.c_str(), real) && strlen(real) < 1024)
            return strdup(real);
    }
    return nullptr;
}

// ---- ObjIterator ----------------------------------------------------------------

tobj* ObjIterator::FindEntity(const char* name)
{
    // Runs from start to the end of the list, comparing names case-insensitively.
    for (tobj* i = start; i; i = i->next)
        if (unit_is_entity(item_unit(i)) && same(i->payload.unit->Eentity.name, name))
            return i;
    return nullptr;
}

tobj* ObjIterator::FindArchitectureOf(const char* entity)
{
    // The first architecture declared for the entity, whatever its name.
    for (tobj* i = start; i; i = i->next)
        if (unit_is_architecture(item_unit(i)) && same(i->payload.unit->EArch.entity, entity))
            return i;
    return nullptr;
}

tobj* ObjIterator::FindArchitecture(const char* name, const char* entity)
{
    for (tobj* i = start; i; i = i->next) {
        tunit* u = item_unit(i);
        if (unit_is_architecture(u) && same(u->EArch.name, name) && (!entity || same(u->EArch.entity, entity)))
            return i;
    }
    return nullptr;
}

static void library_clauses(tobj* l, NameList* names)
{
    for (; l; l = l->next) {
        tcontext* c = item_context(l);
        // Only library clauses add names; package references are ignored.
        if (c && c->tag == ELibraryRef_tag && c->ELibraryRef.library)
            names->AddUnique(c->ELibraryRef.library, false);
    }
}

void ObjIterator::LibraryNames(NameList* names)
{
    for (tobj* i = start; i; i = i->next) {
        tunit* u = item_unit(i);
        if (!u)
            continue;
        switch (u->tag) {
        case Eentity_tag: library_clauses(u->Eentity.context, names); break;
        case EArch_tag: library_clauses(u->EArch.context, names); break;
        case EPackage_tag: library_clauses(u->EPackage.context, names); break;
        // A configuration's items list is scanned like a context list.
        case EConfiguration_tag: library_clauses(u->EConfiguration.items, names); break;
        }
    }
}

// ---- line shifts --------------------------------------------------------------

static void shift(kword& line, long after, long delta)
{
    if ((long)line > after)
        line = (kword)((long)line + delta);
}

static void shift_list(tobj* l, long after, long delta);

static void shift_item(tobj* i, long after, long delta)
{
    // Nested declaration and block lists are shifted recursively; other items, such as contexts
    // and config specs, keep their lines.
    switch (i->tag) {
    case DeclarationType_tag: {
        tdeclaration* d = i->payload.decl;
        if (!d)
            return;
        switch (d->tag) {
        case EProcess_tag: shift(d->EProcess.line, after, delta); shift_list(d->EProcess.declarations, after, delta); break;
        case EFunction_tag:
            shift(d->EFunction.line, after, delta);
            shift_list(d->EFunction.parameters, after, delta);
            shift_list(d->EFunction.declarations, after, delta);
            break;
        case EProcedure_tag:
            shift(d->EProcedure.line, after, delta);
            shift_list(d->EProcedure.parameters, after, delta);
            shift_list(d->EProcedure.declarations, after, delta);
            break;
        case EDataObject_tag: shift(d->EDataObject.line, after, delta); break;
        case EType_tag: shift(d->EType.line, after, delta); break;
        }
        break;
    }
    case FormalType_tag: if (i->payload.formal) shift(i->payload.formal->line, after, delta); break;
    case InstanceType_tag: if (i->payload.instance) shift(i->payload.instance->line, after, delta); break;
    case BlockType_tag:
        if (tblock* b = i->payload.block) {
            shift(b->line, after, delta);
            shift_list(b->declarations, after, delta);
            shift_list(b->blocks, after, delta);
        }
        break;
    }
}

static void shift_list(tobj* l, long after, long delta)
{
    for (; l; l = l->next)
        shift_item(l, after, delta);
}

void db_shift_item_lines(ObjIterator* units, long after, long delta)
{
    // Runs from the current unit to the end of the list; configurations are not shifted.
    for (tobj* i = units->Current(); i; i = i->next) {
        tunit* u = item_unit(i);
        if (!u)
            continue;
        switch (u->tag) {
        case Eentity_tag:
            shift(u->Eentity.line, after, delta);
            shift_list(u->Eentity.generics, after, delta);
            shift_list(u->Eentity.ports, after, delta);
            shift_list(u->Eentity.declarations, after, delta);
            break;
        case EPackage_tag:
            shift(u->EPackage.line, after, delta);
            shift_list(u->EPackage.declarations, after, delta);
            break;
        case EArch_tag:
            shift(u->EArch.line, after, delta);
            shift_list(u->EArch.declarations, after, delta);
            shift_list(u->EArch.blocks, after, delta);
            shift_list(u->EArch.instances, after, delta);
            break;
        }
    }
}

// ---- cursors ----------------------------------------------------------------------

void FormalList::InputNames(NameList* names)
{
    // Collects signal formals of mode in or inout, each name added once.
    for (tobj* i = current; i; i = i->next) {
        tformal* f = item_formal(i);
        if (f && f->kind && f->kind->tag == ESignal_tag && f->mode &&
            (f->mode->tag == EInput_tag || f->mode->tag == EInOut_tag) && f->name)
            names->AddUnique(f->name, false);
    }
}

tobj* FormalList::FindSignal(const char* name)
{
    for (tobj* i = current; i; i = i->next) {
        tformal* f = item_formal(i);
        if (f && f->kind && f->kind->tag == ESignal_tag && same(f->name, name))
            return i;
    }
    return nullptr;
}

void ContextList::CollectUsed(UnitList* list, const char* name)
{
    // A package clause naming work or the project's library, compared case-insensitively, is
    // searched in the whole project; any other library is searched in the library entry of that
    // name, with ".lib" added when it has no dot, so mylib becomes mylib.lib.
    const char* project_lib = ProjectLibName();
    for (tobj* i = current; i; i = i->next) {
        tcontext* c = item_context(i);
        if (!c || c->tag != EPackageRef_tag || !c->EPackageRef.library || !c->EPackageRef.package)
            continue;
        const char* lib = c->EPackageRef.library;
        tobj* pkg;
        if (strcasecmp(lib, "work") == 0 || (project_lib && strcasecmp(lib, project_lib) == 0)) {
            pkg = ProjectIterator().FindPackageItem(c->EPackageRef.package);
        } else {
            std::string entry = lib;
            if (!strchr(lib, '.'))
                entry += ".lib";
            pkg = ProjectIterator(entry.c_str()).FindPackageItem(c->EPackageRef.package);
        }
        if (!pkg)
            continue;
        // Only the first package found for a clause is searched, and each of its declarations with
        // a case-insensitive name match is added.
        for (tobj* d = pkg->payload.unit->EPackage.declarations; d; d = d->next)
            if (same(tobj_name(d), name))
                list->Add(d, 0);
    }
}
