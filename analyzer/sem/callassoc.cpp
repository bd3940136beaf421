// Checks on finished constructs: call associations against the formal
// modes, finished names (records, indexes, slices, .all) and the prefixes
// and parameters of predefined attributes.
#include "context.h"
#include "names.h"
#include "predef.h"
#include "sem.h"
#include "typerules.h"

namespace {

int mode_of(const SymObject* o) { return o ? static_cast<int>(o->flags & FLAG_MODE_MASK) : 0; }

// Follows the subtype chain only while each subtype has both a resolution function and a base
// type, so it stops at the first subtype lacking either, at any non-subtype, or after 10000 steps;
// a null input comes back null.
SymObject* strip_resolved(SymObject* t) {
    for (int i = 0; t && t->kind == KIND_SUBTYPE && i < 10000; ++i) {
        auto* p = pl<SubtypePayload>(t);
        if (!p->resolution_function || !p->base_type) break;
        t = p->base_type;
    }
    return t;
}

// When the type, with its subtypes stripped, is an access type, returns the designated type with
// its resolved subtypes peeled. Otherwise it returns the argument as given, not the stripped type.
SymObject* designated_if_access(SymObject* t) {
    SymObject* s = strip_subtypes(t);
    if (s && s->kind == KIND_ACCESS_TYPE) return strip_resolved(pl<AccessTypePayload>(s)->designated_type);
    return t;
}

// A null list has length 0.
int list_length(const ListEntry* l) {
    int n = 0;
    for (; l; l = l->next) ++n;
    return n;
}

// These are the kinds accepted as the type prefix of BASE; objects and every other kind give
// false.
bool is_type_or_subtype(int32_t k) {
    switch (k) {
        case KIND_UNIVERSAL_TYPE: case KIND_ENUM_TYPE: case KIND_SUBTYPE: case KIND_PHYSICAL_TYPE:
        case KIND_RECORD_TYPE: case KIND_ACCESS_TYPE: case KIND_FILE_TYPE: case KIND_ARRAY_SUBTYPE:
        case KIND_INCOMPLETE_TYPE: case KIND_ARRAY_TYPE: return true;
        default: return false;
    }
}

// Linear search by name id over the record's element list, skipping entries with no object. The
// argument must be a record type, since its payload is read as a record payload unchecked.
bool record_has_element(SymObject* record, int32_t name) {
    for (ListEntry* e = pl<RecordTypePayload>(record)->elements; e; e = e->next)
        if (e->object && e->object->name == name) return true;
    return false;
}

// Zero-based: n = 0 gives the first index subtype. When the array has fewer than n+1 index
// subtypes the result is null; with two index subtypes, n = 2 gives null.
SymObject* nth_index(SymObject* array, int n) {
    ListEntry* e = pl<ArrayPayload>(array)->index_subtypes;
    for (; e && n > 0; --n) e = e->next;
    return e ? e->object : nullptr;
}

bool is_signal(SymObject* o) { return o && o->kind == KIND_SIGNAL; }

// The call that an association's actual is, when it is one.
SymObject* actual_call(AssociationPayload* a) {
    // Two shapes count as a call: an expression association whose whole expression is a single
    // leaf holding a call, or an association whose actual object is itself a call.
    if (a->association_kind == ASSOC_EXPRESSION && a->actual_expression && a->actual_expression->op == OP_LEAF &&
        a->actual_expression->leaf && a->actual_expression->leaf->kind == KIND_CALL)
        return a->actual_expression->leaf;
    if (a->actual_object && a->actual_object->kind == KIND_CALL) return a->actual_object;
    return nullptr;
}

// Array checks of the array attributes: prefix type, parameter type,
// staticness and dimension.
void array_attribute_checks(AttributeNamePayload* p, SymObject* param_type, Msg not_array) {
    // An access prefix is dereferenced before subtypes are stripped, so a prefix of
    // access-to-array type passes as an array here.
    SymObject* t = strip_subtypes(designated_if_access(type_of(p->prefix)));
    if (!is_array_kind(t)) {
        report_error_msg(not_array);
        return;
    }
    // A given parameter must be integer-compatible and static. The bound against the dimension
    // count is checked only when it is locally static; for a 2-dimensional array, a parameter of 3
    // reports C0007.
    if (p->parameter) {
        if (!is_type_compatible(param_type, std_integer)) report_error_msg(Msg::C0005_ATTRIBUTE_PARAMETER_MUST_BE_AN_INTEGER);
        if (!is_static(p->parameter)) {
            report_error_msg(Msg::C0006_ATTRIBUTE_PARAMETER_MUST_BE_A_STATIC);
        } else if (is_locally_static(p->parameter) && static_value(p->parameter) > pl<ArrayPayload>(t)->dimensions) {
            report_error_msg(Msg::C0007_ATTRIBUTE_PARAMETER_EXCEEDS_ARRAY_DIMENSIONALITY);
        }
    } else {
        // An absent parameter is filled in with ASCENDING_LEAF, so after this call the attribute
        // node always carries a parameter.
        p->parameter = ASCENDING_LEAF;
    }
}

// Matches on the name id alone, not on the kind, and accepts either of two ids; a null type gives
// false.
bool integer_named(const SymObject* t) { return t && (t->name == 127 || t->name == N_INTEGER); }

// Prefix of POS, VAL and their kin: a discrete or physical type; the type
// the parameter must fit, or null when the prefix is refused.
SymObject* discrete_prefix(SymObject* prefix) {
    // Tested before the null check because integer_named already handles null.
    if (integer_named(prefix)) return prefix;
    if (!prefix) return nullptr;
    if (prefix->kind == KIND_ENUM_TYPE || prefix->kind == KIND_PHYSICAL_TYPE) return prefix;
    // Any other non-subtype kind is refused. A subtype is judged by its element base type, and
    // that base, not the subtype, is returned, so the parameter is later checked against the base
    // type.
    if (prefix->kind != KIND_SUBTYPE) return nullptr;
    SymObject* b = element_base_type(prefix);
    if (integer_named(b) || (b && (b->kind == KIND_ENUM_TYPE || b->kind == KIND_PHYSICAL_TYPE))) return b;
    return nullptr;
}

} // namespace

