// Type and subtype declarations, subtype indications, type marks and the
// declarations of constants, signals, variables, files and attributes.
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

using namespace decl;

namespace {

// Bounds the recursion of unconstrained_at and resolved_at; nesting deeper than this counts as
// false.
constexpr int kMaxDepth = 64;

// Merges the predefined token set `which` into s.
void add_named(TokenSet* s, NamedSet which) { set_union(named_set(which), s, s); }

// An array type counts as unconstrained; an array subtype only through its element type; a record
// when any element type is unconstrained. A record with a field of an array type therefore gives
// true.
bool unconstrained_at(SymObject* t, int depth) {
    if (!t || depth > kMaxDepth) return false;
    switch (t->kind) {
        case KIND_ARRAY_TYPE: return true;
        case KIND_ARRAY_SUBTYPE: return unconstrained_at(pl<ArrayPayload>(t)->element_type, depth + 1);
        case KIND_RECORD_TYPE:
            for (ListEntry* e = pl<RecordTypePayload>(t)->elements; e; e = e->next)
                if (unconstrained_at(type_of(e->object), depth + 1)) return true;
            return false;
        default: return false;
    }
}

// Any subtype in the base chain with a resolution function gives true; a one-dimensional array is
// resolved when its element type is, and a multi-dimensional one never is.
bool resolved_at(SymObject* t, int depth) {
    if (depth > kMaxDepth) return false;
    for (int i = 0; t && t->kind == KIND_SUBTYPE && i < 10000; ++i) {
        auto* p = pl<SubtypePayload>(t);
        if (p->resolution_function) return true;
        if (!p->base_type) break;
        t = p->base_type;
    }
    if (t && (t->kind == KIND_ARRAY_SUBTYPE || t->kind == KIND_ARRAY_TYPE) && pl<ArrayPayload>(t)->dimensions == 1)
        return resolved_at(pl<ArrayPayload>(t)->element_type, depth + 1);
    return false;
}

// Index range of an entry of an index-subtype list.
RangeRec* index_range(ListEntry* e, RangeRec* scratch) { return e ? subtype_range(e->object, scratch) : nullptr; }

// A null object has kind -1 and gives false.
bool is_object_kind(const SymObject* o) {
    switch (o ? o->kind : -1) {
        case KIND_SIGNAL: case KIND_VARIABLE: case KIND_GENERIC_VALUE: case KIND_CONSTANT: case KIND_FILE: return true;
        default: return false;
    }
}

// Same attribute list as attribute_without_parameter in names.cpp, used by type_name.
bool is_attribute_without_parameter(int32_t id) {
    switch (id) {
        case N_BASE: case N_TRANSACTION: case N_EVENT: case N_ACTIVE: case N_LAST_EVENT: case N_LAST_ACTIVE:
        case N_LAST_VALUE: case N_BEHAVIOR: case N_STRUCTURE: return true;
        default: return false;
    }
}

// Anonymous array subtype of an index constraint on `mark`.
SymObject* index_subtype(SymObject* mark, bool check_null, const TokenSet* follow) {
    SymObject* base = strip_subtypes(mark);
    ListEntry* indexes = nullptr;
    SymObject* element = nullptr;
    if (base && (base->kind == KIND_ARRAY_TYPE || base->kind == KIND_ARRAY_SUBTYPE)) {
        indexes = pl<ArrayPayload>(base)->index_subtypes;
        element = pl<ArrayPayload>(base)->element_type;
    } else if (mark != error_type) {
        report_error_msg(Msg::C0072_TYPEMARK_OF_INDEX_CONSTRAINT_MUST_BE);
    }
    ListEntry* subs = index_constraint(indexes, follow);
    SymObject* a = declare(ID_ANONYMOUS, KIND_ARRAY_SUBTYPE);
    a->flags |= FLAG_BASE_ARRAY;
    auto* p = pl<ArrayPayload>(a);
    p->index_subtypes = subs;
    p->element_type = element;
    p->base_array = base;
    // dimensions counts the constraint entries actually parsed, not the base's.
    p->dimensions = length(subs);
    // With check_null, a constraint that has any index with a known length of zero draws a
    // warning.
    if (check_null && !index_constraint_not_null(a)) report_warning(Msg::C0006_INDEX_CONSTRAINT_IS_A_NULL_RANGE);
    return a;
}

// Subtype indication after an optional resolution function name.
SymObject* subtype_indication_rest(int32_t resolution, const TokenSet* follow) {
    SymObject* anon = resolution >= 0 ? new_anonymous_object(KIND_SUBTYPE) : nullptr;
    SymObject* mark;
    {
        WorkSet w(follow, {});
        // Constraint starters are added so the type mark's recovery stops in front of a
        // constraint.
        add_named(w.s, NamedSet::ConstraintStart);
        mark = type_mark(w.s);
    }
    push_type_context(mark);
    if (anon) {
        SymObject* f = find_resolution_function(resolution, mark);
        if (f)
            pl<SubtypePayload>(anon)->resolution_function = f;
        else
            report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_RESOLUTION_FUNCTION, name_of(resolution)).c_str());
        // A resolution function on a file or access type is reported.
        if (mark->kind == KIND_FILE_TYPE || mark->kind == KIND_ACCESS_TYPE)
            report_error_msg(Msg::C0071_A_FILE_OR_ACCESS_SUBTYPE_INDICATION);
    }
    SymObject* array = nullptr;
    if (tok() == KW_RANGE) {
        SymObject* b = mark;
        // Resolved subtypes are stripped before testing, so a range constraint on a resolved array
        // subtype is still reported.
        for (int i = 0; b && b->kind == KIND_SUBTYPE && pl<SubtypePayload>(b)->resolution_function && i < 10000; ++i)
            b = pl<SubtypePayload>(b)->base_type;
        if (b && (b->kind == KIND_ARRAY_TYPE || b->kind == KIND_ARRAY_SUBTYPE))
            report_error_msg(Msg::C0148_TYPEMARK_OF_RANGE_CONSTRAINT_MUST_BE);
        if (!anon) anon = new_anonymous_object(KIND_SUBTYPE);
        pl<SubtypePayload>(anon)->range = range_constraint(follow);
    } else if (tok() == TK_LPAREN) {
        // A resolution function together with an index constraint is treated as a fatal internal
        // error.
        if (resolution >= 0) fatal_error(Msg::C0034_INTERNAL_ERROR_SUBTYPE_INDICATION_1);
        array = index_subtype(mark, true, follow);
    }
    SymObject* result = array ? array : mark;
    if (anon) {
        pl<SubtypePayload>(anon)->base_type = result;
        result = anon;
    }
    pop_type_context();
    return result;
}

