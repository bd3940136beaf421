/*
 * Implements the windows the main frame lays out: a document pane that collects typed keys as
 * placeholder text, a status bar and a minibuffer that each paint one line of text, two plain grey
 * bars, and draggable splitters. Keys reaching the pane, the minibuffer or a splitter are
 * converted by translate_key and handed to route_key, except that the minibuffer keeps them while
 * prompting. A splitter drag shows a thin black outline window on the main frame and clamps the
 * position between bounds fixed when the drag starts. On release it turns the position into a
 * share and applies it. Painting uses the colours and font shared through ide().
 */
#include "panes.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "app.h"
#include "frame.h"
#include "layout.h"
#include "testlog.h"

// ---- CBufferWindow ------------------------------------------------------

CBufferWindow::CBufferWindow(wxWindow* parent, const wxString& name)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(10, 10), wxWANTS_CHARS, name) {
    // The paint handler fills the whole area itself, so wx does not erase the background before
    // each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CBufferWindow::OnPaint, this);
    Bind(wxEVT_CHAR, &CBufferWindow::OnChar, this);
    Bind(wxEVT_LEFT_DOWN, &CBufferWindow::OnMouse, this);
}

// Repaints only on a real change, since the active state only decides the border colour in
// OnPaint.
void CBufferWindow::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    Refresh();
}

void CBufferWindow::OnKeyEvent(const KeyStroke& key) {
    // Control and meta keys are ignored. Codes 32 to 255 except 127 append one byte, Return
    // appends a newline, and Backspace removes the last byte (nothing when the text is empty). Any
    // other code only repaints.
    if (key.control || key.meta) return;
    if (key.code >= 32 && key.code < 256 && key.code != 127) typed_ += char(key.code);
    else if (key.code == KC_RETURN) typed_ += '\n';
    else if (key.code == KC_BACK && !typed_.empty()) typed_.pop_back();
    Refresh();
}

void CBufferWindow::OnChar(wxKeyEvent& ev) {
    KeyStroke k;
    // Keys that translate_key cannot map are skipped so that wx may handle them further; mapped
    // keys go through route_key rather than straight to OnKeyEvent.
    if (translate_key(ev, &k)) route_key(k);
    else ev.Skip();
}

void CBufferWindow::OnMouse(wxMouseEvent& ev) {
    // A click gives this pane the keyboard focus; Skip lets other handlers see the click too.
    SetFocus();
    ev.Skip();
}

void CBufferWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const IdeGlobals& g = ide();
    dc.SetBackground(wxBrush(g.text_bg));
    dc.Clear();
    dc.SetFont(g.text_font);
    dc.SetTextForeground(g.text_fg);
    // Rows step by the shared row height, or by 16 pixels while that is not positive; the first
    // row is drawn 2 pixels down.
    int y = 2, row = g.row_height > 0 ? g.row_height : 16;
    size_t start = 0;
    // Draws one row per newline-separated piece, including an empty last row after a trailing
    // newline. For "ab\n" the loop draws "ab" at y 2 and "" at y 18, then stops because no newline
    // follows. Empty text draws one empty row.
    while (start <= typed_.size()) {
        size_t nl = typed_.find('\n', start);
        std::string line = typed_.substr(start, nl == std::string::npos ? nl : nl - start);
        dc.DrawText(wxString::FromUTF8(line.c_str()), 4, y);
        y += row;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    wxSize sz = GetClientSize();
    // The border is black while active and dark grey otherwise, and it frames the whole client
    // area.
    dc.SetPen(wxPen(active_ ? *wxBLACK : g.dark_grey, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, sz.x, sz.y);
}

// ---- CStatBar -------------------------------------------------------------

CStatBar::CStatBar(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 226), wxSize(292, 20), 0, "StatBar") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStatBar::OnPaint, this);
}

void CStatBar::SetText(const std::string& text) {
    // Unchanged text neither logs nor repaints, so the test log gets one status entry per actual
    // change.
    if (text == text_) return;
    text_ = text;
    testlog("status", text);
    Refresh();
}

void CStatBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(47, 79, 79)));  // DarkSlateGray
    dc.Clear();
    dc.SetFont(ide().text_font);
    dc.SetTextForeground(wxColour(245, 222, 179));    // Wheat
    dc.DrawText(wxString::FromUTF8(text_.c_str()), 0, 0);
}

// ---- CMiniBuf -------------------------------------------------------------

CMiniBuf::CMiniBuf(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 246), wxSize(292, 20), wxWANTS_CHARS, "MiniBuf") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The character cell is measured once, from one "X" in the shared font, when the window is
    // created; CharWidth and CharHeight report these fixed values.
    SetFont(ide().text_font);
    wxClientDC dc(this);
    dc.SetFont(ide().text_font);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("X", &w, &h);
    char_width_ = w;
    char_height_ = h;
    Bind(wxEVT_PAINT, &CMiniBuf::OnPaint, this);
    Bind(wxEVT_CHAR, &CMiniBuf::OnChar, this);
}

// Keys given to the minibuffer while it prompts have no effect here.
void CMiniBuf::OnKey(const KeyStroke&) {}

void CMiniBuf::SetText(const std::string& text) {
    text_ = text;
    Refresh();
}

void CMiniBuf::OnChar(wxKeyEvent& ev) {
    KeyStroke k;
    if (!translate_key(ev, &k)) {
        ev.Skip();
        return;
    }
    // While prompting, keys stay with the minibuffer; otherwise they are routed like any other
    // pane's keys.
    if (prompting_) OnKey(k);
    else route_key(k);
}

void CMiniBuf::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(ide().panel_grey));
    dc.Clear();
    dc.SetFont(ide().text_font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString::FromUTF8(text_.c_str()), 0, 0);
}

// ---- Control bar and strip ------------------------------------------------

CCtrlBar::CCtrlBar(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 400), 0, "CtrlBar") {
    SetBackgroundColour(ide().panel_grey);
}

CMidCtrl::CMidCtrl(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 400), 0, "MidCtrl") {
    SetBackgroundColour(ide().panel_grey);
    // The strip starts hidden.
    Hide();
}

// ---- Splitters ------------------------------------------------------------

CSpliter::CSpliter(wxWindow* parent, const wxString& name, bool horizontal)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(8, 8), wxWANTS_CHARS, name),
      horizontal_(horizontal) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The cursor shows the direction of the drag: left-right for the horizontal splitter, which
    // moves sideways, and up-down for the other.
    SetCursor(wxCursor(horizontal ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
    Bind(wxEVT_PAINT, &CSpliter::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSpliter::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CSpliter::OnMouse, this);
    Bind(wxEVT_MOTION, &CSpliter::OnMouse, this);
    Bind(wxEVT_CHAR, &CSpliter::OnChar, this);
    // Losing the mouse capture ends a drag without applying it.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSpliter::OnCaptureLost, this);
}

void CSpliter::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const IdeGlobals& g = ide();
    dc.SetBackground(wxBrush(g.panel_grey));
    dc.Clear();
    wxSize s = GetClientSize();
    // Raised edges: white at top/left, grey and black at bottom/right.
    if (horizontal_) {
        dc.SetPen(wxPen(g.white));
        dc.DrawLine(1, 0, 1, s.y);
        dc.SetPen(wxPen(g.dark_grey));
        dc.DrawLine(s.x - 2, 0, s.x - 2, s.y);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(s.x - 1, 0, s.x - 1, s.y);
    } else {
        dc.SetPen(wxPen(g.white));
        dc.DrawLine(0, 1, s.x, 1);
        dc.SetPen(wxPen(g.dark_grey));
        dc.DrawLine(0, s.y - 2, s.x, s.y - 2);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(0, s.y - 1, s.x, s.y - 1);
    }
}

void CSpliter::OnChar(wxKeyEvent& ev) {
    KeyStroke k;
    if (translate_key(ev, &k)) route_key(k);
    else ev.Skip();
}

