// Primaries: names and function calls, literals, aggregates, parenthesised
// and qualified expressions, type conversions and allocators, with the
// checks every operand gets.
#include <cstring>
#include <string>

#include "context.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scanner.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"
#include "unitcommon.h"

namespace {

// Copies s, including its terminator, into a new xmalloc buffer. s must not be null.
char* copy_string(const char* s) {
    size_t n = std::strlen(s);
    auto* c = static_cast<char*>(xmalloc(n + 1));
    std::memcpy(c, s, n + 1);
    return c;
}

// Maps a character code to its identifier id, using two separate ranges. For example, code 65
// gives 134+65 = 199, and code 200 gives 362+72 = 434.
int32_t char_id(unsigned char c) { return c < 128 ? 134 + c : 362 + (c - 128); }

// Looks id up only in the region of package STANDARD. It returns null while std_standard is not
// yet set.
SymObject* standard_object(int32_t id) {
    return std_standard ? find_in_region(pl<PackagePayload>(std_standard)->region, id) : nullptr;
}

// A new anonymous constant holding a copy of an enumeration literal's value.
SymObject* literal_constant(SymObject* lit) {
    SymObject* c = new_anonymous_object(KIND_CONSTANT);
    *pl<ValueRec>(c) = *pl<ValueRec>(lit);
    // Only the value fields of the literal stay; the copy's id and expr are cleared.
    pl<ValueRec>(c)->id = 0;
    pl<ValueRec>(c)->expr = nullptr;
    return c;
}

// Value of a physical unit in primary units.
double unit_value(SymObject* unit) {
    // A primary unit counts as 1; a secondary unit gives its stored value, already expressed in
    // primary units.
    return unit->kind == KIND_PRIMARY_UNIT ? 1.0 : pl<UnitPayload>(unit)->value;
}

// Returns the range kind of the physical base type. It falls back to RANGE_INTEGER when the type
// is not physical or has no range.
int32_t physical_range_kind(SymObject* phys) {
    SymObject* p = strip_subtypes(phys);
    if (p && p->kind == KIND_PHYSICAL_TYPE && pl<PhysicalTypePayload>(p)->range)
        return pl<PhysicalTypePayload>(p)->range->range_kind;
    return RANGE_INTEGER;
}

// Stores `value` (in primary units) of a physical type in a constant.
void set_physical_value(ValueRec* v, double value, SymObject* phys) {
    int32_t rk = physical_range_kind(phys);
    v->type = phys;
    v->real_value = value;
    // For a non-integer range kind, only real_value carries the number. Otherwise the value is
    // also narrowed through double_to_int32, so 1000.0 gives an int_value of 1000.
    if (rk != RANGE_INTEGER) {
        v->value_kind = rk;
    } else {
        v->value_kind = VALUE_INTEGER;
        v->int_value = double_to_int32(value).value;
    }
}

SymObject* unit_constant(SymObject* unit) {
    SymObject* c = new_anonymous_object(KIND_CONSTANT);
    set_physical_value(pl<ValueRec>(c), unit_value(unit), pl<UnitPayload>(unit)->physical_type);
    return c;
}

// True only for the eight listed names; operand_checks lets attributes with these names through to
// the mode-out check.
bool signal_attribute(int32_t name) {
    switch (name) {
        case N_QUIET: case N_DELAYED: case N_TRANSACTION: case N_EVENT: case N_ACTIVE:
        case N_LAST_EVENT: case N_LAST_ACTIVE: case N_LAST_VALUE: return true;
        default: return false;
    }
}

// The checks every leaf operand gets.
void operand_checks(SymObject* o) {
    // A null operand gets no checks.
    if (!o) return;
    // In a pure function in VHDL-93 mode, the check goes by the root object of the name. Signals,
    // and variables without FLAG_NONSTATIC_CONST, go to check_pure_access; a file is an error at
    // once.
    if (pure_function && actx().vhdl93) {
        SymObject* root = base_object_of_name(o);
        if (root && (root->kind == KIND_SIGNAL || (root->kind == KIND_VARIABLE && !(root->flags & FLAG_NONSTATIC_CONST))))
            check_pure_access(root);
        else if (root && root->kind == KIND_FILE)
            report_error_msg(Msg::C0157_ILLEGAL_FILE_ACCESS_IN_PURE_FUNCTION);
    }
    if (is_type_object(o)) report_error_msg(Msg::C0172_NOT_EXPECTING_A_TYPE_OBJECT);
    if (is_unit_kind(o)) report_error_msg(Msg::C0199_EXPECTING_A_DATA_OBJECT);
    if (o->kind == KIND_COMPONENT) {
        if (o->name == KIND_NONE)
            report_error_msg(msg_format(Msg::C0199_EXPECTING_A_DATA_OBJECT_NOT_A, "component").c_str());
        else
            report_error_msg(msg_format(Msg::C0199_IS_NOT_A_DATA_OBJECT, "component", name_of(o->name)).c_str());
    }
    // When reading mode-out ports is not permitted, an attribute name is checked only if its
    // attribute is one of the signal attributes; any other attribute returns here. Then a signal
    // or variable root whose mode bits are MODE_OUT is reported.
    if (!outport_read_permitted) {
        if (o->kind == KIND_ATTRIBUTE_NAME) {
            SymObject* a = pl<AttributeNamePayload>(o)->attribute;
            if (!a || !signal_attribute(a->name)) return;
        }
        SymObject* root = base_object_of_name(o);
        if (root && (root->kind == KIND_SIGNAL || root->kind == KIND_VARIABLE) &&
            (root->flags & FLAG_MODE_MASK) == MODE_OUT)
            report_error_msg(Msg::C0097_PORTS_OR_FORMALS_OF_MODE_OUT);
    }
}

// Mark followed by "(": a qualified expression when a tick came before.
ExprNode* mark_with_paren(SymObject* mark, SymObject** type, const TokenSet* follow) {
    // Callers consume a tick directly before "(" first, so the previous token tells mark'(...)
    // apart from mark(...).
    if (previous_token().code == TK_TICK) return qualified_expression(mark, type, follow);
    return type_conversion(mark, type, follow);
}

SymObject* qualify_attribute() { return standard_object(ID_ATTR_QUALIFY); }

// tail always points at the last next link, so elements stay in source order. Callers start it at
// &head or &head->next.
void append_element(AggregateElement**& tail, AggregateElement* e) {
    *tail = e;
    tail = &e->next;
}

AggregateElement* new_element() {
    return static_cast<AggregateElement*>(node_alloc(sizeof(AggregateElement)));
}

ChoiceRec* new_choice(int32_t kind) {
    auto* c = static_cast<ChoiceRec*>(node_alloc(sizeof(ChoiceRec)));
    c->kind = kind;
    return c;
}

// Resolves the type of a finished aggregate.
void finish_aggregate(SymObject* agg, AggregateElement* elements, SymObject* hint) {
    auto* p = pl<AggregatePayload>(agg);
    p->aggregate_elements = elements;
    // When the choices are bad or no type resolves, the aggregate gets error_type and its choices
    // are not renumbered.
    if (!check_choice_list(elements)) {
        report_error_msg(Msg::C0099_IMPROPER_AGGREGATE);
        p->type = error_type;
        return;
    }
    SymObject* t = aggregate_type(hint, elements);
    if (!t) {
        report_error_msg(Msg::C0098_COULDN_T_RESOLVE_AGGREGATE_TYPE);
        p->type = error_type;
        return;
    }
    p->type = t;
    renumber_aggregate_choices(agg);
}

// The first choice of an element whose first expression is already read.
ChoiceRec* choice_from_expression(ExprNode* e) {
    // Any compound expression stays an expression choice. Only leaves are turned into name or
    // range choices.
    if (e && e->op != OP_LEAF) {
        ChoiceRec* c = new_choice(CHOICE_EXPR);
        c->expr = e;
        return c;
    }
    SymObject* o = e ? e->leaf : nullptr;
    // A missing or undefined leaf becomes a name choice on dummy_variable, so later code always
    // has an object.
    if (!o || o->kind == KIND_UNDEFINED) {
        ChoiceRec* c = new_choice(CHOICE_NAME);
        c->name = dummy_variable;
        return c;
    }
    // A subtype name used as a choice stands for its range. The range is copied, and it stays
    // empty when the subtype has none.
    if (o->kind == KIND_SUBTYPE) {
        ChoiceRec* c = new_choice(CHOICE_RANGE);
        c->range = new_range_rec();
        if (pl<SubtypePayload>(o)->range) *c->range = *pl<SubtypePayload>(o)->range;
        return c;
    }
    ChoiceRec* c = new_choice(CHOICE_NAME);
    c->name = o;
    return c;
}

// True only for attribute names whose attribute is 'RANGE or 'REVERSE_RANGE.
bool range_attribute_name(SymObject* o) {
    if (!o || o->kind != KIND_ATTRIBUTE_NAME) return false;
    SymObject* a = pl<AttributeNamePayload>(o)->attribute;
    return a && (a->name == ID_RANGE_ATTRIBUTE || a->name == N_REVERSE_RANGE);
}

void normalise_choice(ChoiceRec* c) {
    // A plain, non-negated leaf expression is turned into a name choice first. If that name is a
    // range attribute, the second step then makes it a range choice, so X'RANGE ends up as a
    // range.
    if (c->kind == CHOICE_EXPR && c->expr && c->expr->op == OP_LEAF && !c->expr->negate) {
        c->kind = CHOICE_NAME;
        c->name = c->expr->leaf;
        c->expr = nullptr;
    }
    if (c->kind == CHOICE_NAME && range_attribute_name(c->name)) {
        c->kind = CHOICE_RANGE;
        c->range = range_attribute_range(new_range_rec(), new_leaf(c->name));
        c->name = nullptr;
    }
}

// A range choice: folded; bounds that are not static become 0 to 0.
ChoiceRec* range_choice(RangeRec* r) {
    ChoiceRec* c = new_choice(CHOICE_RANGE);
    // Bounds still held as expressions after folding are not static. After the error they are
    // replaced by integer bounds 0 and 0, so later choice checks see a usable range.
    fold_range(r);
    if (r->range_kind == RANGE_EXPR) {
        report_error_msg(Msg::C0101_CHOICE_RANGES_MUST_HAVE_CONSTANT_BOUNDS);
        r->range_kind = RANGE_INTEGER;
        r->left_int = 0;
        r->right_int = 0;
        r->left_expr = nullptr;
        r->right_expr = nullptr;
    }
    c->range = r;
    return c;
}

// Element count used to pick the candidate element type of a positional
// aggregate (the longest string of a list of strings).
int32_t element_count(SymObject* t) {
    // A non-array type counts as one element. positional_aggregate uses this to prefer, say, a
    // 5-character string over a 3-character one.
    return is_array_kind(strip_subtypes(t)) ? array_type_element_count(t) : 1;
}

} // namespace

