// Buffer-parser bridge over text-engine buffers: separate trees per buffer,
// re-parse on committed line edits, error spans and indentation depth.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bvtest.h"
#include "parse_util.h"
#include "vhdl_bridge.h"

namespace {
// Joins the buffer's lines with a newline between each pair and none after the last, giving the
// text that a full parse is compared against.
std::string buffer_text(TextBuffer* b) {
    std::string s;
    for (LineNode* l = b->first_line; l; l = l->next) {
        s += l->text;
        if (l->next) s += '\n';
    }
    return s;
}

// Dumps the tree and error ranges the bridge holds for b; the lookup on the next line must come
// first, because dump_current reads only the global parser state.
std::string buffer_dump(TextBuffer* b) {
    vhdl_node_at(b, 0);  // swaps the buffer's tree in
    return ptest::dump_current();
}

// Parses text from scratch into a fresh root with no line ops and no error list, dumps it, then
// frees that tree and puts back the saved root, current node, error list and line ops, so the
// bridge's own state is left as it was between comparisons.
std::string full_dump(const std::string& text) {
    prs_node* saved_root = prs.root;
    prs_node* cur = prs.current;
    prs_error_range* errs = prs.errors;
    const prs_line_ops* ops = prs_get_line_ops();
    prs_set_line_ops(nullptr);
    prs_new_root();
    prs.errors = nullptr;
    prs_line* lines = prs_lines_from_text(text.c_str());
    vhdl_parse_lines(lines);
    std::string d = ptest::dump_current();
    vhdl_clear_tree();
    prs_lines_free(lines);
    prs_set_line_ops(ops);
    prs.root = saved_root;
    prs.current = cur;
    prs.errors = errs;
    return d;
}

// SetUp installs the bridge before each test; TearDown frees every opened buffer and then clears
// the parser link and the line ops, so later tests start without the bridge.
struct BridgeFixture : ::testing::Test {
    bvtest::TempDir dir;
    std::vector<TextBuffer*> buffers;
    void SetUp() override { vhdl_install_bridge(); }
    void TearDown() override {
        for (TextBuffer* b : buffers) buf_free(b);
        txe_set_parser_link(nullptr);
        prs_set_line_ops(nullptr);
    }
    // Writes the text to a file in the temporary directory and opens it as a buffer, which is kept
    // in buffers so TearDown can free it.
    TextBuffer* open(const std::string& name, const std::string& text) {
        std::string path = dir.path() + "/" + name;
        bvtest::write_file(path, text);
        TextBuffer* b = buf_create(nullptr, path.c_str());
        buffers.push_back(b);
        return b;
    }
};
}  // namespace

