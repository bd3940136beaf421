/*
 * Builds and edits the in-memory design tree of units, declarations, formals, instances, blocks
 * and context clauses, and mirrors each change into the host's tree view. Every addition goes
 * through link_with_flags, which splices the item into its parent's list and, given a parent view
 * and a real icon, creates a tree node kept in item->view. Update functions swap fields with put
 * and then reset the node text through retext. db_remove_item unlinks and frees an item and its
 * node. Architecture changes set targets_changed, which project_sync_targets consumes after asking
 * the host to update targets.
 */
#include "dbupdate.h"
#include "dbhost.h"

#include <cstdarg>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Set by db_add_architecture, db_update_architecture and db_remove_item on an architecture;
// cleared only by project_sync_targets, so several changes between syncs lead to a single
// update_targets call.
bool targets_changed = false;

// Tree texts are formatted into 2048 bytes; null texts show as empty.
static const char* t(const char* s) { return s ? s : ""; }

// Formats printf-style into a fixed 2048-byte buffer; vsnprintf truncates longer texts and still
// ends the buffer with a null.
struct Text {
    char buf[2048];
    // The format attribute counts the implicit this as argument 1, so the format string is
    // argument 2 and the variadic values start at 3.
    Text(const char* f, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list ap;
        va_start(ap, f);
        vsnprintf(buf, sizeof buf, f, ap);
        va_end(ap);
    }
};

// Frees every given string with free_tmstring; the failure paths use it because the add and update
// functions own their string arguments even when nothing gets linked.
static void frees(std::initializer_list<char*> texts)
{
    for (char* s : texts)
        free_tmstring(s);
}

// Returns the list's new head. Items other than formals are pushed to the front. Formals are
// placed after the run of leading formals whose position is smaller, so formals added in any order
// stay sorted: with positions 0 and 2 listed, a new position 1 goes after 0 and before 2. The
// head's back link points to parent rather than to a sibling; db_remove_item relies on this to
// recognise a list head.
static tobj* link_with_flags(tobj* parent, const char* text, tobj* head, void* parent_tree, tobj* item, int icon, int flags)
{
    if (!head) {
        item->back = parent;
        item->next = nullptr;
        head = item;
    } else {
        tobj* after = nullptr;
        if (item->tag == FormalType_tag) {
            // A formal without payload counts as position 0 and therefore goes to the front.
            kword pos = item->payload.formal ? item->payload.formal->position : 0;
            // The scan stops at the first item that is not a formal or whose position is not
            // smaller, so a new formal goes ahead of existing ones with an equal position.
            for (tobj* e = head; e && e->tag == FormalType_tag && e->payload.formal &&
                                 (uint32_t)e->payload.formal->position < (uint32_t)pos;
                 e = e->next)
                after = e;
        }
        // Front insertion: the old head's back link switches from parent to item, and item takes
        // over the parent link.
        if (!after) {
            item->back = parent;
            item->next = head;
            head->back = item;
            head = item;
        } else {
            // Middle insertion after the last smaller formal; the successor, if any, gets item as
            // its back link.
            item->next = after->next;
            item->back = after;
            after->next = item;
            if (item->next)
                item->next->back = item;
        }
    }
    // Items added with DB_NO_TREE_ITEM or under a parent without a tree node get no view, so
    // retext and removal later leave the tree alone for them.
    if (icon != DB_NO_TREE_ITEM && parent_tree)
        item->view = design_host()->tree_add_first_child(parent_tree, text, icon, flags, item);
    return head;
}

tobj* db_link_item(tobj* parent, const char* text, tobj* head, void* parent_tree, tobj* item, int icon)
{
    // Links with tree flags 0; only db_add_instance passes other flags.
    return link_with_flags(parent, text, head, parent_tree, item, icon, 0);
}