// ---- Literals ---------------------------------------------------------------

int32_t character_literal(const TokenSet* follow) {
    // Only the low byte of the token value is used, and the id is taken before expect advances the
    // token.
    int32_t id = char_id(static_cast<unsigned char>(current_token().value & 0xFF));
    expect(TK_CHAR, follow);
    return id;
}

bool literal_in_type(int32_t name, SymObject* enum_type) {
    SymObject* t = strip_subtypes(enum_type);
    // Returns false for anything that is not an enumeration type; otherwise it scans the literals
    // for a matching name.
    if (!t || t->kind != KIND_ENUM_TYPE) return false;
    for (ListEntry* e = pl<EnumTypePayload>(t)->literals; e; e = e->next)
        if (e->object && e->object->name == name) return true;
    return false;
}

double abstract_literal(SymObject** type, const TokenSet* follow) {
    bool integer = tok() == TK_INTEGER;
    // Integer literals go through check_integer_literal. expect(tok()) always consumes the current
    // token, whatever its kind.
    double v = integer ? check_integer_literal() : current_token().real;
    if (type) *type = typeincontext(integer ? N_INTEGER : N_REAL);
    expect(tok(), follow);
    return v;
}

SymObject* numeric_literal(const TokenSet* follow) {
    // TK_NAME is added to the follow set so that a unit name after the number is not skipped.
    WorkSet w(follow, {TK_NAME});
    SymObject* t = nullptr;
    double v = abstract_literal(&t, w.s);
    SymObject* c = new_anonymous_object(KIND_CONSTANT);
    auto* val = pl<ValueRec>(c);
    val->value_kind = value_kind_of_type(t);
    val->real_value = v;
    if (val->value_kind == VALUE_INTEGER) val->int_value = double_to_int32(v).value;
    val->type = t;
    if (tok() == TK_NAME) {
        int32_t id = current_token().value;
        // The unit is looked up in STANDARD first, then by normal visibility. If neither gives a
        // unit, the plain number is kept.
        SymObject* u = standard_object(id);
        if (!u || (u->kind != KIND_SECONDARY_UNIT && u->kind != KIND_PRIMARY_UNIT)) u = lookup_name(id);
        if (u && (u->kind == KIND_SECONDARY_UNIT || u->kind == KIND_PRIMARY_UNIT)) {
            next_token();
            *val = ValueRec{};
            set_physical_value(val, v * unit_value(u), pl<UnitPayload>(u)->physical_type);
        }
    }
    return c;
}

