// Install directory, program lookup, data files and starting programs.
#include "bvtest.h"
#include "dbhost.h"
#include "install.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns an owned C string from the functions under test into a std::string and frees it. A null
// result becomes "<null>", so a failed lookup can be compared with EXPECT_EQ like any other text.
std::string take(char* s)
{
    std::string r = s ? s : "<null>";
    free(s);
    return r;
}

// Resolves symlinks and relative parts so expected paths match the real paths the lookups return.
// If realpath fails, the input is returned unchanged.
std::string real(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

// Sets an environment variable for one scope. The destructor puts back the earlier value, or
// removes the variable if it was unset before, so later tests see the original environment.
struct EnvGuard {
    std::string name, old;
    // Needed because an empty old value alone cannot tell an unset variable from one set to "".
    bool had;
    EnvGuard(const char* n, const std::string& v) : name(n)
    {
        const char* o = getenv(n);
        had = o;
        old = o ? o : "";
        setenv(n, v.c_str(), 1);
    }
    ~EnvGuard() { had ? setenv(name.c_str(), old.c_str(), 1) : unsetenv(name.c_str()); }
};

// Writes a minimal shell script and makes it executable with mode 0755.
void make_program(const std::string& path)
{
    bvtest::write_file(path, "#!/bin/sh\n");
    chmod(path.c_str(), 0755);
}

TEST(Install, LocateProgram)
{
    bvtest::TempDir t;
    mkdir(t.file("bin").c_str(), 0755);
    mkdir(t.file("shadow").c_str(), 0755);
    mkdir(t.file("shadow/tool").c_str(), 0755);     // a directory of the program's name
    make_program(t.file("bin/tool"));
    make_program(t.file("here"));
    // The search text uses both ';' and ':' between entries, starts with a missing directory and
    // ends the last entry with a slash. shadow/tool is a directory, so the bare name is expected
    // to resolve past it to bin/tool.
    EnvGuard path("PATH", "/nonexistent;" + t.file("shadow") + ":" + t.file("bin") + "/");
    EXPECT_EQ(take(locate_program(nullptr, "tool", "PATH")), real(t.file("bin/tool")));
    // A given path to an existing program is taken directly and returned as its real path.
    EXPECT_EQ(take(locate_program(t.file("here").c_str(), "here", "PATH")), real(t.file("here")));
    // A given path that does not exist, for a name not found on PATH either, gives null.
    EXPECT_EQ(take(locate_program(t.file("missing").c_str(), "missing", "PATH")), "<null>");

    // The working directory is never searched.
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The old working directory is restored before the expectation is checked, so the rest of the
    // process keeps its directory.
    ASSERT_EQ(chdir(t.path().c_str()), 0);
    std::string found = take(locate_program(nullptr, "here", "PATH"));
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(found, "<null>");
}

TEST(Install, InstallDirAndDataFiles)
{
    bvtest::TempDir t;
    mkdir(t.file("inst").c_str(), 0755);
    mkdir(t.file("inst/lib").c_str(), 0755);
    mkdir(t.file("tools").c_str(), 0755);
    mkdir(t.file("tools/lib").c_str(), 0755);
    make_program(t.file("inst/brelvane"));
    bvtest::write_file(t.file("inst/lib/simprim_VITAL.vcl"), "");
    bvtest::write_file(t.file("inst/a.tcl"), "");
    bvtest::write_file(t.file("tools/lib/b.so"), "");

    // Given the full path of a program, the install directory becomes that program's real
    // directory. The VITAL flag turns true because inst/lib/simprim_VITAL.vcl exists.
    init_install_dir(t.file("inst/brelvane").c_str());
    EXPECT_EQ(install_dir(), real(t.file("inst")));
    EXPECT_TRUE(vital_library_present);
    // Install files are looked up in the install directory itself and in its lib subdirectory, as
    // these two expectations show.
    EXPECT_EQ(take(find_install_file("a.tcl")), real(t.file("inst")) + "/a.tcl");
    EXPECT_EQ(take(find_install_file("simprim_VITAL.vcl")), real(t.file("inst")) + "/lib/simprim_VITAL.vcl");
    EXPECT_EQ(take(find_install_file("none")), "<null>");

    // The host's tools_dir names the temporary tools directory. find_data_file is expected to try
    // tools_dir/lib first and then fall back to the install directory.
    struct ToolsHost : DesignHost {
        std::string dir;
        const char* tools_dir() override { return dir.c_str(); }
    } host;
    host.dir = t.file("tools");
    // The previous host is kept and put back afterwards, since this host is a local object that
    // goes out of scope when the test ends.
    DesignHost* old = set_design_host(&host);
    // The tools result is built from the tools_dir text as given, so it is compared without
    // realpath.
    EXPECT_EQ(take(find_data_file("b.so")), t.file("tools") + "/lib/b.so");
    EXPECT_EQ(take(find_data_file("a.tcl")), real(t.file("inst")) + "/a.tcl");
    EXPECT_EQ(take(find_data_file("none")), "<null>");
    set_design_host(old);

    // A bare name: the running program's own directory.
    init_install_dir("no-such-program-name");
    // The expected directory is the running executable's, from /proc/self/exe with its last
    // component cut off.
    char self[PATH_MAX];
    ASSERT_TRUE(realpath("/proc/self/exe", self));
    *strrchr(self, '/') = 0;
    ASSERT_NE(install_dir(), nullptr);
    EXPECT_STREQ(install_dir(), self);
    // The flag is recomputed for the new directory and is expected false there.
    EXPECT_FALSE(vital_library_present);
}

TEST(Install, OpenOnEnvPath)
{
    bvtest::TempDir t;
    mkdir(t.file("y").c_str(), 0755);
    bvtest::write_file(t.file("y/img.vx"), "data");
    // The first entry does not exist; the file is found in the second entry despite its trailing
    // slash.
    EnvGuard vp("VHDLPATH", "/x;" + t.file("y") + "/");
    FILE* f = fopen_on_env_path("img.vx", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 'd');
    // The stream is opened close-on-exec, so programs started by exec do not inherit it.
    EXPECT_TRUE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC);
    fclose(f);
    EXPECT_EQ(fopen_on_env_path("missing.vx", "r"), nullptr);
}

