// Names and expressions in whole design files compiled by orvik: selected
// names through the working library load units of other object files.
#include <string>

#include "bvtest.h"
#include "expr_support.h"

namespace {

// Runs the orvik compiler program on whole VHDL design files in one temporary directory that
// shares a single work.lib index, then checks each run's exit status and printed output. The
// package is compiled first, so the later files can reach its constant, function and record type
// through selected names that begin with work. The second file must compile cleanly. The third
// must report exactly the three errors listed: an unknown suffix in the package, a selection into
// a constant that is no record, and an undeclared name.
bvtest::RunResult orvik_in(bvtest::TempDir& d, const std::string& file) {
    // The -O option names work.lib inside d, the text "" and {} are passed as the run's input
    // arguments, and d's path is the directory the run uses.
    return bvtest::run({bvtest::stage_dir() + "/orvik", "-O" + d.file("work.lib"), file}, "", {}, d.path(), 60);
}

TEST(ExprUnits, SelectedNamesLoadUnitsOfTheWorkingLibrary) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("pk.vhd"),
                       "package pk is\n"
                       "  constant c : integer := 5;\n"
                       "  function inc (x : integer) return integer;\n"
                       "  type pair is record lo, hi : integer; end record;\n"
                       "end pk;\n");
    auto r = orvik_in(d, "pk.vhd");
    // ASSERT stops here because the later files would fail only for lack of the package.
    ASSERT_EQ(r.status, 0) << r.out;

    bvtest::write_file(d.file("top.vhd"),
                       "entity top is port (o : out integer); end top;\n"
                       "architecture a of top is\n"
                       "  signal p : work.pk.pair;\n"
                       "begin\n"
                       "  process begin\n"
                       "    o <= work.pk.c + work.pk.inc(p.lo) * 2;\n"
                       "    p <= (lo => work.pk.c, hi => 0);\n"
                       "    wait;\n"
                       "  end process;\n"
                       "end a;\n");
    r = orvik_in(d, "top.vhd");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("top.vhd compiled successfully"), std::string::npos) << r.out;

    bvtest::write_file(d.file("bad.vhd"),
                       "entity bad is end bad;\n"
                       "architecture a of bad is\n"
                       "begin\n"
                       "  process variable x : integer; begin\n"
                       "    x := work.pk.nothing + work.pk.c.lo;\n"
                       "    x := o;\n"
                       "    wait;\n"
                       "  end process;\n"
                       "end a;\n");
    r = orvik_in(d, "bad.vhd");
    // A status of 1 marks a compile with errors, against 0 for the clean file above.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.vhd(5): Error C0044 : Undefined suffix in selected name: nothing\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("bad.vhd(5): Error C0177 : Prefix of selected name must be a record\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("bad.vhd(6): Error C0044 : o is an undefined identifier\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 3 error(s)"), std::string::npos) << r.out;
}

} // namespace