// Works in three steps: mark a conversion around the actual, mark a conversion around the formal
// and apply the mode rules for conversions, then check that the actual's mode fits the formal's.
// Conversion errors are only reported; the returned value is false only on a mode mismatch.
bool check_parameter_association(SymObject* formal, SymObject* association) {
    auto* a = pl<AssociationPayload>(association);
    int m = mode_of(formal);
    // For formals not of mode in, an actual that is a call with exactly one argument, that
    // argument being an object association to a signal, variable, indexed name or slice name, is
    // taken as a conversion of the actual. The flag stays on the association.
    if (m != MODE_IN) {
        SymObject* call = actual_call(a);
        if (call) {
            auto* cp = pl<CallPayload>(call);
            ListEntry* args = cp->arguments;
            if (args && !args->next && args->object && args->object->kind == KIND_ASSOCIATION) {
                auto* arg = pl<AssociationPayload>(args->object);
                SymObject* o = arg->actual_object;
                if (arg->association_kind == ASSOC_OBJECT && o &&
                    (o->kind == KIND_SIGNAL || o->kind == KIND_VARIABLE || o->kind == KIND_INDEXED_NAME ||
                     o->kind == KIND_SLICE_NAME))
                    association->flags |= FLAG_ACTUAL_CONVERSION;
            }
        }
    }
    // A formal designator carrying a function means the formal is written inside a conversion
    // function.
    SymObject* conversion = a->formal_designator ? a->formal_designator->function : nullptr;
    if (conversion) association->flags |= FLAG_FORMAL_CONVERSION;
    // f keeps only the two conversion flags, giving four cases: none, actual only, formal only, or
    // both.
    uint32_t f = association->flags & (FLAG_ACTUAL_CONVERSION | FLAG_FORMAL_CONVERSION);
    // A formal conversion alone is refused for mode in. Conversions on both sides are refused for
    // mode in and for mode out, each with its own message, so an inout formal may have both.
    if (f == FLAG_FORMAL_CONVERSION || f == (FLAG_ACTUAL_CONVERSION | FLAG_FORMAL_CONVERSION)) {
        if (f == FLAG_FORMAL_CONVERSION) {
            if (m == MODE_IN) report_error_msg(Msg::C0224_FORMALS_OF_MODE_IN_CANNOT_HAVE);
        } else if (m == MODE_IN) {
            report_error_msg(Msg::C0224_FORMALS_OF_MODE_IN_CANNOT_HAVE_2);
        } else if (m == MODE_OUT) {
            report_error_msg(Msg::C0225_FORMALS_OF_MODE_OUT_CANNOT_HAVE);
        }
        // Whenever a formal conversion is present, a subprogram used as the conversion must take a
        // single parameter.
        if (conversion && conversion->kind == KIND_SUBPROGRAM &&
            list_length(pl<SubprogramPayload>(conversion)->parameters) > 1)
            report_error_msg(msg_format(Msg::C0226_CONVERSION_FUNCTION_HAS_MORE_THAN_ONE, name_of(conversion->name)).c_str());
    } else if (f == FLAG_ACTUAL_CONVERSION && m != MODE_IN) {
        // A conversion on the actual alone is refused for any formal mode other than in.
        report_error_msg(Msg::C0153_FORMAL_PARAMETERS_OF_MODE_INOUT_OR);
    }

    bool fits = true;
    // For object actuals, one level of indexed, slice or selected name is peeled to reach the
    // prefix. Only interface signals and variables constrain the fit: an actual of mode in fits
    // only an in formal, and an actual of mode out fits only an out formal.
    switch (a->association_kind) {
        case ASSOC_OBJECT: {
            SymObject* act = a->actual_object;
            if (act && act->kind == KIND_INDEXED_NAME) act = pl<IndexedNamePayload>(act)->prefix;
            else if (act && act->kind == KIND_SLICE_NAME) act = pl<SliceNamePayload>(act)->prefix;
            else if (act && act->kind == KIND_SELECTED_NAME) act = pl<SelectedNamePayload>(act)->prefix;
            if (act && (act->kind == KIND_SIGNAL || act->kind == KIND_VARIABLE) && (act->flags & FLAG_INTERFACE)) {
                // The actual's mode is read from the flag bits masked by 7 and compared with the
                // formal's mode constants.
                int am = static_cast<int>(act->flags & 7);
                if (am == MODE_IN) fits = m == MODE_IN;
                else if (am == MODE_OUT) fits = m == MODE_OUT;
            }
            break;
        }
        // An expression actual fits an in formal, or any formal once it was marked as an actual
        // conversion above.
        case ASSOC_EXPRESSION: fits = m == MODE_IN || (association->flags & FLAG_ACTUAL_CONVERSION); break;
        default: break;
    }
    if (!fits)
        report_error_msg(msg_format(Msg::C0122_MODE_MISMATCH_BETWEEN_ACTUAL_AND_FORMAL, name_of(formal->name)).c_str());
    return fits;
}

