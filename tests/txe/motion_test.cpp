// Cursor motion, the region, searching and replacing.
#include <functional>

#include "txe_fixture.h"

namespace {

using MotionTest = TxeTest;
using Op = std::function<void(TextBuffer*)>;

// Stands in for the owning view: each repaint request is appended to calls as a string, in order,
// while ScrollWindow only stores the position it was given.
class FakeView : public TextOwnerView {
public:
    int left = 0, top = 0;
    std::vector<std::string> calls;
    void RedrawLine(int n, LineNode*) override { calls.push_back("line " + std::to_string(n)); }
    void Redraw(bool erase) override { calls.push_back(erase ? "all, erase" : "all"); }
    void ScrollToCursor() override { calls.push_back("scroll"); }
    void UpdateScrollbars() override { calls.push_back("bars"); }
    void ScrollWindow(int l, int t) override { left = l, top = t; }
};

TEST_F(MotionTest, RepaintsFollowTheDisplayFlag)
{
    TextBuffer* b = make({"ab", "cd"});
    FakeView view;
    b->owner_view = &view;
    buf_move_to(b, 1, 2);
    view.calls.clear();
    type(b, "x");  // a new longest line
    // A new longest line asks for the scroll bars before the single line is repainted and the view
    // is scrolled.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"bars", "line 2", "scroll"}));
    view.calls.clear();
    buf_newline(b);
    // A new line needs a full erase-and-redraw rather than one line.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"all, erase", "scroll", "bars"}));
    // Display switching takes no buffer, so it is global; while off, edits must not reach the view
    // at all.
    buf_display_off();
    view.calls.clear();
    type(b, "yy");
    buf_delete_line(b);
    EXPECT_TRUE(view.calls.empty());
    buf_display_on(b);
    // Turning the display back on catches up with one bars, scroll and full erase-redraw sequence.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"bars", "scroll", "all, erase"}));
    // The view is a local, so the buffer is unhooked before the view goes away and before TearDown
    // frees the buffer.
    b->owner_view = nullptr;
}

TEST_F(MotionTest, CharacterAndLineSteps)
{
    // Forty-character lines give room for a goal column of 30 around a five-character line.
    const std::string l40(40, 'x');
    struct Case {
        const char* what;
        Lines lines;
        int column, line;
        Op op;
        int to_column, to_line;
    } cases[] = {
        {"right at the end of the last line stays", {"ab"}, 3, 1, [](TextBuffer* b) { buf_char_right(b, 1); }, 3, 1},
        {"left at the start stays", {"ab"}, 1, 1, [](TextBuffer* b) { buf_char_left(b, 3); }, 1, 1},
        {"right past a line end", {"ab", "cd"}, 3, 1, [](TextBuffer* b) { buf_char_right(b, 1); }, 1, 2},
        {"left past a line start", {"ab", "cd"}, 1, 2, [](TextBuffer* b) { buf_char_left(b, 1); }, 3, 1},
        {"down onto a short line", {l40, "12345", l40}, 30, 1, [](TextBuffer* b) { buf_line_down(b, 1); }, 6, 2},
        {"down through a short line keeps the goal", {l40, "12345", l40}, 30, 1,
         [](TextBuffer* b) { buf_line_down(b, 1); buf_line_down(b, 1); }, 30, 3},
        {"up at line 1 stays", {"ab", "cd"}, 2, 1, [](TextBuffer* b) { buf_line_up(b, 1); }, 2, 1},
        {"down past the end stops", {"ab", "cd"}, 2, 1, [](TextBuffer* b) { buf_line_down(b, 9); }, 2, 2},
        {"move to is clamped", {"ab", "cd"}, 1, 1, [](TextBuffer* b) { buf_move_to(b, 50, 50); }, 3, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer* b = make(c.lines);
        // Each case gets a fresh buffer and starting point so the goal column of a previous case
        // cannot carry over.
        buf_move_to(b, c.column, c.line);
        c.op(b);
        EXPECT_EQ(b->cursor_column, c.to_column);
        EXPECT_EQ(b->cursor_line, c.to_line);
        // Every motion, even one that cannot move, must mark the buffer's last operation as a
        // motion.
        EXPECT_EQ(b->last_operation, OP_MOTION);
        // The cursor offset and current line must still agree with the line list after the move.
        expect_consistent(b);
    }
}

// The distances count characters, with a line break counting as one, so moving left by the back
// distance must land on the expected word start.
TEST_F(MotionTest, WordDistances)
{
    struct Case {
        const char* what;
        Lines lines;
        int column, line;
        int back, forward;
        int back_column, back_line;  // where the word-left motion ends
    } cases[] = {
        {"inside a word", {"foo bar"}, 6, 1, 1, 2, 5, 1},
        {"at a word start", {"foo bar"}, 5, 1, 4, 3, 1, 1},
        {"at the line end", {"foo bar"}, 8, 1, 3, 0, 5, 1},
        {"between words", {"foo   bar"}, 5, 1, 4, 5, 1, 1},
        {"underscore separates", {"ab_cd"}, 6, 1, 2, 0, 4, 1},
        {"over two empty lines", {"foo bar", "", "", "x"}, 1, 4, 6, 1, 5, 1},
        {"forward onto later lines", {"ab  ", "", "cd ef"}, 3, 1, 2, 6, 1, 1},
        {"at the buffer start", {"ab"}, 1, 1, 0, 2, 1, 1},
        {"only separators before", {"  ;", "x"}, 1, 2, 4, 1, 1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer* b = make(c.lines);
        buf_move_to(b, c.column, c.line);
        EXPECT_EQ(buf_word_back_distance(b), c.back);
        EXPECT_EQ(buf_word_forward_distance(b), c.forward);
        buf_char_left(b, c.back);
        EXPECT_EQ(b->cursor_column, c.back_column);
        EXPECT_EQ(b->cursor_line, c.back_line);
    }
}

TEST_F(MotionTest, Pages)
{
    // A hundred lines with a ten-row window; the fake view receives the scroll position.
    TextBuffer* b = make(Lines(100, "line"));
    FakeView view;
    b->owner_view = &view;
    b->window_rows = 10;
    struct Step {
        Op op;
        int line, top;
    } steps[] = {
        {buf_page_down, 11, 11}, {buf_page_down, 21, 21}, {buf_page_up, 21, 12},
        {buf_page_up, 12, 3},    {buf_page_up, 3, 1},     {buf_page_up, 1, 1},
    };
    for (auto& s : steps) {
        s.op(b);
        EXPECT_EQ(b->cursor_line, s.line);
        EXPECT_EQ(b->top_line, s.top);
        // The view must have been scrolled to the same top line the buffer records.
        EXPECT_EQ(view.top, s.top);
    }
    buf_move_to(b, 1, 95);
    b->top_line = 91;
    buf_page_down(b);
    EXPECT_EQ(b->cursor_line, 100);
    EXPECT_EQ(b->top_line, 100);
    b->owner_view = nullptr;
}

// The mark is set first and the cursor moved afterwards; the region is the text between them in
// either order.
TEST_F(MotionTest, Regions)
{
    struct Case {
        const char* what;
        Lines lines;
        int mark_column, mark_line, column, line;
        Op op;
        Lines after;
        int to_column, to_line;
        const char* killed;
    } cases[] = {
        {"kill selected backward", {"abc", "def", "ghi"}, 2, 3, 2, 1, [](TextBuffer* b) { buf_kill_region(b); },
         {"ahi"}, 2, 1, "bc\ndef\ng"},
        {"kill on one line", {"abcdef"}, 2, 1, 5, 1, [](TextBuffer* b) { buf_kill_region(b); }, {"aef"}, 2, 1, "bcd"},
        {"kill of one character skips the kill buffer", {"abc"}, 2, 1, 3, 1,
         [](TextBuffer* b) { buf_kill_region(b); }, {"ac"}, 2, 1, ""},
        {"copy with the cursor before the mark", {"abc def"}, 5, 1, 1, 1,
         [](TextBuffer* b) { buf_copy_region(b); }, {"abc def"}, 5, 1, "abc "},
        {"copy over lines", {"abc", "def"}, 3, 1, 2, 2, [](TextBuffer* b) { buf_copy_region(b); }, {"abc", "def"}, 2, 2,
         "c\nd"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The kill buffer is shared across buffers and accumulates, so each case starts it empty.
        kill_clear();
        TextBuffer* b = make(c.lines);
        buf_move_to(b, c.mark_column, c.mark_line);
        buf_set_mark(b);
        buf_move_to(b, c.column, c.line);
        c.op(b);
        // The pending line edit is committed before lines_of reads the line nodes and before the
        // consistency check, which needs no pending edit.
        buf_commit_line(b);
        EXPECT_EQ(lines_of(b), c.after);
        EXPECT_EQ(b->cursor_column, c.to_column);
        EXPECT_EQ(b->cursor_line, c.to_line);
        EXPECT_EQ(kill_string(), c.killed);
        expect_consistent(b);
    }
}

TEST_F(MotionTest, RegionTextAndMarkAtOffset)
{
    TextBuffer* b = make({"abc", "", "def"});
    char* none = buf_region_text(b);
    EXPECT_EQ(none, nullptr);  // never set
    buf_set_mark_at_offset(b, 4);
    EXPECT_EQ(b->mark_line, 3);
    EXPECT_EQ(b->mark_column, 2);
    buf_move_to(b, 2, 1);
    char* t = buf_region_text(b);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "bc\n\nd");
    free(t);
    EXPECT_EQ(b->cursor_line, 3);  // the cursor went to the end of the region
}

TEST_F(MotionTest, Search)
{
    enum { FWD, BACK };
    struct Case {
        const char* what;
        Lines lines;
        int column, line;
        int dir;
        const char* text;
        bool skip;
        bool found;
        int to_column, to_line;
    } cases[] = {
        {"at the cursor", {"abc abc"}, 1, 1, FWD, "abc", false, true, 1, 1},
        {"at the cursor, skipped", {"abc abc"}, 1, 1, FWD, "abc", true, true, 5, 1},
        {"backward at the cursor", {"abc abc"}, 5, 1, BACK, "abc", false, true, 5, 1},
        {"backward, skipped", {"abc abc"}, 5, 1, BACK, "abc", true, true, 1, 1},
        {"overlapping, last in the line", {"aaa", "x"}, 1, 2, BACK, "aa", false, true, 2, 1},
        {"case-sensitive", {"ABC"}, 1, 1, FWD, "abc", false, false, 1, 1},
        {"never across lines", {"ab", "cd"}, 1, 1, FWD, "bc", false, false, 1, 1},
        {"on a later line", {"x", "y abc"}, 1, 1, FWD, "abc", false, true, 3, 2},
        {"on an earlier line", {"ab ab", "x"}, 1, 2, BACK, "ab", false, true, 4, 1},
        {"nothing after the cursor", {"abc x"}, 3, 1, FWD, "abc", false, false, 3, 1},
        {"empty text", {"abc"}, 2, 1, FWD, "", false, false, 2, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer* b = make(c.lines);
        buf_move_to(b, c.column, c.line);
        bool found = c.dir == FWD ? buf_search_forward(b, c.text, c.skip) : buf_search_backward(b, c.text, c.skip);
        // A failed search, including one for empty text, leaves the cursor where it was.
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(b->cursor_column, c.to_column);
        EXPECT_EQ(b->cursor_line, c.to_line);
    }
}

TEST_F(MotionTest, ReplaceCounts)
{
    struct Case {
        Lines lines;
        const char* text;
        const char* replacement;
        int count;
        Lines after;
    } cases[] = {
        {{"a.b.c.d"}, ".", "::", 3, {"a::b::c::d"}},
        {{"aaa"}, "a", "aa", 3, {"aaaaaa"}},
        {{"foo x", "bar foo", "Foo foo"}, "foo", "baz", 3, {"baz x", "bar baz", "Foo baz"}},
        {{"nothing"}, "xyz", "q", 0, {"nothing"}},
        {{"a-b"}, "-", "1\n2", 1, {"a1", "2b"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextBuffer* b = make(c.lines);
        int count = 0;
        // buf_replace_next returns false once no match is left.
        while (buf_replace_next(b, c.text, c.replacement))
            count++;
        buf_commit_line(b);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(lines_of(b), c.after);
        expect_consistent(b);
    }
}

} // namespace
