// Declarative regions, open scopes and visibility: the scope stack, the
// use-visibility chain, the auxiliary stack and the declaration operations
// with their duplicate check.
#pragma once
#include <cstdint>

#include "symobj.h"

struct RegionEntry {
    int32_t record_id;
    SymObject* object;
    RegionEntry* next;         // next older entry of the same list
    RegionEntry* bucket_next;  // next entry of the same bucket of the open frame
};

struct RegionList {
    int32_t record_id;
    RegionEntry* first;        // newest entry
};

constexpr int SCOPE_BUCKETS = 1024;

struct ScopeFrame {
    RegionList* region;
    SymObject* owner;
    RegionEntry* buckets[SCOPE_BUCKETS];
    ScopeFrame* outer;
};

inline int scope_bucket(int32_t name) { return name & (SCOPE_BUCKETS - 1); }

// Global state.
extern ScopeFrame* scope_stack;       // top = current scope
extern ScopeFrame* use_chain;         // newest first
extern ScopeFrame* aux_stack;
extern int hidden_declarations;       // on while a package body is analysed
extern int32_t preferred_kind;        // KIND_NONE (126) for none

// Regions.
RegionList* new_region_list();
RegionList* append_region_list(RegionList* a, RegionList* b);
void add_to_region(RegionList* list, SymObject* obj);
void drop_hidden_entries(RegionList* list);
SymObject* find_in_region(RegionList* list, int32_t name);
SymObject* region_owner_of(const SymObject* obj);
// Region of a region-owning object; null for null; fatal for other kinds.
RegionList* ident_scope(const SymObject* obj);
// Puts a list into the opposite order (STANDARD ends in declaration order).
void reverse_region_list(RegionList* list);

// Scope stack.
void open_scope(RegionList* list, SymObject* owner);
void close_scope();
RegionList* current_region_list();
void current_scope_info(RegionList** region, SymObject** owner);
void insert_current_scope(SymObject* obj);
void scope_insert(ScopeFrame* frame, SymObject* obj);
void rehash_scope(ScopeFrame* frame);
void clear_scopes();
// The bottom frame of the scope stack (the outermost level).
ScopeFrame* outermost_scope();

// Use visibility.
void add_use_region(RegionList* list, SymObject* owner);
void pop_use_region();
void save_use_visibility();
void restore_use_visibility();

// Auxiliary stack.
void open_aux_scope(RegionList* list, SymObject* owner);
void close_aux_scope();

// Declarations.
SymObject* declare(int32_t name, int32_t kind);
SymObject* declare_unchecked(int32_t name, int32_t kind);

// Frees every frame and stack (start of a run or of a test); objects and
// regions stay.
void reset_scopes();
