// Static tests, constant folding of expression trees, concatenation and
// comparison of array values, range folding and the symbolic difference of
// two bound expressions.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "diag.h"
#include "exprval.h"
#include "names.h"
#include "pools.h"
#include "predef.h"
#include "sem.h"
#include "typerules.h"

// Read by is_static: while it is true, non-leaf nodes and generic values count as static;
// is_locally_static clears it for the length of one is_static call.
bool static_mode = true;

namespace {

// 32-bit two's complement arithmetic.
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// Each operation works on uint32_t, so overflow wraps modulo 2^32 instead of being undefined; for
// example, wrap_add(INT32_MAX, 1) gives INT32_MIN.
int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t wrap_neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Quotient truncating toward zero; the most negative value by -1 wraps to itself.
int32_t wrap_div(int32_t a, int32_t b) { return b == -1 ? wrap_neg(a) : a / b; }
// A divisor of -1 is answered with 0, which is a % -1 for every a, so INT32_MIN % -1 is never
// evaluated.
int32_t wrap_rem(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
// Conversion of a double truncating toward zero (saturated outside the range).
int32_t to_int(double d) { return double_to_int32(d).value; }

// Thrown instead of the internal error when the operands were already
// refused by the type checks (an error has been counted): the node is then
// left unfolded and the compile goes on.
struct FoldRefused {};

// Never returns. After an error has been counted it throws FoldRefused, which compactor catches to
// leave the node unfolded; with no error counted it raises the fatal internal error.
[[noreturn]] void compactor_stop() {
    if (actx().error_count > 0) throw FoldRefused{};
    fatal_error(Msg::C0034_INTERNAL_ERROR_COMPACTOR);
}

// Builds a fresh record from every field of v, with id set back to 0, so the folded result can be
// changed without touching the record it came from.
ValueRec* copy_value(const ValueRec* v) {
    ValueRec* c = new_value_rec();
    *c = *v;
    c->id = 0;
    return c;
}

// Both the real and the integer fields are negated, because which of them is read later depends on
// value_kind.
ValueRec* negated_copy(const ValueRec* v) {
    ValueRec* c = copy_value(v);
    c->real_value = -c->real_value;
    c->int_value = wrap_neg(c->int_value);
    return c;
}

// These are the kinds whose payload static_value and static_constant read as a ValueRec.
bool is_value_kind(int32_t kind) { return kind == KIND_CONSTANT || kind == KIND_ENUM_LITERAL || kind == KIND_GENERIC_VALUE; }

// Follows subtypes to the base type; an array type is not followed further.
SymObject* aggregate_shape_type(SymObject* t) { return strip_subtypes(t); }

// True when the bounds of t are all fixed: an unconstrained array type gives false, and so does
// any index that is not a KIND_SUBTYPE or whose range is missing or still an expression. The check
// then recurses into the element type. A non-array type, a null type or a depth past 64 gives
// true.
bool statically_constrained(SymObject* t, int depth) {
    t = aggregate_shape_type(t);
    if (!t || depth > 64) return true;
    if (t->kind == KIND_ARRAY_TYPE) return false;
    if (t->kind != KIND_ARRAY_SUBTYPE) return true;
    auto* a = pl<ArrayPayload>(t);
    for (ListEntry* i = a->index_subtypes; i; i = i->next) {
        SymObject* s = i->object;
        if (!s || s->kind != KIND_SUBTYPE) return false;
        RangeRec* r = pl<SubtypePayload>(s)->range;
        if (!r || r->range_kind == RANGE_EXPR) return false;
    }
    return statically_constrained(a->element_type, depth + 1);
}

// Every element expression must be static, and every name, range or expression choice must be a
// value, an integer range or static. A choice of any other kind is accepted only when the
// aggregate's type is statically constrained, so that its bounds come from the type.
bool aggregate_is_static(SymObject* aggregate) {
    auto* ap = pl<AggregatePayload>(aggregate);
    bool others = false;
    for (AggregateElement* el = ap->aggregate_elements; el; el = el->next) {
        if (!is_static(el->expr)) return false;
        for (ChoiceRec* c = el->choices; c; c = c->next) {
            switch (c->kind) {
                case CHOICE_NAME:
                    if (!c->name || !is_value_kind(c->name->kind)) return false;
                    break;
                case CHOICE_RANGE:
                    if (!c->range || c->range->range_kind != RANGE_INTEGER) return false;
                    break;
                case CHOICE_EXPR:
                    if (!is_static(c->expr)) return false;
                    break;
                default: others = true; break;
            }
        }
    }
    return !others || statically_constrained(ap->type, 0);
}

bool is_constant_leaf(const ExprNode* e) { return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == KIND_CONSTANT; }
bool is_leaf_of(const ExprNode* e, int32_t kind) { return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == kind; }

// A leaf of a new anonymous constant holding `v`.
ExprNode* constant_leaf(ValueRec* v) {
    // The record v becomes the payload as given; it is not copied here.
    SymObject* c = new_anonymous_object(KIND_CONSTANT);
    c->payload = v;
    return new_leaf(c);
}

bool is_physical(SymObject* t) {
    t = strip_subtypes(t);
    return t && t->kind == KIND_PHYSICAL_TYPE;
}

// ---- Attribute folding ----------------------------------------------------

ValueRec* fold_attribute(SymObject* name) {
    // x is the prefix object, and id selects the attribute by its name.
    auto* a = pl<AttributeNamePayload>(name);
    SymObject* x = a->prefix;
    int32_t id = a->attribute->name;
    switch (id) {
        case N_LEFT:
        case N_RIGHT:
        case N_HIGH:
        case N_LOW:
        case N_LENGTH:
        case N_BEHAVIOR:
        case N_STRUCTURE:
        // Bound, length and direction attributes are evaluated by attribute_value_of, without
        // looking at the parameter.
        case ID_ATTR_DIRECTION: return attribute_value_of(name);
        default: break;
    }
    // The parameter of this attribute is folded first, so that it can become the constant leaf
    // that the test below requires.
    if (id == ID_ATTR_QUALIFY) a->parameter = fold_expression(a->parameter);
    ExprNode* p = a->parameter;
    // Only a leaf of a value (or of a static aggregate) has a static value to copy.
    if (!p || !is_locally_static(p) || p->op != OP_LEAF || !p->leaf ||
        !(is_value_kind(p->leaf->kind) || p->leaf->kind == KIND_AGGREGATE))
        return nullptr;
    ValueRec* v;
    switch (id) {
        case N_POS:
            // POS keeps the value of the parameter and only retypes it as universal_integer.
            v = static_constant(p);
            v->type = universal_integer;
            return v;
        case N_VAL:
        case ID_ATTR_QUALIFY:
            // VAL and the qualifying attribute keep the parameter's value and give it the prefix
            // type x.
            v = static_constant(p);
            v->type = x;
            return v;
        case N_SUCC:
        case N_PRED:
        case N_LEFTOF:
        case N_RIGHTOF: {
            v = static_constant(p);
            int step;
            if (id == N_SUCC) step = 1;
            else if (id == N_PRED) step = -1;
            else {
                int d = get_direction(x, nullptr);
                // With d equal to 1, LEFTOF steps by -1 and RIGHTOF by +1; with d equal to 0 the
                // steps are reversed.
                step = id == N_LEFTOF ? 1 - 2 * d : 2 * d - 1;
            }
            v->real_value += step;
            v->int_value = wrap_add(v->int_value, step);
            // The stepped value is retyped as universal_integer whatever the prefix type.
            v->type = universal_integer;
            return v;
        }
        default: return nullptr;
    }
}

// ---- Operators --------------------------------------------------------------

ValueRec* fold_logical(int32_t op, const ValueRec* l, const ValueRec* r) {
    // NAND and NOR treat a and b as booleans held as 0 or 1; the default branch serves OP_NOR.
    auto combine = [op](int32_t a, int32_t b) -> int32_t {
        switch (op) {
            case OP_AND: return a & b;
            case OP_OR: return a | b;
            case OP_XOR: return a ^ b;
            case OP_NAND: return (a & b) == 0 ? 1 : 0;
            default: return (a | b) == 0 ? 1 : 0;
        }
    };
    // The result keeps the left operand's kind and type; its expr link is cleared.
    ValueRec* v = copy_value(l);
    v->expr = nullptr;
    if (l->value_kind == VALUE_INTEGER) {
        v->int_value = combine(l->int_value, r->int_value);
        return v;
    }
    if (l->value_kind != VALUE_INTEGER_ARRAY) compactor_stop();
    // For arrays, int_value holds the element count; a negative count is taken as 0, and a right
    // operand that is not an integer array counts as empty.
    int32_t ln = l->int_value > 0 ? l->int_value : 0;
    int32_t rn = r->value_kind == VALUE_INTEGER_ARRAY && r->int_value > 0 ? r->int_value : 0;
    int32_t n = ln > rn ? ln : rn;
    int32_t m = ln < rn ? ln : rn;
    v->int_value = n;
    v->text = nullptr;
    // At least one slot is allocated, so a zero-length result still has an element buffer.
    v->int_elements = static_cast<int32_t*>(node_alloc(sizeof(int32_t) * (n > 0 ? n : 1)));
    for (int32_t i = 0; i < m; ++i) {
        int32_t a = l->int_elements ? l->int_elements[i] : 0;
        int32_t b = r->int_elements ? r->int_elements[i] : 0;
        v->int_elements[i] = combine(a, b);
    }
    return v;
}

ValueRec* fold_relational(int32_t op, const ValueRec* l, const ValueRec* r) {
    int cmp;
    switch (l->value_kind) {
        // The second comparison yields 0 or 1, so cmp is always -1, 0 or 1.
        case VALUE_INTEGER: cmp = l->int_value < r->int_value ? -1 : l->int_value > r->int_value; break;
        case VALUE_TIME:
        case VALUE_REAL: cmp = l->real_value < r->real_value ? -1 : l->real_value > r->real_value; break;
        case VALUE_STRING: {
            // A null text compares as the empty string.
            int c = std::strcmp(l->text ? l->text : "", r->text ? r->text : "");
            cmp = c < 0 ? -1 : c > 0;
            break;
        }
        case VALUE_REAL_ARRAY:
        case VALUE_INTEGER_ARRAY: cmp = compare_array_values(const_cast<ValueRec*>(l), const_cast<ValueRec*>(r)); break;
        case VALUE_TIME_ARRAY:
            // Time arrays are compared only for equality; any other operator refuses the fold.
            if (op != OP_EQ) compactor_stop();
            cmp = compare_array_values(const_cast<ValueRec*>(l), const_cast<ValueRec*>(r));
            break;
        default: compactor_stop();
    }
    bool result = false;
    switch (op) {
        case OP_EQ: result = cmp == 0; break;
        case OP_NE: result = cmp != 0; break;
        case OP_LT: result = cmp < 0; break;
        case OP_LE: result = cmp <= 0; break;
        case OP_GT: result = cmp > 0; break;
        // The default branch serves OP_GE.
        default: result = cmp >= 0; break;
    }
    // The boolean result is held as 0 or 1 in both fields and typed std_boolean.
    ValueRec* v = new_value_rec();
    v->value_kind = VALUE_INTEGER;
    v->int_value = result ? 1 : 0;
    v->real_value = v->int_value;
    v->type = std_boolean;
    return v;
}

ValueRec* fold_binary(int32_t op, ValueRec* l, ValueRec* r) {
    switch (op) {
        case OP_AND:
        case OP_OR:
        case OP_XOR:
        case OP_NAND:
        case OP_NOR: return fold_logical(op, l, r);
        case OP_EQ:
        case OP_NE:
        case OP_LT:
        case OP_LE:
        case OP_GT:
        case OP_GE: return fold_relational(op, l, r);
        case OP_CONCAT: {
            ValueRec* v = new_value_rec();
            // The concatenation builds its own type and elements through arraycat.
            arraycat(v, l, r);
            return v;
        }
        default: break;
    }
    // The remaining arithmetic starts from the left operand's kind and type; MUL may replace both
    // below.
    ValueRec* v = new_value_rec();
    v->value_kind = l->value_kind;
    v->type = l->type;
    switch (op) {
        case OP_POW: {
            // A non-integer exponent is treated as 0. This writes into the operand record r.
            if (r->value_kind != VALUE_INTEGER) r->int_value = 0;
            if (l->value_kind == VALUE_INTEGER)
                v->int_value = to_int(std::pow(static_cast<double>(l->int_value), static_cast<double>(r->int_value)));
            else if (l->value_kind == VALUE_TIME || l->value_kind == VALUE_REAL)
                v->real_value = std::pow(l->real_value, static_cast<double>(r->int_value));
            else
                compactor_stop();
            return v;
        }
        case OP_MUL: {
            const ValueRec* from = l;
            // TIME wins when it is on the right. For integer times real, the physical operand
            // decides, so a physical integer times 2.5 stays an integer of that type, computed as
            // to_int(l * 2.5). Otherwise the left operand decides.
            if (r->value_kind == VALUE_TIME) from = r;
            else if (l->value_kind == VALUE_INTEGER && r->value_kind == VALUE_REAL) from = is_physical(l->type) ? l : r;
            else if (l->value_kind == VALUE_REAL && r->value_kind == VALUE_INTEGER) from = is_physical(r->type) ? r : l;
            v->value_kind = from->value_kind;
            v->type = from->type;
            if (v->value_kind == VALUE_INTEGER) {
                if (r->value_kind == VALUE_REAL) v->int_value = to_int(l->int_value * r->real_value);
                else if (l->value_kind == VALUE_REAL) v->int_value = to_int(r->int_value * l->real_value);
                else v->int_value = wrap_mul(l->int_value, r->int_value);
            } else if (v->value_kind == VALUE_TIME || v->value_kind == VALUE_REAL) {
                // Integer operands are widened in place, which overwrites their real_value field.
                if (l->value_kind == VALUE_INTEGER) l->real_value = l->int_value;
                if (r->value_kind == VALUE_INTEGER) r->real_value = r->int_value;
                v->real_value = l->real_value * r->real_value;
            } else {
                compactor_stop();
            }
            return v;
        }
        case OP_DIV:
            if (l->value_kind == VALUE_INTEGER) {
                if (r->value_kind == VALUE_REAL) {
                    // A real zero divisor under an integer dividend is fatal. An integer zero is
                    // only reported, and the value 1 is used so that folding can go on.
                    if (r->real_value == 0.0) fatal_error(Msg::C0033_DIVIDE_BY_ZERO);
                    v->int_value = to_int(l->int_value / r->real_value);
                } else if (r->int_value == 0) {
                    report_error_msg(Msg::C0033_DIVIDE_BY_ZERO);
                    v->int_value = 1;
                } else {
                    v->int_value = wrap_div(l->int_value, r->int_value);
                }
            } else if (l->value_kind == VALUE_TIME || l->value_kind == VALUE_REAL) {
                // An integer divisor is widened in place before the zero test.
                if (r->value_kind == VALUE_INTEGER) r->real_value = r->int_value;
                if (r->real_value == 0.0) {
                    report_error_msg(Msg::C0033_DIVIDE_BY_ZERO);
                    v->real_value = 1.0;
                } else {
                    v->real_value = l->real_value / r->real_value;
                }
            } else {
                compactor_stop();
            }
            return v;
        case OP_MOD:
            if (l->value_kind != VALUE_INTEGER) compactor_stop();
            if (r->int_value == 0) fatal_error(Msg::C0033_DIVIDE_BY_ZERO);
            {
                int32_t m = wrap_rem(l->int_value, r->int_value);
                // MOD takes the sign of the divisor. For -7 mod 3, the remainder -1 has a sign
                // that differs from the divisor, so 3 is added, giving 2; 7 mod -3 gives 1 + (-3)
                // = -2.
                if (m != 0 && ((l->int_value < 0) != (r->int_value < 0))) m = wrap_add(m, r->int_value);
                v->int_value = m;
            }
            return v;
        case OP_REM:
            if (l->value_kind != VALUE_INTEGER) compactor_stop();
            // REM keeps the sign of the dividend. A zero divisor is reported and the value 1 is
            // used.
            if (r->int_value == 0) {
                report_error_msg(Msg::C0033_DIVIDE_BY_ZERO);
                v->int_value = 1;
            } else {
                v->int_value = wrap_rem(l->int_value, r->int_value);
            }
            return v;
        case OP_ADD:
        case OP_SUB:
            if (l->value_kind == VALUE_INTEGER)
                v->int_value = op == OP_ADD ? wrap_add(l->int_value, r->int_value) : wrap_sub(l->int_value, r->int_value);
            else if (l->value_kind == VALUE_TIME || l->value_kind == VALUE_REAL)
                v->real_value = op == OP_ADD ? l->real_value + r->real_value : l->real_value - r->real_value;
            else
                compactor_stop();
            return v;
        default: compactor_stop();
    }
}

ValueRec* fold_unary(int32_t op, const ValueRec* l) {
    ValueRec* v = new_value_rec();
    v->value_kind = l->value_kind;
    v->type = l->type;
    switch (op) {
        case OP_ABS:
            // abs(INT32_MIN) wraps back to INT32_MIN.
            if (l->value_kind == VALUE_INTEGER) v->int_value = l->int_value < 0 ? wrap_neg(l->int_value) : l->int_value;
            else if (l->value_kind == VALUE_TIME || l->value_kind == VALUE_REAL) v->real_value = std::fabs(l->real_value);
            else compactor_stop();
            return v;
        case OP_NOT:
            if (l->value_kind != VALUE_INTEGER) compactor_stop();
            // Any non-zero operand gives 0, and 0 gives 1.
            v->int_value = l->int_value == 0 ? 1 : 0;
            return v;
        case OP_TO_INTEGER:
            v->value_kind = VALUE_INTEGER;
            v->type = std_integer;
            // The conversion truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
            if (l->value_kind == VALUE_TIME || l->value_kind == VALUE_REAL) v->int_value = to_int(l->real_value);
            else if (l->value_kind == VALUE_INTEGER) v->int_value = l->int_value;
            else compactor_stop();
            return v;
        default:  // OP_TO_REAL
            v->value_kind = VALUE_REAL;
            v->type = std_real;
            if (l->value_kind == VALUE_TIME || l->value_kind == VALUE_REAL) v->real_value = l->real_value;
            else if (l->value_kind == VALUE_INTEGER) v->real_value = l->int_value;
            else compactor_stop();
            return v;
    }
}

bool is_unary(int32_t op) { return op == OP_ABS || op == OP_NOT || op == OP_TO_INTEGER || op == OP_TO_REAL; }

// A folded constant operand of a node that does not fold goes back into the
// tree: leaves (and groups over leaves) as they were, anything else as a
// leaf of its value.
ExprNode* restore_operand(ExprNode* original, ValueRec* value) {
    if (original->op == OP_LEAF) return original;
    if (original->op == OP_GROUP && original->left && original->left->op == OP_LEAF) return original;
    return constant_leaf(value);
}

// ---- Symbolic difference ----------------------------------------------------

struct LinearTerms {
    int32_t accumulator;
    int count;
    SymObject* variables[16];
    int32_t coefficients[16];
    bool overflow;
};
// One shared instance, reset by each call to sym_diff.
LinearTerms terms;

bool add_coefficient(SymObject* var, int32_t c) {
    for (int i = 0; i < terms.count; ++i) {
        if (terms.variables[i] == var) {
            terms.coefficients[i] = wrap_add(terms.coefficients[i], c);
            return true;
        }
    }
    if (terms.count == 16) {
        terms.overflow = true;
        return false;
    }
    terms.variables[terms.count] = var;
    terms.coefficients[terms.count++] = c;
    return true;
}

bool walk_terms(ExprNode* e, int sign) {
    if (!e) return true;
    switch (e->op) {
        case OP_LEAF:
            // A leaf counts only as a constant; a bare variable leaf makes the expression
            // unusable.
            if (!is_constant_leaf(e)) return false;
            // The sum is taken in double and saturated to 32 bits.
            terms.accumulator = to_int(terms.accumulator + sign * static_value(e));
            return true;
        case OP_MUL: {
            ExprNode* c = nullptr;
            ExprNode* var = nullptr;
            // Only a product of a constant leaf and a variable leaf, in either order, is accepted.
            if (is_constant_leaf(e->left) && is_leaf_of(e->right, KIND_VARIABLE)) c = e->left, var = e->right;
            else if (is_constant_leaf(e->right) && is_leaf_of(e->left, KIND_VARIABLE)) c = e->right, var = e->left;
            if (!c) return false;
            return add_coefficient(var->leaf, wrap_mul(sign, to_int(static_value(c))));
        }
        case OP_ADD: return walk_terms(e->left, sign) && walk_terms(e->right, sign);
        case OP_SUB: return walk_terms(e->left, sign) && walk_terms(e->right, -sign);
        // Any other operator returns true and adds nothing to the sums.
        default: return true;
    }
}

} // namespace

bool is_static(ExprNode* e) {
    if (!e) return true;
    // A non-leaf node is static only in global mode, and only when both of its operands are
    // static; a missing operand counts as static.
    if (e->op != OP_LEAF) return static_mode && is_static(e->left) && is_static(e->right);
    SymObject* x = e->leaf;
    if (!x) return false;
    switch (x->kind) {
        case KIND_CONSTANT: return true;
        case KIND_GENERIC_VALUE: return static_mode;
        case KIND_ATTRIBUTE_NAME: {
            SymObject* p = pl<AttributeNamePayload>(x)->prefix;
            // An attribute name is static when its prefix is a constant or, in global mode only, a
            // generic value.
            return p && (p->kind == KIND_CONSTANT || (p->kind == KIND_GENERIC_VALUE && static_mode));
        }
        case KIND_AGGREGATE: {
            // A static aggregate must also have a constrained array subtype, so that
            // static_constant can build its value.
            if (!aggregate_is_static(x)) return false;
            SymObject* t = aggregate_shape_type(pl<AggregatePayload>(x)->type);
            return t && t->kind == KIND_ARRAY_SUBTYPE;
        }
        default: return false;
    }
}

bool is_locally_static(ExprNode* e) {
    // Afterwards the flag is set back to true, not to whatever it held before.
    static_mode = false;
    bool r = is_static(e);
    static_mode = true;
    return r;
}

double static_value(ExprNode* e) {
    // Only a leaf of a value object with a payload has a number; anything else is an internal
    // error.
    if (!e || e->op != OP_LEAF) fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_VALUE_1);
    SymObject* x = e->leaf;
    if (!x || !is_value_kind(x->kind) || !x->payload) fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_VALUE_3);
    auto* v = pl<ValueRec>(x);
    double d;
    switch (v->value_kind) {
        case VALUE_TIME:
        case VALUE_REAL: d = v->real_value; break;
        case VALUE_STRING: fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_VALUE_2);
        // Every other value kind is read from int_value, including enumeration positions.
        default: d = v->int_value; break;
    }
    // The leaf's negate flag is applied to the value that is returned.
    return e->negate ? -d : d;
}

