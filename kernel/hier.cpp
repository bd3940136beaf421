/*
 * Builds the browser's tree of blocks and objects from the kernel's scope lists, marks watched
 * objects in it, frees it, picks hex-view children and classifies types for display.
 * build_hierarchy_tree frees any old tree under the parent and hangs a new root, flagged 1 and
 * named by the caller, filled recursively from scope_roots by build_list. Item names point into
 * the scope nodes' own strings rather than being copied, so free_hierarchy_tree releases only the
 * records, their marks and the text field. mark_browser_items searches the whole tree for items
 * showing an object and sets their watch or second mark.
 */
#include "hier.h"

#include <cstdlib>
#include <cstring>

#include "host.h"
#include "kmem.h"
#include "kwatch.h"
#include "loader.h"

namespace {

// calloc leaves next, child and objects null, which the list builders and free_hierarchy_tree rely
// on; allocation failure is fatal.
void *zalloc(size_t size) {
    void *p = calloc(1, size);
    if (!p) kernel_fatal_error("S0004 : Out of memory");
    return p;
}

// Returns a pointer into the same string, e.g. "top.u1.q" gives "q"; null gives "".
const char *after_last_dot(const char *name) {
    if (!name) return "";
    const char *dot = strrchr(name, '.');
    return dot ? dot + 1 : name;
}

void build_list(scope_node_t *list, browser_block_t *into) {
    // Tail pointers keep blocks and objects in scope-list order.
    browser_block_t **blocks = &into->child;
    browser_object_t **objects = &into->objects;
    for (scope_node_t *n = list; n; n = n->sibling) {
        if (n->kind == SCOPE_BLOCK) {
            auto *b = static_cast<browser_block_t *>(zalloc(sizeof(browser_block_t)));
            b->name = after_last_dot(n->name);
            // Nodes of any other kind are skipped.
            build_list(n->child, b);
            *blocks = b;
            blocks = &b->next;
        } else if (n->kind == SCOPE_OBJECT) {
            auto *o = static_cast<browser_object_t *>(zalloc(sizeof(browser_object_t)));
            o->name = after_last_dot(n->name);
            // Two marks per object: index 0 for watches, index 1 for the other kind of mark.
            o->marks = static_cast<int32_t *>(zalloc(2 * sizeof(int32_t)));
            o->node = n;
            *objects = o;
            objects = &o->next;
        }
    }
}

void mark_list(browser_block_t *block, scope_node_t *object, int watch) {
    for (; block; block = block->next) {
        for (browser_object_t *o = block->objects; o; o = o->next) {
            // An item matches the object itself or, when the object is a hex view, the item whose
            // node's first child it is.
            bool hit = o->node == object ||
                       ((object->info && (object->info->flags & OBJ_HEX_VIEW)) &&
                        o->node->child == object);
            if (!hit) continue;
            int32_t &mark = o->marks[watch ? 0 : 1];
            // An item already marked has its kwatch removed by name before the mark is set again.
            if (mark) remove_kwatch(o->node->name, watch);
            mark = 1;
        }
        // Recurses into the children of every block in the sibling chain.
        mark_list(block->child, object, watch);
    }
}

} // namespace

void free_hierarchy_tree(browser_block_t *block) {
    while (block) {
        browser_block_t *next = block->next;
        free_hierarchy_tree(block->child);
        for (browser_object_t *o = block->objects; o;) {
            browser_object_t *n = o->next;
            free(o->marks);
            free(o);
            o = n;
        }
        free(block->text);
        free(block);
        block = next;
    }
}

void build_hierarchy_tree(const char *label, browser_block_t *parent) {
    // The previous tree goes first; it would otherwise leak when parent->child is overwritten.
    free_hierarchy_tree(parent->child);
    auto *b = static_cast<browser_block_t *>(zalloc(sizeof(browser_block_t)));
    b->flags = 1;
    b->name = label;
    build_list(scope_roots, b);
    parent->child = b;
}

void mark_browser_items(browser_block_t *root, scope_node_t *object, int watch) {
    if (root && object) mark_list(root, object, watch);
}

