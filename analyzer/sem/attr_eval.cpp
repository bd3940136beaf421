// Predefined attributes: result types, bounds, lengths and directions of
// scalar and index subtypes, 'RANGE and 'REVERSE_RANGE as ranges, and the
// static values of the attributes that folding evaluates.
#include <cstdint>

#include "diag.h"
#include "exprval.h"
#include "names.h"
#include "predef.h"
#include "scopes.h"
#include "sem.h"
#include "typerules.h"

namespace {

// Caps the number of base-type hops in follow_rangeless, so a base chain that never reaches a
// ranged subtype still ends after 10000 steps.
constexpr int kMaxHops = 10000;

// Keeps only the value member of what double_to_int32 returns and drops the rest of its result.
int32_t to_int(double d) { return double_to_int32(d).value; }

// A type object is returned unchanged; any other object gives its type.
SymObject* as_type(SymObject* x) { return is_type_object(x) ? x : type_of(x); }

// Looks through subtypes only to test for an access type; when it is not one, the original t is
// returned with its subtype constraints kept, not the stripped type.
SymObject* designated_if_access(SymObject* t) {
    SymObject* s = strip_subtypes(t);
    if (s && s->kind == KIND_ACCESS_TYPE) return pl<AccessTypePayload>(s)->designated_type;
    return t;
}

// Null for a null object or any kind other than subtype; a subtype's range may itself be null,
// which is what follow_rangeless treats as rangeless.
RangeRec* own_range(const SymObject* t) {
    return t && t->kind == KIND_SUBTYPE ? pl<SubtypePayload>(t)->range : nullptr;
}

// Follows subtypes that have no range of their own to their base.
SymObject* follow_rangeless(SymObject* t) {
    // Stops at the first subtype with its own range, at any non-subtype, at a subtype with a null
    // base (which is then returned itself), or after kMaxHops. Example: a rangeless A based on B,
    // where B has a range, returns B.
    for (int i = 0; t && t->kind == KIND_SUBTYPE && !own_range(t) && i < kMaxHops; ++i) {
        SymObject* b = pl<SubtypePayload>(t)->base_type;
        if (!b) break;
        t = b;
    }
    return t;
}

// The dimension a parameter names: its static value, or 1.
int32_t dimension_of(ExprNode* p) {
    // A null parameter, or anything other than a locally static leaf naming a constant, enum
    // literal or generic value, means dimension 1. Example: X'LENGTH(2) with a constant leaf
    // yields 2.
    if (!p || !is_locally_static(p) || p->op != OP_LEAF || !p->leaf) return 1;
    int32_t k = p->leaf->kind;
    if (k != KIND_CONSTANT && k != KIND_ENUM_LITERAL && k != KIND_GENERIC_VALUE) return 1;
    return to_int(static_value(p));
}

// Applies the same test as dimension_of's guard, so attrib_type can tell whether it may look at a
// specific index subtype.
bool dimension_is_static(ExprNode* p) {
    return p && is_locally_static(p) && p->op == OP_LEAF && p->leaf &&
           (p->leaf->kind == KIND_CONSTANT || p->leaf->kind == KIND_ENUM_LITERAL ||
            p->leaf->kind == KIND_GENERIC_VALUE);
}

// Counts the literal list; an empty list gives 0.
int32_t literal_count(SymObject* enum_type) {
    int32_t n = 0;
    for (ListEntry* e = pl<EnumTypePayload>(enum_type)->literals; e; e = e->next) ++n;
    return n;
}

// The subtype the queries look at: type of x, index subtype of the
// dimension, rangeless subtypes followed to their base.
SymObject* query_subject(SymObject* x, ExprNode* dimension) {
    // Order matters: the index subtype is chosen before following rangeless subtypes; for a
    // non-array type array_index_type only follows rangeless subtypes.
    SymObject* t = is_type_object(x) ? x : type_of(x);
    t = array_index_type(t, dimension);
    return follow_rangeless(t);
}

// The range a subtype or physical type carries, or null.
RangeRec* range_of(SymObject* t) {
    // Enum, array, universal and other kinds give null, so callers test those kinds before asking
    // for a range.
    if (!t) return nullptr;
    if (t->kind == KIND_SUBTYPE) return pl<SubtypePayload>(t)->range;
    if (t->kind == KIND_PHYSICAL_TYPE) return pl<PhysicalTypePayload>(t)->range;
    return nullptr;
}

// Callers treat 1 as ascending. A direction that is not a constant value leaf is fatal unless
// errors were already reported, in which case ascending is assumed.
int range_direction(const RangeRec* r) {
    ExprNode* d = r->direction;
    if (!d || d->op != OP_LEAF || !d->leaf || d->leaf->kind != KIND_CONSTANT || !d->leaf->payload) {
        // A range left half-read by a reported syntax error.
        if (actx().error_count > 0) return 1;
        fatal_error(Msg::C0034_INTERNAL_ERROR_GET_DIRECTION);
    }
    return pl<ValueRec>(d->leaf)->int_value;
}

// Integer ranges return their integer bounds widened to double.
double range_left(const RangeRec* r) { return r->range_kind == RANGE_INTEGER ? r->left_int : r->left_real; }
double range_right(const RangeRec* r) { return r->range_kind == RANGE_INTEGER ? r->right_int : r->right_real; }

// Matches only the predefined INTEGER and REAL objects themselves, not subtypes of them.
bool is_predefined_integer_or_real(const SymObject* t) { return t && (t == std_integer || t == std_real); }

// A predefined attribute object of STANDARD.
SymObject* predefined_attribute(int32_t name) {
    // Scans STANDARD's declarative region in order and returns the first attribute object with
    // that name; with no match, or no region, the placeholder attribute is returned.
    RegionList* region = pl<PackagePayload>(std_standard)->region;
    for (RegionEntry* e = region ? region->first : nullptr; e; e = e->next)
        if (e->object && e->object->name == name && e->object->kind == KIND_ATTRIBUTE) return e->object;
    return placeholder_attribute;
}

// A leaf of a new attribute name X'A(P).
ExprNode* attribute_leaf(SymObject* prefix, int32_t attribute, ExprNode* parameter) {
    // Builds an anonymous attribute-name object whose attribute is looked up in STANDARD, then
    // wraps it in a leaf.
    SymObject* n = new_anonymous_object(KIND_ATTRIBUTE_NAME);
    auto* a = pl<AttributeNamePayload>(n);
    a->prefix = prefix;
    a->attribute = predefined_attribute(attribute);
    a->parameter = parameter;
    return new_leaf(n);
}

// The right operand may be null, as for the unary OP_NOT built below.
ExprNode* operator_node(int32_t op, ExprNode* left, ExprNode* right) {
    ExprNode* n = new_expr_node();
    n->op = op;
    n->left = left;
    n->right = right;
    return n;
}

} // namespace