ValueRec* static_constant(ExprNode* e) {
    if (!e) return nullptr;
    if (e->op != OP_LEAF) fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_CONSTANT_1);
    SymObject* x = e->leaf;
    if (x && is_value_kind(x->kind) && x->payload) {
        auto* v = pl<ValueRec>(x);
        // The caller always gets a record of its own: a copy, or a negated copy when the leaf is
        // negated.
        return e->negate ? negated_copy(v) : copy_value(v);
    }
    if (x && x->kind == KIND_AGGREGATE) {
        // Named subtypes of a constrained array are followed, as is_static does.
        SymObject* t = aggregate_shape_type(pl<AggregatePayload>(x)->type);
        // The aggregate's value comes from static_array_aggregate. The leaf's negate flag is not
        // applied here; compactor applies it.
        if (t && t->kind == KIND_ARRAY_SUBTYPE) return static_array_aggregate(x);
        fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_CONSTANT_1);
    }
    fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_CONSTANT_2);
}

bool is_plain_leaf(ExprNode* e) { return e && e->op == OP_LEAF && e->negate == 0; }

// When the whole subtree folds, this sets *value and *constant = 1 and returns nullptr, so the
// caller must store the value. Otherwise *constant is 0 and the node, possibly with some children
// rewritten, is returned.
ExprNode* compactor(ExprNode* e, ValueRec** value, int* constant) {
    *value = nullptr;
    *constant = 0;
    if (!e) return nullptr;
    ValueRec* v = nullptr;
    int32_t op = e->op;
    if (op == OP_LEAF) {
        SymObject* x = e->leaf;
        // A leaf whose object has any FLAG_MODE_MASK bit set is never folded.
        if (!x || (x->flags & FLAG_MODE_MASK) != 0) return e;
        switch (x->kind) {
            case KIND_CONSTANT:
            // The payload itself is handed up, not a copy; fold_expression copies it when it would
            // become the result.
            case KIND_ENUM_LITERAL: v = pl<ValueRec>(x); break;
            case KIND_AGGREGATE:
                if (is_static(e)) {
                    v = static_constant(e);
                    // The aggregate's negation is applied here, which is why the general negation
                    // below skips aggregates.
                    if (e->negate) v = negated_copy(v);
                }
                break;
            case KIND_ATTRIBUTE_NAME: {
                SymObject* attr = pl<AttributeNamePayload>(x)->attribute;
                // Only predefined attributes are folded.
                if (attr && (attr->flags & FLAG_PREDEFINED_ATTR)) v = fold_attribute(x);
                break;
            }
            default: break;
        }
        if (!v) return e;
        if (e->negate && x->kind != KIND_AGGREGATE) v = negated_copy(v);
        *value = v;
        *constant = 1;
        return nullptr;
    }
    if (op == OP_GROUP) {
        ExprNode* operand = e->left ? e->left : e->right;
        if (!operand) return e;
        // The group's negation is pushed down modulo 2, so -(-(x)) cancels. The group node then
        // drops out: the parent receives whatever compacting the operand returns.
        operand->negate = (e->negate + operand->negate) % 2;
        e->negate = 0;
        return compactor(operand, value, constant);
    }
    // Operators outside the range from AND to TO_REAL, and those from XNOR to SRA, are not folded.
    if (op < OP_AND || op > OP_TO_REAL || (op >= OP_XNOR && op <= OP_SRA)) return e;
    if (is_unary(op)) {
        ValueRec* lv;
        int lc;
        ExprNode* left = e->left;
        // e->left becomes nullptr when the operand folds; a refusal below must then restore it.
        e->left = compactor(left, &lv, &lc);
        if (!lc) {
            // A unary node has one operand: it cannot be partly constant.
            return e;
        }
        try {
            v = fold_unary(op, lv);
        } catch (const FoldRefused&) {
            e->left = restore_operand(left, lv);
            return e;
        }
    } else {
        ExprNode* left = e->left;
        ExprNode* right = e->right;
        ValueRec *lv, *rv;
        int lc, rc;
        e->left = compactor(left, &lv, &lc);
        e->right = compactor(right, &rv, &rc);
        // When only one side is constant, that side goes back into the tree as a leaf, and the
        // node stays unfolded.
        if (!lc || !rc) {
            if (lc) e->left = restore_operand(left, lv);
            if (rc) e->right = restore_operand(right, rv);
            return e;
        }
        try {
            v = fold_binary(op, lv, rv);
        } catch (const FoldRefused&) {
            e->left = restore_operand(left, lv);
            e->right = restore_operand(right, rv);
            return e;
        }
    }
    // The node's own negation is applied to the folded value.
    if (e->negate) v = negated_copy(v);
    *value = v;
    *constant = 1;
    return nullptr;
}

