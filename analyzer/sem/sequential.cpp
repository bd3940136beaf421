// Sequential statements: each statement is checked and written at once as a
// record of the current code stream.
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

// Each sequential_statement call clears this first. The if and case rules copy it at once, because
// the statements nested in their bodies overwrite it before the closing label is read.
int32_t pending_label = KIND_NONE;
// Set only here, by wait_statement, even when the wait is refused or has errors.
int wait_seen = 0;
// loop_statement saves and restores this, so after a nested loop it still reads 1 for the
// enclosing loop. next and exit statements without a loop name check it.
int inside_loop = 0;
int inside_process = 0;
SymObject* current_process = nullptr;
int inside_subprogram = 0;
// Set by return_statement whether or not the return carries an expression.
int return_seen = 0;
SymObject* current_return_type = nullptr;
int postponed_statement = 0;
// Raised only while target() reads the name or target aggregate, and lowered before the target
// checks run.
int target_parsing = 0;

// Most records are written to the code stream only while this holds. After the first counted
// error, analysis continues but expressions stop being written.
bool no_errors() { return actx().error_count == 0; }
int stmt_line() { return actx().line; }

namespace {

// Tests a token code against one of the shared token sets, such as the starts of statements or
// expressions.
bool in_set(NamedSet s, int code) { return set_test(named_set(s), code) != 0; }

// The type of a target aggregate resolved again with the value's type as the
// expected type; null when none fits.
SymObject* retype_target_aggregate(AggregatePayload* ap, SymObject* value_type) {
    // With no value type there is nothing to resolve against, and the caller keeps the aggregate's
    // present type.
    if (!value_type) return nullptr;
    // The value type is the expected type only for this walk of the elements; the pop restores the
    // caller's context.
    push_type_context(value_type);
    SymObject* t = aggregate_type(nullptr, ap->aggregate_elements);
    pop_type_context();
    return t;
}

// Reads `for` and a time expression. A type mismatch is reported, but the expression is still
// returned so the wait record can be built.
ExprNode* timeout_clause(const TokenSet* follow) {
    expect(KW_FOR, follow);
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, follow);
    if (!is_type_compatible(t, std_time)) report_error_msg(Msg::C0106_EXPECTING_A_TIME_EXPRESSION);
    return e;
}

void wait_statement(const TokenSet* follow) {
    // Marked before parsing, so a process sees its wait even when the statement has errors.
    wait_seen = 1;
    // The later clause keywords are in the recovery set, so an error inside one clause stops at
    // the start of the next. This keeps the fixed order on, until, for.
    WorkSet w(follow, {KW_ON, KW_UNTIL, KW_FOR, TK_SEMICOLON});
    expect(KW_WAIT, w.s);
    SignalSetNode* signals = nullptr;
    ExprNode* until = nullptr;
    ExprNode* timeout = nullptr;
    if (tok() == KW_ON) {
        next_token();
        signals = sensitivity_list(w.s);
    }
    if (tok() == KW_UNTIL) {
        next_token();
        until = condition(w.s);
    }
    if (tok() == KW_FOR) timeout = timeout_clause(w.s);
    // Record: header, signal list ended by -1, then the until and timeout expressions, each null
    // when its clause is absent.
    if (no_errors()) {
        write_stmt_header(STMT_WAIT, stmt_line());
        write_signal_list(signals);
        write_expr(until);
        write_expr(timeout);
    }
    expect(TK_SEMICOLON, follow);
}

// The message of an assertion or report statement.
ExprNode* report_expression(const TokenSet* follow) {
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, follow);
    if (!is_type_compatible(t, std_string)) report_error_msg(Msg::C0050_TYPE_MISMATCH_EXPECTING_A_STRING_EXPRESSION);
    return e;
}

// The message is mandatory here and is checked as a string. The severity expression is read
// without any type check.
void report_statement(const TokenSet* follow) {
    WorkSet w(follow, {KW_SEVERITY, TK_SEMICOLON});
    expect(KW_REPORT, w.s);
    ExprNode* message = report_expression(w.s);
    ExprNode* severity = nullptr;
    if (tok() == KW_SEVERITY) {
        next_token();
        SymObject* t = nullptr;
        severity = expression(&t, w.s);
    }
    if (no_errors()) write_report_stmt(stmt_line(), message, severity);
    expect(TK_SEMICOLON, follow);
}

