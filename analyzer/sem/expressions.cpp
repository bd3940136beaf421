// Expressions: one rule per level of the expression grammar, the operator
// readers, operator functions and the type rules of the predefined
// operators.
#include "context.h"
#include "names.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"
#include "unitcommon.h"

namespace {

// Maps the current token to its logical operator code. Zero means "not a logical operator", so
// callers can use the result directly as a test.
int32_t logical_code(int t) {
    switch (t) {
        case KW_AND: return OP_AND;
        case KW_OR: return OP_OR;
        case KW_XOR: return OP_XOR;
        case KW_NAND: return OP_NAND;
        case KW_NOR: return OP_NOR;
        case KW_XNOR: return OP_XNOR;
        default: return 0;
    }
}

// Returns the relational operator code for a token, or zero when the token is not one.
int32_t relational_code(int t) {
    switch (t) {
        case TK_EQ: return OP_EQ;
        case TK_NE: return OP_NE;
        case TK_LT: return OP_LT;
        case TK_LE: return OP_LE;
        case TK_GT: return OP_GT;
        case TK_GE: return OP_GE;
        default: return 0;
    }
}

// Returns the shift operator code for a token, or zero when the token is not one; relation and
// shift_expression rely on the zero to decide whether an operator follows.
int32_t shift_code(int t) {
    switch (t) {
        case KW_SLL: return OP_SLL;
        case KW_SRL: return OP_SRL;
        case KW_SLA: return OP_SLA;
        case KW_SRA: return OP_SRA;
        case KW_ROL: return OP_ROL;
        case KW_ROR: return OP_ROR;
        default: return 0;
    }
}

// `&` maps to OP_CONCAT, which adding_tail types by its own rule rather than through
// resolve_operator.
int32_t adding_code(int t) {
    switch (t) {
        case TK_PLUS: return OP_ADD;
        case TK_MINUS: return OP_SUB;
        case TK_AMP: return OP_CONCAT;
        default: return 0;
    }
}

// Returns the multiplying operator code for a token, or zero when the token is not one; term loops
// while this is non-zero.
int32_t multiplying_code(int t) {
    switch (t) {
        case TK_STAR: return OP_MUL;
        case TK_SLASH: return OP_DIV;
        case KW_MOD: return OP_MOD;
        case KW_REM: return OP_REM;
        default: return 0;
    }
}

// Tokens that can begin a primary. `abs` and `not` are absent on purpose: factor handles them in a
// branch of their own, and any other token leads to its syntax-error path.
bool starts_primary(int t) {
    switch (t) {
        case TK_LPAREN: case TK_INTEGER: case TK_REAL: case TK_STRING: case TK_BITSTR_B: case TK_BITSTR_O:
        case TK_BITSTR_X: case TK_CHAR: case TK_NAME: case KW_NEW: case KW_NULL: return true;
        default: return false;
    }
}

// Unions the named token set into `s` in place. When named_set gives null, `s` is left unchanged.
void add_named(TokenSet* s, NamedSet which) {
    const TokenSet* n = named_set(which);
    if (n) set_union(n, s, s);
}

// Consumes the current token when `code_of` gives it a code.
int32_t read_operator(int32_t (*code_of)(int), const TokenSet* follow) {
    int32_t code = code_of(tok());
    if (code) expect(tok(), follow);
    return code;
}

// Wraps an operand expression as a positional actual for operator overload resolution. The
// association records the operand's type, and `position` is 0 for the left operand and 1 for the
// right.
ListEntry* argument(ExprNode* e, SymObject* type, int position) {
    SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
    auto* p = pl<AssociationPayload>(a);
    p->association_kind = ASSOC_EXPRESSION;
    p->actual_expression = e;
    p->type = type;
    auto* n = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    n->object = a;
    n->position = position;
    return n;
}

bool compatible(SymObject* t, SymObject* with) { return is_type_compatible(t, with) != 0; }

SymObject* element_of(SymObject* array) { return pl<ArrayPayload>(array)->element_type; }

// BIT as visible where the expression stands.
SymObject* visible_bit() {
    SymObject* b = lookup_name(N_BIT);
    return b && b->kind == KIND_ENUM_TYPE ? b : nullptr;
}

bool boolean_or_bit(SymObject* t) {
    SymObject* bit = visible_bit();
    return compatible(t, std_boolean) || (bit && compatible(t, bit));
}

// Base type of a constrained array subtype (itself when it has none).
SymObject* array_base(SymObject* a) {
    if (a && a->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(a)->base_array) return pl<ArrayPayload>(a)->base_array;
    return a;
}

// A fresh one-dimensional array type with INTEGER as its only index subtype. Concatenation uses it
// as its result when no operand supplies a base array.
SymObject* new_array_type(SymObject* element) {
    SymObject* a = declare(KIND_NONE, KIND_ARRAY_TYPE);
    auto* p = pl<ArrayPayload>(a);
    p->dimensions = 1;
    p->element_type = element;
    auto* ix = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    ix->object = std_integer;
    p->index_subtypes = ix;
    return a;
}

// Turns `node` into a leaf holding the call.
void make_call_leaf(ExprNode* node, SymObject* call) {
    node->op = OP_LEAF;
    node->left = nullptr;
    node->right = nullptr;
    node->leaf = call;
}

// A chain root whose operand was resolved to a function: the root keeps
// OP_GROUP and holds the call as its left operand.
void hold_call(ExprNode* root, SymObject* call) {
    root->op = OP_GROUP;
    root->left = new_leaf(call);
    root->right = nullptr;
}

// Chains left-associatively. For `a + b - c`, the node holding a+b becomes the left of a new
// group, which the next iteration fills with `-` and c.
ExprNode* group_over(ExprNode* filled) {
    ExprNode* g = new_expr_node();
    g->op = OP_GROUP;
    g->left = filled;
    return g;
}

// Strips a non-negated group wrapper. It returns the left operand, or the right one when the left
// is missing. A negated group is kept, because dropping it would lose the sign.
ExprNode* unwrap(ExprNode* root) {
    if (root && root->op == OP_GROUP && !root->negate) return root->left ? root->left : root->right;
    return root;
}

// Null counts as an error type, so the operator checks stay silent when an operand's type was
// never found.
bool is_error(SymObject* t) { return !t || t == error_type; }

} // namespace

