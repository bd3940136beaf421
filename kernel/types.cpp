// Type descriptors, value sizes, value texts and forcing by text.
#include "types.h"
#include "host.h"
#include "kmem.h"
#include "loader.h"
#include "names.h"

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// type_table links the named types read from the image through table_next, the last read first.
// all_type_descs links every descriptor read_desc allocated through all_next, nested ones and the
// end marker included, for resolving and freeing.
type_desc_t *type_table = nullptr;
type_desc_t *all_type_descs = nullptr;

// The predefined descriptors are static and never on all_type_descs, so free_type_descs leaves
// them alone; read_type_table gives them their name ids. The one-byte kinds carry TF_BYTE.
type_desc_t predef_integer = {0, TK_INTEGER, 0, 0, {0}, nullptr, nullptr};
type_desc_t predef_real = {0, TK_REAL, 0, 0, {0}, nullptr, nullptr};
type_desc_t predef_bit = {TF_BYTE, TK_BIT, 0, 0, {0}, nullptr, nullptr};
type_desc_t predef_boolean = {TF_BYTE, TK_BOOLEAN, 0, 0, {0}, nullptr, nullptr};
type_desc_t predef_character = {TF_BYTE, TK_CHARACTER, 0, 0, {0}, nullptr, nullptr};
type_desc_t predef_time = {0, TK_TIME, 0, 0, {0}, nullptr, nullptr};

static type_desc_t *const predefined[] = {&predef_integer, &predef_real, &predef_bit,
                                          &predef_boolean, &predef_character, &predef_time};

// Values are packed without padding: multi-byte parts are read and written
// with memcpy.
template <class T> static T load(const void *p)
{
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}
template <class T> static void store(void *p, T v)
{
    memcpy(p, &v, sizeof v);
}

// Length word of dimension i of an array descriptor.
static int32_t desc_length(const void *desc, int i)
{
    // Dimensions follow each other in the descriptor, and load keeps the read free of alignment
    // needs.
    return load<int32_t>((const unsigned char *)desc + offsetof(array_desc_t, dims) +
                         i * sizeof(array_dim_t) + offsetof(array_dim_t, length));
}

// Nesting deeper than this is taken as a damaged image (or a cycle).
static constexpr int MAX_NESTING = 200;

// ---- reading ------------------------------------------------------------

static type_desc_t *read_desc(int depth)
{
    // The head word packs the kind in its low 8 bits and the flags above them. Each descriptor
    // joins all_type_descs before its nested ones are read, and the depth limit turns runaway
    // nesting into image_damaged. Scalar kinds and scoped references carry nothing beyond the name
    // and scope ids.
    if (depth > MAX_NESTING)
        image_damaged();
    uint32_t head = (uint32_t)image_read_word();
    type_desc_t *t = (type_desc_t *)sim_malloc(sizeof(type_desc_t));
    memset(t, 0, sizeof *t);
    t->kind = (int32_t)(head & 0xFF);
    t->flags = (int32_t)(head >> 8);
    t->all_next = all_type_descs;
    all_type_descs = t;
    t->name_id = image_read_word();
    t->scope_id = image_read_word();
    switch (t->kind) {
    case 0: case TK_INTEGER: case TK_REAL: case TK_BIT: case TK_TIME: case TK_STRING:
    case TK_BOOLEAN: case TK_CHARACTER: case 8: case 9: case TK_REF_SCOPED:
        break;
    case TK_REF_NAME:
        t->u.ref_id = image_read_word();
        break;
    case TK_ENUM: {
        // Literal ids run until a 0 word and keep image order, so position i is the i-th literal.
        // Up to 256 literals fit positions 0..255 and get one-byte values.
        enum_literal_t **tail = &t->u.literals;
        int count = 0;
        for (;;) {
            int32_t id = image_read_word();
            if (id == 0)
                break;
            enum_literal_t *l = (enum_literal_t *)sim_malloc(sizeof(enum_literal_t));
            l->id = id;
            l->next = nullptr;
            *tail = l;
            tail = &l->next;
            count++;
        }
        if (count <= 256)
            t->flags |= TF_BYTE;
        break;
    }
    // Each field is its id followed by its declared type. Fields are pushed at the front, so the
    // list holds them in reverse image order, and sizes, texts and forcing all follow the list.
    case TK_RECORD:
        for (;;) {
            int32_t id = image_read_word();
            if (id == 0)
                break;
            record_field_t *f = (record_field_t *)sim_malloc(sizeof(record_field_t));
            f->id = id;
            f->declared = nullptr;
            f->resolved = nullptr;
            f->next = t->u.fields;
            t->u.fields = f;
            f->declared = read_desc(depth + 1);
        }
        break;
    case TK_CARRAY:
    case TK_UARRAY: {
        int32_t count = image_read_word();
        // A constrained array needs three words, 12 bytes, per dimension. A count beyond what
        // remains marks a damaged image before any dimension record is allocated; a count below 1
        // is damaged for both kinds.
        if (count < 1 || (t->kind == TK_CARRAY && (uint32_t)count > image_remaining() / 12))
            image_damaged();
        // A constrained array gets one record per dimension, holding its direction and bounds; an
        // unconstrained one gets a single record. Only the first record holds the count and the
        // element type.
        int records = t->kind == TK_CARRAY ? count : 1;
        dim_record_t **tail = &t->u.dims;
        for (int i = 0; i < records; i++) {
            dim_record_t *d = (dim_record_t *)sim_malloc(sizeof(dim_record_t));
            memset(d, 0, sizeof *d);
            *tail = d;
            tail = &d->next;
            if (i == 0)
                d->count = count;
            if (t->kind == TK_CARRAY) {
                d->direction = image_read_word();
                d->low = image_read_word();
                d->high = image_read_word();
            }
        }
        t->u.dims->element = read_desc(depth + 1);
        break;
    }
    case TK_ACCESS:
    case TK_FILE: {
        designated_t *d = (designated_t *)sim_malloc(sizeof(designated_t));
        d->declared = nullptr;
        d->resolved = nullptr;
        t->u.designated = d;
        d->declared = read_desc(depth + 1);
        break;
    }
    default:
        image_damaged();
    }
    if (t->kind == TK_BIT || t->kind == TK_BOOLEAN || t->kind == TK_CHARACTER)
        t->flags |= TF_BYTE;
    t->flags |= TF_FROM_IMAGE;
    return t;
}

