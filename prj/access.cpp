/*
 * Wraps the tagged design records: each tobj carries a tag and a payload union, and the item_*
 * getters hand back the typed payload only when the tag matches. The make_* functions build
 * records and wrap them in items for the parser bridge. tobj_name and item_line dispatch first on
 * the item tag, then on the record tag. item_owner climbs back links to the enclosing item, and
 * ItemView lays an item's lists out as fields so the lookup code can scan every scope the same
 * way.
 */
#include "access.h"
#include "dbquery.h"

#include <cstring>
#include <strings.h>

// A null item or a tag mismatch gives null, so item_unit on a file item returns null instead of
// misreading the union.
static void* payload_if(tobj* item, int tag) { return item && item->tag == (kword)tag ? item->payload.any : nullptr; }
tfile* item_file(tobj* i) { return (tfile*)payload_if(i, FileType_tag); }
tunit* item_unit(tobj* i) { return (tunit*)payload_if(i, UnitType_tag); }
tdeclaration* item_declaration(tobj* i) { return (tdeclaration*)payload_if(i, DeclarationType_tag); }
tcontext* item_context(tobj* i) { return (tcontext*)payload_if(i, ContextType_tag); }
tinstance* item_instance(tobj* i) { return (tinstance*)payload_if(i, InstanceType_tag); }
tformal* item_formal(tobj* i) { return (tformal*)payload_if(i, FormalType_tag); }
tblock* item_block(tobj* i) { return (tblock*)payload_if(i, BlockType_tag); }

// Stores the pointer itself as the architecture's entity name.
void set_arch_entity(tunit* u, char* text) { u->EArch.entity = text; }
tfile* make_file_record(char* name) { return new_tfile(name, nullptr, nullptr, 0, nullptr, nullptr, nullptr); }
tfile* make_file_record(char* name, tobj* units, tname* deps) { return new_tfile(name, units, deps, 0, nullptr, nullptr, nullptr); }

// Each item constructor gets null as its first argument and the record as its payload.
tobj* make_file_item(tfile* p) { return new_FileType(nullptr, p); }
tobj* make_unit_item(tunit* p) { return new_UnitType(nullptr, p); }
tobj* make_declaration_item(tdeclaration* p) { return new_DeclarationType(nullptr, p); }
tobj* make_context_item(tcontext* p) { return new_ContextType(nullptr, p); }
tobj* make_instance_item(tinstance* p) { return new_InstanceType(nullptr, p); }
tobj* make_formal_item(tformal* p) { return new_FormalType(nullptr, p); }
tobj* make_block_item(tblock* p) { return new_BlockType(nullptr, p); }
tunit* make_entity(char* n, kword l, tobj* c, tobj* g, tobj* p, tobj* d) { return new_Eentity(n, l, c, g, p, d); }
// The architecture's entity name starts null here; set_arch_entity is the setter for it.
tunit* make_architecture(char* n, kword l, tobj* c, tobj* d, tobj* b, tobj* i) { return new_EArch(n, nullptr, l, c, d, b, i); }
tunit* make_package(char* n, kword l, tobj* c, tobj* d) { return new_EPackage(n, l, c, d); }
tdeclaration* make_configspec(tinstancespec* i, char* c, tconfigunit* b) { return new_EConfigspec(i, c, b); }
tdeclaration* make_process(char* l, kword ln, tobj* d) { return new_EProcess(l, ln, d); }
tdeclaration* make_procedure(char* n, kword l, tobj* p, tobj* d) { return new_EProcedure(n, l, p, d); }
tdeclaration* make_function(char* n, kword l, tobj* p, tobj* d, char* r) { return new_EFunction(n, l, p, d, r); }
tdeclaration* make_data_object(tdatakind* k, char* n, kword l, char* t) { return new_EDataObject(k, n, l, t); }
tdeclaration* make_type_declaration(char* n, kword l, char* d) { return new_EType(n, l, d); }
tcontext* make_library_ref(char* l) { return new_ELibraryRef(l); }
// new_EPackageRef takes the package first, so the two arguments swap places here.
tcontext* make_use_ref(char* l, char* p) { return new_EPackageRef(p, l); }
tblock* make_block(char* l, kword ln) { return new_tblock(l, ln, nullptr, nullptr); }
tformal* make_formal(tdatakind* k, char* n, kword l, tmode* m, char* t, kword p) { return new_tformal(k, n, l, m, t, p); }

