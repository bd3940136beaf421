// Names: simple, selected (expanded), indexed, slice and attribute names,
// with the calls that a name followed by "(" can denote.
#include <vector>

#include "context.h"
#include "names.h"
#include "pools.h"
#include "parse.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"
#include "unitcommon.h"

// Identifier most recently read as a name or selected suffix; report_undefined builds its message
// from it, so it must be set before the lookup that may fail.
int32_t last_name_read = 0;
// Unit whose region the last selected suffix was looked up in; name_part and expanded_name clear
// it on entry, and expanded_name passes it to call_arguments for a selected subprogram.
SymObject* last_region_prefix = nullptr;
RegionList* last_region = nullptr;
// When nonzero, name_rest leaves a "[" in the input instead of reading it as a signature.
int signature_switch = 0;
ExprNode* pending_primary = nullptr;
SymObject* pending_primary_type = nullptr;
int aggregate_nesting = -1;
int procedure_call_flag = 0;
int outport_read_permitted = 0;
int formal_part_flag = 0;
int32_t formal_part_name = 0;

// Restores every global above to its starting state: zero or null for all of them except
// aggregate_nesting, which starts at -1.
void reset_expr_state() {
    last_name_read = 0;
    last_region_prefix = nullptr;
    last_region = nullptr;
    signature_switch = 0;
    pending_primary = nullptr;
    pending_primary_type = nullptr;
    aggregate_nesting = -1;
    procedure_call_flag = 0;
    outport_read_permitted = 0;
    formal_part_flag = 0;
    formal_part_name = 0;
}

