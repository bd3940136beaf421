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
#include "sem.h"
#include "unitcommon.h"

SymObject* current_unit = nullptr;
SymObject* unit_name_constant = nullptr;

namespace {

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
    arch_no_instances = 1;
    arch_no_drivers = 1;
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
    p->no_instances = arch_no_instances;
    p->structural = arch_no_drivers;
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
