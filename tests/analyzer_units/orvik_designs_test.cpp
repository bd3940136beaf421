// Whole designs compiled by orvik: packages used in their own file and in
// another one, entities with generics and ports,
// architectures with declarations, components, instances and processes,
// configurations with block and component configurations, and the errors of
// interface lists, entity statements, bindings and configuration trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bvtest.h"
#include "context.h"
#include "objdump.h"
#include "units_env.h"

namespace {

// Prepends the staged orvik binary to the arguments and runs it in the test directory with
// VHDLPATH set empty. Tests that need another library directory set that variable themselves.
bvtest::RunResult orvik(const bvtest::TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), bvtest::stage_dir() + "/orvik");
    return bvtest::run(args, "", {{"VHDLPATH", ""}}, dir.path(), 60);
}

// Output after the two banner lines.
std::string body(const std::string& out) {
    // Skips the first two lines. With no newline at all, the first find gives npos, npos + 1 wraps
    // to 0, the second find also fails, and the whole output comes back. With only one newline the
    // whole output comes back too. For "B1\nB2\nrest" the result is "rest".
    size_t p = out.find('\n');
    p = out.find('\n', p + 1);
    return p == std::string::npos ? out : out.substr(p + 1);
}

// Package pk and its body, then entity counter and architecture rtl. The generic n defaults to
// pk's constant width, and rtl uses pk's type state and function inc. The use clause after the
// package body makes those names visible to the entity and the architecture.
const char kCounter[] =
    "package pk is\n"
    "  constant width : integer := 4;\n"
    "  type state is (idle, run, done);\n"
    "  function inc (x : integer) return integer;\n"
    "end package pk;\n"
    "package body pk is\n"
    "  function inc (x : integer) return integer is\n"
    "  begin\n"
    "    return x + 1;\n"
    "  end function inc;\n"
    "end package body pk;\n"
    "use work.pk.all;\n"
    "entity counter is\n"
    "  generic (n : integer := width; delay : time := 1 ns);\n"
    "  port (clk, rst : in bit; q : out integer; busy : out bit := '0');\n"
    "end entity counter;\n"
    "architecture rtl of counter is\n"
    "  signal count : integer := 0;\n"
    "  signal st : state := idle;\n"
    "begin\n"
    "  process (clk, rst)\n"
    "  begin\n"
    "    if rst = '1' then\n"
    "      count <= 0;\n"
    "    elsif clk'event and clk = '1' then\n"
    "      count <= inc(count) after delay;\n"
    "    end if;\n"
    "  end process;\n"
    "  q <= count;\n"
    "  busy <= '1' when st = run else '0';\n"
    "end architecture rtl;\n";

// Compiles only when pk and counter can be found in the library. Instance c1 gets both a
// configuration specification in the declarative part and a component configuration in cfg.
// Instance c2 is bound by position and is reached by the for others clause of cfg, with block
// configuration rtl.
const char kTop[] =
    "use work.pk.all;\n"
    "entity top is end top;\n"
    "architecture struct of top is\n"
    "  component counter\n"
    "    generic (n : integer := 4; delay : time := 1 ns);\n"
    "    port (clk, rst : in bit; q : out integer; busy : out bit);\n"
    "  end component;\n"
    "  signal clk, rst, b1, b2 : bit;\n"
    "  signal q1, q2 : integer;\n"
    "  signal st : state := done;\n"
    "  for c1 : counter use entity work.counter(rtl)\n"
    "    generic map (n => n, delay => delay) port map (clk => clk, rst => rst, q => q, busy => busy);\n"
    "begin\n"
    "  c1 : counter generic map (n => 8) port map (clk => clk, rst => rst, q => q1, busy => b1);\n"
    "  c2 : counter port map (clk, rst, q2, b2);\n"
    "  clk <= not clk after 5 ns;\n"
    "end struct;\n"
    "configuration cfg of top is\n"
    "  for struct\n"
    "    for c1 : counter use entity work.counter(rtl);\n"
    "    end for;\n"
    "    for others : counter\n"
    "      for rtl end for;\n"
    "    end for;\n"
    "  end for;\n"
    "end cfg;\n";