// Places a 2-pixel outline centred on the coordinate at. The horizontal splitter gets a column
// from the top margin to the bottom margin; the other gets a row from the left margin to the right
// edge. A length below 1 becomes 1.
void CSpliter::DrawOutline(int at) {
    FrameClass2* f = main_frame();
    if (!f) return;
    // The outline is a thin black window over the pane area; GTK 3 has no
    // inverting drawing on screen.
    if (!outline_) {
        // Created on the main frame at the first drawing of a drag and reused while the drag
        // lasts; EndDrag destroys it.
        outline_ = new wxWindow(f, wxID_ANY, wxPoint(0, 0), wxSize(2, 2));
        outline_->SetBackgroundColour(*wxBLACK);
    }
    wxSize c = f->GetClientSize();
    int top = f->GetTopMargin();
    int bottom = c.y - f->GetBottomMargin();
    if (horizontal_) outline_->SetSize(at - 1, top, 2, std::max(bottom - top, 1));
    else outline_->SetSize(f->GetLeftMargin(), at - 1, std::max(c.x - f->GetLeftMargin(), 1), 2);
    outline_->Show();
    // Raise keeps the outline above the panes it crosses.
    outline_->Raise();
}

void CSpliter::EndDrag(bool apply) {
    // The outline is removed even when no drag began, so a click without motion leaves nothing
    // behind.
    if (outline_) {
        outline_->Destroy();
        outline_ = nullptr;
    }
    if (!dragging_) return;
    dragging_ = false;
    if (!apply) return;
    // The final position is the start position plus the last clamped offset, and drag_share turns
    // it into a share between lower_ and upper_. The project share also passes through
    // clamp_project_share, and the simulation share is capped at 100.
    int share = drag_share(pos_ + int(last_offset_), lower_, upper_);
    if (horizontal_) set_project_pane(clamp_project_share(share));
    else set_sim_pane(share >= 100 ? 100 : share);
}

void CSpliter::OnCaptureLost(wxMouseCaptureLostEvent&) { EndDrag(false); }

void CSpliter::OnMouse(wxMouseEvent& ev) {
    FrameClass2* f = main_frame();
    if (!f) return;
    wxPoint here = GetPosition();
    int pos = horizontal_ ? here.x : here.y;
    // Bounds are recomputed on every event until a drag begins, then stay fixed for the rest of
    // the drag.
    if (!dragging_) {
        wxSize c = f->GetClientSize();
        if (horizontal_) {
            // Horizontal splitter: from 8 pixels to the client width, or to 0 when the client area
            // has no height.
            lower_ = 8;
            upper_ = c.y > 0 ? c.x : 0;
        } else {
            lower_ = f->GetTopMargin();
            // The pane area ends above the status bar and minibuffer.
            int bars = 0;
            if (f->statbar) bars += f->statbar->GetSize().y;
            if (f->minibuf) bars += f->minibuf->GetSize().y;
            upper_ = c.y - bars;
        }
    }
    // The event coordinate is relative to the splitter, so pos + off is the pointer's place in the
    // frame along the drag axis. Example: pos 200, lower 8, pointer at -250 gives off -192, which
    // puts the pointer at 8.
    int off = horizontal_ ? ev.GetX() : ev.GetY();
    if (pos + off < lower_) off = lower_ - pos;
    if (pos + off > upper_) off = upper_ - pos;
    bool is_drag = ev.Dragging();
    bool is_button = ev.LeftDown() || ev.LeftUp();
    if (is_drag) {
        // pos_ is taken at the first motion with the button held, and later motions are measured
        // from it.
        if (!dragging_) {
            pos_ = pos;
            dragging_ = true;
        }
        last_offset_ = float(off);
        DrawOutline(pos_ + off);
    } else if (is_button) {
        // Any press or release on a splitter deactivates the current pane.
        if (f->current && f->current->IsActive()) f->current->SetActive(false);
        if (ev.LeftDown()) {
            // Capturing on press keeps motion and release coming to the splitter when the pointer
            // leaves it.
            if (!HasCapture()) CaptureMouse();
        } else {
            if (HasCapture()) ReleaseMouse();
            // A release applies the drag; when no motion happened, EndDrag only removes any
            // outline.
            EndDrag(true);
        }
    }
}
