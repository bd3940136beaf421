// Whole design files through the statement, subprogram and package rules:
// messages, and the objects and flags the rules leave behind.
#include "stmt_support.h"

using namespace stmt_test;

namespace {

// diagnostics() restarts the analyser for every text, compiles it, and returns the message lines
// with the "Compiling " progress lines removed.
class StmtUnits : public SemTest {
protected:
    void SetUp() override {
        SemTest::SetUp();
        reset_statement_state();
    }
    // Compiles and gives the messages after the progress lines.
    std::string diagnostics(const std::string& text, bool vhdl93 = true) {
        start(vhdl93);
        reset_statement_state();
        compile(text);
        std::string out, all = messages();
        size_t pos = 0;
        // Each kept line gets a newline appended. When no newline remains, end is npos, so substr
        // takes the rest and the loop breaks. For "Compiling e\nError X\n" the result is "Error
        // X\n", and the loop ends once pos reaches the size.
        while (pos < all.size()) {
            size_t end = all.find('\n', pos);
            std::string line = all.substr(pos, end - pos);
            // rfind starting at position 0 only tests whether the line begins with "Compiling ".
            if (line.rfind("Compiling ", 0) != 0) out += line + "\n";
            if (end == std::string::npos) break;
            pos = end + 1;
        }
        return out;
    }
};

// An entity e with input port i and output port o; most cases below put it in front of their
// architecture.
const char kEntity[] = "entity e is port (i : in bit; o : out bit); end e;\n";

TEST_F(StmtUnits, Messages) {
    const struct {
        std::string text;
        const char* message;  // "" for a clean compile
    } cases[] = {
        {std::string(kEntity) + "architecture a of e is begin o <= i; end a;", ""},
        // An unlabelled component name in statement position is an instance.
        {std::string(kEntity) + "architecture a of e is component c end component; begin c; end a;",
         "Warning C0007 : Architecture has unbound instances (ex. unknown)"},
        {std::string(kEntity) + "architecture a of e is signal s : bit; begin u : component s; end a;",
         "C0129 : Expecting a component name"},
        {std::string(kEntity) + "architecture a of e is begin b : block begin end block c; end a;",
         "C0056 : Simple name must repeat block label"},
        {std::string(kEntity) + "architecture a of e is procedure p; begin end a;",
         "C0150 : Subprogram p has no subprogram body declaration"},
        {std::string(kEntity) + "architecture a of e is function f return bit is begin end; begin end a;",
         "C0065 : Functions must contain a return statement"},
        {std::string(kEntity) +
             "architecture a of e is function f return bit is begin if true then return '1'; end if; end; begin end a;",
         ""},
        {std::string(kEntity) + "architecture a of e is function f (signal x : out bit) return bit; begin end a;",
         "C0064 : Function parameters must be mode IN"},
        {std::string(kEntity) + "architecture a of e is begin process (i) begin wait; end process; end a;",
         "C0103 : A wait statement may only appear in processes with no sensitivity list"},
        {std::string(kEntity) + "architecture a of e is constant k : bit := '0'; begin process (k) begin end process; end a;",
         "C0104 : Non-signal (k) identifier in sensitivity list"},
        {std::string(kEntity) + "architecture a of e is begin o <= guarded i; end a;",
         "C0126 : Containing block has no guard expression"},
        {std::string(kEntity) + "architecture a of e is begin b : block (i = '1') begin o <= guarded i; end block; end a;",
         ""},
        {std::string(kEntity) + "architecture a of e is begin with i select o <= ; end a;",
         "C0049 : Syntax error; Empty selected waveform"},
        {std::string(kEntity) + "architecture a of e is begin o <= reject 1 ns inertial i; end a;",
         "C0227 : Deprecated feature unsupported : reject"},
        {std::string(kEntity) + "architecture a of e is begin g : for n in 0 to 1 generate o <= i; end generate other; end a;",
         ""},
        {std::string(kEntity) + "architecture a of e is begin process begin i <= '1'; wait; end process; end a;",
         "C0110 : Ports or formals of mode in may not be updated"},
        // Aggregate targets take the type of the value, records included.
        {"entity e3 is end; architecture a of e3 is type r is record a : integer; b : bit; end record;"
         " signal x : r; signal i : integer; signal bb : bit; type arr is array (0 to 1) of bit;"
         " signal av : arr; signal b0, b1 : bit; begin process variable vr : r; variable vi : integer;"
         " variable vb : bit; begin (i, bb) <= x; (vi, vb) := vr; (b0, b1) <= av; wait; end process; end a;",
         ""},
        // Procedure calls through a package prefix, concurrent and sequential.
        {"package pk is procedure tick (signal s : out bit); end pk;"
         " package body pk is procedure tick (signal s : out bit) is begin s <= '1'; end; end pk;"
         " use work.pk; entity e6 is end; architecture a of e6 is signal s : bit; begin"
         " pk.tick(s); l : work.pk.tick(s); process begin pk.tick(s); work.pk.tick(s); wait; end process; end a;",
         ""},
        // The declarative items of packages, package bodies, subprograms and processes.
        {"package pkd is type r is record a : integer; b : bit; end record; subtype sm is integer range 0 to 7;"
         " constant k : integer; signal ps : bit; component cc port (x : in bit); end component;"
         " attribute at : integer; attribute at of k : constant is 3; alias kk : integer is k;"
         " shared variable sv : integer; impure function g return integer; function \"+\" (a, b : r) return r;"
         " end pkd; package body pkd is constant k : integer := 5; impure function g return integer is begin return sv; end;"
         " function \"+\" (a, b : r) return r is variable x : r; begin x.a := a.a + b.a; return x; end \"+\"; end pkd;"
         " use work.pkd.all; entity e2 is end; architecture a of e2 is signal z : bit; begin process"
         " variable v : r; attribute at2 : integer; attribute at2 of v : variable is 1;"
         " procedure lp (x : inout r) is begin x := x + x; wait for 1 ns; end lp;"
         " type t2 is array (0 to 3) of bit; constant c2 : t2 := \"0101\"; begin lp(v); z <= c2(1); wait; end process; end a;",
         ""},
        {"package p is signal s : bit; variable v : integer; end p;", "C0049 : Syntax error"},
        {"package p is end p; package body p is signal s : bit; end p;", "C0049 : Syntax error"},
        // Labels named by attribute specifications are looked up at the end of the unit.
        {std::string(kEntity) + "architecture a of e is attribute n : integer; attribute n of lp : label is 1;"
         " begin lp : process begin wait; end process; end a;",
         ""},
        {std::string(kEntity) + "architecture a of e is attribute n : integer; attribute n of nolabel : label is 1;"
         " begin end a;",
         "C0044 : nolabel is an undefined identifier"},
        {"package p is procedure q; procedure q; end p;", "C0059 : Duplicate subprogram declaration"},
        {"package p is procedure q; end p;", ""},
        {"package p is procedure q; end p; package body p is end p;",
         "C0150 : Subprogram q has no subprogram body declaration"},
        {"package body nothere is end;", "C0044 : nothere is an undefined package"},
        {"package p is end p; package body p is end package body x;", "C0056 : Simple name must repeat package name"},
        {"package p is group g : x (y); end p;", "C0227 : Deprecated feature unsupported : group"},
    };
    for (const auto& c : cases) {
        // Every case is compiled in VHDL-93 mode. A case passes if its message appears anywhere in
        // the filtered output, or, for "", if the output is empty.
        std::string out = diagnostics(c.text);
        if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        else EXPECT_EQ(out, "") << c.text;
    }
}

TEST_F(StmtUnits, InstantiationWithoutLabel) {
    source("component nothere;");
    // The instantiation is parsed directly, with no label pending. Both errors are reported, but
    // an instance object still comes back, bound to dummy_component, and arch_no_instances is
    // cleared.
    SymObject* inst = component_instantiation_statement(KIND_NONE, follow());
    std::string out = messages();
    EXPECT_NE(out.find("C0128 : Component instantiations must have a label"), std::string::npos) << out;
    EXPECT_NE(out.find("C0044 : nothere is an undefined component"), std::string::npos) << out;
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(pl<InstancePayload>(inst)->component, dummy_component);
    EXPECT_EQ(arch_no_instances, 0);
    EXPECT_EQ(tok(), TK_EOF);
}

TEST_F(StmtUnits, PackageDeclarationAndBodyShareTheSubprogram) {
    // Each f body matches the declaration with its own return type, so no C0150 appears. The
    // duplicate body of twice only adds the C0003 warning, and compile still returns 0.
    EXPECT_EQ(compile("package p is function f (x : integer) return integer; function f (x : integer) return bit; end p;\n"
                      "package body p is\n"
                      "  function f (x : integer) return integer is begin return x; end;\n"
                      "  function f (x : integer) return bit is begin return '0'; end;\n"
                      "  procedure twice is begin null; end;\n"
                      "  procedure twice is begin null; end;\n"
                      "end p;\n"),
              0)
        << messages();
    std::string out = messages();
    EXPECT_NE(out.find("Warning Warning C0003 : Subprogram with identical signature already defined"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("C0150"), std::string::npos) << out;
}

// arch_no_instances is expected to stay 1 unless an entity is instantiated. The structural column
// expects arch_no_drivers to be cleared by a signal assignment directly in a process or block, but
// not by one inside an if.
TEST_F(StmtUnits, ArchitectureFlagsFromInstancesAndDrivers) {
    const struct {
        const char* statements;
        int no_instances;
        int structural;
    } cases[] = {
        {"", 1, 1},
        {"process begin wait; end process;", 1, 1},
        {"process begin o <= i; wait; end process;", 1, 0},
        {"process begin if i = '1' then o <= i; end if; wait; end process;", 1, 1},
        {"u : entity work.e port map (i, open);", 0, 1},
        {"b : block begin o <= i; end block;", 1, 0},
    };
    for (const auto& c : cases) {
        // Restarts and resets for each case, because compile leaves the architecture flags set.
        start(true);
        reset_statement_state();
        std::string text = std::string(kEntity) + "architecture a of e is begin " + c.statements + " end a;\n";
        EXPECT_EQ(compile(text), 0) << c.statements << "\n" << messages();
        EXPECT_EQ(arch_no_instances, c.no_instances) << c.statements;
        EXPECT_EQ(arch_no_drivers, c.structural) << c.statements;
    }
}

TEST_F(StmtUnits, EntityInstantiationMakesConfigurationSpecification) {
    const std::string text = std::string(kEntity) +
                             "architecture a of e is begin end a;\n"
                             "entity top is end top;\n"
                             "architecture s of top is signal x, y : bit; begin\n"
                             "  u1 : entity work.e(a) port map (i => x, o => y);\n"
                             "end s;\n";
    ASSERT_EQ(compile(text), 0) << messages();
    SymObject* top = find_library_unit(name_id("top"));
    (void)top;
    // The architecture was analysed in this run: find it through its entity.
    SymObject* ent = lookup_name(name_id("top"));
    ASSERT_NE(ent, nullptr);
    // The entity top is reached through lookup_name; its latest architecture is s, whose region
    // holds the instance u1.
    SymObject* arch = pl<EntityPayload>(ent)->latest_architecture;
    ASSERT_NE(arch, nullptr);
    RegionList* region = pl<ArchitecturePayload>(arch)->region;
    auto specs = objects_of(region, KIND_CONFIG_SPEC);
    ASSERT_EQ(specs.size(), 1u);
    auto* sp = pl<ConfigSpecPayload>(specs[0]);
    ASSERT_NE(sp->labels, nullptr);
    EXPECT_STREQ(name_of(sp->labels->label), "u1");
    ASSERT_NE(sp->component, nullptr);
    EXPECT_EQ(sp->component->kind, KIND_COMPONENT);
    // No component was declared, so the configuration specification refers to a component object
    // whose name is ID_ANONYMOUS.
    EXPECT_EQ(sp->component->name, ID_ANONYMOUS);
    ASSERT_NE(sp->binding, nullptr);
    EXPECT_EQ(sp->binding->aspect_kind, 1);
    auto instances = objects_of(region, KIND_INSTANCE);
    ASSERT_EQ(instances.size(), 1u);
    auto* ip = pl<InstancePayload>(instances[0]);
    // The instance and the specification share one component object.
    EXPECT_EQ(ip->component, sp->component);
    EXPECT_NE(ip->port_map, nullptr);
}

} // namespace
