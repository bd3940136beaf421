// Object graph writer: every object the design units reach, each once,
// whatever a record refers to written before the record.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bfield.h"
#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "objfile.h"
#include "predef.h"

// Serializes the analyzer's symbol graph into object_stream as comma-separated integer records.
// Each object, payload, range, expression and list is written once, and usually only after the
// records it refers to; the exceptions are cycle back references and unit headers.
// write_object_graph drives the process: it clears the per-graph tables, emits a header line for
// each design unit, writes predefined and outer-level names as external references, then dumps
// every unit payload. Each dump helper first calls the *_ref functions for what it points at,
// which write on first use and return the id, and then prints its own record. Progress is kept on
// the items themselves (flags, nonzero id or record_id fields) and in three file-local tables, and
// renumber_ids gives every written object a fresh id from object_id_counter.
int renumber_ids = 0;
// When nonzero, write_object stores it into each written object whose origin_file is 0, so the
// change stays on the object after the write.
int32_t default_origin = 0;
// While nonzero, the ARCHITECTURE and ENTITY cases of dump_object write 0 for their region instead
// of writing it; the CONFIG_SPEC case sets it around its binding writes.
int shallow_unit_write = 0;

namespace {

// Ids that got a record in this file: a second object under an id that is
// already taken is not written again, so no id is ever defined twice.
std::unordered_map<int32_t, SymObject*> g_written_ids;
// Record id of each formal designator already written, keyed by pointer, so formal_ref writes one
// record per designator per graph.
std::unordered_map<const FormalDesignator*, int32_t> g_formal_ids;
// Objects that already have an operand record, so operand_ref writes each object's code-stream
// form at most once.
std::unordered_set<const SymObject*> g_operand_records;

// Draws from a shared counter that only goes up; write_object_graph resets it to 1 when
// renumber_ids is set, so ids then run 1, 2, 3 in first-use order.
int32_t fresh_id() { return object_id_counter++; }

void put(const char* fmt, int32_t a) { bprintf(object_stream, fmt, a); }

// Kinds whose dump_object case writes a region; write_object allocates a payload for them when
// they have none, so such an object still gets a payload record for an empty scope.
bool has_region_payload(int32_t kind) {
    switch (kind) {
        case KIND_COMPONENT: case KIND_SUBPROGRAM: case KIND_BLOCK: case KIND_GENERATE: case KIND_LOOP:
        case KIND_CONCURRENT_ASSERTION: case KIND_CONCURRENT_STATEMENT: case KIND_PROCESS:
        case KIND_REGION: case KIND_LIBRARY: return true;
        default: return false;
    }
}

// Declared ahead because the writers below call each other recursively.
void dump_object(int32_t kind, void* payload);
void write_range(RangeRec* r);
void write_operand_refs(SymObject* o);
void write_expr_refs(ExprNode* e);

// Returns the id to store in a field, writing the object first if it is not yet marked written;
// null gives 0, which records use for an absent reference. For a never-written kind nothing is
// printed and the current id is returned.
int32_t obj_ref(SymObject* o) {
    if (!o) return 0;
    if (!(o->flags & FLAG_WRITTEN)) write_object(o);
    return o->id;
}

// A range id stays 0 until written; the id is assigned before write_range runs, so a reentry
// through the next chain or its expressions sees the range as done.
int32_t range_ref(RangeRec* r) {
    if (!r) return 0;
    if (r->id == 0) {
        r->id = fresh_id();
        write_range(r);
    }
    return r->id;
}

// Writes an expression or operand in code-stream form into the object stream.
template <class F>
void inline_form(F f) {
    // Code-stream writers print to code_stream_current, so it points at object_stream for the call
    // and is restored afterwards.
    std::FILE* saved = code_stream_current;
    code_stream_current = object_stream;
    f();
    code_stream_current = saved;
}

// Writes the operands the expression uses, then a two-field expression header, then the expression
// in code-stream form; the id is set first so the expression is written only once.
int32_t expr_ref(ExprNode* e) {
    if (!e) return 0;
    if (e->id == 0) {
        e->id = fresh_id();
        write_expr_refs(e);
        put("%d,", REC_EXPRESSION);
        put("%d\n", e->id);
        inline_form([&] { write_expr(e); });
    }
    return e->id;
}

// Values go through the KIND_CONSTANT case of dump_object, so every value record written here
// carries the KIND_CONSTANT marker whatever it holds.
int32_t value_ref(ValueRec* v) {
    if (!v) return 0;
    if (v->id == 0) {
        v->id = fresh_id();
        dump_object(KIND_CONSTANT, v);
    }
    return v->id;
}

// Region entries, written in reverse list order, each naming the one before.
void write_region_entries(RegionList* list) {
    // With the list reversed, the tail entry is written first with predecessor 0, and each later
    // record names the one written just before it, which is its successor in the original order;
    // the list is restored at the end.
    reverse_region_list(list);
    int32_t last = 0;
    for (RegionEntry* e = list->first; e; e = e->next) {
        e->record_id = fresh_id();
        if (e->object && !(e->object->flags & FLAG_WRITTEN)) write_object(e->object);
        if (e->object && (e->object->flags & FLAG_WRITTEN)) {
            bprintf(object_stream, "%d,%d,%d,%d\n", REC_REGION_ENTRY, e->record_id, e->object->id, last);
            last = e->record_id;
        } else {
            // An entry whose object is null or still unmarked gets no record and reuses the
            // previous id, so the links skip it. Example: for A,B,C with B null the visit order is
            // C,B,A; C gets 5, B draws 6 but takes 5, and A gets 7 naming 5.
            e->record_id = last;
        }
    }
    reverse_region_list(list);
}

// Returns the first entry's record id, or 0 for a null unattached list or an empty one. With
// attach set, a null list is replaced through the reference by a new one. The list's record_id is
// only a done marker, and no record is written for the list itself.
int32_t region_ref(RegionList*& list, bool attach) {
    if (!list) {
        if (!attach) return 0;
        list = new_region_list();
    }
    if (list->record_id == 0) {
        list->record_id = fresh_id();
        write_region_entries(list);
    }
    return list->first ? list->first->record_id : 0;
}

// Uses the same reversal as region entries, but every entry gets a record holding its position,
// its object id (0 if none) and the id of the next entry in original order. Returns the head's id,
// the last one drawn.
int32_t write_ordered_list(ListEntry* head) {
    if (!head) return 0;
    if (head->record_id != 0) return head->record_id;
    ListEntry* r = reverse_list_entries(head);
    int32_t last = 0;
    for (ListEntry* e = r; e; e = e->next) {
        e->record_id = fresh_id();
        int32_t obj = obj_ref(e->object);
        bprintf(object_stream, "%d,%d,%d,%d,%d\n", REC_ORDERED_ENTRY, e->record_id, e->position, obj, last);
        last = e->record_id;
    }
    reverse_list_entries(r);
    return head->record_id;
}

// Interface lists: the successor first, so every record names its successor.
int32_t write_interface_list(ListEntry* e) {
    if (!e) return 0;
    if (e->record_id != 0) return e->record_id;
    // The id is taken before recursing, so an entry reached again returns at once; the recursion
    // is as deep as the list is long.
    e->record_id = fresh_id();
    int32_t obj = obj_ref(e->object);
    int32_t next = write_interface_list(e->next);
    bprintf(object_stream, "%d,%d,%d,%d,%d\n", REC_INTERFACE_ENTRY, e->record_id, e->position, obj, next);
    return e->record_id;
}

// Written like interface lists, successor first; each record holds the id of the entry's unit, or
// 0 if there is none.
int32_t write_context_list(ContextEntry* e) {
    if (!e) return 0;
    if (e->record_id != 0) return e->record_id;
    e->record_id = fresh_id();
    int32_t next = write_context_list(e->next);
    int32_t pkg = 0;
    if (SymObject* u = e->unit) {
        // A unit reached through a context entry is written without its
        // declarations.
        RegionList* r = (u->kind == KIND_PACKAGE || u->kind == KIND_ENTITY || u->kind == KIND_ARCHITECTURE)
                            ? ident_scope(u) : nullptr;
        // The scope's first entry is detached only while obj_ref runs and is then put back, so the
        // unit keeps its declarations in memory.
        RegionEntry* saved = r ? r->first : nullptr;
        if (r) r->first = nullptr;
        pkg = obj_ref(u);
        if (r) r->first = saved;
    }
    bprintf(object_stream, "%d,%d,%d,%d\n", REC_CONTEXT_ENTRY, e->record_id, pkg, next);
    return e->record_id;
}

// Reverses a sibling chain in place and returns the new head; calling it twice restores the
// original order.
ConfigTreeNode* reverse_tree(ConfigTreeNode* n) {
    ConfigTreeNode* prev = nullptr;
    while (n) {
        ConfigTreeNode* nx = n->next_sibling;
        n->next_sibling = prev;
        prev = n;
        n = nx;
    }
    return prev;
}

// Siblings are written last to first, so each record names the next sibling in original order.
// Each node first writes its object, index range, whole child subtree and, only when nonempty, its
// region, so the node record follows all of them. Returns the first sibling's id.
int32_t write_tree(ConfigTreeNode* head) {
    if (!head) return 0;
    if (head->record_id != 0) return head->record_id;
    ConfigTreeNode* r = reverse_tree(head);
    int32_t last = 0;
    for (ConfigTreeNode* n = r; n; n = n->next_sibling) {
        n->record_id = fresh_id();
        int32_t obj = obj_ref(n->object);
        int32_t range = range_ref(n->index_range);
        int32_t child = write_tree(n->first_child);
        int32_t region = 0;
        if (n->region && n->region->first) region = region_ref(n->region, false);
        bprintf(object_stream, "%d,%d,%d,%d,%d,%d,%d\n", REC_TREE_NODE, n->record_id, obj, range, child, region, last);
        last = n->record_id;
    }
    reverse_tree(r);
    return head->record_id;
}

int32_t formal_ref(FormalDesignator* f) {
    if (!f) return 0;
    auto it = g_formal_ids.find(f);
    if (it != g_formal_ids.end()) return it->second;
    int32_t id = fresh_id();
    g_formal_ids[f] = id;
    bprintf(object_stream, "%d,%d,%d\n", REC_FORMAL_DESIGNATOR, id, f->name);
    return id;
}

// An operand: the object's own id when it is a written object, else a
// record 65 holding its code-stream form.
int32_t operand_ref(SymObject* o) {
    if (!o) return 0;
    // Dependencies are written first, even when o itself needs no operand record.
    write_operand_refs(o);
    if (o->flags & FLAG_WRITTEN) return o->id;
    // Kinds that can be written as objects are referred to by id alone here, whether or not their
    // record exists yet.
    if (!never_written(o->kind)) return o->id;
    if (renumber_ids) o->id = fresh_id();
    if (!g_operand_records.count(o)) {
        g_operand_records.insert(o);
        put("%d,", REC_OPERAND);
        put("%d\n", o->id);
        inline_form([&] { write_operand(o); });
    }
    return o->id;
}

// Visits only what a range refers to, without writing the range itself; bounds are followed for
// both expression range kinds.
void write_range_refs(RangeRec* r) {
    if (!r) return;
    obj_ref(r->type);
    write_expr_refs(r->direction);
    if (r->range_kind == RANGE_EXPR || r->range_kind == RANGE_REAL_EXPR) {
        write_expr_refs(r->left_expr);
        write_expr_refs(r->right_expr);
    }
}

// Walks a chain of choices and writes what each refers to; other choice kinds have nothing to
// write.
void write_choice_refs(ChoiceRec* c) {
    for (; c; c = c->next) {
        switch (c->kind) {
            case CHOICE_NAME: write_operand_refs(c->name); break;
            case CHOICE_RANGE: write_range_refs(c->range); break;
            case CHOICE_EXPR: write_expr_refs(c->expr); break;
            default: break;
        }
    }
}

// Before an operand goes out in code-stream form, writes every object its parts refer to. Name and
// call kinds recurse into prefixes, indexes, ranges, actuals and arguments, and any other kind is
// written as an object if not yet marked.
void write_operand_refs(SymObject* o) {
    if (!o) return;
    switch (o->kind) {
        case KIND_SELECTED_NAME: {
            SymObject* p = pl<SelectedNamePayload>(o)->prefix;
            SymObject* inner = p;
            while (inner && inner->kind == KIND_SELECTED_NAME) inner = pl<SelectedNamePayload>(inner)->prefix;
            // The innermost prefix of a chain of selected names decides: when it is a unit, the
            // whole prefix is left unwritten.
            if (!is_unit_kind(inner)) write_operand_refs(p);
            break;
        }
        case KIND_INDEXED_NAME: {
            auto* x = pl<IndexedNamePayload>(o);
            write_operand_refs(x->prefix);
            for (IndexNode* i = x->indexes; i; i = i->next) write_expr_refs(i->expr);
            break;
        }
        case KIND_SLICE_NAME: {
            auto* x = pl<SliceNamePayload>(o);
            write_operand_refs(x->prefix);
            write_range_refs(x->range);
            break;
        }
        case KIND_ATTRIBUTE_NAME: {
            auto* x = pl<AttributeNamePayload>(o);
            write_operand_refs(x->prefix);
            write_operand_refs(x->attribute);
            write_expr_refs(x->parameter);
            break;
        }
        case KIND_DISCONNECTION_SPEC: {
            auto* x = pl<DisconnectionSpecPayload>(o);
            for (ListEntry* e = x->signals; e; e = e->next) write_operand_refs(e->object);
            write_operand_refs(x->type);
            write_expr_refs(x->delay);
            break;
        }
        case KIND_ASSOCIATION: {
            auto* a = pl<AssociationPayload>(o);
            // Only object, formal-conversion and expression associations have actuals to follow;
            // other association kinds add nothing here.
            if (a->association_kind == ASSOC_OBJECT) {
                write_operand_refs(a->actual_object);
                write_operand_refs(a->type);
            } else if (a->association_kind == ASSOC_FORMAL_CONVERSION || a->association_kind == ASSOC_EXPRESSION) {
                write_expr_refs(a->actual_expression);
                write_operand_refs(a->type);
            }
            break;
        }
        case KIND_AGGREGATE: {
            auto* a = pl<AggregatePayload>(o);
            write_operand_refs(a->type);
            for (AggregateElement* e = a->aggregate_elements; e; e = e->next) {
                write_choice_refs(e->choices);
                write_expr_refs(e->expr);
                write_operand_refs(e->type);
            }
            break;
        }
        case KIND_CALL: {
            auto* c = pl<CallPayload>(o);
            write_operand_refs(c->callee);
            for (ListEntry* e = c->arguments; e; e = e->next) write_operand_refs(e->object);
            break;
        }
        default:
            if (!(o->flags & FLAG_WRITTEN)) write_object(o);
            break;
    }
}

void write_expr_refs(ExprNode* e) {
    if (!e) return;
    // Leaves hold operands, and inner nodes recurse into both children, so every leaf of the tree
    // is visited.
    if (e->op == OP_LEAF) {
        write_operand_refs(e->leaf);
        return;
    }
    write_expr_refs(e->left);
    write_expr_refs(e->right);
}

void write_range(RangeRec* r) {
    // Only integer, time, real and expression ranges are accepted; any other kind stops with an
    // internal error before anything is printed.
    switch (r->range_kind) {
        case RANGE_INTEGER: case RANGE_TIME: case RANGE_REAL: case RANGE_EXPR: break;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_WRITE_SCOPE_RANGE);
    }
    // The type, the next range in the chain, the direction and, for expression ranges, both bound
    // expressions are written before the six-field range header.
    int32_t type = obj_ref(r->type);
    int32_t next = range_ref(r->next);
    int32_t dir = expr_ref(r->direction);
    int32_t left = 0, right = 0;
    if (r->range_kind == RANGE_EXPR) {
        left = expr_ref(r->left_expr);
        right = expr_ref(r->right_expr);
    }
    bprintf(object_stream, "%d,%d,%d,%d,%d,%d\n", REC_RANGE, r->id, r->range_kind, type, next, dir);
    // A second line holds the bounds: integers as %d, time and real as %f, and for expression
    // ranges the two expression ids.
    switch (r->range_kind) {
        case RANGE_INTEGER: bprintf(object_stream, "%d,%d\n", r->left_int, r->right_int); break;
        case RANGE_TIME:
        case RANGE_REAL: bprintf(object_stream, "%f,%f\n", r->left_real, r->right_real); break;
        default: bprintf(object_stream, "%d,%d\n", left, right); break;
    }
}

