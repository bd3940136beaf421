// Shared helpers of the text-engine tests: buffers made from lines, the text
// of a buffer, and links that remember what the engine told them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bvtest.h"
#include "txe.h"

using Lines = std::vector<std::string>;

struct ParserCall {
    std::string what;  // "parse", "reparse", "shift"
    int a = 0, b = 0;
};

class FakeParser : public TextParserLink {
public:
    std::vector<ParserCall> calls;
    int depth = 0;
    int edit_start = -1, edit_end = -1;
    void parse_buffer(TextBuffer*, LineNode*, int) override { calls.push_back({"parse"}); }
    void reparse(TextBuffer* b, int diff) override
    {
        calls.push_back({"reparse", diff});
        edit_start = b->edit_start;
        edit_end = b->edit_end;
    }
    void set_cursor(TextBuffer*, int offset) override { calls.push_back({"cursor", offset}); }
    void shift(TextBuffer*, int offset, int delta) override { calls.push_back({"shift", offset, delta}); }
    int indent_level(TextBuffer*, LineNode*) override { return depth; }
    void free_tree(TextBuffer*) override { calls.push_back({"free"}); }
    void release(TextBuffer*) override {}
    bool told(const std::string& what) const
    {
        for (auto& c : calls)
            if (c.what == what)
                return true;
        return false;
    }
    std::vector<int> reparses() const
    {
        std::vector<int> v;
        for (auto& c : calls)
            if (c.what == "reparse")
                v.push_back(c.a);
        return v;
    }
};

class FakeProject : public TextProjectLink {
public:
    std::vector<std::pair<int, int>> shifts;
    void shift_lines(tobj*, int line, int delta) override { shifts.push_back({line, delta}); }
    void clear_file(tobj*) override {}
};

inline int bells = 0;
inline void ring() { bells++; }

// A file item the engine passes on but never looks into.
inline tobj* some_file_item()
{
    static int item;
    return reinterpret_cast<tobj*>(&item);
}

class TxeTest : public ::testing::Test {
protected:
    bvtest::TempDir dir;
    FakeParser parser;
    FakeProject project;
    std::vector<TextBuffer*> buffers;

    void SetUp() override
    {
        kill_clear();
        undo_set_recording(true);
        kill_set_recording(true);
        txe_set_bell(ring);
        bells = 0;
    }
    void TearDown() override
    {
        for (TextBuffer* b : buffers)
            buf_free(b);
        txe_set_parser_link(nullptr);
        txe_set_project_link(nullptr);
        kill_clear();
    }

    // A buffer read from a file holding the lines (each ended by LF).
    TextBuffer* make(const Lines& lines, const std::string& name = "t.txt", tobj* item = nullptr)
    {
        std::string text;
        for (auto& l : lines)
            text += l + "\n";
        bvtest::write_file(dir.file(name), text);
        TextBuffer* b = buf_create(item, dir.file(name).c_str());
        buffers.push_back(b);
        return b;
    }
    TextBuffer* make_raw(const std::string& content, const std::string& name = "t.txt")
    {
        bvtest::write_file(dir.file(name), content);
        TextBuffer* b = buf_create(nullptr, dir.file(name).c_str());
        buffers.push_back(b);
        return b;
    }
};

inline Lines lines_of(TextBuffer* b)
{
    Lines v;
    for (LineNode* l = b->first_line; l; l = l->next)
        v.emplace_back(l->text, l->length);
    return v;
}

// Offsets, links and the line count agree (only meaningful with no pending edit).
inline void expect_consistent(TextBuffer* b)
{
    int off = 0, n = 0;
    LineNode* prev = nullptr;
    for (LineNode* l = b->first_line; l; l = l->next) {
        EXPECT_EQ(l->offset, off) << "line " << n + 1;
        EXPECT_EQ(l->previous, prev);
        off += l->length;
        prev = l;
        n++;
    }
    EXPECT_EQ(n, b->line_count);
    EXPECT_EQ(b->current_line, buf_find_line(b, b->cursor_line));
    EXPECT_EQ(b->cursor_offset, b->current_line->offset + b->cursor_column - 1);
}

inline std::string kill_string()
{
    char* t = kill_text();
    std::string s = t;
    free(t);
    return s;
}

inline void type(TextBuffer* b, const std::string& s) { buf_insert(b, s.data(), static_cast<int>(s.size())); }

// What the kill-line key does: join at the end of a line, else kill to the end.
inline void kill_line(TextBuffer* b)
{
    if (b->cursor_column > b->current_line->length)
        buf_join_next_killing(b);
    else
        buf_delete_forward(b, b->current_line->length - b->cursor_column + 1);
}