SymObject* string_constant(const char* text, SymObject* element_type) {
    const size_t len = std::strlen(text);
    SymObject* et = element_type;
    // The first choice of element type is an enumeration type that owns every character of the
    // text. Each character's literal type is tried, and tried skips only a type equal to the one
    // tried just before it.
    if (!et) {
        SymObject* tried = nullptr;
        for (size_t i = 0; i < len && !et; ++i) {
            SymObject* lit = lookup_name(char_id(static_cast<unsigned char>(text[i])));
            if (!lit || lit->kind != KIND_ENUM_LITERAL) continue;
            SymObject* t = type_of(lit);
            if (t == tried) continue;
            tried = t;
            bool all = true;
            for (size_t j = 0; j < len && all; ++j)
                all = literal_in_type(char_id(static_cast<unsigned char>(text[j])), t);
            if (all) et = t;
        }
    }
    // Next, it tries an array type on top of the type context whose element type is a
    // character-flagged enumeration.
    if (!et) {
        SymObject* inner = type_context ? type_context->type : nullptr;
        if (is_array_kind(inner)) {
            SymObject* e = strip_subtypes(pl<ArrayPayload>(inner)->element_type);
            if (e && e->kind == KIND_ENUM_TYPE && (e->flags & FLAG_CHARACTER_TYPE)) et = e;
        }
    }
    // The last fallback is a visible enumeration named CHARACTER, or else std_character.
    if (!et) {
        SymObject* ch = lookup_name(N_CHARACTER);
        et = ch && ch->kind == KIND_ENUM_TYPE ? ch : std_character;
    }

    SymObject* c = declare(KIND_NONE, KIND_CONSTANT);
    auto* v = pl<ValueRec>(c);
    v->value_kind = VALUE_INTEGER_ARRAY;
    v->int_value = static_cast<int32_t>(len);
    // At least one slot is allocated, so an empty string still gets a buffer. int_value holds the
    // length.
    v->int_elements = static_cast<int32_t*>(xmalloc((len ? len : 1) * sizeof(int32_t)));
    // Each character is looked up with et on the type context. A character that does not resolve
    // to an enumeration literal is stored as position 0.
    push_type_context(et);
    for (size_t i = 0; i < len; ++i) {
        SymObject* lit = lookup_name(char_id(static_cast<unsigned char>(text[i])));
        v->int_elements[i] = lit && lit->kind == KIND_ENUM_LITERAL ? pl<ValueRec>(lit)->int_value : 0;
    }
    pop_type_context();
    v->text = copy_string(text);

    // The literal's own subtype is one-dimensional, indexed by an INTEGER subtype from 1 to len
    // ascending. An empty string therefore gets 1 to 0.
    SymObject* sub = declare(KIND_NONE, KIND_ARRAY_SUBTYPE);
    auto* a = pl<ArrayPayload>(sub);
    a->dimensions = 1;
    a->element_type = et;
    SymObject* ix = new_anonymous_object(KIND_SUBTYPE);
    pl<SubtypePayload>(ix)->base_type = std_integer;
    RangeRec* r = new_range_rec();
    r->range_kind = RANGE_INTEGER;
    r->left_int = 1;
    r->right_int = static_cast<int32_t>(len);
    r->left_real = 1;
    r->right_real = static_cast<double>(len);
    r->direction = ASCENDING_LEAF;
    r->type = std_integer;
    pl<SubtypePayload>(ix)->range = r;
    auto* entry = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    entry->object = ix;
    a->index_subtypes = entry;

    // The first type in the context chain that matches the new subtype becomes the expected type.
    // Only an array expected type changes the subtype.
    SymObject* expected = nullptr;
    for (TypeContextNode* n = type_context; n; n = n->next) {
        if (type_matches(sub, n->type)) {
            expected = n->type;
            break;
        }
    }
    SymObject* ex = strip_subtypes(expected);
    if (is_array_kind(ex)) {
        SymObject* base = ex;
        if (ex->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(ex)->base_array) base = pl<ArrayPayload>(ex)->base_array;
        a->base_array = base;
        sub->flags |= FLAG_BASE_ARRAY;
        ListEntry* first = pl<ArrayPayload>(ex)->index_subtypes;
        SymObject* eix = first ? first->object : nullptr;
        RangeRec* er = eix && eix->kind == KIND_SUBTYPE ? pl<SubtypePayload>(eix)->range : nullptr;
        // With an integer index range, the bounds are realigned to the expected index. Ascending
        // starts at the lower bound: lo 0 and len 4 give 0 to 3. Descending starts at the higher
        // bound: hi 7 and len 4 give 7 downto 4. A direction that is a constant leaf with value 0
        // counts as descending.
        if (er && er->range_kind == RANGE_INTEGER) {
            bool descending = er->direction == DESCENDING_LEAF ||
                              (er->direction && er->direction->op == OP_LEAF && er->direction->leaf &&
                               er->direction->leaf->kind == KIND_CONSTANT && !pl<ValueRec>(er->direction->leaf)->int_value);
            int32_t lo = er->left_int < er->right_int ? er->left_int : er->right_int;
            int32_t hi = er->left_int < er->right_int ? er->right_int : er->left_int;
            int32_t n = static_cast<int32_t>(len);
            if (descending) {
                r->left_int = hi;
                r->right_int = int32_sub(int32_add(hi, 1).value, n).value;
                r->direction = DESCENDING_LEAF;
            } else {
                r->left_int = lo;
                r->right_int = int32_sub(int32_add(lo, n).value, 1).value;
                r->direction = ASCENDING_LEAF;
            }
            r->left_real = r->left_int;
            r->right_real = r->right_int;
        }
    }
    v->type = sub;
    return c;
}

SymObject* string_literal(const TokenSet* follow) {
    const char* s = string_text(current_token().value);
    // A null text becomes empty. The text is copied into a std::string before expect moves to the
    // next token.
    std::string text = s ? s : "";
    expect(TK_STRING, follow);
    return string_constant(text.c_str(), nullptr);
}

