// X helpers for the IDE's GUI tests: finding top-level windows by title,
// the window manager's close, focus, keys and pointer through XTest.
#pragma once
#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace xtools {

// A viewable top-level window (child of the root) titled exactly name; 0 if none.
Window find_toplevel(Display* d, const std::string& name);
// What a window manager sends when its close button is pressed.
void send_wm_delete(Display* d, Window w);
void focus(Display* d, Window w);
// Presses and releases a key given by its keysym name ("Return", "a"),
// optionally with Control held.
void key(Display* d, const char* keysym, bool control = false);
void type(Display* d, const std::string& text);
void pointer_move(Display* d, int x, int y);
void pointer_button(Display* d, int button, bool press);
// Position of a window's top-left corner on the root window, and its size.
bool geometry(Display* d, Window w, int* x, int* y, int* width, int* height);

// Polls cond up to timeout_s seconds, calling pump in between
// (or sleeping when pump is empty). True when cond became true.
bool wait_for(const std::function<bool()>& cond, double timeout_s,
              const std::function<void()>& pump = {});

} // namespace xtools
