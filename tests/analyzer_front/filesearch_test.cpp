/*
 * Checks how source files and programs are found: the working directory first, then VHDLPATH
 * entries separated by semicolons, then lib under the install directory. A set search path
 * replaces VHDLPATH. Overlong candidates are skipped. The fixture makes a tree in a temporary
 * directory, works from its work subdirectory, and puts back the old directory and VHDLPATH
 * afterwards. Pure path routines and the install directory are checked as well.
 */
#include "front_fixture.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "bvtest.h"
#include "filesearch.h"

namespace {

class FileSearch : public FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        char buf[PATH_MAX];
        // Falls back to "/" if the working directory cannot be read, so TearDown still has a place
        // to return to.
        old_cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
        const char* v = std::getenv("VHDLPATH");
        // Remembers whether the variable existed at all, so TearDown can unset it instead of
        // leaving it empty.
        had_vhdlpath_ = v != nullptr;
        if (v) old_vhdlpath_ = v;
        root_ = tmp_.path();
        for (const char* d : {"/a", "/b", "/inst", "/inst/lib", "/work"}) mkdir((root_ + d).c_str(), 0755);
        ASSERT_EQ(chdir((root_ + "/work").c_str()), 0);
    }
    void TearDown() override {
        if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE();
        if (had_vhdlpath_) setenv("VHDLPATH", old_vhdlpath_.c_str(), 1);
        else unsetenv("VHDLPATH");
        FrontTest::TearDown();
    }
    // The returned path is heap memory that this helper frees; a failed search shows as "(none)".
    std::string found(const char* name) {
        char* p = find_source_path(name);
        std::string s = p ? p : "(none)";
        std::free(p);
        return s;
    }
    bvtest::TempDir tmp_;
    std::string root_, old_cwd_, old_vhdlpath_;
    bool had_vhdlpath_ = false;
};

TEST_F(FileSearch, SearchOrder) {
    for (const char* f : {"/work/x.vhd", "/a/x.vhd", "/b/x.vhd", "/inst/lib/x.vhd"})
        bvtest::write_file(root_ + f, f);
    // The trailing slash on the second entry does not double the separator in the result.
    setenv("VHDLPATH", (root_ + "/a;" + root_ + "/b/").c_str(), 1);
    actx().install_dir = root_ + "/inst";
    // A file in the working directory is returned under its bare name, ahead of every other entry.
    EXPECT_EQ(found("x.vhd"), "x.vhd");
    unlink((root_ + "/work/x.vhd").c_str());
    EXPECT_EQ(found("x.vhd"), root_ + "/a/x.vhd");
    unlink((root_ + "/a/x.vhd").c_str());
    EXPECT_EQ(found("x.vhd"), root_ + "/b/x.vhd");
    std::FILE* f = open_search_path("x.vhd", "r");
    ASSERT_NE(f, nullptr);
    char line[64] = {};
    std::fgets(line, sizeof line, f);
    std::fclose(f);
    EXPECT_STREQ(line, "/b/x.vhd");
    unlink((root_ + "/b/x.vhd").c_str());
    EXPECT_EQ(found("x.vhd"), root_ + "/inst/lib/x.vhd");
    actx().install_dir.clear();
    // With the install directory cleared no candidate is left, so both the search and the open
    // fail.
    EXPECT_EQ(found("x.vhd"), "(none)");
    EXPECT_EQ(open_search_path("x.vhd", "r"), nullptr);
}

TEST_F(FileSearch, SearchPathOptionReplacesVhdlpath) {
    bvtest::write_file(root_ + "/a/y.vhd", "a");
    bvtest::write_file(root_ + "/b/y.vhd", "b");
    setenv("VHDLPATH", (root_ + "/a").c_str(), 1);
    actx().have_search_path = true;
    actx().search_path = root_ + "/b";
    EXPECT_EQ(found("y.vhd"), root_ + "/b/y.vhd");
    actx().search_path = "";  // -L with nothing: VHDLPATH ignored
    EXPECT_EQ(found("y.vhd"), "(none)");
    actx().search_path = ";" + root_ + "/a";  // an empty entry gives "/" + name
    EXPECT_EQ(found("y.vhd"), root_ + "/a/y.vhd");
    // Entries are tried for absolute names too.
    actx().search_path = root_ + "/b";
    // Joining puts the separator before a name that already starts with one, which gives the
    // double slash.
    EXPECT_EQ(found("/y.vhd"), root_ + "/b//y.vhd");
}

