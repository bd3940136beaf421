// Rules of this group that are not analysed yet: each stops the compile
// with an internal error naming the rule. Remove an entry when its rule
// is implemented.
#include "parse.h"
#include "sem.h"
#include "semstub.h"

// Each function here hands its own name to sem_not_built and, should that call return, gives back
// a value-initialized result: a null pointer, zero or false. Void ones return nothing. None of
// them reads an argument or calls the scanner, so no token of the rule is consumed. Callers
// therefore get no binding, map, list or check result from any of them.
int configuration_attribute_specification(const TokenSet* follow) { sem_not_built("configuration_attribute_specification"); return {}; }
int attribute_specification(int32_t attribute, const TokenSet* follow) { sem_not_built("attribute_specification"); return {}; }
int configuration_specification(const TokenSet* follow) { sem_not_built("configuration_specification"); return {}; }
SymObject* component_specification(const TokenSet* follow) { sem_not_built("component_specification"); return {}; }
// component and default_maps are ignored, and the BindingRec pointer handed back is null.
BindingRec* binding_indication(SymObject* component, const TokenSet* follow, int default_maps) { sem_not_built("binding_indication"); return {}; }
BindingRec* entity_aspect(const TokenSet* follow) { sem_not_built("entity_aspect"); return {}; }
ListEntry* generic_map_aspect(const TokenSet* follow, int mode, ListEntry* generics) { sem_not_built("generic_map_aspect"); return {}; }
ListEntry* port_map_aspect(const TokenSet* follow, int mode) { sem_not_built("port_map_aspect"); return {}; }
int disconnection_specification(const TokenSet* follow) { sem_not_built("disconnection_specification"); return {}; }
// Returns false without walking region, so no instance is ever reported here.
bool check_unbound_instances(RegionList* region) { sem_not_built("check_unbound_instances"); return {}; }
SymObject* make_default_binding(SymObject* component) { sem_not_built("make_default_binding"); return {}; }
void complete_binding_maps(SymObject* spec, SymObject* component) { sem_not_built("complete_binding_maps"); }
ListEntry* default_generic_map(ListEntry* component_generics, ListEntry* entity_generics) { sem_not_built("default_generic_map"); return {}; }
ListEntry* default_port_map(ListEntry* component_ports, ListEntry* entity_ports) { sem_not_built("default_port_map"); return {}; }
ListEntry* associations_from_objects(ListEntry* objects) { sem_not_built("associations_from_objects"); return {}; }
ListEntry* associations_in_formal_order(ListEntry* formals) { sem_not_built("associations_in_formal_order"); return {}; }
bool all_generics_have_defaults(ListEntry* generics) { sem_not_built("all_generics_have_defaults"); return {}; }
// Answers false for every pair of nodes, even a node compared with itself.
bool static_values_equal(ExprNode* a, ExprNode* b) { sem_not_built("static_values_equal"); return {}; }
ListEntry* generic_clause(const TokenSet* follow) { sem_not_built("generic_clause"); return {}; }
ListEntry* port_clause(const TokenSet* follow) { sem_not_built("port_clause"); return {}; }
// Declares nothing and returns 0 whatever the current token is.
int block_declarative_item(const TokenSet* follow) { sem_not_built("block_declarative_item"); return {}; }
