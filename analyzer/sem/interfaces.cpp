// Interface lists, component declarations, association lists and alias
// declarations.
#include <cmath>

#include "context.h"
#include "decl_internal.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"
#include "unitcommon.h"

using namespace decl;

// Parses VHDL interface lists, component declarations, association lists and alias declarations,
// declaring symbol objects and filling their payloads as tokens are read. association_list drives
// association_element, which reads an actual through actual_part or a formal through
// formal_or_actual. It then turns a call formal into a formal conversion, or passes indexed and
// slice formals to individual_association to merge them. Names that lookup cannot find are parsed
// onto the shared formal_placeholder, whose name is overwritten on each use, and later declared,
// remembered or reported. association_formals holds the innermost list's formals and is saved and
// restored around each list.
ListEntry* association_formals = nullptr;

namespace {

// Static backing object for formal_placeholder; it is never declared in a scope, and its name is
// overwritten with each unknown identifier it stands for.
SymObject placeholder_object{};
VariablePayload placeholder_payload{};

// Unions the predefined token set `which` into `s` in place, widening a recovery set.
void add_named(TokenSet* s, NamedSet which) { set_union(named_set(which), s, s); }

// A null object maps to kind -1 and so counts as no object; alias_declaration uses this test to
// mark an alias as nonobject.
bool is_object_kind(const SymObject* o) {
    switch (o ? o->kind : -1) {
        case KIND_SIGNAL: case KIND_VARIABLE: case KIND_GENERIC_VALUE: case KIND_CONSTANT: case KIND_FILE: return true;
        default: return false;
    }
}

AssociationPayload* ap(SymObject* a) { return pl<AssociationPayload>(a); }

// The last formal of that name in the current formal list.
SymObject* formal_named(int32_t name) {
    // Scans the whole list instead of stopping at the first match, so a repeated formal name
    // resolves to its later entry; yields null when no list is active or nothing matches.
    SymObject* found = nullptr;
    for (ListEntry* e = association_formals; e; e = e->next)
        if (e->object && e->object->name == name) found = e->object;
    return found;
}

SymObject* formal_type(SymObject* formal) {
    // Null stands for no usable type: both a missing formal and one whose type is the error type
    // give no type context to the actual.
    if (!formal) return nullptr;
    SymObject* t = type_of(formal);
    return t == error_type ? nullptr : t;
}

bool is_call_leaf(ExprNode* e) { return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == KIND_CALL; }

// First argument of a call leaf, when it is an object association.
AssociationPayload* first_object_argument(ExprNode* e, int* count) {
    // The argument count is stored even when null is returned, so callers can reject conversions
    // with more than one argument; only the first argument is checked.
    auto* c = pl<CallPayload>(e->leaf);
    *count = length(c->arguments);
    if (!c->arguments || !c->arguments->object || c->arguments->object->kind != KIND_ASSOCIATION) return nullptr;
    AssociationPayload* a = ap(c->arguments->object);
    return a->association_kind == ASSOC_OBJECT ? a : nullptr;
}

// Replaces the formal placeholder inside a name by `replacement`.
SymObject* replace_placeholder(SymObject* name, SymObject* replacement) {
    // Walks down the prefix chain of indexed, slice, selected and attribute names and rewrites, in
    // place, the first prefix that is the placeholder. For `x(3).f` with `x` unknown, the selected
    // name's prefix is the indexed name, whose prefix is the placeholder and becomes
    // `replacement`. The walk stops at any other kind or after 10000 links and then returns the
    // name unchanged.
    if (name == formal_placeholder) return replacement;
    SymObject* o = name;
    for (int i = 0; o && i < 10000; ++i) {
        SymObject** prefix = nullptr;
        switch (o->kind) {
            case KIND_INDEXED_NAME: prefix = &pl<IndexedNamePayload>(o)->prefix; break;
            case KIND_SLICE_NAME: prefix = &pl<SliceNamePayload>(o)->prefix; break;
            case KIND_SELECTED_NAME: prefix = &pl<SelectedNamePayload>(o)->prefix; break;
            case KIND_ATTRIBUTE_NAME: prefix = &pl<AttributeNamePayload>(o)->prefix; break;
            default: return name;
        }
        if (*prefix == formal_placeholder) {
            *prefix = replacement;
            return name;
        }
        o = *prefix;
    }
    return name;
}

// Where an association element that reads a formal part remembers its
// undefined names; null outside formal parts.
int32_t* enclosing_remembered = nullptr;

// An actual that is a name never declared: an implicit signal, a name to
// report later, or an error now.
void check_undeclared_actual(SymObject* a, int implicit_signal, bool remembering, int32_t* remembered) {
    // Acts only on object associations whose base name is the placeholder, that is, on names
    // lookup could not resolve when the actual was read.
    AssociationPayload* p = ap(a);
    if (p->association_kind != ASSOC_OBJECT || !p->actual_object) return;
    if (base_object_of_name(p->actual_object) != formal_placeholder) return;
    // The id is read before declaring, because the placeholder's name is the only record of the
    // unknown identifier.
    int32_t id = formal_placeholder->name;
    if (implicit_signal) {
        // The new signal gets the error type, and the placeholder in the parsed name is swapped
        // for it, so the association's type is taken from the rebuilt name.
        SymObject* s = declare(id, KIND_SIGNAL);
        pl<SignalPayload>(s)->type = error_type;
        p->actual_object = replace_placeholder(p->actual_object, s);
        p->type = type_of(p->actual_object);
    } else if (remembering) {
        *remembered = id;
    } else {
        report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(id)).c_str());
    }
}