// The initial value of a signal or variable: `:=` expression, checked
// against the subtype.
ExprNode* initial_value(SymObject* subtype, const TokenSet* follow) {
    // Without ":=" it returns null and pushes no context; otherwise the expression is checked for
    // type and for matching array lengths.
    if (tok() != TK_ASSIGN) return nullptr;
    push_type_context(subtype);
    expect(TK_ASSIGN, follow);
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, follow);
    check_type_match(t, subtype, 1);
    if (!array_lengths_match(subtype, t)) report_error_msg(Msg::C0167_ARRAY_LENGTH_MISMATCH_IN_DEFAULT_EXPRESSION);
    pop_type_context();
    return e;
}

} // namespace

SymObject* decl::resolved_subtype_indication(SymObject* function, const TokenSet* follow) {
    // The function's name, or ID_ANONYMOUS when there is none, is passed on as the resolution id.
    return subtype_indication_rest(function ? function->name : ID_ANONYMOUS, follow);
}

// ---- Predicates on types ------------------------------------------------------

bool is_unconstrained(SymObject* type) { return unconstrained_at(type, 0); }

bool is_resolved_subtype(SymObject* type) { return resolved_at(type, 0); }

// Types that are not array subtypes after stripping always match; dimensions whose ranges are
// expressions or whose lengths are unknown are skipped, and differing known lengths or dimension
// counts give false. Lengths 8 and 3 give false; 8 and 8 match whatever the directions.
bool array_lengths_match(SymObject* a, SymObject* b) {
    a = strip_subtypes(a);
    b = strip_subtypes(b);
    if (!a || !b || a->kind != KIND_ARRAY_SUBTYPE || b->kind != KIND_ARRAY_SUBTYPE) return true;
    ListEntry* x = pl<ArrayPayload>(a)->index_subtypes;
    ListEntry* y = pl<ArrayPayload>(b)->index_subtypes;
    for (; x && y; x = x->next, y = y->next) {
        RangeRec sx{}, sy{};
        RangeRec* rx = index_range(x, &sx);
        RangeRec* ry = index_range(y, &sy);
        if (!rx || !ry || rx->range_kind == RANGE_EXPR || ry->range_kind == RANGE_EXPR) continue;
        bool kx, ky;
        int32_t lx = range_length(rx, &kx), ly = range_length(ry, &ky);
        if (kx && ky && lx != ly) return false;
    }
    return !x && !y;
}