int32_t relational_operator(const TokenSet* follow) { return read_operator(relational_code, follow); }
int32_t shift_operator(const TokenSet* follow) { return read_operator(shift_code, follow); }
int32_t adding_operator(const TokenSet* follow) { return read_operator(adding_code, follow); }
int32_t multiplying_operator(const TokenSet* follow) { return read_operator(multiplying_code, follow); }
// Reads only a leading `+` or `-`, giving OP_ADD or OP_SUB. Any other token yields 0 and is not
// consumed.
int32_t sign(const TokenSet* follow) {
    if (tok() == TK_PLUS || tok() == TK_MINUS) return read_operator(adding_code, follow);
    return 0;
}

// Turns an operator code back into the token used as the operator's designator for overload
// resolution. Any code not listed is treated as a fatal internal error.
int32_t op2index(int32_t code) {
    switch (code) {
        case OP_AND: return KW_AND;
        case OP_OR: return KW_OR;
        case OP_XOR: return KW_XOR;
        case OP_NAND: return KW_NAND;
        case OP_NOR: return KW_NOR;
        case OP_ABS: return KW_ABS;
        case OP_NOT: return KW_NOT;
        case OP_POW: return TK_POW;
        case OP_MUL: return TK_STAR;
        case OP_DIV: return TK_SLASH;
        case OP_MOD: return KW_MOD;
        case OP_REM: return KW_REM;
        case OP_ADD: return TK_PLUS;
        case OP_SUB: return TK_MINUS;
        case OP_CONCAT: return TK_AMP;
        case OP_EQ: return TK_EQ;
        case OP_NE: return TK_NE;
        case OP_LT: return TK_LT;
        case OP_LE: return TK_LE;
        case OP_GT: return TK_GT;
        case OP_GE: return TK_GE;
        case OP_XNOR: return KW_XNOR;
        case OP_ROL: return KW_ROL;
        case OP_ROR: return KW_ROR;
        case OP_SLL: return KW_SLL;
        case OP_SRL: return KW_SRL;
        case OP_SLA: return KW_SLA;
        case OP_SRA: return KW_SRA;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_OP2INDEX);
    }
}

