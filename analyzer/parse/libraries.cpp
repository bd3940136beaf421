// Libraries, context clauses and the loading of library units.
#include <cstring>
#include <string>
#include <vector>

#include "bfield.h"
#include "context.h"
#include "diag.h"
#include "filesearch.h"
#include "libindex.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "scanner.h"

// Use entries that add_context_use creates while no library unit is current; design_unit moves
// them into the next unit's context.
ContextEntry* pending_context = nullptr;

namespace {

// Keeps the units and region of each library already opened, so reopening it in a later context
// clause does not read its index again. It is emptied by reset_libraries.
std::vector<LibraryRec*> g_cache;   // every library opened in this run

LibraryRec* new_rec(int32_t name, LibraryUnitGroup* units, RegionList* region) {
    auto* r = static_cast<LibraryRec*>(xmalloc(sizeof(LibraryRec)));
    r->name = name;
    r->units = units;
    r->region = region;
    return r;
}

void push_front(LibraryRec* r) {
    r->next = current_library_list;
    current_library_list = r;
}

SymObject* declare_library_object(int32_t name, RegionList* region) {
    SymObject* lib = declare_unchecked(name, KIND_LIBRARY);
    pl<RegionPayload>(lib)->region = region;
    return lib;
}

// Returns the first record with this name, so an alias pushed later at the front hides an older
// one.
LibraryRec* find_current(int32_t name) {
    for (LibraryRec* r = current_library_list; r; r = r->next)
        if (r->name == name) return r;
    return nullptr;
}

// Only ASCII letters are lowered; all other bytes are kept.
std::string lower(const char* s) {
    std::string t = s;
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

// Base name of a path: directory and last extension removed.
std::string base_of(const char* path) {
    std::string p = path;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) p = p.substr(slash + 1);
    size_t dot = p.rfind('.');
    if (dot != std::string::npos) p.resize(dot);
    return p;
}

// A path gets ".an" only when its last component has no dot. For example, "dir/unit" becomes
// "dir/unit.an", while "a.b/unit.o" stays as it is.
std::string with_an(const char* path) {
    std::string p = path;
    size_t slash = p.rfind('/');
    if (p.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) p += ".an";
    return p;
}

void group_add(LibraryUnitGroup* g, int32_t unit) {
    if (g->count == g->capacity) {
        // Capacity starts at 8 and doubles when full, and the existing ids are copied over. For
        // example, the ninth add grows the capacity from 8 to 16.
        int32_t cap = g->capacity ? g->capacity * 2 : 8;
        auto* n = static_cast<int32_t*>(xmalloc(sizeof(int32_t) * static_cast<size_t>(cap)));
        if (g->count) std::memcpy(n, g->unit_names, sizeof(int32_t) * static_cast<size_t>(g->count));
        g->unit_names = n;
        g->capacity = cap;
    }
    g->unit_names[g->count++] = unit;
}

bool group_has(const LibraryUnitGroup* g, int32_t unit) {
    for (int32_t i = 0; i < g->count; ++i)
        if (g->unit_names[i] == unit) return true;
    return false;
}

LibraryUnitGroup* read_library_index_for_library(std::FILE* f, SymObject* lib) {
    LibraryUnitGroup* groups = nullptr;
    long count = 0;
    // An unreadable count is treated as an empty index.
    if (!read_index_count(f, INT32_MAX, &count)) count = 0;
    char line[INDEX_LINE_MAX + 1];
    for (long i = 0; i < count; ++i) {
        if (!read_index_line(f, line, sizeof line)) break;
        IndexLine l;
        if (!parse_index_line(line, &l)) continue;
        int32_t unit = name_id(l.unit_name);
        std::string base = base_of(l.object_path);
        // Entries whose object file has the base name of the object being compiled are skipped,
        // but only when that id is positive. Entries whose object file is not found on the search
        // path are skipped too.
        if (!base.empty() && name_lookup_id(base.c_str()) == actx().object_name_id && actx().object_name_id > 0) continue;
        std::string path = with_an(l.object_path);
        char* found = find_source_path(path.c_str());
        if (!found) continue;
        int32_t file = name_id(found);
        std::free(found);
        // Units are grouped by resolved object file, so that one load brings in all the units of
        // that file. New groups are pushed at the front.
        LibraryUnitGroup* g = groups;
        while (g && g->object_file != file) g = g->next;
        if (!g) {
            g = static_cast<LibraryUnitGroup*>(xmalloc(sizeof(LibraryUnitGroup)));
            g->object_file = file;
            g->next = groups;
            groups = g;
        }
        group_add(g, unit);
    }
    if (lib) lib->flags |= 1;
    return groups;
}

// Reads the object file of a group into the library's region.
void load_group(LibraryRec* lib, LibraryUnitGroup* g) {
    // The object stream is swapped to the group's file while its graph is read, with origins set
    // to that file, and is restored afterwards. Failure to open is fatal. Setting loaded makes
    // later requests skip this group.
    std::string path = with_an(name_of(g->object_file));
    std::FILE* saved = object_stream;
    std::FILE* f = open_object_file(path.c_str(), nullptr);
    if (!f) fatal_error(msg_format(Msg::C0142_LIBRARY_FILE_COULD_NOT_BE_OPENED, path.c_str()).c_str());
    object_stream = f;
    int32_t saved_reading = current_reading_file;
    keep_file_origins = 0;
    current_origin = g->object_file;
    current_reading_file = g->object_file;
    RegionList* units = read_object_graph();
    free_name_map();
    std::fclose(f);
    object_stream = saved;
    keep_file_origins = 1;
    current_reading_file = 0;
    (void)saved_reading;
    append_region_list(lib->region, units);
    g->loaded = 1;
}

// A suffix of -1 stands for `.all`; only a positive suffix sets FLAG_NAMED_SUFFIX.
SymObject* new_selected_name(SymObject* prefix, int32_t suffix) {
    SymObject* s = new_anonymous_object(KIND_SELECTED_NAME);
    pl<SelectedNamePayload>(s)->prefix = prefix;
    pl<SelectedNamePayload>(s)->suffix = suffix;
    if (suffix > 0) s->flags |= FLAG_NAMED_SUFFIX;
    return s;
}

ContextEntry* new_entry() { return static_cast<ContextEntry*>(xmalloc(sizeof(ContextEntry))); }

// Entity, architecture or package.
bool is_library_unit_kind(const SymObject* o) {
    return o && (o->kind == KIND_ENTITY || o->kind == KIND_ARCHITECTURE || o->kind == KIND_PACKAGE);
}

} // namespace

