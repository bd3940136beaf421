// Loading design units from library object files: the unit list and its
// hash, the loaded-file list, the file-time checks and the pending list.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "scopes.h"
#include "symobj.h"

namespace elab {

// A statement of a unit's statement list.
struct StmtRecord {
    int32_t kind;
    int32_t file;   // source file name id
    int32_t line;
    void* payload;
    StmtRecord* next;
};

constexpr uint32_t UNIT_KEPT = 0x1;
constexpr uint32_t FLAG_SUBPROGRAM_SECTION = 0x80;

// A design unit or subprogram body read from a code stream.
struct ElabUnit {
    uint32_t flags;          // UNIT_KEPT: taken into the output
    int32_t processed;       // a package's declarations were taken over
    SymObject* unit;
    StmtRecord* stmts;       // dummy head
    ElabUnit* next;          // unit list
    ElabUnit* hash_next;     // same hash bucket
};

// A pending reference.
struct PendingEntry {
    SymObject* object;
    void* context;
    StmtRecord* stmts;
    PendingEntry* next;
};

// Empties every list and switches the time checks on.
void reset_loader();

// Unit list.
ElabUnit* unit_list();
ElabUnit* new_unit(SymObject* unit);
// Appends to the tail (reader) / puts at the head (units made here); both
// enter the hash.
void append_unit(ElabUnit* u);
void insert_unit(ElabUnit* u);
ElabUnit* find_unit(SymObject* unit);
ElabUnit* find_unit_named(int32_t kind, int32_t name, int32_t file);
ElabUnit* next_unit_named(ElabUnit* after);
// A subprogram body by name, origin file, design-unit name and overload index.
ElabUnit* find_subprogram_unit(int32_t name, int32_t file, int32_t unit_name, int32_t overload_index);
// The first subprogram record of a name.
ElabUnit* first_subprogram_unit(int32_t name);
// The loaded object of the same kind, name and file (architectures also of
// the same entity name), or the object itself.
SymObject* loaded_counterpart(SymObject* obj);

// Loaded files and time stamps.
RegionList* load_unit(int32_t name);
// Modification time of an object file found through the search path; counts
// C0142 and switches checks off when it cannot be had.
std::time_t file_time(const char* path);
void record_dependency(int32_t unit_name);
void check_time(int32_t unit_name);
bool time_checks_on();
// Current-file state.
const std::string& current_file_name();
std::time_t current_file_time();
void set_current_file(const std::string& name, std::time_t t);
int32_t current_source_file();

// Pending list.
PendingEntry* pending_head();
bool is_pending(SymObject* obj);
// The same test, also comparing the two extra words.
bool is_pending_with(SymObject* obj, void* context, StmtRecord* stmts);
void append_pending(SymObject* obj, void* context, StmtRecord* stmts);
void remove_pending(PendingEntry* prev, PendingEntry* entry);

// Statement-list splice.
void insert_stmt_after(StmtRecord* at, StmtRecord* s);

} // namespace elab
