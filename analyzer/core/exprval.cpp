// Values, ranges, expression leaves and static 32-bit arithmetic.
#include "exprval.h"

#include <cmath>
#include <cstdint>

#include "pools.h"
#include "typerules.h"

// Classifies a type for static values: subtypes are stripped, arrays are classified by their
// element type, record and access types by their kind, and scalars by the name of their element
// base type; a null type counts as integer.
int32_t value_kind_of_type(const SymObject* t) {
    auto* type = const_cast<SymObject*>(t);
    type = strip_subtypes(type);
    if (!type) return VALUE_INTEGER;
    if (type->kind == KIND_ARRAY_SUBTYPE || type->kind == KIND_ARRAY_TYPE) {
        auto* a = pl<ArrayPayload>(type);
        int32_t e = value_kind_of_type(a ? a->element_type : nullptr);
        if (e == VALUE_INTEGER) return VALUE_INTEGER_ARRAY;
        if (e == VALUE_TIME || e == VALUE_REAL) return VALUE_TIME_ARRAY;
        return VALUE_COMPOSITE_ARRAY;
    }
    if (type->kind == KIND_RECORD_TYPE) return VALUE_RECORD;
    if (type->kind == KIND_ACCESS_TYPE) return VALUE_ACCESS;
    SymObject* base = element_base_type(type);
    switch (base ? base->name : 0) {
        case 128: return VALUE_REAL;
        case 130: return VALUE_STRING;
        case 265: return VALUE_TIME;
        default: return VALUE_INTEGER;
    }
}

ExprNode* new_leaf(SymObject* obj) {
    ExprNode* n = new_expr_node();
    n->leaf = obj;
    return n;
}

ValueRec* new_value_rec() { return static_cast<ValueRec*>(node_alloc(sizeof(ValueRec))); }
RangeRec* new_range_rec() { return static_cast<RangeRec*>(node_alloc(sizeof(RangeRec))); }

namespace {

// Saturates an exact 64-bit result into the 32-bit range and flags overflow; for example INT32_MAX
// + 1 gives INT32_MAX with INTOP_OVERFLOW.
IntOpResult from_wide(int64_t v) {
    if (v > INT32_MAX) return {INT32_MAX, INTOP_OVERFLOW};
    if (v < INT32_MIN) return {INT32_MIN, INTOP_OVERFLOW};
    return {static_cast<int32_t>(v), INTOP_OK};
}

} // namespace

// The operands are widened to 64 bits first, so the exact result of add, sub, mul, neg and abs
// always fits before saturation; even INT32_MIN * INT32_MIN is only 2^62.
IntOpResult int32_add(int32_t a, int32_t b) { return from_wide(int64_t{a} + b); }
IntOpResult int32_sub(int32_t a, int32_t b) { return from_wide(int64_t{a} - b); }
IntOpResult int32_mul(int32_t a, int32_t b) { return from_wide(int64_t{a} * b); }
IntOpResult int32_neg(int32_t a) { return from_wide(-int64_t{a}); }
IntOpResult int32_abs(int32_t a) { return from_wide(a < 0 ? -int64_t{a} : int64_t{a}); }

IntOpResult int32_div(int32_t a, int32_t b) {
    if (b == 0) return {0, INTOP_DIV_ZERO};
    return from_wide(int64_t{a} / b);
}

IntOpResult int32_rem(int32_t a, int32_t b) {
    if (b == 0) return {0, INTOP_DIV_ZERO};
    // Computed in 64 bits, so INT32_MIN % -1 gives 0 instead of trapping.
    return {static_cast<int32_t>(int64_t{a} % b), INTOP_OK};
}

IntOpResult int32_mod(int32_t a, int32_t b) {
    if (b == 0) return {0, INTOP_DIV_ZERO};
    int64_t r = int64_t{a} % b;
    // Moves a remainder whose sign differs from b's over to b's sign: -7 mod 3 has r = -1, plus 3
    // gives 2; 7 mod -3 has r = 1, plus -3 gives -2.
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return {static_cast<int32_t>(r), INTOP_OK};
}

IntOpResult double_to_int32(double d) {
    if (std::isnan(d)) return {0, INTOP_OVERFLOW};
    // Truncating before the range test lets 2147483647.9 convert to INT32_MAX without reporting an
    // overflow.
    double t = std::trunc(d);
    if (t > 2147483647.0) return {INT32_MAX, INTOP_OVERFLOW};
    if (t < -2147483648.0) return {INT32_MIN, INTOP_OVERFLOW};
    return {static_cast<int32_t>(t), INTOP_OK};
}