// Appends entry, which may be a whole chain, at the end of the list.
void append_context(ContextEntry** list, ContextEntry* entry) {
    while (*list) list = &(*list)->next;
    *list = entry;
}

LibraryRec* library_list() { return current_library_list; }

// A record is appended only if that same pointer is not already on the list, so reapplying an
// entity's libraries neither duplicates them nor makes the list loop.
void append_library(LibraryRec* rec) {
    if (!rec) return;
    LibraryRec** link = &current_library_list;
    while (*link) {
        if (*link == rec) return;  // already part of the list
        link = &(*link)->next;
    }
    *link = rec;
}

void reset_libraries() {
    current_library_list = nullptr;
    g_cache.clear();
    pending_context = nullptr;
}

// Resolves in this order: the current list; then the cache, where the last match wins; then the
// library's index file on the search path; then a single object file named after the library. An
// unavailable library is fatal unless it is work or the working library.
LibraryRec* use_library(int32_t name) {
    if (LibraryRec* r = find_current(name)) return r;
    const AnalyzerContext& c = actx();
    LibraryRec* cached = nullptr;
    for (LibraryRec* r : g_cache)
        if (r->name == name) cached = r;
    LibraryRec* rec;
    if (cached) {
        rec = new_rec(name, cached->units, cached->region);
        push_front(rec);
        declare_library_object(name, rec->region);
    } else {
        rec = new_rec(name, nullptr, new_region_list());
        push_front(rec);
        SymObject* lib = declare_library_object(name, rec->region);
        // Example: library MyLib is looked up as "mylib.lib".
        std::string file = lower(name_of(name)) + ".lib";
        std::FILE* f = open_search_path(file.c_str(), "rb");
        if (f) {
            rec->units = read_library_index_for_library(f, lib);
            std::fclose(f);
        } else if (name != c.object_name_id) {
            std::string obj = std::string(name_of(name)) + ".an";
            std::FILE* of = open_object_file(obj.c_str(), nullptr);
            if (of) {
                std::fclose(of);
                auto* g = static_cast<LibraryUnitGroup*>(xmalloc(sizeof(LibraryUnitGroup)));
                g->object_file = name;
                rec->units = g;
            }
        }
        if (!rec->units && name != N_WORK && name != c.working_library_id)
            fatal_error(msg_format(Msg::C0142_LIBRARY_FILE_COULD_NOT_BE_OPENED, name_of(name)).c_str());
        g_cache.push_back(new_rec(name, rec->units, rec->region));
    }
    // For a library other than work, the working library and ieee, every unit is loaded at once
    // and an implicit `lib.all` use entry is recorded.
    if (name != N_WORK && name != c.working_library_id && name != name_lookup_id("ieee")) {
        load_library_units(name);
        add_context_use(name, -1);
    }
    return rec;
}

