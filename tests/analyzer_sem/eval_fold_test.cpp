// Static tests and constant folding of hand-built expression trees.
#include <climits>
#include <functional>
#include <string>

#include "eval_support.h"

using namespace evaltest;

namespace {

using EvalTest = SemTest;

// The tree is a factory, so each case builds its expression only when its turn comes in the loop;
// value is a double so one column can hold integer, real and time results, the integer ones being
// compared after a cast to int32_t.
struct FoldCase {
    const char* what;
    std::function<ExprNode*()> tree;
    int32_t kind;
    double value;  // int_value for VALUE_INTEGER, real_value otherwise
    const char* message;  // expected message fragment, or ""
};

// A third argument of 1 to leaf or node sets the node's negate flag, so leaf(int_const(3), 1)
// stands for -3 and node(OP_ADD, ..., 1) for -(2 + 3). Going by the case names, time constants
// count 1e6 units per ns.
TEST_F(EvalTest, FoldsConstantTrees) {
    // mod takes the sign of the divisor (7 mod -3 = -2, -7 mod 3 = 2), rem that of the dividend
    // (-7 rem 3 = -1), and / truncates toward zero (7 / -2 = -3, INTEGER(-2.7) = -2). Division by
    // zero, integer or real, reports C0033 yet still yields the left operand 1. Integer overflow
    // wraps: INT_MAX + 1 gives INT_MIN, and INT_MIN / -1 stays INT_MIN. and on integers acts
    // bitwise, so 6 and 3 is 2. Strings compare element by element, a proper prefix ranking lower.
    const FoldCase cases[] = {
        {"2 + 3 * 4", [] { return node(OP_ADD, leaf(int_const(2)), node(OP_MUL, leaf(int_const(3)), leaf(int_const(4)))); },
         VALUE_INTEGER, 14, ""},
        {"-(2 + 3)", [] { return node(OP_ADD, leaf(int_const(2)), leaf(int_const(3)), 1); }, VALUE_INTEGER, -5, ""},
        {"-(group (2 + 3))", [] { return node(OP_GROUP, node(OP_ADD, leaf(int_const(2)), leaf(int_const(3))), nullptr, 1); },
         VALUE_INTEGER, -5, ""},
        {"-5 ns + 1 ns", [] { return node(OP_ADD, leaf(time_const(5e6), 1), leaf(time_const(1e6))); }, VALUE_TIME, -4e6, ""},
        {"7 mod -3", [] { return node(OP_MOD, leaf(int_const(7)), leaf(int_const(3), 1)); }, VALUE_INTEGER, -2, ""},
        {"-7 mod 3", [] { return node(OP_MOD, leaf(int_const(7), 1), leaf(int_const(3))); }, VALUE_INTEGER, 2, ""},
        {"-6 mod 3", [] { return node(OP_MOD, leaf(int_const(6), 1), leaf(int_const(3))); }, VALUE_INTEGER, 0, ""},
        {"-7 rem 3", [] { return node(OP_REM, leaf(int_const(7), 1), leaf(int_const(3))); }, VALUE_INTEGER, -1, ""},
        {"7 / -2", [] { return node(OP_DIV, leaf(int_const(7)), leaf(int_const(2), 1)); }, VALUE_INTEGER, -3, ""},
        {"1 / 0", [] { return node(OP_DIV, leaf(int_const(1)), leaf(int_const(0))); }, VALUE_INTEGER, 1,
         "Error C0033 : Divide by Zero"},
        {"1 rem 0", [] { return node(OP_REM, leaf(int_const(1)), leaf(int_const(0))); }, VALUE_INTEGER, 1,
         "Error C0033 : Divide by Zero"},
        {"1.0 / 0.0", [] { return node(OP_DIV, leaf(real_const(1.0)), leaf(real_const(0.0))); }, VALUE_REAL, 1.0,
         "Error C0033 : Divide by Zero"},
        {"integer'high + 1 wraps", [] { return node(OP_ADD, leaf(int_const(INT_MAX)), leaf(int_const(1))); },
         VALUE_INTEGER, INT_MIN, ""},
        {"integer'low / -1", [] { return node(OP_DIV, leaf(int_const(INT_MIN)), leaf(int_const(1), 1)); },
         VALUE_INTEGER, INT_MIN, ""},
        {"integer'low mod -1", [] { return node(OP_MOD, leaf(int_const(INT_MIN)), leaf(int_const(1), 1)); },
         VALUE_INTEGER, 0, ""},
        {"true nand true", [] { return node(OP_NAND, leaf(int_const(1, std_boolean)), leaf(int_const(1, std_boolean))); },
         VALUE_INTEGER, 0, ""},
        {"false nor false", [] { return node(OP_NOR, leaf(int_const(0, std_boolean)), leaf(int_const(0, std_boolean))); },
         VALUE_INTEGER, 1, ""},
        {"6 and 3", [] { return node(OP_AND, leaf(int_const(6)), leaf(int_const(3))); }, VALUE_INTEGER, 2, ""},
        {"not false", [] { return node(OP_NOT, leaf(int_const(0, std_boolean))); }, VALUE_INTEGER, 1, ""},
        {"abs -3", [] { return node(OP_ABS, leaf(int_const(3), 1)); }, VALUE_INTEGER, 3, ""},
        {"abs -2.5", [] { return node(OP_ABS, leaf(real_const(2.5), 1)); }, VALUE_REAL, 2.5, ""},
        {"2 ** 10", [] { return node(OP_POW, leaf(int_const(2)), leaf(int_const(10))); }, VALUE_INTEGER, 1024, ""},
        {"1.5 ** 2", [] { return node(OP_POW, leaf(real_const(1.5)), leaf(int_const(2))); }, VALUE_REAL, 2.25, ""},
        {"2 * 5 ns", [] { return node(OP_MUL, leaf(int_const(2)), leaf(time_const(5e6))); }, VALUE_TIME, 1e7, ""},
        {"5 ns * 2", [] { return node(OP_MUL, leaf(time_const(5e6)), leaf(int_const(2))); }, VALUE_TIME, 1e7, ""},
        {"2 * 1.25", [] { return node(OP_MUL, leaf(int_const(2)), leaf(real_const(1.25))); }, VALUE_REAL, 2.5, ""},
        {"10 ns / 4", [] { return node(OP_DIV, leaf(time_const(1e7)), leaf(int_const(4))); }, VALUE_TIME, 2.5e6, ""},
        {"INTEGER(-2.7)", [] { return node(OP_TO_INTEGER, leaf(real_const(2.7), 1)); }, VALUE_INTEGER, -2, ""},
        {"REAL(3)", [] { return node(OP_TO_REAL, leaf(int_const(3))); }, VALUE_REAL, 3.0, ""},
        {"3 < 4", [] { return node(OP_LT, leaf(int_const(3)), leaf(int_const(4))); }, VALUE_INTEGER, 1, ""},
        {"2.5 >= 3.0", [] { return node(OP_GE, leaf(real_const(2.5)), leaf(real_const(3.0))); }, VALUE_INTEGER, 0, ""},
        {"1 ns /= 2 ns", [] { return node(OP_NE, leaf(time_const(1e6)), leaf(time_const(2e6))); }, VALUE_INTEGER, 1, ""},
        {"\"ab\" < \"abc\"", [] { return node(OP_LT, leaf(string_const("ab")), leaf(string_const("abc"))); },
         VALUE_INTEGER, 1, ""},
        {"\"abd\" > \"abc\"", [] { return node(OP_GT, leaf(string_const("abd")), leaf(string_const("abc"))); },
         VALUE_INTEGER, 1, ""},
        {"\"abc\" = \"abc\"", [] { return node(OP_EQ, leaf(string_const("abc")), leaf(string_const("abc"))); },
         VALUE_INTEGER, 1, ""},
    };
    for (const FoldCase& c : cases) {
        ExprNode* e = fold_expression(c.tree());
        ASSERT_NE(value_of(e), nullptr) << c.what;
        // Folding absorbs the negate flag into the value, so the resulting leaf itself is not
        // negated.
        EXPECT_EQ(e->negate, 0) << c.what;
        EXPECT_EQ(e->leaf->kind, KIND_CONSTANT) << c.what;
        // Each folded constant is expected to carry name 126, whatever tree it came from.
        EXPECT_EQ(e->leaf->name, 126) << c.what;
        ValueRec* v = value_of(e);
        EXPECT_EQ(v->value_kind, c.kind) << c.what;
        // Time results are read from real_value like reals, since only VALUE_INTEGER is checked
        // through int_value.
        if (c.kind == VALUE_INTEGER) EXPECT_EQ(v->int_value, static_cast<int32_t>(c.value)) << c.what;
        else EXPECT_DOUBLE_EQ(v->real_value, c.value) << c.what;
        std::string m = messages();
        // A case with no expected fragment must print nothing, which works only if messages()
        // returns just the text added since its last call, because earlier cases such as 1 / 0 do
        // print.
        if (*c.message) EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        else EXPECT_EQ(m, "") << c.what;
    }
}

// A relation gives BOOLEAN, integer times time gives TIME, and TO_INTEGER gives INTEGER.
TEST_F(EvalTest, ResultTypesFollowTheOperands) {
    ExprNode* rel = fold_expression(node(OP_EQ, leaf(int_const(1)), leaf(int_const(1))));
    EXPECT_EQ(value_of(rel)->type, std_boolean);
    ExprNode* product = fold_expression(node(OP_MUL, leaf(int_const(3)), leaf(time_const(1e6))));
    EXPECT_EQ(value_of(product)->type, std_time);
    ExprNode* conv = fold_expression(node(OP_TO_INTEGER, leaf(real_const(1.5))));
    EXPECT_EQ(value_of(conv)->type, std_integer);
}

// The fold must build fresh values rather than write into its operands: c keeps 7 after 7 + 1 = 8,
// after its negated leaf folds to -7, and after -7 + 1 = -6.
TEST_F(EvalTest, FoldingLeavesOperandPayloadsAlone) {
    SymObject* c = int_const(7);
    ExprNode* e = fold_expression(node(OP_ADD, leaf(c), leaf(int_const(1))));
    EXPECT_EQ(value_of(e)->int_value, 8);
    EXPECT_EQ(pl<ValueRec>(c)->int_value, 7);
    ExprNode* n = fold_expression(leaf(c, 1));
    EXPECT_EQ(static_value(n), -7.0);
    EXPECT_EQ(pl<ValueRec>(c)->int_value, 7);
    ExprNode* neg = fold_expression(node(OP_ADD, leaf(c, 1), leaf(int_const(1))));
    EXPECT_EQ(value_of(neg)->int_value, -6);
    EXPECT_EQ(pl<ValueRec>(c)->int_value, 7);

    // A folded enumeration literal becomes a constant with a value of its own.
    SymObject* lit = pl<EnumTypePayload>(std_boolean)->literals->object;
    ExprNode* l = fold_expression(leaf(lit));
    ASSERT_NE(value_of(l), nullptr);
    EXPECT_NE(value_of(l), pl<ValueRec>(lit));
    EXPECT_EQ(value_of(l)->int_value, pl<ValueRec>(lit)->int_value);
    EXPECT_EQ(value_of(l)->type, std_boolean);
}

// These folds cannot go on: integer mod 0 and an integer divided by real zero raise SemFatal with
// C0033, while rem 0 and / 0 above were only errors, and NOT on a real or adding a string to an
// integer is an internal compactor error. Each prints Aborting compile, and start(true) runs
// before the next case.
TEST_F(EvalTest, FatalFoldsStopTheCompile) {
    const struct {
        const char* what;
        std::function<ExprNode*()> tree;
        const char* message;
    } cases[] = {
        {"1 mod 0", [] { return node(OP_MOD, leaf(int_const(1)), leaf(int_const(0))); }, "C0033 : Divide by Zero"},
        {"1 / 0.0", [] { return node(OP_DIV, leaf(int_const(1)), leaf(real_const(0.0))); }, "C0033 : Divide by Zero"},
        {"not 1.0", [] { return node(OP_NOT, leaf(real_const(1.0))); }, "C0034 : Internal error: compactor"},
        {"\"ab\" + 1", [] { return node(OP_ADD, leaf(string_const("ab")), leaf(int_const(1))); },
         "C0034 : Internal error: compactor"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(fold_expression(c.tree()), SemFatal) << c.what;
        std::string m = messages();
        EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        EXPECT_NE(m.find("Aborting compile"), std::string::npos) << c.what;
        start(true);
    }
}

// Operands the type checks already refused (an error is counted) are left
// unfolded instead of stopping the compile.
TEST_F(EvalTest, RefusedOperandsAfterAnErrorStayUnfolded) {
    // The same kind of ill-typed operands, met through a full compile, are refused by the type
    // checks (C0094 appears) and do not reach the fatal internal error that the hand-built not 1.0
    // tree raised above.
    int errors = compile("package q is\n  constant c : real := 5.0 mod 4.0;\n  constant d : boolean := not 1.0;\nend package;\n");
    std::string m = messages();
    EXPECT_GT(errors, 0) << m;
    EXPECT_NE(m.find("C0094"), std::string::npos) << m;
    EXPECT_EQ(m.find("Internal error"), std::string::npos) << m;
}

// fold_expression returns the root it was given when the tree is not wholly constant, and rewrites
// only its constant subtrees in place.
TEST_F(EvalTest, PartlyConstantTreesKeepTheirShape) {
    SymObject* x = typed_object(KIND_VARIABLE, std_integer, 600);
    SymObject* y = typed_object(KIND_VARIABLE, std_integer, 601);

    // x + 2 stays as it is.
    ExprNode* two = leaf(int_const(2));
    ExprNode* e1 = node(OP_ADD, leaf(x), two);
    // Nothing folds in x + 2, and the right child keeps its original leaf pointer.
    EXPECT_EQ(fold_expression(e1), e1);
    EXPECT_EQ(e1->right, two);

    // x + (2 * 3): the product becomes a leaf of 6.
    ExprNode* e2 = node(OP_ADD, leaf(x), node(OP_MUL, leaf(int_const(2)), leaf(int_const(3))));
    // The root is the same OP_ADD node, but its right child 2 * 3 has been replaced by a new
    // constant leaf of 6.
    EXPECT_EQ(fold_expression(e2), e2);
    EXPECT_EQ(e2->op, OP_ADD);
    ASSERT_NE(value_of(e2->right), nullptr);
    EXPECT_EQ(e2->right->leaf->kind, KIND_CONSTANT);
    EXPECT_EQ(value_of(e2->right)->int_value, 6);

    // x + (2 + y) is unchanged.
    ExprNode* inner = node(OP_ADD, two, leaf(y));
    ExprNode* e3 = node(OP_ADD, leaf(x), inner);
    EXPECT_EQ(fold_expression(e3), e3);
    EXPECT_EQ(e3->right, inner);
    EXPECT_EQ(inner->left, two);

    // A shift of constants is never folded.
    ExprNode* a = leaf(int_const(5));
    // SLL is left alone even with two constant operands.
    ExprNode* sll = node(OP_SLL, a, leaf(int_const(2)));
    EXPECT_EQ(fold_expression(sll), sll);
    EXPECT_EQ(sll->left, a);

    // An interface constant (mode in) is not folded.
    SymObject* port = int_const(3);
    // A constant flagged MODE_IN is not folded, so port + 1 stays as built and no message appears.
    port->flags |= MODE_IN;
    ExprNode* e4 = node(OP_ADD, leaf(port), leaf(int_const(1)));
    EXPECT_EQ(fold_expression(e4), e4);
    EXPECT_EQ(messages(), "");
}

// The generic g holds 4, yet a leaf or sum using it stays unfolded; is_static accepts both while
// is_locally_static refuses them.
TEST_F(EvalTest, GenericsAreGloballyButNotLocallyStatic) {
    SymObject* g = typed_object(KIND_GENERIC_VALUE, std_integer, 602);
    pl<ValueRec>(g)->int_value = 4;
    ExprNode* e = leaf(g);
    EXPECT_EQ(fold_expression(e), e);
    EXPECT_TRUE(is_static(e));
    EXPECT_FALSE(is_locally_static(e));
    EXPECT_TRUE(static_mode);

    ExprNode* sum = node(OP_ADD, leaf(g), leaf(int_const(1)));
    EXPECT_EQ(fold_expression(sum), sum);  // generics are not folded
    EXPECT_TRUE(is_static(sum));
    EXPECT_FALSE(is_locally_static(sum));

    // A signal leaf is not static, and neither is a bare BOOLEAN literal leaf for is_static, even
    // though folding such a leaf gives a constant.
    SymObject* s = typed_object(KIND_SIGNAL, std_integer, 603);
    EXPECT_FALSE(is_static(leaf(s)));
    EXPECT_FALSE(is_static(leaf(pl<EnumTypePayload>(std_boolean)->literals->object)));
    EXPECT_TRUE(is_locally_static(leaf(int_const(1))));
    // Attributes follow their prefix: LEFT of a literal constant is locally static, LEFT of the
    // generic only globally static.
    EXPECT_TRUE(is_locally_static(leaf(attribute_name(int_const(1), N_LEFT))));
    EXPECT_FALSE(is_locally_static(leaf(attribute_name(g, N_LEFT))));
    EXPECT_TRUE(is_static(leaf(attribute_name(g, N_LEFT))));
}

// A negated GROUP over a constant leaf folds to that inner leaf itself, and static_value of -9
// shows the group's negate flag was moved onto the leaf.
TEST_F(EvalTest, GroupNodesAboveAConstantAreDropped) {
    SymObject* c = int_const(9);
    ExprNode* l = leaf(c);
    ExprNode* g = node(OP_GROUP, l, nullptr, 1);
    ExprNode* r = fold_expression(g);
    EXPECT_EQ(r, l);
    EXPECT_EQ(static_value(r), -9.0);
}

// Concatenating the string ab with the character c gives a three-element integer array, its count
// stored in int_value, whose type is a new array subtype of CHARACTER indexed 0 to 2 ascending.
TEST_F(EvalTest, ConcatenationBuildsAnArrayIndexedFromZero) {
    ExprNode* e = fold_expression(node(OP_CONCAT, leaf(string_const("ab")), leaf(int_const('c', std_character))));
    ValueRec* v = value_of(e);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value_kind, VALUE_INTEGER_ARRAY);
    ASSERT_EQ(v->int_value, 3);
    EXPECT_EQ(v->int_elements[0], 'a');
    EXPECT_EQ(v->int_elements[1], 'b');
    EXPECT_EQ(v->int_elements[2], 'c');
    ASSERT_EQ(v->type->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(pl<ArrayPayload>(v->type)->element_type, std_character);
    SymObject* index = pl<ArrayPayload>(v->type)->index_subtypes->object;
    RangeRec* r = pl<SubtypePayload>(index)->range;
    EXPECT_EQ(r->range_kind, RANGE_INTEGER);
    EXPECT_EQ(r->left_int, 0);
    EXPECT_EQ(r->right_int, 2);
    EXPECT_EQ(r->direction, ASCENDING_LEAF);

    // Reals make a real array.
    ExprNode* re = fold_expression(node(OP_CONCAT, leaf(real_const(1.5)), leaf(real_const(2.5))));
    ASSERT_EQ(value_of(re)->value_kind, VALUE_REAL_ARRAY);
    EXPECT_EQ(value_of(re)->real_elements[1], 2.5);
}

// The result is -1, 0 or 1: the first differing element decides, so {2} ranks above {1, 3}, and
// only when one array is a prefix of the other does the shorter rank lower, as {1} against {1, 0}.
TEST_F(EvalTest, ArrayValuesCompareElementwiseThenByLength) {
    auto arr = [](std::initializer_list<int32_t> xs) {
        ValueRec* v = new_value_rec();
        v->value_kind = VALUE_INTEGER_ARRAY;
        v->int_value = static_cast<int32_t>(xs.size());
        v->int_elements = new int32_t[xs.size() + 1];
        int i = 0;
        for (int32_t x : xs) v->int_elements[i++] = x;
        return v;
    };
    EXPECT_EQ(compare_array_values(arr({1, 2}), arr({1, 2})), 0);
    EXPECT_EQ(compare_array_values(arr({1, 2}), arr({1, 3})), -1);
    EXPECT_EQ(compare_array_values(arr({2}), arr({1, 3})), 1);
    EXPECT_EQ(compare_array_values(arr({1}), arr({1, 0})), -1);
    // An integer array and a real array compare by value, so {1} ranks below {1.5}.
    ValueRec* reals = new_value_rec();
    reals->value_kind = VALUE_REAL_ARRAY;
    reals->int_value = 1;
    reals->real_elements = new double[1]{1.5};
    EXPECT_EQ(compare_array_values(arr({1}), reals), -1);
}

// A negated time leaf gives -3e6, and a string gives its element count, 3.
TEST_F(EvalTest, StaticValueAndConstantReadSingleLeaves) {
    EXPECT_EQ(static_value(leaf(time_const(3e6), 1)), -3e6);
    EXPECT_EQ(static_value(leaf(string_const("abc"))), 3.0);  // arrays give their count
    // static_constant returns null for a null node, and for a negated leaf it returns a ValueRec
    // other than c's own, holding -5 in both int_value and real_value.
    EXPECT_EQ(static_constant(nullptr), nullptr);
    SymObject* c = int_const(5);
    ValueRec* v = static_constant(leaf(c, 1));
    EXPECT_NE(v, pl<ValueRec>(c));
    EXPECT_EQ(v->int_value, -5);
    EXPECT_EQ(v->real_value, -5.0);
    // is_plain_leaf is true for the unnegated leaf and false for a negated leaf or an operator
    // node.
    EXPECT_TRUE(is_plain_leaf(leaf(c)));
    EXPECT_FALSE(is_plain_leaf(leaf(c, 1)));
    EXPECT_FALSE(is_plain_leaf(node(OP_ADD, leaf(c), leaf(c))));

    // Each bad input raises SemFatal with its own internal-error tag: a non-leaf for either
    // function, a VALUE_STRING constant (unlike string_const above), a signal, or a variable;
    // start(true) runs after each.
    const struct {
        std::function<void()> call;
        const char* message;
    } fatal[] = {
        {[] { static_value(node(OP_ADD, leaf(int_const(1)), leaf(int_const(1)))); }, "static_value.1"},
        {[] {
             SymObject* s = value_object(KIND_CONSTANT, VALUE_STRING, string_literal_type);
             static_value(leaf(s));
         },
         "static_value.2"},
        {[] { static_value(leaf(typed_object(KIND_SIGNAL, std_integer))); }, "static_value.3"},
        {[] { static_constant(node(OP_ADD, leaf(int_const(1)), leaf(int_const(1)))); }, "static_constant.1"},
        {[] { static_constant(leaf(typed_object(KIND_VARIABLE, std_integer))); }, "static_constant.2"},
    };
    for (const auto& f : fatal) {
        EXPECT_THROW(f.call(), SemFatal) << f.message;
        EXPECT_NE(messages().find(std::string("C0034 : Internal error: ") + f.message), std::string::npos) << f.message;
        start(true);
    }
}

// fold_range turns a RANGE_EXPR whose bounds both fold into RANGE_INTEGER: 8 - 1 becomes left 7
// and 0 stays right 0.
TEST_F(EvalTest, FoldRangeMakesStaticBoundsIntegers) {
    SymObject* n = typed_object(KIND_SIGNAL, std_integer, 604);
    RangeRec* r = new_range_rec();
    r->range_kind = RANGE_EXPR;
    r->left_expr = node(OP_SUB, leaf(int_const(8)), leaf(int_const(1)));
    r->right_expr = leaf(int_const(0));
    r->direction = DESCENDING_LEAF;
    fold_range(r);
    EXPECT_EQ(r->range_kind, RANGE_INTEGER);
    EXPECT_EQ(r->left_int, 7);
    EXPECT_EQ(r->right_int, 0);

    RangeRec* d = new_range_rec();
    d->range_kind = RANGE_EXPR;
    d->left_expr = leaf(int_const(0));
    d->right_expr = leaf(n);
    // With a signal as right bound the range stays RANGE_EXPR.
    fold_range(d);
    EXPECT_EQ(d->range_kind, RANGE_EXPR);

    // c'LENGTH of a constant whose index bounds are expressions stays a name.
    RangeRec* open = new_range_rec();
    open->range_kind = RANGE_EXPR;
    open->left_expr = leaf(int_const(0));
    open->right_expr = leaf(n);
    open->direction = ASCENDING_LEAF;
    // c's index runs from 0 to the signal n, so c'LENGTH cannot be computed and the right bound
    // stays an attribute name, with no message.
    SymObject* c = int_const(0, array_subtype(std_bit, {subtype_of(std_integer, open)}));
    RangeRec* e = new_range_rec();
    e->range_kind = RANGE_EXPR;
    e->left_expr = leaf(int_const(1));
    e->right_expr = leaf(attribute_name(c, N_LENGTH, ASCENDING_LEAF));
    fold_range(e);
    EXPECT_EQ(e->range_kind, RANGE_EXPR);
    EXPECT_EQ(e->right_expr->leaf->kind, KIND_ATTRIBUTE_NAME);
    EXPECT_EQ(messages(), "");
}

// sym_diff returns the constant difference of two expressions whose variable terms cancel: (2 * n
// + 3) - 2 * n = 3, and (10 - 4) - 1 = 5.
TEST_F(EvalTest, SymbolicDifferenceCancelsVariables) {
    SymObject* n = typed_object(KIND_VARIABLE, std_integer, 605);
    auto twice_n = [&] { return node(OP_MUL, leaf(int_const(2)), leaf(n)); };
    EXPECT_EQ(sym_diff(node(OP_ADD, twice_n(), leaf(int_const(3))), twice_n()), 3);
    EXPECT_EQ(sym_diff(node(OP_SUB, leaf(int_const(10)), leaf(int_const(4))), leaf(int_const(1))), 5);
    EXPECT_EQ(messages(), "");
    // A bare variable leaf fails the walk.
    EXPECT_EQ(sym_diff(node(OP_ADD, leaf(n), leaf(int_const(3))), leaf(int_const(0))), 0);
    EXPECT_NE(messages().find("Error Internal error: sym_diff"), std::string::npos);
    // Coefficients that do not cancel.
    EXPECT_EQ(sym_diff(twice_n(), leaf(int_const(0))), 0);
    EXPECT_NE(messages().find("Internal error: sym_diff"), std::string::npos);
    // Each of the two failed walks counts one error.
    EXPECT_EQ(errors(), 2);
}

} // namespace