// Anything that is not an array counts as not null; false only when some index has a known length
// of zero.
bool index_constraint_not_null(SymObject* array_subtype) {
    if (!array_subtype || !is_array_kind(array_subtype)) return true;
    for (ListEntry* e = pl<ArrayPayload>(array_subtype)->index_subtypes; e; e = e->next) {
        RangeRec s{};
        RangeRec* r = index_range(e, &s);
        if (!r || r->range_kind == RANGE_EXPR) continue;
        bool known;
        if (range_length(r, &known) == 0 && known) return false;
    }
    return true;
}

// ---- Type marks and subtype indications -------------------------------------

SymObject* type_name(int mode, const TokenSet* follow) {
    WorkSet w(follow, {TK_DOT, TK_LPAREN, TK_TICK});
    SymObject* obj = nullptr;
    if (tok() == TK_NAME) {
        int32_t id = current_token().value;
        last_name_read = id;
        next_token();
        if (mode) {
            obj = lookup_identifier(id);
        } else {
            obj = lookup_name(id);
            if (!obj) obj = declare(id, KIND_UNDEFINED);
        }
    } else {
        expect(TK_NAME, w.s);
    }
    while (tok() == TK_DOT || tok() == TK_TICK) {
        if (tok() == TK_DOT) {
            obj = expanded_name(obj, w.s);
            continue;
        }
        // Looks one token past the tick so a qualified expression's "(" is left, with the tick,
        // for the caller.
        lookahead(1);
        if (lookahead_token(1).code == TK_LPAREN) break;
        expect(TK_TICK, w.s);
        SymObject* an = new_anonymous_object(KIND_ATTRIBUTE_NAME);
        auto* ap = pl<AttributeNamePayload>(an);
        ap->prefix = obj;
        int32_t id = tok() == TK_NAME ? current_token().value : -1;
        expect(TK_NAME, w.s);
        SymObject* attr = id >= 0 ? lookup_kind(id, KIND_ATTRIBUTE) : nullptr;
        if (!attr) {
            // An undefined attribute gets a placeholder sharing placeholder_attribute's payload,
            // as in read_attribute.
            attr = declare(id >= 0 ? id : ID_ANONYMOUS, KIND_UNDEFINED);
            attr->payload = placeholder_attribute->payload;
            report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_ATTRIBUTE, name_of(id)).c_str());
        }
        ap->attribute = attr;
        SymObject* parameter_type = nullptr;
        bool predefined = attr->kind == KIND_ATTRIBUTE && (attr->flags & FLAG_PREDEFINED_ATTR);
        if (predefined && !is_attribute_without_parameter(id) && tok() == TK_LPAREN) {
            WorkSet p(w.s, {TK_RPAREN});
            push_type_context(type_of(obj));
            expect(TK_LPAREN, p.s);
            ap->parameter = expression(&parameter_type, p.s);
            expect(TK_RPAREN, w.s);
            pop_type_context();
        }
        if (predefined) {
            obj = check_attribute(an, parameter_type);
            // A resolved attribute followed by "(" ends the name here.
            if (obj && obj->kind != KIND_ATTRIBUTE && tok() == TK_LPAREN) break;
        } else {
            obj = an;
        }
    }
    if (!obj) return error_type;
    if (obj->kind == KIND_ALIAS) {
        SymObject* aliased = pl<AliasPayload>(obj)->aliased_name;
        // An alias of a data object is kept; an alias of anything else is replaced by the object
        // it denotes.
        if (aliased && !is_object_kind(denoted_object(aliased))) obj = denoted_object(aliased);
    }
    return obj;
}