SymObject* bit_string_literal(const TokenSet* follow) {
    int code = tok();
    // Any token other than the three bit-string kinds is a syntax error and yields dummy_variable.
    if (code != TK_BITSTR_B && code != TK_BITSTR_O && code != TK_BITSTR_X) {
        syntax_error_skip(follow, 1, code);
        return dummy_variable;
    }
    const char* s = string_text(current_token().value);
    std::string digits;
    // Underscores are dropped first. B digits are then copied as they stand.
    for (const char* p = s ? s : ""; *p; ++p)
        if (*p != '_') digits.push_back(*p);
    std::string bits;
    bool bad = false;
    for (char d : digits) {
        if (code == TK_BITSTR_B) {
            bits.push_back(d);
            continue;
        }
        int value = -1;
        if (d >= '0' && d <= '9') value = d - '0';
        else if (d >= 'A' && d <= 'F') value = d - 'A' + 10;
        else if (d >= 'a' && d <= 'f') value = d - 'a' + 10;
        // O digits give 3 bits and X digits give 4, most significant bit first. For example, X"A5"
        // gives 10100101. A bad digit is taken as 0 and reported once after the loop.
        int width = code == TK_BITSTR_O ? 3 : 4;
        if (value < 0 || value >= (1 << width)) {
            bad = true;
            value = 0;
        }
        for (int b = width - 1; b >= 0; --b) bits.push_back(((value >> b) & 1) ? '1' : '0');
    }
    if (bad) report_error_msg(Msg::C0132_INVALID_DIGIT_FOR_BASED_LITERAL);
    expect(code, follow);
    SymObject* element = nullptr;
    // Outside VHDL-93 the elements are forced to BIT. In VHDL-93 a null element type lets
    // string_constant choose one.
    if (!actx().vhdl93) {
        SymObject* bit = lookup_name(N_BIT);
        element = bit && bit->kind == KIND_ENUM_TYPE ? bit : std_bit;
    }
    return string_constant(bits.c_str(), element);
}

SymObject* literal(const TokenSet* follow) {
    switch (tok()) {
        case TK_INTEGER:
        case TK_REAL: return numeric_literal(follow);
        case TK_CHAR: {
            int32_t id = character_literal(follow);
            // A character that resolves to an enumeration literal yields a fresh constant copy.
            // Anything else found is returned as it is.
            SymObject* lit = lookup_identifier(id);
            if (lit && lit->kind == KIND_ENUM_LITERAL) return literal_constant(lit);
            return lit;
        }
        case TK_STRING: return string_literal(follow);
        case TK_BITSTR_B:
        case TK_BITSTR_O:
        case TK_BITSTR_X: return bit_string_literal(follow);
        case KW_NULL: {
            expect(KW_NULL, follow);
            SymObject* n = standard_object(ID_NULL_LITERAL);
            // null comes from STANDARD if available, otherwise from normal visibility.
            return n ? n : lookup_name(ID_NULL_LITERAL);
        }
        default: syntax_error_skip(follow, 1, tok()); return dummy_variable;
    }
}

// ---- Primaries ----------------------------------------------------------------

ExprNode* primary(SymObject** type, const TokenSet* follow) {
    ExprNode* res = nullptr;
    SymObject* t = nullptr;
    switch (tok()) {
        case TK_LPAREN: {
            next_token();
            lookahead(1);
            // "(" followed by others or by "name =>" starts a named aggregate. Otherwise one
            // expression is read, and a following ")" makes it a parenthesised expression, while
            // anything else continues it as a positional aggregate.
            if (tok() == KW_OTHERS || lookahead_token(1).code == TK_ARROW) {
                SymObject* agg = named_aggregate(follow);
                res = new_leaf(agg);
                t = type_of(agg);
                break;
            }
            ++aggregate_nesting;
            WorkSet w(follow, {TK_COMMA, TK_BAR, TK_ARROW, KW_TO, KW_DOWNTO, TK_RPAREN});
            SymObject* et = nullptr;
            ExprNode* e = expression(&et, w.s);
            --aggregate_nesting;
            if (tok() == TK_RPAREN) {
                next_token();
                res = e;
                t = et;
            } else {
                SymObject* agg = positional_aggregate(et, e, follow);
                res = new_leaf(agg);
                t = type_of(agg);
            }
            break;
        }
        case TK_NAME: {
            int32_t id = current_token().value;
            SymObject* o = lookup_name(id);
            WorkSet w(follow, {TK_LPAREN, TK_TICK});
            if (!o) {
                // An unknown name is declared as undefined and then consumed, and only after that
                // reported.
                declare(id, KIND_UNDEFINED);
                name(w.s);
                last_name_read = id;
                report_undefined(nullptr);
                if (type) *type = error_type;
                return new_leaf(dummy_variable);
            }
            if (o->kind == KIND_SUBPROGRAM) {
                // After the call, name_part reads any suffix such as selection, indexing or an
                // attribute.
                WorkSet ws(follow, {TK_TICK, TK_DOT, TK_LPAREN});
                SymObject* c = subprogram_call(ws.s);
                SymObject* n = name_part(c, follow);
                res = new_leaf(n);
                t = type_of(n);
            } else if (is_type_object(o)) {
                int32_t tid = identifier(w.s);
                SymObject* mark = lookup_identifier(tid);
                if (tok() == TK_TICK) {
                    next_token();
                    if (tok() == TK_LPAREN) {
                        res = qualified_expression(mark, &t, follow);
                    } else {
                        SymObject* a = attribute_name(mark, w.s);
                        // After an attribute of a type, a second tick followed by "(" is consumed.
                        // That way mark_with_paren sees the tick and parses a qualified
                        // expression.
                        if (tok() == TK_TICK) {
                            lookahead(1);
                            if (lookahead_token(1).code == TK_LPAREN) next_token();
                        }
                        if (tok() == TK_LPAREN) {
                            res = mark_with_paren(a, &t, follow);
                        } else {
                            res = new_leaf(a);
                            t = type_of(a);
                        }
                    }
                } else if (tok() == TK_LPAREN) {
                    res = type_conversion(mark, &t, follow);
                } else {
                    // A bare type mark is a leaf whose type is the mark itself.
                    res = new_leaf(mark);
                    t = mark;
                }
            } else if (o->kind == KIND_ENUM_LITERAL) {
                int32_t lid = identifier(w.s);
                SymObject* lit = lookup_identifier(lid);
                // Enumeration literals and physical units become fresh anonymous constants, so the
                // leaf never points at the declared literal or unit.
                SymObject* c = lit && lit->kind == KIND_ENUM_LITERAL ? literal_constant(lit) : lit;
                res = new_leaf(c);
                t = type_of(c);
            } else if (o->kind == KIND_SECONDARY_UNIT || o->kind == KIND_PRIMARY_UNIT) {
                int32_t uid = identifier(w.s);
                SymObject* u = lookup_identifier(uid);
                SymObject* c = u && (u->kind == KIND_SECONDARY_UNIT || u->kind == KIND_PRIMARY_UNIT) ? unit_constant(u) : u;
                res = new_leaf(c);
                t = type_of(c);
            } else {
                SymObject* n = name_with_prefix(o, w.s);
                if (!n) {
                    report_undefined(nullptr);
                    if (type) *type = error_type;
                    return new_leaf(dummy_variable);
                }
                if (n->kind == KIND_ATTRIBUTE_NAME && tok() == TK_LPAREN) {
                    res = mark_with_paren(n, &t, follow);
                } else if (n->kind == KIND_SELECTED_NAME && pl<SelectedNamePayload>(n)->prefix &&
                           is_unit_kind(pl<SelectedNamePayload>(n)->prefix) && denoted_object(n)) {
                    SymObject* d = denoted_object(n);
                    if (is_type_object(d) && tok() == TK_LPAREN) {
                        res = mark_with_paren(d, &t, follow);
                    } else if (d->kind == KIND_ENUM_LITERAL) {
                        SymObject* c = literal_constant(d);
                        res = new_leaf(c);
                        t = type_of(c);
                    } else if (d->kind == KIND_SECONDARY_UNIT || d->kind == KIND_PRIMARY_UNIT) {
                        SymObject* c = unit_constant(d);
                        res = new_leaf(c);
                        t = type_of(c);
                    } else {
                        res = new_leaf(n);
                        t = type_of(n);
                    }
                } else {
                    res = new_leaf(n);
                    t = type_of(n);
                }
            }
            break;
        }
        case TK_INTEGER: case TK_REAL: case TK_CHAR: case TK_STRING: case TK_BITSTR_B: case TK_BITSTR_O:
        case TK_BITSTR_X: case KW_NULL: {
            SymObject* l = literal(follow);
            res = new_leaf(l);
            t = type_of(l);
            break;
        }
        case KW_NEW: {
            SymObject* a = allocator(follow);
            res = new_leaf(a);
            t = type_of(a);
            break;
        }
        default:
            syntax_error_skip(follow, 1, tok());
            if (type) *type = error_type;
            return new_leaf(dummy_variable);
    }
    // Only leaf results get operand_checks and the follow-set check. Compound expressions are
    // returned unchecked here.
    if (res && res->op == OP_LEAF) {
        operand_checks(res->leaf);
        check_follow(follow);
    }
    if (type) *type = t;
    return res;
}

