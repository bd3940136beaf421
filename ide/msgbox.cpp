/*
 * Shows modal dialogs: message boxes and the list and text dialogs built here. Outcomes do not
 * come from the modal return code: buttons and keys set the file-wide accepted flag and end the
 * dialog, and Accepted combines that flag with the dialog's own cancelled flag, which closing
 * through the window manager sets. Callers reset accepted to 0 before ShowAndWait and read the
 * controls before destroying the dialog. Every modal loop runs with a TclServiceBlock held.
 */
#include "msgbox.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app.h"
#include "frame.h"
#include "tclnotify.h"
#include "testlog.h"

namespace {

// The dialog currently shown and the accepted flag of the button operations.
wxModalDialog* current_dialog = nullptr;
int accepted = 0;

// Always ends with wxID_CANCEL; which button was pressed is carried by accepted.
void hide_dialog(wxDialog* d) {
    if (d->IsModal()) d->EndModal(wxID_CANCEL);
    else d->Hide();
}

// The library's generic message box (GTK's own leaves the default caption
// "Message" out); Escape and the window manager's close answer Cancel.
class MessageBox : public wxGenericMessageDialog {
public:
    MessageBox(wxWindow* parent, const std::string& text, const char* caption, long style)
        : wxGenericMessageDialog(parent, wxString::FromUTF8(text.c_str()), caption, style) {
        // Closing and Escape answer Cancel, so ask_confirm reads them as No; other keys go on to
        // normal handling.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(wxID_CANCEL); });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& ev) {
            if (ev.GetKeyCode() == WXK_ESCAPE) EndModal(wxID_CANCEL);
            else ev.Skip();
        });
    }
};

int message_box(const std::string& text, const char* caption, long style, wxWindow* parent) {
    // Logged before showing, as caption then text, for example "Confirm: Save?".
    testlog("box", std::string(caption) + ": " + text);
    TclServiceBlock hold;
    MessageBox box(parent, text, caption, style);
    // Returns the button's identifier, wxID_CANCEL for Escape or close.
    return box.ShowModal();
}

void fatal_box(const std::string& text, const char* caption) {
    message_box(text, caption, wxOK, main_frame());
    // main_frame is asked again after the box, since the frame may be gone by then; closing it
    // writes no settings.
    if (main_frame()) close_main_frame();
}

} // namespace

wxModalDialog::wxModalDialog(wxWindow* parent, const wxString& title, int x, int y, int width,
                             int height, long style)
    : wxDialog(parent, wxID_ANY, title, wxPoint(x, y), wxSize(width, height), style,
               "dialogBox") {
    SetFont(ide().text_font);
    // Only -1, -1 centres the dialog, so ask_text's dialog at 300, 300 is not centred.
    if (x == -1 && y == -1) Centre(wxBOTH);
    Bind(wxEVT_CLOSE_WINDOW, &wxModalDialog::OnClose, this);
}

void wxModalDialog::OnClose(wxCloseEvent&) {
    // cancelled makes Accepted false even if accepted was set before.
    cancelled = 1;
    hide_dialog(this);
}

void wxModalDialog::ShowAndWait() {
    // current_dialog is set only while the modal loop runs, so dialog_close_ok and
    // dialog_close_cancel close nothing at other times but still set the flag.
    current_dialog = this;
    TclServiceBlock hold;
    ShowModal();
    current_dialog = nullptr;
}

bool wxModalDialog::Accepted() const { return accepted && !cancelled; }

void dialog_close_ok() {
    accepted = 1;
    if (current_dialog) hide_dialog(current_dialog);
}

void dialog_close_cancel() {
    accepted = 0;
    if (current_dialog) hide_dialog(current_dialog);
}

void show_message(const std::string& text) { message_box(text, "Message", wxOK | wxCENTRE, nullptr); }

void show_sim_message(const std::string& text) { show_message(text); }

bool ask_confirm(const std::string& text) {
    // Only Yes counts as confirmation.
    return message_box(text, "Confirm", wxYES_NO, main_frame()) == wxID_YES;
}

void error_and_quit(const std::string& text) { fatal_box(text, "Error"); }