SymObject* check_type_mark(SymObject* object, const TokenSet* follow) {
    (void)follow;
    // A selected name is resolved to its denoted object before the type test.
    if (object && object->kind == KIND_SELECTED_NAME) object = denoted_object(object);
    // The placeholder of an undefined name was reported when it was made.
    if (object && object->kind == KIND_UNDEFINED) return error_type;
    if (!is_type_object(object)) {
        report_error_msg(Msg::C0073_EXPECTING_A_TYPE_OR_SUBTYPE);
        return error_type;
    }
    return object;
}

SymObject* type_mark(const TokenSet* follow) { return check_type_mark(type_name(1, follow), follow); }

// Unlike subtype_indication_rest, this takes an already read mark, pushes no type context and
// never warns about a null index constraint.
SymObject* subtype_indication(SymObject* mark, const TokenSet* follow) {
    if (tok() == KW_RANGE) {
        SymObject* b = mark;
        for (int i = 0; b && b->kind == KIND_SUBTYPE && pl<SubtypePayload>(b)->resolution_function && i < 10000; ++i)
            b = pl<SubtypePayload>(b)->base_type;
        if (b && (b->kind == KIND_ARRAY_TYPE || b->kind == KIND_ARRAY_SUBTYPE))
            report_error_msg(Msg::C0148_TYPEMARK_OF_RANGE_CONSTRAINT_MUST_BE);
        SymObject* s = new_anonymous_object(KIND_SUBTYPE);
        pl<SubtypePayload>(s)->base_type = mark;
        pl<SubtypePayload>(s)->range = range_constraint(follow);
        return s;
    }
    if (tok() == TK_LPAREN) return index_subtype(mark, false, follow);
    return mark;
}

SymObject* full_subtype_indication(const TokenSet* follow) {
    int32_t resolution = -1;
    // A leading name that looks up to a subprogram is taken as the resolution function, so in "F
    // T" F resolves and T is the mark.
    if (tok() == TK_NAME) {
        SymObject* f = lookup_name(current_token().value);
        if (f && f->kind == KIND_SUBPROGRAM) {
            resolution = current_token().value;
            next_token();
        }
    }
    return subtype_indication_rest(resolution, follow);
}

// ---- Type and subtype declarations ------------------------------------------

void type_declaration(const TokenSet* follow) {
    if (tok() == KW_TYPE) type_declaration_body(follow);
}

// "type T;" declares an incomplete type; a later full declaration reuses that object when lookup
// finds it, and otherwise fills a new undefined placeholder. A failed identifier is declared as
// ID_ANONYMOUS.
void type_declaration_body(const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, TK_SEMICOLON});
    add_named(w.s, NamedSet::TypeDefinitionStart);
    expect(KW_TYPE, w.s);
    int32_t id = expect_identifier(w.s);
    if (id < 0) id = ID_ANONYMOUS;
    if (tok() == KW_IS) {
        SymObject* t = lookup_name(id);
        if (!t || t->kind != KIND_INCOMPLETE_TYPE) t = declare(id, KIND_UNDEFINED);
        expect(KW_IS, w.s);
        WorkSet d(follow, {TK_SEMICOLON});
        type_definition(t, d.s);
    } else {
        declare(id, KIND_INCOMPLETE_TYPE);
    }
    expect(TK_SEMICOLON, follow);
}

