// Type definitions: scalar, array, record, access and file types, the range
// rules and the identifier lists of declarations.
#include <cmath>

#include "context.h"
#include "decl_internal.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"
#include "unitcommon.h"

namespace decl {


// Counts entries; a null list gives 0.
int length(const ListEntry* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

// Gives -1 when the range or its direction is missing, or when the direction is not a constant
// leaf. Otherwise it gives the leaf's integer value. Callers treat a nonzero result as right minus
// left order and zero as left minus right order.
int direction_of(const RangeRec* r) {
    if (!r || !r->direction) return -1;
    ExprNode* d = r->direction;
    if (d->op != OP_LEAF || !d->leaf || d->leaf->kind != KIND_CONSTANT) return -1;
    return pl<ValueRec>(d->leaf)->int_value;
}

// *known is false for a null range, a RANGE_EXPR range or an unknown direction, and the length is
// then 0. For integers, 64-bit arithmetic keeps the subtraction from overflowing. Examples: 0 to 7
// with a nonzero direction gives 7 - 0 + 1 = 8, and 3 to 1 gives -1, which is clamped to 0. A real
// length that is not positive, including NaN, also gives 0.
int32_t range_length(const RangeRec* r, bool* known) {
    int d = direction_of(r);
    *known = r && r->range_kind != RANGE_EXPR && d >= 0;
    if (!*known) return 0;
    if (r->range_kind == RANGE_INTEGER) {
        int64_t n = d ? int64_t(r->right_int) - r->left_int + 1 : int64_t(r->left_int) - r->right_int + 1;
        if (n < 0) return 0;
        return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    }
    double n = d ? r->right_real - r->left_real + 1.0 : r->left_real - r->right_real + 1.0;
    if (!(n > 0)) return 0;
    return double_to_int32(n).value;
}

// Walks the subtype chain to the first subtype that has its own range. An enumeration type yields
// a range built in *scratch, from 0 to the literal count minus 1; three literals give 0 to 2. That
// pointer is the caller's storage and must outlive its use. A physical type gives its own range,
// and any other kind gives null. The 10000-step cap ends a cyclic chain with null.
RangeRec* subtype_range(SymObject* t, RangeRec* scratch) {
    for (int i = 0; t && i < 10000; ++i) {
        if (t->kind == KIND_SUBTYPE) {
            auto* p = pl<SubtypePayload>(t);
            if (p->range) return p->range;
            t = p->base_type;
            continue;
        }
        if (t->kind == KIND_ENUM_TYPE) {
            *scratch = RangeRec{};
            scratch->range_kind = RANGE_INTEGER;
            scratch->right_int = length(pl<EnumTypePayload>(t)->literals) - 1;
            scratch->right_real = scratch->right_int;
            scratch->direction = ASCENDING_LEAF;
            scratch->type = t;
            return scratch;
        }
        if (t->kind == KIND_PHYSICAL_TYPE) return pl<PhysicalTypePayload>(t)->range;
        return nullptr;
    }
    return nullptr;
}

// Only the low 8 bits count. For example, code 200 maps to ID_CHAR_HIGH_BASE + 72, and code 65
// maps to ID_CHAR_LOW_BASE + 65.
int32_t char_literal_id(int32_t code) {
    code &= 0xFF;
    return code < 128 ? ID_CHAR_LOW_BASE + code : ID_CHAR_HIGH_BASE + (code - 128);
}

bool in_package_scope() {
    RegionList* region = nullptr;
    SymObject* owner = nullptr;
    current_scope_info(&region, &owner);
    return owner && owner->kind == KIND_PACKAGE;
}

// Only a warning, and only for static ranges with a known direction. For example, 5 to 1 with a
// nonzero direction has left > right and is empty.
void check_null_range(const RangeRec* r) {
    if (!r || r->range_kind == RANGE_EXPR) return;
    int d = direction_of(r);
    if (d < 0) return;
    bool empty;
    if (r->range_kind == RANGE_INTEGER)
        empty = d ? r->left_int > r->right_int : r->left_int < r->right_int;
    else
        empty = d ? r->left_real > r->right_real : r->left_real < r->right_real;
    if (empty) report_warning(Msg::C0001_DISCRETE_RANGE_IS_EMPTY);
}

} // namespace decl

using namespace decl;

namespace {

// Unions the named set into s in place.
void add_named(TokenSet* s, NamedSet which) { set_union(named_set(which), s, s); }

bool is_direction_token() { return tok() == KW_TO || tok() == KW_DOWNTO; }

// Static bound of a folded expression into a range record.
bool static_bound(ExprNode* e, double* value) {
    if (!e || e->op != OP_LEAF || !is_locally_static(e)) return false;
    *value = static_value(e);
    return true;
}

// A negated leaf does not count, so `-x'range` is not taken as a range attribute.
bool is_range_attribute_leaf(ExprNode* e) {
    if (!e || e->op != OP_LEAF || e->negate || !e->leaf || e->leaf->kind != KIND_ATTRIBUTE_NAME) return false;
    SymObject* a = pl<AttributeNamePayload>(e->leaf)->attribute;
    return a && (a->name == ID_RANGE_ATTRIBUTE || a->name == N_REVERSE_RANGE);
}

// The range after its left bound: direction, right bound and type check.
RangeRec* range_rest(ExprNode* left, SymObject* left_type, bool check_null, const TokenSet* follow) {
    left = fold_expression(left);
    RangeRec* r = new_range_rec();
    if (is_range_attribute_leaf(left) && !is_direction_token()) {
        range_attribute_range(r, left);
        return r;
    }
    int32_t kind = value_kind_of_type(left_type);
    if (kind > RANGE_REAL) kind = RANGE_EXPR;
    double lv = 0, rv = 0;
    bool lstatic = static_bound(left, &lv);
    r->left_expr = left;
    {
        // Expression starts are added so that a missing direction keyword recovers at the right
        // bound.
        WorkSet w(follow, {});
        add_named(w.s, NamedSet::ExpressionStart);
        r->direction = range_direction(w.s);
    }
    push_type_context(left_type);
    SymObject* right_type = nullptr;
    ExprNode* right = fold_expression(simple_expression(&right_type, follow));
    pop_type_context();
    bool rstatic = static_bound(right, &rv);
    r->right_expr = right;
    check_type_match(right_type, left_type, 1);
    r->type = left_type;
    if (lstatic && rstatic) {
        r->range_kind = kind;
        r->left_real = lv;
        r->right_real = rv;
        if (kind == RANGE_INTEGER) {
            r->left_int = double_to_int32(lv).value;
            r->right_int = double_to_int32(rv).value;
        }
    } else {
        r->range_kind = RANGE_EXPR;
        if (lstatic) r->left_real = lv;
        if (rstatic) r->right_real = rv;
    }
    if (check_null) check_null_range(r);
    return r;
}

// A discrete range cannot be real. After the error the range becomes the integer range 0 to 0, so
// later code still sees a discrete range, and the direction is kept.
void reset_real_range(RangeRec* r) {
    if (r->range_kind != RANGE_REAL) return;
    report_error_msg(Msg::C0069_EXPECTING_A_DISCRETE_RANGE);
    r->range_kind = RANGE_INTEGER;
    r->left_int = r->right_int = 0;
    r->left_real = r->right_real = 0.0;
}

// Range of a subtype used as a discrete range.
RangeRec* range_of_subtype(SymObject* s) {
    SymObject* d = s;
    for (int i = 0; d && d->kind == KIND_SUBTYPE && !pl<SubtypePayload>(d)->range && i < 10000; ++i) {
        SymObject* b = pl<SubtypePayload>(d)->base_type;
        if (!b) break;
        d = b;
    }
    RangeRec* r = new_range_rec();
    if (d && d->kind == KIND_ENUM_TYPE) {
        r->range_kind = RANGE_INTEGER;
        r->right_int = length(pl<EnumTypePayload>(d)->literals) - 1;
        r->right_real = r->right_int;
        r->direction = ASCENDING_LEAF;
        r->type = d;
    } else if (d && d->kind == KIND_SUBTYPE && pl<SubtypePayload>(d)->range && !pl<SubtypePayload>(d)->range->next) {
        *r = *pl<SubtypePayload>(d)->range;
    } else {
        report_error_msg(Msg::C0070_IMPROPER_SUBTYPE_SPECIFIED_FOR_A_DISCRETE);
        r->type = error_type;
        r->direction = DESCENDING_LEAF;
    }
    return r;
}

// Continues an expression whose first primary has been read.
ExprNode* continue_expression(ExprNode* first, SymObject* first_type, SymObject** type, const TokenSet* follow) {
    pending_primary = first;
    pending_primary_type = first_type;
    ExprNode* e = simple_expression(type, follow);
    pending_primary = nullptr;
    pending_primary_type = nullptr;
    return e;
}

} // namespace

// ---- Identifier lists -------------------------------------------------------

ListEntry* identifier_list(const TokenSet* follow, int32_t kind) {
    // Each identifier is declared at once as kind. Pushing to the front gives reverse source
    // order, so `a, b, c` gives c, b, a. A failed identifier (negative id) is skipped, but a
    // following comma still continues the loop.
    WorkSet w(follow, {TK_COMMA, TK_NAME});
    ListEntry* list = nullptr;
    for (;;) {
        int32_t id = expect_identifier(w.s);
        if (id >= 0) list_push_front(list, declare(id, kind));
        if (tok() != TK_COMMA) break;
        next_token();
    }
    return list;
}

ListEntry* placeholder_identifier_list(const TokenSet* follow) { return identifier_list(follow, KIND_VARIABLE); }

// Unlike identifier_list, the elements are not declared in the current scope. They are anonymous
// record-element objects that carry the name and are appended in source order.
ListEntry* element_identifier_list(const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, TK_NAME});
    ListEntry* list = nullptr;
    for (;;) {
        int32_t id = expect_identifier(w.s);
        if (id >= 0) {
            SymObject* e = new_anonymous_object(KIND_RECORD_ELEMENT);
            e->name = id;
            list_append(list, e);
        }
        if (tok() != TK_COMMA) break;
        next_token();
    }
    return list;
}

