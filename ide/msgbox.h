// Message boxes, questions and the modal dialog used by every dialog box.
#pragma once
#include <wx/dialog.h>

#include <optional>
#include <string>
#include <vector>

// A modal dialog box that remembers a close through the window manager.
class wxModalDialog : public wxDialog {
public:
    // x and y both -1 centre the box.
    wxModalDialog(wxWindow* parent, const wxString& title, int x, int y, int width, int height,
                  long style = kStyle);
    // The window manager's close: sets the cancelled flag and hides the box.
    void OnClose(wxCloseEvent&);
    // Shows the box modally with Tcl held; returns when it is hidden.
    void ShowAndWait();
    // True when the accepted flag is set and the box was not cancelled.
    bool Accepted() const;

    int cancelled = 0;
    // Title bar, window menu, border; no resize, minimise or maximise.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxBORDER_DEFAULT;
};

// Button operations: set the accepted flag (1, respectively 0) and hide the
// current dialog.
void dialog_close_ok();
void dialog_close_cancel();

void show_message(const std::string& text);
void show_sim_message(const std::string& text);
bool ask_confirm(const std::string& text);
// The fatal boxes: show the box, then delete the main frame (when it exists),
// which ends the program without storing the settings.
void error_and_quit(const std::string& text);
void tm_internal_error();
void parser_fatal_error();

// Index of the chosen item, or -1.
int choose_from_list(const std::string& message, const std::string& title,
                     const std::vector<std::string>& items);
// The answer, or none when cancelled.
std::optional<std::string> ask_text(const std::string& title, const std::string& prompt,
                                    const std::string& default_text);
