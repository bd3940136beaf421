// Symbol objects: the record of every declared or denoted thing of the
// analyzer and the elaborator, the object kinds with their payload records,
// and the operations that make objects and payloads.
#pragma once
#include <cstddef>
#include <cstdint>

struct SymObject;
struct ExprNode;
struct ValueRec;
struct RangeRec;
struct RegionList;
struct ContextEntry;
struct LibraryRec;
struct BindingRec;
struct ConfigTreeNode;
struct ChoiceRec;
struct AggregateElement;

enum ObjectKind : int32_t {
    KIND_UNDEFINED = 0,
    KIND_UNIVERSAL_TYPE = 1,
    KIND_ENUM_TYPE = 2,
    KIND_ENUM_LITERAL = 3,
    KIND_SUBTYPE = 4,
    KIND_SECONDARY_UNIT = 5,
    KIND_PRIMARY_UNIT = 6,
    KIND_PHYSICAL_TYPE = 7,
    KIND_RECORD_TYPE = 8,
    KIND_ACCESS_TYPE = 9,
    KIND_FILE_TYPE = 10,
    KIND_ARRAY_SUBTYPE = 11,
    KIND_INCOMPLETE_TYPE = 12,
    KIND_VARIABLE = 13,
    KIND_RESERVED_14 = 14,
    KIND_ATTRIBUTE = 15,
    KIND_CONSTANT = 16,
    KIND_SIGNAL = 17,
    KIND_FILE = 18,
    KIND_ALIAS = 19,
    KIND_COMPONENT = 20,
    KIND_SELECTED_NAME = 21,
    KIND_INDEXED_NAME = 22,
    KIND_SLICE_NAME = 23,
    KIND_ATTRIBUTE_NAME = 24,
    KIND_SUBPROGRAM = 25,
    KIND_ARCHITECTURE = 26,
    KIND_ENTITY = 27,
    KIND_CONFIGURATION = 28,
    KIND_BLOCK = 29,
    KIND_GENERATE = 30,
    KIND_PACKAGE = 31,
    KIND_CONFIG_SPEC = 32,
    KIND_DISCONNECTION_SPEC = 33,
    KIND_ASSOCIATION = 34,
    KIND_AGGREGATE = 35,
    KIND_CALL = 36,
    KIND_ALLOCATOR = 37,
    KIND_ARRAY_TYPE = 38,
    KIND_GENERIC_VALUE = 39,
    KIND_LOOP = 40,
    KIND_CONCURRENT_ASSERTION = 41,
    KIND_CONCURRENT_STATEMENT = 42,
    KIND_PROCESS = 43,
    KIND_INSTANCE = 44,
    KIND_REGION = 53,
    KIND_LIBRARY = 54,
    KIND_RECORD_ELEMENT = 56,
    KIND_EXTERNAL_OPERAND = 63,
};
constexpr int KIND_CODE_COUNT = 64;
// The "no kind" value of the preferred kind.
constexpr int32_t KIND_NONE = 126;

