// VHDL parser: token function and reserved words, the rule functions, the
// glue that swaps a buffer's tree in and out of the runtime, and helpers to
// parse line lists and print trees.
#pragma once
#include <cstdio>

#include "prsedt.h"
#include "vhdl_rules.h"

// ---------------------------------------------------------------- lexer
void vhdl_token();
// Opens VHDL input over a file or a line list (see prs_push_input).
void vhdl_open_input(FILE* file, long offset, void* line, int column, int line_number);
// Enters the 97 reserved words once; later calls do nothing.
void vhdl_keywords_init();
int vhdl_reserved_word_count();
prs_symtab* vhdl_symtab();
void prs_scan_name();
void prs_scan_number();

// ---------------------------------------------------------------- glue
void vhdl_save_state(prs_node* root_copy, prs_node** current, prs_error_range** errors);
void vhdl_restore_state(const prs_node* root_copy, prs_node* current, prs_error_range* errors);
// Reserved words, then a new root node.
void vhdl_parser_reset();
// vhdl_parser_reset, then installs the four hooks.
void vhdl_parser_init(prs_identifier_hook identifier, prs_node_hook item_freed,
                      prs_node_hook description, prs_fatal_hook fatal);
void vhdl_finish();

// Full parse of a line list from a column of its first line (offset 0 there),
// with the current root. Returns 0, or 1 when malformed input made the parser
// give up (the tree is then empty and prs_failure_message() tells why).
int vhdl_parse_lines(void* first_line, int column = 0);
// Re-parse after an edit of `line` (number line_number) between pos and
// limit that changed the text length by change. Returns 0, or 1 after a
// give-up (tree emptied as above).
int vhdl_reparse_lines(int32_t pos, int32_t limit, int32_t change, void* line, int line_number);
// Frees the tree below the root and its error ranges.
void vhdl_clear_tree();

// ---------------------------------------------------------------- dumps
// One line per node: depth indentation, name, alternative code, span,
// lookahead and flags; error ranges after the tree.
void vhdl_dump_tree(FILE* out, const prs_node* node, int depth);
void vhdl_dump_errors(FILE* out);
