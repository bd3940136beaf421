// kaldo's file search, install directory and console hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "batch.h"
#include "bvtest.h"
#include "host.h"
#include "names.h"

namespace {

// Sets, or unsets when v is null, an environment variable for the guard's lifetime. The destructor
// restores the earlier value, or removes the variable if it had none. Two guards on the same
// variable unwind correctly because scope order destroys them in reverse.
struct EnvGuard {
    std::string name, old;
    bool had;
    EnvGuard(const char *n, const char *v) : name(n) {
        const char *o = getenv(n);
        had = o != nullptr;
        if (had) old = o;
        if (v) setenv(n, v, 1);
        else unsetenv(n);
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Opens name through fopen_on_env_path and returns its first line, at most 63 characters. An empty
// string means the file was not found, or its first line is empty.
std::string opened(const char *name) {
    FILE *f = fopen_on_env_path(name, "r");
    if (!f) return "";
    char buf[64] = {0};
    if (!fgets(buf, sizeof buf, f)) buf[0] = 0;
    fclose(f);
    return buf;
}

TEST(KaldoHost, SearchOrder) {
    bvtest::TempDir t;
    for (const char *d : {"a", "b", "inst", "inst/lib", "inst/help", "cwd"})
        mkdir(t.file(d).c_str(), 0755);
    install_batch_hooks();
    // install_dir is a global heap string. The old one is freed before it is pointed at the
    // temporary inst directory, so the search reaches inst, inst/lib and inst/help.
    free(install_dir);
    install_dir = strdup(t.file("inst").c_str());
    // The second entry ends in '/'. The expected "b" result shows a trailing slash on an entry
    // still finds files there.
    std::string vhdlpath = t.file("a") + ";" + t.file("b") + "/";
    EnvGuard g("VHDLPATH", vhdlpath.c_str());
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // Working from cwd makes the as-given relative name x.vx resolve to cwd/x.vx, the first place
    // tried.
    ASSERT_EQ(chdir(t.file("cwd").c_str()), 0);
    // Each place is tried in turn: as given, VHDLPATH entries, install
    // directory, its lib, its help. Remove the winner and look again.
    struct { const char *place, *tag; } places[] = {
        {"cwd/x.vx", "given"}, {"a/x.vx", "a"}, {"b/x.vx", "b"},
        {"inst/x.vx", "inst"}, {"inst/lib/x.vx", "lib"}, {"inst/help/x.vx", "help"},
    };
    for (auto &p : places) bvtest::write_file(t.file(p.place), p.tag);
    for (auto &p : places) {
        EXPECT_EQ(opened("x.vx"), p.tag);
        unlink(t.file(p.place).c_str());
    }
    EXPECT_EQ(opened("x.vx"), "");
    // ':' belongs to an entry; only ';' separates.
    bvtest::write_file(t.file("a/y.vx"), "a");
    std::string colon = t.file("a") + ":" + t.file("b");
    EnvGuard g2("VHDLPATH", colon.c_str());
    EXPECT_EQ(opened("y.vx"), "");
    // find_data_file follows the same rule and also finds nothing through the colon-joined path.
    char *data = find_data_file("y.vx");
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(chdir(cwd), 0);
    // Every test here that calls install_batch_hooks passes nullptr to kernel_set_host before
    // finishing.
    kernel_set_host(nullptr);
}

TEST(KaldoHost, InstallDirectoryFromProgramName) {
    // The expected directory is the name up to its last '/'. A name directly under the root gives
    // the empty string.
    struct { const char *name, *dir; } cases[] = {
        {"./kaldo", "."}, {"/opt/sim/bin/kaldo", "/opt/sim/bin"}, {"/kaldo", ""},
        {"bin/kaldo", "bin"},
    };
    for (auto &c : cases) {
        std::string n = c.name;
        free(install_dir);
        install_dir = nullptr;
        // n.data() supplies a writable buffer, as set_install_dir takes a non-const char pointer.
        set_install_dir(n.data());
        ASSERT_NE(install_dir, nullptr);
        EXPECT_STREQ(install_dir, c.dir) << c.name;
    }
    // A bare name: the directory of the running program, never the
    // working directory.
    std::string bare = "kaldo";
    free(install_dir);
    install_dir = nullptr;
    set_install_dir(bare.data());
    ASSERT_NE(install_dir, nullptr);
    char self[4096];
    // /proc/self/exe (Linux) names the running test binary. readlink adds no terminator, so the
    // returned length places the NUL.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::string expect(self);
    EXPECT_EQ(std::string(install_dir), expect.substr(0, expect.rfind('/')));
}

TEST(KaldoHost, ProgramSearchFollowsOneRelativeLink) {
    bvtest::TempDir t;
    mkdir(t.file("usr").c_str(), 0755);
    mkdir(t.file("usr/bin").c_str(), 0755);
    mkdir(t.file("usr/lib").c_str(), 0755);
    mkdir(t.file("usr/lib/sim").c_str(), 0755);
    bvtest::write_file(t.file("usr/lib/sim/kaldo"), "x");
    ASSERT_EQ(symlink("../lib/sim/kaldo", t.file("usr/bin/kaldo").c_str()), 0);
    // The variable is split on ';'. The nonexistent first entry yields nothing, and the symlink in
    // usr/bin is resolved relative to its own directory, giving usr/lib/sim/kaldo.
    std::string path = "/nonexistent;" + t.file("usr/bin");
    EnvGuard g("PATH_TEST", path.c_str());
    char *found = find_program_file("kaldo", "PATH_TEST");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), t.file("usr/lib/sim/kaldo"));
    free(found);
    // The working directory is not searched.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(t.file("usr/lib/sim").c_str()), 0);
    // With only a nonexistent entry the lookup fails, although kaldo sits in the working
    // directory.
    EnvGuard g2("PATH_TEST", "/nonexistent");
    EXPECT_EQ(find_program_file("kaldo", "PATH_TEST"), nullptr);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(KaldoHost, HexViewRule) {
    install_batch_hooks();
    object_info_t vec{}, view_info{};
    scope_node_t node{}, view{};
    view_info.flags = OBJ_HEX_VIEW;
    view.info = &view_info;
    node.info = &vec;
    node.child = &view;
    // Per these cases, hex_view_of returns the child view only for OBJ_ARRAY | 3 vectors whose
    // length is 5 to 32, counting both bounds. For example, 0..4 is 5 elements, 31 downto 0 is 32,
    // and 0..32 is 33.
    struct { int left, right, direction, flags; bool is_view; } cases[] = {
        {0, 3, 1, OBJ_ARRAY | 3, false},   // 4 elements: itself
        {0, 4, 1, OBJ_ARRAY | 3, true},    // 5
        {31, 0, 0, OBJ_ARRAY | 3, true},   // 32, descending
        {0, 32, 1, OBJ_ARRAY | 3, false},  // 33
        {0, 7, 1, OBJ_ARRAY | 1, false},   // not bit
    };
    for (auto &c : cases) {
        vec.left = c.left;
        vec.right = c.right;
        vec.direction = c.direction;
        vec.flags = c.flags;
        EXPECT_EQ(hex_view_of(&node), c.is_view ? &view : &node) << c.left << ".." << c.right;
    }
    node.child = nullptr;
    // The aggregate resets every field of vec before flags are set again. Without a child the node
    // itself comes back.
    vec = {0, 0, 1, 0, 7, 0, 0, 0, 0, nullptr, nullptr, nullptr};
    vec.flags = OBJ_ARRAY | 3;
    EXPECT_EQ(hex_view_of(&node), &node);
    kernel_set_host(nullptr);
}

} // namespace

#include <tcl.h>

namespace {

TEST(KaldoHost, ReadLineThroughTheShellsChannel) {
    // Standard input is a pipe holding a 300-character line and a short one.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::string long_line(300, 'a');
    long_line[254] = 'b';
    std::string input = long_line + "\nxyz\n";
    // The whole input is written before anything reads it, so the pipe's buffer must hold all 306
    // bytes.
    ASSERT_EQ(write(p[1], input.data(), input.size()), ssize_t(input.size()));
    close(p[1]);
    int saved = dup(0);
    // Standard input is swapped for the pipe's read end, and the saved descriptor restores it
    // afterwards.
    dup2(p[0], 0);
    close(p[0]);
    // Initializes Tcl's library state before the batch hooks read standard input through a Tcl
    // channel.
    Tcl_FindExecutable(nullptr);
    install_batch_hooks();
    std::vector<std::string> got;
    for (int i = 0; i < 4; i++) {
        char *line = kernel_read_line();
        got.push_back(line ? line : "<end>");
        free(line);
    }
    dup2(saved, 0);
    close(saved);
    kernel_set_host(nullptr);
    ASSERT_EQ(got.size(), 4u);
    // Each read returns at most 255 characters. The first read ends with the 'b' at index 254, and
    // the second returns the remaining 300 - 255 = 45 characters plus the line end.
    EXPECT_EQ(got[0].size(), 255u);
    EXPECT_EQ(got[0].back(), 'b');
    EXPECT_EQ(got[1], std::string(45, 'a') + "\n");
    EXPECT_EQ(got[2], "xyz\n");
    // At end of input, kernel_read_line may return null or an empty string. Either is accepted.
    EXPECT_TRUE(got[3] == "<end>" || got[3].empty());
}

} // namespace