// For each formal, every named association whose designator matches the formal's name is checked.
// When no association names it, the association at the formal's position is checked, but only if
// it is positional. The first failure stops the whole check with false.
bool check_call_associations(ListEntry* formals, ListEntry* associations) {
    int position = 0;
    for (ListEntry* fe = formals; fe; fe = fe->next, ++position) {
        SymObject* formal = fe->object;
        if (!formal) continue;
        bool named = false;
        for (ListEntry* n = associations; n; n = n->next) {
            if (!n->object || n->object->kind != KIND_ASSOCIATION) continue;
            auto* a = pl<AssociationPayload>(n->object);
            if (!a->formal_designator || a->formal_designator->name != formal->name) continue;
            named = true;
            if (!check_parameter_association(formal, n->object)) return false;
        }
        if (named) continue;
        ListEntry* nth = associations;
        // The position counts every entry of the association list, named ones included. For
        // formals (a, b, c) and associations (x, c => y), b finds the named entry at position 1
        // and is not checked at all, while a is checked with x and c with y.
        for (int i = 0; nth && i < position; ++i) nth = nth->next;
        if (nth && nth->object && nth->object->kind == KIND_ASSOCIATION &&
            !pl<AssociationPayload>(nth->object)->formal_designator &&
            !check_parameter_association(formal, nth->object))
            return false;
    }
    return true;
}

