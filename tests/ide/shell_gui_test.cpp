// The IDE shell in this process under a private X server: the Tcl-driven
// main loop, Tcl held during modal boxes, message boxes and dialogs driven
// by the keyboard and closed by the window manager, splitter drags, key
// routing, and the settings written at the close.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <glib.h>
#include <tcl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "app.h"
#include "bvtest.h"
#include "frame.h"
#include "layout.h"
#include "msgbox.h"
#include "panes.h"
#include "tclnotify.h"
#include "xres.h"
#include "xtools.h"

namespace {

// The test's own X connection (XTest input, window lookups).
Display* xd = nullptr;

// One non-blocking step: queued GDK requests are flushed to the X server, then at most one pending
// Tcl event runs.
void pump() {
    if (GdkDisplay* g = gdk_display_get_default()) gdk_display_flush(g);
    Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
}

// Waits for cond while pumping, so Tcl and wx keep running. With a condition that is always false,
// it simply pumps for the given time.
bool pump_until(const std::function<bool()>& cond, double timeout_s = 30) {
    return xtools::wait_for(cond, timeout_s, pump);
}

// ---- Main loop --------------------------------------------------------------

struct LoopState {
    // Each flag records that one event source reached its handler; long_fired records that the 20
    // s fallback ran instead.
    bool timer = false, file = false, call_after = false, long_fired = false;
    Tcl_TimerToken long_timer = nullptr;
    int pipe_fds[2] = {-1, -1};
    std::thread writer;
} loop;

void run_script(ClientData);

// Acts only once all three events have arrived. The fallback timer is deleted so long_fired stays
// false, and the rest of the script starts from a fresh 0 ms timer.
void loop_event_done() {
    if (!(loop.timer && loop.file && loop.call_after)) return;
    Tcl_DeleteTimerHandler(loop.long_timer);
    Tcl_CreateTimerHandler(0, run_script, nullptr);
}

// Checks that the main loop wakes for a timer, for a readable file and for a wx CallAfter while
// the only other pending work is 20 s away. If the wake-ups fail, the fallback still starts the
// script so the program ends, and long_fired reports the failure.
void start_loop_check(ClientData) {
    // Nothing else is due for 20 s: the events below must wake the wait.
    loop.long_timer = Tcl_CreateTimerHandler(20000, [](ClientData) {
        loop.long_fired = true;
        Tcl_CreateTimerHandler(0, run_script, nullptr);
    }, nullptr);
    Tcl_CreateTimerHandler(100, [](ClientData) {
        loop.timer = true;
        loop_event_done();
    }, nullptr);
    ASSERT_EQ(pipe(loop.pipe_fds), 0);
    Tcl_CreateFileHandler(loop.pipe_fds[0], TCL_READABLE, [](ClientData, int mask) {
        char c;
        if (read(loop.pipe_fds[0], &c, 1) == 1) loop.file = true;
        // The handler is removed after its first call, so the pipe is watched for one byte only.
        Tcl_DeleteFileHandler(loop.pipe_fds[0]);
        loop_event_done();
    }, nullptr);
    // From another thread: the pipe byte at about 200 ms, and the CallAfter about 200 ms later.
    loop.writer = std::thread([] {
        usleep(200000);
        (void)!write(loop.pipe_fds[1], "x", 1);
        usleep(200000);
        wxTheApp->CallAfter([] {
            loop.call_after = true;
            loop_event_done();
        });
    });
}

// ---- Dialog driving ---------------------------------------------------------

// Once a window titled `title` is viewable, runs the actions on it from a
// GLib time-out, which also fires inside modal loops.
struct DialogDriver {
    std::string title;
    std::vector<std::string> actions;  // key names, "type:<text>", "wmclose"
    int seen = 0;
    bool done = false;
};

// All actions run in order within one call; done tells drive that this source has already removed
// itself.
gboolean drive_dialog(gpointer p) {
    auto* dd = static_cast<DialogDriver*>(p);
    Window w = xtools::find_toplevel(xd, dd->title);
    if (!w) return G_SOURCE_CONTINUE;
    // Give the toolkit a moment after mapping before input arrives.
    if (++dd->seen < 4) return G_SOURCE_CONTINUE;
    xtools::focus(xd, w);
    for (const std::string& a : dd->actions) {
        if (a == "wmclose") xtools::send_wm_delete(xd, w);
        else if (a.rfind("type:", 0) == 0) xtools::type(xd, a.substr(5));
        else xtools::key(xd, a.c_str());
    }
    dd->done = true;
    return G_SOURCE_REMOVE;
}

// The time-out is added before call, which blocks in the dialog's modal loop. dd lives on this
// stack frame, so if the window never appeared the source is removed before returning.
std::string drive(const std::string& title, std::vector<std::string> actions,
                  const std::function<std::string()>& call) {
    DialogDriver dd{title, std::move(actions)};
    guint src = g_timeout_add(100, drive_dialog, &dd);
    std::string result = call();
    if (!dd.done) g_source_remove(src);
    return result;
}

// The "text:" prefix keeps an empty answer ("text:") apart from a cancelled one ("none").
std::string text_result(const std::optional<std::string>& r) {
    return r ? "text:" + *r : "none";
}

// ---- Results checked after the program ended ---------------------------------

struct ScriptResults {
    bool modal_held = false, modal_ran_after = false;
    // The two shares start at different values, so a step that never ran fails the comparison.
    int dragged_share = -1, expected_share = -2;
    bool sim_closed_by_drag = false, main_current_after_close = false;
    std::string cycle_order;
    std::string typed;
    bool finished = false;
} results;

// On the first poll that sees the Message box, a 0 ms Tcl timer and a Tcl window event are queued.
// On the eighth poll, whether either has run is saved and the box is answered with Return. Neither
// may run while the box is up, and both must run within 10 s after it closes.
void check_modal_holds_tcl() {
    bool timer_ran = false, event_ran = false, during = true;
    int polls = 0;
    struct Ctx {
        bool *timer_ran, *event_ran, *during;
        int* polls;
    } ctx{&timer_ran, &event_ran, &during, &polls};
    guint src = g_timeout_add(100, [](gpointer p) -> gboolean {
        auto* c = static_cast<Ctx*>(p);
        Window w = xtools::find_toplevel(xd, "Message");
        if (!w) return G_SOURCE_CONTINUE;
        if ((*c->polls)++ == 0) {
            Tcl_CreateTimerHandler(0, [](ClientData b) { *static_cast<bool*>(b) = true; },
                                   c->timer_ran);
            results.modal_ran_after = false;
            // The event is allocated with ckalloc because Tcl frees queued events once they have
            // been handled.
            auto* ev = static_cast<Tcl_Event*>(ckalloc(sizeof(Tcl_Event)));
            ev->proc = [](Tcl_Event*, int flags) -> int {
                // Returning 0 leaves the event queued for a later pass that serves window events.
                if (!(flags & TCL_WINDOW_EVENTS)) return 0;
                results.modal_ran_after = true;
                return 1;
            };
            Tcl_QueueEvent(ev, TCL_QUEUE_TAIL);
            return G_SOURCE_CONTINUE;
        }
        if (*c->polls < 8) return G_SOURCE_CONTINUE;
        *c->during = *c->timer_ran || results.modal_ran_after;
        xtools::focus(xd, w);
        xtools::key(xd, "Return");
        return G_SOURCE_REMOVE;
    }, &ctx);
    show_message("Tcl waits");
    // If the box closed before the eighth poll, the source is removed so it cannot reach ctx after
    // this function returns.
    if (polls < 8) g_source_remove(src);
    results.modal_held = polls >= 8 && !during;
    pump_until([&] { return timer_ran && results.modal_ran_after; }, 10);
    results.modal_ran_after = timer_ran && results.modal_ran_after;
}

// Escape and the window manager's close both cancel, giving "no", "none" or -1. Typed text goes
// after the preset "abc", and the list starts on its first item, so Down selects index 1.
void check_dialogs() {
    struct Case {
        const char* name;
        const char* title;
        std::vector<std::string> actions;
        std::function<std::string()> call;
        const char* want;
    };
    const std::vector<std::string> items = {"alpha", "beta", "gamma"};
    const Case cases[] = {
        {"message, Return", "Message", {"Return"}, [] { show_message("hello"); return std::string("shown"); }, "shown"},
        {"confirm, Return", "Confirm", {"Return"}, [] { return std::string(ask_confirm("Sure?") ? "yes" : "no"); }, "yes"},
        {"confirm, Escape", "Confirm", {"Escape"}, [] { return std::string(ask_confirm("Sure?") ? "yes" : "no"); }, "no"},
        {"confirm, closed", "Confirm", {"wmclose"}, [] { return std::string(ask_confirm("Sure?") ? "yes" : "no"); }, "no"},
        {"text, typed and Return", "Name", {"type:de", "Return"}, [] { return text_result(ask_text("Name", "Enter:", "abc")); }, "text:abcde"},
        {"text, empty and Return", "Name", {"Return"}, [] { return text_result(ask_text("Name", "Enter:", "")); }, "text:"},
        {"text, Escape", "Name", {"type:x", "Escape"}, [] { return text_result(ask_text("Name", "Enter:", "abc")); }, "none"},
        {"text, closed", "Name", {"type:x", "wmclose"}, [] { return text_result(ask_text("Name", "Enter:", "abc")); }, "none"},
        {"list, Return", "Choose", {"Return"}, [&] { return std::to_string(choose_from_list("Pick one", "Choose", items)); }, "0"},
        {"list, Down", "Choose", {"Down"}, [&] { return std::to_string(choose_from_list("Pick one", "Choose", items)); }, "1"},
        {"list, Escape", "Choose", {"Escape"}, [&] { return std::to_string(choose_from_list("Pick one", "Choose", items)); }, "-1"},
        {"list, closed", "Choose", {"wmclose"}, [&] { return std::to_string(choose_from_list("Pick one", "Choose", items)); }, "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(drive(c.title, c.actions, c.call), c.want) << c.name;
    std::string log = bvtest::read_file(getenv("BRELVANE_TESTLOG"));
    EXPECT_NE(log.find("box: Message: hello\n"), std::string::npos);
    EXPECT_NE(log.find("box: Confirm: Sure?\n"), std::string::npos);
}

// Drags from the middle of a splitter by (dx, dy) with the pointer.
void drag(wxWindow* splitter, int dx, int dy) {
    // The press and the release come with pauses, and the move is split into four quarter steps,
    // so the toolkit sees each motion.
    wxPoint p = splitter->GetScreenPosition();
    wxSize s = splitter->GetSize();
    int x = p.x + s.x / 2, y = p.y + s.y / 2;
    xtools::pointer_move(xd, x, y);
    pump_until([] { return false; }, 0.3);
    xtools::pointer_button(xd, 1, true);
    pump_until([] { return false; }, 0.3);
    for (int i = 1; i <= 4; ++i) {
        xtools::pointer_move(xd, x + dx * i / 4, y + dy * i / 4);
        pump_until([] { return false; }, 0.2);
    }
    xtools::pointer_button(xd, 1, false);
}

void check_splitters() {
    FrameClass2* f = main_frame();
    set_project_pane(25);
    ASSERT_TRUE(pump_until([&] { return f->hsplit && static_cast<wxWindow*>(f->hsplit)->IsShownOnScreen(); }));
    pump_until([] { return false; }, 0.5);
    auto* hs = static_cast<wxWindow*>(f->hsplit);
    int W = f->GetClientSize().x;
    int pos = hs->GetPosition().x;
    int off = hs->GetSize().x / 2 + 100;
    // The expected share goes through the same drag_share and clamp_project_share as the program.
    // It uses the pointer's end position, the splitter's middle moved 100 pixels right, with the
    // range running from 8 to the client width.
    results.expected_share = clamp_project_share(drag_share(pos + off, 8, W));
    drag(hs, 100, 0);
    pump_until([&] { return f->projectShare != 25; }, 10);
    results.dragged_share = f->projectShare;

    // Dragging the lower splitter to the bottom closes the simulation pane.
    set_sim_pane(30);
    ASSERT_TRUE(pump_until([&] { return f->vsplit && static_cast<wxWindow*>(f->vsplit)->IsShownOnScreen(); }));
    pump_until([] { return false; }, 0.5);
    // Pane order: main editor, simulation, project.
    std::string order;
    // Each of the four cycles records the new current pane as M, S or P; the run expects "SPMS",
    // so the order wraps after the project pane.
    for (int i = 0; i < 4; ++i) {
        cycle_pane();
        order += f->current == f->mainpane ? "M" : f->current == f->simpane ? "S" : "P";
    }
    results.cycle_order = order;
    // A 2000-pixel drag down pushes the lower splitter past the bottom, which closes the
    // simulation pane; the main pane must then be current and active.
    drag(static_cast<wxWindow*>(f->vsplit), 0, 2000);
    results.sim_closed_by_drag = pump_until([&] { return f->simpane == nullptr; }, 10);
    results.main_current_after_close = f->current == f->mainpane && f->mainpane->IsActive();
}

void check_key_routing() {
    FrameClass2* f = main_frame();
    Window w = xtools::find_toplevel(xd, "Brelvane");
    ASSERT_NE(w, 0u);
    xtools::focus(xd, w);
    pump_until([] { return false; }, 0.5);
    // Focus is put on the status bar first, so the typed "hi" has to be routed to the main pane.
    f->statbar->SetFocus();
    pump_until([] { return false; }, 0.5);
    xtools::type(xd, "hi");
    pump_until([&] { return f->mainpane->TypedText() == "hi"; }, 10);
    results.typed = f->mainpane->TypedText();
}

// Once all three loop events have arrived, the writer thread has finished its work, so this join
// returns quickly. check_splitters leaves the dragged project share in place, and the settings
// file must hold it after the close.
void run_script(ClientData) {
    if (loop.writer.joinable()) loop.writer.join();
    check_modal_holds_tcl();
    check_dialogs();
    check_splitters();
    check_key_routing();
    results.finished = true;
    // The window manager's close ends the program through the frame.
    Window w = xtools::find_toplevel(xd, "Brelvane");
    // The window manager's close goes through the frame's close handler; close_main_frame is used
    // only if the frame cannot be found.
    if (w) xtools::send_wm_delete(xd, w);
    else close_main_frame();
}

class TestApp : public AppClass {
public:
    bool OnInit() override {
        if (!AppClass::OnInit()) return false;
        // The loop check starts 300 ms after initialisation, from the running main loop.
        Tcl_CreateTimerHandler(300, start_loop_check, nullptr);
        return true;
    }
};

} // namespace

TEST(Shell, EventLoopDialogsSplittersAndKeys) {
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok());
    bvtest::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    std::string log = home.file("testlog");
    setenv("BRELVANE_TESTLOG", log.c_str(), 1);
    xd = XOpenDisplay(nullptr);
    ASSERT_TRUE(xd);

    install_glib_notifier();
    Tcl_FindExecutable("shell_gui_test");
    wxApp::SetInstance(new TestApp);
    int argc = 1;
    char name[] = "shell_gui_test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(wxEntry(argc, argv), 0);
    // The project share stored at the close must be the dragged one.
    xres_write_all();

    EXPECT_TRUE(loop.timer);
    EXPECT_TRUE(loop.file);
    EXPECT_TRUE(loop.call_after);
    EXPECT_FALSE(loop.long_fired) << "the wait was not woken before the long timer";
    EXPECT_TRUE(results.modal_held) << "a Tcl event ran while the modal box was up";
    EXPECT_TRUE(results.modal_ran_after);
    EXPECT_EQ(results.dragged_share, results.expected_share);
    EXPECT_TRUE(results.sim_closed_by_drag);
    EXPECT_EQ(results.cycle_order, "SPMS");
    EXPECT_TRUE(results.main_current_after_close);
    EXPECT_EQ(results.typed, "hi");
    EXPECT_TRUE(results.finished);
    XResFile db(home.file(".corvanta"));
    std::string share;
    EXPECT_TRUE(db.get("brelvane", "projectSize", &share));
    EXPECT_EQ(share, std::to_string(results.expected_share));
    // Joins here too, for runs in which run_script never reached its join.
    if (loop.writer.joinable()) loop.writer.join();
    XCloseDisplay(xd);
}
