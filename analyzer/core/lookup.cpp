// Name lookup, overload resolution, signatures and configuration
// specifications.
#include "lookup.h"

#include <cstring>
#include <string>
#include <vector>

#include "context.h"
#include "diag.h"
#include "exprval.h"
#include "names.h"
#include "predef.h"
#include "typerules.h"

namespace {

// The one lookup iteration.
ScopeFrame* it_frame = nullptr;
// Cursor state shared by lookup_next, lookup_next_all, lookup_library_level and check_pure_access;
// starting a new lookup discards any iteration in progress.
RegionEntry* it_entry = nullptr;
// Hash bucket walked in each frame while it_all is false.
int it_bucket = 0;
// 0 walks the scope chain, 1 walks use_chain, and 2 means the iteration is exhausted.
int it_pass = 0;
// True walks each frame's whole region list through next; false walks only one bucket through
// bucket_next.
bool it_all = false;

// First entry to examine in a frame: the region head in whole-region mode, otherwise the head of
// the chosen bucket; a null frame gives null.
RegionEntry* frame_start(ScopeFrame* f) {
    if (!f) return nullptr;
    if (it_all) return f->region ? f->region->first : nullptr;
    return f->buckets[it_bucket];
}

// Resumable search: the cursor moves past an entry before that entry is tested, so the next call
// continues after the object just returned; frames go from innermost outward, then along the use
// chain, and null comes back once both passes end.
SymObject* iterate(int32_t name) {
    while (it_pass <= 1) {
        while (it_frame) {
            while (it_entry) {
                RegionEntry* e = it_entry;
                it_entry = it_all ? e->next : e->bucket_next;
                if (e->object && e->object->name == name) return e->object;
            }
            it_frame = it_frame->outer;
            it_entry = frame_start(it_frame);
        }
        ++it_pass;
        // The use chain is entered once, after the scope chain; when it_pass reaches 2 the outer
        // loop stops.
        if (it_pass == 1) {
            it_frame = use_chain;
            it_entry = frame_start(it_frame);
        }
    }
    return nullptr;
}

bool is_nonobject_alias(const SymObject* o) {
    return o && o->kind == KIND_ALIAS && (o->flags & FLAG_NONOBJECT_ALIAS);
}

// Resolves a non-object alias to what its aliased name denotes, keeping the alias itself when that
// resolves to null; every other object comes back unchanged.
SymObject* alias_target(SymObject* o) {
    if (!is_nonobject_alias(o)) return o;
    SymObject* d = denoted_object(pl<AliasPayload>(o)->aliased_name);
    return d ? d : o;
}

// Mode bits taken from the flags; a null object has mode 0.
int mode_of(const SymObject* o) { return o ? static_cast<int>(o->flags & FLAG_MODE_MASK) : 0; }

// default_expr for any formal: kinds without a default expression give 0.
int has_default(SymObject* o) {
    switch (o ? o->kind : -1) {
        case KIND_SIGNAL:
        case KIND_VARIABLE:
        case KIND_GENERIC_VALUE: return default_expr(o);
        default: return 0;
    }
}

bool is_file_type(SymObject* t) {
    t = strip_subtypes(t);
    return t && t->kind == KIND_FILE_TYPE;
}

bool is_access_type(SymObject* t) {
    t = strip_subtypes(t);
    return t && t->kind == KIND_ACCESS_TYPE;
}

// The first payload field of an untyped predefined parameter is empty.
bool untyped_formal(SymObject* f) {
    // Only files and variables can be untyped; a null object or payload counts as typed.
    if (!f || !f->payload) return false;
    if (f->kind == KIND_FILE) return pl<FilePayload>(f)->logical_name == nullptr;
    if (f->kind == KIND_VARIABLE) return pl<VariablePayload>(f)->type == nullptr;
    return false;
}

// Gives null when the entry is missing or is not an association, so callers treat a bare object as
// no actual.
AssociationPayload* assoc_of(ListEntry* n) {
    if (!n || !n->object || n->object->kind != KIND_ASSOCIATION) return nullptr;
    return pl<AssociationPayload>(n->object);
}

int list_length(const ListEntry* l) {
    int n = 0;
    for (; l; l = l->next) ++n;
    return n;
}

bool is_call_leaf(ExprNode* e) {
    return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == KIND_CALL;
}

// Type the actual must match: the formal's own type, unless the formal designator carries a
// conversion function and the actual is not a call, in which case it is that function's return
// type (null when the function is not a subprogram).
SymObject* compare_type(SymObject* formal, AssociationPayload* a) {
    SymObject* conv = a->formal_designator ? a->formal_designator->function : nullptr;
    if (!conv || (a->association_kind == ASSOC_OBJECT && a->actual_object && a->actual_object->kind == KIND_CALL) ||
        (a->association_kind == ASSOC_EXPRESSION && is_call_leaf(a->actual_expression)))
        return type_of(formal);
    return conv->kind == KIND_SUBPROGRAM ? pl<SubprogramPayload>(conv)->return_type : nullptr;
}

// Root object of a name (through selected, indexed, slice and attribute
// names and object aliases).
SymObject* name_root(SymObject* o) {
    // The 10000-step cap ends the walk on a cyclic chain and returns the object reached at that
    // point.
    for (int i = 0; o && i < 10000; ++i) {
        switch (o->kind) {
            case KIND_SELECTED_NAME: {
                SymObject* d = denoted_object(o);
                // A selected name that denotes itself is the root; otherwise the walk goes on only
                // when the denoted object is not another selected name, which is returned as it
                // is.
                if (d == o) return o;
                o = d;
                if (o && o->kind != KIND_SELECTED_NAME) continue;
                break;
            }
            case KIND_INDEXED_NAME: o = pl<IndexedNamePayload>(o)->prefix; continue;
            case KIND_SLICE_NAME: o = pl<SliceNamePayload>(o)->prefix; continue;
            case KIND_ATTRIBUTE_NAME: o = pl<AttributeNamePayload>(o)->prefix; continue;
            case KIND_ALIAS:
                // Object aliases are followed to their aliased name; a non-object alias, or an
                // alias without a name, is itself the root.
                if (!(o->flags & FLAG_NONOBJECT_ALIAS) && pl<AliasPayload>(o)->aliased_name) {
                    o = pl<AliasPayload>(o)->aliased_name;
                    continue;
                }
                return o;
            default: return o;
        }
        return o;
    }
    return o;
}

bool labels_contain(LabelNode* l, int32_t label) {
    for (; l; l = l->next)
        if (l->label == label) return true;
    return false;
}

bool spec_binds_entity(SymObject* spec) {
    auto* p = pl<ConfigSpecPayload>(spec);
    return p->binding && p->binding->entity;
}

// Node of a singly linked chain of anonymous configuration specifications, hashed by component
// name.
struct SpecNode {
    SymObject* spec;
    SpecNode* next;
};
SpecNode* spec_buckets[SCOPE_BUCKETS] = {};

// Files only anonymous configuration specifications that name a component, prepending them to the
// bucket of the component's name; filing the same spec twice adds two nodes.
void file_spec(SymObject* spec) {
    if (!spec || spec->kind != KIND_CONFIG_SPEC || spec->name != KIND_NONE) return;
    SymObject* comp = pl<ConfigSpecPayload>(spec)->component;
    if (!comp) return;
    SpecNode*& head = spec_buckets[scope_bucket(comp->name)];
    head = new SpecNode{spec, head};
}

} // namespace

