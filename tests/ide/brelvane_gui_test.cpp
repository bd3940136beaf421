// The brelvane program under a private X server: command line, the main
// frame, and the settings written at a normal close.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "bvtest.h"
#include "xtools.h"

namespace {

// The program is taken from the stage directory, not looked up on PATH.
std::string program() { return bvtest::stage_dir() + "/brelvane"; }

// The mkdir result is ignored, so an existing directory is fine and the path is returned either
// way.
std::string output_dir() {
    std::string d = bvtest::binary_dir() + "/tests/ide/output";
    mkdir(d.c_str(), 0755);
    return d;
}

// brelvane started in the background with HOME and the test log set.
class Running {
public:
    // Forks. The child sets HOME and BRELVANE_TESTLOG, runs from home and execs the program with
    // args. It exits with 126 if chdir fails and with 127 if execv returns, so those statuses mean
    // the program never started. The parent returns at once without waiting.
    Running(const std::string& home, const std::vector<std::string>& args = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("BRELVANE_TESTLOG", (home + "/testlog").c_str(), 1);
            if (chdir(home.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            std::string p = program();
            argv.push_back(p.data());
            // execv takes non-const char pointers, so the arguments are copied into strings this
            // child owns and their data() is passed.
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(p.c_str(), argv.data());
            _exit(127);
        }
    }
    // pid_ is still positive only if wait() did not reap the child, so a program that is still
    // running is killed and reaped here rather than left behind.
    ~Running() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Exit status after the process ended by itself, -1 on time-out.
    int wait(double timeout_s) {
        // Polls waitpid without blocking until the child ends or timeout_s passes. Reaping clears
        // pid_, so the destructor does nothing. A child killed by a signal gives 128 plus the
        // signal number, for example 137 for SIGKILL.
        int status = -1;
        bool done = xtools::wait_for(
            [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_s);
        if (!done) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
};

// Reads only lines that begin with "brelvane.". The text between that 9-character prefix and the
// first colon becomes the key, and the text after the colon, with one leading space dropped,
// becomes the value: "brelvane.simSize: 40" gives simSize -> "40". A later line with the same key
// wins.
std::map<std::string, std::string> brelvane_settings(const std::string& path) {
    std::map<std::string, std::string> out;
    std::string text = bvtest::read_file(path);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // With no final newline, npos as the length takes the rest of the text.
        std::string line = text.substr(pos, nl == std::string::npos ? nl : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (line.rfind("brelvane.", 0) != 0) continue;
        size_t colon = line.find(':');
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        out[line.substr(9, colon - 9)] = value;
    }
    return out;
}

// Opens the display named by DISPLAY on construction and closes it at the end of the scope; d is
// null if the open failed.
struct Display_ {
    Display* d = XOpenDisplay(nullptr);
    ~Display_() {
        if (d) XCloseDisplay(d);
    }
};

// Polls for up to 60 s; 0 means no frame appeared.
Window wait_for_frame(Display* d) {
    Window w = 0;
    xtools::wait_for([&] { return (w = xtools::find_toplevel(d, "Brelvane")) != 0; }, 60);
    return w;
}

} // namespace

TEST(BrelvaneProgram, WithoutDisplayExits255) {
    // DISPLAY is set empty so the program cannot reach any X server.
    auto r = bvtest::run({program()}, "", {{"DISPLAY", ""}}, "", 60);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "wxWindows could not open display for brelvane: exiting.\n");
}

TEST(BrelvaneProgram, FirstArgumentOptionIsRefused) {
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok());
    bvtest::TempDir home;
    // "-x" as the first argument is refused before any frame is made: a message on stdout and exit
    // status 0.
    auto r = bvtest::run({program(), "-x", "a.vhd"}, "", {{"HOME", home.path()}}, home.path(), 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Invalid option.\n");
    Display_ dpy;
    ASSERT_TRUE(dpy.d);
    EXPECT_EQ(xtools::find_toplevel(dpy.d, "Brelvane"), 0u);
}

TEST(BrelvaneProgram, FreshHomeGetsDefaultSettings) {
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok());
    bvtest::TempDir home;
    Running app(home.path());
    Display_ dpy;
    ASSERT_TRUE(dpy.d);
    Window w = wait_for_frame(dpy.d);
    ASSERT_NE(w, 0u) << "no frame titled Brelvane";
    // Let the first paint happen before the picture is taken.
    xtools::wait_for([&] { return bvtest::file_exists(home.file("testlog")); }, 20);
    // The appearance of the test log shows that the program is running; the half second after it
    // is for the first paint.
    usleep(500000);
    x.screenshot(output_dir() + "/brelvane_frame.png");
    int fx, fy, fw, fh;
    ASSERT_TRUE(xtools::geometry(dpy.d, w, &fx, &fy, &fw, &fh));
    // These match the geometry that is written back below, 600x450+10+10.
    EXPECT_EQ(fx, 10);
    EXPECT_EQ(fy, 10);
    EXPECT_EQ(fw, 600);
    EXPECT_EQ(fh, 450);
    // The window manager's close goes through the close handler, which writes the settings file
    // before the program exits.
    xtools::send_wm_delete(dpy.d, w);
    EXPECT_EQ(app.wait(60), 0);
    auto s = brelvane_settings(home.file(".corvanta"));
    const std::map<std::string, std::string> want = {
        {"geometry", "600x450+10+10"}, {"projectSize", "25"}, {"simSize", "70"},
        {"traceLayout", "20"},         {"keymap", "Emacs"},   {"sourceLevelDebug", "1"},
        {"defaultDirectory", home.path()}, {"font", "12 75 90 90 0"},
    };
    EXPECT_EQ(s, want);
    EXPECT_NE(bvtest::read_file(home.file("testlog")).find("status:  *scratch*"),
              std::string::npos);
}

TEST(BrelvaneProgram, StoredSettingsAreAppliedAndWrittenBack) {
    // stored is written to .corvanta before start-up; x, y, w and h are the frame geometry
    // expected on screen; written holds the brelvane settings expected after the close. In the
    // second case, 0 shares become 1, "brief" is not the Brief map and "wide" keeps the default.
    // In the third case, 100 becomes 95 and 99.
    struct Case {
        const char* stored;
        int x, y, w, h;
        std::map<std::string, std::string> written;
    } cases[] = {
        {"brelvane.geometry: 640x480+30+40\nbrelvane.keymap: Brief\nbrelvane.simSize: 40\n"
         "brelvane.sourceLevelDebug: 0\nbrelvane.traceLayout: 33\n"
         "brelvane.font: \"fixed\" 14 75 90 92 0\nzedo.geometry: 1x1+0+0\n",
         30, 40, 640, 480,
         {{"geometry", "640x480+30+40"}, {"keymap", "Brief"}, {"simSize", "40"},
          {"sourceLevelDebug", "0"}, {"traceLayout", "33"}, {"font", "\"fixed\" 14 75 90 92 0"},
          {"projectSize", "25"}}},
        // Only "Brief" selects the Brief map; shares at the ends are clamped;
        // values that are not numbers leave the defaults.
        {"brelvane.keymap: brief\nbrelvane.projectSize: 0\nbrelvane.simSize: 0\n"
         "brelvane.traceLayout: wide\nbrelvane.Geometry: 500x300+5+6\n",
         5, 6, 500, 300,
         {{"geometry", "500x300+5+6"}, {"keymap", "Emacs"}, {"simSize", "1"},
          {"sourceLevelDebug", "1"}, {"traceLayout", "20"}, {"font", "12 75 90 90 0"},
          {"projectSize", "1"}}},
        {"brelvane.projectSize: 100\nbrelvane.simSize: 100\n", 10, 10, 600, 450,
         {{"geometry", "600x450+10+10"}, {"keymap", "Emacs"}, {"simSize", "99"},
          {"sourceLevelDebug", "1"}, {"traceLayout", "20"}, {"font", "12 75 90 90 0"},
          {"projectSize", "95"}}},
    };
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok());
    for (const Case& c : cases) {
        bvtest::TempDir home;
        bvtest::write_file(home.file(".corvanta"), c.stored);
        Running app(home.path());
        Display_ dpy;
        ASSERT_TRUE(dpy.d);
        Window w = wait_for_frame(dpy.d);
        ASSERT_NE(w, 0u);
        int fx, fy, fw, fh;
        ASSERT_TRUE(xtools::geometry(dpy.d, w, &fx, &fy, &fw, &fh));
        EXPECT_EQ(fx, c.x) << c.stored;
        EXPECT_EQ(fy, c.y) << c.stored;
        EXPECT_EQ(fw, c.w) << c.stored;
        EXPECT_EQ(fh, c.h) << c.stored;
        xtools::send_wm_delete(dpy.d, w);
        EXPECT_EQ(app.wait(60), 0);
        auto s = brelvane_settings(home.file(".corvanta"));
        // defaultDirectory holds the temporary home path, which differs in each case.
        s.erase("defaultDirectory");
        // A stored capitalised "Geometry" is read through the first-letter retry; any line left
        // under that key is kept out of the comparison.
        s.erase("Geometry");
        EXPECT_EQ(s, c.written) << c.stored;
        // Settings of other programs in the same file must survive the rewrite.
        if (std::string(c.stored).find("zedo.") != std::string::npos) {
            EXPECT_NE(bvtest::read_file(home.file(".corvanta")).find("zedo.geometry: 1x1+0+0\n"),
                      std::string::npos);
        }
    }
}
