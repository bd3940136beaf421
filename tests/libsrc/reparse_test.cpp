// Incremental re-parse: after every edit the re-parsed tree must equal the
// tree of a full parse of the edited text (rules, codes, spans, lookahead,
// error ranges).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include "parse_util.h"

namespace {

// Editor-like buffer over a prs_line list.
struct Buffer {
    // Head of the line list; the buffer owns it from construction and releases the whole list in
    // the destructor.
    prs_line* first = nullptr;
    explicit Buffer(const std::string& text) { first = prs_lines_from_text(text.c_str()); }
    ~Buffer() { prs_lines_free(first); }
    // Walks n links from the head but stops at the last line, so an index past the end gives the
    // final line instead of null; with three lines, line(5) returns the third. The head must be
    // non-null.
    prs_line* line(int n) {
        prs_line* l = first;
        while (n-- > 0 && l->next) l = l->next;
        return l;
    }
    int count() {
        int n = 0;
        for (prs_line* l = first; l; l = l->next) ++n;
        return n;
    }
    // Joins the lines with '\n' between them and none after the last, so a three-line buffer
    // yields exactly two newlines.
    std::string text() {
        std::string s;
        for (prs_line* l = first; l; l = l->next) {
            s += l->text;
            if (l->next) s += '\n';
        }
        return s;
    }
    // Replaces `del` characters at column col of line l with `ins`; returns the change.
    int edit(prs_line* l, int col, int del, const std::string& ins) {
        // Rebuilds the line as a std::string and swaps it into the C buffer; col must not exceed
        // the line length, and a del running past the end is cut at the end by replace.
        std::string t(l->text);
        t.replace(col, del, ins);
        std::free(l->text);
        l->text = static_cast<char*>(prs_alloc(t.size() + 1));
        std::memcpy(l->text, t.c_str(), t.size());
        // The change is taken against the old length before it is overwritten: inserting "q" into
        // a 10-character line gives +1, deleting three characters gives -3.
        int change = static_cast<int>(t.size()) - l->length;
        l->length = static_cast<int>(t.size());
        // Only the lines after the edited one move; the edited line's own offset stays, since the
        // edit lies inside it.
        for (prs_line* n = l->next; n; n = n->next) n->offset += change;
        return change;
    }
};

// Moves every line starting with "error " to the end in sorted order, so two dumps match however
// the error ranges were recorded; tree lines keep their order. The sort is by text, not by number.
std::string normalized_dump() {
    std::string d = ptest::dump_current();
    // error ranges in order of position
    std::istringstream in(d);
    std::string line, tree;
    tree.reserve(d.size());
    std::vector<std::string> errs;
    while (std::getline(in, line)) {
        // rfind with position 0 is a starts-with test.
        if (line.rfind("error ", 0) == 0) {
            errs.push_back(line);
        } else {
            tree.append(line);
            tree.push_back('\n');
        }
    }
    std::sort(errs.begin(), errs.end());
    for (auto& e : errs) tree += e + "\n";
    return tree;
}

// Parses the whole text into a fresh root with an empty error list, dumps it, then clears it and
// puts back root, current node and error list, so the incremental tree survives for the next edit.
std::string full_parse_dump(Buffer& b) {
    prs_node* saved_root = prs.root;
    prs_node* cur = prs.current;
    prs_error_range* errs = prs.errors;
    prs_new_root();
    prs.errors = nullptr;
    vhdl_parse_lines(b.first);
    std::string d = normalized_dump();
    vhdl_clear_tree();
    prs.root = saved_root;
    prs.current = cur;
    prs.errors = errs;
    return d;
}

// Node-by-node comparison (rules, codes, spans, lookahead, error and match
// flags); empty when equal.
std::string diff_nodes(const prs_node* a, const prs_node* b) {
    // Walks the two sibling chains in step and recurses into children; the first mismatch is
    // returned. A null on only one side is caught before either pointer is followed.
    for (; a || b; a = a->next, b = b->next) {
        if (!a || !b) return "sibling count differs";
        // Only the error and match bits of flags are compared; other flag bits may differ between
        // the trees.
        if (a->rule != b->rule || prs_alt_code(a) != prs_alt_code(b) || a->start != b->start ||
            a->end != b->end || a->lookahead != b->lookahead ||
            (a->flags & (PRS_F_ERROR | PRS_F_MATCH)) != (b->flags & (PRS_F_ERROR | PRS_F_MATCH)))
            return "node at " + std::to_string(a->start) + " / " + std::to_string(b->start);
        std::string d = diff_nodes(a->first_child, b->first_child);
        if (!d.empty()) return d;
    }
    return "";
}

// Collects (from, to) pairs and sorts them, so the order of recording is ignored while duplicates
// still count.
std::vector<std::pair<int, int>> sorted_errors(prs_error_range* e) {
    std::vector<std::pair<int, int>> v;
    for (; e; e = e->next) v.push_back({e->from, e->to});
    std::sort(v.begin(), v.end());
    return v;
}

// Compares the incremental tree in the runtime with a full parse of the text.
std::string compare_with_full(Buffer& b) {
    // The full-parse root is made once and reused by every call; vhdl_clear_tree empties it after
    // each comparison.
    static prs_node* full_root = nullptr;
    prs_node* saved_root = prs.root;
    prs_node* cur = prs.current;
    prs_error_range* errs = prs.errors;
    if (!full_root) {
        prs_new_root();
        full_root = prs.root;
    }
    prs.root = full_root;
    prs.errors = nullptr;
    vhdl_parse_lines(b.first);
    // saved_root is the incremental tree; it is compared with its siblings against the tree just
    // built.
    std::string d = diff_nodes(saved_root, full_root);
    // Error ranges are compared only when the trees already match, so a tree mismatch is the
    // message reported.
    if (d.empty() && sorted_errors(errs) != sorted_errors(prs.errors)) d = "error ranges differ";
    vhdl_clear_tree();
    prs.root = saved_root;
    prs.current = cur;
    prs.errors = errs;
    return d;
}

std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l1, l2;
    int n = 0;
    while (true) {
        bool g1 = static_cast<bool>(std::getline(x, l1));
        bool g2 = static_cast<bool>(std::getline(y, l2));
        ++n;
        if (!g1 && !g2) return "";
        if (!g1 || !g2 || l1 != l2)
            return "line " + std::to_string(n) + ":\n  incremental: " + (g1 ? l1 : "<end>") +
                   "\n  full:        " + (g2 ? l2 : "<end>");
    }
}