namespace {

// Kinds whose "(" means an index or a slice, so name_rest does not look them up again as
// subprograms.
bool is_data_kind(int32_t k) {
    return k == KIND_SIGNAL || k == KIND_VARIABLE || k == KIND_CONSTANT || k == KIND_ALIAS;
}

// Attributes whose parameter (if any) is not read by the name rules.
bool attribute_without_parameter(int32_t name) {
    // For these attributes, read_attribute leaves a following "(" in the input rather than parsing
    // it as the attribute's parameter.
    switch (name) {
        case N_BASE: case N_TRANSACTION: case N_EVENT: case N_ACTIVE: case N_LAST_EVENT:
        case N_LAST_ACTIVE: case N_LAST_VALUE: case N_BEHAVIOR: case N_STRUCTURE: return true;
        default: return false;
    }
}

// A named suffix sets FLAG_NAMED_SUFFIX; ".all" is built with suffix 0 and named 0.
SymObject* new_selected(SymObject* prefix, int32_t suffix_name, int named) {
    SymObject* s = new_anonymous_object(KIND_SELECTED_NAME);
    pl<SelectedNamePayload>(s)->prefix = prefix;
    pl<SelectedNamePayload>(s)->suffix = suffix_name;
    if (named) s->flags |= FLAG_NAMED_SUFFIX;
    return s;
}

// A type walked through the subtypes that carry a resolution function.
SymObject* strip_resolved(SymObject* t) {
    // Stops at the first subtype without a resolution function or base type, so a plain
    // constrained subtype is returned unchanged; the count of 10000 bounds a cyclic base chain.
    for (int i = 0; t && t->kind == KIND_SUBTYPE && i < 10000; ++i) {
        auto* p = pl<SubtypePayload>(t);
        if (!p->resolution_function || !p->base_type) break;
        t = p->base_type;
    }
    return t;
}

// Index subtype number n (from 0) of an array type, or null.
SymObject* index_subtype(SymObject* array, int n) {
    // Walks n links of the index list, so an n past the last dimension gives null; for a
    // two-dimensional array, n=1 gives the second index and n=2 gives null.
    if (!is_array_kind(array)) return nullptr;
    ListEntry* e = pl<ArrayPayload>(array)->index_subtypes;
    for (; e && n > 0; --n) e = e->next;
    return e ? e->object : nullptr;
}

// Type pushed as context for an index: the type of a subtype's range.
SymObject* index_context_type(SymObject* ix) {
    // An index that is not a subtype, or whose range has no type, is used as its own context.
    if (ix && ix->kind == KIND_SUBTYPE) {
        RangeRec* r = pl<SubtypePayload>(ix)->range;
        if (r && r->type) return r->type;
    }
    return ix;
}

// Direction of a range when it is written with a constant direction:
// 1 ascending, 0 descending, -1 unknown.
int static_direction(const RangeRec* r) {
    // ASCENDING_LEAF and DESCENDING_LEAF are compared by pointer; otherwise only a constant leaf
    // that is not negated counts, and a nonzero value means ascending.
    if (!r || !r->direction) return -1;
    if (r->direction == ASCENDING_LEAF) return 1;
    if (r->direction == DESCENDING_LEAF) return 0;
    ExprNode* d = r->direction;
    if (d->op == OP_LEAF && d->leaf && d->leaf->kind == KIND_CONSTANT && !d->negate)
        return pl<ValueRec>(d->leaf)->int_value ? 1 : 0;
    return -1;
}

RangeRec* first_index_range(SymObject* array) {
    // Only a subtype index yields a range; any other index gives null, which static_direction
    // turns into -1.
    SymObject* ix = index_subtype(array, 0);
    if (ix && ix->kind == KIND_SUBTYPE) return pl<SubtypePayload>(ix)->range;
    return nullptr;
}

// The attribute object for a name read after a tick; an undefined one
// becomes a placeholder that shares the error attribute's payload.
SymObject* attribute_object(int32_t id, Msg undefined) {
    // The lookup accepts only attribute objects; a negative id, from a failed identifier, skips
    // the lookup and is declared under KIND_NONE.
    SymObject* a = id >= 0 ? lookup_kind(id, KIND_ATTRIBUTE) : nullptr;
    if (a) return a;
    SymObject* ph = declare(id >= 0 ? id : KIND_NONE, KIND_UNDEFINED);
    // The placeholder takes over placeholder_attribute's payload and the error is reported here,
    // once per undefined attribute.
    ph->payload = placeholder_attribute->payload;
    report_error_msg(msg_format(undefined, name_of(id)).c_str());
    return ph;
}

// Reads the attribute designator after a consumed tick and its parameter;
// predefined attributes are checked. *ends is set when the name ends here.
SymObject* read_attribute(SymObject* prefix, Msg undefined, const TokenSet* follow, bool* ends) {
    WorkSet w(follow, {TK_LPAREN, TK_RPAREN});
    *ends = false;
    int32_t id;
    // "range" is a reserved word, not an identifier, so it is mapped to ID_RANGE_ATTRIBUTE by
    // hand.
    if (tok() == KW_RANGE) {
        id = ID_RANGE_ATTRIBUTE;
        next_token();
    } else {
        id = expect_identifier(w.s);
    }
    SymObject* an = new_anonymous_object(KIND_ATTRIBUTE_NAME);
    auto* p = pl<AttributeNamePayload>(an);
    p->prefix = prefix;
    p->attribute = attribute_object(id, undefined);
    // Only predefined attributes have their parameter parsed and go through check_attribute; a
    // user-defined one returns the bare attribute-name object.
    bool predefined = p->attribute->kind == KIND_ATTRIBUTE && (p->attribute->flags & FLAG_PREDEFINED_ATTR);
    SymObject* param_type = nullptr;
    // The parameter is parsed with the prefix's type as context and must be closed by ")".
    if (tok() == TK_LPAREN && predefined && !attribute_without_parameter(p->attribute->name)) {
        push_type_context(type_of(prefix));
        expect(TK_LPAREN, w.s);
        p->parameter = expression(&param_type, w.s);
        expect(TK_RPAREN, follow);
        pop_type_context();
    }
    if (!predefined) return an;
    SymObject* r = check_attribute(an, param_type);
    // When check_attribute resolves to something other than an attribute and "(" follows, the
    // caller is told to stop, leaving that "(" to its own caller.
    if (r && r->kind != KIND_ATTRIBUTE && tok() == TK_LPAREN) *ends = true;
    return r;
}

} // namespace

SymObject* last_name_region_owner() { return last_region_prefix; }

// Names last_name_read, so this must be called before another name is read; a null kind_word
// selects the plain "undefined identifier" message.
void report_undefined(const char* kind_word) {
    if (kind_word)
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(last_name_read), kind_word).c_str());
    else
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(last_name_read)).c_str());
}

// All three readers call expect_identifier and differ only in name.
int32_t identifier(const TokenSet* follow) { return expect_identifier(follow); }
int32_t simple_name(const TokenSet* follow) { return expect_identifier(follow); }
int32_t designator_name(const TokenSet* follow) { return expect_identifier(follow); }

