// Declarations through whole design files: a package of types, subtypes,
// constants and components is written to the library and used by a second
// design file.
#include "decl_support.h"

namespace {

// The package is compiled first. start(true) then begins a new session, and the user file reaches
// state, small, byte, rec, dist, rbit and the alias target through its use clause on work.decl_pk.
TEST_F(SemTest, DeclaredTypesSurviveTheLibrary) {
    const char* package_text =
        "package decl_pk is\n"
        "  type state is (idle, run, stop);\n"
        "  subtype small is integer range 0 to 7;\n"
        "  type vec is array (natural range <>) of bit;\n"
        "  subtype byte is vec(7 downto 0);\n"
        "  type rec is record a : small; b : byte; end record;\n"
        "  type dist is range 0 to 1000 units um; mm = 1000 um; end units;\n"
        "  constant k : byte := x\"0F\";\n"
        "  function resolve(v : bit_vector) return bit;\n"
        "  subtype rbit is resolve bit;\n"
        "  component comp port (a : in bit; y : out byte); end component;\n"
        "end;\n";
    // A result of 0 is required; on failure the collected messages are printed.
    ASSERT_EQ(compile(package_text, "decl_pk.vhd"), 0) << messages();
    start(true);
    const char* user_text =
        "use work.decl_pk.all;\n"
        "entity decl_user is port (x : in byte; y : out small); end;\n"
        "architecture a of decl_user is\n"
        "  signal s : state := run;\n"
        "  signal r : rec;\n"
        "  signal b : rbit;\n"
        "  signal v : vec(0 to 3) := \"0101\";\n"
        "  constant d : dist := 3 mm;\n"
        "  alias st is work.decl_pk.state;\n"
        "begin\n"
        "  y <= r.a;\n"
        "end;\n";
    // Each user declaration depends on a package item read back from the library: the enumeration
    // literal run, record element a driving a small port, the resolved subtype rbit, a vec
    // constrained to 0 to 3 with a four-character literal, the physical literal 3 mm, and an alias
    // of the package type by full name.
    EXPECT_EQ(compile(user_text, "decl_user.vhd"), 0) << messages();
    start(true);
    const char* bad_text =
        "use work.decl_pk.all;\n"
        "entity decl_bad is end;\n"
        "architecture a of decl_bad is\n"
        "  signal v : vec(0 to 3) := \"010\";\n"
        "  signal w : vec;\n"
        "begin\n"
        "end;\n";
    // The bad file expects a result of 2 with two distinct errors. The three-character literal
    // "010" against the four elements of vec(0 to 3) gives C0167, and the unconstrained signal w
    // gives C0076.
    EXPECT_EQ(compile(bad_text, "decl_bad.vhd"), 2);
    std::string out = messages();
    EXPECT_NE(out.find("C0167 : Array length mismatch in default expression"), std::string::npos) << out;
    EXPECT_NE(out.find("C0076 : Signals of an array type must be constrained"), std::string::npos) << out;
}

} // namespace

namespace {

// A conversion function in the formal part names the formal through its
// argument; an undefined argument outside a formal part is still reported.
TEST_F(SemTest, ConversionFunctionFormalsInPortMaps) {
    const char* text =
        "package cv is\n"
        "  function tob(x : integer) return bit;\n"
        "end package;\n"
        "package body cv is\n"
        "  function tob(x : integer) return bit is begin if x = 0 then return '0'; end if; return '1'; end;\n"
        "end package body;\n"
        "use work.cv.all;\n"
        "entity sub is port (y : out integer); end entity;\n"
        "architecture a of sub is begin y <= 1; end architecture;\n"
        "use work.cv.all;\n"
        "entity top is end entity;\n"
        "architecture s of top is\n"
        "  component sub port (y : out integer); end component;\n"
        "  signal s : bit;\n"
        "begin\n"
        "  u1 : sub port map (tob(y) => s);\n"
        "  u2 : sub port map (tob(nothere));\n"
        "end architecture;\n";
    // The compile result is ignored; only the messages are checked.
    compile(text, "conv.vhd");
    std::string m = messages();
    // In u1, the y inside tob(y) is taken as sub's formal port, so no undefined-identifier message
    // may mention it.
    EXPECT_EQ(m.find("y is an undefined identifier"), std::string::npos) << m;
    // nothere in u2 is not a formal, so it must still be reported as C0044 at u2's line, the
    // seventeenth of the text.
    EXPECT_NE(m.find("(17): Error C0044 : nothere is an undefined identifier"), std::string::npos) << m;
}

} // namespace
