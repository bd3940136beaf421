// Name lookup over the visible declarations, overload resolution, signature
// matching and the table of configuration specifications.
#pragma once
#include <cstdint>

#include "scopes.h"
#include "symobj.h"

// Iteration over the visible declarations.
void lookup_start(int32_t name);
SymObject* lookup_next(int32_t name);
void lookup_start_all();
SymObject* lookup_next_all(int32_t name);

SymObject* lookup_name(int32_t name);
SymObject* lookup_identifier(int32_t name);
SymObject* lookup_identifier_kind(int32_t name, int32_t kind);
SymObject* lookup_kind(int32_t name, int32_t kind);
SymObject* lookup_library_level(int32_t name);
SymObject* lookup_in_type_context(int32_t name);
SymObject* lookup_subprogram_by_index(int32_t name, int32_t index);
SymObject* find_homograph(int32_t name, ListEntry* parameters, SymObject* return_type);
void check_pure_access(SymObject* obj);
SymObject* attribute_reference(int32_t name);
int default_expr(SymObject* obj);
SymObject* find_architecture(SymObject* entity, int32_t name);
SymObject* find_resolution_function(int32_t name, SymObject* type);

// Signature: parameter types in source order and an optional result type.
struct SignatureRec {
    ListEntry* parameter_types;
    SymObject* return_type;
};
SymObject* match_signature(SymObject* candidate, const SignatureRec* signature);

// Overload resolution. `actuals` is a chain of ListEntry-shaped nodes whose
// object is a KIND_ASSOCIATION.
int actuals_match_formals(ListEntry* formals, ListEntry* actuals, int lenient);
SymObject* resolve_subprogram_call(SymObject* prefix, int32_t name, ListEntry* actuals, int is_function);
// Reports `text` followed by " [" the actuals' type names "]" as an error.
void report_candidate_types(const char* text, ListEntry* actuals);

// Configuration specifications.
void rebuild_config_spec_hash();
void add_config_spec(SymObject* spec);
SymObject* find_config_spec(int32_t label, int32_t component_name);
void free_config_spec_hash();
SymObject* find_config_spec_in_scopes(int32_t label, int32_t component_name);

// Binding record of a configuration specification.
struct BindingRec {
    int32_t aspect_kind;
    SymObject* entity;
    SymObject* architecture;
    ListEntry* generic_map;
    ListEntry* port_map;
};
