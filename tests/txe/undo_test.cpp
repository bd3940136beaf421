// The undo ring and the kill buffer.
#include <functional>

#include "txe_fixture.h"

namespace {

using UndoTest = TxeTest;
using Op = std::function<void(TextBuffer*)>;

// Undoes n times and then commits the pending line edit so lines_of and the consistency check see
// the undone text.
void undo_times(TextBuffer* b, int n)
{
    for (int i = 0; i < n; i++)
        buf_undo(b);
    buf_commit_line(b);
}

TEST_F(UndoTest, UndoRestoresText)
{
    struct Case {
        const char* what;
        Lines lines;
        int column, line;
        Op op;
        int undos;
        Lines after;
        int bells;
    } cases[] = {
        {"five typed characters are one record", {"ab"}, 2, 1,
         [](TextBuffer* b) { for (char c : std::string("vwxyz")) type(b, std::string(1, c)); }, 1, {"ab"}, 0},
        {"merging looks only at the position", {"ab", "cd"}, 1, 1,
         [](TextBuffer* b) { type(b, "xy"); buf_move_to(b, 1, 2); buf_move_to(b, 3, 1); type(b, "zzz"); }, 1,
         {"ab", "cd"}, 0},
        {"typing on the next line at the same offset does not merge", {"", "cd"}, 1, 1,
         [](TextBuffer* b) { type(b, "ab"); buf_move_to(b, 1, 2); type(b, "x"); }, 2, {"", "cd"}, 0},
        {"deleting at the same offset on another line does not merge", {"ab", "cd"}, 1, 2,
         [](TextBuffer* b) { buf_delete_forward(b, 1); buf_move_to(b, 3, 1); buf_delete_forward(b, 1); }, 2,
         {"ab", "cd"}, 0},
        {"sixteen edits: fifteen undone, then the bell", {"ab"}, 1, 1,
         [](TextBuffer* b) { for (int i = 0; i < 16; i++) { buf_move_to(b, 1, 1); type(b, "x"); } }, 16,
         {"xab"}, 1},
        {"undo with nothing to undo rings", {"ab"}, 1, 1, [](TextBuffer*) {}, 1, {"ab"}, 1},
        {"each backspace is undone on its own", {"abcde"}, 6, 1,
         [](TextBuffer* b) { for (int i = 0; i < 3; i++) buf_delete_back(b, 1); }, 2, {"abcd"}, 0},
        {"three backspaces, three undos", {"abcde"}, 6, 1,
         [](TextBuffer* b) { for (int i = 0; i < 3; i++) buf_delete_back(b, 1); }, 3, {"abcde"}, 0},
        {"join and kill to the end are one record", {"ab", "cd", "ef"}, 3, 1,
         [](TextBuffer* b) { kill_line(b); kill_line(b); }, 1, {"ab", "cd", "ef"}, 0},
        {"return then undo joins again", {"abcd"}, 3, 1, [](TextBuffer* b) { buf_newline(b); }, 1, {"abcd"}, 0},
        {"backward deletion over a line break", {"ab", "cdefg", "hij"}, 2, 3,
         [](TextBuffer* b) { buf_delete_back(b, 5); }, 1, {"ab", "cdefg", "hij"}, 0},
        {"backward deletion stopped at the first boundary", {"ab", "", "", "cd"}, 1, 4,
         [](TextBuffer* b) { buf_delete_back(b, 4); }, 1, {"ab", "", "", "cd"}, 0},
        {"forward deletion stopped at the first boundary", {"ab", "", "cd"}, 3, 1,
         [](TextBuffer* b) { buf_delete_forward(b, 5); }, 1, {"ab", "", "cd"}, 0},
        {"forward word deletion into the next line", {"ab", "cd ef"}, 3, 1,
         [](TextBuffer* b) { buf_delete_forward(b, 3); }, 1, {"ab", "cd ef"}, 0},
        {"deleting a middle line", {"a", "x", "b"}, 1, 2, [](TextBuffer* b) { buf_delete_line(b); }, 2,
         {"a", "x", "b"}, 0},
        {"deleting the last line", {"a", "bc"}, 1, 2, [](TextBuffer* b) { buf_delete_line(b); }, 2, {"a", "bc"}, 0},
        {"deleting the only line", {"abc"}, 2, 1, [](TextBuffer* b) { buf_delete_line(b); }, 1, {"abc"}, 0},
        {"region over three lines", {"abc", "def", "ghi"}, 2, 1,
         [](TextBuffer* b) { buf_set_mark(b); buf_move_to(b, 2, 3); buf_kill_region(b); }, 1,
         {"abc", "def", "ghi"}, 0},
        {"replace is a deletion and an insertion", {"a foo b"}, 1, 1,
         [](TextBuffer* b) { buf_replace_next(b, "foo", "barbaz"); }, 2, {"a foo b"}, 0},
        {"paste over lines", {"ab"}, 2, 1, [](TextBuffer* b) { buf_insert_text(b, "x\ny\nz"); }, 5, {"ab"}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its own bells.
        bells = 0;
        TextBuffer* b = make(c.lines);
        buf_move_to(b, c.column, c.line);
        c.op(b);
        undo_times(b, c.undos);
        EXPECT_EQ(lines_of(b), c.after);
        EXPECT_EQ(bells, c.bells);
        expect_consistent(b);
    }
}

TEST_F(UndoTest, DeletedLineComesBackInTwoSteps)
{
    TextBuffer* b = make({"a", "x", "b"});
    buf_move_to(b, 1, 2);
    buf_delete_line(b);
    EXPECT_EQ(lines_of(b), (Lines{"a", "b"}));
    // The first undo restores an empty line in place of the deleted line, and the second restores
    // its text.
    undo_times(b, 1);
    EXPECT_EQ(lines_of(b), (Lines{"a", "", "b"}));
    undo_times(b, 1);
    EXPECT_EQ(lines_of(b), (Lines{"a", "x", "b"}));
}

TEST_F(UndoTest, RingHoldsFifteenRecords)
{
    TextBuffer* b = make({""});
    // Each move to column 1 puts the cursor before the previous "x", away from where typing
    // stopped, so every insert is a record of its own.
    for (int i = 0; i < 40; i++) {
        buf_move_to(b, 1, 1);
        type(b, "x");
    }
    int held = 0;
    // undo_pop hands over the newest record until none is left, and each popped record is freed by
    // the caller; only the newest fifteen of the forty remain.
    while (UndoRecord* r = undo_pop(b)) {
        EXPECT_EQ(r->kind, UNDO_INSERT);
        undo_free_record(r);
        held++;
    }
    EXPECT_EQ(held, 15);
}

TEST_F(UndoTest, RecordsCarryPositionAndText)
{
    TextBuffer* b = make({"abc", "defg"});
    buf_move_to(b, 2, 2);
    buf_delete_back(b, 3);  // "c", the line break and "d"
    UndoRecord* r = undo_peek(b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, UNDO_DELETE);
    // The record keeps the deleted text with its line break and counts the break as one character,
    // giving 3.
    EXPECT_STREQ(r->text, "c\nd");
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(r->line, 1);
    EXPECT_EQ(r->column, 3);
    EXPECT_EQ(r->offset, 2);
}

TEST_F(UndoTest, KillBufferAccumulates)
{
    struct Case {
        const char* what;
        Lines lines;
        int column, line;
        Op op;
        const char* killed;
    } cases[] = {
        {"kill line, line break, line", {"one", "two", "three"}, 1, 1,
         [](TextBuffer* b) { kill_line(b); kill_line(b); kill_line(b); }, "one\ntwo"},
        {"backward kills go to the start", {"abcdef"}, 7, 1,
         [](TextBuffer* b) { buf_delete_back(b, 3); buf_delete_back(b, 3); }, "abcdef"},
        {"a motion in between starts afresh", {"one two three"}, 1, 1,
         [](TextBuffer* b) { buf_delete_forward(b, 4); buf_char_right(b, 4); buf_delete_forward(b, 5); }, "three"},
        {"a single-character deletion starts afresh", {"abcdef"}, 1, 1,
         [](TextBuffer* b) { buf_delete_forward(b, 2); buf_delete_forward(b, 1); buf_delete_forward(b, 2); }, "de"},
        {"single characters never enter", {"abc"}, 2, 1,
         [](TextBuffer* b) { buf_delete_forward(b, 1); buf_delete_back(b, 1); }, ""},
        {"copy after a kill adds at the start", {"abc def"}, 1, 1,
         [](TextBuffer* b) { buf_set_mark(b); buf_move_to(b, 5, 1); buf_delete_forward(b, 3); buf_copy_region(b); },
         "abc def"},
        {"undo of a paste", {"ab"}, 2, 1,
         [](TextBuffer* b) { buf_insert_text(b, "0123456789"); buf_undo(b); }, "0123456789"},
        {"recording off", {"abcdef"}, 1, 1,
         [](TextBuffer* b) { kill_set_recording(false); buf_delete_forward(b, 3); kill_set_recording(true); }, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty kill buffer because it is shared state.
        kill_clear();
        TextBuffer* b = make(c.lines);
        buf_move_to(b, c.column, c.line);
        c.op(b);
        EXPECT_EQ(kill_string(), c.killed);
    }
}

TEST_F(UndoTest, KillInAnotherBufferStartsAfresh)
{
    TextBuffer* a = make({"abcdef"}, "a.txt");
    TextBuffer* b = make({"uvwxyz"}, "b.txt");
    buf_delete_forward(a, 3);
    buf_delete_forward(b, 3);
    // A kill in a different buffer replaces the kill text instead of appending to it.
    EXPECT_EQ(kill_string(), "uvw");
}

TEST_F(UndoTest, YankInsertsBlocksWithLineBreaks)
{
    TextBuffer* b = make({"one", "two", "three"});
    // These kills leave the lines "" and "three" and the kill text "one\ntwo", held as one block
    // per line.
    kill_line(b);
    kill_line(b);
    kill_line(b);
    int blocks = 0;
    for (LineNode* k = kill_first_block(); k; k = k->next)
        blocks++;
    EXPECT_EQ(blocks, 2);
    buf_move_to(b, 3, 2);
    buf_yank(b);
    buf_commit_line(b);
    EXPECT_EQ(lines_of(b), (Lines{"", "thone", "tworee"}));
    EXPECT_EQ(b->cursor_column, 4);
    EXPECT_EQ(b->cursor_line, 3);
    expect_consistent(b);
    kill_clear();
    // With the kill buffer cleared, a yank changes nothing.
    buf_yank(b);
    EXPECT_EQ(lines_of(b), (Lines{"", "thone", "tworee"}));
}

} // namespace