int load_library_units(int32_t name) {
    // Returns 0 when the library is not on the current list; otherwise it loads every group not
    // yet loaded and returns 1.
    LibraryRec* lib = find_current(name);
    if (!lib) return 0;
    for (LibraryUnitGroup* g = lib->units; g; g = g->next)
        if (!g->loaded) load_group(lib, g);
    return 1;
}

int32_t load_unit_from_library(int32_t library, int32_t unit) {
    // A library of -1 searches every current library. The first group that lists the unit is
    // loaded, and that library's name id is returned, or 0 when no group lists the unit.
    int32_t result = 0;
    for (LibraryRec* lib = current_library_list; lib && !result; lib = lib->next) {
        if (library != -1 && lib->name != library) continue;
        for (LibraryUnitGroup* g = lib->units; g; g = g->next) {
            if (!group_has(g, unit)) continue;
            if (!g->loaded) load_group(lib, g);
            result = lib->name;
            break;
        }
    }
    current_reading_file = 0;
    return result;
}

SymObject* find_library_unit(int32_t unit) {
    // Only the working library is searched, or work when no positive working library id is set. A
    // unit found there is recorded as a use entry of the current unit.
    int32_t lib = actx().working_library_id > 0 ? actx().working_library_id : static_cast<int32_t>(N_WORK);
    int32_t found = load_unit_from_library(lib, unit);
    if (!found) return nullptr;
    LibraryRec* rec = find_current(found);
    SymObject* o = rec ? find_in_region(rec->region, unit) : nullptr;
    if (o) add_context_use(found, unit);
    return o;
}

// Builds `library.unit`, or `library.all` for -1, and resolves it. The entry goes to the current
// unit's context, or to pending_context when no entity, architecture or package is current.
// Returns 0 when no library object of that name is visible.
int add_context_use(int32_t library, int32_t unit) {
    SymObject* lib = lookup_kind(library, KIND_LIBRARY);
    if (!lib) return 0;
    SymObject* name = new_selected_name(lib, unit == -1 ? -1 : unit);
    ContextEntry* e = resolve_use_item(name);
    e->next = nullptr;
    if (is_library_unit_kind(current_unit)) {
        ContextEntry** ctx = current_unit->kind == KIND_ENTITY ? &pl<EntityPayload>(current_unit)->context
                           : current_unit->kind == KIND_ARCHITECTURE ? &pl<ArchitecturePayload>(current_unit)->context
                                                                     : &pl<PackagePayload>(current_unit)->context;
        append_context(ctx, e);
    } else {
        append_context(&pending_context, e);
    }
    return 1;
}

void add_unit_dependency(SymObject* unit) {
    // Each unit is recorded once per current unit, compared by pointer. Only library units
    // contribute a region.
    if (!unit || !is_library_unit_kind(current_unit)) return;
    ContextEntry** ctx = current_unit->kind == KIND_ENTITY ? &pl<EntityPayload>(current_unit)->context
                       : current_unit->kind == KIND_ARCHITECTURE ? &pl<ArchitecturePayload>(current_unit)->context
                                                                 : &pl<PackagePayload>(current_unit)->context;
    for (ContextEntry* e = *ctx; e; e = e->next)
        if (e->unit == unit) return;
    ContextEntry* e = new_entry();
    e->region = is_library_unit_kind(unit) ? ident_scope(unit) : nullptr;
    e->owner = new_selected_name(unit, -1);
    e->unit = unit;
    append_context(ctx, e);
}

