// The Emacs and Brief key maps and the key lookup with prefix sequences.
#include "keymap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "txe_int.h"

// Both maps are built once and never rebuilt; active_root is the selected one.
static Keymap* emacs_root = nullptr;
static Keymap* brief_root = nullptr;
static Keymap* active_root = nullptr;
// current_map moves into a sub-map during a prefix sequence and returns to active_root once a
// non-prefix result comes back.
static Keymap* current_map = nullptr;
// The prefix keys typed so far, each piece ending in "-".
static std::string pending_text;
static const char* key_names[KEY_CODES];

// Modifier code of a key: Meta 4, Control+Shift 3, Shift 2, Control 1, none 0.
static int modifier_code(bool shift, bool control, bool meta)
{
    // Meta wins over the other flags, so Meta with Control or Shift shares the Meta plane.
    if (meta)
        return 4;
    if (shift && control)
        return 3;
    if (shift)
        return 2;
    if (control)
        return 1;
    return 0;
}

// Index into Keymap::planes (plain, Shift, Control, Meta, Control+Shift).
static int plane_of(int modifier)
{
    // Maps a modifier code to a plane index: Shift (2) gives plane 1, Control (1) plane 2, Meta
    // (4) plane 3.
    static const int planes[5] = {0, 2, 1, 4, 3};
    return planes[modifier];
}

static const char* modifier_text(int modifier)
{
    // Indexed by modifier code, used for the pending prefix text.
    static const char* const texts[5] = {"", "C-", "S-", "C-S-", "M-"};
    return texts[modifier];
}

static constexpr CommandMask make_mask(bool all)
{
    // With all, every byte is set. Otherwise only the listed commands are allowed, each at index c
    // + 1, and typing (byte 0) stays off.
    CommandMask m{};
    for (unsigned char& a : m.allow)
        a = all ? 1 : 0;
    if (!all)
        for (int c : {15, 16, 18, 24, 25, 35, 37, 38, 39, 40, 41, 43, 44, 45, 54, 55})
            m.allow[c + 1] = 1;
    return m;
}

constexpr CommandMask cmdmask_all = make_mask(true);
constexpr CommandMask cmdmask_view_default = make_mask(false);

bool is_motion_command(int c)
{
    // The motion commands are 1-4, 6-9 and 26-29.
    return (c >= 1 && c <= 4) || (c >= 6 && c <= 9) || (c >= 26 && c <= 29);
}

void cmdmask_add_motion(CommandMask* mask)
{
    // Only the motion bytes are set; typing and other commands are left as they were.
    for (int c = 0; c <= 99; c++)
        if (is_motion_command(c))
            mask->allow[c + 1] = 1;
}

Keymap* keymap_new()
{
    return static_cast<Keymap*>(txe::xalloc(sizeof(Keymap)));
}

void keymap_add_prefix(bool shift, bool control, bool meta, int key, Keymap* parent, Keymap* child)
{
    child->code = key * 8 + modifier_code(shift, control, meta);
    // The child goes to the head of the sibling list. Binding CMD_PREFIX in the parent is done
    // separately, by prefix().
    child->next_sibling = parent->first_submap;
    parent->first_submap = child;
}

void keymap_bind(Keymap* map, bool shift, bool control, bool meta, int key, int command)
{
    // Keys outside 0..KEY_CODES - 1 are ignored.
    if (key >= 0 && key < KEY_CODES)
        map->planes[plane_of(modifier_code(shift, control, meta))][key] = command;
}

// Binding helpers: plain, Shift, Control, Meta, Control+Shift.
static void P(Keymap* m, int key, int c) { keymap_bind(m, false, false, false, key, c); }
static void S(Keymap* m, int key, int c) { keymap_bind(m, true, false, false, key, c); }
static void C(Keymap* m, int key, int c) { keymap_bind(m, false, true, false, key, c); }
static void M(Keymap* m, int key, int c) { keymap_bind(m, false, false, true, key, c); }
static void CS(Keymap* m, int key, int c) { keymap_bind(m, true, true, false, key, c); }

// A prefix key: bound to CMD_PREFIX in the parent, with its sub-map.
static Keymap* prefix(Keymap* parent, bool shift, bool control, bool meta, int key)
{
    Keymap* child = keymap_new();
    keymap_bind(parent, shift, control, meta, key, CMD_PREFIX);
    keymap_add_prefix(shift, control, meta, key, parent, child);
    return child;
}