scope_node_t *browser_hex_view_of(scope_node_t *object) {
    object_info_t *info = object ? object->info : nullptr;
    // Only arrays of class 3 with 5 to 32 elements qualify; others are returned unchanged.
    if (!info || !(info->flags & OBJ_ARRAY) || (info->flags & OBJ_CLASS_MASK) != 3) return object;
    // Element count from the bounds in the declared direction: left 0 right 7 with direction set,
    // or left 7 right 0 without, both give 8.
    int32_t count = info->direction ? info->right - info->left + 1 : info->left - info->right + 1;
    if (count < 5 || count > 32) return object;
    type_desc_t *t = info->type ? resolve_type(info->type) : nullptr;
    // A type with more than one dimension rejects the hex view; a null type does not.
    if (t && (t->kind == TK_CARRAY || t->kind == TK_UARRAY) && t->u.dims &&
        t->u.dims->count != 1)
        return object;
    for (scope_node_t *c = object->child; c; c = c->sibling)
        if (c->info && (c->info->flags & OBJ_HEX_VIEW)) return c;
    return object;
}

void classify_display_type(display_desc_t *d, int numeric) {
    type_desc_t *t = resolve_type(d->type);
    d->type = t;
    d->flags = 0;
    d->literals = nullptr;
    d->pos0 = d->pos1 = -1;
    // An array whose dimension count matches d->dims is shown as a vector of its element type when
    // that is bit, enum or character; otherwise the array type stays and falls to DC_OTHER.
    if ((t->kind == TK_CARRAY || t->kind == TK_UARRAY) && t->u.dims &&
        t->u.dims->count == d->dims) {
        d->flags |= DISPLAY_VECTOR;
        type_desc_t *e = resolve_type(t->u.dims->element);
        if (e && (e->kind == TK_BIT || e->kind == TK_ENUM || e->kind == TK_CHARACTER)) t = e;
        else d->flags &= ~DISPLAY_VECTOR;
    }
    if (t->flags & TF_BYTE) d->flags |= DISPLAY_BYTE;
    // The literal tables are static and shared by every call, so d->literals must not be freed or
    // changed.
    static char zero[] = "'0'", one[] = "'1'", f[] = "F", tt[] = "T";
    static char *bit_texts[] = {zero, one, nullptr};
    static char *bool_texts[] = {f, tt, nullptr};
    switch (t->kind) {
    case TK_REAL: d->display_class = DC_REAL; break;
    case TK_STRING: d->display_class = DC_CHAR; d->flags |= DISPLAY_VECTOR; break;
    case TK_CHARACTER: d->display_class = DC_CHAR; break;
    case TK_TIME: d->display_class = DC_TIME; break;
    case TK_INTEGER: d->display_class = DC_INTEGER; break;
    case TK_BIT: d->display_class = DC_ENUM; d->literals = bit_texts; break;
    case TK_BOOLEAN: d->display_class = DC_ENUM; d->literals = bool_texts; break;
    case TK_ENUM: d->display_class = DC_ENUM; d->literals = enum_literal_texts(t); break;
    default: d->display_class = DC_OTHER; break;
    }
    if (d->display_class == DC_ENUM && d->literals) {
        // A vector gets DISPLAY_CHAR_LITERALS only when every literal starts with a quote.
        if (d->flags & DISPLAY_VECTOR) {
            bool all = true;
            for (char **p = d->literals; *p; p++)
                if ((*p)[0] != '\'') all = false;
            if (all) d->flags |= DISPLAY_CHAR_LITERALS;
        } else {
            // A scalar enum with both '0' and '1' literals becomes DC_BITLIKE; plain bit gives
            // pos0 0 and pos1 1.
            for (int i = 0; d->literals[i]; i++) {
                if (strcmp(d->literals[i], "'0'") == 0) d->pos0 = i;
                if (strcmp(d->literals[i], "'1'") == 0) d->pos1 = i;
            }
            if (d->pos0 >= 0 && d->pos1 >= 0) d->display_class = DC_BITLIKE;
        }
    }
    // The numeric request overrides the class chosen above, whatever the type.
    if (numeric) {
        d->display_class = DC_INTEGER;
        d->flags |= DISPLAY_NUMERIC;
    }
}

void init_kernel_runtime() {
    cycle_alloc_init();
}