// A null index subtype, or a subtype with no range or with an expression range, accepts every
// value. Otherwise the value must lie between what get_lower and get_upper return, both ends
// included: for bounds 0 and 7, the value 7 passes and 8 fails.
bool value_in_range(SymObject* index_subtype, double value) {
    if (!index_subtype) return true;
    if (index_subtype->kind == KIND_SUBTYPE) {
        RangeRec* r = pl<SubtypePayload>(index_subtype)->range;
        if (!r || r->range_kind == RANGE_EXPR) return true;
    }
    return value >= get_lower(index_subtype, nullptr) && value <= get_upper(index_subtype, nullptr);
}

// Checks only when the prefix type, with its subtypes stripped, is an array subtype and the slice
// has an integer range; both ends are then tested against the first index subtype. Nothing is
// reported here; every other case returns true.
bool check_slice_bounds(SymObject* slice) {
    auto* s = pl<SliceNamePayload>(slice);
    SymObject* t = strip_subtypes(type_of(s->prefix));
    if (!t || t->kind != KIND_ARRAY_SUBTYPE || !s->range || s->range->range_kind != RANGE_INTEGER) return true;
    SymObject* ix = nth_index(t, 0);
    return value_in_range(ix, s->range->left_int) && value_in_range(ix, s->range->right_int);
}

// Prefixes are checked first by recursion, so errors inside a name come before errors on the name
// itself. Nothing is checked while statically_false_generate is set.
void check_name(SymObject* name) {
    if (!name || statically_false_generate) return;
    switch (name->kind) {
        case KIND_SELECTED_NAME: {
            auto* p = pl<SelectedNamePayload>(name);
            check_name(p->prefix);
            // Without FLAG_NAMED_SUFFIX the suffix is handled as .all, whose prefix type must be
            // an access type.
            bool named = (name->flags & FLAG_NAMED_SUFFIX) != 0;
            SymObject* t = strip_resolved(type_of(p->prefix));
            // Only a named suffix dereferences an access prefix, so p.x on an access-to-record
            // prefix is checked against the record. For .all the access type itself is what is
            // tested.
            if (named) t = designated_if_access(t);
            SymObject* st = strip_subtypes(t);
            if (named) {
                bool record = st && st->kind == KIND_RECORD_TYPE;
                SymObject* base = base_object_of_name(p->prefix);
                bool data = base && (base->kind == KIND_SIGNAL || base->kind == KIND_VARIABLE || base->kind == KIND_CONSTANT);
                // A missing element reports C0028. A signal, variable or constant prefix of a type
                // that is not a record reports C0177, and error_type keeps earlier errors from
                // being reported again. Other prefixes get no report here.
                if (record && !record_has_element(st, p->suffix))
                    report_error_msg(Msg::C0028_SELECTED_NAME_IS_NOT_AN_ELEMENT);
                else if (data && !record && st != error_type)
                    report_error_msg(Msg::C0177_PREFIX_OF_SELECTED_NAME_MUST_BE);
            } else if (!st || (st->kind != KIND_ACCESS_TYPE && st != error_type)) {
                report_error_msg(Msg::C0027_ALL_MAY_ONLY_APPEAR_IN_THE);
            }
            break;
        }
        case KIND_INDEXED_NAME: {
            auto* p = pl<IndexedNamePayload>(name);
            check_name(p->prefix);
            SymObject* t = strip_subtypes(designated_if_access(strip_resolved(type_of(p->prefix))));
            if (is_array_kind(t)) {
                int count = 0;
                for (IndexNode* n = p->indexes; n; n = n->next, ++count) {
                    // nth_index gives null past the last dimension, so surplus indexes skip the
                    // range check but are still counted.
                    SymObject* ix = nth_index(t, count);
                    if (ix && n->expr && is_locally_static(n->expr) && !value_in_range(ix, static_value(n->expr)))
                        report_error_msg(Msg::C0176_INDEX_OR_SLICE_OUT_OF_RANGE);
                }
                // Indexing a 2-dimensional array with one index gives a count of 1 against 2
                // dimensions, which reports C0178.
                if (count != pl<ArrayPayload>(t)->dimensions)
                    report_error_msg(Msg::C0178_NUMBER_OF_INDEXES_DOES_NOT_MATCH);
            } else if (t && t != error_type) {
                // A prefix whose name is KIND_NONE gets the message variant that names nothing.
                if (!p->prefix || p->prefix->name == KIND_NONE)
                    report_error_msg(Msg::C0091_INDEXED_NAME_MUST_DENOTE_AN_ARRAY_2);
                else
                    report_error_msg(msg_format(Msg::C0091_INDEXED_NAME_MUST_DENOTE_AN_ARRAY, name_of(p->prefix->name)).c_str());
            }
            break;
        }
        case KIND_SLICE_NAME: {
            auto* p = pl<SliceNamePayload>(name);
            check_name(p->prefix);
            SymObject* t = strip_subtypes(designated_if_access(strip_resolved(type_of(p->prefix))));
            if (!is_array_kind(t)) {
                if (t != error_type) report_error_msg(Msg::C0090_SLICE_NAME_MUST_DENOTE_AN_ARRAY);
            } else if (p->range && p->range->range_kind == RANGE_INTEGER) {
                // Only the first index subtype is used, and only ranges of kind RANGE_INTEGER are
                // checked, at both ends.
                SymObject* ix = nth_index(t, 0);
                if (!value_in_range(ix, p->range->left_int) || !value_in_range(ix, p->range->right_int))
                    report_error_msg(Msg::C0176_INDEX_OR_SLICE_OUT_OF_RANGE);
            }
            break;
        }
        default: break;
    }
}

