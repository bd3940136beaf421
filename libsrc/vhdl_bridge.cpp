// Buffer-parser bridge over the text engine's buffers and lines.
#include "vhdl_bridge.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Set by parse, re-parse and vhdl_free_tree and cleared when that buffer is released; other calls
// leave it unchanged.
TextBuffer* vhdl_current_buffer = nullptr;

namespace {
void (*after_parse)(TextBuffer*) = nullptr;
// Own copy of the give-up message, since the next prs_guarded call clears the parser's copy.
char failure_text[256];

// ---------------------------------------------------------------- lines
const char* ln_text(void* l) { return static_cast<LineNode*>(l)->text; }
int ln_length(void* l) { return static_cast<LineNode*>(l)->length; }
long ln_offset(void* l) { return static_cast<LineNode*>(l)->offset; }
void* ln_next(void* l) { return static_cast<LineNode*>(l)->next; }
void* ln_prev(void* l) { return static_cast<LineNode*>(l)->previous; }
// The parser reads text lines through these callbacks; each void pointer is a LineNode.
const prs_line_ops line_node_ops = {ln_text, ln_length, ln_offset, ln_next, ln_prev};

// ---------------------------------------------------------------- state swap
prs_error_range* errors_of(TextBuffer* b) { return reinterpret_cast<prs_error_range*>(b->parse_errors); }

// Each buffer's root is its own plain allocation, copied once from the parser's root for its rule
// and name and then emptied: no children, zero span, no flags, no links. vhdl_release frees it
// with std::free.
prs_node* root_copy(TextBuffer* b) {
    if (!b->parse_root) {
        b->parse_root = static_cast<prs_node*>(prs_alloc(sizeof(prs_node)));
        *b->parse_root = *prs.root;
        b->parse_root->first_child = nullptr;
        b->parse_root->start = b->parse_root->end = b->parse_root->token_start = 0;
        b->parse_root->flags = 0;
        b->parse_root->next = b->parse_root->prev = nullptr;
    }
    return b->parse_root;
}

void ensure_parser() {
    // The parser is set up on first use; the LineNode operations are installed on every call.
    if (!prs.root) vhdl_parser_reset();
    prs_set_line_ops(&line_node_ops);
}

// Every entry point brackets parser work between restore and save, so the one global parser state
// holds a single buffer's tree, current node and errors at a time.
void restore(TextBuffer* b) {
    ensure_parser();
    vhdl_restore_state(root_copy(b), b->parse_node, errors_of(b));
}

void save(TextBuffer* b) {
    prs_node* current;
    prs_error_range* errors;
    vhdl_save_state(root_copy(b), &current, &errors);
    b->parse_node = current;
    // Stored under the buffer's own error type; reinterpret_cast keeps the same object.
    b->parse_errors = reinterpret_cast<prs_error*>(errors);
}

// Malformed input: stop parsing this buffer, keep an empty tree.
void give_up(TextBuffer* b) {
    std::snprintf(failure_text, sizeof failure_text, "%s", prs_failure_message());
    // Clearing the parsing flag stops further parsing of this buffer; the state is still saved so
    // the buffer keeps what the parser left.
    b->flags &= ~static_cast<unsigned>(BUF_PARSING);
    save(b);
}

struct cursor_args {
    long offset;
};
void run_set_cursor(void* a) { set_cursor(static_cast<cursor_args*>(a)->offset); }

bool rule_is(const prs_node* n, std::initializer_list<prs_rule_fn> rules) {
    for (prs_rule_fn r : rules)
        if (n->rule == r) return true;
    return false;
}
}  // namespace

void vhdl_set_after_parse(void (*fn)(TextBuffer*)) { after_parse = fn; }

const char* vhdl_bridge_failure() { return failure_text; }

void vhdl_parse_buffer(TextBuffer* buffer, LineNode* first, int column) {
    vhdl_current_buffer = buffer;
    restore(buffer);
    // A full parse starts from an empty root: old children and error ranges are freed and the root
    // made current.
    prs_free_subtree(prs.root->first_child);
    prs.root->first_child = nullptr;
    prs_free_error_list(prs.errors);
    prs.errors = nullptr;
    prs.current = prs.root;
    // A nonzero result means the parser gave up on malformed input.
    if (vhdl_parse_lines(first, column)) {
        give_up(buffer);
        return;
    }
    save(buffer);
    // Runs only after a parse that did not give up.
    if (after_parse) after_parse(buffer);
}

void vhdl_reparse(TextBuffer* buffer, int change) {
    vhdl_current_buffer = buffer;
    restore(buffer);
    if (vhdl_reparse_lines(buffer->edit_start, buffer->edit_end - 1, change, buffer->current_line,
                           buffer->cursor_line)) {
        give_up(buffer);
        return;
    }
    save(buffer);
    if (after_parse) after_parse(buffer);
}

