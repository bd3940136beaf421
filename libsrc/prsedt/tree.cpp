// Parse tree, node pool, token sets, rule protocol and error recovery.
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "prsedt.h"

prs_state_t prs;

// ---------------------------------------------------------------- allocation
void* prs_alloc(size_t size) {
    // Zero bytes gives null without allocating; otherwise calloc zero-fills the block, and a
    // failed allocation ends the program through vhdl_fatal, so for a nonzero size this never
    // returns null.
    if (size == 0) return nullptr;
    void* p = std::calloc(1, size);
    if (!p) vhdl_fatal("Out of memory!");
    return p;
}

namespace {
// Free list of recycled nodes, linked through each node's next field; give_node only pushes onto
// this list, and the blocks are not freed here.
prs_node* free_nodes = nullptr;

// Refills the free list with 512 zeroed nodes when it runs dry, then pops the head and zeroes it
// again so its next link and any old fields are gone before use.
prs_node* take_node() {
    if (!free_nodes) {
        auto* block = static_cast<prs_node*>(prs_alloc(512 * sizeof(prs_node)));
        // Pushing from index 511 down leaves block[0] at the head, so a fresh block is handed out
        // in address order.
        for (int i = 511; i >= 0; --i) {
            block[i].next = free_nodes;
            free_nodes = &block[i];
        }
    }
    prs_node* n = free_nodes;
    free_nodes = n->next;
    std::memset(n, 0, sizeof *n);
    return n;
}

void give_node(prs_node* n) {
    // Clearing before linking means no parent, child or item pointer of a freed node survives into
    // its next use; only next is meaningful while the node sits on the list.
    std::memset(n, 0, sizeof *n);
    n->next = free_nodes;
    free_nodes = n;
}

// Static set holding only end of input; referenced by the root's children.
const prs_token_set* eof_follow() {
    // Built on the first call and kept for the life of the program; only code 0, end of input, is
    // set.
    static prs_token_set* set = nullptr;
    if (!set) {
        set = prs_set_new(PRS_NCODES);
        prs_set_add(set, 0);
    }
    return set;
}
}  // namespace

// ---------------------------------------------------------------- token sets
prs_token_set* prs_set_new(int ncodes) {
    // Word 0 holds the number of 32-bit data words and the bits follow; for ncodes 40, w is (40 +
    // 31) / 32 = 2 and three words are allocated, all zero from calloc, so the new set is empty.
    int w = (ncodes + 31) / 32;
    auto* s = static_cast<prs_token_set*>(prs_alloc((w + 1) * sizeof(prs_token_set)));
    s[0] = w;
    return s;
}

void prs_set_add(prs_token_set* set, int code) {
    // Codes below zero or past the set's words are dropped silently; code 37 sets bit 5 of word 1
    // + 37 / 32 = 2.
    if (code < 0 || code / 32 >= static_cast<int>(set[0])) return;
    set[1 + code / 32] |= 1u << (code % 32);
}

int prs_set_has(const prs_token_set* set, int code) {
    // A null set counts as empty, and out-of-range codes read as absent.
    if (!set || code < 0 || code / 32 >= static_cast<int>(set[0])) return 0;
    return (set[1 + code / 32] >> (code % 32)) & 1;
}

// The word count comes from a; a null or shorter b contributes zero for its missing words. Each
// dest word is read and written only at its own index, so dest may be the same set as a or b. The
// result is 1 when any dest word changed, 0 otherwise.
int prs_set_union(const prs_token_set* a, const prs_token_set* b, prs_token_set* dest) {
    int changed = 0;
    uint32_t w = a[0];
    for (uint32_t i = 1; i <= w; ++i) {
        uint32_t v = a[i] | (b && i <= b[0] ? b[i] : 0);
        if (dest[i] != v) changed = 1;
        dest[i] = v;
    }
    dest[0] = w;
    return changed;
}

void prs_set_clear(prs_token_set* set) {
    // Only the data words are zeroed; the word count in set[0] is kept.
    for (uint32_t i = 1; i <= set[0]; ++i) set[i] = 0;
}

