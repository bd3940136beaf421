// Concurrent statements: processes, blocks, generate statements, component
// instantiations, concurrent assertions, procedure calls and signal
// assignments.
#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "stmt_internal.h"
#include "typerules.h"
#include "unitcommon.h"

// Nonzero while the body of an if-generate whose condition is locally static and zero is being
// parsed; check_name then does nothing. generate_statement restores the value it found, so once it
// is set, nested generates keep it.
int statically_false_generate = 0;
// Label of the instantiation that instantiated_unit is handling, saved and restored around each
// call.
int32_t current_instance_label = 0;
// When set, the next process_statement writes a signal assignment of pending_port_init_value to
// this object right after the process header, then clears both fields.
SymObject* pending_port_init = nullptr;
ExprNode* pending_port_init_value = nullptr;

namespace {

bool in_set(NamedSet s, int code) { return set_test(named_set(s), code) != 0; }

// Both negative ids and KIND_NONE count as no label.
bool has_label(int32_t label) { return label >= 0 && label != KIND_NONE; }

// Gives 0 for a positional association or a null payload; check_map compares with 0 to find
// positional entries.
int32_t formal_name_of(SymObject* association) {
    auto* a = pl<AssociationPayload>(association);
    return a && a->formal_designator ? a->formal_designator->name : 0;
}

// These tokens must agree with the WorkSet in concurrent_statements and with the dispatch in
// concurrent_statement; POSTPONED starts a statement only in VHDL'93 mode.
bool starts_concurrent(int t) {
    switch (t) {
        case TK_NAME: case TK_LPAREN: case KW_ASSERT: case KW_PROCESS: case KW_WITH: case KW_BLOCK:
        case KW_COMPONENT: case KW_ENTITY: case KW_CONFIGURATION: case KW_FOR: case KW_IF:
            return true;
        case KW_POSTPONED: return actx().vhdl93 != 0;
        default: return false;
    }
}

// Statements while the token starts a concurrent statement.
void concurrent_statements(const TokenSet* follow) {
    // Adds the starting tokens to the follow set, so error recovery inside one statement stops at
    // the start of the next.
    WorkSet w(follow, {TK_NAME, TK_LPAREN, KW_ASSERT, KW_PROCESS, KW_WITH, KW_BLOCK, KW_COMPONENT, KW_ENTITY,
                       KW_CONFIGURATION, KW_FOR, KW_IF, KW_POSTPONED});
    while (starts_concurrent(tok())) concurrent_statement(w.s);
}

// A missing identifier comes back negative and becomes KIND_NONE, so callers see no label.
int32_t required_label(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON});
    int32_t label = expect_identifier(w.s);
    expect(TK_COLON, follow);
    return label < 0 ? KIND_NONE : label;
}

// Options of a concurrent signal assignment: guarded, transport, reject.
int32_t signal_assignment_options(SymObject* tgt, const TokenSet* follow) {
    (void)tgt;
    (void)follow;
    // Starts from the POSTPONED prefix already read; tgt and follow are not used.
    int32_t flags = postponed_statement ? DELAY_POSTPONED : 0;
    if (tok() == KW_GUARDED) {
        // GUARDED needs a GUARD signal visible by lookup, which block_statement declares for a
        // guarded block.
        if (!lookup_name(N_GUARD)) report_error_msg(Msg::C0126_CONTAINING_BLOCK_HAS_NO_GUARD_EXPRESSION);
        next_token();
        flags |= DELAY_GUARDED;
    }
    if (tok() == KW_TRANSPORT) {
        next_token();
        flags |= DELAY_TRANSPORT;
    } else if (tok() == KW_REJECT) {
        // REJECT is reported as unsupported, and every token up to INERTIAL or end of file is
        // discarded, its time expression included.
        report_error_msg(Msg::C0227_DEPRECATED_FEATURE_UNSUPPORTED_REJECT);
        while (tok() != TK_EOF && tok() != KW_INERTIAL) next_token();
        if (tok() == KW_INERTIAL) next_token();
    } else if (tok() == KW_INERTIAL) {
        next_token();
    }
    // The header is followed by the flags word and a -1.
    write_int(flags);
    write_int(-1);
    return flags;
}

// Each alternative writes STMT_WAVEFORM_ELEMENT, its waveform, then its condition, or -1 when it
// has no WHEN, and a final -1 ends the list. For "a when c else b" the stream is ELEMENT, a, c,
// ELEMENT, b, -1, -1.
void conditional_waveforms(SymObject* tgt, const TokenSet* follow) {
    WorkSet w(follow, {KW_WHEN, KW_ELSE});
    if (!in_set(NamedSet::WaveformStart, tok())) syntax_error_skip(w.s, 1, tok());
    while (in_set(NamedSet::WaveformStart, tok())) {
        write_int(STMT_WAVEFORM_ELEMENT);
        waveform(tgt, w.s);
        if (tok() != KW_WHEN) {
            write_int(-1);
            break;
        }
        next_token();
        ExprNode* c = condition(w.s);
        // Expressions go to the stream only while no_errors() holds, here and in the writers
        // below.
        if (no_errors()) write_expr(c);
        if (tok() != KW_ELSE) break;
        next_token();
    }
    write_int(-1);
}

