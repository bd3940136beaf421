// Attribute specifications, configuration specifications with their
// component specifications and binding indications, and disconnection
// specifications.
#include <string>

#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "objfile.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"
#include "unitcommon.h"

namespace {

constexpr int32_t ID_FOREIGN = 359;
// Entity-class code returned for `label`; attribute_specification skips the undefined-designator
// check for this class.
constexpr int32_t CLASS_LABEL = 42;

// Merges the named token set into s in place.
void add_named(TokenSet* s, NamedSet which) { set_union(named_set(which), s, s); }

// Prepends, so lists built by repeated calls come out last-read first.
ListEntry* push_front(ListEntry* list, SymObject* obj) {
    auto* n = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    n->object = obj;
    n->next = list;
    return n;
}

BindingRec* new_binding() { return static_cast<BindingRec*>(node_alloc(sizeof(BindingRec))); }

// Maps the current keyword to an entity-class code and consumes the token only when the code is
// nonzero. Unknown tokens give 0 and leave the token in place, as do literal, units, group and
// file when vhdl93 is off.
int entity_class_keyword() {
    bool v93 = actx().vhdl93;
    int code;
    switch (tok()) {
        case KW_ENTITY: code = 27; break;
        case KW_ARCHITECTURE: code = 26; break;
        case KW_CONFIGURATION: code = 28; break;
        case KW_PROCEDURE: code = 25; break;
        case KW_FUNCTION: code = 36; break;
        case KW_PACKAGE: code = 31; break;
        case KW_TYPE: code = 1; break;
        case KW_SUBTYPE: code = 4; break;
        case KW_CONSTANT: code = 16; break;
        case KW_SIGNAL: code = 17; break;
        case KW_VARIABLE: code = 13; break;
        case KW_COMPONENT: code = 20; break;
        case KW_LABEL: code = CLASS_LABEL; break;
        case KW_LITERAL: code = v93 ? 3 : 0; break;
        case KW_UNITS: code = v93 ? 5 : 0; break;
        case KW_GROUP: code = v93 ? 62 : 0; break;
        case KW_FILE: code = v93 ? 18 : 0; break;
        default: code = 0; break;
    }
    if (code) next_token();
    return code;
}

// The designated object, or a kind-0 placeholder of the name.
SymObject* entity_designator(const TokenSet* follow) {
    // w.s adds TK_LBRACKET to follow, so error recovery stops at a signature after the designator.
    WorkSet w(follow, {TK_LBRACKET});
    int32_t tag = -1;
    bool v93 = actx().vhdl93;
    switch (tok()) {
        case TK_NAME:
            tag = current_token().value;
            next_token();
            break;
        case TK_CHAR:
            // Before vhdl93 a character literal is consumed and dropped, so it never enters the
            // name list.
            if (!v93) {
                next_token();
                return nullptr;
            }
            tag = character_literal(w.s);
            break;
        case TK_STRING: {
            tag = operator_symbol_code(current_token().value);
            next_token();
            // Before vhdl93 an operator symbol is resolved with lookup_identifier and returned
            // directly, with no placeholder and no signature.
            if (!v93) return lookup_identifier(tag);
            break;
        }
        default: return nullptr;
    }
    if (tag < 0) return nullptr;
    SymObject* obj = lookup_name(tag);
    // An unknown name still yields an object, of kind KIND_UNDEFINED carrying the name. This lets
    // attribute_specification report it by name later.
    if (!obj) {
        obj = new_object();
        obj->name = tag;
        obj->kind = KIND_UNDEFINED;
    }
    // The signature is parsed whenever one follows, but it narrows only a subprogram. When
    // match_signature finds nothing, the subprogram first found is kept.
    if (v93 && tok() == TK_LBRACKET) {
        SignatureRec* sig = signature(follow);
        if (obj->kind == KIND_SUBPROGRAM) {
            if (SymObject* m = match_signature(obj, sig)) obj = m;
        }
    }
    return obj;
}

// Designators separated by `,` (form 0, last designator first), `others`
// (form 1) or `all` (form 2).
ListEntry* entity_name_list(int* form, const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA});
    *form = 0;
    if (tok() == KW_OTHERS || tok() == KW_ALL) {
        *form = tok() == KW_OTHERS ? 1 : 2;
        next_token();
        return nullptr;
    }
    ListEntry* list = nullptr;
    // Designators that yield nullptr are skipped; the loop ends at the first token after a
    // designator that is not a comma.
    while (tok() == TK_NAME || tok() == TK_CHAR || tok() == TK_STRING) {
        SymObject* o = entity_designator(w.s);
        if (o) list = push_front(list, o);
        if (tok() != TK_COMMA) break;
        next_token();
    }
    return list;
}

