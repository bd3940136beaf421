// Parser glue: terminal functions, the identifier report, state swap,
// reset, guarded full and incremental parses, and tree dumps.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vhdl_grammar_sets.h"
#include "vhdlparse.h"

namespace vhdl {
// The codes passed here are the ones vhdl_token assigns: 128 for double-quoted text, 106 for the
// three-character apostrophe form, 71 for backslash-delimited text, 46 for text starting with a
// digit and 30 for text starting with '#'.
void match_string_literal(const prs_token_set* follow) { prs_match(128, follow); }
void match_character_literal(const prs_token_set* follow) { prs_match(106, follow); }
void match_extended_identifier(const prs_token_set* follow) { prs_match(71, follow); }
void match_decimal_literal(const prs_token_set* follow) { prs_match(46, follow); }
void match_based_literal(const prs_token_set* follow) { prs_match(30, follow); }

// Reports an identifier only when input has moved past position before and the rule's leftmost
// leaf matched without error; otherwise the hook is not called.
void identifier_found(prs_node* node, int32_t before) {
    if (prs_in.position == before) return;
    // Following first children down reaches the leftmost leaf, which is the rule's first token.
    prs_node* leaf = node->first_child;
    while (leaf && leaf->first_child) leaf = leaf->first_child;
    if (!leaf || (leaf->flags & PRS_F_ERROR) || !(leaf->flags & PRS_F_MATCH)) return;
    int code;
    // Code 2 is what prs_scan_name sets for a name that is not a reserved word, and it has already
    // put the interned code in value.
    if (prs_in.tok.code == 2) {
        code = prs_in.tok.value;
    } else if (prs_in.tok.code == 71) {
        // Backslash-delimited text (71) is interned here from its token text, asking for kind 1 as
        // prs_scan_name does. The text is freed after interning.
        char* text = prs_token_text();
        int kind = 1;
        prs_intern(text, &kind, &code);
        std::free(text);
    } else {
        return;
    }
    vhdl_identifier_hook(node, code);
}
}  // namespace vhdl

// The root node is copied by value, but current and errors are saved as pointers only. Restoring
// writes the copy back into the same root object.
void vhdl_save_state(prs_node* root_copy, prs_node** current, prs_error_range** errors) {
    *root_copy = *prs.root;
    *current = prs.current;
    *errors = prs.errors;
}

void vhdl_restore_state(const prs_node* root_copy, prs_node* current, prs_error_range* errors) {
    *prs.root = *root_copy;
    // A null current falls back to the root, so a restore never leaves the cursor unset.
    prs.current = current ? current : prs.root;
    prs.errors = errors;
}

namespace {
[[noreturn]] void out_of_memory() { vhdl_fatal("Out of memory!"); }
}  // namespace

// Keywords load only on the first reset because vhdl_keywords_init clears its pending flag. Later
// resets only replace the root.
void vhdl_parser_reset() {
    prs_set_oom_handler(out_of_memory);  // the symbol table's allocations too
    vhdl_keywords_init();
    prs_new_root();
}

void vhdl_parser_init(prs_identifier_hook identifier, prs_node_hook item_freed,
                      prs_node_hook description, prs_fatal_hook fatal) {
    vhdl_parser_reset();
    vhdl_set_hooks(identifier, item_freed, description, fatal);
}

void vhdl_finish() { prs_finish(); }

void vhdl_clear_tree() {
    prs_node* root = prs.root;
    // The children are detached before they are freed, so the root never points at freed nodes.
    // current moves to the root for the same reason.
    prs_node* first = root->first_child;
    root->first_child = nullptr;
    prs.current = root;
    prs_free_subtree(first);
    prs_free_error_list(prs.errors);
    prs.errors = nullptr;
    // Zeroing the span and flags leaves the root as a fresh empty tree.
    root->start = root->end = root->token_start = 0;
    root->flags = 0;
}

namespace {
struct reparse_args {
    int32_t pos, limit, change;
    void* line;
    int line_number;
};

struct full_args {
    void* first_line;
    int column;
};

void run_full(void* a) {
    auto* f = static_cast<full_args*>(a);
    // A null file with offset 0 and line number 1 means the text is read from first_line, starting
    // at column.
    vhdl_open_input(nullptr, 0, f->first_line, f->column, 1);
    prs_parse(vhdl::design_file, PRS_NCODES);
    vhdl_finish();
}

void run_reparse(void* a) {
    auto* r = static_cast<reparse_args*>(a);
    prs_reparse(vhdl_open_input, r->pos, r->limit, r->change, r->line, r->line_number, PRS_NCODES);
}

// Returns 0 when fn ran to the end and 1 when prs_guarded reported a failure. On failure, the
// inputs pushed during the call are popped back to the depth recorded first, and the tree, the
// error list and the root span are emptied.
int guarded(void (*fn)(void*), void* arg) {
    int depth = prs_input_depth();
    if (prs_guarded(fn, arg) == 0) return 0;
    prs_pop_inputs_to(depth);
    prs_reset_transient();
    // The tree may be half built: drop it whole.
    prs.root->first_child = nullptr;
    prs_free_error_list(prs.errors);
    prs.errors = nullptr;
    prs.current = prs.root;
    prs.root->start = prs.root->end = prs.root->token_start = 0;
    prs.root->flags = 0;
    return 1;
}
}  // namespace

int vhdl_parse_lines(void* first_line, int column) {
    // The arguments go through a struct because guarded passes fn a single pointer.
    full_args a{first_line, column};
    return guarded(run_full, &a);
}

int vhdl_reparse_lines(int32_t pos, int32_t limit, int32_t change, void* line, int line_number) {
    reparse_args a{pos, limit, change, line, line_number};
    return guarded(run_reparse, &a);
}

void vhdl_dump_tree(FILE* out, const prs_node* node, int depth) {
    for (; node; node = node->next) {
        // Each node prints as one line indented two spaces per depth level, so depth 3 gives six
        // spaces. The line holds its name, or '-' for a null or freed name, its alternative code
        // in four hex digits and its half-open range.
        std::fprintf(out, "%*s%s %04X [%d,%d)", depth * 2, "",
                     node->name && node->name != PRS_FREED_NAME ? node->name : "-",
                     prs_alt_code(node), node->start, node->end);
        if (node->lookahead) std::fprintf(out, " la%d", node->lookahead);
        if (node->flags & PRS_F_ERROR) std::fputs(" ERROR", out);
        if (node->flags & PRS_F_MATCH) std::fputs(" M", out);
        std::fputc('\n', out);
        // Children print one level deeper before the walk moves to the next sibling, which gives
        // pre-order output.
        vhdl_dump_tree(out, node->first_child, depth + 1);
    }
}

void vhdl_dump_errors(FILE* out) {
    // in order of position (the list itself is newest first)
    int n = 0;
    for (prs_error_range* r = prs.errors; r; r = r->next) ++n;
    // One extra slot keeps the request above zero bytes when the error list is empty.
    auto* v = static_cast<prs_error_range**>(prs_alloc((n + 1) * sizeof(prs_error_range*)));
    n = 0;
    for (prs_error_range* r = prs.errors; r; r = r->next) v[n++] = r;
    std::sort(v, v + n, [](const prs_error_range* a, const prs_error_range* b) {
        // Ties on from are broken by to, so [4,9) prints before [4,12).
        return a->from != b->from ? a->from < b->from : a->to < b->to;
    });
    for (int i = 0; i < n; ++i) std::fprintf(out, "error [%d,%d)\n", v[i]->from, v[i]->to);
    std::free(v);
}
