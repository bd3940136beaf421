// Placement of the main frame's bars, panes and splitters (GUI-free).
#pragma once

struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutInput {
    int width = 0, height = 0;     // client size
    int toolbar_tools = 0;         // number of tools on the tool bar
    int toolbar_needed = 0;        // height the laid-out tools need
    int char_height = 0;           // minibuffer character height
    bool project_pane = false;
    int project_share = 25;        // percent of the client width
    bool sim_pane = false;
    int editor_share = 30;         // percent of the pane-area height
    bool strip_empty = true;       // simulation control strip shows nothing
};

struct LayoutResult {
    LayoutRect toolbar, ctrlbar, project, hsplit, main, vsplit, strip, sim, status, minibuf;
    bool strip_shown = false;
};

// Computes every window's place. Sizes that would come out negative
// (a frame too small for its bars) are given as 0.
LayoutResult layout_frame(const LayoutInput& in);

// Shares stored in the settings or coming from a drag, kept in the range
// where every pane keeps a positive size.
int clamp_project_share(int share);  // 1..95
int clamp_editor_share(int share);   // 1..99

// Share in percent for a splitter dragged to pos between lower and upper:
// truncated, at least 1.
int drag_share(int pos, int lower, int upper);
