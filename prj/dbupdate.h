// Design-item additions, updates and removal, as the parser bridge makes
// them, with the tree texts of the items.  Additions take over the texts they
// are given and return the new head of the list they changed (null when the
// parent is of the wrong kind).
#pragma once
#include "designdb.h"

// Set when an architecture is added, updated or removed.
extern bool targets_changed;
enum { DB_NO_TREE_ITEM = 99 };

tobj* db_link_item(tobj* parent, const char* text, tobj* head, void* parent_tree, tobj* item, int icon);
tobj* db_link_declaration(tobj* parent, tobj* item, const char* text, int icon);
void db_remove_item(tobj* parent, tobj* item);
tobj* db_find_package(tobj* file_item, const char* name);
void project_sync_targets();

tobj* db_add_entity(tobj* file, char* name, kword line);
tobj* db_add_architecture(tobj* file, char* name, char* entity, kword line);
tobj* db_add_package(tobj* file, char* name, kword line);
tobj* db_add_context(tobj* unit, char* library, char* package);
tobj* db_add_generic(tobj* entity, char* name, char* mode, char* type, kword position, kword line);
tobj* db_add_port(tobj* entity, char* name, char* mode, char* type, kword position, kword line);
tobj* db_add_parameter(tobj* subprogram, char* cls, char* name, char* mode, char* type, kword position, kword line);
tobj* db_add_process(tobj* parent, char* label, kword line);
tobj* db_add_function(tobj* parent, char* name, kword line, char* return_type);
tobj* db_add_procedure(tobj* parent, char* name, kword line);
tobj* db_add_signal(tobj* parent, char* name, kword line, char* type);
tobj* db_add_variable(tobj* parent, char* name, kword line, char* type);
tobj* db_add_constant(tobj* parent, char* name, kword line, char* type);
tobj* db_add_type(tobj* parent, char* name, kword line, const char* type_text);
tobj* db_add_instance(tobj* arch, char* label, kword line, char* kind, char* unit_name, char* architecture);
tobj* db_add_block(tobj* parent, char* label, kword line);
tobj* db_add_configspec(tobj* unit, char* component, tinstancespec* instances, tconfigunit* binding);

void db_update_architecture(tobj* item, char* name, char* entity);
void db_update_function(tobj* item, char* name, char* return_type);
void db_update_signal(tobj* item, char* name, char* type);
void db_update_variable(tobj* item, char* name, char* type);
void db_update_constant(tobj* item, char* name, char* type);
void db_update_generic(tobj* item, char* name, char* mode, char* type, kword position);
void db_update_port(tobj* item, char* name, char* mode, char* type, kword position);
void db_update_parameter(tobj* item, char* cls, char* name, char* mode, char* type, kword position);
void db_update_type(tobj* item, char* name, const char* type_text);
void db_update_instance(tobj* item, char* label, char* kind, char* unit_name, char* architecture);
void db_update_context(tobj* item, char* library, char* package);
void db_update_configspec(tobj* item, char* component, tinstancespec* instances, tconfigunit* binding);