// The target is pushed as aggregate context for the waveforms and popped after the semicolon. The
// stream gets the header, the options, the waveforms and finally the target operand.
void conditional_signal_assignment(SymObject* tgt, const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON});
    push_aggregate_context(tgt);
    write_stmt_header(STMT_CONDITIONAL_ASSIGN, stmt_line());
    signal_assignment_options(tgt, w.s);
    conditional_waveforms(tgt, w.s);
    write_operand(tgt);
    expect(TK_SEMICOLON, follow);
    pop_aggregate_context();
}

void conditional_signal_assignment_statement(const TokenSet* follow) {
    WorkSet w(follow, {TK_LE});
    // Waveform-start tokens join the recovery set so that a broken target stops before the
    // waveform.
    set_union(named_set(NamedSet::WaveformStart), w.s, w.s);
    SymObject* t = target(w.s);
    expect(TK_LE, w.s);
    conditional_signal_assignment(t, follow);
}

// Each alternative writes STMT_WAVEFORM_ELEMENT, its waveform and its choices. The loop ends at a
// semicolon, or when the token after a comma does not start a waveform. An empty list is reported
// but still gets its closing -1.
void selected_waveforms(SymObject* tgt, SymObject* selector_type, const TokenSet* follow) {
    WorkSet w(follow, {KW_WHEN, TK_COMMA});
    if (!in_set(NamedSet::WaveformStart, tok())) report_error_msg(Msg::C0049_SYNTAX_ERROR_EMPTY_SELECTED_WAVEFORM);
    while (in_set(NamedSet::WaveformStart, tok())) {
        write_int(STMT_WAVEFORM_ELEMENT);
        push_aggregate_context(tgt);
        waveform(tgt, w.s);
        pop_aggregate_context();
        expect(KW_WHEN, w.s);
        ChoiceRec* c = choices(selector_type, w.s);
        if (no_errors()) write_choices(c);
        if (tok() == TK_SEMICOLON) break;
        expect(TK_COMMA, w.s);
    }
    write_int(-1);
}

// Parses "with expression select target <= ...". The stream gets the header, the options, the
// selector and its type, the waveforms and the target; the selector and the target are written
// only while no_errors() holds.
void selected_signal_assignment(const TokenSet* follow) {
    WorkSet w(follow, {KW_SELECT, TK_LE, KW_WHEN, TK_COMMA, TK_SEMICOLON});
    set_union(named_set(NamedSet::WaveformStart), w.s, w.s);
    expect(KW_WITH, w.s);
    SymObject* st = nullptr;
    ExprNode* selector = expression(&st, w.s);
    // The selector's type stays pushed while the target and the choices are parsed, and is popped
    // at the end; the push and pop must stay paired.
    push_type_context(st);
    expect(KW_SELECT, w.s);
    SymObject* t = target(w.s);
    expect(TK_LE, w.s);
    write_stmt_header(STMT_SELECTED_ASSIGN, stmt_line());
    signal_assignment_options(t, w.s);
    if (no_errors()) {
        write_expr(selector);
        write_operand(st);
    }
    selected_waveforms(t, st, w.s);
    expect(TK_SEMICOLON, follow);
    if (no_errors()) write_operand(t);
    pop_type_context();
}

// Reached only on "(" or WITH: a parenthesized aggregate target means a conditional assignment,
// and WITH a selected one.
void concurrent_signal_assignment_statement(const TokenSet* follow) {
    if (tok() == TK_LPAREN) conditional_signal_assignment_statement(follow);
    else selected_signal_assignment(follow);
}

// The target was already parsed by the caller. A label is declared as a concurrent statement, and
// the declared object, or null without a label, is returned.
SymObject* concurrent_signal_assignment(int32_t label, SymObject* tgt, const TokenSet* follow) {
    SymObject* s = nullptr;
    if (has_label(label)) s = declare(label, KIND_CONCURRENT_STATEMENT);
    WorkSet w(follow, {});
    set_union(named_set(NamedSet::WaveformStart), w.s, w.s);
    expect(TK_LE, w.s);
    conditional_signal_assignment(tgt, follow);
    return s;
}

void concurrent_procedure_call(SymObject* call, const TokenSet* follow) { procedure_call(nullptr, call, follow, 1); }

SymObject* labelled_concurrent_assertion(int32_t label, const TokenSet* follow) {
    declare(label, KIND_CONCURRENT_ASSERTION);
    return assertion_statement(1, follow);
}

SymObject* concurrent_assertion_statement(const TokenSet* follow) {
    // An unlabelled assertion gets an anonymous object with a region list of its own.
    SymObject* a = declare(KIND_NONE, KIND_CONCURRENT_ASSERTION);
    pl<RegionPayload>(a)->region = new_region_list();
    return assertion_statement(1, follow);
}

