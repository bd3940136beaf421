// Buffer-parser bridge: every VHDL buffer of the text engine keeps its own
// parse tree, current node and error ranges; each operation swaps the
// buffer's state into the parser, runs, and saves it back.
#pragma once
#include "txe.h"
#include "vhdlparse.h"

// The buffer whose parse or re-parse runs (or ran last); hooks reach the
// buffer's text and file item through it.
extern TextBuffer* vhdl_current_buffer;

// Called after every parse and re-parse of a buffer (turns the queued
// declaration records into design items); none by default.
void vhdl_set_after_parse(void (*fn)(TextBuffer* buffer));

void vhdl_parse_buffer(TextBuffer* buffer, LineNode* first, int column);
void vhdl_reparse(TextBuffer* buffer, int change);
void vhdl_set_cursor(TextBuffer* buffer, long offset);
prs_node* vhdl_node_at(TextBuffer* buffer, long offset);
void vhdl_shift(TextBuffer* buffer, int32_t offset, int32_t change);
void vhdl_error_span(TextBuffer* buffer, int32_t from, int32_t to, int32_t* a, int32_t* b);
int vhdl_indent_level(TextBuffer* buffer, LineNode* line);
// Frees the buffer's tree (hooks see the buffer as the current buffer).
void vhdl_free_tree(TextBuffer* buffer);
// Frees the tree and the saved state of a buffer that goes away.
void vhdl_release(TextBuffer* buffer);
// Message of the last give-up: malformed input made the parser stop parsing
// a buffer (its parsing flag is then cleared); empty when none.
const char* vhdl_bridge_failure();

// The bridge as the text engine's parser link; installs the LineNode line
// operations. vhdl_install_bridge() does both and links it to the engine.
TextParserLink* vhdl_bridge_link();
void vhdl_install_bridge();