type_desc_t *read_type_desc()
{
    return read_desc(0);
}

// The predefined descriptors get their name ids first. The table ends at a descriptor of kind 0,
// which stays on all_type_descs but not on type_table.
void read_type_table()
{
    static const char *const names[] = {"integer", "real", "bit", "boolean", "character", "time"};
    for (int i = 0; i < 6; i++)
        predefined[i]->name_id = id_of_name(names[i]);
    for (;;) {
        type_desc_t *t = read_type_desc();
        if (t->kind == 0)
            break;
        t->table_next = type_table;
        type_table = t;
    }
}

// ---- lookup and resolution ----------------------------------------------

type_desc_t *find_simtype(int32_t name_id, int32_t scope_id, int must)
{
    // Image types are tried first, newest first, and a scope_id of 0 matches any scope. Predefined
    // types are tried only for a nonzero name, so an unnamed request never matches them. With must
    // set, a miss is fatal.
    for (type_desc_t *t = type_table; t; t = t->table_next)
        if (t->name_id == name_id && (scope_id == 0 || t->scope_id == scope_id))
            return t;
    if (name_id != 0)
        for (type_desc_t *p : predefined)
            if (p->name_id == name_id)
                return p;
    if (must)
        kernel_fatal_error("S0005 : Internal error : find_simtype");
    return nullptr;
}

type_desc_t *resolve_type(type_desc_t *t)
{
    // Follows reference descriptors until it reaches a real type: scoped references look up name
    // and scope, named ones look up ref_id in any scope. More than MAX_NESTING steps is taken as a
    // cycle.
    for (int steps = 0; t && (t->kind == TK_REF_SCOPED || t->kind == TK_REF_NAME); steps++) {
        if (steps > MAX_NESTING)  // a reference cycle
            kernel_fatal_error("S0005 : Internal error : find_simtype");
        t = t->kind == TK_REF_SCOPED ? find_simtype(t->name_id, t->scope_id, 1)
                                     : find_simtype(t->u.ref_id, 0, 1);
    }
    return t;
}