// Flag bits. Several bits mean different things on different kinds.
enum ObjectFlag : uint32_t {
    FLAG_MODE_MASK = 0x0F,        // interface mode 1 in .. 5 linkage; file open mode + 1
    MODE_IN = 1,
    MODE_OUT = 2,
    MODE_INOUT = 3,
    MODE_BUFFER = 4,
    MODE_LINKAGE = 5,
    FLAG_NAME_LIST_MASK = 0x03,   // specifications: 0 named, 1 others, 2 all
    FLAG_CHARACTER_TYPE = 0x01,   // KIND_ENUM_TYPE
    FLAG_IMPURE = 0x01,           // KIND_SUBPROGRAM
    FLAG_NAMED_SUFFIX = 0x01,     // KIND_SELECTED_NAME (clear: .all)
    FLAG_FOR_GENERATE = 0x02,     // KIND_GENERATE
    FLAG_NONOBJECT_ALIAS = 0x08,  // KIND_ALIAS
    FLAG_PACKAGE_SIGNAL = 0x08,   // KIND_SIGNAL
    FLAG_VITAL_LEVEL0 = 0x08,     // KIND_ENTITY, KIND_ARCHITECTURE
    FLAG_PREDEFINED_ATTR = 0x10,  // KIND_ATTRIBUTE
    FLAG_ACTUAL_CONVERSION = 0x10,// KIND_ASSOCIATION
    FLAG_NONSTATIC_CONST = 0x20,  // KIND_VARIABLE
    FLAG_HAS_BODY = 0x20,         // KIND_SUBPROGRAM
    FLAG_FORMAL_CONVERSION = 0x20,// KIND_ASSOCIATION
    FLAG_UNCONSTRAINED_GENERIC = 0x20, // KIND_GENERIC_VALUE
    FLAG_ASSIGNED = 0x20,         // buffer signals and variables
    FLAG_SIGNAL_KIND_MASK = 0x30, // KIND_SIGNAL: 0 unresolved, 1 resolved/bus, 2 register
    FLAG_HIDDEN = 0x40,           // declared in a package body; architecture with instances
    FLAG_INTERFACE = 0x100,       // interface objects
    FLAG_SUBTYPE_DECL = 0x100,    // KIND_SUBTYPE
    FLAG_BASE_ARRAY = 0x100,      // KIND_ARRAY_SUBTYPE: base_array valid
    FLAG_WRITTEN = 0x200,         // emitted by the object-file writer; formal has an actual
    FLAG_FOREIGN = 0x400,         // KIND_SUBPROGRAM
    FLAG_POSTPONED = 0x400,       // KIND_PROCESS
    FLAG_SIGNAL_PARAM = 0x400,    // signal parameter whose mode is not out
    FLAG_VITAL_LEVEL1 = 0x400,    // KIND_ENTITY, KIND_ARCHITECTURE
    FLAG_EXTERNAL = 0x800,        // predefined object
    FLAG_BEING_WRITTEN = 0x1000,
};

// One record for both programs: twelve machine words. The analyzer uses the
// first seven, `parked_association` and `link`; the elaborator also uses
// `attributes` (eighth word), `work` (eleventh) and `link` as its chain word
// (twelfth).
struct SymObject {
    int32_t id;
    int32_t name;
    int32_t kind;
    uint32_t flags;
    int32_t origin_file;
    int32_t unit_name;
    void* payload;
    void* attributes;
    SymObject* parked_association;
    void* spare;
    union {
        int32_t work;
        void* work_ptr;
    };
    SymObject* link;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(SymObject) == 48, "SymObject is twelve 32-bit words");
#endif

// One element of an ordered list (interface lists, literal lists, ...).
struct ListEntry {
    int32_t record_id;
    int32_t position;
    SymObject* object;
    ListEntry* next;
};

// A label of a configuration specification.
struct LabelNode {
    int32_t label;
    LabelNode* next;
};

// One index of an indexed name.
struct IndexNode {
    ExprNode* expr;
    IndexNode* next;
};

// Formal designator of an association: conversion flag, formal name id and
// the formal conversion function.
struct FormalDesignator {
    int32_t conversion;
    int32_t name;
    SymObject* function;
};

