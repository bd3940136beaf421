// Package declarations and package bodies.
#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "stmt_internal.h"
#include "unitcommon.h"

// Subprograms without bodies and undefined labels are reported when a unit's
// region is closed.
[[maybe_unused]] static const bool completeness_hook_installed = (region_completeness_hook = check_region_completeness, true);

// Parses a package declaration after the package keyword. It declares the package, opens the
// package's new region as the current scope, and writes the declarative part between SECT_PACKAGE
// and SECT_PACKAGE_END. It always returns 1, even after syntax errors.
int package_declaration(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_END, TK_SEMICOLON});
    in_package = 1;
    int32_t name = expect_identifier(w.s);
    // A missing identifier comes back negative and becomes KIND_NONE, so a package object is still
    // declared and parsing can go on.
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
    // Paired with restore_use_visibility below, so use clauses inside the package stop applying
    // once the unit ends.
    save_use_visibility();
    package_declarative_part(w.s);
    close_nesting_stream(nullptr);
    write_int(SECT_PACKAGE_END);
    // unit_end runs while in_package is still set and the package scope is still open; both are
    // cleared only after it.
    unit_end(KW_PACKAGE, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_3, follow);
    in_package = 0;
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
    return 1;
}

// Parses a package body after the package keyword. It finds the matching declaration, applies the
// declaration's use items, and reopens that same region so the declaration's names are visible. It
// then writes the body between SECT_PACKAGE_BODY and SECT_PACKAGE_END. It returns 1.
int package_body(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_END, TK_SEMICOLON, TK_NAME});
    in_package = 1;
    // hidden_declarations stays set for the whole body and is cleared only after the end clause is
    // read.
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
    // The package's own context clause is replayed before the body's declarations are parsed.
    if (pkg) {
        apply_use_items(pl<PackagePayload>(pkg)->context);
    } else {
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_PACKAGE, name_of(name)).c_str());
        // After the error, dummy_package stands in so the body is still parsed and checked.
        pkg = dummy_package;
    }
    current_unit = pkg;
    auto* p = pl<PackagePayload>(pkg);
    p->body_context = ctx;
    // A package found without a region gets an empty one, so open_scope and close_nesting_stream
    // always receive a list.
    if (!p->region) p->region = new_region_list();
    open_scope(p->region, pkg);
    expect(KW_IS, w.s);
    write_int(SECT_PACKAGE_BODY);
    write_operand(pkg);
    open_nesting_stream();
    save_use_visibility();
    package_body_declarative_part(w.s);
    {
        WorkSet e(follow, {TK_SEMICOLON, TK_NAME});
        expect(KW_END, e.s);
        // The long form "end package body" is accepted only in the VHDL-93 mode.
        if (actx().vhdl93 && tok() == KW_PACKAGE) {
            next_token();
            expect(KW_BODY, e.s);
        }
        if (tok() == TK_NAME) {
            // The closing name must equal the name read after "body". A mismatch is reported, but
            // the token is still consumed.
            if (current_token().value != name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_REPEAT_PACKAGE_NAME);
            next_token();
        }
        expect(TK_SEMICOLON, follow);
    }
    // Unlike the declaration, the body passes its region when the nesting stream is closed.
    close_nesting_stream(p->region);
    write_int(SECT_PACKAGE_END);
    hidden_declarations = 0;
    in_package = 0;
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
    return 1;
}
