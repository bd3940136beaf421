// The tamsel command line as the build driver sees it: printed lines, exit
// status and whether the output file is left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "bvtest.h"

namespace {

// With fewer than three words only the usage line is printed. From three words on, this banner
// comes first.
const std::string kBanner =
    "Corvanta VHDL Pellinor Version 4.0\n"
    "Copyright (c) Corvanta. All rights reserved.\n"
    "This program is protected by copyright law and international treaties.\n"
    "Build Aug 23 2001.\n"
    "\n";
const std::string kUsage = "usage: tamsel [options] <output> <library/object filename> <entity> [architecture]\n";
// The run reaches the elaboration step, which this build does not have.
const std::string kReachedRun =
    "Error C0034 : Internal error: elaborate is not available.\nError Aborting compile.\n";

// True when stat succeeds, whatever kind of entry the path names.
bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The suite compiles top.vhd, with entity top and architecture a, in the temp directory. It
// compiles other.vhd in lib/, so "other" is found only through a search path. bad.an exists but
// holds plain text, not an object file.
class TamselCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new bvtest::TempDir();
        bvtest::write_file(dir_->file("top.vhd"), "entity top is\nend top;\narchitecture a of top is\nbegin\nend a;\n");
        auto r = bvtest::run({bvtest::stage_dir() + "/orvik", "top.vhd"}, "", {}, dir_->path());
        ASSERT_EQ(r.status, 0) << r.out;
        ::mkdir(dir_->file("lib").c_str(), 0755);
        bvtest::write_file(dir_->file("lib/other.vhd"), "entity other is\nend other;\n");
        r = bvtest::run({bvtest::stage_dir() + "/orvik", "other.vhd"}, "", {}, dir_->file("lib"));
        ASSERT_EQ(r.status, 0) << r.out;
        bvtest::write_file(dir_->file("bad.an"), "not an object file");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Any out.dsn left by the previous case is deleted first, so the exists check sees only this
    // run's file.
    bvtest::RunResult tamsel(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
        args.insert(args.begin(), bvtest::stage_dir() + "/tamsel");
        std::remove(dir_->file("out.dsn").c_str());
        return bvtest::run(args, "", env, dir_->path());
    }
    static bvtest::TempDir* dir_;
};
bvtest::TempDir* TamselCli::dir_ = nullptr;

// One command line: the words after the program path, all of stdout, and the exit status.
struct CliCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};

TEST_F(TamselCli, MessagesAndExitStatus) {
    // Usage lines, invalid options, unfound object files and an output file that cannot be created
    // all exit 0. The unreadable bad.an, the '87-mode refusal and every run that gets through exit
    // 1. "-SIM" and "-o0" are rejected while "-sim" and "-O0" are accepted, so option matching is
    // case-sensitive. "-8" and "-88" print "Invalid option." without the C0189 code.
    const CliCase cases[] = {
        {{}, kUsage, 0},
        {{"out.dsn", "top"}, kUsage, 0},
        // -sdf swallows the next word, leaving too few positional arguments.
        {{"-sdf", "out.dsn", "top", "top"}, kBanner + kUsage, 0},
        {{"-fs", "-fn", "-sdf"}, kBanner + kUsage, 0},
        {{"-8", "out.dsn", "top", "top"}, kBanner + "Invalid option.\n", 0},
        {{"-88", "out.dsn", "top", "top"}, kBanner + "Invalid option.\n", 0},
        {{"-o0", "out.dsn", "top", "top"}, kBanner + "Error C0189 : Invalid option.\n", 0},
        {{"-SIM", "out.dsn", "top", "top"}, kBanner + "Error C0189 : Invalid option.\n", 0},
        {{"-", "out.dsn", "top", "top"}, kBanner + "Error C0189 : Invalid option.\n", 0},
        {{"out.dsn", "missing", "top"}, kBanner + "Error C0142 : Can not open file missing.an.\n", 0},
        {{"out.dsn", "other", "top"}, kBanner + "Error C0142 : Can not open file other.an.\n", 0},
        {{"out.dsn", "bad", "top"},
         kBanner + "Error C0179 : Invalid object file.\nError C0142 : Can not open file bad.an.\n", 1},
        {{"-87", "out.dsn", "top", "top"},
         kBanner + "Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode.\n"
                   "Error C0142 : Can not open file top.an.\n",
         1},
        {{"nodir/out.dsn", "top", "top"}, kBanner + "Error C0145 : Can not create output file nodir/out.dsn.\n", 0},
        // Accepted command lines reach the run.
        {{"out.dsn", "top", "top"}, kBanner + kReachedRun, 1},
        {{"out.dsn", "top.an", "top", "a"}, kBanner + kReachedRun, 1},
        {{"out.dsn", "top", "top", "a", "extra"}, kBanner + kReachedRun, 1},
        {{"-87x", "-D", "-Dx", "-D3", "-sim", "-si", "-min", "-avg", "-max", "-fb", "-rr", "-ul", "-sr", "-oa",
          "-nrs", "-ss", "-nss", "-O0", "-sdf", "-weird.sdf", "out.dsn", "top", "top"},
         kBanner + "Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode.\n"
                   "Error C0142 : Can not open file top.an.\n",
         1},
        {{"-D1", "-sim", "-sdf", "/u1=x.sdf", "out.dsn", "top", "top"}, kBanner + kReachedRun, 1},
        {{"-Llib", "out.dsn", "other", "other"}, kBanner + kReachedRun, 1},
    };
    for (const CliCase& c : cases) {
        std::string line;
        // The joined words serve only to label a failing case.
        for (const auto& a : c.args) line += a + " ";
        auto r = tamsel(c.args);
        EXPECT_EQ(r.out, c.out) << line;
        EXPECT_EQ(r.status, c.status) << line;
        // No case writes to stderr; every message goes to stdout.
        EXPECT_EQ(r.err, "") << line;
        // After any counted error no output file is left.
        EXPECT_FALSE(exists(dir_->file("out.dsn"))) << line;
    }
}

// VHDLPATH holds directories separated by ";", tried in order. The missing "nowhere" entry does
// not stop the search from reaching lib.
TEST_F(TamselCli, SearchPathFromEnvironment) {
    auto r = tamsel({"out.dsn", "other", "other"}, {{"VHDLPATH", "nowhere;" + dir_->file("lib")}});
    EXPECT_EQ(r.out, kBanner + kReachedRun);
    // An explicit -L replaces VHDLPATH.
    r = tamsel({"-Lnowhere", "out.dsn", "other", "other"}, {{"VHDLPATH", dir_->file("lib")}});
    // Only "nowhere" is searched, so other.an is not found. The status is 0, as for the other
    // unfound-file cases.
    EXPECT_EQ(r.out, kBanner + "Error C0142 : Can not open file other.an.\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
