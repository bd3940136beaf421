// Aggregates: the shape of choice lists, the aggregate's type among the
// expected types, anonymous subtypes for aggregates that fix their own
// bounds, assignment targets and the static values of array aggregates.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "diag.h"
#include "exprval.h"
#include "lookup.h"
#include "pools.h"
#include "predef.h"
#include "sem.h"
#include "typerules.h"

namespace {

constexpr int kMaxDepth = 64;

int32_t to_int(double d) { return double_to_int32(d).value; }

SymObject* shape(SymObject* t) { return strip_subtypes(t); }

bool is_constrained_array(SymObject* t) {
    t = shape(t);
    return t && t->kind == KIND_ARRAY_SUBTYPE;
}

bool is_unconstrained_array(SymObject* t) {
    t = shape(t);
    return t && t->kind == KIND_ARRAY_TYPE;
}


int32_t own_dimensions(SymObject* t) {
    t = shape(t);
    if (!is_array_kind(t)) return 0;
    int32_t n = 0;
    for (ListEntry* i = pl<ArrayPayload>(t)->index_subtypes; i; i = i->next) ++n;
    return n ? n : pl<ArrayPayload>(t)->dimensions;
}

// Dimensions of t counted through its element types.
int32_t total_dimensions(SymObject* t) {
    int32_t n = 0;
    t = shape(t);
    for (int depth = 0; is_array_kind(t) && depth < kMaxDepth; ++depth) {
        n += own_dimensions(t);
        t = shape(pl<ArrayPayload>(t)->element_type);
    }
    return n;
}

// The index subtypes of t through its element types, in order.
std::vector<SymObject*> all_indexes(SymObject* t) {
    std::vector<SymObject*> v;
    t = shape(t);
    for (int depth = 0; is_array_kind(t) && depth < kMaxDepth; ++depth) {
        for (ListEntry* i = pl<ArrayPayload>(t)->index_subtypes; i; i = i->next) v.push_back(i->object);
        t = shape(pl<ArrayPayload>(t)->element_type);
    }
    return v;
}

SymObject* first_index(SymObject* t) {
    t = shape(t);
    if (!is_array_kind(t) || !pl<ArrayPayload>(t)->index_subtypes) return nullptr;
    return pl<ArrayPayload>(t)->index_subtypes->object;
}

ListEntry* list_entry(SymObject* o) {
    auto* e = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    e->object = o;
    return e;
}

// A subtype of `base` with the range r.
SymObject* ranged_subtype(SymObject* base, RangeRec* r) {
    SymObject* s = new_anonymous_object(KIND_SUBTYPE);
    pl<SubtypePayload>(s)->base_type = base;
    pl<SubtypePayload>(s)->range = r;
    return s;
}

RangeRec* static_int_range(int32_t left, int32_t right, ExprNode* direction) {
    RangeRec* r = new_range_rec();
    r->range_kind = RANGE_INTEGER;
    r->left_int = left;
    r->right_int = right;
    r->left_real = left;
    r->right_real = right;
    r->direction = direction;
    r->type = std_integer;
    return r;
}

// A one-dimensional array subtype of `element` indexed by `index`.
SymObject* one_dimensional(SymObject* element, SymObject* index) {
    SymObject* a = new_anonymous_object(KIND_ARRAY_SUBTYPE);
    auto* p = pl<ArrayPayload>(a);
    p->dimensions = 1;
    p->element_type = element;
    p->index_subtypes = list_entry(index);
    return a;
}

int direction_value(const ExprNode* d) {
    if (d && d->op == OP_LEAF && d->leaf && d->leaf->kind == KIND_CONSTANT && d->leaf->payload)
        return pl<ValueRec>(d->leaf)->int_value;
    return 1;
}

bool static_leaf(ExprNode* e) {
    return e && is_locally_static(e) && e->op == OP_LEAF && e->leaf &&
           (e->leaf->kind == KIND_CONSTANT || e->leaf->kind == KIND_ENUM_LITERAL || e->leaf->kind == KIND_GENERIC_VALUE);
}

bool has_others(AggregateElement* elements) {
    for (AggregateElement* el = elements; el; el = el->next)
        for (ChoiceRec* c = el->choices; c; c = c->next)
            if (c->kind == CHOICE_OTHERS) return true;
    return false;
}

// What array matching learns from a choice list.
struct ChoiceSummary {
    int32_t count = 0;
    int32_t smallest = INT32_MAX;
    int32_t largest = INT32_MIN;
    bool bounds_known = true;
    bool no_others = true;
    bool fits = true;  // false when a name choice names no static value
    void see(int32_t v) {
        if (v < smallest) smallest = v;
        if (v > largest) largest = v;
    }
};

ChoiceSummary summarize(AggregateElement* elements, bool strict_names) {
    ChoiceSummary s;
    for (AggregateElement* el = elements; el; el = el->next) {
        if (!el->choices) {
            ++s.count;
            s.bounds_known = false;
            continue;
        }
        for (ChoiceRec* c = el->choices; c; c = c->next) {
            switch (c->kind) {
                case CHOICE_NAME: {
                    ++s.count;
                    SymObject* o = c->name;
                    int32_t k = o ? o->kind : 0;
                    if (k == KIND_CONSTANT && o->payload) s.see(pl<ValueRec>(o)->int_value);
                    else s.bounds_known = false;
                    if (strict_names && k != KIND_CONSTANT && k != KIND_GENERIC_VALUE && k != KIND_ENUM_LITERAL)
                        s.fits = false;
                    break;
                }
                case CHOICE_EXPR:
                    ++s.count;
                    if (static_leaf(c->expr)) s.see(to_int(static_value(c->expr)));
                    else s.bounds_known = false;
                    break;
                case CHOICE_RANGE:
                    if (c->range && c->range->range_kind == RANGE_INTEGER) {
                        int64_t w = int64_t{c->range->left_int} - c->range->right_int;
                        s.count = static_cast<int32_t>(s.count + (w < 0 ? -w : w) + 1);
                        s.see(c->range->left_int);
                        s.see(c->range->right_int);
                    } else {
                        s.bounds_known = false;
                        s.no_others = false;
                    }
                    break;
                default:
                    s.bounds_known = false;
                    s.no_others = false;
                    break;
            }
        }
    }
    return s;
}

bool bounds_equal(const ChoiceSummary& s, SymObject* index) {
    return s.smallest == to_int(get_lower(index, nullptr)) && s.largest == to_int(get_upper(index, nullptr));
}

// ---- Enumeration choices ----------------------------------------------------

int32_t reresolve_position(SymObject* enum_type, int32_t p) {
    for (ListEntry* e = pl<EnumTypePayload>(enum_type)->literals; e; e = e->next) {
        SymObject* lit = e->object;
        if (!lit || !lit->payload || pl<ValueRec>(lit)->int_value != p) continue;
        SymObject* found = lookup_identifier_kind(lit->name, KIND_ENUM_LITERAL);
        if (found && found->kind == KIND_ENUM_LITERAL && found->payload) return pl<ValueRec>(found)->int_value;
        return p;
    }
    return p;
}

bool is_enum(SymObject* t) {
    t = shape(t);
    return t && t->kind == KIND_ENUM_TYPE;
}

// ---- Static values ------------------------------------------------------------

void assign_const_aggregate(int32_t k, std::vector<double>& buffer, const ValueRec* v, int32_t per) {
    const int64_t slots = static_cast<int64_t>(buffer.size());
    switch (v->value_kind) {
        case VALUE_INTEGER:
            if (k >= 0 && k < slots) buffer[k] = v->int_value;
            break;
        case VALUE_TIME:
        case VALUE_REAL:
            if (k >= 0 && k < slots) buffer[k] = v->real_value;
            break;
        case VALUE_REAL_ARRAY:
        case VALUE_TIME_ARRAY:
        case VALUE_INTEGER_ARRAY:
            for (int32_t i = 0; i < v->int_value; ++i) {
                int64_t slot = int64_t{k} * per + i;
                if (k < 0 || slot >= slots) break;
                if (v->value_kind == VALUE_INTEGER_ARRAY) buffer[slot] = v->int_elements ? v->int_elements[i] : 0;
                else buffer[slot] = v->real_elements ? v->real_elements[i] : 0.0;
            }
            break;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_ASSIGN_CONST_AGGREGATE);
    }
}