// Attribute objects that are not predefined carry their own type; a null attribute yields the
// error type; predefined ones are typed by name below.
SymObject* attrib_type(SymObject* a) {
    auto* p = pl<AttributeNamePayload>(a);
    SymObject* attr = p->attribute;
    if (!attr) return error_type;
    if (!(attr->flags & FLAG_PREDEFINED_ATTR)) return pl<AttributePayload>(attr)->type;
    SymObject* x = p->prefix;
    switch (attr->name) {
        case N_BASE: return error_type;
        case N_LEFT:
        case N_RIGHT:
        case N_HIGH:
        case N_LOW:
        case ID_RANGE_ATTRIBUTE:
        case N_REVERSE_RANGE: {
            // For bounds and range attributes a subtype prefix is followed to a ranged subtype and
            // the range's type is preferred; other non-type prefixes contribute their type.
            SymObject* t = x;
            if (t && t->kind == KIND_SUBTYPE) {
                t = follow_rangeless(t);
                if (RangeRec* r = own_range(t); r && r->type) t = r->type;
            } else if (!is_type_object(t)) {
                t = type_of(t);
            }
            t = designated_if_access(t);
            SymObject* s = strip_subtypes(t);
            // Without an array, an index list or a static dimension, the prefix type itself is the
            // result.
            if (!is_array_kind(s) || !pl<ArrayPayload>(s)->index_subtypes || !dimension_is_static(p->parameter)) return t;
            int32_t n = dimension_of(p->parameter);
            ListEntry* i = pl<ArrayPayload>(s)->index_subtypes;
            // The walk stops at the last index, so a dimension past the end selects the last index
            // subtype. Example: with two indexes, dimension 5 gives the second.
            for (int32_t k = 1; k < n && i->next; ++k) i = i->next;
            SymObject* index = i->object;
            RangeRec* r = range_of(index);
            // The index range's type is preferred over the index subtype object.
            return r && r->type ? r->type : index;
        }
        case N_POS:
        case N_LENGTH: return std_integer;
        case N_VAL:
        case N_SUCC:
        case N_PRED:
        case N_LEFTOF:
        case N_RIGHTOF:
        case N_VALUE:
        case ID_ATTR_QUALIFY:
        case N_DELAYED:
        case N_LAST_VALUE:
        // These attributes yield values of the prefix's type.
        case N_DRIVING_VALUE: return as_type(x);
        case N_STABLE:
        case N_QUIET:
        case N_EVENT:
        case N_ACTIVE:
        case N_BEHAVIOR:
        case N_STRUCTURE:
        case N_ASCENDING:
        case N_DRIVING:
        case ID_ATTR_DIRECTION:
        // These attributes yield BOOLEAN.
        case 491: return std_boolean;
        case N_TRANSACTION: return std_bit;
        case N_LAST_EVENT:
        case N_LAST_ACTIVE: return std_time;
        case N_IMAGE:
        case N_SIMPLE_NAME:
        case N_INSTANCE_NAME:
        case N_PATH_NAME: return std_string;
        // Any other predefined attribute name is fatal.
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_ATTRIB_TYPE);
    }
}