// Looks for a user-visible operator function that fits the operand types. For a binary operator,
// the innermost type context (pushed by the caller) is popped while resolution runs and then
// pushed back. A null result tells the caller to apply the predefined operator rules.
SymObject* resolve_operator(ExprNode* node, SymObject* left_type, SymObject* right_type) {
    bool binary = node->right != nullptr;
    ListEntry* args = argument(node->left, left_type, 0);
    if (binary) args->next = argument(node->right, right_type, 1);
    bool held = false;
    SymObject* context = nullptr;
    if (binary && type_context) {
        context = pop_type_context();
        held = true;
    }
    SymObject* s = resolve_subprogram_call(nullptr, op2index(node->op), args, 1);
    if (held) push_type_context(context);
    if (!s) return nullptr;  // the temporary list stays unreferenced
    SymObject* call = new_anonymous_object(KIND_CALL);
    pl<CallPayload>(call)->callee = s;
    pl<CallPayload>(call)->arguments = args;
    return call;
}

// Builds a one-argument call whose single actual is an object, typed by type_of(object).
SymObject* make_object_call(SymObject* subprogram, SymObject* object) {
    SymObject* call = new_anonymous_object(KIND_CALL);
    SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
    auto* p = pl<AssociationPayload>(a);
    p->association_kind = ASSOC_OBJECT;
    p->actual_object = object;
    p->type = type_of(object);
    auto* n = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    n->object = a;
    pl<CallPayload>(call)->callee = subprogram;
    pl<CallPayload>(call)->arguments = n;
    return call;
}

// A plain, non-negated leaf is passed as an object actual. Anything else, including a negated
// leaf, is passed as an expression actual typed by `type`.
SymObject* make_expression_call(SymObject* subprogram, ExprNode* node, SymObject* type) {
    if (node && node->op == OP_LEAF && !node->negate) return make_object_call(subprogram, node->leaf);
    SymObject* call = new_anonymous_object(KIND_CALL);
    pl<CallPayload>(call)->callee = subprogram;
    pl<CallPayload>(call)->arguments = argument(node, type, 0);
    return call;
}

// Resolves only one level of aliasing.
SymObject* alias_target(SymObject* object) {
    if (object && object->kind == KIND_ALIAS) return pl<AliasPayload>(object)->aliased_name;
    return object;
}

// Only the right operand's element (or scalar) type is checked for BOOLEAN or BIT. The left
// operand is covered by check_type_match against the right. For example, bit_vector `and`
// bit_vector passes because the element type is BIT.
SymObject* check_logical_operands(SymObject* left_type, SymObject* right_type) {
    SymObject* r = strip_subtypes(right_type);
    SymObject* e = is_array_kind(r) ? element_of(r) : r;
    if (!boolean_or_bit(e)) report_error_msg(Msg::C0094_IMPROPER_OPERAND_TYPES_FOR_LOGICAL_OPERATOR);
    return check_type_match(left_type, right_type, 1);
}