void set_association_flags(SymObject* a) {
    // An actual conversion is flagged only for a call with exactly one object argument that is a
    // signal, indexed name or slice name; a formal conversion is flagged when the designator
    // carries a function.
    AssociationPayload* p = ap(a);
    if (p->association_kind == ASSOC_EXPRESSION && is_call_leaf(p->actual_expression)) {
        int count = 0;
        AssociationPayload* arg = first_object_argument(p->actual_expression, &count);
        if (arg && count == 1 && arg->actual_object) {
            int k = arg->actual_object->kind;
            if (k == KIND_SIGNAL || k == KIND_INDEXED_NAME || k == KIND_SLICE_NAME) a->flags |= FLAG_ACTUAL_CONVERSION;
        }
    }
    if (p->formal_designator && p->formal_designator->function) a->flags |= FLAG_FORMAL_CONVERSION;
}

// The placeholder is rebuilt for each list: the error type it carries
// belongs to the current environment.
void init_placeholder() {
    // Resetting the payload clears fields left by earlier use; association_list calls this for
    // each list, and formal_or_actual and formal_designator_name call it when no payload is set
    // yet.
    placeholder_payload = VariablePayload{};
    placeholder_payload.type = error_type;
    placeholder_object.kind = KIND_VARIABLE;
    placeholder_object.name = ID_ANONYMOUS;
    placeholder_object.payload = &placeholder_payload;
}

void read_actual(SymObject* a, SymObject* context, const TokenSet* follow) {
    // Pushing the formal's type lets the actual be resolved against it; the push and pop are
    // paired only when a context exists.
    if (context) push_type_context(context);
    actual_part(a, follow);
    if (context) pop_type_context();
}

} // namespace

// Code tests for the placeholder by comparing against this fixed address, as replace_placeholder
// and check_undeclared_actual do.
SymObject* formal_placeholder = &placeholder_object;

// ---- Interface lists ---------------------------------------------------------

int mode(const TokenSet* follow) {
    // Returns 0 and leaves the token unread when no mode keyword is present; otherwise it consumes
    // the keyword and returns its mode.
    int m = 0;
    switch (tok()) {
        case KW_IN: m = MODE_IN; break;
        case KW_OUT: m = MODE_OUT; break;
        case KW_INOUT: m = MODE_INOUT; break;
        case KW_BUFFER: m = MODE_BUFFER; break;
        case KW_LINKAGE: m = MODE_LINKAGE; break;
        default: return 0;
    }
    expect(tok(), follow);
    return m;
}

ListEntry* interface_list(int32_t default_class, const TokenSet* follow) {
    // The semicolon is added to the recovery set so an error inside one element still lets the
    // loop find the separator to the next.
    WorkSet w(follow, {TK_SEMICOLON});
    ListEntry* list = nullptr;
    for (;;) {
        // Each element's identifier list is reversed and then linked at the tail, which is found
        // by walking from the head each time.
        ListEntry* one = reverse_list_entries(interface_element(default_class, w.s));
        ListEntry** tail = &list;
        while (*tail) tail = &(*tail)->next;
        *tail = one;
        if (tok() != TK_SEMICOLON) break;
        next_token();
    }
    return list;
}

ListEntry* interface_element(int32_t default_class, const TokenSet* follow) {
    return interface_declaration(default_class, follow);
}

ListEntry* interface_declaration(int32_t default_class, const TokenSet* follow) {
    // The `file` class is recognised only in VHDL-93 mode; otherwise the keyword falls through to
    // the object declaration parser.
    if (actx().vhdl93 && tok() == KW_FILE) return interface_file_declaration(follow);
    return interface_object_declaration(default_class, follow);
}

// File interfaces take no mode or default: every identifier becomes a file of the subtype, with
// mode forced to IN and the interface flag set.
ListEntry* interface_file_declaration(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON});
    add_named(w.s, NamedSet::NameStart);
    expect(KW_FILE, w.s);
    ListEntry* list = placeholder_identifier_list(w.s);
    expect(TK_COLON, w.s);
    SymObject* st = full_subtype_indication(follow);
    for (ListEntry* e = list; e; e = e->next) {
        SymObject* o = e->object;
        o->kind = KIND_FILE;
        alloc_payload(o);
        pl<FilePayload>(o)->type = st;
        o->flags = (o->flags & ~uint32_t(FLAG_MODE_MASK)) | MODE_IN | FLAG_INTERFACE;
    }
    return list;
}

