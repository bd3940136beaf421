/*
 * Starts the IDE. brelvane_main checks that an X display opens, hooks GLib into Tcl's notifier and
 * hands control to wx. OnInit then reads the settings file, sets the shared colours and text font,
 * builds the main frame with its key routers, and applies the stored pane shares, keymap and
 * geometry. MainLoop waits in Tcl's event loop, with the X connection registered as a Tcl file
 * handler so pending GTK events are drained whenever it becomes readable. Font settings round-trip
 * as an optional quoted face followed by five integers.
 */
#include "app.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <tcl.h>
#include <X11/Xlib.h>
#include <wx/evtloop.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "frame.h"
#include "keymap.h"
#include "keyroute.h"
#include "layout.h"
#include "panes.h"
#include "tclnotify.h"
#include "xres.h"

namespace {

const char* const kAppName = "brelvane";

// Reads " %d" from a setting; false (value untouched) when absent or not numeric.
bool read_int(XResFile& db, const char* entry, int* value) {
    std::string v;
    if (!db.get(kSettingsSection, entry, &v)) return false;
    int n;
    if (sscanf(v.c_str(), " %d", &n) != 1) return false;
    *value = n;
    return true;
}

// Only these two codes pick another weight; every other code gives the normal weight.
wxFontWeight weight_of(int code) {
    switch (code) {
    case 91: return wxFONTWEIGHT_LIGHT;
    case 92: return wxFONTWEIGHT_BOLD;
    default: return wxFONTWEIGHT_NORMAL;
    }
}

// Codes outside the default-to-teletype range fall back to the default family.
wxFontFamily family_of(int code) {
    if (code >= wxFONTFAMILY_DEFAULT && code <= wxFONTFAMILY_TELETYPE) return wxFontFamily(code);
    return wxFONTFAMILY_DEFAULT;
}

wxFontStyle style_of(int code) {
    if (code == wxFONTSTYLE_ITALIC || code == wxFONTSTYLE_SLANT) return wxFontStyle(code);
    return wxFONTSTYLE_NORMAL;
}

void xpm_replace_grey(const char** image, const wxColour& c) {
    int w = 0, h = 0, ncolours = 0;
    if (!image || !image[0] || sscanf(image[0], "%d %d %d", &w, &h, &ncolours) != 3) return;
    for (int i = 1; i <= ncolours; ++i) {
        const char* line = image[i];
        if (!line || strlen(line) < 4) continue;
        const char* value = line + 4;
        if (strncmp(value, "#c0c0c0", 7) != 0 && strncmp(value, "#C0C0C0", 7) != 0) continue;
        size_t n = strlen(line) + 1;
        char* copy = static_cast<char*>(malloc(n));
        memcpy(copy, line, n);
        snprintf(copy + 4, 8, "#%02x%02x%02x", c.Red(), c.Green(), c.Blue());
        copy[11] = line[11];
        image[i] = copy;
    }
}

} // namespace

// Created on first call and shared by every caller.
IdeGlobals& ide() {
    static IdeGlobals g;
    return g;
}

AppClass* the_app() { return dynamic_cast<AppClass*>(wxTheApp); }

std::string settings_path() { return xres_home_file(".corvanta"); }

// Any non-zero choice becomes 1 and is stored before keymap_select sees it.
void select_keymap(int which) {
    ide().keymap = which ? 1 : 0;
    keymap_select(ide().keymap);
}

// An optional quoted face, which may hold spaces, is followed by five required integers, as in
// "\"Mono\" 12 0 0 0 0". On failure out is left untouched.
bool parse_font_setting(const std::string& text, FontSpec* out) {
    FontSpec f;
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '"') {
        const char* end = strchr(p + 1, '"');
        if (!end) return false;
        f.face.assign(p + 1, end);
        p = end + 1;
    }
    if (sscanf(p, "%d %d %d %d %d", &f.points, &f.family, &f.style, &f.weight, &f.underline) != 5)
        return false;
    *out = f;
    return true;
}

std::string font_setting_text(const FontSpec& f) {
    char buf[512];
    if (!f.face.empty())
        snprintf(buf, sizeof buf, "\"%s\" %d %d %d %d %d", f.face.c_str(), f.points, f.family,
                 f.style, f.weight, f.underline);
    else
        snprintf(buf, sizeof buf, "%d %d %d %d %d", f.points, f.family, f.style, f.weight,
                 f.underline);
    return buf;
}

// A size that is not positive becomes 12 points; out-of-range codes fall back through the helper
// mappings.
wxFont font_from_spec(const FontSpec& f) {
    int points = f.points > 0 ? f.points : 12;
    return wxFont(points, family_of(f.family), style_of(f.style), weight_of(f.weight),
                  f.underline != 0, wxString::FromUTF8(f.face.c_str()));
}

// The caller owns the returned font; text that does not parse gives a default FontSpec.
wxFont* font_from_setting(const std::string& text) {
    FontSpec f;
    if (!parse_font_setting(text, &f)) f = FontSpec();
    return new wxFont(font_from_spec(f));
}

void xpm_set_panel_grey(const char** image) { xpm_replace_grey(image, ide().panel_grey); }

void xpm_set_background(const char** image) { xpm_replace_grey(image, ide().white); }