ExprNode* fold_expression(ExprNode* e) {
    if (!e) return nullptr;
    ExprNode* node = e;
    // The walk over nested groups stops after 100000 hops.
    for (int hops = 0; node->op == OP_GROUP && hops < 100000; ++hops) {
        ExprNode* operand = node->left ? node->left : node->right;
        if (!operand) break;
        operand->negate = (node->negate + operand->negate) % 2;
        node = operand;
    }
    // The group negations now sit on the node reached, so the groups above it
    // are left out of the result.
    if (is_leaf_of(node, KIND_CONSTANT) || is_leaf_of(node, KIND_GENERIC_VALUE)) return node;
    ValueRec* v;
    int c;
    ExprNode* kept = compactor(node, &v, &c);
    if (!c) return kept;
    // The result is a record of its own, never the payload of the literal folded.
    if (node->op == OP_LEAF && node->leaf && v == node->leaf->payload) v = copy_value(v);
    // The node is turned in place into a leaf of a new anonymous constant. Its negate flag is
    // cleared because the negation is already part of v.
    node->op = OP_LEAF;
    node->negate = 0;
    node->left = nullptr;
    node->right = nullptr;
    node->leaf = new_anonymous_object(KIND_CONSTANT);
    node->leaf->payload = v;
    return node;
}