// ---- Aggregates -------------------------------------------------------------

SymObject* named_aggregate(const TokenSet* follow) {
    // The type of the first element is passed on as the hint only when every element's type equals
    // it.
    ++aggregate_nesting;
    SymObject* agg = new_anonymous_object(KIND_AGGREGATE);
    WorkSet w(follow, {TK_COMMA, TK_RPAREN});
    AggregateElement* head = nullptr;
    AggregateElement** tail = &head;
    SymObject* first = nullptr;
    bool all_equal = true;
    bool have_first = false;
    for (;;) {
        AggregateElement* el = new_element();
        SymObject* et = element_association(el, w.s);
        append_element(tail, el);
        if (!have_first) {
            first = et;
            have_first = true;
        } else if (!element_types_equal(first, et)) {
            all_equal = false;
        }
        if (tok() != TK_COMMA) break;
        next_token();
    }
    expect(TK_RPAREN, follow);
    finish_aggregate(agg, head, all_equal ? first : nullptr);
    --aggregate_nesting;
    return agg;
}

// The first expression has already been parsed by primary, and it is completed into the head
// element. Later elements keep the candidate type while they match; a larger element count
// replaces it. One mismatch drops the hint altogether.
SymObject* positional_aggregate(SymObject* first_type, ExprNode* first, const TokenSet* follow) {
    ++aggregate_nesting;
    SymObject* agg = new_anonymous_object(KIND_AGGREGATE);
    WorkSet w(follow, {TK_COMMA, TK_RPAREN});
    AggregateElement* head = new_element();
    AggregateElement** tail = &head->next;
    SymObject* et = element_association_tail(first, first_type, head, w.s);
    // A positional first element returns null from the tail, so first_type is used instead.
    if (!et) et = first_type;
    if (!head->type) head->type = et;
    SymObject* candidate = et;
    bool all_match = true;
    while (tok() == TK_COMMA) {
        next_token();
        AggregateElement* el = new_element();
        SymObject* t = element_association(el, w.s);
        append_element(tail, el);
        if (!all_match) continue;
        if (!type_matches(t, candidate)) {
            all_match = false;
        } else if (element_count(t) > element_count(candidate)) {
            candidate = t;
        }
    }
    expect(TK_RPAREN, follow);
    finish_aggregate(agg, head, all_match ? candidate : nullptr);
    --aggregate_nesting;
    return agg;
}

// Parses an aggregate used as an assignment target, including its parentheses. The hint is the
// last element's type, and only when all elements are equal. If no type resolves from it,
// aggregate_target_type is tried with the all-equal flag and the element count.
SymObject* target_aggregate(const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, TK_RPAREN});
    expect(TK_LPAREN, w.s);
    SymObject* agg = new_anonymous_object(KIND_AGGREGATE);
    auto* p = pl<AggregatePayload>(agg);
    AggregateElement* head = nullptr;
    AggregateElement** tail = &head;
    ListEntry* temps = nullptr;
    ListEntry** ttail = &temps;
    SymObject* last = nullptr;
    bool all_equal = true;
    int count = 0;
    for (;;) {
        AggregateElement* el = new_element();
        SymObject* et = element_association(el, w.s);
        append_element(tail, el);
        if (count > 0 && !element_types_equal(last, et)) all_equal = false;
        last = et;
        SymObject* re = new_anonymous_object(KIND_RECORD_ELEMENT);
        pl<RecordElementPayload>(re)->type = et;
        auto* n = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
        n->object = re;
        n->position = count;
        *ttail = n;
        ttail = &n->next;
        ++count;
        if (tok() != TK_COMMA) break;
        next_token();
    }
    expect(TK_RPAREN, follow);
    p->aggregate_elements = head;
    if (!check_choice_list(head)) {
        report_error_msg(Msg::C0099_IMPROPER_AGGREGATE);
        p->type = error_type;
        return agg;
    }
    SymObject* t = aggregate_type(all_equal ? last : nullptr, head);
    if (!t) t = aggregate_target_type(all_equal ? 1 : 0, head, count);
    if (!t) {
        report_error_msg(Msg::C0098_COULDN_T_RESOLVE_AGGREGATE_TYPE);
        p->type = error_type;
        return agg;
    }
    p->type = t;
    // A resolved type is kept even when the target check fails; only an error is added.
    if (!check_aggregate_target(t, head)) report_error_msg(Msg::C0099_IMPROPER_AGGREGATE_FOR_A_TARGET);
    return agg;
}