// One element of a waveform: value (or null transaction) and after clause.
void waveform_element(SymObject* tgt, const TokenSet* follow) {
    // The null transaction and each value are checked against the target's type, which is read
    // once before the choice between them.
    WorkSet w(follow, {KW_AFTER});
    SymObject* t = type_of(tgt);
    ExprNode* value = nullptr;
    // `null` is accepted only for a target whose type is a subtype with a resolution function. The
    // keyword is consumed either way, and the value written for it is null.
    if (tok() == KW_NULL) {
        if (!t || t->kind != KIND_SUBTYPE || !pl<SubtypePayload>(t)->resolution_function)
            report_error_msg(Msg::C0112_ONLY_RESOLVED_SIGNALS_MAY_HAVE_NULL);
        next_token();
    } else {
        SymObject* vt = nullptr;
        value = expression(&vt, w.s);
        // On a mismatch, a target aggregate is resolved again with the value's type as the
        // expected type. If that yields a type, both the aggregate and the local type take it, and
        // check_type_match then reports whatever still differs.
        if (!type_matches(vt, t)) {
            if (tgt && tgt->kind == KIND_AGGREGATE) {
                auto* ap = pl<AggregatePayload>(tgt);
                if (SymObject* again = retype_target_aggregate(ap, vt)) {
                    ap->type = again;
                    t = again;
                }
            }
            check_type_match(vt, t, 1);
        }
        if (!array_lengths_match(vt, t)) report_error_msg(Msg::C0167_TARGET_AND_EXPRESSION_DO_NOT_HAVE);
        // An aggregate target typed by an array subtype takes the value's type, so its record
        // carries the value's constraint.
        if (tgt && tgt->kind == KIND_AGGREGATE) {
            auto* ap = pl<AggregatePayload>(tgt);
            if (ap->type && ap->type->kind == KIND_ARRAY_SUBTYPE) ap->type = vt;
        }
    }
    ExprNode* after = nullptr;
    // The delay of the after clause must be a time expression; it is read with the outer follow
    // set.
    if (tok() == KW_AFTER) {
        next_token();
        after = timeout_expression(follow);
    }
    // Each element writes its value, then its delay. Each is null for a null transaction or a
    // missing after clause.
    if (no_errors()) {
        write_expr(value);
        write_expr(after);
    }
}

void signal_assignment_statement(SymObject* tgt, const TokenSet* follow) {
    // A variable interface object reached through `<=` is handed to the variable rule, which
    // accepts `<=` for interface roots.
    SymObject* root = base_object_of_name(tgt);
    if (root && root->kind == KIND_VARIABLE && (root->flags & FLAG_INTERFACE)) {
        variable_assignment_statement(tgt, follow);
        return;
    }
    if (root && root->kind == KIND_VARIABLE) {
        report_error_msg(Msg::C0107_NON_SIGNAL_TARGET_IN_SIGNAL_ASSIGNMENT);
    } else if (is_resolved_subtype(type_of(tgt)) && inside_subprogram && !inside_process && !is_formal_reference(tgt)) {
        report_error_msg(Msg::C0185_RESOLVED_SIGNAL_ASSIGNMENTS_IN_SUBPROGRAMS_OUTSIDE);
    }
    WorkSet w(follow, {TK_SEMICOLON});
    // Waveform starts join the recovery set, so a missing `<=` resumes at the waveform.
    set_union(named_set(NamedSet::WaveformStart), w.s, w.s);
    // The target is the aggregate context for the waveform, and it is popped before the closing
    // semicolon.
    push_aggregate_context(tgt);
    expect(TK_LE, w.s);
    int32_t flags = 0;
    if (tok() == KW_TRANSPORT) {
        next_token();
        flags = DELAY_TRANSPORT;
    }
    // Record: header, delay flags (0 or transport), a -1 slot, the waveform elements ended by -1,
    // then the target. This record is written even after errors.
    write_stmt_header(STMT_SIGNAL_ASSIGN, stmt_line());
    write_int(flags);
    write_int(-1);
    waveform(tgt, w.s);
    write_operand(tgt);
    pop_aggregate_context();
    expect(TK_SEMICOLON, follow);
}

// VHDL'93 lets "end if" and "end case" repeat the statement's label.
static void closing_label(int32_t label) {
    // A name that differs from the label is left unread, so the semicolon check reports it.
    if (actx().vhdl93 && label != KIND_NONE && tok() == TK_NAME && current_token().value == label) next_token();
}

void if_statement(int wait_allowed, const TokenSet* follow) {
    // Copied at once, because the nested statements reset pending_label before `end if` is
    // reached.
    int32_t label = pending_label;
    WorkSet w(follow, {KW_THEN, KW_ELSIF, KW_ELSE, KW_END, TK_SEMICOLON});
    expect(KW_IF, w.s);
    ExprNode* c = condition(w.s);
    // Record: the condition and the branch statements ended by -1. Each elsif adds STMT_IF, its
    // condition, and its statements with -1. An else adds STMT_IF, -1 in place of a condition, and
    // its statements with -1. A final -1 closes the chain. For `if a then x; else y; end if;` that
    // is header, a, x, -1, STMT_IF, -1, y, -1, -1.
    write_stmt_header(STMT_IF, stmt_line());
    if (no_errors()) write_expr(c);
    expect(KW_THEN, w.s);
    sequential_statements(wait_allowed, w.s);
    write_int(-1);
    while (tok() == KW_ELSIF) {
        next_token();
        c = condition(w.s);
        if (no_errors()) {
            write_int(STMT_IF);
            write_expr(c);
        }
        expect(KW_THEN, w.s);
        sequential_statements(wait_allowed, w.s);
        write_int(-1);
    }
    if (tok() == KW_ELSE) {
        next_token();
        write_int(STMT_IF);
        write_int(-1);
        sequential_statements(wait_allowed, w.s);
        write_int(-1);
    }
    write_int(-1);
    expect(KW_END, w.s);
    expect(KW_IF, w.s);
    closing_label(label);
    expect(TK_SEMICOLON, follow);
}

