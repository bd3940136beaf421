// GUI-free parts of the IDE shell: settings files, pane layout, font
// settings, key translation, XPM colour replacement.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/defs.h>

#include "app.h"
#include "bvtest.h"
#include "keyroute.h"
#include "layout.h"
#include "xres.h"

// Lines starting with "!" and lines not of the form section.entry: are ignored. Whitespace after
// the colon and at the line end is dropped, so "\t40" reads as "40" and "700x500+30+40 " loses its
// trailing space. An entry with nothing after the colon is found with an empty value.
TEST(XRes, ReadsEntriesWithFirstLetterCaseRetry) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("r"),
                       "! comment\n"
                       "brelvane.projectSize:\t40\n"
                       "brelvane.Geometry: 700x500+30+40 \n"
                       "brelvane.font: \"fixed\" 14 75 90 92 0\n"
                       "zedo.traceLayout: 33\n"
                       "brelvane.empty:\n"
                       "not a setting\n");
    XResFile db(d.file("r"));
    struct Case {
        const char* section;
        const char* entry;
        bool found;
        const char* value;
    } cases[] = {
        {"brelvane", "projectSize", true, "40"},
        {"brelvane", "ProjectSize", true, "40"},     // flipped first letter
        {"brelvane", "geometry", true, "700x500+30+40"},
        {"brelvane", "font", true, "\"fixed\" 14 75 90 92 0"},
        {"brelvane", "empty", true, ""},
        {"brelvane", "projectsize", false, ""},      // only the first letter is retried
        {"brelvane", "traceLayout", false, ""},      // other section
        {"zedo", "traceLayout", true, "33"},
        {"brelvane", "missing", false, ""},
    };
    // Lookup tries the entry as given, then with the case of its first letter flipped:
    // "ProjectSize" finds "projectSize" and "geometry" finds "Geometry", but "projectsize" finds
    // nothing.
    for (const Case& c : cases) {
        std::string v;
        EXPECT_EQ(db.get(c.section, c.entry, &v), c.found) << c.section << "." << c.entry;
        if (c.found) {
            EXPECT_EQ(v, c.value) << c.entry;
        }
    }
}