// Starts a bucket-restricted lookup from the innermost scope frame; lookup_next must then be given
// the same name, since only that name's bucket is walked, and yields visible objects innermost
// first.
void lookup_start(int32_t name) {
    it_all = false;
    it_bucket = scope_bucket(name);
    it_pass = 0;
    it_frame = scope_stack;
    it_entry = frame_start(it_frame);
}

SymObject* lookup_next(int32_t name) { return iterate(name); }

// Same as lookup_start but walks whole regions, so any name may be searched and entries come in
// region order.
void lookup_start_all() {
    it_all = true;
    it_pass = 0;
    it_frame = scope_stack;
    it_entry = frame_start(it_frame);
}

SymObject* lookup_next_all(int32_t name) { return iterate(name); }

// Attributes and record elements are kept aside as a fallback (the last one seen); among the rest
// the innermost wins unless an object of preferred_kind exists, which then takes priority, and an
// enum literal is re-resolved against the type context.
static SymObject* lookup_common(int32_t name, bool fallback_first) {
    SymObject* fallback = nullptr;
    SymObject* main = nullptr;
    SymObject* pref = nullptr;
    lookup_start(name);
    while (SymObject* c = lookup_next(name)) {
        if (c->kind == KIND_ATTRIBUTE || c->kind == KIND_RECORD_ELEMENT)
            fallback = c;
        else if (!main)
            main = c;
        if (!pref && preferred_kind != KIND_NONE && c->kind == preferred_kind) pref = c;
    }
    if (preferred_kind != KIND_NONE && pref) main = pref;
    // Only lookup_identifier lets the fallback become main and go through alias and literal
    // resolution; lookup_name returns the fallback untouched at the end.
    if (fallback_first && !main) main = fallback;
    if (main) {
        main = alias_target(main);
        if (main && main->kind == KIND_ENUM_LITERAL) main = lookup_in_type_context(name);
    }
    return main ? main : fallback;
}

