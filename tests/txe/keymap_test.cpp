// Key maps: lookup with prefixes, ESC sequences, prefix texts and masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap.h"

namespace {

// Tests key-map lookup: run() resets the maps, selects one before each sequence, feeds every key
// through keymap_lookup with the modifier bits split into three flags, and after each key checks
// both the returned command and keymap_pending_text. Modifiers are bit flags (S=1, C=2, M=4), so
// CS stands for shift with control. In these tables, every key that leaves a prefix pending
// expects 15 with a non-empty prefix text, a key that ends a prefix without a binding expects 0,
// and an unbound character expects CMD_TYPE plus its code. The mask test reuses run() with a
// CommandMask and also checks which command numbers count as motion.
enum { N = 0, S = 1, C = 2, M = 4, CS = 3 };

// One keystroke with the command and prefix text the lookup should report right after it.
struct Key {
    // Any mix of S, C and M; run() tests each bit on its own.
    int mods;
    int code;
    int command;          // expected result
    const char* pending;  // expected prefix text afterwards
};

// A named run of keys fed in order; its name goes into the failure trace.
struct Sequence {
    const char* what;
    std::vector<Key> keys;
};

// The command an unbound character is expected to give, so an unbound 'q' expects CMD_TYPE + 'q'
// whatever its modifiers.
int T(int c) { return CMD_TYPE + c; }

// mask is passed to keymap_lookup as is, so leaving it out tests the lookup with a null mask.
void run(int map, const std::vector<Sequence>& sequences, const CommandMask* mask = nullptr)
{
    // Each call re-initialises the maps, so no state carries over from an earlier test.
    keymaps_init();
    for (auto& s : sequences) {
        SCOPED_TRACE(s.what);
        // Selecting before each sequence drops any prefix an earlier sequence left pending, as the
        // last test shows.
        keymap_select(map);
        for (auto& k : s.keys) {
            SCOPED_TRACE(k.code);
            // The masked bits become the flags, e.g. CS (3) gives shift and control true and meta
            // false.
            int got = keymap_lookup(mask, k.mods & S, k.mods & C, k.mods & M, k.code);
            EXPECT_EQ(got, k.command);
            EXPECT_STREQ(keymap_pending_text(), k.pending);
        }
    }
}

TEST(Keymap, Emacs)
{
    // A digit after ESC keeps the prefix pending and extends its text to " ESC 0-", and the next
    // key completes the lookup.
    run(0, {
               {"C-x u undoes", {{C, 'x', 15, " C-x-"}, {N, 'u', 60, ""}}},
               {"C-x z abandons, then typing resumes", {{C, 'x', 15, " C-x-"}, {N, 'z', 0, ""}, {N, 'a', T('a'), ""}}},
               {"C-x C-f", {{C, 'x', 15, " C-x-"}, {C, 'f', 25, ""}}},
               {"C-c b", {{C, 'c', 15, " C-c-"}, {N, 'b', 54, ""}}},
               {"ESC 0 C-k", {{N, KEY_ESCAPE, 15, " ESC-"}, {N, '0', 15, " ESC 0-"}, {C, 'k', 32, ""}}},
               {"ESC >", {{N, KEY_ESCAPE, 15, " ESC-"}, {S, '>', 27, ""}}},
               {"ESC %", {{N, KEY_ESCAPE, 15, " ESC-"}, {S, '%', 50, ""}}},
               {"ESC DEL", {{N, KEY_ESCAPE, 15, " ESC-"}, {N, KEY_DELETE, 30, ""}}},
               {"C-SPC C-SPC", {{C, KEY_SPACE, 15, " C-SPC-"}, {C, KEY_SPACE, 21, ""}}},
               {"unbound special key in a prefix", {{C, 'x', 15, " C-x-"}, {N, KEY_F1 + 2, 0, ""}}},
               {"plain keys",
                {{N, KEY_RETURN, 13, ""}, {N, KEY_BACK, 14, ""}, {N, KEY_DELETE, 14, ""}, {N, KEY_LEFT, 3, ""},
                 {N, KEY_UP, 1, ""}, {N, KEY_PRIOR, 8, ""}, {N, KEY_HOME, 6, ""}, {N, KEY_TAB, 10, ""},
                 {N, KEY_F1 + 1, 41, ""}, {N, KEY_F1 + 7, 38, ""}}},
               {"control and meta keys",
                {{C, 'k', 33, ""}, {C, 'w', 22, ""}, {C, 'y', 23, ""}, {C, 's', 48, ""}, {C, KEY_LEFT, 28, ""},
                 {C, KEY_END, 27, ""}, {M, 'd', 31, ""}, {M, KEY_DELETE, 30, ""}, {S, KEY_INSERT, 23, ""},
                 {S, KEY_DELETE, 22, ""}, {CS, '@', 21, ""}, {CS, '_', 60, ""}}},
               {"unbound characters type, whatever the modifiers",
                {{C, 'q', T('q'), ""}, {M, 'x', T('x'), ""}, {S, 'A', T('A'), ""}, {N, 0xe9, T(0xe9), ""}}},
               {"unbound special keys do nothing", {{N, KEY_F1 + 2, 0, ""}, {N, KEY_INSERT, 0, ""}}},
               {"codes beyond the planes", {{N, 600, 0, ""}}},
           });
}

TEST(Keymap, Brief)
{
    // In map 1, keypad minus acts as a prefix with the text " META-", while C-k is an ordinary
    // binding.
    run(1, {
               {"keypad minus then minus kills", {{N, KEY_SUBTRACT, 15, " META-"}, {N, '-', 22, ""}}},
               {"keypad minus then x abandons", {{N, KEY_SUBTRACT, 15, " META-"}, {N, 'x', 0, ""}}},
               {"keys",
                {{M, 'd', 42, ""}, {C, 'c', 47, ""}, {C, KEY_INSERT, 47, ""}, {N, KEY_ESCAPE, 24, ""},
                 {N, KEY_DELETE, 5, ""}, {N, KEY_BACK, 14, ""}, {N, KEY_F1, 46, ""}, {C, KEY_BACK, 30, ""},
                 {M, KEY_BACK, 31, ""}, {M, KEY_F1 + 5, 18, ""}, {M, KEY_F1 + 3, 66, ""}, {M, KEY_F1 + 4, 49, ""},
                 {CS, 'd', 56, ""}, {CS, 'p', 59, ""}, {C, 'z', 60, ""}, {C, 'x', 22, ""}, {S, KEY_INSERT, 23, ""}}},
               {"Emacs prefixes are plain keys here", {{C, 'k', 32, ""}, {N, 'a', T('a'), ""}}},
           });
}

TEST(Keymap, Masks)
{
    // The motion mask starts as a copy of the view default and then has the motion commands added,
    // leaving the default unchanged.
    CommandMask motion = cmdmask_view_default;
    cmdmask_add_motion(&motion);
    struct Case {
        const char* what;
        const CommandMask* mask;
        std::vector<Key> keys;
    } cases[] = {
        {"default: no typing", &cmdmask_view_default, {{N, 'a', 0, ""}, {C, 'k', 0, ""}, {N, KEY_LEFT, 0, ""}}},
        {"default: C-x C-f prompts", &cmdmask_view_default, {{C, 'x', 15, " C-x-"}, {C, 'f', 25, ""}}},
        {"motion: arrows move, Delete does nothing", &motion,
         {{N, KEY_LEFT, 3, ""}, {C, KEY_HOME, 26, ""}, {N, KEY_DELETE, 0, ""}, {N, 'a', 0, ""}}},
        {"all", &cmdmask_all, {{N, 'a', T('a'), ""}, {C, 'k', 33, ""}}},
    };
    keymaps_init();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case becomes a one-sequence run() under its own mask.
        run(0, {{c.what, c.keys}}, c.mask);
    }
    for (int cmd = 0; cmd < 100; cmd++) {
        // Motion commands are 1 to 4, 6 to 9 and 26 to 29, so the left arrow (3) and C-Home (26)
        // pass the motion mask while Delete (14) does not.
        bool motion_cmd = (cmd >= 1 && cmd <= 4) || (cmd >= 6 && cmd <= 9) || (cmd >= 26 && cmd <= 29);
        EXPECT_EQ(is_motion_command(cmd), motion_cmd) << cmd;
    }
}

TEST(Keymap, SelectingEndsAPendingPrefix)
{
    keymaps_init();
    // C-x in the default map returns 15 and leaves a prefix pending.
    EXPECT_EQ(keymap_lookup(nullptr, false, true, false, 'x'), 15);
    Keymap* root = keymap_select(7);  // keeps the active map
    // Selecting cleared the prefix text even though the active map stayed the same.
    EXPECT_STREQ(keymap_pending_text(), "");
    EXPECT_EQ(root, keymap_active());
    // With the prefix gone, 'u' is typed rather than completing C-x u (which gives 60).
    EXPECT_EQ(keymap_lookup(nullptr, false, false, false, 'u'), T('u'));
    // Key names are checked through the same module after the prefix tests.
    EXPECT_STREQ(keymap_key_name(KEY_RETURN), "RET");
    EXPECT_STREQ(keymap_key_name(KEY_F1 + 11), "F12");
    EXPECT_STREQ(keymap_key_name(KEY_LEFT), "META");
}

} // namespace