// Context pushes: how many entries a push of x made, newest last.
std::vector<int> pushed_counts;

int push_context_of(SymObject* x, int depth) {
    int n = 0;
    if (x && x->kind == KIND_AGGREGATE && depth < kMaxDepth) {
        for (AggregateElement* el = pl<AggregatePayload>(x)->aggregate_elements; el; el = el->next)
            if (el->expr && el->expr->op == OP_LEAF) n += push_context_of(el->expr->leaf, depth + 1);
        push_type_context(pl<AggregatePayload>(x)->type);
        return n + 1;
    }
    push_type_context(type_of(x));
    return 1;
}

} // namespace

bool check_choice_list(AggregateElement* elements) {
    int others = 0;
    bool positional = false;
    for (AggregateElement* el = elements; el; el = el->next) {
        if (!el->choices) positional = true;
        for (ChoiceRec* c = el->choices; c; c = c->next)
            if (c->kind == CHOICE_OTHERS) ++others;
    }
    if (others > 1) return false;
    if (positional) {
        for (AggregateElement* el = elements; el; el = el->next)
            for (ChoiceRec* c = el->choices; c; c = c->next)
                if (c->kind == CHOICE_RANGE && (!c->range || c->range->range_kind != RANGE_INTEGER)) return false;
    }
    return true;
}

