/*
 * Replaces Tcl's notifier with one built on the GLib default main context. Tcl file handlers
 * become GLib unix-fd sources and Tcl's timer becomes a GLib time-out. When either fires outside a
 * Tcl wait, it queues Tcl events or services them at once through Tcl_ServiceAll. Tcl's wait runs
 * one GLib iteration, and in_wait stops the callbacks from servicing Tcl inside it.
 * install_glib_notifier registers the procedures once, and TclServiceBlock turns Tcl servicing off
 * for its lifetime.
 */
#include "tclnotify.h"

#include <glib-unix.h>
#include <glib.h>
#include <tcl.h>

#include <map>

namespace {

// One Tcl file handler. The GLib source is removed while the Tcl event that
// reports readiness is queued, so a level-triggered descriptor cannot spin
// while Tcl is not being serviced (modal boxes).
struct FileHandler {
    int fd = -1;
    int mask = 0;
    // Tcl mask bits seen since the last reported event.
    int ready = 0;
    Tcl_FileProc* proc = nullptr;
    ClientData data = nullptr;
    // GLib source id, 0 while no source is armed.
    guint source = 0;
    // True while a FileEvent for this descriptor waits in Tcl's queue.
    bool queued = false;
};

// The Tcl header comes first, so the block can be queued as a Tcl_Event and file_event_proc can
// cast it back.
struct FileEvent {
    Tcl_Event header;
    int fd;
};

// Notifier state (GUI thread only, except alert_notifier).
std::map<int, FileHandler> handlers;
// Id of the pending GLib time-out for Tcl's timer, 0 when none.
guint timer_source = 0;
// True while wait_for_event runs a GLib iteration; the callbacks then leave servicing to Tcl.
bool in_wait = false;
bool installed = false;

void arm_handler(FileHandler& h);

// Milliseconds of a Tcl time, rounded up, within what a GLib time-out takes.
guint to_ms(const Tcl_Time* t) {
    // Rounds up: 1 s and 1 µs gives 1000 + 1 = 1001 ms. Negative results become 0, and large ones
    // are capped at the int maximum.
    long long ms = (long long)t->sec * 1000 + (t->usec + 999) / 1000;
    if (ms < 0) ms = 0;
    if (ms > 0x7fffffff) ms = 0x7fffffff;
    return guint(ms);
}

gboolean timer_fired(gpointer) {
    // Cleared first because returning G_SOURCE_REMOVE destroys the source.
    timer_source = 0;
    if (!in_wait) Tcl_ServiceAll();
    return G_SOURCE_REMOVE;
}

void set_timer(const Tcl_Time* t) {
    if (timer_source) {
        // A new timer replaces the old one; a null time only cancels it.
        g_source_remove(timer_source);
        timer_source = 0;
    }
    if (!t) return;
    timer_source = g_timeout_add_full(G_PRIORITY_DEFAULT, to_ms(t), timer_fired, nullptr, nullptr);
}

int file_event_proc(Tcl_Event* ev, int flags) {
    // Returning 0 leaves the event queued for a later pass that allows file events.
    if (!(flags & TCL_FILE_EVENTS)) return 0;
    int fd = reinterpret_cast<FileEvent*>(ev)->fd;
    auto it = handlers.find(fd);
    if (it == handlers.end()) return 1;  // handler deleted meanwhile
    FileHandler& h = it->second;
    // Readiness is reported once and cleared. queued is reset before the source is armed again,
    // because arm_handler adds no source while an event is queued.
    int mask = h.ready & h.mask;
    h.ready = 0;
    h.queued = false;
    arm_handler(h);
    if (mask) h.proc(h.data, mask);
    return 1;
}

gboolean fd_ready(gint fd, GIOCondition cond, gpointer) {
    auto it = handlers.find(fd);
    if (it == handlers.end()) return G_SOURCE_REMOVE;
    FileHandler& h = it->second;
    int m = 0;
    // Hang-up and error are reported to Tcl as readable.
    if (cond & (G_IO_IN | G_IO_HUP | G_IO_ERR)) m |= TCL_READABLE;
    if (cond & G_IO_OUT) m |= TCL_WRITABLE;
    if (cond & G_IO_PRI) m |= TCL_EXCEPTION;
    h.ready |= m & h.mask;
    // The source is destroyed by the G_SOURCE_REMOVE below, so its id is cleared; arm_handler adds
    // a new one after the queued event has run.
    h.source = 0;
    // At most one event is queued per descriptor; further readiness only adds bits to ready.
    if (!h.queued) {
        h.queued = true;
        auto* ev = reinterpret_cast<FileEvent*>(ckalloc(sizeof(FileEvent)));
        ev->header.proc = file_event_proc;
        ev->fd = fd;
        Tcl_QueueEvent(&ev->header, TCL_QUEUE_TAIL);
    }
    // Outside a Tcl wait, for example in GTK's own loop, Tcl is serviced here at once.
    if (!in_wait) Tcl_ServiceAll();
    return G_SOURCE_REMOVE;
}

void arm_handler(FileHandler& h) {
    if (h.source) {
        g_source_remove(h.source);
        h.source = 0;
    }
    // No source is armed while an event is queued, so a descriptor that stays ready cannot fire
    // again until Tcl takes the event.
    if (h.queued) return;
    int cond = 0;
    if (h.mask & TCL_READABLE) cond |= G_IO_IN | G_IO_HUP | G_IO_ERR;
    if (h.mask & TCL_WRITABLE) cond |= G_IO_OUT | G_IO_ERR;
    if (h.mask & TCL_EXCEPTION) cond |= G_IO_PRI;
    // A mask of 0 leaves the handler with no source.
    if (cond) h.source = g_unix_fd_add(h.fd, GIOCondition(cond), fd_ready, nullptr);
}

void create_file_handler(int fd, int mask, Tcl_FileProc* proc, ClientData data) {
    // Creating a handler again for the same descriptor replaces the mask, procedure and data, and
    // arms the source again.
    FileHandler& h = handlers[fd];
    h.fd = fd;
    h.mask = mask;
    h.proc = proc;
    h.data = data;
    arm_handler(h);
}

void delete_file_handler(int fd) {
    auto it = handlers.find(fd);
    if (it == handlers.end()) return;
    if (it->second.source) g_source_remove(it->second.source);
    // An event already queued for this descriptor then finds no handler, and file_event_proc
    // discards it.
    handlers.erase(it);
}

gboolean wait_timeout(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// One GLib iteration; blocks until something is dispatched or the time
// given has passed. Returns 1 when a source other than the wait's own
// time-out was dispatched, else 0.
int wait_for_event(const Tcl_Time* t) {
    GMainContext* ctx = g_main_context_default();
    bool timed_out = false;
    guint tsrc = 0;
    bool block = true;
    if (t) {
        guint ms = to_ms(t);
        // A zero time polls without blocking; otherwise a high-priority time-out bounds the block.
        if (ms == 0) block = false;
        else tsrc = g_timeout_add_full(G_PRIORITY_HIGH, ms, wait_timeout, &timed_out, nullptr);
    }
    // Saved and restored so that nested waits keep the outer value.
    bool was_in_wait = in_wait;
    in_wait = true;
    gboolean dispatched = g_main_context_iteration(ctx, block);
    in_wait = was_in_wait;
    // Removed when it did not fire, since only a fired time-out removes itself.
    if (tsrc && !timed_out) g_source_remove(tsrc);
    return dispatched && !timed_out ? 1 : 0;
}

// The default context becomes the client data that Tcl hands back to alert_notifier.
ClientData init_notifier() { return g_main_context_default(); }

void finalize_notifier(ClientData) {}

void alert_notifier(ClientData ctx) {
    g_main_context_wakeup(static_cast<GMainContext*>(ctx));
}

void service_mode_hook(int) {}

} // namespace

void install_glib_notifier() {
    if (installed) return;
    installed = true;
    static Tcl_NotifierProcs procs = {
        set_timer,         wait_for_event,  create_file_handler, delete_file_handler,
        init_notifier,     finalize_notifier, alert_notifier,   service_mode_hook,
    };
    Tcl_SetNotifier(&procs);
}

// Tcl_SetServiceMode returns the previous mode, which the destructor restores.
TclServiceBlock::TclServiceBlock() : old_(Tcl_SetServiceMode(TCL_SERVICE_NONE)) {}

TclServiceBlock::~TclServiceBlock() { Tcl_SetServiceMode(old_); }
