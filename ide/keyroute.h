// Key codes of the key maps, the translation of wx key events into them,
// and the routing of keys from the frame's bars to the minibuffer or the
// current pane.
#pragma once
#include <wx/event.h>
#include <wx/window.h>

// Key codes kept by the key maps (printable characters are themselves).
enum KeyCode1 {
    KC_BACK = 8, KC_TAB = 9, KC_RETURN = 13, KC_ESCAPE = 27, KC_SPACE = 32, KC_DELETE = 127,
    KC_CANCEL = 303, KC_CLEAR = 305, KC_SHIFT = 306, KC_CONTROL = 307, KC_MENU = 308,
    KC_PAUSE = 309, KC_CAPITAL = 310, KC_PRIOR = 311, KC_NEXT = 312, KC_END = 313,
    KC_HOME = 314, KC_LEFT = 315, KC_UP = 316, KC_RIGHT = 317, KC_DOWN = 318,
    KC_SELECT = 319, KC_PRINT = 320, KC_EXECUTE = 321, KC_SNAPSHOT = 322, KC_INSERT = 323,
    KC_HELP = 324, KC_NUMPAD0 = 325, KC_MULTIPLY = 335, KC_ADD = 336, KC_SEPARATOR = 337,
    KC_SUBTRACT = 338, KC_DECIMAL = 339, KC_DIVIDE = 340, KC_F1 = 341, KC_NUMLOCK = 365,
    KC_SCROLL = 366,
};

struct KeyStroke {
    int code = 0;  // a KeyCode1 value or a character
    bool shift = false, control = false, meta = false;
};

// The one translation of wx key codes and modifiers: Ctrl+letter delivered
// as 1..26 becomes the letter with the Control flag; Meta is Alt.
// Returns false for keys that have no code in the maps.
bool translate_key(int wx_code, bool shift, bool control, bool alt, KeyStroke* out);
bool translate_key(const wxKeyEvent& ev, KeyStroke* out);

// An event handler put in front of a window's handler; every event it does
// not handle goes on to the handler it replaced.
class CChainHandler : public wxEvtHandler {
public:
    // Makes this handler the window's first handler.
    void Attach(wxWindow* window);
};

// Sends key events to the prompting minibuffer, else to the current pane.
class CGlobalHandler : public CChainHandler {
public:
    CGlobalHandler();
    void OnChar(wxKeyEvent& ev);
    void OnKeyDown(wxKeyEvent& ev);
};

// Routes a translated key as CGlobalHandler does; false when nothing took it.
bool route_key(const KeyStroke& key);

// Puts a CGlobalHandler in front of window (for the simulator's windows).
void attach_key_router(wxWindow* window);

// Gives window the keyboard focus once pending events (the toolkit's TAB
// traversal) are done.
void retake_focus(wxWindow* window);