// Types `&` across its four cases. Element & element gives a new array of the matched type. Array
// & element and element & array check the element and give the array's base. Array & array gives
// the base of the left operand, else the right, else a new array type.
SymObject* concatenation_type(SymObject* left_type, SymObject* right_type) {
    SymObject* l = strip_subtypes(left_type);
    SymObject* r = strip_subtypes(right_type);
    bool la = is_array_kind(l);
    bool ra = is_array_kind(r);
    // The base an operand lends to the result. An anonymous subtype made
    // for an aggregate (or typed after one) has none: its bounds must not
    // become those of the whole concatenation.
    auto base_of = [](SymObject* a) -> SymObject* {
        // Only an array subtype can lend a base. Any other kind returns null, and the caller then
        // builds a new array type.
        if (a->kind != KIND_ARRAY_SUBTYPE) return nullptr;
        // The walk down the base_array links is capped at 100 steps.
        for (int i = 0; i < 100 && a->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(a)->base_array; ++i)
            a = pl<ArrayPayload>(a)->base_array;
        return a->kind == KIND_ARRAY_SUBTYPE && a->name == ID_ANONYMOUS ? nullptr : a;
    };
    if (!la && !ra) return new_array_type(check_type_match(l, r, 1));
    if (la && !ra) {
        check_type_match(element_of(l), r, 1);
        SymObject* b = base_of(l);
        return b ? b : new_array_type(element_of(l));
    }
    if (!la && ra) {
        check_type_match(l, element_of(r), 1);
        SymObject* b = base_of(r);
        return b ? b : new_array_type(element_of(r));
    }
    check_type_match(l, r, 1);
    if (SymObject* b = base_of(l)) return b;
    if (SymObject* b = base_of(r)) return b;
    return new_array_type(element_of(l));
}

// Predefined typing for `*` and `/` over universal and physical types. universal_integer *
// physical gives the physical type, universal_real / universal_integer gives universal_real, and
// physical / physical gives universal_integer. physical * physical matches no row, so it is
// reported and universal_integer is returned.
SymObject* multiplying_result_type(SymObject* left_type, SymObject* right_type, int32_t code) {
    // After an error the operands already stand for nothing: stay quiet.
    if (is_error(left_type)) return right_type ? right_type : error_type;
    if (is_error(right_type)) return left_type;
    SymObject* l = element_base_type(left_type);
    SymObject* r = element_base_type(right_type);
    SymObject* ui = universal_integer;
    SymObject* ur = universal_real;
    bool rphys = r && r->kind == KIND_PHYSICAL_TYPE;
    if (l == ui) {
        if (r == ui) return left_type;
        if (rphys && code == OP_MUL) return right_type;
        if (r == ur) return right_type;
    } else if (l == ur) {
        if (r == ur) return left_type;
        if (rphys && code == OP_MUL) return right_type;
        if (r == ui) return left_type;
    } else if (l && l->kind == KIND_PHYSICAL_TYPE) {
        if (r == ui || r == ur) return left_type;
        if (rphys && code == OP_DIV) return ui;
    }
    report_error_msg(Msg::C0094_INVALID_OPERAND_TYPE_FOR_MULTIPLYING_OPERATOR);
    return ui;
}

ExprNode* expression(SymObject** type, const TokenSet* follow) {
    // Logical keywords and string tokens are added to the follow set so that parsing the first
    // relation stops in front of them.
    WorkSet w(follow, {KW_AND, KW_OR, KW_XOR, KW_NAND, KW_NOR, KW_XNOR, TK_STRING});
    SymObject* t = nullptr;
    ExprNode* r = relation(&t, w.s);
    // When a logical operator follows, the first relation's type becomes the type context for the
    // rest of the chain and is popped afterwards. Otherwise the single relation is folded at once.
    if (logical_code(tok())) {
        push_type_context(t);
        ExprNode* root = new_expr_node();
        root->left = r;
        r = logical_tail(root, t, &t, follow);
        pop_type_context();
    } else {
        r = fold_expression(r);
    }
    if (type) *type = t;
    return r;
}

