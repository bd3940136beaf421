/*
 * Drives an X display for GUI tests: it finds top-level windows by title, asks them to close the
 * way a window manager would, focuses them, fakes keyboard and pointer input through the XTest
 * extension, reads window geometry in root coordinates, and polls conditions with a timeout. The
 * window and input calls flush the display themselves, so requests reach the server before the
 * caller starts waiting. wait_for measures its timeout on a monotonic clock, so wall-clock changes
 * cannot stretch or cut it.
 */
#include "xtools.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>
#include <unistd.h>

namespace xtools {

namespace {

// Monotonic seconds as a double; wait_for uses it only to measure deadlines.
double now_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Tries the UTF-8 _NET_WM_NAME property first, reading up to 1024 32-bit units (4096 bytes). If
// that is absent it falls back to the legacy WM_NAME through XFetchName, and it returns an empty
// string when neither is set.
std::string title_of(Display* d, Window w) {
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after,
                           &data) == Success && data) {
        // For an 8-bit UTF8_STRING property, n is the byte count.
        name.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
        return name;
    }
    char* wm = nullptr;
    if (XFetchName(d, w, &wm) && wm) {
        name = wm;
        XFree(wm);
    }
    return name;
}

} // namespace

Window find_toplevel(Display* d, const std::string& name) {
    Window root_ret, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) return 0;
    // Walks the children from last to first because XQueryTree lists them bottom to top, so the
    // topmost matching window wins; the loop stops at the first match.
    for (unsigned i = n; i-- > 0 && !found;) {
        XWindowAttributes a;
        // Skips unmapped windows, so a closed window that still exists with the same title is not
        // matched.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (title_of(d, children[i]) == name) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

void send_wm_delete(Display* d, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // The event is sent straight to the client with no event mask; the client decides whether to
    // close.
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

void focus(Display* d, Window w) {
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XFlush(d);
}

void key(Display* d, const char* keysym, bool control) {
    KeyCode ctl = XKeysymToKeycode(d, XK_Control_L);
    KeyCode k = XKeysymToKeycode(d, XStringToKeysym(keysym));
    // Control goes down before the key and comes up after it, so the application sees a Ctrl
    // chord.
    if (control) XTestFakeKeyEvent(d, ctl, True, 0);
    XTestFakeKeyEvent(d, k, True, 0);
    XTestFakeKeyEvent(d, k, False, 0);
    if (control) XTestFakeKeyEvent(d, ctl, False, 0);
    XFlush(d);
}

void type(Display* d, const std::string& text) {
    for (char c : text) {
        // Each character becomes a one-character keysym name, so "a" is looked up as the keysym a;
        // Shift is never pressed.
        char s[2] = {c, 0};
        key(d, s);
    }
}

void pointer_move(Display* d, int x, int y) {
    // Screen -1 means the screen the pointer is on; x and y are root coordinates.
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XFlush(d);
}

void pointer_button(Display* d, int button, bool press) {
    XTestFakeButtonEvent(d, unsigned(button), press ? True : False, 0);
    XFlush(d);
}

bool geometry(Display* d, Window w, int* x, int* y, int* width, int* height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    Window child;
    // Translating the window's own origin (0,0) to the root gives its absolute position, even when
    // a window manager has reparented it; the returned child is ignored.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
    *width = a.width;
    *height = a.height;
    return true;
}

bool wait_for(const std::function<bool()>& cond, double timeout_s,
              const std::function<void()>& pump) {
    double end = now_s() + timeout_s;
    // The condition is checked before the deadline, so a condition that is already true returns
    // true even with a timeout of 0.
    while (!cond()) {
        if (now_s() > end) return false;
        if (pump) {
            pump();
            // With a pump the loop sleeps only 2 ms so pumped events are handled promptly; without
            // one it sleeps 20 ms per round.
            usleep(2000);
        } else {
            usleep(20000);
        }
    }
    return true;
}

} // namespace xtools