// Payload records, in field order. Kinds written to object files start with
// `record_id`; the transient kinds 21-24, 33, 35, 36 do not.
struct EnumTypePayload { int32_t record_id; ListEntry* literals; };
struct SubtypePayload { int32_t record_id; SymObject* base_type; RangeRec* range; SymObject* resolution_function; };
struct UnitPayload { int32_t record_id; double value; SymObject* physical_type; };
struct PhysicalTypePayload { int32_t record_id; RangeRec* range; SymObject* primary_unit; ListEntry* secondary_units; };
struct RecordTypePayload { int32_t record_id; ListEntry* elements; };
struct AccessTypePayload { int32_t record_id; SymObject* designated_type; };
struct FileTypePayload { int32_t record_id; SymObject* element_type; };
struct ArrayPayload { int32_t record_id; int32_t dimensions; SymObject* element_type; SymObject* base_array; ListEntry* index_subtypes; };
struct VariablePayload { int32_t record_id; SymObject* type; ExprNode* initial_value; };
struct AttributePayload { int32_t record_id; int32_t entity_class; SymObject* type; ListEntry* entity_names; ExprNode* attribute_value; };
struct SignalPayload { int32_t record_id; SymObject* type; ExprNode* initial_value; };
struct FilePayload { int32_t record_id; ExprNode* logical_name; SymObject* type; };
struct AliasPayload { int32_t record_id; SymObject* type; SymObject* aliased_name; };
struct ComponentPayload { int32_t record_id; RegionList* region; ListEntry* generics; ListEntry* ports; };
struct SelectedNamePayload { SymObject* prefix; int32_t suffix; };
struct IndexedNamePayload { SymObject* prefix; IndexNode* indexes; };
struct SliceNamePayload { SymObject* prefix; RangeRec* range; SymObject* slice_subtype; };
struct AttributeNamePayload { SymObject* prefix; SymObject* attribute; ExprNode* parameter; };
struct SubprogramPayload { int32_t record_id; int32_t body_number; RegionList* region; ListEntry* parameters; SymObject* return_type; int32_t overload_index; };
struct ArchitecturePayload { int32_t record_id; SymObject* entity; ContextEntry* context; RegionList* region; int32_t static_design; int32_t no_instances; int32_t structural; };
struct EntityPayload { int32_t record_id; RegionList* region; ContextEntry* context; LibraryRec* libraries; ListEntry* generics; ListEntry* ports; SymObject* latest_architecture; SymObject* name_constant; };
struct ConfigurationPayload { int32_t record_id; RegionList* region; ConfigTreeNode* configuration_tree; };
struct BlockPayload { int32_t record_id; ListEntry* generics; ListEntry* ports; ListEntry* generic_map; ListEntry* port_map; RegionList* region; int32_t no_instances; int32_t structural; };
struct RegionPayload { int32_t record_id; RegionList* region; };  // 30, 41, 42, 43, 53, 54
struct PackagePayload { int32_t record_id; RegionList* region; ContextEntry* context; ContextEntry* body_context; };
struct ConfigSpecPayload { int32_t record_id; LabelNode* labels; SymObject* component; BindingRec* binding; };
struct DisconnectionSpecPayload { ListEntry* signals; SymObject* type; ExprNode* delay; };
struct AssociationPayload { int32_t record_id; int32_t association_kind; ExprNode* actual_expression; SymObject* actual_object; SymObject* formal_conversion; SymObject* type; FormalDesignator* formal_designator; };
struct AggregatePayload { SymObject* type; AggregateElement* aggregate_elements; };
struct CallPayload { SymObject* callee; ListEntry* arguments; };
struct AllocatorPayload { int32_t record_id; SymObject* type; ExprNode* initial_value; };
struct LoopPayload { int32_t record_id; RegionList* region; int32_t open; };
struct InstancePayload { int32_t record_id; ListEntry* generic_map; ListEntry* port_map; SymObject* binding; SymObject* component; int32_t source_line; };
struct RecordElementPayload { int32_t record_id; SymObject* type; ExprNode* initial_value; };

// Association kinds.
enum AssociationKind : int32_t {
    ASSOC_OBJECT = 0,
    ASSOC_FORMAL_CONVERSION = 1,
    ASSOC_EXPRESSION = 2,
    ASSOC_OPEN = 3,
};

// Creation state shared by every object creation.
extern int32_t object_id_counter;      // next object id; starts at 1
extern int32_t current_reading_file;   // name id of the object file being read, else 0
extern int32_t current_unit_name;      // simple name id of the unit under analysis

// Payload size of a kind code (0 for kinds without payload and unknown codes).
size_t payload_size(int32_t kind);

// A fresh object: next id, current reading file and unit name, all else 0.
SymObject* new_object();
// new_object with name 126, the given kind and its payload.
SymObject* new_anonymous_object(int32_t kind);
// A fresh zero-filled expression node.
ExprNode* new_expr_node();
// Gives the object a fresh zero-filled payload of its current kind (kinds
// without payload keep what they have).
void alloc_payload(SymObject* obj);
// Replaces the payload by a shallow copy of it.
void clone_payload(SymObject* obj);
// Frees a chain of heap-allocated temporary nodes (ListEntry shape) with
// their objects and payloads.
void free_temp_object_list(ListEntry* list);
// Resets the creation state (id counter 1, reading file 0, unit name 0).
void reset_object_state();
// True for the kinds whose declarations a selected name can reach through
// them: entity, architecture, block, process, loop, package, library,
// configuration.
bool is_unit_kind(const SymObject* d);
// Pool-allocated list entries: a new one, one put in front, one appended.
ListEntry* new_list_entry(SymObject* obj);
void list_push_front(ListEntry*& head, SymObject* obj);
void list_append(ListEntry*& head, SymObject* obj);
// Reverses a chain of list entries in place; the new head.
ListEntry* reverse_list_entries(ListEntry* list);
// True for types and subtypes of every class (null: false).
bool is_type_object(const SymObject* o);

// Typed payload access; null when the object is null.
template <class P>
inline P* pl(const SymObject* obj) {
    return obj ? static_cast<P*>(obj->payload) : nullptr;
}