// Returns a non-array type after following rangeless subtypes; a dimension past the index count
// reports an error and returns the array type itself.
SymObject* array_index_type(SymObject* t, ExprNode* dimension) {
    t = follow_rangeless(t);
    if (!is_array_kind(t)) return t;
    int32_t n = dimension_of(dimension);
    ListEntry* i = pl<ArrayPayload>(t)->index_subtypes;
    for (int32_t k = 1; k < n && i; ++k) i = i->next;
    if (!i || !i->object) {
        report_error_msg(Msg::C0030_INVALID_DIMENSION_IN_ATTRIBUTE);
        return t;
    }
    return i->object;
}

// Universal types and predefined INTEGER and REAL report a constraint and give 0; enums give their
// literal count; array subtypes give 0.
int32_t get_length(SymObject* x, ExprNode* dimension) {
    SymObject* t = query_subject(x, dimension);
    if (!t) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_LENGTH);
    if (t->kind == KIND_UNIVERSAL_TYPE) {
        report_constraint(Msg::C0031_THE_LENGTH_OF_TYPES_INTEGER_AND);
        return 0;
    }
    if (t->kind == KIND_ENUM_TYPE) return literal_count(t);
    if (t->kind == KIND_ARRAY_SUBTYPE) return 0;
    RangeRec* r = range_of(t);
    if (!r) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_LENGTH);
    if (is_predefined_integer_or_real(t)) {
        report_constraint(Msg::C0031_THE_LENGTH_OF_TYPES_INTEGER_AND);
        return 0;
    }
    int d = range_direction(r);
    if (r->range_kind == RANGE_INTEGER) {
        // Computed in 64 bits to avoid overflow. Example: 1 to 10 gives 10 and 10 downto 1 gives
        // 10; a null range like 5 to 1 ascending gives -3, returned as 0; results above INT32_MAX
        // are clamped.
        int64_t n = d == 1 ? int64_t{r->right_int} - r->left_int + 1 : int64_t{r->left_int} - r->right_int + 1;
        if (n < 0) return 0;
        return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    }
    // Real lengths also add 1, and negative results become 0.
    double n = (d == 1 ? r->right_real - r->left_real : r->left_real - r->right_real) + 1.0;
    return n < 0 ? 0 : to_int(n);
}

