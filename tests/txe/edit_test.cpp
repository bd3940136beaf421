// The edit line and the editing operations.
#include <functional>

#include "txe_fixture.h"

namespace {

using EditTest = TxeTest;
using Op = std::function<void(TextBuffer*)>;

// Typing and deleting stay in a pending edit line. The parser hears nothing until a commit, which
// happens on leaving the line, on saving or on an explicit buf_commit_line. The commit then causes
// one reparse with the net length change: +3 for three characters typed, -2 for two deleted, +1
// for two typed and one deleted. Motion alone causes no reparse, and a second commit in a row
// causes none.
TEST_F(EditTest, CommitReparsesOnceWithTheDifference)
{
    struct Case {
        const char* what;
        Op edit;        // leaves an edit pending (or not)
        Op leave;       // ends it
        std::vector<int> reparses;
    } cases[] = {
        {"type three, move down", [](TextBuffer* b) { type(b, "abc"); }, [](TextBuffer* b) { buf_line_down(b, 1); }, {3}},
        {"type one at a time", [](TextBuffer* b) { type(b, "a"); type(b, "b"); type(b, "c"); },
         [](TextBuffer* b) { buf_line_up(b, 1); }, {3}},
        {"delete two backward", [](TextBuffer* b) { buf_move_to(b, 3, 5); buf_delete_back(b, 1); buf_delete_back(b, 1); },
         [](TextBuffer* b) { buf_move_to(b, 1, 1); }, {-2}},
        {"type two, delete one", [](TextBuffer* b) { type(b, "xy"); buf_delete_back(b, 1); },
         [](TextBuffer* b) { buf_save(b); }, {1}},
        {"motion only", [](TextBuffer* b) { buf_char_right(b, 2); }, [](TextBuffer* b) { buf_line_down(b, 2); }, {}},
        {"explicit commit twice", [](TextBuffer* b) { type(b, "q"); },
         [](TextBuffer* b) { buf_commit_line(b); buf_commit_line(b); }, {1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        parser = FakeParser();
        txe_set_parser_link(&parser);
        TextBuffer* b = make({"line1", "line2", "line3", "line4", "line5", "line6", "line7"}, "t.vhd");
        buf_move_to(b, 1, 5);
        parser.calls.clear();
        c.edit(b);
        EXPECT_TRUE(parser.reparses().empty());
        // Following offsets stay behind until the commit.
        EXPECT_EQ(buf_find_line(b, 6)->offset, 25);
        c.leave(b);
        EXPECT_EQ(parser.reparses(), c.reparses);
        expect_consistent(b);
        txe_set_parser_link(nullptr);
    }
}

// Motion reports the cursor to the parser, but typing does not. A backspace is not reported while
// it removes characters of the pending insertion. Once the insertion is used up, the next
// backspace deletes older text and is reported.
TEST_F(EditTest, CursorReportsWhileAnEditIsPending)
{
    struct Case {
        const char* what;
        Op before, op;
        bool reported;
    } cases[] = {
        {"motion", [](TextBuffer*) {}, [](TextBuffer* b) { buf_char_right(b, 1); }, true},
        {"typing", [](TextBuffer*) {}, [](TextBuffer* b) { type(b, "abc"); }, false},
        {"backspace with no insertion pending", [](TextBuffer*) {}, [](TextBuffer* b) { buf_delete_back(b, 1); }, true},
        {"backspace within the insertion", [](TextBuffer* b) { type(b, "abc"); },
         [](TextBuffer* b) { buf_delete_back(b, 1); }, false},
        {"backspace reaching the insertion start", [](TextBuffer* b) { type(b, "x"); buf_delete_back(b, 1); },
         [](TextBuffer* b) { buf_delete_back(b, 1); }, true},
    };
    txe_set_parser_link(&parser);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer* b = make({"0123456789"}, "t.vhd");
        buf_move_to(b, 5, 1);
        c.before(b);
        parser.calls.clear();
        c.op(b);
        EXPECT_EQ(parser.told("cursor"), c.reported);
    }
}

TEST_F(EditTest, CommitGivesTheEditRange)
{
    txe_set_parser_link(&parser);
    TextBuffer* b = make({"ab", "cd"}, "t.vhd");
    buf_move_to(b, 2, 2);
    type(b, "xyz");
    buf_move_to(b, 1, 1);
    EXPECT_EQ(parser.edit_start, 3);
    // "cd" starts at offset 2, so typing at column 2 begins at 3. The new line "cxyzd" takes
    // offsets 2..6, so the end, 7, is one past its last character.
    EXPECT_EQ(parser.edit_end, 3 + 3 + 1);
}

// One edit: the starting text and cursor, the operation, the text and cursor after a commit, and
// what the kill buffer must then hold.
struct EditCase {
    const char* what;
    Lines lines;
    int column, line;
    Op op;
    Lines after;
    int after_column, after_line;
    const char* killed;  // nullptr: kill buffer untouched
};

TEST_F(EditTest, Operations)
{
    const std::string l300(300, 'a');
    // A counted delete crosses at most one line break. Forward 10 from the end of "abc" kills
    // "\ndefg" and stops before the next break, and backward 4 over two empty lines kills only one
    // "\n". Deleting a line kills its text plus "\n", but the only line is emptied without the
    // "\n". buf_insert_text treats CR LF, a lone CR and a lone LF each as one break.
    const EditCase cases[] = {
        {"backspace at column 1 joins", {"ab", "cd", "ef"}, 1, 3, [](TextBuffer* b) { buf_delete_back(b, 1); },
         {"ab", "cdef"}, 3, 2, nullptr},
        {"backward 5 over one line break", {"ab", "cdefg", "hij"}, 2, 3, [](TextBuffer* b) { buf_delete_back(b, 5); },
         {"ab", "cdij"}, 3, 2, "efg\nh"},
        {"backward stops after one boundary", {"ab", "", "", "cd"}, 1, 4, [](TextBuffer* b) { buf_delete_back(b, 4); },
         {"ab", "", "cd"}, 1, 3, "\n"},
        {"backward at buffer start", {"ab"}, 1, 1, [](TextBuffer* b) { buf_delete_back(b, 3); }, {"ab"}, 1, 1, nullptr},
        {"forward 10 at line end", {"abc", "defg", "hi"}, 4, 1, [](TextBuffer* b) { buf_delete_forward(b, 10); },
         {"abc", "hi"}, 4, 1, "\ndefg"},
        {"forward 3 reaching the break", {"abc", "de"}, 2, 1, [](TextBuffer* b) { buf_delete_forward(b, 3); },
         {"ade"}, 2, 1, "bc\n"},
        {"forward at buffer end", {"ab"}, 3, 1, [](TextBuffer* b) { buf_delete_forward(b, 1); }, {"ab"}, 3, 1, nullptr},
        {"delete to end of line", {"abcd"}, 2, 1, [](TextBuffer* b) { buf_delete_to_eol(b); }, {"a"}, 2, 1, "bcd"},
        {"return in the middle", {"abcd"}, 3, 1, [](TextBuffer* b) { buf_newline(b); }, {"ab", "cd"}, 3, 1, nullptr},
        {"join on the last line does nothing", {"ab"}, 3, 1,
         [](TextBuffer* b) { EXPECT_FALSE(buf_join_next_killing(b)); }, {"ab"}, 3, 1, nullptr},
        {"join killing", {"ab", "cd"}, 3, 1, [](TextBuffer* b) { EXPECT_TRUE(buf_join_next_killing(b)); },
         {"abcd"}, 3, 1, "\n"},
        {"delete the first line", {"a", "b"}, 1, 1, [](TextBuffer* b) { buf_delete_line(b); }, {"b"}, 1, 1, "\n"},
        {"delete a middle line keeps the column", {"abc", "xy", "def"}, 3, 2, [](TextBuffer* b) { buf_delete_line(b); },
         {"abc", "def"}, 3, 2, "xy\n"},
        {"delete the last line", {"a", "bc"}, 2, 2, [](TextBuffer* b) { buf_delete_line(b); }, {"a"}, 2, 1, "bc\n"},
        {"delete the only line empties it", {"abc"}, 2, 1, [](TextBuffer* b) { buf_delete_line(b); }, {""}, 1, 1, "abc"},
        {"text with CR LF, CR and LF", {"<>"}, 2, 1, [](TextBuffer* b) { buf_insert_text(b, "x\r\ny\rz\nw"); },
         {"<x", "y", "z", "w>"}, 2, 4, nullptr},
        {"long insertion", {"ab"}, 2, 1, [](TextBuffer* b) { buf_insert_text(b, std::string(9000, 'm').c_str()); },
         {"a" + std::string(9000, 'm') + "b"}, 9002, 1, nullptr},
        {"insertion into a long line", {l300}, 150, 1, [](TextBuffer* b) { type(b, "XY"); },
         {std::string(149, 'a') + "XY" + std::string(151, 'a')}, 152, 1, nullptr},
    };
    // Each case starts with an empty kill buffer. The edit is committed before checking so the
    // pending line is part of the lines read back.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        kill_clear();
        TextBuffer* b = make(c.lines);
        buf_move_to(b, c.column, c.line);
        c.op(b);
        buf_commit_line(b);
        EXPECT_EQ(lines_of(b), c.after);
        EXPECT_EQ(b->cursor_column, c.after_column);
        EXPECT_EQ(b->cursor_line, c.after_line);
        EXPECT_EQ(kill_string(), c.killed ? c.killed : "");
        // No edit at the top of the buffer may leave a predecessor on the first line.
        EXPECT_EQ(b->first_line->previous, nullptr);
        expect_consistent(b);
    }
}

TEST_F(EditTest, ProjectHearsOfMovedLines)
{
    struct Case {
        const char* what;
        int column, line;
        Op op;
        std::vector<std::pair<int, int>> shifts;
    } cases[] = {
        {"return at column 1", 1, 2, [](TextBuffer* b) { buf_newline(b); }, {{1, 1}}},
        {"return inside a line", 2, 2, [](TextBuffer* b) { buf_newline(b); }, {{2, 1}}},
        {"join", 3, 1, [](TextBuffer* b) { buf_join_next_killing(b); }, {{1, -1}}},
        {"delete a line", 1, 2, [](TextBuffer* b) { buf_delete_line(b); }, {{2, -1}}},
        {"kill a region over three lines", 2, 1,
         [](TextBuffer* b) { buf_set_mark(b); buf_move_to(b, 1, 3); buf_kill_region(b); }, {{1, -2}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        project = FakeProject();
        txe_set_project_link(&project);
        TextBuffer* b = make({"ab", "cd", "ef"}, "t.txt", some_file_item());
        buf_move_to(b, c.column, c.line);
        c.op(b);
        EXPECT_EQ(project.shifts, c.shifts);
        txe_set_project_link(nullptr);
    }
}

// Indenting replaces the leading blanks with two blanks per parser depth and puts the cursor just
// after them: depth 2 gives 4 blanks and column 5. An empty line gets its blanks too.
TEST_F(EditTest, IndentFollowsTheParserDepth)
{
    struct Case {
        std::string line;
        int depth;
        std::string after;
        int column;
    } cases[] = {
        {"      x := 1;", 2, "    x := 1;", 5},
        {"x := 1;", 1, "  x := 1;", 3},
        {"    end;", 2, "    end;", 5},
        {"", 1, "  ", 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        parser = FakeParser();
        parser.depth = c.depth;
        txe_set_parser_link(&parser);
        TextBuffer* b = make({"a", c.line}, "t.vhd");
        buf_move_to(b, 1, 2);
        buf_indent_line(b);
        buf_commit_line(b);
        EXPECT_EQ(lines_of(b)[1], c.after);
        EXPECT_EQ(b->cursor_column, c.column);
        txe_set_parser_link(nullptr);
    }
}

// The marker follows each set line. A line past the end, such as 9, lands on the last line, 4.
// Setting -1 clears both marker_line and marker_node.
TEST_F(EditTest, ExecutionMarker)
{
    TextBuffer* b = make({"a", "b", "c", "d"});
    struct Step {
        int set, line;
        const char* text;
    } steps[] = {{3, 3, "c"}, {1, 1, "a"}, {4, 4, "d"}, {9, 4, "d"}, {2, 2, "b"}};
    for (auto& s : steps) {
        buf_set_exec_marker(b, s.set);
        EXPECT_EQ(b->marker_line, s.line);
        ASSERT_NE(b->marker_node, nullptr);
        EXPECT_STREQ(b->marker_node->text, s.text);
    }
    buf_set_exec_marker(b, -1);
    EXPECT_EQ(b->marker_line, -1);
    EXPECT_EQ(b->marker_node, nullptr);
}

// Deleting the line that holds both the mark and the execution marker invalidates the mark and
// clears the marker. The kill then removes nothing and returns 0, leaving the other lines as they
// were.
TEST_F(EditTest, DeletingTheMarkedLineInvalidatesTheMark)
{
    TextBuffer* b = make({"ab", "cd", "ef"});
    buf_move_to(b, 2, 2);
    buf_set_mark(b);
    buf_set_exec_marker(b, 2);
    EXPECT_EQ(b->marker_node, b->current_line);
    buf_delete_line(b);
    EXPECT_FALSE(buf_mark_valid(b));
    EXPECT_EQ(b->marker_line, -1);
    EXPECT_EQ(buf_kill_region(b), 0);
    EXPECT_EQ(lines_of(b), (Lines{"ab", "ef"}));
}

} // namespace