// ---- Ranges -------------------------------------------------------------------

ExprNode* range_direction(const TokenSet* follow) {
    if (tok() == KW_TO) {
        expect(KW_TO, follow);
        return ASCENDING_LEAF;
    }
    if (tok() == KW_DOWNTO) {
        expect(KW_DOWNTO, follow);
        return DESCENDING_LEAF;
    }
    syntax_error_skip(follow, 0, KW_TO);
    return nullptr;
}

RangeRec* range_constraint(const TokenSet* follow) {
    WorkSet w(follow, {});
    // Expression starts are added so that a missing `range` keyword recovers at the left bound.
    add_named(w.s, NamedSet::ExpressionStart);
    expect(KW_RANGE, w.s);
    return range_definition(follow);
}

RangeRec* range_definition(const TokenSet* follow) {
    WorkSet w(follow, {KW_TO, KW_DOWNTO});
    SymObject* type = nullptr;
    ExprNode* left = simple_expression(&type, w.s);
    // Not checked for null direction here; only explicit_range asks range_rest for that warning.
    return range_rest(left, type, false, follow);
}

RangeRec* explicit_range(ExprNode* left, SymObject* left_type, const TokenSet* follow) {
    return range_rest(left, left_type, true, follow);
}

// A leading name is taken as a possible type name and resolved by discrete_range_after_name. Any
// other range is read directly and loses a real value kind through reset_real_range.
RangeRec* discrete_range(const TokenSet* follow) {
    RangeRec* r;
    if (tok() == TK_NAME) {
        WorkSet w(follow, {KW_TO, KW_DOWNTO, KW_RANGE, TK_LPAREN});
        SymObject* n = type_name(1, w.s);
        return discrete_range_after_name(n, follow);
    }
    r = range_definition(follow);
    reset_real_range(r);
    return r;
}

