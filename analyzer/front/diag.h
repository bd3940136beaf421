// Diagnostics: errors, warnings, constraint errors and fatal errors with the
// source path and line, and the parser's panic-mode recovery (expect,
// check_follow). Every message text of the analyzer is in messages.def and is
// reached through Msg.
#pragma once
#include <string>

#include "context.h"

struct TokenSet;

enum class Msg : int {
#define MSG(id, text) id,
#include "messages.def"
#undef MSG
    COUNT_
};

// The text of a message.
const char* msg_text(Msg m);
// The text with printf-style values inserted (at most 1023 characters kept).
std::string msg_format(Msg m, ...);

// Counts an error and prints "%s(%d): Error %s" (source path, current line,
// text), or "Error %s" when no source path is known yet.
void report_error_msg(const char* text);
void report_error_msg(Msg m);
// Counts an error and prints "%s(%d): Constraint %s" (token line).
void report_constraint(const char* text);
void report_constraint(Msg m);
// Counts a warning and prints "%s(%d): Warning %s" (token line).
void report_warning(const char* text);
void report_warning(Msg m);
// Reports the text as an error, then abort_compile, then ends the program
// with status 1.
[[noreturn]] void fatal_error(const char* text);
[[noreturn]] void fatal_error(Msg m);
// Reports "Aborting compile" as a counted error and runs the program's
// clean-up (context cleanup_hook).
void abort_compile();
// Prints a line as is (progress lines, summary) and flushes.
void print_line(const char* text);

// Accepts the current token when it has `code` (token line := current line,
// next token); otherwise syntax_error_skip(follow, 0, code).
void expect(int code, const TokenSet* follow);
// When the current token is not in `follow`: syntax_error_skip(follow, 1, code).
void check_follow(const TokenSet* follow);
// Panic-mode recovery: reports "C0049 : Syntax error" and the Expecting / Not
// expecting line when the report switch is on, skips tokens up to one in
// `follow` or END OF FILE, and silences syntax errors until the next line.
void syntax_error_skip(const TokenSet* follow, int not_expecting, int code);
// Name id of the current identifier token or -1; then expect(TK_NAME, follow).
int expect_identifier(const TokenSet* follow);
// Value of the current token; an integer literal of magnitude above
// 2147483648 reports C0032 and gives 1.0.
double check_integer_literal();
// Prints a token code as syntax messages show it ("[;]", "a character", ...).
void print_token(int code);
// The same text as print_token prints.
std::string token_display(int code);