void subtype_declaration(const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, TK_SEMICOLON});
    add_named(w.s, NamedSet::NameStart);
    expect(KW_SUBTYPE, w.s);
    int32_t id = expect_identifier(w.s);
    SymObject* s = declare(id >= 0 ? id : ID_ANONYMOUS, KIND_SUBTYPE);
    s->flags |= FLAG_SUBTYPE_DECL;
    expect(KW_IS, w.s);
    SymObject* r;
    {
        WorkSet d(follow, {TK_SEMICOLON});
        r = full_subtype_indication(d.s);
    }
    // The declared subtype takes an array result's kind and shares its payload, shares a plain
    // subtype's payload, and otherwise gets the result as its base type.
    switch (r->kind) {
        case KIND_ARRAY_SUBTYPE:
        case KIND_ARRAY_TYPE:
            s->kind = r->kind;
            s->payload = r->payload;
            break;
        case KIND_SUBTYPE: s->payload = r->payload; break;
        default: pl<SubtypePayload>(s)->base_type = r; break;
    }
    expect(TK_SEMICOLON, follow);
}

// ---- Object declarations -----------------------------------------------------

ListEntry* constant_identifier_list(const TokenSet* follow) {
    // A constant already in the innermost scope is reused so a deferred constant can be completed;
    // if it already has an expression, the duplicate is reported.
    WorkSet w(follow, {TK_COMMA, TK_NAME});
    ListEntry* list = nullptr;
    for (;;) {
        int32_t id = expect_identifier(w.s);
        if (id >= 0) {
            SymObject* found = nullptr;
            if (scope_stack)
                for (RegionEntry* e = scope_stack->buckets[scope_bucket(id)]; e && !found; e = e->bucket_next)
                    if (e->object && e->object->name == id) found = e->object;
            SymObject* c;
            if (found && found->kind == KIND_CONSTANT) {
                c = found;
                if (pl<ValueRec>(c)->expr) report_error_msg(Msg::C0059_DUPLICATE_CONSTANT_DECLARATION);
            } else {
                c = declare(id, KIND_CONSTANT);
            }
            list_push_front(list, c);
        }
        if (tok() != TK_COMMA) break;
        next_token();
    }
    return list;
}

void constant_declaration(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, TK_ASSIGN, TK_SEMICOLON});
    expect(KW_CONSTANT, w.s);
    ListEntry* list = constant_identifier_list(w.s);
    expect(TK_COLON, w.s);
    SymObject* st = full_subtype_indication(w.s);
    ExprNode* e = nullptr;
    SymObject* et = nullptr;
    if (tok() == TK_ASSIGN) {
        WorkSet x(follow, {TK_SEMICOLON});
        push_type_context(st);
        expect(TK_ASSIGN, x.s);
        e = expression(&et, x.s);
        check_type_match(et, st, 1);
        pop_type_context();
    } else if (!in_package_scope()) {
        report_error_msg(Msg::C0202_MISSING_EXPRESSION_IN_CONSTANT_DECLARATION);
    }
    expect(TK_SEMICOLON, follow);
    // Every constant in the list gets the same result: no value sets only the type; a static leaf
    // makes a static constant; any other value turns the object into a variable-kind object with
    // FLAG_NONSTATIC_CONST.
    const bool unconstrained = is_unconstrained(st);
    const bool is_static = e && e->op == OP_LEAF && is_locally_static(e);
    bool reported = false;
    for (ListEntry* n = list; n; n = n->next) {
        SymObject* c = n->object;
        if (!c) continue;
        if (!e) {
            if (c->kind == KIND_CONSTANT) pl<ValueRec>(c)->type = st;
        } else if (is_static) {
            c->kind = KIND_CONSTANT;
            ValueRec* v = static_constant(e);
            if (!v) v = new_value_rec();
            c->payload = v;
            // With an unconstrained subtype the value's own array subtype is kept and linked back
            // to st, so a 4-element string value on an unconstrained array type gives a 4-element
            // subtype.
            if (unconstrained) {
                c->flags |= FLAG_NONSTATIC_CONST;
                if (v->type && v->type->kind == KIND_ARRAY_SUBTYPE) {
                    pl<ArrayPayload>(v->type)->base_array = st;
                    v->type->flags |= FLAG_BASE_ARRAY;
                }
            } else {
                v->type = st;
            }
            v->expr = e;
        } else {
            // A non-static constant is stored as a variable with its initial value, typed by the
            // expression when that is constrained, otherwise by st, reported at most once per
            // declaration.
            c->kind = KIND_VARIABLE;
            alloc_payload(c);
            auto* p = pl<VariablePayload>(c);
            if (!is_unconstrained(et)) {
                p->type = et;
                if (unconstrained && et && et->kind == KIND_ARRAY_SUBTYPE) {
                    pl<ArrayPayload>(et)->base_array = st;
                    et->flags |= FLAG_BASE_ARRAY;
                }
            } else {
                p->type = st;
                if (unconstrained && !reported) {
                    report_error_msg(Msg::C0074_CONSTANTS_MUST_BE_OF_A_STATICALLY);
                    reported = true;
                }
            }
            p->initial_value = e;
            c->flags |= FLAG_NONSTATIC_CONST;
        }
    }
}