// Universal and enum types are ascending (1); array subtypes give 0.
int get_direction(SymObject* x, ExprNode* dimension) {
    SymObject* t = query_subject(x, dimension);
    if (!t) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_DIRECTION_2);
    if (t->kind == KIND_UNIVERSAL_TYPE || t->kind == KIND_ENUM_TYPE) return 1;
    if (t->kind == KIND_ARRAY_SUBTYPE) return 0;
    RangeRec* r = range_of(t);
    if (!r) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_DIRECTION_2);
    return range_direction(r);
}

namespace {

// Lower (upper = false) or upper bound.
double bound(SymObject* x, ExprNode* dimension, bool upper) {
    // Universal integer spans the 32-bit limits and universal real spans plus or minus 3.4e38;
    // enum bounds are positions 0 to count-1; array subtypes give 0.
    SymObject* t = query_subject(x, dimension);
    Msg other = upper ? Msg::C0034_INTERNAL_ERROR_GET_UPPER : Msg::C0034_INTERNAL_ERROR_GET_LOWER;
    if (!t) fatal_error(other);
    if (t->kind == KIND_UNIVERSAL_TYPE) {
        if (t->name == ID_UNIVERSAL_INTEGER) return upper ? 2147483647.0 : -2147483648.0;
        if (t->name == ID_UNIVERSAL_REAL) return upper ? 3.4e38 : -3.4e38;
        fatal_error(upper ? Msg::C0034_INTERNAL_ERROR_GET_UPPER_2 : Msg::C0034_INTERNAL_ERROR_GET_LOWER_2);
    }
    if (t->kind == KIND_ENUM_TYPE) return upper ? literal_count(t) - 1 : 0;
    if (t->kind == KIND_ARRAY_SUBTYPE) return 0;
    RangeRec* r = range_of(t);
    if (!r) fatal_error(other);
    // The left bound is the lower one when ascending. Example: for 10 downto 1, the upper bound
    // takes the left value 10 and the lower bound the right value 1.
    bool left = (range_direction(r) == 1) != upper;
    return left ? range_left(r) : range_right(r);
}

} // namespace

double get_lower(SymObject* x, ExprNode* dimension) { return bound(x, dimension, false); }
double get_upper(SymObject* x, ExprNode* dimension) { return bound(x, dimension, true); }

// Enums count as integer ranges; otherwise the range's own kind is returned, which may be
// RANGE_EXPR.
int32_t get_range_kind(SymObject* x, ExprNode* dimension) {
    SymObject* t = query_subject(x, dimension);
    if (!t) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_RANGE_KIND_1);
    if (t->kind == KIND_UNIVERSAL_TYPE) {
        if (t->name == ID_UNIVERSAL_INTEGER) return RANGE_INTEGER;
        if (t->name == ID_UNIVERSAL_REAL) return RANGE_REAL;
        fatal_error(Msg::C0034_INTERNAL_ERROR_GET_RANGE_KIND_2);
    }
    if (t->kind == KIND_ENUM_TYPE) return RANGE_INTEGER;
    RangeRec* r = range_of(t);
    if (!r) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_RANGE_KIND_1);
    return r->range_kind;
}

// Multiplies the lengths of every index at each array level, descending through element types for
// up to 64 levels; a non-array gives 1. Clamping after each product keeps n within 64 bits.
// Example: a 2 by 3 array of 4-element arrays gives 24.
int32_t array_type_element_count(SymObject* type) {
    SymObject* t = strip_subtypes(type);
    int64_t n = 1;
    for (int depth = 0; t && t->kind == KIND_ARRAY_SUBTYPE && depth < 64; ++depth) {
        auto* a = pl<ArrayPayload>(t);
        for (ListEntry* i = a->index_subtypes; i; i = i->next) {
            n *= get_length(i->object, nullptr);
            if (n > INT32_MAX) n = INT32_MAX;
        }
        t = strip_subtypes(a->element_type);
    }
    return static_cast<int32_t>(n);
}

