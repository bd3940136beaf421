// Object files of real designs read back as written: the graph the compile
// left in memory and the graph read from its object file describe alike.
#include <string>

#include "bfield.h"
#include "objdump.h"
#include "objfile.h"
#include "sem_fixture.h"

namespace {

// Compiles a design, then reads its object file back in a fresh analyzer so the two graphs can be
// compared through their descriptions.
class RoundTrip : public SemTest {
protected:
    // Compiles `text`; the description of the units it wrote, and of the
    // units read back from its object file in a fresh analyzer.
    void compile_and_read(const std::string& text, std::string* written, std::string* read) {
        // The object file is written as rt.an in the fixture directory, where it is opened below.
        ASSERT_EQ(compile(text, "rt.vhd"), 0) << messages();
        *written = describe_graph(outermost_scope()->region);
        start(true);
        // read_object_graph reads from object_stream, so the stream must be open first.
        object_stream = open_object_file((dir() + "/rt.an").c_str(), nullptr);
        ASSERT_NE(object_stream, nullptr) << messages();
        RegionList* units = nullptr;
        // A SemFatal while reading is caught so the file is still closed; units then stays null
        // and the ASSERT below reports it with the messages.
        try {
            units = read_object_graph();
        } catch (const SemFatal&) {
        }
        std::fclose(object_stream);
        // Cleared so that no later code uses the closed stream.
        object_stream = nullptr;
        ASSERT_NE(units, nullptr) << messages();
        // Reading back must print nothing.
        EXPECT_EQ(messages(), "");
        *read = describe_graph(units);
        free_name_map();
    }
};

// Two designs: one covers type classes, constants, attributes and subprograms with a body; the
// other covers entities with generics and ports, blocks, generates, processes, instances and a
// configuration. Each is compiled on its own.
const char* const kDesigns[] = {
    // Package with types of every class, constants, subprograms and a body.
    "package p is\n"
    "  type state_t is (idle, run, done);\n"
    "  type dist is range 0 to 1000 units um; mm = 1000 um; end units;\n"
    "  type rec_t is record a : integer; b : bit_vector(3 downto 0); s : state_t; end record;\n"
    "  type mem_t is array (natural range <>) of bit_vector(7 downto 0);\n"
    "  type ptr is access rec_t;\n"
    "  type text_file is file of string;\n"
    "  subtype byte is bit_vector(7 downto 0);\n"
    "  subtype small is integer range -4 to 3;\n"
    "  constant depth : integer := 16;\n"
    "  constant c_rec : rec_t := (a => 1, b => \"0101\", s => idle);\n"
    "  constant a : integer := 7;\n"
    "  constant c_mem : mem_t(0 to 1) := (others => x\"A5\");\n"
    "  constant r : real := 2.5;\n"
    "  constant t : time := 3 ns;\n"
    "  signal shared_sig : bit;\n"
    "  attribute note : string;\n"
    "  attribute note of depth : constant is \"depth\";\n"
    "  function inc(x : integer) return integer;\n"
    "  procedure swap(variable a, b : inout integer);\n"
    "  alias st is state_t;\n"
    "end package;\n"
    "package body p is\n"
    "  function inc(x : integer) return integer is begin return x + 1; end function;\n"
    "  procedure swap(variable a, b : inout integer) is\n"
    "    variable t : integer;\n"
    "  begin t := a; a := b; b := t; end procedure;\n"
    "end package body;\n",
    // Entity with generics and ports; architecture with blocks, generates,
    // processes, components and instances; a configuration.
    "entity leaf is\n"
    "  generic (w : integer := 4; name : string := \"leaf\");\n"
    "  port (a : in bit_vector(w - 1 downto 0); y : out bit);\n"
    "end entity;\n"
    "architecture a1 of leaf is begin y <= a(0); end architecture;\n"
    "entity top is end entity;\n"
    "architecture s of top is\n"
    "  component leaf generic (w : integer := 4); port (a : in bit_vector(w - 1 downto 0); y : out bit); end component;\n"
    "  for u1 : leaf use entity work.leaf(a1);\n"
    "  signal x : bit_vector(3 downto 0);\n"
    "  signal z : bit_vector(0 to 3);\n"
    "  signal clk : bit := '0';\n"
    "begin\n"
    "  u1 : leaf generic map (w => 2) port map (a => x(1 downto 0), y => z(0));\n"
    "  g : for i in 1 to 3 generate\n"
    "    u2 : leaf port map (a => x, y => z(i));\n"
    "  end generate;\n"
    "  b : block\n"
    "    signal q : bit;\n"
    "  begin\n"
    "    q <= '1' when clk = '1' else '0';\n"
    "  end block;\n"
    "  clk <= not clk after 5 ns;\n"
    "  process (clk)\n"
    "    variable n : integer := 0;\n"
    "  begin\n"
    "    if clk'event and clk = '1' then n := n + 1; end if;\n"
    "    case n is when 0 => null; when others => n := 0; end case;\n"
    "  end process;\n"
    "end architecture;\n"
    "configuration cfg of top is\n"
    "  for s\n"
    "    for u1 : leaf use entity work.leaf(a1); end for;\n"
    "    for g(1)\n"
    "      for u2 : leaf use entity work.leaf(a1); end for;\n"
    "    end for;\n"
    "  end for;\n"
    "end configuration;\n",
};

TEST_F(RoundTrip, CompiledDesignsReadBackAsWritten) {
    for (const char* design : kDesigns) {
        // A fresh analyzer per design keeps the units of one design out of the other's
        // description.
        start(true);
        std::string written, read;
        compile_and_read(design, &written, &read);
        // Guards against both sides matching only because nothing was described.
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, read) << design;
    }
}

} // namespace
