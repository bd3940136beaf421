// Message output and panic-mode syntax recovery.
#include "diag.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "names.h"
#include "scanner.h"
#include "tokensets.h"

namespace {

// Built from the same messages.def list as the Msg enumerators, so each Msg value indexes its own
// text here; the two lists must keep the same order.
const char* const kMessages[] = {
#define MSG(id, text) text,
#include "messages.def"
#undef MSG
};

// True only between fatal_error's first report and the end of its abort_compile call.
bool g_aborting = false;

void emit(DiagKind kind, const char* text) {
    AnalyzerContext& c = actx();
    // When a hook is installed it alone writes the line; the report function has already counted
    // the message, and nothing is flushed here.
    if (c.format_hook) {
        c.format_hook(kind, text);
        return;
    }
    const char* word = kind == DiagKind::Error ? "Error" : kind == DiagKind::Warning ? "Warning" : "Constraint";
    if (c.source_path.empty()) {
        std::fprintf(c.out, "%s %s\n", word, text);
    } else {
        // Errors carry the scanner's current line, while warnings and constraint errors carry the
        // line of the last accepted token. The two differ when the scanner has read past a
        // newline.
        int line = kind == DiagKind::Error ? c.line : c.token_line;
        std::fprintf(c.out, "%s(%d): %s %s\n", c.source_path.c_str(), line, word, text);
    }
    std::fflush(c.out);
}

} // namespace

const char* msg_text(Msg m) {
    int i = static_cast<int>(m);
    // Out-of-range values, COUNT_ included, give the empty text instead of reading past the table.
    if (i < 0 || i >= static_cast<int>(Msg::COUNT_)) return "";
    return kMessages[i];
}

std::string msg_format(Msg m, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, m);
    // vsnprintf truncates, so a result longer than 1023 characters is cut and still terminated.
    std::vsnprintf(buf, sizeof buf, msg_text(m), ap);
    va_end(ap);
    return buf;
}

void report_error_msg(const char* text) {
    ++actx().error_count;
    emit(DiagKind::Error, text);
}

void report_constraint(const char* text) {
    ++actx().error_count;
    emit(DiagKind::Constraint, text);
}

void report_warning(const char* text) {
    ++actx().warning_count;
    emit(DiagKind::Warning, text);
}

void report_error_msg(Msg m) { report_error_msg(msg_text(m)); }
void report_constraint(Msg m) { report_constraint(msg_text(m)); }
void report_warning(Msg m) { report_warning(msg_text(m)); }

void abort_compile() {
    report_error_msg("Aborting compile");
    if (actx().cleanup_hook) actx().cleanup_hook();
}

void fatal_error(const char* text) {
    AnalyzerContext& c = actx();
    // A fatal error inside the clean-up of another one only ends the program.
    if (!g_aborting) {
        g_aborting = true;
        report_error_msg(text);
        abort_compile();
        g_aborting = false;
    }
    std::fflush(c.out);
    // If the hook returns anyway, std::exit still ends the process with status 1.
    if (c.exit_hook) c.exit_hook(1);
    std::exit(1);
}

void fatal_error(Msg m) { fatal_error(msg_text(m)); }

void print_line(const char* text) {
    std::fprintf(actx().out, "%s\n", text);
    std::fflush(actx().out);
}

std::string token_display(int code) {
    static const char* const kDelims[] = {"(", ")", ",", "*", "|", ";", nullptr, "=", ":",
                                          "<", ">", ".", "&", "'", "+", "-", "/"};
    const char* t = nullptr;
    // Codes 0 to 16 are the single-character delimiters by position. Slot 6 has no text, so that
    // code falls through to the switch.
    if (code >= 0 && code <= 16 && kDelims[code]) t = kDelims[code];
    else switch (code) {
        case TK_REAL: t = "REAL NUMBER"; break;
        case TK_INTEGER: t = "INTEGER NUMBER"; break;
        case TK_NAME: t = "NAME"; break;
        case TK_C20: t = "\""; break;
        case TK_ARROW: t = "=>"; break;
        case TK_POW: t = "**"; break;
        case TK_ASSIGN: t = ":="; break;
        case TK_UNKNOWN: t = "UNKNOWN"; break;
        case TK_EOF: t = "END OF FILE"; break;
        case TK_NE: t = "/="; break;
        case TK_GE: t = ">="; break;
        case TK_LE: t = "<="; break;
        case TK_BOX: t = "<>"; break;
        case TK_BITSTR_B: case TK_BITSTR_O: case TK_BITSTR_X: case TK_STRING: case N_STRING:
            t = "STRING"; break;
        case TK_COMMENT: t = "COMMENT"; break;
        case ID_RANGE_ATTRIBUTE: t = "range"; break;
        // This is the only form returned without square brackets.
        case TK_CHAR: return "a character";
        // Reserved words and names show their table text once the table exists. For example,
        // KW_END prints as the reserved word's text in brackets.
        default: t = name_table() ? name_of(code) : "unknown"; break;
    }
    return std::string("[") + t + "]";
}

void print_token(int code) { std::fputs(token_display(code).c_str(), actx().out); }

void syntax_error_skip(const TokenSet* follow, int not_expecting, int code) {
    AnalyzerContext& c = actx();
    bool on = c.syntax_report != 0;
    if (on) report_error_msg(Msg::C0049_SYNTAX_ERROR);
    // Skipping stops at END OF FILE even when it is not in follow, so recovery always ends.
    // token_line follows along, so later messages point at the skipped lines.
    while (current_token().code != TK_EOF && !set_test(follow, current_token().code)) {
        c.token_line = c.line;
        next_token();
    }
    if (on) {
        std::fputs(not_expecting ? "    Not expecting " : "    Expecting ", c.out);
        print_token(code);
        std::fputs(" skipping input up to ", c.out);
        print_token(current_token().code);
        std::fputs(".\n", c.out);
        std::fflush(c.out);
    }
    // Cleared even when this report was silent. It is set again only when a newline or comment
    // line is passed, so further syntax errors on the same line are not printed.
    c.syntax_report = 0;
}

void expect(int code, const TokenSet* follow) {
    if (current_token().code == code) {
        actx().token_line = actx().line;
        next_token();
    } else {
        syntax_error_skip(follow, 0, code);
    }
}

void check_follow(const TokenSet* follow) {
    int code = current_token().code;
    if (!set_test(follow, code)) syntax_error_skip(follow, 1, code);
}

int expect_identifier(const TokenSet* follow) {
    // Read before expect moves to the next token. A missing name gives -1 after the recovery.
    int id = current_token().code == TK_NAME ? current_token().value : -1;
    expect(TK_NAME, follow);
    return id;
}

double check_integer_literal() {
    const Token& t = current_token();
    // For example, 3E9 scans as TK_INTEGER with real value 3e9 and is reported here, while
    // 2147483648 itself is let through.
    if (t.code == TK_INTEGER && std::fabs(t.real) > 2147483648.0) {
        report_error_msg(Msg::C0032_INTEGER_RANGE_OVERFLOW);
        return 1.0;
    }
    return t.real;
}
