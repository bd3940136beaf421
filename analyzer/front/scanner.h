// Source scanner: reads the source one byte at a time, counts lines and
// delivers tokens with a lookahead ring of 16.
#pragma once
#include <cstdio>

#include "tokens.h"

constexpr int LOOKAHEAD_MAX = 16;
constexpr int TEXT_BUFFER_SIZE = 1024;   // identifiers, strings, paths: at most 1023 characters

// Makes `in` the source (not closed by the scanner) and resets the scanner:
// line 1, empty ring, string table and token records cleared. The current
// character is not read yet (call next_char once).
void scanner_open(std::FILE* in);
// Reads the next character (handles the line count after a line feed).
void next_char();
// Current character (EOF_CHAR at end of file).
int current_char();
// Scans one token into the scanner's last-token record and returns it.
const Token& scan_token();
// Previous := current; current := next token (from the ring when pending).
void next_token();
// Makes sure n (1..16) tokens stand in the ring.
void lookahead(int n);
// The k-th token after the current one (k from 1 to the pending count).
const Token& lookahead_token(int k);

// Current and previous tokens.
const Token& current_token();
const Token& previous_token();

// String table: texts of string and bit-string literals, numbered from 1.
int string_count();
// Text of string n, or null when no such string.
const char* string_text(int n);
