// The IDE's main frame: bars, up to three panes, two splitters.
#pragma once
#include <wx/frame.h>
#include <wx/toolbar.h>

#include <string>

class CBufferWindow;
class CStatBar;
class CMiniBuf;
class CCtrlBar;
class CMidCtrl;
class CHorzSpliter;
class CVertSpliter;
class CGlobalHandler;

class FrameClass2 : public wxFrame {
public:
    FrameClass2(wxWindow* parent, const wxString& title, int x, int y, int width, int height,
                long style, const wxString& name);
    ~FrameClass2() override;

    // Client-area margins around the main document area, in pixels.
    int GetTopMargin() const;
    int GetBottomMargin() const;
    int GetLeftMargin() const;
    int GetRightMargin() const { return 0; }

    // Lays everything out for the current client size.
    void Relayout();

    int projectShare = 25;
    int editorShare = 30;
    int traceLayout = 20;
    unsigned char menuEnabled[256];

    wxToolBar* toolbar = nullptr;
    CCtrlBar* ctrlbar = nullptr;
    CMidCtrl* midctrl = nullptr;
    CBufferWindow* current = nullptr;
    CBufferWindow* project = nullptr;
    CBufferWindow* mainpane = nullptr;
    CBufferWindow* simpane = nullptr;
    CStatBar* statbar = nullptr;
    CMiniBuf* minibuf = nullptr;
    CHorzSpliter* hsplit = nullptr;
    CVertSpliter* vsplit = nullptr;

    // Key routers put in front of the frame, tool bar and status bar.
    CGlobalHandler* routers[3] = {};

private:
    void OnSize(wxSizeEvent&);
    void OnClose(wxCloseEvent&);
    void OnActivate(wxActivateEvent&);
    void SaveSettings();
};

// The main frame, or none before it is made and after it is deleted.
FrameClass2* main_frame();

// Makes the main editor pane with its scratch buffer and makes it current.
void create_main_pane(FrameClass2* frame);
// 0 closes the project pane; other values open it when absent and set its share.
void set_project_pane(int share);
// 100 closes the simulation pane; other values open it and set the editor share.
void set_sim_pane(int share);
// Makes the next pane current.
void cycle_pane();
// The main editor pane or the project pane when its content's name equals
// name ignoring case; else none.
CBufferWindow* find_pane_showing(const std::string& name);
// Deletes the main frame without its close handler (ends the program).
void close_main_frame();
// Refreshes the status bar for the current pane.
void update_status_bar();