// *named stays 1 for every suffix except "all", which returns 0 with *named 0; an operator symbol
// string is turned into its code, and any other token goes to expect_identifier for its error
// handling.
int32_t suffix(const TokenSet* follow, int* named) {
    *named = 1;
    switch (tok()) {
        case TK_NAME: {
            int32_t id = current_token().value;
            next_token();
            return id;
        }
        case KW_ALL: next_token(); *named = 0; return 0;
        case TK_CHAR: return character_literal(follow);
        case TK_STRING: {
            int32_t id = operator_symbol_code(current_token().value);
            next_token();
            return id;
        }
        default: return expect_identifier(follow);
    }
}

// Steps shared by `name` and `name_with_prefix` after the first identifier:
// calls, name parts and signatures.
static SymObject* name_rest(SymObject* obj, int32_t id, bool with_lookup, const TokenSet* follow,
                            const TokenSet* work) {
    // An object found under another kind and followed by "(" is looked up again with subprograms
    // preferred; preferred_kind is restored right after so the preference does not leak to later
    // lookups.
    if (obj && tok() == TK_LPAREN && obj->kind != KIND_SUBPROGRAM && !is_data_kind(obj->kind) && with_lookup) {
        int32_t saved = preferred_kind;
        preferred_kind = KIND_SUBPROGRAM;
        SymObject* s = lookup_name(id);
        preferred_kind = saved;
        if (s && s->kind == KIND_SUBPROGRAM) obj = s;
    }
    // A subprogram's argument list is consumed here, before any ".", "(" or "'" parts, so those
    // apply to the call.
    if (obj && obj->kind == KIND_SUBPROGRAM && tok() == TK_LPAREN) obj = call_arguments(nullptr, obj, work);
    // "[" is added so name_part's error recovery stops in front of a signature.
    WorkSet wb(follow, {TK_LBRACKET});
    if (obj) {
        obj = name_part(obj, wb.s);
    } else {
        // With no object the parts are still parsed against dummy_variable to consume their
        // tokens, but the result is dropped and obj stays null.
        name_part(dummy_variable, wb.s);
    }
    // A signature is accepted only in VHDL-93 and only when a tick follows it, making an attribute
    // of the signature-matched object; otherwise it is reported.
    if (actx().vhdl93 && tok() == TK_LBRACKET && !signature_switch) {
        SignatureRec* sig = signature(work);
        if (tok() == TK_TICK) {
            obj = obj ? match_signature(obj, sig) : dummy_variable;
            obj = attribute_name(obj, follow);
        } else {
            report_error_msg(Msg::C0162_NOT_EXPECTING_SIGNATURE_IN_NAME);
        }
    }
    return obj;
}

SymObject* name(const TokenSet* follow) {
    WorkSet w(follow, {TK_DOT, TK_LPAREN, TK_TICK, TK_LBRACKET});
    int32_t id;
    // A name may start with an operator symbol string, which is turned into its code like a
    // suffix.
    if (tok() == TK_STRING) {
        id = operator_symbol_code(current_token().value);
        next_token();
    } else {
        id = expect_identifier(w.s);
    }
    last_name_read = id;
    SymObject* obj = id >= 0 ? lookup_name(id) : nullptr;
    // When an entity is wanted and no "." follows, a local result of another kind, or none, gives
    // way to a library unit of the same name if one exists.
    if (preferred_kind == KIND_ENTITY && tok() != TK_DOT && (!obj || obj->kind != KIND_ENTITY) && id >= 0) {
        SymObject* u = find_library_unit(id);
        if (u) obj = u;
    }
    // Retry as a subprogram only for objects that cannot be indexed.
    obj = name_rest(obj, id, true, follow, w.s);
    // An unresolved name gives null with no message here.
    if (!obj) return nullptr;
    check_name(obj);
    if (obj->kind == KIND_ATTRIBUTE) report_error_msg(Msg::C0092_EXPECTING_A_NAME_NOT_AN_ATTRIBUTE);
    // An alias of a data object stays the alias; an alias of anything else is replaced by what it
    // aliases.
    if (obj->kind == KIND_ALIAS) {
        SymObject* target = pl<AliasPayload>(obj)->aliased_name;
        if (target) {
            switch (target->kind) {
                case KIND_SIGNAL: case KIND_VARIABLE: case KIND_GENERIC_VALUE: case KIND_CONSTANT: case KIND_FILE: break;
                default: obj = target; break;
            }
        }
    }
    return obj;
}

