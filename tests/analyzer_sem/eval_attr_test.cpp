// Attribute types, bounds, lengths and ranges of scalar and array subtypes,
// and the folding of attribute names.
#include <string>

#include "eval_support.h"

using namespace evaltest;

namespace {

using EvalAttr = SemTest;

// Folds the attribute X'A(P) and gives its value (null when none).
ValueRec* fold_attr(SymObject* x, int32_t attribute, ExprNode* p = nullptr) {
    // Wraps the attribute name in a leaf so fold_expression can work on it as an expression node;
    // value_of then reads the folded constant, which is absent when the attribute could not be
    // folded, as in the non-static cases further down.
    return value_of(fold_expression(leaf(attribute_name(x, attribute, p))));
}

// Each query takes a nullptr second argument and is checked against one table row, so a failure
// names its row through the what string.
TEST_F(EvalAttr, ScalarTypeQueries) {
    // The false argument makes the range descending: int_range(10, 3, false) is 10 downto 3, whose
    // length is 10 - 3 + 1 = 8 and whose direction reads 0, while the ascending rows read 1.
    SymObject* down = subtype_of(std_integer, int_range(10, 3, false));
    // CHARACTER's length and high bound depend on the vhdl93 setting (256 positions up to 255,
    // otherwise 128 up to 127). The null range 5 to 3 has length 0 yet keeps lower 5 and upper 3
    // as written. A signal of the descending subtype answers exactly as the subtype does.
    const struct {
        const char* what;
        SymObject* x;
        int32_t length, direction;
        double lower, upper;
        int32_t kind;
    } cases[] = {
        {"BOOLEAN", std_boolean, 2, 1, 0, 1, RANGE_INTEGER},
        {"CHARACTER", std_character, actx().vhdl93 ? 256 : 128, 1, 0, actx().vhdl93 ? 255.0 : 127.0, RANGE_INTEGER},
        {"NATURAL", std_natural, 2147483647, 1, 0, 2147483647, RANGE_INTEGER},
        {"10 downto 3", down, 8, 0, 3, 10, RANGE_INTEGER},
        {"5 to 3", subtype_of(std_integer, int_range(5, 3)), 0, 1, 5, 3, RANGE_INTEGER},
        {"signal of 10 downto 3", typed_object(KIND_SIGNAL, down), 8, 0, 3, 10, RANGE_INTEGER},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_length(c.x, nullptr), c.length) << c.what;
        EXPECT_EQ(get_direction(c.x, nullptr), c.direction) << c.what;
        EXPECT_EQ(get_lower(c.x, nullptr), c.lower) << c.what;
        EXPECT_EQ(get_upper(c.x, nullptr), c.upper) << c.what;
        EXPECT_EQ(get_range_kind(c.x, nullptr), c.kind) << c.what;
    }
    // All of these queries, the null range included, must pass without any message.
    EXPECT_EQ(messages(), "");
    // REAL and TIME are told apart from the integer-like types by their range kinds, and
    // universal_integer's upper bound matches NATURAL's 2147483647.
    EXPECT_EQ(get_lower(std_real, nullptr), -3.4e38);
    EXPECT_EQ(get_range_kind(std_real, nullptr), RANGE_REAL);
    EXPECT_EQ(get_range_kind(std_time, nullptr), RANGE_TIME);
    EXPECT_EQ(get_upper(universal_integer, nullptr), 2147483647.0);
}

// Each of the three length queries returns 0 and adds one C0031 constraint message, so the error
// count reaches exactly 3.
TEST_F(EvalAttr, LengthOfIntegerAndRealIsAConstraintError) {
    for (SymObject* t : {std_integer, std_real, universal_integer}) {
        EXPECT_EQ(get_length(t, nullptr), 0);
        EXPECT_NE(messages().find("Constraint C0031 : The length of types integer and real can not be computed"),
                  std::string::npos);
    }
    EXPECT_EQ(errors(), 3);
    // The string literal type has no scalar bounds, so get_lower reports internal error
    // get_lower.2 and raises SemFatal instead of returning a value.
    EXPECT_THROW(get_lower(string_literal_type, nullptr), SemFatal);
    EXPECT_NE(messages().find("C0034 :Internal error: get_lower.2"), std::string::npos);
}

