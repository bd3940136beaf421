// The simulator Tcl command set over a hand-built scope tree.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "ksched.h"
#include "loader.h"
#include "names.h"
#include "simcmds.h"
#include "simtcl.h"
#include "types.h"

namespace {

// A global, because the host's error hook is a plain function with no context pointer.
std::string errors;   // what tcl_error reported

// A newline ends each report, so several reports can be checked as one string.
void capture_tcl_error(const char *text) { errors += std::string(text) + "\n"; }

// A design top with block u1 (holding signal x) and signal count, plus a
// leaf-only block.
struct Design {
    // The object infos' value fields are set from the addresses of these variables, and the
    // commands read 5 and 1 through them.
    int32_t count_value = 5;
    int32_t x_value = 1;
    object_info_t count_info{}, x_info{};
    // The node initialisers hold the id, a full dotted name, the kind, the object info, then the
    // first child and the next sibling. So top holds u1, count and empty, and u1 holds x.
    scope_node_t top{}, u1{}, count{}, x{}, leafblk{};
    kernel_table_t header{};
    unsigned char block[16]{};

    Design() {
        count_info.type = &predef_integer;
        count_info.value = uint32_t(reinterpret_cast<uintptr_t>(&count_value));
        count_info.event2 = -1;
        x_info = count_info;
        x_info.value = uint32_t(reinterpret_cast<uintptr_t>(&x_value));
        top = {1, const_cast<char *>("top"), SCOPE_BLOCK, nullptr, nullptr, &u1, nullptr};
        u1 = {2, strdup("top.u1"), SCOPE_BLOCK, nullptr, nullptr, &x, &count};
        x = {3, strdup("top.u1.x"), SCOPE_OBJECT, &x_info, nullptr, nullptr, nullptr};
        count = {4, strdup("top.count"), SCOPE_OBJECT, &count_info, nullptr, nullptr, &leafblk};
        leafblk = {5, strdup("top.empty"), SCOPE_BLOCK, nullptr, nullptr, nullptr, nullptr};
        // Setting these globals makes the commands see a loaded, ready design. The destructor
        // clears them and resets command state, such as the current scope, so each test starts
        // without a design.
        scope_roots = &top;
        bin_block = block;
        kernel_header = &header;
        sim_state = SIM_READY;
    }
    ~Design() {
        scope_roots = nullptr;
        bin_block = nullptr;
        kernel_header = nullptr;
        reset_sim_commands();
    }
};

class SimTcl : public ::testing::Test {
protected:
    // The host hook is installed before the interpreter exists, so errors from command setup are
    // captured too.
    void SetUp() override {
        kernel_host_t h{};
        h.tcl_error = capture_tcl_error;
        kernel_set_host(&h);
        errors.clear();
        interp = Tcl_CreateInterp();
        // If registration fails, the test stops here instead of running commands that do not
        // exist.
        ASSERT_EQ(init_sim_commands(interp), TCL_OK);
    }
    void TearDown() override {
        Tcl_DeleteInterp(interp);
        kernel_set_host(nullptr);
    }
    // Evaluates a script; returns "ok: result" or "error: result".
    std::string eval(const std::string &script) {
        int code = Tcl_Eval(interp, script.c_str());
        return std::string(code == TCL_OK ? "ok: " : "error: ") + Tcl_GetStringResult(interp);
    }
    Tcl_Interp *interp = nullptr;
};

TEST_F(SimTcl, WrongArgumentCounts) {
    // Each wrong argument count gives a usage message naming the command and its expected
    // arguments.
    struct { const char *script, *expected; } cases[] = {
        {"get_time 1", "error: Wrong # args. get_time "},
        {"simfor", "error: Wrong # args. simfor duration "},
        {"uint_vec 1", "error: Wrong # args. uint_vec str len "},
        {"signal_value", "error: Wrong # args. signal_value { interface_t * } "},
        {"signal_name_set a", "error: Wrong # args. signal_name_set { interface_t * } { char * } "},
        {"dcd", "error: Wrong # args. dcd dir "},
        {"stop_sim x", "error: Wrong # args. stop_sim "},
    };
    for (auto &c : cases) EXPECT_EQ(eval(c.script), c.expected) << c.script;
    EXPECT_EQ(eval("uint_vec 5 abc"), "error: expected integer but got \"abc\"");
}

TEST_F(SimTcl, HandleTexts) {
    int x = 0;
    // A handle reads "_", the address in hex, then the type name; 0xab0 with "_callback_t_p" gives
    // "_ab0_callback_t_p", and null gives "NULL".
    std::string h = make_handle(&x, "_interface_t_p");
    void *p = nullptr;
    std::string received;
    EXPECT_TRUE(read_handle(h.c_str(), "_interface_t_p", &p, &received));
    EXPECT_EQ(p, &x);
    EXPECT_EQ(make_handle(nullptr, "_interface_t_p"), "NULL");
    EXPECT_EQ(make_handle(reinterpret_cast<void *>(0xab0), "_callback_t_p"), "_ab0_callback_t_p");
    // Equivalent type names are accepted where _interface_t_p is expected.
    EXPECT_TRUE(read_handle("_10_interface_s_p", "_interface_t_p", &p, &received));
    EXPECT_TRUE(read_handle("_10_struct_interface_s_p", "_interface_t_p", &p, &received));
    // On a type mismatch the call fails and received holds the type part of the handle.
    EXPECT_FALSE(read_handle("_10_interface_t_p", "_callback_t_p", &p, &received));
    EXPECT_EQ(received, "_interface_t_p");
    // Text that does not parse as a handle fails, and received holds the whole text.
    EXPECT_FALSE(read_handle("junk", "_interface_t_p", &p, &received));
    EXPECT_EQ(received, "junk");
    EXPECT_TRUE(read_handle("NULL", "_callback_t_p", &p, &received));
    EXPECT_EQ(p, nullptr);
}

TEST_F(SimTcl, HandleErrorsAndForgedHandles) {
    Design d;
    // The message names both the expected and the received type.
    EXPECT_EQ(eval("destroy_callback _1234_interface_t_p"),
              "error: Type error in argument 1 of destroy_callback. Expected _callback_t_p, "
              "received _interface_t_p");
    // A well-formed handle that names nothing alive is refused, not followed.
    EXPECT_EQ(eval("signal_value _dead0_interface_t_p"),
              "error: Invalid object in argument 1 of signal_value: _dead0_interface_t_p");
    EXPECT_EQ(eval("destroy_callback _beef_callback_t_p"),
              "error: Invalid object in argument 1 of destroy_callback: _beef_callback_t_p");
    // A NULL handle is not a Tcl error: the result is empty and the problem goes to the host's
    // error hook.
    EXPECT_EQ(eval("signal_value NULL"), "ok: ");
    EXPECT_EQ(errors, "Null signal descriptor\n");
}

TEST_F(SimTcl, NavigationAndListing) {
    Design d;
    // ls marks blocks with a trailing '/', and names match regardless of letter case ("U1"). A
    // failed dcd still returns ok, with the problem given as the result text.
    EXPECT_EQ(eval("dpwd"), "ok: /");
    EXPECT_EQ(eval("ls"), "ok: top/");
    EXPECT_EQ(eval("dcd top"), "ok: /top");
    EXPECT_EQ(eval("ls"), "ok: u1/\ncount\nempty");
    EXPECT_EQ(eval("lsblock"), "ok: u1/");
    EXPECT_EQ(eval("dcd U1"), "ok: /top/u1");
    EXPECT_EQ(eval("ls"), "ok: x");
    EXPECT_EQ(eval("dcd nothere"), "ok: invalid path (at nothere)");
    EXPECT_EQ(eval("dcd x"), "ok: x is not a block or array");
    EXPECT_EQ(eval("dpwd"), "ok: /top/u1");
    EXPECT_EQ(eval("dcd .."), "ok: /top");
    EXPECT_EQ(eval("dcd /"), "ok: /");
    EXPECT_EQ(eval("dcd /top/u1"), "ok: /top/u1");
    EXPECT_EQ(eval("dcd ../../top"), "ok: /top");
}

TEST_F(SimTcl, ValuesAndLookups) {
    Design d;
    // Values can be named by a dotted name or by a slash path.
    EXPECT_EQ(eval("value top.count"), "ok: 5");
    EXPECT_EQ(eval("value /top/u1/x"), "ok: 1");
    EXPECT_EQ(eval("value top.nothing"), "ok: top.nothing not found");
    EXPECT_EQ(eval("lookup_signal top.nothing"), "ok: NULL");
    EXPECT_EQ(errors, "Signal not found\n");
    std::string h = make_handle(&d.count, "_interface_t_p");
    // The handle returned is the address of the scope node itself.
    EXPECT_EQ(eval("lookup_signal top.count"), "ok: " + h);
    EXPECT_EQ(eval("signal_value " + h), "ok: 5");
    EXPECT_EQ(eval("signal_name " + h), "ok: top.count");
    errors.clear();
    // schedule reports an unknown signal through the error hook.
    eval("schedule top.nothing 1");
    EXPECT_EQ(errors, "top.nothing not found\n");
}

TEST_F(SimTcl, StateTexts) {
    // Without a design the kernel header is null, so get_time reports that the simulator is not
    // loaded.
    EXPECT_EQ(eval("get_time"), "ok: ");
    EXPECT_EQ(errors, "Simulator is not loaded\n");
    Design d;
    errors.clear();
    // States 2 and 7 share one text, and an unknown state such as 9 gives "Unexpected error".
    struct { int32_t state; const char *text; } cases[] = {
        {0, "Simulator is busy"}, {2, "Simulation is complete"}, {6, "Simulation is defunct"},
        {7, "Simulation is complete"}, {9, "Unexpected error"},
    };
    for (auto &c : cases) {
        sim_state = c.state;
        EXPECT_STREQ(sim_state_text(), c.text);
    }
    sim_state = SIM_COMPLETE;
    eval("simfor 10ns");
    EXPECT_EQ(errors, "Simulation is complete\n");
    errors.clear();
    eval("stop_sim");
    EXPECT_EQ(errors, "Simulator is not running\n");
}

TEST_F(SimTcl, TimeTexts) {
    // The value is shown in the largest unit that divides it exactly: 1500000 fs is 1500 ps rather
    // than a fraction of a ns, and 10 fs stays in fs.
    struct { sim_time_t t; const char *text; } cases[] = {
        {0, "0 fs"}, {1500000, "1500 ps"}, {2000000000000000ull, "2 sec"},
        {100000000, "100 ns"}, {7, "7 fs"}, {10, "10 fs"}, {3000, "3 ps"},
        {5000000000ull, "5 us"}, {40000000000000ull, "40 ms"},
    };
    for (auto &c : cases) EXPECT_STREQ(format_sim_time(c.t), c.text) << c.t;
    Design d;
    // get_time formats the kernel header's current time.
    d.header.now = 1500000;
    EXPECT_EQ(eval("get_time"), "ok: 1500 ps");
}

TEST_F(SimTcl, Conversions) {
    // vec_int reads the vector as two's complement over its own width, so '1' '0' '0' '0' is -8.
    // Any element other than '0' or '1' gives UNKNOWN. The 36 ones give 2^36 - 1 = 68719476735,
    // showing that values wider than 32 bits are kept.
    struct { const char *script, *expected; } cases[] = {
        {"vec_int {'1' '1' '1' '1'}", "ok: -1"},
        {"vec_uint {'1' '1' '1' '1'}", "ok: 15"},
        {"vec_int {'0' '1' '1' '0'}", "ok: 6"},
        {"vec_int {'1' '0' '0' '0'}", "ok: -8"},
        {"vec_uint {'1' 'X'}", "ok: UNKNOWN"},
        {"vec_uint {}", "ok: 0"},
        {"int_vec -1 8", "ok: '1' '1' '1' '1' '1' '1' '1' '1'"},
        {"uint_vec 0x5 4", "ok: '0' '1' '0' '1'"},
        {"int_vec -2 4", "ok: '1' '1' '1' '0'"},
        {"uint_vec 5 0", "ok: "},
        {"uint_vec 1 34", "ok: '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' "
                          "'0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '1'"},
        {"str_vec 10Z", "ok: '1' '0' 'Z'"},
        {"vec_str {'1' '0' 'Z'}", "ok: 10Z"},
        {"vec_uint {'1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' "
         "'1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1' '1'}",
         "ok: 68719476735"},
    };
    for (auto &c : cases) EXPECT_EQ(eval(c.script), c.expected) << c.script;
    // Over-long requests are cut to what the command buffer holds, never overflow.
    std::string long_vec = eval("uint_vec 1 100000");
    // 100000 elements of four characters each would far exceed 1100 characters, so the output must
    // have been cut.
    EXPECT_LT(long_vec.size(), 1100u);
    EXPECT_EQ(eval("string length [str_vec [string repeat a 5000]]").substr(0, 4), "ok: ");
}

TEST_F(SimTcl, SignalObjectCommand) {
    Design d;
    std::string h = make_handle(&d.count, "_interface_t_p");
    // signal makes a new Tcl command named s that wraps the handle, and a second object with the
    // same name is refused.
    EXPECT_EQ(eval("signal s -this " + h), "ok: s");
    EXPECT_EQ(eval("signal s -this " + h), "error: Object name already exists!");
    EXPECT_EQ(eval("signal"), "error: No constructor available.");
    EXPECT_EQ(eval("signal s2 -this"), "error: wrong # args.");
    EXPECT_EQ(eval("signal t -this _1_callback_t_p"), "error: Type error. not a signal object.");
    EXPECT_EQ(eval("s value"), "ok: 5");
    EXPECT_EQ(eval("s cget -this"), "ok: " + h);
    // A unique prefix such as "co" selects configure.
    EXPECT_EQ(eval("s co -name top.renamed"), "ok: ");
    EXPECT_EQ(eval("s cget -name"), "ok: top.renamed");
    // "c" starts both cget and configure and is refused.
    EXPECT_EQ(eval("s c"), "error: Invalid Method. Must be { cget configure name value subvalue "
                           "schedule watch trace unwatch untrace event_callback }");
    EXPECT_EQ(eval("s"), "error: signal methods : { cget configure name value subvalue schedule "
                         "watch trace unwatch untrace event_callback  }");
    EXPECT_EQ(eval("s configure -size 3"), "error: Invalid configure option. Must be { -name  }");
    EXPECT_EQ(eval("s configure"), "error: { -name  }");
    EXPECT_EQ(eval("s cget -size"), "error: Invalid cget option. Must be { -this -name  }");
    EXPECT_EQ(eval("s cget"), "error: { -this -name  }");
    EXPECT_EQ(eval(h + " x"), "error: invalid command name \"" + h + "\"");
    // The object's name is free text, even one that looks like a handle.
    EXPECT_EQ(eval("signal " + h.substr(0) + "x -this " + h), "ok: " + h + "x");
}

TEST_F(SimTcl, RefreshHandlersRunNewestFirst) {
    // Handlers are Tcl scripts run in the interpreter; the last one inserted runs first.
    eval("set order {}");
    eval("insert_refresh_handler {lappend order a}");
    eval("insert_refresh_handler {lappend order b}");
    run_refresh_handlers(interp);
    EXPECT_EQ(eval("set order"), "ok: b a");
}

} // namespace
