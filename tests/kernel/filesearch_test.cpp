// File search along VHDLPATH and the install directory, and the host's
// search hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "filesearch.h"
#include "host.h"
#include "loader.h"
#include "test_host.h"

namespace {

// Sets an environment variable for one scope and, on destruction, restores its old value or unsets
// it if it had none, so the cases do not leak into each other.
struct EnvGuard {
    std::string name, old;
    bool had;
    EnvGuard(const char *n, const std::string &value) : name(n)
    {
        const char *o = getenv(n);
        had = o != nullptr;
        old = o ? o : "";
        setenv(n, value.c_str(), 1);
    }
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// Takes ownership of a malloc'd search result and frees it, turning null into "(none)" so results
// compare as strings.
std::string found(char *p)
{
    std::string s = p ? p : "(none)";
    free(p);
    return s;
}

} // namespace

TEST(FileSearch, PlacesInOrder)
{
    bvtest::TempDir d;
    std::string a = d.file("a"), b = d.file("b"), inst = d.file("inst");
    for (const std::string &dir : {a, b, inst, inst + "/lib", inst + "/help", d.file("tools"),
                                   d.file("tools/lib")})
        ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    bvtest::write_file(b + "/x.vx", "b");
    bvtest::write_file(a + "/both", "a");
    bvtest::write_file(b + "/both", "b");
    bvtest::write_file(inst + "/lib/y", "lib");
    bvtest::write_file(inst + "/help/z", "help");
    bvtest::write_file(inst + "/z", "inst");
    bvtest::write_file(d.file("tools/lib/t"), "tools");
    bvtest::write_file(d.file("given"), "given");
    // Entries are separated by ';'. The first entry does not exist and b ends in a slash, which
    // covers both missing and slash-terminated entries.
    EnvGuard env("VHDLPATH", "/nonexistent;" + a + ";" + b + "/");

    // x.vx exists only in b; "both" is in a and b and a wins because it comes first; an absolute
    // path is returned as given; with an install dir, y comes from inst/lib and z from inst ahead
    // of inst/help; without one, y is not found.
    struct Case { std::string name; const char *install; std::string path; } cases[] = {
        {"x.vx", nullptr, b + "/x.vx"},
        {"both", nullptr, a + "/both"},
        {d.file("given"), nullptr, d.file("given")},
        {"y", inst.c_str(), inst + "/lib/y"},
        {"z", inst.c_str(), inst + "/z"},
        {"y", nullptr, "(none)"},
        {"nowhere", inst.c_str(), "(none)"},
    };
    for (const Case &c : cases) {
        // Both search_readable and search_fopen are checked on each case, so the two must agree on
        // whether a file is found.
        EXPECT_EQ(found(search_readable(c.name.c_str(), "VHDLPATH", c.install)), c.path) << c.name;
        FILE *f = search_fopen(c.name.c_str(), "rb", "VHDLPATH", c.install);
        EXPECT_EQ(f != nullptr, c.path != "(none)") << c.name;
        if (f)
            fclose(f);
    }
    // A ':' belongs to the entry; an unset variable searches nothing further.
    {
        // With ':' the whole string is a single entry naming no directory, so nothing is found.
        EnvGuard colon("VHDLPATH", a + ":" + b);
        EXPECT_EQ(found(search_readable("x.vx", "VHDLPATH", nullptr)), "(none)");
    }
    EXPECT_EQ(found(search_readable("x.vx", "NO_SUCH_VARIABLE_SET", nullptr)), "(none)");

    // Installation data files: install, install/lib, as given, tools, tools/lib.
    EXPECT_EQ(found(find_install_data_file("z", inst.c_str(), d.file("tools").c_str())),
              inst + "/z");
    // With a null tools directory the install dir's lib subdirectory still finds y.
    EXPECT_EQ(found(find_install_data_file("y", inst.c_str(), nullptr)), inst + "/lib/y");
    EXPECT_EQ(found(find_install_data_file("t", inst.c_str(), d.file("tools").c_str())),
              d.file("tools/lib/t"));
    EXPECT_EQ(found(find_install_data_file(d.file("given").c_str(), nullptr, nullptr)),
              d.file("given"));
}

namespace {
// Records the name the loader asked for; redirect is the file the hook really opens.
std::string asked;
std::string redirect;
// Ignores the requested name and opens redirect, so a load can succeed only if the loader went
// through this hook.
FILE *hook_open(const char *name, const char *mode)
{
    asked = name;
    return fopen(redirect.c_str(), mode);
}
} // namespace

TEST(FileSearch, LoaderOpensThroughHostHook)
{
    bvtest::TempDir d;
    vximg::Image img;
    img.block_size(256);
    redirect = d.file("real.vx");
    img.write(redirect);
    // Zero-initialized, so every other hook is unset and falls back to its default.
    kernel_host_t h{};
    h.fopen_on_env_path = hook_open;
    kernel_set_host(&h);
    // design.vx does not exist on disk, so a result of 1 shows the loader used the hook.
    EXPECT_EQ(load_bin("design.vx"), 1);
    EXPECT_EQ(asked, "design.vx");
    unload_design();
    // Clearing the host keeps later tests on the default hooks.
    kernel_set_host(nullptr);
}

namespace {
// Stands in for end of input in the read_line hook.
char *no_more_input() { return nullptr; }
} // namespace

TEST(HostHooks, ReadLineAtEndAndDefaults)
{
    kernel_host_t h{};
    h.read_line = no_more_input;
    kernel_set_host(&h);
    char *line = kernel_read_line();
    // At end of input kernel_read_line still returns an allocated empty string, not null, and the
    // caller frees it.
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "");
    free(line);
    // Unset hooks: defaults that do nothing or find nothing.
    EXPECT_EQ(add_trace_row(nullptr), 1);
    EXPECT_EQ(remove_trace_rows(), 1);
    EXPECT_EQ(find_linked_symbol("f"), nullptr);
    EXPECT_EQ(hex_view_of(nullptr), nullptr);
    // A fatal error returns to the operation's recovery point.
    EXPECT_FALSE(kernel_call([] { kernel_fatal_errorf("S0001 : Internal error: %s", "x"); }));
    kernel_set_host(nullptr);
}