SymObject* aggregate_type(SymObject* hint, AggregateElement* elements) {
    SymObject* found = nullptr;
    for (TypeContextNode* n = type_context; n && !found; n = n->next) {
        SymObject* c = n->type;
        if (!c) continue;
        if (is_array_kind(shape(c))) {
            if (hint) found = redimension_array(hint, c, elements);
        } else {
            found = match_aggregate_type(c, hint, elements);
        }
    }
    for (TypeContextNode* n = type_context; n && !found; n = n->next)
        if (n->type) found = match_aggregate_type(n->type, hint, elements);
    if (!hint) return found;
    if (!found) return make_array_aggregate(hint, elements, hint);
    if (is_unconstrained_array(found)) {
        SymObject* u = shape(found);
        SymObject* m = make_array_aggregate(hint, elements, hint);
        if (m && m->kind == KIND_ARRAY_SUBTYPE) {
            auto* mp = pl<ArrayPayload>(m);
            auto* up = pl<ArrayPayload>(u);
            mp->dimensions = up->dimensions;
            if (mp->index_subtypes && up->index_subtypes) {
                ListEntry** tail = &mp->index_subtypes->next;
                for (ListEntry* i = up->index_subtypes->next; i; i = i->next) {
                    *tail = list_entry(i->object);
                    tail = &(*tail)->next;
                }
            }
            mp->base_array = u;
            m->flags |= FLAG_BASE_ARRAY;
            return m;
        }
    }
    return found;
}

SymObject* match_aggregate_type(SymObject* candidate, SymObject* hint, AggregateElement* elements) {
    SymObject* c = shape(candidate);
    if (!c) return nullptr;
    if (is_array_kind(c)) {
        if (hint && array_aggregate_matches(hint, candidate, elements)) return candidate;
        if (aggregate_nesting > 0) {
            --aggregate_nesting;
            SymObject* r = match_aggregate_type(pl<ArrayPayload>(c)->element_type, hint, elements);
            ++aggregate_nesting;
            return r;
        }
        return nullptr;
    }
    if (c->kind == KIND_RECORD_TYPE) {
        if (record_aggregate_matches(c, elements)) {
            bind_record_choices(c, elements);
            return candidate;
        }
        if (aggregate_nesting > 0) {
            --aggregate_nesting;
            SymObject* r = nullptr;
            for (ListEntry* e = pl<RecordTypePayload>(c)->elements; e && !r; e = e->next)
                r = match_aggregate_type(type_of(e->object), hint, elements);
            ++aggregate_nesting;
            return r;
        }
    }
    return nullptr;
}

