// Parser runtime: parse-tree nodes, token sets, character input with its
// lookahead ring, rule protocol, syntax-error recovery, incremental re-parse.
// One global state; one parse or re-parse at a time, on one thread.
#pragma once
#include <cstdint>
#include <cstdio>

#include "nametab.h"

// ---------------------------------------------------------------- token sets
// Word 0 holds the number W of 32-bit words that follow; code c is bit c%32
// of word 1 + c/32.
using prs_token_set = uint32_t;
enum { PRS_NCODES = 135, PRS_SET_WORDS = 6 };

prs_token_set* prs_set_new(int ncodes);
void prs_set_add(prs_token_set* set, int code);
int prs_set_has(const prs_token_set* set, int code);
// dest := a | b over a's word count; 1 when a word of dest changed.
int prs_set_union(const prs_token_set* a, const prs_token_set* b, prs_token_set* dest);
void prs_set_clear(prs_token_set* set);
// Copy of a (W from a) into dest.
void prs_set_copy(const prs_token_set* a, prs_token_set* dest);

// ---------------------------------------------------------------- tree nodes
struct prs_node;
using prs_rule_fn = prs_node* (*)(const prs_token_set* follow);

enum : uint8_t {
    PRS_F_DESCR = 0x04,   // holds part of the description of an enclosing item
    PRS_F_MATCH = 0x08,   // a terminal was matched on this node
    PRS_F_REP = 0x10,     // repetition iteration or terminator
    PRS_F_ERROR = 0x20,   // error node
    PRS_F_OPEN = 0x40,    // a rule has entered the node and waits for its first child
    PRS_F_ITEM = 0x80,    // owns the design item in `item`
};

struct prs_node {
    void* item;                   // design item attached by the bridge
    prs_rule_fn rule;             // rule that produced the node
    const prs_token_set* follow;  // recovery set of the element
    const char* name;             // rule name, or "name"/"number"/"token"
    uint8_t alt_lo;               // resume state of this element
    uint8_t alt_hi;               // resume state after it
    uint8_t lookahead;            // tokens the deciding choice looked at
    uint8_t flags;
    int32_t start, end;           // span (start -1 while opened, not started)
    int32_t token_start;          // first character of the first token
    prs_node *prev, *next;
    prs_node* owner;              // lookahead owner
    prs_node* parent;
    prs_node* first_child;
};

// Name given to a node while it is being freed.
#define PRS_FREED_NAME (reinterpret_cast<const char*>(~uintptr_t(0)))

inline int prs_alt_code(const prs_node* n) {
    return n->alt_lo | (n->alt_hi << 8) | ((n->flags & PRS_F_REP) ? 0x8000 : 0);
}

struct prs_error_range {
    int32_t from, to;
    prs_error_range* next;
};

struct prs_peek_record {
    int16_t count;
    prs_node* node;
    prs_peek_record* next;
};

// ---------------------------------------------------------------- lines
// Source of editor input: the parser reads lines through these operations so
// that it does not depend on the text engine's layout.
struct prs_line_ops {
    const char* (*text)(void* line);
    int (*length)(void* line);
    long (*offset)(void* line);
    void* (*next)(void* line);
    void* (*prev)(void* line);
};
void prs_set_line_ops(const prs_line_ops* ops);
const prs_line_ops* prs_get_line_ops();

// A plain line list usable with the default operations (tests, tools).
struct prs_line {
    char* text;
    int length;
    long offset;
    prs_line *next, *prev;
};
extern const prs_line_ops prs_plain_line_ops;
// Builds a line list from text split at '\n' (offsets without line breaks).
prs_line* prs_lines_from_text(const char* text);
void prs_lines_free(prs_line* first);

// ---------------------------------------------------------------- input
struct prs_token {
    int code;
    int value;
    int scan_start;    // ring index where scanning began
    int skipped;       // characters skipped before the token
    int32_t end;       // offset just past the token
    int column;        // where the character after the token lies
    void* line;
    int32_t token_start;
    int lines;         // line breaks passed
};

using prs_token_fn = void (*)();

struct prs_input_state;

// Opens an input (file or editor lines); returns the line breaks passed while
// reading the first character.
int prs_push_input(FILE* file, long offset, void* line, int column, int line_number,
                   prs_token_fn token_fn, prs_symtab* table);
void prs_pop_input();
int prs_next_char();
// Delivers the last n stored characters again (n <= ring size).
void prs_push_back(int n);
// Character k places after the current one without consuming (0 at a line end
// or end of input).
int prs_peek_char(int k);
long prs_offset();
int prs_fill_lookahead(int n);
void prs_advance();
char* prs_token_text();

// Lexer-side state the token function sets.
struct prs_lexer_token {
    int code;
    int value;
    int32_t start;
};

