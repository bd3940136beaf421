// Types of objects and names, type matching and the type-context stack.
#include "typerules.h"

#include "diag.h"
#include "exprval.h"
#include "predef.h"
#include "pools.h"
#include "scanner.h"
#include "scopes.h"

// Starts null and is set elsewhere; check_type_match and types_compatible return it to signal
// failure, so their callers test the result with "!= error_type".
SymObject* error_type = nullptr;
SymObject* (*attribute_name_type_hook)(SymObject*) = nullptr;
// Top of a singly linked stack: push_type_context prepends a node, so every walk below visits the
// most recently pushed type first.
TypeContextNode* type_context = nullptr;

namespace {

// Bound on chains of subtypes and arrays, so damaged data cannot loop.
constexpr int kMaxHops = 10000;

// A null pointer counts as not universal, so the shared-payload test in the match rules needs no
// separate null check.
bool is_universal(const SymObject* t) { return t && t->kind == KIND_UNIVERSAL_TYPE; }


// Reads the payload without checking the kind, so callers test is_array_kind first; the same holds
// for designated with KIND_ACCESS_TYPE.
SymObject* array_element(SymObject* a) { return pl<ArrayPayload>(a)->element_type; }

SymObject* designated(SymObject* a) { return pl<AccessTypePayload>(a)->designated_type; }

// Only an array subtype carrying FLAG_BASE_ARRAY and a non-null base_array is replaced; anything
// else, including null, comes back unchanged.
SymObject* array_base_if_derived(SymObject* t) {
    if (t && t->kind == KIND_ARRAY_SUBTYPE && (t->flags & FLAG_BASE_ARRAY) && pl<ArrayPayload>(t)->base_array)
        return pl<ArrayPayload>(t)->base_array;
    return t;
}

// All array levels and subtypes are stripped before the name is compared, so a nested array whose
// innermost base is named 133 also qualifies.
bool is_char_array(SymObject* t) {
    if (!is_array_kind(t)) return false;
    SymObject* e = element_base_type(t);
    return e && e->name == 133;
}

// With report zero nothing is emitted, which lets type_matches and is_type_compatible reuse the
// reporting checks as silent predicates.
void mismatch(int report) {
    if (report) report_error_msg(Msg::C0050_TYPE_MISMATCH);
}

// Removes subtypes, then at most one access level, then the subtypes of the designated type, so
// indexing or slicing through an access value sees the array itself.
SymObject* access_strip(SymObject* p) {
    p = strip_subtypes(p);
    if (p && p->kind == KIND_ACCESS_TYPE) p = strip_subtypes(designated(p));
    return p;
}

} // namespace

// Stops at a subtype whose base_type is null and returns that subtype rather than null; kMaxHops
// ends a cyclic chain after that many steps.
SymObject* strip_subtypes(SymObject* t) {
    for (int i = 0; t && t->kind == KIND_SUBTYPE && i < kMaxHops; ++i) {
        SymObject* b = pl<SubtypePayload>(t)->base_type;
        if (!b) break;
        t = b;
    }
    return t;
}

bool is_array_kind(const SymObject* t) {
    return t && (t->kind == KIND_ARRAY_TYPE || t->kind == KIND_ARRAY_SUBTYPE);
}

// For an array whose element is an array of a subtype of X, this descends both array levels and
// strips the subtype, giving X; a null element stops the descent at that array.
SymObject* element_base_type(SymObject* t) {
    if (!t) return nullptr;
    t = strip_subtypes(t);
    for (int i = 0; is_array_kind(t) && i < kMaxHops; ++i) {
        SymObject* e = array_element(t);
        if (!e) break;
        t = e;
    }
    return strip_subtypes(t);
}

