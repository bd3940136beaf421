// Incremental re-parse and the positional services on the tree.
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "prsedt.h"

namespace {
// Spans are half-open: start is included and end is not, so an empty node (start == end) holds no
// offset.
bool holds(const prs_node* n, long offset) { return n->start <= offset && offset < n->end; }
bool is_empty(const prs_node* n) { return n->start == n->end; }

// At each level this moves to the child whose span holds the offset, stopping at a leaf or at an
// error node. A gap between children gives up the parse through prs_give_up, which does not
// return.
prs_node* descend(prs_node* n, long offset) {
    while (n->first_child && !(n->flags & PRS_F_ERROR)) {
        prs_node* c = n->first_child;
        while (c && !holds(c, offset)) c = c->next;
        if (!c) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "set_cursor failed at position %ld", offset);
            prs_give_up(buf);
        }
        n = c;
    }
    return n;
}

prs_node* search(long offset) {
    prs_node* root = prs.root;
    // When the tree has no extent, for example an empty text, the offset is ignored and the
    // leftmost descendant along first children is returned.
    if (root->end <= 0) {
        prs_node* n = root->first_child ? root->first_child : root;
        while (n->first_child && !(n->flags & PRS_F_ERROR)) n = n->first_child;
        return n;
    }
    if (offset < 0) offset = 0;
    // Clamps the offset into the tree, e.g. root end 40 and offset 100 give 39, the node of the
    // last character.
    if (offset > root->end - 1) offset = root->end - 1;
    // The search climbs from the current node only as far as needed, so lookups near the previous
    // cursor avoid starting again at the root.
    prs_node* n = prs.current ? prs.current : root;
    while (n->parent && !holds(n, offset)) n = n->parent;
    // If even the top of the climb misses the offset, the descent starts at the root instead.
    if (!holds(n, offset)) n = root;
    return descend(n, offset);
}

// Shifts n, every sibling after it and all their descendants, which are the nodes lying wholly
// after an edit.
void shift_subtree(prs_node* n, int32_t change) {
    for (; n; n = n->next) {
        n->start += change;
        n->end += change;
        n->token_start += change;
        shift_subtree(n->first_child, change);
    }
}

// Appends at the tail so that prs.tracking stays oldest first. Records come from prs_alloc and are
// released with std::free.
void append_record(prs_peek_record*& list, prs_node* node, int count) {
    auto* r = static_cast<prs_peek_record*>(prs_alloc(sizeof(prs_peek_record)));
    r->count = static_cast<int16_t>(count);
    r->node = node;
    prs_peek_record** p = &list;
    while (*p) p = &(*p)->next;
    *p = r;
}

// Each matched terminal shortens every open lookahead window by one. Records that reach zero are
// unlinked in place through the pointer-to-pointer.
void count_down(prs_peek_record*& list) {
    prs_peek_record** p = &list;
    while (*p) {
        (*p)->count--;
        if ((*p)->count <= 0) {
            prs_peek_record* d = *p;
            *p = d->next;
            std::free(d);
        } else {
            p = &(*p)->next;
        }
    }
}

void free_list(prs_peek_record*& list) {
    while (list) {
        prs_peek_record* n = list->next;
        std::free(list);
        list = n;
    }
}

// Next node in document order (children first), or null after the root.
prs_node* next_in_order(prs_node* n) {
    if (n->first_child) return n->first_child;
    while (n) {
        if (n->next) return n->next;
        n = n->parent;
    }
    return nullptr;
}

// Unlinks and frees one node with its subtree.
void free_one(prs_node* n) {
    // Only next is cleared here; callers relink the neighbours' prev and next themselves before
    // calling.
    n->next = nullptr;
    prs_free_subtree(n);
}