ListEntry* entity_specification(int* form, int* entity_class, const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON});
    // The entity-class keywords join the recovery set, so an error in the name list resynchronises
    // at the class keyword after the colon.
    add_named(w.s, NamedSet::EntityClass);
    ListEntry* list = entity_name_list(form, w.s);
    expect(TK_COLON, w.s);
    *entity_class = entity_class_keyword();
    return list;
}

// Labels of a component specification (last label first), `others`
// (form 1) or `all` (form 2).
LabelNode* instantiation_list(int* form, const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA});
    *form = 0;
    if (tok() == KW_OTHERS || tok() == KW_ALL) {
        *form = tok() == KW_OTHERS ? 1 : 2;
        next_token();
        return nullptr;
    }
    LabelNode* labels = nullptr;
    for (;;) {
        // A label that fails expect_identifier has a negative id and is skipped, but a following
        // comma still continues the list.
        int32_t id = expect_identifier(w.s);
        if (id >= 0) {
            auto* n = static_cast<LabelNode*>(node_alloc(sizeof(LabelNode)));
            n->label = id;
            n->next = labels;
            labels = n;
        }
        if (tok() != TK_COMMA) break;
        next_token();
    }
    return labels;
}

// The entity name of an entity aspect: a simple or selected name; *owner
// gets the last prefix, *last the last name read.
SymObject* entity_name_parts(SymObject** owner, int32_t* last, const TokenSet* follow) {
    WorkSet w(follow, {TK_DOT});
    *owner = nullptr;
    int32_t id = expect_identifier(w.s);
    *last = id;
    if (id < 0) return nullptr;
    SymObject* obj = lookup_name(id);
    // A simple name with no dot that is not a visible entity is retried with find_library_unit.
    if (tok() != TK_DOT && (!obj || obj->kind != KIND_ENTITY)) {
        if (SymObject* u = find_library_unit(id)) obj = u;
    }
    // Each selection needs the current object to be a unit. Otherwise nullptr is returned, with
    // *last holding the failing name so the caller can report it.
    while (tok() == TK_DOT) {
        next_token();
        int32_t sid = expect_identifier(w.s);
        *last = sid;
        if (sid < 0 || !obj) return nullptr;
        SymObject* prefix = obj;
        if (!is_unit_kind(prefix)) return nullptr;
        obj = nullptr;
        // Units of the working library analysed in this file are declared
        // at the library level, not in the library's region.
        if (prefix->kind == KIND_LIBRARY && (prefix->name == N_WORK || prefix->name == actx().working_library_id)) {
            obj = lookup_library_level(sid);
            // A hit that is the library itself, or is not an entity, falls through to the region
            // search.
            if (obj && (obj == prefix || obj->kind != KIND_ENTITY)) obj = nullptr;
        }
        if (!obj) {
            // For a library prefix, load_unit_from_library runs before the region is searched.
            // *owner records the prefix in which the name was looked up.
            if (prefix->kind == KIND_LIBRARY) load_unit_from_library(prefix->name, sid);
            obj = find_in_region(ident_scope(prefix), sid);
            *owner = prefix;
        }
    }
    return obj;
}

SymObject* aspect_entity_name(SymObject** owner, int32_t* last, const TokenSet* follow) {
    // Biases name lookup toward entities only for this call; preferred_kind is restored even when
    // lookup fails.
    int32_t saved = preferred_kind;
    preferred_kind = KIND_ENTITY;
    SymObject* obj = entity_name_parts(owner, last, follow);
    preferred_kind = saved;
    return obj;
}

