// The design's name table (name ids to texts) and scope tree (blocks and
// objects with their descriptions).
#pragma once
#include <cstdint>

struct type_desc_t;

struct name_entry_t {
    int32_t id;
    char *text;
    name_entry_t *next;
};

// Object flags.
enum {
    OBJ_CLASS_MASK = 7,     // value class (3 is bit)
    OBJ_ARRAY = 8,
    OBJ_HEX_VIEW = 0x10,
    OBJ_SPEED_SIGNAL = 0x20
};

struct object_info_t {
    int32_t flags;
    int32_t attr_kind;        // 0..7
    int32_t direction;        // nonzero ascending
    int32_t left;
    int32_t right;
    uint32_t value;           // address once relocated; offset+1 (element
                              // views: position) before
    uint32_t state;           // signal state record address, 0 none
    int32_t state2;           // second state record, -1 none
    int32_t event2;           // second event address, -1 none
    int32_t *event_wake;      // list used up to its first 0 word
    int32_t *trans_wake;
    type_desc_t *type;
};

enum { SCOPE_OBJECT = 0, SCOPE_BLOCK = 1, SCOPE_UNKNOWN = 2 };

struct scope_node_t {
    int32_t id;
    char *name;               // full dotted name
    uint8_t kind;             // SCOPE_*
    object_info_t *info;      // objects only
    int32_t *selection;       // two words: first element, count ('L' only)
    scope_node_t *child;
    scope_node_t *sibling;
};

// The shared empty wake list.
extern int32_t empty_wake_list[1];

void add_name(const char *text, int32_t id);
const char *name_of_id(int32_t id);   // "" when unknown
const char *name_text(int32_t id);    // ids 134..261 are character literals
int32_t id_of_name(const char *text); // case-blind; 0 when none
int32_t highest_name_id();
void free_name_table();

// Readers of section 6 of the open image.
void read_name_table();
void read_scope_tree();

scope_node_t *find_scope_child(scope_node_t *list, int32_t id);
void relocate_scope_tree_once(scope_node_t *roots);
void load_bv_interface(const char *path, int count, const char *names,
                       uint32_t address, uint32_t stride);
const char *object_name_at(scope_node_t *roots, uint32_t address);
void free_scope_tree(scope_node_t *roots);