// One alternative; true when its choice is `others`.
bool case_statement_alternative(SymObject* selector_type, int wait_allowed, const TokenSet* follow) {
    WorkSet w(follow, {TK_ARROW});
    expect(KW_WHEN, w.s);
    ChoiceRec* c = choices(selector_type, w.s);
    // A single-name choice that resolved to an undefined object is reported here with its name.
    if (c && c->kind == 0 && c->name && c->name->kind == KIND_UNDEFINED)
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(c->name->name)).c_str());
    if (no_errors()) write_choices(c);
    expect(TK_ARROW, w.s);
    sequential_statements(wait_allowed, w.s);
    write_int(-1);
    // The caller feeds this result into the check of the next alternative.
    return c && c->kind == 3;
}

void case_statement(int wait_allowed, const TokenSet* follow) {
    int32_t label = pending_label;
    WorkSet w(follow, {KW_IS, KW_WHEN, KW_END, TK_SEMICOLON});
    expect(KW_CASE, w.s);
    SymObject* st = nullptr;
    ExprNode* selector = expression(&st, w.s);
    // The selector's type stays the expected type for every choice until after the closing
    // semicolon.
    push_type_context(st);
    write_stmt_header(STMT_CASE, stmt_line());
    if (no_errors()) {
        // Record: selector and its type, then each alternative introduced by STMT_CASE_ALTERNATIVE
        // with its choices, statements and -1, then a final -1.
        write_expr(selector);
        write_operand(st);
    }
    expect(KW_IS, w.s);
    bool after_others = false;
    // after_others holds whether the previous alternative was `others`. In `when others => ...;
    // when 1 => ...;` the second alternative reports C0115, and each later one is checked the same
    // way.
    while (tok() == KW_WHEN) {
        if (after_others) report_error_msg(Msg::C0115_OTHERS_CASE_MUST_BE_THE_LAST);
        write_int(STMT_CASE_ALTERNATIVE);
        after_others = case_statement_alternative(st, wait_allowed, w.s);
    }
    write_int(-1);
    expect(KW_END, w.s);
    expect(KW_CASE, w.s);
    closing_label(label);
    expect(TK_SEMICOLON, follow);
    pop_type_context();
}

SymObject* loop_statement(int wait_allowed, const TokenSet* follow) {
    // The outer value is restored at the end, so exit and next after a nested loop still see the
    // enclosing loop.
    int saved_inside = inside_loop;
    inside_loop = 1;
    WorkSet w(follow, {KW_LOOP, KW_END, TK_SEMICOLON, TK_NAME});
    int32_t label = pending_label;
    // A name here is a label in front of the loop keyword. Outside VHDL'93 mode,
    // sequential_statement leaves an unresolved leading name unread for this rule.
    if (tok() == TK_NAME) {
        label = current_token().value;
        next_token();
        expect(TK_COLON, w.s);
    }
    // The loop object carries the label, or KIND_NONE when there is none. Its open flag stays 1
    // until the closing semicolon, which lets next and exit tell a loop they are inside from one
    // that has ended.
    SymObject* loop = declare(label, KIND_LOOP);
    auto* lp = pl<LoopPayload>(loop);
    lp->region = new_region_list();
    lp->open = 1;
    // The scope makes the for parameter local to the loop.
    open_scope(lp->region, loop);
    write_stmt_header(STMT_LOOP, stmt_line());
    write_operand(loop);
    // After the loop operand, three slots follow. A while loop writes condition, -1, -1; a for
    // loop writes -1, parameter, subtype; a plain loop writes -1, -1, -1.
    if (tok() == KW_WHILE) {
        next_token();
        ExprNode* c = condition(w.s);
        if (no_errors()) {
            write_expr(c);
            write_int(-1);
            write_int(-1);
        }
    } else if (tok() == KW_FOR) {
        next_token();
        int32_t id = expect_identifier(w.s);
        // A missing identifier still declares a parameter, named KIND_NONE, so the range can be
        // read.
        SymObject* param = declare(id < 0 ? KIND_NONE : id, KIND_VARIABLE);
        expect(KW_IN, w.s);
        RangeRec* r = discrete_range(w.s);
        // The parameter takes the range's type, or error_type when the range has none.
        pl<VariablePayload>(param)->type = r && r->type ? r->type : error_type;
        // An anonymous subtype over std_integer holds the range and is written beside the
        // parameter.
        SymObject* sub = declare(KIND_NONE, KIND_SUBTYPE);
        pl<SubtypePayload>(sub)->base_type = std_integer;
        pl<SubtypePayload>(sub)->range = r;
        if (no_errors()) {
            write_int(-1);
            write_operand(param);
            write_operand(sub);
        }
    } else {
        write_int(-1);
        write_int(-1);
        write_int(-1);
    }
    expect(KW_LOOP, w.s);
    sequential_statements(wait_allowed, w.s);
    write_int(-1);
    expect(KW_END, w.s);
    expect(KW_LOOP, w.s);
    // A closing name that differs from the loop's name is reported but still consumed.
    if (tok() == TK_NAME) {
        if (current_token().value != loop->name) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_REPEAT_LOOP_LABEL);
        next_token();
    }
    expect(TK_SEMICOLON, follow);
    // The loop is marked closed before the scope closes, once the whole statement has been read.
    lp->open = 0;
    inside_loop = saved_inside;
    close_scope();
    return loop;
}