// A null name becomes error_type. After a type mark, a `'(` makes a qualified expression the left
// bound; it is continued into a full expression unless `to`/`downto` follows, otherwise the
// subtype indication's range is used. lookahead(1) runs only after a tick, so lookahead_token(1)
// is filled before it is read. A subprogram not followed by `(` is read as part of a resolved
// subtype indication. A 'range attribute name gives the attribute's range. Anything else is parsed
// as a call or name and continued into the left bound.
RangeRec* discrete_range_after_name(SymObject* n, const TokenSet* follow) {
    if (!n) n = error_type;
    RangeRec* r = nullptr;
    if (is_type_object(n)) {
        n = check_type_mark(n, follow);
        push_type_context(n);
        if (tok() == TK_TICK) {
            lookahead(1);
        }
        if (tok() == TK_TICK && lookahead_token(1).code == TK_LPAREN) {
            next_token();
            SymObject* t = nullptr;
            ExprNode* q = qualified_expression(n, &t, follow);
            if (!is_direction_token()) q = continue_expression(q, t, &t, follow);
            r = range_rest(q, t, false, follow);
        } else {
            r = range_of_subtype(subtype_indication(n, follow));
        }
        pop_type_context();
    } else if (n->kind == KIND_SUBPROGRAM && tok() != TK_LPAREN) {
        push_type_context(n);
        r = range_of_subtype(resolved_subtype_indication(n, follow));
        pop_type_context();
    } else if (n->kind == KIND_ATTRIBUTE_NAME && pl<AttributeNamePayload>(n)->attribute &&
               pl<AttributeNamePayload>(n)->attribute->name == ID_RANGE_ATTRIBUTE) {
        r = new_range_rec();
        range_attribute_range(r, new_leaf(n));
    } else {
        WorkSet w(follow, {KW_TO, KW_DOWNTO});
        if (n->kind == KIND_SUBPROGRAM) {
            n = call_arguments(nullptr, n, w.s);
        } else if (n->kind != KIND_ATTRIBUTE_NAME && tok() == TK_LPAREN) {
            n = name_part(n, w.s);
        }
        SymObject* t = type_of(n);
        ExprNode* left = new_leaf(n);
        if (!is_direction_token()) left = continue_expression(left, t, &t, w.s);
        r = range_rest(left, t, false, follow);
    }
    // Each path here ends in reset_real_range and check_null_range.
    reset_real_range(r);
    check_null_range(r);
    return r;
}

