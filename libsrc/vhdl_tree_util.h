// Small helpers over parse-tree nodes for the parser-to-database code.
#pragma once
#include "prsedt.h"

struct tobj;

namespace vhdl_tree {
// Whether n is a live node made by rule.
inline bool is(const prs_node* n, prs_rule_fn rule) {
    return n && n->rule == rule && n->name != PRS_FREED_NAME;
}
// Whether n stands at position p of its parent's rule.
inline bool at(const prs_node* n, int p) { return n && n->alt_lo == p; }
// The node k levels above n, or null.
inline prs_node* up(prs_node* n, int k) {
    while (n && k-- > 0) n = n->parent;
    return n;
}
// Child k of n (first child = 1), or null.
inline prs_node* child(prs_node* n, int k) {
    if (!n) return nullptr;
    prs_node* c = n->first_child;
    while (c && --k > 0) c = c->next;
    return c;
}
inline prs_node* last_sibling(prs_node* n) {
    while (n && n->next) n = n->next;
    return n;
}
// An empty node: an absent optional element.
inline bool empty(const prs_node* n) { return !n || n->end <= n->start; }
// Marks a node as part of an item's description.
inline void mark(prs_node* n) {
    if (n) n->flags |= PRS_F_DESCR;
}
// Gives a node the item it owns.
inline void own(prs_node* n, tobj* item) {
    if (!n || !item) return;
    n->item = item;
    n->flags |= PRS_F_ITEM;
}
}  // namespace vhdl_tree
