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
bool check_instances_in_region(RegionList* region);
// The entity of a binding: its entity aspect, or for a configuration the
// entity of the architecture its tree configures.
SymObject* binding_entity(const BindingRec* binding);

// ---- Design-unit rules used by other groups and tests ---------------------
ListEntry* generic_list(const TokenSet* follow);
ListEntry* port_list(const TokenSet* follow);
// Vendor-compatible port initialisation: arms pending_port_init and its
// value (sem_stmt.h) with the last port whose mode is not in and its
// default; the first process statement consumes them.
void note_port_initialization(ListEntry* ports);
void clear_port_initialization();
// Configuration trees.
RangeRec* index_specification(const TokenSet* follow);
SymObject* block_specification(RangeRec** index_range, SymObject* entity, const TokenSet* follow);
ConfigTreeNode* block_configuration(const TokenSet* follow, SymObject* entity);
ConfigTreeNode* component_configuration(const TokenSet* follow);
