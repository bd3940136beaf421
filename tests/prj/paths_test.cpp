// Path and text helpers, relative and absolute file names.
#include "designdb.h"
#include "install.h"
#include "paths.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Copies an owned C string into a std::string and frees it. Null becomes "<null>" so it can be
// compared as text.
std::string take(char* s)
{
    std::string r = s ? s : "<null>";
    free(s);
    return r;
}

TEST(Paths, NewTextHelpers)
{
    // dir_part keeps the trailing slash. without_extension drops only the last extension of the
    // last component and never a leading dot. with_ext replaces or adds an extension.
    // add_default_extension leaves names that already have one. without_drive strips "C:" only
    // before a slash. A substring end of -1 means the end of the text.
    struct { const char* what; std::string got; const char* want; } cases[] = {
        {"dir_part", take(dir_part("a/b/c.vhd")), "a/b/"},
        {"dir_part", take(dir_part("c.vhd")), ""},
        {"base_dup", take(base_dup("a/b/")), ""},
        {"base_dup", take(base_dup("a/b/c.vhd")), "c.vhd"},
        {"join_path", take(join_path("x.vhd", "/p")), "/p/x.vhd"},
        {"join_path", take(join_path("x.vhd", "/p/")), "/p/x.vhd"},
        {"join_path", take(join_path("x.vhd", nullptr)), "x.vhd"},
        {"without_extension", take(without_extension("dir.d/file")), "dir.d/file"},  // dot only in the file name
        {"without_extension", take(without_extension(".profile")), ".profile"},
        {"without_extension", take(without_extension("a.b.c")), "a.b"},
        {"without_extension", take(without_extension("d/.x")), "d/.x"},
        {"with_ext", take(with_ext("a.vhd", "an")), "a.an"},
        {"with_ext", take(with_ext("Makefile", "an")), "Makefile.an"},
        {"with_ext", take(with_ext("v.1/top", "an")), "v.1/top.an"},
        {"add_default_extension", take(add_default_extension("work", "lib")), "work.lib"},
        {"add_default_extension", take(add_default_extension("ieee.lib", "lib")), "ieee.lib"},
        {"add_default_extension", take(add_default_extension("../libs/work", "lib")), "../libs/work.lib"},
        {"without_drive", take(without_drive("C:/a")), "/a"},
        {"without_drive", take(without_drive("C:a")), "C:a"},
        {"substring", take(substring("abcdef", 2, 4)), "cd"},
        {"substring", take(substring("abcdef", 2, -1)), "cdef"},
        {"append_plus", take(append_plus(strdup("cpu"))), "cpu+"},
        {"text_with_room", take(text_with_room("ab", 5)), "ab"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Paths, Predicates)
{
    // ext_cmp gives 0 only when the last path component ends in a dot followed by the extension.
    EXPECT_NE(ext_cmp("x.b", "lib"), 0);
    EXPECT_NE(ext_cmp("xlib", "lib"), 0);
    EXPECT_EQ(ext_cmp("a.lib", "lib"), 0);
    EXPECT_NE(ext_cmp("v.lib/x", "lib"), 0);
    EXPECT_TRUE(lacks_extension("dir.d/file"));
    EXPECT_TRUE(lacks_extension(".profile"));
    EXPECT_FALSE(lacks_extension("a.vhd"));
    // The result points into the same string just past the leading "../" parts; null means nothing
    // is left after them.
    EXPECT_STREQ(skip_parent_prefixes("../../src/a.vhd"), "src/a.vhd");
    EXPECT_EQ(skip_parent_prefixes("../../"), nullptr);
    EXPECT_EQ(skip_parent_prefixes(""), nullptr);
    EXPECT_STREQ(base_part("a/b/"), "");
    // Counts up to and including the last slash: "a/b/" is 4 characters.
    EXPECT_EQ(dir_length("a/b/c"), 4);
    // Searching forward gives the slash's index, or the length when there is none. Searching
    // backward gives -1 when no slash is found.
    EXPECT_EQ(slash_index("a/b", 0, false), 2);
    EXPECT_EQ(slash_index("ab", 0, false), 2);
    EXPECT_EQ(slash_index("a/b", 2, true), 1);
    EXPECT_EQ(slash_index("ab", 1, true), -1);
    // Gives the position after the character: in "a=b" that is 2, and -1 when the character is
    // absent.
    EXPECT_EQ(index_after_char("a=b", '='), 2);
    EXPECT_EQ(index_after_char("ab", '='), -1);
    EXPECT_EQ(count_char("a;b;c", ';'), 2);
    EXPECT_EQ(count_char(nullptr, ';'), 0);
    EXPECT_FALSE(has_slash(nullptr));
    EXPECT_TRUE(ends_with_plus("x+"));
    EXPECT_FALSE(ends_with_plus(""));
}

TEST(Paths, InPlaceVariants)
{
    char* p = strdup("a/b/c.vhd");
    // The in-place variants replace the string through the pointer they are given, so one buffer
    // passes through each step.
    to_with_ext(&p, "vpt");
    EXPECT_STREQ(p, "a/b/c.vpt");
    drop_extension(&p);
    EXPECT_STREQ(p, "a/b/c");
    to_base_part(&p);
    EXPECT_STREQ(p, "c");
    to_joined_path(&p, "/d");
    EXPECT_STREQ(p, "/d/c");
    mark_plus(&p);
    EXPECT_STREQ(p, "/d/c+");
    // Takes the characters from index 1 up to but not including index 2 of "/d/c+", leaving "d".
    to_substring(&p, 1, 2);
    EXPECT_STREQ(p, "d");
    free(p);
}

TEST(Paths, SearchPath)
{
    // The directory is added as a new ';' entry, without its trailing slash and without an empty
    // entry. The result is null when an existing entry already equals it, with trailing slashes
    // ignored. Entries are compared whole, so "mylib" and "libs" do not match "lib".
    struct { const char* path; const char* dir; const char* want; } cases[] = {
        {"a;b", "c/", "a;b;c"},
        {"a;b;", "c", "a;b;c"},
        {"", "c", "c"},
        {"mylib", "lib", "mylib;lib"},      // whole entries are compared
        {"lib;x", "lib/", nullptr},
        {"x;lib", "lib", nullptr},
        {"libs;x", "lib", "libs;x;lib"},
        {"lib/;x", "lib", nullptr},
    };
    for (auto& c : cases) {
        char dir[64];
        // Each case works on a writable copy of the directory text.
        strcpy(dir, c.dir);
        EXPECT_EQ(take(add_search_dir(c.path, dir)), c.want ? c.want : "<null>") << c.path << " + " << c.dir;
    }
    char* path = strdup("a");
    char dir[] = "b/";
    // On a change, the function returns the pointer it was given. When the directory is already
    // listed, it returns null and leaves the path as it was.
    EXPECT_EQ(to_search_path(&path, dir), &path);
    EXPECT_STREQ(path, "a;b");
    char again[] = "a";
    EXPECT_EQ(to_search_path(&path, again), nullptr);
    EXPECT_STREQ(path, "a;b");
    free(path);
}

TEST(Paths, StringClass)
{
    // In the subtracted pattern, "~" matches any one character, so "~2" removes "b2". Every match
    // is removed, so ".vhd" goes twice, and "b~" finds nothing after the final b.
    EXPECT_STREQ((String("a1b2c") - "~2").c_str(), "a1c");
    EXPECT_STREQ((String("x.vhd.vhd") - ".vhd").c_str(), "x");
    EXPECT_STREQ((String("ab") - "b~").c_str(), "ab");
    EXPECT_STREQ((String("ab") - "").c_str(), "ab");
    // Find gives the first index of the text; both an absent text and an empty one give -1.
    EXPECT_EQ(String("aab").Find("ab"), 1);
    EXPECT_EQ(String("aab").Find(""), -1);
    EXPECT_EQ(String("aab").Find("c"), -1);
    String s("ab");
    // Capacity is the length plus one. Assigning a shorter text keeps the capacity, and a longer
    // one grows it to fit: "longer" gives 6 + 1 = 7.
    EXPECT_EQ(s.Capacity(), 3);
    s = "x";
    EXPECT_EQ(s.Capacity(), 3);
    s = String("longer");
    EXPECT_EQ(s.Capacity(), 7);
    EXPECT_STREQ(("<" + s + ">").c_str(), "<longer>");
    std::istringstream in(std::string(300, 'q') + "\nnext\n");
    in >> s;
    EXPECT_EQ(strlen(s.c_str()), 254u);
    std::ostringstream out;
    out << String("z");
    EXPECT_EQ(out.str(), "z");
}

TEST(Paths, NormaliseAndAbsolute)
{
    // Only absolute paths are folded. "." parts go, ".." removes the part before it and cannot
    // climb above the root, and a final ".." is left as it is. Relative paths pass unchanged.
    struct { const char* in; const char* want; } cases[] = {
        {"/a/b/../c/./d", "/a/c/d"},
        {"/../x", "/x"},
        {"/a/b/../../../c", "/c"},
        {"/a/..", "/a/.."},
        {"rel/../x", "rel/../x"},
    };
    for (auto& c : cases) {
        char buf[1024];
        strcpy(buf, c.in);
        normalize_path(buf);
        EXPECT_STREQ(buf, c.want) << c.in;
    }
    char cwd[1024];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    char buf[1024] = "a/./b";
    // The working directory is put in front and "./" parts are removed.
    absolute_path(buf);
    EXPECT_EQ(std::string(buf), std::string(cwd) + "/a/b");
    char e[1024] = "dir.v/file";
    // default_ext adds the extension only when the last component has none, so the dot in "dir.v"
    // does not count.
    default_ext(e, "vhd");
    EXPECT_STREQ(e, "dir.v/file.vhd");
    char f[1024] = "x.vhd";
    default_ext(f, "vhd");
    EXPECT_STREQ(f, "x.vhd");
    char l[32];
    lower_copy(l, "AbC");
    EXPECT_STREQ(l, "abc");
}

TEST(Paths, RelativeAndAbsoluteNames)
{
    // RelativePath expresses a file relative to the project file's directory, always starting with
    // "./" or "../". A "C:" before a slash is ignored, and a path that is not absolute gives null.
    struct { const char* path; const char* base; const char* rel; } rel[] = {
        {"/a/b/c/x.vhd", "/a/b/p.prj", "./c/x.vhd"},
        {"/a/b/x.vhd", "/a/b/p.prj", "./x.vhd"},
        {"/a/x.vhd", "/a/b/c/p.prj", "../../x.vhd"},
        {"/a/x/y.vhd", "/a/b/p.prj", "../x/y.vhd"},
        {"/c/x.vhd", "/a/b/p.prj", "../../c/x.vhd"},
        {"C:/a/b/x.vhd", "/a/b/p.prj", "./x.vhd"},
        {"x.vhd", "/a/b/p.prj", "<null>"},
        {"C:x.vhd", "/a/p.prj", "<null>"},
    };
    for (auto& c : rel)
        EXPECT_EQ(take(ProjectIterator::RelativePath(c.path, c.base)), c.rel) << c.path;
    // ResolvePath reverses this against the project file's directory; ".." above the root stays at
    // the root, so "../../x.vhd" under "/p.prj" is "/x.vhd".
    struct { const char* name; const char* base; const char* abs; } res[] = {
        {"./x.vhd", "/a/b/p.prj", "/a/b/x.vhd"},
        {"../../c/x.vhd", "/a/b/p.prj", "/c/x.vhd"},
        {"../../x.vhd", "/p.prj", "/x.vhd"},
        {"../x/y.vhd", "/a/b/p.prj", "/a/x/y.vhd"},
        {"x.vhd", "/a/b/p.prj", "<null>"},
    };
    for (auto& c : res)
        EXPECT_EQ(take(ProjectIterator::ResolvePath(c.name, c.base)), c.abs) << c.name;
    // With true, the path's relative form is checked against the name. With false, the name's
    // absolute form is checked against the path, and here a difference only in letter case still
    // matches.
    EXPECT_TRUE(ProjectIterator::PathRoundTrip("/a/b/x.vhd", "/a/b/p.prj", "./x.vhd", true));
    EXPECT_TRUE(ProjectIterator::PathRoundTrip("./X.vhd", "/a/b/p.prj", "/a/b/x.vhd", false));
    EXPECT_FALSE(ProjectIterator::PathRoundTrip("/q/x.vhd", "/p.prj", "../../x.vhd", true));
}

} // namespace