void next_exit_statement(const TokenSet* follow) {
    // The caller leaves `next` or `exit` as the current token; it is consumed without a check.
    bool is_next = tok() == KW_NEXT;
    WorkSet w(follow, {KW_WHEN, TK_SEMICOLON});
    next_token();
    write_stmt_header(is_next ? STMT_NEXT : STMT_EXIT, stmt_line());
    SymObject* loop = nullptr;
    // A named loop must be one that is still open. Without a name, any enclosing loop is enough.
    if (tok() == TK_NAME) {
        loop = lookup_identifier_kind(current_token().value, KIND_LOOP);
        next_token();
        if (!loop || loop->kind != KIND_LOOP || !pl<LoopPayload>(loop)->open)
            report_error_msg(is_next ? Msg::C0116_NEXT_STATEMENT_MUST_BE_IN_THE : Msg::C0118_EXIT_STATEMENT_MUST_BE_IN_THE);
    } else if (!inside_loop) {
        report_error_msg(is_next ? Msg::C0117_NEXT_STATEMENT_MUST_BE_IN_A : Msg::C0119_EXIT_STATEMENT_MUST_BE_IN_A);
    }
    // Record: header, the loop (null when unnamed), then the when condition or null.
    write_operand(loop);
    ExprNode* c = nullptr;
    if (tok() == KW_WHEN) {
        next_token();
        c = condition(w.s);
    }
    if (no_errors()) write_expr(c);
    expect(TK_SEMICOLON, follow);
}

void return_statement(const TokenSet* follow) {
    // Set even for a return with no expression.
    return_seen = 1;
    WorkSet w(follow, {TK_SEMICOLON});
    expect(KW_RETURN, w.s);
    write_stmt_header(STMT_RETURN, stmt_line());
    ExprNode* e = nullptr;
    SymObject* t = nullptr;
    // An expression is read only if the token can start one, so `return;` writes null operands.
    if (tok() != TK_SEMICOLON && in_set(NamedSet::ExpressionStart, tok())) {
        // In a function, the return type is the expected type and the value is checked against it.
        // In a procedure, any expression is read unchecked.
        SymObject* rt = current_return_type;
        if (rt) push_type_context(rt);
        e = expression(&t, w.s);
        if (rt) {
            check_type_match(t, rt, 1);
            pop_type_context();
        }
    }
    if (no_errors()) {
        // The type is written only beside a present expression.
        write_operand(e ? t : nullptr);
        write_expr(e);
    }
    expect(TK_SEMICOLON, follow);
}

void null_statement(const TokenSet* follow) {
    // Also reached on a lone `;`, which writes the same null statement record.
    if (tok() == KW_NULL) next_token();
    write_null_stmt(stmt_line());
    expect(TK_SEMICOLON, follow);
}

void procedure_call_statement(const TokenSet* follow, int implicit_process) {
    // A token that is not a name is reported through expect, and nothing is written.
    int32_t id = current_token().code == TK_NAME ? current_token().value : -1;
    if (id < 0) {
        expect(TK_NAME, follow);
        return;
    }
    next_token();
    // No prefix is passed, so the simple name is resolved from the visible declarations.
    procedure_call(nullptr, lookup_identifier(id), follow, implicit_process);
}

// Adds a signal of a call's actual to an implicit sensitivity list.
void add_wait_signal(SignalSetNode** list, SymObject* name) {
    SymObject* o = name;
    // Attribute names whose attribute name id lies between N_DELAYED and N_TRANSACTION are kept as
    // they stand. Any other name is reduced to its base object and kept only when that object is a
    // signal.
    if (!(name && name->kind == KIND_ATTRIBUTE_NAME && pl<AttributeNamePayload>(name)->attribute &&
          pl<AttributeNamePayload>(name)->attribute->name >= N_DELAYED &&
          pl<AttributeNamePayload>(name)->attribute->name <= N_TRANSACTION)) {
        o = base_object_of_name(name);
        if (!o || o->kind != KIND_SIGNAL) return;
    }
    // Each object is added once, and new ones go in front.
    for (SignalSetNode* n = *list; n; n = n->next)
        if (n->object == o) return;
    auto* n = static_cast<SignalSetNode*>(node_alloc(sizeof(SignalSetNode)));
    n->object = o;
    n->next = *list;
    *list = n;
}