// Sets preferred_kind so the lookup favours components, then restores the previous value.
SymObject* lookup_component_preferred(int32_t name_id) {
    int32_t saved = preferred_kind;
    preferred_kind = KIND_COMPONENT;
    SymObject* c = lookup_name(name_id);
    preferred_kind = saved;
    return c;
}

// `generic map ( ... )` or `port map ( ... )` against a formal list.
ListEntry* map_aspect(int keyword, ListEntry* formals, const TokenSet* follow) {
    WorkSet w(follow, {KW_MAP, TK_LPAREN, TK_RPAREN});
    expect(keyword, w.s);
    expect(KW_MAP, w.s);
    expect(TK_LPAREN, w.s);
    ListEntry* list = association_list(0, formals, w.s);
    expect(TK_RPAREN, follow);
    return list;
}

// One token of lookahead tells "generic map" or "port map" apart from a generic or port clause.
bool is_map_aspect(int keyword) {
    if (tok() != keyword) return false;
    lookahead(1);
    return lookahead_token(1).code == KW_MAP;
}

void block_header(SymObject* block, const TokenSet* follow) {
    WorkSet w(follow, {KW_GENERIC, KW_PORT, KW_MAP, TK_SEMICOLON});
    auto* bp = pl<BlockPayload>(block);
    RegionList* region = bp->region;
    // A generic clause is parsed only when GENERIC is not followed by MAP.
    if (tok() == KW_GENERIC && !is_map_aspect(KW_GENERIC)) {
        bp->generics = generic_clause(w.s);
        ListEntry* map = nullptr;
        if (is_map_aspect(KW_GENERIC)) {
            // The block's scope is closed while a map is parsed, so actuals resolve in the
            // enclosing scope rather than against the block's own generics or ports, and it is
            // reopened afterwards.
            close_scope();
            map = map_aspect(KW_GENERIC, bp->generics, w.s);
            open_scope(region, block);
            expect(TK_SEMICOLON, w.s);
        }
        // Runs even without a map, with a null association list, so every generic lacking a
        // default is reported.
        check_generic_map(bp->generics, map);
        bp->generic_map = associations_in_formal_order(bp->generics);
    }
    if (tok() == KW_PORT && !is_map_aspect(KW_PORT)) {
        bp->ports = port_clause(w.s);
        ListEntry* map = nullptr;
        if (is_map_aspect(KW_PORT)) {
            close_scope();
            map = map_aspect(KW_PORT, bp->ports, w.s);
            open_scope(region, block);
            expect(TK_SEMICOLON, w.s);
            check_port_map(bp->ports, map);
            bp->port_map = associations_in_formal_order(bp->ports);
        } else {
            // Without a port map, the ports are mapped to themselves.
            bp->port_map = default_port_map(bp->ports, bp->ports);
        }
    }
}

SymObject* labelled_block_statement(const TokenSet* follow) { return block_statement(required_label(follow), follow); }

// The label is optional here, and POSTPONED may follow it in VHDL'93; the passive result of
// process_statement is passed on.
int labelled_process_statement(const TokenSet* follow) {
    int32_t label = -1;
    if (tok() == TK_NAME) label = required_label(follow);
    if (tok() == KW_POSTPONED && actx().vhdl93) {
        postponed_statement = 1;
        next_token();
    }
    return process_statement(label, follow);
}

SymObject* labelled_component_instantiation(const TokenSet* follow) {
    int32_t label = KIND_NONE;
    // The label is optional here; component_instantiation_statement reports when it is missing.
    if (tok() == TK_NAME) label = required_label(follow);
    return component_instantiation_statement(label, follow);
}

SymObject* labelled_generate_statement(const TokenSet* follow) {
    return generate_statement(required_label(follow), follow);
}