// The first operator decides how the chain may continue. `and` and `or` may repeat only
// themselves, `nand` and `nor` take exactly one right operand, and `xor` and `xnor` may be mixed.
// A different operator ends the loop and is left to check_follow.
ExprNode* logical_tail(ExprNode* root, SymObject* left_type, SymObject** type, const TokenSet* follow) {
    int first = tok();
    int32_t first_code = logical_code(first);
    ExprNode* cur = root;
    SymObject* t = left_type;
    // Each step consumes the operator and parses the right relation. It tries an operator function
    // first and otherwise applies the predefined logical check and regroups.
    auto pass = [&](int32_t code, const TokenSet* right_follow) {
        expect(tok(), right_follow);
        SymObject* rt = nullptr;
        ExprNode* right = relation(&rt, right_follow);
        cur->op = code;
        cur->right = right;
        if (SymObject* call = resolve_operator(cur, t, rt)) {
            hold_call(cur, call);
            t = type_of(call);
        } else {
            t = check_logical_operands(t, rt);
            cur = group_over(cur);
        }
    };
    if (first_code == OP_AND || first_code == OP_OR) {
        // The first operator is added to the follow set, so each right relation stops at the next
        // repetition of that operator.
        WorkSet w(follow, {first});
        while (tok() == first) pass(first_code, w.s);
    } else if (first_code == OP_NAND || first_code == OP_NOR) {
        pass(first_code, follow);
    } else if (first_code == OP_XOR || first_code == OP_XNOR) {
        WorkSet w(follow, {KW_XOR, KW_XNOR});
        while (tok() == KW_XOR || tok() == KW_XNOR) pass(logical_code(tok()), w.s);
    } else {
        // With no logical operator, the root becomes a bare group and unwrap hands back its left
        // relation.
        cur->op = OP_GROUP;
    }
    check_follow(follow);
    ExprNode* r = unwrap(cur);
    if (type) *type = t;
    return fold_expression(r);
}

ExprNode* relation(SymObject** type, const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::RelationalOp);
    // In VHDL-93 mode, the operands of a relation are shift expressions; otherwise they are simple
    // expressions.
    bool v93 = actx().vhdl93 != 0;
    SymObject* lt = nullptr;
    ExprNode* l = v93 ? shift_expression(&lt, w.s) : simple_expression(&lt, w.s);
    SymObject* t = lt;
    // A relation has at most one relational operator, so `a = b = c` is not chained here.
    if (relational_code(tok())) {
        push_type_context(lt);
        ExprNode* node = new_expr_node();
        node->left = l;
        WorkSet wo(follow, {});
        add_named(wo.s, NamedSet::ExpressionStart);
        node->op = relational_operator(wo.s);
        SymObject* rt = nullptr;
        node->right = v93 ? shift_expression(&rt, follow) : simple_expression(&rt, follow);
        if (SymObject* call = resolve_operator(node, lt, rt)) {
            make_call_leaf(node, call);
            t = type_of(call);
        } else {
            // The predefined relational operators only require matching operand types and always
            // yield BOOLEAN.
            check_type_match(lt, rt, 1);
            t = std_boolean;
        }
        pop_type_context();
        l = node;
    }
    check_follow(follow);
    if (type) *type = t;
    return l;
}

ExprNode* shift_expression(SymObject** type, const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::ShiftOp);
    SymObject* lt = nullptr;
    ExprNode* l = simple_expression(&lt, w.s);
    SymObject* t = lt;
    // At most one shift operator is read; its right operand is a simple expression.
    if (shift_code(tok())) {
        push_type_context(lt);
        ExprNode* node = new_expr_node();
        node->left = l;
        WorkSet wo(follow, {});
        add_named(wo.s, NamedSet::ExpressionStart);
        node->op = shift_operator(wo.s);
        SymObject* rt = nullptr;
        node->right = simple_expression(&rt, follow);
        if (SymObject* call = resolve_operator(node, lt, rt)) {
            make_call_leaf(node, call);
            t = type_of(call);
        } else {
            SymObject* sl = strip_subtypes(lt);
            // For the predefined shifts, the left operand must be an array whose element is
            // BOOLEAN or BIT, and the right operand must match INTEGER. The result keeps the left
            // operand's stripped type.
            if (!is_error(sl) && (!is_array_kind(sl) || !boolean_or_bit(element_of(sl))))
                report_error_msg(Msg::C0158_IMPROPER_LEFT_OPERAND_TYPE_FOR_SHIFT);
            if (!type_matches(rt, std_integer)) report_error_msg(Msg::C0159_SHIFT_OPERATORS_REQUIRE_A_INTEGER_RIGHT);
            t = sl;
        }
        pop_type_context();
        l = node;
    }
    if (type) *type = t;
    return l;
}