bool record_aggregate_matches(SymObject* record_type, AggregateElement* elements) {
    SymObject* r = shape(record_type);
    if (!r || r->kind != KIND_RECORD_TYPE) return false;
    ListEntry* field = pl<RecordTypePayload>(r)->elements;
    AggregateElement* el = elements;
    for (; el && !el->choices; el = el->next, field = field->next) {
        if (!field || !is_type_compatible(el->type, type_of(field->object))) return false;
    }
    // Named choices and others.
    std::vector<ChoiceRec*> names;
    AggregateElement* others = nullptr;
    for (AggregateElement* e = el; e; e = e->next) {
        if (!e->choices) return false;
        for (ChoiceRec* c = e->choices; c; c = c->next) {
            if (c->kind == CHOICE_NAME && c->name) names.push_back(c);
            else if (c->kind == CHOICE_OTHERS) others = e;
            else return false;
        }
    }
    std::vector<bool> used(names.size(), false);
    for (; field; field = field->next) {
        SymObject* f = field->object;
        bool matched = false;
        size_t k = 0;
        for (AggregateElement* e = el; e && !matched; e = e->next) {
            for (ChoiceRec* c = e->choices; c; c = c->next) {
                if (c->kind != CHOICE_NAME || !c->name) continue;
                size_t idx = k++;
                if (c->name->name != f->name) continue;
                if (!is_type_compatible(e->type, type_of(f))) return false;
                used[idx] = true;
                matched = true;
            }
        }
        if (!matched) {
            if (!others || !is_type_compatible(others->type, type_of(f))) return false;
        }
    }
    for (bool u : used)
        if (!u) return false;
    return true;
}

void bind_record_choices(SymObject* record_type, AggregateElement* elements) {
    SymObject* r = shape(record_type);
    if (!r || r->kind != KIND_RECORD_TYPE) return;
    for (AggregateElement* el = elements; el; el = el->next) {
        for (ChoiceRec* c = el->choices; c; c = c->next) {
            if (c->kind != CHOICE_NAME || !c->name) continue;
            for (ListEntry* f = pl<RecordTypePayload>(r)->elements; f; f = f->next) {
                if (f->object && f->object->name == c->name->name) {
                    c->name = f->object;
                    break;
                }
            }
        }
    }
}

bool array_aggregate_matches(SymObject* hint, SymObject* array_type, AggregateElement* elements) {
    ChoiceSummary s = summarize(elements, false);
    SymObject* c = shape(array_type);
    SymObject* e = shape(hint);
    if (!is_array_kind(c)) return false;
    if (is_constrained_array(c) && is_constrained_array(e)) {
        if (total_dimensions(c) != total_dimensions(e) + 1) return false;
        std::vector<SymObject*> ci = all_indexes(c);
        std::vector<SymObject*> ei = all_indexes(e);
        if (s.no_others && s.count != get_length(ci[0], nullptr)) return false;
        if (s.bounds_known && !bounds_equal(s, ci[0])) return false;
        for (size_t k = 0; k < ei.size() && k + 1 < ci.size(); ++k)
            if (get_length(ei[k], nullptr) != get_length(ci[k + 1], nullptr)) return false;
        return true;
    }
    if (is_array_kind(e)) return total_dimensions(c) == total_dimensions(e) + 1;
    if (own_dimensions(c) != 1) return false;
    if (is_constrained_array(c)) {
        SymObject* index = first_index(c);
        if (s.no_others && s.count != get_length(index, nullptr)) return false;
        if (s.bounds_known && !bounds_equal(s, index)) return false;
    }
    return is_type_compatible(hint, pl<ArrayPayload>(c)->element_type);
}