void prs_set_copy(const prs_token_set* a, prs_token_set* dest) {
    // Copies the count word as well, so dest needs room for a[0] + 1 words.
    for (uint32_t i = 0; i <= a[0]; ++i) dest[i] = a[i];
}

// ---------------------------------------------------------------- hooks
void vhdl_set_hooks(prs_identifier_hook identifier, prs_node_hook item_freed,
                    prs_node_hook description, prs_fatal_hook fatal) {
    // Any hook may be null; the vhdl_*_hook wrappers below skip a null hook.
    prs.identifier_hook = identifier;
    prs.item_freed_hook = item_freed;
    prs.descr_hook = description;
    prs.fatal_hook = fatal;
}

void vhdl_identifier_hook(prs_node* node, int code) {
    if (prs.identifier_hook) prs.identifier_hook(node, code);
}
void vhdl_item_freed_hook(prs_node* node) {
    if (prs.item_freed_hook) prs.item_freed_hook(node);
}
void vhdl_descr_freed_hook(prs_node* node) {
    if (prs.descr_hook) prs.descr_hook(node);
}
void vhdl_fatal_hook() {
    if (prs.fatal_hook) prs.fatal_hook();
}

// The fatal hook runs before the message is printed, then the program exits with status 1.
void vhdl_fatal(const char* message) {
    vhdl_fatal_hook();
    std::printf("Error: %s\n", message);
    std::fflush(stdout);
    std::exit(1);
}

void prs_internal_error(const char* file, int line) {
    char buf[256];
    // Goes through prs_give_up rather than vhdl_fatal so a surrounding prs_guarded call can catch
    // it; snprintf cuts the text at 255 characters.
    std::snprintf(buf, sizeof buf, "Internal error: %s line %d", file, line);
    prs_give_up(buf);
}

// ---------------------------------------------------------------- give-up guard
namespace {
// One frame per nested prs_guarded call; outer links to the enclosing one, and active_guard points
// at the innermost.
struct guard {
    std::jmp_buf env;
    guard* outer;
};
guard* active_guard = nullptr;
// Copy of the latest give-up message, kept here because the caller's text may not outlive the
// jump.
char failure[256];
}  // namespace

void prs_give_up(const char* message) {
    if (!active_guard) {
        // With no guard the program ends: a message starting with the 16-character "Internal
        // error: " prefix is printed as it is, any other goes through vhdl_fatal with its "Error:
        // " prefix.
        if (std::strncmp(message, "Internal error: ", 16) == 0) {
            vhdl_fatal_hook();
            std::printf("%s\n", message);
            std::fflush(stdout);
            std::exit(1);
        }
        vhdl_fatal(message);
    }
    // Under a guard the message is copied and control jumps back into prs_guarded, skipping every
    // frame in between; whatever those frames allocated is left for the caller, for instance
    // prs_reset_transient.
    std::snprintf(failure, sizeof failure, "%s", message);
    std::longjmp(active_guard->env, 1);
}

const char* prs_failure_message() { return failure; }

// Runs fn(arg) with a fresh guard and returns 0 when it returns normally, 1 when prs_give_up fired
// inside it; both paths put the outer guard back, so guards nest.
int prs_guarded(void (*fn)(void*), void* arg) {
    guard g;
    g.outer = active_guard;
    // Cleared first so prs_failure_message is empty after a call that did not give up.
    failure[0] = 0;
    // setjmp returns 0 on the first pass and 1 when prs_give_up jumps back here.
    if (setjmp(g.env) == 0) {
        active_guard = &g;
        fn(arg);
        active_guard = g.outer;
        return 0;
    }
    active_guard = g.outer;
    return 1;
}

// ---------------------------------------------------------------- tree building
namespace {
// Takes the head by reference so it is left null after the whole chain is freed.
void free_records(prs_peek_record*& list) {
    while (list) {
        prs_peek_record* n = list->next;
        std::free(list);
        list = n;
    }
}
}  // namespace

void prs_free_error_list(prs_error_range* list) {
    while (list) {
        prs_error_range* n = list->next;
        std::free(list);
        list = n;
    }
}