// Port-map actual that is an aggregate of signal leaves.
bool aggregate_of_signals(SymObject* aggregate) {
    // True only for a non-empty aggregate whose every element is a single leaf rooted at a signal.
    // With signals a and b, (a, b(1)) qualifies and (a, x + 1) does not.
    auto* ap = pl<AggregatePayload>(aggregate);
    if (!ap || !ap->aggregate_elements) return false;
    for (AggregateElement* e = ap->aggregate_elements; e; e = e->next) {
        ExprNode* x = e->expr;
        if (!x || x->op != OP_LEAF || !x->leaf) return false;
        SymObject* root = base_object_of_name(x->leaf);
        if (!root || root->kind != KIND_SIGNAL) return false;
    }
    return true;
}

// Parses `signal_list : type_mark after delay ;` into the disconnection spec. Undefined signal
// names are reported and replaced by dummy_signal, so the list keeps one entry per name.
void guarded_signal_specification(SymObject* spec, const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, TK_COLON, KW_AFTER, TK_SEMICOLON});
    auto* dp = pl<DisconnectionSpecPayload>(spec);
    int form = 0;
    if (tok() == KW_OTHERS || tok() == KW_ALL) {
        form = tok() == KW_OTHERS ? 1 : 2;
        next_token();
    } else {
        for (;;) {
            SymObject* s = name(w.s);
            if (!s || s->kind == KIND_UNDEFINED) {
                report_undefined(nullptr);
                s = dummy_signal;
            }
            dp->signals = push_front(dp->signals, s);
            if (tok() != TK_COMMA) break;
            next_token();
        }
    }
    // The form (0 list, 1 others, 2 all) replaces the FLAG_NAME_LIST_MASK bits of flags.
    spec->flags = (spec->flags & ~FLAG_NAME_LIST_MASK) | static_cast<uint32_t>(form);
    expect(TK_COLON, w.s);
    dp->type = type_mark(w.s);
    expect(KW_AFTER, w.s);
    push_type_context(std_time);
    SymObject* t = nullptr;
    // The delay is parsed with std_time as type context and then checked against std_time.
    dp->delay = expression(&t, w.s);
    pop_type_context();
    check_type_match(t, std_time, 1);
    expect(TK_SEMICOLON, follow);
}

} // namespace

int configuration_attribute_specification(const TokenSet* follow) {
    WorkSet w(follow, {KW_OF, TK_COLON, KW_IS, TK_SEMICOLON});
    expect(KW_ATTRIBUTE, w.s);
    int32_t a = simple_name(w.s);
    // A failed name becomes KIND_NONE, so parsing still continues through attribute_specification
    // and resynchronises there.
    if (a < 0) a = KIND_NONE;
    return attribute_specification(a, follow);
}

