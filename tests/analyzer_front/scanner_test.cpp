/*
 * Drives the scanner through the FrontTest fixture: source() loads text in the chosen VHDL mode
 * and scans its first token, all_tokens() collects the tokens up to the end, and check_tokens
 * compares their codes and, where given, their values with a table. Further tests read the string
 * table, the lookahead buffer and the line counter, and the message output. Recoverable lexical
 * errors raise error_count and scanning continues, while fatal ones print an abort line and throw
 * FatalExit.
 */
#include "front_fixture.h"

#include <cmath>

namespace {

using Scanner = FrontTest;

// Expected token: code, and when given the value and the real value.
struct T {
    // value holds a name id, a string table index, a character code or a based literal's value.
    // Integer and real literals both carry their number in real, so decimal integers are checked
    // there.
    int code;
    long long value = -1;   // -1: not checked
    double real = NAN;      // NaN: not checked
};

struct Case {
    const char* name;
    std::string text;
    std::vector<T> tokens;
    bool vhdl93 = true;
};

// Id of the first new identifier after init_keywords; later new names take NEW + 1, NEW + 2 in
// order, while a name seen again keeps its id.
const int NEW = ID_FIRST_NEW;

void check_tokens(const std::vector<Token>& got, const std::vector<T>& want) {
    // A failed ASSERT returns from this helper, so the loop never indexes past the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << "token " << i;
        if (want[i].value != -1) {
            EXPECT_EQ(got[i].value, want[i].value) << "token " << i;
        }
        if (!std::isnan(want[i].real)) {
            EXPECT_DOUBLE_EQ(got[i].real, want[i].real) << "token " << i;
        }
    }
}

const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {"unit after number", "10ns", {{TK_INTEGER, -1, 10}, {TK_NAME, N_NS}}},
        {"exponent keeps integer", "1e3", {{TK_INTEGER, -1, 1000}}},
        {"negative exponent is real", "1E-3", {{TK_REAL, -1, 0.001}}},
        {"real", "3.25 12.5e1", {{TK_REAL, -1, 3.25}, {TK_REAL, -1, 125}}},
        {"underscores", "1_000 2_5.5", {{TK_INTEGER, -1, 1000}, {TK_REAL, -1, 25.5}}},
        {"based integer", "16#FF# 16#ff#", {{TK_INTEGER, 255, 255}, {TK_INTEGER, 255, 255}}},
        {"based real", "16#F.8#", {{TK_REAL, 0, 15.5}}},
        {"based exponent", "2#1010#E2", {{TK_INTEGER, -1, 40}}},
        {"base three", "3#11#", {{TK_INTEGER, 4, 4}}},
        {"based underscores", "2#1111_0000#", {{TK_INTEGER, 240, 240}}},
        {"largest integer", "2147483647", {{TK_INTEGER, -1, 2147483647.0}}},
        {"delimiters", "( ) , * | ; = : < > . & + - / => ** := /= >= <= <> [ ]",
         {{TK_LPAREN}, {TK_RPAREN}, {TK_COMMA}, {TK_STAR}, {TK_BAR}, {TK_SEMICOLON}, {TK_EQ}, {TK_COLON},
          {TK_LT}, {TK_GT}, {TK_DOT}, {TK_AMP}, {TK_PLUS}, {TK_MINUS}, {TK_SLASH}, {TK_ARROW}, {TK_POW},
          {TK_ASSIGN}, {TK_NE}, {TK_GE}, {TK_LE}, {TK_BOX}, {TK_LBRACKET}, {TK_RBRACKET}}},
        {"unknown characters", "! # $ % ? ^ { } ~ _ \xe9",
         {{TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN},
          {TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN}, {TK_UNKNOWN}}},
        {"qualified expression after a name", "T'('a')",
         {{TK_NAME, NEW}, {TK_TICK}, {TK_LPAREN}, {TK_CHAR, 'a'}, {TK_RPAREN}}},
        {"character literal after :=", "x := 'a';", {{TK_NAME, NEW}, {TK_ASSIGN}, {TK_CHAR, 'a'}, {TK_SEMICOLON}}},
        {"character literals after parenthesis", "('0','1')",
         {{TK_LPAREN}, {TK_CHAR, '0'}, {TK_COMMA}, {TK_CHAR, '1'}, {TK_RPAREN}}},
        {"tick character", "c = '''", {{TK_NAME, NEW}, {TK_EQ}, {TK_CHAR, '\''}}},
        {"attribute tick", "x'length", {{TK_NAME, NEW}, {TK_TICK}, {TK_NAME, N_LENGTH}}},
        {"range attribute", "s'range", {{TK_NAME, NEW}, {TK_TICK}, {TK_NAME, ID_RANGE_ATTRIBUTE}}},
        {"range reserved word", "0 to 1 range", {{TK_INTEGER}, {KW_TO}, {TK_INTEGER}, {KW_RANGE}}},
        {"reserved words ignore case", "ENTITY Entity entity", {{KW_ENTITY}, {KW_ENTITY}, {KW_ENTITY}}},
        {"string with doubled quote", "\"a\"\"b\"", {{TK_STRING, 1}}},
        {"bit strings", "B\"1010\" o\"17\" x\"F_F\" X\"\"",
         {{TK_BITSTR_B, 1}, {TK_BITSTR_O, 2}, {TK_BITSTR_X, 3}, {TK_BITSTR_X, 4}}},
        {"blank before the string", "B \"1\"", {{TK_NAME, NEW}, {TK_STRING, 1}}},
        {"comments", "a -- comment ; 'x'\nb--\n--last", {{TK_NAME, NEW}, {TK_NAME, NEW + 1}}},
        {"extended identifiers keep case", "\\Foo\\ \\foo\\ foo FOO \\foo\\",
         {{TK_NAME, NEW}, {TK_NAME, NEW + 1}, {TK_NAME, NEW + 2}, {TK_NAME, NEW + 2}, {TK_NAME, NEW + 1}}},
        {"backslash is unknown in VHDL'87", "\\a\\", {{TK_UNKNOWN}, {TK_NAME, NEW}, {TK_UNKNOWN}}, false},
        {"VHDL'93 words stay reserved in VHDL'87", "pure xnor", {{KW_PURE}, {KW_XNOR}}, false},
        {"Ctrl-Z ends the source", std::string("a\x1a b"), {{TK_NAME, NEW}}},
        {"byte 25 ends the source", std::string("a\x19 b"), {{TK_NAME, NEW}}},
        {"empty source", "", {}},
    };
    return c;
}