ListEntry* interface_object_declaration(int32_t default_class, const TokenSet* follow) {
    // BUS and `:=` are in the recovery set so a bad subtype indication still stops before those
    // optional parts.
    WorkSet w(follow, {TK_COLON, KW_BUS, TK_ASSIGN});
    add_named(w.s, NamedSet::Mode);
    add_named(w.s, NamedSet::NameStart);
    // Without an explicit class keyword the caller's default class applies; explicit_class later
    // decides whether `bus` may change the kind.
    int32_t kind = default_class;
    bool explicit_class = false;
    switch (tok()) {
        case KW_CONSTANT: kind = KIND_GENERIC_VALUE; explicit_class = true; break;
        case KW_SIGNAL: kind = KIND_SIGNAL; explicit_class = true; break;
        case KW_VARIABLE: kind = KIND_VARIABLE; explicit_class = true; break;
        default: break;
    }
    if (explicit_class) expect(tok(), w.s);
    ListEntry* list = placeholder_identifier_list(w.s);
    expect(TK_COLON, w.s);
    // A missing mode means IN.
    int m = MODE_IN;
    if (set_test(named_set(NamedSet::Mode), tok())) {
        m = mode(w.s);
        // For example `constant c : out integer` reports the error and keeps mode IN.
        if (kind == KIND_GENERIC_VALUE && m != MODE_IN) {
            report_error_msg(Msg::C0081_CONSTANT_INTERFACE_MODE_MUST_BE_MODE);
            m = MODE_IN;
        }
    }
    SymObject* st;
    {
        WorkSet s(follow, {KW_BUS, TK_ASSIGN});
        st = full_subtype_indication(s.s);
    }
    bool bus = false;
    if (tok() == KW_BUS) {
        // `variable v : bit bus` reports an error and stays a variable; with no class keyword,
        // `bus` makes the interface a signal.
        if (explicit_class && kind != KIND_SIGNAL) {
            report_error_msg(Msg::C0082_ONLY_SIGNAL_INTERFACES_CAN_BE_OF);
        } else {
            kind = KIND_SIGNAL;
            bus = true;
        }
        WorkSet s(follow, {TK_ASSIGN});
        expect(KW_BUS, s.s);
    }
    ExprNode* def = nullptr;
    if (tok() == TK_ASSIGN) {
        // The default expression is parsed with the subtype as type context and then checked
        // against it.
        push_type_context(st);
        expect(TK_ASSIGN, follow);
        SymObject* t = nullptr;
        def = expression(&t, follow);
        check_type_match(t, st, 1);
        pop_type_context();
    }
    // Only constant (generic value) interfaces require a static default.
    if (kind == KIND_GENERIC_VALUE && def && !is_static(def))
        report_error_msg(Msg::C0083_DEFAULT_EXPRESSIONS_FOR_CONSTANTS_MUST_BE);
    for (ListEntry* e = list; e; e = e->next) {
        SymObject* o = e->object;
        o->kind = kind;
        // Clearing the payload first makes alloc_payload start from nothing for the kind set just
        // above.
        o->payload = nullptr;
        alloc_payload(o);
        // The mode bits are replaced, not OR-ed, so any mode left on the entry is cleared before
        // the new mode and the interface flag are set.
        o->flags = (o->flags & ~uint32_t(FLAG_MODE_MASK)) | uint32_t(m) | FLAG_INTERFACE;
        switch (kind) {
            case KIND_SIGNAL:
                pl<SignalPayload>(o)->type = st;
                pl<SignalPayload>(o)->initial_value = def;
                // Bus signals get one extra flag bit on top of the mode and interface bits.
                if (bus) o->flags |= 0x10;
                break;
            case KIND_GENERIC_VALUE:
                pl<ValueRec>(o)->type = st;
                pl<ValueRec>(o)->expr = def;
                break;
            default:
                pl<VariablePayload>(o)->type = st;
                pl<VariablePayload>(o)->initial_value = def;
                break;
        }
    }
    return list;
}

// ---- Component declarations ---------------------------------------------------

void component_declaration(const TokenSet* follow) {
    // Recovery tokens cover every later keyword, so a missing piece lets parsing resume at the
    // generic clause, port clause or end.
    WorkSet w(follow, {KW_IS, KW_GENERIC, KW_PORT, KW_END, TK_SEMICOLON});
    expect(KW_COMPONENT, w.s);
    int32_t id = expect_identifier(w.s);
    // A failed identifier (negative id) still declares the component, named anonymous, so the rest
    // can be parsed.
    if (id < 0) id = ID_ANONYMOUS;
    SymObject* c = declare(id, KIND_COMPONENT);
    if (actx().vhdl93 && tok() == KW_IS) next_token();
    auto* p = pl<ComponentPayload>(c);
    // Generics and ports are declared inside the component's own region, opened here and closed
    // only after the final semicolon.
    p->region = new_region_list();
    open_scope(p->region, c);
    if (tok() == KW_GENERIC) p->generics = generic_clause(w.s);
    if (tok() == KW_PORT) p->ports = port_clause(w.s);
    {
        WorkSet e(follow, {KW_COMPONENT, TK_NAME, TK_SEMICOLON});
        expect(KW_END, e.s);
        WorkSet n(follow, {TK_NAME, TK_SEMICOLON});
        expect(KW_COMPONENT, n.s);
    }
    // The repeated name after `end component` is accepted only in VHDL-93 and must equal the
    // declared id.
    if (actx().vhdl93 && tok() == TK_NAME) {
        if (current_token().value != id) report_error_msg(Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME);
        next_token();
    }
    expect(TK_SEMICOLON, follow);
    close_scope();
}