// Frees the old nodes after `after` while they carry the given resume state.
void free_same_alt(prs_node* after, int alt_lo) {
    // Stops at the first node with a different resume state, so only the run of old iterations of
    // the same element is removed.
    while (after->next && after->next->alt_lo == alt_lo) {
        prs_node* d = after->next;
        after->next = d->next;
        if (d->next) d->next->prev = after;
        free_one(d);
    }
}

// A full parse that reached this point while recovering from a syntax error
// would go on recovering, so the re-parse may not stop inside recovery.
// An owner must still be a node of the tree that begins no later than the node.
bool in_tree_before(const prs_node* owner, const prs_node* node) {
    if (owner == node) return true;
    // An owner that is freed or that starts after the node cannot own it. The parent climb must
    // reach prs.root, and the depth cap ends the walk instead of looping on a broken chain.
    if (owner->name == PRS_FREED_NAME || owner->start > node->start) return false;
    int depth = 0;
    for (const prs_node* n = owner; n; n = n->parent)
        if (n == prs.root) return true;
        else if (++depth > 100000) break;
    return false;
}

bool decide_again(prs_node* n, int32_t& limit) {
    // The re-parse goes on when the next old node does not start where the new parse stands, when
    // the limit is not yet passed, or while recovering. For example, an old start of 120 with
    // position 118 continues. Otherwise a position inside an old error range also continues, and
    // the limit is raised to that range's end.
    bool again = n->start != prs_in.position || prs_in.position <= limit || prs.recovering;
    if (!again && prs_in.position < prs.root->end && prs_in_error_span(&limit)) again = true;
    return again;
}
}  // namespace

void set_cursor(long offset) { prs.current = search(offset); }

prs_node* prs_node_at(long offset) { return search(offset); }

// Ancestors of the current node begin before the edit, so only their end moves; token_start moves
// only when it lies after the offset. At each level the later siblings shift wholly.
void prs_shift(int32_t offset, int32_t change) {
    for (prs_node* n = prs.current; n; n = n->parent) {
        n->end += change;
        if (n->token_start > offset) n->token_start += change;
        shift_subtree(n->next, change);
    }
    prs_error_range** p = &prs.errors;
    while (*p) {
        prs_error_range* r = *p;
        // A range starting at or after the edit whose shifted end would fall before it lay in
        // deleted text. With offset 10 and change -8, range 12..15 ends at 7 and is dropped, while
        // range 5..20 becomes 5..12.
        if (r->from >= offset && r->to + change < offset) {
            *p = r->next;
            std::free(r);
            continue;
        }
        if (r->from >= offset) r->from += change;
        if (r->to >= offset) r->to += change;
        p = &r->next;
    }
}

// Clips each overlapping range to from..to, joins the pieces into one span and returns it relative
// to from. With from 100 and to 200, ranges 90..120 and 150..160 give 100..120 and 150..160, so a
// = 0 and b = 60. When nothing overlaps, both are 0.
void prs_error_span(int32_t from, int32_t to, int32_t* a, int32_t* b) {
    bool found = false;
    int32_t lo = 0, hi = 0;
    for (prs_error_range* r = prs.errors; r; r = r->next) {
        if (r->to <= from || r->from >= to) continue;  // no overlap
        int32_t x, y;
        if (r->from <= from && from < r->to) {
            x = from;
            y = r->to < to ? r->to : to;
        } else if (r->from < to && to <= r->to) {
            x = r->from > from ? r->from : from;
            y = to;
        } else {
            x = r->from;
            y = r->to;
        }
        if (!found) {
            lo = x;
            hi = y;
            found = true;
        } else {
            if (x < lo) lo = x;
            if (y > hi) hi = y;
        }
    }
    if (found) {
        *a = lo - from;
        *b = hi - from;
    } else {
        *a = *b = 0;
    }
}