static void resolve_one(type_desc_t *t)
{
    // Stores the resolved element, field and designated types in the descriptors, so later walks
    // skip the lookups. TF_RESOLVING marks only the descriptors on the current path, which stops
    // recursion on a cycle such as a record holding an access to itself. The mark is cleared on
    // the way back.
    if (!t || (t->flags & TF_RESOLVING))
        return;
    t->flags |= TF_RESOLVING;
    switch (t->kind) {
    case TK_REF_SCOPED:
        resolve_one(find_simtype(t->name_id, t->scope_id, 1));
        break;
    case TK_REF_NAME:
        resolve_one(find_simtype(t->u.ref_id, 0, 1));
        break;
    case TK_RECORD:
        for (record_field_t *f = t->u.fields; f; f = f->next) {
            f->resolved = resolve_type(f->declared);
            resolve_one(f->resolved);
        }
        break;
    case TK_CARRAY:
    case TK_UARRAY:
        t->u.dims->resolved_element = resolve_type(t->u.dims->element);
        resolve_one(t->u.dims->resolved_element);
        break;
    case TK_ACCESS:
    case TK_FILE:
        t->u.designated->resolved = resolve_type(t->u.designated->declared);
        resolve_one(t->u.designated->resolved);
        break;
    }
    t->flags &= ~TF_RESOLVING;
}

void resolve_all_types()
{
    for (type_desc_t *t = all_type_descs; t; t = t->all_next)
        resolve_one(t);
}

int is_array_type(type_desc_t *t)
{
    t = resolve_type(t);
    return t && (t->kind == TK_CARRAY || t->kind == TK_UARRAY);
}

// ---- sizes --------------------------------------------------------------

static type_desc_t *element_type(type_desc_t *t)
{
    // The cached resolution is used once resolve_all_types has run; otherwise the type is resolved
    // now.
    dim_record_t *d = t->u.dims;
    return d->resolved_element ? d->resolved_element : resolve_type(d->element);
}

static type_desc_t *field_type(record_field_t *f)
{
    return f->resolved ? f->resolved : resolve_type(f->declared);
}

static type_desc_t *designated_type(type_desc_t *t)
{
    designated_t *d = t->u.designated;
    return d->resolved ? d->resolved : resolve_type(d->declared);
}

void *value_data(type_desc_t *t, void *value)
{
    // Unconstrained arrays and strings are held as a descriptor that begins with a pointer to the
    // elements; all other values are held in place.
    if (value && (t->kind == TK_UARRAY || t->kind == TK_STRING))
        return load<void *>(value);
    return value;
}

int32_t array_element_count(type_desc_t *t, void *value)
{
    // The count is the product of the dimension lengths, a negative length counting as 0 and the
    // product capped at INT32_MAX: dimensions 0 to 3 and 1 to 5 give 4 × 5 = 20. Unconstrained
    // arrays read the lengths from the value's descriptor, and a null value gives 0.
    if (t->kind == TK_CARRAY) {
        int64_t n = 1;
        for (dim_record_t *d = t->u.dims; d; d = d->next) {
            int64_t len = (int64_t)d->high - d->low + 1;
            n *= len < 0 ? 0 : len;
            if (n > INT32_MAX)
                n = INT32_MAX;
        }
        return (int32_t)n;
    }
    if (t->kind == TK_UARRAY && value) {
        int64_t n = 1;
        for (int i = 0; i < t->u.dims->count; i++) {
            int32_t len = desc_length(value, i);
            n *= len < 0 ? 0 : len;
            if (n > INT32_MAX)
                n = INT32_MAX;
        }
        return (int32_t)n;
    }
    return 0;
}

static int32_t size_of(type_desc_t *t, void *value, int depth)
{
    // Sizes are in bytes of packed data, and strings count their characters, not the descriptor.
    // Record fields lie back to back, each sized at its own offset, so a field of variable size
    // reads its own descriptor.
    t = resolve_type(t);
    if (!t || depth > MAX_NESTING)
        return 0;
    switch (t->kind) {
    case TK_TIME:
        return 8;
    case TK_STRING:
        return value ? desc_length(value, 0) : 0;
    case TK_RECORD: {
        int32_t total = 0;
        for (record_field_t *f = t->u.fields; f; f = f->next)
            total += size_of(field_type(f), value ? (unsigned char *)value + total : nullptr,
                             depth + 1);
        return total;
    }
    case TK_CARRAY: {
        // Only the first dimension's range and the element size are used: a constrained array 0 to
        // 7 of bit is 8 × 1 = 8 bytes.
        int64_t len = (int64_t)t->u.dims->high - t->u.dims->low + 1;
        if (len <= 0)
            return 0;
        return (int32_t)(len * size_of(element_type(t), value, depth + 1));
    }
    case TK_UARRAY: {
        int32_t n = array_element_count(t, value);
        if (n <= 0)
            return 0;
        // An unconstrained array's elements are sized at the data its descriptor points to.
        return n * size_of(element_type(t), value_data(t, value), depth + 1);
    }
    case TK_INTEGER: case TK_REAL: case TK_BIT: case TK_BOOLEAN: case TK_CHARACTER:
    case TK_ENUM: case TK_ACCESS:
        // Byte-flagged kinds take 1 byte, the others 4.
        return (t->flags & TF_BYTE) ? 1 : 4;
    case TK_FILE:
        return 4;
    default:
        return 0;
    }
}