// Single tokens and short statements, including quote and comment starts, so many edits leave the
// text invalid and exercise error recovery.
const char* snippets[] = {"a", "x", ";", " ", "(", ")", "1", "end", "begin", "x := 1;",
                          "if", "then", ",", ":", "'", "\"", "--", "<=", "process", "is",
                          "signal s : bit;", "loop", "when", "=>", ".", "\\", "E", "#"};

// Runs `edits` random edits on one fixture; each is followed by an incremental reparse and a check
// against a full parse. The seed fixes every choice, so a failure message is enough to replay it.
void run_random_edits(const std::string& text, unsigned seed, int edits) {
    Buffer b(text);
    vhdl_parser_reset();
    vhdl_clear_tree();
    ASSERT_EQ(vhdl_parse_lines(b.first), 0);
    std::mt19937 rng(seed);
    for (int i = 0; i < edits; ++i) {
        // count() is at least one, so the modulo is defined.
        int ln = static_cast<int>(rng() % b.count());
        prs_line* l = b.line(ln);
        // The column ranges over 0..length inclusive, so appending at the line end is possible; an
        // empty line always edits at column 0.
        int col = l->length ? static_cast<int>(rng() % (l->length + 1)) : 0;
        int del = 0;
        std::string ins;
        // Kind 0 only inserts, 1 only deletes, 2 replaces.
        int kind = static_cast<int>(rng() % 3);
        if (kind != 1) ins = snippets[rng() % (sizeof snippets / sizeof *snippets)];
        // Deletes 1 to min(6, characters left): at length 10, col 7 it deletes 1 to 3. Kind 1 at
        // the line end leaves del 0 and no insert, a no-op edit with change 0.
        if (kind != 0 && col < l->length) del = 1 + static_cast<int>(rng() % std::min(6, l->length - col));
        std::string before = l->text;
        int32_t pos = static_cast<int32_t>(l->offset + col);
        int change = b.edit(l, col, del, ins);
        // span_end - 1 is the last inserted character: inserting "end" at 40 gives 40..42; a pure
        // delete gives 40..39, an empty span.
        int32_t span_end = pos + static_cast<int32_t>(ins.size());
        // The line number is passed 1-based, hence ln + 1.
        int failed = vhdl_reparse_lines(pos, span_end - 1, change, l, ln + 1);
        ASSERT_EQ(failed, 0) << prs_failure_message() << " at edit " << i;
        std::string diff = compare_with_full(b);
        if (!diff.empty()) {
            // Both dumps are made only on a mismatch, to print the first differing dump line;
            // compare_with_full has already restored the incremental tree.
            std::string inc = normalized_dump();
            std::string full = full_parse_dump(b);
            FAIL() << "seed " << seed << " edit " << i << " line " << ln + 1 << ": \"" << before << "\" -> \""
                   << l->text << "\": " << diff << "\n" << first_difference(inc, full);
        }
    }
    vhdl_clear_tree();
}

}  // namespace

