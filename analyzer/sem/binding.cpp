// Component binding at the end of an architecture: configuration
// specifications or default bindings for every instance, the composition of
// the instance's maps with the binding's maps in the entity's formal order,
// the checks of the result, and the instance records of the code stream.
#include <string>
#include <vector>

#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "objfile.h"
#include "parse.h"
#include "pools.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"

namespace {

// Wraps one object in a new list node taken from the node pool; callers link the node and set its
// position themselves.
ListEntry* new_node(SymObject* obj) {
    auto* n = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    n->object = obj;
    return n;
}

AssociationPayload* assoc(SymObject* a) { return pl<AssociationPayload>(a); }

// Makes an anonymous association object and records its kind and type in the payload. The actual
// object or expression is filled in by the caller.
SymObject* new_association(int32_t kind, SymObject* type) {
    SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
    assoc(a)->association_kind = kind;
    assoc(a)->type = type;
    return a;
}

// A shallow copy of an object with its own payload.
SymObject* copy_object(SymObject* obj) {
    auto* c = static_cast<SymObject*>(node_alloc(sizeof(SymObject)));
    *c = *obj;
    clone_payload(c);
    return c;
}

// Gives the default expression an object carries. Generic values and constants share the ValueRec
// expression, and signals and variables give their initial value. A null object or any other kind
// gives null, which every caller treats as "no default".
ExprNode* default_of(SymObject* obj) {
    if (!obj) return nullptr;
    switch (obj->kind) {
        case KIND_GENERIC_VALUE:
        case KIND_CONSTANT: return pl<ValueRec>(obj)->expr;
        case KIND_SIGNAL: return pl<SignalPayload>(obj)->initial_value;
        case KIND_VARIABLE: return pl<VariablePayload>(obj)->initial_value;
        default: return nullptr;
    }
}

// Gives the mode bits of the flags. Zero means no mode is recorded, which bind_instance_generics
// accepts like MODE_IN for generics.
int mode_of(const SymObject* obj) { return static_cast<int>(obj->flags & FLAG_MODE_MASK); }

// Gives the name of the instance that check_instance set as current; it is used in nearly every
// message of this file.
const char* label_text() { return name_of(current_instance_label); }

// Tests membership by pointer identity, not by name, scanning the whole list.
bool in_list(ListEntry* list, SymObject* obj) {
    for (; list; list = list->next)
        if (list->object == obj) return true;
    return false;
}

// The first association of a binding map whose actual object is named
// `name`, with its position.
SymObject* association_naming(ListEntry* map, int32_t name, int* position) {
    // The position counts from zero over every entry, including entries without a payload, so it
    // matches the index that find_formal uses. On no match `*position` is left unchanged.
    int m = 0;
    for (ListEntry* e = map; e; e = e->next, ++m) {
        AssociationPayload* p = assoc(e->object);
        if (p && p->actual_object && p->actual_object->name == name) {
            *position = m;
            return e->object;
        }
    }
    return nullptr;
}

// A named association finds the formal with the same name; the loop does not stop, so with
// duplicate names the last one wins, and the position is then ignored. A positional association
// takes the formal at that zero-based position, or null if the list is shorter.
SymObject* find_formal(ListEntry* formals, SymObject* association, int position) {
    AssociationPayload* p = assoc(association);
    if (p && p->formal_designator) {
        SymObject* found = nullptr;
        for (ListEntry* f = formals; f; f = f->next)
            if (f->object && f->object->name == p->formal_designator->name) found = f->object;
        return found;
    }
    int n = 0;
    for (ListEntry* f = formals; f; f = f->next, ++n)
        if (n == position) return f->object;
    return nullptr;
}

// Walks the default map and the entity formals in step and stops at the shorter list. Where the
// names at one position differ, it gives the association a named formal designator, so find_formal
// later matches it by name instead of by position. For example, component ports (a, b) against
// entity ports (b, a) both get designators, and both names exist, so no error is raised. Only the
// last name that no entity formal has is reported.
void check_default_binding(ListEntry* map, ListEntry* entity_formals) {
    int32_t unmatched = -1;
    ListEntry* e = entity_formals;
    for (ListEntry* m = map; m && e; m = m->next, e = e->next) {
        AssociationPayload* p = assoc(m->object);
        SymObject* formal = p ? p->actual_object : nullptr;
        // A missing payload leaves `formal` null, so the later write through `p` is only reached
        // with a payload present.
        if (!formal || !e->object || e->object->name == formal->name) continue;
        auto* d = static_cast<FormalDesignator*>(node_alloc(sizeof(FormalDesignator)));
        d->name = formal->name;
        p->formal_designator = d;
        bool exists = false;
        for (ListEntry* f = entity_formals; f; f = f->next)
            if (f->object && f->object->name == formal->name) exists = true;
        if (!exists) unmatched = formal->name;
    }
    // -1 means every renamed formal was found in the entity.
    if (unmatched < 0) return;
    // With no current instance label, the message is given in the form that carries no label.
    if (current_instance_label)
        report_error_msg(
            msg_format(Msg::C0120_COULDN_T_CREATE_DEFAULT_GENERIC_PORT, label_text(), name_of(unmatched)).c_str());
    else
        report_error_msg(msg_format(Msg::C0120_COULDN_T_CREATE_DEFAULT_GENERIC_PORT_2, name_of(unmatched)).c_str());
}

// "<prefix>"name" with actual of instance label"
void report_formal_mismatch(Msg prefix, SymObject* formal, const char* tail) {
    std::string text = std::string(msg_text(prefix)) + "\"" + name_of(formal->name) + "\" with " + tail +
                       label_text();
    report_error_msg(text.c_str());
}

// An explicit type on the association wins. After that, an object association takes its actual
// object's type, and otherwise the association object's own type is used.
SymObject* association_type(SymObject* a) {
    AssociationPayload* p = assoc(a);
    if (p->type) return p->type;
    if (p->association_kind == ASSOC_OBJECT && p->actual_object) return type_of(p->actual_object);
    return type_of(a);
}

// Type of the object inside an actual's conversion call, or null.
SymObject* converted_object_type(SymObject* a) {
    // Only an actual that is a single leaf holding a call, whose first argument is an object
    // association, yields a type. Every other shape gives null.
    ExprNode* x = assoc(a)->actual_expression;
    SymObject* call = x && x->op == OP_LEAF ? x->leaf : nullptr;
    if (!call || call->kind != KIND_CALL) return nullptr;
    ListEntry* args = pl<CallPayload>(call)->arguments;
    SymObject* arg = args ? args->object : nullptr;
    if (!arg || arg->kind != KIND_ASSOCIATION || !assoc(arg)->actual_object) return nullptr;
    return type_of(assoc(arg)->actual_object);
}

// Checks one association against the entity formal it has been bound to. Under VHDL-93, a port
// actual that is a plain expression is allowed only for mode in. With a formal conversion
// function, its first parameter is checked against the formal's type and its return type against
// the actual's type, and the plain formal/actual check is skipped.
void check_association(SymObject* formal, SymObject* a, bool port) {
    AssociationPayload* p = assoc(a);
    if (port && actx().vhdl93 && p->association_kind == ASSOC_EXPRESSION && !(a->flags & FLAG_ACTUAL_CONVERSION) &&
        mode_of(formal) != MODE_IN)
        report_error_msg(msg_format(Msg::C0161_PORT_ACTUAL_EXPRESSIONS_CAN_ONLY_BE, label_text()).c_str());
    SymObject* formal_type = type_of(formal);
    SymObject* conversion = p->formal_designator ? p->formal_designator->function : nullptr;
    if (conversion && conversion->kind == KIND_SUBPROGRAM) {
        auto* sp = pl<SubprogramPayload>(conversion);
        SymObject* param = sp->parameters ? sp->parameters->object : nullptr;
        if (param && !type_matches(formal_type, type_of(param)))
            report_formal_mismatch(port ? Msg::C0222_TYPE_MISMATCH_OF_FORMAL_PORT : Msg::C0222_TYPE_MISMATCH_OF_FORMAL_GENERIC,
                                   formal, "actual of conversion function in instance ");
        // When the actual is wrapped in a conversion, the type of the object inside the call is
        // compared, falling back to the association's type if that object can't be found.
        SymObject* actual_type = (a->flags & FLAG_ACTUAL_CONVERSION) ? converted_object_type(a) : nullptr;
        if (!actual_type) actual_type = association_type(a);
        if (sp->return_type && !type_matches(sp->return_type, actual_type))
            report_formal_mismatch(port ? Msg::C0050_TYPE_MISMATCH_OF_FORMAL_PORT_CONVERSION
                                        : Msg::C0050_TYPE_MISMATCH_OF_FORMAL_GENERIC_CONVERSION,
                                   formal, "actual of instance ");
        return;
    }
    if (!type_matches(formal_type, association_type(a)))
        report_formal_mismatch(port ? Msg::C0050_TYPE_MISMATCH_OF_FORMAL_PORT : Msg::C0050_TYPE_MISMATCH_OF_FORMAL_GENERIC,
                               formal, "actual of instance ");
}

// Holds the association on the entity formal until associations_in_formal_order collects it.
// FLAG_WRITTEN marks the formal as associated for the open checks. A later park on the same formal
// overwrites the earlier one.
void park(SymObject* formal, SymObject* a) {
    formal->parked_association = a;
    formal->flags |= FLAG_WRITTEN;
}

// Entity formals are shared by every instance bound to the entity, so marks left by a previous
// instance must be cleared before composing a new one.
void clear_parked(ListEntry* formals) {
    for (ListEntry* f = formals; f; f = f->next) {
        if (!f->object) continue;
        f->object->parked_association = nullptr;
        f->object->flags &= ~FLAG_WRITTEN;
    }
}

// The three ends of a binding: the instance's component, the binding record of its configuration
// spec (null without a spec), and the entity resolved by binding_entity.
struct Bound {
    SymObject* component;
    BindingRec* binding;
    SymObject* entity;
};

Bound bound_of(SymObject* instance) {
    auto* ip = pl<InstancePayload>(instance);
    BindingRec* b = ip->binding ? pl<ConfigSpecPayload>(ip->binding)->binding : nullptr;
    return {ip->component, b, binding_entity(b)};
}

ListEntry* generics_of(SymObject* unit) {
    if (!unit) return nullptr;
    if (unit->kind == KIND_ENTITY) return pl<EntityPayload>(unit)->generics;
    if (unit->kind == KIND_COMPONENT) return pl<ComponentPayload>(unit)->generics;
    return nullptr;
}

ListEntry* ports_of(SymObject* unit) {
    if (!unit) return nullptr;
    if (unit->kind == KIND_ENTITY) return pl<EntityPayload>(unit)->ports;
    if (unit->kind == KIND_COMPONENT) return pl<ComponentPayload>(unit)->ports;
    return nullptr;
}

// Composes the instance's generic map (actual to component generic) with the binding's generic map
// (component generic to entity generic), so each entity generic receives the instance's actual.
// Four passes run in turn: instance associations, binding associations whose actual is no
// component generic, component defaults for entity generics still unassociated, and finally the
// check for open generics. The map is then rebuilt in entity order.
void bind_instance_generics(SymObject* instance) {
    Bound k = bound_of(instance);
    ListEntry* cg = generics_of(k.component);
    ListEntry* eg = generics_of(k.entity);
    ListEntry* bmap = k.binding ? k.binding->generic_map : nullptr;
    clear_parked(eg);
    int n = 0;
    // Example: instance map (8), with component generic W at position 0 and binding map "N => W".
    // The actual 8 is found for W, the binding association naming W points to N, and N gets the
    // association holding 8 parked on it.
    for (ListEntry* e = pl<InstancePayload>(instance)->generic_map; e; e = e->next, ++n) {
        SymObject* a = e->object;
        SymObject* g = find_formal(cg, a, n);
        if (!g) {
            // The message counts positions from one, so `n + 1` is used.
            report_error_msg(msg_format(Msg::C0135_GENERIC_ACTUAL_COULD_NOT_BE_ASSOCIATED, n + 1, label_text()).c_str());
            continue;
        }
        int m = 0;
        SymObject* b = association_naming(bmap, g->name, &m);
        if (!b || assoc(b)->association_kind != ASSOC_OBJECT) {
            report_error_msg(
                msg_format(Msg::C0135_GENERIC_ACTUAL_COULD_NOT_BE_ASSOCIATED_2, n + 1, label_text()).c_str());
            continue;
        }
        if (SymObject* x = find_formal(eg, b, m)) {
            check_association(x, a, false);
            // The designator named a component generic; once the association sits in the entity
            // formal's slot, it would be wrong there.
            assoc(a)->formal_designator = nullptr;
            park(x, a);
        }
    }
    int m = 0;
    // Binding associations that give an entity generic a value directly, not through a component
    // generic, must be static. Object associations are parked as copies, and static expression
    // associations are parked as they are.
    for (ListEntry* e = bmap; e; e = e->next, ++m) {
        SymObject* b = e->object;
        AssociationPayload* bp = assoc(b);
        if (!bp) continue;
        if (bp->association_kind == ASSOC_OBJECT && !in_list(cg, bp->actual_object)) {
            SymObject* x = find_formal(eg, b, m);
            if (!x) continue;
            // An association without an actual object counts as KIND_UNDEFINED, so it fails the
            // static test and is reported.
            int kind = bp->actual_object ? bp->actual_object->kind : KIND_UNDEFINED;
            if (kind != KIND_CONSTANT && kind != KIND_GENERIC_VALUE && kind != KIND_ENUM_LITERAL)
                report_error_msg(Msg::C0053_GENERIC_MAP_ASPECT_MUST_CONTAIN_STATIC);
            park(x, copy_object(b));
        } else if (bp->association_kind == ASSOC_EXPRESSION) {
            SymObject* x = find_formal(eg, b, m);
            if (!x) continue;
            if (is_static(bp->actual_expression)) park(x, b);
            else report_error_msg(Msg::C0053_GENERIC_MAP_ASPECT_MUST_CONTAIN_STATIC);
        }
    }
    // A component generic's default flows to the entity generic it is bound to, but only when
    // nothing was parked there yet. A static default equal to the entity's own default is skipped,
    // so the formal stays open and the entity default applies.
    for (ListEntry* e = cg; e; e = e->next) {
        SymObject* g = e->object;
        ExprNode* gd = default_of(g);
        if (!gd) continue;
        int pos = 0;
        SymObject* b = association_naming(bmap, g->name, &pos);
        if (!b || assoc(b)->association_kind != ASSOC_OBJECT) continue;
        SymObject* x = find_formal(eg, b, pos);
        if (!x || x->parked_association) continue;
        SymObject* gtype = type_of(g);
        if (is_static(gd)) {
            ExprNode* xd = default_of(x);
            if (xd && is_static(xd) && static_values_equal(gd, xd)) continue;
            SymObject* a = new_association(ASSOC_OBJECT, gtype);
            SymObject* actual = copy_object(g);
            actual->name = KIND_NONE;
            // The copy of a generic value becomes a constant, so the actual reads as a value.
            if (actual->kind == KIND_GENERIC_VALUE) actual->kind = KIND_CONSTANT;
            assoc(a)->actual_object = actual;
            park(x, a);
        } else {
            SymObject* a = new_association(ASSOC_EXPRESSION, gtype);
            assoc(a)->actual_expression = gd;
            park(x, a);
        }
    }
    // Entity generics not written, of mode in or with no mode, and without a default are errors,
    // reported once per instance. The written marks are cleared here, while the parked
    // associations stay until the map is rebuilt.
    bool open = false;
    for (ListEntry* e = eg; e; e = e->next) {
        SymObject* x = e->object;
        if (!x) continue;
        if (x->flags & FLAG_WRITTEN) {
            x->flags &= ~FLAG_WRITTEN;
        } else if ((mode_of(x) == MODE_IN || mode_of(x) == 0) && !default_of(x)) {
            open = true;
        }
    }
    if (open)
        report_error_msg(msg_format(Msg::C0055_FORMAL_GENERICS_WITHOUT_DEFAULT_EXPRESSIONS_WERE, label_text()).c_str());
    // Entity formals with nothing parked become open associations, so the map has one entry per
    // entity generic.
    pl<InstancePayload>(instance)->generic_map = associations_in_formal_order(eg);
}

// True only for an array subtype whose first index subtype has a range given by expressions; later
// indices are not examined.
bool expression_bounds(SymObject* type) {
    if (!type || type->kind != KIND_ARRAY_SUBTYPE) return false;
    ListEntry* idx = pl<ArrayPayload>(type)->index_subtypes;
    SymObject* first = idx ? idx->object : nullptr;
    if (!first || first->kind != KIND_SUBTYPE) return false;
    RangeRec* r = pl<SubtypePayload>(first)->range;
    return r && r->range_kind == RANGE_EXPR;
}

void check_port_lengths(ListEntry* ports, ListEntry* map) {
    // The map was rebuilt in formal order, so ports and associations pair up by position. Open
    // associations are skipped. The actual's type comes from its object for object associations,
    // and otherwise from the association.
    for (ListEntry *p = ports, *a = map; p && a; p = p->next, a = a->next) {
        AssociationPayload* ap = assoc(a->object);
        if (!ap || !p->object || ap->association_kind == ASSOC_OPEN) continue;
        SymObject* t = ap->association_kind == ASSOC_OBJECT && ap->actual_object ? type_of(ap->actual_object) : ap->type;
        if (t && !array_lengths_match(type_of(p->object), t))
            report_error_msg(msg_format(Msg::C0198_LENGTH_MISMATCH_WITH_FORMAL_OF_INSTANCE, name_of(p->object->name),
                                        label_text())
                                 .c_str());
    }
}

// `e` with every leaf that names the k-th object of `from` replaced by the
// k-th replacement node; changed nodes are copies, `e` stays as it is.
ExprNode* substitute_generics_in_expr(ExprNode* e, const std::vector<SymObject*>& from,
                                      const std::vector<ExprNode*>& to) {
    // Leaves are matched by pointer identity, the first matching k wins, and a null replacement
    // leaves the leaf as it is. A rebuilt node copies op, negate and leaf.
    if (!e) return e;
    if (e->op == OP_LEAF) {
        for (size_t k = 0; k < from.size(); ++k)
            if (e->leaf && e->leaf == from[k] && to[k]) return to[k];
        return e;
    }
    ExprNode* left = substitute_generics_in_expr(e->left, from, to);
    ExprNode* right = substitute_generics_in_expr(e->right, from, to);
    if (left == e->left && right == e->right) return e;
    ExprNode* n = new_expr_node();
    n->op = e->op;
    n->negate = e->negate;
    n->leaf = e->leaf;
    n->left = left;
    n->right = right;
    return n;
}

// A port default that is an aggregate whose constrained type has bounds
// depending on the component's generics: a copy of the default whose bounds
// hold the instance's actuals. The component's own default stays as it is,
// for the other instances.
ExprNode* substitute_generics_in_port_default(ExprNode* leaf, SymObject* instance) {
    // The aggregate, its type, the first index list node, its subtype and its range record are all
    // copied before the range is changed, so the component's default chain is untouched. Further
    // index nodes stay shared.
    SymObject* aggregate = leaf ? leaf->leaf : nullptr;
    SymObject* type = aggregate ? pl<AggregatePayload>(aggregate)->type : nullptr;
    if (!expression_bounds(type)) return leaf;
    aggregate = copy_object(aggregate);
    type = copy_object(type);
    pl<AggregatePayload>(aggregate)->type = type;
    auto* ap = pl<ArrayPayload>(type);
    auto* first = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    *first = *ap->index_subtypes;
    first->object = copy_object(first->object);
    ap->index_subtypes = first;
    auto* sp = pl<SubtypePayload>(first->object);
    auto* r = new_range_rec();
    *r = *sp->range;
    sp->range = r;
    Bound k = bound_of(instance);
    std::vector<SymObject*> from;
    std::vector<ExprNode*> to;
    ListEntry* eg = generics_of(k.entity);
    ListEntry* cg = generics_of(k.component);
    ListEntry* im = pl<InstancePayload>(instance)->generic_map;
    // check_instance binds generics before ports, so the instance map is in entity order by now.
    // The walk pairs the k-th component generic with the k-th entry, stopping at the shortest of
    // the three lists. Object actuals become leaves, expressions are used directly, and open
    // entries take the entity generic's default.
    for (; eg && cg && im; eg = eg->next, cg = cg->next, im = im->next) {
        AssociationPayload* ap = assoc(im->object);
        ExprNode* replacement = nullptr;
        if (ap && ap->association_kind == ASSOC_OBJECT && ap->actual_object) replacement = new_leaf(ap->actual_object);
        else if (ap && ap->association_kind == ASSOC_EXPRESSION) replacement = ap->actual_expression;
        else if (ap && ap->association_kind == ASSOC_OPEN) replacement = default_of(eg->object);
        from.push_back(cg->object);
        to.push_back(replacement);
    }
    r->left_expr = substitute_generics_in_expr(r->left_expr, from, to);
    r->right_expr = substitute_generics_in_expr(r->right_expr, from, to);
    ExprNode* copy = new_leaf(aggregate);
    copy->negate = leaf->negate;
    return copy;
}

// Composes the instance's port map with the binding's port map, like bind_instance_generics, but
// with fewer errors. Open instance associations and ports that the binding does not map are
// skipped silently. Binding-only associations are always copied, and no open check is done here.
// Component port defaults become expression associations for unassociated entity ports.
void bind_instance_ports(SymObject* instance) {
    Bound k = bound_of(instance);
    ListEntry* cp = ports_of(k.component);
    ListEntry* ep = ports_of(k.entity);
    ListEntry* bmap = k.binding ? k.binding->port_map : nullptr;
    clear_parked(ep);
    int n = 0;
    for (ListEntry* e = pl<InstancePayload>(instance)->port_map; e; e = e->next, ++n) {
        SymObject* a = e->object;
        AssociationPayload* ap = assoc(a);
        if (!ap || ap->association_kind == ASSOC_OPEN) continue;
        SymObject* p = find_formal(cp, a, n);
        if (!p) {
            report_error_msg(msg_format(Msg::C0135_PORT_ACTUAL_COULD_NOT_BE_ASSOCIATED, n + 1, label_text()).c_str());
            continue;
        }
        int m = 0;
        SymObject* b = association_naming(bmap, p->name, &m);
        if (!b || assoc(b)->association_kind != ASSOC_OBJECT) continue;
        SymObject* x = find_formal(ep, b, m);
        if (!x) continue;
        park(x, a);
        // The designator named a component port, so it is dropped unless it carries a conversion,
        // which check_association still needs.
        if (ap->formal_designator && !ap->formal_designator->conversion) ap->formal_designator = nullptr;
        SymObject* actual = ap->actual_object;
        SymObject* xtype = type_of(x);
        // An aggregate actual takes the entity port's type, both on the association and on the
        // aggregate, unless that type has expression bounds.
        if (actual && actual->kind == KIND_AGGREGATE && !expression_bounds(xtype)) {
            ap->type = xtype;
            pl<AggregatePayload>(actual)->type = xtype;
        }
        check_association(x, a, true);
    }
    int m = 0;
    for (ListEntry* e = bmap; e; e = e->next, ++m) {
        AssociationPayload* bp = assoc(e->object);
        if (!bp) continue;
        bool take = (bp->association_kind == ASSOC_OBJECT && !in_list(cp, bp->actual_object)) ||
                    bp->association_kind == ASSOC_EXPRESSION;
        if (!take) continue;
        if (SymObject* x = find_formal(ep, e->object, m)) park(x, copy_object(e->object));
    }
    for (ListEntry* e = cp; e; e = e->next) {
        SymObject* p = e->object;
        ExprNode* pd = default_of(p);
        if (!pd) continue;
        int pos = 0;
        SymObject* b = association_naming(bmap, p->name, &pos);
        if (!b || assoc(b)->association_kind != ASSOC_OBJECT) continue;
        SymObject* x = find_formal(ep, b, pos);
        if (!x || x->parked_association) continue;
        // An aggregate default may have bounds built from component generics, so it gets a copy
        // with this instance's actuals substituted.
        if (pd->op == OP_LEAF && pd->leaf && pd->leaf->kind == KIND_AGGREGATE)
            pd = substitute_generics_in_port_default(pd, instance);
        SymObject* a = new_association(ASSOC_EXPRESSION, type_of(p));
        assoc(a)->actual_expression = pd;
        park(x, a);
    }
    auto* ip = pl<InstancePayload>(instance);
    ip->port_map = associations_in_formal_order(ep);
    // Lengths are checked after the rebuild, because check_port_lengths pairs ports and
    // associations by position.
    check_port_lengths(ep, ip->port_map);
}

// Unlike the generic check, only ports of mode in without a default count as open; ports with no
// mode recorded do not.
void bind_ports_and_check_open(SymObject* instance) {
    bind_instance_ports(instance);
    bool open = false;
    for (ListEntry* e = ports_of(bound_of(instance).entity); e; e = e->next) {
        SymObject* x = e->object;
        if (!x) continue;
        if (x->flags & FLAG_WRITTEN) x->flags &= ~FLAG_WRITTEN;
        else if (mode_of(x) == MODE_IN && !default_of(x)) open = true;
    }
    if (open) report_error_msg(msg_format(Msg::C0052_OPEN_PORTS_OF_MODE_IN_MUST, label_text()).c_str());
}

// The spec is looked up by instance label and component name; without one, a default binding is
// made. A spec with flag bit 1, which make_default_binding sets, gets its missing maps filled.
// Once `result` is false, later instances are not bound, only the per-instance warning form is
// given, and only when report_unbound is set. So, by default, the warning comes once, for the
// first unbound instance. Every instance is still written to the code stream.
bool check_instance(SymObject* inst, bool result) {
    current_instance_label = inst->name;
    auto* ip = pl<InstancePayload>(inst);
    SymObject* comp = ip->component;
    SymObject* spec = comp ? find_config_spec(inst->name, comp->name) : nullptr;
    if (!spec && comp) spec = make_default_binding(comp);
    ip->binding = spec;
    if (spec && (spec->flags & 1)) complete_binding_maps(spec, comp);
    BindingRec* b = spec ? pl<ConfigSpecPayload>(spec)->binding : nullptr;
    bool bound = binding_entity(b) != nullptr;
    if (!bound) {
        if (actx().report_unbound)
            report_warning(msg_format(Msg::C0007_UNBOUND_INSTANCE, label_text()).c_str());
        else if (result)
            report_warning(msg_format(Msg::C0007_ARCHITECTURE_HAS_UNBOUND_INSTANCES_EX, label_text()).c_str());
    }
    result = result && bound;
    if (result) {
        bind_instance_generics(inst);
        bind_ports_and_check_open(inst);
    }
    // The maps stay with the instance: associations of an others binding
    // are shared by all its instances.
    write_instance_stmt(inst, ip->generic_map, ip->port_map);
    return result;
}

} // namespace