// Takes over kind and arch: kind is always freed, and arch is either freed or kept inside an
// entity reference. The kind test ignores case, so "ENTITY" and "Component" both match. Without an
// architecture an entity reference gets a fresh "N\\A" string. Any other kind, null included,
// becomes a configuration reference; for example, kind "configuration" with unit "top" gives
// new_EEConfigRef("top").
tinstance* make_instance(char* kind, char* arch, char* label, kword line, char* unit)
{
    tinstunit* u;
    if (kind && strcasecmp(kind, "entity") == 0)
        u = new_EEEntityRef(unit, arch ? arch : new_tmstring("N\\A"));
    else {
        free_tmstring(arch);
        u = kind && strcasecmp(kind, "component") == 0 ? new_EComponentRef(unit) : new_EEConfigRef(unit);
    }
    free_tmstring(kind);
    return new_tinstance(label, line, u);
}

// 0 is signal, 1 variable, 2 constant; any other number gives null.
tdatakind* datakind_by_number(int n)
{
    switch (n) {
    case 0: return new_ESignal();
    case 1: return new_EVariable();
    case 2: return new_EConstant();
    }
    return nullptr;
}

// 0 is input, 1 output, 2 inout; any other number gives null.
tmode* mode_by_number(int n)
{
    switch (n) {
    case 0: return new_EInput();
    case 1: return new_EOutput();
    case 2: return new_EInOut();
    }
    return nullptr;
}

// Case-insensitive, and never null: anything other than "in" or "out", null included, becomes
// inout.
tmode* mode_by_text(const char* t)
{
    if (t && strcasecmp(t, "in") == 0)
        return new_EInput();
    if (t && strcasecmp(t, "out") == 0)
        return new_EOutput();
    return new_EInOut();
}

// A configuration spec is named by its component. Tags not listed give null.
static char* declaration_name(tdeclaration* d)
{
    if (!d)
        return nullptr;
    switch (d->tag) {
    case EConfigspec_tag: return d->EConfigspec.component;
    case EDataObject_tag: return d->EDataObject.name;
    case EProcess_tag: return d->EProcess.label;
    case EFunction_tag: return d->EFunction.name;
    case EProcedure_tag: return d->EProcedure.name;
    case EType_tag: return d->EType.name;
    }
    return nullptr;
}

// The returned string belongs to the record and is not copied. Null for a null item, an item
// without payload, or an unknown tag.
char* tobj_name(tobj* item)
{
    if (!item || !item->payload.any)
        return nullptr;
    switch (item->tag) {
    case FileType_tag: return item->payload.file->name;
    case UnitType_tag: return item->payload.unit->Eentity.name;   // first field of every unit
    case DeclarationType_tag: return declaration_name(item->payload.decl);
    case ContextType_tag: return item->payload.context->ELibraryRef.library;
    case InstanceType_tag: return item->payload.instance->label;
    case FormalType_tag: return item->payload.formal->name;
    case BlockType_tag: return item->payload.block->label;
    }
    return nullptr;
}

// -1 when there is no line: null items, file and context items, configuration specs and unknown
// tags.
long item_line(tobj* item)
{
    if (!item || !item->payload.any)
        return -1;
    switch (item->tag) {
    case UnitType_tag: {
        tunit* u = item->payload.unit;
        switch (u->tag) {
        case Eentity_tag: return (long)u->Eentity.line;
        case EArch_tag: return (long)u->EArch.line;
        case EPackage_tag: return (long)u->EPackage.line;
        case EConfiguration_tag: return (long)u->EConfiguration.line;
        }
        return -1;
    }
    case DeclarationType_tag: {
        tdeclaration* d = item->payload.decl;
        switch (d->tag) {
        case EProcess_tag: return (long)d->EProcess.line;
        case EFunction_tag: return (long)d->EFunction.line;
        case EProcedure_tag: return (long)d->EProcedure.line;
        case EDataObject_tag: return (long)d->EDataObject.line;
        case EType_tag: return (long)d->EType.line;
        }
        return -1;
    }
    case InstanceType_tag: return (long)item->payload.instance->line;
    case FormalType_tag: return (long)item->payload.formal->line;
    case BlockType_tag: return (long)item->payload.block->line;
    }
    return -1;
}

// Gives "" for anything that is not a unit, and the error text for configurations and any other
// unit kind. Architectures and packages are read through the Eentity name field, as in tobj_name.
const char* unit_name(tobj* item)
{
    tunit* u = item_unit(item);
    if (!u)
        return "";
    switch (u->tag) {
    case Eentity_tag: case EArch_tag: case EPackage_tag:
        return u->Eentity.name;
    }
    return "ERROR: TYPE NOT FOUND";
}