// The expected types show which attributes keep the prefix type (LOW, HIGH, LEFT, VAL) and which
// give universal_integer (SUCC, PRED, POS, LEFTOF, RIGHTOF); LENGTH gives std_integer, and the
// qualified INTEGER'(2 + 3) folds its operand to 5 of type std_integer. On ascending INTEGER,
// LEFTOF(3) is 2 and RIGHTOF(3) is 4.
TEST_F(EvalAttr, FoldsScalarAttributes) {
    const struct {
        const char* what;
        SymObject* x;
        int32_t attribute;
        ExprNode* p;
        int32_t value;
        SymObject* type;
    } cases[] = {
        {"BOOLEAN'LOW", std_boolean, N_LOW, nullptr, 0, std_boolean},
        {"BOOLEAN'HIGH", std_boolean, N_HIGH, nullptr, 1, std_boolean},
        {"BOOLEAN'LENGTH", std_boolean, N_LENGTH, nullptr, 2, std_integer},
        {"BOOLEAN'LEFT", std_boolean, N_LEFT, nullptr, 0, std_boolean},
        {"INTEGER'SUCC(3)", std_integer, N_SUCC, leaf(int_const(3)), 4, universal_integer},
        {"INTEGER'PRED(3)", std_integer, N_PRED, leaf(int_const(3)), 2, universal_integer},
        {"BOOLEAN'POS(TRUE)", std_boolean, N_POS, leaf(int_const(1, std_boolean)), 1, universal_integer},
        {"BOOLEAN'VAL(0)", std_boolean, N_VAL, leaf(int_const(0)), 0, std_boolean},
        {"INTEGER'LEFTOF(3)", std_integer, N_LEFTOF, leaf(int_const(3)), 2, universal_integer},
        {"INTEGER'RIGHTOF(3)", std_integer, N_RIGHTOF, leaf(int_const(3)), 4, universal_integer},
        {"INTEGER'(2 + 3)", std_integer, ID_ATTR_QUALIFY, node(OP_ADD, leaf(int_const(2)), leaf(int_const(3))), 5,
         std_integer},
    };
    for (const auto& c : cases) {
        ValueRec* v = fold_attr(c.x, c.attribute, c.p);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(v->value_kind, VALUE_INTEGER) << c.what;
        EXPECT_EQ(v->int_value, c.value) << c.what;
        EXPECT_EQ(v->type, c.type) << c.what;
    }
    SymObject* down = subtype_of(std_integer, int_range(10, 3, false));
    // On the descending 10 downto 3 the value to the left of 5 is its larger neighbour, 6, and
    // LEFT is 10; DIRECTION folds to 0, the same descending code get_direction gives.
    EXPECT_EQ(fold_attr(down, N_LEFTOF, leaf(int_const(5)))->int_value, 6);
    EXPECT_EQ(fold_attr(down, N_LEFT)->int_value, 10);
    EXPECT_EQ(fold_attr(down, ID_ATTR_DIRECTION)->int_value, 0);
    EXPECT_EQ(messages(), "");

    // A parameter that is not static gives no value.
    SymObject* v = typed_object(KIND_VARIABLE, std_integer, 640);
    // The variable v has no static value, so the fold hands back the very same node rather than a
    // constant.
    ExprNode* e = leaf(attribute_name(std_integer, N_SUCC, leaf(v)));
    EXPECT_EQ(fold_expression(e), e);
}

