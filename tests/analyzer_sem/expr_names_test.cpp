// Names: selected names through libraries and packages and into records,
// indexed and slice names with their checks, attribute names, signatures,
// aliases, and indexed names that turn into calls.
#include "expr_support.h"

namespace {

// Every test in this file starts from these declarations, which SetUp makes.
const char* const kDecls =
    "type rec is record f : integer; g : bit; end record;"
    "type ptr is access rec;"
    "type arr is array (0 to 7) of integer;"
    "type grid is array (0 to 3, 0 to 3) of bit;"
    "signal i : integer; signal r : real; signal rs : rec; signal a : arr; signal gr : grid;"
    "signal v : bit_vector(7 downto 0); constant c : integer := 3; variable p : ptr;"
    "function f (x : integer) return integer;";

struct NameCase {
    const char* text;
    // Uses -1 to skip the leaf-kind check.
    int kind;             // kind of the tree's leaf (-1 not checked)
    const char* message;  // expected message part ("" none at all)
};

class ExprNames : public ExprTest {
protected:
    // The ASSERT ends the test right away if the shared declarations print anything.
    void SetUp() override {
        ExprTest::SetUp();
        ASSERT_EQ(decl(kDecls), "");
    }
};

TEST_F(ExprNames, NameKindsAndChecks) {
    const NameCase cases[] = {
        {"rs.f", KIND_SELECTED_NAME, ""},
        {"rs.h", KIND_SELECTED_NAME, "C0028 : Selected name is not an element of the record"},
        {"i.f", KIND_SELECTED_NAME, "C0177 : Prefix of selected name must be a record"},
        {"p.all", KIND_SELECTED_NAME, ""},
        {"p.f", KIND_SELECTED_NAME, ""},
        {"rs.all", KIND_SELECTED_NAME, "C0027 : ALL may only appear in the selected name of an access type"},
        {"a(3)", KIND_INDEXED_NAME, ""},
        {"a(9)", KIND_INDEXED_NAME, "C0176 : Index or slice out of range"},
        {"a(1, 2)", KIND_INDEXED_NAME, "C0178 : Number of indexes does not match array dimension"},
        {"gr(1, 2)", KIND_INDEXED_NAME, ""},
        {"a(r)", KIND_INDEXED_NAME, "C0050 : Type mismatch of array index"},
        {"i(1)", KIND_INDEXED_NAME, "C0091 : Indexed name i must denote an array object"},
        {"v(5 downto 2)", KIND_SLICE_NAME, ""},
        {"v(1 to 3)", KIND_SLICE_NAME, "C0093 : Slice direction must be the same as the array object"},
        {"a(2 to 9)", KIND_SLICE_NAME, "C0176 : Index or slice out of range"},
        {"v(v'range)", KIND_SLICE_NAME, ""},
        {"i(1 to 2)", KIND_SLICE_NAME, "C0090 : Slice name must denote an array object"},
        {"f(1)", KIND_CALL, ""},
        {"f(r)", KIND_CALL, "C0114 : couldn't resolve subprogram f"},
        {"std.standard.true", KIND_CONSTANT, ""},
        {"v'length", KIND_CONSTANT, ""},
        {"v'bogus", KIND_ATTRIBUTE_NAME, "C0044 : Undefined attribute bogus"},
    };
    // Each row is read as a full expression. A non-empty message must occur as a substring of the
    // output, and an empty one requires no output at all.
    for (const NameCase& c : cases) {
        Result r = expr(c.text);
        ASSERT_NE(r.tree, nullptr) << c.text;
        if (*c.message)
            EXPECT_TRUE(has(r.out, c.message)) << c.text << "\n" << r.out;
        else
            EXPECT_EQ(r.out, "") << c.text;
        // When a kind is given, the tree must be a single leaf, since names are never operator
        // nodes.
        if (c.kind >= 0) {
            ASSERT_EQ(r.tree->op, OP_LEAF) << c.text;
            EXPECT_EQ(r.tree->leaf->kind, c.kind) << c.text;
        }
    }
}

// The result is a selection of g whose prefix is a selection of inner, whose prefix is o. The type
// std_bit comes from field g of rec.
TEST_F(ExprNames, NestedRecordSelectionsAndTheirTypes) {
    ASSERT_EQ(decl("type outer is record inner : rec; end record; signal o : outer;"), "");
    Result r = expr("o.inner.g");
    EXPECT_EQ(r.out, "");
    SymObject* s = r.tree->leaf;
    ASSERT_EQ(s->kind, KIND_SELECTED_NAME);
    EXPECT_EQ(pl<SelectedNamePayload>(s)->suffix, id("g"));
    EXPECT_TRUE(s->flags & FLAG_NAMED_SUFFIX);
    SymObject* inner = pl<SelectedNamePayload>(s)->prefix;
    ASSERT_EQ(inner->kind, KIND_SELECTED_NAME);
    EXPECT_EQ(pl<SelectedNamePayload>(inner)->prefix, obj("o"));
    EXPECT_EQ(r.type, std_bit);
}

TEST_F(ExprNames, SelectedNamesThroughLibraryAndPackage) {
    std::string out;
    source("std.standard.all");
    // Reads "std.standard.all" straight through the selected-name rule. ALL leaves
    // FLAG_NAMED_SUFFIX clear, and the package is recorded as the owner of the last name region.
    SymObject* all = selected_name(follow());
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(all->kind, KIND_SELECTED_NAME);
    EXPECT_FALSE(all->flags & FLAG_NAMED_SUFFIX);
    EXPECT_EQ(pl<SelectedNamePayload>(all)->prefix, std_standard);
    EXPECT_EQ(last_name_region_owner(), std_standard);

    SymObject* t = read_name("std.standard.integer", &out);
    EXPECT_EQ(out, "");
    // denoted_object resolves the selected name to the type object it names.
    EXPECT_EQ(denoted_object(t), std_integer);

    read_name("std.standard.nothing", &out);
    EXPECT_TRUE(has(out, "C0044 : Undefined suffix in selected name: nothing")) << out;

    // An undefined prefix is reported once; its suffixes stay quiet.
    source("nowhere.x");
    // An undefined prefix gives dummy_variable. The full expected output shows that exactly one
    // message is printed, with no second one for the suffix x.
    EXPECT_EQ(selected_name(follow()), dummy_variable);
    EXPECT_EQ(messages(), "test.vhd(1): Error C0044 : Undefined selected name: nowhere\n");
}

TEST_F(ExprNames, AttributeNames) {
    std::string out;
    // 'LENGTH without a parameter gets the parameter 1.
    SymObject* n = read_name("v'length", &out);
    EXPECT_EQ(out, "");
    ASSERT_EQ(n->kind, KIND_ATTRIBUTE_NAME);
    EXPECT_EQ(pl<AttributeNamePayload>(n)->prefix, obj("v"));
    // With no explicit parameter, the parameter field holds ASCENDING_LEAF rather than a fresh
    // expression tree.
    EXPECT_EQ(pl<AttributeNamePayload>(n)->parameter, ASCENDING_LEAF);
    // 'RANGE(1) reads its parameter.
    n = read_name("gr'range(2)", &out);
    EXPECT_EQ(out, "");
    ASSERT_EQ(n->kind, KIND_ATTRIBUTE_NAME);
    EXPECT_NE(pl<AttributeNamePayload>(n)->parameter, nullptr);
    // An explicit parameter is stored as its own tree, distinct from ASCENDING_LEAF.
    EXPECT_NE(pl<AttributeNamePayload>(n)->parameter, ASCENDING_LEAF);
    // 'BASE gives the base type.
    n = read_name("natural'base", &out);
    EXPECT_EQ(out, "");
    // 'BASE resolves while the name is read, to the base type object itself rather than an
    // attribute name.
    EXPECT_EQ(n, strip_subtypes(std_natural));
    // A tick followed by "(" ends the name: a qualified expression follows.
    n = read_name("rec'(1, '0')", &out);
    // The name stops at rec, and the current token is left on the open parenthesis so the
    // qualified-expression rule can read it.
    EXPECT_EQ(n, obj("rec"));
    EXPECT_EQ(current_token().code, TK_LPAREN);
}

TEST_F(ExprNames, PredefinedAttributeChecks) {
    // Every row uses -1, so only the messages are checked. The last three rows are valid uses that
    // must print nothing.
    const NameCase cases[] = {
        {"bit_vector'left(2)", -1, "C0007 : Attribute parameter exceeds array dimensionality"},
        {"v'length(i)", -1, "C0006 : Attribute parameter must be a static expression"},
        {"v'length(r)", -1, "C0005 : Attribute parameter must be an integer expression"},
        {"rs'length", -1, "C0014 : The prefix of RANGE,REVERSE_RANGE, and LENGTH attributes"},
        {"rs'left", -1, "C0008 : The prefix of LEFT,RIGHT,HIGH, and LOW attributes"},
        {"real'pos(3)", -1, "C0009 : The prefix POS, SUCC, PRED, LEFTOF, and RIGHTOF attributes"},
        {"integer'succ", -1, "C0010 : The POS, SUCC, PRED, LEFTOF, and RIGHTOF attributes must have"},
        {"bit'pos(3)", -1, "C0011 : Attribute parameter's type must be of the prefix base type"},
        {"integer'val", -1, "C0013 : The VAL attribute must have an expression parameter"},
        {"c'event", -1, "C0017 : The prefix of EVENT and ACTIVE attributes must be a signal"},
        {"c'last_value", -1, "C0018 : The prefix of LAST_EVENT, LAST_ACTIVE, and LAST_VALUE"},
        {"c'stable", -1, "C0015 : The prefix of TRANSACTION, DELAYED, STABLE, and QUIET"},
        {"i'delayed(i)", -1, "C0006 : Attribute parameter must be a static expression"},
        {"i'structure", -1, "C0019 : The prefix of BEHAVIOR, and STRUCTURE attributes"},
        {"rec'image(i)", -1, "C0165 : The prefix of the IMAGE, and VALUE attributes must be a scalar type"},
        {"c'base", -1, "C0004 : The prefix of the BASE attribute must be a type or subtype"},
        {"i'event", -1, ""},
        {"integer'image(i)", -1, ""},
        {"integer'pos(3)", -1, ""},
    };
    for (const NameCase& c : cases) {
        Result r = expr(c.text);
        if (*c.message)
            EXPECT_TRUE(has(r.out, c.message)) << c.text << "\n" << r.out;
        else
            EXPECT_EQ(r.out, "") << c.text;
    }
}

TEST_F(ExprNames, SignaturesOnlyBeforeAnAttribute) {
    std::string out;
    // A signature without a following attribute is an error. The same signature followed by
    // 'simple_name is accepted without output.
    read_name("f [integer return integer]", &out);
    EXPECT_TRUE(has(out, "C0162 : Not expecting signature in name")) << out;
    read_name("f [integer return integer]'simple_name", &out);
    EXPECT_EQ(out, "");
}

TEST_F(ExprNames, NonobjectAliasOfATypeGivesTheType) {
    source("alias word is bit_vector;");
    // The alias is declared through alias_declaration. Afterwards the name word resolves directly
    // to the bit_vector type object.
    alias_declaration(follow());
    ASSERT_EQ(messages(), "");
    std::string out;
    EXPECT_EQ(read_name("word", &out), obj("bit_vector"));
    EXPECT_EQ(out, "");
}

TEST_F(ExprNames, IndexedNameTurnsIntoACallWhenTheIndexDoesNotFit) {
    ASSERT_EQ(decl("function ga (x : real) return integer;"), "");
    // The function ga lives in the outer scope, and the new inner scope declares a signal ga that
    // hides it.
    open_scope(new_region_list(), nullptr);
    // A signal hides the function; the real index does not fit its array.
    ASSERT_EQ(decl("signal ga : arr;"), "");
    // The real index 1.5 cannot index arr, whose index is integer, so the name silently becomes a
    // call to the hidden function, with its integer result type.
    Result r = expr("ga(1.5)");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->op, OP_LEAF);
    ASSERT_EQ(r.tree->leaf->kind, KIND_CALL);
    EXPECT_EQ(pl<CallPayload>(r.tree->leaf)->callee->kind, KIND_SUBPROGRAM);
    EXPECT_EQ(strip_subtypes(r.type), strip_subtypes(std_integer));
    // An index that fits stays an index.
    r = expr("ga(2)");
    EXPECT_EQ(r.tree->leaf->kind, KIND_INDEXED_NAME);
}

TEST_F(ExprNames, UndefinedNameReportsOnceAndGivesTheErrorObject) {
    Result r = expr("nosuch(1).x");
    // The first C0044 in the output must be the undefined-identifier message, and no second C0044
    // may follow for the selection .x.
    EXPECT_EQ(r.out.find("C0044 : nosuch is an undefined identifier"), r.out.find("C0044"));
    EXPECT_EQ(r.out.find("C0044", r.out.find("C0044") + 1), std::string::npos) << r.out;
    EXPECT_EQ(r.tree->leaf, dummy_variable);
    EXPECT_EQ(r.type, error_type);
}

} // namespace