// Bindings shared by both maps.
static void common_keys(Keymap* m)
{
    // The shared bindings come first, so each map's own calls afterwards can override them. KEY_F1
    // + i is function key F(i + 1), e.g. KEY_F1 + 3 is F4.
    P(m, KEY_RETURN, 13);
    P(m, KEY_LEFT, 3);
    P(m, KEY_RIGHT, 4);
    P(m, KEY_UP, 1);
    P(m, KEY_DOWN, 2);
    P(m, KEY_PRIOR, 8);
    P(m, KEY_NEXT, 9);
    P(m, KEY_HOME, 6);
    P(m, KEY_END, 7);
    P(m, KEY_TAB, 10);
    P(m, KEY_F1 + 1, 41);
    P(m, KEY_F1 + 3, 39);
    P(m, KEY_F1 + 4, 40);
    P(m, KEY_F1 + 6, 37);
    P(m, KEY_F1 + 7, 38);
    C(m, KEY_LEFT, 28);
    C(m, KEY_RIGHT, 29);
    C(m, KEY_UP, 1);
    C(m, KEY_DOWN, 2);
    C(m, KEY_PRIOR, 26);
    C(m, KEY_HOME, 26);
    C(m, KEY_NEXT, 27);
    C(m, KEY_END, 27);
    S(m, KEY_INSERT, 23);
    S(m, KEY_DELETE, 22);
}

Keymap* keymap_make_emacs()
{
    Keymap* m = keymap_new();
    common_keys(m);
    P(m, KEY_BACK, 14);
    P(m, KEY_DELETE, 14);
    // Control letters are bound in lower case, as they arrive with the Control flag.
    C(m, 'b', 3);
    C(m, 'f', 4);
    C(m, 'n', 2);
    C(m, 'p', 1);
    C(m, 'v', 9);
    C(m, 'a', 6);
    C(m, 'e', 7);
    C(m, 'w', 22);
    C(m, 'y', 23);
    C(m, 'g', 24);
    C(m, 'd', 5);
    C(m, 'k', 33);
    C(m, 'l', 36);
    C(m, 's', 48);
    C(m, 'r', 49);
    M(m, 'b', 28);
    M(m, 'f', 29);
    M(m, 'd', 31);
    M(m, 'v', 8);
    M(m, KEY_DELETE, 30);
    CS(m, '@', 21);
    CS(m, '_', 60);

    // Keys inside the C-x map are bound without the prefix's modifiers: C-x u is P(cx, 'u'), and
    // C-x C-c is C(cx, 'c').
    Keymap* cx = prefix(m, false, true, false, 'x');
    P(cx, 'u', 60);
    P(cx, '`', 53);
    P(cx, '1', 44);
    P(cx, '3', 43);
    P(cx, 'o', 45);
    P(cx, 'b', 35);
    C(cx, 'c', 16);
    C(cx, 's', 17);
    C(cx, 'w', 34);
    C(cx, 'f', 25);

    Keymap* cc = prefix(m, false, true, false, 'c');
    P(cc, 'd', 56);
    P(cc, 'i', 57);
    P(cc, 'c', 58);
    P(cc, 'b', 54);
    P(cc, 'f', 55);
    P(cc, 'p', 59);

    Keymap* cspace = prefix(m, false, true, false, KEY_SPACE);
    C(cspace, KEY_SPACE, 21);

    // The Escape map repeats several Meta bindings, so ESC b gives the same command as M-b;
    // shifted keys are bound to the shifted character, as in S(esc, '%').
    Keymap* esc = prefix(m, false, false, false, KEY_ESCAPE);
    P(esc, 'j', 46);
    P(esc, 'q', 51);
    P(esc, 'v', 8);
    P(esc, 'b', 28);
    P(esc, 'f', 29);
    P(esc, 'd', 31);
    P(esc, KEY_DELETE, 30);
    S(esc, '%', 50);
    S(esc, '<', 26);
    S(esc, '>', 27);
    // A nested prefix: ESC 0 C-k looks up two sub-maps before giving 32.
    Keymap* esc0 = prefix(esc, false, false, false, '0');
    C(esc0, 'k', 32);
    return m;
}

Keymap* keymap_make_brief()
{
    Keymap* m = keymap_new();
    common_keys(m);
    P(m, KEY_BACK, 14);
    P(m, KEY_DELETE, 5);
    P(m, KEY_F1, 46);
    P(m, KEY_ESCAPE, 24);
    C(m, 'c', 47);
    C(m, KEY_INSERT, 47);
    C(m, 'k', 32);
    C(m, 'f', 61);
    C(m, 'n', 62);
    C(m, 'o', 63);
    C(m, 'p', 64);
    C(m, 'v', 23);
    C(m, 'x', 22);
    C(m, 'z', 60);
    C(m, KEY_BACK, 30);
    M(m, 'd', 42);
    M(m, 'j', 46);
    M(m, 'k', 33);
    M(m, 'm', 21);
    M(m, 'n', 18);
    M(m, KEY_F1 + 5, 18);
    M(m, 'q', 51);
    M(m, 's', 48);
    M(m, 't', 50);
    M(m, 'u', 60);
    M(m, 'w', 17);
    M(m, 'x', 16);
    M(m, KEY_BACK, 31);
    M(m, KEY_F1 + 3, 66);
    M(m, KEY_F1 + 4, 49);
    CS(m, 'd', 56);
    CS(m, 'i', 57);
    CS(m, 'c', 58);
    CS(m, 'b', 54);
    CS(m, 'f', 55);
    CS(m, 'p', 59);

    // The keypad minus is a prefix, so the minus key followed by '-' gives 22.
    Keymap* minus = prefix(m, false, false, false, KEY_SUBTRACT);
    P(minus, '-', 22);
    return m;
}