int32_t value_size(type_desc_t *t, void *value)
{
    return size_of(t, value, 0);
}

int enum_literal_count(type_desc_t *t)
{
    t = resolve_type(t);
    int n = 0;
    if (t && t->kind == TK_ENUM)
        for (enum_literal_t *l = t->u.literals; l; l = l->next)
            n++;
    return n;
}

char **enum_literal_texts(type_desc_t *t)
{
    t = resolve_type(t);
    if (!t || t->kind != TK_ENUM)
        return nullptr;
    // One allocation: the pointer array, then the texts.
    int n = 0;
    size_t bytes = 0;
    for (enum_literal_t *l = t->u.literals; l; l = l->next, n++)
        bytes += strlen(name_text(l->id)) + 1;
    // The pointers and texts share one block, freed with a single free: 3 literals a, bb and c
    // take 4 pointers, the last one null, then 2 + 3 + 2 bytes.
    char **texts = (char **)sim_malloc((uint32_t)((n + 1) * sizeof(char *) + bytes));
    char *p = (char *)(texts + n + 1);
    int i = 0;
    for (enum_literal_t *l = t->u.literals; l; l = l->next) {
        const char *s = name_text(l->id);
        size_t len = strlen(s) + 1;
        memcpy(p, s, len);
        texts[i++] = p;
        p += len;
    }
    texts[n] = nullptr;
    return texts;
}

// ---- texts --------------------------------------------------------------

static char text_buffer[TEXT_BUFFER_SIZE];
// All texts are built in one static buffer. Each *_to_text call resets it, so a returned pointer
// stays valid only until the next call.
static int text_length;

static void text_reset()
{
    text_length = 0;
    text_buffer[0] = 0;
}

static void text_add(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void text_add(const char *format, ...)
{
    // Overlong output is cut silently, and text_length never passes TEXT_BUFFER_SIZE - 1: with
    // room 5, a 10-character piece adds 4.
    int room = TEXT_BUFFER_SIZE - text_length;
    if (room <= 1)
        return;
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text_buffer + text_length, room, format, ap);
    va_end(ap);
    if (n > 0)
        text_length += n < room ? n : room - 1;
}

static int32_t enum_position(type_desc_t *t, void *value)
{
    return (t->flags & TF_BYTE) ? *(uint8_t *)value : load<int32_t>(value);
}

static void enum_text(type_desc_t *t, void *value)
{
    int32_t pos = enum_position(t, value);
    enum_literal_t *l = t->u.literals;
    for (int32_t i = 0; l && i < pos; i++)
        l = l->next;
    if (l && pos >= 0)
        text_add("%s", name_text(l->id));
    else
        text_add("%d", pos);   // a position outside the type
}

static void string_text(void *value)
{
    int32_t len = desc_length(value, 0);
    const char *data = load<const char *>(value);
    if (len > 1023)
        len = 1023;
    if (len > 0 && data)
        text_add("%.*s", (int)len, data);
}

static void time_text(void *value)
{
    sim_time_t time = load<sim_time_t>(value);
    // time_to_text returns a heap string, which is freed once copied.
    char *s = time_to_text(&time, 0);
    text_add("%s", s);
    free(s);
}

// FULL writes literal forms and braces around nested composites. RAW writes bits, booleans and
// enum positions as numbers. SCALAR skips strings and composites altogether.
enum text_form { FULL, RAW, SCALAR };

static void value_text(type_desc_t *t, void *value, text_form form, bool nested, int depth);