SymObject* lookup_name(int32_t name) { return lookup_common(name, false); }

// On a miss a KIND_UNDEFINED placeholder is declared and returned, and C0044 is reported with the
// name.
SymObject* lookup_identifier(int32_t name) {
    SymObject* r = lookup_common(name, true);
    if (r) return r;
    SymObject* placeholder = declare(name, KIND_UNDEFINED);
    report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(name)).c_str());
    return placeholder;
}

// Takes the innermost object of the requested kind after following non-object aliases; an enum
// literal hit is replaced by the type-context choice.
SymObject* lookup_kind(int32_t name, int32_t kind) {
    SymObject* found = nullptr;
    lookup_start(name);
    while (SymObject* c = lookup_next(name)) {
        c = alias_target(c);
        if (c && c->kind == kind) {
            found = c;
            break;
        }
    }
    if (found && found->kind == KIND_ENUM_LITERAL) found = lookup_in_type_context(name);
    return found;
}

// Like lookup_identifier, but the placeholder is declared with the requested kind.
SymObject* lookup_identifier_kind(int32_t name, int32_t kind) {
    SymObject* r = lookup_kind(name, kind);
    if (r) return r;
    SymObject* placeholder = declare(name, kind);
    report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(name)).c_str());
    return placeholder;
}

// Searches from outermost_scope() and then the use chain, looking at every match: the first
// preferred_kind hit wins, otherwise the first match goes through alias_target.
SymObject* lookup_library_level(int32_t name) {
    it_all = false;
    it_bucket = scope_bucket(name);
    it_pass = 0;
    it_frame = outermost_scope();
    it_entry = frame_start(it_frame);
    SymObject* first = nullptr;
    SymObject* pref = nullptr;
    while (SymObject* c = iterate(name)) {
        if (!first) first = c;
        if (!pref && preferred_kind != KIND_NONE && c->kind == preferred_kind) pref = c;
    }
    if (preferred_kind != KIND_NONE && pref) return pref;
    return alias_target(first);
}