// The declaration list of a parent: a unit (entity, architecture, package),
// a block, and with subprograms allowed a process, function or procedure.
static tobj** declarations_of(tobj* parent, bool nested)
{
    // With nested false, only entities, architectures, packages and blocks qualify; nested true
    // also admits process, function and procedure declarations. Any other parent or unit kind
    // gives null.
    if (!parent || !parent->payload.any)
        return nullptr;
    switch (parent->tag) {
    case UnitType_tag: {
        tunit* u = parent->payload.unit;
        switch (u->tag) {
        case Eentity_tag: return &u->Eentity.declarations;
        case EArch_tag: return &u->EArch.declarations;
        case EPackage_tag: return &u->EPackage.declarations;
        }
        return nullptr;
    }
    case BlockType_tag: return &parent->payload.block->declarations;
    case DeclarationType_tag: {
        if (!nested)
            return nullptr;
        tdeclaration* d = parent->payload.decl;
        switch (d->tag) {
        case EProcess_tag: return &d->EProcess.declarations;
        case EFunction_tag: return &d->EFunction.declarations;
        case EProcedure_tag: return &d->EProcedure.declarations;
        }
        return nullptr;
    }
    }
    return nullptr;
}

// Links a ready-made item; unlike add_declaration it does not free item when the parent is
// rejected, so the caller keeps ownership on a null return.
tobj* db_link_declaration(tobj* parent, tobj* item, const char* text, int icon)
{
    tobj** list = declarations_of(parent, true);
    if (!list || !item)
        return nullptr;
    *list = db_link_item(parent, text, *list, parent->view, item, icon);
    // This is the list head, which equals item only when item went to the front.
    return *list;
}

// Takes ownership of d: it is freed when the parent cannot hold declarations, otherwise wrapped in
// a declaration object and linked. Returns the list head.
static tobj* add_declaration(tobj* parent, bool nested, tdeclaration* d, const char* text, int icon)
{
    tobj** list = declarations_of(parent, nested);
    if (!list) {
        free_tdeclaration(d);
        return nullptr;
    }
    *list = db_link_item(parent, text, *list, parent->view, new_DeclarationType(nullptr, d), icon);
    return *list;
}

// Null unless the item holds a unit with the given tag; callers use it to check the kind of the
// parent.
static tunit* unit_of(tobj* item, int tag)
{
    tunit* u = item_unit(item);
    return u && u->tag == (kword)tag ? u : nullptr;
}

// Takes ownership of u, freeing it when file is not a file item; units always go to the front, so
// the returned head is the new unit item.
static tobj* add_unit(tobj* file, tunit* u, const char* text, int icon)
{
    tfile* f = item_file(file);
    if (!f) {
        free_tunit(u);
        return nullptr;
    }
    f->units = db_link_item(file, text, f->units, file->view, new_UnitType(nullptr, u), icon);
    return f->units;
}

tobj* db_add_entity(tobj* file, char* name, kword line)
{
    // The text is formatted before the constructor takes the name.
    Text x("%s", t(name));
    return add_unit(file, new_Eentity(name, line, nullptr, nullptr, nullptr, nullptr), x.buf, 4);
}

tobj* db_add_architecture(tobj* file, char* name, char* entity, kword line)
{
    Text x("%s of %s", t(name), t(entity));
    tobj* r = add_unit(file, new_EArch(name, entity, line, nullptr, nullptr, nullptr, nullptr), x.buf, 1);
    // Targets are flagged only when the architecture was actually linked.
    if (r)
        targets_changed = true;
    return r;
}

tobj* db_add_package(tobj* file, char* name, kword line)
{
    Text x("%s", t(name));
    return add_unit(file, new_EPackage(name, line, nullptr, nullptr), x.buf, 3);
}

static tobj** context_of(tobj* unit)
{
    tunit* u = item_unit(unit);
    if (!u)
        return nullptr;
    switch (u->tag) {
    case Eentity_tag: return &u->Eentity.context;
    case EArch_tag: return &u->EArch.context;
    case EPackage_tag: return &u->EPackage.context;
    }
    return nullptr;
}

// A given package makes a package reference, otherwise a library clause. Contexts are linked with
// empty text and DB_NO_TREE_ITEM, so they never get a tree node.
tobj* db_add_context(tobj* unit, char* library, char* package)
{
    tobj** list = context_of(unit);
    if (!list) {
        frees({library, package});
        return nullptr;
    }
    tcontext* c = package ? new_EPackageRef(package, library) : new_ELibraryRef(library);
    *list = db_link_item(unit, "", *list, unit->view, new_ContextType(nullptr, c), DB_NO_TREE_ITEM);
    return *list;
}

// Case-insensitive; anything besides signal or variable, null included, yields a constant, so
// "Variable" gives a variable and "file" gives a constant.
static tdatakind* class_by_text(const char* cls)
{
    if (cls && strcasecmp(cls, "signal") == 0)
        return new_ESignal();
    if (cls && strcasecmp(cls, "variable") == 0)
        return new_EVariable();
    return new_EConstant();
}