// ---- Association lists ----------------------------------------------------------

ListEntry* association_list(int implicit_signal, ListEntry* formals, const TokenSet* follow) {
    // Formals and the out-port read permission are saved and restored, so a nested list, such as
    // one inside a function call in an actual, leaves the outer list's state intact.
    ListEntry* saved_formals = association_formals;
    association_formals = formals;
    const int saved_outport = outport_read_permitted;
    outport_read_permitted = 1;
    init_placeholder();
    WorkSet w(follow, {TK_COMMA});
    ListEntry* list = nullptr;
    // Positional formals advance once per element whatever form it takes, so the nth element gets
    // the nth formal's type as context.
    ListEntry* positional = formals;
    for (;;) {
        SymObject* formal = positional ? positional->object : nullptr;
        // A formal whose type is the error type gives no context rather than a wrong one.
        if (formal && !formal_type(formal)) formal = nullptr;
        list_append(list, association_element(formal, implicit_signal, w.s));
        if (positional) positional = positional->next;
        if (tok() != TK_COMMA) break;
        next_token();
    }
    association_formals = saved_formals;
    outport_read_permitted = saved_outport;
    return list;
}

SymObject* association_element(SymObject* positional_formal, int implicit_signal, const TokenSet* follow) {
    // Handles three forms: `name => actual`; a read part with no arrow, which is the actual; and a
    // read part followed by an arrow, which becomes the formal.
    WorkSet w(follow, {TK_ARROW});
    SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
    AssociationPayload* p = ap(a);
    SymObject* context = formal_type(positional_formal);
    // Fills one token of lookahead so the arrow after a simple name can be seen without consuming
    // it.
    if (tok() == TK_NAME) lookahead(1);
    if (tok() == TK_NAME && lookahead_token(1).code == TK_ARROW) {
        int32_t id = current_token().value;
        p->association_kind = ASSOC_OBJECT;
        formal_placeholder->name = id;
        p->actual_object = formal_placeholder;
        p->type = error_type;
        next_token();
        // A named formal's own type replaces the positional context and may leave none when the
        // name is not in the formal list.
        context = formal_type(formal_named(id));
        expect(TK_ARROW, follow);
        auto* fd = static_cast<FormalDesignator*>(node_alloc(sizeof(FormalDesignator)));
        fd->name = id;
        p->formal_designator = fd;
        p->actual_object = nullptr;
        read_actual(a, context, follow);
        int32_t none = -1;
        check_undeclared_actual(a, implicit_signal, false, &none);
        set_association_flags(a);
        return a;
    }
    // Only elements starting with a name may defer an undefined identifier, because only then
    // could it be a formal name rather than an actual.
    const bool remembering = tok() == TK_NAME;
    int32_t remembered = -1;
    if (context) push_type_context(context);
    const int saved_formal_part = formal_part_flag;
    formal_part_flag = 1;
    int32_t* saved_slot = enclosing_remembered;
    // Nested elements read inside this part, such as a conversion call's argument, report
    // undefined names into this local slot instead of raising errors.
    if (remembering) enclosing_remembered = &remembered;
    formal_or_actual(a, w.s);
    enclosing_remembered = saved_slot;
    formal_part_flag = saved_formal_part;
    if (context) pop_type_context();
    // No arrow follows, so what was read is the actual; an undefined name is then declared,
    // remembered or reported.
    if (tok() != TK_ARROW) {
        check_undeclared_actual(a, implicit_signal, remembering, &remembered);
        // Inside the formal part of an enclosing association (the argument
        // of a conversion function) the enclosing element decides.
        if (remembered >= 0 && enclosing_remembered)
            *enclosing_remembered = remembered;
        else if (remembered >= 0)
            report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED_IDENTIFIER, name_of(remembered)).c_str());
        set_association_flags(a);
        return a;
    }
    // What was read is the formal part.
    if (p->association_kind == ASSOC_EXPRESSION && is_call_leaf(p->actual_expression)) {
        int count = 0;
        AssociationPayload* arg = first_object_argument(p->actual_expression, &count);
        if (arg) {
            SymObject* function = pl<CallPayload>(p->actual_expression->leaf)->callee;
            p->association_kind = ASSOC_FORMAL_CONVERSION;
            p->formal_conversion = function;
            p->actual_object = arg->actual_object;
            p->actual_expression = nullptr;
            if (!function || function->kind != KIND_SUBPROGRAM || !pl<SubprogramPayload>(function)->return_type)
                report_error_msg(Msg::C0221_CONVERSION_SUBPROGRAM_MUST_RETURN_A_VALUE);
            if (count > 1) report_error_msg(Msg::C0084_CONVERSION_FUNCTION_MUST_TAKE_ONLY_ONE);
        }
    }
    expect(TK_ARROW, follow);
    SymObject* formal = p->actual_object;
    // A literal is no formal name.
    const bool literal = formal && formal->name == ID_ANONYMOUS && formal->kind == KIND_CONSTANT;
    const bool named_kind =
        (p->association_kind == ASSOC_OBJECT && !literal) || p->association_kind == ASSOC_FORMAL_CONVERSION;
    if (!named_kind) {
        report_error_msg(Msg::C0085_FORMAL_DESIGNATOR_MUST_BE_A_FORMAL);
    } else if (formal && (formal->kind == KIND_INDEXED_NAME || formal->kind == KIND_SLICE_NAME)) {
        return individual_association(a, follow);
    } else {
        auto* fd = static_cast<FormalDesignator*>(node_alloc(sizeof(FormalDesignator)));
        fd->conversion = p->association_kind == ASSOC_FORMAL_CONVERSION ? 1 : 0;
        fd->name = formal ? formal->name : ID_ANONYMOUS;
        fd->function = p->formal_conversion;
        p->formal_designator = fd;
        // The named formal's type, when known, becomes the context for reading the actual.
        SymObject* named = formal_type(formal_named(fd->name));
        if (named) context = named;
    }
    // The formal's values are cleared so the actual reading fills the payload from scratch.
    p->actual_object = nullptr;
    p->actual_expression = nullptr;
    p->type = nullptr;
    read_actual(a, context, follow);
    int32_t none = -1;
    check_undeclared_actual(a, implicit_signal, false, &none);
    set_association_flags(a);
    return a;
}

