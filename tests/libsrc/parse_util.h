// Helpers shared by the parser tests: parse a text, dump trees, collect tokens.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vhdlparse.h"

namespace ptest {

// Tree dump followed by the error ranges in order of position.
inline std::string dump_current() {
    // Writes through an in-memory stream so that the tree dump and the error list come back as one
    // string; buf and len are only final after fclose, and buf is freed here.
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    vhdl_dump_tree(f, prs.root, 0);
    vhdl_dump_errors(f);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Owns a line list and parses it with the global root.
struct Parsed {
    prs_line* lines = nullptr;
    int gave_up = 0;
    // Resets the parser and clears any earlier tree before parsing; gave_up keeps the result of
    // vhdl_parse_lines, which is nonzero when the parse was abandoned.
    explicit Parsed(const std::string& text) {
        vhdl_parser_reset();
        vhdl_clear_tree();
        lines = prs_lines_from_text(text.c_str());
        gave_up = vhdl_parse_lines(lines);
    }
    ~Parsed() {
        vhdl_clear_tree();
        prs_lines_free(lines);
    }
    std::string dump() const { return dump_current(); }
};

struct Tok {
    int code;
    int value;
    int start, end;
};

// Lexes the text one token at a time up to and including the code-0 end token; the cap of 10000
// bounds the loop if no end token ever comes.
inline std::vector<Tok> tokens(const std::string& text) {
    vhdl_keywords_init();
    prs_line* lines = prs_lines_from_text(text.c_str());
    vhdl_open_input(nullptr, 0, lines, 0, 1);
    std::vector<Tok> out;
    for (int i = 0; i < 10000; ++i) {
        prs_fill_lookahead(1);
        prs_advance();
        out.push_back({prs_in.tok.code, prs_in.tok.value, prs_in.tok.token_start, prs_in.tok.end});
        if (prs_in.tok.code == 0) break;
    }
    prs_pop_input();
    prs_lines_free(lines);
    return out;
}

inline std::vector<int> codes(const std::string& text) {
    std::vector<int> c;
    for (const Tok& t : tokens(text)) c.push_back(t.code);
    return c;
}

inline std::string read_text(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    std::fclose(f);
    // One trailing newline is dropped, so golden dumps compare with produced dumps whose final
    // newline is removed as well.
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

inline std::string source_dir() {
    // BV_SOURCE_DIR overrides the fallback root, and the test directory is appended in either
    // case.
    const char* d = std::getenv("BV_SOURCE_DIR");
    return std::string(d ? d : "/work/main") + "/tests/libsrc";
}

}  // namespace ptest