// The identifier read here is used only for the subprogram retry in name_rest; `first` is the
// starting object, and aliases are not unwrapped as they are in `name`.
SymObject* name_with_prefix(SymObject* first, const TokenSet* follow) {
    WorkSet w(follow, {TK_DOT, TK_LPAREN, TK_TICK, TK_LBRACKET});
    int32_t id = expect_identifier(w.s);
    last_name_read = id;
    SymObject* obj = name_rest(first, id, true, follow, w.s);
    if (!obj) return nullptr;
    check_name(obj);
    if (obj->kind == KIND_ATTRIBUTE) report_error_msg(Msg::C0092_EXPECTING_A_NAME_NOT_AN_ATTRIBUTE);
    return obj;
}

// Reads an indexed name whose indexes did not fit as a call of a subprogram with the prefix's
// name, rewriting the object in place so every pointer to it sees the call; on any failure it
// returns false and leaves the object unchanged.
bool indexed_name_as_call(SymObject* indexed, SymObject* const* types, int count) {
    if (!indexed || indexed->kind != KIND_INDEXED_NAME) return false;
    SymObject* prefix = pl<IndexedNamePayload>(indexed)->prefix;
    // A prefix whose name equals KIND_NONE is not looked up.
    if (!prefix || prefix->name == KIND_NONE) return false;
    int32_t saved = preferred_kind;
    preferred_kind = KIND_SUBPROGRAM;
    SymObject* s = lookup_name(prefix->name);
    preferred_kind = saved;
    if (!s || s->kind != KIND_SUBPROGRAM) return false;
    ListEntry* head = nullptr;
    ListEntry** tail = &head;
    int i = 0;
    for (IndexNode* n = pl<IndexedNamePayload>(indexed)->indexes; n; n = n->next, ++i) {
        SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
        auto* ap = pl<AssociationPayload>(a);
        ap->association_kind = ASSOC_EXPRESSION;
        ap->actual_expression = n->expr;
        // Each index becomes a positional expression association; indexes beyond count get a null
        // type, and f(a, b) gives positions 0 and 1.
        ap->type = i < count ? types[i] : nullptr;
        auto* e = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
        e->object = a;
        e->position = i;
        *tail = e;
        tail = &e->next;
    }
    // Resolution uses the prefix's name, not the prefix object.
    SymObject* chosen = resolve_subprogram_call(nullptr, prefix->name, head, 1);
    if (!chosen) return false;
    indexed->kind = KIND_CALL;
    // The payload is cleared so alloc_payload makes a new one of the call kind.
    indexed->payload = nullptr;
    alloc_payload(indexed);
    pl<CallPayload>(indexed)->callee = chosen;
    pl<CallPayload>(indexed)->arguments = head;
    return true;
}