bool element_types_equal(SymObject* a, SymObject* b) {
    // Subtypes with resolution functions are stripped down to their bases, up to 10000 steps.
    // Subtypes without one stay as they are.
    auto strip = [](SymObject* t) {
        for (int i = 0; t && t->kind == KIND_SUBTYPE && pl<SubtypePayload>(t)->resolution_function && i < 10000; ++i)
            t = pl<SubtypePayload>(t)->base_type;
        return t;
    };
    a = strip(a);
    b = strip(b);
    if (a == b) return true;
    if (!a || !b) return false;
    // Two distinct objects with the same name are treated as the same type.
    if (a->name == b->name) return true;
    // A constrained array subtype and its type mark, or two subtypes of one
    // array type, are of the same type.
    auto base = [](SymObject* t) {
        for (int i = 0; t->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(t)->base_array && i < 100; ++i)
            t = pl<ArrayPayload>(t)->base_array;
        return t;
    };
    SymObject* ba = base(a);
    SymObject* bb = base(b);
    // Matching by base-array name is skipped for anonymous bases, so two unrelated anonymous
    // arrays are never equal by name.
    return ba == bb || (ba->name != ID_ANONYMOUS && ba->name == bb->name);
}

SymObject* element_association(AggregateElement* element, const TokenSet* follow) {
    // others, or a name followed by "=>", starts a named association. Its expression is parsed
    // with the named record element's type pushed, when the choice is a record element.
    lookahead(1);
    if (tok() == KW_OTHERS || lookahead_token(1).code == TK_ARROW) {
        WorkSet wc(follow, {TK_ARROW});
        ChoiceRec* ch = choices(nullptr, wc.s);
        expect(TK_ARROW, follow);
        SymObject* rt = record_element_type(ch);
        if (rt) push_type_context(rt);
        SymObject* t = nullptr;
        element->expr = expression(&t, follow);
        if (rt) pop_type_context();
        element->choices = ch;
        element->type = t;
        return t;
    }
    WorkSet we(follow, {TK_ARROW, TK_BAR, KW_TO, KW_DOWNTO});
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, we.s);
    SymObject* named = element_association_tail(e, t, element, follow);
    // element->type is set here only for a positional element; a named one has it set by the tail.
    if (!named) element->type = t;
    return element->type;
}

SymObject* element_association_tail(ExprNode* first, SymObject* first_type, AggregateElement* element,
                                    const TokenSet* follow) {
    // "|" or "=>" turns the first expression into a choice, and to/downto makes it the left bound
    // of a range choice. Otherwise the element is positional and null is returned, which tells
    // callers it had no choices.
    ChoiceRec* c;
    if (tok() == TK_BAR || tok() == TK_ARROW) {
        c = choice_from_expression(first);
    } else if (tok() == KW_TO || tok() == KW_DOWNTO) {
        WorkSet wr(follow, {TK_BAR, TK_ARROW});
        c = range_choice(explicit_range(first, first_type, wr.s));
    } else {
        element->expr = first;
        element->type = first_type;
        return nullptr;
    }
    WorkSet wa(follow, {TK_ARROW});
    ChoiceRec* list = choice_list(c, nullptr, wa.s);
    expect(TK_ARROW, follow);
    SymObject* rt = record_element_type(list);
    if (rt) push_type_context(rt);
    SymObject* t = nullptr;
    element->expr = expression(&t, follow);
    if (rt) pop_type_context();
    element->choices = list;
    element->type = t;
    // A named element always returns a non-null type, with error_type standing in for a missing
    // one.
    return t ? t : error_type;
}

ChoiceRec* choices(SymObject* expected_type, const TokenSet* follow) {
    WorkSet w(follow, {TK_BAR});
    ChoiceRec* first = choice(expected_type, w.s);
    return choice_list(first, expected_type, follow);
}

// Normalises every choice in the chain and links them in order. A choice after others is reported
// but still linked.
ChoiceRec* choice_list(ChoiceRec* first, SymObject* expected_type, const TokenSet* follow) {
    normalise_choice(first);
    WorkSet w(follow, {TK_BAR});
    ChoiceRec* cur = first;
    while (tok() == TK_BAR) {
        next_token();
        if (cur->kind == CHOICE_OTHERS) report_error_msg(Msg::C0100_CHOICES_WITH_OTHERS_CAN_HAVE_ONLY);
        ChoiceRec* c = choice(expected_type, w.s);
        normalise_choice(c);
        cur->next = c;
        cur = c;
    }
    return first;
}

// An expression choice or, before "to"/"downto", the left bound of a range.
static ChoiceRec* expression_or_range_choice(ExprNode* e, SymObject* t, SymObject* expected, const TokenSet* follow) {
    // The expression is folded before it is stored, and its type is checked against the expected
    // type only when one is given.
    if (tok() == KW_TO || tok() == KW_DOWNTO) return range_choice(explicit_range(e, t, follow));
    ChoiceRec* c = new_choice(CHOICE_EXPR);
    c->expr = fold_expression(e);
    if (expected) check_type_match(t, expected, 1);
    return c;
}

// The element of the record type on top of the type context that a lone
// name before "=>" or "|" names; such a name is an element name even when
// it also denotes an enumeration literal or another visible object.
static SymObject* record_element_choice() {
    // Only the record type on top of the type context is searched, and only when the name is
    // directly followed by "=>" or "|".
    if (tok() != TK_NAME || !type_context) return nullptr;
    lookahead(1);
    int next = lookahead_token(1).code;
    if (next != TK_ARROW && next != TK_BAR) return nullptr;
    SymObject* b = element_base_type(type_context->type);
    if (!b || b->kind != KIND_RECORD_TYPE) return nullptr;
    int32_t id = current_token().value;
    for (ListEntry* e = pl<RecordTypePayload>(b)->elements; e; e = e->next)
        if (e->object && e->object->name == id) return e->object;
    return nullptr;
}

