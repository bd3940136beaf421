// Identifier hook: which identifiers name a declaration, and the design item
// under which each declaration's item belongs.
#include <cstdlib>

#include "dbupdate.h"
#include "vhdl_items.h"
#include "vhdl_tree_util.h"

using namespace vhdl;
using namespace vhdl_tree;

namespace {
// Queue of declaration records in identifier order, appended at pending_tail; vhdl_take_pending
// hands the whole chain over and leaves the queue empty, so the taker owns the records.
vhdl_decl_record* pending_head = nullptr;
vhdl_decl_record* pending_tail = nullptr;
void (*completion_fn)(TextBuffer*, const char*) = nullptr;

// The declaration rule at A's parent with A at position p, or at A's
// grandparent with A's parent at p.
prs_node* declaration_at(prs_node* A, prs_rule_fn rule, int p) {
    // P is A's parent; when that test fails, P's own parent is tried, with P passed to at instead
    // of A.
    prs_node* P = A->parent;
    if (is(P, rule) && at(A, p)) return P;
    if (P && is(P->parent, rule) && at(P, p)) return P->parent;
    return nullptr;
}

prs_node* nearest(prs_node* n, prs_rule_fn rule) {
    while (n && !is(n, rule)) n = n->parent;
    return n;
}
}  // namespace

void vhdl_set_completion(void (*fn)(TextBuffer*, const char*)) { completion_fn = fn; }

// Only the head is handed back; the records stay linked through next, and the next identifier
// starts a new queue.
void vhdl_take_pending(vhdl_decl_record** head) {
    *head = pending_head;
    pending_head = pending_tail = nullptr;
}

// Records identifiers only while a buffer with a file item is current. The completion callback
// gets every identifier with a name, declaration or not; a record is queued only when
// classification finds a kind.
void vhdl_on_identifier(prs_node* node, int code) {
    TextBuffer* b = vhdl_current_buffer;
    if (!b || !b->file_item) return;
    const char* name = prs_code_name(code);
    if (completion_fn && name) completion_fn(b, name);
    prs_node* decl;
    int kind = vhdl_classify_identifier(node, &decl);
    if (kind == DECL_NONE || !name) return;
    auto* r = static_cast<vhdl_decl_record*>(prs_alloc(sizeof(vhdl_decl_record)));
    *r = {node, decl, kind, name, code, prs_in.line_number, nullptr};
    if (pending_tail)
        pending_tail->next = r;
    else
        pending_head = r;
    pending_tail = r;
}

// A, P and G are the identifier's parent, grandparent and great-grandparent; the tests run in
// order and the first that holds picks the kind and E. *decl stays null whenever the result is
// DECL_NONE.
int vhdl_classify_identifier(prs_node* I, prs_node** decl) {
    *decl = nullptr;
    prs_node* A = I ? I->parent : nullptr;
    if (!A) return DECL_NONE;
    prs_node* P = A->parent;
    prs_node* G = P ? P->parent : nullptr;
    int kind = DECL_NONE;
    prs_node* E = nullptr;
    if (is(A, entity_declaration) && at(I, 2)) {
        kind = DECL_ENTITY, E = A;
    } else if (is(A, architecture_body) && at(I, 2)) {
        kind = DECL_ARCHITECTURE, E = A;
    } else if (is(A, package_declaration) && at(I, 2)) {
        kind = DECL_PACKAGE, E = A;
    } else if (is(A, package_body) && at(I, 3)) {
        kind = DECL_PACKAGE_BODY, E = A;
    } else if (is(P, process_statement) && at(A, 1)) {
        kind = DECL_PROCESS, E = P;
    } else if (is(P, block_statement) && at(A, 1)) {
        kind = DECL_BLOCK, E = P;
    } else if (is(G, subprogram_body)) {
        kind = at(A, 4) ? DECL_FUNCTION : at(A, 11) ? DECL_PROCEDURE : DECL_NONE;
        E = G;
    } else if ((E = declaration_at(A, constant_declaration, 2))) {
        kind = DECL_CONSTANT;
    } else if ((E = declaration_at(A, variable_declaration, 3))) {
        kind = DECL_VARIABLE;
    } else if ((E = declaration_at(A, signal_declaration, 2))) {
        kind = DECL_SIGNAL;
    } else if ((E = declaration_at(A, interface_data_declaration, 2))) {
        kind = DECL_INTERFACE;
        // Interfaces count only when the list, through up, reaches an entity_declaration or a
        // subprogram_specification; others fall back to DECL_NONE.
        prs_node* L = nearest(E, interface_list);
        if (!is(up(L, 4), entity_declaration) && !is(up(L, 2), subprogram_specification))
            kind = DECL_NONE;
    } else if ((is(P, component_instantiation_state) || is(P, instantiation2) ||
                is(P, object_assignment_statement)) && at(A, 1)) {
        kind = DECL_INSTANCE, E = P;
    } else if (is(A, logical_name)) {
        kind = DECL_LIBRARY, E = A;
    } else if (is(P, use_clause) || is(G, use_clause)) {
        kind = DECL_USE, E = A;
    } else if (is(A, type_declaration)) {
        kind = DECL_TYPE, E = A;
    } else if (is(A, subtype_declaration)) {
        kind = DECL_SUBTYPE, E = A;
    } else if (is(P, configuration_specification)) {
        kind = DECL_CONFIGSPEC, E = P;
    }
    if (kind == DECL_NONE) return DECL_NONE;
    *decl = E;
    return kind;
}