void tm_internal_error() { fatal_box("Internal error: kvt.", "Report"); }

void parser_fatal_error() { fatal_box("Fatal error in incremental parser.", "Report"); }

int choose_from_list(const std::string& message, const std::string& title,
                     const std::vector<std::string>& items) {
    // A new dialog is built on each call, at least 500 x 350 and centred, and destroyed before
    // returning.
    auto* d = new wxModalDialog(main_frame(), wxString::FromUTF8(title.c_str()), -1, -1, 500, 350);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* msg = new wxStaticText(d, wxID_ANY, wxString::FromUTF8(message.c_str()),
                                 wxDefaultPosition, wxDefaultSize, 0, "message");
    wxArrayString choices;
    for (const std::string& s : items) choices.Add(wxString::FromUTF8(s.c_str()));
    auto* list = new wxListBox(d, wxID_ANY, wxDefaultPosition, wxSize(480, 250), choices,
                               wxLB_SINGLE, wxDefaultValidator, "listBox");
    if (!items.empty()) list->SetSelection(0);
    auto* cancel = new wxButton(d, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    auto choose = [d](wxCommandEvent&) {
        accepted = 1;
        hide_dialog(d);
    };
    // A selection change also accepts, so one click on an item closes the dialog with that item.
    list->Bind(wxEVT_LISTBOX, choose);
    list->Bind(wxEVT_LISTBOX_DCLICK, choose);
    cancel->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { dialog_close_cancel(); });
    sizer->Add(msg, 0, wxALL, 5);
    sizer->Add(list, 1, wxLEFT | wxRIGHT, 5);
    sizer->Add(cancel, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    d->SetSizer(sizer);
    wxSize size = d->GetBestSize();
    // The dialog is never smaller than 500 x 350.
    size.IncTo(wxSize(500, 350));
    d->SetSize(size);
    d->Centre(wxBOTH);
    accepted = 0;
    list->SetFocus();
    d->ShowAndWait();
    // The selection is read before Destroy; no selection (wxNOT_FOUND) and a cancelled dialog both
    // give -1.
    int result = d->Accepted() ? list->GetSelection() : -1;
    if (result == wxNOT_FOUND) result = -1;
    d->Destroy();
    return result;
}

std::optional<std::string> ask_text(const std::string& title, const std::string& prompt,
                                    const std::string& default_text) {
    auto* d = new wxModalDialog(main_frame(), wxString::FromUTF8(title.c_str()), 300, 300, 320, 120);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* msg = new wxStaticText(d, wxID_ANY, wxString::FromUTF8(prompt.c_str()),
                                 wxDefaultPosition, wxDefaultSize, 0, "message");
    auto* text = new wxTextCtrl(d, wxID_ANY, wxString::FromUTF8(default_text.c_str()),
                                wxDefaultPosition, wxSize(300, -1), wxTE_PROCESS_ENTER,
                                wxDefaultValidator, "text");
    // The caret starts after the default text, so typing appends to it.
    text->SetInsertionPointEnd();
    // Enter accepts like Ok.
    text->Bind(wxEVT_TEXT_ENTER, [d](wxCommandEvent&) {
        accepted = 1;
        hide_dialog(d);
    });
    auto* ok = new wxButton(d, wxID_OK, "Ok", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    auto* cancel = new wxButton(d, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    ok->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { dialog_close_ok(); });
    cancel->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { dialog_close_cancel(); });
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddSpacer(60);
    buttons->Add(ok, 0, wxRIGHT, 5);
    buttons->Add(cancel, 0);
    sizer->Add(msg, 0, wxALL, 5);
    sizer->Add(text, 0, wxLEFT | wxRIGHT, 5);
    sizer->Add(buttons, 0, wxALL, 5);
    d->SetSizer(sizer);
    wxSize size = d->GetBestSize();
    size.IncTo(wxSize(320, 120));
    d->SetSize(size);
    accepted = 0;
    text->SetFocus();
    d->ShowAndWait();
    std::optional<std::string> result;
    // The text is read before Destroy; a cancelled or window-closed dialog gives no value.
    if (d->Accepted()) result = std::string(text->GetValue().utf8_str());
    d->Destroy();
    return result;
}