void prs_drop_errors(int32_t from, int32_t to) {
    prs_error_range** p = &prs.old_errors;
    while (*p) {
        prs_error_range* r = *p;
        // A range is dropped when either end lies inside from..to, when it encloses that interval,
        // or when it is empty. Ranges wholly before or after the interval are kept.
        bool drop = (r->from >= from && r->from <= to) || (r->to >= from && r->to <= to) ||
                    (r->from < from && r->to > to) || r->from == r->to;
        if (drop) {
            *p = r->next;
            std::free(r);
        } else {
            p = &r->next;
        }
    }
}

// Searches the old ranges, inclusive at both ends, and reports the covering range's end through
// limit.
int prs_in_error_span(int32_t* limit) {
    for (prs_error_range* r = prs.old_errors; r; r = r->next) {
        if (r->from <= prs_in.position && prs_in.position <= r->to) {
            *limit = r->to;
            return 1;
        }
    }
    return 0;
}

namespace {
int freed_max = 0;  // largest lookahead among the nodes freed since the last query
}

void prs_track_lookahead(prs_node* node) {
    // Windows of freed nodes are measured generously (their full lookahead),
    // so that no kept node is left with a freed owner.
    if (node->lookahead > freed_max) freed_max = node->lookahead;
}

// Reading the maximum resets it and also empties the freed-lookahead list, so each query covers
// only the nodes freed since the one before.
int prs_freed_lookahead() {
    int m = freed_max;
    freed_max = 0;
    free_list(prs.freed_la);
    return m;
}

void prs_replay_to(prs_node* from, prs_node* to) {
    // Rebuilds prs.tracking as a full parse would have it on reaching `to`: each node with a
    // lookahead opens a window, and each match counts all windows down. If `to` is never met, the
    // walk runs to the end of the tree.
    for (prs_node* n = from; n && n != to; n = next_in_order(n)) {
        if (n->lookahead) append_record(prs.tracking, n, n->lookahead);
        if (n->flags & PRS_F_MATCH) count_down(prs.tracking);
    }
}

void prs_replay_after(prs_node* node, int n) {
    int passed = 0;
    // Visits the old nodes after `node` in document order: the later siblings of the node and of
    // each ancestor. The walk ends once n terminals have been matched, and each visited node's
    // owner becomes the oldest open window's node, or the node itself.
    for (prs_node* up = node; up && passed < n; up = up->parent) {
        for (prs_node* sib = up->next; sib && passed < n; sib = sib->next) {
            // the sibling's subtree in document order
            prs_node* v = sib;
            while (v && passed < n) {
                if (v->lookahead) append_record(prs.tracking, v, v->lookahead);
                v->owner = prs.tracking ? prs.tracking->node : v;
                if (v->flags & PRS_F_MATCH) {
                    count_down(prs.tracking);
                    ++passed;
                }
                if (v->first_child) {
                    v = v->first_child;
                } else {
                    while (v != sib && !v->next) v = v->parent;
                    v = v == sib ? nullptr : v->next;
                }
            }
        }
    }
}

int32_t prs_skip_blanks(void* line, int32_t offset) {
    const prs_line_ops* ops = prs_get_line_ops();
    // A null line leaves the offset as it is.
    if (!line) return offset;
    while (ops->prev(line) && ops->offset(line) > offset) line = ops->prev(line);
    while (ops->next(line) && ops->offset(ops->next(line)) <= offset) line = ops->next(line);
    bool skipped = false;
    for (;;) {
        long col = offset - ops->offset(line);
        int len = ops->length(line);
        if (col < len) {
            const char* t = ops->text(line);
            if (!std::isspace(static_cast<unsigned char>(t[col]))) break;
            ++offset;
            skipped = true;
            continue;
        }
        // Moves on to the next line only if blanks were skipped on this one. So an offset already
        // at a line end stays put, while "  x" at column 0 gives offset + 2.
        if (!skipped || !ops->next(line)) break;
        line = ops->next(line);
        skipped = false;
    }
    return offset;
}