// Picks the candidate whose base type fits the earliest entry of type_context, count being the
// 1-based position of that entry; with context [bit, boolean], a candidate fitting at 1 ends the
// search at once. Without a type context the first candidate is taken; the first candidate not
// chosen becomes the fallback, returned without alias resolution.
SymObject* lookup_in_type_context(int32_t name) {
    int best = 100000;
    SymObject* choice = nullptr;
    SymObject* fallback = nullptr;
    lookup_start(name);
    while (SymObject* c = lookup_next(name)) {
        if (c->kind == KIND_ATTRIBUTE || c->kind == KIND_RECORD_ELEMENT) continue;
        SymObject* t = element_base_type(type_of(c));
        int count = 0;
        bool fit = false;
        for (TypeContextNode* n = type_context; n; n = n->next) {
            ++count;
            if (type_fits_context(n->type, t)) {
                fit = true;
                break;
            }
        }
        if (!type_context || (fit && count < best)) {
            choice = c;
            best = type_context ? count : 0;
        } else if (!fallback) {
            fallback = c;
        }
        if (best <= 1) break;
    }
    if (choice) return alias_target(choice);
    return fallback;
}

// Finds the subprogram with this name and the overload index that write_operand records in a
// foreign reference.
SymObject* lookup_subprogram_by_index(int32_t name, int32_t index) {
    lookup_start(name);
    while (SymObject* c = lookup_next(name))
        if (c->kind == KIND_SUBPROGRAM && pl<SubprogramPayload>(c)->overload_index == index) return c;
    return nullptr;
}

namespace {
// One declaration: the same object, or a copy of it that an object file
// brought along (same name, kind, unit and origin file).
bool same_declaration(const SymObject* a, const SymObject* b) {
    if (a == b) return true;
    return a && b && a->name == b->name && a->kind == b->kind && a->unit_name == b->unit_name &&
           a->origin_file == b->origin_file;
}
} // namespace

// Looks only in the innermost frame for a subprogram with the same name and return type whose
// parameters pair up one to one by name and matching type; a null scope stack gives null.
SymObject* find_homograph(int32_t name, ListEntry* parameters, SymObject* return_type) {
    if (!scope_stack) return nullptr;
    for (RegionEntry* e = scope_stack->buckets[scope_bucket(name)]; e; e = e->bucket_next) {
        SymObject* c = e->object;
        if (!c || c->name != name || c->kind != KIND_SUBPROGRAM) continue;
        auto* p = pl<SubprogramPayload>(c);
        if (!same_declaration(p->return_type, return_type)) continue;
        ListEntry* a = p->parameters;
        ListEntry* b = parameters;
        bool same = true;
        for (; a && b; a = a->next, b = b->next) {
            if (!a->object || !b->object || a->object->name != b->object->name ||
                !type_matches(type_of(a->object), type_of(b->object))) {
                same = false;
                break;
            }
        }
        // Both lists must end together, so (a) against (a, b) is not a homograph.
        if (same && !a && !b) return c;
    }
    return nullptr;
}

// Finds the frame where the root object of the name is visible; if that frame or any frame outside
// it belongs to a subprogram, nothing is reported, and an object that is not visible is ignored.
void check_pure_access(SymObject* obj) {
    obj = name_root(obj);
    if (!obj) return;
    lookup_start(obj->name);
    SymObject* c;
    // Empty body: the loop only advances the shared cursor until the object itself comes up.
    while ((c = lookup_next(obj->name)) && c != obj) {
    }
    if (!c) return;
    // The iteration stopped in the frame that holds the object.
    for (ScopeFrame* f = it_frame; f; f = f->outer)
        if (f->owner && f->owner->kind == KIND_SUBPROGRAM) return;
    report_error_msg(Msg::C0157_ILLEGAL_VARIABLE_OR_SIGNAL_ACCESS_IN);
}

// Always creates a fresh KIND_ATTRIBUTE object in the current scope, copying the type of the
// visible attribute declaration, or setting error_type and reporting C0044 when there is none.
SymObject* attribute_reference(int32_t name) {
    SymObject* a = lookup_kind(name, KIND_ATTRIBUTE);
    SymObject* obj = new_object();
    obj->name = name;
    obj->kind = KIND_ATTRIBUTE;
    alloc_payload(obj);
    insert_current_scope(obj);
    if (a) {
        pl<AttributePayload>(obj)->type = pl<AttributePayload>(a)->type;
    } else {
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_ATTRIBUTE, name_of(name)).c_str());
        pl<AttributePayload>(obj)->type = error_type;
    }
    return obj;
}