void vhdl_set_cursor(TextBuffer* buffer, long offset) {
    restore(buffer);
    cursor_args a{offset};
    // set_cursor runs under a guard, so a give-up inside it returns here; the tree is then cleared
    // before the state is saved.
    if (prs_guarded(run_set_cursor, &a)) {
        vhdl_clear_tree();
        give_up(buffer);
        return;
    }
    save(buffer);
}

prs_node* vhdl_node_at(TextBuffer* buffer, long offset) {
    restore(buffer);
    // Query only: the state is restored but not saved, and the parser keeps this buffer loaded.
    return prs_node_at(offset);
}

void vhdl_shift(TextBuffer* buffer, int32_t offset, int32_t change) {
    restore(buffer);
    prs_shift(offset, change);
    save(buffer);
}

void vhdl_error_span(TextBuffer* buffer, int32_t from, int32_t to, int32_t* a, int32_t* b) {
    restore(buffer);
    prs_error_span(from, to, a, b);
    save(buffer);
}

int vhdl_indent_level(TextBuffer* buffer, LineNode* line) {
    int i = 0;
    while (i < line->length && std::isspace(static_cast<unsigned char>(line->text[i]))) ++i;
    // Looks up the first non-space character, or the line start on a blank line.
    long offset = i < line->length ? line->offset + i : line->offset;
    prs_node* node = vhdl_node_at(buffer, offset);
    if (!node) return 0;
    using namespace vhdl;
    int count = 0;
    // One extra level when the node found starts past this line's end, has a preceding sibling and
    // sits directly in one of these block constructs.
    if (node->token_start >= line->offset + line->length && node->prev && node->parent &&
        rule_is(node->parent, {entity_declaration, architecture_body, package_declaration,
                               process_statement, if_statement, case_statement, loop_statement,
                               subprogram_body}))
        count = 1;
    const prs_node* from = nullptr;
    // Then one level per enclosing rule in the list; a generate_statement counts only when reached
    // from a child flagged as a repetition. A statement inside a process in an architecture's
    // statement part, say, gives 2 from sequence_of_statements and architecture_statement_part.
    for (const prs_node* n = node; n; from = n, n = n->parent) {
        if (rule_is(n, {sequence_of_statements, process_declarative_part, entity_header,
                        entity_declarative_part, entity_statement_part, architecture_declarative_part,
                        architecture_statement_part, generic_map_aspect, port_map_aspect, interface_list,
                        association_list, signal_assignment_body, variable_assignment_body, block_header,
                        block_declarative_part, block_statement_part, subprogram_declarative_part,
                        package_declarative_part, package_body_declarative_part}))
            ++count;
        else if (n->rule == generate_statement && from && (from->flags & PRS_F_REP))
            ++count;
    }
    return count;
}

void vhdl_free_tree(TextBuffer* buffer) {
    vhdl_current_buffer = buffer;
    restore(buffer);
    vhdl_clear_tree();
    save(buffer);
}

void vhdl_release(TextBuffer* buffer) {
    // Freed through vhdl_free_tree so hooks run with this buffer current; the root copy is then
    // released.
    if (buffer->parse_root) {
        vhdl_free_tree(buffer);
        std::free(buffer->parse_root);
        buffer->parse_root = nullptr;
    }
    buffer->parse_node = nullptr;
    buffer->parse_errors = nullptr;
    // Cleared so vhdl_current_buffer does not point at a released buffer.
    if (vhdl_current_buffer == buffer) vhdl_current_buffer = nullptr;
}

namespace {
// Forwards each engine call to the matching vhdl_* function; set_cursor's int offset widens to
// long.
class BridgeLink : public TextParserLink {
public:
    void parse_buffer(TextBuffer* b, LineNode* first, int column) override { vhdl_parse_buffer(b, first, column); }
    void reparse(TextBuffer* b, int difference) override { vhdl_reparse(b, difference); }
    void set_cursor(TextBuffer* b, int offset) override { vhdl_set_cursor(b, offset); }
    void shift(TextBuffer* b, int offset, int delta) override { vhdl_shift(b, offset, delta); }
    int indent_level(TextBuffer* b, LineNode* line) override { return vhdl_indent_level(b, line); }
    void free_tree(TextBuffer* b) override { vhdl_free_tree(b); }
    void release(TextBuffer* b) override { vhdl_release(b); }
};
BridgeLink bridge_link;
}  // namespace

TextParserLink* vhdl_bridge_link() { return &bridge_link; }

void vhdl_install_bridge() {
    // The parser is readied before the engine can call through the link.
    ensure_parser();
    txe_set_parser_link(&bridge_link);
}