void formal_or_actual(SymObject* a, const TokenSet* follow) {
    // Builds the placeholder on first use when called outside association_list.
    if (!placeholder_object.payload) init_placeholder();
    // A name that lookup cannot find is treated as a possible formal: the placeholder takes its id
    // and name_part parses any index, slice or selection suffix onto it.
    if (tok() == TK_NAME && !lookup_name(current_token().value)) {
        AssociationPayload* p = ap(a);
        p->association_kind = ASSOC_OBJECT;
        formal_placeholder->name = current_token().value;
        next_token();
        p->actual_object = name_part(formal_placeholder, follow);
        p->type = error_type;
        return;
    }
    actual_part(a, follow);
}

void actual_part(SymObject* a, const TokenSet* follow) {
    AssociationPayload* p = ap(a);
    // `open` leaves both actual fields null.
    if (tok() == KW_OPEN) {
        p->association_kind = ASSOC_OPEN;
        p->actual_object = nullptr;
        p->actual_expression = nullptr;
        next_token();
        return;
    }
    // A token that cannot start an expression gives a syntax error and an open association, so the
    // list continues.
    if (!set_test(named_set(NamedSet::ExpressionStart), tok())) {
        syntax_error_skip(follow, 1, tok());
        p->association_kind = ASSOC_OPEN;
        return;
    }
    WorkSet w(follow, {});
    // Logical operators are added to the recovery set so that relation stops before `and`, `or`
    // and the like.
    add_named(w.s, NamedSet::LogicalOp);
    SymObject* t = nullptr;
    ExprNode* e = relation(&t, w.s);
    int negate = 0;
    // Peels parenthesised group nodes and keeps the parity of their negations; two negated groups
    // around `x` cancel to no negation.
    while (e && e->op == OP_GROUP && e->left) {
        negate = (negate + e->negate) % 2;
        e = e->left;
    }
    // The parity is added to the inner node's own negation, modulo 2.
    if (e && negate) e->negate = (e->negate + negate) % 2;
    // A logical operator after the relation makes the whole actual an expression, typed by
    // logical_tail using the first relation's type as context.
    if (set_test(named_set(NamedSet::LogicalOp), tok())) {
        ExprNode* root = new_expr_node();
        root->left = e;
        push_type_context(t);
        SymObject* whole = nullptr;
        e = logical_tail(root, t, &whole, follow);
        pop_type_context();
        p->association_kind = ASSOC_EXPRESSION;
        p->actual_expression = e;
        p->type = whole;
        return;
    }
    // A negated leaf is kept as an expression, because the object alone would drop the negation.
    SymObject* leaf = e && e->op == OP_LEAF && !e->negate ? e->leaf : nullptr;
    bool object = false;
    if (leaf) {
        switch (leaf->kind) {
            case KIND_SLICE_NAME: case KIND_INDEXED_NAME: case KIND_ATTRIBUTE_NAME: case KIND_SELECTED_NAME:
            case KIND_CONSTANT: case KIND_GENERIC_VALUE: case KIND_SIGNAL: object = true; break;
            // Other leaf kinds count as objects only when named, so anonymous leaves such as
            // literals stay expressions.
            default: object = leaf->name != ID_ANONYMOUS; break;
        }
    }
    if (object) {
        p->association_kind = ASSOC_OBJECT;
        p->actual_object = leaf;
    } else {
        p->association_kind = ASSOC_EXPRESSION;
        p->actual_expression = e;
    }
    p->type = t;
}

SymObject* formal_designator_name(const TokenSet* follow) {
    // Reads one formal name after a comma inside an individual association; a failed identifier
    // gives the anonymous name, and suffixes are parsed onto the placeholder.
    if (!placeholder_object.payload) init_placeholder();
    WorkSet w(follow, {TK_LPAREN, TK_DOT, TK_TICK});
    int32_t id = expect_identifier(w.s);
    formal_placeholder->name = id >= 0 ? id : ID_ANONYMOUS;
    return name_part(formal_placeholder, follow);
}