// Each index gets a fresh anonymous subtype. Its base is the matching entry of index_list, or
// std_integer when the list is shorter or the entry is null. The discrete range is read with that
// base as context, then given that base as its type. The result list keeps source order.
ListEntry* index_constraint(ListEntry* index_list, const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, TK_RPAREN});
    expect(TK_LPAREN, w.s);
    ListEntry* result = nullptr;
    ListEntry* index = index_list;
    for (;;) {
        SymObject* sub = new_object();
        sub->name = ID_ANONYMOUS;
        sub->kind = KIND_SUBTYPE;
        alloc_payload(sub);
        SymObject* index_type = index && index->object ? index->object : std_integer;
        push_type_context(index_type);
        RangeRec* r = discrete_range(w.s);
        pop_type_context();
        pl<SubtypePayload>(sub)->base_type = index_type;
        pl<SubtypePayload>(sub)->range = r;
        r->type = index_type;
        list_append(result, sub);
        if (index) index = index->next;
        if (tok() != TK_COMMA) break;
        next_token();
    }
    expect(TK_RPAREN, follow);
    return result;
}

// ---- Type definitions ------------------------------------------------------

void type_definition(SymObject* type, const TokenSet* follow) {
    // A token that starts no type definition leaves type unchanged.
    switch (tok()) {
        case TK_LPAREN:
        case KW_RANGE: scalar_type_definition(type, follow); break;
        case KW_ARRAY:
        case KW_RECORD: composite_type_definition(type, follow); break;
        case KW_ACCESS: access_type_definition(type, follow); break;
        case KW_FILE: file_type_definition(type, follow); break;
        default: break;
    }
}

