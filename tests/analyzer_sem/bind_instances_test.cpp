// Binding of component instances at the end of an architecture: the checks
// of the composed maps, the maps in the entity's formal order and the
// instance records.
#include <string>
#include <vector>

#include "lookup.h"
#include "sem_fixture.h"

namespace {

using SemBindInstances = SemTest;

// In entity leaf, g has no default, h defaults to 2 and v is 8 bits wide. top is the entity that
// every design() architecture belongs to.
const char kLeaf[] =
    "entity leaf is\n"
    "  generic (g : integer; h : integer := 2);\n"
    "  port (a : in bit; y : out bit; v : in bit_vector(7 downto 0));\n"
    "end;\n"
    "architecture one of leaf is begin end;\n"
    "entity top is end;\n";

// Component leaf matches the entity's formals but gives g a default of 1. v8 fits port v, while
// v4, at 4 bits, does not.
const char kComponent[] =
    "  component leaf\n"
    "    generic (g : integer := 1; h : integer := 2);\n"
    "    port (a : in bit; y : out bit; v : in bit_vector(7 downto 0));\n"
    "  end component;\n"
    "  signal x : bit; signal v8 : bit_vector(7 downto 0); signal v4 : bit_vector(3 downto 0);\n";

// Joins kLeaf, architecture s of top with the component and signal declarations, the extra
// declarations and the statements.
std::string design(const std::string& decls, const std::string& stmts) {
    return std::string(kLeaf) + "architecture s of top is\n" + kComponent + decls + "begin\n" + stmts + "end;\n";
}

TEST_F(SemBindInstances, ChecksOfTheComposedMaps) {
    struct Case {
        const char* what;
        std::string source;
        std::vector<const char*> messages;  // empty: compiles without errors
    };
    // Each case breaks one rule of the maps composed from the component, the binding and the
    // instance. In the last case, for example, generic map (5) under a binding that already maps g
    // leaves the instance's first generic actual unassociated.
    const Case cases[] = {
        {"bound", design("", " u1 : leaf port map (x, x, v8);\n"), {}},
        {"length mismatch", design("", " u1 : leaf port map (x, x, v4);\n"),
         {"C0198 : Length mismatch with formal v of instance u1"}},
        {"open input without default", design("", " u1 : leaf port map (a => open, y => x, v => v8);\n"),
         {"C0052 : Open ports of mode IN must have default expressions (instance u1)"}},
        {"expression on an out port", design("", " u1 : leaf port map (a => x, y => not x, v => v8);\n"),
         {"C0161 : Port actual expressions can only be associated with formal ports of mode IN (instance u1)"}},
        {"signal as generic actual",
         design(" for u1 : leaf use entity work.leaf generic map (g => x);\n", " u1 : leaf port map (x, x, v8);\n"),
         {"C0053 : Generic map aspect must contain static expressions"}},
        {"generic the binding does not map",
         design(" for u1 : leaf use entity work.leaf generic map (g => 3);\n",
                " u1 : leaf generic map (5) port map (x, x, v8);\n"),
         {"C0135 : Generic actual 1 could not be associated with configuration specification of u1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(true);
        int n = compile(c.source);
        std::string m = messages();
        // Cases with messages only check that each text appears; their return value is not tested.
        if (c.messages.empty()) EXPECT_EQ(n, 0) << m;
        for (const char* text : c.messages) EXPECT_NE(m.find(text), std::string::npos) << text << "\n" << m;
    }
}

TEST_F(SemBindInstances, DefaultBindingWithDifferentFormals) {
    // The component's ports in another order bind by name; a port the
    // entity lacks cannot be bound.
    ASSERT_EQ(compile("entity leaf is port (a : in bit; b : in bit); end;\narchitecture one of leaf is begin end;\n"
                      "entity top is end;\narchitecture s of top is\n"
                      " component leaf port (b : in bit; a : in bit); end component;\n signal x, y : bit;\n"
                      "begin\n u1 : leaf port map (x, y);\nend;\n"),
              0)
        << messages();
    SymObject* u1 = nullptr;
    SymObject* s = lookup_kind(name_id("s"), KIND_ARCHITECTURE);
    ASSERT_NE(s, nullptr);
    u1 = find_in_region(pl<ArchitecturePayload>(s)->region, name_id("u1"));
    ASSERT_TRUE(u1 && u1->kind == KIND_INSTANCE);
    // The port map is in the entity's order: a gets y, b gets x.
    ListEntry* map = pl<InstancePayload>(u1)->port_map;
    ASSERT_TRUE(map && map->next);
    EXPECT_EQ(pl<AssociationPayload>(map->object)->actual_object->name, name_id("y"));
    EXPECT_EQ(pl<AssociationPayload>(map->next->object)->actual_object->name, name_id("x"));

    start(true);
    // Component port z has no match in entity leaf, so the default binding cannot be made.
    compile("entity leaf is port (a : in bit); end;\narchitecture one of leaf is begin end;\n"
            "entity top is end;\narchitecture s of top is\n"
            " component leaf port (z : in bit); end component;\n signal x : bit;\n"
            "begin\n u1 : leaf port map (x);\nend;\n");
    std::string m = messages();
    EXPECT_NE(m.find("C0120 : Couldn't create default generic/port map binding for instance u1: unmatched entity formal z"),
              std::string::npos)
        << m;
}

TEST_F(SemBindInstances, UnboundInstancesAndSelfInstantiation) {
    const std::string unbound =
        "entity e is end;\narchitecture a of e is\n component c end component;\nbegin\n u1 : c;\n u2 : c;\nend;\n";
    // Unbound instances only warn, and the compile still returns 0. By default one warning names
    // the first instance, u1, and u2 is not mentioned.
    EXPECT_EQ(compile(unbound), 0);
    std::string m = messages();
    EXPECT_NE(m.find("Warning C0007 : Architecture has unbound instances (ex. u1)\n"), std::string::npos) << m;
    EXPECT_EQ(m.find("u2"), std::string::npos) << m;
    SymObject* a = lookup_kind(name_id("a"), KIND_ARCHITECTURE);
    ASSERT_NE(a, nullptr);
    // An architecture with unbound instances is marked neither static nor instance-free and is
    // flagged hidden.
    EXPECT_EQ(pl<ArchitecturePayload>(a)->static_design, 0);
    EXPECT_EQ(pl<ArchitecturePayload>(a)->no_instances, 0);
    EXPECT_TRUE(a->flags & FLAG_HIDDEN);

    start(true);
    // Set between start(true) and compile, it turns the single warning into one warning per
    // unbound instance.
    actx().report_unbound = 1;
    compile(unbound);
    m = messages();
    EXPECT_NE(m.find("Warning C0007 : Unbound instance u1\n"), std::string::npos) << m;
    EXPECT_NE(m.find("Warning C0007 : Unbound instance u2\n"), std::string::npos) << m;

    start(true);
    // The component shares the entity's name e, so u is an instance of the architecture's own
    // entity.
    compile("entity e is end;\narchitecture a of e is\n component e end component;\nbegin\n u : e;\nend;\n");
    m = messages();
    EXPECT_NE(m.find("C0201 : Architecture contains an instatiation of itself"), std::string::npos) << m;

    // Without instances the design is static and has no instance flag.
    start(true);
    ASSERT_EQ(compile("entity e is generic (n : integer := 1); end;\narchitecture a of e is begin end;\n"), 0);
    a = lookup_kind(name_id("a"), KIND_ARCHITECTURE);
    ASSERT_NE(a, nullptr);
    // Without instances both marks are 1 and the hidden flag stays clear.
    EXPECT_EQ(pl<ArchitecturePayload>(a)->static_design, 1);
    EXPECT_EQ(pl<ArchitecturePayload>(a)->no_instances, 1);
    EXPECT_FALSE(a->flags & FLAG_HIDDEN);
}

} // namespace
