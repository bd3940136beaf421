// Operators: result types of the predefined operators, their messages, the
// shape of the trees, and operator functions that take their place.
#include "expr_support.h"

namespace {

// Every test here starts from these declarations, made in SetUp and made again after a restart.
const char* const kDecls =
    "type rec is record f : integer; g : bit; end record;"
    "signal b1, b2 : bit; signal bo : boolean; signal i : integer; signal r : real; signal t : time;"
    "signal v : bit_vector(7 downto 0); signal rs : rec;";

struct OpCase {
    const char* text;
    const char* type;      // expected type key ("" not checked)
    const char* message;   // expected message part ("" none at all)
};

class ExprOperators : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        ASSERT_EQ(decl(kDecls), "");
    }
    // Maps a table key to its type object, and returns null for an unknown key. "v" gives the
    // constrained subtype of signal v rather than bit_vector.
    SymObject* expected(const std::string& key) {
        if (key == "int") return std_integer;
        if (key == "bool") return std_boolean;
        if (key == "bit") return std_bit;
        if (key == "real") return std_real;
        if (key == "time") return std_time;
        if (key == "bv") return obj("bit_vector");
        if (key == "rec") return obj("rec");
        if (key == "v") return type_of(obj("v"));
        if (key == "err") return error_type;
        return nullptr;
    }
};

TEST_F(ExprOperators, TypesAndMessages) {
    const OpCase cases[] = {
        {"i + 1", "int", ""},
        {"i + r", "", "C0050 : Type mismatch"},
        {"b1 and b2 and b1", "bit", ""},
        {"b1 xor b2 xnor b1", "bit", ""},
        {"bo and b1", "", "C0050 : Type mismatch"},
        {"i and i", "", "C0094 : Improper operand types for logical operator"},
        {"b1 and b2 or b1", "", "C0049"},
        {"b1 nand b2 nand b1", "", "C0049"},
        {"v sll 2", "v", ""},
        {"i sll 2", "", "C0158 : Improper left operand type for shift operator"},
        {"v sll b1", "", "C0159 : Shift operators require a integer right operand"},
        {"-bo", "bool", ""},
        {"-rs", "rec", "C0094 : Improper type for negation operator"},
        {"-v", "", "C0094 : Improper type for negation operator"},
        {"+rs", "rec", ""},
        {"abs bo", "bool", ""},
        {"not i", "int", ""},
        {"bo + bo", "bool", "C0094 : Improper types for adding operators"},
        {"i mod r", "int", "C0094 : Improper operand types for MOD or REM"},
        {"i rem 3", "int", ""},
        {"2 * 1.5", "real", ""},
        {"t / t", "int", ""},
        {"t * t", "int", "C0094 : Invalid operand type for multiplying operator"},
        {"t * 2", "time", ""},
        {"i ** 2", "int", ""},
        {"bo ** 2", "err", "C0095 : Left operand of ** must be an integer or real type"},
        {"i ** r", "int", "C0096 : Right operand of ** must be an integer type"},
        {"v & b1", "bv", ""},
        {"i = 1", "bool", ""},
        {"i < r", "bool", "C0050 : Type mismatch"},
        {"integer", "", "C0172 : Not expecting a type object"},
        {"zz + 1", "", "C0044 : zz is an undefined identifier"},
    };
    // Types are compared after strip_subtypes, so a subtype and its base count as equal. No row
    // may produce a FATAL message.
    for (const OpCase& c : cases) {
        Result r = expr(c.text);
        ASSERT_NE(r.tree, nullptr) << c.text << "\n" << r.out;
        if (*c.message)
            EXPECT_TRUE(has(r.out, c.message)) << c.text << "\n" << r.out;
        else
            EXPECT_EQ(r.out, "") << c.text;
        if (*c.type)
            EXPECT_EQ(strip_subtypes(r.type), strip_subtypes(expected(c.type))) << c.text << ": " << type_name_of(r.type);
        EXPECT_FALSE(has(r.out, "FATAL")) << c.text;
    }
}

// Concatenating two bits with no array context yields an unnamed array type of bit, indexed by
// integer.
TEST_F(ExprOperators, ConcatenationOfTwoScalarsMakesAnAnonymousArray) {
    Result r = expr("b1 & b2");
    EXPECT_EQ(r.out, "");
    ASSERT_NE(r.type, nullptr);
    EXPECT_EQ(r.type->kind, KIND_ARRAY_TYPE);
    EXPECT_EQ(r.type->name, KIND_NONE);
    EXPECT_EQ(pl<ArrayPayload>(r.type)->element_type, std_bit);
    EXPECT_EQ(pl<ArrayPayload>(r.type)->index_subtypes->object, std_integer);
}