namespace {

// Static value of an index expression.
bool static_index(ExprNode* e, double* v) {
    // Only locally static leaves give a value; any other index makes the element unusable for
    // merging into a whole object.
    if (!e || e->op != OP_LEAF || !is_locally_static(e)) return false;
    *v = static_value(e);
    return true;
}

ExprNode* first_index(SymObject* indexed) {
    // Only the first index expression is returned, or null when there is none.
    IndexNode* i = pl<IndexedNamePayload>(indexed)->indexes;
    return i ? i->expr : nullptr;
}

} // namespace

// Collects consecutive elements for one formal, such as `p(0) => a(4), p(1) => a(5)`, into
// aggregate elements, then picks the simplest result: the whole base object, a single actual, or
// an aggregate.
SymObject* individual_association(SymObject* a, const TokenSet* follow) {
    WorkSet w(follow, {TK_ARROW, TK_COMMA});
    AssociationPayload* p = ap(a);
    // A formal conversion limits the association to this single element.
    SymObject* conversion = p->association_kind == ASSOC_FORMAL_CONVERSION ? p->formal_conversion : nullptr;
    SymObject* formal = p->actual_object;
    SymObject* prefix = formal->kind == KIND_INDEXED_NAME ? pl<IndexedNamePayload>(formal)->prefix
                                                          : pl<SliceNamePayload>(formal)->prefix;
    const int32_t formal_name = prefix ? prefix->name : ID_ANONYMOUS;
    SymObject* declared_formal = formal_named(formal_name);
    SymObject* whole_type = formal_type(declared_formal);

    AggregateElement* elements = nullptr;
    // collapsible stays true while every element maps onto the same base with the same offset,
    // choice shape and direction; all_open stays true while no element has an actual.
    bool collapsible = true, first_element = true, all_open = true;
    SymObject* base = nullptr;
    double offset = 0;
    int shape = 0, direction = -1;
    int64_t covered = 0;
    for (;;) {
        auto* element = static_cast<AggregateElement*>(node_alloc(sizeof(AggregateElement)));
        auto* choice = static_cast<ChoiceRec*>(node_alloc(sizeof(ChoiceRec)));
        element->choices = choice;
        SymObject* context = nullptr;
        // An index choice reads its actual with the array's element type as context; a slice
        // choice uses the formal's whole type.
        if (formal && formal->kind == KIND_INDEXED_NAME) {
            choice->kind = CHOICE_EXPR;
            choice->expr = first_index(formal);
            SymObject* wt = strip_subtypes(whole_type);
            context = is_array_kind(wt) ? pl<ArrayPayload>(wt)->element_type : nullptr;
        } else if (formal && formal->kind == KIND_SLICE_NAME) {
            choice->kind = CHOICE_RANGE;
            choice->range = pl<SliceNamePayload>(formal)->range;
            context = whole_type;
        } else {
            fatal_error(Msg::C0034_INTERNAL_ERROR_INDIVIDUAL_ASSOCIATION);
        }
        p->actual_object = nullptr;
        p->actual_expression = nullptr;
        p->type = nullptr;
        read_actual(a, context, w.s);
        int32_t none = -1;
        check_undeclared_actual(a, 0, false, &none);
        if (p->association_kind == ASSOC_OBJECT && p->actual_object) {
            SymObject* actual = p->actual_object;
            element->expr = new_leaf(actual);
            element->type = type_of(actual);
            all_open = false;
            bool qualifies = false;
            double element_offset = 0;
            int element_direction = -1;
            SymObject* element_base = nullptr;
            if (choice->kind == CHOICE_EXPR && actual->kind == KIND_INDEXED_NAME) {
                double f, x;
                if (static_index(choice->expr, &f) && static_index(first_index(actual), &x)) {
                    qualifies = true;
                    // For `p(0) => a(4)` the offset is 0 - 4 = -4; `p(1) => a(5)` gives the same
                    // -4, so both can merge.
                    element_offset = std::round(f - x);
                    element_base = pl<IndexedNamePayload>(actual)->prefix;
                }
                // Each indexed element covers one position, whether or not it qualifies.
                covered += 1;
            } else if (choice->kind == CHOICE_RANGE && actual->kind == KIND_SLICE_NAME) {
                RangeRec* fr = choice->range;
                RangeRec* ar = pl<SliceNamePayload>(actual)->range;
                // Slices qualify only with integer ranges and matching directions; the offset is
                // taken between the left bounds, so `p(0 to 3) => a(4 to 7)` gives -4.
                if (fr && ar && fr->range_kind == RANGE_INTEGER && ar->range_kind == RANGE_INTEGER &&
                    direction_of(fr) >= 0 && direction_of(fr) == direction_of(ar)) {
                    qualifies = true;
                    element_offset = double(fr->left_int) - ar->left_int;
                    element_direction = direction_of(ar);
                    element_base = pl<SliceNamePayload>(actual)->prefix;
                }
                if (ar) {
                    // Length counted in the range's direction: left 4 and right 7 give 7 - 4 + 1 =
                    // 4 in the second branch; empty or reversed ranges add nothing.
                    int64_t n = direction_of(ar) == 0 ? int64_t(ar->left_int) - ar->right_int + 1
                                                      : int64_t(ar->right_int) - ar->left_int + 1;
                    if (n > 0) covered += n;
                }
            }
            if (!qualifies) {
                collapsible = false;
            } else if (first_element) {
                base = element_base;
                offset = element_offset;
                shape = choice->kind;
                direction = element_direction;
            } else if (shape != choice->kind || base != element_base || offset != element_offset ||
                       direction != element_direction) {
                collapsible = false;
            }
        } else {
            if (p->association_kind == ASSOC_EXPRESSION) {
                element->expr = p->actual_expression;
                element->type = p->type;
                all_open = false;
            }
            collapsible = false;
        }
        // Elements are prepended, so the list runs in reverse source order.
        element->next = elements;
        elements = element;
        first_element = false;
        if (conversion) break;
        if (tok() != TK_COMMA) break;
        // Peeks past the comma without consuming it; if the next name is not this formal, the
        // comma is left for association_list.
        lookahead(1);
        const Token& next = lookahead_token(1);
        if (next.code != TK_NAME || next.value != formal_name) break;
        expect(TK_COMMA, w.s);
        formal = formal_designator_name(w.s);
        expect(TK_ARROW, w.s);
    }
    p->actual_expression = nullptr;
    p->actual_object = nullptr;
    // When no element had an actual, the whole association is open.
    if (all_open) {
        p->association_kind = ASSOC_OPEN;
        p->type = nullptr;
    } else {
        bool whole = false;
        // Merging needs a constrained array base whose first index range has a known length equal
        // to the covered count; for `a` ranged 4 to 5, two elements covering 4 and 5 give 2 = 2,
        // so the actual becomes `a` itself.
        if (collapsible && base) {
            SymObject* bt = strip_subtypes(type_of(base));
            if (bt && bt->kind == KIND_ARRAY_SUBTYPE && !is_unconstrained(bt)) {
                RangeRec scratch{};
                ListEntry* idx = pl<ArrayPayload>(bt)->index_subtypes;
                RangeRec* r = idx ? subtype_range(idx->object, &scratch) : nullptr;
                bool known = false;
                int32_t n = r ? range_length(r, &known) : 0;
                whole = known && n == covered;
            }
        }
        if (whole) {
            p->association_kind = ASSOC_OBJECT;
            p->actual_object = base;
            p->type = type_of(base);
        } else if (elements && !elements->next && elements->choices && !elements->choices->next) {
            ExprNode* e = elements->expr;
            if (e && e->op == OP_LEAF && !e->negate && e->leaf) {
                p->association_kind = ASSOC_OBJECT;
                p->actual_object = e->leaf;
            } else {
                p->association_kind = ASSOC_EXPRESSION;
                p->actual_expression = e;
            }
            p->type = elements->type;
        } else {
            // Otherwise the elements form an aggregate whose type aggregate_type derives from the
            // formal's whole type.
            SymObject* aggregate = new_anonymous_object(KIND_AGGREGATE);
            pl<AggregatePayload>(aggregate)->aggregate_elements = elements;
            SymObject* t = aggregate_type(whole_type, elements);
            pl<AggregatePayload>(aggregate)->type = t;
            p->association_kind = ASSOC_OBJECT;
            p->actual_object = aggregate;
            p->type = t;
        }
    }
    auto* fd = static_cast<FormalDesignator*>(node_alloc(sizeof(FormalDesignator)));
    fd->conversion = conversion ? 1 : 0;
    fd->name = formal_name;
    fd->function = conversion;
    p->formal_designator = fd;
    p->formal_conversion = conversion;
    return a;
}

