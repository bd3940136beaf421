// VHDL token function, reserved words and the parser's symbol table.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "vhdlparse.h"

namespace {
// The table is built on first use and shared by every input this file opens. The bucket counts and
// the last code are fixed settings.
prs_symtab* vhdl_table() {
    static prs_symtab* tab = nullptr;
    if (!tab) {
        prs_symtab_config cfg;
        cfg.name_buckets = 631;
        cfg.code_buckets = 1024;
        cfg.last_code = 1024;
        cfg.exact_extended = false;
        tab = prs_symtab_new(cfg);
    }
    return tab;
}

// Cleared once the reserved words are loaded, so vhdl_keywords_init fills the table only once per
// process.
bool keywords_pending = true;

struct keyword {
    const char* name;
    int code;
};

// Each reserved word is paired with the token code the parser matches. vhdl_token produces the
// codes missing here for punctuation and literals.
const keyword reserved_words[] = {
    {"access", 7},     {"open", 8},           {"alias", 15},      {"is", 17},
    {"new", 19},       {"architecture", 21},  {"of", 22},         {"begin", 23},
    {"end", 24},       {"assert", 25},        {"report", 26},     {"severity", 27},
    {"attribute", 29}, {"use", 31},           {"for", 32},        {"block", 33},
    {"case", 34},      {"when", 35},          {"others", 36},     {"component", 39},
    {"postponed", 40}, {"until", 41},         {"else", 42},       {"configuration", 43},
    {"constant", 44},  {"transport", 47},     {"reject", 48},     {"inertial", 49},
    {"to", 50},        {"downto", 51},        {"disconnect", 52}, {"after", 53},
    {"range", 54},     {"entity", 55},        {"procedure", 56},  {"function", 57},
    {"package", 58},   {"type", 59},          {"subtype", 60},    {"signal", 61},
    {"variable", 62},  {"label", 63},         {"literal", 64},    {"units", 65},
    {"group", 66},     {"file", 67},          {"all", 69},        {"exit", 70},
    {"abs", 73},       {"not", 74},           {"generate", 75},   {"if", 76},
    {"generic", 77},   {"map", 78},           {"then", 79},       {"elsif", 80},
    {"bus", 81},       {"while", 82},         {"library", 83},    {"null", 84},
    {"and", 85},       {"or", 86},            {"nand", 87},       {"nor", 88},
    {"xor", 89},       {"xnor", 90},          {"loop", 91},       {"in", 92},
    {"out", 93},       {"inout", 94},         {"buffer", 95},     {"linkage", 96},
    {"mod", 99},       {"rem", 100},          {"next", 101},      {"guarded", 102},
    {"body", 103},     {"port", 104},         {"process", 105},   {"record", 107},
    {"return", 114},   {"with", 116},         {"select", 117},    {"on", 118},
    {"sll", 119},      {"srl", 120},          {"sla", 121},       {"sra", 122},
    {"rol", 123},      {"ror", 124},          {"register", 125},  {"pure", 129},
    {"impure", 130},   {"array", 131},        {"shared", 132},    {"wait", 133},
    {"unaffected", 134},
};

inline int next() { return prs_next_char(); }
inline int cur() { return prs_in.cur; }

// Stores the scanned token's code and value. Callers return its void result to end the scan.
void set_token(int code, int value = 0) {
    prs_in.lex.code = code;
    prs_in.lex.value = value;
}

// Skips decimal digits (no value needed).
void skip_digits() {
    while (cur() >= '0' && cur() <= '9') next();
}
}  // namespace

prs_symtab* vhdl_symtab() { return vhdl_table(); }

int vhdl_reserved_word_count() { return static_cast<int>(sizeof reserved_words / sizeof reserved_words[0]); }

void vhdl_keywords_init() {
    if (!keywords_pending) return;
    prs_symtab* tab = vhdl_table();
    // The table is cleared before the words are added, so anything interned earlier is dropped.
    prs_symtab_clear(tab);
    // Reserved words go in with kind 0, which prs_scan_name reads back to tell them apart from
    // ordinary names.
    for (const keyword& k : reserved_words) prs_add_symbol_to(0, k.name, k.code, tab);
    keywords_pending = false;
}

void prs_scan_name() {
    // The buffer is static. A name longer than 1023 characters is still consumed in full, but only
    // its first 1023 characters are interned.
    static char text[1024];
    int n = 0;
    while (std::isalnum(cur()) || cur() == '_') {
        if (n < 1023) text[n++] = static_cast<char>(cur());
        next();
    }
    text[n] = 0;
    int kind = 1, code = 0;
    // kind goes in as 1 and comes back 0 for a reserved word, whose own code then becomes the
    // token. Any other name becomes token 2 with its interned code as the value.
    prs_intern(text, &kind, &code);
    if (kind == 0)
        set_token(code, 0);
    else
        set_token(2, code);
}

