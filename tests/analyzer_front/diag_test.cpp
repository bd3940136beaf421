/*
 * Checks the front end's diagnostics: message text and its file and line prefix, error and warning
 * counts, fatal exit with cleanup, and syntax error recovery. Recovery skips tokens until one is
 * in a follow set, and syntax errors are reported at most once per line. The checks then cover the
 * integer literal range, how tokens are shown in messages, and whether the message table agrees
 * with its enum. Output goes to the fixture's memory stream and is compared as whole text.
 */
#include "front_fixture.h"

namespace {

using Diag = FrontTest;

// The set comes from get_set and holds the given codes; each test frees it with free_set.
TokenSet* set_of(std::initializer_list<int> codes) {
    TokenSet* s = get_set(500);
    for (int c : codes) set_add(s, c);
    return s;
}

TEST_F(Diag, MessageFormats) {
    // No source path is set yet, so this message has no "file(line):" prefix.
    report_error_msg("C0039 : Duplicate definition of x.");
    actx().source_path = "dir/a.vhd";
    actx().line = 7;
    actx().token_line = 5;
    // Errors take the scanner line (7), while warnings and constraint messages take the token line
    // (5), as the expected output shows.
    report_error_msg(Msg::C0049_SYNTAX_ERROR);
    report_warning("C0012 : w");
    report_constraint("C0176 : Index or slice out of range");
    EXPECT_EQ(output(),
              "Error C0039 : Duplicate definition of x.\n"
              "dir/a.vhd(7): Error C0049 : Syntax error\n"
              "dir/a.vhd(5): Warning C0012 : w\n"
              "dir/a.vhd(5): Constraint C0176 : Index or slice out of range\n");
    // Constraint messages count as errors: two errors plus one constraint make 3.
    EXPECT_EQ(actx().error_count, 3);
    EXPECT_EQ(actx().warning_count, 1);
    EXPECT_EQ(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, "foo"), "C0044 : foo is an undefined identifier");
}

TEST_F(Diag, FatalErrorRunsCleanupAndExits) {
    // Static, so the capture-less lambda can reach it and be stored as the hook.
    static int cleanups;
    cleanups = 0;
    actx().cleanup_hook = [] { ++cleanups; };
    actx().source_path = "a.vhd";
    // The exit hook throws FatalExit, after the message, a closing "Aborting compile" error and
    // one run of the cleanup hook; both lines count as errors.
    EXPECT_THROW(fatal_error(Msg::C0144_ERROR_WRITING_OBJECT_FILE), FatalExit);
    EXPECT_EQ(output(), "a.vhd(1): Error C0144 : Error writing object file\na.vhd(1): Error Aborting compile\n");
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(actx().error_count, 2);
}

TEST_F(Diag, MissingSemicolonBeforeEnd) {
    source("x end");
    // Steps from x to end, which is already in the follow set.
    next_token();  // at end
    TokenSet* follow = set_of({KW_END});
    // The error is reported, but no token is skipped because the current token is in the follow
    // set.
    expect(TK_SEMICOLON, follow);
    EXPECT_EQ(output(), "t.vhd(1): Error C0049 : Syntax error\n    Expecting [;] skipping input up to [end].\n");
    EXPECT_EQ(current_token().code, KW_END);  // nothing consumed
    free_set(follow);
}

TEST_F(Diag, NotExpectingSkipsToTheFollowSet) {
    source("a b c ; d");
    TokenSet* follow = set_of({TK_SEMICOLON});
    // From a, the tokens a, b and c are skipped up to the semicolon, and the first skipped token
    // is named in the message.
    check_follow(follow);
    EXPECT_EQ(output(), "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [NAME] skipping input up to [;].\n");
    EXPECT_EQ(current_token().code, TK_SEMICOLON);
    check_follow(follow);  // already in the set: nothing
    EXPECT_EQ(actx().error_count, 1);
    free_set(follow);
}

TEST_F(Diag, OneSyntaxErrorPerLine) {
    source("a b ; c d ;\ne f ;");
    TokenSet* follow = set_of({TK_SEMICOLON});
    // Reported at a, then skipped to the first semicolon; next_token moves to c on the same line,
    // whose error is not reported.
    expect(TK_COLON, follow);   // reported, skips to ;
    next_token();
    expect(TK_COLON, follow);   // same line: silent
    EXPECT_EQ(actx().error_count, 1);
    next_token();               // e, on line 2
    expect(TK_COLON, follow);
    EXPECT_EQ(actx().error_count, 2);
    EXPECT_EQ(output(),
              "t.vhd(1): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n"
              "t.vhd(2): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n");
    free_set(follow);
}

