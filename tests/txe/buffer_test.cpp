// Reading and writing files, buffer kinds, offsets and text lookups.
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "txe_fixture.h"

namespace {

using BufferTest = TxeTest;

// Loading strips every CR and LF from line ends, but keeps a CR inside a line. Each TAB becomes
// exactly 8 blanks, not a jump to the next tab stop: "\tx\ta" puts 8 blanks before "a". Long lines
// are never split, and an empty file still has one empty line.
TEST_F(BufferTest, ReadsFiles)
{
    const std::string l2000(2000, 'x'), l1023(1023, 'y');
    struct Case {
        const char* what;
        std::string content;
        Lines lines;
    } cases[] = {
        {"CR LF endings", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"no final LF", "ab\ncd", {"ab", "cd"}},
        {"TAB is 8 blanks", "\tx\ta\n", {"        x        a"}},
        {"all trailing CR and LF go", "a\r\r\n\n", {"a", ""}},
        {"CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"empty file", "", {""}},
        {"2000 characters kept whole", l2000 + "\n", {l2000}},
        {"1023 characters and LF", l1023 + "\n", {l1023}},
        {"long TAB expansion kept whole", std::string(600, '\t') + "z\n", {std::string(4800, ' ') + "z"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer* b = make_raw(c.content);
        EXPECT_EQ(lines_of(b), c.lines);
        expect_consistent(b);
        int longest = 0;
        for (auto& l : c.lines)
            longest = std::max<int>(longest, l.size());
        // longest_line is the length of the longest line, except that an empty file reports 2, the
        // same value the missing-file case below gives.
        EXPECT_EQ(b->longest_line, c.content.empty() ? 2 : longest);
        EXPECT_EQ(b->modified, 0);
    }
}

// A path that does not exist and a name starting with "*" both give one empty line.
TEST_F(BufferTest, MissingFileAndStarPathsGiveOneEmptyLine)
{
    for (std::string path : {dir.file("missing.vhd"), std::string("*scratch*")}) {
        TextBuffer* b = buf_create(nullptr, path.c_str());
        buffers.push_back(b);
        EXPECT_EQ(lines_of(b), Lines{""});
        EXPECT_EQ(b->line_count, 1);
        EXPECT_EQ(b->longest_line, 2);
    }
    // For a real path the buffer name keeps only the final component, as in "missing.vhd".
    // "*scratch*" is kept as given.
    EXPECT_STREQ(buffers[1]->name, "*scratch*");
    EXPECT_STREQ(buffers[0]->name, "missing.vhd");
}

// The kind comes from the extension, matched regardless of case: .vhd, .vhdl, .vsm and .wtb mark
// the buffer BUF_VHDL. BUF_PARSING and one parser call come only below 10000 lines: 9999 lines are
// parsed, 10000 are not.
TEST_F(BufferTest, KindFollowsExtensionIgnoringCase)
{
    txe_set_parser_link(&parser);
    struct Case {
        const char* name;
        int lines;
        unsigned flags;
    } cases[] = {
        {"a.vhd", 1, BUF_VHDL | BUF_PARSING}, {"A.VHDL", 1, BUF_VHDL | BUF_PARSING},
        {"s.vsm", 1, BUF_VHDL | BUF_PARSING}, {"w.Wtb", 1, BUF_VHDL | BUF_PARSING},
        {"n.txt", 1, 0},                      {"vhd", 1, 0},
        {"big.vhd", 10000, BUF_VHDL},         {"edge.vhd", 9999, BUF_VHDL | BUF_PARSING},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        parser.calls.clear();
        TextBuffer* b = make(Lines(c.lines, "x"), c.name);
        EXPECT_EQ(b->flags, c.flags);
        EXPECT_EQ(parser.calls.size(), (c.flags & BUF_PARSING) ? 1u : 0u);
    }
}

// Every line is written followed by LF, with TABs already turned into blanks on reading. A write
// that returns 1 clears modified.
TEST_F(BufferTest, WritesEveryLineWithLF)
{
    struct Case {
        const char* what;
        std::string content;
        std::string written;
    } cases[] = {
        {"CR LF becomes LF", "ab\r\ncd\r\n", "ab\ncd\n"},
        {"last line gets LF", "ab\ncd", "ab\ncd\n"},
        {"TABs come back as blanks", "\tx\n", "        x\n"},
        {"empty file", "", "\n"},
        {"long line stays one line", std::string(3000, 'q') + "\n", std::string(3000, 'q') + "\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer* b = make_raw(c.content, "w.txt");
        b->modified = 1;
        ASSERT_EQ(buf_write_file(b), 1);
        EXPECT_EQ(b->modified, 0);
        EXPECT_EQ(bvtest::read_file(dir.file("w.txt")), c.written);
    }
}

// The buffer is opened through a symbolic link. The save must write through the link, so the link
// stays a link and the target gets "abcd" with its 0640 mode kept. Saving also commits the pending
// typed "d".
TEST_F(BufferTest, SaveCommitsTheEditLineAndKeepsModeAndLinks)
{
    TextBuffer* b = make({"abc"}, "real.txt");
    chmod(dir.file("real.txt").c_str(), 0640);
    ASSERT_EQ(symlink(dir.file("real.txt").c_str(), dir.file("link.txt").c_str()), 0);
    // The first buffer is freed so the file can be opened again under the link's name.
    buf_free(b);
    buffers.clear();
    b = buf_create(nullptr, dir.file("link.txt").c_str());
    buffers.push_back(b);
    buf_move_to(b, 4, 1);
    type(b, "d");
    ASSERT_EQ(buf_save(b), 1);
    EXPECT_EQ(bvtest::read_file(dir.file("real.txt")), "abcd\n");
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(dir.file("real.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(BufferTest, FailedWriteKeepsFileAndModifiedFlag)
{
    // No such directory.
    TextBuffer* b = buf_create(nullptr, dir.file("nodir/x.txt").c_str());
    buffers.push_back(b);
    type(b, "abc");
    // A failed write returns 0 and leaves modified set, so the changes are still marked as
    // unsaved.
    EXPECT_EQ(buf_write_file(b), 0);
    EXPECT_EQ(b->modified, 1);

    // A full disk, simulated by a file-size limit: the old file stays whole.
    const std::string old = std::string(100, 'o') + "\n";
    b = make_raw(old, "full.txt");
    buf_insert_text(b, std::string(70000, 'n').c_str());
    // A 4096-byte file-size limit makes writing the 70100-byte text fail partway. SIGXFSZ is
    // ignored so the write returns an error instead of ending the test process.
    struct rlimit saved, small = {4096, 4096};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The hard limit is left as it was, because an unprivileged process cannot raise a lowered
    // hard limit again and the saved soft limit could not be restored.
    small.rlim_max = saved.rlim_max;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int r = buf_write_file(b);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b->modified, 1);
    // The old content is whole, so the failed write did not truncate or partly overwrite the file.
    EXPECT_EQ(bvtest::read_file(dir.file("full.txt")), old);
    // No temporary file is left behind.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"full.txt"});

    // Buffers without a file are never written.
    TextBuffer* s = buf_create(nullptr, "*scratch*");
    buffers.push_back(s);
    EXPECT_EQ(buf_write_file(s), 0);
}

TEST_F(BufferTest, OffsetsAndLineLookups)
{
    TextBuffer* b = make({"ab", "", "cd", "efg"});
    struct Case {
        int offset, line, column;
    } cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 3, 1}, {3, 3, 2}, {4, 4, 1}, {6, 4, 3}, {7, 4, 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(buf_line_of_offset(b, c.offset), c.line);
        int col = 0, line = 0;
        buf_position_of_offset(b, c.offset, &col, &line);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(col, c.column);
    }
    EXPECT_EQ(buf_find_line(b, 2)->offset, 2);
    EXPECT_EQ(buf_find_line(b, 3)->offset, 2);
    EXPECT_EQ(buf_find_line(b, 5), nullptr);
    EXPECT_EQ(buf_find_line(b, 0), nullptr);
    // The caches follow edits that remove lines.
    buf_move_to(b, 1, 4);
    EXPECT_EQ(buf_line_of_offset(b, 6), 4);
    buf_delete_line(b);
    EXPECT_EQ(buf_line_of_offset(b, 4), 3);
}

// Offsets are inclusive, so 0..1 gives "ab". Lines are joined with exactly one blank even when a
// line already ends or starts with one, and an empty line adds none. A reversed range gives "",
// and a start past the text gives nullptr. The result is heap memory that the caller frees.
TEST_F(BufferTest, TextRange)
{
    struct Case {
        Lines lines;
        int from, to;
        const char* text;  // nullptr: none
    } cases[] = {
        {{"ab", "cd"}, 0, 3, "ab cd"},
        {{"ab ", "cd"}, 0, 4, "ab cd"},
        {{"ab", " cd"}, 0, 4, "ab cd"},
        {{"ab", "cd"}, 0, 1, "ab"},
        {{"ab", "cd"}, 1, 2, "b c"},
        {{"ab", "cd"}, 2, 2, "c"},
        {{"ab", "cd"}, 3, 1, ""},
        {{"ab", "cd"}, 4, 5, nullptr},
        {{"ab", "", "cd"}, 0, 3, "ab cd"},
        {{"entity", "e", "is"}, 0, 8, "entity e is"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        TextBuffer* b = make(c.lines);
        char* t = buf_text_range(b, c.from, c.to);
        if (!c.text) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_STREQ(t, c.text);
        }
        free(t);
    }
}

// A column on a word, or directly after it, gives that word. Column 6 follows "sig_a" and column
// 13 follows "b1". Column 7, a column past the end, and an empty line give nullptr.
TEST_F(BufferTest, WordAt)
{
    TextBuffer* b = make({"sig_a  <= b1;", ""});
    struct Case {
        int column, line;
        const char* word;
    } cases[] = {{1, 1, "sig_a"}, {4, 1, "sig_a"}, {6, 1, "sig_a"}, {7, 1, nullptr},
                 {11, 1, "b1"},   {13, 1, "b1"},   {14, 1, nullptr}, {1, 2, nullptr}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.column);
        char* w = buf_word_at(b, c.column, c.line);
        if (c.word) {
            ASSERT_NE(w, nullptr);
            EXPECT_STREQ(w, c.word);
        } else {
            EXPECT_EQ(w, nullptr);
        }
        free(w);
    }
}

TEST_F(BufferTest, ReloadAndClear)
{
    TextBuffer* b = make({"one", "two"});
    buf_move_to(b, 2, 2);
    type(b, "x");
    bvtest::write_file(dir.file("t.txt"), "new\n");
    buf_reload(b, dir.file("t.txt").c_str());
    EXPECT_EQ(lines_of(b), Lines{"new"});
    EXPECT_EQ(b->cursor_line, 1);
    EXPECT_EQ(b->modified, 0);
    EXPECT_EQ(undo_peek(b), nullptr);
    buf_clear(b);
    EXPECT_EQ(lines_of(b), Lines{""});
    expect_consistent(b);
}

} // namespace