ChoiceRec* choice(SymObject* expected_type, const TokenSet* follow) {
    ChoiceRec* c = nullptr;
    // The record-element case is tried first, so an element name wins over any visible object with
    // the same name.
    if (SymObject* element = record_element_choice()) {
        last_name_read = element->name;
        next_token();
        c = new_choice(CHOICE_NAME);
        c->name = element;
    } else if (tok() == KW_OTHERS) {
        next_token();
        c = new_choice(CHOICE_OTHERS);
    } else if (tok() == TK_NAME) {
        WorkSet wt(follow, {TK_TICK, KW_TO, KW_DOWNTO});
        SymObject* o = type_name(0, wt.s);
        lookahead(1);
        bool tick_paren = tok() == TK_TICK && lookahead_token(1).code == TK_LPAREN;
        // An undefined name, or a subprogram name before "=>" or "|", is kept as a name choice.
        if (!o || o->kind == KIND_UNDEFINED ||
            (o->kind == KIND_SUBPROGRAM && (tok() == TK_ARROW || tok() == TK_BAR))) {
            // A lone name before "=>" or "|" may be a record element that
            // shares its name with a visible subprogram.
            c = new_choice(CHOICE_NAME);
            c->name = o;
        } else if (((is_type_object(o)) && tok() != TK_TICK) ||
                   (o->kind == KIND_SUBPROGRAM && tok() != TK_LPAREN)) {
            c = range_choice(discrete_range_after_name(o, follow));
        } else if (tick_paren) {
            next_token();
            SymObject* t = nullptr;
            ExprNode* e = qualified_expression(o, &t, wt.s);
            c = expression_or_range_choice(e, t, expected_type, follow);
        } else {
            SymObject* n = name_part(o, wt.s);
            SymObject* t = type_of(o);
            ExprNode* e = new_leaf(n);
            // A name followed by "+", "-" or "&" goes on as an adding expression with its type
            // pushed. This lets N+1 to M work as a range choice.
            if (tok() == TK_PLUS || tok() == TK_MINUS || tok() == TK_AMP) {
                push_type_context(t);
                ExprNode* root = new_expr_node();
                root->left = e;
                e = adding_tail(root, t, &t, wt.s);
                pop_type_context();
            }
            c = expression_or_range_choice(e, t, expected_type, follow);
        }
    } else if (tok() == TK_LPAREN || tok() == TK_INTEGER || tok() == TK_REAL || tok() == TK_CHAR ||
               tok() == TK_STRING || tok() == TK_BITSTR_B || tok() == TK_BITSTR_O || tok() == TK_BITSTR_X ||
               tok() == TK_PLUS || tok() == TK_MINUS || tok() == KW_NEW || tok() == KW_NULL || tok() == KW_ABS ||
               tok() == KW_NOT) {
        WorkSet we(follow, {KW_TO, KW_DOWNTO});
        SymObject* t = nullptr;
        ExprNode* e = simple_expression(&t, we.s);
        e = fold_expression(e);
        c = expression_or_range_choice(e, t, expected_type, follow);
    } else {
        c = range_choice(discrete_range(follow));
    }
    normalise_choice(c);
    return c;
}

// Only the first choice is used, and only when it is a name. Every record type in the context
// chain is searched, not just the top one.
SymObject* record_element_type(ChoiceRec* list) {
    if (!list || list->kind != CHOICE_NAME || !list->name) return nullptr;
    int32_t id = list->name->name;
    for (TypeContextNode* n = type_context; n; n = n->next) {
        SymObject* b = element_base_type(n->type);
        if (!b || b->kind != KIND_RECORD_TYPE) continue;
        for (ListEntry* e = pl<RecordTypePayload>(b)->elements; e; e = e->next)
            if (e->object && e->object->name == id) return type_of(e->object);
    }
    return nullptr;
}

// ---- Calls ------------------------------------------------------------------

SymObject* subprogram_call(const TokenSet* follow) {
    WorkSet w(follow, {TK_LPAREN});
    int32_t id = simple_name(w.s);
    last_name_read = id;
    SymObject* s = id >= 0 ? lookup_name(id) : nullptr;
    // An undefined name is reported here. A name found with another kind falls back to
    // dummy_subprogram without a message.
    if (!s || s->kind != KIND_SUBPROGRAM) {
        if (!s) report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_SUBPROGRAM, name_of(id)).c_str());
        s = s && s->kind == KIND_SUBPROGRAM ? s : dummy_subprogram;
    }
    return call_arguments(nullptr, s, follow);
}

ListEntry* actual_parameter_part(SymObject* subprogram, const TokenSet* follow) {
    WorkSet w(follow, {TK_RPAREN});
    expect(TK_LPAREN, w.s);
    // Formals are passed only for a real subprogram, so association_list can match named
    // associations.
    ListEntry* formals = subprogram && subprogram->kind == KIND_SUBPROGRAM ? pl<SubprogramPayload>(subprogram)->parameters : nullptr;
    ListEntry* list = association_list(0, formals, w.s);
    expect(TK_RPAREN, follow);
    return list;
}

SymObject* call_arguments(SymObject* prefix, SymObject* subprogram, const TokenSet* follow) {
    // A tick right after the name means an attribute of the subprogram itself, so no call is
    // built.
    if (tok() == TK_TICK) return subprogram;
    ListEntry* args = nullptr;
    if (tok() == TK_LPAREN) {
        // procedure_call_flag is cleared while the arguments are parsed, so calls inside them
        // resolve as function calls. It is restored before the outer call is resolved.
        int saved = procedure_call_flag;
        procedure_call_flag = 0;
        // The subprogram's region is opened as an auxiliary scope so its formal names are visible
        // in named associations.
        open_aux_scope(pl<SubprogramPayload>(subprogram)->region, subprogram);
        args = actual_parameter_part(subprogram, follow);
        close_aux_scope();
        procedure_call_flag = saved;
    }
    SymObject* call = new_anonymous_object(KIND_CALL);
    auto* p = pl<CallPayload>(call);
    p->arguments = args;
    p->callee = subprogram;
    // The stand-in for an undefined subprogram was reported already.
    if (subprogram == dummy_subprogram) return call;
    // The last argument is 0 for a procedure call and 1 otherwise. If resolution fails, the callee
    // stays the name's first subprogram.
    SymObject* chosen = resolve_subprogram_call(prefix, subprogram->name, args, procedure_call_flag ? 0 : 1);
    if (chosen) {
        p->callee = chosen;
        int32_t n = subprogram->name;
        // Calls named WRITELINE, WRITE or READ skip the association check.
        if (n != N_WRITELINE && n != N_WRITE && n != N_READ)
            check_call_associations(pl<SubprogramPayload>(chosen)->parameters, args);
    } else {
        report_candidate_types(msg_format(Msg::C0114_COULDN_T_RESOLVE_SUBPROGRAM, name_of(subprogram->name)).c_str(), args);
    }
    return call;
}

