// Hand-built objects and expression trees for the evaluation tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "sem_fixture.h"

namespace evaltest {

// Allocates an anonymous object of the given kind and fills only the ValueRec kind and type. The
// callers then set the value fields.
inline SymObject* value_object(int32_t kind, int32_t value_kind, SymObject* type) {
    SymObject* o = new_anonymous_object(kind);
    auto* v = pl<ValueRec>(o);
    v->value_kind = value_kind;
    v->type = type;
    return o;
}

// A null type falls back to std_integer. The number is also stored as real_value, so code that
// reads either field sees the same value.
inline SymObject* int_const(int32_t n, SymObject* type = nullptr) {
    SymObject* o = value_object(KIND_CONSTANT, VALUE_INTEGER, type ? type : std_integer);
    pl<ValueRec>(o)->int_value = n;
    pl<ValueRec>(o)->real_value = n;
    return o;
}

inline SymObject* real_const(double d) {
    SymObject* o = value_object(KIND_CONSTANT, VALUE_REAL, std_real);
    pl<ValueRec>(o)->real_value = d;
    return o;
}

// A TIME value in femtoseconds.
inline SymObject* time_const(double fs) {
    // The value lives in real_value, so 1 ns is passed as 1e6.
    SymObject* o = value_object(KIND_CONSTANT, VALUE_TIME, std_time);
    pl<ValueRec>(o)->real_value = fs;
    return o;
}

// int_value holds the length. int_elements has room for n + 1 entries but only the first n are
// written, each as an unsigned char so bytes above 127 stay positive. text keeps the caller's
// pointer without copying it, so s must outlive the object.
inline SymObject* string_const(const char* s) {
    SymObject* o = value_object(KIND_CONSTANT, VALUE_INTEGER_ARRAY, std_string);
    auto* v = pl<ValueRec>(o);
    int32_t n = static_cast<int32_t>(std::strlen(s));
    v->int_value = n;
    v->int_elements = new int32_t[n + 1];
    for (int32_t i = 0; i < n; ++i) v->int_elements[i] = static_cast<unsigned char>(s[i]);
    v->text = const_cast<char*>(s);
    return o;
}

// The type is stored in the payload that matches the kind. Any kind other than signal, variable or
// generic value ignores the type argument.
inline SymObject* typed_object(int32_t kind, SymObject* type, int32_t name = 126) {
    SymObject* o = new_anonymous_object(kind);
    o->name = name;
    switch (kind) {
        case KIND_SIGNAL: pl<SignalPayload>(o)->type = type; break;
        case KIND_VARIABLE: pl<VariablePayload>(o)->type = type; break;
        case KIND_GENERIC_VALUE:
            pl<ValueRec>(o)->type = type;
            break;
        default: break;
    }
    return o;
}

// The negate flag is set on the leaf itself; no separate negation node is created.
inline ExprNode* leaf(SymObject* o, int negate = 0) {
    ExprNode* n = new_leaf(o);
    n->negate = negate;
    return n;
}

// The right operand defaults to null, for unary nodes.
inline ExprNode* node(int32_t op, ExprNode* l, ExprNode* r = nullptr, int negate = 0) {
    ExprNode* n = new_expr_node();
    n->op = op;
    n->left = l;
    n->right = r;
    n->negate = negate;
    return n;
}

// The integer bounds are mirrored into the real fields. For example, int_range(7, 0, false) gives
// a descending 7 downto 0 range of std_integer, with direction DESCENDING_LEAF.
inline RangeRec* int_range(int32_t l, int32_t r, bool ascending = true, SymObject* type = nullptr) {
    RangeRec* g = new_range_rec();
    g->range_kind = RANGE_INTEGER;
    g->left_int = l;
    g->right_int = r;
    g->left_real = l;
    g->right_real = r;
    g->direction = ascending ? ASCENDING_LEAF : DESCENDING_LEAF;
    g->type = type ? type : std_integer;
    return g;
}

inline SymObject* subtype_of(SymObject* base, RangeRec* r) {
    SymObject* s = new_anonymous_object(KIND_SUBTYPE);
    pl<SubtypePayload>(s)->base_type = base;
    pl<SubtypePayload>(s)->range = r;
    return s;
}

// Appends through a pointer to the last link, so the list keeps the initializer order. An empty
// initializer gives null.
inline ListEntry* entries(std::initializer_list<SymObject*> objects) {
    ListEntry* head = nullptr;
    ListEntry** link = &head;
    for (SymObject* o : objects) {
        *link = new ListEntry{};
        (*link)->object = o;
        link = &(*link)->next;
    }
    return head;
}

// A constrained array subtype over the given index subtypes.
inline SymObject* array_subtype(SymObject* element, std::initializer_list<SymObject*> indexes) {
    // The dimension count equals the number of index subtypes given.
    SymObject* a = new_anonymous_object(KIND_ARRAY_SUBTYPE);
    auto* p = pl<ArrayPayload>(a);
    p->dimensions = static_cast<int32_t>(indexes.size());
    p->element_type = element;
    p->index_subtypes = entries(indexes);
    return a;
}

// Reuses the subtype builder and only relabels the kind.
inline SymObject* array_type(SymObject* element, std::initializer_list<SymObject*> indexes) {
    SymObject* a = array_subtype(element, indexes);
    a->kind = KIND_ARRAY_TYPE;
    return a;
}

// Scans the region of std_standard linearly for an attribute object with this name. It returns
// null when none is found, which leaves attribute_name with a null attribute.
inline SymObject* predefined_attribute(int32_t name) {
    RegionList* region = pl<PackagePayload>(std_standard)->region;
    for (RegionEntry* e = region->first; e; e = e->next)
        if (e->object && e->object->name == name && e->object->kind == KIND_ATTRIBUTE) return e->object;
    return nullptr;
}

inline SymObject* attribute_name(SymObject* prefix, int32_t attribute, ExprNode* parameter = nullptr) {
    SymObject* n = new_anonymous_object(KIND_ATTRIBUTE_NAME);
    auto* a = pl<AttributeNamePayload>(n);
    a->prefix = prefix;
    a->attribute = predefined_attribute(attribute);
    a->parameter = parameter;
    return n;
}

// Returns the ValueRec only for a leaf that holds a constant object; any other tree, or null,
// gives null.
inline ValueRec* value_of(ExprNode* e) {
    return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == KIND_CONSTANT ? pl<ValueRec>(e->leaf) : nullptr;
}

} // namespace evaltest
