// Symbol objects and payloads.
#include "symobj.h"

#include <cstdlib>
#include <cstring>

#include "exprval.h"
#include "pools.h"

// Creates symbol objects and payloads from the node pool, stamping each object with the next id
// and the current file and unit from three globals that reset_object_state rewinds. A constexpr
// table indexed by kind code gives payload sizes, so alloc_payload and clone_payload work on the
// same kinds and give nothing to the rest. Also holds kind predicates and helpers for
// pool-allocated ListEntry chains. free_temp_object_list, by contrast, releases with std::free and
// so expects heap-made chains.
int32_t object_id_counter = 1;
int32_t current_reading_file = 0;
int32_t current_unit_name = 0;

namespace {

// Payload size by kind code; 0 for kinds without payload and unused codes.
struct PayloadSizes {
    // Value-initialised to zero, so codes not set below (0, 1, 12, 14, 45-52, 55, 57-63) have no
    // payload.
    size_t size[KIND_CODE_COUNT] = {};
    constexpr PayloadSizes() {
        size[KIND_ENUM_TYPE] = sizeof(EnumTypePayload);
        // Enumeration literals, constants and generic values share the ValueRec payload.
        size[KIND_ENUM_LITERAL] = sizeof(ValueRec);
        size[KIND_SUBTYPE] = sizeof(SubtypePayload);
        size[KIND_SECONDARY_UNIT] = sizeof(UnitPayload);
        size[KIND_PRIMARY_UNIT] = sizeof(UnitPayload);
        size[KIND_PHYSICAL_TYPE] = sizeof(PhysicalTypePayload);
        size[KIND_RECORD_TYPE] = sizeof(RecordTypePayload);
        size[KIND_ACCESS_TYPE] = sizeof(AccessTypePayload);
        size[KIND_FILE_TYPE] = sizeof(FileTypePayload);
        size[KIND_ARRAY_SUBTYPE] = sizeof(ArrayPayload);
        size[KIND_VARIABLE] = sizeof(VariablePayload);
        size[KIND_ATTRIBUTE] = sizeof(AttributePayload);
        size[KIND_CONSTANT] = sizeof(ValueRec);
        size[KIND_SIGNAL] = sizeof(SignalPayload);
        size[KIND_FILE] = sizeof(FilePayload);
        size[KIND_ALIAS] = sizeof(AliasPayload);
        size[KIND_COMPONENT] = sizeof(ComponentPayload);
        size[KIND_SELECTED_NAME] = sizeof(SelectedNamePayload);
        size[KIND_INDEXED_NAME] = sizeof(IndexedNamePayload);
        size[KIND_SLICE_NAME] = sizeof(SliceNamePayload);
        size[KIND_ATTRIBUTE_NAME] = sizeof(AttributeNamePayload);
        size[KIND_SUBPROGRAM] = sizeof(SubprogramPayload);
        size[KIND_ARCHITECTURE] = sizeof(ArchitecturePayload);
        size[KIND_ENTITY] = sizeof(EntityPayload);
        size[KIND_CONFIGURATION] = sizeof(ConfigurationPayload);
        size[KIND_BLOCK] = sizeof(BlockPayload);
        size[KIND_GENERATE] = sizeof(RegionPayload);
        size[KIND_PACKAGE] = sizeof(PackagePayload);
        size[KIND_CONFIG_SPEC] = sizeof(ConfigSpecPayload);
        size[KIND_DISCONNECTION_SPEC] = sizeof(DisconnectionSpecPayload);
        size[KIND_ASSOCIATION] = sizeof(AssociationPayload);
        size[KIND_AGGREGATE] = sizeof(AggregatePayload);
        size[KIND_CALL] = sizeof(CallPayload);
        size[KIND_ALLOCATOR] = sizeof(AllocatorPayload);
        size[KIND_ARRAY_TYPE] = sizeof(ArrayPayload);
        size[KIND_GENERIC_VALUE] = sizeof(ValueRec);
        size[KIND_LOOP] = sizeof(LoopPayload);
        size[KIND_CONCURRENT_ASSERTION] = sizeof(RegionPayload);
        size[KIND_CONCURRENT_STATEMENT] = sizeof(RegionPayload);
        size[KIND_PROCESS] = sizeof(RegionPayload);
        size[KIND_INSTANCE] = sizeof(InstancePayload);
        size[KIND_REGION] = sizeof(RegionPayload);
        size[KIND_LIBRARY] = sizeof(RegionPayload);
        size[KIND_RECORD_ELEMENT] = sizeof(RecordElementPayload);
    }
};
constexpr PayloadSizes kPayloadSizes;

} // namespace