SymObject* redimension_array(SymObject* hint, SymObject* array_type, AggregateElement* elements) {
    const int32_t d = aggregate_nesting < 0 ? 0 : aggregate_nesting;
    ChoiceSummary s = summarize(elements, true);
    if (!s.fits) return nullptr;
    SymObject* c = shape(array_type);
    SymObject* e = shape(hint);
    if (!is_array_kind(c)) return nullptr;
    const bool e_array = is_array_kind(e);
    if (total_dimensions(c) != d + 1 + (e_array ? total_dimensions(e) : 0)) return nullptr;
    const bool others = has_others(elements);
    std::vector<SymObject*> ci = all_indexes(c);
    if (is_constrained_array(c) && is_constrained_array(e)) {
        if (!others && (d >= static_cast<int32_t>(ci.size()) || s.count != get_length(ci[d], nullptr))) return nullptr;
        int64_t product = 1;
        for (size_t k = d + 1; k < ci.size(); ++k) product *= get_length(ci[k], nullptr);
        if (product != array_type_element_count(e)) return nullptr;
    } else if (!e_array && is_constrained_array(c)) {
        if (!others && (d >= static_cast<int32_t>(ci.size()) || s.count != get_length(ci[d], nullptr))) return nullptr;
    }
    // The level of c's element types that holds dimension d.
    SymObject* level = c;
    int32_t n = d;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        int32_t own = own_dimensions(level);
        if (n < own) break;
        n -= own;
        SymObject* next = shape(pl<ArrayPayload>(level)->element_type);
        if (!is_array_kind(next)) break;
        level = next;
    }
    const bool bounds_differ = s.bounds_known && first_index(level) && !bounds_equal(s, first_index(level));
    SymObject* result = nullptr;
    bool made = false;
    if ((!others && bounds_differ && !is_unconstrained(level)) || level->kind != KIND_ARRAY_SUBTYPE) {
        result = make_array_aggregate(hint, elements, level);
        if (result) {
            made = true;
            if (n == 0) {
                pl<ArrayPayload>(result)->base_array = level;
                result->flags |= FLAG_BASE_ARRAY;
            }
        } else {
            result = level;
        }
    } else if (n == 0) {
        result = level;
    } else {
        int32_t k = 0;
        ListEntry* idx = pl<ArrayPayload>(level)->index_subtypes;
        for (; idx && k < n; idx = idx->next) ++k;
        result = one_dimensional(hint, idx ? idx->object : nullptr);
        pl<ArrayPayload>(result)->dimensions = own_dimensions(level) - n;
        made = true;
    }
    const int32_t remaining = own_dimensions(level) - n;
    if (made && remaining > 1) {
        auto* rp = pl<ArrayPayload>(result);
        SymObject* et = shape(rp->element_type);
        if (!is_array_kind(et) || own_dimensions(et) != remaining - 1)
            fatal_error(Msg::C0034_INTERNAL_ERROR_REDIMENSION_ARRAY_1);
        rp->dimensions = remaining;
        ListEntry** tail = &rp->index_subtypes->next;
        *tail = nullptr;
        for (ListEntry* i = pl<ArrayPayload>(et)->index_subtypes; i; i = i->next) {
            *tail = list_entry(i->object);
            tail = &(*tail)->next;
        }
        rp->element_type = pl<ArrayPayload>(et)->element_type;
    }
    return result;
}

