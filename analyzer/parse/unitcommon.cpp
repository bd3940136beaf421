#include "unitcommon.h"

#include <cstring>

#include "context.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"

int arch_no_instances = 1;
int arch_no_drivers = 1;

void skip_parenthesized() {
    int depth = 0;
    while (tok() != TK_EOF) {
        if (tok() == TK_LPAREN) ++depth;
        else if (tok() == TK_RPAREN && --depth == 0) {
            next_token();
            return;
        }
        next_token();
    }
}

static bool closes_with_keyword(int code) {
    switch (code) {
        case KW_IF: case KW_CASE: case KW_LOOP: case KW_PROCESS: case KW_BLOCK: case KW_GENERATE:
        case KW_COMPONENT: case KW_RECORD: case KW_UNITS: case KW_FUNCTION: case KW_PROCEDURE:
        case KW_FOR: case KW_POSTPONED: return true;
        default: return false;
    }
}

void skip_part(bool stop_at_begin, bool configuration, const TokenSet* follow) {
    int depth = 0, paren = 0;
    bool in_spec = false, open_if = false;
    int prev = -1;
    while (tok() != TK_EOF) {
        int t = tok();
        if (depth == 0 && paren == 0 && !in_spec) {
            if (t == KW_END) return;
            if (stop_at_begin && t == KW_BEGIN) return;
            if (t == KW_USE && !configuration) {
                declarative_use_clause(follow);
                prev = TK_SEMICOLON;
                continue;
            }
            if (t == KW_GROUP) {
                report_error_msg(Msg::C0227_DEPRECATED_FEATURE_UNSUPPORTED_GROUP);
                while (tok() != TK_EOF && tok() != TK_SEMICOLON) next_token();
                if (tok() == TK_SEMICOLON) next_token();
                prev = TK_SEMICOLON;
                continue;
            }
        }
        switch (t) {
            case TK_LPAREN: ++paren; break;
            case TK_RPAREN: if (paren > 0) --paren; break;
            case TK_SEMICOLON: if (paren == 0) in_spec = false; break;
            case KW_FUNCTION:
            case KW_PROCEDURE:
                if (prev != TK_COLON) {
                    in_spec = true;
                    paren = 0;
                }
                break;
            case KW_IS:
                if (in_spec && paren == 0) {
                    in_spec = false;
                    ++depth;
                }
                break;
            case KW_END:
                if (depth > 0) --depth;
                next_token();
                while (closes_with_keyword(tok())) next_token();
                prev = KW_END;
                continue;
            case KW_PROCESS: case KW_BLOCK: case KW_RECORD: case KW_UNITS: case KW_CASE: case KW_LOOP: ++depth; break;
            case KW_COMPONENT: if (prev != TK_COLON) ++depth; break;
            case KW_IF:
                ++depth;
                open_if = true;
                break;
            case KW_THEN: open_if = false; break;
            case KW_GENERATE:
                if (open_if) open_if = false;
                else ++depth;
                break;
            case KW_FOR: if (configuration) ++depth; break;
            case TK_COLON:
                // label : [component | entity | configuration] unit [generic | port] map
                if (prev == TK_NAME && paren == 0 && !in_spec) {
                    lookahead(2);
                    int a = lookahead_token(1).code, b = lookahead_token(2).code;
                    if (a == KW_COMPONENT || ((a == KW_ENTITY || a == KW_CONFIGURATION) && b == TK_NAME) ||
                        (a == TK_NAME && (b == KW_PORT || b == KW_GENERIC)))
                        arch_no_instances = 0;
                }
                break;
            default: break;
        }
        prev = t;
        next_token();
    }
}

SymObject* make_name_constant(int32_t name) {
    SymObject* c = declare_unchecked(KIND_NONE, KIND_CONSTANT);
    auto* v = pl<ValueRec>(c);
    v->value_kind = VALUE_STRING;
    const char* text = name_of(name);
    size_t n = std::strlen(text) + 1;
    v->text = static_cast<char*>(xmalloc(n));
    std::memcpy(v->text, text, n);
    v->type = std_string;
    return c;
}

void progress(const std::string& line) { print_line(line.c_str()); }

const char* constant_text(SymObject* c) {
    auto* v = pl<ValueRec>(c);
    return v && v->text ? v->text : "unknown";
}

void unit_end(int32_t keyword, int32_t name, Msg mismatch, const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON, TK_NAME});
    expect(KW_END, w.s);
    if (actx().vhdl93 && keyword && tok() == keyword) next_token();
    if (tok() == TK_NAME) {
        if (current_token().value != name) report_error_msg(mismatch);
        next_token();
    }
    expect(TK_SEMICOLON, follow);
}