// On a null argument, reports and returns the other argument (or error_type) so analysis can go
// on; on a match, returns t with only its subtypes stripped, not the base array or element type
// derived below.
SymObject* check_type_match(SymObject* t, SymObject* e, int report) {
    if (!t) {
        mismatch(report);
        return e ? e : error_type;
    }
    if (!e) {
        mismatch(report);
        return t;
    }
    t = strip_subtypes(t);
    e = strip_subtypes(e);
    SymObject* result = t;
    t = array_base_if_derived(t);
    e = array_base_if_derived(e);
    // When either side's name equals KIND_NONE and both sides are arrays, both are compared by
    // innermost element base type instead of as whole arrays.
    if (t->name == KIND_NONE && is_array_kind(t) && is_array_kind(e)) {
        t = element_base_type(t);
        e = element_base_type(e);
    }
    if (e && e->name == KIND_NONE && is_array_kind(t) && is_array_kind(e)) {
        t = element_base_type(t);
        e = element_base_type(e);
    }
    t = strip_subtypes(t);
    e = strip_subtypes(e);
    bool match = false;
    if (!t || !e) {
        match = false;
    } else if (t->kind == KIND_ACCESS_TYPE && e->kind == KIND_ACCESS_TYPE) {
        // Access types match when either one has the name 330 or when their designated types
        // match.
        match = t->name == 330 || e->name == 330 || type_matches(designated(t), designated(e));
    } else {
        // Names are compared as ids; two distinct non-universal objects still match when they
        // share one payload; error_type on either side always matches.
        match = t->name == e->name ||
                (!is_universal(t) && !is_universal(e) && t->payload && t->payload == e->payload) ||
                t == error_type || e == error_type ||
                ((t->name == 130 || t->name == 269) && is_char_array(e)) ||
                ((e->name == 130 || e->name == 269) && is_char_array(t));
    }
    if (match) return result;
    mismatch(report);
    return error_type;
}

// Asymmetric: an error_type t matches at once, whereas an error_type expected matches only through
// the error_type rule inside check_type_match.
int type_matches(SymObject* t, SymObject* e) {
    if (!t || !e) return 0;
    if (t == error_type) return 1;
    return check_type_match(t, e, 0) != error_type;
}

// Unlike check_type_match, this returns the unstripped a on success, and it compares element base
// types only when both sides are arrays or neither is.
SymObject* types_compatible(SymObject* a, SymObject* b, int report) {
    if (!a) {
        mismatch(report);
        return b ? b : error_type;
    }
    if (!b) {
        mismatch(report);
        return a;
    }
    SymObject* sa = strip_subtypes(a);
    SymObject* sb = strip_subtypes(b);
    bool ok = false;
    if (sa->kind == KIND_ACCESS_TYPE && sb->kind == KIND_ACCESS_TYPE) {
        ok = sa->name == 330 || sb->name == 330 || type_matches(designated(sa), designated(sb));
    } else {
        SymObject* ea = element_base_type(sa);
        SymObject* eb = element_base_type(sb);
        if (is_array_kind(sa) == is_array_kind(sb) && ea && eb)
            ok = ea == eb || ea->name == eb->name;
        if (!ok && !is_universal(sa) && !is_universal(sb) && sa->payload && sa->payload == sb->payload) ok = true;
        if (!ok && ea && eb) {
            if ((ea->name == 127 || eb->name == 127) && ea == universal_integer && eb == universal_integer) ok = true;
            if ((ea->name == 128 || eb->name == 128) && ea == universal_real && eb == universal_real) ok = true;
        }
        if (!ok && (sa == error_type || sb == error_type)) ok = true;
        if (!ok && ((sa->name == 130 && sb->name == 133) || (sa->name == 133 && sb->name == 130))) ok = true;
    }
    if (ok) return a;
    mismatch(report);
    return error_type;
}

int is_type_compatible(SymObject* a, SymObject* b) {
    if (!a || !b) return 0;
    if (a == error_type) return 1;
    return types_compatible(a, b, 0) != error_type;
}

// Succeeds when t matches the context's element base type or, recursively, the type of any record
// element, e.g. an element inside a record inside a record; depth stops the recursion at 64
// levels.
static int fits_context(SymObject* c, SymObject* t, int depth) {
    SymObject* cb = element_base_type(c);
    if (type_matches(cb, t)) return 1;
    if (cb && cb->kind == KIND_RECORD_TYPE && depth < 64) {
        for (ListEntry* e = pl<RecordTypePayload>(cb)->elements; e; e = e->next)
            if (fits_context(type_of(e->object), t, depth + 1)) return 1;
    }
    return 0;
}

int type_fits_context(SymObject* c, SymObject* t) { return fits_context(c, t, 0); }