void add_wait_signals(SignalSetNode** list, SymObject* actual) {
    auto* a = pl<AssociationPayload>(actual);
    if (!a) return;
    // Open associations add nothing, and any unlisted association kind is a fatal internal error.
    switch (a->association_kind) {
        case ASSOC_OBJECT: add_wait_signal(list, a->actual_object); break;
        case ASSOC_FORMAL_CONVERSION:
            if (a->actual_object) add_wait_signal(list, a->actual_object);
            else collect_signals(list, a->actual_expression);
            break;
        case ASSOC_EXPRESSION: collect_signals(list, a->actual_expression); break;
        case ASSOC_OPEN: break;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_ADD_WAIT_SIGNALS_1);
    }
}

int32_t formal_name_of(SymObject* actual) {
    auto* a = pl<AssociationPayload>(actual);
    // Returns 0 for a positional association, or when there is no association at all.
    return a && a->formal_designator ? a->formal_designator->name : 0;
}

} // namespace

// ---- Helpers shared with the concurrent statements ------------------------

bool may_name_a_procedure() {
    // Only looks ahead: the token is not consumed. An alias is followed to its target, and a unit
    // also counts as a match.
    if (tok() != TK_NAME) return false;
    SymObject* first = alias_target(lookup_name(current_token().value));
    return first && (first->kind == KIND_SUBPROGRAM || is_unit_kind(first));
}

int sequential_statements(int wait_allowed, const TokenSet* follow) {
    WorkSet w(follow, {});
    set_union(named_set(NamedSet::StatementListStart), w.s, w.s);
    // passive is the AND of each statement's result. Only a direct signal assignment yields 0,
    // because if, case and loop statements return 1 whatever their bodies hold.
    int passive = 1;
    while (in_set(NamedSet::StatementListStart, tok())) passive &= sequential_statement(wait_allowed, w.s);
    return passive;
}

void write_signal_list(SignalSetNode* list) {
    // Writes the operands in list order, then -1; an empty list writes only -1.
    for (SignalSetNode* n = list; n; n = n->next) write_operand(n->object);
    write_int(-1);
}

// Same check as the timeout clause, for an expression with no `for` before it.
ExprNode* timeout_expression(const TokenSet* follow) {
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, follow);
    if (!is_type_compatible(t, std_time)) report_error_msg(Msg::C0106_EXPECTING_A_TIME_EXPRESSION);
    return e;
}

SignalSetNode* call_sensitivity_list(ListEntry* formals, ListEntry* actuals) {
    // Only in and inout formals contribute. Each actual named for a formal adds its signals; a
    // formal with no named actual takes the actual at its own position when that actual is
    // positional. For formals (a in, b out, c in) and actuals (x, c => y), a takes x, b is skipped
    // and c takes y, giving y then x.
    SignalSetNode* list = nullptr;
    ListEntry* pos = actuals;
    for (ListEntry* f = formals; f; f = f->next) {
        SymObject* formal = f->object;
        int mode = formal ? static_cast<int>(formal->flags & FLAG_MODE_MASK) : 0;
        if (formal && (mode == MODE_IN || mode == MODE_INOUT)) {
            bool named = false;
            for (ListEntry* a = actuals; a; a = a->next) {
                if (formal_name_of(a->object) == formal->name) {
                    named = true;
                    add_wait_signals(&list, a->object);
                }
            }
            if (!named && pos && formal_name_of(pos->object) == 0) add_wait_signals(&list, pos->object);
        }
        // pos moves with the formals, so positions stay aligned whichever formals are skipped.
        if (pos) pos = pos->next;
    }
    return list;
}

SymObject* declare_implicit_process() {
    // The process is anonymous, and it is postponed when the enclosing concurrent statement is.
    SymObject* p = declare(KIND_NONE, KIND_PROCESS);
    if (postponed_statement) p->flags |= FLAG_POSTPONED;
    return p;
}

SymObject* replace_region_prefixed(SymObject* name, SymObject** prefix) {
    // A selected name with a unit prefix is replaced by the object it denotes, and the unit goes
    // to *prefix. Any other name is returned as is, with *prefix untouched.
    if (name && name->kind == KIND_SELECTED_NAME) {
        SymObject* sp = selected_prefix(name);
        if (is_unit_kind(sp)) {
            if (prefix) *prefix = sp;
            return denoted_object(name);
        }
    }
    return name;
}

// ---- Rules -------------------------------------------------------------------

int sequence_of_statements(int wait_allowed, const TokenSet* follow) {
    // The passivity result is dropped, and 1 is always returned.
    sequential_statements(wait_allowed, follow);
    return 1;
}