ExprNode* simple_expression(SymObject** type, const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::AddingOp);
    int32_t s = 0;
    // A sign is read only when no pending primary is waiting. The sign applies to the first term
    // as a whole, so in `-a * b` it covers `a * b`.
    if (!pending_primary && (tok() == TK_PLUS || tok() == TK_MINUS)) {
        WorkSet ws(w.s, {});
        add_named(ws.s, NamedSet::TermStart);
        s = sign(ws.s);
    }
    SymObject* t = nullptr;
    ExprNode* e = term(&t, w.s);
    if (s) {
        // A stack node used only as input to resolve_operator. The argument stores `e` itself, so
        // the temporary node does not outlive this block.
        ExprNode tmp{};
        tmp.op = s;
        tmp.left = e;
        if (SymObject* call = resolve_operator(&tmp, t, nullptr)) {
            e = new_leaf(call);
            t = type_of(call);
        } else if (s == OP_SUB) {
            int32_t vk = value_kind_of_type(t);
            if (!is_error(t) && vk != VALUE_INTEGER && vk != VALUE_TIME && vk != VALUE_REAL)
                report_error_msg(Msg::C0094_IMPROPER_TYPE_FOR_NEGATION_OPERATOR);
            e->negate ^= 1;
        }
    }
    if (adding_code(tok())) {
        push_type_context(t);
        ExprNode* root = new_expr_node();
        root->left = e;
        e = adding_tail(root, t, &t, follow);
        pop_type_context();
    }
    if (type) *type = t;
    return e;
}

// `&` always goes through concatenation_type and never through resolve_operator. `+` and `-` first
// try an operator function; otherwise enumeration types and non-numeric types are reported, and
// the error leaves the running type unchanged.
ExprNode* adding_tail(ExprNode* root, SymObject* left_type, SymObject** type, const TokenSet* follow) {
    ExprNode* cur = root;
    SymObject* t = left_type;
    WorkSet wo(follow, {});
    add_named(wo.s, NamedSet::TermStart);
    WorkSet wr(follow, {TK_STRING});
    add_named(wr.s, NamedSet::AddingOp);
    bool any = false;
    while (int32_t code = adding_code(tok())) {
        any = true;
        adding_operator(wo.s);
        SymObject* rt = nullptr;
        ExprNode* right = term(&rt, wr.s);
        cur->op = code;
        cur->right = right;
        if (code == OP_CONCAT) {
            t = concatenation_type(t, rt);
        } else if (SymObject* call = resolve_operator(cur, t, rt)) {
            hold_call(cur, call);
            t = type_of(call);
            continue;
        } else {
            SymObject* sl = strip_subtypes(t);
            int32_t vk = value_kind_of_type(sl);
            if (!is_error(sl) && ((sl && sl->kind == KIND_ENUM_TYPE) ||
                                  (vk != VALUE_INTEGER && vk != VALUE_TIME && vk != VALUE_REAL)))
                report_error_msg(Msg::C0094_IMPROPER_TYPES_FOR_ADDING_OPERATORS);
            else
                t = check_type_match(t, rt, 1);
        }
        cur = group_over(cur);
    }
    // With no adding operator, the root becomes a bare group, so unwrap returns the original term.
    if (!any) cur->op = OP_GROUP;
    if (type) *type = t;
    return unwrap(cur);
}