SymObject* resolve_use_prefix(SymObject* name, SymObject** package) {
    if (!name) return nullptr;
    SymObject* r = name;
    if (name->kind == KIND_SELECTED_NAME) {
        auto* s = pl<SelectedNamePayload>(name);
        SymObject* p = resolve_use_prefix(s->prefix, package);
        if (!p) return nullptr;
        // `.all` resolves to the prefix itself. For the library std, only standard and textio
        // resolve.
        if (!(name->flags & FLAG_NAMED_SUFFIX)) {
            r = p;
        } else if (p->kind == KIND_ENTITY && p->name == N_STD) {
            // The library std holds the two predefined packages.
            r = s->suffix == N_STANDARD ? std_standard : s->suffix == N_TEXTIO ? std_textio : nullptr;
        } else {
            switch (p->kind) {
                case KIND_LIBRARY: case KIND_PACKAGE: case KIND_ENTITY: case KIND_ARCHITECTURE: case KIND_COMPONENT:
                case KIND_SUBPROGRAM: case KIND_BLOCK: case KIND_PROCESS: case KIND_GENERATE: case KIND_LOOP:
                    r = nullptr;
                    // Units of the working library analysed earlier in this
                    // file are declared at the library level; they replace
                    // what the library held under their names.
                    if (p->kind == KIND_LIBRARY && (p->name == N_WORK || p->name == actx().working_library_id)) {
                        r = lookup_library_level(s->suffix);
                        if (r && (r->origin_file != 0 || !is_library_unit_kind(r))) r = nullptr;
                    }
                    if (!r) r = find_in_region(ident_scope(p), s->suffix);
                    break;
                default: r = nullptr; break;
            }
        }
    }
    // The package out-parameter is set whenever the result is a package, at every level of the
    // recursion.
    if (r && r->kind == KIND_PACKAGE && package) *package = r;
    return r;
}

ContextEntry* resolve_use_item(SymObject* name) {
    ContextEntry* e = new_entry();
    if (name && name->kind == KIND_SELECTED_NAME) {
        auto* s = pl<SelectedNamePayload>(name);
        SymObject* p = resolve_use_prefix(s->prefix, &e->unit);
        // An unresolved prefix gives an entry with an empty region: nothing becomes visible and
        // the run goes on.
        if (!p) {
            e->region = new_region_list();
            return e;
        }
        if (p->kind == KIND_ENTITY || p->kind == KIND_ARCHITECTURE) {
            if (p->name != N_STD) fatal_error(Msg::C0182_ENTITIES_ARCHITECTURES_MAY_NOT_APPEAR_AS);
            // std.x: the predefined package itself.
            p = resolve_use_prefix(name, &e->unit);
            if (!p) fatal_error(Msg::C0139_UNDEFINED_OBJECT_IN_SELECTED_SCOPE);
            e->owner = p;
            e->region = ident_scope(p);
            add_use_region(e->region, e->owner);
            return e;
        }
        if (name->flags & FLAG_NAMED_SUFFIX) {
            RegionList* r = (p->kind == KIND_LIBRARY || p->kind == KIND_PACKAGE || p->kind == KIND_COMPONENT ||
                             p->kind == KIND_SUBPROGRAM || p->kind == KIND_BLOCK || p->kind == KIND_PROCESS ||
                             p->kind == KIND_GENERATE || p->kind == KIND_LOOP)
                                ? ident_scope(p) : nullptr;
            // A named suffix must be declared in the prefix's region. Under a library, it may
            // instead resolve through resolve_use_prefix, which finds working-library units from
            // this compile.
            if (!r || (!find_in_region(r, s->suffix) && !(p->kind == KIND_LIBRARY && resolve_use_prefix(name, nullptr))))
                fatal_error(Msg::C0139_UNDEFINED_OBJECT_IN_SELECTED_SCOPE);
            e->owner = p;
            e->region = r;
        } else {
            e->owner = p;
            RegionList* r = (p->kind == KIND_LIBRARY || p->kind == KIND_PACKAGE || p->kind == KIND_COMPONENT ||
                             p->kind == KIND_SUBPROGRAM || p->kind == KIND_BLOCK || p->kind == KIND_PROCESS ||
                             p->kind == KIND_GENERATE || p->kind == KIND_LOOP)
                                ? ident_scope(p) : nullptr;
            if (!r) fatal_error(Msg::C0138_UNDEFINED_SCOPE_IN_SELECTED_ELEMENT);
            // For `package.all`, a package from this compile (origin 0) has its entry list copied
            // first, so that drop_hidden_entries works on the copy and leaves the package's own
            // region list untouched.
            if (p->kind == KIND_PACKAGE) {
                if (p->origin_file == 0) {
                    RegionList* copy = new_region_list();
                    RegionEntry** tail = &copy->first;
                    for (RegionEntry* x = r->first; x; x = x->next) {
                        auto* n = static_cast<RegionEntry*>(pool_alloc(sizeof(RegionEntry)));
                        n->object = x->object;
                        *tail = n;
                        tail = &n->next;
                    }
                    r = copy;
                }
                drop_hidden_entries(r);
            }
            e->region = r;
        }
    } else {
        // A name that is not selected becomes a region holding just that object, owned by the
        // region that declares it.
        SymObject* owner = name ? region_owner_of(name) : nullptr;
        if (!owner) fatal_error(Msg::C0140_UNDEFINED_SELECTED_ELEMENT);
        e->owner = owner;
        e->region = new_region_list();
        add_to_region(e->region, name);
    }
    add_use_region(e->region, e->owner);
    return e;
}

