/*
 * Pure arithmetic: a tool bar, a 42-pixel control bar, the pane area, then status and minibuffer
 * rows one character high each.
 */
#include "layout.h"

#include <algorithm>

namespace {

LayoutRect rect(int x, int y, int w, int h) {
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

} // namespace

// For 800 x 600, a 24-pixel tool bar and 15-pixel characters: T = 25, Y = 67, pane area P = 503; a
// 25% project share puts the main pane at x = 204, width 596.
LayoutResult layout_frame(const LayoutInput& in) {
    LayoutResult r;
    const int W = in.width, H = in.height;
    const int T = in.toolbar_tools > 0 ? in.toolbar_needed + 1 : 26;
    r.toolbar = rect(0, 0, W, T);
    r.ctrlbar = rect(0, T, W, 42);
    const int Y = T + 42;
    const int C = in.char_height;
    const int P = H - Y - 2 * C;
    int X = 0, M = W, E = P;
    if (in.project_pane) {
        const int L = W * in.project_share / 100;
        r.project = rect(0, Y, L - 4, P);
        r.hsplit = rect(L - 4, Y, 8, P);
        X = L + 4;
        M = W - L - 4;
    }
    if (in.sim_pane) {
        const int S = P * in.editor_share / 100;
        r.vsplit = rect(X, Y + S - 4, M, 8);
        int K = 0;
        if (!in.strip_empty) {
            K = 38;
            r.strip = rect(X, Y + S + 4, M, 38);
            r.strip_shown = true;
        }
        r.sim = rect(X, Y + S + 4 + K, M, P - 4 - S - K);
        E = S - 4;
    }
    r.main = rect(X, Y, M, E);
    r.status = rect(0, Y + P, W, C);
    r.minibuf = rect(0, Y + P + C, W, C);
    return r;
}

int clamp_project_share(int share) { return std::clamp(share, 1, 95); }

int clamp_editor_share(int share) { return std::clamp(share, 1, 99); }

// pos 250 between 100 and 400 gives 50; an empty range gives 1 instead of dividing by zero.
int drag_share(int pos, int lower, int upper) {
    if (upper <= lower) return 1;
    int s = int(double(pos - lower) / double(upper - lower) * 100.0);
    return std::max(s, 1);
}
