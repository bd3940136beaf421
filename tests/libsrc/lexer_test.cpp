// VHDL lexer, symbol table and character input.
#include <gtest/gtest.h>

#include <cstring>

#include "parse_util.h"

using ptest::codes;
using ptest::tokens;

// Must run first: identifier codes are global for the whole run.
TEST(Lexer, FirstIdentifierGetsCode1025) {
    // The list ends with the code-0 end token, hence four entries for three names; both spellings
    // of alpha share code 1025, and the name is stored as first seen.
    auto t = tokens("Alpha beta alpha");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].value, 1025);
    EXPECT_EQ(t[1].value, 1026);
    EXPECT_EQ(t[2].value, 1025);
    EXPECT_STREQ(prs_code_name_in(vhdl_symtab(), 1025), "Alpha");
    EXPECT_STREQ(prs_code_name_in(vhdl_symtab(), 99999), "unknown");
}

// Each case lists the token codes up to the 0 at end of input; for example "a<=b;--x" gives
// identifier 2, <= 111, 2, ; 18, and the comment adds nothing, while "1.5E-3" comes out as number,
// '-', number.
TEST(Lexer, TokenCodes) {
    struct Case {
        const char* text;
        std::vector<int> codes;
    } cases[] = {
        {"a<=b;--x", {2, 111, 2, 18, 0}},
        {"x'length", {2, 20, 2, 0}},
        {"'a'", {106, 0}},
        {"'a ", {20, 2, 0}},
        {"\\foo bar\\", {71, 0}},
        {"\\a\\\\b\\", {71, 71, 0}},
        {"Entity ENTITY entity", {55, 55, 55, 0}},
        {"x --", {2, 0}},
        {"--", {0}},
        {"1.5E-3", {46, 12, 46, 0}},
        {"16#FF#E2", {46, 30, 0}},
        {"X\"1F\"", {2, 128, 0}},
        {"\"a\"\"b\" c", {128, 2, 0}},
        {"\"open", {128, 0}},
        {"( ) + - & , : ; | . [ ] := => ** * / /= = < <= <> > >=",
         {9, 10, 11, 12, 13, 14, 16, 18, 37, 115, 126, 127, 45, 28, 72, 97, 98, 109, 108, 110, 111,
          68, 112, 113, 0}},
        {"_x 1_0 $", {1, 2, 46, 1, 46, 1, 0}},
        {"abs unaffected wait pure", {73, 134, 133, 129, 0}},
        {"a\n\n  b", {2, 2, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(codes(c.text), c.codes) << c.text;
}

// Only the first three tokens are compared: names that differ only in case share one code above
// 1024.
TEST(Lexer, ReservedWordsAndSameCaseBlindCodes) {
    EXPECT_EQ(vhdl_reserved_word_count(), 97);
    auto t = tokens("Foo foo FOO \\Foo\\");
    EXPECT_EQ(t[0].value, t[1].value);
    EXPECT_EQ(t[0].value, t[2].value);
    EXPECT_GT(t[0].value, 1024);
}

TEST(Lexer, OffsetsSkipLineBreaks) {
    // offsets count no line breaks: "ab" "" "" "cd"
    auto t = tokens("ab\n\n\ncd");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].start, 0);
    EXPECT_EQ(t[0].end, 2);
    EXPECT_EQ(t[1].start, 2);
    EXPECT_EQ(t[1].end, 4);
    EXPECT_EQ(t[2].end, 4);
}

// A 300-digit fraction makes the parse give up, leaving the root without children; the next parse
// must then run normally with no errors.
TEST(Lexer, OverLongNumberGivesUpTheParse) {
    std::string text = "architecture a of e is begin x <= 1." + std::string(300, '7') + "; end;";
    ptest::Parsed p(text);
    EXPECT_EQ(p.gave_up, 1);
    EXPECT_STREQ(prs_failure_message(), "Number to long");
    EXPECT_EQ(prs.root->first_child, nullptr);
    // the parser still works afterwards
    ptest::Parsed q("entity e is end;");
    EXPECT_EQ(q.gave_up, 0);
    EXPECT_EQ(prs.errors, nullptr);
}

// A 3000-character name is stored cut to 1023 characters, while its token still spans all 3000
// offsets.
TEST(Lexer, LongNameIsCutNotOverflowed) {
    std::string name(3000, 'n');
    auto t = tokens(name + " x");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].code, 2);
    EXPECT_EQ(std::strlen(prs_code_name_in(vhdl_symtab(), t[0].value)), 1023u);
    EXPECT_EQ(t[0].end, 3000);
}

