// kaldo's command line, as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "bvtest.h"

namespace {

std::string kaldo() { return bvtest::stage_dir() + "/kaldo-tcl"; }

TEST(KaldoCli, CommandLine) {
    // Each case gives the arguments after the program name, the expected combined output and the
    // exit status. Usage errors print no banner, and -quiet drops the version line, as the cases
    // show.
    struct { std::vector<std::string> args; std::string out; int status; } cases[] = {
        {{}, "usage: kaldo [options] <bin file>\n", 1},
        {{"-q"}, "usage: kaldo [options] <bin file>\n", 1},
        {{"-x", "design.vx"}, "Invalid option.\n", 1},
        {{"-", "design.vx"}, "Invalid option.\n", 1},
        {{"design.vx"}, "Tolvex Batch Version 6.0\nS0005 : Could not open binary file.\n", 1},
        {{"-quiet", "design.vx"}, "S0005 : Could not open binary file.\n", 1},
        {{"-d5", "-fname", "-p", "-t", "-v2", "-V", "-i", "design.vx"},
         "Tolvex Batch Version 6.0\nS0005 : Could not open binary file.\n", 1},
    };
    bvtest::TempDir t;
    for (auto &c : cases) {
        std::vector<std::string> argv{kaldo()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Runs in an empty temporary directory with VHDLPATH empty, so design.vx is never found.
        // Every accepted command line therefore ends in S0005 with status 1.
        auto r = bvtest::run(argv, "", {{"VHDLPATH", ""}}, t.path());
        EXPECT_EQ(r.out, c.out) << argv.size();
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(KaldoCli, DamagedImages) {
    bvtest::TempDir t;
    bvtest::write_file(t.file("bad.vx"), "not an image at all");
    // old.vx starts with a fixed six-byte header followed by other text. The test expects S0032
    // for it, while plain text (bad.vx) gets S0011.
    bvtest::write_file(t.file("old.vx"), std::string("\x8A\x4B\x31\x1A\xEB\x04", 6) + "x");
    auto r = bvtest::run({kaldo(), "-q", "bad.vx"}, "", {}, t.path());
    EXPECT_EQ(r.out, "S0011 : bad.vx is not a executable VHDL program.\n");
    EXPECT_EQ(r.status, 1);
    r = bvtest::run({kaldo(), "-q", "old.vx"}, "", {}, t.path());
    EXPECT_EQ(r.out, "S0032 : old.vx was compiled with a previous incompatible version.\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