// Searches the stack top-down, skipping null, array and error entries, and returns the first entry
// compatible with the default's base type; e.g. id 263 returns std_integer unless an
// integer-compatible type is expected. Any other id is fatal.
SymObject* typeincontext(int32_t id) {
    SymObject* def = nullptr;
    switch (id) {
        case 131: def = std_boolean; break;
        case 263: def = std_integer; break;
        case 264: def = std_real; break;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_TYPEINCONTEXT);
    }
    SymObject* base = element_base_type(def);
    for (TypeContextNode* n = type_context; n; n = n->next) {
        SymObject* t = n->type;
        if (!t || is_array_kind(t) || t == error_type) continue;
        if (is_type_compatible(t, base)) return t;
    }
    return def;
}

// Returns the innermost prefix of a chain of selected names, or the argument itself when it is not
// a selected name.
SymObject* selected_prefix(SymObject* x) {
    for (int i = 0; x && x->kind == KIND_SELECTED_NAME && i < kMaxHops; ++i)
        x = pl<SelectedNamePayload>(x)->prefix;
    return x;
}

// When the resolved prefix is a unit, this looks the suffix up in that unit's scope; otherwise it
// returns the prefix object itself, and element selection is left to type_of.
SymObject* denoted_object(SymObject* x) {
    if (!x || x->kind != KIND_SELECTED_NAME) return x;
    auto* p = pl<SelectedNamePayload>(x);
    SymObject* d = denoted_object(p->prefix);
    if (is_unit_kind(d)) return find_in_region(ident_scope(d), p->suffix);
    return d;
}

// The subtype is built once and cached in slice_subtype; a non-array prefix yields error_type,
// which is not cached.
static SymObject* slice_type(SymObject* x) {
    auto* s = pl<SliceNamePayload>(x);
    if (s->slice_subtype) return s->slice_subtype;
    SymObject* p = access_strip(type_of(s->prefix));
    if (!is_array_kind(p)) return error_type;
    SymObject* sub = declare(KIND_NONE, KIND_ARRAY_SUBTYPE);
    auto* a = pl<ArrayPayload>(sub);
    auto* pa = pl<ArrayPayload>(p);
    // A slice of an array type records that type as its base; a slice of a derived subtype
    // inherits the same base, so array_base_if_derived maps both to one array.
    if (p->kind == KIND_ARRAY_TYPE) {
        sub->flags |= FLAG_BASE_ARRAY;
        a->base_array = p;
    } else if (p->flags & FLAG_BASE_ARRAY) {
        sub->flags |= FLAG_BASE_ARRAY;
        a->base_array = pa->base_array;
    }
    // Every slice gets one dimension whose single index subtype has std_integer as its base type
    // and carries the slice's range.
    a->dimensions = 1;
    a->element_type = pa->element_type;
    SymObject* index = new_object();
    index->kind = KIND_SUBTYPE;
    alloc_payload(index);
    pl<SubtypePayload>(index)->base_type = std_integer;
    pl<SubtypePayload>(index)->range = s->range;
    auto* entry = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    entry->object = index;
    a->index_subtypes = entry;
    s->slice_subtype = sub;
    return sub;
}