// Nonzero when the initial value or expression is present; any other kind is an internal error,
// which is why has_default screens kinds first.
int default_expr(SymObject* obj) {
    switch (obj ? obj->kind : -1) {
        case KIND_SIGNAL: return pl<SignalPayload>(obj)->initial_value != nullptr;
        case KIND_VARIABLE: return pl<VariablePayload>(obj)->initial_value != nullptr;
        case KIND_GENERIC_VALUE: return pl<ValueRec>(obj)->expr != nullptr;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_DEFAULT_EXPR);
    }
}

SymObject* find_architecture(SymObject* entity, int32_t name) {
    if (!entity) return nullptr;
    // -1 asks for the entity's latest architecture; an object that is not an entity then gives
    // null.
    if (name == -1) return entity->kind == KIND_ENTITY ? pl<EntityPayload>(entity)->latest_architecture : nullptr;
    lookup_start(name);
    while (SymObject* c = lookup_next(name)) {
        c = alias_target(c);
        if (c && c->kind == KIND_ARCHITECTURE) {
            SymObject* e = pl<ArchitecturePayload>(c)->entity;
            // Architectures match by entity name rather than by pointer identity.
            if (e && e->name == entity->name) return c;
        }
    }
    return nullptr;
}

// Accepts a subprogram with exactly one parameter of array type whose return type matches type and
// whose element type is compatible with it.
SymObject* find_resolution_function(int32_t name, SymObject* type) {
    lookup_start(name);
    while (SymObject* c = lookup_next(name)) {
        if (c->kind != KIND_SUBPROGRAM) continue;
        auto* p = pl<SubprogramPayload>(c);
        if (!p->return_type || list_length(p->parameters) != 1) continue;
        SymObject* pt = type_of(p->parameters->object);
        if (!pt || pt->kind != KIND_ARRAY_TYPE) continue;
        if (type_matches(type, p->return_type) && is_type_compatible(type, pl<ArrayPayload>(pt)->element_type))
            return c;
    }
    return nullptr;
}

// A subprogram needs a compatible return type (or none on either side) and parameter types
// matching one to one; an enumeration literal matches only a signature without parameter types
// that has a compatible return type.
static bool signature_matches(SymObject* c, const SignatureRec* s) {
    if (c->kind == KIND_SUBPROGRAM) {
        auto* p = pl<SubprogramPayload>(c);
        bool ret = (!s->return_type && !p->return_type) || is_type_compatible(s->return_type, p->return_type);
        if (!ret) return false;
        ListEntry* a = p->parameters;
        ListEntry* b = s->parameter_types;
        for (; a && b; a = a->next, b = b->next)
            if (!type_matches(type_of(a->object), b->object)) return false;
        return !a && !b;
    }
    if (c->kind == KIND_ENUM_LITERAL)
        return !s->parameter_types && s->return_type && is_type_compatible(s->return_type, type_of(c));
    return false;
}

SymObject* match_signature(SymObject* candidate, const SignatureRec* signature) {
    if (!candidate || !signature) return candidate;
    // The given candidate is tested first and its first reappearance in the lookup is skipped, so
    // it is counted only once.
    std::vector<SymObject*> candidates{candidate};
    bool skipped = false;
    lookup_start_all();
    while (SymObject* c = lookup_next_all(candidate->name)) {
        if (c == candidate && !skipped) {
            skipped = true;
            continue;
        }
        candidates.push_back(c);
    }
    SymObject* match = nullptr;
    int count = 0;
    for (SymObject* c : candidates) {
        if (signature_matches(c, signature)) {
            match = c;
            ++count;
        }
    }
    // Ambiguity is reported but the last matching candidate is still returned; with no match C0163
    // is reported and the original candidate is kept.
    if (count >= 2) report_error_msg(Msg::C0164_SIGNATURE_MATCHES_MORE_THAN_ONE_PROFILE);
    if (count == 0) {
        report_error_msg(Msg::C0163_SIGNATURE_DOES_NOT_MATCH_ANY_VISIBLE);
        return candidate;
    }
    return match;
}

