// Parser to design database: the identifier hook classifies declarations and
// queues records for them; after a parse vhdl_add_items turns the records
// into design items under the current buffer's file item.
#pragma once
#include "vhdl_bridge.h"

struct tobj;

// Declaration kinds.
enum {
    DECL_NONE = 0,
    DECL_ENTITY = 1,
    DECL_ARCHITECTURE = 2,
    DECL_PROCESS = 3,
    DECL_PROCEDURE = 4,
    DECL_FUNCTION = 5,
    DECL_VARIABLE = 6,
    DECL_SIGNAL = 7,
    DECL_INTERFACE = 8,
    DECL_CONSTANT = 9,
    DECL_BLOCK = 10,
    DECL_PACKAGE = 11,
    DECL_INSTANCE = 12,
    DECL_PACKAGE_BODY = 13,
    DECL_LIBRARY = 14,
    DECL_USE = 15,
    DECL_TYPE = 16,
    DECL_SUBTYPE = 17,
    DECL_CONFIGSPEC = 18,
};

struct vhdl_decl_record {
    prs_node* node;       // identifier node
    prs_node* decl;       // declaring node
    int kind;
    const char* name;     // the name table's text
    int code;
    int line;
    vhdl_decl_record* next;
};

// Identifier hook: queues a record when the identifier names a declaration
// and the current buffer has a file item.
void vhdl_on_identifier(prs_node* node, int code);
// Kind of declaration an identifier node names (0 when none) and its
// declaring node.
int vhdl_classify_identifier(prs_node* node, prs_node** decl);
// Design item under which the item of a declaration belongs (null when
// none); *parent_node, when given, gets the node that owns it.
tobj* vhdl_item_parent(int kind, prs_node* decl, prs_node** parent_node = nullptr);
tobj* vhdl_generate_parent(prs_node* generate, prs_node** parent_node);
tobj* vhdl_add_process_item(prs_node* process);
// Hands the queued records over to the caller and empties the queue.
void vhdl_take_pending(vhdl_decl_record** head);
// Receives each identifier of a buffer with a file item (completion words);
// none by default.
void vhdl_set_completion(void (*fn)(TextBuffer* buffer, const char* name));

// Turns the queued records into design items and empties the queue.
void vhdl_add_items();
// After-parse routine for the bridge (vhdl_set_after_parse).
void vhdl_items_after_parse(TextBuffer* buffer);
// Text of a node in the current buffer (token_start to end - 1), newly
// allocated; empty for an empty node.
char* vhdl_node_text(const prs_node* node);
