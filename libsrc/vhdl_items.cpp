// Design items from the queued declaration records: texts cut from the
// buffer, items linked into the design database, owning nodes marked.
#include "vhdl_items.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "dbupdate.h"
#include "vhdl_tree_util.h"

using namespace vhdl;
using namespace vhdl_tree;

// Takes the inclusive range token_start to end - 1 from the current buffer, so token_start 10 and
// end 15 give five characters. A null node, no buffer, end not past token_start or a null range
// result all give a fresh empty string, so callers always get memory to free.
char* vhdl_node_text(const prs_node* n) {
    char* s = nullptr;
    if (n && vhdl_current_buffer && n->end > n->token_start)
        s = buf_text_range(vhdl_current_buffer, n->token_start, n->end - 1);
    return s ? s : new_tmstring("");
}

namespace {
char* marked_text(prs_node* n) {
    // The node is marked before its text is read, so every text taken through this helper is
    // marked.
    mark(n);
    return vhdl_node_text(n);
}

// Text of a node, or none when the node is absent or empty.
char* text_or_none(prs_node* n) {
    if (!n) return nullptr;
    char* s = marked_text(n);
    // The empty string is freed so that callers see null for both absent and empty text.
    if (!*s) {
        std::free(s);
        return nullptr;
    }
    return s;
}

void lower(char* s) {
    for (; s && *s; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

// A node named by a set-aside library or use record is added by the second loop of vhdl_add_items,
// so replace_context must not add it again.
bool context_pending(prs_node* n, vhdl_decl_record* aside) {
    for (vhdl_decl_record* r = aside; r; r = r->next)
        if (r->decl == n) return true;
    return false;
}

// library.package.item: a package reference on N.
void add_use_item(tobj* parent, prs_node* N, char* library) {
    prs_node* first = child(N, 2);
    prs_node* second = first ? first->next : nullptr;
    // Exactly two non-empty parts are needed: child 2 and its next sibling, with no non-empty part
    // after them. Any other shape frees library and adds nothing.
    bool two = first && !empty(first) && second && !empty(second) && (!second->next || empty(second->next));
    if (!two) {
        std::free(library);
        return;
    }
    mark(child(N, 1));
    // The library name is lowercased before it is stored, while the item name is kept as written.
    // Ownership of library passes to db_add_context.
    lower(library);
    own(N, db_add_context(parent, library, marked_text(child(first, 2))));
}

void replace_context(prs_node* node, int kind, vhdl_decl_record* aside) {
    tobj* parent = vhdl_item_parent(kind, node);
    // Any item the node already owns is removed and its item flag cleared first, so a clause seen
    // again replaces its context instead of adding a second one.
    if (node->item) {
        db_remove_item(parent, static_cast<tobj*>(node->item));
        node->item = nullptr;
        node->flags &= ~PRS_F_ITEM;
    }
    if (context_pending(node, aside) || !parent) return;
    if (kind == DECL_LIBRARY)
        own(node, db_add_context(parent, vhdl_node_text(node), nullptr));
    else
        add_use_item(parent, node, vhdl_node_text(child(node, 1)));
}

// The library or use names of a clause: first, then the second child of each
// following non-empty sibling.
void clause_names(prs_node* first, int kind, vhdl_decl_record* aside) {
    if (!first) return;
    replace_context(first, kind, aside);
    // Later names come from the second child of each non-empty following sibling, so separators
    // without a name are skipped.
    for (prs_node* s = first->next; s; s = s->next)
        if (!empty(s) && child(s, 2)) replace_context(child(s, 2), kind, aside);
}

void add_unit_context(prs_node* U, vhdl_decl_record* aside) {
    // The context clauses sit in the node just before the unit's grandparent. With no such node,
    // the unit has no context to add.
    prs_node* G = up(U, 2);
    prs_node* C = G ? G->prev : nullptr;
    if (!C) return;
    for (prs_node* it = C->first_child; it; it = it->next) {
        if (empty(it)) continue;
        // Library clauses keep their names one level deeper than use clauses, under child 2's
        // first child.
        prs_node* clause = child(child(it, 1), 1);
        if (is(clause, library_clause))
            clause_names(child(child(clause, 2), 1), DECL_LIBRARY, aside);
        else if (clause)
            clause_names(child(clause, 2), DECL_USE, aside);
    }
}

void add_interface(tobj* parent, vhdl_decl_record* r, char* name) {
    prs_node* E = r->decl;
    // The mode node is child 3 when the declaration starts with an identifier list, and child 4
    // otherwise.
    prs_node* M = is(child(E, 1), identifier_list) ? child(E, 3) : child(E, 4);
    mark(M);
    // With no explicit mode the mode text is "in". The type node is either this node itself or the
    // one after the mode.
    char* mode = is(M, io_mode) ? vhdl_node_text(M) : new_tmstring("in");
    prs_node* T = is(M, subtype_indication) ? M : (M ? M->next : nullptr);
    char* type = marked_text(T);
    // The identifier's start offset serves as the position value.
    kword position = static_cast<kword>(r->node->start);
    prs_node* list = E;
    while (list && !is(list, interface_list)) list = list->parent;
    prs_node* L = list ? list->parent : nullptr;
    tobj* item = nullptr;
    if (is(L, generic_list)) {
        item = db_add_generic(parent, name, mode, type, position, r->line);
    } else if (is(L, port_list)) {
        item = db_add_port(parent, name, mode, type, position, r->line);
    } else if (is(L, formal_parameter_list)) {
        // Parameters without an explicit class get "variable".
        char* cls = is(child(E, 1), object_kind) ? marked_text(child(E, 1)) : new_tmstring("variable");
        item = db_add_parameter(parent, cls, name, mode, type, position, r->line);
    } else {
        // Outside the three known lists, nothing is created and all three texts are freed.
        std::free(name), std::free(mode), std::free(type);
    }
    own(r->node, item);
}

void add_instance(tobj* parent, vhdl_decl_record* r, char* name) {
    prs_node* E = r->decl;
    // This branch skips the statement when its unit is absent, when the unit is followed by an
    // assignment body, or when the unit's text holds a parenthesis.
    if (is(E, object_assignment_statement)) {
        prs_node* U = child(E, 3);
        if (!U || is(U->next, object_assignment_body)) {
            std::free(name);
            return;
        }
        char* unit = vhdl_node_text(U);
        if (std::strchr(unit, '(')) {
            std::free(name), std::free(unit);
            return;
        }
        mark(U);
        own(E, db_add_instance(parent, name, r->line, new_tmstring("component"), unit, nullptr));
        return;
    }
    prs_node* U = child(child(E, 3), 1);
    if (!U) {
        std::free(name);
        return;
    }
    char* kind;
    // A selected name alone means a component instantiation. Otherwise the first node is the
    // keyword naming the kind, and the unit follows it.
    if (is(U, selected_name)) {
        kind = new_tmstring("component");
    } else {
        kind = marked_text(U);
        U = U->next;
    }
    char* unit = marked_text(U);
    char* arch = nullptr;
    // Only entity instances take an architecture, found two nodes after the unit, and an empty one
    // counts as none. Kinds other than entity, component and configuration are dropped.
    if (std::strcmp(kind, "entity") == 0)
        arch = U && U->next ? text_or_none(U->next->next) : nullptr;
    else if (std::strcmp(kind, "component") != 0 && std::strcmp(kind, "configuration") != 0) {
        std::free(name), std::free(kind), std::free(unit);
        return;
    }
    own(E, db_add_instance(parent, name, r->line, kind, unit, arch));
}


// ---------------------------------------------------------------- declared types
// Whether an index subtype definition gives an explicit range.
bool has_direction(prs_node* index) {
    for (prs_node* c = index ? index->first_child : nullptr; c; c = c->next)
        if (is(c, direction)) return true;
    return false;
}

tindex* index_entry(prs_node* index) {
    // An index with an explicit direction has no type text; otherwise the index's first child
    // names it.
    return new_tindex(has_direction(index) ? nullptr : vhdl_node_text(child(index, 1)));
}

template <class T>
T* append(T* head, T* e) {
    if (!head) return e;
    T* last = head;
    while (last->next) last = last->next;
    last->next = e;
    e->back = last;
    return head;
}

ttypedef* typedef_of(prs_node* E) {
    if (is(E, subtype_declaration)) {
        prs_node* S = child(child(E, 4), 1);
        if (!S) return nullptr;
        // A subtype keeps the text of its first part and, when present, the text of the node after
        // it.
        return new_TDSubType(vhdl_node_text(S), S->next ? vhdl_node_text(S->next) : nullptr);
    }
    // A type needs both child 3 and child 4; without them it gets no definition.
    if (!child(E, 3) || !child(E, 4)) return nullptr;
    prs_node* D = child(child(E, 4), 1);
    prs_node* first = child(D, 1);
    if (is(D, scalar_type_definition)) {
        if (is(first, enumeration_type_definition)) {
            tliteral* list = nullptr;
            prs_node* lit = child(first, 2);
            if (lit) list = new_tliteral(vhdl_node_text(lit));
            // Further literals are the second child of each non-empty following sibling.
            for (prs_node* s = lit ? lit->next : nullptr; s; s = s->next)
                if (s->first_child && child(s, 2)) list = append(list, new_tliteral(vhdl_node_text(child(s, 2))));
            return new_TDEnumeration(list);
        }
        if (is(first, numeric_type_definition)) return new_TDNumeric();
        return nullptr;
    }
    if (is(D, composite_type_definition)) {
        if (is(first, array_type_definition)) {
            prs_node* F = child(child(first, 1), 1);
            // The element type is the last node of the definition, and only a subtype indication
            // is accepted there.
            prs_node* element = last_sibling(F);
            if (!is(element, subtype_indication)) return nullptr;
            prs_node* X = F && F->next ? F->next->next : nullptr;
            tindex* indexes = X ? index_entry(X) : nullptr;
            // further indexes: the repetition iterations after X (not the
            // element type that follows the closing parenthesis)
            for (prs_node* s = X ? X->next : nullptr; s && (s->flags & PRS_F_REP); s = s->next)
                if (s->first_child && child(s, 2)) indexes = append(indexes, index_entry(child(s, 2)));
            return new_TDArray(indexes, vhdl_node_text(element));
        }
        if (is(first, record_type_definition)) {
            trecfield* fields = nullptr;
            auto element = [&](prs_node* el) {
                prs_node* names = child(el, 1);
                char* type = vhdl_node_text(child(el, 3));
                prs_node* id = child(names, 1);
                // Each name of an element declaration gets its own copy of the type text. The
                // shared text is freed once all names are done.
                if (id) fields = append(fields, new_trecfield(vhdl_node_text(id), new_tmstring(type)));
                for (prs_node* s = id ? id->next : nullptr; s; s = s->next)
                    if (s->first_child && child(s, 2))
                        fields = append(fields, new_trecfield(vhdl_node_text(child(s, 2)), new_tmstring(type)));
                std::free(type);
            };
            // An element declaration may sit directly in the record or as the first child of a
            // wrapping node.
            for (prs_node* c = first->first_child; c; c = c->next) {
                if (is(c, element_declaration)) element(c);
                else if (is(child(c, 1), element_declaration)) element(child(c, 1));
            }
            return new_TDRecord(fields);
        }
        return nullptr;
    }
    if (is(D, access_type_definition)) return new_TDAccess(vhdl_node_text(child(D, 2)));
    if (is(D, file_type_definition)) return new_TDFile(vhdl_node_text(child(D, 3)));
    return nullptr;
}

// The declared types of the current file, sorted by name (case-blind).
void insert_typedecl(const char* name, prs_node* E) {
    // A type list is kept only when the buffer's file item is a file with a payload; otherwise the
    // declaration is not listed.
    tobj* file = vhdl_current_buffer ? vhdl_current_buffer->file_item : nullptr;
    if (!file || file->tag != FileType_tag || !file->payload.file) return;
    tfile* f = file->payload.file;
    ttypedecl* t = new_ttypedecl(new_tmstring(name), typedef_of(E), E);
    ttypedecl* after = nullptr;
    // after ends on the last entry whose name sorts at or before the new one, ignoring case. With
    // Alpha and Gamma, "beta" stops at Alpha and goes between them, and an equal name goes after
    // the existing ones. A null name sorts as empty.
    for (ttypedecl* e = f->types; e && strcasecmp(e->name ? e->name : "", name) <= 0; e = e->next) after = e;
    if (!after) {
        t->next = f->types;
        if (f->types) f->types->back = t;
        f->types = t;
    } else {
        t->next = after->next;
        t->back = after;
        if (after->next) after->next->back = t;
        after->next = t;
    }
}

// Text of a type definition D, or none.
char* type_text(prs_node* D) {
    prs_node* first = child(D, 1);
    if (is(D, scalar_type_definition)) {
        if (is(first, enumeration_type_definition)) return marked_text(first);
        if (is(first, numeric_type_definition) && child(first, 1)) return marked_text(child(first, 1));
        return nullptr;
    }
    if (is(D, composite_type_definition)) {
        if (is(first, array_type_definition)) {
            prs_node* element = last_sibling(child(child(first, 1), 1));
            if (!is(element, subtype_indication)) return nullptr;
            char* e = marked_text(element);
            // Ten extra bytes hold the nine characters of "array of " plus the terminator. If
            // allocation fails, the result is null and the caller treats it as no text.
            size_t n = std::strlen(e) + 10;
            char* s = static_cast<char*>(std::malloc(n));
            if (s) std::snprintf(s, n, "array of %s", e);
            std::free(e);
            return s;
        }
        if (is(first, record_type_definition)) return new_tmstring("record");
        return nullptr;
    }
    if (is(D, access_type_definition)) return child(D, 2) ? marked_text(child(D, 2)) : nullptr;
    if (is(D, file_type_definition)) return child(D, 3) ? marked_text(child(D, 3)) : nullptr;
    return nullptr;
}

void add_type(tobj* parent, prs_node* parent_node, vhdl_decl_record* r, char* name) {
    prs_node* E = r->decl;
    // The definition is the first child of the node two places after the identifier.
    prs_node* S = r->node->next ? r->node->next->next : nullptr;
    prs_node* D = child(S, 1);
    if (!D) {
        std::free(name);
        return;
    }
    if (r->kind == DECL_TYPE) {
        // Types of a package body are left out of the file's type list. When no text results, the
        // name is freed because no item takes it.
        if (!is(parent_node, package_body)) insert_typedecl(name, E);
        char* text = type_text(D);
        if (text) own(E, db_add_type(parent, name, r->line, text));
        else std::free(name);
        std::free(text);
        return;
    }
    insert_typedecl(name, E);
    // When the node after the first part is a selected name, that node's text is used instead.
    if (is(D->next, selected_name)) D = D->next;
    char* text = marked_text(D);
    own(E, db_add_type(parent, name, r->line, text));
    std::free(text);
}

// ---------------------------------------------------------------- configuration specifications
void add_configspec(tobj* parent, vhdl_decl_record* r, char* name) {
    prs_node* E = r->decl;
    prs_node* I = r->node;
    prs_node* list = I->prev ? I->prev->prev : nullptr;
    prs_node* L = child(list, 1);
    tinstancespec* spec;
    // Labels are prepended, so the list runs in reverse source order: a, b, c gives c, b, a.
    if (is(L, label)) {
        tname* labels = new_tname(vhdl_node_text(L));
        for (prs_node* s = L->next; s; s = s->next) {
            if (!s->first_child || !child(s, 2)) continue;
            tname* n = new_tname(vhdl_node_text(child(s, 2)));
            n->next = labels;
            labels->back = n;
            labels = n;
        }
        spec = new_EListed(labels);
    } else {
        char* t = vhdl_node_text(L);
        // A list that is not labels becomes others, or all for any other text.
        spec = std::strcmp(t, "others") == 0 ? new_EOthers() : new_EAll();
        std::free(t);
    }
    prs_node* B = child(child(E, 3), 1);
    if (!B) {
        std::free(name);
        // With no binding node, the spec built above is freed together with the name.
        free_tinstancespec(spec);
        return;
    }
    B = B->next;
    mark(B);
    tconfigunit* binding;
    // An entity aspect with no child 2 is open, and a single node names a configuration. Otherwise
    // it names an entity, with an optional architecture two nodes later.
    if (is(B, entity_aspect) && B->first_child) {
        prs_node* X = child(B, 2);
        if (!X)
            binding = new_EOpen();
        else if (!X->next)
            binding = new_EConfigRef(vhdl_node_text(X));
        else
            binding = new_EEntityRef(vhdl_node_text(X), X->next->next ? text_or_none(X->next->next) : nullptr);
    } else {
        binding = new_EOpen();
    }
    own(E, db_add_configspec(parent, name, spec, binding));
}

void add_item(vhdl_decl_record* r, vhdl_decl_record* aside) {
    prs_node* E = r->decl;
    prs_node* parent_node = nullptr;
    tobj* parent = vhdl_item_parent(r->kind, E, &parent_node);
    char* name = new_tmstring(r->name);
    kword line = static_cast<kword>(r->line);
    // Design units may have no parent item. Every other kind is dropped when no parent is found,
    // and its copied name is freed.
    bool needs_parent = r->kind != DECL_ENTITY && r->kind != DECL_ARCHITECTURE &&
                        r->kind != DECL_PACKAGE && r->kind != DECL_PACKAGE_BODY;
    if (needs_parent && !parent) {
        std::free(name);
        return;
    }
    switch (r->kind) {
    case DECL_ENTITY:
        own(E, db_add_entity(parent, name, line));
        add_unit_context(E, aside);
        break;
    case DECL_ARCHITECTURE:
        own(E, db_add_architecture(parent, name, marked_text(child(E, 4)), line));
        add_unit_context(E, aside);
        break;
    case DECL_PACKAGE:
        own(E, db_add_package(parent, name, line));
        add_unit_context(E, aside);
        break;
    case DECL_PACKAGE_BODY:
        // A package body creates no item of its own: it links to the package of the same name in
        // the file's items, and the copied name is freed.
        E->item = vhdl_current_buffer ? db_find_package(vhdl_current_buffer->file_item, name) : nullptr;
        std::free(name);
        add_unit_context(E, aside);
        break;
    case DECL_PROCESS:
        own(E, db_add_process(parent, name, line));
        break;
    case DECL_BLOCK:
        own(E, db_add_block(parent, name, line));
        break;
    case DECL_PROCEDURE:
        own(E, db_add_procedure(parent, name, line));
        break;
    case DECL_FUNCTION:
        // The return type is the last node among the identifier's siblings.
        own(E, db_add_function(parent, name, line, marked_text(last_sibling(r->node->parent))));
        break;
    case DECL_VARIABLE: {
        prs_node* T = child(E, 4);
        // The type is child 4, or child 5 when child 4 is not a subtype indication.
        if (!is(T, subtype_indication)) T = child(E, 5);
        // Object items are owned by the identifier node, not by the declaring node.
        own(r->node, db_add_variable(parent, name, line, marked_text(T)));
        break;
    }
    case DECL_SIGNAL:
        own(r->node, db_add_signal(parent, name, line, marked_text(child(E, 4))));
        break;
    case DECL_CONSTANT:
        own(r->node, db_add_constant(parent, name, line, marked_text(child(E, 4))));
        break;
    case DECL_INTERFACE:
        add_interface(parent, r, name);
        break;
    case DECL_INSTANCE:
        add_instance(parent, r, name);
        break;
    case DECL_TYPE:
    case DECL_SUBTYPE:
        add_type(parent, parent_node, r, name);
        break;
    case DECL_CONFIGSPEC:
        add_configspec(parent, r, name);
        break;
    default:
        std::free(name);
        break;
    }
}
}  // namespace

void vhdl_add_items() {
    vhdl_decl_record* r;
    // The queue is handed over and emptied, so this function owns every record and frees each one.
    vhdl_take_pending(&r);
    vhdl_decl_record* aside = nullptr;
    while (r) {
        vhdl_decl_record* next = r->next;
        // Library and use records are set aside newest first and added after all other records.
        // This lets units' context clauses see them as pending.
        if (r->kind == DECL_LIBRARY || r->kind == DECL_USE) {
            r->next = aside;
            aside = r;
        } else {
            add_item(r, aside);
            std::free(r);
        }
        r = next;
    }
    while (aside) {
        vhdl_decl_record* next = aside->next;
        // Set-aside contexts are added under their own parents. Names are copied because the
        // records point at the name table's text.
        tobj* parent = vhdl_item_parent(aside->kind, aside->decl);
        if (parent) {
            if (aside->kind == DECL_LIBRARY)
                own(aside->decl, db_add_context(parent, new_tmstring(aside->name), nullptr));
            else
                add_use_item(parent, aside->decl, new_tmstring(aside->name));
        }
        std::free(aside);
        aside = next;
    }
    // Runs once, after every record has been handled.
    project_sync_targets();
}

void vhdl_items_after_parse(TextBuffer*) { vhdl_add_items(); }