// The root is a pool node running the end-of-input production; parsing starts with it as the
// current node.
void prs_new_root() {
    prs.root = take_node();
    prs.root->rule = prsedt_eof;
    prs.root->name = "prsedt_eof";
    prs.current = prs.root;
}

void prs_enter_rule(prs_rule_fn rule, const char* name) {
    // Clearing resume makes rules called from here parse from their start; prsedt_eof reads the
    // value before calling this.
    prs.resume = 0;
    prs.resume_continues = false;
    prs_node* n = prs.current;
    // A start of -1 marks a node made by prs_alternative and not yet entered; a node entered again
    // keeps its first start, rule and name.
    if (n->start == -1) {
        n->start = prs_in.position;
        n->rule = rule;
        n->name = name;
    }
    // While open, the next prs_alternative makes its node a child of this one instead of a
    // sibling.
    n->flags |= PRS_F_OPEN;
}

prs_node* prs_exit_rule() {
    prs_node* n = prs.current;
    // The node current at exit is the last one made at this level, so clearing next ends its
    // sibling chain there.
    n->next = nullptr;
    // A closed current node with a parent is a child alternative of this rule, so the rule's own
    // node is that parent; it takes its token_start from its first child when it has none.
    if (!(n->flags & PRS_F_OPEN) && n->parent) {
        n = n->parent;
        prs.current = n;
        if (n->token_start == 0 && n->first_child) n->token_start = n->first_child->token_start;
    }
    n->end = prs_in.position;
    n->flags &= ~PRS_F_OPEN;
    return n;
}

// Binds the record made by prs_peek to the node just made current: its count goes into the node's
// lookahead byte and the record joins the end of the tracking list, keeping that list in creation
// order. When the current node is prs.stop the record is discarded instead.
void prs_commit_peek() {
    prs_peek_record* r = prs.pending;
    if (!r) return;
    prs.pending = nullptr;
    if (prs.current == prs.stop) {
        std::free(r);
        return;
    }
    r->node = prs.current;
    prs.current->lookahead = static_cast<uint8_t>(r->count);
    r->next = nullptr;
    prs_peek_record** p = &prs.tracking;
    while (*p) p = &(*p)->next;
    *p = r;
}

void prs_alternative(int code, const prs_token_set* follow) {
    prs_node* n = take_node();
    prs_node* cur = prs.current;
    // An open current node takes the new node as its first child; a closed one takes it as the
    // next sibling under the same parent.
    if (cur->flags & PRS_F_OPEN) {
        n->parent = cur;
        cur->first_child = n;
    } else {
        n->prev = cur;
        n->parent = cur->parent;
        cur->next = n;
    }
    prs.last_created = n;
    // Code layout: bit 15 marks a repetition, the low byte gives alt_lo and bits 8 to 14 give
    // alt_hi; 0x201 yields alt_lo 1 and alt_hi 2, 0x302 yields alt_lo 2 and alt_hi 3.
    if (code & 0x8000) n->flags |= PRS_F_REP;
    n->alt_lo = code & 0xFF;
    n->alt_hi = (code & 0x7FFF) >> 8;
    n->follow = follow;
    n->start = -1;
    // The owner is the node of the oldest record still tracked, or the new node itself when
    // nothing is tracked.
    n->owner = prs.tracking ? prs.tracking->node : n;
    prs.current = n;
    // Committed after current moves so the pending peek attaches to this new node.
    prs_commit_peek();
}

void prs_empty_alternative(int code, const prs_token_set* follow) {
    prs_alternative(code, follow);
    prs_node* n = prs.current;
    // An empty production spans zero characters at the current position.
    n->start = n->end = n->token_start = prs_in.position;
}

void prs_peek(int k) {
    // One pending record per alternative; later peeks only raise its count, so peek(1), then
    // peek(3), then peek(2) leaves 3.
    if (!prs.pending) {
        prs.pending = static_cast<prs_peek_record*>(prs_alloc(sizeof(prs_peek_record)));
        prs.pending->count = static_cast<int16_t>(k);
    } else if (prs.pending->count < k) {
        prs.pending->count = static_cast<int16_t>(k);
    }
    prs_fill_lookahead(k);
}