// Writes a header of marker, id, value_kind, expression and type, then a body that depends on the
// kind. For arrays and records, int_value serves as the element count, and a negative count is
// treated as 0, so -3 gives a count line with no elements after it.
void write_value(int32_t marker, ValueRec* v) {
    int32_t expr = expr_ref(v->expr);
    int32_t type = obj_ref(v->type);
    int32_t count = v->int_value < 0 ? 0 : v->int_value;
    std::vector<int32_t> elems;
    // Element values are written before the header so the ids listed in the body already exist; a
    // missing element table gives id 0 for each slot.
    if (v->value_kind == VALUE_RECORD || v->value_kind == VALUE_COMPOSITE_ARRAY)
        for (int32_t i = 0; i < count; ++i) elems.push_back(value_ref(v->element_values ? v->element_values[i] : nullptr));
    bprintf(object_stream, "%d,%d,%d,%d,%d\n", marker, v->id, v->value_kind, expr, type);
    switch (v->value_kind) {
        case VALUE_INTEGER: put("%d\n", v->int_value); break;
        case VALUE_TIME:
        case VALUE_REAL: bprintf(object_stream, "%f\n", v->real_value); break;
        case VALUE_STRING: bprintf(object_stream, "%s\n", v->text ? v->text : ""); break;
        case VALUE_REAL_ARRAY:
        case VALUE_TIME_ARRAY:
            put("%l\n", count);
            // Missing element storage prints 0 for each of the count slots.
            for (int32_t i = 0; i < count; ++i) bprintf(object_stream, "%f\n", v->real_elements ? v->real_elements[i] : 0.0);
            break;
        case VALUE_INTEGER_ARRAY:
            put("%l\n", count);
            for (int32_t i = 0; i < count; ++i) put("%d\n", v->int_elements ? v->int_elements[i] : 0);
            break;
        case VALUE_RECORD:
        case VALUE_COMPOSITE_ARRAY:
            put("%l\n", count);
            for (int32_t id : elems) put("%d\n", id);
            break;
        default: break;
    }
}