// Returns 1 for bus, 2 for register and 0 when neither keyword follows.
int signal_kind(const TokenSet* follow) {
    if (tok() == KW_BUS) {
        expect(KW_BUS, follow);
        return 1;
    }
    if (tok() == KW_REGISTER) {
        expect(KW_REGISTER, follow);
        return 2;
    }
    return 0;
}

void signal_declaration(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, TK_ASSIGN, TK_SEMICOLON, KW_BUS, KW_REGISTER});
    expect(KW_SIGNAL, w.s);
    ListEntry* list = identifier_list(w.s, KIND_SIGNAL);
    expect(TK_COLON, w.s);
    SymObject* st = full_subtype_indication(w.s);
    if (is_unconstrained(st)) report_error_msg(Msg::C0076_SIGNALS_OF_AN_ARRAY_TYPE_MUST);
    int kind;
    if (tok() == KW_BUS || tok() == KW_REGISTER) {
        kind = signal_kind(w.s);
        if (!is_resolved_subtype(st)) report_error_msg(Msg::C0077_BUS_OR_REGISTER_KIND_SIGNALS_MUST);
    } else {
        // Without a kind keyword, a resolved subtype is given kind 1, the same value as bus.
        kind = is_resolved_subtype(st) ? 1 : 0;
    }
    ExprNode* e;
    {
        WorkSet x(follow, {TK_SEMICOLON});
        e = initial_value(st, x.s);
    }
    expect(TK_SEMICOLON, follow);
    const bool package = in_package_scope();
    for (ListEntry* n = list; n; n = n->next) {
        SymObject* s = n->object;
        pl<SignalPayload>(s)->type = st;
        pl<SignalPayload>(s)->initial_value = e;
        // The kind is stored from bit 4 after the old kind bits are cleared; register gives 2 <<
        // 4, that is 0x20.
        s->flags = (s->flags & ~uint32_t(FLAG_SIGNAL_KIND_MASK)) | (uint32_t(kind) << 4);
        if (package) s->flags |= FLAG_PACKAGE_SIGNAL;
    }
}