size_t payload_size(int32_t kind) {
    // Codes outside 0..63, such as KIND_NONE (126), give 0 without indexing the table.
    if (kind < 0 || kind >= KIND_CODE_COUNT) return 0;
    return kPayloadSizes.size[kind];
}

SymObject* new_object() {
    auto* obj = static_cast<SymObject*>(node_alloc(sizeof(SymObject)));
    // Post-increment: after a reset the first object gets id 1.
    obj->id = object_id_counter++;
    obj->origin_file = current_reading_file;
    obj->unit_name = current_unit_name;
    return obj;
}

SymObject* new_anonymous_object(int32_t kind) {
    SymObject* obj = new_object();
    obj->name = KIND_NONE;  // 126: anonymous
    obj->kind = kind;
    alloc_payload(obj);
    return obj;
}

ExprNode* new_expr_node() { return static_cast<ExprNode*>(node_alloc(sizeof(ExprNode))); }

// The kind must be set first. Kinds of size 0 keep their old payload pointer.
void alloc_payload(SymObject* obj) {
    size_t n = payload_size(obj->kind);
    if (n) obj->payload = node_alloc(n);
}

// Shallow: pointers inside the copied payload are still shared with the old one. With a null
// payload, the new block is left as node_alloc returns it. Kinds of size 0 are left alone.
void clone_payload(SymObject* obj) {
    size_t n = payload_size(obj->kind);
    if (!n) return;
    void* copy = node_alloc(n);
    if (obj->payload) std::memcpy(copy, obj->payload, n);
    obj->payload = copy;
}

// Each node, its object and the object's payload go to std::free; a node with a null object frees
// only itself.
void free_temp_object_list(ListEntry* list) {
    while (list) {
        ListEntry* next = list->next;
        if (list->object) {
            std::free(list->object->payload);
            std::free(list->object);
        }
        std::free(list);
        list = next;
    }
}

// Pools, objects and scopes are not touched.
void reset_object_state() {
    object_id_counter = 1;
    current_reading_file = 0;
    current_unit_name = 0;
}

bool is_unit_kind(const SymObject* d) {
    switch (d ? d->kind : -1) {
        case KIND_ENTITY:
        case KIND_ARCHITECTURE:
        case KIND_BLOCK:
        case KIND_PROCESS:
        case KIND_LOOP:
        case KIND_PACKAGE:
        case KIND_LIBRARY:
        case KIND_CONFIGURATION: return true;
        default: return false;
    }
}

bool is_type_object(const SymObject* o) {
    switch (o ? o->kind : -1) {
        case KIND_UNIVERSAL_TYPE: case KIND_ENUM_TYPE: case KIND_SUBTYPE: case KIND_PHYSICAL_TYPE:
        case KIND_RECORD_TYPE: case KIND_ACCESS_TYPE: case KIND_FILE_TYPE: case KIND_ARRAY_SUBTYPE:
        case KIND_INCOMPLETE_TYPE: case KIND_ARRAY_TYPE: return true;
        default: return false;
    }
}

// The old head becomes the tail with a null next.
ListEntry* reverse_list_entries(ListEntry* list) {
    ListEntry* out = nullptr;
    while (list) {
        ListEntry* next = list->next;
        list->next = out;
        out = list;
        list = next;
    }
    return out;
}

ListEntry* new_list_entry(SymObject* obj) {
    auto* e = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
    e->object = obj;
    return e;
}

void list_push_front(ListEntry*& head, SymObject* obj) {
    ListEntry* e = new_list_entry(obj);
    e->next = head;
    head = e;
}

// Walks to the tail, so each append costs the list's length; on an empty list the reference makes
// the entry the head.
void list_append(ListEntry*& head, SymObject* obj) {
    ListEntry** link = &head;
    while (*link) link = &(*link)->next;
    *link = new_list_entry(obj);
}