SymObject* make_array_aggregate(SymObject* element_type, AggregateElement* elements, SymObject* context_type) {
    int64_t p = 0;
    int32_t lo = 100000, hi = -100000;
    bool static_shape = true, all_named = true;
    ExprNode* direction = ASCENDING_LEAF;
    auto see = [&](int32_t v) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    };
    auto stop = [&] {
        static_shape = false;
        all_named = false;
    };
    for (AggregateElement* el = elements; el && static_shape; el = el->next) {
        if (!el->choices) {
            see(static_cast<int32_t>(p));
            ++p;
            all_named = false;
            continue;
        }
        for (ChoiceRec* c = el->choices; c && static_shape; c = c->next) {
            switch (c->kind) {
                case CHOICE_NAME:
                    if (c->name && c->name->kind == KIND_CONSTANT && c->name->payload) see(pl<ValueRec>(c->name)->int_value);
                    else all_named = false;
                    ++p;
                    break;
                case CHOICE_RANGE:
                    if (c->range && c->range->range_kind == RANGE_INTEGER) {
                        int64_t w = int64_t{c->range->left_int} - c->range->right_int;
                        p += (w < 0 ? -w : w) + 1;
                        see(c->range->left_int);
                        see(c->range->right_int);
                        direction = c->range->direction;
                    } else {
                        stop();
                    }
                    break;
                case CHOICE_EXPR:
                    if (static_leaf(c->expr)) see(to_int(static_value(c->expr)));
                    else stop();
                    ++p;
                    break;
                default: stop(); break;
            }
        }
    }
    if (static_shape && p < int64_t{hi} - lo + 1) static_shape = false;
    SymObject* result = nullptr;
    if (static_shape) {
        bool up = direction_value(direction) != 0;
        RangeRec* r = static_int_range(up ? lo : hi, up ? hi : lo, direction);
        result = one_dimensional(element_type, ranged_subtype(std_integer, r));
    } else if (elements && !elements->next && elements->choices && elements->choices->kind != CHOICE_OTHERS) {
        ChoiceRec* c = elements->choices;
        if (c->kind == CHOICE_NAME && c->name) {
            SymObject* o = c->name;
            RangeRec* r;
            if (o->kind == KIND_CONSTANT && o->payload) {
                int32_t v = pl<ValueRec>(o)->int_value;
                r = static_int_range(v, v, ASCENDING_LEAF);
                r->type = type_of(o);
            } else {
                r = new_range_rec();
                r->range_kind = RANGE_EXPR;
                r->left_expr = new_leaf(o);
                r->right_expr = new_leaf(o);
                r->direction = ASCENDING_LEAF;
                r->type = type_of(o);
            }
            result = one_dimensional(element_type, ranged_subtype(type_of(o), r));
        } else if (c->kind == CHOICE_RANGE && c->range) {
            result = one_dimensional(element_type, ranged_subtype(c->range->type, c->range));
        } else if (c->kind == CHOICE_EXPR && c->expr) {
            RangeRec* r = new_range_rec();
            r->range_kind = RANGE_EXPR;
            r->left_expr = c->expr;
            r->right_expr = c->expr;
            r->direction = ASCENDING_LEAF;
            r->type = std_integer;
            result = one_dimensional(element_type, ranged_subtype(std_integer, r));
        } else {
            fatal_error(Msg::C0034_INTERNAL_ERROR_MAKE_ARRAY_AGGREGATE);
        }
    }
    SymObject* ctx = shape(context_type);
    if (result && ctx && ctx->kind == KIND_ARRAY_TYPE && own_dimensions(ctx) == 1 && !all_named) {
        auto* rp = pl<ArrayPayload>(result);
        rp->element_type = pl<ArrayPayload>(ctx)->element_type;
        SymObject* ctx_index = first_index(ctx);
        SymObject* index = rp->index_subtypes->object;
        if (ctx_index) {
            SymObject* base = ctx_index->kind == KIND_SUBTYPE ? pl<SubtypePayload>(ctx_index)->base_type : ctx_index;
            pl<SubtypePayload>(index)->base_type = base ? base : ctx_index;
            RangeRec* r = pl<SubtypePayload>(index)->range;
            if (r && r->range_kind == RANGE_INTEGER) {
                int32_t low = to_int(get_lower(ctx_index, nullptr));
                int32_t shift = low - r->left_int;
                r->left_int += shift;
                r->right_int += shift;
                r->left_real = r->left_int;
                r->right_real = r->right_int;
            }
        }
    }
    return result;
}

void renumber_aggregate_choices(SymObject* aggregate) {
    auto* ap = pl<AggregatePayload>(aggregate);
    SymObject* t = shape(ap->type);
    if (!is_array_kind(t)) return;
    SymObject* index = first_index(t);
    SymObject* expected = index;
    if (index && index->kind == KIND_SUBTYPE && pl<SubtypePayload>(index)->range &&
        pl<SubtypePayload>(index)->range->type)
        expected = pl<SubtypePayload>(index)->range->type;
    push_type_context(expected);
    for (AggregateElement* el = ap->aggregate_elements; el; el = el->next) {
        for (ChoiceRec* c = el->choices; c; c = c->next) {
            if (c->kind == CHOICE_RANGE && c->range && is_enum(c->range->type)) {
                SymObject* et = shape(c->range->type);
                c->range->left_int = reresolve_position(et, c->range->left_int);
                c->range->right_int = reresolve_position(et, c->range->right_int);
            } else if (c->kind == CHOICE_NAME && c->name && c->name->kind == KIND_CONSTANT && c->name->payload) {
                auto* v = pl<ValueRec>(c->name);
                if (is_enum(v->type)) v->int_value = reresolve_position(shape(v->type), v->int_value);
            }
        }
    }
    pop_type_context();
}