// Parses `of entity_specification is expression ;` for an attribute whose name has already been
// read, then applies the side effects below. It always returns 1.
int attribute_specification(int32_t attribute, const TokenSet* follow) {
    WorkSet w(follow, {KW_OF, TK_COLON, KW_IS, TK_SEMICOLON});
    SymObject* spec = attribute_reference(attribute);
    auto* ap = pl<AttributePayload>(spec);
    expect(KW_OF, w.s);
    int form = 0, entity_class = 0;
    ap->entity_names = entity_specification(&form, &entity_class, w.s);
    ap->entity_class = entity_class;
    // Besides storing the form, this clears FLAG_PREDEFINED_ATTR on the specification.
    spec->flags = (spec->flags & ~(FLAG_NAME_LIST_MASK | FLAG_PREDEFINED_ATTR)) | static_cast<uint32_t>(form);
    expect(KW_IS, w.s);
    // The value is parsed under the attribute's type as context and checked against it; the push
    // and pop must stay paired.
    push_type_context(ap->type);
    SymObject* t = nullptr;
    ExprNode* value = expression(&t, w.s);
    ap->attribute_value = value;
    check_type_match(t, ap->type, 1);
    pop_type_context();
    expect(TK_SEMICOLON, follow);

    // A vital level attribute whose value is locally static and nonzero marks current_unit, with
    // level1 setting FLAG_VITAL_LEVEL1 and level0 setting FLAG_VITAL_LEVEL0. A static value of 0
    // marks nothing.
    if ((attribute == id_vital_level0 || attribute == id_vital_level1) && current_unit && value &&
        is_locally_static(value) && static_value(value) != 0.0)
        current_unit->flags |= attribute == id_vital_level1 ? FLAG_VITAL_LEVEL1 : FLAG_VITAL_LEVEL0;
    // Placeholders made by entity_designator are reported here; label designators are not checked.
    if (entity_class != CLASS_LABEL) {
        for (ListEntry* e = ap->entity_names; e; e = e->next)
            if (e->object && e->object->kind == KIND_UNDEFINED)
                report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(e->object->name)).c_str());
    }
    // Every subprogram designator gets FLAG_FOREIGN, and other designators are skipped. When the
    // value is a constant leaf, its text is interned with name_id into overload_index.
    if (attribute == ID_FOREIGN) {
        // The value names the foreign routine; only a literal has a text.
        const char* text = nullptr;
        if (value && value->op == OP_LEAF && value->leaf && value->leaf->kind == KIND_CONSTANT)
            text = pl<ValueRec>(value->leaf)->text;
        for (ListEntry* e = ap->entity_names; e; e = e->next) {
            SymObject* s = e->object;
            if (!s || s->kind != KIND_SUBPROGRAM) continue;
            s->flags |= FLAG_FOREIGN;
            if (text) pl<SubprogramPayload>(s)->overload_index = name_id(text);
        }
    }
    return 1;
}

// Parses `for component_specification binding_indication ;`. The component's region stays open
// while the binding is parsed and is closed after the semicolon. `use` is expected here only
// without vhdl93, where binding_indication does not look for it.
int configuration_specification(const TokenSet* follow) {
    WorkSet w(follow, {KW_USE, KW_GENERIC, KW_PORT, TK_SEMICOLON});
    expect(KW_FOR, w.s);
    SymObject* spec = component_specification(w.s);
    auto* sp = pl<ConfigSpecPayload>(spec);
    SymObject* comp = sp->component;
    open_scope(pl<ComponentPayload>(comp)->region, comp);
    if (!actx().vhdl93) expect(KW_USE, w.s);
    sp->binding = binding_indication(comp, w.s, 1);
    expect(TK_SEMICOLON, follow);
    close_scope();
    return 1;
}

SymObject* component_specification(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, TK_NAME});
    SymObject* spec = declare(KIND_NONE, KIND_CONFIG_SPEC);
    auto* sp = pl<ConfigSpecPayload>(spec);
    int form = 0;
    sp->labels = instantiation_list(&form, w.s);
    spec->flags = (spec->flags & ~FLAG_NAME_LIST_MASK) | static_cast<uint32_t>(form);
    expect(TK_COLON, w.s);
    int32_t saved = preferred_kind;
    preferred_kind = KIND_COMPONENT;
    SymObject* comp = name(follow);
    preferred_kind = saved;
    // Anything but a component is reported and replaced by dummy_component, so the caller can
    // always open its region.
    if (!comp || comp->kind != KIND_COMPONENT) {
        report_undefined(nullptr);
        comp = dummy_component;
    }
    sp->component = comp;
    return spec;
}

