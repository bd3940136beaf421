// The GUI stack in one 32-bit process: a wx frame under a private Xvfb,
// a Tcl interpreter, and a Tk main window embedded in the frame.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <tcl.h>
#include <tk.h>
#include <wx/wx.h>

#include <cstdio>
#include "bvtest.h"

namespace {

// Written by SmokeApp::Embed inside the wx event loop and read by the test once wxEntry returns.
struct Outcome {
    bool embedded = false;
    std::string tk_parent;
    std::string error;
} outcome;

} // namespace

class SmokeApp : public wxApp {
public:
    bool OnInit() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "smoke", wxPoint(10, 10), wxSize(320, 240));
        page_ = new wxWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        frame_->Show();
        // CallAfter defers Embed until the event loop runs, after the frame has been shown.
        CallAfter([this] { Embed(); });
        return true;
    }

private:
    void Embed() {
        // The page's GTK widget is realized and forced onto a native GdkWindow; without one there
        // is no X window id to give Tk.
        GtkWidget* w = static_cast<GtkWidget*>(page_->GetHandle());
        gtk_widget_realize(w);
        GdkWindow* gw = gtk_widget_get_window(w);
        if (!gw || !gdk_window_ensure_native(gw)) {
            outcome.error = "no native window";
            frame_->Close(true);
            return;
        }
        unsigned long xid = gdk_x11_window_get_xid(gw);
        // Tk opens its own display connection: the window must exist there.
        gdk_display_sync(gdk_window_get_display(gw));
        Tcl_Interp* interp = Tcl_CreateInterp();
        char use[64];
        // "-use 0x…" in argv makes Tk_Init create its main window inside that X window; argc "2"
        // matches the two words.
        snprintf(use, sizeof use, "-use 0x%lx", xid);
        Tcl_SetVar(interp, "argv", use, TCL_GLOBAL_ONLY);
        Tcl_SetVar(interp, "argc", "2", TCL_GLOBAL_ONLY);
        if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
            outcome.error = Tcl_GetStringResult(interp);
        } else if (Tcl_Eval(interp, "button .b -text hello; pack .b; update; "
                                    "format 0x%x [winfo parent .]") != TCL_OK &&
                   Tcl_Eval(interp, "update; wm frame .") != TCL_OK) {
            outcome.error = Tcl_GetStringResult(interp);
        } else {
            // Success means the button .b still exists after an update inside the embedded window.
            Tcl_Eval(interp, "update; winfo exists .b");
            outcome.embedded = std::string(Tcl_GetStringResult(interp)) == "1";
            Tcl_Eval(interp, "destroy .");
        }
        Tcl_DeleteInterp(interp);
        // Closing the only frame ends the wx main loop, so wxEntry returns to the test.
        frame_->Close(true);
    }

    wxFrame* frame_ = nullptr;
    wxWindow* page_ = nullptr;
};

// Registers SmokeApp without defining main, so the test body starts wx itself through wxEntry.
wxIMPLEMENT_APP_NO_MAIN(SmokeApp);

TEST(GuiSmoke, WxFrameWithEmbeddedTk) {
    // The Xvfb must be running before wxEntry, because GTK connects to the DISPLAY its constructor
    // sets.
    bvtest::Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    int argc = 1;
    char name[] = "gui_smoke_test";
    char* argv[] = {name, nullptr};
    int rc = wxEntry(argc, argv);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.embedded);
}