void prs_follow_union(const prs_node* node, prs_token_set* dest) {
    // Sets the word count from prs.ncodes before clearing, e.g. 135 codes give (135 + 31) / 32 = 5
    // words.
    dest[0] = (prs.ncodes + 31) / 32;
    prs_set_clear(dest);
    for (; node; node = node->parent)
        if (node->follow) prs_set_union(dest, node->follow, dest);
}

void prs_reparse(prs_open_fn open, int32_t pos, int32_t limit, int32_t change, void* line,
                 int line_number, int ncodes) {
    prs.ncodes = ncodes;
    // 1. an edit inside an error range re-parses at least to its shifted end
    for (prs_error_range* r = prs.errors; r; r = r->next)
        if (r->from <= pos && pos < r->to && r->to + change > limit) limit = r->to + change + 1;
    // 2.
    std::free(prs.open_range);
    // The recovery and lookahead tracking left by the previous parse are dropped before the tree
    // is touched.
    prs.open_range = nullptr;
    prs.error_node = nullptr;
    prs.last_created = nullptr;
    free_list(prs.tracking);
    // 3. an edit at a node's start is an edit of the node before it
    set_cursor(pos);
    // For example, an insertion at 50 where a node begins at 50 moves the cursor to the node
    // holding 49.
    if (pos == prs.current->start && pos > 0) set_cursor(pos - 1);
    // deleted text must lie inside the node whose end moves back
    if (change < 0)
        while (prs.current->parent && prs.current->parent != prs.root && prs.current->end < pos - change)
            prs.current = prs.current->parent;
    // old_start marks where old error ranges may be replaced. It is lowered to N's start once N is
    // chosen.
    int32_t old_start = prs.current->start;
    // 4.
    prs_shift(pos, change);
    // The limit is clamped to the end of the shifted tree.
    if (limit > prs.root->end) limit = prs.root->end;
    // 5. the description of an enclosing item changes
    {
        prs_node* n = prs.current;
        while (n && !(n->flags & PRS_F_DESCR)) n = n->parent;
        if (!n && prs.current->owner) {
            n = prs.current->owner;
            while (n && !(n->flags & PRS_F_DESCR)) n = n->parent;
        }
        if (n && n->parent) vhdl_descr_freed_hook(n->parent);
    }
    // 6. restart at the oldest node whose lookahead reached the edit
    prs_node* N = prs.current->owner ? prs.current->owner : prs.current;
    if (!in_tree_before(N, prs.current)) N = prs.current;
    // The loop below needs a parent with a rule and raises an internal error otherwise, so the
    // root is never chosen as the restart node.
    if (N == prs.root && prs.root->first_child) N = prs.root->first_child;
    // A node that a full parse would open while recovering from a syntax error
    // cannot be re-parsed on its own: restart at an ancestor that begins
    // before the error.
    for (bool moved = true; moved && N->parent && N->parent != prs.root;) {
        moved = false;
        for (prs_error_range* r = prs.errors; r; r = r->next) {
            // For example, with an error range of 30..60 and N starting at 45, N moves up to its
            // parent. This repeats until no range covers N's start or N's parent is the root.
            if (r->from < N->start && N->start <= r->to) {
                N = N->parent;
                moved = true;
                break;
            }
        }
    }
    // Rebuilds prs.tracking up to N, starting from N's owner when it has one.
    prs_replay_to(N->owner ? N->owner : N, N);
    if (N->start < old_start) old_start = N->start;
    // 7. the line of N's start
    const prs_line_ops* ops = prs_get_line_ops();
    if (line) {
        // Moves line and line_number to the line holding N's start, so the column passed to open
        // is N's start minus that line's offset.
        while (ops->prev(line) && ops->offset(line) > N->start) {
            line = ops->prev(line);
            --line_number;
        }
        while (ops->next(line) && ops->offset(ops->next(line)) <= N->start) {
            line = ops->next(line);
            ++line_number;
        }
    }
    // 8.
    prs_free_error_list(prs.old_errors);
    // Errors of this run are collected from scratch. The previous ones become old_errors, which
    // prs_in_error_span consults and step 11 merges back.
    prs.old_errors = prs.errors;
    prs.errors = nullptr;
    open(nullptr, N->start, line, line ? static_cast<int>(N->start - ops->offset(line)) : 0, line_number);

    // 9.
    bool again = false, after_empty = false, at_end = false, first = true;
    prs_token_set follow[PRS_SET_WORDS + 2];
    do {
        // The first pass, and a repetition element not following an empty terminator, restart at
        // N's own state (alt_lo). Other passes resume after N (alt_hi).
        prs.resume = (!again || ((N->flags & PRS_F_REP) && !after_empty)) ? N->alt_lo : N->alt_hi;
        // a later iteration of a repetition that opens an option leaves the
        // option's decision standing
        prs.resume_continues = (N->flags & PRS_F_REP) && prs.resume == N->alt_lo && N->prev &&
                               N->prev->alt_lo == N->alt_lo && (N->prev->flags & PRS_F_REP);
        prs_node* P = N->parent;
        if (!P || !P->rule) prs_internal_error("libsrc/prsedt", 979);
        // The parent is made to look freshly opened, with no flags, start -1 and no children, so
        // its rule builds only the new chain. The copy restores everything afterwards except a
        // token_start the rule changed.
        prs_node copy = *P;
        P->flags = 0;
        P->start = -1;
        P->first_child = nullptr;
        // Clearing a token_start that lies ahead of the input lets a value set by the rule show up
        // as a change at the check after the rule.
        if (prs_in.position < P->token_start) P->token_start = 0;
        int32_t ts_before = P->token_start;
        prs.stop = P;
        prs.current = P;
        prs_follow_union(P, follow);
        P->rule(follow);
        prs.stop = nullptr;
        // A pending record whose decision opened no node is freed here so that it does not carry
        // into the next pass.
        if (prs.pending) {  // a decision that opened nothing
            std::free(prs.pending);
            prs.pending = nullptr;
        }
        prs_node* F = P->first_child;
        prs_node* L = F;
        while (L && L->next) L = L->next;
        if (P->token_start != ts_before) copy.token_start = P->token_start;
        *P = copy;
        bool climb = false;

        // No new nodes were built, so there is nothing to splice; the pass only decides whether to
        // climb.
        if (!F) {
            climb = after_empty;
            after_empty = false;
        } else if (!(F->flags & PRS_F_REP) || F != L) {
            // (a chain that begins with an iteration but goes on, as when an
            // option that opens with a repetition was decided again, is
            // spliced like any other chain)
            prs_node* rest;
            // On the first pass the new chain replaces N itself and N is freed. Later passes
            // attach the chain after N.
            if (first) {
                F->prev = N->prev;
                if (N->prev) N->prev->next = F; else P->first_child = F;
                rest = N->next;
                free_one(N);
                N = F;
            } else {
                climb = after_empty;
                after_empty = false;
                rest = N->next;
                N->next = F;
                F->prev = N;
            }
            if (rest) rest->prev = nullptr;
            // If the chain does not end in an iteration, everything after old N is freed.
            // Otherwise the non-iteration nodes are freed, then old iterations the input has
            // already passed (non-empty, token_start at or before the position). The remaining
            // iterations stay after L.
            if (!(L->flags & PRS_F_REP)) {
                prs_free_subtree(rest);
                L->next = nullptr;
            } else {
                prs.current = F;
                climb = false;
                while (rest && !(rest->flags & PRS_F_REP)) {
                    prs_node* d = rest;
                    rest = rest->next;
                    free_one(d);
                }
                while (rest && rest->token_start <= prs_in.position && !is_empty(rest)) {
                    prs_node* d = rest;
                    rest = rest->next;
                    free_one(d);
                }
                L->next = rest;
                if (rest) rest->prev = L;
            }
            // An empty iteration is a terminator: old iterations with the same state after it are
            // removed, and the loop goes on after it.
            if (is_empty(L) && (L->flags & PRS_F_REP)) {  // a terminator
                free_same_alt(L, L->alt_lo);
                N = L;
                after_empty = true;
                again = true;
            } else if (!L->next) {
                at_end = true;
                N = L;
                again = true;
            } else {
                N = L->next;
                again = decide_again(N, limit);
            }
        } else {
            // The rule built a single iteration, which is spliced into the old run of iterations.
            prs.current = F;
            if (!at_end) {
                prs_node* run;
                // An iteration N not following a terminator is replaced by F; otherwise F is
                // inserted after N.
                if (!after_empty && (N->flags & PRS_F_REP)) {
                    run = N;
                    F->prev = N->prev;
                    if (N->prev) N->prev->next = F; else P->first_child = F;
                } else {
                    run = N->next;
                    F->prev = N;
                    N->next = F;
                }
                // Old iterations that the input has overtaken are freed; empty ones are kept.
                while (run && !is_empty(run) && run->token_start <= prs_in.position) {
                    prs_node* d = run;
                    run = run->next;
                    free_one(d);
                }
                F->next = run;
                if (run) run->prev = F;
                if (is_empty(F)) {
                    free_same_alt(F, F->alt_lo);
                    N = F;
                    again = true;
                    after_empty = true;
                } else {
                    if (!F->next) {
                        at_end = true;
                        N = F;
                        again = true;
                    } else {
                        N = F->next;
                        again = decide_again(N, limit);
                    }
                    after_empty = false;
                }
            } else {
                // At the end of the children the new iteration is appended last, and an empty one
                // leaves the end state.
                F->prev = N;
                F->next = nullptr;
                N->next = F;
                if (is_empty(F)) {
                    after_empty = true;
                    at_end = false;
                }
                again = true;
                N = F;
            }
        }
        first = false;
        // g. climb when the parent's production is done
        if (!(N->flags & PRS_F_REP) || climb) {
            prs_node* C = N->parent;
            prs.current = C;
            again = (C->end != prs_in.position || prs_in.position <= limit || prs.recovering) &&
                    C != prs.root;
            C->end = prs_in.position;
            N = ((C->flags & PRS_F_REP) && C->next) ? C->next : C;
            if (!again && prs_in.position < prs.root->end && prs_in_error_span(&limit)) again = true;
            if (N == prs.root) again = false;
            at_end = false;
        }
    } while (again);

    // 10. owners of the old nodes that the new lookahead windows reach
    int n = prs_freed_lookahead();
    for (prs_peek_record* r = prs.tracking; r; r = r->next)
        if (r->count > n) n = r->count;
    // Owners of the old nodes after the last new node are rebuilt, so that none of them points at
    // a freed node.
    if (prs.last_created && prs.last_created->name != PRS_FREED_NAME) prs_replay_after(prs.last_created, n);
    // 11. old error ranges in the re-parsed region are dropped, the others kept
    // (a re-parse that ran to the end of the text drops every old range after
    // its start, also those beyond a shortened tree)
    int32_t drop_to = prs_skip_blanks(line, prs_in.position);
    if (prs_in.position >= prs.root->end || (prs_in.la_count && prs_la(0) == 0)) drop_to = INT32_MAX;
    prs_drop_errors(old_start, drop_to);
    // Kept old ranges follow the new ones, which keeps the list newest first.
    prs_error_range** tail = &prs.errors;
    while (*tail) tail = &(*tail)->next;
    *tail = prs.old_errors;
    prs.old_errors = nullptr;
    // 12.
    prs_finish();
    prs.last_created = nullptr;
    free_list(prs.tracking);
    // If the final state leaves no current node, the root becomes current so later cursor searches
    // have a starting point.
    if (!prs.current) prs.current = prs.root;
}