bool AppClass::OnInit() {
    frame = nullptr;
    SetAppName(kAppName);
    // Text items keep their insertion point when they get the focus.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
    // Opened first so that the keymap, font, pane and geometry settings below can be read from it.
    XResFile& db = xres_open(settings_path());
    keymaps_init();
    select_keymap(0);

    // Shared drawing resources.
    IdeGlobals& g = ide();
    g.text_fg = *wxBLACK;
    g.text_bg = *wxWHITE;
    g.error_fg = *wxRED;
    g.error_bg = *wxWHITE;
    g.exec_fg = *wxWHITE;
    g.exec_bg = *wxRED;
    const wxColour tokens[7] = {*wxBLUE, wxColour(46, 139, 87), wxColour(238, 130, 238),
                                *wxBLACK, *wxBLACK, *wxBLACK, *wxBLACK};
    for (int i = 0; i < 7; ++i) g.token_colours[i] = tokens[i];
    g.text_font_spec = FontSpec();
    std::string font;
    if (db.get(kSettingsSection, "font", &font)) {
        FontSpec f;
        if (parse_font_setting(font, &f)) g.text_font_spec = f;
    }
    g.text_font = font_from_spec(g.text_font_spec);

    frame = new FrameClass2(nullptr, "Brelvane", 358, 196, 600, 400, wxDEFAULT_FRAME_STYLE,
                            "MainFrame");
    create_main_pane(frame);

    // Three routers, attached to the frame, its toolbar and its status bar.
    frame->routers[0] = new CGlobalHandler;
    frame->routers[0]->Attach(frame);
    frame->routers[1] = new CGlobalHandler;
    frame->routers[1]->Attach(frame->toolbar);
    frame->routers[2] = new CGlobalHandler;
    frame->routers[2]->Attach(frame->statbar);

    // Pane shares; 0 and 100 would close a pane or leave one no room.
    int share = 25;
    // The share stays 25 when the setting is missing or not numeric, then goes through
    // clamp_project_share.
    read_int(db, "projectSize", &share);
    frame->projectShare = clamp_project_share(share);
    int sim = 70;
    // The editor share is the rest of the stored simulation share: simSize 70 gives 30. A missing
    // setting gives 30 without clamping.
    if (read_int(db, "simSize", &sim)) frame->editorShare = clamp_editor_share(100 - sim);
    else frame->editorShare = 30;
    read_int(db, "traceLayout", &frame->traceLayout);

    // On refusal the frame is deleted and init_failed set; returning false stops wx start-up.
    if (!open_command_line(argc - 1, argv ? static_cast<char**>(argv) + 1 : nullptr)) {
        init_failed = true;
        FrameClass2* f = frame;
        frame = nullptr;
        delete f;
        return false;
    }

    int gx = 10, gy = 10, gw = 600, gh = 450;
    std::string geometry;
    if (db.get(kSettingsSection, "geometry", &geometry))
        sscanf(geometry.c_str(), " %dx%d+%d+%d ", &gw, &gh, &gx, &gy);
    if (gw < 1) gw = 600;
    if (gh < 1) gh = 450;
    std::string keymap;
    // Only the exact text "Brief" selects keymap 1.
    if (db.get(kSettingsSection, "keymap", &keymap)) select_keymap(keymap == "Brief" ? 1 : 0);
    int sld = 1;
    if (read_int(db, "sourceLevelDebug", &sld)) g.source_display = sld != 0;

    char cwd[1024];
    // Empty when getcwd fails.
    g.default_directory = getcwd(cwd, sizeof cwd) ? cwd : "";

    frame->SetSize(gx, gy, gw, gh);
    frame->Show(true);
    frame->mainpane->SetFocus();
    return true;
}

int AppClass::MainLoop() {
    // wx needs an active loop object for its idle and pending-event work;
    // the waiting itself is Tcl's.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    run_flag = 1;
    GdkDisplay* gd = gdk_display_get_default();
    Display* dpy = GDK_IS_X11_DISPLAY(gd) ? GDK_DISPLAY_XDISPLAY(gd) : nullptr;
    int fd = dpy ? ConnectionNumber(dpy) : -1;
    // Registered only on an X11 display. The direct call below drains events that were queued
    // before the handler existed.
    if (fd >= 0) Tcl_CreateFileHandler(fd, TCL_READABLE, drain_x_events, this);
    drain_x_events(this, 0);
    while (run_flag) {
        // Flushed before Tcl blocks, so queued requests reach the server first.
        if (dpy) XFlush(dpy);
        gdk_display_flush(gd);
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
    }
    if (fd >= 0) Tcl_DeleteFileHandler(fd);
    return 0;
}

// The non-blocking iteration runs only the events already pending; then the queued deletions are
// carried out.
void drain_x_events(void* application, int) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    static_cast<AppClass*>(application)->DeleteQueued();
}

// Only the first argument is checked; a leading dash rejects the start, and anything else is
// accepted.
int open_command_line(int count, char** arguments) {
    if (count > 0 && arguments[0][0] == '-') {
        printf("Invalid option.\n");
        fflush(stdout);
        return 0;
    }
    // Buffers are opened here once the buffer list exists.
    return 1;
}

int brelvane_main(int argc, char** argv) {
    // Forces the X11 backend before the probe, since MainLoop relies on the X connection.
    setenv("GDK_BACKEND", "x11", 1);
    // The display is opened and closed only to stop early with status 255.
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) {
        fprintf(stderr, "wxWindows could not open display for %s: exiting.\n", kAppName);
        return 255;
    }
    XCloseDisplay(probe);
    install_glib_notifier();
    Tcl_FindExecutable(argv[0]);
    wxApp::SetInstance(new AppClass);
    int rc = wxEntry(argc, argv);
    // Settings are written after wx returns.
    xres_write_all();
    // A refused start-up (wx reports -1) ends with status 0 as well.
    return rc < 0 ? 0 : rc;
}