// With default_maps nonzero, a missing generic or port map is filled from the component's generics
// or ports paired with the entity's, or with null when there is no entity. The entity's region is
// open while the maps are parsed.
BindingRec* binding_indication(SymObject* component, const TokenSet* follow, int default_maps) {
    WorkSet w(follow, {KW_GENERIC, KW_PORT});
    bool v93 = actx().vhdl93;
    BindingRec* b = nullptr;
    // Without vhdl93 the entity aspect is always parsed. With vhdl93 it is parsed only after
    // `use`; otherwise the binding starts empty.
    if (!v93) {
        b = entity_aspect(w.s);
    } else if (tok() == KW_USE) {
        next_token();
        b = entity_aspect(w.s);
    }
    if (!b) b = new_binding();
    SymObject* aspect = b->entity;
    SymObject* entity = binding_entity(b);
    auto* cp = pl<ComponentPayload>(component);
    auto* ep = entity ? pl<EntityPayload>(entity) : nullptr;
    if (entity) open_scope(ep->region, aspect);
    if (tok() == KW_GENERIC) {
        // Before vhdl93, a generic or port map in an open binding is an error.
        if (!v93 && !aspect) report_error_msg(Msg::C0087_AN_OPEN_BINDING_INDICATION_CAN_NOT);
        b->generic_map = generic_map_aspect(w.s, 1, cp ? cp->generics : nullptr);
    } else if (default_maps && cp && cp->generics) {
        b->generic_map = default_generic_map(cp->generics, ep ? ep->generics : nullptr);
    }
    if (tok() == KW_PORT) {
        if (!v93 && !aspect) report_error_msg(Msg::C0087_AN_OPEN_BINDING_INDICATION_CAN_NOT);
        b->port_map = port_map_aspect(follow, 1);
    } else if (default_maps && cp && cp->ports) {
        b->port_map = default_port_map(cp->ports, ep ? ep->ports : nullptr);
    }
    if (entity) close_scope();
    return b;
}

// Always returns a new binding. For `entity` it holds the entity and architecture, for
// `configuration` the configuration or null, and for `open` nothing.
BindingRec* entity_aspect(const TokenSet* follow) {
    WorkSet w(follow, {TK_LPAREN, TK_RPAREN});
    BindingRec* b = new_binding();
    switch (tok()) {
        case KW_ENTITY: {
            next_token();
            SymObject* owner = nullptr;
            int32_t last = -1;
            SymObject* e = aspect_entity_name(&owner, &last, w.s);
            bool known = true;
            if (!e) {
                if (last >= 0)
                    report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(last), "entity").c_str());
                e = dummy_entity;
                known = false;
            } else if (e->kind != KIND_ENTITY) {
                report_error_msg(Msg::C0061_EXPECTING_AN_ENTITY_NAME);
                e = dummy_entity;
                known = false;
            }
            int32_t arch_name = -1;
            if (tok() == TK_LPAREN) {
                next_token();
                arch_name = expect_identifier(w.s);
                expect(TK_RPAREN, follow);
            }
            b->entity = e;
            // The error entity has no architectures to look for.
            if (!known) break;
            // The architecture is looked up with the region of the entity's owning unit open. If
            // that fails for an explicit name, it is tried once more after find_library_unit finds
            // that name.
            if (!owner) owner = region_owner_of(e);
            RegionList* region = owner && is_unit_kind(owner) ? ident_scope(owner) : nullptr;
            if (region) open_scope(region, owner);
            SymObject* arch = find_architecture(e, arch_name);
            if (!arch && arch_name >= 0 && find_library_unit(arch_name)) arch = find_architecture(e, arch_name);
            if (region) close_scope();
            if (arch) {
                b->architecture = arch;
                // On success, the binding's entity becomes the architecture's own entity when it
                // has one.
                if (SymObject* ae = pl<ArchitecturePayload>(arch)->entity) b->entity = ae;
            } else {
                // When no architecture is found, a placeholder tied to the entity is declared so
                // the binding always has an architecture, and the failure is reported. With no
                // name given, the message says "unknown".
                SymObject* placeholder = declare_unchecked(arch_name >= 0 ? arch_name : KIND_NONE, KIND_ARCHITECTURE);
                pl<ArchitecturePayload>(placeholder)->entity = e;
                b->architecture = placeholder;
                report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_ARCHITECTURE,
                                            arch_name >= 0 ? name_of(arch_name) : "unknown")
                                     .c_str());
            }
            break;
        }
        case KW_CONFIGURATION: {
            next_token();
            SymObject* c = name(follow);
            if (!c || c->kind == KIND_UNDEFINED) {
                report_undefined("configuration");
                c = nullptr;
            }
            b->entity = c;
            break;
        }
        case KW_OPEN: next_token(); break;
        // Any other token makes expect report a missing `entity`, and the binding stays empty.
        default: expect(KW_ENTITY, follow); break;
    }
    return b;
}