// An open or untyped actual is accepted only when the formal is mode out or has a default; when no
// comparison type exists the lenient flag decides.
static int judge_actual(SymObject* formal, AssociationPayload* a, int lenient) {
    if (a->association_kind == ASSOC_OPEN || !a->type)
        return mode_of(formal) == MODE_OUT || has_default(formal);
    SymObject* ct = compare_type(formal, a);
    if (!ct) return lenient;
    return type_matches(a->type, ct);
}

// Returns 1 when every formal gets an acceptable actual (a named one, else the next positional
// one, else none if it may be omitted), no positional actual is left over and every named actual
// names a formal.
int actuals_match_formals(ListEntry* formals, ListEntry* actuals, int lenient) {
    // Untyped parameters of the predefined file and text routines.
    if (formals) {
        AssociationPayload* a1 = assoc_of(actuals);
        SymObject* f1 = formals->object;
        // A first formal, or a second one, that is one of these untyped predefined parameters
        // rejects the call at once unless the matching actual has a file type (or an access type).
        if (f1 && f1->name == 319 && untyped_formal(f1) && (!a1 || !is_file_type(a1->type))) return 0;
        if (f1 && f1->name == 322 && untyped_formal(f1) && (!a1 || !is_access_type(a1->type))) return 0;
        if (formals->next) {
            SymObject* f2 = formals->next->object;
            AssociationPayload* a2 = assoc_of(actuals ? actuals->next : nullptr);
            if (f2 && f2->name == 319 && untyped_formal(f2) && (!a2 || !is_file_type(a2->type))) return 0;
        }
    }
    int result = 1;
    ListEntry* cursor = actuals;
    for (ListEntry* fe = formals; fe; fe = fe->next) {
        SymObject* formal = fe->object;
        bool named = false;
        for (ListEntry* n = actuals; n; n = n->next) {
            AssociationPayload* a = assoc_of(n);
            // Named associations are matched by formal name; when several name the same formal,
            // each one is judged.
            if (!a || !a->formal_designator || !formal || a->formal_designator->name != formal->name) continue;
            named = true;
            result &= judge_actual(formal, a, lenient);
        }
        if (!named) {
            AssociationPayload* a = assoc_of(cursor);
            // The positional cursor moves once for each formal even when that formal was named:
            // with formals (a, b) and actuals (b => x, y), a meets the named b => x, so a must
            // have a default, and y is left over and rejects the call.
            if (cursor && a && !a->formal_designator)
                result &= judge_actual(formal, a, lenient);
            else if (!(mode_of(formal) == MODE_OUT || has_default(formal)))
                result = 0;
        }
        if (cursor) cursor = cursor->next;
    }
    // A positional actual left over after the last formal has nothing to go to.
    for (ListEntry* n = cursor; n; n = n->next) {
        AssociationPayload* a = assoc_of(n);
        if (a && !a->formal_designator) return 0;
    }
    for (ListEntry* n = actuals; n; n = n->next) {
        AssociationPayload* a = assoc_of(n);
        if (!a || !a->formal_designator) continue;
        bool found = false;
        for (ListEntry* fe = formals; fe; fe = fe->next)
            if (fe->object && fe->object->name == a->formal_designator->name) found = true;
        if (!found) return 0;
    }
    return result;
}

// Names that the final boolean check of resolve_subprogram_call treats as relational operators.
static bool is_relational_symbol(int32_t name) {
    switch (name) {
        case 7: case 26: case 9: case 28: case 10: case 27: return true;
        default: return false;
    }
}

