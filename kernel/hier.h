// The design hierarchy as the signal browser shows it, the hexadecimal view
// of short bit vectors, and the display classification of types.
#pragma once
#include <cstdint>

#include "names.h"
#include "types.h"

struct browser_object_t {
    const char *name;           // after the last '.' of the object's full name
    int32_t *marks;             // [0] watched, [1] traced
    browser_object_t *next;
    scope_node_t *node;
};

struct browser_block_t {
    int32_t flags;              // 1 open, 2 selected
    const char *name;           // after the last '.' of the block's full name
    char *text;                 // owned, null when built
    browser_block_t *next;
    browser_block_t *child;
    browser_object_t *objects;
};

// Frees the parent's first child subtree and hangs a new open block labelled
// `label` there, holding the scope tree's roots.
void build_hierarchy_tree(const char *label, browser_block_t *parent);
void free_hierarchy_tree(browser_block_t *block);
// Sets the watched (watch 1) or traced mark of every browser entry of the
// object (or of the vector whose ".hex" view it is) below root; a mark that
// was set already removes the existing watch or trace of that name first.
void mark_browser_items(browser_block_t *root, scope_node_t *object, int watch);
// The ".hex" view of a bit vector of 5 to 32 elements (one-dimensional when
// its type is an array type), else the object itself.
scope_node_t *browser_hex_view_of(scope_node_t *object);

enum {
    DISPLAY_NUMERIC = 1, DISPLAY_VECTOR = 2, DISPLAY_CHAR_LITERALS = 4, DISPLAY_BYTE = 0x10
};
enum display_class {
    DC_BITLIKE = 0, DC_ENUM = 1, DC_INTEGER = 2, DC_REAL = 3, DC_TIME = 4, DC_CHAR = 5,
    DC_OTHER = 6
};

struct display_desc_t {
    int32_t flags;
    int32_t display_class;
    int32_t pos0;               // position of the literal '0', -1 when absent
    int32_t pos1;
    int32_t dims;               // dimension count expected
    char **literals;            // null-terminated, or null
    type_desc_t *type;
};

void classify_display_type(display_desc_t *d, int numeric);

// Cycle arena and the standard VHDL files, once, when a front end is set up.
void init_kernel_runtime();
