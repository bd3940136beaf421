// Attribute specifications with an effect of their own (level attributes,
// foreign subprograms), index specifications of block configurations, and
// the configuration trees and specifications a compile leaves behind.
#include <string>

#include "lookup.h"
#include "objfile.h"
#include "sem_fixture.h"

namespace {

using SemBindSpecs = SemTest;

SymObject* unit_named(const char* name, int32_t kind) { return lookup_kind(name_id(name), kind); }

// Each case declares the attribute in the entity and specifies it on both the entity and its
// architecture with the same value, so a true value must mark both units and a false value must
// leave both unmarked.
TEST_F(SemBindSpecs, LevelAttributesMarkTheUnitWhenTrue) {
    struct Case {
        const char* attribute;
        const char* value;
        // Expected value of both level bits after masking: only the named level's bit for "true",
        // neither bit for "false".
        uint32_t flags;
    };
    const Case cases[] = {
        {"VITAL_LEVEL0", "true", FLAG_VITAL_LEVEL0},
        {"VITAL_LEVEL0", "false", 0},
        {"VITAL_LEVEL1", "true", FLAG_VITAL_LEVEL1},
        {"VITAL_LEVEL1", "false", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.value);
        // Restarts the analyzer before every case, so units and flags left by the previous compile
        // cannot leak into this one.
        start(true);
        std::string a = c.attribute;
        ASSERT_EQ(compile("entity e is\n attribute " + a + " : boolean;\n attribute " + a + " of e : entity is " +
                          c.value + ";\nend;\narchitecture r of e is\n attribute " + a + " of r : architecture is " +
                          c.value + ";\nbegin end;\n"),
                  0)
            << messages();
        SymObject* e = unit_named("e", KIND_ENTITY);
        SymObject* r = unit_named("r", KIND_ARCHITECTURE);
        ASSERT_TRUE(e && r);
        // Both level bits are masked together, so setting VITAL_LEVEL0 must not also set
        // VITAL_LEVEL1 and other unit flags do not matter.
        EXPECT_EQ(e->flags & (FLAG_VITAL_LEVEL0 | FLAG_VITAL_LEVEL1), c.flags);
        EXPECT_EQ(r->flags & (FLAG_VITAL_LEVEL0 | FLAG_VITAL_LEVEL1), c.flags);
    }
}

// f is declared without a body, yet the compile must report no errors once f carries the foreign
// attribute.
TEST_F(SemBindSpecs, ForeignSubprogramNeedsNoBody) {
    ASSERT_EQ(compile("entity e is end;\narchitecture a of e is\n function f (x : integer) return integer;\n"
                      " attribute foreign : string;\n attribute foreign of f : function is \"cfun\";\nbegin end;\n"),
              0)
        << messages();
    SymObject* a = unit_named("a", KIND_ARCHITECTURE);
    ASSERT_NE(a, nullptr);
    SymObject* f = find_in_region(pl<ArchitecturePayload>(a)->region, name_id("f"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flags & FLAG_FOREIGN);
    // The foreign attribute's string value is kept as a name id in the subprogram's overload_index
    // field.
    EXPECT_EQ(pl<SubprogramPayload>(f)->overload_index, name_id("cfun"));
}

// Exactly two errors are expected: one for the undefined object nosig and one for the undeclared
// attribute bar.
TEST_F(SemBindSpecs, AttributeOfUndefinedNames) {
    EXPECT_EQ(compile("entity e is end;\narchitecture a of e is\n attribute foo : integer;\n"
                      " attribute foo of nosig : signal is 1;\n attribute bar of a : architecture is 1;\nbegin end;\n"),
              2);
    std::string m = messages();
    EXPECT_NE(m.find("Error C0044 : nosig is an undefined identifier"), std::string::npos) << m;
    EXPECT_NE(m.find("Error C0044 : bar is an undefined attribute"), std::string::npos) << m;
}

// A single expression gives an index range whose left and right bounds are equal (2 + 1 gives 3
// and 3). A non-static expression still gives a range, with bounds 0 and 0, plus a message.
TEST_F(SemBindSpecs, IndexSpecifications) {
    struct Case {
        const char* text;
        int32_t left, right;
        const char* message;  // "" for none
    };
    const Case cases[] = {
        {"2 + 1)", 3, 3, ""},
        {"0 to 2)", 0, 2, ""},
        {"5 downto 1)", 5, 1, ""},
        {"now)", 0, 0, "C0063 : Expression must be static"},
    };
    // The stop set holds end of file and the closing parenthesis, so parsing halts before ')' and
    // leaves it as the current token.
    TokenSet* close = get_set(500);
    set_add(close, TK_EOF);
    set_add(close, TK_RPAREN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        source(c.text);
        RangeRec* r = index_specification(close);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->left_int, c.left);
        EXPECT_EQ(r->right_int, c.right);
        EXPECT_EQ(current_token().code, TK_RPAREN);
        std::string m = messages();
        if (*c.message) EXPECT_NE(m.find(c.message), std::string::npos) << m;
        else EXPECT_EQ(m, "");
    }
    // With nothing before ')' there is no index specification and the result is null.
    source(")");
    EXPECT_EQ(index_specification(close), nullptr);
    free_set(close);
}

// The configuration names an instance inside block b and one alternative, g(1), of a generate with
// indices 0 to 3. The tree must follow that nesting under the architecture node.
TEST_F(SemBindSpecs, ConfigurationTreeFollowsTheSource) {
    ASSERT_EQ(compile("entity leaf is end;\narchitecture one of leaf is begin end;\n"
                      "entity e is end;\narchitecture a of e is\n component leaf end component;\nbegin\n"
                      " b : block begin u : leaf; end block;\n g : for i in 0 to 3 generate end generate;\nend;\n"
                      "configuration c of e is\n for a\n  for b\n   for u : leaf use entity work.leaf(one);\n"
                      "    for one end for;\n   end for;\n  end for;\n  for g(1) end for;\n end for;\nend c;\n"),
              0)
        << messages();
    SymObject* c = unit_named("c", KIND_CONFIGURATION);
    ASSERT_NE(c, nullptr);
    ConfigTreeNode* root = pl<ConfigurationPayload>(c)->configuration_tree;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->object, nullptr);
    EXPECT_EQ(root->object->kind, KIND_ARCHITECTURE);
    // Children are linked in front: the generate comes first.
    ConfigTreeNode* g = root->first_child;
    // The root has exactly the block and the generate as children, so a second sibling is
    // required.
    ASSERT_TRUE(g && g->next_sibling);
    EXPECT_EQ(g->object->kind, KIND_GENERATE);
    ASSERT_NE(g->index_range, nullptr);
    // The index range of g(1) keeps the chosen index 1 as its left bound.
    EXPECT_EQ(g->index_range->left_int, 1);
    ConfigTreeNode* b = g->next_sibling;
    EXPECT_EQ(b->object->kind, KIND_BLOCK);
    ASSERT_NE(b->first_child, nullptr);
    ConfigTreeNode* u = b->first_child;
    // The component configuration for u appears as a configuration specification node that holds
    // the binding to work.leaf(one).
    ASSERT_EQ(u->object->kind, KIND_CONFIG_SPEC);
    BindingRec* bind = pl<ConfigSpecPayload>(u->object)->binding;
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->entity, unit_named("leaf", KIND_ENTITY));
    ASSERT_NE(u->first_child, nullptr);
    // The nested "for one" block configuration becomes u's child, and its node object is the
    // architecture the binding chose.
    EXPECT_EQ(u->first_child->object, bind->architecture);
}

} // namespace
