// Design files and design units: entity declarations, architecture bodies,
// configuration declarations, package declarations and package bodies.
//
// The declarative and statement parts of the units are passed over here:
// the skipper follows the nesting of the constructs that close with `end`
// and stops at the unit's own `end` (or at its `begin`), analysing only the
// use clauses at the unit's level.
#include <cstring>
#include <initializer_list>
#include <string>

#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "scanner.h"

SymObject* current_unit = nullptr;
SymObject* unit_name_constant = nullptr;

namespace {

int g_no_instances = 1;
int g_no_drivers = 1;

// A working set: the caller's follow set plus the given codes.
struct WorkSet {
    TokenSet* s;
    WorkSet(const TokenSet* follow, std::initializer_list<int> codes) : s(get_set(500)) {
        if (follow) set_union(follow, s, s);
        for (int c : codes) set_add(s, c);
    }
    ~WorkSet() { free_set(s); }
    WorkSet(const WorkSet&) = delete;
    WorkSet& operator=(const WorkSet&) = delete;
};

int tok() { return current_token().code; }

// Consumes tokens up to the closing parenthesis of the one that is current.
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

bool closes_with_keyword(int code) {
    switch (code) {
        case KW_IF: case KW_CASE: case KW_LOOP: case KW_PROCESS: case KW_BLOCK: case KW_GENERATE:
        case KW_COMPONENT: case KW_RECORD: case KW_UNITS: case KW_FUNCTION: case KW_PROCEDURE:
        case KW_FOR: case KW_POSTPONED: return true;
        default: return false;
    }
}

// Passes over a declarative or statement part up to the `end` (and, with
// stop_at_begin, the `begin`) of the enclosing unit. Use clauses at the
// unit's level are analysed. In a configuration every `for` opens a block.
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
                        g_no_instances = 0;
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

// `end` [keyword] [simple name] `;`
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

// Generic and port clauses: the interface lists are passed over.
void entity_header(const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON, KW_PORT});
    for (int kw : {static_cast<int>(KW_GENERIC), static_cast<int>(KW_PORT)}) {
        if (tok() != kw) continue;
        next_token();
        if (tok() == TK_LPAREN) skip_parenthesized();
        else expect(TK_LPAREN, w.s);
        expect(TK_SEMICOLON, w.s);
    }
}

void entity_declaration(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON, KW_GENERIC, KW_PORT});
    expect(KW_ENTITY, w.s);
    int32_t name = expect_identifier(w.s);
    if (name < 0) name = KIND_NONE;
    current_unit_name = name;
    unit_name_constant = make_name_constant(name);
    progress(std::string("Compiling entity ") + constant_text(unit_name_constant));
    SymObject* e = declare(name, KIND_ENTITY);
    current_unit = e;
    auto* p = pl<EntityPayload>(e);
    p->region = new_region_list();
    p->context = ctx;
    p->libraries = library_list();
    p->name_constant = unit_name_constant;
    open_scope(p->region, e);
    expect(KW_IS, w.s);
    entity_header(w.s);
    write_int(SECT_ENTITY);
    write_operand(e);
    save_use_visibility();
    select_code_stream();
    skip_part(true, false, w.s);
    declarative_part_done();
    open_nesting_stream();
    if (tok() == KW_BEGIN) {
        next_token();
        skip_part(false, false, w.s);
    }
    close_nesting_stream(p->region);
    write_int(-1);
    unit_end(KW_ENTITY, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_2, follow);
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
}

// The entity an architecture or configuration names.
SymObject* entity_name(const TokenSet* follow, int32_t* read) {
    *read = current_token().code == TK_NAME ? current_token().value : -1;
    if (*read < 0) {
        expect(TK_NAME, follow);
        return nullptr;
    }
    next_token();
    int32_t saved = preferred_kind;
    preferred_kind = KIND_ENTITY;
    SymObject* o = lookup_name(*read);
    preferred_kind = saved;
    if (!o || o->kind != KIND_ENTITY) {
        if (SymObject* loaded = find_library_unit(*read)) {
            if (loaded->kind == KIND_ENTITY || !o) o = loaded;
        }
    }
    return o;
}