// Gathers candidates from the prefix's region or from every visible scope, keeps subprograms of
// the right kind whose formals accept the actuals, and prefers a parameter count equal to the
// number of actuals, then a return type that sits earlier in the type context.
SymObject* resolve_subprogram_call(SymObject* prefix, int32_t name, ListEntry* actuals, int is_function) {
    std::vector<SymObject*> candidates;
    if (prefix) {
        RegionList* r = ident_scope(prefix);
        for (RegionEntry* e = r ? r->first : nullptr; e; e = e->next)
            if (e->object && e->object->name == name) candidates.push_back(e->object);
    } else {
        lookup_start_all();
        while (SymObject* c = lookup_next_all(name)) candidates.push_back(c);
    }
    // Names below 500 get lenient matching when no comparison type is found.
    int lenient = name < 500 ? 1 : 0;
    int nactuals = list_length(actuals);
    SymObject* choice = nullptr;
    bool choice_len = false;
    int choice_depth = 0;
    for (SymObject* c : candidates) {
        c = alias_target(c);
        if (!c || c->kind != KIND_SUBPROGRAM) continue;
        auto* p = pl<SubprogramPayload>(c);
        if ((p->return_type != nullptr) != (is_function != 0)) continue;
        if (!actuals_match_formals(p->parameters, actuals, lenient)) continue;
        bool len = list_length(p->parameters) == nactuals;
        int depth = type_context_position(p->return_type);
        if (!choice) {
            choice = c;
            choice_len = len;
            choice_depth = depth;
            continue;
        }
        // Both tests run in turn: a later candidate with an exact count replaces the choice, and
        // any candidate with a smaller context depth replaces it again, even one whose count
        // differs.
        if (len && !choice_len) {
            choice = c;
            choice_len = len;
            choice_depth = depth;
        }
        if (depth < choice_depth) {
            choice = c;
            choice_len = len;
            choice_depth = depth;
        }
    }
    if (!choice) return nullptr;
    AssociationPayload* first = assoc_of(actuals);
    ListEntry* second_node = actuals ? actuals->next : nullptr;
    AssociationPayload* second = assoc_of(second_node);
    SymObject* first_type = first ? first->type : nullptr;
    SymObject* first_obj = first ? first->actual_object : nullptr;
    // With vhdl93 off, using a file of the wrong mode is reported for these names, but the
    // resolved choice is still returned.
    bool vhdl87 = !actx().vhdl93;
    if (vhdl87 && (name == 316 || name == 312) && is_file_type(first_type) && mode_of(first_obj) != MODE_IN)
        report_error_msg(Msg::C0045_READ_OPERATION_NOT_ALLOWED_ON_FILES);
    if (vhdl87 && name == 313 && is_file_type(first_type) && mode_of(first_obj) != MODE_OUT)
        report_error_msg(Msg::C0048_WRITE_OPERATION_NOT_ALLOWED_ON_FILES);
    // For these names with a file as first argument, the second actual's type must be compatible
    // with the file's element type, unless the file type's name is 305, which is reported
    // outright.
    if ((name == 316 || name == 317) && is_file_type(first_type)) {
        SymObject* ft = strip_subtypes(first_type);
        if (ft->name == 305)
            report_error_msg(Msg::C0046_CAN_NOT_USE_READ_WRITE_WITH);
        else if (!is_type_compatible(pl<FileTypePayload>(ft)->element_type, second ? second->type : nullptr))
            report_error_msg(Msg::C0047_FILE_TYPE_MISMATCH);
    }
    // A relational call is dropped when the boolean type comes earlier in the type context than
    // the choice's return type and the choice does not return boolean, so the caller receives
    // null.
    if (is_relational_symbol(name) && type_context_position(std_boolean) < choice_depth &&
        !type_matches(std_boolean, pl<SubprogramPayload>(choice)->return_type))
        choice = nullptr;
    return choice;
}

// Appends the actuals' type names, as in "text [integer, bit]"; array subtypes show their base
// array, an object without a type shows "unknown", and the message is cut at 1023 characters.
void report_candidate_types(const char* text, ListEntry* actuals) {
    std::string msg = text ? text : "";
    msg += " [";
    bool first = true;
    for (ListEntry* n = actuals; n; n = n->next) {
        SymObject* t = n->object ? type_of(n->object) : nullptr;
        if (t && t->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(t)->base_array) t = pl<ArrayPayload>(t)->base_array;
        if (!first) msg += ", ";
        msg += t ? name_of(t->name) : "unknown";
        first = false;
    }
    msg += "]";
    if (msg.size() > 1023) msg.resize(1023);
    report_error_msg(msg.c_str());
}