// The index is 7 downto 0, so the array attributes follow that descending index: LEFT 7, RIGHT 0,
// LOW 0, HIGH 7 and LENGTH 7 - 0 + 1 = 8.
TEST_F(EvalAttr, ArrayBoundsAndRanges) {
    SymObject* index = subtype_of(std_integer, int_range(7, 0, false));
    SymObject* bv = array_subtype(std_bit, {index});
    SymObject* a = typed_object(KIND_SIGNAL, bv, 650);
    const struct {
        int32_t attribute;
        int32_t value;
    } cases[] = {{N_LEFT, 7}, {N_RIGHT, 0}, {N_LOW, 0}, {N_HIGH, 7}, {N_LENGTH, 8}};
    for (const auto& c : cases) {
        ValueRec* v = fold_attr(a, c.attribute, ASCENDING_LEAF);
        ASSERT_NE(v, nullptr) << c.attribute;
        EXPECT_EQ(v->int_value, c.value) << c.attribute;
    }
    // The folded bound takes the index subtype itself as its type, not INTEGER.
    EXPECT_EQ(fold_attr(a, N_LEFT, ASCENDING_LEAF)->type, index);
    EXPECT_EQ(array_type_element_count(bv), 8);

    RangeRec r{};
    // A constrained prefix gives RANGE a fully integer range copied from the index, keeping its
    // descending direction.
    range_attribute_range(&r, leaf(attribute_name(a, ID_RANGE_ATTRIBUTE, ASCENDING_LEAF)));
    EXPECT_EQ(r.range_kind, RANGE_INTEGER);
    EXPECT_EQ(r.left_int, 7);
    EXPECT_EQ(r.right_int, 0);
    EXPECT_EQ(r.direction, DESCENDING_LEAF);

    RangeRec rr{};
    // REVERSE_RANGE swaps the bounds to 0 and 7 and turns the direction to ascending.
    range_attribute_range(&rr, leaf(attribute_name(a, N_REVERSE_RANGE, ASCENDING_LEAF)));
    EXPECT_EQ(rr.range_kind, RANGE_INTEGER);
    EXPECT_EQ(rr.left_int, 0);
    EXPECT_EQ(rr.right_int, 7);
    EXPECT_EQ(rr.direction, ASCENDING_LEAF);

    RangeRec br{};
    // A scalar type works as a prefix too: BOOLEAN'REVERSE_RANGE is 1 downto 0, and the resulting
    // range has type std_integer rather than std_boolean.
    range_attribute_range(&br, leaf(attribute_name(std_boolean, N_REVERSE_RANGE)));
    EXPECT_EQ(br.range_kind, RANGE_INTEGER);
    EXPECT_EQ(br.left_int, 1);
    EXPECT_EQ(br.right_int, 0);
    EXPECT_EQ(br.direction, DESCENDING_LEAF);
    EXPECT_EQ(br.type, std_integer);
    EXPECT_EQ(messages(), "");
}

// Rows 1 to 4 and columns 9 downto 5 give 4 * 5 = 20 elements; the parameter leaf selects the
// dimension, so 2 reads the column index and 1 the row index.
TEST_F(EvalAttr, SecondDimensionOfATwoDimensionalArray) {
    SymObject* rows = subtype_of(std_integer, int_range(1, 4));
    SymObject* cols = subtype_of(std_integer, int_range(9, 5, false));
    SymObject* m = array_subtype(std_integer, {rows, cols});
    SymObject* two = int_const(2);
    EXPECT_EQ(array_index_type(m, leaf(two)), cols);
    EXPECT_EQ(fold_attr(m, N_LEFT, leaf(two))->int_value, 9);
    EXPECT_EQ(fold_attr(m, N_LEFT, leaf(int_const(1)))->int_value, 1);
    EXPECT_EQ(attrib_type(attribute_name(m, N_LEFT, leaf(two))), std_integer);  // the range's type
    EXPECT_EQ(array_type_element_count(m), 20);
    EXPECT_EQ(messages(), "");

    // Dimension 3 is past the two indexes; array_index_type reports C0030 and returns the array m
    // itself in place of an index subtype.
    EXPECT_EQ(array_index_type(m, leaf(int_const(3))), m);
    EXPECT_NE(messages().find("Error C0030 : Invalid dimension in attribute"), std::string::npos);
}