// Applies up(n, 3) at least once and repeats while the result is a generate_statement, so nested
// generates resolve to the outermost holder; the item is that node's parent's item, null when the
// climb runs out.
tobj* vhdl_generate_parent(prs_node* G, prs_node** parent_node) {
    prs_node* n = G;
    do n = up(n, 3);
    while (is(n, generate_statement));
    prs_node* p = n ? n->parent : nullptr;
    if (parent_node) *parent_node = p;
    return p ? static_cast<tobj*>(p->item) : nullptr;
}

// The item is named "anonymous" at the line of the process's first token, under the parent
// vhdl_item_parent gives a process.
tobj* vhdl_add_process_item(prs_node* R) {
    tobj* parent = vhdl_item_parent(DECL_PROCESS, R);
    int line = buf_line_of_offset(vhdl_current_buffer, R->token_start);
    tobj* item = db_add_process(parent, new_tmstring("anonymous"), line);
    own(R, item);
    return item;
}

namespace {
// Item of a statement-level node G (three levels above a statement or
// declaration): a generate statement's holder, or G's parent.
tobj* statement_parent(prs_node* G, prs_node** out) {
    if (is(G, generate_statement)) return vhdl_generate_parent(G, out);
    prs_node* p = G ? G->parent : nullptr;
    if (out) *out = p;
    return p ? static_cast<tobj*>(p->item) : nullptr;
}

tobj* node_item(prs_node* n, prs_node** out) {
    // out is set to n even when n has no item.
    if (out) *out = n;
    return n ? static_cast<tobj*>(n->item) : nullptr;
}
}  // namespace

tobj* vhdl_item_parent(int kind, prs_node* E, prs_node** out) {
    // out starts null so every early return leaves it null.
    if (out) *out = nullptr;
    if (!E) return nullptr;
    switch (kind) {
    case DECL_ENTITY:
    case DECL_ARCHITECTURE:
    case DECL_PACKAGE:
        // Design units hang on the buffer's file item; package bodies get no parent item.
        return vhdl_current_buffer ? vhdl_current_buffer->file_item : nullptr;
    case DECL_PACKAGE_BODY:
        return nullptr;
    case DECL_PROCESS:
    case DECL_BLOCK:
    case DECL_INSTANCE:
    case DECL_CONFIGSPEC:
        return statement_parent(up(E, 3), out);
    case DECL_PROCEDURE:
    case DECL_FUNCTION:
    case DECL_VARIABLE:
    case DECL_SIGNAL:
    case DECL_CONSTANT:
    case DECL_TYPE:
    case DECL_SUBTYPE: {
        prs_node* Q = E->parent;
        if (is(Q, block_declarative_item)) return statement_parent(up(Q, 2), out);
        if (is(Q, process_declarative_item)) {
            prs_node* R = up(Q, 3);
            if (!R) return nullptr;
            // The process item is made on demand, so a declaration read before its process has an
            // item still gets a parent.
            if (!R->item) vhdl_add_process_item(R);
            return node_item(R, out);
        }
        return node_item(up(Q, 3), out);
    }
    case DECL_INTERFACE: {
        prs_node* list = nearest(E, interface_list);
        prs_node* L = list ? list->parent : nullptr;
        if (is(L, generic_list) || is(L, port_list)) return node_item(up(L, 3), out);
        if (is(L, formal_parameter_list)) return node_item(up(L, 2), out);
        return nullptr;
    }
    case DECL_LIBRARY:
    case DECL_USE: {
        // Climbs to the nearest entity, package, architecture or design_unit; for a design_unit
        // the child chain picks a unit node when it exists, otherwise the design_unit's own item
        // is used.
        prs_node* U = E;
        while (U && !is(U, entity_declaration) && !is(U, package_declaration) &&
               !is(U, architecture_body) && !is(U, design_unit))
            U = U->parent;
        if (!U) return nullptr;
        if (is(U, design_unit)) {
            prs_node* unit = child(child(child(U, 2), 1), 1);
            if (unit) return node_item(unit, out);
        }
        return node_item(U, out);
    }
    }
    return nullptr;
}