// ---- Qualified expressions, conversions, allocators ---------------------------

ExprNode* qualified_expression(SymObject* type_mark, SymObject** type, const TokenSet* follow) {
    SymObject* mark = type_mark;
    // The mark is pushed as the type context while the operand is parsed and popped before
    // returning.
    push_type_context(mark);
    WorkSet w(follow, {TK_RPAREN, TK_ARROW, TK_COMMA});
    expect(TK_LPAREN, w.s);
    ExprNode* operand;
    SymObject* ot = nullptr;
    SymObject* rt = mark;
    bool wrap = false;
    // An operand starting with others is a named aggregate. It is always wrapped and is not
    // type-checked against the mark here.
    if (tok() == KW_OTHERS) {
        SymObject* agg = named_aggregate(follow);
        operand = new_leaf(agg);
        ot = type_of(agg);
        wrap = true;
    } else {
        operand = expression(&ot, w.s);
        if (tok() == TK_ARROW || tok() == TK_COMMA) {
            SymObject* agg = positional_aggregate(ot, operand, follow);
            operand = new_leaf(agg);
            ot = type_of(agg);
        } else {
            expect(TK_RPAREN, follow);
        }
        check_type_match(ot, mark, 1);
        // When the mark is an unconstrained array type and the operand's subtype is built on it,
        // the operand's subtype becomes the result type.
        if (mark && mark->kind == KIND_ARRAY_TYPE && ot && ot->kind == KIND_ARRAY_SUBTYPE &&
            pl<ArrayPayload>(ot)->base_array && pl<ArrayPayload>(ot)->base_array->name == mark->name)
            rt = ot;
    }
    pop_type_context();
    // Whenever the result type is not the operand's own type, the operand is wrapped in a qualify
    // attribute naming that type.
    if (wrap || rt != ot) {
        SymObject* an = new_anonymous_object(KIND_ATTRIBUTE_NAME);
        auto* ap = pl<AttributeNamePayload>(an);
        ap->prefix = rt;
        ap->attribute = qualify_attribute();
        ap->parameter = operand;
        operand = new_leaf(an);
    }
    if (type) *type = rt;
    return operand;
}

ExprNode* type_conversion(SymObject* type_mark, SymObject** type, const TokenSet* follow) {
    SymObject* mark = type_mark;
    WorkSet w(follow, {TK_RPAREN});
    expect(TK_LPAREN, w.s);
    ExprNode* result;
    SymObject* et = nullptr;
    // Inside a formal part, an unknown leading name is recorded as formal_part_name and declared
    // undefined. A conversion to an integer or real type then becomes a call of the standard
    // conversion function, whatever the operand's type.
    if (formal_part_flag && tok() == TK_NAME) {
        int32_t id = current_token().value;
        if (!lookup_name(id)) {
            formal_part_name = id;
            declare(id, KIND_UNDEFINED);
        }
        ExprNode* e = expression(&et, w.s);
        if (is_type_compatible(mark, std_integer))
            result = new_leaf(make_expression_call(standard_object(ID_REAL_TO_INTEGER), e, et));
        else if (is_type_compatible(mark, std_real))
            result = new_leaf(make_expression_call(standard_object(ID_INTEGER_TO_REAL), e, et));
        else
            result = e;
    } else {
        ExprNode* e = expression(&et, w.s);
        result = e;
        // A compatible operand is returned unchanged. Only real-to-integer and integer-to-real get
        // conversion nodes; any other incompatible pair is a mismatch.
        if (!is_type_compatible(et, mark)) {
            if (is_type_compatible(mark, std_integer) && is_type_compatible(et, std_real)) {
                result = new_expr_node();
                result->op = OP_TO_INTEGER;
                result->left = e;
            } else if (is_type_compatible(mark, std_real) && is_type_compatible(et, std_integer)) {
                result = new_expr_node();
                result->op = OP_TO_REAL;
                result->left = e;
            } else {
                report_error_msg(Msg::C0050_TYPE_MISMATCH);
            }
        }
    }
    expect(TK_RPAREN, follow);
    // The result type is always the mark, even after a mismatch.
    if (type) *type = mark;
    return result;
}

SymObject* allocator(const TokenSet* follow) {
    SymObject* a = declare(KIND_NONE, KIND_ALLOCATOR);
    auto* p = pl<AllocatorPayload>(a);
    WorkSet w(follow, {TK_TICK});
    expect(KW_NEW, w.s);
    SymObject* mark = type_mark(w.s);
    SymObject* allocated;
    lookahead(1);
    // new T'(...) parses the initial value with T pushed and checks it against T. Otherwise a
    // subtype indication gives the allocated type.
    if (tok() == TK_TICK && lookahead_token(1).code == TK_LPAREN) {
        next_token();
        push_type_context(mark);
        SymObject* et = nullptr;
        p->initial_value = expression(&et, follow);
        pop_type_context();
        check_type_match(et, mark, 1);
        allocated = et;
    } else {
        allocated = subtype_indication(mark, follow);
    }
    SymObject* designated = allocated;
    // A non-access result is wrapped in a new anonymous access type that designates it.
    if (!allocated || allocated->kind != KIND_ACCESS_TYPE) {
        SymObject* acc = declare(KIND_NONE, KIND_ACCESS_TYPE);
        pl<AccessTypePayload>(acc)->designated_type = allocated;
        allocated = acc;
    } else {
        designated = pl<AccessTypePayload>(allocated)->designated_type;
    }
    p->type = allocated;
    // Without an initial value, the designated type must be constrained.
    if (!p->initial_value && designated && is_unconstrained(designated))
        report_error_msg(Msg::C0102_ARRAY_ALLOCATOR_TYPE_MUST_BE_CONSTRAINED);
    return a;
}

// Reverses the list in place and returns the new head; a null list gives null. Every node must
// keep its link in its fourth pointer-sized word.
void* reverse_node_list(void* list) {
    // The link is the fourth word of each node.
    void* prev = nullptr;
    void* cur = list;
    while (cur) {
        void** words = static_cast<void**>(cur);
        void* next = words[3];
        words[3] = prev;
        prev = cur;
        cur = next;
    }
    return prev;
}