// The array type is unconstrained, so a variable of it, marked mode in, has bounds reachable only
// through its own attributes.
TEST_F(EvalAttr, UnconstrainedPrefixGivesExpressionRange) {
    SymObject* index = subtype_of(std_integer, int_range(0, 2147483647));
    SymObject* bv = array_type(std_bit, {index});
    SymObject* p = typed_object(KIND_VARIABLE, bv, 660);
    p->flags |= MODE_IN;

    RangeRec r{};
    range_attribute_range(&r, leaf(attribute_name(p, ID_RANGE_ATTRIBUTE, ASCENDING_LEAF)));
    // With no static bounds the range kind is RANGE_EXPR, typed by the index subtype, and its
    // left, right and direction are the attribute names p'LEFT, p'RIGHT and p'DIRECTION built on
    // the same prefix and parameter.
    EXPECT_EQ(r.range_kind, RANGE_EXPR);
    EXPECT_EQ(r.type, index);
    auto attr_of = [](ExprNode* e) { return pl<AttributeNamePayload>(e->leaf); };
    ASSERT_EQ(r.left_expr->leaf->kind, KIND_ATTRIBUTE_NAME);
    EXPECT_EQ(attr_of(r.left_expr)->attribute->name, N_LEFT);
    EXPECT_EQ(attr_of(r.left_expr)->prefix, p);
    EXPECT_EQ(attr_of(r.left_expr)->parameter, ASCENDING_LEAF);
    EXPECT_EQ(attr_of(r.right_expr)->attribute->name, N_RIGHT);
    EXPECT_EQ(attr_of(r.direction)->attribute->name, ID_ATTR_DIRECTION);
    EXPECT_EQ(messages(), "");

    // An unconstrained type as prefix is an error; its values are not static.
    RangeRec t{};
    // Using the unconstrained type itself as prefix reports C0001, and p'LEFT cannot fold, giving
    // a null value.
    range_attribute_range(&t, leaf(attribute_name(bv, ID_RANGE_ATTRIBUTE, ASCENDING_LEAF)));
    EXPECT_NE(messages().find("C0001 : RANGE, and REVERSE_RANGE attributes can not have an unconstrained prefix"),
              std::string::npos);
    EXPECT_EQ(fold_attr(p, N_LEFT, ASCENDING_LEAF), nullptr);

    // The reversed range of such a prefix swaps the bounds and negates the direction.
    RangeRec rev{};
    // For such a prefix the reversed range starts at p'RIGHT and wraps p'DIRECTION in an OP_NOT
    // node.
    range_attribute_range(&rev, leaf(attribute_name(p, N_REVERSE_RANGE, ASCENDING_LEAF)));
    EXPECT_EQ(attr_of(rev.left_expr)->attribute->name, N_RIGHT);
    ASSERT_EQ(rev.direction->op, OP_NOT);
    EXPECT_EQ(attr_of(rev.direction->left)->attribute->name, ID_ATTR_DIRECTION);
}