void architecture_body(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_OF, KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON});
    g_no_instances = 1;
    g_no_drivers = 1;
    expect(KW_ARCHITECTURE, w.s);
    int32_t name = expect_identifier(w.s);
    if (name < 0) name = KIND_NONE;
    SymObject* a = declare_unchecked(name, KIND_ARCHITECTURE);
    current_unit = a;
    auto* p = pl<ArchitecturePayload>(a);
    p->context = ctx;
    p->region = new_region_list();
    expect(KW_OF, w.s);
    int32_t read = -1;
    SymObject* ent = entity_name(w.s, &read);
    if (!ent) {
        if (read >= 0) report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(read), "entity").c_str());
        ent = dummy_entity;
    } else if (ent->kind != KIND_ENTITY) {
        report_error_msg(Msg::C0061_EXPECTING_AN_ENTITY_NAME);
        ent = dummy_entity;
    } else if (ent->name == name) {
        report_error_msg(Msg::C0039_ERROR_DUPLICATE_DEFINITION_ARCHITECTURE_NAME_MUST);
    }
    auto* ep = pl<EntityPayload>(ent);
    current_unit_name = ent->name;
    if (!ep->name_constant) ep->name_constant = make_name_constant(ent->name);
    unit_name_constant = ep->name_constant;
    progress(std::string("Compiling architecture ") + name_of(name) + " of entity " + constant_text(ep->name_constant));
    p->entity = ent;
    if (!ep->region) ep->region = new_region_list();
    open_scope(ep->region, ent);
    apply_use_items(ep->context);
    append_library(ep->libraries);
    ep->latest_architecture = a;
    open_scope(p->region, a);
    expect(KW_IS, w.s);
    write_int(SECT_ARCHITECTURE);
    write_operand(a);
    save_use_visibility();
    select_code_stream();
    skip_part(true, false, w.s);
    declarative_part_done();
    expect(KW_BEGIN, w.s);
    const AnalyzerContext& c = actx();
    if (c.vendor_compat && ((ent->name == c.id_toc && name == c.id_toc_v) || (ent->name == c.id_roc && name == c.id_roc_v)))
        report_warning(Msg::C0012_NON_STANDARD_PORT_MAP_INITIALIZATION_DETECTED);
    open_nesting_stream();
    skip_part(false, false, w.s);
    int static_design = c.error_count == 0 ? 1 : 0;
    for (ListEntry* g = ep->generics; g; g = g->next)
        if (!g->object || g->object->kind != KIND_GENERIC_VALUE) static_design = 0;
    p->static_design = static_design;
    close_nesting_stream(p->region);
    write_int(-1);
    unit_end(KW_ARCHITECTURE, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_DESIGN, follow);
    p->no_instances = g_no_instances;
    p->structural = g_no_drivers;
    if (!p->no_instances) a->flags |= FLAG_HIDDEN;
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
    close_scope();
}

void configuration_declaration(const TokenSet* follow) {
    WorkSet w(follow, {KW_OF, KW_IS, KW_FOR, KW_END, TK_SEMICOLON});
    expect(KW_CONFIGURATION, w.s);
    int32_t name = expect_identifier(w.s);
    if (name < 0) name = KIND_NONE;
    SymObject* cfg = declare(name, KIND_CONFIGURATION);
    current_unit_name = name;
    progress(std::string("Compiling configuration ") + name_of(name));
    expect(KW_OF, w.s);
    int32_t read = -1;
    SymObject* ent = entity_name(w.s, &read);
    if (!ent) {
        if (read >= 0) report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(read), "entity").c_str());
    } else if (ent->kind != KIND_ENTITY) {
        report_error_msg(Msg::C0061_EXPECTING_AN_ENTITY_NAME);
    }
    expect(KW_IS, w.s);
    save_use_visibility();
    auto* p = pl<ConfigurationPayload>(cfg);
    p->region = new_region_list();
    open_scope(p->region, cfg);
    while (tok() == KW_USE) use_clause(w.s);
    // The block configuration is passed over.
    skip_part(false, true, w.s);
    unit_end(KW_CONFIGURATION, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_CONFIGURATION, follow);
    restore_use_visibility();
    close_scope();
}

