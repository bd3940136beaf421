// The IDE's application object: start-up, settings, the Tcl-driven main
// loop and the program-wide drawing resources.
#pragma once
#include <wx/app.h>
#include <wx/colour.h>
#include <wx/font.h>

#include <string>

class FrameClass2;

// A font in the settings' codes: family 70..76, style 90/93/94,
// weight 90 (normal), 91 (light), 92 (bold).
struct FontSpec {
    std::string face;
    int points = 12, family = 75, style = 90, weight = 90, underline = 0;
    bool operator==(const FontSpec&) const = default;
};

// Parses a "font" setting; false when the text holds no five numbers.
bool parse_font_setting(const std::string& text, FontSpec* out);
// The setting's text for a font.
std::string font_setting_text(const FontSpec& f);
// A wx font for the codes.
wxFont font_from_spec(const FontSpec& f);
// A new font from a setting (the default text font when it cannot be read).
wxFont* font_from_setting(const std::string& text);

// Replaces the colour value "#c0c0c0" (either case) of an XPM image's colour
// lines by the panel grey, respectively white; lines are changed in place
// (replaced lines are allocated and never freed, like the image data).
void xpm_set_panel_grey(const char** image);
void xpm_set_background(const char** image);

// Program-wide state.
struct IdeGlobals {
    std::string default_directory;
    int source_display = 1;
    int keymap = 0;  // 0 Emacs, 1 Brief
    FontSpec text_font_spec;
    wxFont text_font;
    wxColour panel_grey{192, 192, 192}, white{255, 255, 255}, dark_grey{121, 121, 121};
    wxColour text_fg, text_bg, error_fg, error_bg, exec_fg, exec_bg;
    wxColour token_colours[7];
    bool whole_line_errors = true;
    int char_width = 0, char_height = 0, row_height = 0;
};
IdeGlobals& ide();

// Selects the Emacs (0) or Brief (1) key map.
void select_keymap(int which);

// The settings file and its section.
const char* const kSettingsSection = "brelvane";
std::string settings_path();

class AppClass : public wxApp {
public:
    bool OnInit() override;
    int MainLoop() override;
    void ExitMainLoop() override { run_flag = 0; }

    FrameClass2* frame = nullptr;
    int run_flag = 0;
    bool init_failed = false;
    // Deletes windows queued for deletion.
    void DeleteQueued() { DeletePendingObjects(); }
};

AppClass* the_app();

// Tcl file-handler routine of the X connection: handles every pending
// toolkit event and deletes windows queued for deletion.
void drain_x_events(void* application, int mask);

// Opens the arguments as buffers; 0 after "Invalid option.".
int open_command_line(int count, char** arguments);

// The program's entry: checks the display, runs the application, writes
// the resource files. Returns the exit status.
int brelvane_main(int argc, char** argv);
