// kaldo running a design image: the Tcl command set driving the kernel.
#include <gtest/gtest.h>

#include <string>

#include "bvtest.h"
#include "counter_image.h"

namespace {

std::string kaldo() { return bvtest::stage_dir() + "/kaldo-tcl"; }

// Each test gets a temporary directory holding the counter image as top.vx. run sends script to
// kaldo -q on standard input, places extra options before the image name, and uses that directory
// as the working directory.
struct KaldoRun : ::testing::Test {
    bvtest::TempDir dir;
    void SetUp() override { write_counter_image(dir.file("top.vx")); }
    bvtest::RunResult run(const std::string &script, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{kaldo(), "-q"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("top.vx");
        return bvtest::run(argv, script, {}, dir.path());
    }
};

TEST_F(KaldoRun, SimulatesAndReadsTheDesign) {
    auto r = run("puts [get_time]\n"
                 "puts [simfor 100ns]\n"
                 "puts [value top.count]\n"
                 "puts [ls]\n"
                 "puts [dcd top]\n"
                 "puts [ls]\n"
                 "puts [value count]\n"
                 "puts [simfor 1us]\n"
                 "puts [value top.count]\n"
                 "exit\n");
    // clk toggles every 5 ns, so a rising edge comes every 10 ns. That gives count 10 at 100 ns
    // and 110 at 1100 ns. After dcd top, ls lists top's objects and the bare name count resolves
    // inside top.
    EXPECT_EQ(r.out, "0 fs\n100 ns\n10\ntop/\n/top\ncount\nclk\n10\n1100 ns\n110\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(KaldoRun, ScheduleHandlesAndCallbacks) {
    auto r = run("schedule top.count 42\n"
                 "simfor 1ns\n"
                 "puts [value top.count]\n"
                 "set h [lookup_signal top.clk]\n"
                 "puts [expr {$h eq [signal_name_get $h] ? {same} : [signal_name $h]}]\n"
                 "signal clk -this $h\n"
                 "puts [clk value]\n"
                 "set ::n 0\n"
                 "set cb [signal_event_callback $h {incr ::n; expr 1}]\n"
                 "set ::once 0\n"
                 "set cb2 [signal_event_callback $h {incr ::once; expr 0}]\n"
                 "simfor 50ns\n"
                 "puts \"$::n $::once\"\n"
                 "destroy_callback $cb\n"
                 "simfor 50ns\n"
                 "puts \"$::n $::once\"\n"
                 "puts [catch {destroy_callback $cb} msg]\n"
                 "puts $msg\n"
                 "exit\n");
    // A destroyed callback's handle is refused afterwards.
    EXPECT_EQ(r.out.substr(0, r.out.find(": _") + 2),
              "42\ntop.clk\n0\n10 1\n10 1\n1\nInvalid object in argument 1 of destroy_callback: ");
    EXPECT_NE(r.out.find("_callback_t_p\n"), std::string::npos);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(KaldoRun, RefreshHandlersRunAfterSimfor) {
    auto r = run("insert_refresh_handler {puts \"refresh [get_time]\"}\n"
                 "simfor 10ns\n"
                 "exit\n");
    // The handler runs once, after simfor, and already sees the time at 10 ns.
    EXPECT_EQ(r.out, "refresh 10 ns\n");
}

TEST_F(KaldoRun, SetupFileAndWatches) {
    bvtest::write_file(dir.file("top.cfg"), "top.count watch\ntop.nothing trace\n20ns step\n");
    auto r = run("puts [simfor 30ns]\nexit\n", {});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> argv{kaldo(), "-q", "top.vx", "top.cfg"};
    r = bvtest::run(argv, "puts [simfor 30ns]\nrmwatch top.count\nrmwatch top.nothing\nexit\n", {},
                    dir.path());
    // Loading top.cfg reports top.nothing as an invalid selected name. Removing the watch on
    // top.count prints nothing, while rmwatch of top.nothing reports it not found.
    EXPECT_EQ(r.out, "Error S0024 : Invalid selected name.\n30 ns\nError: top.nothing not found\n");
    // A missing setup file is a message, and the shell still runs.
    argv = {kaldo(), "top.vx", "-q"};
    r = bvtest::run(argv, "puts [get_time]\nexit\n", {}, dir.path());
    EXPECT_EQ(r.out, "Tolvex Batch Version 6.0\nError S0005 : Could not open startup file.\n0 fs\n");
}

TEST_F(KaldoRun, VerboseTime) {
    auto r = run("simfor 12ns\nexit\n", {"-V"});
    // The first new time without a line end, then one per line.
    EXPECT_EQ(r.out, "time: 510\n");
}

} // namespace

namespace {

TEST(KaldoTk, TkBuildRunsTheSameCommands) {
    // The Tk build needs a display, so a virtual X server is started, and its display is passed in
    // DISPLAY. Without -q the banner appears, and "winfo exists ." prints 1 for the main window.
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok());
    bvtest::TempDir dir;
    write_counter_image(dir.file("top.vx"));
    auto r = bvtest::run({bvtest::stage_dir() + "/kaldo", "top.vx"},
                         "puts [simfor 100ns]\nputs [value top.count]\nputs [winfo exists .]\nexit\n",
                         {{"DISPLAY", x.display()}}, dir.path());
    EXPECT_EQ(r.out, "Tolvex Batch Version 6.0\n100 ns\n10\n1\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
