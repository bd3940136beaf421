// Static evaluation and constant folding, aggregate values, attribute and
// range evaluation, and the root objects and signal sets of expressions.
#pragma once
#include <cstdint>

#include "exprval.h"
#include "symobj.h"

// ---- Static evaluation --------------------------------------------------
// Whether generics count as static (true except inside is_locally_static).
extern bool static_mode;
bool is_static(ExprNode* e);
bool is_locally_static(ExprNode* e);
double static_value(ExprNode* leaf);
ValueRec* static_constant(ExprNode* leaf);
ExprNode* fold_expression(ExprNode* e);
ExprNode* compactor(ExprNode* e, ValueRec** value, int* constant);
void fold_range(RangeRec* r);
bool is_plain_leaf(ExprNode* e);
int compare_array_values(ValueRec* a, ValueRec* b);
void arraycat(ValueRec* result, ValueRec* left, ValueRec* right);
int32_t sym_diff(ExprNode* e1, ExprNode* e2);

// ---- Aggregate values ---------------------------------------------------
bool check_choice_list(AggregateElement* elements);
SymObject* aggregate_type(SymObject* hint, AggregateElement* elements);
SymObject* match_aggregate_type(SymObject* candidate, SymObject* hint, AggregateElement* elements);
bool record_aggregate_matches(SymObject* record_type, AggregateElement* elements);
void bind_record_choices(SymObject* record_type, AggregateElement* elements);
bool array_aggregate_matches(SymObject* hint, SymObject* array_type, AggregateElement* elements);
SymObject* redimension_array(SymObject* hint, SymObject* array_type, AggregateElement* elements);
SymObject* make_array_aggregate(SymObject* element_type, AggregateElement* elements, SymObject* context_type);
void renumber_aggregate_choices(SymObject* aggregate);
bool check_aggregate_target(SymObject* type, AggregateElement* elements);
SymObject* aggregate_target_type(int all_equal, AggregateElement* elements, int count);
void push_aggregate_context(SymObject* target);
// Removes what the latest push_aggregate_context pushed.
void pop_aggregate_context();
void pop_aggregate_context(SymObject* target);
ValueRec* static_array_aggregate(SymObject* aggregate);

// ---- Attribute and range evaluation -------------------------------------
SymObject* attrib_type(SymObject* attribute_name);
SymObject* array_index_type(SymObject* type, ExprNode* dimension);
int32_t get_length(SymObject* x, ExprNode* dimension);
int get_direction(SymObject* x, ExprNode* dimension);
double get_lower(SymObject* x, ExprNode* dimension);
double get_upper(SymObject* x, ExprNode* dimension);
int32_t get_range_kind(SymObject* x, ExprNode* dimension);
int32_t array_type_element_count(SymObject* type);
RangeRec* range_attribute_range(RangeRec* fill, ExprNode* leaf);
// Value of a predefined attribute name with a static result ('LEFT, 'LENGTH,
// ...), or null when it has none.
ValueRec* attribute_value_of(SymObject* attribute_name);

// ---- Root objects and signal sets ---------------------------------------
// One entry of a signal set.
struct SignalSetNode {
    SymObject* object;
    SignalSetNode* next;
};
SymObject* base_object_of_name(SymObject* x);
void collect_signals(SignalSetNode** list, ExprNode* tree);
void collect_aggregate_signals(SignalSetNode** list, SymObject* aggregate);
void wait_actual(SignalSetNode** list, ListEntry* associations);
// The owner's implicit sensitivity list is kept in its `spare` word.
void add_sensitivity(SymObject* object, SymObject* owner);
SignalSetNode* implicit_sensitivity(SymObject* owner);
// The same on a list the caller holds.
void add_sensitivity(SymObject* object, SignalSetNode** list);
