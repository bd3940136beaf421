// Object graph reader: name table section, unit list and graph records back
// into objects of the running compile. Every id, count and reference is
// checked; a damaged file ends the compile with C0179 or C0190.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bfield.h"
#include "diag.h"
#include "lookup.h"
#include "names.h"
#include "objfile.h"
#include "pools.h"
#include "predef.h"

// When zero, the reader gives unit-list objects current_origin and gives graph objects
// current_origin only where the file records origin 0.
int keep_file_origins = 1;
int32_t current_origin = 0;

namespace {

// Ids run from 1 to 2^24-1, spread over 256 pages of 65536 slots each. Id 0x012345 lands on page
// 1, slot 0x2345.
constexpr int32_t MAX_ID = 0xFFFFFF;
constexpr int PAGE_BITS = 16;
constexpr int PAGE_SIZE = 1 << PAGE_BITS;
constexpr int PAGE_COUNT = 256;

// What a slot of the id table holds.
enum SlotType : uint8_t {
    S_NONE = 0,
    S_OBJECT,
    S_REGION_ENTRY,
    S_LIST_ENTRY,
    S_CONTEXT,
    S_TREE,
    S_RANGE,
    S_FORMAL,
    S_EXPR,
    S_PAYLOAD,   // payload record; `marker` says which
};

// marker is used only by S_PAYLOAD slots, where it holds the kind that the payload record was
// written for.
struct Slot {
    void* ptr;
    uint8_t type;
    uint8_t marker;
};

// Pairs a name id as written in the file with the id that name_id gives the same text in this
// compile.
struct NameMapEntry {
    int32_t local_id;
    int32_t file_id;
    char* text;
    NameMapEntry* next;
};

// Pages are allocated on first definition and zeroed by calloc, so every slot starts as S_NONE.
// free_name_map releases them.
Slot* g_pages[PAGE_COUNT];
std::vector<NameMapEntry> g_names;
// Hash chains threaded through the elements of g_names, so they are rebuilt only after g_names has
// its final size.
NameMapEntry* g_buckets[1024];
struct ExternalRef {
    SymObject* obj;
    ExternalRef* next;
};
// Chains keyed by name id, filled by find_external_ref.
ExternalRef* g_external[1024];

[[noreturn]] void invalid() { fatal_error(Msg::C0179_INVALID_OBJECT_FILE); }

// The "\n" in the format only completes the three-character item; one four-byte field is read.
int32_t rd() {
    int32_t v;
    bscanf("%d\n", &v);
    return v;
}

double rf() {
    double v;
    bscanf("%f\n", &v);
    return v;
}

// A count of elements each taking at least `unit` bytes of the file.
int32_t rcount(int unit) {
    int32_t n;
    bscanf("%l\n", &n);
    if (n < 0 || static_cast<long>(n) > object_bytes_left() / unit) invalid();
    return n;
}

// With make false, an id on an unallocated page gives null instead of allocating. Ids outside
// 0..MAX_ID are invalid either way.
Slot* slot_of(int32_t id, bool make) {
    if (id < 0 || id > MAX_ID) invalid();
    int page = id >> PAGE_BITS;
    if (!g_pages[page]) {
        if (!make) return nullptr;
        g_pages[page] = static_cast<Slot*>(std::calloc(PAGE_SIZE, sizeof(Slot)));
        if (!g_pages[page]) {
            std::fputs("Out of memory!\n", stdout);
            std::exit(1);
        }
    }
    return &g_pages[page][id & (PAGE_SIZE - 1)];
}

// Each id may be defined once. Id 0 is reserved for "none", and a second definition of an id is an
// internal error.
void define(int32_t id, void* ptr, SlotType type, int32_t marker = 0) {
    if (id == 0) fatal_error(Msg::C0034_INTERNAL_ERROR_READ_OBJECT);
    Slot* s = slot_of(id, true);
    if (s->type != S_NONE) fatal_error(Msg::C0034_INTERNAL_ERROR_OVERWRITE);
    s->ptr = ptr;
    s->type = type;
    s->marker = static_cast<uint8_t>(marker);
}

// The record under an id, which must be of the given type; none for id 0 or
// an id no record defines.
void* look(int32_t id, SlotType type) {
    // Because records are read in file order, a reference to an id whose record comes later also
    // reads as null.
    if (id == 0) return nullptr;
    Slot* s = slot_of(id, false);
    if (!s || s->type == S_NONE) return nullptr;
    if (s->type != type) invalid();
    return s->ptr;
}

SymObject* obj(int32_t id) { return static_cast<SymObject*>(look(id, S_OBJECT)); }
RangeRec* range(int32_t id) { return static_cast<RangeRec*>(look(id, S_RANGE)); }
ExprNode* expr(int32_t id) { return static_cast<ExprNode*>(look(id, S_EXPR)); }
ListEntry* list(int32_t id) { return static_cast<ListEntry*>(look(id, S_LIST_ENTRY)); }
ContextEntry* context(int32_t id) { return static_cast<ContextEntry*>(look(id, S_CONTEXT)); }
ConfigTreeNode* tree(int32_t id) { return static_cast<ConfigTreeNode*>(look(id, S_TREE)); }

// Always makes a new list, even for entry id 0, where the list is simply empty.
RegionList* region_from(int32_t first_entry) {
    RegionList* r = new_region_list();
    r->first = static_cast<RegionEntry*>(look(first_entry, S_REGION_ENTRY));
    return r;
}

// Records made here keep 0 in their record-id words: a later write of the
// same objects numbers and writes them afresh.

// Payload shapes shared by several kinds.
int payload_group(int32_t k) {
    switch (k) {
        case KIND_ENUM_LITERAL: case KIND_CONSTANT: case KIND_GENERIC_VALUE: return KIND_CONSTANT;
        case KIND_SECONDARY_UNIT: case KIND_PRIMARY_UNIT: return KIND_PRIMARY_UNIT;
        case KIND_ARRAY_SUBTYPE: case KIND_ARRAY_TYPE: return KIND_ARRAY_TYPE;
        case KIND_VARIABLE: case KIND_ALLOCATOR: case KIND_RECORD_ELEMENT: return KIND_VARIABLE;
        case KIND_GENERATE: case KIND_CONCURRENT_ASSERTION: case KIND_CONCURRENT_STATEMENT: case KIND_PROCESS:
        case KIND_REGION: case KIND_LIBRARY: return KIND_REGION;
        default: return k;
    }
}

// The payload defined under an id for an object of `kind`.
void* payload_for(int32_t id, int32_t kind) {
    if (id == 0) return nullptr;
    Slot* s = slot_of(id, false);
    if (!s || s->type == S_NONE) return nullptr;
    if (s->type != S_PAYLOAD || payload_group(s->marker) != payload_group(kind)) invalid();
    // A loop payload is larger than the shared region shape.
    if (kind == KIND_LOOP && s->marker != KIND_LOOP) invalid();
    if (s->marker == KIND_LOOP && kind != KIND_LOOP) invalid();
    return s->ptr;
}

void* alloc(size_t n) { return node_alloc(n); }

// The copy includes the NUL and is allocated with xmalloc.
char* copy_text(const char* s) {
    size_t n = std::strlen(s) + 1;
    auto* p = static_cast<char*>(xmalloc(n));
    std::memcpy(p, s, n);
    return p;
}

// The value is defined under its id before its fields are read. Time values keep the double and
// also its int32 conversion.
void read_value(int32_t marker, int32_t id) {
    auto* v = static_cast<ValueRec*>(alloc(sizeof(ValueRec)));
    define(id, v, S_PAYLOAD, marker);
    v->value_kind = rd();
    v->expr = expr(rd());
    v->type = obj(rd());
    switch (v->value_kind) {
        case VALUE_INTEGER: v->int_value = rd(); break;
        case VALUE_TIME:
            v->real_value = rf();
            v->int_value = double_to_int32(v->real_value).value;
            break;
        case VALUE_REAL: v->real_value = rf(); break;
        case VALUE_STRING: {
            char buf[OBJECT_TEXT_MAX + 1];
            bscanf("%s\n", buf);
            v->text = copy_text(buf);
            break;
        }
        case VALUE_REAL_ARRAY:
        case VALUE_TIME_ARRAY: {
            // Counts are bounded by 8 bytes per element for doubles and 4 for integers or ids. At
            // least one element is allocated, so a zero count still gives a non-null array.
            int32_t n = rcount(8);
            v->int_value = n;
            v->real_elements = static_cast<double*>(xmalloc(sizeof(double) * (n ? n : 1)));
            for (int32_t i = 0; i < n; ++i) v->real_elements[i] = rf();
            break;
        }
        case VALUE_INTEGER_ARRAY: {
            int32_t n = rcount(4);
            v->int_value = n;
            v->int_elements = static_cast<int32_t*>(xmalloc(sizeof(int32_t) * (n ? n : 1)));
            for (int32_t i = 0; i < n; ++i) v->int_elements[i] = rd();
            break;
        }
        case VALUE_RECORD:
        case VALUE_COMPOSITE_ARRAY: {
            int32_t n = rcount(4);
            v->int_value = n;
            v->element_values = static_cast<ValueRec**>(xmalloc(sizeof(ValueRec*) * (n ? n : 1)));
            for (int32_t i = 0; i < n; ++i) {
                int32_t eid = rd();
                // An element id of 0 stays null. Any other id must name a payload of the constant
                // group.
                v->element_values[i] = eid ? static_cast<ValueRec*>(payload_for(eid, KIND_CONSTANT)) : nullptr;
            }
            break;
        }
        default: break;
    }
}

template <class P>
P* new_payload(int32_t marker, int32_t id) {
    auto* p = static_cast<P*>(alloc(sizeof(P)));
    define(id, p, S_PAYLOAD, marker);
    return p;
}

// Subprograms are found by name and overload index. Other objects are found by name and kind, then
// by name alone, and a failed lookup is an internal error.
SymObject* read_external_object(int32_t name, int32_t kind, int32_t overload) {
    if (kind == KIND_SUBPROGRAM) return lookup_subprogram_by_index(name, overload);
    SymObject* o = lookup_kind(name, kind);
    if (!o) o = lookup_name(name);
    if (!o) fatal_error(Msg::C0034_INTERNAL_ERROR_READ_OBECT);
    return o;
}

// Every record carries a non-zero id right after its marker. Markers are either GraphMarker values
// or object kinds, and the latter introduce payload records.
void read_record(int32_t marker) {
    int32_t id = rd();
    if (id == 0) fatal_error(Msg::C0034_INTERNAL_ERROR_READ_OBJECT);
    switch (marker) {
        // Defines an empty object under the id. Records read before the matching REC_OBJECT get
        // this pointer, and that record later fills it in place.
        case REC_BACKREF: {
            SymObject* o = new_object();
            define(id, o, S_OBJECT);
            break;
        }
        case REC_OBJECT: {
            int32_t f[6];
            // The six fields are the name, kind, flags, payload id, unit name and origin.
            bscanf("%d,%d,%d,%d,%d,%d\n", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
            Slot* s = slot_of(id, true);
            SymObject* o;
            if (s->type == S_OBJECT) {
                o = static_cast<SymObject*>(s->ptr);
                // Only a placeholder of a record 12 may be completed.
                if (o->kind != 0 || o->payload) fatal_error(Msg::C0034_INTERNAL_ERROR_OVERWRITE);
            } else {
                o = new_object();
                define(id, o, S_OBJECT);
            }
            o->name = map_name(f[0]);
            o->kind = f[1];
            // The writer's marks are cleared so the object starts unmarked for any later write.
            o->flags = static_cast<uint32_t>(f[2]) & ~(FLAG_WRITTEN | FLAG_BEING_WRITTEN);
            o->unit_name = map_name(f[4]);
            // Origin 0 becomes current_origin only when keep_file_origins is zero; any other
            // origin goes through the name map.
            o->origin_file = (!keep_file_origins && f[5] == 0) ? current_origin : map_name(f[5]);
            // The payload record must already have been read. An id defined later reads as null
            // and leaves the object without a payload.
            o->payload = payload_for(f[3], o->kind);
            // For foreign subprograms overload_index holds a name id, which is mapped into this
            // compile's names here.
            if (o->kind == KIND_SUBPROGRAM && (o->flags & FLAG_FOREIGN) && o->payload) {
                auto* sp = pl<SubprogramPayload>(o);
                sp->overload_index = map_name(sp->overload_index);
            }
            break;
        }
        case REC_EXTERNAL: {
            int32_t name = rd(), kind = rd();
            int32_t overload = kind == KIND_SUBPROGRAM ? rd() : 0;
            SymObject* o = read_external_object(name, kind, overload);
            if (o) define(id, o, S_OBJECT);
            else slot_of(id, true);  // the id reads as none
            break;
        }
        // The next entry must already be defined, or it reads as null and the chain ends there.
        case REC_REGION_ENTRY: {
            auto* e = static_cast<RegionEntry*>(alloc(sizeof(RegionEntry)));
            define(id, e, S_REGION_ENTRY);
            e->object = obj(rd());
            e->next = static_cast<RegionEntry*>(look(rd(), S_REGION_ENTRY));
            break;
        }
        case REC_INTERFACE_ENTRY:
        case REC_ORDERED_ENTRY: {
            auto* e = static_cast<ListEntry*>(alloc(sizeof(ListEntry)));
            define(id, e, S_LIST_ENTRY);
            e->position = rd();
            e->object = obj(rd());
            e->next = list(rd());
            break;
        }
        // Only unit and next are stored here; the record's remaining fields are left as alloc
        // gives them.
        case REC_CONTEXT_ENTRY: {
            auto* c = static_cast<ContextEntry*>(alloc(sizeof(ContextEntry)));
            define(id, c, S_CONTEXT);
            c->unit = obj(rd());
            c->next = context(rd());
            break;
        }
        case REC_TREE_NODE: {
            auto* n = static_cast<ConfigTreeNode*>(alloc(sizeof(ConfigTreeNode)));
            define(id, n, S_TREE);
            n->object = obj(rd());
            n->index_range = range(rd());
            n->first_child = tree(rd());
            n->region = region_from(rd());
            n->next_sibling = tree(rd());
            break;
        }
        // The kind decides which bounds follow. Time bounds keep both the doubles and their int32
        // conversions.
        case REC_RANGE: {
            auto* r = static_cast<RangeRec*>(alloc(sizeof(RangeRec)));
            define(id, r, S_RANGE);
            r->range_kind = rd();
            r->type = obj(rd());
            r->next = range(rd());
            r->direction = expr(rd());
            switch (r->range_kind) {
                case RANGE_INTEGER:
                    r->left_int = rd();
                    r->right_int = rd();
                    break;
                case RANGE_TIME:
                    r->left_real = rf();
                    r->right_real = rf();
                    r->left_int = double_to_int32(r->left_real).value;
                    r->right_int = double_to_int32(r->right_real).value;
                    break;
                case RANGE_REAL:
                    r->left_real = rf();
                    r->right_real = rf();
                    break;
                case RANGE_EXPR:
                    r->left_expr = expr(rd());
                    r->right_expr = expr(rd());
                    break;
                default: break;
            }
            break;
        }
        case REC_FORMAL_DESIGNATOR: {
            auto* f = static_cast<FormalDesignator*>(alloc(sizeof(FormalDesignator)));
            define(id, f, S_FORMAL);
            f->name = map_name(rd());
            break;
        }
        // read_expr reads the expression body itself; a null result makes the file invalid.
        case REC_EXPRESSION: {
            ExprNode* e = read_expr();
            if (!e) invalid();
            define(id, e, S_EXPR);
            break;
        }
        // When read_operand gives null, the id stays undefined and references to it read as null.
        case REC_OPERAND: {
            SymObject* o = read_operand();
            if (o) define(id, o, S_OBJECT);
            break;
        }
        // The remaining cases are payload records, keyed by the kind of object they belong to.
        case KIND_ENUM_LITERAL: case KIND_CONSTANT: case KIND_GENERIC_VALUE: read_value(marker, id); break;
        case KIND_ENUM_TYPE: new_payload<EnumTypePayload>(marker, id)->literals = list(rd()); break;
        case KIND_RECORD_TYPE: new_payload<RecordTypePayload>(marker, id)->elements = list(rd()); break;
        case KIND_SUBTYPE: {
            auto* p = new_payload<SubtypePayload>(marker, id);
            p->base_type = obj(rd());
            p->range = range(rd());
            p->resolution_function = obj(rd());
            break;
        }
        case KIND_SECONDARY_UNIT: case KIND_PRIMARY_UNIT: {
            auto* p = new_payload<UnitPayload>(marker, id);
            p->value = rf();
            p->physical_type = obj(rd());
            break;
        }
        case KIND_PHYSICAL_TYPE: {
            auto* p = new_payload<PhysicalTypePayload>(marker, id);
            p->range = range(rd());
            p->primary_unit = obj(rd());
            break;
        }
        case KIND_ACCESS_TYPE: new_payload<AccessTypePayload>(marker, id)->designated_type = obj(rd()); break;
        case KIND_FILE_TYPE: new_payload<FileTypePayload>(marker, id)->element_type = obj(rd()); break;
        case KIND_ARRAY_SUBTYPE: case KIND_ARRAY_TYPE: {
            auto* p = new_payload<ArrayPayload>(marker, id);
            p->dimensions = rd();
            p->element_type = obj(rd());
            p->base_array = obj(rd());
            p->index_subtypes = list(rd());
            break;
        }
        case KIND_VARIABLE: case KIND_ALLOCATOR: case KIND_RECORD_ELEMENT: {
            auto* p = new_payload<VariablePayload>(marker, id);
            p->type = obj(rd());
            p->initial_value = expr(rd());
            break;
        }
        case KIND_ATTRIBUTE: {
            auto* p = new_payload<AttributePayload>(marker, id);
            p->entity_class = rd();
            p->type = obj(rd());
            p->attribute_value = expr(rd());
            p->entity_names = list(rd());
            break;
        }
        case KIND_SIGNAL: {
            auto* p = new_payload<SignalPayload>(marker, id);
            p->type = obj(rd());
            p->initial_value = expr(rd());
            break;
        }
        case KIND_FILE: {
            auto* p = new_payload<FilePayload>(marker, id);
            p->type = obj(rd());
            p->logical_name = expr(rd());
            break;
        }
        case KIND_ALIAS: {
            auto* p = new_payload<AliasPayload>(marker, id);
            p->type = obj(rd());
            p->aliased_name = obj(rd());
            break;
        }
        case KIND_COMPONENT: {
            auto* p = new_payload<ComponentPayload>(marker, id);
            p->region = region_from(rd());
            p->generics = list(rd());
            p->ports = list(rd());
            break;
        }
        case KIND_GENERATE: case KIND_CONCURRENT_ASSERTION: case KIND_CONCURRENT_STATEMENT: case KIND_PROCESS:
        case KIND_REGION: case KIND_LIBRARY:
            new_payload<RegionPayload>(marker, id)->region = region_from(rd());
            break;
        case KIND_LOOP: new_payload<LoopPayload>(marker, id)->region = region_from(rd()); break;
        case KIND_SUBPROGRAM: {
            auto* p = new_payload<SubprogramPayload>(marker, id);
            p->region = region_from(rd());
            p->parameters = list(rd());
            p->return_type = obj(rd());
            p->overload_index = rd();
            p->body_number = rd();
            break;
        }
        case KIND_ARCHITECTURE: {
            auto* p = new_payload<ArchitecturePayload>(marker, id);
            p->region = region_from(rd());
            p->entity = obj(rd());
            p->context = context(rd());
            p->static_design = rd();
            break;
        }
        case KIND_ENTITY: {
            auto* p = new_payload<EntityPayload>(marker, id);
            p->region = region_from(rd());
            p->generics = list(rd());
            p->ports = list(rd());
            p->latest_architecture = obj(rd());
            p->context = context(rd());
            break;
        }
        case KIND_CONFIGURATION: new_payload<ConfigurationPayload>(marker, id)->configuration_tree = tree(rd()); break;
        case KIND_BLOCK: {
            auto* p = new_payload<BlockPayload>(marker, id);
            p->generics = list(rd());
            p->ports = list(rd());
            p->generic_map = list(rd());
            p->port_map = list(rd());
            p->region = region_from(rd());
            break;
        }
        case KIND_PACKAGE: {
            auto* p = new_payload<PackagePayload>(marker, id);
            p->region = region_from(rd());
            p->context = context(rd());
            p->body_context = context(rd());
            break;
        }
        case KIND_CONFIG_SPEC: {
            auto* p = new_payload<ConfigSpecPayload>(marker, id);
            auto* b = static_cast<BindingRec*>(alloc(sizeof(BindingRec)));
            p->binding = b;
            b->entity = obj(rd());
            b->architecture = obj(rd());
            b->generic_map = list(rd());
            b->port_map = list(rd());
            p->component = obj(rd());
            // Labels are read until a 0. Each is put at the head of the list, so labels a then b
            // in the file come out as b, a.
            for (;;) {
                int32_t label = rd();
                if (label == 0) break;
                auto* l = static_cast<LabelNode*>(alloc(sizeof(LabelNode)));
                l->label = map_name(label);
                l->next = p->labels;
                p->labels = l;
            }
            break;
        }
        case KIND_ASSOCIATION: {
            auto* p = new_payload<AssociationPayload>(marker, id);
            p->association_kind = rd();
            p->actual_object = obj(rd());
            p->formal_designator = static_cast<FormalDesignator*>(look(rd(), S_FORMAL));
            p->type = obj(rd());
            // The actual expression field is present only for expression associations.
            if (p->association_kind == ASSOC_EXPRESSION) p->actual_expression = expr(rd());
            break;
        }
        case KIND_INSTANCE: {
            auto* p = new_payload<InstancePayload>(marker, id);
            p->component = obj(rd());
            p->binding = obj(rd());
            p->source_line = rd();
            break;
        }
        // Any marker not handled above is an internal error.
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_IN_READ_OBJECT);
    }
}

// Each entry is pushed on the head of its chain. When two entries share a file id, the later one
// comes first, so map_name returns the later one.
void build_name_map() {
    for (auto& b : g_buckets) b = nullptr;
    for (NameMapEntry& e : g_names) {
        NameMapEntry*& head = g_buckets[static_cast<uint32_t>(e.file_id) % 1024];
        e.next = head;
        head = &e;
    }
}

} // namespace

