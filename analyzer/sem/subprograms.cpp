// Subprogram specifications and bodies, signatures, the declarative items of
// packages, package bodies, subprograms and processes, and the completeness
// check of a closed region.
#include <cstring>
#include <string>

#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scanner.h"
#include "scopes.h"
#include "sem.h"
#include "stmt_internal.h"
#include "typerules.h"
#include "unitcommon.h"

// Declarative parts are read by a loop that asks starts_item whether the current keyword may open
// an item in this kind of region, and hands each accepted keyword to declarative_item. A
// subprogram goes through subprogram_declaration_or_body. It builds a fresh region and lets
// subprogram_specification reuse a homograph or declare a new symbol. It then either stores the
// region for a declaration or reopens it as the body's scope. subprogram_body sets the shared
// globals below, and several from other files, for the length of a body and restores them
// afterwards. Nested bodies therefore leave the enclosing state intact.
int pure_function = 0;
int in_package = 0;
// Starts at 1; each subprogram newly declared by subprogram_specification takes the current value,
// then the counter moves on.
int32_t overload_index_counter = 1;
// A depth counter rather than a unique number. Suppose an outer body starts at level 1: it gets
// body_number 1 and the level becomes 2. A nested body gets 2, and the level is reset to 2 when it
// ends. At the outer body's end the level goes back to 1, so the next sibling body also gets 1.
int32_t subprogram_nesting_level = 1;

namespace {

// Sentinel result of operator_symbol_code when a string is not an operator symbol. designator and
// subprogram_body compare against it.
constexpr int32_t NOT_AN_OPERATOR = 500;
// Entity class of attribute specifications that name labels.
constexpr int32_t ENTITY_CLASS_LABEL = 42;

// Kind of region being read; it decides which keywords starts_item accepts and which duplicate
// message declarative_item passes on.
enum class DeclPart { Package, PackageBody, Subprogram, Process };

// Returning false ends the loop in declarative_part and leaves the token for the caller. pure,
// impure and shared are accepted only in VHDL'93 mode. variable is accepted only in subprograms
// and processes, signal, component and disconnect only in packages, and attribute everywhere but
// package bodies.
bool starts_item(DeclPart part, int t) {
    bool v93 = actx().vhdl93 != 0;
    switch (t) {
        case KW_PROCEDURE: case KW_FUNCTION: case KW_TYPE: case KW_SUBTYPE: case KW_CONSTANT: case KW_FILE:
        case KW_ALIAS: case KW_USE: case KW_GROUP:
            return true;
        case KW_PURE: case KW_IMPURE: case KW_SHARED: return v93;
        case KW_VARIABLE: return part == DeclPart::Subprogram || part == DeclPart::Process;
        case KW_SIGNAL: case KW_COMPONENT: case KW_DISCONNECT: return part == DeclPart::Package;
        case KW_ATTRIBUTE: return part != DeclPart::PackageBody;
        default: return false;
    }
}

// Reports the group as unsupported, then discards tokens up to and including the next `;`,
// stopping early at end of file. follow is not used.
void skip_group(const TokenSet* follow) {
    (void)follow;
    report_error_msg(Msg::C0227_DEPRECATED_FEATURE_UNSUPPORTED_GROUP);
    while (tok() != TK_EOF && tok() != TK_SEMICOLON) next_token();
    if (tok() == TK_SEMICOLON) next_token();
}

// `attribute` identifier, then a declaration (`:`) or a specification.
void attribute_item(const TokenSet* follow) {
    // `:` and `of` are added so that recovery after a bad identifier stops at the token that
    // chooses between the two forms.
    WorkSet w(follow, {TK_COLON, KW_OF});
    expect(KW_ATTRIBUTE, w.s);
    int32_t id = expect_identifier(w.s);
    // Any token other than `:`, including an erroneous one, sends the item to the specification
    // path.
    if (tok() == TK_COLON) attribute_declaration(id, follow);
    else attribute_specification(id, follow);
}

// Every keyword starts_item can accept has a case here, so the default is not reached from
// declarative_part. Package declarations force declaration_only, so a body there fails at the
// expected `;`. Packages and package bodies pass 1 for wait_allowed, while subprograms and
// processes pass on their caller's value.
void declarative_item(DeclPart part, int wait_allowed, const TokenSet* follow) {
    switch (tok()) {
        case KW_PROCEDURE: case KW_FUNCTION: case KW_PURE: case KW_IMPURE:
            switch (part) {
                case DeclPart::Package:
                    subprogram_declaration_or_body(1, true, Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow);
                    break;
                case DeclPart::PackageBody:
                    subprogram_declaration_or_body(1, false, Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow);
                    break;
                case DeclPart::Subprogram:
                    subprogram_declaration_or_body(wait_allowed, false, Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow);
                    break;
                case DeclPart::Process:
                    subprogram_declaration_or_body(wait_allowed, false, Msg::C0059_DUPLICATE_DECLARATION_OF_SUBPROGRAM, follow);
                    break;
            }
            break;
        case KW_TYPE: type_declaration(follow); break;
        case KW_SUBTYPE: subtype_declaration(follow); break;
        case KW_CONSTANT: constant_declaration(follow); break;
        case KW_SHARED: case KW_VARIABLE: variable_declaration(follow); break;
        case KW_SIGNAL: signal_declaration(follow); break;
        case KW_FILE: file_declaration(follow); break;
        case KW_ALIAS: alias_declaration(follow); break;
        case KW_COMPONENT: component_declaration(follow); break;
        case KW_ATTRIBUTE: attribute_item(follow); break;
        case KW_DISCONNECT: disconnection_specification(follow); break;
        case KW_USE: declarative_use_clause(follow); break;
        case KW_GROUP: skip_group(follow); break;
        default: break;
    }
}

void declarative_part(DeclPart part, int wait_allowed, const TokenSet* follow) {
    // Every item-starting keyword joins the follow set, so recovery inside one item stops at the
    // start of the next. A part with no items is accepted, and the loop simply does not run.
    WorkSet w(follow, {KW_PROCEDURE, KW_FUNCTION, KW_TYPE, KW_SUBTYPE, KW_CONSTANT, KW_FILE, KW_ALIAS, KW_USE,
                       KW_GROUP, KW_VARIABLE, KW_SIGNAL, KW_COMPONENT, KW_ATTRIBUTE, KW_DISCONNECT, KW_SHARED,
                       KW_PURE, KW_IMPURE});
    while (starts_item(part, tok())) declarative_item(part, wait_allowed, w.s);
}

// `(` formal parameter list `)`, declared into the given region.
ListEntry* parameter_part(RegionList* region, const TokenSet* follow) {
    // The parameters are declared into region, which subprogram_declaration_or_body later reopens
    // for the body so they are visible there. Closing the scope here keeps them out of the
    // enclosing region.
    WorkSet close(follow, {TK_RPAREN, KW_RETURN, TK_NAME});
    open_scope(region, dummy_variable);
    expect(TK_LPAREN, close.s);
    ListEntry* params = formal_parameter_list(close.s);
    expect(TK_RPAREN, close.s);
    close_scope();
    return params;
}

// When string_number equals string_count(), define_string() gives the id. Otherwise the string's
// text is turned into an id through name_id.
int32_t string_designator(int32_t string_number) {
    if (string_count() == string_number) return define_string();
    return name_id(get_string(string_number));
}

} // namespace

