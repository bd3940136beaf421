// Names, expressions, primaries (literals, aggregates, calls, conversions,
// allocators) and the association of subprogram calls.
#pragma once
#include <cstdint>

#include "exprval.h"
#include "lookup.h"
#include "symobj.h"
#include "tokensets.h"

// ---- State of the name and expression rules -------------------------------
// Name id of the identifier read last by a name rule.
extern int32_t last_name_read;
// Last declarative region walked through by a selected name, and its region.
extern SymObject* last_region_prefix;
extern RegionList* last_region;
// Set by the alias rule while it reads the aliased name: a following `[`
// is left to it.
extern int signature_switch;
// Start of an expression already read by another rule (taken by `factor`).
extern ExprNode* pending_primary;
extern SymObject* pending_primary_type;
// Depth of open parentheses and aggregates (-1 outside any).
extern int aggregate_nesting;
// Set by the statement rules while a procedure call is read: calls resolve
// among procedures instead of functions.
extern int procedure_call_flag;
// Set while an association list is read: out ports and formals may be read.
extern int outport_read_permitted;
// Set while the formal part of an association is read; a type conversion
// remembers an undeclared name there as the formal's name.
extern int formal_part_flag;
extern int32_t formal_part_name;
// Puts the state above back to its initial values.
void reset_expr_state();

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
// Turns an indexed name into a call of a visible function of the prefix's
// name when one takes the index expressions as arguments.
bool indexed_name_as_call(SymObject* indexed_name, SymObject* const* index_types, int count);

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
int32_t relational_operator(const TokenSet* follow);
int32_t shift_operator(const TokenSet* follow);
int32_t adding_operator(const TokenSet* follow);
int32_t multiplying_operator(const TokenSet* follow);
int32_t sign(const TokenSet* follow);
SymObject* check_logical_operands(SymObject* left_type, SymObject* right_type);
SymObject* concatenation_type(SymObject* left_type, SymObject* right_type);
SymObject* multiplying_result_type(SymObject* left_type, SymObject* right_type, int32_t code);

// ---- Primaries --------------------------------------------------------
ExprNode* primary(SymObject** type, const TokenSet* follow);
SymObject* literal(const TokenSet* follow);
SymObject* numeric_literal(const TokenSet* follow);
double abstract_literal(SymObject** type, const TokenSet* follow);
SymObject* string_literal(const TokenSet* follow);
SymObject* bit_string_literal(const TokenSet* follow);
SymObject* string_constant(const char* text, SymObject* element_type);
bool literal_in_type(int32_t name, SymObject* enum_type);
int32_t character_literal(const TokenSet* follow);
int32_t identifier(const TokenSet* follow);
// Aggregates: `named_aggregate` starts after the `(`; `positional_aggregate`
// after its first expression; `target_aggregate` reads its own `(`.
SymObject* named_aggregate(const TokenSet* follow);
SymObject* positional_aggregate(SymObject* first_type, ExprNode* first, const TokenSet* follow);
SymObject* target_aggregate(const TokenSet* follow);
SymObject* element_association(AggregateElement* element, const TokenSet* follow);
// Continues an element whose first expression (of type `first_type`) is
// read; null for a positional element.
SymObject* element_association_tail(ExprNode* first, SymObject* first_type, AggregateElement* element,
                                    const TokenSet* follow);
ChoiceRec* choices(SymObject* expected_type, const TokenSet* follow);
ChoiceRec* choice_list(ChoiceRec* first, SymObject* expected_type, const TokenSet* follow);
ChoiceRec* choice(SymObject* expected_type, const TokenSet* follow);
SymObject* record_element_type(ChoiceRec* choices);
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