// Type objects yield themselves, and value-bearing objects yield the type stored in their payload;
// a call yields type_of of its callee, which for a subprogram is the return type.
static SymObject* type_of_inner(SymObject* x) {
    switch (x->kind) {
        case KIND_UNIVERSAL_TYPE:
        case KIND_ENUM_TYPE:
        case KIND_SUBTYPE:
        case KIND_PHYSICAL_TYPE:
        case KIND_RECORD_TYPE:
        case KIND_ACCESS_TYPE:
        case KIND_FILE_TYPE:
        case KIND_ARRAY_SUBTYPE:
        case KIND_INCOMPLETE_TYPE:
        case KIND_ARRAY_TYPE: return x;
        case KIND_ENUM_LITERAL:
        case KIND_CONSTANT:
        case KIND_GENERIC_VALUE: return pl<ValueRec>(x)->type;
        case KIND_SECONDARY_UNIT:
        case KIND_PRIMARY_UNIT: return pl<UnitPayload>(x)->physical_type;
        case KIND_VARIABLE: return pl<VariablePayload>(x)->type;
        case KIND_SIGNAL: return pl<SignalPayload>(x)->type;
        case KIND_ALIAS: return pl<AliasPayload>(x)->type;
        case KIND_RECORD_ELEMENT: return pl<RecordElementPayload>(x)->type;
        case KIND_ALLOCATOR: return pl<AllocatorPayload>(x)->type;
        case KIND_ATTRIBUTE: return pl<AttributePayload>(x)->type;
        case KIND_FILE: return pl<FilePayload>(x)->type;
        case KIND_AGGREGATE: return pl<AggregatePayload>(x)->type;
        case KIND_SUBPROGRAM: return pl<SubprogramPayload>(x)->return_type;
        case KIND_CALL: return type_of(pl<CallPayload>(x)->callee);
        case KIND_ASSOCIATION: {
            auto* a = pl<AssociationPayload>(x);
            if (a->association_kind == ASSOC_OBJECT) return type_of(a->actual_object);
            if (a->association_kind == ASSOC_EXPRESSION) return a->type;
            return error_type;
        }
        case KIND_SELECTED_NAME: {
            auto* s = pl<SelectedNamePayload>(x);
            // A name selected through a unit resolves to the denoted object first; otherwise a
            // named suffix is looked up among record elements, dereferencing one access level
            // first, and an access prefix without that flag yields the designated type.
            if (is_unit_kind(selected_prefix(x))) return type_of(denoted_object(x));
            SymObject* p = strip_subtypes(type_of(s->prefix));
            if (x->flags & FLAG_NAMED_SUFFIX) {
                if (p && p->kind == KIND_ACCESS_TYPE) p = strip_subtypes(designated(p));
                if (!p || p->kind != KIND_RECORD_TYPE) return error_type;
                for (ListEntry* e = pl<RecordTypePayload>(p)->elements; e; e = e->next)
                    if (e->object && e->object->name == s->suffix) return type_of(e->object);
                return error_type;
            }
            if (p && p->kind == KIND_ACCESS_TYPE) return designated(p);
            return error_type;
        }
        case KIND_INDEXED_NAME: {
            SymObject* p = access_strip(type_of(pl<IndexedNamePayload>(x)->prefix));
            // Only one array level is removed, so indexing a nested array once yields the inner
            // array type.
            if (is_array_kind(p)) return array_element(p);
            return error_type;
        }
        case KIND_SLICE_NAME: return slice_type(x);
        case KIND_ATTRIBUTE_NAME:
            return attribute_name_type_hook ? attribute_name_type_hook(x) : error_type;
        default: return error_type;
    }
}

// A null argument yields null, but a null result from type_of_inner becomes error_type.
SymObject* type_of(SymObject* x) {
    if (!x) return nullptr;
    SymObject* t = type_of_inner(x);
    return t ? t : error_type;
}

// Each node is heap-allocated; pop_type_context or reset_type_context frees it.
void push_type_context(SymObject* t) { type_context = new TypeContextNode{t, type_context}; }

SymObject* pop_type_context() {
    TypeContextNode* n = type_context;
    // An empty stack yields null without any change.
    if (!n) return nullptr;
    type_context = n->next;
    SymObject* t = n->type;
    delete n;
    return t;
}

int type_context_depth() {
    int d = 0;
    for (TypeContextNode* n = type_context; n; n = n->next) ++d;
    return d;
}

// Counts from the top of the stack; with t equal to error_type the result is 0 on any non-empty
// stack, because type_matches accepts an error_type first argument.
int type_context_position(SymObject* t) {
    int i = 0;
    for (TypeContextNode* n = type_context; n; n = n->next, ++i)
        if (type_matches(t, n->type)) return i;
    return i;
}

// The argument order is the reverse of type_context_position, so an error_type entry here matches
// any t.
SymObject* type_context_match(SymObject* t) {
    for (TypeContextNode* n = type_context; n; n = n->next)
        if (type_matches(n->type, t)) return n->type;
    return nullptr;
}

// Pops every node, freeing each one, and leaves type_context null.
void reset_type_context() {
    while (type_context) pop_type_context();
}

int32_t token_value() { return current_token().value; }
