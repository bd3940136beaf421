// Runtime objects of compiled designs: array headers, object templates and
// the array operations that generated code calls through the block header
// or an import link.
#pragma once
#include <cstdint>

#include "types.h"

// Array header: data pointer, type word ((stride << 8) | (dimensions + 1)),
// then one dimension record per dimension. Elements are stored from the left
// bound on, the first dimension fastest.
struct array_value_t {
    void *data;
    uint32_t type;
    array_dim_t dims[1];
};

inline int32_t array_stride(const array_value_t *h) { return (int32_t)(h->type >> 8); }
inline int array_dims(const array_value_t *h) { return (int)(h->type & 0xff) - 1; }

// Object template kinds.
enum { TPL_SCALAR = 0, TPL_ARRAY = 1, TPL_RECORD_END = 2, TPL_RECORD = 3 };

// Operator codes of array_shift and array_compare.
enum {
    ACMP_EQ = 0x10, ACMP_NE = 0x11, ACMP_LT = 0x12, ACMP_LE = 0x13, ACMP_GT = 0x14,
    ACMP_GE = 0x15,
    ASHIFT_ROL = 0x18, ASHIFT_ROR = 0x19, ASHIFT_SLL = 0x1A, ASHIFT_SRL = 0x1B,
    ASHIFT_SLA = 0x1C, ASHIFT_SRA = 0x1D
};

extern "C" {
void **create_array_object(uint32_t *block, int32_t mode);
void **copy_array_object(uint32_t *block);
array_value_t *make_array_header(const array_dim_t *bounds);
void **collect_driver_values(const uint32_t *list);
void array_shift(int32_t op, uint8_t *destination, const uint8_t *source, int32_t length,
                 int32_t count);
array_value_t *array_concat(const uint32_t *block);
void init_array(uint32_t *block, uint32_t flags);
array_desc_t *image_attr(const array_desc_t *type_name, void *value);
int32_t value_attr(const array_desc_t *type_name, const array_desc_t *text);
float value_attr_real(const array_desc_t *type_name, const array_desc_t *text);
int32_t array_compare(int32_t op, const void *a, int32_t a_length, const void *b,
                      int32_t b_length, int32_t element_size);
}

// First byte of each element of a one-dimensional header, at most 1023,
// NUL-terminated (sim_malloc'd; the caller frees it). Null gives "".
char *array_bytes_text(const array_value_t *header);

// The arena of init_array: base, bytes handed out, size.
struct miniheap_t {
    uint8_t *base;
    uint32_t used;
    uint32_t capacity;
};
extern miniheap_t miniheap;
void make_miniheap(uint32_t size, bool from_cycle);
// base + used, then used grows by size; overrunning the capacity is fatal.
void *get_miniheap(uint32_t size);