// The type object is rewritten in place. A `(` gives an enumeration, and a range followed by
// `units` gives a physical type. Otherwise the range type picks the base: integer-compatible
// ranges get std_integer and all others std_real.
void scalar_type_definition(SymObject* type, const TokenSet* follow) {
    if (tok() == TK_LPAREN) {
        enumeration_type_definition(type, follow);
        return;
    }
    RangeRec* r;
    {
        WorkSet w(follow, {KW_UNITS});
        r = range_constraint(w.s);
    }
    if (tok() == KW_UNITS) {
        physical_type_definition(type, r, follow);
        return;
    }
    type->kind = KIND_SUBTYPE;
    alloc_payload(type);
    auto* p = pl<SubtypePayload>(type);
    p->base_type = is_type_compatible(r->type, std_integer) ? std_integer : std_real;
    p->range = r;
}

// Positions count from 0 in source order, and the literal list is pushed to the front, so it holds
// them in reverse. For example, `(a, 'b', c)` gives positions 0, 1, 2, a list c, 'b', a, and no
// character flag, because names clear it. A bad token is still declared, with id 0, so positions
// stay consecutive.
void enumeration_type_definition(SymObject* type, const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, TK_RPAREN, TK_NAME, TK_CHAR});
    type->kind = KIND_ENUM_TYPE;
    alloc_payload(type);
    auto* p = pl<EnumTypePayload>(type);
    expect(TK_LPAREN, w.s);
    bool characters = true;
    int32_t position = 0;
    for (;;) {
        int32_t id = 0;
        if (tok() == TK_NAME) {
            id = current_token().value;
            characters = false;
            next_token();
        } else if (tok() == TK_CHAR) {
            id = char_literal_id(current_token().value);
            // A literal whose id exceeds ID_CHAR_LOW_BASE + 127 also clears the flag.
            if (id > ID_CHAR_LOW_BASE + 127) characters = false;
            next_token();
        } else {
            characters = false;
            syntax_error_skip(w.s, 1, tok());
        }
        SymObject* lit = declare_unchecked(id, KIND_ENUM_LITERAL);
        auto* v = pl<ValueRec>(lit);
        v->value_kind = VALUE_INTEGER;
        v->int_value = position;
        v->real_value = position;
        v->type = type;
        list_push_front(p->literals, lit);
        ++position;
        if (tok() != TK_COMMA) break;
        next_token();
    }
    if (characters) type->flags |= FLAG_CHARACTER_TYPE;
    expect(TK_RPAREN, follow);
}

namespace {

// Number and unit of a physical literal; the unit is null when none is named.
SymObject* physical_literal(double* number, const TokenSet* follow) {
    *number = 1.0;
    if (tok() == TK_INTEGER) {
        *number = check_integer_literal();
        next_token();
    } else if (tok() == TK_REAL) {
        *number = current_token().real;
        next_token();
    }
    SymObject* u = name(follow);
    if (!u || (u->kind != KIND_SECONDARY_UNIT && u->kind != KIND_PRIMARY_UNIT)) {
        report_undefined("unit");
        return nullptr;
    }
    return u;
}

// The value is kept in primary units. With ns as the primary unit, `us = 1000 ns;` stores 1000.
// `ms = 1000 us;` then stores 1000 × 1000 = 1000000, and the named unit is replaced by the primary
// unit before comparing it with this type's own. An undefined unit skips that comparison and
// stores the bare number. A bad identifier is still declared, as anonymous.
SymObject* secondary_unit_declaration(SymObject* type, const TokenSet* follow) {
    WorkSet w(follow, {TK_EQ, TK_INTEGER, TK_REAL, TK_NAME, TK_SEMICOLON});
    int32_t id = expect_identifier(w.s);
    SymObject* unit = declare(id >= 0 ? id : ID_ANONYMOUS, KIND_SECONDARY_UNIT);
    expect(TK_EQ, w.s);
    double number = 1.0;
    SymObject* named;
    {
        WorkSet l(follow, {TK_SEMICOLON});
        named = physical_literal(&number, l.s);
    }
    int32_t n = double_to_int32(number).value;
    if (named) {
        if (named->kind == KIND_SECONDARY_UNIT) {
            n = double_to_int32(double(n) * pl<UnitPayload>(named)->value).value;
            SymObject* t = pl<UnitPayload>(named)->physical_type;
            named = t && t->kind == KIND_PHYSICAL_TYPE ? pl<PhysicalTypePayload>(t)->primary_unit : nullptr;
        }
        if (named != pl<PhysicalTypePayload>(type)->primary_unit)
            report_error_msg(Msg::C0066_PHYSICAL_LITERAL_DOES_NOT_BELONG_TO);
    }
    pl<UnitPayload>(unit)->value = n;
    pl<UnitPayload>(unit)->physical_type = type;
    expect(TK_SEMICOLON, follow);
    return unit;
}

} // namespace

