/*
 * Turns wx key events into the key-map codes of KeyStroke and routes them: a CGlobalHandler pushed
 * in front of a window takes each character event, translates it, and route_key gives it to the
 * prompting minibuffer, else to the current pane. Anything that cannot be translated or has no
 * receiver is skipped on to the window's own handler.
 */
#include "keyroute.h"

#include "frame.h"
#include "panes.h"

namespace {

struct KeyMapEntry {
    int wx;
    int code;
};

// wx codes of special keys and their key-map codes.
const KeyMapEntry kSpecialKeys[] = {
    {WXK_BACK, KC_BACK},         {WXK_TAB, KC_TAB},           {WXK_RETURN, KC_RETURN},
    {WXK_ESCAPE, KC_ESCAPE},     {WXK_SPACE, KC_SPACE},       {WXK_DELETE, KC_DELETE},
    {WXK_CANCEL, KC_CANCEL},     {WXK_CLEAR, KC_CLEAR},       {WXK_SHIFT, KC_SHIFT},
    {WXK_CONTROL, KC_CONTROL},   {WXK_RAW_CONTROL, KC_CONTROL}, {WXK_MENU, KC_MENU},
    {WXK_PAUSE, KC_PAUSE},       {WXK_CAPITAL, KC_CAPITAL},   {WXK_PAGEUP, KC_PRIOR},
    {WXK_PAGEDOWN, KC_NEXT},     {WXK_END, KC_END},           {WXK_HOME, KC_HOME},
    {WXK_LEFT, KC_LEFT},         {WXK_UP, KC_UP},             {WXK_RIGHT, KC_RIGHT},
    {WXK_DOWN, KC_DOWN},         {WXK_SELECT, KC_SELECT},     {WXK_PRINT, KC_PRINT},
    {WXK_EXECUTE, KC_EXECUTE},   {WXK_SNAPSHOT, KC_SNAPSHOT}, {WXK_INSERT, KC_INSERT},
    {WXK_HELP, KC_HELP},         {WXK_MULTIPLY, KC_MULTIPLY}, {WXK_ADD, KC_ADD},
    {WXK_SEPARATOR, KC_SEPARATOR}, {WXK_SUBTRACT, KC_SUBTRACT}, {WXK_DECIMAL, KC_DECIMAL},
    {WXK_DIVIDE, KC_DIVIDE},     {WXK_NUMLOCK, KC_NUMLOCK},   {WXK_SCROLL, KC_SCROLL},
    // Keypad keys act as their main-keyboard twins.
    {WXK_NUMPAD_SPACE, KC_SPACE}, {WXK_NUMPAD_TAB, KC_TAB},   {WXK_NUMPAD_ENTER, KC_RETURN},
    {WXK_NUMPAD_HOME, KC_HOME},  {WXK_NUMPAD_LEFT, KC_LEFT},  {WXK_NUMPAD_UP, KC_UP},
    {WXK_NUMPAD_RIGHT, KC_RIGHT}, {WXK_NUMPAD_DOWN, KC_DOWN}, {WXK_NUMPAD_PAGEUP, KC_PRIOR},
    {WXK_NUMPAD_PAGEDOWN, KC_NEXT}, {WXK_NUMPAD_END, KC_END}, {WXK_NUMPAD_INSERT, KC_INSERT},
    {WXK_NUMPAD_DELETE, KC_DELETE}, {WXK_NUMPAD_MULTIPLY, KC_MULTIPLY},
    {WXK_NUMPAD_ADD, KC_ADD},    {WXK_NUMPAD_SEPARATOR, KC_SEPARATOR},
    {WXK_NUMPAD_SUBTRACT, KC_SUBTRACT}, {WXK_NUMPAD_DECIMAL, KC_DECIMAL},
    {WXK_NUMPAD_DIVIDE, KC_DIVIDE}, {WXK_NUMPAD_EQUAL, '='},
};

} // namespace