void head(int32_t marker, int32_t id) { bprintf(object_stream, "%d,%d\n", marker, id); }

// The first int32 of every payload is its record id, set by the caller beforehand. Each case
// writes the records its fields point at, then the head line kind,id, then one line of fields; for
// a subtype with base type id 12, no range and no resolution function, that line is 12,0,0.
void dump_object(int32_t kind, void* payload) {
    if (!payload) return;
    int32_t id = *static_cast<int32_t*>(payload);
    switch (kind) {
        case KIND_ENUM_TYPE: {
            auto* p = static_cast<EnumTypePayload*>(payload);
            int32_t l = write_ordered_list(p->literals);
            head(kind, id); put("%d\n", l);
            break;
        }
        case KIND_ENUM_LITERAL: case KIND_CONSTANT: case KIND_GENERIC_VALUE:
            write_value(kind, static_cast<ValueRec*>(payload));
            break;
        case KIND_SUBTYPE: {
            auto* p = static_cast<SubtypePayload*>(payload);
            int32_t b = obj_ref(p->base_type), r = range_ref(p->range), f = obj_ref(p->resolution_function);
            head(kind, id); bprintf(object_stream, "%d,%d,%d\n", b, r, f);
            break;
        }
        case KIND_SECONDARY_UNIT: case KIND_PRIMARY_UNIT: {
            auto* p = static_cast<UnitPayload*>(payload);
            int32_t t = obj_ref(p->physical_type);
            head(kind, id); bprintf(object_stream, "%f,%d\n", p->value, t);
            break;
        }
        case KIND_PHYSICAL_TYPE: {
            auto* p = static_cast<PhysicalTypePayload*>(payload);
            int32_t r = range_ref(p->range), u = obj_ref(p->primary_unit);
            head(kind, id); bprintf(object_stream, "%d,%d\n", r, u);
            break;
        }
        case KIND_RECORD_TYPE: {
            auto* p = static_cast<RecordTypePayload*>(payload);
            int32_t l = write_ordered_list(p->elements);
            head(kind, id); put("%d\n", l);
            break;
        }
        case KIND_ACCESS_TYPE: {
            int32_t t = obj_ref(static_cast<AccessTypePayload*>(payload)->designated_type);
            head(kind, id); put("%d\n", t);
            break;
        }
        case KIND_FILE_TYPE: {
            int32_t t = obj_ref(static_cast<FileTypePayload*>(payload)->element_type);
            head(kind, id); put("%d\n", t);
            break;
        }
        case KIND_ARRAY_SUBTYPE: case KIND_ARRAY_TYPE: {
            auto* p = static_cast<ArrayPayload*>(payload);
            int32_t e = obj_ref(p->element_type), b = obj_ref(p->base_array), l = write_ordered_list(p->index_subtypes);
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d\n", p->dimensions, e, b, l);
            break;
        }
        case KIND_VARIABLE: case KIND_ALLOCATOR: case KIND_RECORD_ELEMENT: {
            auto* p = static_cast<VariablePayload*>(payload);
            int32_t v = expr_ref(p->initial_value), t = obj_ref(p->type);
            head(kind, id); bprintf(object_stream, "%d,%d\n", t, v);
            break;
        }
        case KIND_ATTRIBUTE: {
            auto* p = static_cast<AttributePayload*>(payload);
            int32_t t = obj_ref(p->type), v = expr_ref(p->attribute_value), l = write_ordered_list(p->entity_names);
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d\n", p->entity_class, t, v, l);
            break;
        }
        case KIND_SIGNAL: {
            auto* p = static_cast<SignalPayload*>(payload);
            int32_t t = obj_ref(p->type), v = expr_ref(p->initial_value);
            head(kind, id); bprintf(object_stream, "%d,%d\n", t, v);
            break;
        }
        case KIND_FILE: {
            auto* p = static_cast<FilePayload*>(payload);
            // Outside vhdl93 mode, a file object without a logical name is an internal error.
            if (!actx().vhdl93 && !p->logical_name) fatal_error(Msg::C0034_INTERNAL_ERROR_DUMP_OBJECT);
            int32_t t = obj_ref(p->type), n = expr_ref(p->logical_name);
            head(kind, id); bprintf(object_stream, "%d,%d\n", t, n);
            break;
        }
        case KIND_ALIAS: {
            auto* p = static_cast<AliasPayload*>(payload);
            int32_t t = obj_ref(p->type), a = operand_ref(p->aliased_name);
            head(kind, id); bprintf(object_stream, "%d,%d\n", t, a);
            break;
        }
        case KIND_COMPONENT: {
            auto* p = static_cast<ComponentPayload*>(payload);
            int32_t r = region_ref(p->region, true), g = write_interface_list(p->generics), q = write_interface_list(p->ports);
            head(kind, id); bprintf(object_stream, "%d,%d,%d\n", r, g, q);
            break;
        }
        case KIND_SUBPROGRAM: {
            auto* p = static_cast<SubprogramPayload*>(payload);
            int32_t r = region_ref(p->region, true), l = write_interface_list(p->parameters), t = obj_ref(p->return_type);
            head(kind, id);
            bprintf(object_stream, "%d,%d,%d,%d,%d\n", r, l, t, p->overload_index, p->body_number);
            break;
        }
        case KIND_ARCHITECTURE: {
            auto* p = static_cast<ArchitecturePayload*>(payload);
            // In shallow mode the region is neither written nor referenced.
            int32_t r = shallow_unit_write ? 0 : region_ref(p->region, true);
            int32_t e = obj_ref(p->entity), c = write_context_list(p->context);
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d\n", r, e, c, p->static_design);
            break;
        }
        case KIND_ENTITY: {
            auto* p = static_cast<EntityPayload*>(payload);
            int32_t r = shallow_unit_write ? 0 : region_ref(p->region, true);
            int32_t g = write_interface_list(p->generics), q = write_interface_list(p->ports);
            int32_t a = obj_ref(p->latest_architecture), c = write_context_list(p->context);
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d,%d\n", r, g, q, a, c);
            break;
        }
        case KIND_CONFIGURATION: {
            int32_t t = write_tree(static_cast<ConfigurationPayload*>(payload)->configuration_tree);
            head(kind, id); put("%d\n", t);
            break;
        }
        case KIND_BLOCK: {
            auto* p = static_cast<BlockPayload*>(payload);
            int32_t g = write_interface_list(p->generics), q = write_interface_list(p->ports);
            int32_t gm = write_ordered_list(p->generic_map), pm = write_ordered_list(p->port_map);
            int32_t r = region_ref(p->region, true);
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d,%d\n", g, q, gm, pm, r);
            break;
        }
        case KIND_GENERATE: case KIND_CONCURRENT_ASSERTION: case KIND_CONCURRENT_STATEMENT: case KIND_PROCESS:
        case KIND_REGION: case KIND_LIBRARY: {
            int32_t r = region_ref(static_cast<RegionPayload*>(payload)->region, true);
            head(kind, id); put("%d\n", r);
            break;
        }
        case KIND_LOOP: {
            int32_t r = region_ref(static_cast<LoopPayload*>(payload)->region, true);
            head(kind, id); put("%d\n", r);
            break;
        }
        case KIND_PACKAGE: {
            auto* p = static_cast<PackagePayload*>(payload);
            int32_t r = region_ref(p->region, true), c = write_context_list(p->context), b = write_context_list(p->body_context);
            head(kind, id); bprintf(object_stream, "%d,%d,%d\n", r, c, b);
            break;
        }
        case KIND_CONFIG_SPEC: {
            auto* p = static_cast<ConfigSpecPayload*>(payload);
            int32_t u = 0, a = 0, gm = 0, pm = 0;
            if (BindingRec* b = p->binding) {
                // When the bound entity lacks flag bit 0x100, the entity and architecture are
                // written shallow, without their regions. The mode is switched off again before
                // the maps are written.
                bool shallow = b->entity && !(b->entity->flags & 0x100);
                if (shallow) shallow_unit_write = 1;
                u = obj_ref(b->entity);
                a = obj_ref(b->architecture);
                if (shallow) shallow_unit_write = 0;
                gm = write_ordered_list(b->generic_map);
                pm = write_ordered_list(b->port_map);
            }
            int32_t c = obj_ref(p->component);
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d,%d\n", u, a, gm, pm, c);
            // The label list has no count; a line holding 0 ends it.
            for (LabelNode* l = p->labels; l; l = l->next) put("%d\n", l->label);
            put("%d\n", 0);
            break;
        }
        case KIND_ASSOCIATION: {
            auto* p = static_cast<AssociationPayload*>(payload);
            int32_t a = obj_ref(p->actual_object), f = formal_ref(p->formal_designator), t = obj_ref(p->type);
            // The expression id is computed only for expression associations and goes on an extra
            // line after the four-field record.
            int32_t x = p->association_kind == ASSOC_EXPRESSION ? expr_ref(p->actual_expression) : 0;
            head(kind, id); bprintf(object_stream, "%d,%d,%d,%d\n", p->association_kind, a, f, t);
            if (p->association_kind == ASSOC_EXPRESSION) put("%d\n", x);
            break;
        }
        case KIND_INSTANCE: {
            auto* p = static_cast<InstancePayload*>(payload);
            int32_t c = obj_ref(p->component), b = obj_ref(p->binding);
            head(kind, id); bprintf(object_stream, "%d,%d,%d\n", c, b, p->source_line);
            break;
        }
        // A kind with a payload but no case here stops with an internal error.
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_IN_DUMP_OBJECT);
    }
}

