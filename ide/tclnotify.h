// Tcl's notifier on top of GLib: Tcl file handlers and Tcl's timer become
// GLib sources of the default main context, and Tcl's wait is one GLib
// iteration, so GTK, Tcl and Tk are all served by one wait.
#pragma once

// Installs the notifier. Must run before Tcl is initialised (before
// Tcl_FindExecutable or the first interpreter). Idempotent.
void install_glib_notifier();

// While an object of this class lives, Tcl events are not serviced (for
// modal dialogs and message boxes); the previous service mode comes back
// on destruction.
class TclServiceBlock {
public:
    TclServiceBlock();
    ~TclServiceBlock();
    TclServiceBlock(const TclServiceBlock&) = delete;
    TclServiceBlock& operator=(const TclServiceBlock&) = delete;
private:
    int old_;
};
