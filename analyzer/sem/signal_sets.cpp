// Root objects of names and the signals that expressions read.
#include "diag.h"
#include "exprval.h"
#include "names.h"
#include "pools.h"
#include "predef.h"
#include "sem.h"
#include "typerules.h"

namespace {

// Bound on name chains, so damaged data cannot loop.
constexpr int kMaxDepth = 10000;

// True only for an attribute name whose attribute's name id lies in N_DELAYED..N_TRANSACTION; null
// or any other kind gives false. Such attribute names go into signal sets as the attribute object
// itself instead of being reduced to the root of their prefix.
bool is_implicit_signal_attribute(const SymObject* x) {
    if (!x || x->kind != KIND_ATTRIBUTE_NAME) return false;
    SymObject* a = pl<AttributeNamePayload>(x)->attribute;
    return a && a->name >= N_DELAYED && a->name <= N_TRANSACTION;
}

// Prepends x with no duplicate check, so a signal read twice appears twice and the most recently
// added entry is the head of the list.
void push_signal(SignalSetNode** list, SymObject* x) {
    auto* n = static_cast<SignalSetNode*>(node_alloc(sizeof(SignalSetNode)));
    n->object = x;
    n->next = *list;
    *list = n;
}

// Null and every kind other than KIND_SIGNAL are dropped silently.
void add_if_signal(SignalSetNode** list, SymObject* x) {
    if (x && x->kind == KIND_SIGNAL) push_signal(list, x);
}

// Walks a name down through its prefixes to the object it is built on. For example, an indexed
// name of a slice of an alias of signal s resolves step by step to s. A null link maps to
// dummy_variable, so the result is never null. Past kMaxDepth steps the current object is returned
// and the walk stops.
SymObject* root_of(SymObject* x, int depth) {
    if (!x) return dummy_variable;
    if (depth > kMaxDepth) return x;
    switch (x->kind) {
        case KIND_ALIAS: {
            SymObject* a = pl<AliasPayload>(x)->aliased_name;
            // An alias with no aliased name is its own root.
            return a ? root_of(a, depth + 1) : x;
        }
        case KIND_SELECTED_NAME: {
            SymObject* prefix = pl<SelectedNamePayload>(x)->prefix;
            // When the prefix denotes a unit, the selection names a declared item, so the walk
            // continues from the object the whole selected name denotes. Otherwise the selection
            // is part of the prefix object and shares its root.
            if (is_unit_kind(denoted_object(prefix))) return root_of(denoted_object(x), depth + 1);
            return root_of(prefix, depth + 1);
        }
        case KIND_INDEXED_NAME: return root_of(pl<IndexedNamePayload>(x)->prefix, depth + 1);
        case KIND_SLICE_NAME: return root_of(pl<SliceNamePayload>(x)->prefix, depth + 1);
        case KIND_ATTRIBUTE_NAME: {
            auto* a = pl<AttributeNamePayload>(x);
            // For ID_ATTR_QUALIFY the object comes from the parameter, not the prefix. A parameter
            // that is not a single leaf leaves the attribute name itself as the root.
            if (a->attribute && a->attribute->name == ID_ATTR_QUALIFY) {
                ExprNode* p = a->parameter;
                if (p && p->op == OP_LEAF) return root_of(p->leaf, depth + 1);
                return x;
            }
            return root_of(a->prefix, depth + 1);
        }
        default: return x;
    }
}

} // namespace

// Public entry to root_of with the depth count starting at zero; the result is never null.
SymObject* base_object_of_name(SymObject* x) { return root_of(x, 0); }