// Rewrites r in place as the range X'RANGE or X'REVERSE_RANGE denotes, keeping r's id; the case
// depends on whether the prefix is an unconstrained array type or on what range its index subtype
// carries.
RangeRec* range_attribute_range(RangeRec* r, ExprNode* e) {
    SymObject* name = e->leaf;
    auto* a = pl<AttributeNamePayload>(name);
    SymObject* x = a->prefix;
    ExprNode* p = a->parameter;
    const bool reverse = a->attribute && a->attribute->name == N_REVERSE_RANGE;
    const bool is_range = a->attribute && a->attribute->name == ID_RANGE_ATTRIBUTE;
    SymObject* t = designated_if_access(type_of(x));
    SymObject* index = array_index_type(t, p);
    const int32_t id = r->id;
    if (strip_subtypes(t) && strip_subtypes(t)->kind == KIND_ARRAY_TYPE) {
        // A type prefix here still gets its range built after the error is reported.
        if (is_type_object(x)) report_error_msg(Msg::C0001_RANGE_AND_REVERSE_RANGE_ATTRIBUTES_CAN);
        *r = RangeRec{};
        r->range_kind = RANGE_EXPR;
        r->type = index;
        // Bounds stay unevaluated attribute names of the prefix, swapped for REVERSE_RANGE.
        r->left_expr = attribute_leaf(x, reverse ? N_RIGHT : N_LEFT, p);
        r->right_expr = attribute_leaf(x, reverse ? N_LEFT : N_RIGHT, p);
        r->direction = attribute_leaf(x, ID_ATTR_DIRECTION, p);
        // A reversed direction is the negation of the prefix's own.
        if (reverse) r->direction = operator_node(OP_NOT, r->direction, nullptr);
        r->id = id;
        return r;
    }
    RangeRec* own = own_range(index);
    if (own && own->range_kind == RANGE_EXPR) {
        // Copying before clearing keeps the fields readable even when r is the index's own range
        // record.
        RangeRec src = *own;
        *r = RangeRec{};
        r->range_kind = RANGE_EXPR;
        r->type = index;
        r->left_expr = reverse ? src.right_expr : src.left_expr;
        r->right_expr = reverse ? src.left_expr : src.right_expr;
        ExprNode* d = src.direction;
        if (d && d->op == OP_LEAF && d->leaf && d->leaf->kind == KIND_CONSTANT && d->leaf->payload) {
            // A constant direction is flipped by reverse. Example: ascending (1) with reverse
            // gives a descending leaf.
            bool ascending = (pl<ValueRec>(d->leaf)->int_value == 1) != reverse;
            r->direction = ascending ? ASCENDING_LEAF : DESCENDING_LEAF;
        } else if (is_type_object(x)) {
            // For a type prefix the direction becomes the test left < right on the already swapped
            // bounds.
            r->direction = operator_node(OP_LT, r->left_expr, r->right_expr);
        } else {
            r->direction = attribute_leaf(x, ID_ATTR_DIRECTION, p);
            if (reverse) r->direction = operator_node(OP_NOT, r->direction, nullptr);
        }
        r->id = id;
        return r;
    }
    if (own) {
        if (!reverse) {
            *r = *own;
            // The copied record drops own's list link.
            r->next = nullptr;
        } else {
            RangeRec src = *own;
            *r = RangeRec{};
            r->range_kind = src.range_kind;
            r->type = src.type;
            r->left_real = src.right_real;
            r->right_real = src.left_real;
            r->left_int = src.right_int;
            r->right_int = src.left_int;
            r->left_expr = src.right_expr;
            r->right_expr = src.left_expr;
            // The reversed direction comes from the index subtype's own direction, inverted.
            r->direction = get_direction(index, nullptr) == 1 ? DESCENDING_LEAF : ASCENDING_LEAF;
        }
        r->id = id;
        return r;
    }
    // Reached for subtypes without their own range, such as enums and universal types.
    int d = get_direction(index, p);
    if (reverse) d = d ? 0 : 1;
    else if (!is_range) report_error_msg(Msg::C0002_EXPECTING_A_RANGE);
    int32_t kind = get_range_kind(index, p);
    double lo = get_lower(index, p);
    double hi = get_upper(index, p);
    *r = RangeRec{};
    r->id = id;
    r->range_kind = kind;
    r->direction = d ? ASCENDING_LEAF : DESCENDING_LEAF;
    // Example: an enum of 3 literals under 'REVERSE_RANGE flips ascending to 0, giving left 2,
    // right 0, descending.
    double left = d ? lo : hi;
    double right = d ? hi : lo;
    if (kind == RANGE_REAL) {
        r->left_real = left;
        r->right_real = right;
        // The range is typed as predefined REAL or INTEGER, not as the index subtype.
        r->type = std_real;
    } else {
        r->left_int = to_int(left);
        r->right_int = to_int(right);
        r->type = std_integer;
    }
    return r;
}