static void parts_text(type_desc_t *t, void *value, text_form form, bool nested, int depth)
{
    // Only nested composites in FULL form get braces, so a record of an integer 1 and an array of
    // 2 and 3 prints 1,{2,3}.
    bool braces = nested && form == FULL;
    if (braces)
        text_add("{");
    bool first = true;
    if (t->kind == TK_RECORD) {
        unsigned char *p = (unsigned char *)value;
        for (record_field_t *f = t->u.fields; f; f = f->next) {
            if (!first)
                text_add(",");
            first = false;
            value_text(field_type(f), p, form, true, depth + 1);
            p += value_size(field_type(f), p);
        }
    } else {
        type_desc_t *elem = element_type(t);
        unsigned char *p = (unsigned char *)value_data(t, value);
        int32_t n = array_element_count(t, value);
        for (int32_t i = 0; i < n && p; i++) {
            if (!first)
                text_add(",");
            first = false;
            value_text(elem, p, form, true, depth + 1);
            int32_t size = value_size(elem, p);
            // The walk stops on an element of size 0, which would not advance, or when the buffer
            // is full.
            if (size <= 0 || text_length >= TEXT_BUFFER_SIZE - 1)
                break;
            p += size;
        }
    }
    if (braces)
        text_add("}");
}

static void value_text(type_desc_t *t, void *value, text_form form, bool nested, int depth)
{
    t = resolve_type(t);
    // Access values print the designated object, or NULL. Each hop adds to depth, so a cycle of
    // accesses ends at MAX_NESTING.
    if (!t || !value || depth > MAX_NESTING)
        return;
    switch (t->kind) {
    case TK_INTEGER:
        text_add("%d", load<int32_t>(value));
        break;
    case TK_REAL:
        text_add("%f", (double)load<float>(value));
        break;
    case TK_BIT:
        if (form == RAW)
            text_add("%d", *(uint8_t *)value);
        else
            text_add("'%c'", *(uint8_t *)value ? '1' : '0');
        break;
    case TK_TIME:
        time_text(value);
        break;
    case TK_STRING:
        if (form != SCALAR)
            string_text(value);
        break;
    case TK_BOOLEAN:
        if (form == RAW)
            text_add("%d", *(uint8_t *)value);
        else
            text_add("%s", *(uint8_t *)value ? "true" : "false");
        break;
    case TK_CHARACTER:
        text_add("'%c'", *(char *)value);
        break;
    case TK_ENUM:
        if (form == RAW)
            text_add("%d", enum_position(t, value));
        else
            enum_text(t, value);
        break;
    case TK_RECORD:
    case TK_CARRAY:
    case TK_UARRAY:
        if (form != SCALAR)
            parts_text(t, value, form, nested, depth);
        break;
    case TK_ACCESS: {
        void *target = load<void *>(value);
        if (!target) {
            text_add("NULL");
        } else {
            value_text(designated_type(t), target, form, nested, depth + 1);
        }
        break;
    }
    default:
        break;
    }
}

const char *value_to_text(type_desc_t *t, void *value)
{
    text_reset();
    value_text(t, value, FULL, false, 0);
    return text_buffer;
}

// Fields and elements may differ in size, so the n-th one is found by adding up the sizes of those
// before it. An n out of range gives an empty text.
const char *element_to_text(type_desc_t *t, void *value, int n)
{
    text_reset();
    t = resolve_type(t);
    if (!t || !value || n < 0)
        return text_buffer;
    if (t->kind == TK_RECORD) {
        unsigned char *p = (unsigned char *)value;
        record_field_t *f = t->u.fields;
        for (int i = 0; f && i < n; i++, f = f->next)
            p += value_size(field_type(f), p);
        if (f)
            value_text(field_type(f), p, FULL, false, 0);
    } else if (t->kind == TK_CARRAY || t->kind == TK_UARRAY) {
        if (n < array_element_count(t, value)) {
            type_desc_t *elem = element_type(t);
            unsigned char *p = (unsigned char *)value_data(t, value);
            for (int i = 0; p && i < n; i++)
                p += value_size(elem, p);
            if (p)
                value_text(elem, p, FULL, false, 0);
        }
    }
    return text_buffer;
}

const char *value_to_raw_text(type_desc_t *t, void *value)
{
    text_reset();
    value_text(t, value, RAW, false, 0);
    return text_buffer;
}

const char *scalar_to_text(type_desc_t *t, void *value)
{
    text_reset();
    value_text(t, value, SCALAR, false, 0);
    return text_buffer;
}

