/*
 * Builds the main frame's bars, panes and splitters, places them through layout_frame on every
 * resize, and writes the settings when the user closes the frame. The free functions reach the
 * frame through main_frame(), which follows the application object, so they do nothing before the
 * frame is set there or after the destructor clears it. Relayout places nothing until
 * create_main_pane has made the main pane. The recent-files history is file-wide state, made by
 * the constructor and deleted by the destructor.
 */
#include "frame.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filehistory.h>
#include <wx/icon.h>
#include <wx/statusbr.h>

#include <strings.h>
#include <unistd.h>

#include "app.h"
#include "keyroute.h"
#include "layout.h"
#include "panes.h"
#include "xres.h"

namespace {

// Recent files of the File menu, newest first.
wxFileHistory* file_history = nullptr;

// Reading from the highest number down makes the lowest-numbered entry the newest, matching
// SaveSettings, which writes the newest file as file1; missing or empty entries are skipped.
void load_file_history(XResFile& db) {
    // Entries 5 down to 0, each found one added as the newest.
    for (int i = 5; i >= 0; --i) {
        std::string v;
        if (db.get(kSettingsSection, "file" + std::to_string(i), &v) && !v.empty())
            file_history->AddFileToHistory(wxString::FromUTF8(v.c_str()));
    }
}

// The frame icon: 60 x 50, a raised panel with the program's initial.
wxIcon make_frame_icon() {
    wxBitmap bmp(60, 50);
    {
        // The DC is kept in its own block so it lets go of the bitmap before the bitmap is copied
        // into the icon below.
        wxMemoryDC dc(bmp);
        const IdeGlobals& g = ide();
        dc.SetBackground(wxBrush(g.panel_grey));
        dc.Clear();
        dc.SetPen(wxPen(g.white));
        dc.DrawLine(0, 0, 59, 0);
        dc.DrawLine(0, 0, 0, 49);
        dc.SetPen(wxPen(g.dark_grey));
        dc.DrawLine(59, 0, 59, 49);
        dc.DrawLine(0, 49, 59, 49);
        dc.SetFont(wxFont(24, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        dc.SetTextForeground(wxColour(0, 0, 128));
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("B", &w, &h);
        // Centres the letter: for an 18 x 28 extent it is drawn at (21, 11).
        dc.DrawText("B", (60 - w) / 2, (50 - h) / 2);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}

} // namespace

FrameClass2* main_frame() {
    AppClass* app = the_app();
    return app ? app->frame : nullptr;
}

// The bars are made before the font is measured, since the character size is taken on the status
// bar.
FrameClass2::FrameClass2(wxWindow* parent, const wxString& title, int x, int y, int width,
                         int height, long style, const wxString& name)
    : wxFrame(parent, wxID_ANY, title, wxPoint(x, y), wxSize(width, height), style, name) {
    SetBackgroundColour(ide().panel_grey);
    SetIcon(make_frame_icon());
    CreateStatusBar(2);
    ctrlbar = new CCtrlBar(this);
    midctrl = new CMidCtrl(this);
    toolbar = new wxToolBar(this, wxID_ANY, wxPoint(0, 0), wxSize(292, 20),
                            wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER, "ToolBar");
    toolbar->Realize();
    statbar = new CStatBar(this);
    minibuf = new CMiniBuf(this);
    for (unsigned char& f : menuEnabled) f = 1;
    file_history = new wxFileHistory(5, 5050);
    load_file_history(xres_open(settings_path()));
    IdeGlobals& g = ide();
    {
        wxClientDC dc(statbar);
        dc.SetFont(g.text_font);
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("X", &w, &h);
        g.char_width = w;
        g.char_height = h;
        // Rows are 7/5 of the character height, truncated: a 15-pixel character gives 21-pixel
        // rows.
        g.row_height = h * 7 / 5;
    }
    Bind(wxEVT_SIZE, &FrameClass2::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &FrameClass2::OnClose, this);
    Bind(wxEVT_ACTIVATE, &FrameClass2::OnActivate, this);
}

FrameClass2::~FrameClass2() {
    // Routers are popped, not deleted: they live as long as the program.
    if (routers[0]) PopEventHandler(false);
    if (routers[1] && toolbar) toolbar->PopEventHandler(false);
    if (routers[2] && statbar) statbar->PopEventHandler(false);
    if (simpane) simpane->Destroy();
    if (vsplit) static_cast<wxWindow*>(vsplit)->Destroy();
    if (project) project->Destroy();
    if (hsplit) static_cast<wxWindow*>(hsplit)->Destroy();
    simpane = project = nullptr;
    vsplit = nullptr;
    hsplit = nullptr;
    current = nullptr;
    delete file_history;
    file_history = nullptr;
    // Clearing app->frame makes main_frame() return none from here on; run_flag 0 is also what
    // ExitMainLoop sets.
    if (AppClass* app = the_app()) {
        if (app->frame == this) app->frame = nullptr;
        // The program ends with its main frame.
        app->run_flag = 0;
    }
}

int FrameClass2::GetTopMargin() const {
    return toolbar->GetSize().y + 1 + ctrlbar->GetSize().y;
}

int FrameClass2::GetBottomMargin() const {
    int m = statbar->GetSize().y + minibuf->GetSize().y;
    if (simpane) {
        int d = GetClientSize().y - GetTopMargin() - m;
        // With a simulation pane the margin also covers the splitter and the pane below the
        // editor: for a 400-pixel pane area and editorShare 30 it grows by 400 + 4 - 120 = 284.
        m += d + 4 - d * editorShare / 100;
    }
    return m;
}

int FrameClass2::GetLeftMargin() const {
    if (!project) return 0;
    // Matches layout_frame's main-pane x: for an 800-pixel width and share 25 it is 204.
    return GetClientSize().x * projectShare / 100 + 4;
}

// Gathers the sizes layout_frame needs, then applies its rectangles; place skips absent windows,
// so the zero rectangles of closed panes are never applied.
void FrameClass2::Relayout() {
    if (!mainpane) return;
    wxSize c = GetClientSize();
    LayoutInput in;
    in.width = c.x;
    in.height = c.y;
    in.toolbar_tools = int(toolbar->GetToolsCount());
    in.toolbar_needed = toolbar->GetBestSize().y;
    in.char_height = minibuf->CharHeight();
    in.project_pane = project != nullptr;
    in.project_share = projectShare;
    in.sim_pane = simpane != nullptr;
    in.editor_share = editorShare;
    in.strip_empty = midctrl->IsEmpty();
    LayoutResult r = layout_frame(in);
    auto place = [](wxWindow* w, const LayoutRect& p) {
        if (w) w->SetSize(p.x, p.y, p.w, p.h);
    };
    place(toolbar, r.toolbar);
    place(ctrlbar, r.ctrlbar);
    place(project, r.project);
    place(static_cast<wxWindow*>(hsplit), r.hsplit);
    if (simpane) {
        place(static_cast<wxWindow*>(vsplit), r.vsplit);
        if (r.strip_shown) {
            place(midctrl, r.strip);
            midctrl->Show();
            midctrl->Refresh();
        } else {
            midctrl->Hide();
        }
        place(simpane, r.sim);
    } else {
        midctrl->Hide();
    }
    place(mainpane, r.main);
    place(statbar, r.status);
    place(minibuf, r.minibuf);
}

void FrameClass2::OnSize(wxSizeEvent&) { Relayout(); }

void FrameClass2::OnActivate(wxActivateEvent& ev) {
    ev.Skip();
    if (ev.GetActive() && current) current->SetFocus();
}

void FrameClass2::SaveSettings() {
    XResFile& db = xres_open(settings_path());
    const IdeGlobals& g = ide();
    char buf[128];
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    // Geometry is written as width x height + x + y, for example 800x600+10+20.
    snprintf(buf, sizeof buf, "%dx%d+%d+%d", s.x, s.y, p.x, p.y);
    db.set(kSettingsSection, "geometry", buf);
    db.set(kSettingsSection, "projectSize", std::to_string(projectShare));
    // simSize holds the simulation pane's share, the complement of editorShare: 30 is written as
    // 70.
    db.set(kSettingsSection, "simSize", std::to_string(100 - editorShare));
    db.set(kSettingsSection, "traceLayout", std::to_string(traceLayout));
    char cwd[1024];
    if (getcwd(cwd, sizeof cwd)) db.set(kSettingsSection, "defaultDirectory", cwd);
    db.set(kSettingsSection, "keymap", g.keymap ? "Brief" : "Emacs");
    db.set(kSettingsSection, "sourceLevelDebug", std::to_string(g.source_display ? 1 : 0));
    if (file_history) {
        // History index 0, the newest file, is written as file1, the key load_file_history turns
        // back into the newest entry.
        for (size_t i = 0; i < file_history->GetCount(); ++i)
            db.set(kSettingsSection, "file" + std::to_string(i + 1),
                   std::string(file_history->GetHistoryFile(i).utf8_str()));
    }
    db.set(kSettingsSection, "font", font_setting_text(g.text_font_spec));
}

// The close is never vetoed: settings are written and the frame destroyed, which ends the program
// through the destructor.
void FrameClass2::OnClose(wxCloseEvent&) {
    SaveSettings();
    Destroy();
}

void create_main_pane(FrameClass2* frame) {
    frame->mainpane = new CBufferWindow(frame, "MainPane");
    frame->current = frame->mainpane;
    frame->mainpane->SetActive(true);
    update_status_bar();
}

void set_project_pane(int share) {
    FrameClass2* f = main_frame();
    if (!f) return;
    // Before the project pane goes, the main pane becomes current if the project pane was, so
    // current never points at a destroyed window; the pane and its splitter are always made and
    // destroyed together.
    if (share == 0) {
        if (f->project) {
            if (f->current == f->project) {
                f->current = f->mainpane;
                f->mainpane->SetActive(true);
            }
            f->project->Destroy();
            static_cast<wxWindow*>(f->hsplit)->Destroy();
            f->project = nullptr;
            f->hsplit = nullptr;
        }
    } else {
        if (!f->project) {
            f->project = new CBufferWindow(f, "ProjectPane");
            f->hsplit = new CHorzSpliter(f);
        }
        f->projectShare = share;
    }
    f->Relayout();
    // The control bar is told the share in both cases, including 0 when the pane closes.
    f->ctrlbar->SetProjectSize(share);
}

void set_sim_pane(int share) {
    FrameClass2* f = main_frame();
    if (!f) return;
    // The share is the editor's, so 100 leaves no room for the simulation pane and closes it.
    if (share == 100) {
        if (f->simpane) {
            if (f->current == f->simpane) {
                f->current = f->mainpane;
                f->mainpane->SetActive(true);
            }
            f->simpane->Destroy();
            static_cast<wxWindow*>(f->vsplit)->Destroy();
            f->simpane = nullptr;
            f->vsplit = nullptr;
        }
    } else {
        if (!f->simpane) {
            f->simpane = new CBufferWindow(f, "SimPane");
            f->vsplit = new CVertSpliter(f);
        }
        f->editorShare = share;
    }
    f->Relayout();
}

void cycle_pane() {
    FrameClass2* f = main_frame();
    if (!f) return;
    CBufferWindow* next = f->current;
    // Order is main, simulation, project, then back to main, skipping absent panes: with only main
    // and project open it alternates between those two; a current that is none of the three stays.
    if (f->current == f->mainpane) next = f->simpane ? f->simpane : f->project ? f->project : f->mainpane;
    else if (f->current == f->simpane) next = f->project ? f->project : f->mainpane;
    else if (f->current == f->project) next = f->mainpane;
    if (next != f->current) {
        if (f->current) f->current->SetActive(false);
        next->SetActive(true);
        f->current = next;
    }
    update_status_bar();
    if (f->current) f->current->SetFocus();
}

CBufferWindow* find_pane_showing(const std::string& name) {
    FrameClass2* f = main_frame();
    if (!f) return nullptr;
    // Only the main and project panes are compared, main first; the simulation pane is never
    // returned.
    if (f->mainpane && strcasecmp(f->mainpane->ContentName().c_str(), name.c_str()) == 0)
        return f->mainpane;
    if (f->project && strcasecmp(f->project->ContentName().c_str(), name.c_str()) == 0)
        return f->project;
    return nullptr;
}

void close_main_frame() {
    // Destroy, not delete: the caller may be a handler of one of its children.
    if (FrameClass2* f = main_frame()) f->Destroy();
}

void update_status_bar() {
    FrameClass2* f = main_frame();
    if (!f || !f->statbar || !f->current) return;
    f->statbar->SetText(" " + f->current->ContentName());
}
