// Attribute, configuration and disconnection specifications, binding
// indications, and component binding with the instance checks.
#pragma once
#include <cstdint>

#include "lookup.h"
#include "symobj.h"
#include "tokensets.h"

// ---- Specifications and bindings ----------------------------------------
int configuration_attribute_specification(const TokenSet* follow);
int attribute_specification(int32_t attribute, const TokenSet* follow);
int configuration_specification(const TokenSet* follow);
SymObject* component_specification(const TokenSet* follow);
BindingRec* binding_indication(SymObject* component, const TokenSet* follow, int default_maps);
BindingRec* entity_aspect(const TokenSet* follow);
ListEntry* generic_map_aspect(const TokenSet* follow, int mode, ListEntry* generics);
ListEntry* port_map_aspect(const TokenSet* follow, int mode);
int disconnection_specification(const TokenSet* follow);

// ---- Component binding and instance checks --------------------------------
bool check_unbound_instances(RegionList* region);
SymObject* make_default_binding(SymObject* component);
void complete_binding_maps(SymObject* spec, SymObject* component);
ListEntry* default_generic_map(ListEntry* component_generics, ListEntry* entity_generics);
ListEntry* default_port_map(ListEntry* component_ports, ListEntry* entity_ports);
ListEntry* associations_from_objects(ListEntry* objects);
ListEntry* associations_in_formal_order(ListEntry* formals);
bool all_generics_have_defaults(ListEntry* generics);
bool static_values_equal(ExprNode* a, ExprNode* b);