// Decides which units get a header line in write_object_graph: entities, architectures,
// configurations and packages other than STANDARD and TEXTIO. It rejects null objects and ones
// whose name equals KIND_NONE.
bool listed_unit(const SymObject* o) {
    if (!o || o->name == KIND_NONE) return false;
    switch (o->kind) {
        case KIND_ENTITY: case KIND_ARCHITECTURE: case KIND_CONFIGURATION: return true;
        case KIND_PACKAGE: return o->name != N_STANDARD && o->name != N_TEXTIO;
        default: return false;
    }
}

// Writes a reference by name, id and kind instead of a full record. The object is marked written
// even when its id is already taken; then nothing is printed and the id denotes the first holder.
void write_external(SymObject* o) {
    if (renumber_ids) o->id = fresh_id();
    o->flags |= FLAG_WRITTEN;
    if (!g_written_ids.emplace(o->id, o).second) return;
    bprintf(object_stream, "%d,%d,%d,%d\n", REC_EXTERNAL, o->id, o->name, o->kind);
    // Subprogram references also carry the overload index, or 0 when there is no payload.
    if (o->kind == KIND_SUBPROGRAM) put("%d\n", o->payload ? pl<SubprogramPayload>(o)->overload_index : 0);
}

} // namespace

// True for the listed kind codes: write_object skips them entirely, and operand_ref gives them an
// operand record in code-stream form instead.
bool never_written(int32_t kind) {
    switch (kind) {
        case 0: case 21: case 22: case 23: case 24: case 33: case 35: case 36:
        case 45: case 46: case 60: case 63: return true;
        default: return false;
    }
}