// Unlike the other adders this returns the new formal item, not the list head. The mode text is
// only converted here; callers free it afterwards, while name and type go into the formal.
static tobj* add_formal(tobj* parent, tobj** list, tdatakind* kind, char* name, char* mode, char* type,
                        kword position, kword line, const char* text)
{
    tobj* item = new_FormalType(nullptr, new_tformal(kind, name, line, mode_by_text(mode), type, position));
    *list = db_link_item(parent, text, *list, parent->view, item, 5);
    return item;
}

tobj* db_add_generic(tobj* entity, char* name, char* mode, char* type, kword position, kword line)
{
    tunit* u = unit_of(entity, Eentity_tag);
    if (!u) {
        frees({name, mode, type});
        return nullptr;
    }
    Text x("%s : %s %s", t(name), t(mode), t(type));
    // Generics are always constants and may have a null mode, unlike ports.
    tobj* r = add_formal(entity, &u->Eentity.generics, new_EConstant(), name, mode, type, position, line, x.buf);
    free_tmstring(mode);
    return r;
}

tobj* db_add_port(tobj* entity, char* name, char* mode, char* type, kword position, kword line)
{
    tunit* u = unit_of(entity, Eentity_tag);
    // A port needs a mode; without one every argument is freed and nothing is linked.
    if (!u || !mode) {
        frees({name, mode, type});
        return nullptr;
    }
    Text x("%s : %s %s", t(name), t(mode), t(type));
    tobj* r = add_formal(entity, &u->Eentity.ports, new_ESignal(), name, mode, type, position, line, x.buf);
    free_tmstring(mode);
    return r;
}

tobj* db_add_parameter(tobj* sub, char* cls, char* name, char* mode, char* type, kword position, kword line)
{
    tdeclaration* d = item_declaration(sub);
    tobj** list = nullptr;
    // Parameters can be attached only to functions and procedures.
    if (d && d->tag == EFunction_tag)
        list = &d->EFunction.parameters;
    else if (d && d->tag == EProcedure_tag)
        list = &d->EProcedure.parameters;
    if (!list) {
        frees({cls, name, mode, type});
        return nullptr;
    }
    Text x("%s %s : %s %s", t(cls), t(name), t(mode), t(type));
    tobj* r = add_formal(sub, list, class_by_text(cls), name, mode, type, position, line, x.buf);
    // Class and mode have been converted to objects, so their strings are freed; name and type
    // stay in the formal.
    frees({cls, mode});
    return r;
}

tobj* db_add_process(tobj* parent, char* label, kword line)
{
    Text x("%s", t(label));
    // Passing nested false keeps processes out of processes and subprograms.
    return add_declaration(parent, false, new_EProcess(label, line, nullptr), x.buf, 0);
}

tobj* db_add_function(tobj* parent, char* name, kword line, char* return_type)
{
    Text x("%s returns %s", t(name), t(return_type));
    return add_declaration(parent, true, new_EFunction(name, line, nullptr, nullptr, return_type), x.buf, 0);
}

tobj* db_add_procedure(tobj* parent, char* name, kword line)
{
    Text x("%s", t(name));
    return add_declaration(parent, true, new_EProcedure(name, line, nullptr, nullptr), x.buf, 0);
}

static tobj* add_object(tobj* parent, bool nested, tdatakind* kind, char* name, kword line, char* type)
{
    Text x("%s : %s", t(name), t(type));
    return add_declaration(parent, nested, new_EDataObject(kind, name, line, type), x.buf, 5);
}

// Signals pass nested false and so only go into units and blocks; variables and constants may also
// sit in processes and subprograms.
tobj* db_add_signal(tobj* parent, char* name, kword line, char* type) { return add_object(parent, false, new_ESignal(), name, line, type); }
tobj* db_add_variable(tobj* parent, char* name, kword line, char* type) { return add_object(parent, true, new_EVariable(), name, line, type); }
tobj* db_add_constant(tobj* parent, char* name, kword line, char* type) { return add_object(parent, true, new_EConstant(), name, line, type); }

