// Line tables of the loaded design.
#include "linetab.h"
#include "kmem.h"
#include "loader.h"

#include <cstdlib>
#include <vector>

line_table_t *line_tables = nullptr;
void (*free_structure_hook)(structure_node_t *) = nullptr;

// A delta of the compressed form: 0..253 itself, 254 + 16-bit, 255 + word.
static int32_t read_delta()
{
    // The bytes 254, 0x34, 0x12 give 0x1234; after 255 a full word is read with image_read_word.
    uint8_t b = image_read_byte();
    if (b < 254)
        return b;
    if (b == 254) {
        uint8_t lo = image_read_byte();
        uint8_t hi = image_read_byte();
        return (int32_t)(lo | hi << 8);
    }
    return image_read_word();
}

void read_line_table()
{
    free_line_tables();
    // The old tables were freed above, so zero entries or an exhausted image leave no tables.
    uint32_t count = (uint32_t)image_read_word();
    if (count == 0 || image_remaining() == 0)
        return;
    // Every entry takes at least four bytes.
    if (count > image_remaining() / 4)
        image_damaged();
    struct entry { uint32_t offset; int32_t line; int32_t unit; uint8_t kind; };
    std::vector<entry> entries(count);
    uint32_t offset = 0;
    int32_t line = 0, unit = 0;
    for (uint32_t i = 0; i < count; i++) {
        // Offset, line and unit are running sums of their deltas, so each entry stores only the
        // change from the one before.
        offset += (uint32_t)read_delta();
        line += read_delta();
        unit += read_delta();
        uint8_t kind = image_read_byte();
        // An offset past the code block's size marks the image as damaged.
        if (offset > bin_block_size)
            image_damaged();
        entries[i] = {offset, line, unit, kind};
    }
    // One table per unit, created at the unit's first entry, newest first.
    for (const entry &e : entries) {
        // The first pass only counts the entries of each unit.
        line_table_t *t = line_tables;
        while (t && t->unit_id != e.unit)
            t = t->next;
        if (!t) {
            t = (line_table_t *)sim_malloc(sizeof(line_table_t));
            *t = line_table_t{};
            t->unit_id = e.unit;
            t->next = line_tables;
            line_tables = t;
        }
        t->count++;
    }
    // The arrays are sized from the counts, then count is reset so that the third pass can use it
    // as its fill index.
    for (line_table_t *t = line_tables; t; t = t->next) {
        t->addresses = (uint32_t *)sim_malloc((uint32_t)t->count * 4);
        t->lines = (int32_t *)sim_malloc((uint32_t)t->count * 4);
        t->kinds = (uint8_t *)sim_malloc((uint32_t)t->count);
        t->count = 0;
    }
    // Addresses are 32-bit values: the block's address truncated to 32 bits, plus the offset.
    uint32_t base = (uint32_t)(uintptr_t)bin_block;
    for (const entry &e : entries) {
        line_table_t *t = line_tables;
        // The first pass gave every unit a table, so this search always ends at one.
        while (t->unit_id != e.unit)
            t = t->next;
        uint32_t address = base + e.offset;
        // A table's first entry sets both bounds, because the zeroed table has no range yet.
        if (t->count == 0 || address < t->low_address)
            t->low_address = address;
        if (t->count == 0 || address > t->high_address)
            t->high_address = address;
        t->addresses[t->count] = address;
        t->lines[t->count] = e.line;
        t->kinds[t->count] = e.kind;
        t->count++;
    }
}

void free_line_tables()
{
    line_table_t *t = line_tables;
    while (t) {
        line_table_t *next = t->next;
        // Structure trees are freed only when a hook is set.
        if (t->structure && free_structure_hook)
            free_structure_hook(t->structure);
        free(t->addresses);
        free(t->lines);
        free(t->kinds);
        free(t);
        t = next;
    }
    line_tables = nullptr;
}