// The tick rules depend on the token before. After a name, T'('a') yields a tick; after := or (, a
// quoted character is a literal; and ''' is the tick character itself.
TEST_F(Scanner, LiteralFormsAndDelimiters) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Called per case so that ids restart at NEW.
        init_keywords();
        source(c.text, c.vhdl93);
        std::vector<Token> got = all_tokens();
        check_tokens(got, c.tokens);
        EXPECT_EQ(actx().error_count, 0);
    }
}

TEST_F(Scanner, StringTableTexts) {
    // Texts are stored in scan order from index 1. A doubled quote becomes one quote, a bit string
    // keeps its digits and underscore without the B, a newline stays, and an empty string is
    // stored as empty text; index 5 gives nullptr.
    source("\"a\"\"b\" B\"10_1\" \"multi\nline\" \"\"");
    all_tokens();
    ASSERT_EQ(string_count(), 4);
    EXPECT_STREQ(string_text(1), "a\"b");
    EXPECT_STREQ(string_text(2), "10_1");
    EXPECT_STREQ(string_text(3), "multi\nline");
    EXPECT_STREQ(string_text(4), "");
    EXPECT_EQ(string_text(5), nullptr);
}

TEST_F(Scanner, LinesCountedAndLookahead) {
    source("a\nb\r\n\n c -- x\nd 'x'");
    EXPECT_EQ(current_token().value, NEW);
    // Lines are counted as a 1 and b 2; the \r\n counts once, so the blank line is 3, c is 4 and d
    // is 5. Scanning three tokens ahead has reached d.
    lookahead(3);
    EXPECT_EQ(lookahead_token(1).value, NEW + 1);
    EXPECT_EQ(lookahead_token(2).value, NEW + 2);
    EXPECT_EQ(lookahead_token(3).value, NEW + 3);
    EXPECT_EQ(actx().line, 5);  // the scanner is past d
    next_token();
    EXPECT_EQ(current_token().value, NEW + 1);
    EXPECT_EQ(previous_token().value, NEW);
    next_token();
    next_token();
    next_token();
    // The tick rule looks at the token scanned last (d, an identifier).
    EXPECT_EQ(current_token().code, TK_TICK);
    lookahead(16);
    // The 16th slot, past the end of the source, reads as TK_EOF.
    EXPECT_EQ(lookahead_token(16).code, TK_EOF);
}