// Chains fold to the left: "b1 and b2 and bo" has the first AND as the left child of the outer
// one, and no grouping node appears.
TEST_F(ExprOperators, ChainsAreLeftAssociativeWithoutGroupNodes) {
    Result r = expr("b1 and b2 and bo");
    ASSERT_EQ(r.tree->op, OP_AND);
    ASSERT_EQ(r.tree->left->op, OP_AND);
    EXPECT_EQ(r.tree->left->left->leaf, obj("b1"));
    EXPECT_EQ(r.tree->right->leaf, obj("bo"));

    r = expr("i - 1 + i");
    ASSERT_EQ(r.tree->op, OP_ADD);
    EXPECT_EQ(r.tree->left->op, OP_SUB);

    r = expr("i * i / 2");
    ASSERT_EQ(r.tree->op, OP_DIV);
    EXPECT_EQ(r.tree->left->op, OP_MUL);

    // A parenthesised expression is the expression itself.
    r = expr("(i)");
    EXPECT_EQ(r.tree->op, OP_LEAF);
    EXPECT_EQ(r.tree->leaf, obj("i"));
}

// Unary minus sets the negate flag on the term's own node. For -i * 2 the flag sits on the MUL
// node, so the sign covers the whole product; unary plus leaves it at 0.
TEST_F(ExprOperators, UnaryMinusNegatesTheTerm) {
    Result r = expr("-i");
    EXPECT_EQ(r.tree->op, OP_LEAF);
    EXPECT_EQ(r.tree->negate, 1);
    r = expr("-i * 2");
    EXPECT_EQ(r.tree->op, OP_MUL);
    EXPECT_EQ(r.tree->negate, 1);
    r = expr("+i");
    EXPECT_EQ(r.tree->negate, 0);
}

TEST_F(ExprOperators, ShiftsAreSyntaxErrorsInVhdl87) {
    // The shared declarations are made again right after restart(false).
    restart(false);
    ASSERT_EQ(decl(kDecls), "");
    Result r = expr("v sll 2");
    EXPECT_TRUE(has(r.out, "C0049")) << r.out;
}

TEST_F(ExprOperators, OperatorFunctionTakesThePlaceOfThePredefinedOperator) {
    // Declares "and" and unary "-" functions over rec. Using these operators on rec operands then
    // produces call leaves instead of operator nodes.
    ASSERT_EQ(decl("function \"and\" (a, b : rec) return rec; function \"-\" (a : rec) return rec;"), "");
    Result r = expr("rs and rs");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->op, OP_LEAF);
    SymObject* call = r.tree->leaf;
    ASSERT_EQ(call->kind, KIND_CALL);
    // The callee's name is the keyword code KW_AND. The two arguments are expression associations.
    EXPECT_EQ(pl<CallPayload>(call)->callee->name, KW_AND);
    ListEntry* args = pl<CallPayload>(call)->arguments;
    ASSERT_NE(args, nullptr);
    ASSERT_NE(args->next, nullptr);
    EXPECT_EQ(pl<AssociationPayload>(args->object)->association_kind, ASSOC_EXPRESSION);
    EXPECT_EQ(r.type, obj("rec"));

    // Unary minus with a function: no negation message, a call leaf.
    r = expr("-rs");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->op, OP_LEAF);
    EXPECT_EQ(r.tree->leaf->kind, KIND_CALL);
    // With a function in place, the negation becomes the call itself, so the leaf's negate flag
    // stays 0.
    EXPECT_EQ(r.tree->negate, 0);

    // A chain mixes function calls and predefined operators.
    r = expr("b1 and b2 and b1");
    EXPECT_EQ(r.out, "");
    // The operands are bit, so the rec overload of "and" does not apply and the predefined AND
    // node remains.
    EXPECT_EQ(r.tree->op, OP_AND);
}

TEST_F(ExprOperators, OperatorCodesMapToTheirFunctionNames) {
    // op2index maps an operator code to the keyword or token code that names its operator
    // function.
    const int32_t pairs[][2] = {{OP_AND, KW_AND}, {OP_POW, TK_POW}, {OP_CONCAT, TK_AMP}, {OP_NE, TK_NE},
                                {OP_XNOR, KW_XNOR}, {OP_SRA, KW_SRA}, {OP_GE, TK_GE}};
    for (auto& p : pairs) EXPECT_EQ(op2index(p[0]), p[1]) << p[0];
    // OP_GROUP has no operator function, so it raises SemFatal with an internal-error message.
    EXPECT_THROW(op2index(OP_GROUP), SemFatal);
    EXPECT_TRUE(has(messages(), "C0034 : Internal error: op2index"));
}

} // namespace
