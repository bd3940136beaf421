// Key maps: the Emacs and Brief bindings from key sequences to editor command
// numbers, the pending prefix text, and the command masks of views.
//
// Key codes are the GUI library's classic codes (below 500): characters 0-255
// (a letter typed with Control arrives in lower case with the Control flag,
// also with Shift; other keys with Shift give the shifted character),
// BackSpace 8, Tab 9, Return 13, Escape 27, Space 32, Delete 127, Shift 306,
// Control 307, Page Up 311, Page Down 312, End 313, Home 314, Left 315,
// Up 316, Right 317, Down 318, Insert 323, keypad minus 338, F1-F12 341-352.
#pragma once

enum {
    KEY_BACK = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_ESCAPE = 27, KEY_SPACE = 32,
    KEY_DELETE = 127, KEY_SHIFT = 306, KEY_CONTROL = 307, KEY_PRIOR = 311,
    KEY_NEXT = 312, KEY_END = 313, KEY_HOME = 314, KEY_LEFT = 315, KEY_UP = 316,
    KEY_RIGHT = 317, KEY_DOWN = 318, KEY_INSERT = 323, KEY_SUBTRACT = 338,
    KEY_F1 = 341, KEY_F12 = 352,
    KEY_CODES = 500,
};

// Command numbers: 0-99 editor commands, 256 + c types the character c.
enum {
    CMD_UNBOUND = 0,
    CMD_PREFIX = 15,
    CMD_TYPE = 256,
};

struct Keymap {
    int code;                 // sub-map: key code * 8 + modifier code of its prefix key
    int planes[5][KEY_CODES]; // plain, Shift, Control, Meta, Control+Shift
    Keymap* first_submap;
    Keymap* next_sibling;
};

// What a view allows: byte 0 typing characters, byte c + 1 command c (0-99).
struct CommandMask {
    unsigned char allow[101];
};

extern const CommandMask cmdmask_all;
extern const CommandMask cmdmask_view_default;
// Adds the motion commands to a mask.
void cmdmask_add_motion(CommandMask* mask);
bool is_motion_command(int command);

void keymaps_init();
// 0 Emacs, 1 Brief, other values keep the active map; ends any pending prefix.
Keymap* keymap_select(int which);
Keymap* keymap_active();
int keymap_lookup(const CommandMask* mask, bool shift, bool control, bool meta, int key);
// The pending prefix text for the minibuffer ("" when none).
const char* keymap_pending_text();
const char* keymap_key_name(int key);

Keymap* keymap_new();
void keymap_add_prefix(bool shift, bool control, bool meta, int key, Keymap* parent, Keymap* child);
// Binds a key of a map to a command.
void keymap_bind(Keymap* map, bool shift, bool control, bool meta, int key, int command);
Keymap* keymap_make_emacs();
Keymap* keymap_make_brief();