TEST(OrvikDesigns, StructuralDesignWithConfigurationCompilesAndReadsBack) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("counter.vhd"), kCounter);
    bvtest::write_file(d.file("top.vhd"), kTop);
    // counter.vhd must compile first because top.vhd names work.pk and work.counter. ASSERT stops
    // the test here, since every later step depends on this result.
    auto r = orvik(d, {"-Owork.lib", "counter.vhd"});
    ASSERT_EQ(r.status, 0) << r.out;
    // The second file binds and configures the units of the first.
    r = orvik(d, {"-Owork.lib", "top.vhd"});
    EXPECT_EQ(r.status, 0) << r.out;
    // The expected body lists only top's three units. This shows that pk and counter were taken
    // from the library and not compiled again.
    EXPECT_EQ(body(r.out),
              "Compiling entity top\nCompiling architecture struct of entity top\nCompiling configuration cfg\n"
              "top.vhd compiled successfully\n");
    for (const char* f : {"counter.an", "top.an"}) {
        SCOPED_TRACE(f);
        // The test treats "FAILED" anywhere in the read-back dump as a failure to read that object
        // file back.
        std::string dump = read_back(d.file(f));
        EXPECT_EQ(dump.find("FAILED"), std::string::npos) << dump;
    }
    std::string dump = read_back(d.file("top.an"));
    // The architecture has instances; the configuration keeps its tree.
    EXPECT_NE(dump.find("struct:26 f64 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("cfg:28 f0 utop {tree("), std::string::npos) << dump;
    EXPECT_NE(dump.find("c1:44 "), std::string::npos) << dump;
    // Both in one file give the same result.
    bvtest::write_file(d.file("all.vhd"), std::string(kCounter) + kTop);
    // No -O option is given. The single file carries pk before its users, so the whole design
    // compiles in one run.
    r = orvik(d, {"all.vhd"});
    EXPECT_EQ(r.status, 0) << r.out;
}

// One analysis run. `what` labels the trace, `source` is written to t.vhd, `options` come before
// the file name, and `status` is the expected exit code.
struct Case {
    const char* what;
    const char* source;
    std::vector<std::string> options;
    std::vector<std::string> messages;  // every one expected in the output
    int status;
};

void run_cases(const bvtest::TempDir& d, const Case* begin, const Case* end) {
    // All cases share one directory, and t.vhd is overwritten by each case in turn.
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        bvtest::write_file(d.file("t.vhd"), c->source);
        std::vector<std::string> args = c->options;
        args.push_back("t.vhd");
        auto r = orvik(d, args);
        EXPECT_EQ(r.status, c->status) << r.out;
        // Each message is found by substring search, so a message may be a fragment or span
        // several lines. Any other output is not checked.
        for (const std::string& m : c->messages) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
        // An empty message list means success is expected. For cases with messages the success
        // line is not checked, so a warning case passes with status 0 plus its warning.
        if (c->messages.empty()) EXPECT_NE(r.out.find("t.vhd compiled successfully"), std::string::npos) << r.out;
    }
}

// Library for the binding cases. leaf has two architectures, one and two, and noarch has none.
// Architecture s of top holds block b and the unbound instance u1 that the configurations name.
const char kLeaf[] =
    "entity leaf is port (a : in bit; y : out bit); end;\n"
    "architecture one of leaf is begin y <= a; end;\n"
    "architecture two of leaf is begin y <= not a; end;\n"
    "entity noarch is end;\n"
    "entity top is end;\n"
    "architecture s of top is\n"
    "  component leaf port (a : in bit; y : out bit); end component;\n"
    "  signal x, z : bit;\n"
    "begin\n"
    "  b : block begin end block;\n"
    "  u1 : leaf port map (x, z);\n"
    "end;\n";

TEST(OrvikDesigns, ConfigurationsAndBindings) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("lib.vhd"), kLeaf);
    // Every configuration case below needs these units in work.lib.
    ASSERT_EQ(orvik(d, {"-Owork.lib", "lib.vhd"}).status, 0);
    const std::vector<std::string> ok;
    // In "other architecture", u1 is bound to leaf(one) while the nested block configuration names
    // two, giving C0174. In "block instead of architecture", b is the block inside s rather than
    // an architecture, giving C0173. The undefined-name cases report the missing entity,
    // architecture or block by name.
    const Case cases[] = {
        {"same architecture",
         "configuration c of top is for s for u1 : leaf use entity work.leaf(one); for one end for; end for; end for; end;\n",
         {"-Owork.lib"}, ok, 0},
        {"other architecture",
         "configuration c of top is for s for u1 : leaf use entity work.leaf(one); for two end for; end for; end for; end;\n",
         {"-Owork.lib"},
         {"t.vhd(1): Error C0174 : Architecture of block configuration must be the same as component's"}, 1},
        {"block instead of architecture",
         "configuration c of top is for s for u1 : leaf use entity work.leaf(one); for b end for; end for; end for; end;\n",
         {"-Owork.lib"}, {"Error C0173 : Block configuration must configure an architecture body"}, 1},
        // Without its own binding the component configuration takes the
        // default binding: the latest architecture, two.
        {"default binding", "configuration c of top is for s for u1 : leaf for two end for; end for; end for; end;\n",
         {"-Owork.lib"}, ok, 0},
        {"maps name the component's ports",
         "configuration c of top is for s for u1 : leaf port map (a => a, y => y); end for; end for; end;\n",
         {"-Owork.lib"}, ok, 0},
        {"entity without architecture",
         "configuration c of top is for s for u1 : leaf use entity work.noarch; end for; end for; end;\n",
         {"-Owork.lib"}, {"Error C0044 : unknown is an undefined architecture"}, 1},
        {"unknown architecture",
         "configuration c of top is for s for u1 : leaf use entity work.leaf(three); end for; end for; end;\n",
         {"-Owork.lib"}, {"Error C0044 : three is an undefined architecture"}, 1},
        {"unknown entity",
         "configuration c of top is for s for u1 : leaf use entity work.nothing; end for; end for; end;\n",
         {"-Owork.lib"}, {"Error C0044 : nothing is an undefined entity"}, 1},
        {"unknown block", "configuration c of top is for s for nob end for; end for; end;\n", {"-Owork.lib"},
         {"Error C0044 : nob is an undefined block"}, 1},
        {"configuration specification in the architecture",
         "architecture t of top is\n  component leaf port (a : in bit; y : out bit); end component;\n"
         "  signal x : bit;\n  for all : leaf use entity work.leaf(one);\nbegin\n  u : leaf port map (x, open);\nend;\n",
         {"-Owork.lib"}, ok, 0},
        {"open binding with a map in VHDL'93", "configuration c of top is for s for u1 : leaf port map (a, y); end for; end for; end;\n",
         {"-Owork.lib"}, ok, 0},
    };
    run_cases(d, std::begin(cases), std::end(cases));

    // VHDL'87: an open binding indication takes no map.
    bvtest::TempDir d87;
    // A separate directory is needed because the library must itself be compiled with -87.
    // LibraryErrors shows that a VHDL'93 object file fails to load in VHDL'87 mode.
    bvtest::write_file(d87.file("lib.vhd"), kLeaf);
    ASSERT_EQ(orvik(d87, {"-87", "-Owork.lib", "lib.vhd"}).status, 0);
    // Above, in VHDL'93, a map without a binding passes. Here `use open` followed by a map must
    // give C0087, while an ordinary entity binding still compiles.
    const Case cases87[] = {
        {"open with map", "configuration c of top is for s for u1 : leaf use open port map (a => a); end for; end for; end;\n",
         {"-87", "-Owork.lib"}, {"Error C0087 : An open binding indication can not have a map aspect"}, 1},
        {"entity binding", "configuration c of top is for s for u1 : leaf use entity work.leaf(one); end for; end for; end;\n",
         {"-87", "-Owork.lib"}, ok, 0},
    };
    run_cases(d87, std::begin(cases87), std::end(cases87));
}