// A term is factors joined left-associatively by `*`, `/`, `mod` and `rem`. Each right factor is
// parsed with the multiplying operators in its follow set.
ExprNode* term(SymObject** type, const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::MultiplyingOp);
    SymObject* t = nullptr;
    ExprNode* l = factor(&t, w.s);
    if (multiplying_code(tok())) {
        push_type_context(t);
        ExprNode* cur = new_expr_node();
        cur->left = l;
        WorkSet wo(w.s, {});
        add_named(wo.s, NamedSet::PrimaryStart);
        while (int32_t code = multiplying_code(tok())) {
            multiplying_operator(wo.s);
            SymObject* rt = nullptr;
            ExprNode* right = factor(&rt, w.s);
            cur->op = code;
            cur->right = right;
            if (SymObject* call = resolve_operator(cur, t, rt)) {
                hold_call(cur, call);
                t = type_of(call);
                continue;
            }
            // The predefined `mod` and `rem` need INTEGER-compatible operands. On a mismatch the
            // result is forced to INTEGER; on success it stays the left type.
            if (code == OP_MOD || code == OP_REM) {
                if (!compatible(t, std_integer) || !compatible(rt, std_integer)) {
                    report_error_msg(Msg::C0094_IMPROPER_OPERAND_TYPES_FOR_MOD_OR);
                    t = std_integer;
                }
            } else {
                t = multiplying_result_type(t, rt, code);
            }
            cur = group_over(cur);
        }
        pop_type_context();
        check_follow(follow);
        l = unwrap(cur);
    }
    if (type) *type = t;
    return l;
}

ExprNode* factor(SymObject** type, const TokenSet* follow) {
    SymObject* t = nullptr;
    ExprNode* e;
    // A pending primary (already parsed) is used once and cleared, so the next factor parses from
    // the token stream again.
    if (pending_primary || starts_primary(tok())) {
        if (pending_primary) {
            e = pending_primary;
            t = pending_primary_type;
            pending_primary = nullptr;
            pending_primary_type = nullptr;
        } else {
            WorkSet wp(follow, {TK_POW, TK_STRING});
            e = primary(&t, wp.s);
        }
        // At most one `**` is accepted, and both of its operands are primaries, so `a ** b ** c`
        // is not chained here.
        if (tok() == TK_POW) {
            push_type_context(t);
            ExprNode* node = new_expr_node();
            node->op = OP_POW;
            node->left = e;
            WorkSet wo(follow, {});
            add_named(wo.s, NamedSet::PrimaryStart);
            expect(TK_POW, wo.s);
            SymObject* rt = nullptr;
            node->right = primary(&rt, follow);
            if (SymObject* call = resolve_operator(node, t, rt)) {
                make_call_leaf(node, call);
                t = type_of(call);
            } else {
                // The predefined `**` needs an INTEGER- or REAL-compatible left operand and an
                // INTEGER-compatible right operand. A bad left operand makes the result
                // error_type.
                if (!compatible(t, std_integer) && !compatible(t, std_real)) {
                    report_error_msg(Msg::C0095_LEFT_OPERAND_OF_MUST_BE_AN);
                    t = error_type;
                }
                if (!compatible(rt, std_integer)) report_error_msg(Msg::C0096_RIGHT_OPERAND_OF_MUST_BE_AN);
            }
            pop_type_context();
            e = node;
        }
    } else if (tok() == KW_ABS || tok() == KW_NOT) {
        ExprNode* node = new_expr_node();
        node->op = tok() == KW_ABS ? OP_ABS : OP_NOT;
        WorkSet wo(follow, {});
        add_named(wo.s, NamedSet::PrimaryStart);
        expect(tok(), wo.s);
        node->left = primary(&t, follow);
        // When no operator function is found, `abs` and `not` get no predefined check, and the
        // result keeps the operand's type.
        if (SymObject* call = resolve_operator(node, t, nullptr)) {
            make_call_leaf(node, call);
            t = type_of(call);
        }
        e = node;
    } else {
        // On a token that cannot begin a factor, the parser skips to the follow set and returns a
        // dummy leaf typed error_type, so callers can go on without further errors.
        syntax_error_skip(follow, 1, tok());
        if (type) *type = error_type;
        return new_leaf(dummy_variable);
    }
    check_follow(follow);
    if (type) *type = t;
    return e;
}