// The unit of a VHDL'93 instantiation.
SymObject* instantiated_unit(int32_t label, const TokenSet* follow) {
    int32_t saved_label = current_instance_label;
    current_instance_label = label;
    SymObject* unit = nullptr;
    if (tok() == KW_COMPONENT || tok() == TK_NAME) {
        if (tok() == KW_COMPONENT) next_token();
        unit = name(follow);
    } else if (tok() == KW_ENTITY || tok() == KW_CONFIGURATION) {
        // Entity and configuration instances are only handled inside an architecture; anywhere
        // else the error is fatal.
        if (!current_unit || current_unit->kind != KIND_ARCHITECTURE) fatal_error(Msg::C0034_INTERNAL_ERROR_INSTANTIATED_UNIT);
        SymObject* spec = new_anonymous_object(KIND_CONFIG_SPEC);
        add_to_region(pl<ArchitecturePayload>(current_unit)->region, spec);
        spec->flags &= ~static_cast<uint32_t>(FLAG_NAME_LIST_MASK);
        auto* sp = pl<ConfigSpecPayload>(spec);
        auto* l = static_cast<LabelNode*>(xmalloc(sizeof(LabelNode)));
        l->label = label;
        sp->labels = l;
        // The entity aspect only: the maps that follow belong to the instance.
        BindingRec* b = entity_aspect(follow);
        // entity_aspect may give null, in which case a fresh binding is allocated and filled in
        // below.
        if (!b) b = static_cast<BindingRec*>(xmalloc(sizeof(BindingRec)));
        b->generic_map = nullptr;
        b->port_map = nullptr;
        sp->binding = b;
        SymObject* comp = declare(KIND_NONE, KIND_COMPONENT);
        auto* cp = pl<ComponentPayload>(comp);
        cp->region = new_region_list();
        SymObject* e = b->entity;
        // A configuration is followed through the root of its tree to the architecture's entity.
        // When the root is not an architecture, the component gets no generics or ports.
        if (e && e->kind == KIND_CONFIGURATION) {
            ConfigTreeNode* root = pl<ConfigurationPayload>(e)->configuration_tree;
            SymObject* arch = root ? root->object : nullptr;
            e = arch && arch->kind == KIND_ARCHITECTURE ? pl<ArchitecturePayload>(arch)->entity : nullptr;
        }
        if (e && e->kind == KIND_ENTITY) {
            cp->generics = pl<EntityPayload>(e)->generics;
            cp->ports = pl<EntityPayload>(e)->ports;
        }
        sp->component = comp;
        b->aspect_kind = 1;
        ListEntry* eg = e && e->kind == KIND_ENTITY ? pl<EntityPayload>(e)->generics : nullptr;
        ListEntry* ep = e && e->kind == KIND_ENTITY ? pl<EntityPayload>(e)->ports : nullptr;
        // The default maps pair the component's formals with the entity's. Both come from the same
        // entity here, and both are null when no entity was found.
        b->generic_map = default_generic_map(cp->generics, eg);
        b->port_map = default_port_map(cp->ports, ep);
        unit = comp;
    } else {
        syntax_error_skip(follow, 1, tok());
    }
    current_instance_label = saved_label;
    return unit;
}

} // namespace

// ---- Generic and port maps of blocks ----------------------------------------

SymObject* check_generic_actual(SymObject* association, ListEntry* formal_node) {
    SymObject* formal = formal_node ? formal_node->object : nullptr;
    auto* a = pl<AssociationPayload>(association);
    switch (a ? a->association_kind : -1) {
        case ASSOC_EXPRESSION:
            check_type_match(a->type, type_of(formal), 1);
            if (formal) {
                if (ValueRec* v = static_constant(a->actual_expression)) {
                    formal->payload = v;
                    formal->kind = KIND_GENERIC_VALUE;
                }
            }
            return a->type;
        case ASSOC_OBJECT:
        case ASSOC_FORMAL_CONVERSION:
            if (!a->actual_object || a->actual_object->kind != KIND_CONSTANT)
                report_error_msg(Msg::C0125_A_GENERIC_MAP_ASPECT_MAY_ONLY);
            return a->type;
        case ASSOC_OPEN: return nullptr;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_CHECK_GENERIC_ACTUAL);
    }
}