// A configuration resolves to the entity of the architecture at the root of its tree, and an
// entity resolves to itself. A null binding or any other kind gives null, which callers read as
// "unbound".
SymObject* binding_entity(const BindingRec* binding) {
    SymObject* e = binding ? binding->entity : nullptr;
    if (e && e->kind == KIND_CONFIGURATION) {
        ConfigTreeNode* root = pl<ConfigurationPayload>(e)->configuration_tree;
        SymObject* arch = root ? root->object : nullptr;
        return arch && arch->kind == KIND_ARCHITECTURE ? pl<ArchitecturePayload>(arch)->entity : nullptr;
    }
    return e && e->kind == KIND_ENTITY ? e : nullptr;
}

// Nested blocks, generates and regions are checked first and joined with `&& result`, so the
// recursion runs even after a failure. Each nested region starts from true, while instances in one
// region share the running result.
bool check_instances_in_region(RegionList* region) {
    bool result = true;
    open_scope(region, nullptr);
    // Source order: the region list holds the newest entry first.
    std::vector<SymObject*> objects;
    for (RegionEntry* e = region ? region->first : nullptr; e; e = e->next)
        if (e->object) objects.push_back(e->object);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        SymObject* o = *it;
        switch (o->kind) {
            case KIND_BLOCK: result = check_instances_in_region(pl<BlockPayload>(o)->region) && result; break;
            case KIND_GENERATE:
            case KIND_REGION: result = check_instances_in_region(pl<RegionPayload>(o)->region) && result; break;
            case KIND_INSTANCE: result = check_instance(o, result); break;
            default: break;
        }
    }
    close_scope();
    return result;
}