// set replaces an existing entry's line in place and appends new entries in the order they were
// set. Comments and other programs' lines stay where they were.
TEST(XRes, WritesWholeFileKeepingOtherLines) {
    bvtest::TempDir d;
    std::string path = d.file(".corvanta");
    bvtest::write_file(path, "! kept\nzedo.geometry: 1x2+3+4\nbrelvane.keymap: Emacs\n");
    // Mode 0600 is set so the test can check that saving keeps the file's permissions.
    chmod(path.c_str(), 0600);
    XResFile db(path);
    db.set("brelvane", "keymap", "Brief");
    db.set("brelvane", "projectSize", "25");
    db.set("brelvane", "odd", "a\\b\nc");
    ASSERT_TRUE(db.save());
    EXPECT_EQ(bvtest::read_file(path),
              "! kept\nzedo.geometry: 1x2+3+4\nbrelvane.keymap: Brief\n"
              "brelvane.projectSize: 25\nbrelvane.odd: a\\\\b\\nc\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string v;
    XResFile again(path);
    ASSERT_TRUE(again.get("brelvane", "odd", &v));
    EXPECT_EQ(v, "a\\b\nc");
}

TEST(XRes, MissingFileIsEmptyAndFailedWriteKeepsOldFile) {
    bvtest::TempDir d;
    // A missing file reads as empty, and save creates it.
    XResFile fresh(d.file("none"));
    std::string v;
    EXPECT_FALSE(fresh.get("brelvane", "font", &v));
    fresh.set("brelvane", "font", "12 75 90 90 0");
    ASSERT_TRUE(fresh.save());
    EXPECT_EQ(bvtest::read_file(d.file("none")), "brelvane.font: 12 75 90 90 0\n");

    // A directory that cannot take the temporary file: the save fails and
    // the old file stays as it was.
    std::string sub = d.file("ro");
    mkdir(sub.c_str(), 0755);
    bvtest::write_file(sub + "/f", "brelvane.keymap: Emacs\n");
    XResFile db(sub + "/f");
    db.set("brelvane", "keymap", "Brief");
    // With the directory not writable, the temporary file cannot be created next to f, so save
    // fails and f is not replaced.
    chmod(sub.c_str(), 0555);
    if (access(sub.c_str(), W_OK) != 0) {  // not when running as root
        EXPECT_FALSE(db.save());
        EXPECT_EQ(bvtest::read_file(sub + "/f"), "brelvane.keymap: Emacs\n");
    }
    // Write access is restored so the directory can be listed and removed.
    chmod(sub.c_str(), 0755);
    // No temporary file is left behind.
    int entries = 0;
    if (DIR* dir = opendir(sub.c_str())) {
        while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.';
        closedir(dir);
    }
    EXPECT_EQ(entries, 1);
}

// The cases show the placement. The tool bar is 21 high (26 with no tools), the control bar is 42,
// and the status line and minibuffer are each char_height 13 at the bottom. The main area takes
// the rest: 400 - 21 - 42 - 13 - 13 = 311, so the status line starts at 63 + 311 = 374 and the
// minibuffer at 387.
TEST(Layout, PlacesBarsPanesAndSplitters) {
    struct Case {
        const char* name;
        LayoutInput in;
        LayoutResult want;
    };
    auto R = [](int x, int y, int w, int h) { return LayoutRect{x, y, w, h}; };
    LayoutInput base;
    base.width = 600;
    base.height = 400;
    base.toolbar_tools = 15;
    base.toolbar_needed = 20;
    base.char_height = 13;

    LayoutInput only = base;
    LayoutResult only_r;
    only_r.toolbar = R(0, 0, 600, 21);
    only_r.ctrlbar = R(0, 21, 600, 42);
    only_r.main = R(0, 63, 600, 311);
    only_r.status = R(0, 374, 600, 13);
    only_r.minibuf = R(0, 387, 600, 13);

    LayoutInput proj = base;
    proj.project_pane = true;
    proj.project_share = 25;
    LayoutResult proj_r = only_r;
    // Project, splitter and main widths, 146 + 8 + 446, add up to the full 600.
    proj_r.project = R(0, 63, 146, 311);
    proj_r.hsplit = R(146, 63, 8, 311);
    proj_r.main = R(154, 63, 446, 311);

    LayoutInput sim = proj;
    sim.sim_pane = true;
    sim.editor_share = 30;
    sim.strip_empty = false;
    LayoutResult sim_r = proj_r;
    sim_r.vsplit = R(154, 152, 446, 8);
    sim_r.strip = R(154, 160, 446, 38);
    sim_r.strip_shown = true;
    sim_r.sim = R(154, 198, 446, 176);
    // Heights of main, vsplit, strip and sim, 89 + 8 + 38 + 176, add up to the main area's 311.
    sim_r.main = R(154, 63, 446, 89);

    LayoutInput sim_nostrip = sim;
    sim_nostrip.strip_empty = true;
    LayoutResult sim_nostrip_r = sim_r;
    sim_nostrip_r.strip = LayoutRect{};
    sim_nostrip_r.strip_shown = false;
    // Without the strip, the simulation pane takes its 38 lines: it starts at 160 and is 176 + 38
    // = 214 high.
    sim_nostrip_r.sim = R(154, 160, 446, 214);

    LayoutInput notools = base;
    notools.toolbar_tools = 0;
    LayoutResult notools_r;
    notools_r.toolbar = R(0, 0, 600, 26);
    notools_r.ctrlbar = R(0, 26, 600, 42);
    // The five extra tool bar pixels come off the main area: 311 - 5 = 306.
    notools_r.main = R(0, 68, 600, 306);
    notools_r.status = R(0, 374, 600, 13);
    notools_r.minibuf = R(0, 387, 600, 13);

    // Shares at the far ends leave no negative sizes.
    LayoutInput full = base;
    full.project_pane = true;
    full.project_share = 100;
    full.sim_pane = true;
    full.editor_share = 0;
    LayoutResult full_r = only_r;
    // 596 + 8 = 604 leaves zero width for the right-hand column.
    full_r.project = R(0, 63, 596, 311);
    full_r.hsplit = R(596, 63, 8, 311);
    full_r.vsplit = R(604, 59, 0, 8);
    full_r.sim = R(604, 67, 0, 307);
    full_r.main = R(604, 63, 0, 0);

    LayoutInput tiny = base;
    tiny.height = 50;
    LayoutResult tiny_r = only_r;
    // 50 is too low for the bars. The status line and minibuffer stay at the bottom (50 - 26 =
    // 24), main gets height 0, and the bars above keep their sizes.
    tiny_r.main = R(0, 63, 600, 0);
    tiny_r.status = R(0, 24, 600, 13);
    tiny_r.minibuf = R(0, 37, 600, 13);

    const Case cases[] = {
        {"main pane only", only, only_r},         {"project pane 25", proj, proj_r},
        {"simulation pane 30", sim, sim_r},       {"empty strip", sim_nostrip, sim_nostrip_r},
        {"tool bar without tools", notools, notools_r}, {"extreme shares", full, full_r},
        {"frame too low", tiny, tiny_r},
    };
    for (const Case& c : cases) {
        LayoutResult r = layout_frame(c.in);
        const LayoutRect* got[] = {&r.toolbar, &r.ctrlbar, &r.project, &r.hsplit, &r.main,
                                   &r.vsplit, &r.strip, &r.sim, &r.status, &r.minibuf};
        const LayoutRect* want[] = {&c.want.toolbar, &c.want.ctrlbar, &c.want.project,
                                    &c.want.hsplit, &c.want.main, &c.want.vsplit,
                                    &c.want.strip, &c.want.sim, &c.want.status,
                                    &c.want.minibuf};
        const char* names[] = {"toolbar", "ctrlbar", "project", "hsplit", "main",
                               "vsplit", "strip", "sim", "status", "minibuf"};
        // All ten rectangles are compared, including those expected to be empty.
        for (int i = 0; i < 10; ++i) {
            const LayoutRect &g = *got[i], &w = *want[i];
            EXPECT_TRUE(g == w) << c.name << " " << names[i] << ": got " << g.x << "," << g.y
                                << " " << g.w << "x" << g.h << " want " << w.x << "," << w.y
                                << " " << w.w << "x" << w.h;
        }
        EXPECT_EQ(r.strip_shown, c.want.strip_shown) << c.name;
    }
}

TEST(Layout, SharesFromDragsAndSettings) {
    struct Case {
        int pos, lower, upper, share;
    } drags[] = {
        {8, 8, 600, 1},      // at the start: 1, not 0
        {304, 8, 600, 50},
        {600, 8, 600, 100},  // lowest position of the vertical splitter
        {100, 100, 100, 1},  // no room
    };
    // drag_share turns a splitter position between lower and upper into a percentage: (304 - 8) *
    // 100 / (600 - 8) = 50. The lower end gives 1, and lower equal to upper also gives 1.
    for (const Case& c : drags) EXPECT_EQ(drag_share(c.pos, c.lower, c.upper), c.share) << c.pos;
    struct Clamp {
        int in, project, editor;
    } clamps[] = {{0, 1, 1}, {1, 1, 1}, {50, 50, 50}, {96, 95, 96}, {100, 95, 99}, {-5, 1, 1}};
    // Project shares are clamped to 1..95 and editor shares to 1..99; 0 and negative values become
    // 1.
    for (const Clamp& c : clamps) {
        EXPECT_EQ(clamp_project_share(c.in), c.project) << c.in;
        EXPECT_EQ(clamp_editor_share(c.in), c.editor) << c.in;
    }
}

// A font setting is an optional quoted face name followed by five numbers. Leading spaces are
// allowed, and an empty quoted name is written back without quotes. Fewer than five numbers, or a
// quote left open, fail to parse.
TEST(FontSetting, ParsesAndWritesBack) {
    struct Case {
        const char* text;
        bool ok;
        FontSpec spec;
        const char* written;
    } cases[] = {
        {"\"fixed\" 14 75 90 92 0", true, {"fixed", 14, 75, 90, 92, 0}, "\"fixed\" 14 75 90 92 0"},
        {"12 75 90 90 0", true, {"", 12, 75, 90, 90, 0}, "12 75 90 90 0"},
        {"  10 74 93 91 1", true, {"", 10, 74, 93, 91, 1}, "10 74 93 91 1"},
        {"\"\" 12 75 90 90 0", true, {"", 12, 75, 90, 90, 0}, "12 75 90 90 0"},
        {"12 75 90", false, {}, ""},
        {"\"unterminated 12 75 90 90 0", false, {}, ""},
        {"big", false, {}, ""},
    };
    for (const Case& c : cases) {
        FontSpec f;
        ASSERT_EQ(parse_font_setting(c.text, &f), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_TRUE(f == c.spec) << c.text;
        EXPECT_EQ(font_setting_text(f), c.written);
    }
}

// Ctrl+letter arrives from GTK as a control code, 1 for A up to 26, and comes out as the
// lower-case letter with control set: 24 gives 'x'. Shift does not change that. Navigation,
// function and numpad keys map to fixed codes, and the numpad arrows share the plain arrows'
// codes. Return, Tab, Backspace, Delete and Escape give their ASCII codes.
TEST(Keys, TranslatesToKeyMapCodes) {
    struct Case {
        int wx;
        bool shift, control, alt;
        int code;
        bool control_out;
    } cases[] = {
        {'a', false, false, false, 'a', false},
        {'A', true, false, false, 'A', false},
        {1, false, true, false, 'a', true},       // GTK's Ctrl+A
        {1, true, true, false, 'a', true},        // Ctrl+Shift+A: still the lower-case letter
        {24, false, true, false, 'x', true},      // Ctrl+X
        {WXK_SHIFT, true, false, false, 306, false},
        {WXK_CONTROL, false, true, false, 307, true},
        {WXK_PAGEUP, false, false, false, 311, false},
        {WXK_PAGEDOWN, false, false, false, 312, false},
        {WXK_END, false, false, false, 313, false},
        {WXK_HOME, false, false, false, 314, false},
        {WXK_LEFT, false, false, false, 315, false},
        {WXK_UP, false, false, false, 316, false},
        {WXK_RIGHT, false, false, false, 317, false},
        {WXK_DOWN, false, false, false, 318, false},
        {WXK_INSERT, false, false, false, 323, false},
        {WXK_NUMPAD_SUBTRACT, false, false, false, 338, false},
        {WXK_F1, false, false, false, 341, false},
        {WXK_F12, false, false, false, 352, false},
        {WXK_NUMPAD_LEFT, false, false, false, 315, false},
        {WXK_RETURN, false, false, false, 13, false},
        {WXK_TAB, false, false, false, 9, false},
        {WXK_BACK, false, false, false, 8, false},
        {WXK_DELETE, false, false, false, 127, false},
        {WXK_ESCAPE, false, false, false, 27, false},
    };
    for (const Case& c : cases) {
        KeyStroke k;
        ASSERT_TRUE(translate_key(c.wx, c.shift, c.control, c.alt, &k)) << c.wx;
        EXPECT_EQ(k.code, c.code) << c.wx;
        EXPECT_EQ(k.control, c.control_out) << c.wx;
    }
    KeyStroke k;
    // Alt sets meta; WXK_NONE cannot be translated.
    EXPECT_TRUE(translate_key('x', false, false, true, &k));
    EXPECT_TRUE(k.meta);
    EXPECT_FALSE(translate_key(WXK_NONE, false, false, false, &k));
}

// Colour lines for #c0c0c0, in either letter case, are rewritten to white. Other lines keep the
// same pointer, and the pixel row is not touched.
TEST(Xpm, ReplacesGreyColourLines) {
    const char* image[] = {"2 1 3 1", "a c #c0c0c0", "b c #C0C0C0", "c c #c0c0c1", "ab"};
    const char* original_c = image[3];
    xpm_set_background(image);
    EXPECT_STREQ(image[1], "a c #ffffff");
    EXPECT_STREQ(image[2], "b c #ffffff");
    EXPECT_EQ(image[3], original_c);
    EXPECT_STREQ(image[4], "ab");
    const char* image2[] = {"1 1 1 1", "a c #c0c0c0 s none", "a"};
    // xpm_set_panel_grey leaves this colour line's text as it was.
    xpm_set_panel_grey(image2);
    EXPECT_STREQ(image2[1], "a c #c0c0c0 s none");
}