// Writes one object's payload record and then its own record; callers usually reach it through
// obj_ref, which skips objects already marked written.
void write_object(SymObject* obj) {
    if (!obj) return;
    // Being reentered while this object's payload is still being dumped means a cycle: a
    // back-reference record is written and the object is marked written, so later references just
    // use its id.
    if (obj->flags & FLAG_BEING_WRITTEN) {
        head(REC_BACKREF, obj->id);
        obj->flags |= FLAG_WRITTEN;
        obj->flags &= ~FLAG_BEING_WRITTEN;
        return;
    }
    if (never_written(obj->kind)) return;
    // With renumber_ids the id is replaced before the duplicate check and before anything is
    // printed, so every record of this object uses the new id.
    if (renumber_ids) obj->id = fresh_id();
    // Another object already took this id (a copy of an object of another
    // file): references to the id denote the object written first.
    auto taken = g_written_ids.find(obj->id);
    if (taken != g_written_ids.end() && taken->second != obj) {
        obj->flags |= FLAG_WRITTEN;
        return;
    }
    if (obj->flags & FLAG_EXTERNAL) {
        write_external(obj);
        return;
    }
    // The id is claimed and the object flagged as in progress before its payload is dumped, so
    // references back to it end in the back-reference branch above.
    g_written_ids.emplace(obj->id, obj);
    obj->flags |= FLAG_BEING_WRITTEN;
    if (has_region_payload(obj->kind) && !obj->payload) alloc_payload(obj);
    int32_t payload_id = 0;
    // The payload's leading int32 doubles as its record id; a nonzero value means the payload was
    // already dumped, and only its id is reused.
    if (obj->payload && payload_size(obj->kind) != 0) {
        auto* rid = static_cast<int32_t*>(obj->payload);
        if (*rid == 0) {
            *rid = fresh_id();
            dump_object(obj->kind, obj->payload);
        }
        payload_id = *rid;
    }
    obj->flags |= FLAG_WRITTEN;
    obj->flags &= ~FLAG_BEING_WRITTEN;
    // The object record follows its payload, and its second line holds unit_name then origin_file,
    // the reverse of the unit header order in write_object_graph.
    if (default_origin != 0 && obj->origin_file == 0) obj->origin_file = default_origin;
    bprintf(object_stream, "%d,%d,%d,%d,%d,%d\n", REC_OBJECT, obj->id, obj->name, obj->kind, static_cast<int32_t>(obj->flags),
            payload_id);
    bprintf(object_stream, "%d,%d\n", obj->unit_name, obj->origin_file);
}