// Folds an attribute name to a static value, or returns null when it cannot; BEHAVIOR and
// STRUCTURE read the architecture or block flags and default to 1.
ValueRec* attribute_value_of(SymObject* name) {
    auto* a = pl<AttributeNamePayload>(name);
    SymObject* x = a->prefix;
    ExprNode* p = a->parameter;
    int32_t id = a->attribute ? a->attribute->name : 0;
    if (id == N_BEHAVIOR || id == N_STRUCTURE) {
        int32_t flag = 1;
        if (x && x->kind == KIND_ARCHITECTURE) {
            auto* ap = pl<ArchitecturePayload>(x);
            flag = id == N_BEHAVIOR ? ap->no_instances : ap->structural;
        } else if (x && x->kind == KIND_BLOCK) {
            auto* bp = pl<BlockPayload>(x);
            flag = id == N_BEHAVIOR ? bp->no_instances : bp->structural;
        }
        ValueRec* v = new_value_rec();
        v->value_kind = VALUE_INTEGER;
        v->int_value = flag;
        v->type = std_boolean;
        return v;
    }
    // Only these six attributes are folded here.
    if (id != N_LEFT && id != N_RIGHT && id != N_LOW && id != N_HIGH && id != N_LENGTH && id != ID_ATTR_DIRECTION)
        return nullptr;
    SymObject* t = designated_if_access(as_type(x));
    SymObject* s = strip_subtypes(t);
    // Unconstrained array types have no static bounds.
    if (!s || s->kind == KIND_ARRAY_TYPE) return nullptr;
    int32_t kind = get_range_kind(t, p);
    // Expression ranges are not static, so nothing is folded.
    if (kind == RANGE_EXPR) return nullptr;
    ValueRec* v = new_value_rec();
    v->value_kind = kind;
    if (id == ID_ATTR_DIRECTION) {
        v->value_kind = VALUE_INTEGER;
        // The raw direction value is returned, typed INTEGER.
        v->int_value = get_direction(t, p);
        v->type = std_integer;
        return v;
    }
    double value;
    if (id == N_LENGTH) {
        value = get_length(t, p);
        v->type = std_integer;
    } else {
        bool ascending = get_direction(t, p) == 1;
        // 'LEFT of an ascending range and 'RIGHT of a descending one are the lower bound. Example:
        // 'LEFT of 10 downto 1 takes the upper bound, 10.
        bool lower = id == N_LOW || (id == N_LEFT && ascending) || (id == N_RIGHT && !ascending);
        value = lower ? get_lower(t, p) : get_upper(t, p);
        // An array's bounds are values of its index subtype.
        v->type = is_array_kind(s) ? array_index_type(t, p) : t;
    }
    // Integer kinds truncate through to_int; real kinds keep the double.
    if (kind == RANGE_INTEGER) v->int_value = to_int(value);
    else v->real_value = value;
    return v;
}

// Attribute names get their types from attrib_type.
namespace {
// The constructor of this static object installs the hook during static initialization of this
// translation unit.
struct InstallAttributeType {
    InstallAttributeType() { attribute_name_type_hook = attrib_type; }
} install_attribute_type;
} // namespace