SymObject* check_port_actual(SymObject* association, ListEntry* formal_node) {
    SymObject* formal = formal_node ? formal_node->object : nullptr;
    auto* a = pl<AssociationPayload>(association);
    switch (a ? a->association_kind : -1) {
        case ASSOC_OBJECT: {
            SymObject* actual = a->actual_object;
            SymObject* actual_type = a->type ? a->type : type_of(actual);
            // An element or slice of a signal is a signal too.
            SymObject* whole = actual;
            // Walks from an element or slice up to the whole object, for at most 1000 steps. A
            // selected name whose prefix denotes a unit is replaced by the object it denotes, and
            // the walk stops when denoted_object returns the name itself.
            for (int i = 0; whole && i < 1000; ++i) {
                if (whole->kind == KIND_INDEXED_NAME) whole = pl<IndexedNamePayload>(whole)->prefix;
                else if (whole->kind == KIND_SLICE_NAME) whole = pl<SliceNamePayload>(whole)->prefix;
                else if (whole->kind == KIND_SELECTED_NAME) {
                    SymObject* prefix = pl<SelectedNamePayload>(whole)->prefix;
                    if (is_unit_kind(denoted_object(prefix))) {
                        SymObject* d = denoted_object(whole);
                        if (d == whole) break;
                        whole = d;
                    } else {
                        whole = prefix;
                    }
                } else {
                    break;
                }
            }
            if (whole && whole->kind == KIND_SIGNAL) {
                check_type_match(actual_type, type_of(formal), 1);
                // The formal takes the actual's payload only when the actual is a whole signal,
                // not an element or a slice of one.
                if (formal && whole == actual) formal->payload = actual->payload;
            } else {
                report_error_msg(Msg::C0121_ONLY_SIGNALS_MAY_APPEAR_IN_PORT);
            }
            int m = formal ? static_cast<int>(formal->flags & FLAG_MODE_MASK) : 0;
            // The actual's mode is read from the flag bits masked by 7, and a null object counts
            // as mode 0.
            int mode = whole ? static_cast<int>(whole->flags & 7) : 0;
            // A signal that is no port has no mode and fits every formal.
            bool ok = mode == 0;
            // A formal in accepts an actual in, inout or buffer; a formal out accepts out or
            // inout; inout and buffer need the same mode. A formal of mode 0 or linkage accepts
            // any actual, and an unknown formal mode is fatal.
            if (!ok) switch (m) {
                case 0: case MODE_LINKAGE: ok = true; break;
                case MODE_IN: ok = mode == MODE_IN || mode == MODE_INOUT || mode == MODE_BUFFER; break;
                case MODE_OUT: ok = mode == MODE_OUT || mode == MODE_INOUT; break;
                case MODE_INOUT: ok = mode == MODE_INOUT; break;
                case MODE_BUFFER: ok = mode == MODE_BUFFER; break;
                default: fatal_error(Msg::C0034_INTERNAL_ERROR_CHECK_PORT_ACTUAL);
            }
            if (!ok) report_error_msg(Msg::C0122_ACTUAL_PORT_AND_FORMAL_PORT_MODE);
            return actual_type;
        }
        case ASSOC_FORMAL_CONVERSION:
        case ASSOC_EXPRESSION:
            // Expression and conversion actuals are refused, and null is returned, so check_map
            // then demands a default for the formal.
            report_error_msg(Msg::C0123_A_PORT_MAP_ASPECT_MAY_ONLY);
            return nullptr;
        case ASSOC_OPEN: return nullptr;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_CHECK_PORT_ACTUAL_1);
    }
}

// For each formal, every named association matching its name is checked, and the last match is
// parked on the formal. Otherwise the association at the formal's position is used, but only if it
// is positional. A null result (OPEN or refused) needs a default expression. A null formal entry
// is skipped without moving the cursor.
static void check_map(ListEntry* formals, ListEntry* associations, bool generic) {
    ListEntry* cursor = associations;
    for (ListEntry* f = formals; f; f = f->next) {
        SymObject* formal = f->object;
        if (!formal) continue;
        bool named = false;
        for (ListEntry* a = associations; a; a = a->next) {
            if (formal_name_of(a->object) != formal->name) continue;
            named = true;
            formal->parked_association = a->object;
            SymObject* t = generic ? check_generic_actual(a->object, f) : check_port_actual(a->object, f);
            if (generic && t) check_type_match(t, type_of(formal), 1);
            if (!t && !default_expr(formal)) report_error_msg(Msg::C0124_UNASSOCIATED_FORMALS_MUST_HAVE_A_DEFAULT);
        }
        if (!named) {
            SymObject* t = nullptr;
            // For formals (a, b) and associations (x, a => y), a is named and gets y; for b the
            // cursor entry a => y is named and unused, so b must have a default.
            if (cursor && formal_name_of(cursor->object) == 0)
                t = generic ? check_generic_actual(cursor->object, f) : check_port_actual(cursor->object, f);
            if (t) {
                formal->parked_association = cursor->object;
                check_type_match(t, type_of(formal), 1);
            } else if (!default_expr(formal)) {
                report_error_msg(Msg::C0124_UNASSOCIATED_FORMALS_MUST_HAVE_A_DEFAULT);
            }
        }
        if (cursor) cursor = cursor->next;
    }
}

void check_generic_map(ListEntry* formals, ListEntry* associations) { check_map(formals, associations, true); }
void check_port_map(ListEntry* formals, ListEntry* associations) { check_map(formals, associations, false); }

// ---- Rules -------------------------------------------------------------------