// "(" after a name: a slice or an indexed name on `obj`.
static SymObject* paren_part(SymObject* obj, const TokenSet* follow) {
    WorkSet w(follow, {KW_TO, KW_DOWNTO, TK_COMMA, TK_RPAREN});
    expect(TK_LPAREN, w.s);
    // target_parsing is zero while the index expression is read and restored afterwards, so the
    // caller's setting does not reach inside the parentheses.
    int saved_target = target_parsing;
    target_parsing = 0;
    // Subtypes with resolution functions are stripped so a resolved array subtype still counts as
    // an array.
    SymObject* ptype = strip_resolved(type_of(obj));
    bool array = is_array_kind(ptype);
    if (array) push_type_context(index_context_type(index_subtype(ptype, 0)));
    SymObject* t1 = nullptr;
    ExprNode* e1 = expression(&t1, w.s);
    if (array) pop_type_context();
    target_parsing = saved_target;

    SymObject* result;
    // A lone X'range or X'reverse_range makes a slice whose range comes from the attribute, and
    // its bounds are checked against the prefix.
    if (e1 && e1->op == OP_LEAF && e1->leaf && e1->leaf->kind == KIND_ATTRIBUTE_NAME &&
        pl<AttributeNamePayload>(e1->leaf)->attribute &&
        (pl<AttributeNamePayload>(e1->leaf)->attribute->name == ID_RANGE_ATTRIBUTE ||
         pl<AttributeNamePayload>(e1->leaf)->attribute->name == N_REVERSE_RANGE)) {
        result = new_anonymous_object(KIND_SLICE_NAME);
        pl<SliceNamePayload>(result)->prefix = obj;
        pl<SliceNamePayload>(result)->range = range_attribute_range(new_range_rec(), e1);
        if (!check_slice_bounds(result)) report_error_msg(Msg::C0176_INDEX_OR_SLICE_OUT_OF_RANGE);
    } else if (tok() == KW_TO || tok() == KW_DOWNTO) {
        SymObject* full = strip_subtypes(type_of(obj));
        if (full && full->kind == KIND_ACCESS_TYPE) full = strip_subtypes(pl<AccessTypePayload>(full)->designated_type);
        if (full && full->kind == KIND_ARRAY_SUBTYPE) {
            int dir = static_direction(first_index_range(full));
            if (dir >= 0 && dir != (tok() == KW_TO ? 1 : 0))
                report_error_msg(Msg::C0093_SLICE_DIRECTION_MUST_BE_THE_SAME);
        }
        result = new_anonymous_object(KIND_SLICE_NAME);
        pl<SliceNamePayload>(result)->prefix = obj;
        pl<SliceNamePayload>(result)->range = explicit_range(e1, t1, w.s);
    } else {
        result = new_anonymous_object(KIND_INDEXED_NAME);
        pl<IndexedNamePayload>(result)->prefix = obj;
        // types.size() counts the indexes read so far, so after the first index the second one
        // gets index_subtype(ptype, 1) as its context.
        std::vector<SymObject*> types{t1};
        auto* first = static_cast<IndexNode*>(node_alloc(sizeof(IndexNode)));
        first->expr = e1;
        IndexNode* last = first;
        while (tok() == TK_COMMA) {
            next_token();
            SymObject* ix = array ? index_subtype(ptype, static_cast<int>(types.size())) : nullptr;
            if (ix) push_type_context(index_context_type(ix));
            SymObject* t = nullptr;
            auto* n = static_cast<IndexNode*>(node_alloc(sizeof(IndexNode)));
            n->expr = expression(&t, w.s);
            if (ix) pop_type_context();
            last->next = n;
            last = n;
            types.push_back(t);
        }
        pl<IndexedNamePayload>(result)->indexes = first;
        // Only array prefixes are checked; any index not compatible with its index subtype first
        // tries a call reading, and the mismatch is reported only if that also fails.
        bool fits = true;
        if (array) {
            for (size_t i = 0; i < types.size(); ++i) {
                SymObject* ix = index_subtype(ptype, static_cast<int>(i));
                if (ix && !is_type_compatible(types[i], ix)) fits = false;
            }
        }
        if (!fits && !indexed_name_as_call(result, types.data(), static_cast<int>(types.size())))
            report_error_msg(Msg::C0050_TYPE_MISMATCH_OF_ARRAY_INDEX);
    }
    expect(TK_RPAREN, follow);
    return result;
}

// Each ".", "(" or "'" part wraps the current object into a larger name whose prefix is the
// previous result, until no such token follows.
SymObject* name_part(SymObject* prefix, const TokenSet* follow) {
    last_region_prefix = nullptr;
    last_region = nullptr;
    WorkSet w(follow, {TK_DOT, TK_LPAREN, TK_TICK});
    SymObject* obj = prefix;
    while (tok() == TK_DOT || tok() == TK_LPAREN || tok() == TK_TICK) {
        if (tok() == TK_DOT) {
            obj = expanded_name(obj, w.s);
        } else if (tok() == TK_TICK) {
            expect(TK_TICK, w.s);
            // A tick followed by "(" starts a qualified expression; the tick is consumed and obj
            // is returned with "(" still to be read.
            if (tok() == TK_LPAREN) return obj;
            bool ends = false;
            obj = read_attribute(obj, Msg::C0044_UNDEFINED_ATTRIBUTE, w.s, &ends);
            if (ends) return obj;
        } else {
            obj = paren_part(obj, w.s);
        }
    }
    return obj;
}