namespace {
void count_down_tracking() {
    // Every matched token lowers each tracked count by one; records at zero are freed, first from
    // the head, then from inside the list by relinking, so a node that peeked k tokens stays
    // tracked for the next k matches.
    for (prs_peek_record* r = prs.tracking; r; r = r->next) r->count--;
    while (prs.tracking && prs.tracking->count <= 0) {
        prs_peek_record* n = prs.tracking->next;
        std::free(prs.tracking);
        prs.tracking = n;
    }
    for (prs_peek_record* r = prs.tracking; r && r->next;) {
        if (r->next->count <= 0) {
            prs_peek_record* d = r->next;
            r->next = d->next;
            std::free(d);
        } else {
            r = r->next;
        }
    }
}

void close_open_range() {
    // Ends recovery at the current position; a kept range joins the front of prs.errors, so the
    // list runs newest first.
    if (prs.error_node) prs.error_node->end = prs_in.position;
    prs.recovering = false;
    if (prs.open_range) {
        prs.open_range->to = prs_in.position;
        if (prs.open_range->to > prs.open_range->from) {
            prs.open_range->next = prs.errors;
            prs.errors = prs.open_range;
        } else {
            std::free(prs.open_range);  // an empty range marks nothing
        }
        prs.open_range = nullptr;
    }
    prs.error_node = nullptr;
}
}  // namespace

void prs_match(int token, const prs_token_set* follow) {
    prs_fill_lookahead(1);
    prs_node* n = prs.current;
    // A start of -1 means no rule entered this node, so it is a bare token alternative and is
    // named after the token kind.
    if (n->start == -1) n->name = token == 2 ? "name" : token == 3 ? "number" : "token";
    n->flags |= PRS_F_MATCH;
    n->start = prs_in.position;
    // While recovering, a token other than the awaited one raises no new error and is not
    // consumed; only the awaited token closes the range and is taken, and when that token is end
    // of input the rest of the text is skipped first.
    if (prs.recovering) {
        if (token == 0) {
            // Nothing took the token that stopped recovery: the error runs to
            // the end of the text instead of the rest being silently dropped.
            while (prs_la(0) != 0) {
                prs_advance();
                prs_fill_lookahead(1);
            }
        }
        if (prs_la(0) == token) {
            close_open_range();
            prs_advance();
        }
    } else if (prs_la(0) != token) {
        prs_syntax_error(follow);
    } else {
        prs_advance();
    }
    count_down_tracking();
    n->end = prs_in.position;
    int32_t ts = prs_in.tok.token_start;
    n->token_start = ts;
    // Each ancestor still lacking a token_start takes this token's; the walk stops at the first
    // that has one, so a rule's token_start is that of its first matched token.
    for (prs_node* a = n->parent; a && a->token_start == 0; a = a->parent) a->token_start = ts;
}

int prs_match_name(const prs_token_set* follow) {
    prs_match(2, follow);
    // Gives the token value when prs_in.tok holds a name (code 2), else -1, as after a failed
    // match.
    return prs_in.tok.code == 2 ? prs_in.tok.value : -1;
}

void prs_syntax_error(const prs_token_set* follow) {
    prs_node* n = prs.current;
    n->flags |= PRS_F_ERROR;
    // Only the first error of a recovery opens a range and records the error node; later errors
    // before recovery closes fall inside the same range.
    if (!prs.open_range) {
        prs.error_node = n;
        prs.open_range = static_cast<prs_error_range*>(prs_alloc(sizeof(prs_error_range)));
        prs.open_range->from = prs_in.position;
        prs.open_range->to = prs_in.position;
    }
    prs_fill_lookahead(1);
    // Tokens are skipped until end of input or one in follow; a null follow set holds nothing, so
    // then only end of input stops the skip.
    while (prs_la(0) != 0 && !prs_set_has(follow, prs_la(0))) {
        prs_advance();
        prs_fill_lookahead(1);
    }
    prs.recovering = true;
    // The position moves to the end of the head lookahead token, the one that stopped the skip.
    prs_in.position = prs_in.la[prs_in.la_head].end;
    n->token_start = prs_in.tok.token_start;
}