// Returns nonzero on success. BIT and CHARACTER texts are quoted literals whose second character
// is the value: "'1'" gives 1. A boolean is true only for "true" in any case; anything else stores
// false and still succeeds. An access value is parsed into the object it designates.
int value_from_text(type_desc_t *t, const char *text, void *out)
{
    t = resolve_type(t);
    if (!t || !text || !out)
        return 0;
    switch (t->kind) {
    case TK_INTEGER: {
        int32_t v;
        if (sscanf(text, "%d", &v) != 1)
            return 0;
        store(out, v);
        return 1;
    }
    case TK_REAL: {
        float v;
        if (sscanf(text, "%f", &v) != 1)
            return 0;
        store(out, v);
        return 1;
    }
    case TK_BIT:
        if (strlen(text) < 2)
            return 0;
        *(uint8_t *)out = (uint8_t)(text[1] - '0');
        return 1;
    case TK_TIME:
    {
        sim_time_t time = load<sim_time_t>(out);
        int r = parse_time(text, &time);
        store(out, time);
        return r;
    }
    case TK_BOOLEAN:
        *(uint8_t *)out = strcasecmp(text, "true") == 0;
        return 1;
    case TK_CHARACTER:
        if (strlen(text) < 2)
            return 0;
        *(char *)out = text[1];
        return 1;
    case TK_ENUM: {
        int32_t pos = 0;
        for (enum_literal_t *l = t->u.literals; l; l = l->next, pos++) {
            if (strcasecmp(name_text(l->id), text) == 0) {
                if (t->flags & TF_BYTE)
                    *(uint8_t *)out = (uint8_t)pos;
                else
                    store<int32_t>(out, pos);
                return 1;
            }
        }
        return 0;   // not a literal of the type: nothing stored
    }
    case TK_ACCESS: {
        void *target = load<void *>(out);
        if (!target)
            return 0;
        return value_from_text(designated_type(t), text, target);
    }
    default:
        return 0;
    }
}

// ---- forcing by text ----------------------------------------------------

void (*force_begin_hook)(object_info_t *obj) = nullptr;
// force_begin_hook runs once per text_schedule_value, before any piece; force_transaction_hook
// gets each piece in turn.
void (*force_transaction_hook)(const forced_value_t *piece) = nullptr;

static void skip_blanks_commas(const char **cursor)
{
    while (**cursor == ' ' || **cursor == '\t' || **cursor == ',')
        (*cursor)++;
}

static void to_next_comma(const char **cursor)
{
    while (**cursor && **cursor != ',')
        (*cursor)++;
}

// Unsigned decimal number after blanks and commas (no sign).
static uint32_t scan_list_int(const char **cursor)
{
    // Without digits it returns 0 and leaves the cursor on the first other character; a value past
    // 32 bits wraps.
    skip_blanks_commas(cursor);
    uint32_t n = 0;
    while (**cursor >= '0' && **cursor <= '9')
        n = n * 10 + (uint32_t)(*(*cursor)++ - '0');
    return n;
}

static float scan_list_real(const char **cursor)
{
    // Whatever follows the number up to the next comma is dropped, and text that is no number
    // gives 0.
    skip_blanks_commas(cursor);
    char *end;
    float f = strtof(*cursor, &end);
    *cursor = end;
    to_next_comma(cursor);
    return f;
}

static void emit(force_sink_t sink, void *user, void *target, uint32_t state, int32_t length,
                 const void *value)
{
    // The piece's value is zeroed before the copy, so the bytes past length are 0.
    forced_value_t piece;
    piece.target = target;
    piece.state = state;
    piece.length = length;
    memset(piece.value, 0, sizeof piece.value);
    memcpy(piece.value, value, length);
    if (sink)
        sink(&piece, user);
}