TEST(Install, SpawnProgram)
{
    bvtest::TempDir t;
    // A shell would split or expand this name at its space, semicolon and $(x). touch creating
    // exactly this file shows the arguments are passed without a shell.
    std::string odd = t.file("a b;c $(x)");
    char* touch_args[] = {(char*)"touch", (char*)odd.c_str(), nullptr};
    // With true, spawn_program waits and returns the wait status, decoded here with WIFEXITED and
    // WEXITSTATUS.
    int st = spawn_program(true, "/usr/bin/touch", touch_args);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(bvtest::file_exists(odd));      // arguments reach the program unchanged

    char* false_args[] = {(char*)"false", nullptr};
    st = spawn_program(true, "/bin/false", false_args);
    EXPECT_EQ(WEXITSTATUS(st), 1);

    // With false, it returns the child's pid at once, and the caller must reap the child with
    // waitpid.
    int pid = spawn_program(false, "/bin/false", false_args);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_EQ(WEXITSTATUS(st), 1);
}

TEST(Install, SpawnMissingProgramReports)
{
    // Run in a child so that "Command failed." can be read from its output.
    bvtest::TempDir t;
    std::string out = t.file("out");
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child's standard output goes to the file, where spawn_program's failure message is
        // expected to appear.
        dup2(fd, 1);
        char* args[] = {(char*)"nothing", nullptr};
        int st = spawn_program(true, "/nonexistent/program", args);
        // Adding 10 keeps the reported status apart from the child's own exit paths: status 1
        // becomes 11, and 99 marks an abnormal end. The parent expects 11, so a program that
        // cannot be started yields exit status 1.
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) + 10 : 99);
    }
    int st;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_EQ(WEXITSTATUS(st), 11);
    EXPECT_EQ(bvtest::read_file(out), "Command failed.\n");
}

} // namespace