// Frees every bucket chain and leaves all heads null, so it may be called any number of times.
void free_config_spec_hash() {
    for (auto& head : spec_buckets) {
        while (head) {
            SpecNode* n = head;
            head = n->next;
            delete n;
        }
    }
}

// Refills the hash from bucket KIND_NONE of every open frame, innermost first; since filing
// prepends, specs of outer frames end up first in each chain.
void rebuild_config_spec_hash() {
    free_config_spec_hash();
    for (ScopeFrame* f = scope_stack; f; f = f->outer)
        for (RegionEntry* e = f->buckets[KIND_NONE]; e; e = e->bucket_next) file_spec(e->object);
}

void add_config_spec(SymObject* spec) { file_spec(spec); }

// Resolves a component instance: a named spec listing the label wins, else the all spec, else the
// others spec; a second distinct others or all spec, or named mixed with all, or all with others,
// is reported but a result is still returned.
SymObject* find_config_spec(int32_t label, int32_t component_name) {
    SymObject* chosen = nullptr;
    SymObject* others = nullptr;
    SymObject* all = nullptr;
    bool named = false;
    for (SpecNode* n = spec_buckets[scope_bucket(component_name)]; n; n = n->next) {
        SymObject* s = n->spec;
        auto* p = pl<ConfigSpecPayload>(s);
        if (!p->component || p->component->name != component_name || !spec_binds_entity(s)) continue;
        switch (s->flags & FLAG_NAME_LIST_MASK) {
            case 1:
                if (!others)
                    others = s;
                else if (others != s)
                    report_error_msg(Msg::C0040_MULTIPLE_OCCURRENCES_OF_AN_OTHERS_SPECIFICATION);
                break;
            case 2:
                if (!all) {
                    all = s;
                    chosen = s;
                } else if (all != s) {
                    report_error_msg(Msg::C0041_MULTIPLE_OCCURRENCES_OF_AN_ALL_SPECIFICATION);
                }
                break;
            default:
                named = true;
                // A later named spec listing the label also overrides an all spec already held in
                // chosen.
                if (labels_contain(p->labels, label)) chosen = s;
                break;
        }
    }
    if (named && all) report_error_msg(Msg::C0042_NAMED_AND_ALL_SPECIFICATIONS_CAN_NOT);
    if (all && others) report_error_msg(Msg::C0043_OTHERS_AND_ALL_SPECIFICATIONS_CAN_NOT);
    if (chosen) return chosen;
    if (all) return all;
    return others;
}

// Scans the regions directly rather than the hash, innermost frame first; later entries overwrite
// earlier ones, so for each kind the last spec found in the outermost frame wins, and label -1
// accepts any named spec; no duplicate is reported here.
SymObject* find_config_spec_in_scopes(int32_t label, int32_t component_name) {
    SymObject* others = nullptr;
    SymObject* all = nullptr;
    SymObject* named = nullptr;
    for (ScopeFrame* f = scope_stack; f; f = f->outer) {
        for (RegionEntry* e = f->region ? f->region->first : nullptr; e; e = e->next) {
            SymObject* s = e->object;
            if (!s || s->kind != KIND_CONFIG_SPEC || s->name != KIND_NONE) continue;
            auto* p = pl<ConfigSpecPayload>(s);
            if (!p->component || p->component->name != component_name || !spec_binds_entity(s)) continue;
            switch (s->flags & FLAG_NAME_LIST_MASK) {
                case 1: others = s; break;
                case 2: all = s; break;
                default:
                    if (label == -1 || labels_contain(p->labels, label)) named = s;
                    break;
            }
        }
    }
    if (named) return named;
    if (all) return all;
    return others;
}
