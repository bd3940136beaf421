// Line tables: the image's code-to-source table, one table per source unit.
#pragma once
#include <cstdint>

struct structure_node_t;

struct line_table_t {
    int32_t unit_id;          // name id of the source file name
    int32_t count;            // entries
    uint32_t low_address;     // lowest entry address
    uint32_t high_address;    // highest entry address
    uint32_t *addresses;      // block address + code offset, per entry
    int32_t *lines;           // line numbers
    uint8_t *kinds;           // entry kinds
    structure_node_t *structure;  // statement structure, built on first use
    line_table_t *next;
};

// The tables, newest unit first.
extern line_table_t *line_tables;

// Reads section 2 of the open image; frees the previous tables first.
void read_line_table();
// Frees the tables (their structure trees are freed by free_structure_hook
// when set).
void free_line_tables();
extern void (*free_structure_hook)(structure_node_t *);