int concurrent_statement(const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON});
    postponed_statement = 0;
    if (tok() == KW_POSTPONED) {
        postponed_statement = 1;
        next_token();
    }
    if (tok() == TK_NAME) {
        lookahead(1);
        int next = lookahead_token(1).code;
        int32_t id = current_token().value;
        SymObject* o = next != TK_COLON ? alias_target(lookup_name(id)) : nullptr;
        if (!o && (next == TK_LE || next == TK_LPAREN || next == TK_DOT)) {
            // arch_no_drivers is cleared on every path that makes a signal assignment or a
            // procedure call, instantiations leave it alone, and processes AND their passive
            // result into it.
            arch_no_drivers = 0;
            conditional_signal_assignment_statement(follow);
            return 1;
        }
        // A library or package prefix before `.` starts a selected name too
        // (a procedure call or a signal of a package).
        if (o && (o->kind == KIND_SUBPROGRAM || o->kind == KIND_SIGNAL || o->kind == KIND_SLICE_NAME ||
                  o->kind == KIND_INDEXED_NAME || o->kind == KIND_SELECTED_NAME || o->kind == KIND_COMPONENT ||
                  (next == TK_DOT && is_unit_kind(o)))) {
            WorkSet t(follow, {TK_LE});
            int saved_call = procedure_call_flag;
            procedure_call_flag = o->kind == KIND_SUBPROGRAM || is_unit_kind(o);
            target_parsing = 1;
            // target_parsing and procedure_call_flag are set only around this parse and restored
            // right after it.
            SymObject* n = replace_region_prefixed(name_with_prefix(o, t.s), nullptr);
            target_parsing = 0;
            procedure_call_flag = saved_call;
            // An unresolved name is reported, and the assignment is parsed against dummy_signal so
            // parsing can go on.
            if (!n) {
                report_undefined(nullptr);
                arch_no_drivers = 0;
                concurrent_signal_assignment(KIND_NONE, dummy_signal, follow);
            } else if (n->kind == KIND_CALL || n->kind == KIND_SUBPROGRAM) {
                arch_no_drivers = 0;
                concurrent_procedure_call(n, follow);
            } else if (n->kind == KIND_COMPONENT) {
                component_instance(KIND_NONE, n, follow);
            } else {
                arch_no_drivers = 0;
                check_assignment_target(n);
                concurrent_signal_assignment(KIND_NONE, n, follow);
            }
            return 1;
        }
        int32_t label = required_label(w.s);
        if (tok() == KW_POSTPONED && actx().vhdl93) {
            postponed_statement = 1;
            next_token();
        }
        switch (tok()) {
            case TK_NAME: {
                WorkSet t(follow, {TK_LE});
                int saved_call = procedure_call_flag;
                procedure_call_flag = may_name_a_procedure();
                target_parsing = 1;
                SymObject* n = replace_region_prefixed(name(t.s), nullptr);
                target_parsing = 0;
                procedure_call_flag = saved_call;
                // A name resolving to an entity or a library is retried as a component of the same
                // name.
                if (n && (n->kind == KIND_ENTITY || n->kind == KIND_LIBRARY)) {
                    if (SymObject* c = lookup_component_preferred(n->name)) n = c;
                }
                if (n && n->kind == KIND_COMPONENT) {
                    component_instance(label, n, follow);
                } else if (n && (n->kind == KIND_CALL || n->kind == KIND_SUBPROGRAM)) {
                    arch_no_drivers = 0;
                    // Only a labelled procedure call declares its label as a concurrent statement.
                    declare(label, KIND_CONCURRENT_STATEMENT);
                    concurrent_procedure_call(n, follow);
                } else if (!n) {
                    report_undefined(nullptr);
                    arch_no_drivers = 0;
                    concurrent_signal_assignment(label, dummy_signal, follow);
                } else {
                    arch_no_drivers = 0;
                    check_assignment_target(n);
                    concurrent_signal_assignment(label, n, follow);
                }
                break;
            }
            case KW_ASSERT: labelled_concurrent_assertion(label, follow); break;
            case KW_BLOCK: block_statement(label, follow); break;
            case KW_COMPONENT: case KW_CONFIGURATION: case KW_ENTITY: component_instantiation_statement(label, follow); break;
            case KW_FOR: case KW_IF: generate_statement(label, follow); break;
            case KW_PROCESS: arch_no_drivers &= process_statement(label, follow); break;
            default: break;
        }
        return 1;
    }
    switch (tok()) {
        case KW_BLOCK: labelled_block_statement(follow); break;
        case KW_PROCESS: arch_no_drivers &= labelled_process_statement(follow); break;
        case KW_ASSERT: concurrent_assertion_statement(follow); break;
        case TK_LPAREN: case KW_WITH:
            arch_no_drivers = 0;
            concurrent_signal_assignment_statement(follow);
            break;
        case KW_COMPONENT: case KW_ENTITY: case KW_CONFIGURATION: labelled_component_instantiation(follow); break;
        case KW_FOR: case KW_IF: labelled_generate_statement(follow); break;
        default: break;
    }
    return 1;
}