int sequential_statement(int wait_allowed, const TokenSet* follow) {
    // Cleared first, so a label from an earlier statement never carries over.
    pending_label = KIND_NONE;
    if (tok() == TK_NAME) {
        // One token of lookahead tells a label (`name :`) from a name that starts a statement.
        lookahead(1);
        bool labelled = lookahead_token(1).code == TK_COLON;
        SymObject* o = labelled ? nullptr : lookup_name(current_token().value);
        // A name that denotes a subprogram is read as a procedure call statement.
        if (o && o->kind == KIND_SUBPROGRAM) {
            procedure_call_statement(follow, 0);
            return 1;
        }
        // This branch covers a label or a name that was not found. Outside VHDL'93 mode, the loop
        // rule reads the name as the loop's label. In VHDL'93 mode it becomes pending_label, and
        // the statement after the colon is dispatched.
        if (!o) {
            if (!actx().vhdl93) {
                loop_statement(wait_allowed, follow);
                return 1;
            }
            pending_label = current_token().value;
            next_token();
            expect(TK_COLON, follow);
        }
    }
    switch (tok()) {
        case KW_WAIT:
            // The wait is still parsed and recorded after the error.
            if (!wait_allowed) report_error_msg(Msg::C0103_A_WAIT_STATEMENT_MAY_ONLY_APPEAR);
            wait_statement(follow);
            return 1;
        case KW_ASSERT: assertion_statement(0, follow); return 1;
        case KW_IF: if_statement(wait_allowed, follow); return 1;
        case KW_CASE: case_statement(wait_allowed, follow); return 1;
        case KW_WHILE: case KW_FOR: case KW_LOOP: loop_statement(wait_allowed, follow); return 1;
        case KW_NEXT: case KW_EXIT: next_exit_statement(follow); return 1;
        case KW_RETURN: return_statement(follow); return 1;
        case KW_NULL: case TK_SEMICOLON: null_statement(follow); return 1;
        default: break;
    }
    // A standalone report statement is read only in VHDL'93 mode.
    if (tok() == KW_REPORT && actx().vhdl93) {
        report_statement(follow);
        return 1;
    }
    if (in_set(NamedSet::TargetStart, tok())) {
        WorkSet w(follow, {TK_LE, TK_ASSIGN, TK_SEMICOLON});
        SymObject* prefix = nullptr;
        // procedure_call_flag is raised only while the target is read, so a name that may denote a
        // procedure resolves among procedures. The caller's value is restored afterwards.
        int saved_call = procedure_call_flag;
        procedure_call_flag = may_name_a_procedure();
        SymObject* t = replace_region_prefixed(target(w.s), &prefix);
        procedure_call_flag = saved_call;
        if (t && (t->kind == KIND_SUBPROGRAM || t->kind == KIND_CALL)) {
            procedure_call(prefix, t, follow, 0);
            return 1;
        }
        // A signal assignment returns 0, which marks the statement list as not passive.
        if (tok() == TK_LE) {
            signal_assignment_statement(t, follow);
            return 0;
        }
        variable_assignment_statement(t, follow);
    }
    return 1;
}

SymObject* assertion_statement(int concurrent, const TokenSet* follow) {
    // Only the condition supplies signals; the message and severity are read but never scanned.
    WorkSet w(follow, {KW_REPORT, KW_SEVERITY, TK_SEMICOLON});
    expect(KW_ASSERT, w.s);
    ExprNode* c = condition(w.s);
    ExprNode* message = nullptr;
    if (tok() == KW_REPORT) {
        next_token();
        message = report_expression(w.s);
    }
    ExprNode* severity = nullptr;
    if (tok() == KW_SEVERITY) {
        next_token();
        SymObject* t = nullptr;
        severity = expression(&t, w.s);
    }
    SymObject* process = nullptr;
    if (no_errors()) {
        int line = stmt_line();
        SignalSetNode* signals = nullptr;
        // A concurrent assertion is wrapped in an anonymous process. The record holds the process
        // header, the process, the condition's signals, the assert record, a wait with no clauses
        // when there are no signals, and -1. The process is returned; otherwise, or after errors,
        // the result is null.
        if (concurrent) {
            collect_signals(&signals, c);
            process = declare_implicit_process();
            write_stmt_header(STMT_PROCESS, line);
            write_operand(process);
            write_signal_list(signals);
        }
        write_assert_stmt(line, c, message, severity);
        if (concurrent) {
            if (!signals) write_wait_stmt(line, nullptr, nullptr, nullptr);
            write_int(-1);
        }
    }
    expect(TK_SEMICOLON, follow);
    return process;
}

SymObject* target(const TokenSet* follow) {
    // Raised only while the name or aggregate is read, so the name rules can tell that a target is
    // being read.
    target_parsing = 1;
    SymObject* t;
    if (tok() == TK_LPAREN) {
        t = target_aggregate(follow);
    } else {
        t = name(follow);
        // An undefined target becomes a dummy signal when `<=` follows, otherwise a dummy
        // variable, so the assignment is still analysed.
        if (!t) {
            report_undefined("variable or signal");
            t = tok() == TK_LE ? dummy_signal : dummy_variable;
        }
    }
    target_parsing = 0;
    check_assignment_target(t);
    if (is_type_object(t)) report_error_msg(Msg::C0172_NOT_EXPECTING_A_TYPE_OBJECT);
    else if (is_unit_kind(t)) report_error_msg(Msg::C0199_EXPECTING_A_DATA_OBJECT);
    return t;
}