void prs_scan_number() {
    uint32_t value = 0;  // wraps; the value is not meaningful for long numbers
    int n = 0;
    while (cur() >= '0' && cur() <= '9') {
        // More than 255 digits abandons the parse through prs_give_up.
        if (++n > 255) prs_give_up("Number to long");
        // The mask keeps the value within 31 bits, so it stays non-negative when cast to int.
        value = (value * 10u + static_cast<uint32_t>(cur() - '0')) & 0x7FFFFFFFu;
        next();
    }
    set_token(3, static_cast<int>(value));
}

void vhdl_token() {
    for (;;) {
        int c = cur();
        while (c != 0 && std::isspace(c)) c = next();
        // This is the offset of the current character: characters read, minus those pushed back,
        // minus one for the current one.
        prs_in.lex.start = static_cast<int32_t>(prs_in.chars_read - prs_in.pushback - 1);
        prs_in.lex.value = 0;
        switch (c) {
        case '(': next(); return set_token(9);
        case ')': next(); return set_token(10);
        case '+': next(); return set_token(11);
        case '&': next(); return set_token(13);
        case ',': next(); return set_token(14);
        case ';': next(); return set_token(18);
        case '|': next(); return set_token(37);
        case '.': next(); return set_token(115);
        case '[': next(); return set_token(126);
        case ']': next(); return set_token(127);
        case '-':
            // Two dashes start a comment that runs to the end of the line or input; the loop then
            // scans again for the next token.
            if (next() == '-') {
                while (cur() != 0 && cur() != '\n') next();
                continue;  // comments are never delivered
            }
            return set_token(12);
        case ':':
            if (next() == '=') { next(); return set_token(45); }
            return set_token(16);
        case '=':
            if (next() == '>') { next(); return set_token(28); }
            return set_token(108);
        case '*':
            if (next() == '*') { next(); return set_token(72); }
            return set_token(97);
        case '/':
            if (next() == '=') { next(); return set_token(109); }
            return set_token(98);
        case '>':
            if (next() == '=') { next(); return set_token(113); }
            return set_token(112);
        case '<':
            c = next();
            if (c == '=') { next(); return set_token(111); }
            if (c == '>') { next(); return set_token(68); }
            return set_token(110);
        case '\'':
            // Three characters with an apostrophe at both ends, as in 'a', form one token 106.
            // Otherwise the apostrophe alone is token 20.
            if (prs_peek_char(1) != 0 && prs_peek_char(2) == '\'') {
                next(); next(); next();
                return set_token(106);
            }
            next();
            return set_token(20);
        // Text from '#' to the next '#', plus an optional uppercase E and its digits, is one token
        // 30. If the text ends first, the scan stops at the end.
        case '#':
            next();
            while (cur() != 0 && cur() != '#') next();
            if (cur() == '#') next();
            if (cur() == 'E') {
                next();
                skip_digits();
            }
            return set_token(30);
        case '\\':
            next();
            while (cur() != 0 && cur() != '\\') next();
            if (cur() == '\\') next();
            return set_token(71);
        case '"':
            next();
            // A quote followed directly by another quote stays inside the literal, so "a""b" is
            // one token 128.
            for (;;) {
                while (cur() != 0 && cur() != '"') next();
                if (cur() == 0) break;
                if (next() != '"') break;  // closing quote consumed
                next();                    // doubled quote: go on
            }
            return set_token(128);
        case 0:
            return set_token(0);
        default:
            break;
        }
        // Digits, an optional '.' with a fraction and an optional uppercase E with digits form one
        // token 46. prs_scan_number's own token is overwritten, but its 255-digit limit still
        // applies.
        if (c >= '0' && c <= '9') {
            skip_digits();
            if (cur() == '.') {
                next();
                prs_scan_number();
            }
            if (cur() == 'E') {
                next();
                prs_scan_number();
            }
            return set_token(46);
        }
        // Only ASCII letters start a name. Any other character is consumed alone as token 1.
        if (c < 128 && std::isalpha(c)) return prs_scan_name();
        next();
        return set_token(1);
    }
}

void vhdl_open_input(FILE* file, long offset, void* line, int column, int line_number) {
    // Every input opened here scans with vhdl_token against the shared table.
    prs_push_input(file, offset, line, column, line_number, vhdl_token, vhdl_table());
}