TEST_F(FileSearch, OverlongCandidatesAreSkipped) {
    // This entry is too long for a candidate path, so it is passed over and the next entry is
    // tried; a name of the same length can never be found.
    std::string long_entry = "/" + std::string(1100, 'd');
    actx().have_search_path = true;
    actx().search_path = long_entry + ";" + root_ + "/a";
    bvtest::write_file(root_ + "/a/z.vhd", "z");
    EXPECT_EQ(found("z.vhd"), root_ + "/a/z.vhd");
    EXPECT_EQ(found(std::string(1100, 'n').c_str()), "(none)");
}

TEST_F(FileSearch, PathRoutines) {
    // Only absolute paths are folded, ".." above the root is dropped, and a trailing "." or ".."
    // segment is left in place.
    const struct { const char* in; const char* out; } folds[] = {
        {"/a/./b/../c", "/a/c"}, {"/../x", "/x"}, {"/a/../../x", "/x"}, {"a/./b", "a/./b"},
        {"/a/b/..", "/a/b/.."}, {"/a/.", "/a/."}, {"/a/b/./../c/./d", "/a/c/d"},
    };
    for (const auto& f : folds) {
        char buf[PATH_BUF];
        std::strcpy(buf, f.in);
        fold_dot_segments(buf);
        EXPECT_STREQ(buf, f.out) << f.in;
    }
    // A default extension is added only when the last component has no dot. A dot in a directory
    // name does not count, and strip_extension removes only the last extension.
    const struct { const char* in; const char* with_ext; const char* stripped; } names[] = {
        {"dir.v/foo", "dir.v/foo.vhd", "dir.v/foo"}, {"dir.v/foo.vhd", "dir.v/foo.vhd", "dir.v/foo"},
        {"foo.an", "foo.an", "foo"}, {"foo", "foo.vhd", "foo"}, {"a.b.c", "a.b.c", "a.b"},
    };
    for (const auto& n : names) {
        char buf[PATH_BUF];
        std::strcpy(buf, n.in);
        EXPECT_TRUE(add_default_extension(buf, "vhd"));
        EXPECT_STREQ(buf, n.with_ext) << n.in;
        std::strcpy(buf, n.in);
        strip_extension(buf);
        EXPECT_STREQ(buf, n.stripped) << n.in;
    }
    char buf[PATH_BUF];
    std::strcpy(buf, "sub/../x.an");
    // The relative name is joined to the working directory and its dot segments are folded.
    ASSERT_TRUE(make_absolute(buf));
    EXPECT_EQ(std::string(buf), root_ + "/work/x.an");
    std::string longname(1020, 'q');
    std::strcpy(buf, longname.c_str());
    // Both routines refuse a name that would no longer fit, and the buffer is left as it was.
    EXPECT_FALSE(add_default_extension(buf, "vhd"));
    EXPECT_FALSE(make_absolute(buf));
    EXPECT_EQ(std::string(buf), longname);
}

TEST_F(FileSearch, FindExecutableAlongPath) {
    bvtest::write_file(root_ + "/b/tool", "#!");
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    // PATH entries may be separated by a colon or a semicolon, and the result is the resolved real
    // path.
    for (const char* sep : {":", ";"}) {
        setenv("PATH", (root_ + "/a" + sep + root_ + "/b").c_str(), 1);
        char* p = find_executable(nullptr, "tool", "PATH");
        ASSERT_NE(p, nullptr) << sep;
        char real[PATH_MAX];
        ASSERT_NE(realpath((root_ + "/b/tool").c_str(), real), nullptr);
        EXPECT_STREQ(p, real);
        std::free(p);
    }
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(find_executable(nullptr, "no_such_tool_here", "PATH"), nullptr);
}

using InstallDir = FrontTest;

TEST_F(InstallDir, IsTheProgramsDirectory) {
    // The argument is not used; the directory of the running test program is taken and resolved.
    set_install_dir("whatever");
    char real[PATH_MAX];
    ASSERT_NE(realpath((bvtest::binary_dir() + "/tests/analyzer_front").c_str(), real), nullptr);
    EXPECT_EQ(actx().install_dir, real);
}

} // namespace
