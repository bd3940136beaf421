// Names, expressions, primaries (literals, aggregates, calls, conversions,
// allocators) and the association of subprogram calls.
#pragma once
#include <cstdint>

#include "exprval.h"
#include "lookup.h"
#include "symobj.h"
#include "tokensets.h"

// ---- Names ------------------------------------------------------------
SymObject* name(const TokenSet* follow);
SymObject* name_with_prefix(SymObject* first, const TokenSet* follow);
SymObject* name_part(SymObject* prefix, const TokenSet* follow);
SymObject* expanded_name(SymObject* prefix, const TokenSet* follow);
SymObject* selected_name(const TokenSet* follow);
// Name id of the suffix (0 for `all`); *named tells whether one was named.
int32_t suffix(const TokenSet* follow, int* named);
SymObject* attribute_name(SymObject* prefix, const TokenSet* follow);
int32_t simple_name(const TokenSet* follow);
int32_t designator_name(const TokenSet* follow);
// Reports the last name read as undefined ("C0044 : %s is an undefined %s"
// with the kind word, "... identifier" when `kind_word` is null).
void report_undefined(const char* kind_word);
// Region owner recorded by the name rule for the last selected name (the
// region the last prefix denoted), or null.
SymObject* last_name_region_owner();

// ---- Expressions ----------------------------------------------------------
ExprNode* expression(SymObject** type, const TokenSet* follow);
ExprNode* relation(SymObject** type, const TokenSet* follow);
ExprNode* shift_expression(SymObject** type, const TokenSet* follow);
ExprNode* simple_expression(SymObject** type, const TokenSet* follow);
ExprNode* term(SymObject** type, const TokenSet* follow);
ExprNode* factor(SymObject** type, const TokenSet* follow);
ExprNode* logical_tail(ExprNode* root, SymObject* left_type, SymObject** type, const TokenSet* follow);
ExprNode* adding_tail(ExprNode* root, SymObject* left_type, SymObject** type, const TokenSet* follow);
SymObject* resolve_operator(ExprNode* node, SymObject* left_type, SymObject* right_type);
int32_t op2index(int32_t code);
SymObject* make_object_call(SymObject* subprogram, SymObject* object);
SymObject* make_expression_call(SymObject* subprogram, ExprNode* node, SymObject* type);
SymObject* alias_target(SymObject* object);

// ---- Primaries --------------------------------------------------------
ExprNode* primary(SymObject** type, const TokenSet* follow);
SymObject* literal(const TokenSet* follow);
SymObject* string_literal(const TokenSet* follow);
SymObject* string_constant(const char* text, SymObject* element_type);
bool literal_in_type(int32_t name, SymObject* enum_type);
int32_t character_literal(const TokenSet* follow);
int32_t identifier(const TokenSet* follow);
SymObject* target_aggregate(const TokenSet* follow);
ChoiceRec* choices(SymObject* expected_type, const TokenSet* follow);
SymObject* subprogram_call(const TokenSet* follow);
SymObject* call_arguments(SymObject* prefix, SymObject* subprogram, const TokenSet* follow);
ListEntry* actual_parameter_part(SymObject* subprogram, const TokenSet* follow);
ExprNode* qualified_expression(SymObject* type_mark, SymObject** type, const TokenSet* follow);
ExprNode* type_conversion(SymObject* type_mark, SymObject** type, const TokenSet* follow);
SymObject* allocator(const TokenSet* follow);
bool element_types_equal(SymObject* a, SymObject* b);
// Reverses a chain whose link is the fourth word of each node.
void* reverse_node_list(void* list);

// ---- Subprogram-call association ----------------------------------------
bool check_call_associations(ListEntry* formals, ListEntry* associations);
bool check_parameter_association(SymObject* formal, SymObject* association);
void check_name(SymObject* name);
bool check_slice_bounds(SymObject* slice);
bool value_in_range(SymObject* index_subtype, double value);
SymObject* check_attribute(SymObject* attribute_name, SymObject* parameter_type);
bool is_formal_reference(SymObject* x);