bool check_aggregate_target(SymObject* type, AggregateElement* elements) {
    SymObject* t = shape(type);
    bool ok = true;
    for (AggregateElement* el = elements; el && ok; el = el->next) {
        if (!el->expr || el->expr->op != OP_LEAF) ok = false;
        if (!ok || !el->choices) continue;
        if (t && t->kind == KIND_RECORD_TYPE) {
            ok = false;
            continue;
        }
        ChoiceRec* c = el->choices;
        if (c->kind == CHOICE_NAME) {
            int32_t k = c->name ? c->name->kind : 0;
            ok = k == KIND_GENERIC_VALUE || k == KIND_CONSTANT || k == KIND_ENUM_LITERAL;
        } else if (c->kind == CHOICE_RANGE) {
            ok = c->range && c->range->range_kind == RANGE_INTEGER;
        }
    }
    if (!ok) report_error_msg(Msg::C0035_IMPROPER_AGGREGATE_FOR_A_TARGET);
    return ok;
}

SymObject* aggregate_target_type(int all_equal, AggregateElement* elements, int count) {
    SymObject* first = elements ? elements->type : nullptr;
    if (all_equal && is_constrained_array(first)) {
        SymObject* index = ranged_subtype(std_integer, static_int_range(0, count - 1, ASCENDING_LEAF));
        return one_dimensional(first, index);
    }
    SymObject* rec = new_anonymous_object(KIND_RECORD_TYPE);
    ListEntry** tail = &pl<RecordTypePayload>(rec)->elements;
    int32_t position = 0;
    for (AggregateElement* el = elements; el; el = el->next) {
        SymObject* f = new_anonymous_object(KIND_RECORD_ELEMENT);
        pl<RecordElementPayload>(f)->type = el->type;
        *tail = list_entry(f);
        (*tail)->position = position++;
        tail = &(*tail)->next;
    }
    return rec;
}

void push_aggregate_context(SymObject* target) { pushed_counts.push_back(push_context_of(target, 0)); }

void pop_aggregate_context() {
    if (pushed_counts.empty()) return;
    int n = pushed_counts.back();
    pushed_counts.pop_back();
    for (int i = 0; i < n; ++i) pop_type_context();
}

void pop_aggregate_context(SymObject* /*target*/) { pop_aggregate_context(); }

constexpr uint64_t kMaxStaticAggregateSlots = uint64_t{1} << 26;