void check_assignment_target(SymObject* tgt) {
    SymObject* r = base_object_of_name(tgt);
    if (r) {
        // Constant roots, and variables flagged as non-static constants, may not be assigned.
        if (r->kind == KIND_CONSTANT || (r->kind == KIND_VARIABLE && (r->flags & FLAG_NONSTATIC_CONST)))
            report_error_msg(Msg::C0108_CONSTANT_VALUE_CAN_NOT_BE_CHANGED);
        if (r->kind == KIND_SIGNAL || r->kind == KIND_VARIABLE) {
            int mode = static_cast<int>(r->flags & FLAG_MODE_MASK);
            if (mode == MODE_BUFFER) {
                // A buffer port has one source: a second assignment is refused.
                if (r->flags & FLAG_ASSIGNED) report_error_msg(Msg::C0109_PORTS_OF_MODE_BUFFER_CAN_NOT);
                // The flag persists on the port, so the second assignment reports, wherever it
                // appears, and never the first.
                r->flags |= FLAG_ASSIGNED;
            }
            // Mode in refuses any assignment, to a signal or to a variable.
            if (mode == MODE_IN) report_error_msg(Msg::C0110_PORTS_OR_FORMALS_OF_MODE_IN);
        }
    }
    // Only aggregate targets reach the element checks below.
    if (!tgt || tgt->kind != KIND_AGGREGATE) return;
    SymObject* t = type_of(tgt);
    AggregateElement* elements = pl<AggregatePayload>(tgt)->aggregate_elements;
    // In an array-subtype target, each element may carry at most one choice, of the accepted
    // kinds, and its expression must have op 0.
    if (t && t->kind == KIND_ARRAY_SUBTYPE) {
        for (AggregateElement* e = elements; e; e = e->next) {
            if (ChoiceRec* c = e->choices) {
                if (c->kind != 0 && c->kind != 2 && !(c->kind == 1 && c->range && c->range->range_kind == 0))
                    report_error_msg(Msg::C0020_ELEMENT_ASSOCIATION_CHOICE_MUST_BE_AN);
                if (c->next) report_error_msg(Msg::C0020_ELEMENT_ASSOCIATION_CHOICE_MUST_BE_A);
            }
            if (e->expr && e->expr->op != 0) report_error_msg(Msg::C0021_ELEMENT_ASSOCIATION_EXPRESSION_MUST_BE_SIMPLE);
        }
    } else if (t && t->kind == KIND_RECORD_TYPE) {
        for (AggregateElement* e = elements; e; e = e->next) {
            if (ChoiceRec* c = e->choices) {
                if (c->kind != 0) report_error_msg(Msg::C0022_CHOICES_IN_RECORD_AGGREGATES_OF_TARGETS_2);
                if (c->next) report_error_msg(Msg::C0022_CHOICES_IN_RECORD_AGGREGATES_OF_TARGETS);
            }
            if (e->expr && e->expr->op != 0) report_error_msg(Msg::C0021_ELEMENT_ASSOCIATION_EXPRESSION_MUST_BE_SIMPLE);
        }
    } else {
        // Aggregates of any other type, or with no type, are refused.
        report_error_msg(Msg::C0024_AGGREGATE_TARGETS_MUST_BE_AN_ARRAY);
    }
}

int waveform(SymObject* tgt, const TokenSet* follow) {
    // `unaffected` writes an empty waveform: just the -1 terminator.
    if (actx().vhdl93 && tok() == KW_UNAFFECTED) {
        next_token();
        write_int(-1);
        return 1;
    }
    WorkSet w(follow, {TK_COMMA});
    // Each element is introduced by STMT_WAVEFORM_ELEMENT, and the list ends with -1.
    for (;;) {
        write_int(STMT_WAVEFORM_ELEMENT);
        waveform_element(tgt, w.s);
        if (tok() != TK_COMMA) break;
        next_token();
    }
    write_int(-1);
    return 1;
}

void variable_assignment_statement(SymObject* tgt, const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON});
    set_union(named_set(NamedSet::ExpressionStart), w.s, w.s);
    push_aggregate_context(tgt);
    SymObject* r = base_object_of_name(tgt);
    int token = TK_ASSIGN;
    // Interface roots accept `<=` here, which is how signal_assignment_statement passes variable
    // interface objects on. Other targets need `:=`, and a signal root is reported before `:=` is
    // expected.
    if (r && (r->flags & FLAG_INTERFACE) && tok() == TK_LE) token = TK_LE;
    if (token == TK_ASSIGN && r && r->kind == KIND_SIGNAL)
        report_error_msg(Msg::C0113_SIGNAL_OBJECT_IS_THE_TARGET_OF);
    expect(token, w.s);
    SymObject* vt = nullptr;
    ExprNode* value = expression(&vt, w.s);
    // An aggregate target of array-subtype type first takes the value's type. An aggregate that
    // still mismatches is then resolved again against the value's type, as for signals.
    if (tgt && tgt->kind == KIND_AGGREGATE) {
        auto* ap = pl<AggregatePayload>(tgt);
        if (ap->type && ap->type->kind == KIND_ARRAY_SUBTYPE) ap->type = vt;
    }
    SymObject* t = type_of(tgt);
    if (tgt && tgt->kind == KIND_AGGREGATE && !type_matches(vt, t)) {
        // As for signal targets: the value's type decides the aggregate's.
        auto* ap = pl<AggregatePayload>(tgt);
        if (SymObject* again = retype_target_aggregate(ap, vt)) {
            ap->type = again;
            t = again;
        }
    }
    check_type_match(vt, t, 1);
    if (!array_lengths_match(vt, t)) report_error_msg(Msg::C0167_TARGET_AND_EXPRESSION_DO_NOT_HAVE);
    if (no_errors()) write_variable_assign_stmt(stmt_line(), tgt, value);
    expect(TK_SEMICOLON, follow);
    pop_aggregate_context();
}

