// Type questions of the semantic rules: the type of an object or name, type
// matching and compatibility, and the stack of expected types.
#pragma once
#include <cstdint>

#include "symobj.h"

// The error type: anonymous universal type named 127, in no scope; it
// matches every type.
extern SymObject* error_type;

SymObject* element_base_type(SymObject* type);
// Strips KIND_SUBTYPE levels.
SymObject* strip_subtypes(SymObject* type);
bool is_array_kind(const SymObject* type);

SymObject* check_type_match(SymObject* t, SymObject* expected, int report);
int type_matches(SymObject* t, SymObject* expected);
SymObject* types_compatible(SymObject* a, SymObject* b, int report);
int is_type_compatible(SymObject* a, SymObject* b);
int type_fits_context(SymObject* context, SymObject* t);
// Type a literal or relational result takes: BOOLEAN, INTEGER or REAL
// (ids 131, 263, 264) or a compatible type expected by the context.
SymObject* typeincontext(int32_t id);

SymObject* type_of(SymObject* x);
SymObject* denoted_object(SymObject* x);
SymObject* selected_prefix(SymObject* x);

// Result type of an attribute name; set by the attribute evaluation.
// Without it an attribute name has the error type.
extern SymObject* (*attribute_name_type_hook)(SymObject* attribute_name);

// Type-context stack.
struct TypeContextNode {
    SymObject* type;
    TypeContextNode* next;
};
extern TypeContextNode* type_context;
void push_type_context(SymObject* t);
SymObject* pop_type_context();
int type_context_depth();
// Entries above the first that `t` matches; the depth when none does.
int type_context_position(SymObject* t);
// The first entry that matches `t`, or null.
SymObject* type_context_match(SymObject* t);
void reset_type_context();

// Integer value of the scanner's current token (the name id of an identifier).
int32_t token_value();