// ---- Aliases ----------------------------------------------------------------------

int32_t alias_designator(const TokenSet* follow) {
    // A character literal and an operator symbol string are mapped to designator ids; on a syntax
    // error 0 is returned, which alias_declaration maps to anonymous.
    int32_t id = 0;
    switch (tok()) {
        case TK_NAME: id = current_token().value; break;
        case TK_CHAR: id = char_literal_id(current_token().value); break;
        case TK_STRING: id = operator_symbol_code(current_token().value); break;
        default: syntax_error_skip(follow, 1, tok()); return 0;
    }
    next_token();
    return id;
}

SymObject* substitute_in_selected_name(SymObject* name, SymObject* replace, SymObject* replacement) {
    // Builds a new chain of selected names with the original left untouched: a suffix named like
    // `replace` takes `replacement`'s name, and a final prefix equal to `replace` becomes
    // `replacement`. Anything that is not a selected name is returned as is or swapped.
    if (!name || name->kind != KIND_SELECTED_NAME) return name == replace ? replacement : name;
    SymObject* copy = new_anonymous_object(KIND_SELECTED_NAME);
    copy->flags = name->flags;
    auto* from = pl<SelectedNamePayload>(name);
    auto* to = pl<SelectedNamePayload>(copy);
    to->suffix = replace && from->suffix == replace->name && replacement ? replacement->name : from->suffix;
    to->prefix = substitute_in_selected_name(from->prefix, replace, replacement);
    return copy;
}

