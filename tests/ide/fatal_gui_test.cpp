// A fatal box ends the program through the deletion of the main frame,
// without the close handler: the settings of this run are not stored, the
// settings file keeps what it held.
#include <gtest/gtest.h>
#include <glib.h>
#include <tcl.h>

#include "app.h"
#include "bvtest.h"
#include "frame.h"
#include "msgbox.h"
#include "tclnotify.h"
#include "xres.h"
#include "xtools.h"

namespace {

// The test's own X connection, used by the GLib callback to find and answer the box.
Display* xd = nullptr;
int polls = 0;

// Runs from a GLib time-out, which also fires while the modal box is up. It waits until an Error
// window exists and this is at least its fourth poll that finds one, then presses Return. A count
// of 4 or more, checked afterwards, shows that the box was shown.
gboolean answer_error_box(gpointer) {
    Window w = xtools::find_toplevel(xd, "Error");
    if (!w || ++polls < 4) return G_SOURCE_CONTINUE;
    xtools::focus(xd, w);
    xtools::key(xd, "Return");
    return G_SOURCE_REMOVE;
}

class FatalApp : public AppClass {
public:
    bool OnInit() override {
        if (!AppClass::OnInit()) return false;
        // 300 ms after start-up the project share is set to 40, which differs from the stored 30,
        // so any store of this run's settings would show in the file. The answering time-out is
        // added before the error call so that the box is answered while that call is in progress.
        Tcl_CreateTimerHandler(300, [](ClientData) {
            set_project_pane(40);
            g_timeout_add(100, answer_error_box, nullptr);
            error_and_quit("Internal error: init_kernel_thread/pipe");
        }, nullptr);
        return true;
    }
};

} // namespace

TEST(FatalBox, ErrorEndsProgramWithoutStoringSettings) {
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok());
    bvtest::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    std::string log = home.file("testlog");
    setenv("BRELVANE_TESTLOG", log.c_str(), 1);
    bvtest::write_file(home.file(".corvanta"), "brelvane.projectSize: 30\n");
    xd = XOpenDisplay(nullptr);
    ASSERT_TRUE(xd);

    install_glib_notifier();
    Tcl_FindExecutable("fatal_gui_test");
    wxApp::SetInstance(new FatalApp);
    int argc = 1;
    char name[] = "fatal_gui_test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(wxEntry(argc, argv), 0);
    // Writing must still succeed after the program ended, yet the file checked below must still
    // hold 30, not 40.
    EXPECT_TRUE(xres_write_all());
    XCloseDisplay(xd);

    EXPECT_GE(polls, 4) << "the Error box was not shown";
    EXPECT_EQ(bvtest::read_file(home.file(".corvanta")), "brelvane.projectSize: 30\n");
    EXPECT_NE(bvtest::read_file(log).find("box: Error: Internal error: init_kernel_thread/pipe\n"),
              std::string::npos);
}
