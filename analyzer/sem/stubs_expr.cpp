// Rules of this group that are not analysed yet: each stops the compile
// with an internal error naming the rule. Remove an entry when its rule
// is implemented.
#include "parse.h"
#include "sem.h"
#include "semstub.h"

SymObject* name(const TokenSet* follow) { sem_not_built("name"); return {}; }
SymObject* name_with_prefix(SymObject* first, const TokenSet* follow) { sem_not_built("name_with_prefix"); return {}; }
SymObject* name_part(SymObject* prefix, const TokenSet* follow) { sem_not_built("name_part"); return {}; }
SymObject* expanded_name(SymObject* prefix, const TokenSet* follow) { sem_not_built("expanded_name"); return {}; }
SymObject* selected_name(const TokenSet* follow) { sem_not_built("selected_name"); return {}; }
int32_t suffix(const TokenSet* follow, int* named) { sem_not_built("suffix"); return {}; }
SymObject* attribute_name(SymObject* prefix, const TokenSet* follow) { sem_not_built("attribute_name"); return {}; }
int32_t simple_name(const TokenSet* follow) { sem_not_built("simple_name"); return {}; }
int32_t designator_name(const TokenSet* follow) { sem_not_built("designator_name"); return {}; }
void report_undefined(const char* kind_word) { sem_not_built("report_undefined"); }
SymObject* last_name_region_owner() { sem_not_built("last_name_region_owner"); return {}; }
ExprNode* expression(SymObject** type, const TokenSet* follow) { sem_not_built("expression"); return {}; }
ExprNode* relation(SymObject** type, const TokenSet* follow) { sem_not_built("relation"); return {}; }
ExprNode* shift_expression(SymObject** type, const TokenSet* follow) { sem_not_built("shift_expression"); return {}; }
ExprNode* simple_expression(SymObject** type, const TokenSet* follow) { sem_not_built("simple_expression"); return {}; }
ExprNode* term(SymObject** type, const TokenSet* follow) { sem_not_built("term"); return {}; }
ExprNode* factor(SymObject** type, const TokenSet* follow) { sem_not_built("factor"); return {}; }
ExprNode* logical_tail(ExprNode* root, SymObject* left_type, SymObject** type, const TokenSet* follow) { sem_not_built("logical_tail"); return {}; }
ExprNode* adding_tail(ExprNode* root, SymObject* left_type, SymObject** type, const TokenSet* follow) { sem_not_built("adding_tail"); return {}; }
SymObject* resolve_operator(ExprNode* node, SymObject* left_type, SymObject* right_type) { sem_not_built("resolve_operator"); return {}; }
int32_t op2index(int32_t code) { sem_not_built("op2index"); return {}; }
SymObject* make_object_call(SymObject* subprogram, SymObject* object) { sem_not_built("make_object_call"); return {}; }
SymObject* make_expression_call(SymObject* subprogram, ExprNode* node, SymObject* type) { sem_not_built("make_expression_call"); return {}; }
SymObject* alias_target(SymObject* object) { sem_not_built("alias_target"); return {}; }
ExprNode* primary(SymObject** type, const TokenSet* follow) { sem_not_built("primary"); return {}; }
SymObject* literal(const TokenSet* follow) { sem_not_built("literal"); return {}; }
SymObject* string_literal(const TokenSet* follow) { sem_not_built("string_literal"); return {}; }
SymObject* string_constant(const char* text, SymObject* element_type) { sem_not_built("string_constant"); return {}; }
bool literal_in_type(int32_t name, SymObject* enum_type) { sem_not_built("literal_in_type"); return {}; }
int32_t character_literal(const TokenSet* follow) { sem_not_built("character_literal"); return {}; }
int32_t identifier(const TokenSet* follow) { sem_not_built("identifier"); return {}; }
SymObject* target_aggregate(const TokenSet* follow) { sem_not_built("target_aggregate"); return {}; }
ChoiceRec* choices(SymObject* expected_type, const TokenSet* follow) { sem_not_built("choices"); return {}; }
SymObject* subprogram_call(const TokenSet* follow) { sem_not_built("subprogram_call"); return {}; }
SymObject* call_arguments(SymObject* prefix, SymObject* subprogram, const TokenSet* follow) { sem_not_built("call_arguments"); return {}; }
ListEntry* actual_parameter_part(SymObject* subprogram, const TokenSet* follow) { sem_not_built("actual_parameter_part"); return {}; }
ExprNode* qualified_expression(SymObject* type_mark, SymObject** type, const TokenSet* follow) { sem_not_built("qualified_expression"); return {}; }
ExprNode* type_conversion(SymObject* type_mark, SymObject** type, const TokenSet* follow) { sem_not_built("type_conversion"); return {}; }
SymObject* allocator(const TokenSet* follow) { sem_not_built("allocator"); return {}; }
bool element_types_equal(SymObject* a, SymObject* b) { sem_not_built("element_types_equal"); return {}; }
void* reverse_node_list(void* list) { sem_not_built("reverse_node_list"); return {}; }
bool check_call_associations(ListEntry* formals, ListEntry* associations) { sem_not_built("check_call_associations"); return {}; }
bool check_parameter_association(SymObject* formal, SymObject* association) { sem_not_built("check_parameter_association"); return {}; }
void check_name(SymObject* name) { sem_not_built("check_name"); }
bool check_slice_bounds(SymObject* slice) { sem_not_built("check_slice_bounds"); return {}; }
bool value_in_range(SymObject* index_subtype, double value) { sem_not_built("value_in_range"); return {}; }
SymObject* check_attribute(SymObject* attribute_name, SymObject* parameter_type) { sem_not_built("check_attribute"); return {}; }
bool is_formal_reference(SymObject* x) { sem_not_built("is_formal_reference"); return {}; }