// Dispatches on the attribute's name id. BASE returns its prefix with subtypes stripped; every
// other case returns the attribute node itself after reporting any errors. An unknown id,
// including -1 for a missing attribute, is fatal.
SymObject* check_attribute(SymObject* attribute_name, SymObject* parameter_type) {
    auto* p = pl<AttributeNamePayload>(attribute_name);
    SymObject* prefix = p->prefix;
    SymObject* attr = p->attribute;
    int32_t id = attr ? attr->name : -1;
    switch (id) {
        case N_BASE:
            // A type or subtype prefix gives the prefix with its subtypes stripped; any other
            // prefix is reported and the attribute node is returned instead.
            if (prefix && is_type_or_subtype(prefix->kind)) return strip_subtypes(prefix);
            report_error_msg(Msg::C0004_THE_PREFIX_OF_THE_BASE_ATTRIBUTE);
            return attribute_name;
        case N_LEFT: case N_RIGHT: case N_HIGH: case N_LOW: case N_ASCENDING:
            // Scalar type prefixes pass with no further checks; every other prefix, arrays and
            // objects included, goes through the array checks, which also supply a missing
            // parameter.
            if (prefix && (prefix->kind == KIND_UNIVERSAL_TYPE || prefix->kind == KIND_ENUM_TYPE ||
                           prefix->kind == KIND_SUBTYPE || prefix->kind == KIND_PHYSICAL_TYPE))
                break;
            array_attribute_checks(p, parameter_type, Msg::C0008_THE_PREFIX_OF_LEFT_RIGHT_HIGH);
            break;
        case N_POS: case N_SUCC: case N_PRED: case N_LEFTOF: case N_RIGHTOF: {
            // The parameter is required and must fit the base type that discrete_prefix returns.
            // When the prefix is refused, the parameter type is not checked.
            SymObject* base = discrete_prefix(prefix);
            if (!base) report_error_msg(Msg::C0009_THE_PREFIX_POS_SUCC_PRED_LEFTOF);
            if (!p->parameter)
                report_error_msg(Msg::C0010_THE_POS_SUCC_PRED_LEFTOF_AND);
            else if (base && !is_type_compatible(parameter_type, base))
                report_error_msg(Msg::C0011_ATTRIBUTE_PARAMETER_S_TYPE_MUST_BE);
            break;
        }
        case N_VAL:
            // VAL's parameter must be integer-compatible whatever the prefix is.
            if (!discrete_prefix(prefix)) report_error_msg(Msg::C0012_THE_PREFIX_OF_VAL_MUST_BE);
            if (!p->parameter)
                report_error_msg(Msg::C0013_THE_VAL_ATTRIBUTE_MUST_HAVE_AN);
            else if (!is_type_compatible(parameter_type, std_integer))
                report_error_msg(Msg::C0011_ATTRIBUTE_PARAMETER_S_TYPE_MUST_BE);
            break;
        case ID_RANGE_ATTRIBUTE: case N_REVERSE_RANGE: case N_LENGTH:
            array_attribute_checks(p, parameter_type, Msg::C0014_THE_PREFIX_OF_RANGE_REVERSE_RANGE);
            break;
        case N_DELAYED: case N_STABLE: case N_QUIET: case N_TRANSACTION:
            // The prefix is judged by its base object, so an element or slice of a signal also
            // qualifies. An optional parameter must be static and compatible with TIME.
            if (!is_signal(base_object_of_name(prefix)))
                report_error_msg(Msg::C0015_THE_PREFIX_OF_TRANSACTION_DELAYED_STABLE);
            if (p->parameter) {
                if (!is_static(p->parameter)) report_error_msg(Msg::C0006_ATTRIBUTE_PARAMETER_MUST_BE_A_STATIC);
                if (!is_type_compatible(parameter_type, std_time))
                    report_error_msg(Msg::C0016_ATTRIBUTE_PARAMETER_MUST_BE_AN_EXPRESSION);
            }
            break;
        case N_EVENT: case N_ACTIVE:
            if (!is_signal(base_object_of_name(prefix))) report_error_msg(Msg::C0017_THE_PREFIX_OF_EVENT_AND_ACTIVE);
            break;
        case N_LAST_EVENT: case N_LAST_ACTIVE: case N_LAST_VALUE:
            if (!is_signal(base_object_of_name(prefix))) report_error_msg(Msg::C0018_THE_PREFIX_OF_LAST_EVENT_LAST);
            break;
        case N_BEHAVIOR: case N_STRUCTURE:
            if (!prefix || (prefix->kind != KIND_ARCHITECTURE && prefix->kind != KIND_BLOCK))
                report_error_msg(Msg::C0019_THE_PREFIX_OF_BEHAVIOR_AND_STRUCTURE);
            break;
        case N_IMAGE: case N_VALUE: {
            // A null prefix gives kind -1, which is reported like any other unaccepted kind.
            SymObject* t = strip_subtypes(prefix);
            int32_t k = t ? t->kind : -1;
            if (k != KIND_UNIVERSAL_TYPE && k != KIND_ENUM_TYPE && k != KIND_PHYSICAL_TYPE && k != KIND_ACCESS_TYPE &&
                k != KIND_FILE_TYPE && k != KIND_INCOMPLETE_TYPE)
                report_error_msg(Msg::C0165_THE_PREFIX_OF_THE_IMAGE_AND);
            break;
        }
        case N_DRIVING: case N_DRIVING_VALUE: {
            SymObject* base = base_object_of_name(prefix);
            if (!is_signal(base))
                report_error_msg(Msg::C0015_THE_PREFIX_OF_DRIVING_AND_DRIVING);
            else if (inside_subprogram && !(base->flags & FLAG_INTERFACE))
                report_error_msg(Msg::C0169_PREFIX_OF_DRIVING_OR_DRIVING_VALUE);
            break;
        }
        // These attributes accept any prefix.
        case N_SIMPLE_NAME: case N_INSTANCE_NAME: case N_PATH_NAME: case ID_ATTR_QUALIFY: break;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_CHECK_ATTRIBUTE);
    }
    return attribute_name;
}

// An aggregate counts as a formal reference when each of its plain elements (a single leaf, not
// negated) does. Other elements are skipped, so an empty aggregate gives true. Any other name
// counts when its base object carries FLAG_INTERFACE.
bool is_formal_reference(SymObject* x) {
    if (!x) return false;
    if (x->kind == KIND_AGGREGATE) {
        for (AggregateElement* e = pl<AggregatePayload>(x)->aggregate_elements; e; e = e->next) {
            ExprNode* ex = e->expr;
            if (ex && ex->op == OP_LEAF && !ex->negate && !is_formal_reference(ex->leaf)) return false;
        }
        return true;
    }
    SymObject* base = base_object_of_name(x);
    return base && (base->flags & FLAG_INTERFACE);
}
