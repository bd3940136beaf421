// Type descriptors of the loaded design and the value texts built on them.
#pragma once
#include <cstdint>

enum type_kind {
    TK_END = 0, TK_INTEGER = 1, TK_REAL = 2, TK_BIT = 3, TK_TIME = 4,
    TK_STRING = 5, TK_BOOLEAN = 6, TK_CHARACTER = 7,
    TK_REF_SCOPED = 10, TK_REF_NAME = 11, TK_ENUM = 12, TK_RECORD = 13,
    TK_CARRAY = 14, TK_UARRAY = 15, TK_ACCESS = 16, TK_FILE = 17
};

enum {
    TF_BYTE = 4,          // one-byte values
    TF_FROM_IMAGE = 2,    // on the list of all descriptors
    TF_RESOLVING = 0x1000
};

struct enum_literal_t {
    int32_t id;
    enum_literal_t *next;
};

struct type_desc_t;

struct record_field_t {
    int32_t id;
    type_desc_t *declared;
    type_desc_t *resolved;
    record_field_t *next;     // fields in the reverse of the image's order
};

struct dim_record_t {
    int32_t count;            // first record only
    int32_t direction;        // nonzero ascending
    int32_t low;
    int32_t high;
    type_desc_t *element;     // first record only
    type_desc_t *resolved_element;
    dim_record_t *next;       // constrained arrays only
};

struct designated_t {
    type_desc_t *declared;
    type_desc_t *resolved;
};

struct type_desc_t {
    int32_t flags;
    int32_t kind;
    int32_t name_id;
    int32_t scope_id;
    union {
        int32_t ref_id;           // kind 11
        enum_literal_t *literals; // kind 12
        record_field_t *fields;   // kind 13
        dim_record_t *dims;       // kinds 14, 15
        designated_t *designated; // kinds 16, 17
        void *none;
    } u;
    type_desc_t *table_next;
    type_desc_t *all_next;
};

// Array bounds and descriptors (unconstrained arrays, strings).
struct array_dim_t {
    int32_t direction;
    int32_t low;
    int32_t high;
    int32_t length;
};
struct array_desc_t {
    void *data;
    array_dim_t dims[1];      // one per dimension
};

extern type_desc_t *type_table;      // newest first
extern type_desc_t *all_type_descs;  // every descriptor read from the image
extern type_desc_t predef_integer, predef_real, predef_bit, predef_boolean,
    predef_character, predef_time;

// Size of the kernel text buffer; longer texts are cut.
constexpr int TEXT_BUFFER_SIZE = 8192;

type_desc_t *read_type_desc();
void read_type_table();
void resolve_all_types();
type_desc_t *find_simtype(int32_t name_id, int32_t scope_id, int must);
type_desc_t *resolve_type(type_desc_t *t);
int is_array_type(type_desc_t *t);
void *value_data(type_desc_t *t, void *value);
int32_t array_element_count(type_desc_t *t, void *value);
int32_t value_size(type_desc_t *t, void *value);
char **enum_literal_texts(type_desc_t *t);
int enum_literal_count(type_desc_t *t);

// Texts in the kernel text buffer (overwritten by the next call).
const char *value_to_text(type_desc_t *t, void *value);
const char *element_to_text(type_desc_t *t, void *value, int n);
const char *value_to_raw_text(type_desc_t *t, void *value);
const char *scalar_to_text(type_desc_t *t, void *value);
// Returns 1 when a value was stored, 0 when the text is not a value of the
// type (an unknown enumeration literal is rejected and nothing is stored).
int value_from_text(type_desc_t *t, const char *text, void *out);

// Forcing a value given as text. The walker hands each scalar piece to the
// sink: target value address, running state record address, length (1, 4 or
// 8) and the value bytes. text_schedule_value passes the pieces to
// force_transaction_hook (set by the scheduler, which builds the
// transactions from its template); without a hook nothing is scheduled.
struct forced_value_t {
    void *target;
    uint32_t state;
    int32_t length;
    unsigned char value[8];
};
typedef void (*force_sink_t)(const forced_value_t *piece, void *user);
struct object_info_t;
void text_schedule_value1(type_desc_t *t, const char **cursor, unsigned char *value,
                          uint32_t *state, int32_t stride, force_sink_t sink, void *user);
void text_schedule_value(const char *text, object_info_t *obj, void *value);
// Called once per text_schedule_value with the object before the pieces.
extern void (*force_begin_hook)(object_info_t *obj);
extern void (*force_transaction_hook)(const forced_value_t *piece);

void free_type_descs();
