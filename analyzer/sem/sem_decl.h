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
RangeRec* explicit_range(ExprNode* left, SymObject* left_type, const TokenSet* follow);
ExprNode* range_direction(const TokenSet* follow);
RangeRec* discrete_range(const TokenSet* follow);
RangeRec* discrete_range_after_name(SymObject* object, const TokenSet* follow);
ListEntry* index_constraint(ListEntry* index_list, const TokenSet* follow);
ListEntry* identifier_list(const TokenSet* follow, int32_t kind);

// ---- Subtype indications and object declarations ------------------------
void type_declaration(const TokenSet* follow);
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
bool is_unconstrained(SymObject* type);
bool is_resolved_subtype(SymObject* type);
bool array_lengths_match(SymObject* a, SymObject* b);
bool index_constraint_not_null(SymObject* array_subtype);

// ---- Interface lists, association lists and aliases ----------------------
ListEntry* interface_list(int32_t default_class, const TokenSet* follow);
void component_declaration(const TokenSet* follow);
// Association objects in source order.
ListEntry* association_list(int implicit_signal, ListEntry* formals, const TokenSet* follow);
void alias_declaration(const TokenSet* follow);
SymObject* substitute_in_selected_name(SymObject* name, SymObject* replace, SymObject* replacement);