struct prs_input {
    bool active;
    bool is_file;
    const char* file_data;   // whole file read at open, indexed by position
    char* file_alloc;
    long file_base;          // position of file_data[0]
    bool eof_seen;
    long file_size;
    long file_pos;
    void* line;
    int column;
    void* prev_line;
    int prev_column;
    const char* line_text;
    int line_len;
    int cur;                 // current character
    long chars_read;
    int pushback;
    char ring[1024];
    int ring_wi;
    int lines_advanced;
    int line_number;
    prs_token_fn token_fn;
    prs_symtab* table;
    prs_lexer_token lex;
    // lookahead ring
    prs_token la[16];
    int la_head, la_count;
    // current and previous tokens
    prs_token tok, prev_tok;
    int32_t position;        // end of the current token
};
extern prs_input prs_in;

// Token code of lookahead token k (0 = next); the ring must hold k+1 tokens.
inline int prs_la(int k) { return prs_in.la[(prs_in.la_head + k) & 15].code; }

// ---------------------------------------------------------------- global state
using prs_identifier_hook = void (*)(prs_node* node, int code);
using prs_node_hook = void (*)(prs_node* node);
using prs_fatal_hook = void (*)();

struct prs_state_t {
    prs_node* root;
    prs_node* current;
    prs_node* stop;
    prs_node* last_created;
    int resume;
    bool resume_continues;           // re-parse resumes inside a running repetition
    prs_peek_record* pending;
    prs_peek_record* tracking;       // oldest first
    prs_peek_record* freed_la;       // freed-lookahead list
    prs_error_range* errors;         // newest first
    prs_error_range* old_errors;     // during a re-parse
    prs_error_range* open_range;
    prs_node* error_node;
    bool recovering;
    prs_identifier_hook identifier_hook;
    prs_node_hook item_freed_hook;
    prs_node_hook descr_hook;
    prs_fatal_hook fatal_hook;
    int ncodes;
};
extern prs_state_t prs;

// ---------------------------------------------------------------- tree building
void prs_new_root();
void prs_parse(prs_rule_fn start_rule, int ncodes);
prs_node* prsedt_eof(const prs_token_set* follow);
void prs_enter_rule(prs_rule_fn rule, const char* name);
prs_node* prs_exit_rule();
void prs_alternative(int code, const prs_token_set* follow);
void prs_empty_alternative(int code, const prs_token_set* follow);
void prs_peek(int k);
void prs_commit_peek();
void prs_match(int token, const prs_token_set* follow);
int prs_match_name(const prs_token_set* follow);
void prs_syntax_error(const prs_token_set* follow);
void prs_finish();
void prs_free_subtree(prs_node* node);
void* prs_alloc(size_t size);
void prs_free_error_list(prs_error_range* list);

// ---------------------------------------------------------------- hooks, failures
void vhdl_set_hooks(prs_identifier_hook identifier, prs_node_hook item_freed,
                    prs_node_hook description, prs_fatal_hook fatal);
void vhdl_identifier_hook(prs_node* node, int code);
void vhdl_item_freed_hook(prs_node* node);
void vhdl_descr_freed_hook(prs_node* node);
void vhdl_fatal_hook();
[[noreturn]] void vhdl_fatal(const char* message);
[[noreturn]] void prs_internal_error(const char* file, int line);

// Malformed input (an over-long number, a position no node holds, an
// inconsistent tree) gives up the current parse instead of ending the
// program when a guard is active: prs_guarded runs fn and returns 0, or 1
// after a give-up, with the message in prs_failure_message().
int prs_guarded(void (*fn)(void*), void* arg);
[[noreturn]] void prs_give_up(const char* message);
const char* prs_failure_message();

// ---------------------------------------------------------------- re-parse and positions
using prs_open_fn = void (*)(FILE* file, long offset, void* line, int column, int line_number);
// Give-up support: input nesting depth, closing inputs above a depth, and
// dropping the transient parse state.
int prs_input_depth();
void prs_pop_inputs_to(int depth);
void prs_reset_transient();

void prs_reparse(prs_open_fn open, int32_t pos, int32_t limit, int32_t change, void* line,
                 int line_number, int ncodes);
void set_cursor(long offset);
prs_node* prs_node_at(long offset);
void prs_shift(int32_t offset, int32_t change);
void prs_error_span(int32_t from, int32_t to, int32_t* a, int32_t* b);
void prs_drop_errors(int32_t from, int32_t to);
int prs_in_error_span(int32_t* limit);
void prs_track_lookahead(prs_node* node);
int prs_freed_lookahead();
void prs_replay_to(prs_node* from, prs_node* to);
void prs_replay_after(prs_node* node, int n);
int32_t prs_skip_blanks(void* line, int32_t offset);
// Union of the follow fields of a node and its ancestors into dest.
void prs_follow_union(const prs_node* node, prs_token_set* dest);