// A back link points either to the list predecessor, whose next is cur, or to the owner. The loop
// follows predecessors until it reaches a back link that is not one. For example, with O owning
// the list A->B->C, C goes back to B because B->next == C, then B goes back to A, and A's back is
// O with O->next != A, so O is returned. A list head without a back link gives null.
tobj* item_owner(tobj* item)
{
    tobj* cur = item;
    while (cur) {
        tobj* b = cur->back;
        if (!b)
            return nullptr;
        if (b->next != cur)
            return b;
        cur = b;
    }
    return nullptr;
}

// Case-insensitive match. With flag 0, Add may throw on the list's first match.
static void add_named(UnitList* list, tobj* l, const char* name)
{
    for (; l; l = l->next) {
        const char* n = tobj_name(l);
        if (n && strcasecmp(n, name) == 0)
            list->Add(l, 0);
    }
}

// Always returns 0; results go into list. Entity ports and generics are not searched here. The
// unit itself is added when its name matches, and any Add can throw EXCEPTION_THROW_ERROR(1).
int unit_lookup_name(tobj* unit_item, UnitList* list, const char* name)
{
    tunit* u = item_unit(unit_item);
    if (!u)
        return 0;
    switch (u->tag) {
    case Eentity_tag: add_named(list, u->Eentity.declarations, name); break;
    case EArch_tag: add_named(list, u->EArch.declarations, name); add_named(list, u->EArch.blocks, name); break;
    case EPackage_tag: add_named(list, u->EPackage.declarations, name); break;
    }
    const char* n = u->Eentity.name;
    if (n && strcasecmp(n, name) == 0)
        list->Add(unit_item, 0);
    return 0;
}

// Null fields and 0xffff kinds mean "none". kind runs from 0 (file) to 6 (block), and unit_kind is
// 0 entity, 1 architecture or 2 package, so a configuration keeps 0xffff.
ItemView::ItemView(tobj* it)
{
    item = units = unit = declarations = context = instances = formal = blocks = ports = generics = parameters = nullptr;
    kind = unit_kind = declaration_kind = 0xffff;
    tree_item = nullptr;
    if (!it)
        return;
    item = it;
    tree_item = it->view;
    switch (it->tag) {
    case FileType_tag:
        kind = 0;
        if (it->payload.file)
            units = it->payload.file->units;
        break;
    case UnitType_tag: {
        kind = 1;
        unit = it;
        tunit* u = it->payload.unit;
        if (!u)
            break;
        switch (u->tag) {
        case Eentity_tag:
            unit_kind = 0;
            context = u->Eentity.context; declarations = u->Eentity.declarations;
            ports = u->Eentity.ports; generics = u->Eentity.generics;
            break;
        case EArch_tag:
            unit_kind = 1;
            context = u->EArch.context; declarations = u->EArch.declarations;
            instances = u->EArch.instances; blocks = u->EArch.blocks;
            break;
        case EPackage_tag:
            unit_kind = 2;
            context = u->EPackage.context; declarations = u->EPackage.declarations;
            break;
        }
        break;
    }
    case DeclarationType_tag: {
        kind = 2;
        // Set to the item itself first, so that for declarations with no inner list,
        // v.declarations == item. The lookup code tests exactly that to avoid scanning the list
        // the item sits in.
        declarations = it;
        tdeclaration* d = it->payload.decl;
        if (!d)
            break;
        declaration_kind = d->tag;
        if (d->tag == EProcess_tag)
            declarations = d->EProcess.declarations;
        else if (d->tag == EFunction_tag) {
            declarations = d->EFunction.declarations; parameters = d->EFunction.parameters;
        } else if (d->tag == EProcedure_tag) {
            declarations = d->EProcedure.declarations; parameters = d->EProcedure.parameters;
        }
        break;
    }
    // These kinds have no inner lists; their field points back at the item.
    case ContextType_tag: kind = 3; context = it; break;
    case InstanceType_tag: kind = 4; instances = it; break;
    case FormalType_tag: kind = 5; formal = it; break;
    case BlockType_tag:
        kind = 6;
        if (it->payload.block) {
            declarations = it->payload.block->declarations;
            blocks = it->payload.block->blocks;
        }
        break;
    }
}

// Only a direct back link counts. An item past the head of a list links back to its predecessor,
// so it gives null here even under a's item.
tobj* ItemView::Owns(const ItemView& a, const ItemView& b)
{
    return b.item && a.item && b.item->back == a.item ? a.item : nullptr;
}