// A range of expressions becomes RANGE_INTEGER only when both bounds fold to locally static
// values. Real bounds are truncated, so 1.9 gives 1.
void fold_range(RangeRec* r) {
    if (!r || r->range_kind != RANGE_EXPR) return;
    r->left_expr = fold_expression(r->left_expr);
    r->right_expr = fold_expression(r->right_expr);
    if (!r->left_expr || !r->right_expr) return;
    if (!is_locally_static(r->left_expr) || !is_locally_static(r->right_expr)) return;
    // An attribute name left unfolded has no number to read.
    auto has_value = [](const ExprNode* e) { return e->op == OP_LEAF && e->leaf && is_value_kind(e->leaf->kind); };
    if (!has_value(r->left_expr) || !has_value(r->right_expr)) return;
    r->range_kind = RANGE_INTEGER;
    r->left_int = to_int(static_value(r->left_expr));
    r->right_int = to_int(static_value(r->right_expr));
}

// The arrays are compared element by element as doubles, then by length: (1,2) against (1,2,0)
// gives -1, because the shorter array is a prefix of the longer one.
int compare_array_values(ValueRec* a, ValueRec* b) {
    auto element = [](const ValueRec* v, int32_t i) -> double {
        if (v->value_kind == VALUE_INTEGER_ARRAY) return v->int_elements ? v->int_elements[i] : 0.0;
        return v->real_elements ? v->real_elements[i] : 0.0;
    };
    int32_t na = a->int_value > 0 ? a->int_value : 0;
    int32_t nb = b->int_value > 0 ? b->int_value : 0;
    for (int32_t i = 0; i < na && i < nb; ++i) {
        double x = element(a, i), y = element(b, i);
        if (x < y) return -1;
        if (x > y) return 1;
    }
    if (na == nb) return 0;
    return na < nb ? -1 : 1;
}