void variable_declaration(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, TK_ASSIGN, TK_SEMICOLON});
    // In VHDL-93 "shared" is consumed and leaves no mark on the variables.
    if (actx().vhdl93 && tok() == KW_SHARED) next_token();
    expect(KW_VARIABLE, w.s);
    ListEntry* list = identifier_list(w.s, KIND_VARIABLE);
    expect(TK_COLON, w.s);
    SymObject* st = full_subtype_indication(w.s);
    // An unconstrained subtype is reported, but the variables are still declared with it.
    if (is_unconstrained(st)) report_error_msg(Msg::C0076_VARIABLES_OF_AN_ARRAY_TYPE_MUST);
    ExprNode* e;
    {
        WorkSet x(follow, {TK_SEMICOLON});
        e = initial_value(st, x.s);
    }
    for (ListEntry* n = list; n; n = n->next) {
        pl<VariablePayload>(n->object)->type = st;
        pl<VariablePayload>(n->object)->initial_value = e;
    }
    expect(TK_SEMICOLON, follow);
}

// The logical name must be compatible with std_string and must be a single leaf.
ExprNode* file_logical_name(const TokenSet* follow) {
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, follow);
    if (!is_type_compatible(t, std_string)) report_error_msg(Msg::C0080_FILE_LOGICAL_NAME_MUST_BE_A);
    if (!e || e->op != OP_LEAF) report_error_msg(Msg::C0184_FILE_LOGICAL_NAME_MUST_BE_STATIC);
    return e;
}

// Mode starts at 1. VHDL-93 reads an optional "open expr" and "is name", a static open value v
// giving mode v + 1; with neither keyword there is no logical name. Earlier syntax requires "is",
// an optional mode above 2 being reported and reset to 1.
void file_declaration(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, KW_OPEN, KW_IS, TK_SEMICOLON});
    expect(KW_FILE, w.s);
    int32_t id = expect_identifier(w.s);
    SymObject* f = declare(id >= 0 ? id : ID_ANONYMOUS, KIND_FILE);
    expect(TK_COLON, w.s);
    SymObject* st = full_subtype_indication(w.s);
    int file_mode = 1;
    ExprNode* logical = nullptr;
    WorkSet x(follow, {TK_SEMICOLON, KW_IS});
    if (actx().vhdl93) {
        if (tok() == KW_OPEN || tok() == KW_IS) {
            if (tok() == KW_OPEN) {
                expect(KW_OPEN, x.s);
                SymObject* t = nullptr;
                ExprNode* e = expression(&t, x.s);
                if (e && e->op == OP_LEAF && is_locally_static(e))
                    file_mode = double_to_int32(static_value(e)).value + 1;
                else
                    report_error_msg(Msg::C0063_EXPRESSION_MUST_BE_STATIC);
            }
            expect(KW_IS, x.s);
            logical = file_logical_name(x.s);
        }
    } else {
        WorkSet m(x.s, {});
        add_named(m.s, NamedSet::Mode);
        expect(KW_IS, m.s);
        if (set_test(named_set(NamedSet::Mode), tok())) {
            file_mode = mode(x.s);
            if (file_mode > 2) {
                report_error_msg(Msg::C0079_FILES_MUST_HAVE_A_MODE_OF);
                file_mode = 1;
            }
        }
        logical = file_logical_name(x.s);
    }
    expect(TK_SEMICOLON, follow);
    pl<FilePayload>(f)->type = st;
    pl<FilePayload>(f)->logical_name = logical;
    // Only the bits inside FLAG_MODE_MASK are replaced by the mode.
    f->flags = (f->flags & ~uint32_t(FLAG_MODE_MASK)) | (uint32_t(file_mode) & FLAG_MODE_MASK);
}

// The name is read by the caller; clearing FLAG_PREDEFINED_ATTR makes read_attribute and type_name
// skip the parameter and check_attribute for this attribute.
void attribute_declaration(int32_t name, const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, TK_SEMICOLON});
    add_named(w.s, NamedSet::NameStart);
    SymObject* a = declare(name, KIND_ATTRIBUTE);
    expect(TK_COLON, w.s);
    SymObject* t;
    {
        WorkSet d(follow, {TK_SEMICOLON});
        t = type_mark(d.s);
    }
    auto* p = pl<AttributePayload>(a);
    p->type = t;
    p->entity_names = nullptr;
    a->flags &= ~uint32_t(FLAG_PREDEFINED_ATTR);
    expect(TK_SEMICOLON, follow);
}