tobj* db_add_type(tobj* parent, char* name, kword line, const char* type_text)
{
    Text x("%s is %s", t(name), t(type_text));
    // type_text is copied, so the caller keeps its string; name is taken over.
    return add_declaration(parent, true, new_EType(name, line, new_tmstring(type_text)), x.buf, 6);
}

tobj* db_add_instance(tobj* arch, char* label, kword line, char* kind, char* unit_name, char* architecture)
{
    tunit* u = unit_of(arch, EArch_tag);
    if (!u) {
        frees({label, kind, unit_name, architecture});
        return nullptr;
    }
    // The architecture is shown in parentheses only for an entity instantiation that names one,
    // e.g. label u1, unit cpu, architecture rtl gives "u1 : cpu(rtl)"; otherwise the text stays
    // "u1 : cpu".
    bool with_arch = architecture && kind && strcasecmp(kind, "entity") == 0;
    Text x("%s : %s", t(label), t(unit_name));
    if (with_arch)
        snprintf(x.buf, sizeof x.buf, "%s : %s(%s)", t(label), t(unit_name), architecture);
    tobj* item = new_InstanceType(nullptr, make_instance(kind, architecture, label, line, unit_name));
    // Instances use icon 2 and tree flags 4, the only call with nonzero flags.
    u->EArch.instances = link_with_flags(arch, x.buf, u->EArch.instances, arch->view, item, 2, 4);
    return u->EArch.instances;
}

tobj* db_add_block(tobj* parent, char* label, kword line)
{
    tobj** list = nullptr;
    // An architecture's block list is tried first, then a block's nested blocks.
    if (tunit* u = unit_of(parent, EArch_tag))
        list = &u->EArch.blocks;
    else if (tblock* b = item_block(parent))
        list = &b->blocks;
    if (!list) {
        free_tmstring(label);
        return nullptr;
    }
    Text x("%s", t(label));
    *list = db_link_item(parent, x.buf, *list, parent->view, new_BlockType(nullptr, new_tblock(label, line, nullptr, nullptr)), 1);
    return *list;
}

tobj* db_add_configspec(tobj* unit, char* component, tinstancespec* instances, tconfigunit* binding)
{
    // Only checks that unit is a unit; a unit kind without declarations is then rejected by
    // add_declaration, which frees the new declaration instead.
    if (!item_unit(unit)) {
        free_tmstring(component);
        free_tinstancespec(instances);
        free_tconfigunit(binding);
        return nullptr;
    }
    return add_declaration(unit, false, new_EConfigspec(instances, component, binding), "", DB_NO_TREE_ITEM);
}

// ---- updates --------------------------------------------------------------------

static void retext(tobj* item, const char* text)
{
    // Items without a tree node, such as contexts and config specs, only change data.
    if (item->view)
        design_host()->tree_set_text(item->view, text);
}

// Takes ownership of text. Freeing is skipped when the same pointer is passed back, since freeing
// it would leave the field pointing at released memory.
static void put(tmstring* field, char* text)
{
    if (*field != text)
        free_tmstring(*field);
    *field = text;
}

void db_update_architecture(tobj* item, char* name, char* entity)
{
    tunit* u = unit_of(item, EArch_tag);
    if (!u) {
        frees({name, entity});
        return;
    }
    put(&u->EArch.name, name);
    put(&u->EArch.entity, entity);
    targets_changed = true;
    // The temporary Text lives until the end of the full expression, so its buffer is valid during
    // tree_set_text.
    retext(item, Text("%s of %s", t(name), t(entity)).buf);
}

static tdeclaration* declaration_of(tobj* item, int tag)
{
    tdeclaration* d = item_declaration(item);
    return d && d->tag == (kword)tag ? d : nullptr;
}

void db_update_function(tobj* item, char* name, char* return_type)
{
    tdeclaration* d = declaration_of(item, EFunction_tag);
    if (!d) {
        frees({name, return_type});
        return;
    }
    put(&d->EFunction.name, name);
    put(&d->EFunction.return_type, return_type);
    retext(item, Text("%s returns %s", t(name), t(return_type)).buf);
}

// Shared by signals, variables and constants; the data kind of the object is not changed, so
// updating a variable through db_update_signal leaves it a variable.
static void update_object(tobj* item, char* name, char* type)
{
    tdeclaration* d = declaration_of(item, EDataObject_tag);
    if (!d) {
        frees({name, type});
        return;
    }
    put(&d->EDataObject.name, name);
    put(&d->EDataObject.type, type);
    retext(item, Text("%s : %s", t(name), t(type)).buf);
}