void apply_use_items(ContextEntry* list) {
    for (ContextEntry* e = list; e; e = e->next) {
        // Entries with no unit, a non-library unit, or a unit whose region already has entries are
        // applied as stored. Otherwise the unit is loaded from its library and the entry is
        // re-resolved as `library.unit.all`.
        RegionList* ur = (e->unit && is_library_unit_kind(e->unit)) ? ident_scope(e->unit) : nullptr;
        if (!e->unit || (ur && ur->first) || !is_library_unit_kind(e->unit)) {
            add_use_region(e->region, e->owner);
            continue;
        }
        int32_t lib = load_unit_from_library(-1, e->unit->name);
        if (!lib) continue;
        LibraryRec* rec = find_current(lib);
        SymObject* u = rec ? find_in_region(rec->region, e->unit->name) : nullptr;
        if (!u) continue;
        e->unit = u;
        SymObject* libobj = lookup_kind(lib, KIND_LIBRARY);
        if (!libobj) continue;
        ContextEntry* r = resolve_use_item(new_selected_name(new_selected_name(libobj, u->name), -1));
        e->region = r->region;
        e->owner = r->owner;
    }
}

namespace {

// Reads a use-item name: identifier { . identifier | . all | . operator },
// loading library units as the prefix reaches them.
SymObject* use_item_name(const TokenSet* follow) {
    if (current_token().code != TK_NAME) {
        expect(TK_NAME, follow);
        return nullptr;
    }
    int32_t first = current_token().value;
    next_token();
    SymObject* prefix = lookup_name(first);
    // An unknown first name is reported, but the loop still consumes the rest of the name; the
    // result is then null.
    if (!prefix) {
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(first)).c_str());
    }
    SymObject* name = prefix;
    SymObject* denoted = prefix;
    while (current_token().code == TK_DOT) {
        next_token();
        int32_t suffix;
        const Token& t = current_token();
        // `all` becomes -1. An operator string becomes its id, or 0 when it is not an operator
        // symbol. Character literals below 128 and from 128 up map into two separate id ranges.
        if (t.code == KW_ALL) {
            suffix = -1;
        } else if (t.code == TK_NAME) {
            suffix = t.value;
        } else if (t.code == TK_STRING) {
            int flag = 0, id = 0;
            suffix = operator_symbol_id(get_string(t.value), &flag, &id) ? id : 0;
        } else if (t.code == TK_CHAR) {
            suffix = t.value < 128 ? ID_CHAR_LOW_BASE + t.value : ID_CHAR_HIGH_BASE + (t.value - 128);
        } else {
            expect(TK_NAME, follow);
            return nullptr;
        }
        next_token();
        if (!name) continue;
        // Under a library prefix, `.all` loads every unit, and a named suffix loads only the group
        // holding that unit, before the name is resolved.
        if (denoted && denoted->kind == KIND_LIBRARY) {
            if (suffix == -1) load_library_units(denoted->name);
            else load_unit_from_library(denoted->name, suffix);
        }
        name = new_selected_name(name, suffix);
        SymObject* outer = denoted;
        denoted = suffix == -1 ? denoted : resolve_use_prefix(name, nullptr);
        // `.all` ends the name, and any further tokens are left to the caller.
        if (suffix == -1) break;
        // A missing unit or region in the middle of the name; a missing last
        // suffix is reported when the item is resolved.
        if (!denoted && outer && current_token().code == TK_DOT)
            report_error_msg(msg_format(Msg::C0044_UNDEFINED_SUFFIX_IN_SELECTED_NAME, name_of(suffix)).c_str());
    }
    return name;
}

} // namespace

