// Loading design units and checking object-file times.
#include "elab_loader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bfield.h"
#include "context.h"
#include "diag.h"
#include "elab_coderead.h"
#include "elab_driver.h"
#include "elab_names.h"
#include "filesearch.h"
#include "objfile.h"
#include "pools.h"

namespace elab {

namespace {

// A power of two, so name & (UNIT_HASH - 1) picks the bucket; name 2050 lands in bucket 2.
constexpr int UNIT_HASH = 2048;

// One entry per object file read, keyed by the name passed to load_unit; it keeps the file's
// region list so a later request for that name is not read again.
struct LoadedFile {
    int32_t name;
    RegionList* units;
    LoadedFile* next;
};

// Per unit name, the earliest file time seen and the file it came from; check_time compares
// against it.
struct TimeStamp {
    int32_t name;
    std::time_t time;
    std::string depending_file;
    TimeStamp* next;
};

// Unit records in list order, with a tail pointer for constant-time appends; each record is also
// chained through hash_next in g_hash.
ElabUnit* g_units = nullptr;
ElabUnit* g_units_tail = nullptr;
ElabUnit* g_hash[UNIT_HASH];
LoadedFile* g_loaded = nullptr;
TimeStamp* g_times = nullptr;
PendingEntry* g_pending = nullptr;
PendingEntry* g_pending_tail = nullptr;
bool g_checks_on = true;
std::string g_file_name;
std::time_t g_file_time = 0;
int32_t g_source_file = 0;

void hash_unit(ElabUnit* u) {
    int b = u->unit->name & (UNIT_HASH - 1);
    u->hash_next = g_hash[b];
    g_hash[b] = u;
}

// Only the first failure prints the warning; it then turns off every later time check.
void checks_failed() {
    if (!g_checks_on) return;
    elab_print("Warning C0008 : File inconsistencies will not be detected.");
    g_checks_on = false;
}

} // namespace

void reset_loader() {
    g_units = g_units_tail = nullptr;
    std::memset(g_hash, 0, sizeof g_hash);
    g_loaded = nullptr;
    g_times = nullptr;
    g_pending = g_pending_tail = nullptr;
    g_checks_on = true;
    g_file_name.clear();
    g_file_time = 0;
    g_source_file = 0;
}

ElabUnit* unit_list() { return g_units; }

// The record starts with an empty dummy statement head, so it always has a list to append after.
ElabUnit* new_unit(SymObject* unit) {
    auto* u = static_cast<ElabUnit*>(pool_alloc(sizeof(ElabUnit)));
    u->unit = unit;
    u->stmts = static_cast<StmtRecord*>(pool_alloc(sizeof(StmtRecord)));
    return u;
}

void append_unit(ElabUnit* u) {
    u->next = nullptr;
    if (g_units_tail) g_units_tail->next = u;
    else g_units = u;
    g_units_tail = u;
    hash_unit(u);
}

// Puts the record at the front of the list; the tail is set only when the list was empty.
void insert_unit(ElabUnit* u) {
    u->next = g_units;
    g_units = u;
    if (!g_units_tail) g_units_tail = u;
    hash_unit(u);
}

// Matches by object identity within the bucket of the object's name.
ElabUnit* find_unit(SymObject* unit) {
    for (ElabUnit* u = g_hash[unit->name & (UNIT_HASH - 1)]; u; u = u->hash_next)
        if (u->unit == unit) return u;
    return nullptr;
}

ElabUnit* find_unit_named(int32_t kind, int32_t name, int32_t file) {
    for (ElabUnit* u = g_hash[name & (UNIT_HASH - 1)]; u; u = u->hash_next)
        if (u->unit->kind == kind && u->unit->name == name && u->unit->origin_file == file) return u;
    return nullptr;
}

// Walks forward in list order from `after` to the next record with the same kind, name and origin
// file.
ElabUnit* next_unit_named(ElabUnit* after) {
    for (ElabUnit* u = after->next; u; u = u->next)
        if (u->unit->kind == after->unit->kind && u->unit->name == after->unit->name &&
            u->unit->origin_file == after->unit->origin_file)
            return u;
    return nullptr;
}

ElabUnit* find_subprogram_unit(int32_t name, int32_t file, int32_t unit_name, int32_t overload_index) {
    for (ElabUnit* u = g_hash[name & (UNIT_HASH - 1)]; u; u = u->hash_next) {
        SymObject* o = u->unit;
        if (o->kind == KIND_SUBPROGRAM && o->name == name && o->origin_file == file && o->unit_name == unit_name &&
            o->payload && static_cast<SubprogramPayload*>(o->payload)->overload_index == overload_index)
            return u;
    }
    return nullptr;
}

ElabUnit* first_subprogram_unit(int32_t name) {
    for (ElabUnit* u = g_units; u; u = u->next)
        if (u->unit->kind == KIND_SUBPROGRAM && u->unit->name == name) return u;
    return nullptr;
}

namespace {
int32_t entity_name_of(SymObject* arch) {
    auto* p = static_cast<ArchitecturePayload*>(arch->payload);
    return p && p->entity ? p->entity->name : -1;
}
} // namespace

// Architectures with the same name must also belong to the same entity name. When no loaded unit
// matches, the object itself is returned.
SymObject* loaded_counterpart(SymObject* obj) {
    for (ElabUnit* u = g_hash[obj->name & (UNIT_HASH - 1)]; u; u = u->hash_next) {
        SymObject* o = u->unit;
        if (o->kind != obj->kind || o->name != obj->name || o->origin_file != obj->origin_file) continue;
        if (o->kind == KIND_ARCHITECTURE && entity_name_of(o) != entity_name_of(obj)) continue;
        return o;
    }
    return obj;
}

// ---- Times ------------------------------------------------------------------

bool time_checks_on() { return g_checks_on; }
const std::string& current_file_name() { return g_file_name; }
std::time_t current_file_time() { return g_file_time; }
int32_t current_source_file() { return g_source_file; }

// Sets the file whose time record_dependency and check_time compare against.
void set_current_file(const std::string& name, std::time_t t) {
    g_file_name = name;
    g_file_time = t;
}

// Gives 0 whenever checks are off. A path the search cannot find is reported as an error and turns
// checks off, as a failing stat does.
std::time_t file_time(const char* path) {
    if (!g_checks_on) return 0;
    char* found = find_source_path(path);
    if (!found) {
        char buf[PATH_BUF + 64];
        std::snprintf(buf, sizeof buf, "C0142 : Error opening file %s", path);
        elab_error(buf);
        checks_failed();
        return 0;
    }
    struct stat st;
    int rc = stat(found, &st);
    std::free(found);
    if (rc != 0) {
        checks_failed();
        return 0;
    }
    return st.st_mtime;
}

// Keeps the earliest time. A recorded 200 with a current time of 150 becomes 150 under the current
// file's name; a current time of 250 leaves it unchanged. An unseen name is added at the front.
void record_dependency(int32_t unit_name) {
    if (!g_checks_on) return;
    bool seen = false;
    for (TimeStamp* t = g_times; t; t = t->next) {
        if (t->name != unit_name) continue;
        seen = true;
        if (t->time >= g_file_time) {
            t->time = g_file_time;
            t->depending_file = g_file_name;
        }
    }
    if (!seen) g_times = new TimeStamp{unit_name, g_file_time, g_file_name, g_times};
}

// Passes when the recorded time is at least the current file's time. A recorded 100 against a
// library time of 120 is fatal and names the dependent file to remake; a name with no entry is an
// internal error.
void check_time(int32_t unit_name) {
    if (!g_checks_on) return;
    for (TimeStamp* t = g_times; t; t = t->next) {
        if (t->name != unit_name) continue;
        if (t->time >= g_file_time) return;
        char buf[2200];
        std::snprintf(buf, sizeof buf, "C0186 : %s must be remade to be consistent with %s",
                      t->depending_file.c_str(), name_text(unit_name));
        fatal_error(buf);
    }
    fatal_error("C0034 : Internal error: check_time");
}

// ---- Loading ----------------------------------------------------------------

RegionList* load_unit(int32_t name) {
    // Name ids below 500 lose a leading "f_" before the extension is added.
    std::string text = name_text(name);
    if (name < 500 && text.compare(0, 2, "f_") == 0) text.erase(0, 2);
    char path[PATH_BUF];
    std::snprintf(path, sizeof path, "%s", text.c_str());
    add_default_extension(path, "an");

    // An already loaded name only re-checks the time and returns the cached units.
    for (LoadedFile* l = g_loaded; l; l = l->next) {
        if (l->name != name) continue;
        g_file_name = text;
        g_file_time = file_time(path);
        check_time(name);
        return l->units;
    }

    std::string source;
    std::FILE* f = open_object_file(path, &source);
    if (!f) {
        char buf[PATH_BUF + 64];
        std::snprintf(buf, sizeof buf, "C0142 : Library file %s could not be opened", text.c_str());
        fatal_error(buf);
    }
    // The time is checked before anything is read from the new file.
    g_file_name = text;
    g_file_time = file_time(path);
    check_time(name);
    elab_print(("loading " + text).c_str());

    // The object graph is read first, then the code stream from the same open file.
    object_stream = f;
    RegionList* units = read_object_graph();
    g_source_file = elab_name_id(source.c_str());
    int instances = read_units(g_source_file);
    // With an automatic pass level, a file holding more than 100 instances drops the level to 1.
    if (pass_level_auto() && instances > 100) set_pass_level(1);
    std::fclose(f);
    object_stream = nullptr;

    g_loaded = new LoadedFile{name, units, g_loaded};
    return units;
}

// ---- Pending list -----------------------------------------------------------

PendingEntry* pending_head() { return g_pending; }

namespace {
// The entry's object is `obj`, or names the same outside object.
bool same_pending_object(const SymObject* o, const SymObject* obj) {
    // Matches the same pointer, or two external operands that agree in id, name, origin file and
    // unit name.
    if (o == obj) return true;
    return obj->kind == KIND_EXTERNAL_OPERAND && o->kind == obj->kind && o->id == obj->id && o->name == obj->name &&
           o->origin_file == obj->origin_file && o->unit_name == obj->unit_name;
}
} // namespace

bool is_pending(SymObject* obj) {
    for (PendingEntry* p = g_pending; p; p = p->next)
        if (same_pending_object(p->object, obj)) return true;
    return false;
}

// Also requires the same context and statement-list pointers.
bool is_pending_with(SymObject* obj, void* context, StmtRecord* stmts) {
    for (PendingEntry* p = g_pending; p; p = p->next)
        if (p->context == context && p->stmts == stmts && same_pending_object(p->object, obj)) return true;
    return false;
}

void append_pending(SymObject* obj, void* context, StmtRecord* stmts) {
    auto* p = static_cast<PendingEntry*>(pool_alloc(sizeof(PendingEntry)));
    p->object = obj;
    p->context = context;
    p->stmts = stmts;
    if (g_pending_tail) g_pending_tail->next = p;
    else g_pending = p;
    g_pending_tail = p;
}

// `prev` must be the entry's predecessor, or null when the entry is the head; otherwise this is an
// internal error. The tail moves back when the last entry is removed.
void remove_pending(PendingEntry* prev, PendingEntry* entry) {
    if (prev ? prev->next != entry : g_pending != entry) fatal_error("C0034 : Internal error: remove_pending");
    if (prev) prev->next = entry->next;
    else g_pending = entry->next;
    if (g_pending_tail == entry) g_pending_tail = prev;
}

// Links `s` directly after `at`; any old successor of `s` is replaced.
void insert_stmt_after(StmtRecord* at, StmtRecord* s) {
    s->next = at->next;
    at->next = s;
}

} // namespace elab