// Both buffers are parsed when opened; each must keep its own errors and its own tree, checked
// through error spans and by comparing each dump to a fresh parse of that buffer's text.
TEST_F(BridgeFixture, BuffersKeepSeparateTreesAndErrors) {
    TextBuffer* a = open("a.vhd", "entity a is end\n");
    TextBuffer* b = open("b.vhd", "entity b is\nend;\n");
    ASSERT_TRUE(a->flags & BUF_PARSING);
    ASSERT_TRUE(b->flags & BUF_PARSING);
    int32_t x = -1, y = -1;
    // The span covers b's first line, "entity b is" (offsets 0..11), which has no error, so both
    // outputs come back as 0.
    vhdl_error_span(b, 0, 11, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    vhdl_error_span(a, 0, 15, &x, &y);  // a's missing ';' runs to its end
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    EXPECT_EQ(buffer_dump(a), full_dump(buffer_text(a)));
    EXPECT_EQ(buffer_dump(b), full_dump(buffer_text(b)));
}

// Each edit places the cursor, inserts and/or deletes within one line, and commits; after every
// commit the buffer must still be parsing and its tree must equal a full parse of its text.
TEST_F(BridgeFixture, CommittedLineEditsReparse) {
    TextBuffer* b = open("c.vhd",
                         "architecture a of e is\nbegin\n  process\n  begin\n    x := 1;\n    y := 2;\n"
                         "  end process;\nend;\n");
    struct Edit {
        int line, column;
        const char* insert;
        int del;
    } edits[] = {{5, 5, "q", 0}, {5, 10, "", 1}, {6, 5, "if c then ", 0}, {6, 15, "", 3},
                 {3, 3, "lbl: ", 0}, {8, 1, "x", 0}, {8, 1, "", 1}, {6, 7, " ", 0}};
    for (const Edit& e : edits) {
        buf_set_cursor(b, e.column, e.line);
        if (*e.insert) buf_insert(b, e.insert, static_cast<int>(strlen(e.insert)));
        if (e.del) buf_delete_forward_in_line(b, e.del);
        buf_commit_line(b);
        ASSERT_TRUE(b->flags & BUF_PARSING) << vhdl_bridge_failure();
        EXPECT_EQ(buffer_dump(b), full_dump(buffer_text(b))) << buffer_text(b);
    }
}

TEST_F(BridgeFixture, IndentationDepth) {
    TextBuffer* b = open("d.vhd",
                         "architecture a of e is\nbegin\n  process\n  begin\n    x := 1;\n\n    y := 2;\n"
                         "  end process;\nend;\n");
    struct Case {
        int line, depth;
    } cases[] = {{5, 2}, {6, 2}, {7, 2}, {8, 1}};
    for (const Case& c : cases) EXPECT_EQ(vhdl_indent_level(b, buf_find_line(b, c.line)), c.depth) << c.line;
}

// The 400-digit number makes parsing of bad give up, clearing its parsing flag and leaving the
// failure text; good, opened afterwards, still parses and matches a full parse.
TEST_F(BridgeFixture, MalformedInputStopsParsingThatBufferOnly) {
    TextBuffer* bad = open("e.vhd", "architecture a of e is begin x <= 1." + std::string(400, '9') + "; end;\n");
    TextBuffer* good = open("f.vhd", "entity f is end;\n");
    EXPECT_FALSE(bad->flags & BUF_PARSING);
    EXPECT_STREQ(vhdl_bridge_failure(), "Number to long");
    EXPECT_TRUE(good->flags & BUF_PARSING);
    EXPECT_EQ(buffer_dump(good), full_dump(buffer_text(good)));
}

// Applies seeded random edits to a fixture (seed and count from BRIDGE_SEED and BRIDGE_EDITS,
// defaulting to 4242 and 200) and compares the incremental tree with a full parse after each
// commit.
TEST_F(BridgeFixture, RandomLineEditsMatchFullParse) {
    std::string text = ptest::read_text(ptest::source_dir() + "/fixtures/statements.vhd");
    ASSERT_FALSE(text.empty());
    TextBuffer* b = open("g.vhd", text + "\n");
    const char* pieces[] = {"a", ";", "(", ")", " ", "end", "'", "\"", "--", "<=", ":", "x := 1;", "\\", "#"};
    std::mt19937 rng(getenv("BRIDGE_SEED") ? static_cast<unsigned>(atoi(getenv("BRIDGE_SEED"))) : 4242u);
    int edits = getenv("BRIDGE_EDITS") ? atoi(getenv("BRIDGE_EDITS")) : 200;
    for (int i = 0; i < edits; ++i) {
        // The line falls in 1..line_count and the column in 1..length+1, so the cursor can also
        // sit just after the last character.
        int line = 1 + static_cast<int>(rng() % b->line_count);
        LineNode* l = buf_find_line(b, line);
        int column = 1 + static_cast<int>(rng() % (l->length + 1));
        buf_set_cursor(b, column, line);
        std::string before = l->text;
        std::string log;
        // a few operations on the same line, then the commit re-parses once
        int ops = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < ops; ++k) {
            // Two of the four choices insert, so an insert is twice as likely as either kind of
            // delete.
            switch (rng() % 4) {
            case 0: {
                int n = 1 + static_cast<int>(rng() % 4);
                buf_delete_forward_in_line(b, n);
                log += " del" + std::to_string(n);
                break;
            }
            case 1: {
                int n = 1 + static_cast<int>(rng() % 3);
                buf_delete_back_in_line(b, n);
                log += " back" + std::to_string(n);
                break;
            }
            default: {
                const char* p = pieces[rng() % (sizeof pieces / sizeof *pieces)];
                buf_insert(b, p, static_cast<int>(std::strlen(p)));
                log += std::string(" ins'") + p + "'";
            }
            }
        }
        // Taken before the commit so that the failure message shows the span the edits left
        // behind.
        int es = b->edit_start, ee = b->edit_end;
        buf_commit_line(b);
        ASSERT_TRUE(b->flags & BUF_PARSING) << vhdl_bridge_failure();
        std::string inc = buffer_dump(b), full = full_dump(buffer_text(b));
        // With BRIDGE_DEBUG set, a mismatch writes both dumps and the text to files under /tmp for
        // diffing.
        if (inc != full && getenv("BRIDGE_DEBUG")) {
            FILE* f = fopen("/tmp/binc.txt", "w"); fputs(inc.c_str(), f); fclose(f);
            f = fopen("/tmp/bfull.txt", "w"); fputs(full.c_str(), f); fclose(f);
            f = fopen("/tmp/btext.txt", "w"); fputs(buffer_text(b).c_str(), f); fclose(f);
        }
        ASSERT_TRUE(inc == full) << "edit " << i << " on line " << line << " column " << column << log << ": \""
                                 << before << "\" -> \"" << buf_find_line(b, line)->text << "\" span " << es
                                 << ".." << ee << " line offset " << buf_find_line(b, line)->offset;
    }
}
