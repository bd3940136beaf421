// Type definitions, subtype indications and object declarations, interface
// and association lists, and aliases.
#pragma once
#include <cstdint>

#include "exprval.h"
#include "symobj.h"
#include "tokensets.h"

// ---- Type definitions ---------------------------------------------------
void scalar_type_definition(SymObject* type, const TokenSet* follow);
void composite_type_definition(SymObject* type, const TokenSet* follow);
void access_type_definition(SymObject* type, const TokenSet* follow);
void file_type_definition(SymObject* type, const TokenSet* follow);
RangeRec* range_constraint(const TokenSet* follow);
RangeRec* range_definition(const TokenSet* follow);
// Receives the left bound as an expression with its type from the caller rather than reading it,
// and returns the same RangeRec kind as range_constraint and range_definition.
RangeRec* explicit_range(ExprNode* left, SymObject* left_type, const TokenSet* follow);
// Yields the direction as an expression node, not as a plain integer.
ExprNode* range_direction(const TokenSet* follow);
RangeRec* discrete_range(const TokenSet* follow);
// Takes an object the caller holds, unlike discrete_range, which takes only the follow set.
RangeRec* discrete_range_after_name(SymObject* object, const TokenSet* follow);
ListEntry* index_constraint(ListEntry* index_list, const TokenSet* follow);
// Only this list reader takes a kind; the placeholder and element variants below take only the
// follow set.
ListEntry* identifier_list(const TokenSet* follow, int32_t kind);
ListEntry* placeholder_identifier_list(const TokenSet* follow);
ListEntry* element_identifier_list(const TokenSet* follow);
void enumeration_type_definition(SymObject* type, const TokenSet* follow);
// The only type definition here that also takes a range besides the type it fills in.
void physical_type_definition(SymObject* type, RangeRec* range, const TokenSet* follow);
void array_type_definition(SymObject* type, const TokenSet* follow);
void record_type_definition(SymObject* type, const TokenSet* follow);

// ---- Subtype indications and object declarations ------------------------
void type_declaration(const TokenSet* follow);
void type_declaration_body(const TokenSet* follow);
void type_definition(SymObject* type, const TokenSet* follow);
void subtype_declaration(const TokenSet* follow);
SymObject* full_subtype_indication(const TokenSet* follow);
SymObject* subtype_indication(SymObject* type_mark, const TokenSet* follow);
SymObject* type_name(int mode, const TokenSet* follow);
SymObject* type_mark(const TokenSet* follow);
SymObject* check_type_mark(SymObject* object, const TokenSet* follow);
void constant_declaration(const TokenSet* follow);
void signal_declaration(const TokenSet* follow);
void variable_declaration(const TokenSet* follow);
void file_declaration(const TokenSet* follow);
void attribute_declaration(int32_t name, const TokenSet* follow);
ListEntry* constant_identifier_list(const TokenSet* follow);
int signal_kind(const TokenSet* follow);
ExprNode* file_logical_name(const TokenSet* follow);
bool is_unconstrained(SymObject* type);
bool is_resolved_subtype(SymObject* type);
bool array_lengths_match(SymObject* a, SymObject* b);
bool index_constraint_not_null(SymObject* array_subtype);

// ---- Interface lists, association lists and aliases ----------------------
ListEntry* interface_list(int32_t default_class, const TokenSet* follow);
// Each interface reader down to interface_object_declaration passes on the same default class as
// interface_list; interface_file_declaration takes none.
ListEntry* interface_element(int32_t default_class, const TokenSet* follow);
ListEntry* interface_declaration(int32_t default_class, const TokenSet* follow);
ListEntry* interface_object_declaration(int32_t default_class, const TokenSet* follow);
ListEntry* interface_file_declaration(const TokenSet* follow);
int mode(const TokenSet* follow);
void component_declaration(const TokenSet* follow);
// Association objects in source order.
ListEntry* association_list(int implicit_signal, ListEntry* formals, const TokenSet* follow);
// Takes the formal for a positional element and the same implicit_signal flag that
// association_list receives, and returns one association object.
SymObject* association_element(SymObject* positional_formal, int implicit_signal, const TokenSet* follow);
SymObject* individual_association(SymObject* association, const TokenSet* follow);
void formal_or_actual(SymObject* association, const TokenSet* follow);
void actual_part(SymObject* association, const TokenSet* follow);
SymObject* formal_designator_name(const TokenSet* follow);
void alias_declaration(const TokenSet* follow);
int32_t alias_designator(const TokenSet* follow);
// Takes the name, the object to replace and its replacement, and returns the resulting selected
// name as a SymObject.
SymObject* substitute_in_selected_name(SymObject* name, SymObject* replace, SymObject* replacement);

// ---- Association state --------------------------------------------------
// Formal list of the association list being read, or null.
extern ListEntry* association_formals;
// Stands for a formal name that is not a visible object; its name id is the
// identifier read last for it.
extern SymObject* formal_placeholder;