// The configuration spec hash must exist before any lookup and is freed afterwards. The label is
// reset to zero so messages given after this use the form without an instance label.
bool check_unbound_instances(RegionList* region) {
    rebuild_config_spec_hash();
    bool result = check_instances_in_region(region);
    current_instance_label = 0;
    free_config_spec_hash();
    return result;
}

// Finds an entity with the component's name: first among visible names, then as a library unit,
// then by a second lookup. It builds a config spec whose binding uses the entity's latest
// architecture (taking the entity from that architecture when it has one) and default maps. It
// returns null when no entity is found.
SymObject* make_default_binding(SymObject* component) {
    if (!component) return nullptr;
    SymObject* entity = lookup_kind(component->name, KIND_ENTITY);
    if (!entity) {
        SymObject* unit = find_library_unit(component->name);
        entity = unit && unit->kind == KIND_ENTITY ? unit : lookup_kind(component->name, KIND_ENTITY);
    }
    if (!entity) return nullptr;
    SymObject* spec = declare(KIND_NONE, KIND_CONFIG_SPEC);
    // Clears the name list bits and sets bit 1, the mark check_instance tests before completing
    // the maps.
    spec->flags = (spec->flags & ~FLAG_NAME_LIST_MASK) | 1;
    auto* sp = pl<ConfigSpecPayload>(spec);
    sp->component = component;
    auto* b = static_cast<BindingRec*>(node_alloc(sizeof(BindingRec)));
    b->aspect_kind = 1;
    auto* ep = pl<EntityPayload>(entity);
    b->architecture = ep->latest_architecture;
    b->entity = b->architecture && pl<ArchitecturePayload>(b->architecture)->entity
                    ? pl<ArchitecturePayload>(b->architecture)->entity
                    : entity;
    auto* cp = pl<ComponentPayload>(component);
    b->generic_map = default_generic_map(cp->generics, ep->generics);
    b->port_map = default_port_map(cp->ports, ep->ports);
    sp->binding = b;
    add_config_spec(spec);
    return spec;
}