static void walk(type_desc_t *t, const char **cursor, unsigned char *value, uint32_t *state,
                 int32_t stride, force_sink_t sink, void *user, int depth)
{
    // Walks the type in layout order, taking one list item per scalar. state advances by stride on
    // entering a composite and after each part. A record of two 4-byte fields, starting from state
    // S with stride 16, emits its fields with S+16 and S+32 and leaves S+48.
    t = resolve_type(t);
    if (!t || depth > MAX_NESTING)
        return;
    switch (t->kind) {
    case TK_INTEGER:
    case TK_BIT:
    case TK_BOOLEAN:
    case TK_ENUM: {
        uint32_t n = scan_list_int(cursor);
        if (t->flags & TF_BYTE) {
            uint8_t b = (uint8_t)n;
            emit(sink, user, value, *state, 1, &b);
        } else {
            emit(sink, user, value, *state, 4, &n);
        }
        break;
    }
    case TK_REAL: {
        float f = scan_list_real(cursor);
        emit(sink, user, value, *state, 4, &f);
        break;
    }
    case TK_CHARACTER: {
        // A character is taken as it stands, blanks and commas included, with no skipping first.
        char c = **cursor;
        if (c)
            (*cursor)++;
        emit(sink, user, value, *state, 1, &c);
        break;
    }
    case TK_TIME: {
        // The time text ends at the next ','.
        skip_blanks_commas(cursor);
        const char *start = *cursor;
        to_next_comma(cursor);
        char buf[300];
        size_t len = (size_t)(*cursor - start);
        if (len >= sizeof buf)
            len = sizeof buf - 1;
        memcpy(buf, start, len);
        buf[len] = 0;
        sim_time_t time = 0;
        parse_time(buf, &time);
        emit(sink, user, value, *state, 8, &time);
        break;
    }
    case TK_RECORD:
        *state += stride;
        for (record_field_t *f = t->u.fields; f; f = f->next) {
            type_desc_t *ft = field_type(f);
            walk(ft, cursor, value, state, stride, sink, user, depth + 1);
            value += value_size(ft, value);
            *state += stride;
        }
        break;
    case TK_CARRAY:
    case TK_UARRAY: {
        *state += stride;
        type_desc_t *elem = element_type(t);
        unsigned char *p = (unsigned char *)value_data(t, value);
        int32_t n = array_element_count(t, value);
        for (int32_t i = 0; i < n && p; i++) {
            walk(elem, cursor, p, state, stride, sink, user, depth + 1);
            // The comma after an element is consumed here, so a character element does not read it
            // as its value.
            if (**cursor == ',')
                (*cursor)++;
            p += value_size(elem, p);
            *state += stride;
        }
        break;
    }
    case TK_STRING:
    case TK_ACCESS:
        // Strings and access values have no forcing by text and are a fatal error.
        kernel_fatal_error("S0001 : Internal error: text_schedule_value1");
    default:
        break;
    }
}

void text_schedule_value1(type_desc_t *t, const char **cursor, unsigned char *value,
                          uint32_t *state, int32_t stride, force_sink_t sink, void *user)
{
    walk(t, cursor, value, state, stride, sink, user, 0);
}

static void hook_sink(const forced_value_t *piece, void *)
{
    if (force_transaction_hook)
        force_transaction_hook(piece);
}

void text_schedule_value(const char *text, object_info_t *obj, void *value)
{
    // The stride comes from the low 3 bits of attr_kind. state is a local copy, so obj->state is
    // left unchanged.
    static const int32_t strides[8] = {0, 1, 16, 20, 0, 1, 16, 20};
    if (force_begin_hook)
        force_begin_hook(obj);
    uint32_t state = obj->state;
    const char *cursor = text;
    walk(obj->type, &cursor, (unsigned char *)value, &state, strides[obj->attr_kind & 7],
         hook_sink, nullptr, 0);
}

// ---- freeing ------------------------------------------------------------

void free_type_descs()
{
    // Frees every descriptor read from the image, with its literal, field, dimension and
    // designated records; the static predefined descriptors are untouched. Both list heads are
    // cleared, so the freed descriptors must not be reached again.
    type_desc_t *t = all_type_descs;
    while (t) {
        type_desc_t *next = t->all_next;
        switch (t->kind) {
        case TK_ENUM:
            for (enum_literal_t *l = t->u.literals; l;) {
                enum_literal_t *n = l->next;
                free(l);
                l = n;
            }
            break;
        case TK_RECORD:
            for (record_field_t *f = t->u.fields; f;) {
                record_field_t *n = f->next;
                free(f);
                f = n;
            }
            break;
        case TK_CARRAY:
        case TK_UARRAY:
            for (dim_record_t *d = t->u.dims; d;) {
                dim_record_t *n = d->next;
                free(d);
                d = n;
            }
            break;
        case TK_ACCESS:
        case TK_FILE:
            free(t->u.designated);
            break;
        }
        free(t);
        t = next;
    }
    all_type_descs = nullptr;
    type_table = nullptr;
}