ContextEntry* use_clause(const TokenSet* follow) {
    // The work set adds `,` and `;` so that a bad item recovers at the next item or at the end of
    // the clause. Names that could not be read are skipped.
    TokenSet* s = get_set(500);
    set_union(follow, s, s);
    set_add(s, TK_COMMA);
    set_add(s, TK_SEMICOLON);
    expect(KW_USE, s);
    ContextEntry* chain = nullptr;
    for (;;) {
        SymObject* name = use_item_name(s);
        if (name) append_context(&chain, resolve_use_item(name));
        if (current_token().code != TK_COMMA) break;
        next_token();
    }
    expect(TK_SEMICOLON, follow);
    free_set(s);
    return chain;
}

void declarative_use_clause(const TokenSet* follow) {
    ContextEntry* chain = use_clause(follow);
    // Outside an entity, architecture or package, the entries are only made visible and are not
    // recorded in any context.
    if (is_library_unit_kind(current_unit)) {
        ContextEntry** ctx = current_unit->kind == KIND_ENTITY ? &pl<EntityPayload>(current_unit)->context
                           : current_unit->kind == KIND_ARCHITECTURE ? &pl<ArchitecturePayload>(current_unit)->context
                                                                     : &pl<PackagePayload>(current_unit)->context;
        append_context(ctx, chain);
    }
}

namespace {

void library_clause(const TokenSet* follow) {
    TokenSet* s = get_set(500);
    set_union(follow, s, s);
    set_add(s, TK_COMMA);
    set_add(s, TK_SEMICOLON);
    expect(KW_LIBRARY, s);
    for (;;) {
        int32_t name = expect_identifier(s);
        // std is never opened through a library clause, and a missing identifier is skipped.
        if (name > 0 && name != N_STD) use_library(name);
        if (current_token().code != TK_COMMA) break;
        next_token();
    }
    expect(TK_SEMICOLON, follow);
    free_set(s);
}

} // namespace

ContextEntry* context_items(const TokenSet* follow) {
    // Each design unit starts with a fresh library list. Its first context entry is std.standard,
    // followed by the working library.
    current_library_list = nullptr;
    ContextEntry* list = new_entry();
    list->owner = std_standard;
    list->region = std_standard ? pl<PackagePayload>(std_standard)->region : nullptr;
    add_use_region(list->region, list->owner);
    const AnalyzerContext& c = actx();
    if (c.working_library_id <= 0) {
        use_library(N_WORK);
    } else {
        LibraryRec* w = use_library(c.working_library_id);
        // A working library under another name is also entered as work, sharing the same units and
        // region, so that `work.x` finds its units.
        if (c.working_library_id != N_WORK) {
            LibraryRec* alias = new_rec(N_WORK, w->units, w->region);
            push_front(alias);
            declare_library_object(N_WORK, w->region);
        }
    }
    TokenSet* s = get_set(500);
    set_union(follow, s, s);
    set_add(s, KW_LIBRARY);
    set_add(s, KW_USE);
    while (current_token().code == KW_LIBRARY || current_token().code == KW_USE) {
        if (current_token().code == KW_LIBRARY) library_clause(s);
        else append_context(&list, use_clause(s));
    }
    free_set(s);
    return list;
}

void remove_underscores(char* text) {
    // Underscores are removed in place. For example, "1_000_000" becomes "1000000".
    char* w = text;
    for (char* r = text; *r; ++r)
        if (*r != '_') *w++ = *r;
    *w = 0;
}