ValueRec* static_array_aggregate(SymObject* aggregate) {
    auto* ap = pl<AggregatePayload>(aggregate);
    SymObject* type = ap->type;
    SymObject* index = first_index(type);
    ValueRec* result = new_value_rec();
    result->type = type;
    AggregateElement* others = nullptr;
    for (AggregateElement* el = ap->aggregate_elements; el; el = el->next)
        for (ChoiceRec* c = el->choices; c; c = c->next)
            if (c->kind == CHOICE_OTHERS) others = el;
    const bool only_others = others && ap->aggregate_elements == others && !others->next;
    RangeRec* ir = index && index->kind == KIND_SUBTYPE ? pl<SubtypePayload>(index)->range : nullptr;
    if (!only_others && ir && ir->range_kind == RANGE_EXPR)
        report_error_msg(Msg::C0034_INTERNAL_ERROR_STATIC_ARRAY_AGGREGATE_2);
    if (!index) {
        result->value_kind = VALUE_INTEGER_ARRAY;
        return result;
    }
    const int32_t lo = to_int(get_lower(index, nullptr));
    const int32_t hi = to_int(get_upper(index, nullptr));
    const bool asc = get_direction(index, nullptr) == 1;
    const int32_t n = get_length(index, nullptr);
    const int32_t per = n < 1 ? 0 : array_type_element_count(type) / n;
    // Bounds of an erroneous prefix (or a value too large to hold) must not
    // size the buffer: the value is left empty instead.
    const uint64_t slots = static_cast<uint64_t>(n > 0 ? n : 0) * static_cast<uint64_t>(per > 0 ? per : 0);
    if (slots > kMaxStaticAggregateSlots) {
        if (actx().error_count == 0) report_error_msg(Msg::C0034_INTERNAL_ERROR_STATIC_ARRAY_AGGREGATE_2);
        result->value_kind = VALUE_INTEGER_ARRAY;
        result->int_elements = static_cast<int32_t*>(node_alloc(sizeof(int32_t)));
        return result;
    }
    std::vector<double> buffer(static_cast<size_t>(slots));
    int32_t kind = VALUE_INTEGER;
    if (others) {
        ValueRec* o = static_constant(others->expr);
        kind = o->value_kind;
        switch (o->value_kind) {
            case VALUE_INTEGER:
            case VALUE_TIME:
            case VALUE_REAL:
                for (int32_t k = 0; k < n && k < static_cast<int32_t>(buffer.size()); ++k)
                    buffer[k] = o->value_kind == VALUE_INTEGER ? o->int_value : o->real_value;
                break;
            case VALUE_REAL_ARRAY:
            case VALUE_TIME_ARRAY:
            case VALUE_INTEGER_ARRAY:
                for (int32_t k = 0; k < n; ++k) assign_const_aggregate(k, buffer, o, per);
                break;
            default: fatal_error(Msg::C0034_INTERNAL_ERROR_CONST_ARRAY_AGGREGATE);
        }
    }
    auto slot = [&](int64_t k) -> int32_t {
        int64_t s = asc ? k - lo : hi - k;
        return s < 0 || s > INT32_MAX ? -1 : static_cast<int32_t>(s);
    };
    int64_t next = asc ? lo : hi;
    for (AggregateElement* el = ap->aggregate_elements; el; el = el->next) {
        if (el == others) continue;
        ValueRec* v = static_constant(el->expr);
        kind = v->value_kind;
        if (!el->choices) {
            assign_const_aggregate(slot(next), buffer, v, per);
            next += asc ? 1 : -1;
            continue;
        }
        for (ChoiceRec* c = el->choices; c; c = c->next) {
            switch (c->kind) {
                case CHOICE_RANGE: {
                    RangeRec* r = c->range;
                    if (!r) break;
                    bool up = direction_value(r->direction) != 0;
                    int64_t from = up ? r->left_int : r->right_int;
                    int64_t to = up ? r->right_int : r->left_int;
                    for (int64_t k = from; k <= to; ++k) assign_const_aggregate(slot(k), buffer, v, per);
                    break;
                }
                case CHOICE_NAME:
                    if (c->name && c->name->payload)
                        assign_const_aggregate(slot(pl<ValueRec>(c->name)->int_value), buffer, v, per);
                    break;
                case CHOICE_EXPR:
                    // A static leaf (a negated literal) stands for its value.
                    if (!static_leaf(c->expr)) fatal_error(Msg::C0034_INTERNAL_ERROR_STATIC_ARRAY_AGGREGATE);
                    assign_const_aggregate(slot(to_int(static_value(c->expr))), buffer, v, per);
                    break;
                default: break;
            }
        }
    }
    if (kind == VALUE_TIME) kind = VALUE_TIME_ARRAY;
    else if (kind == VALUE_REAL) kind = VALUE_REAL_ARRAY;
    else if (kind == VALUE_INTEGER) kind = VALUE_INTEGER_ARRAY;
    result->value_kind = kind;
    result->int_value = static_cast<int32_t>(buffer.size());
    size_t count = buffer.empty() ? 1 : buffer.size();
    if (kind == VALUE_INTEGER_ARRAY) {
        result->int_elements = static_cast<int32_t*>(node_alloc(sizeof(int32_t) * count));
        for (size_t i = 0; i < buffer.size(); ++i) result->int_elements[i] = to_int(buffer[i]);
    } else {
        result->real_elements = static_cast<double*>(node_alloc(sizeof(double) * count));
        for (size_t i = 0; i < buffer.size(); ++i) result->real_elements[i] = buffer[i];
    }
    return result;
}