void package_declaration(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_END, TK_SEMICOLON});
    int32_t name = expect_identifier(w.s);
    if (name < 0) name = KIND_NONE;
    unit_name_constant = make_name_constant(name);
    progress(std::string("Compiling package ") + constant_text(unit_name_constant));
    current_unit_name = name;
    SymObject* pkg = declare_unchecked(name, KIND_PACKAGE);
    current_unit = pkg;
    expect(KW_IS, w.s);
    auto* p = pl<PackagePayload>(pkg);
    p->region = new_region_list();
    p->context = ctx;
    open_scope(p->region, pkg);
    write_int(SECT_PACKAGE);
    write_operand(pkg);
    open_nesting_stream();
    save_use_visibility();
    skip_part(false, false, w.s);
    close_nesting_stream(nullptr);
    write_int(SECT_PACKAGE_END);
    unit_end(KW_PACKAGE, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_3, follow);
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
}

void package_body(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_END, TK_SEMICOLON, TK_NAME});
    hidden_declarations = 1;
    expect(KW_BODY, w.s);
    int32_t name = expect_identifier(w.s);
    if (name < 0) name = KIND_NONE;
    unit_name_constant = make_name_constant(name);
    progress(std::string("Compiling package body ") + constant_text(unit_name_constant));
    SymObject* pkg = name != KIND_NONE ? lookup_kind(name, KIND_PACKAGE) : nullptr;
    // A package of another source file is loaded from the working library.
    if (!pkg && name != KIND_NONE) {
        SymObject* loaded = find_library_unit(name);
        if (loaded && loaded->kind == KIND_PACKAGE) pkg = loaded;
    }
    if (pkg) {
        apply_use_items(pl<PackagePayload>(pkg)->context);
    } else {
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_PACKAGE, name_of(name)).c_str());
        pkg = dummy_package;
    }
    current_unit = pkg;
    auto* p = pl<PackagePayload>(pkg);
    p->body_context = ctx;
    if (!p->region) p->region = new_region_list();
    open_scope(p->region, pkg);
    expect(KW_IS, w.s);
    write_int(SECT_PACKAGE_BODY);
    write_operand(pkg);
    open_nesting_stream();
    save_use_visibility();
    skip_part(false, false, w.s);
    {
        WorkSet e(follow, {TK_SEMICOLON, TK_NAME});
        expect(KW_END, e.s);
        if (actx().vhdl93 && tok() == KW_PACKAGE) {
            next_token();
            expect(KW_BODY, e.s);
        }
        if (tok() == TK_NAME) {
            if (current_token().value != name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_REPEAT_PACKAGE_NAME);
            next_token();
        }
        expect(TK_SEMICOLON, follow);
    }
    close_nesting_stream(p->region);
    write_int(SECT_PACKAGE_END);
    hidden_declarations = 0;
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
}

void library_unit(ContextEntry* ctx, const TokenSet* follow) {
    switch (tok()) {
        case KW_PACKAGE:
            next_token();
            if (tok() == KW_BODY) package_body(ctx, follow);
            else package_declaration(ctx, follow);
            break;
        case KW_ENTITY: entity_declaration(ctx, follow); break;
        case KW_CONFIGURATION: configuration_declaration(follow); break;
        case KW_ARCHITECTURE: architecture_body(ctx, follow); break;
        default: break;
    }
    clear_scopes();
}

bool starts_design_unit(int code) {
    switch (code) {
        case KW_LIBRARY: case KW_USE: case KW_ARCHITECTURE: case KW_ENTITY: case KW_CONFIGURATION: case KW_PACKAGE: return true;
        default: return false;
    }
}

} // namespace

int design_unit(const TokenSet* follow) {
    WorkSet w(follow, {KW_ARCHITECTURE, KW_ENTITY, KW_CONFIGURATION, KW_PACKAGE});
    pending_context = nullptr;
    ContextEntry* ctx = context_items(w.s);
    append_context(&ctx, pending_context);
    pending_context = nullptr;
    current_reading_file = 0;
    library_unit(ctx, follow);
    return 1;
}

int design_file(const TokenSet* follow) {
    WorkSet w(follow, {KW_LIBRARY, KW_USE, KW_ARCHITECTURE, KW_ENTITY, KW_CONFIGURATION, KW_PACKAGE});
    do {
        design_unit(w.s);
    } while (starts_design_unit(tok()));
    if (actx().token_line > 65535) report_warning(Msg::C0149_SOURCE_LEVEL_DEBUGGING_LIMITED_TO_FILES);
    check_follow(follow);
    return 1;
}