// wait_allowed passes straight through to subprograms declared in the process.
void process_declarative_part(int wait_allowed, const TokenSet* follow) {
    declarative_part(DeclPart::Process, wait_allowed, follow);
}

void package_declarative_part(const TokenSet* follow) { declarative_part(DeclPart::Package, 1, follow); }
void package_body_declarative_part(const TokenSet* follow) { declarative_part(DeclPart::PackageBody, 1, follow); }

// region is fresh for every specification. On the declaration path the duplicate message is
// reported when the symbol already holds a region from an earlier declaration or body, and the new
// region then replaces it. On the body path the region is replaced without that check; a second
// body is caught instead by the FLAG_HAS_BODY warning in subprogram_body.
void subprogram_declaration_or_body(int wait_allowed, bool declaration_only, Msg duplicate, const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON, KW_IS});
    RegionList* region = new_region_list();
    SymObject* sub = subprogram_specification(w.s, region);
    auto* sp = pl<SubprogramPayload>(sub);
    if (tok() == TK_SEMICOLON || declaration_only) {
        if (sp->region) report_error_msg(duplicate);
        sp->region = region;
        expect(TK_SEMICOLON, follow);
        return;
    }
    sp->region = region;
    open_scope(region, sub);
    subprogram_body(wait_allowed, sub, follow);
    close_scope();
}

// flag starts at 1, so only a call that succeeds and sets flag to 0 yields an operator id. A null
// text, or any other outcome, gives NOT_AN_OPERATOR.
int32_t operator_symbol_code(int32_t string_id) {
    const char* text = string_text(string_id);
    if (!text) return NOT_AN_OPERATOR;
    int flag = 1, id = 0;
    if (operator_symbol_id(text, &flag, &id) && flag == 0) return id;
    return NOT_AN_OPERATOR;
}

