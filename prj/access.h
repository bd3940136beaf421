// Access layer over the design-data records: payload by item kind, field
// getters of units, context clauses and files, constructors shaped for the
// parser bridge, item names and lines, owners found through back links, and
// ItemView, which spreads an item over a record of its lists.
#pragma once
#include "kvt.h"

class UnitList;

// Each returns the typed payload, or null when the item is null or of another kind.
tfile* item_file(tobj* item);
tunit* item_unit(tobj* item);
tdeclaration* item_declaration(tobj* item);
tcontext* item_context(tobj* item);
tinstance* item_instance(tobj* item);
tformal* item_formal(tobj* item);
tblock* item_block(tobj* item);

// Field getters: the caller knows the kind.
inline char* entity_name(tunit* u) { return u->Eentity.name; }
inline tobj* entity_context(tunit* u) { return u->Eentity.context; }
inline tobj* entity_generics(tunit* u) { return u->Eentity.generics; }
inline tobj* entity_ports(tunit* u) { return u->Eentity.ports; }
inline tobj* entity_declarations(tunit* u) { return u->Eentity.declarations; }
inline char* arch_name(tunit* u) { return u->EArch.name; }
inline char* arch_entity(tunit* u) { return u->EArch.entity; }
inline tobj* arch_context(tunit* u) { return u->EArch.context; }
inline tobj* arch_declarations(tunit* u) { return u->EArch.declarations; }
inline tobj* arch_blocks(tunit* u) { return u->EArch.blocks; }
inline tobj* arch_instances(tunit* u) { return u->EArch.instances; }
void set_arch_entity(tunit* u, char* text);
inline char* package_name(tunit* u) { return u->EPackage.name; }
inline tobj* package_context(tunit* u) { return u->EPackage.context; }
inline tobj* package_declarations(tunit* u) { return u->EPackage.declarations; }
// Reads the library field through ELibraryRef whatever the context kind; context_library reads it
// through EPackageRef.
inline char* context_name(tcontext* c) { return c->ELibraryRef.library; }
inline char* context_library(tcontext* c) { return c->EPackageRef.library; }
// True only for use clauses; library clauses give false.
inline bool context_is_use(tcontext* c) { return c->tag == EPackageRef_tag; }
inline char* file_name(tfile* f) { return f->name; }
inline tname* file_dependencies(tfile* f) { return f->dependencies; }
inline char* block_label(tblock* b) { return b->label; }
inline kword entity_line(tunit* u) { return u->Eentity.line; }
inline kword arch_line(tunit* u) { return u->EArch.line; }
inline kword package_line(tunit* u) { return u->EPackage.line; }
// Unlike the field getters, these three accept null and then give false.
inline bool unit_is_entity(tunit* u) { return u && u->tag == Eentity_tag; }
inline bool unit_is_architecture(tunit* u) { return u && u->tag == EArch_tag; }
inline bool unit_is_package(tunit* u) { return u && u->tag == EPackage_tag; }
// The int tag is cast to kword before the comparison.
inline bool tag_is(tobj* item, int tag) { return item && item->tag == (kword)tag; }
// A file record with no units and no dependencies.
tfile* make_file_record(char* name);
tfile* make_file_record(char* name, tobj* units, tname* dependencies);

// Each wraps a record in a new item whose tag names its kind.
tobj* make_file_item(tfile* p);
tobj* make_unit_item(tunit* p);
tobj* make_declaration_item(tdeclaration* p);
tobj* make_context_item(tcontext* p);
tobj* make_instance_item(tinstance* p);
tobj* make_formal_item(tformal* p);
tobj* make_block_item(tblock* p);
// A null list argument leaves that list empty.
tunit* make_entity(char* name, kword line, tobj* context, tobj* generics, tobj* ports, tobj* declarations);
tunit* make_architecture(char* name, kword line, tobj* context, tobj* declarations, tobj* blocks, tobj* instances);
tunit* make_package(char* name, kword line, tobj* context, tobj* declarations);
tdeclaration* make_configspec(tinstancespec* instances, char* component, tconfigunit* binding);
tdeclaration* make_process(char* label, kword line, tobj* declarations);
tdeclaration* make_procedure(char* name, kword line, tobj* parameters, tobj* declarations);
tdeclaration* make_function(char* name, kword line, tobj* parameters, tobj* declarations, char* return_type);
tdeclaration* make_data_object(tdatakind* kind, char* name, kword line, char* type);
tdeclaration* make_type_declaration(char* name, kword line, char* definition);
tcontext* make_library_ref(char* library);
// Library first, then package.
tcontext* make_use_ref(char* library, char* package);
tblock* make_block(char* label, kword line);
tformal* make_formal(tdatakind* kind, char* name, kword line, tmode* mode, char* type, kword position);
// Consumes kind_text and architecture; see access.cpp for which reference kind is built.
tinstance* make_instance(char* kind_text, char* architecture, char* label, kword line, char* unit_name);
// Numbers 0 to 2 map to signal, variable, constant; the mode numbers map to in, out, inout. Other
// numbers give null.
tdatakind* datakind_by_number(int n);
tmode* mode_by_number(int n);
// Never null: unknown text becomes inout.
tmode* mode_by_text(const char* text);

// Borrowed string, or null.
char* tobj_name(tobj* item);
// -1 when the item has no line.
long item_line(tobj* item);
const char* unit_name(tobj* item);
// The enclosing item found by skipping list predecessors, or null.
tobj* item_owner(tobj* item);
// Adds matches to list and may throw EXCEPTION_THROW_ERROR(1) through UnitList::Add.
int unit_lookup_name(tobj* unit_item, UnitList* list, const char* name);

// Built from one item; each list field is null when the item's kind has no such list.
struct ItemView {
    tobj* item;
    tobj* units;
    tobj* unit;
    tobj* declarations;
    tobj* context;
    tobj* instances;
    tobj* formal;
    tobj* blocks;
    tobj* ports;
    tobj* generics;
    tobj* parameters;
    // 0xffff when unset; kind 0 file, 1 unit, 2 declaration, 3 context, 4 instance, 5 formal, 6
    // block.
    kword kind;
    kword unit_kind;
    kword declaration_kind;
    // Copied from the item's view field.
    void* tree_item;

    ItemView(tobj* item);
    // a's item when b's item has it as its back link, else null.
    static tobj* Owns(const ItemView& a, const ItemView& b);
};