struct ErrCase {
    const char* name;
    std::string text;
    const char* message;   // expected output line(s)
    std::vector<T> tokens;
};

TEST_F(Scanner, LexicalErrorsAreCountedAndScanningGoesOn) {
    // Out-of-range numbers are clamped to 2147483647 and scanning goes on, e.g. 9999999999 then 5.
    // An unterminated extended identifier ends at the line end, so x on the next line is a new
    // name.
    const std::vector<ErrCase> errs = {
        {"integer overflow", "9999999999 5",
         "t.vhd(1): Error C0171 : Numeric literal out of range\n",
         {{TK_INTEGER, -1, 2147483647.0}, {TK_INTEGER, -1, 5}}},
        {"many digits", std::string(400, '1'), "t.vhd(1): Error C0171 : Numeric literal out of range\n",
         {{TK_INTEGER, -1, 2147483647.0}}},
        {"based overflow", "16#FFFFFFFFF#", "t.vhd(1): Error C0171 : Numeric literal out of range\n",
         {{TK_INTEGER, 2147483647, 2147483647.0}}},
        {"real overflow", "1.0e999", "t.vhd(1): Error C0171 : Numeric literal out of range\n", {{TK_REAL}}},
        {"invalid digit", "16#FG#", "t.vhd(1): Error C0132 : Invalid digit for based literal, base 16\n",
         {{TK_INTEGER}}},
        {"digit not below base", "8#9#", "t.vhd(1): Error C0132 : Invalid digit for base 8\n", {{TK_INTEGER}}},
        {"unterminated string", "x\n\"abc\nd",
         "t.vhd(3): Error C0133 : Error on line 1: Non-terminating string\n", {{TK_NAME}, {TK_STRING}}},
        {"unterminated extended identifier", "\\abc\nx",
         "t.vhd(1): Error C0147 : Unterminated extended identifier\n", {{TK_NAME, NEW}, {TK_NAME, NEW + 1}}},
    };
    for (const ErrCase& c : errs) {
        SCOPED_TRACE(c.name);
        init_keywords();
        // Reset per case, so each case must raise exactly one error; the output slice taken from
        // before holds only this case's lines.
        actx().error_count = 0;
        long before = static_cast<long>(output().size());
        source(c.text);
        std::vector<Token> got = all_tokens();
        EXPECT_EQ(output().substr(before), c.message);
        EXPECT_EQ(actx().error_count, 1);
        check_tokens(got, c.tokens);
    }
}

TEST_F(Scanner, FatalLexicalErrors) {
    const struct { const char* name; std::string text; const char* message; } cases[] = {
        {"base above 16", "17#1#", "C0143 : Invalid base"},
        {"base below 2", "1#0#", "C0143 : Invalid base"},
        {"identifier of 1024 characters", std::string(1024, 'a'), "C0200 : String too long"},
        {"string of 1024 characters", "\"" + std::string(1024, 'a') + "\"", "C0200 : String too long"},
        {"extended identifier too long", "\\" + std::string(1100, 'a') + "\\", "C0200 : String too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long before = static_cast<long>(output().size());
        // source() already scans the first token, so the throw can come from it as well as from
        // all_tokens().
        EXPECT_THROW(
            {
                source(c.text);
                all_tokens();
            },
            FatalExit);
        std::string out = output().substr(before);
        EXPECT_NE(out.find(std::string("t.vhd(1): Error ") + c.message + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find("t.vhd(1): Error Aborting compile\n"), std::string::npos) << out;
    }
}

TEST_F(Scanner, LongestTextsAccepted) {
    // 1023 characters is the longest identifier or string accepted; 1024 is fatal in
    // FatalLexicalErrors.
    source(std::string(1023, 'a') + " \"" + std::string(1023, 'b') + "\"");
    std::vector<Token> got = all_tokens();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, TK_NAME);
    EXPECT_EQ(std::string(string_text(1)).size(), 1023u);
    EXPECT_EQ(actx().error_count, 0);
}

} // namespace
