// Rules of this group that are not analysed yet: each stops the compile
// with an internal error naming the rule. Remove an entry when its rule
// is implemented.
#include "parse.h"
#include "sem.h"
#include "semstub.h"

// Each rule here passes its own name to sem_not_built and then returns a value-initialized result
// if that call comes back. Pointer results are null, booleans false and void rules return nothing.
// No argument is read and no token is consumed, so a type object passed in keeps the kind and
// payload its caller gave it. The names match the rules of type definitions, ranges, subtype
// indications, object declarations, interface lists and aliases.
void scalar_type_definition(SymObject* type, const TokenSet* follow) { sem_not_built("scalar_type_definition"); }
// Like the other void type rules here, writes nothing to type.
void composite_type_definition(SymObject* type, const TokenSet* follow) { sem_not_built("composite_type_definition"); }
void access_type_definition(SymObject* type, const TokenSet* follow) { sem_not_built("access_type_definition"); }
void file_type_definition(SymObject* type, const TokenSet* follow) { sem_not_built("file_type_definition"); }
// The range rules here return a null RangeRec pointer instead of a record.
RangeRec* range_constraint(const TokenSet* follow) { sem_not_built("range_constraint"); return {}; }
RangeRec* range_definition(const TokenSet* follow) { sem_not_built("range_definition"); return {}; }
RangeRec* explicit_range(ExprNode* left, SymObject* left_type, const TokenSet* follow) { sem_not_built("explicit_range"); return {}; }
ExprNode* range_direction(const TokenSet* follow) { sem_not_built("range_direction"); return {}; }
RangeRec* discrete_range(const TokenSet* follow) { sem_not_built("discrete_range"); return {}; }
RangeRec* discrete_range_after_name(SymObject* object, const TokenSet* follow) { sem_not_built("discrete_range_after_name"); return {}; }
ListEntry* index_constraint(ListEntry* index_list, const TokenSet* follow) { sem_not_built("index_constraint"); return {}; }
// Declares no symbol for any kind and returns a null list.
ListEntry* identifier_list(const TokenSet* follow, int32_t kind) { sem_not_built("identifier_list"); return {}; }
void type_declaration(const TokenSet* follow) { sem_not_built("type_declaration"); }
void subtype_declaration(const TokenSet* follow) { sem_not_built("subtype_declaration"); }
// The subtype and type-mark rules here return a null SymObject pointer, whatever type_mark or
// object is passed.
SymObject* full_subtype_indication(const TokenSet* follow) { sem_not_built("full_subtype_indication"); return {}; }
SymObject* subtype_indication(SymObject* type_mark, const TokenSet* follow) { sem_not_built("subtype_indication"); return {}; }
SymObject* type_name(int mode, const TokenSet* follow) { sem_not_built("type_name"); return {}; }
SymObject* type_mark(const TokenSet* follow) { sem_not_built("type_mark"); return {}; }
SymObject* check_type_mark(SymObject* object, const TokenSet* follow) { sem_not_built("check_type_mark"); return {}; }
void constant_declaration(const TokenSet* follow) { sem_not_built("constant_declaration"); }
void signal_declaration(const TokenSet* follow) { sem_not_built("signal_declaration"); }
void variable_declaration(const TokenSet* follow) { sem_not_built("variable_declaration"); }
void file_declaration(const TokenSet* follow) { sem_not_built("file_declaration"); }
void attribute_declaration(int32_t name, const TokenSet* follow) { sem_not_built("attribute_declaration"); }
// These four predicates answer false for every type passed, including a null one.
bool is_unconstrained(SymObject* type) { sem_not_built("is_unconstrained"); return {}; }
bool is_resolved_subtype(SymObject* type) { sem_not_built("is_resolved_subtype"); return {}; }
bool array_lengths_match(SymObject* a, SymObject* b) { sem_not_built("array_lengths_match"); return {}; }
bool index_constraint_not_null(SymObject* array_subtype) { sem_not_built("index_constraint_not_null"); return {}; }
// default_class is not read, and the interface list returned is null.
ListEntry* interface_list(int32_t default_class, const TokenSet* follow) { sem_not_built("interface_list"); return {}; }
void component_declaration(const TokenSet* follow) { sem_not_built("component_declaration"); }
// formals and implicit_signal are ignored, and the result is a null list.
ListEntry* association_list(int implicit_signal, ListEntry* formals, const TokenSet* follow) { sem_not_built("association_list"); return {}; }
void alias_declaration(const TokenSet* follow) { sem_not_built("alias_declaration"); }
// Performs no substitution and returns null rather than the name it was given.
SymObject* substitute_in_selected_name(SymObject* name, SymObject* replace, SymObject* replacement) { sem_not_built("substitute_in_selected_name"); return {}; }