// Selection through units (libraries, packages and the like) looks each suffix up in the unit's
// region; once a non-unit is reached, every later "." builds a plain selected-name object with no
// lookup.
SymObject* expanded_name(SymObject* prefix, const TokenSet* follow) {
    last_region_prefix = nullptr;
    last_region = nullptr;
    WorkSet w(follow, {TK_DOT, TK_LPAREN});
    SymObject* obj = prefix;
    bool ended_all = false;
    bool subprogram = false;
    // Only a unit prefix followed by "." enters the lookup loop.
    if (is_unit_kind(obj) && tok() == TK_DOT) {
        for (;;) {
            expect(TK_DOT, w.s);
            int named = 1;
            int32_t sfx = suffix(w.s, &named);
            last_name_read = sfx;
            // The region and its owner are recorded at each step, so they describe the last unit
            // selected.
            RegionList* region = ident_scope(obj);
            last_region = region;
            if (obj->kind == KIND_PACKAGE) add_unit_dependency(obj);
            last_region_prefix = obj;
            // ".all" loads a library's units, builds a selected name with suffix 0 and ends the
            // name, so no further dots are read.
            if (!named) {
                if (obj->kind == KIND_LIBRARY) load_library_units(obj->name);
                obj = new_selected(obj, 0, 0);
                ended_all = true;
                break;
            }
            SymObject* found = nullptr;
            // Under work, std or the working library, library-level lookup comes first; a result
            // equal to the prefix is dropped, and a library result of the wrong kind is replaced
            // only when loading the unit puts one of the preferred kind in the library's region.
            if (obj->name == N_WORK || obj->name == N_STD || obj->name == actx().working_library_id) {
                found = lookup_library_level(sfx);
                if (found == obj) found = nullptr;
                if (found && preferred_kind != KIND_NONE && found->kind != preferred_kind && obj->kind == KIND_LIBRARY) {
                    load_unit_from_library(obj->name, sfx);
                    SymObject* d = find_in_region(ident_scope(obj), sfx);
                    if (d && d->kind == preferred_kind) found = d;
                }
            }
            // Otherwise the unit is loaded from a library prefix and the suffix searched in its
            // region.
            if (!found && sfx >= 0) {
                if (obj->kind == KIND_LIBRARY) load_unit_from_library(obj->name, sfx);
                found = find_in_region(ident_scope(obj), sfx);
            }
            if (!found) {
                // The stand-in of an undefined prefix was reported already.
                if (obj != dummy_entity && obj != dummy_package)
                    report_error_msg(msg_format(Msg::C0044_UNDEFINED_SUFFIX_IN_SELECTED_NAME, name_of(sfx)).c_str());
                obj = dummy_variable;
                break;
            }
            // A subprogram followed by "(" ends the loop and takes its arguments below, with the
            // last unit as prefix.
            if (found->kind == KIND_SUBPROGRAM && tok() == TK_LPAREN) {
                obj = found;
                subprogram = true;
                break;
            }
            // A non-unit result is kept as prefix plus suffix id in a selected-name object, not as
            // the found object.
            if (!is_unit_kind(found)) {
                obj = new_selected(obj, sfx, 1);
                break;
            }
            obj = found;
            if (tok() != TK_DOT) break;
        }
    }
    if (subprogram) obj = call_arguments(last_region_prefix, obj, w.s);
    // Trailing dots nest selected names, so r.a.b becomes selected(selected(r, a), b); a later
    // ".all" gives suffix 0.
    if (!ended_all) {
        while (tok() == TK_DOT) {
            expect(TK_DOT, w.s);
            int named = 1;
            int32_t sfx = suffix(w.s, &named);
            last_name_read = sfx;
            obj = new_selected(obj, named ? sfx : 0, named);
        }
    }
    return obj;
}

SymObject* selected_name(const TokenSet* follow) {
    WorkSet w(follow, {TK_DOT, TK_LPAREN});
    int32_t id = expect_identifier(w.s);
    last_name_read = id;
    SymObject* obj = id >= 0 ? lookup_name(id) : nullptr;
    if (preferred_kind == KIND_ENTITY && tok() != TK_DOT && (!obj || obj->kind != KIND_ENTITY) && id >= 0) {
        SymObject* u = find_library_unit(id);
        if (u) obj = u;
    }
    if (!obj) {
        report_error_msg(msg_format(Msg::C0044_UNDEFINED_SELECTED_NAME, name_of(id)).c_str());
        // The unresolved first identifier is reported here and replaced by dummy_entity, which
        // expanded_name knows, so its suffix is not reported a second time.
        obj = dummy_entity;
    }
    // A subprogram's arguments are read before any dots, with no region prefix.
    if (obj->kind == KIND_SUBPROGRAM) obj = call_arguments(nullptr, obj, w.s);
    return expanded_name(obj, follow);
}

SymObject* attribute_name(SymObject* prefix, const TokenSet* follow) {
    WorkSet w(follow, {TK_DOT, TK_LPAREN, TK_TICK});
    // The tick is optional here because callers may have consumed it already.
    if (tok() == TK_TICK) next_token();
    bool ends = false;
    SymObject* r = read_attribute(prefix, Msg::C0044_UNDEFINED_ATTRIBUTE_2, w.s, &ends);
    // Further parts are read when the result is still a bare attribute name or "(" follows.
    if ((r && r->kind == KIND_ATTRIBUTE_NAME) || tok() == TK_LPAREN) r = name_part(r, follow);
    return r;
}
