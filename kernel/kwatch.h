// Kernel watches and traces with their value histories.
#pragma once
#include <cstdint>

#include "kmem.h"
#include "names.h"
#include "types.h"

enum {
    KW_VECTOR = 1,        // whole-vector (".hex") view, followed as a number
    KW_TRACE = 2,         // full history kept; clear: watch
    KW_SAME_WAKES = 4,    // the object's two wake lists are the same
    KW_SPEED = 8          // signal of a speed library
};

struct kwatch_entry_t {
    sim_time_t time;
    unsigned char *value;
    kwatch_entry_t *next;
};

struct kwatch_t {
    uint32_t flags;
    int32_t length;
    char *name;
    unsigned char *current;
    unsigned char *address;
    type_desc_t *type;
    kwatch_entry_t *history;    // head entry; history->next is the first real one
    kwatch_entry_t *last;
    kwatch_t *next;
    scope_node_t *node;         // the watched node (element selection, display)
};

extern kwatch_t *kwatch_list;   // oldest first

int add_kwatch(scope_node_t *node, int watch);
void remove_kwatch(const char *name, int watch);
void free_kwatches();
void restart_kwatches();
void record_kwatches();
uint32_t vector_bits_value(type_desc_t *type, const unsigned char *address);