// Resets the per-graph tables, and the id counter when renumbering. It then writes the unit count,
// the unit headers, the external references and every unit payload, ending with REC_GRAPH_END when
// close is nonzero.
void write_object_graph(RegionList* units, int close) {
    g_written_ids.clear();
    g_formal_ids.clear();
    g_operand_records.clear();
    if (renumber_ids) object_id_counter = 1;
    int32_t count = 0;
    // Counts with the same test as the header loop, so the count matches the number of header
    // pairs.
    for (RegionEntry* e = units ? units->first : nullptr; e; e = e->next)
        if (listed_unit(e->object)) ++count;
    put("%d\n", count);
    for (RegionEntry* e = units ? units->first : nullptr; e; e = e->next) {
        SymObject* u = e->object;
        if (!listed_unit(u)) continue;
        // Units are marked written and registered before any payload is dumped, so references to
        // them from other units use the header id instead of writing them again.
        u->flags |= FLAG_WRITTEN;
        if (renumber_ids) u->id = fresh_id();
        g_written_ids.emplace(u->id, u);
        if (!u->payload) alloc_payload(u);
        auto* rid = static_cast<int32_t*>(u->payload);
        // A configuration keeps a payload id it already has; every other unit gets a fresh one.
        if (u->kind != KIND_CONFIGURATION || *rid == 0) *rid = fresh_id();
        bprintf(object_stream, "%d,%d,%d,%d,%d\n", u->id, u->name, u->kind, static_cast<int32_t>(u->flags), *rid);
        bprintf(object_stream, "%d,%d\n", u->origin_file, u->unit_name);
    }
    // Predefined declarations and the other names below 500 of the outer
    // level are written as references by name.
    for (SymObject* pkg : {std_standard, std_textio}) {
        if (!pkg) continue;
        // Every declaration in the STANDARD and TEXTIO package regions becomes an external
        // reference.
        for (RegionEntry* e = pl<PackagePayload>(pkg)->region ? pl<PackagePayload>(pkg)->region->first : nullptr; e; e = e->next)
            if (e->object) write_external(e->object);
    }
    for (RegionEntry* e = units ? units->first : nullptr; e; e = e->next) {
        SymObject* o = e->object;
        if (!o) continue;
        switch (o->kind) {
            // Units and libraries are skipped here, and WORK and names already written are left
            // out below.
            case KIND_ARCHITECTURE: case KIND_ENTITY: case KIND_CONFIGURATION: case KIND_PACKAGE: case KIND_LIBRARY: continue;
            default: break;
        }
        if (o->name < 500 && o->name != N_WORK && !(o->flags & FLAG_WRITTEN)) write_external(o);
    }
    // Payloads are dumped last, after all headers and external references, in unit list order.
    for (RegionEntry* e = units ? units->first : nullptr; e; e = e->next) {
        SymObject* u = e->object;
        if (!listed_unit(u)) continue;
        auto* rid = static_cast<int32_t*>(u->payload);
        if (*rid == 0) *rid = fresh_id();
        dump_object(u->kind, u->payload);
    }
    if (close) put("%d\n", REC_GRAPH_END);
}