SymObject* block_statement(int32_t label, const TokenSet* follow) {
    WorkSet w(follow, {KW_BLOCK, KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON, TK_NAME, TK_RPAREN});
    set_union(named_set(NamedSet::BlockDeclItem), w.s, w.s);
    // The outer flags are saved and both are restarted at 1, so the block's no_instances and
    // structural flags reflect only its own contents. They are then ANDed back into the outer
    // values: an instance inside the block clears both the block's and the outer no_instances.
    int saved_instances = arch_no_instances;
    int saved_drivers = arch_no_drivers;
    arch_no_instances = 1;
    arch_no_drivers = 1;
    SymObject* b = declare(label, KIND_BLOCK);
    auto* bp = pl<BlockPayload>(b);
    bp->region = new_region_list();
    open_scope(bp->region, b);
    expect(KW_BLOCK, w.s);
    if (tok() == TK_LPAREN) {
        // A guard expression declares an implicit GUARD signal of type BOOLEAN in the block's
        // scope, holding the expression as its initial value; guarded assignments find it by
        // lookup.
        SymObject* guard = declare(N_GUARD, KIND_SIGNAL);
        pl<SignalPayload>(guard)->type = std_boolean;
        next_token();
        SymObject* t = nullptr;
        pl<SignalPayload>(guard)->initial_value = expression(&t, w.s);
        check_type_match(t, std_boolean, 1);
        expect(TK_RPAREN, w.s);
    }
    if (actx().vhdl93 && tok() == KW_IS) next_token();
    // Use visibility is saved before the header and restored before the scope closes, so the
    // block's use clauses stay inside it.
    save_use_visibility();
    block_header(b, w.s);
    while (in_set(NamedSet::BlockDeclItem, tok())) block_declarative_item(w.s);
    expect(KW_BEGIN, w.s);
    // The block head is written after the declarations; the statements follow and a -1 ends them.
    write_block_head(stmt_line(), b);
    concurrent_statements(w.s);
    write_int(-1);
    expect(KW_END, w.s);
    expect(KW_BLOCK, w.s);
    if (tok() == TK_NAME) {
        // An end label must repeat the block label.
        if (current_token().value != label) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_REPEAT_BLOCK_LABEL);
        next_token();
    }
    expect(TK_SEMICOLON, follow);
    bp->no_instances = arch_no_instances;
    bp->structural = arch_no_drivers;
    arch_no_instances = saved_instances && bp->no_instances;
    arch_no_drivers = saved_drivers && bp->structural;
    restore_use_visibility();
    close_scope();
    return b;
}

// inside_process and current_process are set for the duration. A wait is allowed only without a
// sensitivity list, and the passive result of the statements is returned. The stream gets the
// header, the process operand, the sensitivity list, an optional pending initialisation, the
// statements and a -1.
int process_statement(int32_t label, const TokenSet* follow) {
    WorkSet w(follow, {KW_PROCESS, KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON, TK_NAME, TK_RPAREN});
    int saved_inside = inside_process;
    inside_process = 1;
    SymObject* p = declare(has_label(label) ? label : KIND_NONE, KIND_PROCESS);
    current_process = p;
    RegionList* region = new_region_list();
    pl<RegionPayload>(p)->region = region;
    open_scope(region, p);
    if (postponed_statement) p->flags |= FLAG_POSTPONED;
    expect(KW_PROCESS, w.s);
    SignalSetNode* sensitivity = nullptr;
    bool has_sensitivity = false;
    if (tok() == TK_LPAREN) {
        next_token();
        sensitivity = sensitivity_list(w.s);
        expect(TK_RPAREN, w.s);
        has_sensitivity = true;
    }
    if (actx().vhdl93 && tok() == KW_IS) next_token();
    save_use_visibility();
    int wait_allowed = has_sensitivity ? 0 : 1;
    process_declarative_part(wait_allowed, w.s);
    expect(KW_BEGIN, w.s);
    int line = stmt_line();
    write_stmt_header(STMT_PROCESS, line);
    write_operand(p);
    write_signal_list(sensitivity);
    // The pending initialisation takes the layout of a signal assignment: flags 0 and -1, one
    // waveform element holding the value, two -1 markers, then the target. Only the first process
    // that reaches here writes it.
    if (pending_port_init) {
        write_stmt_header(STMT_SIGNAL_ASSIGN, line);
        write_int(0);
        write_int(-1);
        write_int(STMT_WAVEFORM_ELEMENT);
        write_expr(pending_port_init_value);
        write_int(-1);
        write_int(-1);
        write_operand(pending_port_init);
        pending_port_init = nullptr;
        pending_port_init_value = nullptr;
    }
    // wait_seen is saved and reset, so the warning for a process with neither a sensitivity list
    // nor a wait looks only at this process.
    int saved_wait = wait_seen;
    wait_seen = 0;
    int passive = sequential_statements(wait_allowed, w.s);
    write_int(-1);
    if (!has_sensitivity && !wait_seen) report_warning(Msg::C0002_PROCESS_DOES_NOT_CONTAIN_AN_IMPLICIT);
    wait_seen = saved_wait;
    expect(KW_END, w.s);
    // VHDL'93 allows "end postponed process".
    if (actx().vhdl93 && tok() == KW_POSTPONED) next_token();
    expect(KW_PROCESS, w.s);
    if (tok() == TK_NAME) {
        if (current_token().value != p->name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_REPEAT_PROCESS_LABEL);
        next_token();
    }
    expect(TK_SEMICOLON, follow);
    inside_process = saved_inside;
    // current_process is reset to null rather than to a saved value.
    current_process = nullptr;
    restore_use_visibility();
    close_scope();
    return passive;
}