// Reports an architecture that instantiates itself, then fills only the maps the binding lacks
// with default maps against the bound entity.
void complete_binding_maps(SymObject* spec, SymObject* component) {
    BindingRec* b = spec ? pl<ConfigSpecPayload>(spec)->binding : nullptr;
    if (!b) return;
    if (b->architecture && b->architecture == current_unit)
        report_error_msg(Msg::C0201_ARCHITECTURE_CONTAINS_AN_INSTATIATION_OF_ITSELF);
    SymObject* entity = binding_entity(b);
    if (!b->generic_map) b->generic_map = default_generic_map(generics_of(component), generics_of(entity));
    if (!b->port_map) b->port_map = default_port_map(ports_of(component), ports_of(entity));
}

// The default map associates each component generic positionally. When the entity has generics,
// differing names are turned into named associations.
ListEntry* default_generic_map(ListEntry* component_generics, ListEntry* entity_generics) {
    ListEntry* map = associations_from_objects(component_generics);
    if (entity_generics) check_default_binding(map, entity_generics);
    return map;
}

ListEntry* default_port_map(ListEntry* component_ports, ListEntry* entity_ports) {
    ListEntry* map = associations_from_objects(component_ports);
    if (entity_ports) check_default_binding(map, entity_ports);
    return map;
}