void keymaps_init()
{
    // Repeated calls keep the built maps but reset the active map to Emacs, the key names and the
    // pending text.
    if (!emacs_root) {
        emacs_root = keymap_make_emacs();
        brief_root = keymap_make_brief();
    }
    active_root = current_map = emacs_root;
    // Every code without its own name below is shown as "META".
    for (int i = 0; i < KEY_CODES; i++)
        key_names[i] = "META";
    key_names[KEY_BACK] = "BKSP";
    key_names[KEY_TAB] = "TAB";
    key_names[KEY_RETURN] = "RET";
    key_names[KEY_ESCAPE] = "ESC";
    key_names[KEY_SPACE] = "SPC";
    key_names[KEY_DELETE] = "DEL";
    static const char* const f[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                    "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; i++)
        key_names[KEY_F1 + i] = f[i];
    pending_text.clear();
}

Keymap* keymap_select(int which)
{
    if (!emacs_root)
        keymaps_init();
    // Other values keep the active map, but the sequence still restarts from its root.
    if (which == 0)
        active_root = emacs_root;
    else if (which == 1)
        active_root = brief_root;
    current_map = active_root;
    pending_text.clear();
    return active_root;
}

Keymap* keymap_active()
{
    if (!emacs_root)
        keymaps_init();
    return active_root;
}

const char* keymap_pending_text() { return pending_text.c_str(); }

const char* keymap_key_name(int key)
{
    if (!emacs_root)
        keymaps_init();
    // Codes out of range are shown as "META".
    return key >= 0 && key < KEY_CODES ? key_names[key] : "META";
}

// The space key is shown by its name, the other printable characters as they are.
static bool shown_as_character(int key) { return key > 32 && key < 127; }

int keymap_lookup(const CommandMask* mask, bool shift, bool control, bool meta, int key)
{
    if (!emacs_root)
        keymaps_init();
    int modifier = modifier_code(shift, control, meta);
    // Example: C-x in the Emacs map gives modifier 1 and code 'x' * 8 + 1 = 961, which matches the
    // C-x sub-map's code.
    int code = key * 8 + modifier;
    int command = key >= 0 && key < KEY_CODES ? current_map->planes[plane_of(modifier)][key] : 0;

    // A prefix binding whose sub-map is not found gives 0, which at the root may then become
    // typing.
    if (command == CMD_PREFIX) {
        Keymap* sub = current_map->first_submap;
        while (sub && sub->code != code)
            sub = sub->next_sibling;
        if (sub) {
            current_map = sub;
            char piece[64];
            if (shown_as_character(key))
                snprintf(piece, sizeof piece, " %s%c-", modifier_text(modifier), key);
            else
                snprintf(piece, sizeof piece, " %s%s-", modifier_text(modifier), keymap_key_name(key));
            // A second prefix drops the trailing "-" first: ESC then 0 gives " ESC-", then " ESC
            // 0-".
            if (!pending_text.empty() && pending_text.back() == '-')
                pending_text.pop_back();
            pending_text += piece;
        } else {
            command = 0;
        }
    }
    // An unbound key 0-255 at the root types itself: plain 'a' gives CMD_TYPE + 97 = 353. Inside a
    // sub-map an unbound key gives 0 and ends the sequence.
    if (command == 0 && current_map == active_root && key >= 0 && key <= 255)
        command = CMD_TYPE + key;
    // Any result but a prefix ends the sequence before the mask is checked, so a masked command
    // still ends it.
    if (command != CMD_PREFIX) {
        current_map = active_root;
        pending_text.clear();
    }
    if (mask) {
        // Typing needs byte 0 of the mask and a command c in 0..99 needs byte c + 1; a command not
        // allowed comes back as 0.
        if (command >= CMD_TYPE && command < CMD_TYPE + 256 && !mask->allow[0])
            command = 0;
        else if (command >= 0 && command <= 99 && !mask->allow[command + 1])
            command = 0;
    }
    return command;
}
