// The orvik command line: usage, options, source and object files, lexical
// errors, fatal errors and the summary.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "bvtest.h"

namespace {

// The whole usage text; sizeof kUsage also counts the terminating NUL.
const char kUsage[] = "usage: orvik [options] <source> [output]\n";

std::string orvik() { return bvtest::stage_dir() + "/orvik"; }

// Runs orvik from dir as the working directory. The default map sets VHDLPATH to empty, and a
// caller's own map replaces that default whole.
bvtest::RunResult run_in(const bvtest::TempDir& dir, std::vector<std::string> args,
                         const std::map<std::string, std::string>& env = {{"VHDLPATH", ""}}) {
    args.insert(args.begin(), orvik());
    return bvtest::run(args, "", env, dir.path(), 60);
}

// Lines after the two banner lines.
std::string after_banner(const std::string& out) {
    // If the first find fails, p + 1 wraps to 0 and the second search fails too, so text with
    // fewer than two newlines comes back whole.
    size_t p = out.find('\n');
    p = out.find('\n', p + 1);
    return p == std::string::npos ? out : out.substr(p + 1);
}

bool no_temp_files(const bvtest::TempDir& d) {
    return !bvtest::file_exists(d.file("$$code$$.an")) && !bvtest::file_exists(d.file("$$temp$$.an"));
}

TEST(OrvikCli, NoArgumentsPrintsOnlyUsage) {
    bvtest::TempDir d;
    // With no arguments the usage text is printed alone, with no banner before it.
    auto r = run_in(d, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kUsage);
}

TEST(OrvikCli, BannerThenUsageWithoutSource) {
    bvtest::TempDir d;
    auto r = run_in(d, {"-87", "-v"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out), kUsage);
    // Keeps just the banner: with a usage length of L, sizeof kUsage is L + 1, so out.size() - (L
    // + 1) + 1 leaves everything but the last L bytes.
    std::string banner = r.out.substr(0, r.out.size() - sizeof kUsage + 1);
    EXPECT_EQ(banner.find("Error"), std::string::npos);
    EXPECT_EQ(banner.find("Warning"), std::string::npos);
}

TEST(OrvikCli, InvalidOptions) {
    // Refused spellings are digit forms other than -87, a bare dash and unknown letters; a fresh
    // directory per case keeps their object files apart.
    for (const char* opt : {"-8", "-89", "-", "-x", "-Q"}) {
        SCOPED_TRACE(opt);
        bvtest::TempDir d;
        bvtest::write_file(d.file("a.vhd"), "entity e is end;\n");
        auto r = run_in(d, {opt, "a.vhd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(after_banner(r.out), "Invalid option.\n");
        EXPECT_FALSE(bvtest::file_exists(d.file("a.an")));
    }
}

TEST(OrvikCli, AcceptedOptionsAndSuccess) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("foo.vhd"), "entity foo is end;\n");
    // Text after -87 and a value joined to -O are both accepted; foo is read from foo.vhd and
    // written to foo.an.
    auto r = run_in(d, {"-87x", "-L", "-Owork.lib", "-noxilinx", "-vlextra", "-v", "foo"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(after_banner(r.out), "Compiling entity foo\nfoo compiled successfully\n");
    EXPECT_TRUE(bvtest::file_exists(d.file("foo.an")));
    EXPECT_TRUE(no_temp_files(d));
}

TEST(OrvikCli, ObjectPathDerivedFromArgument) {
    bvtest::TempDir d;
    // The dot in dir.v is not taken as an extension: the source is dir.v/foo.vhd and the object is
    // dir.v/foo.an.
    mkdir(d.file("dir.v").c_str(), 0755);
    bvtest::write_file(d.file("dir.v/foo.vhd"), "\n");
    auto r = run_in(d, {"dir.v/foo"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(bvtest::file_exists(d.file("dir.v/foo.an")));
    // A second argument after the source is the object file, not an option.
    bvtest::write_file(d.file("bar.vhd"), "\n");
    r = run_in(d, {"bar.vhd", "-87"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(bvtest::file_exists(d.file("-87")));
}

TEST(OrvikCli, MissingSource) {
    bvtest::TempDir d;
    auto r = run_in(d, {"nothere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out), "Error C0142 : Cannot open source file nothere.vhd.\n");
    EXPECT_FALSE(bvtest::file_exists(d.file("nothere.an")));
}

TEST(OrvikCli, UncreatableObjectFile) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("a.vhd"), "\n");
    auto r = run_in(d, {"a.vhd", "nodir/a.an"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out), "a.vhd(1): Error C0145 : Cannot create object file " + d.path() + "/nodir/a.an.\n");
}

TEST(OrvikCli, ObjectFileNeverOverwritesTheSource) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("a.vhd"), "entity a is end;\n");
    // ./a.vhd names the source itself, so creating it is refused and the source keeps its text.
    auto r = run_in(d, {"a.vhd", "./a.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("C0145 : Cannot create object file " + d.path() + "/a.vhd."), std::string::npos);
    EXPECT_EQ(bvtest::read_file(d.file("a.vhd")), "entity a is end;\n");
}

TEST(OrvikCli, LexicalErrorsAreCountedAndLeaveNoObject) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("bad.vhd"), "package p is\nconstant x : integer := 9999999999;\nconstant y : integer := 8#9#;\nend;\n");
    auto r = run_in(d, {"bad.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out),
              "Compiling package p\n"
              "bad.vhd(2): Error C0171 : Numeric literal out of range\n"
              "bad.vhd(3): Error C0132 : Invalid digit for base 8\n"
              " 2 error(s)\n");
    EXPECT_FALSE(bvtest::file_exists(d.file("bad.an")));
    EXPECT_TRUE(no_temp_files(d));
}

TEST(OrvikCli, FatalErrorAbortsAndCleansUp) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("f.vhd"), "package p is constant x : integer\n:= 17#1#;\nend;\n");
    // Scratch files planted beforehand must be gone afterwards, so an aborted compile removes them
    // too.
    bvtest::write_file(d.file("$$code$$.an"), "stale");
    bvtest::write_file(d.file("$$temp$$.an"), "stale");
    auto r = run_in(d, {"f.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out),
              "Compiling package p\nf.vhd(2): Error C0143 : Invalid base\nf.vhd(2): Error Aborting compile\n");
    EXPECT_FALSE(bvtest::file_exists(d.file("f.an")));
    EXPECT_TRUE(no_temp_files(d));
}

TEST(OrvikCli, SourceFoundThroughTheSearchPath) {
    bvtest::TempDir d;
    mkdir(d.file("src").c_str(), 0755);
    mkdir(d.file("work").c_str(), 0755);
    bvtest::write_file(d.file("src/s.vhd"), "package p is constant a : real := 1.0e999; end;\n");
    const std::string expected =
        "Compiling package p\n" + d.path() + "/src/s.vhd(1): Error C0171 : Numeric literal out of range\n 1 error(s)\n";
    // Entries are split on ';', the absent first directory is passed over, and the message quotes
    // the full path where the source was found.
    auto r1 = bvtest::run({orvik(), "s"}, "", {{"VHDLPATH", "/nonexistent;" + d.path() + "/src"}}, d.file("work"), 60);
    EXPECT_EQ(r1.status, 1);
    EXPECT_EQ(after_banner(r1.out), expected);
    // A -L directory ending in a slash gives the same path text, and the VHDLPATH entry for work,
    // which holds no s.vhd, does not interfere.
    auto r2 = bvtest::run({orvik(), "-L" + d.path() + "/src/", "s"}, "", {{"VHDLPATH", d.path() + "/work"}},
                          d.file("work"), 60);
    EXPECT_EQ(r2.status, 1);
    EXPECT_EQ(after_banner(r2.out), expected);
    // Without errors the object file lands beside the working directory's name.
    bvtest::write_file(d.file("src/ok.vhd"), "\n");
    auto r = bvtest::run({orvik(), "-L" + d.path() + "/src", "ok"}, "", {}, d.file("work"), 60);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(bvtest::file_exists(d.file("work/ok.an")));
}

TEST(OrvikCli, SourceFoundInTheInstallDirectorysLib) {
    bvtest::TempDir d;
    for (const char* dir : {"bin", "bin/lib", "work"}) mkdir(d.file(dir).c_str(), 0755);
    std::string copy = d.file("bin/orvik");
    // A copy of the binary in bin, with the source in bin/lib, shows that lib beside the
    // executable is searched when VHDLPATH is empty.
    bvtest::write_file(copy, bvtest::read_file(orvik()));
    chmod(copy.c_str(), 0755);
    bvtest::write_file(d.file("bin/lib/s.vhd"), "package p is\n\nconstant c : integer := 8#8#;\nend;\n");
    auto r = bvtest::run({copy, "s"}, "", {{"VHDLPATH", ""}}, d.file("work"), 60);
    EXPECT_EQ(r.status, 1);
    char real[4096];
    // The directory is reported with links resolved, so the expected text comes from realpath
    // rather than d.path().
    ASSERT_NE(realpath(d.file("bin").c_str(), real), nullptr);
    EXPECT_EQ(after_banner(r.out),
              "Compiling package p\n" + std::string(real) +
                  "/lib/s.vhd(3): Error C0132 : Invalid digit for base 8\n 1 error(s)\n");
}

} // namespace