// The range read before `units` is kept as the type's range. The primary unit is declared first so
// that secondary units can name it. Secondary units are declared while names follow and are stored
// in reverse order.
void physical_type_definition(SymObject* type, RangeRec* range, const TokenSet* follow) {
    WorkSet w(follow, {KW_END, TK_NAME, TK_SEMICOLON});
    type->kind = KIND_PHYSICAL_TYPE;
    alloc_payload(type);
    auto* p = pl<PhysicalTypePayload>(type);
    p->range = range;
    expect(KW_UNITS, w.s);
    int32_t id = expect_identifier(w.s);
    SymObject* base = declare(id >= 0 ? id : ID_ANONYMOUS, KIND_PRIMARY_UNIT);
    pl<UnitPayload>(base)->physical_type = type;
    p->primary_unit = base;
    expect(TK_SEMICOLON, w.s);
    while (tok() == TK_NAME) list_push_front(p->secondary_units, secondary_unit_declaration(type, w.s));
    WorkSet e(follow, {KW_UNITS});
    expect(KW_END, e.s);
    expect(KW_UNITS, actx().vhdl93 ? e.s : follow);
    // VHDL'93 may repeat the type's name; any other name is left to the
    // caller's `;` check.
    if (actx().vhdl93 && tok() == TK_NAME && current_token().value == type->name) next_token();
}

void composite_type_definition(SymObject* type, const TokenSet* follow) {
    if (tok() == KW_ARRAY)
        array_type_definition(type, follow);
    else if (tok() == KW_RECORD)
        record_type_definition(type, follow);
    else
        syntax_error_skip(follow, 1, tok());
}

// The kind stays KIND_UNDEFINED until the first index decides it. `T range <>` makes an
// unconstrained index, whose entry is T itself. `T range a to b` and the other named forms become
// anonymous subtypes. A name that is not a type starts a discrete range. The first index chooses
// array type or array subtype, and mixing the two forms is reported once. The loop runs at least
// once, so the payload exists before its fields are set below.
void array_type_definition(SymObject* type, const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, TK_RPAREN, KW_OF});
    expect(KW_ARRAY, w.s);
    expect(TK_LPAREN, w.s);
    type->kind = KIND_UNDEFINED;
    ListEntry* indexes = nullptr;
    int count = 0;
    bool first_unconstrained = false, mixed_reported = false;
    for (;;) {
        bool unconstrained = false;
        SymObject* entry = nullptr;
        SymObject* named = tok() == TK_NAME ? lookup_name(current_token().value) : nullptr;
        if (!is_type_object(named)) {
            entry = declare(ID_ANONYMOUS, KIND_SUBTYPE);
            RangeRec* r = discrete_range(w.s);
            pl<SubtypePayload>(entry)->range = r;
            pl<SubtypePayload>(entry)->base_type = r->type;
        } else {
            WorkSet n(w.s, {KW_RANGE});
            SymObject* t = type_name(1, n.s);
            if (tok() == KW_RANGE) {
                lookahead(1);
                t = check_type_mark(t, w.s);
                // The `<>` is seen through lookahead before `range` is consumed, so the non-box
                // path can still read the range after consuming `range`.
                if (lookahead_token(1).code == TK_BOX) {
                    next_token();
                    next_token();
                    unconstrained = true;
                    entry = t;
                } else {
                    next_token();
                    push_type_context(t);
                    RangeRec* r = range_definition(w.s);
                    pop_type_context();
                    entry = declare(ID_ANONYMOUS, KIND_SUBTYPE);
                    pl<SubtypePayload>(entry)->base_type = t;
                    pl<SubtypePayload>(entry)->range = r;
                }
            } else {
                RangeRec* r = discrete_range_after_name(t, w.s);
                entry = declare(ID_ANONYMOUS, KIND_SUBTYPE);
                pl<SubtypePayload>(entry)->range = r;
                pl<SubtypePayload>(entry)->base_type = r->type;
            }
        }
        if (count == 0) {
            first_unconstrained = unconstrained;
            type->kind = unconstrained ? KIND_ARRAY_TYPE : KIND_ARRAY_SUBTYPE;
            alloc_payload(type);
        } else if (unconstrained != first_unconstrained && !mixed_reported) {
            report_error_msg(Msg::C0067_AMBIGUOUS_ARRAY_DEFINITION_CONSTRAINED_OR_UNCONSTRAINED);
            mixed_reported = true;
        }
        list_push_front(indexes, entry);
        ++count;
        if (tok() != TK_COMMA) break;
        next_token();
    }
    {
        WorkSet c(follow, {KW_OF});
        add_named(c.s, NamedSet::NameStart);
        expect(TK_RPAREN, c.s);
        expect(KW_OF, c.s);
    }
    SymObject* element = full_subtype_indication(follow);
    auto* p = pl<ArrayPayload>(type);
    p->dimensions = count;
    p->element_type = element;
    // Indexes were pushed to the front and are reversed back into source order.
    p->index_subtypes = reverse_list_entries(indexes);
    SymObject* e = strip_subtypes(element);
    // An element whose base is an unconstrained array type is rejected.
    if (e && e->kind == KIND_ARRAY_TYPE) report_error_msg(Msg::C0236_ARRAY_ELEMENTS_OF_AN_ARRAY_TYPE);
}