void db_update_signal(tobj* item, char* name, char* type) { update_object(item, name, type); }
void db_update_variable(tobj* item, char* name, char* type) { update_object(item, name, type); }
void db_update_constant(tobj* item, char* name, char* type) { update_object(item, name, type); }

// A null kind keeps the existing one, which is how generics and ports call it. The mode is always
// rebuilt from its text and the old mode object freed. The new position is stored, but the item is
// not moved within its list.
static void update_formal(tobj* item, tdatakind* kind, char* name, char* mode, char* type, kword position, const char* text)
{
    tformal* f = item_formal(item);
    if (!f) {
        free_tdatakind(kind);
        frees({name, mode, type});
        return;
    }
    if (kind) {
        free_tdatakind(f->kind);
        f->kind = kind;
    }
    put(&f->name, name);
    free_tmode(f->mode);
    f->mode = mode_by_text(mode);
    put(&f->type, type);
    f->position = position;
    // The mode string was only converted, so it is released here.
    free_tmstring(mode);
    retext(item, text);
}

void db_update_generic(tobj* item, char* name, char* mode, char* type, kword position)
{
    Text x("%s : %s %s", t(name), t(mode), t(type));
    // Generics and ports update the same way and keep their kind.
    update_formal(item, nullptr, name, mode, type, position, x.buf);
}

void db_update_port(tobj* item, char* name, char* mode, char* type, kword position)
{
    Text x("%s : %s %s", t(name), t(mode), t(type));
    update_formal(item, nullptr, name, mode, type, position, x.buf);
}

void db_update_parameter(tobj* item, char* cls, char* name, char* mode, char* type, kword position)
{
    Text x("%s %s : %s %s", t(cls), t(name), t(mode), t(type));
    // A class object is built only for an existing formal; cls itself is never taken by
    // update_formal and is freed here in every case.
    update_formal(item, item_formal(item) ? class_by_text(cls) : nullptr, name, mode, type, position, x.buf);
    free_tmstring(cls);
}

void db_update_type(tobj* item, char* name, const char* type_text)
{
    tdeclaration* d = declaration_of(item, EType_tag);
    if (!d) {
        free_tmstring(name);
        return;
    }
    put(&d->EType.name, name);
    // The definition is a fresh copy of type_text; the caller's string is not taken.
    put(&d->EType.definition, new_tmstring(type_text));
    retext(item, Text("%s is %s", t(name), t(type_text)).buf);
}

void db_update_instance(tobj* item, char* label, char* kind, char* unit_name, char* architecture)
{
    tinstance* in = item_instance(item);
    // kind is freed on every path and never used; the existing reference type decides which fields
    // change.
    free_tmstring(kind);
    if (!in || !in->unit) {
        frees({label, unit_name, architecture});
        return;
    }
    put(&in->label, label);
    tinstunit* u = in->unit;
    Text x("%s : %s", t(label), t(unit_name));
    // For an entity reference both entity and architecture are replaced; with no architecture
    // given, the placeholder text "N\\A" is stored.
    if (u->tag == EEEntityRef_tag) {
        put(&u->EEEntityRef.entity, unit_name);
        if (architecture)
            snprintf(x.buf, sizeof x.buf, "%s : %s(%s)", t(label), t(unit_name), architecture);
        put(&u->EEEntityRef.architecture, architecture ? architecture : new_tmstring("N\\A"));
    } else {
        put(&u->EComponentRef.component, unit_name);   // the one field of the other references
        free_tmstring(architecture);
    }
    retext(item, x.buf);
}

void db_update_context(tobj* item, char* library, char* package)
{
    tcontext* c = item_context(item);
    if (!c) {
        frees({library, package});
        return;
    }
    // The reference kind is kept; for a library clause the package string is not used and is
    // freed. No retext, since contexts have no tree node.
    if (c->tag == EPackageRef_tag) {
        put(&c->EPackageRef.library, library);
        put(&c->EPackageRef.package, package);
    } else {
        put(&c->ELibraryRef.library, library);
        free_tmstring(package);
    }
}