TEST_F(Diag, SkippingStopsAtEndOfFile) {
    source("a b c");
    TokenSet* follow = set_of({TK_SEMICOLON});
    // No semicolon follows, so skipping stops at end of file and the message names it.
    check_follow(follow);
    EXPECT_EQ(current_token().code, TK_EOF);
    EXPECT_NE(output().find("skipping input up to [END OF FILE]."), std::string::npos);
    free_set(follow);
}

TEST_F(Diag, ExpectIdentifier) {
    source("foo ; begin ;");
    TokenSet* follow = set_of({TK_SEMICOLON});
    // foo is the first name entered, so it gets ID_FIRST_NEW; after the semicolon, begin is a
    // reserved word, so -1 comes back with a report.
    EXPECT_EQ(expect_identifier(follow), ID_FIRST_NEW);
    EXPECT_EQ(output(), "");
    expect(TK_SEMICOLON, follow);
    EXPECT_EQ(expect_identifier(follow), -1);
    EXPECT_EQ(output(), "t.vhd(1): Error C0049 : Syntax error\n    Expecting [NAME] skipping input up to [;].\n");
    free_set(follow);
}

TEST_F(Diag, WarningNamesTokenLineErrorNamesScannerLine) {
    source("a ;\n\n b");
    TokenSet* follow = set_of({TK_SEMICOLON});
    expect(TK_NAME, follow);       // accepted on line 1
    lookahead(1);                  // the scanner reads ahead to line 3
    report_warning("C0012 : w");
    report_error_msg("C0050 : Type mismatch");
    EXPECT_EQ(output(), "t.vhd(1): Warning C0012 : w\nt.vhd(3): Error C0050 : Type mismatch\n");
    free_set(follow);
}

TEST_F(Diag, IntegerLiteralRange) {
    // 2#1#E31 is 2^31 and passes. 3#1#E20, about 3.5e9, and 1e10 are too large, so they report an
    // overflow and yield 1.0. The real literal 2.5e10 passes.
    const struct { const char* text; double value; int errors; } cases[] = {
        {"2147483647", 2147483647.0, 0}, {"2#1#E31", 2147483648.0, 0}, {"3#1#E20", 1.0, 1},
        {"1e10", 1.0, 1}, {"2.5e10", 2.5e10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset for each case so that the expected count applies to that literal alone.
        actx().error_count = 0;
        source(c.text);
        EXPECT_DOUBLE_EQ(check_integer_literal(), c.value);
        EXPECT_EQ(actx().error_count, c.errors);
    }
    EXPECT_NE(output().find("Error C0032 : Integer range overflow\n"), std::string::npos);
}

TEST_F(Diag, TokenDisplay) {
    const struct { int code; const char* text; } cases[] = {
        {TK_LPAREN, "[(]"}, {TK_BAR, "[|]"}, {TK_SEMICOLON, "[;]"}, {TK_TICK, "[']"}, {TK_REAL, "[REAL NUMBER]"},
        {TK_INTEGER, "[INTEGER NUMBER]"}, {TK_NAME, "[NAME]"}, {TK_C20, "[\"]"}, {TK_ARROW, "[=>]"},
        {TK_UNKNOWN, "[UNKNOWN]"}, {TK_EOF, "[END OF FILE]"}, {TK_BOX, "[<>]"}, {TK_BITSTR_X, "[STRING]"},
        {TK_STRING, "[STRING]"}, {N_STRING, "[STRING]"}, {TK_COMMENT, "[COMMENT]"},
        {ID_RANGE_ATTRIBUTE, "[range]"}, {TK_CHAR, "a character"}, {KW_END, "[end]"}, {N_INTEGER, "[integer]"},
        {6, "[array]"}, {490, "[unknown]"},
    };
    // Most codes show bracketed, a character shows as plain words, several string kinds share
    // [STRING], and an unknown code gives [unknown].
    for (const auto& c : cases) EXPECT_EQ(token_display(c.code), c.text) << c.code;
}

} // namespace

namespace {

TEST(MessageTable, EveryTextBeginsWithTheCodeOfItsName) {
    // The entries are built from messages.def in the same order as the Msg enum, so index i in the
    // table is Msg value i.
    const struct { const char* id; const char* text; } table[] = {
#define MSG(id, text) {#id, text},
#include "messages.def"
#undef MSG
    };
    ASSERT_EQ(sizeof table / sizeof table[0], static_cast<size_t>(Msg::COUNT_));
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
        // The first five characters of each id, the message code, must equal the first five
        // characters of its text.
        EXPECT_EQ(std::string(table[i].id, 5), std::string(table[i].text, 5)) << table[i].id;
        EXPECT_STREQ(msg_text(static_cast<Msg>(i)), table[i].text);
    }
}

} // namespace