// Operator codes and name ids share one result space and both become the subprogram's name. That
// is why subprogram_body compares a closing operator string's code with sub->name. A token that is
// neither a string nor a name is reported by expect, and the result is 0.
int32_t designator(const TokenSet* follow) {
    if (tok() == TK_STRING) {
        int32_t n = current_token().value;
        int32_t code = operator_symbol_code(n);
        int32_t id = code != NOT_AN_OPERATOR ? code : string_designator(n);
        next_token();
        return id;
    }
    if (tok() == TK_NAME) {
        int32_t id = current_token().value;
        next_token();
        return id;
    }
    expect(TK_NAME, follow);
    return 0;
}

// The default class is variable. Every signal parameter whose mode is not out gets
// FLAG_SIGNAL_PARAM; out-mode signals do not.
ListEntry* formal_parameter_list(const TokenSet* follow) {
    ListEntry* list = interface_list(KIND_VARIABLE, follow);
    for (ListEntry* e = list; e; e = e->next) {
        SymObject* o = e->object;
        if (o && o->kind == KIND_SIGNAL && (o->flags & FLAG_MODE_MASK) != MODE_OUT) o->flags |= FLAG_SIGNAL_PARAM;
    }
    return list;
}

ListEntry* reverse_interface_list(ListEntry* list) { return reverse_list_entries(list); }

// The parameter types are read only when the first token is a name, so `[]` and `[return T]` give
// an empty type list. The tail pointer appends entries in source order.
SignatureRec* signature(const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA, KW_RETURN, TK_RBRACKET});
    auto* sig = static_cast<SignatureRec*>(xmalloc(sizeof(SignatureRec)));
    expect(TK_LBRACKET, w.s);
    ListEntry** tail = &sig->parameter_types;
    if (tok() == TK_NAME) {
        for (;;) {
            auto* e = static_cast<ListEntry*>(xmalloc(sizeof(ListEntry)));
            e->object = type_mark(w.s);
            *tail = e;
            tail = &e->next;
            if (tok() != TK_COMMA) break;
            next_token();
        }
    }
    if (tok() == KW_RETURN) {
        next_token();
        sig->return_type = type_mark(w.s);
    }
    expect(TK_RBRACKET, follow);
    return sig;
}

// The `pure`/`impure` prefix is read only in VHDL'93 mode. Any token other than `procedure` takes
// the function path, where expect reports a missing `function`. A missing return type becomes
// error_type, so later checks always see a type.
SymObject* subprogram_specification(const TokenSet* follow, RegionList* region) {
    WorkSet w(follow, {TK_LPAREN, KW_RETURN, KW_IS, TK_SEMICOLON});
    int purity = 0;  // 1 pure, 2 impure
    if (actx().vhdl93 && (tok() == KW_PURE || tok() == KW_IMPURE)) {
        purity = tok() == KW_PURE ? 1 : 2;
        next_token();
    }
    bool is_function = tok() == KW_FUNCTION;
    ListEntry* params = nullptr;
    SymObject* return_type = nullptr;
    int32_t id = 0;
    if (tok() == KW_PROCEDURE) {
        if (purity) report_error_msg(Msg::C0049_SYNTAX_ERROR_NOT_EXPECTING_PURE_OR);
        next_token();
        id = designator(w.s);
        if (tok() == TK_LPAREN) params = parameter_part(region, w.s);
    } else {
        expect(KW_FUNCTION, w.s);
        id = designator(w.s);
        if (tok() == TK_LPAREN) {
            params = parameter_part(region, w.s);
            for (ListEntry* e = params; e; e = e->next) {
                // Reported once, for the first parameter whose mode is not in.
                if (e->object && (e->object->flags & FLAG_MODE_MASK) != MODE_IN) {
                    report_error_msg(Msg::C0064_FUNCTION_PARAMETERS_MUST_BE_MODE_IN);
                    break;
                }
            }
        }
        expect(KW_RETURN, w.s);
        return_type = type_mark(w.s);
        if (!return_type) return_type = error_type;
    }
    // When a homograph exists, it is reused and its parameter list is replaced by the one just
    // read. Those parameters live in the new region, so a body sees its own declarations. Its
    // return type and overload index are kept.
    SymObject* sub = find_homograph(id, params, return_type);
    if (sub) {
        pl<SubprogramPayload>(sub)->parameters = params;
    } else {
        sub = declare_unchecked(id, KIND_SUBPROGRAM);
        auto* sp = pl<SubprogramPayload>(sub);
        sp->parameters = params;
        sp->return_type = return_type;
        sp->overload_index = overload_index_counter++;
    }
    // Procedures are always impure, and functions are impure only when written `impure`. The flag
    // is only ever added, so a reused symbol that was impure stays impure.
    if (!is_function || purity == 2) sub->flags |= FLAG_IMPURE;
    return sub;
}

// Always a declaration with wait allowed, and always returns 1.
int subprogram_declaration(const TokenSet* follow) {
    subprogram_declaration_or_body(1, true, Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow);
    return 1;
}