// Each group of identifiers shares one subtype and is appended after the earlier elements, so
// declaration order is kept. An unconstrained array element type is rejected. In VHDL'93 an
// optional closing name must equal the type's name.
void record_type_definition(SymObject* type, const TokenSet* follow) {
    WorkSet w(follow, {KW_END, TK_NAME, TK_SEMICOLON});
    type->kind = KIND_RECORD_TYPE;
    alloc_payload(type);
    auto* p = pl<RecordTypePayload>(type);
    expect(KW_RECORD, w.s);
    while (tok() == TK_NAME) {
        WorkSet d(w.s, {TK_COLON});
        ListEntry* elements = element_identifier_list(d.s);
        expect(TK_COLON, d.s);
        SymObject* st = full_subtype_indication(w.s);
        for (ListEntry* e = elements; e; e = e->next) pl<RecordElementPayload>(e->object)->type = st;
        SymObject* base = strip_subtypes(st);
        if (base && base->kind == KIND_ARRAY_TYPE)
            report_error_msg(Msg::C0235_RECORD_ELEMENTS_OF_AN_ARRAY_TYPE);
        ListEntry** tail = &p->elements;
        while (*tail) tail = &(*tail)->next;
        *tail = elements;
        expect(TK_SEMICOLON, w.s);
    }
    WorkSet e(follow, {KW_RECORD, TK_NAME});
    expect(KW_END, e.s);
    expect(KW_RECORD, actx().vhdl93 ? e.s : follow);
    if (actx().vhdl93 && tok() == TK_NAME) {
        if (current_token().value != type->name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_4);
        next_token();
    }
}

void access_type_definition(SymObject* type, const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::NameStart);
    type->kind = KIND_ACCESS_TYPE;
    alloc_payload(type);
    expect(KW_ACCESS, w.s);
    pl<AccessTypePayload>(type)->designated_type = full_subtype_indication(follow);
}

// The element type is a type mark, not a full subtype indication as for access types.
void file_type_definition(SymObject* type, const TokenSet* follow) {
    WorkSet w(follow, {KW_OF});
    add_named(w.s, NamedSet::NameStart);
    type->kind = KIND_FILE_TYPE;
    alloc_payload(type);
    expect(KW_FILE, w.s);
    expect(KW_OF, w.s);
    pl<FileTypePayload>(type)->element_type = type_mark(follow);
}