// A file id with no table entry passes through unchanged when it is at most 499. Absent 42 gives
// 42, while absent 500 is an internal error.
int32_t map_name(int32_t file_id) {
    for (NameMapEntry* e = g_buckets[static_cast<uint32_t>(file_id) % 1024]; e; e = e->next)
        if (e->file_id == file_id) return e->local_id;
    if (file_id <= 499) return file_id;
    fatal_error(Msg::C0034_INTERNAL_ERROR_MAP_NAME);
}

// Frees the name texts and the id pages and empties the name and external-reference heads, so the
// next read starts with no ids defined.
void free_name_map() {
    for (NameMapEntry& e : g_names) std::free(e.text);
    g_names.clear();
    for (auto& b : g_buckets) b = nullptr;
    for (auto& p : g_pages) {
        std::free(p);
        p = nullptr;
    }
    for (auto& b : g_external) b = nullptr;
}

SymObject* lookup_object_id(int32_t id) { return obj(id); }

// Matches on name, unit name, origin file and id. The first registered match is returned;
// otherwise the placeholder itself is registered and returned.
SymObject* find_external_ref(SymObject* placeholder) {
    ExternalRef*& head = g_external[static_cast<uint32_t>(placeholder->name) % 1024];
    for (ExternalRef* r = head; r; r = r->next) {
        SymObject* o = r->obj;
        if (o->name == placeholder->name && o->unit_name == placeholder->unit_name &&
            o->origin_file == placeholder->origin_file && o->id == placeholder->id)
            return o;
    }
    auto* r = static_cast<ExternalRef*>(xmalloc(sizeof(ExternalRef)));
    r->obj = placeholder;
    r->next = head;
    head = r;
    return placeholder;
}

