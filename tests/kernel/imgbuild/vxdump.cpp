// vxdump: prints what the kernel's loader reads from a simulation image.
//   vxdump image.vx
// Import links are bound to placeholder words and routines, so any image
// whose format is sound can be dumped.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host.h"
#include "linetab.h"
#include "link.h"
#include "loader.h"
#include "names.h"
#include "types.h"

// One placeholder word per link kind, indexed by kind; data links are bound to these.
static uint32_t placeholder_words[LINK_KIND_COUNT];
// Target for code links; the dumper never calls it.
static void placeholder_routine() {}

// Prints a descriptor in parentheses and recurses into element, field and designated types. Past
// depth 8 it prints "..." and stops, which bounds self-referential types; a null type prints "?".
static void dump_type(type_desc_t *t, int depth)
{
    if (!t) {
        printf("?");
        return;
    }
    printf("%s", depth > 8 ? "..." : "");
    if (depth > 8)
        return;
    printf("(kind %d flags 0x%x name %d \"%s\" scope %d", t->kind, t->flags, t->name_id,
           name_of_id(t->name_id), t->scope_id);
    switch (t->kind) {
    case TK_REF_NAME:
        printf(" ref %d", t->u.ref_id);
        break;
    case TK_ENUM:
        printf(" literals");
        for (enum_literal_t *l = t->u.literals; l; l = l->next)
            printf(" %s", name_text(l->id));
        break;
    case TK_RECORD:
        for (record_field_t *f = t->u.fields; f; f = f->next) {
            printf(" %s:", name_of_id(f->id));
            dump_type(f->declared, depth + 1);
        }
        break;
    case TK_CARRAY:
    case TK_UARRAY:
        printf(" dims %d", t->u.dims->count);
        // Only constrained arrays print bounds, low to high for "to" and high to low for "downto";
        // an unconstrained array prints only its dimension count. The element type comes from the
        // first dimension record.
        for (dim_record_t *d = t->u.dims; d && t->kind == TK_CARRAY; d = d->next)
            printf(d->direction ? " [%d to %d]" : " [%d downto %d]",
                   d->direction ? d->low : d->high, d->direction ? d->high : d->low);
        printf(" of ");
        dump_type(t->u.dims->element, depth + 1);
        break;
    case TK_ACCESS:
    case TK_FILE:
        printf(" of ");
        dump_type(t->u.designated->declared, depth + 1);
        break;
    }
    printf(")");
}

// Prints sibling nodes at one indentation and their children two spaces deeper.
static void dump_tree(scope_node_t *n, int indent)
{
    for (; n; n = n->sibling) {
        printf("%*s%s %s", indent, "", n->kind == SCOPE_BLOCK ? "block" :
               n->kind == SCOPE_OBJECT ? "object" : "unknown", n->name);
        if (n->info) {
            object_info_t *i = n->info;
            printf(" flags 0x%x attr %d value %u state %u", i->flags, i->attr_kind, i->value,
                   i->state);
            if (i->flags & OBJ_ARRAY)
                printf(" %d %s %d", i->left, i->direction ? "to" : "downto", i->right);
            if (n->selection)
                printf(" select %d+%d", n->selection[0], n->selection[1]);
            printf(" type ");
            dump_type(i->type, 0);
        }
        printf("\n");
        // The children of an array object are element views, such as tb.v.hex, tb.v(1) and
        // tb.v(0). They are listed one per line with their value instead of being recursed into.
        if (n->kind != SCOPE_OBJECT || !n->info || !(n->info->flags & OBJ_ARRAY))
            dump_tree(n->child, indent + 2);
        else
            for (scope_node_t *c = n->child; c; c = c->sibling)
                printf("%*sview %s value %u\n", indent + 2, "", c->name, c->info->value);
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: vxdump <image>\n");
        return 2;
    }
    // Binds each link kind from 1 up that has no target yet: data kinds get a placeholder word and
    // the others a routine, so the loader can resolve any import link.
    for (int k = 1; k < LINK_KIND_COUNT; k++)
        if (!kernel_link_target(k))
            kernel_set_link_target(k, link_kind_is_data(k) ? (const void *)&placeholder_words[k]
                                                           : (const void *)&placeholder_routine);
    // load_bin reports its own error; the tool only exits with 1.
    if (!load_bin(argv[1]))
        return 1;
    printf("design %s\nblock %u bytes, state %u bytes\n", bin_design_name, bin_block_size,
           bin_state_length);
    // The recovery point must be set before read_second_run, so that a fatal error while reading
    // jumps back here and the tool exits with 1 instead of aborting; passing 1 also saves the
    // signal mask.
    sigjmp_buf here;
    kernel_recovery = &here;
    if (sigsetjmp(here, 1))
        return 1;
    read_second_run();
    dump_tree(scope_roots, 0);
    for (line_table_t *t = line_tables; t; t = t->next) {
        printf("lines of %d \"%s\": %d entries\n", t->unit_id, name_of_id(t->unit_id), t->count);
        for (int i = 0; i < t->count; i++)
            printf("  +%u line %d kind %d\n", t->addresses[i] - (uint32_t)(uintptr_t)bin_block,
                   t->lines[i], t->kinds[i]);
    }
    for (type_desc_t *t = type_table; t; t = t->table_next) {
        printf("type ");
        dump_type(t, 0);
        printf("\n");
    }
    process_entry_t e;
    while (next_process_entry(&e)) {
        if (e.has_context)
            printf("process +%u context +%u\n", e.code_offset, e.context_offset);
        else
            printf("process +%u\n", e.code_offset);
    }
    // The image is closed before the recovery point is cleared.
    close_image();
    kernel_recovery = nullptr;
    return 0;
}