void db_update_configspec(tobj* item, char* component, tinstancespec* instances, tconfigunit* binding)
{
    tdeclaration* d = declaration_of(item, EConfigspec_tag);
    if (!d) {
        free_tmstring(component);
        free_tinstancespec(instances);
        free_tconfigunit(binding);
        return;
    }
    put(&d->EConfigspec.component, component);
    // Instances and binding are swapped like put: the old object is freed unless the same pointer
    // comes back.
    if (d->EConfigspec.instances != instances)
        free_tinstancespec(d->EConfigspec.instances);
    d->EConfigspec.instances = instances;
    if (d->EConfigspec.binding != binding)
        free_tconfigunit(d->EConfigspec.binding);
    d->EConfigspec.binding = binding;
}

// ---- removal --------------------------------------------------------------------

// The parent's list that item heads, or null.
static tobj** headed_list(tobj* parent, tobj* item)
{
    // Up to four candidate lists per parent kind; unused slots stay null and are skipped. Removing
    // the first port of an entity, for example, matches slot 2.
    tobj** c[4] = {};
    switch (parent->tag) {
    case FileType_tag:
        if (parent->payload.file)
            c[0] = &parent->payload.file->units;
        break;
    case UnitType_tag: {
        tunit* u = parent->payload.unit;
        if (!u)
            break;
        switch (u->tag) {
        case Eentity_tag: c[0] = &u->Eentity.declarations; c[1] = &u->Eentity.generics; c[2] = &u->Eentity.ports; c[3] = &u->Eentity.context; break;
        case EArch_tag: c[0] = &u->EArch.declarations; c[1] = &u->EArch.context; c[2] = &u->EArch.instances; c[3] = &u->EArch.blocks; break;
        case EPackage_tag: c[0] = &u->EPackage.declarations; c[1] = &u->EPackage.context; break;
        case EConfiguration_tag: c[0] = &u->EConfiguration.items; break;
        }
        break;
    }
    case DeclarationType_tag: {
        tdeclaration* d = parent->payload.decl;
        if (!d)
            break;
        switch (d->tag) {
        case EProcess_tag: c[0] = &d->EProcess.declarations; break;
        case EFunction_tag: c[0] = &d->EFunction.declarations; c[1] = &d->EFunction.parameters; break;
        case EProcedure_tag: c[0] = &d->EProcedure.declarations; c[1] = &d->EProcedure.parameters; break;
        }
        break;
    }
    case BlockType_tag:
        if (parent->payload.block) {
            c[0] = &parent->payload.block->declarations;
            c[1] = &parent->payload.block->blocks;
        }
        break;
    }
    for (tobj** l : c)
        if (l && *l == item)
            return l;
    return nullptr;
}

void db_remove_item(tobj* parent, tobj* item)
{
    if (!parent || !item)
        return;
    // Set before the link checks, so it is set even when the item is then left in place.
    if (unit_of(item, EArch_tag))
        targets_changed = true;
    // Only a list head has the parent as its back link, so the parent's list slot is looked up
    // only then; inner items are unlinked through their predecessor.
    tobj** list = item->back == parent ? headed_list(parent, item) : nullptr;
    if (list) {
        *list = item->next;
        if (item->next)
            item->next->back = parent;
    } else if (item->back && item->back->next == item) {
        tobj* pred = item->back;
        pred->next = item->next;
        if (item->next)
            item->next->back = pred;
    } else {
        return;     // not linked where the back link says: leave it alone
    }
    // The view is saved first because free_tobj releases item.
    void* view = item->view;
    // Cutting next keeps the rest of the list out of what free_tobj is given.
    item->next = nullptr;
    free_tobj(item);
    // The tree node is removed only when both the parent and the item have one.
    if (parent->view && view)
        design_host()->tree_remove_child(parent->view, view);
}

tobj* db_find_package(tobj* file_item, const char* name)
{
    tfile* f = item_file(file_item);
    if (!f)
        return nullptr;
    for (tobj* u = f->units; u; u = u->next) {
        tunit* p = item_unit(u);
        // Returns the first package in the file whose name matches case-insensitively.
        if (unit_is_package(p) && p->EPackage.name && strcasecmp(p->EPackage.name, name) == 0)
            return u;
    }
    return nullptr;
}

void project_sync_targets()
{
    // The view is refreshed on every call; targets are updated only after a flagged change.
    design_host()->refresh_view();
    if (targets_changed) {
        design_host()->update_targets();
        targets_changed = false;
    }
}