SymObject* component_instantiation_statement(int32_t label, const TokenSet* follow) {
    WorkSet w(follow, {KW_GENERIC, KW_PORT, TK_SEMICOLON});
    // A missing label is reported but parsing goes on; any instantiation also clears
    // arch_no_instances.
    if (!has_label(label)) report_error_msg(Msg::C0128_COMPONENT_INSTANTIATIONS_MUST_HAVE_A_LABEL);
    arch_no_instances = 0;
    SymObject* unit = actx().vhdl93 ? instantiated_unit(label, w.s) : name(w.s);
    // VHDL'87 has no "component", "entity" or "configuration" here; the name
    // rule leaves that word unread, and it would start this statement again.
    if (!actx().vhdl93 && (tok() == KW_COMPONENT || tok() == KW_ENTITY || tok() == KW_CONFIGURATION)) next_token();
    // An unresolved unit is reported and replaced by dummy_component, so the maps can still be
    // parsed.
    if (!unit) {
        report_undefined("component");
        unit = dummy_component;
    }
    return component_instance(label, unit, follow);
}

// Declares the instance and records its source line and unit. A unit that is not a component is
// reported, and its maps are still parsed but without formals. The maps are stored here without
// being checked.
SymObject* component_instance(int32_t label, SymObject* unit, const TokenSet* follow) {
    WorkSet w(follow, {KW_GENERIC, KW_PORT, TK_SEMICOLON});
    arch_no_instances = 0;
    SymObject* inst = declare(has_label(label) ? label : KIND_NONE, KIND_INSTANCE);
    auto* ip = pl<InstancePayload>(inst);
    ip->source_line = actx().token_line;
    ip->component = unit;
    bool is_component = unit && unit->kind == KIND_COMPONENT;
    if (!is_component) report_error_msg(Msg::C0129_EXPECTING_A_COMPONENT_NAME);
    auto* cp = is_component ? pl<ComponentPayload>(unit) : nullptr;
    if (is_map_aspect(KW_GENERIC)) ip->generic_map = map_aspect(KW_GENERIC, cp ? cp->generics : nullptr, w.s);
    if (is_map_aspect(KW_PORT)) ip->port_map = map_aspect(KW_PORT, cp ? cp->ports : nullptr, w.s);
    expect(TK_SEMICOLON, follow);
    return inst;
}

SymObject* generate_statement(int32_t label, const TokenSet* follow) {
    WorkSet w(follow, {KW_GENERATE, KW_BEGIN, KW_END, TK_SEMICOLON, TK_NAME, KW_IN});
    set_union(named_set(NamedSet::BlockDeclItem), w.s, w.s);
    SymObject* g = declare(label, KIND_GENERATE);
    RegionList* region = new_region_list();
    pl<RegionPayload>(g)->region = region;
    write_stmt_header(STMT_GENERATE, stmt_line());
    write_operand(g);
    open_scope(region, g);
    save_use_visibility();
    int saved_false = statically_false_generate;
    // A for-generate declares its parameter as a variable of the range's type, error_type when the
    // range has none, plus an anonymous subtype carrying the range. The stream gets -1, the
    // parameter and the subtype.
    if (tok() == KW_FOR) {
        g->flags |= FLAG_FOR_GENERATE;
        next_token();
        int32_t id = expect_identifier(w.s);
        SymObject* param = declare(id < 0 ? KIND_NONE : id, KIND_VARIABLE);
        expect(KW_IN, w.s);
        RangeRec* r = discrete_range(w.s);
        SymObject* rt = r && r->type ? r->type : error_type;
        pl<VariablePayload>(param)->type = rt;
        SymObject* sub = declare(KIND_NONE, KIND_SUBTYPE);
        pl<SubtypePayload>(sub)->base_type = rt;
        pl<SubtypePayload>(sub)->range = r;
        if (no_errors()) {
            write_int(-1);
            write_operand(param);
            write_operand(sub);
        }
    } else if (tok() == KW_IF) {
        next_token();
        ExprNode* c = condition(w.s);
        // A zero int_value counts as false, which marks the body as statically false. The stream
        // gets the condition and two -1 markers.
        if (c && is_locally_static(c)) {
            ValueRec* v = static_constant(c);
            if (v && v->int_value == 0) statically_false_generate = 1;
        }
        if (no_errors()) {
            write_expr(c);
            write_int(-1);
            write_int(-1);
        }
    }
    expect(KW_GENERATE, w.s);
    // Only VHDL'93 allows declarations and an optional BEGIN before the generated statements.
    if (actx().vhdl93) {
        while (in_set(NamedSet::BlockDeclItem, tok())) block_declarative_item(w.s);
        if (tok() == KW_BEGIN) next_token();
    }
    concurrent_statements(w.s);
    expect(KW_END, w.s);
    close_scope();
    write_int(-1);
    expect(KW_GENERATE, w.s);
    if (tok() == TK_NAME) next_token();
    expect(TK_SEMICOLON, follow);
    restore_use_visibility();
    // The value found on entry is restored, so the mark ends with this generate unless it was
    // already set outside it.
    statically_false_generate = saved_false;
    return g;
}
