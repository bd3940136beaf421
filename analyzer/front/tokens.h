// Token codes of the analyzer's scanner and the Token record.
// Reserved words come back as their fixed name id (KW_* in names.h).
#pragma once
#include <cstdint>

enum TokenCode : int {
    TK_LPAREN = 0,
    TK_RPAREN = 1,
    TK_COMMA = 2,
    TK_STAR = 3,
    TK_BAR = 4,
    TK_SEMICOLON = 5,
    TK_EQ = 7,
    TK_COLON = 8,
    TK_LT = 9,
    TK_GT = 10,
    TK_DOT = 11,
    TK_AMP = 12,
    TK_TICK = 13,
    TK_PLUS = 14,
    TK_MINUS = 15,
    TK_SLASH = 16,
    TK_REAL = 17,          // real literal
    TK_INTEGER = 18,       // integer literal
    TK_NAME = 19,          // identifier or extended identifier; value = name id
    TK_C20 = 20,           // shown as a double quote in messages; never scanned
    TK_ARROW = 21,         // =>
    TK_POW = 22,           // **
    TK_ASSIGN = 23,        // :=
    TK_UNKNOWN = 24,
    TK_EOF = 25,
    TK_NE = 26,            // /=
    TK_GE = 27,            // >=
    TK_LE = 28,            // <=
    TK_BOX = 29,           // <>
    TK_BITSTR_B = 120,
    TK_BITSTR_O = 121,
    TK_BITSTR_X = 122,
    TK_STRING = 124,       // value = string number
    TK_COMMENT = 125,      // internal only
    TK_LBRACKET = 350,
    TK_RBRACKET = 351,
    TK_CHAR = 493,         // character literal; value = character code
};

// End-of-file value of the scanner's current character.
constexpr int EOF_CHAR = 25;

struct Token {
    int32_t code = TK_EOF;
    // identifier: name id; character literal: code 0..255; string and
    // bit-string literal: string number; based integer literal: its value;
    // based real literal: 0; decimal literals: not set
    int32_t value = 0;
    double real = 0.0;     // numeric value of integer and real literals
};
