// The windows that the main frame lays out: panes, bars and splitters.
// Panes and bars show placeholder contents until the document framework,
// the status texts and the control-bar item sets fill them.
#pragma once
#include <wx/window.h>

#include <string>

#include "keyroute.h"

// A pane showing one document.
class CBufferWindow : public wxWindow {
public:
    CBufferWindow(wxWindow* parent, const wxString& name);
    // Name of the shown content.
    std::string ContentName() const { return content_; }
    void SetActive(bool active);
    bool IsActive() const { return active_; }
    // A key for the shown document.
    void OnKeyEvent(const KeyStroke& key);
    // Keys received so far (the placeholder document's text).
    const std::string& TypedText() const { return typed_; }

private:
    void OnPaint(wxPaintEvent&);
    void OnChar(wxKeyEvent&);
    void OnMouse(wxMouseEvent&);
    std::string content_ = "*scratch*";
    std::string typed_;
    bool active_ = false;
};

// The status bar below the panes.
class CStatBar : public wxWindow {
public:
    explicit CStatBar(wxWindow* parent);
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
private:
    void OnPaint(wxPaintEvent&);
    std::string text_;
};

// The minibuffer: one line of messages and prompts.
class CMiniBuf : public wxWindow {
public:
    explicit CMiniBuf(wxWindow* parent);
    bool IsPrompting() const { return prompting_; }
    void OnKey(const KeyStroke& key);
    void SetText(const std::string& text);
    int CharHeight() const { return char_height_; }
    int CharWidth() const { return char_width_; }
private:
    void OnPaint(wxPaintEvent&);
    void OnChar(wxKeyEvent&);
    bool prompting_ = false;
    int char_height_ = 0, char_width_ = 0;
    std::string text_;
};

// The control bar under the tool bar, and the simulation pane's strip.
class CCtrlBar : public wxWindow {
public:
    explicit CCtrlBar(wxWindow* parent);
    void SetProjectSize(int share) { project_size_ = share; }
    int ProjectSize() const { return project_size_; }
private:
    int project_size_ = 0;
};

class CMidCtrl : public wxWindow {
public:
    explicit CMidCtrl(wxWindow* parent);
    bool IsEmpty() const { return true; }
};

// Splitters between the project pane and the main editor pane (horizontal
// drag) and between the main editor pane and the simulation pane (vertical).
class CSpliter : public wxWindow {
public:
    CSpliter(wxWindow* parent, const wxString& name, bool horizontal);
private:
    void OnPaint(wxPaintEvent&);
    void OnMouse(wxMouseEvent&);
    void OnChar(wxKeyEvent&);
    void OnCaptureLost(wxMouseCaptureLostEvent&);
    void DrawOutline(int at);
    void EndDrag(bool apply);
    bool horizontal_;
    bool dragging_ = false;
    float last_offset_ = 0;
    int pos_ = 0, lower_ = 0, upper_ = 0;
    wxWindow* outline_ = nullptr;
};

class CHorzSpliter : public CSpliter {
public:
    explicit CHorzSpliter(wxWindow* parent) : CSpliter(parent, "HorzSpliter", true) {}
};

class CVertSpliter : public CSpliter {
public:
    explicit CVertSpliter(wxWindow* parent) : CSpliter(parent, "VertSpliter", false) {}
};