ListEntry* generic_map_aspect(const TokenSet* follow, int mode, ListEntry* generics) {
    WorkSet w(follow, {TK_RPAREN});
    WorkSet head(w.s, {KW_MAP, TK_LPAREN});
    expect(KW_GENERIC, head.s);
    expect(KW_MAP, head.s);
    expect(TK_LPAREN, w.s);
    ListEntry* list = association_list(mode, generics, w.s);
    // A single, non-negated leaf naming a variable or constant becomes an object association. For
    // example, n => c with constant c gets ASSOC_OBJECT, actual_object c and no expression.
    for (ListEntry* e = list; e; e = e->next) {
        auto* p = pl<AssociationPayload>(e->object);
        if (!p || p->association_kind != ASSOC_EXPRESSION) continue;
        ExprNode* x = p->actual_expression;
        if (!x || x->op != OP_LEAF || x->negate || !x->leaf) continue;
        if (x->leaf->kind != KIND_VARIABLE && x->leaf->kind != KIND_CONSTANT) continue;
        p->association_kind = ASSOC_OBJECT;
        p->actual_object = x->leaf;
        p->actual_expression = nullptr;
    }
    expect(TK_RPAREN, follow);
    return list;
}

ListEntry* port_map_aspect(const TokenSet* follow, int mode) {
    WorkSet w(follow, {TK_RPAREN});
    WorkSet head(w.s, {KW_MAP, TK_LPAREN});
    expect(KW_PORT, head.s);
    expect(KW_MAP, head.s);
    expect(TK_LPAREN, w.s);
    ListEntry* list = association_list(mode, nullptr, w.s);
    bool v93 = actx().vhdl93;
    bool bad = false;
    // Signals, judged by their root, and aggregates of signals are accepted. Before vhdl93,
    // expressions, conversions and other objects set bad. With vhdl93, another object is rewritten
    // as a leaf expression and then checked below.
    for (ListEntry* e = list; e; e = e->next) {
        SymObject* a = e->object;
        auto* p = pl<AssociationPayload>(a);
        if (!p) continue;
        switch (p->association_kind) {
            case ASSOC_OPEN: continue;
            case ASSOC_EXPRESSION:
            case ASSOC_FORMAL_CONVERSION:
                if (!v93) bad = true;
                break;
            case ASSOC_OBJECT: {
                SymObject* actual = p->actual_object;
                SymObject* root = actual ? base_object_of_name(actual) : nullptr;
                if (root && root->kind == KIND_SIGNAL) break;
                if (actual && actual->kind == KIND_AGGREGATE && aggregate_of_signals(actual)) break;
                if (!v93) {
                    bad = true;
                    break;
                }
                p->association_kind = ASSOC_EXPRESSION;
                p->actual_expression = new_leaf(actual);
                break;
            }
            default: break;
        }
        // An expression actual without FLAG_ACTUAL_CONVERSION must be static; each one that is not
        // is reported.
        if (p->association_kind == ASSOC_EXPRESSION && !(a->flags & FLAG_ACTUAL_CONVERSION) &&
            !is_static(p->actual_expression))
            report_error_msg(Msg::C0223_EXPRESSION_ACTUALS_IN_PORT_MAP_ASPECT);
    }
    // One error covers every rejected actual in the list.
    if (bad) report_error_msg(Msg::C0089_ACTUALS_IN_A_PORT_MAP_ASPECT);
    expect(TK_RPAREN, follow);
    return list;
}

int disconnection_specification(const TokenSet* follow) {
    // The specification is declared before `disconnect` is expected, so it exists even when the
    // keyword is missing.
    SymObject* spec = declare(KIND_NONE, KIND_DISCONNECTION_SPEC);
    WorkSet w(follow, {TK_COLON, KW_AFTER});
    expect(KW_DISCONNECT, w.s);
    guarded_signal_specification(spec, follow);
    return 1;
}