void procedure_call(SymObject* prefix, SymObject* name_object, const TokenSet* follow, int implicit_process) {
    WorkSet w(follow, {TK_SEMICOLON});
    SymObject* proc = name_object;
    ListEntry* actuals = nullptr;
    // A target already read as a call carries its callee and arguments. Otherwise the actuals are
    // read, and the call is resolved by name id, with the unit prefix when one was given.
    if (name_object && name_object->kind == KIND_CALL) {
        proc = pl<CallPayload>(name_object)->callee;
        actuals = pl<CallPayload>(name_object)->arguments;
    } else {
        int32_t id = name_object ? name_object->name : KIND_NONE;
        if (tok() == TK_LPAREN) actuals = call_actuals(name_object, w.s);
        SymObject* resolved = resolve_subprogram_call(prefix, id, actuals, 0);
        if (!resolved) {
            report_candidate_types(msg_format(Msg::C0114_COULDN_T_RESOLVE_SUBPROGRAM, name_of(id)).c_str(), actuals);
        } else {
            proc = resolved;
            // Calls named writeline, read or write skip the association check.
            if (id != N_WRITELINE && id != N_READ && id != N_WRITE)
                check_call_associations(pl<SubprogramPayload>(resolved)->parameters, actuals);
        }
    }
    if (no_errors()) {
        int line = stmt_line();
        SignalSetNode* signals = nullptr;
        // As for concurrent assertions, an implicit process wraps the call. Its sensitivity comes
        // from the signals in the actuals of in and inout formals.
        if (implicit_process) {
            SymObject* process = declare_implicit_process();
            if (proc && proc->kind == KIND_SUBPROGRAM)
                signals = call_sensitivity_list(pl<SubprogramPayload>(proc)->parameters, actuals);
            write_stmt_header(STMT_PROCESS, line);
            write_operand(process);
            write_signal_list(signals);
        }
        write_procedure_call_stmt(line, proc, actuals);
        if (implicit_process) {
            if (!signals) write_wait_stmt(line, nullptr, nullptr, nullptr);
            write_int(-1);
        }
    }
    expect(TK_SEMICOLON, follow);
}

ListEntry* call_actuals(SymObject* subprogram, const TokenSet* follow) {
    // The subprogram's region is opened as an auxiliary scope while the actuals are read. Names
    // that are not subprograms, or have no region, read their actuals without it.
    RegionList* region = subprogram && subprogram->kind == KIND_SUBPROGRAM ? pl<SubprogramPayload>(subprogram)->region : nullptr;
    if (region) open_aux_scope(region, subprogram);
    ListEntry* actuals = actual_parameter_part(subprogram, follow);
    if (region) close_aux_scope();
    return actuals;
}

ExprNode* condition(const TokenSet* follow) {
    // Boolean is the expected type while the condition is read, and the result is then checked
    // against it.
    push_type_context(std_boolean);
    SymObject* t = nullptr;
    ExprNode* e = expression(&t, follow);
    pop_type_context();
    if (!is_type_compatible(t, std_boolean)) report_error_msg(Msg::C0105_EXPECTING_A_BOOLEAN_EXPRESSION);
    return e;
}

SignalSetNode* sensitivity_list(const TokenSet* follow) {
    WorkSet w(follow, {TK_COMMA});
    SignalSetNode* list = nullptr;
    bool first = true;
    for (;;) {
        SymObject* n = name(w.s);
        // Only the first undefined name is replaced by dummy_signal; later undefined ones are
        // reported and dropped.
        if (!n) {
            report_undefined("signal");
            if (first) n = dummy_signal;
        }
        if (n) {
            SymObject* root = base_object_of_name(n);
            // Names whose root is not a signal or an attribute name are reported, yet still added.
            if (!root || (root->kind != KIND_SIGNAL && root->kind != KIND_ATTRIBUTE_NAME))
                report_error_msg(msg_format(Msg::C0104_NON_SIGNAL_IDENTIFIER_IN_SENSITIVITY_LIST,
                                            name_of(root ? root->name : KIND_NONE)).c_str());
            auto* node = static_cast<SignalSetNode*>(node_alloc(sizeof(SignalSetNode)));
            node->object = n;
            // Prepending leaves the list in reverse source order.
            node->next = list;
            list = node;
        }
        first = false;
        if (tok() != TK_COMMA) break;
        next_token();
    }
    return list;
}