// The order is fixed. It opens the TEXTIO scope and the STANDARD use region, resets the tables,
// reads the name table, unit list and records up to the end marker, attaches the unit payloads,
// then pops the use region and closes the scope.
RegionList* read_object_graph() {
    if (std_textio) open_scope(pl<PackagePayload>(std_textio)->region, std_textio);
    // STANDARD is visible to every design unit; a reader outside a design
    // unit (a tool, the elaborator) sees it too.
    bool standard_use = std_standard != nullptr;
    if (standard_use) add_use_region(pl<PackagePayload>(std_standard)->region, std_standard);
    free_name_map();
    int32_t n = rd();
    // Each name entry takes at least 5 bytes of the file: a four-byte id and the text's NUL.
    if (n < 0 || static_cast<long>(n) > object_bytes_left() / 5) invalid();
    g_names.resize(static_cast<size_t>(n));
    char buf[OBJECT_TEXT_MAX + 1];
    for (int32_t i = 0; i < n; ++i) {
        NameMapEntry& e = g_names[static_cast<size_t>(i)];
        e.file_id = rd();
        bscanf("%s\n", buf);
        e.text = copy_text(buf);
        // The local id is whatever name_id gives the text in this compile.
        e.local_id = name_id(buf);
    }
    build_name_map();
    // Makes sure page 0 exists and id 0's slot reads as none.
    slot_of(0, true)->type = S_NONE;

    int32_t units = rd();
    // Each unit entry is seven four-byte fields, 28 bytes: the id, four fields, then origin and
    // unit name.
    if (units < 0 || static_cast<long>(units) > object_bytes_left() / 28) invalid();
    std::vector<SymObject*> unit_objects;
    std::vector<int32_t> payload_ids;
    RegionEntry* last = nullptr;
    for (int32_t i = 0; i < units; ++i) {
        // Entries are put on the head of the list, so units A, B, C in the file come out as C, B,
        // A.
        auto* e = static_cast<RegionEntry*>(pool_alloc(sizeof(RegionEntry)));
        SymObject* o = new_object();
        e->object = o;
        int32_t id = rd();
        define(id, o, S_OBJECT);
        int32_t f[4];
        bscanf("%d,%d,%d,%d\n", &f[0], &f[1], &f[2], &f[3]);
        int32_t origin, unit_name;
        bscanf("%d,%d\n", &origin, &unit_name);
        o->name = map_name(f[0]);
        o->kind = f[1];
        // Only FLAG_WRITTEN is cleared here, while REC_OBJECT also clears FLAG_BEING_WRITTEN.
        o->flags = static_cast<uint32_t>(f[2]) & ~FLAG_WRITTEN;
        // Unlike REC_OBJECT, any origin is replaced by current_origin when keep_file_origins is
        // zero.
        o->origin_file = keep_file_origins ? map_name(origin) : current_origin;
        o->unit_name = map_name(unit_name);
        // Only entities, architectures, configurations and packages are accepted as units.
        switch (o->kind) {
            case KIND_ENTITY: case KIND_ARCHITECTURE: case KIND_CONFIGURATION: case KIND_PACKAGE: break;
            default: invalid();
        }
        unit_objects.push_back(o);
        payload_ids.push_back(f[3]);
        e->next = last;
        last = e;
    }
    RegionList* head = new_region_list();
    head->first = last;

    // Reads records until REC_GRAPH_END, each dispatched by its marker.
    for (int32_t marker = rd(); marker != REC_GRAPH_END; marker = rd()) read_record(marker);

    // Unit payloads are attached only after the whole graph is read, since their records come
    // later. A unit with no payload record makes the file invalid.
    for (size_t i = 0; i < unit_objects.size(); ++i) {
        void* p = payload_for(payload_ids[i], unit_objects[i]->kind);
        if (!p) invalid();
        unit_objects[i]->payload = p;
    }
    // Undoes the setup in reverse order: first the STANDARD use region, then the TEXTIO scope.
    if (standard_use) pop_use_region();
    if (std_textio) close_scope();
    return head;
}
