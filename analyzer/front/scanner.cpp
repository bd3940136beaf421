// Source scanner with a 16-token lookahead ring.
#include "scanner.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "context.h"
#include "diag.h"
#include "names.h"

namespace {

std::FILE* g_in = nullptr;
int g_ch = EOF_CHAR;        // current character
int g_peeked = -1;          // byte read ahead by peek_char, or -1
bool g_at_end = false;      // end of file (or byte 25/26) seen: stays at end
Token g_cur, g_prev, g_last;
Token g_ring[LOOKAHEAD_MAX];
int g_head = 0;
int g_pending = 0;
// Texts of string and bit-string literals, numbered from 1 in scan order and cleared by
// scanner_open.
std::vector<std::string> g_strings;
// Holds identifier and extended-identifier text while it is built.
char g_text[TEXT_BUFFER_SIZE];

int read_byte() {
    if (g_at_end) return EOF_CHAR;
    int b;
    if (g_peeked >= 0) {
        b = g_peeked;
        g_peeked = -1;
    } else {
        b = g_in ? std::getc(g_in) : EOF;
    }
    // Bytes 25 and 26 end the input just like EOF, and g_at_end then keeps every later read at
    // EOF_CHAR.
    if (b == EOF || b == 26 || b == 25) {
        g_at_end = true;
        return EOF_CHAR;
    }
    return b;
}

// The byte after the current character, without consuming anything.
int peek_char() {
    if (g_at_end) return EOF_CHAR;
    if (g_peeked < 0) {
        int b = g_in ? std::getc(g_in) : EOF;
        // EOF is stored as 26 so that read_byte, when it takes this byte, also ends the input.
        g_peeked = b == EOF ? 26 : b;
    }
    return (g_peeked == 26 || g_peeked == 25) ? EOF_CHAR : g_peeked;
}

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int scan_integer() {
    int64_t v = 0;
    bool over = false;
    while (is_digit(g_ch)) {
        if (!over) {
            v = v * 10 + (g_ch - '0');
            // Accumulation stops at the first overflow, but the remaining digits are still
            // consumed. For example, 2147483648 reports C0171 and gives 2147483647.
            if (v > 2147483647) over = true;
        }
        next_char();
        while (g_ch == '_') next_char();
    }
    if (over) {
        report_error_msg(Msg::C0171_NUMERIC_LITERAL_OUT_OF_RANGE);
        return 2147483647;
    }
    return static_cast<int>(v);
}

int digit_value(int c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void scan_based_literal(int base, Token& t) {
    // The base is the number before '#', so 17#1# is fatal.
    if (base < 2 || base > 16) fatal_error(Msg::C0143_INVALID_BASE);
    int64_t iv = 0;
    bool over = false;
    double ipart = 0.0;
    while (g_ch == '_') next_char();
    while (g_ch != '#' && g_ch != '.' && g_ch != EOF_CHAR) {
        if (g_ch == '_') {
            next_char();
            continue;
        }
        int d = digit_value(g_ch);
        // Bad digits are reported and skipped, with one message per character, and the scan
        // continues up to '#' or '.'.
        if (d < 0) {
            report_error_msg(msg_format(Msg::C0132_INVALID_DIGIT_FOR_BASED_LITERAL_BASE, base).c_str());
        } else if (d >= base) {
            report_error_msg(msg_format(Msg::C0132_INVALID_DIGIT_FOR_BASE, base).c_str());
        } else {
            // The double keeps growing after the integer form overflows, so a real-valued based
            // literal keeps its full magnitude.
            ipart = ipart * base + d;
            if (!over) {
                iv = iv * base + d;
                if (iv > 2147483647) over = true;
            }
        }
        next_char();
    }
    if (g_ch == '.') {
        next_char();
        double frac = 0.0, scale = 1.0;
        while (g_ch != '#' && g_ch != EOF_CHAR) {
            if (g_ch == '_') {
                next_char();
                continue;
            }
            int d = digit_value(g_ch);
            if (d < 0 || d >= base) {
                report_error_msg(msg_format(Msg::C0132_INVALID_DIGIT_FOR_BASED_LITERAL_BASE, base).c_str());
            } else {
                scale /= base;
                frac += d * scale;
            }
            next_char();
        }
        // For example, 2#1.1# gives 1 + 0.5 = 1.5.
        t.code = TK_REAL;
        t.value = 0;
        t.real = ipart + frac;
        // A value that is not finite is reported and replaced by DBL_MAX.
        if (!std::isfinite(t.real)) {
            report_error_msg(Msg::C0171_NUMERIC_LITERAL_OUT_OF_RANGE);
            t.real = DBL_MAX;
        }
    } else {
        t.code = TK_INTEGER;
        if (over) {
            report_error_msg(Msg::C0171_NUMERIC_LITERAL_OUT_OF_RANGE);
            iv = 2147483647;
        }
        t.value = static_cast<int32_t>(iv);
        t.real = static_cast<double>(iv);
    }
    // Consumes the closing '#'.
    if (g_ch != EOF_CHAR) next_char();
}

void scan_number(Token& t) {
    int n = scan_integer();
    int base = 10;
    if (g_ch == '.') {
        next_char();
        t.code = TK_REAL;
        double v = n, scale = 1.0;
        while (is_digit(g_ch)) {
            scale *= 10.0;
            // For example, "1.25" is built as 1 + 2/10 + 5/100.
            v += (g_ch - '0') / scale;
            next_char();
            while (g_ch == '_') next_char();
        }
        t.real = v;
    } else if (g_ch == '#') {
        next_char();
        scan_based_literal(n, t);
        // Kept so that an exponent scales by the literal's own base: 16#1#E2 is 1 * 16^2 = 256.
        base = n;
    } else {
        t.code = TK_INTEGER;
        t.real = n;
    }
    if (g_ch == 'E' || g_ch == 'e') {
        next_char();
        bool neg = false;
        if (g_ch == '-' || g_ch == '+') {
            neg = g_ch == '-';
            next_char();
        }
        int e = scan_integer();
        if (neg) e = -e;
        double r = t.real * std::pow(static_cast<double>(base), static_cast<double>(e));
        // An overflowing result is reported and clamped to DBL_MAX or -DBL_MAX, following the sign
        // of the mantissa.
        if (!std::isfinite(r)) {
            report_error_msg(Msg::C0171_NUMERIC_LITERAL_OUT_OF_RANGE);
            r = t.real < 0 ? -DBL_MAX : DBL_MAX;
        }
        t.real = r;
        // A negative exponent makes the literal real even without a point. 1E-2 is TK_REAL 0.01,
        // while 1E2 stays TK_INTEGER with real value 100.
        if (neg) t.code = TK_REAL;
    }
}

// Collects a string literal (current character: the opening quote) into the
// string table; returns its number.
int scan_string() {
    // Taken before scanning, so an unterminated string reports the line where it began.
    int start_line = actx().token_line;
    std::string s;
    next_char();
    for (;;) {
        if (g_ch == EOF_CHAR) {
            report_error_msg(msg_format(Msg::C0133_ERROR_ON_LINE_NON_TERMINATING_STRING, start_line).c_str());
            break;
        }
        if (g_ch == '"') {
            next_char();
            // A doubled quote stands for one quote character, so "a""b" collects a"b.
            if (g_ch != '"') break;
        }
        if (s.size() >= TEXT_BUFFER_SIZE - 1) fatal_error(Msg::C0200_STRING_TOO_LONG);
        s.push_back(static_cast<char>(g_ch));
        next_char();
    }
    g_strings.push_back(std::move(s));
    // The 1-based position is the literal's number, the same numbering string_text uses.
    return static_cast<int>(g_strings.size());
}

void put_text(int& len, int c) {
    // The text is re-terminated after each character, so name_id can read it directly.
    if (len >= TEXT_BUFFER_SIZE - 1) fatal_error(Msg::C0200_STRING_TOO_LONG);
    g_text[len++] = static_cast<char>(c);
    g_text[len] = 0;
}

void skip_comment_line() {
    while (g_ch != '\n' && g_ch != EOF_CHAR) next_char();
    ++actx().token_line;
    // A comment ends the line, so syntax reports are switched back on.
    actx().syntax_report = 1;
}

void two_char(Token& t, int second, int code2, int code1) {
    next_char();
    if (g_ch == second) {
        next_char();
        t.code = code2;
    } else {
        t.code = code1;
    }
}

} // namespace

// Until next_char is called the current character is 0, which scan_token would turn into
// TK_UNKNOWN. next_char must therefore load the first character before the first token is scanned.
void scanner_open(std::FILE* in) {
    g_in = in;
    g_ch = EOF_CHAR;
    g_peeked = -1;
    g_at_end = false;
    g_cur = g_prev = g_last = Token();
    g_head = g_pending = 0;
    g_strings.clear();
    actx().line = 1;
    // The first next_char must not count a line: the "consumed" character is none.
    g_ch = 0;
}

void next_char() {
    // The line is counted when the newline is consumed rather than when it is read, so a token
    // ending at the newline still carries its own line.
    if (g_ch == '\n') {
        ++actx().line;
        actx().syntax_report = 1;
    }
    g_ch = read_byte();
}

int current_char() { return g_ch; }

const Token& scan_token() {
    // This is the last scanned token, which under lookahead can be ahead of current_token. The
    // tick and range rules below depend on it.
    int last_code = g_last.code;
    Token t;
    for (;;) {
        while (g_ch == ' ' || g_ch == '\t' || g_ch == '\n' || g_ch == '\v' || g_ch == '\f' || g_ch == '\r')
            next_char();
        switch (g_ch) {
            case '(': t.code = TK_LPAREN; next_char(); break;
            case ')': t.code = TK_RPAREN; next_char(); break;
            case ',': t.code = TK_COMMA; next_char(); break;
            case ';': t.code = TK_SEMICOLON; next_char(); break;
            case '|': t.code = TK_BAR; next_char(); break;
            case '&': t.code = TK_AMP; next_char(); break;
            case '+': t.code = TK_PLUS; next_char(); break;
            case '.': t.code = TK_DOT; next_char(); break;
            case '[': t.code = TK_LBRACKET; next_char(); break;
            case ']': t.code = TK_RBRACKET; next_char(); break;
            case '*': two_char(t, '*', TK_POW, TK_STAR); break;
            case '=': two_char(t, '>', TK_ARROW, TK_EQ); break;
            case ':': two_char(t, '=', TK_ASSIGN, TK_COLON); break;
            case '/': two_char(t, '=', TK_NE, TK_SLASH); break;
            case '>': two_char(t, '=', TK_GE, TK_GT); break;
            case '<':
                next_char();
                if (g_ch == '=') { t.code = TK_LE; next_char(); }
                else if (g_ch == '>') { t.code = TK_BOX; next_char(); }
                else t.code = TK_LT;
                break;
            case '-':
                next_char();
                if (g_ch == '-') {
                    skip_comment_line();
                    // A comment produces no token; the loop restarts at the next non-blank
                    // character.
                    continue;
                }
                t.code = TK_MINUS;
                break;
            case '"':
                t.code = TK_STRING;
                t.value = scan_string();
                break;
            case '\'': {
                next_char();                 // g_ch: the character after the tick
                int c = g_ch;
                // A character literal needs a quote right after the character and no name just
                // before the tick. After "(" the text 'a' gives TK_CHAR with the character's code;
                // after a name, the tick stays TK_TICK.
                if (c != EOF_CHAR && peek_char() == '\'' && last_code != TK_NAME) {
                    t.code = TK_CHAR;
                    t.value = c & 0xFF;
                    // Two reads: one past the character and one past the closing quote.
                    next_char();
                    next_char();
                } else {
                    t.code = TK_TICK;
                }
                break;
            }
            case '\\':
                // A backslash starts an extended identifier only in VHDL'93 mode; when -87 clears
                // that switch it is an unknown token.
                if (!actx().vhdl93) {
                    next_char();
                    t.code = TK_UNKNOWN;
                    break;
                }
                {
                    int len = 0;
                    put_text(len, '\\');
                    next_char();
                    while (g_ch != '\\' && g_ch != '\r' && g_ch != '\n' && g_ch != EOF_CHAR) {
                        put_text(len, g_ch);
                        next_char();
                    }
                    // The text is kept even when the identifier is unterminated.
                    if (g_ch != '\\') report_error_msg(Msg::C0147_UNTERMINATED_EXTENDED_IDENTIFIER);
                    // The closing character, unless it is end of file, is stored with the name, so
                    // lookup matches the full text exactly.
                    if (g_ch != EOF_CHAR) put_text(len, g_ch);
                    t.code = TK_NAME;
                    // Interning gives each distinct extended identifier a single id.
                    t.value = name_id(g_text);
                    next_char();
                }
                break;
            case EOF_CHAR:
                t.code = TK_EOF;
                break;
            default:
                if (is_digit(g_ch)) {
                    scan_number(t);
                } else if (is_letter(g_ch)) {
                    int up = g_ch & ~0x20;
                    // B, O or X (in either case) directly followed by a quote starts a bit-string
                    // literal instead of an identifier.
                    if ((up == 'B' || up == 'O' || up == 'X') && peek_char() == '"') {
                        t.code = up == 'B' ? TK_BITSTR_B : up == 'O' ? TK_BITSTR_O : TK_BITSTR_X;
                        next_char();
                        t.value = scan_string();
                        break;
                    }
                    int len = 0;
                    while (is_letter(g_ch) || is_digit(g_ch) || g_ch == '_') {
                        put_text(len, g_ch);
                        next_char();
                    }
                    int kind = 0, id = 0;
                    prs_intern_in(name_table(), g_text, &kind, &id);
                    if (kind == 0) {
                        // "range" right after a tick is the RANGE attribute name, not the reserved
                        // word, so T'range gives TK_NAME with ID_RANGE_ATTRIBUTE.
                        if (id == KW_RANGE && last_code == TK_TICK) {
                            t.code = TK_NAME;
                            t.value = ID_RANGE_ATTRIBUTE;
                        } else {
                            // A reserved word uses its id as its token code.
                            t.code = id;
                        }
                    } else {
                        t.code = TK_NAME;
                        t.value = id;
                    }
                } else {
                    t.code = TK_UNKNOWN;
                    next_char();
                }
                break;
        }
        break;
    }
    // The returned reference is to g_last, which the next scan overwrites; callers copy it.
    g_last = t;
    return g_last;
}

void next_token() {
    g_prev = g_cur;
    // Tokens already scanned by lookahead are consumed first, in order, before any new scanning.
    if (g_pending > 0) {
        g_cur = g_ring[g_head];
        g_head = (g_head + 1) % LOOKAHEAD_MAX;
        --g_pending;
    } else {
        g_cur = scan_token();
    }
}

void lookahead(int n) {
    // The ring holds at most 16 tokens, so larger requests are clamped.
    if (n > LOOKAHEAD_MAX) n = LOOKAHEAD_MAX;
    while (g_pending < n) {
        // Fills the slot after the last pending token, wrapping modulo 16.
        g_ring[(g_head + g_pending) % LOOKAHEAD_MAX] = scan_token();
        ++g_pending;
    }
}

// k = 1 is the token after the current one. The result is meaningful only after lookahead(k) has
// filled that many slots.
const Token& lookahead_token(int k) {
    if (k < 1) k = 1;
    if (k > LOOKAHEAD_MAX) k = LOOKAHEAD_MAX;
    return g_ring[(g_head + k - 1) % LOOKAHEAD_MAX];
}

const Token& current_token() { return g_cur; }
const Token& previous_token() { return g_prev; }

int string_count() { return static_cast<int>(g_strings.size()); }

const char* string_text(int n) {
    // Numbers outside 1..count give null, which get_string turns into a fatal error.
    if (n < 1 || n > static_cast<int>(g_strings.size())) return nullptr;
    return g_strings[n - 1].c_str();
}