// The index range 0 to n - 1, with n a generic, is built by hand as RANGE_EXPR so its bounds stay
// expressions.
TEST_F(EvalAttr, IndexBoundsThatAreExpressions) {
    SymObject* n = typed_object(KIND_GENERIC_VALUE, std_integer, 680);
    ExprNode* high = node(OP_SUB, leaf(n), leaf(int_const(1)));
    RangeRec* open = new_range_rec();
    open->range_kind = RANGE_EXPR;
    open->left_expr = leaf(int_const(0));
    open->right_expr = high;
    open->direction = ASCENDING_LEAF;
    SymObject* index = subtype_of(std_integer, open);
    SymObject* bv = array_subtype(std_bit, {index});
    SymObject* s = typed_object(KIND_SIGNAL, bv, 681);

    RangeRec r{};
    range_attribute_range(&r, leaf(attribute_name(s, ID_RANGE_ATTRIBUTE, ASCENDING_LEAF)));
    EXPECT_EQ(r.range_kind, RANGE_EXPR);
    EXPECT_EQ(r.type, index);
    // RANGE on the signal reuses the index's expression nodes by pointer rather than copying them,
    // and keeps the fixed ASCENDING_LEAF direction as is.
    EXPECT_EQ(r.left_expr, open->left_expr);
    EXPECT_EQ(r.right_expr, high);
    EXPECT_EQ(r.direction, ASCENDING_LEAF);

    RangeRec rev{};
    range_attribute_range(&rev, leaf(attribute_name(s, N_REVERSE_RANGE, ASCENDING_LEAF)));
    // Reversing puts the high expression on the left and, because the direction is a known leaf,
    // gives DESCENDING_LEAF directly instead of a NOT node.
    EXPECT_EQ(rev.left_expr, high);
    EXPECT_EQ(rev.direction, DESCENDING_LEAF);

    // A direction that is itself an expression: compared bounds for a type
    // prefix, the prefix's own direction attribute otherwise.
    open->direction = leaf(n);
    RangeRec t{};
    range_attribute_range(&t, leaf(attribute_name(bv, ID_RANGE_ATTRIBUTE, ASCENDING_LEAF)));
    // For the type prefix the direction becomes an OP_LT comparison whose left operand is the
    // range's own left bound expression.
    ASSERT_EQ(t.direction->op, OP_LT);
    EXPECT_EQ(t.direction->left, t.left_expr);
    RangeRec o{};
    range_attribute_range(&o, leaf(attribute_name(s, ID_RANGE_ATTRIBUTE, ASCENDING_LEAF)));
    // For the signal prefix the direction is a leaf naming s'DIRECTION instead.
    ASSERT_EQ(o.direction->op, OP_LEAF);
    EXPECT_EQ(pl<AttributeNamePayload>(o.direction->leaf)->attribute->name, ID_ATTR_DIRECTION);

    // Bounds that are not static give no attribute values.
    EXPECT_EQ(fold_attr(s, N_HIGH, ASCENDING_LEAF), nullptr);
    EXPECT_EQ(messages(), "");
}

// For a bit signal, EVENT and STABLE have type BOOLEAN, LAST_EVENT has TIME, TRANSACTION, DELAYED
// and LAST_VALUE have the signal's type BIT, and BASE gives error_type.
TEST_F(EvalAttr, ResultTypesOfAttributeNames) {
    SymObject* s = typed_object(KIND_SIGNAL, std_bit, 670);
    const struct {
        int32_t attribute;
        SymObject* type;
    } cases[] = {
        {N_EVENT, std_boolean}, {N_STABLE, std_boolean}, {N_TRANSACTION, std_bit}, {N_LAST_EVENT, std_time},
        {N_DELAYED, std_bit},   {N_LAST_VALUE, std_bit}, {N_BASE, error_type},
    };
    for (const auto& c : cases) EXPECT_EQ(attrib_type(attribute_name(s, c.attribute)), c.type) << c.attribute;
    // attrib_type gives POS the type std_integer, whereas folding POS gave universal_integer in
    // FoldsScalarAttributes.
    EXPECT_EQ(attrib_type(attribute_name(std_boolean, N_POS, leaf(int_const(1)))), std_integer);
    EXPECT_EQ(attrib_type(attribute_name(std_boolean, N_VAL, leaf(int_const(1)))), std_boolean);
    // The hook gives attribute names their types.
    EXPECT_EQ(type_of(attribute_name(s, N_EVENT)), std_boolean);
}

} // namespace
