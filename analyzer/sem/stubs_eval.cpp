// Rules of this group that are not analysed yet: each stops the compile
// with an internal error naming the rule. Remove an entry when its rule
// is implemented.
#include "parse.h"
#include "sem.h"
#include "semstub.h"

// Each evaluation helper here calls sem_not_built with its own name and then returns a
// value-initialized result if that call comes back. That means null pointers, false, integer 0 and
// real 0.0, while void helpers return nothing. Arguments are never read and out-parameters are
// never written. The helpers cover static evaluation and folding, aggregate typing and matching,
// array attribute queries, and collection of signals for sensitivity.
bool is_static(ExprNode* e) { sem_not_built("is_static"); return {}; }
bool is_locally_static(ExprNode* e) { sem_not_built("is_locally_static"); return {}; }
// Gives 0.0 for any leaf.
double static_value(ExprNode* leaf) { sem_not_built("static_value"); return {}; }
ValueRec* static_constant(ExprNode* leaf) { sem_not_built("static_constant"); return {}; }
ExprNode* fold_expression(ExprNode* e) { sem_not_built("fold_expression"); return {}; }
// Returns a null node and does not write *value or *constant, so a caller's values stay as they
// were before the call.
ExprNode* compactor(ExprNode* e, ValueRec** value, int* constant) { sem_not_built("compactor"); return {}; }
void fold_range(RangeRec* r) { sem_not_built("fold_range"); }
bool is_plain_leaf(ExprNode* e) { sem_not_built("is_plain_leaf"); return {}; }
// Returns 0 for any two values, including two different ones.
int compare_array_values(ValueRec* a, ValueRec* b) { sem_not_built("compare_array_values"); return {}; }
// result is left untouched; no concatenation is written into it.
void arraycat(ValueRec* result, ValueRec* left, ValueRec* right) { sem_not_built("arraycat"); }
int32_t sym_diff(ExprNode* e1, ExprNode* e2) { sem_not_built("sym_diff"); return {}; }
// Reports every choice list as failing by returning false.
bool check_choice_list(AggregateElement* elements) { sem_not_built("check_choice_list"); return {}; }
SymObject* aggregate_type(SymObject* hint, AggregateElement* elements) { sem_not_built("aggregate_type"); return {}; }
SymObject* match_aggregate_type(SymObject* candidate, SymObject* hint, AggregateElement* elements) { sem_not_built("match_aggregate_type"); return {}; }
bool record_aggregate_matches(SymObject* record_type, AggregateElement* elements) { sem_not_built("record_aggregate_matches"); return {}; }
void bind_record_choices(SymObject* record_type, AggregateElement* elements) { sem_not_built("bind_record_choices"); }
bool array_aggregate_matches(SymObject* hint, SymObject* array_type, AggregateElement* elements) { sem_not_built("array_aggregate_matches"); return {}; }
SymObject* redimension_array(SymObject* hint, SymObject* array_type, AggregateElement* elements) { sem_not_built("redimension_array"); return {}; }
SymObject* make_array_aggregate(SymObject* element_type, AggregateElement* elements, SymObject* context_type) { sem_not_built("make_array_aggregate"); return {}; }
void renumber_aggregate_choices(SymObject* aggregate) { sem_not_built("renumber_aggregate_choices"); }
bool check_aggregate_target(SymObject* type, AggregateElement* elements) { sem_not_built("check_aggregate_target"); return {}; }
SymObject* aggregate_target_type(int all_equal, AggregateElement* elements, int count) { sem_not_built("aggregate_target_type"); return {}; }
// Push and pop change no context, so they stay balanced trivially.
void push_aggregate_context(SymObject* target) { sem_not_built("push_aggregate_context"); }
void pop_aggregate_context() { sem_not_built("pop_aggregate_context"); }
ValueRec* static_array_aggregate(SymObject* aggregate) { sem_not_built("static_array_aggregate"); return {}; }
SymObject* attrib_type(SymObject* attribute_name) { sem_not_built("attrib_type"); return {}; }
SymObject* array_index_type(SymObject* type, ExprNode* dimension) { sem_not_built("array_index_type"); return {}; }
// get_length and get_range_kind return 0, get_direction returns 0, and get_lower and get_upper
// return 0.0, for every object and dimension.
int32_t get_length(SymObject* x, ExprNode* dimension) { sem_not_built("get_length"); return {}; }
int get_direction(SymObject* x, ExprNode* dimension) { sem_not_built("get_direction"); return {}; }
double get_lower(SymObject* x, ExprNode* dimension) { sem_not_built("get_lower"); return {}; }
double get_upper(SymObject* x, ExprNode* dimension) { sem_not_built("get_upper"); return {}; }
int32_t get_range_kind(SymObject* x, ExprNode* dimension) { sem_not_built("get_range_kind"); return {}; }
// Counts no elements and returns 0 for any type.
int32_t array_type_element_count(SymObject* type) { sem_not_built("array_type_element_count"); return {}; }
RangeRec* range_attribute_range(RangeRec* fill, ExprNode* leaf) { sem_not_built("range_attribute_range"); return {}; }
ValueRec* attribute_value_of(SymObject* attribute_name) { sem_not_built("attribute_value_of"); return {}; }
SymObject* base_object_of_name(SymObject* x) { sem_not_built("base_object_of_name"); return {}; }
// *list is not written, so a set being collected stays as it was.
void collect_signals(SignalSetNode** list, ExprNode* tree) { sem_not_built("collect_signals"); }
void collect_aggregate_signals(SignalSetNode** list, SymObject* aggregate) { sem_not_built("collect_aggregate_signals"); }
void wait_actual(SignalSetNode** list, ListEntry* associations) { sem_not_built("wait_actual"); }
// Records no sensitivity between object and owner.
void add_sensitivity(SymObject* object, SymObject* owner) { sem_not_built("add_sensitivity"); }