TEST(Reparse, TypingInsideIdentifierKeepsFollowingNodes) {
    Buffer b("architecture a of e is\nbegin\n  x <= abc;\n  y <= d;\nend;");
    vhdl_parser_reset();
    vhdl_clear_tree();
    ASSERT_EQ(vhdl_parse_lines(b.first), 0);
    // Offset + 3 skips the two-space indent to land inside the "y" statement.
    prs_node* y_stmt = prs_node_at(b.line(3)->offset + 3);
    int32_t y_start = y_stmt->start;
    prs_line* l = b.line(2);
    // Column 8 lies between 'a' and 'b' of "abc", so the identifier becomes "aqbc" and the edit
    // stays inside one token.
    int change = b.edit(l, 8, 0, "q");
    int32_t pos = static_cast<int32_t>(l->offset + 8);
    ASSERT_EQ(vhdl_reparse_lines(pos, pos, change, l, 3), 0);
    prs_node* again = prs_node_at(b.line(3)->offset + 3);
    // The following statement must be kept as the same node, not rebuilt, with its start moved by
    // the one inserted character.
    EXPECT_EQ(again, y_stmt);
    EXPECT_EQ(again->start, y_start + 1);
    EXPECT_EQ(normalized_dump(), full_parse_dump(b));
    vhdl_clear_tree();
}

TEST(Reparse, ErrorRangesFollowEdits) {
    Buffer b("architecture a of e is\nbegin\n  x <= ;\n  y <= d;\nend;");
    vhdl_parser_reset();
    vhdl_clear_tree();
    ASSERT_EQ(vhdl_parse_lines(b.first), 0);
    ASSERT_NE(prs.errors, nullptr);
    // repairing the statement removes its error range
    prs_line* l = b.line(2);
    // Column 7 is the ';' of "  x <= ;", so inserting "z" there gives "  x <= z;".
    int change = b.edit(l, 7, 0, "z");
    int32_t pos = static_cast<int32_t>(l->offset + 7);
    ASSERT_EQ(vhdl_reparse_lines(pos, pos, change, l, 3), 0);
    EXPECT_EQ(prs.errors, nullptr);
    // breaking it again brings one back
    change = b.edit(l, 7, 1, "");
    // Deleting the "z" again gives change -1 and the empty span pos..pos-1.
    ASSERT_EQ(vhdl_reparse_lines(pos, pos - 1, change, l, 3), 0);
    EXPECT_NE(prs.errors, nullptr);
    EXPECT_EQ(normalized_dump(), full_parse_dump(b));
    vhdl_clear_tree();
}

TEST(Reparse, NewStatementAddsOneIteration) {
    Buffer b("architecture a of e is\nbegin\n  x <= a;\n\nend;");
    vhdl_parser_reset();
    vhdl_clear_tree();
    ASSERT_EQ(vhdl_parse_lines(b.first), 0);
    prs_line* l = b.line(3);
    int change = b.edit(l, 0, 0, "y <= b;");
    int32_t pos = static_cast<int32_t>(l->offset);
    ASSERT_EQ(vhdl_reparse_lines(pos, pos + change - 1, change, l, 4), 0);
    EXPECT_EQ(normalized_dump(), full_parse_dump(b));
    vhdl_clear_tree();
}

class RandomEdits : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomEdits, SameTreeAsFullParse) {
    std::string text = ptest::read_text(ptest::source_dir() + "/fixtures/" + GetParam());
    ASSERT_FALSE(text.empty());
    // REPARSE_SEEDS widens the run by hand; the default keeps the suite quick.
    unsigned seeds = getenv("REPARSE_SEEDS") ? static_cast<unsigned>(atoi(getenv("REPARSE_SEEDS"))) : 16u;
    // Seeds are spaced by 7919, and the loop stops after the first fatal failure, since an ASSERT
    // inside run_random_edits only leaves that call.
    for (unsigned seed = 1; seed <= seeds && !HasFatalFailure(); ++seed) run_random_edits(text, seed * 7919u, 60);
}

// Each fixture runs as its own test instance with the same seed sequence.
INSTANTIATE_TEST_SUITE_P(Fixtures, RandomEdits,
                         ::testing::Values("all_units.vhd", "declarations.vhd", "statements.vhd"));