TEST(OrvikDesigns, UnitErrorsAndWarnings) {
    bvtest::TempDir d;
    // Component c has no entity of that name in this fresh directory, so u1 and u2 stay unbound.
    // Both warning cases below reuse this source.
    const char* unbound =
        "entity e is end;\narchitecture a of e is\n component c port (x : in bit); end component;\n signal s : bit;\n"
        "begin\n u1 : c port map (s);\n u2 : c port map (s);\nend;\n";
    // The first case expects two errors from one line: a signal in the generic list and a constant
    // in the port list. The two duplicate-subprogram cases expect different message texts for
    // entity and architecture, each at the line of the second declaration. Passive entity
    // statements compile, but a process that assigns a port fails.
    const Case cases[] = {
        {"generic and port kinds",
         "entity e is generic (signal s : bit; c : integer := 1); port (constant k : integer; p : in bit); end;\n", {},
         {"t.vhd(1): Error C0057 : A generic interface list may only constant declarations",
          "t.vhd(1): Error C0058 : A port interface list may contain only signal"},
         1},
        {"subprogram declared twice",
         "entity e is\n procedure p;\n procedure p;\n procedure p is begin end;\nend;\n", {},
         {"t.vhd(3): Error C0059 : Duplicate declaration of subprogram"}, 1},
        {"subprogram declared twice in an architecture",
         "entity e is end;\narchitecture a of e is\n procedure p;\n procedure p;\nbegin end;\n", {},
         {"t.vhd(4): Error C0059 : Duplicate subprogram declaration"}, 1},
        {"non-passive entity process",
         "entity e is port (x : out bit); begin\n l : process begin x <= '1'; wait; end process;\n assert true;\nend;\n", {},
         {"Error C0060 : Non-passive process declaration in entity statement part"}, 1},
        {"passive entity statements",
         "entity e is port (x : in bit); begin\n process begin wait; end process;\n assert x = '0';\nend;\n", {}, {}, 0},
        {"unbound instances", unbound, {},
         {"Warning C0007 : Architecture has unbound instances (ex. u1)\n 1 warning(s)\n"}, 0},
        {"unbound instances listed", unbound, {"-v"},
         {"Warning C0007 : Unbound instance u1\n", "Warning C0007 : Unbound instance u2\n"}, 0},
        {"group", "entity e is\n group g : x (a);\nend;\n", {},
         {"t.vhd(2): Error C0227 : Deprecated feature unsupported : group"}, 1},
    };
    run_cases(d, std::begin(cases), std::end(cases));
}