void alias_declaration(const TokenSet* follow) {
    WorkSet w(follow, {TK_COLON, KW_IS, TK_LBRACKET, TK_SEMICOLON});
    add_named(w.s, NamedSet::NameStart);
    expect(KW_ALIAS, w.s);
    // VHDL-93 allows character and operator designators and makes the subtype optional; earlier
    // mode requires a colon and a subtype indication.
    const bool v93 = actx().vhdl93 != 0;
    int32_t designator = v93 ? alias_designator(w.s) : expect_identifier(w.s);
    if (designator <= 0) designator = ID_ANONYMOUS;
    SymObject* st = nullptr;
    if (!v93 || tok() == TK_COLON) {
        expect(TK_COLON, w.s);
        st = full_subtype_indication(w.s);
    }
    expect(KW_IS, w.s);
    SymObject* n;
    {
        WorkSet x(follow, {TK_LBRACKET, TK_SEMICOLON});
        // The signature switch is on only while the aliased name is parsed and is restored after.
        const int saved_switch = signature_switch;
        signature_switch = 1;
        n = name(x.s);
        signature_switch = saved_switch;
    }
    // An unresolved name is reported and replaced by dummy_variable, so the declaration still
    // takes place.
    if (!n) {
        report_undefined(nullptr);
        n = dummy_variable;
    }
    SymObject* base = base_object_of_name(n);
    const bool nonobject = !is_object_kind(base);
    if (nonobject && !v93) report_error_msg(Msg::C0215_NOT_EXPECTING_NONOBJECT_ALIAS_IN_VHDL);
    if (nonobject && st) report_error_msg(Msg::C0213_A_SUBTYPE_INDICATION_MAY_NOT_APPEAR);
    // A bracketed signature is parsed and matched to choose one of the denoted overloads; it then
    // replaces both the name and its base.
    if (v93 && tok() == TK_LBRACKET) {
        if (!nonobject) report_error_msg(Msg::C0212_A_SIGNATURE_MAY_NOT_APPEAR_IN);
        WorkSet x(follow, {TK_SEMICOLON});
        SignatureRec* sig = signature(x.s);
        n = match_signature(denoted_object(n), sig);
        base = n;
    } else if (base && base->kind == KIND_SUBPROGRAM) {
        report_error_msg(Msg::C0214_SUBPROGRAM_ALIAS_DECLARATIONS_MUST_INCLUDE_A);
    }
    expect(TK_SEMICOLON, follow);
    const int bk = base ? base->kind : -1;
    // Subprogram, attribute and enumeration literal aliases go through declare_unchecked, while
    // other aliases use declare.
    SymObject* alias = bk == KIND_SUBPROGRAM || bk == KIND_ATTRIBUTE || bk == KIND_ENUM_LITERAL
                           ? declare_unchecked(designator, KIND_ALIAS)
                           : declare(designator, KIND_ALIAS);
    auto* p = pl<AliasPayload>(alias);
    p->aliased_name = n;
    if (nonobject) {
        alias->flags |= FLAG_NONOBJECT_ALIAS;
        p->type = st;
    } else {
        // An object alias takes the explicit subtype if given, otherwise the aliased name's type;
        // the subtype must match it and, when an array subtype, have one dimension.
        SymObject* t = type_of(n);
        p->type = st ? st : t;
        if (st) {
            if (!type_matches(t, st)) {
                report_error_msg(Msg::C0050_TYPE_MISMATCH);
            } else if (st->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(st)->dimensions > 1) {
                report_error_msg(Msg::C0086_MULTI_DEMENSIONAL_ARRAYS_ARE_NOT_ALLOWED);
            }
        }
    }
    // Aliasing a selected name that denotes an enumeration or physical type also declares an
    // implicit nonobject alias for each literal or unit.
    if (n->kind == KIND_SELECTED_NAME) {
        SymObject* denoted = base;
        SymObject* t = strip_subtypes(denoted);
        ListEntry* members = nullptr;
        if (t && t->kind == KIND_ENUM_TYPE) {
            members = pl<EnumTypePayload>(t)->literals;
        } else if (t && t->kind == KIND_PHYSICAL_TYPE) {
            auto* pp = pl<PhysicalTypePayload>(t);
            members = pp->secondary_units;
            if (pp->primary_unit) {
                // Units are copied into a new list with the primary unit last, so the type's own
                // secondary unit list is unchanged.
                ListEntry* all = nullptr;
                for (ListEntry* e = members; e; e = e->next) list_append(all, e->object);
                list_append(all, pp->primary_unit);
                members = all;
            }
        }
        for (ListEntry* e = members; e; e = e->next) {
            if (!e->object) continue;
            SymObject* implicit = declare_unchecked(e->object->name, KIND_ALIAS);
            implicit->flags |= FLAG_NONOBJECT_ALIAS;
            // Each implicit alias names the member through the aliased path, with the type
            // replaced by the member.
            pl<AliasPayload>(implicit)->aliased_name = substitute_in_selected_name(n, denoted, e->object);
        }
    }
}