void arraycat(ValueRec* result, ValueRec* l, ValueRec* r) {
    // Arrays count int_value elements (0 when negative), a string counts strlen of its text, and a
    // scalar counts 1.
    auto count = [](const ValueRec* v) -> int32_t {
        switch (v->value_kind) {
            case VALUE_REAL_ARRAY:
            case VALUE_INTEGER_ARRAY:
            case VALUE_TIME_ARRAY:
            case VALUE_RECORD:
            case VALUE_COMPOSITE_ARRAY: return v->int_value > 0 ? v->int_value : 0;
            case VALUE_STRING: return v->text ? static_cast<int32_t>(std::strlen(v->text)) : 0;
            default: return 1;
        }
    };
    auto is_real = [](const ValueRec* v) {
        return v->value_kind == VALUE_TIME || v->value_kind == VALUE_REAL || v->value_kind == VALUE_REAL_ARRAY ||
               v->value_kind == VALUE_TIME_ARRAY;
    };
    // Type: one dimension indexed 0 to N-1.
    SymObject* lt = strip_subtypes(l->type);
    // The element type is taken from the left operand's array type, or is the left operand's own
    // type when it is a scalar.
    SymObject* element = is_array_kind(lt) ? pl<ArrayPayload>(lt)->element_type : l->type;
    // For "ab" & 'c', the count is 2 + 1 = 3, so the index runs from 0 to 2.
    int32_t n = wrap_add(count(l), count(r));
    SymObject* index = new_anonymous_object(KIND_SUBTYPE);
    RangeRec* range = new_range_rec();
    range->range_kind = RANGE_INTEGER;
    range->left_int = 0;
    range->right_int = n - 1;
    range->right_real = n - 1;
    range->direction = ASCENDING_LEAF;
    range->type = std_integer;
    pl<SubtypePayload>(index)->base_type = std_integer;
    pl<SubtypePayload>(index)->range = range;
    SymObject* type = new_anonymous_object(KIND_ARRAY_SUBTYPE);
    auto* a = pl<ArrayPayload>(type);
    a->dimensions = 1;
    a->element_type = element;
    a->index_subtypes = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    a->index_subtypes->object = index;
    result->type = type;
    result->int_value = n;
    // The result holds reals when either side is real; otherwise it holds integers.
    const bool real = is_real(l) || is_real(r);
    result->value_kind = real ? VALUE_REAL_ARRAY : VALUE_INTEGER_ARRAY;
    // At least one slot is allocated even for an empty result.
    size_t slots = n > 0 ? static_cast<size_t>(n) : 1;
    int32_t k = 0;
    if (real) {
        double* out = static_cast<double*>(node_alloc(sizeof(double) * slots));
        for (ValueRec* v : {l, r}) {
            int32_t c = count(v);
            switch (v->value_kind) {
                case VALUE_INTEGER: out[k++] = v->int_value; break;
                case VALUE_TIME:
                case VALUE_REAL: out[k++] = v->real_value; break;
                case VALUE_STRING:
                    // The characters of a string are stored as their unsigned char codes.
                    for (int32_t i = 0; i < c; ++i) out[k++] = static_cast<unsigned char>(v->text[i]);
                    break;
                case VALUE_INTEGER_ARRAY:
                    for (int32_t i = 0; i < c; ++i) out[k++] = v->int_elements ? v->int_elements[i] : 0;
                    break;
                case VALUE_REAL_ARRAY:
                case VALUE_TIME_ARRAY:
                    for (int32_t i = 0; i < c; ++i) out[k++] = v->real_elements ? v->real_elements[i] : 0.0;
                    break;
                default: fatal_error(Msg::C0034_INTERNAL_ERROR_IN_ARRAYCAT);
            }
        }
        result->real_elements = out;
    } else {
        int32_t* out = static_cast<int32_t*>(node_alloc(sizeof(int32_t) * slots));
        for (ValueRec* v : {l, r}) {
            int32_t c = count(v);
            switch (v->value_kind) {
                case VALUE_INTEGER: out[k++] = v->int_value; break;
                case VALUE_STRING:
                    for (int32_t i = 0; i < c; ++i) out[k++] = static_cast<unsigned char>(v->text[i]);
                    break;
                case VALUE_INTEGER_ARRAY:
                    for (int32_t i = 0; i < c; ++i) out[k++] = v->int_elements ? v->int_elements[i] : 0;
                    break;
                default: fatal_error(Msg::C0034_INTERNAL_ERROR_IN_ARRAYCAT);
            }
        }
        result->int_elements = out;
    }
}

// Returns e1 - e2 as a constant, provided the coefficients of all variables cancel. For e1 = N*2 +
// 3 and e2 = N*2 - 1, N's coefficient is 2 - 2 = 0 and the accumulator is 3 + 1 = 4, so the result
// is 4.
int32_t sym_diff(ExprNode* e1, ExprNode* e2) {
    terms = LinearTerms{};
    bool ok = walk_terms(e1, 1) && walk_terms(e2, -1);
    if (ok && !terms.overflow) {
        for (int i = 0; i < terms.count; ++i)
            if (terms.coefficients[i] != 0) ok = false;
    }
    // A term that cannot be used, more than 16 variables, or a coefficient that does not cancel is
    // reported, and 0 is returned.
    if (!ok || terms.overflow) {
        report_error_msg(Msg::Internal_error_sym_diff);
        return 0;
    }
    return terms.accumulator;
}