void prs_finish() {
    // A peek no alternative committed is dropped.
    if (prs.pending) {
        std::free(prs.pending);
        prs.pending = nullptr;
    }
    if (prs.recovering) {
        // A recovery still open at the end closes here, with the position clamped so the range
        // never ends before offset 0.
        if (prs_in.position < 0) prs_in.position = 0;
        close_open_range();
    }
    prs_pop_input();
}

namespace {
// Remembered by prs_parse so prsedt_eof can run the start rule again when the root is resumed.
prs_rule_fn start_rule_fn = nullptr;
}

// The root's production: the start rule, then end of input. The follow set
// stored in the children is the static end-of-input set.
prs_node* prsedt_eof(const prs_token_set* follow) {
    // Read before prs_enter_rule clears it: resume values up to 1 rerun the start rule, larger
    // ones go straight to the end-of-input match.
    int s = prs.resume;
    prs_enter_rule(prsedt_eof, "prsedt_eof");
    if (s <= 1 && start_rule_fn) {
        prs_alternative(0x201, eof_follow());
        start_rule_fn(eof_follow());
    }
    // Same two children as in prs_parse: alternative 0x201 for the start rule, 0x302 for end of
    // input.
    prs_alternative(0x302, eof_follow());
    prs_match(0, eof_follow());
    prs.root->end = prs_in.position;
    return prs_exit_rule();
}

void prs_parse(prs_rule_fn start_rule, int ncodes) {
    // The root is reset in place; its old children are only unlinked here, and vhdl_parse_buffer
    // frees them beforehand.
    prs_node* root = prs.root;
    root->rule = prsedt_eof;
    root->name = "prsedt_eof";
    root->flags = PRS_F_OPEN;
    root->start = root->end = 0;
    root->first_child = nullptr;
    prs.current = root;
    prs.ncodes = ncodes;
    // Bookkeeping left by an earlier parse or give-up is dropped before building.
    free_records(prs.tracking);
    free_records(prs.freed_la);
    free_records(prs.pending);
    prs_free_error_list(prs.errors);
    prs.errors = nullptr;
    prs.stop = nullptr;
    std::free(prs.open_range);
    prs.open_range = nullptr;
    prs.error_node = nullptr;
    prs.recovering = false;
    prs.resume = 0;
    const prs_token_set* follow = eof_follow();
    start_rule_fn = start_rule;
    prs_alternative(0x201, follow);
    start_rule(follow);
    prs_alternative(0x302, follow);
    prs_match(0, follow);
    root->end = prs_in.position;
    // No later match counts these records down, so they are freed once the parse ends.
    free_records(prs.tracking);
    free_records(prs.pending);
}

// Frees node, every later sibling and all their descendants back to the pool, children before
// their parent.
void prs_free_subtree(prs_node* node) {
    while (node) {
        // Read before give_node clears the node.
        prs_node* next = node->next;
        node->prev = nullptr;
        // Hooks see the node already marked with PRS_FREED_NAME and without children.
        node->name = PRS_FREED_NAME;
        prs_free_subtree(node->first_child);
        node->first_child = nullptr;
        prs_track_lookahead(node);
        if (node->flags & PRS_F_ITEM) vhdl_item_freed_hook(node);
        // The description hook gets the parent of the flagged node, and only when there is one.
        if ((node->flags & PRS_F_DESCR) && node->parent) vhdl_descr_freed_hook(node->parent);
        // Cleared so neither pointer refers to a node back on the free list.
        if (prs.current == node) prs.current = nullptr;
        if (prs.last_created == node) prs.last_created = nullptr;
        give_node(node);
        node = next;
    }
}

// Resets the transient state after a give-up: inputs opened since the guard
// are closed by the caller; lookahead bookkeeping and recovery are dropped.
void prs_reset_transient() {
    free_records(prs.tracking);
    free_records(prs.freed_la);
    free_records(prs.pending);
    std::free(prs.open_range);
    prs.open_range = nullptr;
    prs.error_node = nullptr;
    prs.recovering = false;
    prs.stop = nullptr;
    prs.resume = 0;
    // The saved old error list is dropped as well.
    prs_free_error_list(prs.old_errors);
    prs.old_errors = nullptr;
}