// The first character is in prs_in.cur before any prs_next_char call; the three breaks between ab
// and cd arrive as a single '\n' that takes no offset (c is at 2), yet lines_advanced counts all
// three, and 0 marks the end of input.
TEST(Input, EditorLinesDeliverBreaksAndCountLines) {
    prs_line* lines = prs_lines_from_text("ab\n\n\ncd");
    int n = prs_push_input(nullptr, 0, lines, 0, 1, vhdl_token, vhdl_symtab());
    EXPECT_EQ(n, 0);
    std::string got(1, static_cast<char>(prs_in.cur));
    std::vector<long> offs;
    for (int i = 0; i < 5; ++i) {
        int c = prs_next_char();
        got.push_back(c ? static_cast<char>(c) : '0');
        offs.push_back(prs_in.chars_read - 1);
    }
    EXPECT_EQ(got, "ab\ncd0");
    EXPECT_EQ(offs[2], 2);  // c
    EXPECT_EQ(offs[3], 3);  // d
    EXPECT_EQ(prs_in.lines_advanced, 3);
    prs_pop_input();
    prs_lines_free(lines);
}

// After w, x and y have been read, pushing back 2 delivers x and then y again before z.
TEST(Input, PushBackDeliversLastCharactersOldestFirst) {
    prs_line* lines = prs_lines_from_text("wxyz");
    prs_push_input(nullptr, 0, lines, 0, 1, vhdl_token, vhdl_symtab());
    prs_next_char();
    prs_next_char();  // current 'y'
    prs_push_back(2);
    EXPECT_EQ(prs_next_char(), 'x');
    EXPECT_EQ(prs_next_char(), 'y');
    EXPECT_EQ(prs_next_char(), 'z');
    prs_pop_input();
    prs_lines_free(lines);
}

// Three tokens (ab, cd, ef) are filled into the lookahead; one advance consumes ab, leaving two,
// and position moves to 4, where ab ends after the two leading spaces.
TEST(Input, LookaheadRingAndTokenText) {
    prs_line* lines = prs_lines_from_text("  ab cd\n ef");
    prs_push_input(nullptr, 0, lines, 0, 1, vhdl_token, vhdl_symtab());
    EXPECT_EQ(prs_fill_lookahead(3), 3);
    prs_advance();
    EXPECT_EQ(prs_in.la_count, 2);
    EXPECT_EQ(prs_in.position, 4);
    char* t = prs_token_text();
    EXPECT_STREQ(t, "ab");
    std::free(t);
    prs_advance();
    EXPECT_EQ(prs_in.line_number, 2);  // the break after cd belongs to it
    prs_pop_input();
    prs_lines_free(lines);
}

// Opening on the second line at a column, with base offset 6, makes def the first token, starting
// at offset 6.
TEST(Input, OpenAtColumnStartsThere) {
    prs_line* lines = prs_lines_from_text("xx\nabc def");
    vhdl_open_input(nullptr, 6, lines->next, 4, 2);
    prs_fill_lookahead(1);
    prs_advance();
    EXPECT_EQ(prs_in.tok.code, 2);
    EXPECT_EQ(prs_in.tok.token_start, 6);
    char* t = prs_token_text();
    EXPECT_STREQ(t, "def");
    std::free(t);
    prs_pop_input();
    prs_lines_free(lines);
}

TEST(Input, FileInputUsesFilePositions) {
    FILE* f = tmpfile();
    std::fputs("entity\n  e", f);
    std::rewind(f);
    vhdl_keywords_init();
    vhdl_open_input(f, 0, nullptr, 0, 1);
    prs_fill_lookahead(2);
    prs_advance();
    EXPECT_EQ(prs_in.tok.code, 55);
    EXPECT_EQ(prs_in.position, 7);  // the break after the token is included
    prs_advance();
    EXPECT_EQ(prs_in.tok.token_start, 9);
    EXPECT_EQ(prs_in.line_number, 2);
    prs_pop_input();
    std::fclose(f);
}

// A set for 135 codes has 5 in its first word; union returns 1 when it added something to the
// target and 0 when a repeat changes nothing, and adding 200 leaves b unchanged.
TEST(TokenSets, UnionAddHas) {
    prs_token_set* a = prs_set_new(135);
    prs_token_set* b = prs_set_new(135);
    EXPECT_EQ(a[0], 5u);
    prs_set_add(a, 0);
    prs_set_add(b, 134);
    prs_set_add(b, 200);  // out of range: ignored
    EXPECT_EQ(prs_set_union(a, b, a), 1);
    EXPECT_EQ(prs_set_union(a, b, a), 0);
    EXPECT_EQ(prs_set_has(a, 0), 1);
    EXPECT_EQ(prs_set_has(a, 134), 1);
    EXPECT_EQ(prs_set_has(a, 33), 0);
    prs_set_clear(a);
    EXPECT_EQ(prs_set_has(a, 134), 0);
    std::free(a);
    std::free(b);
}