// The order of the cases matters: codes 8, 9 and 13 lie inside 1..26 but are excluded so they
// reach the table as Backspace, Tab and Return, and 127 goes through the table rather than the
// character range. On false, out is left untouched.
bool translate_key(int wx_code, bool shift, bool control, bool alt, KeyStroke* out) {
    KeyStroke k;
    k.shift = shift;
    k.control = control;
    k.meta = alt;
    if (wx_code >= 1 && wx_code <= 26 && wx_code != WXK_BACK && wx_code != WXK_TAB &&
        wx_code != WXK_RETURN) {
        // GTK delivers Ctrl+letter as 1..26; the maps take the lower-case
        // letter with Control (and Shift when held).
        k.code = 'a' + wx_code - 1;
        k.control = true;
    } else if (wx_code >= WXK_NUMPAD0 && wx_code <= WXK_NUMPAD9) {
        // Keypad digits become the plain digit characters.
        k.code = '0' + (wx_code - WXK_NUMPAD0);
    } else if (wx_code >= WXK_F1 && wx_code <= WXK_F24) {
        // Function keys are consecutive: F5 gives KC_F1 + 4 = 345, and F24 gives 364, just below
        // KC_NUMLOCK.
        k.code = KC_F1 + (wx_code - WXK_F1);
    } else if (wx_code >= 32 && wx_code < 256 && wx_code != WXK_DELETE) {
        k.code = wx_code;
    } else {
        bool found = false;
        for (const KeyMapEntry& e : kSpecialKeys) {
            if (e.wx == wx_code) {
                k.code = e.code;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    *out = k;
    return true;
}

bool translate_key(const wxKeyEvent& ev, KeyStroke* out) {
    int code = ev.GetKeyCode();
    // For codes from 256 up to WXK_START the Unicode character is used instead, and it is accepted
    // only when below 256.
    if (code >= 256 && code < WXK_START) {
        wxChar u = ev.GetUnicodeKey();
        if (u == WXK_NONE || u >= 256) return false;
        code = int(u);
    }
    // RawControlDown reads the physical Control key rather than the platform's command key.
    return translate_key(code, ev.ShiftDown(), ev.RawControlDown(), ev.AltDown(), out);
}

void CChainHandler::Attach(wxWindow* window) { window->PushEventHandler(this); }

CGlobalHandler::CGlobalHandler() {
    Bind(wxEVT_CHAR, &CGlobalHandler::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CGlobalHandler::OnKeyDown, this);
}

void CGlobalHandler::OnKeyDown(wxKeyEvent& ev) {
    // Let the toolkit make the character event; plain modifier presses
    // produce none and go nowhere.
    ev.Skip();
}

void CGlobalHandler::OnChar(wxKeyEvent& ev) {
    KeyStroke k;
    // Skipping lets the window's own handler see keys that have no code or no receiver.
    if (!translate_key(ev, &k) || !route_key(k)) ev.Skip();
}

bool route_key(const KeyStroke& key) {
    FrameClass2* f = main_frame();
    if (!f) return false;
    // A prompting minibuffer takes every key before the current pane; once a receiver exists the
    // key counts as handled, whatever the receiver does with it.
    if (f->minibuf && f->minibuf->IsPrompting()) {
        f->minibuf->OnKey(key);
        return true;
    }
    if (f->current) {
        f->current->OnKeyEvent(key);
        return true;
    }
    return false;
}

void attach_key_router(wxWindow* window) {
    // Handlers live as long as the program.
    (new CGlobalHandler)->Attach(window);
}

void retake_focus(wxWindow* window) {
    wxWindowID id = window->GetId();
    wxWindow* parent = wxGetTopLevelParent(window);
    if (!parent) return;
    // CallAfter defers the call until pending events are processed; the lookup by identifier and
    // the pointer comparison keep focus from going to another window found under that identifier.
    parent->CallAfter([parent, id, window] {
        // The window may be gone by the time this runs: find it again.
        wxWindow* w = parent->FindWindow(id);
        if (w == window) w->SetFocus();
    });
}