// Each object becomes an object association with that object as actual, positions counted from
// zero. A null entry gives an association with null type and actual.
ListEntry* associations_from_objects(ListEntry* objects) {
    ListEntry* head = nullptr;
    ListEntry** tail = &head;
    int n = 0;
    for (ListEntry* o = objects; o; o = o->next) {
        SymObject* a = new_association(ASSOC_OBJECT, o->object ? type_of(o->object) : nullptr);
        assoc(a)->actual_object = o->object;
        ListEntry* node = new_node(a);
        node->position = n++;
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// The parked association is taken off each formal, so the next instance starts clean. Formals with
// nothing parked get open associations.
ListEntry* associations_in_formal_order(ListEntry* formals) {
    ListEntry* head = nullptr;
    ListEntry** tail = &head;
    int n = 0;
    for (ListEntry* f = formals; f; f = f->next) {
        SymObject* a = f->object ? f->object->parked_association : nullptr;
        if (a) f->object->parked_association = nullptr;
        else a = new_association(ASSOC_OPEN, nullptr);
        ListEntry* node = new_node(a);
        node->position = n++;
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// An empty list gives true. A null entry, a non-generic-value entry, or one without an expression
// gives false.
bool all_generics_have_defaults(ListEntry* generics) {
    for (ListEntry* g = generics; g; g = g->next)
        if (!g->object || g->object->kind != KIND_GENERIC_VALUE || !pl<ValueRec>(g->object)->expr) return false;
    return true;
}

// Builds an equality node and folds it. Only a folded constant leaf with a nonzero value counts as
// equal, so any result that doesn't fold to a constant gives false.
bool static_values_equal(ExprNode* a, ExprNode* b) {
    if (!a || !b) return false;
    ExprNode* eq = new_expr_node();
    eq->op = OP_EQ;
    eq->left = a;
    eq->right = b;
    ExprNode* r = fold_expression(eq);
    return r && r->op == OP_LEAF && r->leaf && r->leaf->kind == KIND_CONSTANT && pl<ValueRec>(r->leaf)->int_value != 0;
}