// Adds every signal an expression reads to *list, walking left before right. Because entries are
// prepended, later reads end up nearer the head. Index and range bounds are scanned as well, since
// they are read too.
void collect_signals(SignalSetNode** list, ExprNode* e) {
    if (!e) return;
    if (e->op != OP_LEAF) {
        collect_signals(list, e->left);
        collect_signals(list, e->right);
        return;
    }
    SymObject* x = e->leaf;
    if (!x) return;
    switch (x->kind) {
        case KIND_INDEXED_NAME:
            // Index expressions are scanned before the indexed object, so s(t) adds t and then s.
            for (IndexNode* i = pl<IndexedNamePayload>(x)->indexes; i; i = i->next) collect_signals(list, i->expr);
            add_if_signal(list, base_object_of_name(x));
            break;
        case KIND_SLICE_NAME: {
            RangeRec* r = pl<SliceNamePayload>(x)->range;
            // Only an expression range has bound expressions; other range kinds contribute only
            // the root.
            if (r && r->range_kind == RANGE_EXPR) {
                collect_signals(list, r->left_expr);
                collect_signals(list, r->right_expr);
            }
            add_if_signal(list, base_object_of_name(x));
            break;
        }
        case KIND_ATTRIBUTE_NAME: {
            auto* a = pl<AttributeNamePayload>(x);
            collect_signals(list, a->parameter);
            // The parameter is scanned first. Attribute names in the N_DELAYED..N_TRANSACTION
            // range are added whole; any other attribute contributes the root of its prefix, if
            // that root is a signal.
            if (is_implicit_signal_attribute(x)) push_signal(list, x);
            else add_if_signal(list, base_object_of_name(a->prefix));
            break;
        }
        case KIND_AGGREGATE: collect_aggregate_signals(list, x); break;
        case KIND_CALL: wait_actual(list, pl<CallPayload>(x)->arguments); break;
        default: add_if_signal(list, base_object_of_name(x)); break;
    }
}

// Null and non-aggregates are ignored; each element expression is scanned in order.
void collect_aggregate_signals(SignalSetNode** list, SymObject* aggregate) {
    if (!aggregate || aggregate->kind != KIND_AGGREGATE) return;
    for (AggregateElement* el = pl<AggregatePayload>(aggregate)->aggregate_elements; el; el = el->next)
        collect_signals(list, el->expr);
}

// Scans each actual of an association list. An entry that is not an association, or an unknown
// association kind, ends in fatal_error. Object actuals are added only if the object itself is a
// signal, with no root reduction. Open actuals add nothing.
void wait_actual(SignalSetNode** list, ListEntry* associations) {
    for (ListEntry* e = associations; e; e = e->next) {
        SymObject* a = e->object;
        if (!a || a->kind != KIND_ASSOCIATION) fatal_error(Msg::C0034_INTERNAL_ERROR_WAIT_ACTUAL);
        auto* p = pl<AssociationPayload>(a);
        switch (p->association_kind) {
            case ASSOC_OBJECT: add_if_signal(list, p->actual_object); break;
            case ASSOC_FORMAL_CONVERSION:
                // A formal conversion with no actual object carries its actual as an expression.
                if (!p->actual_object) collect_signals(list, p->actual_expression);
                else add_if_signal(list, p->actual_object);
                break;
            case ASSOC_EXPRESSION: collect_signals(list, p->actual_expression); break;
            case ASSOC_OPEN: break;
            default: fatal_error(Msg::C0034_INTERNAL_ERROR_WAIT_ACTUAL_1);
        }
    }
}

// The set is stored in the owner's spare field; a null owner gives an empty set.
SignalSetNode* implicit_sensitivity(SymObject* owner) {
    return owner ? static_cast<SignalSetNode*>(owner->spare) : nullptr;
}

// Unlike collect_signals, this keeps each object at most once. Anything that is neither a signal
// nor an N_DELAYED..N_TRANSACTION attribute is reduced to its root, and that root is added even
// when it is not a signal. A null x becomes dummy_variable.
void add_sensitivity(SymObject* x, SignalSetNode** list) {
    if (!(x && x->kind == KIND_SIGNAL) && !is_implicit_signal_attribute(x)) x = base_object_of_name(x);
    for (SignalSetNode* n = *list; n; n = n->next)
        if (n->object == x) return;
    push_signal(list, x);
}

// Pushing can change the head, so the list is read from spare, extended and written back. A null
// owner does nothing.
void add_sensitivity(SymObject* x, SymObject* owner) {
    if (!owner) return;
    SignalSetNode* list = implicit_sensitivity(owner);
    add_sensitivity(x, &list);
    owner->spare = list;
}