// The globals changed here are pure_function, current_return_type, subprogram_nesting_level, the
// use visibility and inside_subprogram. Each is saved or reset before the body and restored before
// return. return_seen is cleared so the return-statement check covers only this body. The code
// stream gets SECT_SUBPROGRAM_BODY, 0 and the subprogram operand, then the statements, then -1.
int subprogram_body(int wait_allowed, SymObject* sub, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON, TK_NAME, TK_STRING});
    auto* sp = pl<SubprogramPayload>(sub);
    int saved_pure = pure_function;
    pure_function = (sub->flags & FLAG_IMPURE) ? 0 : 1;
    // A second body of the same symbol is only warned about and is still read in full.
    if (sub->flags & FLAG_HAS_BODY) 
        report_warning((std::string("Warning ") + msg_text(Msg::C0003_SUBPROGRAM_WITH_IDENTICAL_SIGNATURE_ALREADY)).c_str());
    sub->flags |= FLAG_HAS_BODY;
    SymObject* saved_return = current_return_type;
    current_return_type = sp->return_type;
    sp->body_number = subprogram_nesting_level++;
    save_use_visibility();
    expect(KW_IS, w.s);
    // wait is allowed only in a procedure body (no return type) whose enclosing context allows it.
    // The same value governs the nested declarations and the statements.
    int body_wait = wait_allowed && !sp->return_type ? 1 : 0;
    declarative_part(DeclPart::Subprogram, body_wait, w.s);
    expect(KW_BEGIN, w.s);
    write_int(SECT_SUBPROGRAM_BODY);
    write_int(0);
    write_operand(sub);
    return_seen = 0;
    int saved_inside = inside_subprogram;
    inside_subprogram = 1;
    sequence_of_statements(body_wait, w.s);
    inside_subprogram = saved_inside;
    write_int(-1);
    expect(KW_END, w.s);
    // In VHDL'93 a repeated keyword after `end` must match the subprogram's kind; the mismatched
    // keyword is reported through expect.
    if (actx().vhdl93 && (tok() == KW_PROCEDURE || tok() == KW_FUNCTION))
        expect(sp->return_type ? KW_FUNCTION : KW_PROCEDURE, w.s);
    if (tok() == TK_NAME) {
        if (current_token().value != sub->name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_5);
        next_token();
    } else if (tok() == TK_STRING) {
        int32_t n = current_token().value;
        int32_t code = operator_symbol_code(n);
        if (code != NOT_AN_OPERATOR) {
            if (code != sub->name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_5);
        } else {
            string_designator(n);
        }
        next_token();
    }
    if (sp->return_type && !return_seen) report_error_msg(Msg::C0065_FUNCTIONS_MUST_CONTAIN_A_RETURN_STATEMENT);
    subprogram_nesting_level = sp->body_number;
    restore_use_visibility();
    pure_function = saved_pure;
    expect(TK_SEMICOLON, follow);
    current_return_type = saved_return;
    return 1;
}

// A null region is ignored. Processes and blocks are checked recursively through their own
// regions. A subprogram with neither FLAG_HAS_BODY nor FLAG_FOREIGN is reported by name.
void check_region_completeness(RegionList* region) {
    if (!region) return;
    for (RegionEntry* e = region->first; e; e = e->next) {
        SymObject* o = e->object;
        if (!o) continue;
        switch (o->kind) {
            case KIND_PROCESS:
                if (RegionList* r = pl<RegionPayload>(o)->region) check_region_completeness(r);
                break;
            case KIND_BLOCK:
                if (RegionList* r = pl<BlockPayload>(o)->region) check_region_completeness(r);
                break;
            case KIND_SUBPROGRAM:
                if (!(o->flags & (FLAG_HAS_BODY | FLAG_FOREIGN)))
                    report_error_msg(msg_format(Msg::C0150_SUBPROGRAM_HAS_NO_SUBPROGRAM_BODY_DECLARATION, name_of(o->name)).c_str());
                break;
            case KIND_ATTRIBUTE: {
                auto* ap = pl<AttributePayload>(o);
                // Only label attributes are completed here. Each entity name still KIND_UNDEFINED
                // is looked up in this region alone. A match that is not undefined replaces the
                // placeholder object; otherwise the name is reported as undefined.
                if (ap->entity_class != ENTITY_CLASS_LABEL) break;
                for (ListEntry* n = ap->entity_names; n; n = n->next) {
                    if (!n->object || n->object->kind != KIND_UNDEFINED) continue;
                    SymObject* found = find_in_region(region, n->object->name);
                    if (found && found->kind != KIND_UNDEFINED) n->object = found;
                    else report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(n->object->name)).c_str());
                }
                break;
            }
            default: break;
        }
    }
}