// Concatenations whose operands fix their own bounds take the length of the
// target, not of one operand.
TEST(OrvikDesigns, ConcatenationsWithAggregatesAndLiterals) {
    bvtest::TempDir d;
    // The ports give y 16 bits and z 8 bits, and each total matches its target. The first is 8 + 8
    // = 16, the second and third are 4 + 4 = 8, and the fourth and fifth are 8 + 4 + 4 = 16 with
    // or without the parentheses. The last puts the literal first.
    const char* statements[] = {
        "y <= (15 downto 8 => '0') & a;",
        "z <= (7 downto 4 => '0') & a(3 downto 0);",
        "z <= (3 downto 0 => '1') & \"0000\";",
        "y <= (15 downto 8 => '0') & a(7 downto 4) & \"0000\";",
        "y <= ((15 downto 8 => '0') & a(7 downto 4)) & \"0000\";",
        "z <= \"0000\" & (3 downto 0 => '1');",
    };
    for (const char* st : statements) {
        SCOPED_TRACE(st);
        // Each statement sits alone in a process sensitive to a, in a freshly written t.vhd.
        bvtest::write_file(d.file("t.vhd"),
                           std::string("entity e is port (a : in bit_vector(7 downto 0); y : out bit_vector(15 downto 0);"
                                       " z : out bit_vector(7 downto 0)); end;\n"
                                       "architecture r of e is\nbegin\n  process (a) begin\n    ") +
                               st + "\n  end process;\nend;\n");
        auto r = orvik(d, {"t.vhd"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("t.vhd compiled successfully"), std::string::npos) << r.out;
    }
}

// Named aggregates whose elements are a call and a nested aggregate of the
// same array type.
TEST(OrvikDesigns, AggregatesMixingCallsAndNestedAggregates) {
    bvtest::TempDir d;
    // With W = 8, ones(W) returns an 8-bit vector of '1', and (others => '0') takes its bounds
    // from lut_t's element type. L and M give the two named elements in opposite order, so the
    // call and the nested aggregate each come first once.
    bvtest::write_file(d.file("t.vhd"),
                       "entity e is generic (W : positive := 8); end;\n"
                       "architecture a of e is\n"
                       "  function ones (n : natural) return bit_vector is\n"
                       "    variable r : bit_vector(n-1 downto 0) := (others => '1');\n"
                       "  begin return r; end;\n"
                       "  type lut_t is array (0 to 1) of bit_vector(W-1 downto 0);\n"
                       "  constant L : lut_t := (0 => ones(W), 1 => (others => '0'));\n"
                       "  constant M : lut_t := (1 => (others => '0'), 0 => ones(W));\n"
                       "begin end;\n");
    auto r = orvik(d, {"t.vhd"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("t.vhd compiled successfully"), std::string::npos) << r.out;
}

// Mistakes engineers make: one clear message at the right line.
TEST(OrvikDesigns, CommonMistakes) {
    bvtest::TempDir d;
    const Case cases[] = {
        {"missing package in a use clause", "use work.nopkg.all;\nentity e is end;\n", {"-Owork.lib"},
         {"t.vhd(1): Error C0044 : Undefined suffix in selected name: nopkg\n", " 1 error(s)"}, 1},
        {"missing package in a declarative use clause",
         "entity e is end;\narchitecture a of e is\n  use work.nopkg.c;\nbegin end;\n", {"-Owork.lib"},
         {"t.vhd(3): Error C0044 : Undefined suffix in selected name: nopkg\n", " 1 error(s)"}, 1},
        {"too many arguments",
         "entity e is end;\narchitecture a of e is\n  function add2 (p, q : integer) return integer is"
         " begin return p + q; end;\n  procedure show (p : integer) is begin end;\n  signal n : integer;\nbegin\n"
         "  n <= add2(1, 2, 3);\n  process begin show(1, 2); wait; end process;\nend;\n",
         {},
         {"t.vhd(7): Error C0114 : couldn't resolve subprogram add2 [integer, integer, integer]\n",
          "t.vhd(8): Error C0114 : couldn't resolve subprogram show [integer, integer]\n", " 2 error(s)"},
         1},
        {"misspelled type marks", "entity e is port (a : in bitt; b : in bit_vectr(3 downto 0)); end;\n"
         "architecture x of e is\n  signal s : integr range 0 to 3;\n  signal t : bitt;\nbegin end;\n", {},
         {"t.vhd(1): Error C0044 : bitt is an undefined identifier\n"
          "t.vhd(1): Error C0044 : bit_vectr is an undefined identifier\n",
          "t.vhd(3): Error C0044 : integr is an undefined identifier\n 3 error(s)"},
         1},
        {"aggregate on a port whose constraint was misread",
         "entity e is port (q : out bit_vector( (1 downto 0)); end;\n"
         "architecture a of e is\nbegin\n  q <= (1 => '0', 0 => '1');\nend;\n", {},
         {"t.vhd(1): Error C0049 : Syntax error\n", "Compiling architecture a of entity e\n 1 error(s)"}, 1},
        {"range of a scalar as an aggregate choice",
         "entity e is end;\narchitecture a of e is\n  signal i, z : integer;\nbegin\n"
         "  z <= 0 when i = (i'range => 0) else 1;\nend;\n",
         {},
         {"t.vhd(5): Error C0014 : The prefix of RANGE,REVERSE_RANGE, and LENGTH attributes must be an array object\n"},
         1},
        {"entity instantiation inside a generate in VHDL'87",
         "entity e is end;\narchitecture a of e is\n  signal i : bit;\nbegin\n  g : for k in 1 to 2 generate\n"
         "    u : entity work.e port map (a => i);\n  end generate;\nend;\n",
         {"-87"},
         {"t.vhd(6): Error C0049 : Syntax error\n"},
         1},
    };
    run_cases(d, std::begin(cases), std::end(cases));
}

} // namespace
