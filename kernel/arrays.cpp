// Runtime objects of compiled designs: array objects made from templates,
// concatenation, shifts, comparison and driver-value collection.
#include "arrays.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "kmem.h"
#include "names.h"
#include "strarg.h"

namespace {

// Limits the dimension count that templates may declare. It also sizes the fixed index arrays in
// copy_array_values.
constexpr int MAX_DIMS = 16;

// Arena blocks of whole words, so that the headers that follow stay aligned.
void *arena(uint32_t size) { return cycle_alloc((size + 3) & ~3u); }

// Never returns, so the switch defaults that call it need no return value.
[[noreturn]] void internal_error(const char *routine)
{
    kernel_fatal_errorf("S0001 : Internal error: %s", routine);
}

// Elements of one dimension: a range whose high bound is below its low bound
// is null whatever length it carries.
int32_t dim_length(const array_dim_t &d)
{
    // A negative length also counts as no elements.
    if (d.high < d.low || d.length < 0)
        return 0;
    return d.length;
}

// Bytes of count elements of the given stride; sizes that do not fit the
// address space are reported as exhaustion instead of wrapping.
uint32_t data_bytes(int64_t count, int32_t stride)
{
    // A negative stride counts as zero bytes. The product is formed in 64 bits, so 100000 elements
    // of 30000 bytes (3e9) stop with an error instead of wrapping.
    int64_t bytes = count * (int64_t)(stride < 0 ? 0 : stride);
    if (bytes > INT32_MAX)
        kernel_fatal_error("S0004 : Out of memory");
    return (uint32_t)bytes;
}

// Multiplies the dimension lengths and checks after each factor, so the 64-bit product never
// overflows. Any null dimension makes the result 0. Example: lengths 3 and 4 give 12.
int64_t element_count(const array_dim_t *dims, int n)
{
    int64_t count = 1;
    for (int i = 0; i < n; i++) {
        count *= dim_length(dims[i]);
        if (count > INT32_MAX)
            kernel_fatal_error("S0004 : Out of memory");
    }
    return count;
}

// The dimension count sits in the low byte of the template's second word. Counts outside
// 1..MAX_DIMS are internal errors.
int template_dims(const uint32_t *t, const char *routine)
{
    int n = (int)(t[1] & 0xff);
    if (n < 1 || n > MAX_DIMS)
        internal_error(routine);
    return n;
}

// Position after one object template.
const uint32_t *skip_template(const uint32_t *t, const char *routine)
{
    // A scalar template is two words: kind and size. An array template is kind, shape word, four
    // words per dimension, then the element template. A record runs through its end marker.
    switch (t[0]) {
    case TPL_SCALAR:
        return t + 2;
    case TPL_ARRAY:
        return skip_template(t + 2 + 4 * template_dims(t, routine), routine);
    case TPL_RECORD:
        t++;
        while (*t != TPL_RECORD_END)
            t = skip_template(t, routine);
        return t + 1;
    default:
        internal_error(routine);
    }
}

// Bytes an object of the template takes inside its container (arrays are
// one-word slots).
uint32_t member_size(const uint32_t *t, const char *routine)
{
    // A record's members are packed with no padding, so its size is the plain sum of its members.
    switch (t[0]) {
    case TPL_SCALAR:
        return t[1];
    case TPL_ARRAY:
        return 4;
    case TPL_RECORD: {
        uint32_t size = 0;
        for (t++; *t != TPL_RECORD_END; t = skip_template(t, routine))
            size += member_size(t, routine);
        return size;
    }
    default:
        internal_error(routine);
    }
}

// A new header and zeroed data in one arena block.
array_value_t *new_header(int n, uint32_t type, const array_dim_t *dims, uint32_t bytes)
{
    // The header is 8 bytes plus 16 per dimension; two dimensions give 40 bytes, with the data
    // right after. Only the data is zeroed, because every header field used here is set
    // explicitly.
    uint32_t head = 8 + 16 * (uint32_t)n;
    if (bytes > (uint32_t)INT32_MAX - head)
        kernel_fatal_error("S0004 : Out of memory");
    uint8_t *block = (uint8_t *)arena(head + bytes);
    array_value_t *h = (array_value_t *)block;
    h->data = block + head;
    h->type = type;
    memcpy(h->dims, dims, 16 * (size_t)n);
    if (bytes)
        memset(block + head, 0, bytes);
    return h;
}

// Declared ahead because build_object and build_array call each other.
array_value_t *build_array(uint32_t *t, const array_value_t *src, const char *routine);

// Makes the arrays of an object laid out at storage (the shape of src when
// given, else of the template).
void build_object(uint8_t *storage, uint32_t *t, const uint8_t *src, const char *routine)
{
    // Scalars need nothing, since new_object and new_header zero the storage first. Only array
    // slots get new headers. When src is given, it has the same layout and supplies the bounds of
    // each nested array.
    switch (t[0]) {
    case TPL_SCALAR:
        return;
    case TPL_ARRAY:
        *(array_value_t **)storage =
            build_array(t, src ? *(array_value_t *const *)src : nullptr, routine);
        return;
    case TPL_RECORD: {
        uint32_t offset = 0;
        for (uint32_t *m = t + 1; *m != TPL_RECORD_END;
             m = (uint32_t *)skip_template(m, routine)) {
            build_object(storage + offset, m, src ? src + offset : nullptr, routine);
            offset += member_size(m, routine);
        }
        return;
    }
    default:
        internal_error(routine);
    }
}

array_value_t *build_array(uint32_t *t, const array_value_t *src, const char *routine)
{
    // The stride is the upper bits of the template's shape word. With src, the bounds come from
    // src but the stride still comes from the template, and the dimension counts must match.
    // Without src, null ranges are given length 0 in the template itself, which is why t is not
    // const.
    int n = template_dims(t, routine);
    int32_t stride = (int32_t)(t[1] >> 8);
    array_dim_t *tdims = (array_dim_t *)(t + 2);
    const array_dim_t *dims = tdims;
    if (src) {
        if (array_dims(src) != n)
            internal_error(routine);
        dims = src->dims;
    } else {
        for (int i = 0; i < n; i++)
            if (tdims[i].high < tdims[i].low && tdims[i].length != 0)
                tdims[i].length = 0;
    }
    int64_t count = element_count(dims, n);
    // the header describes the data as allocated: the template's stride
    array_value_t *h = new_header(n, ((uint32_t)stride << 8) | (uint32_t)(n + 1), dims,
                                  data_bytes(count, stride));
    // The element template follows the dimension words.
    uint32_t *et = t + 2 + 4 * n;
    if (et[0] != TPL_SCALAR) {
        uint8_t *d = (uint8_t *)h->data;
        const uint8_t *s = src ? (const uint8_t *)src->data : nullptr;
        int32_t sstride = src ? array_stride(src) : 0;
        // Source elements are found with the source's own stride, which may differ from the
        // template's.
        for (int64_t i = 0; i < count; i++)
            build_object(d + i * stride, et, s ? s + i * sstride : nullptr, routine);
    }
    return h;
}

// Makes the object of a template in a new slot.
void **new_object(uint32_t *t, const void *const *src_slot, const char *routine)
{
    // Every object is reached through a one-word slot. A non-array object still gets at least 4
    // bytes of storage, so a zero-size record has a distinct address.
    void **slot = (void **)arena(4);
    if (t[0] == TPL_ARRAY) {
        *slot = build_array(t, src_slot ? (const array_value_t *)*src_slot : nullptr, routine);
    } else {
        uint32_t size = member_size(t, routine);
        uint8_t *storage = (uint8_t *)arena(size ? size : 4);
        memset(storage, 0, size);
        build_object(storage, t, src_slot ? (const uint8_t *)*src_slot : nullptr, routine);
        *slot = storage;
    }
    return slot;
}

void copy_values(uint8_t *dst, const uint32_t *t, const uint8_t *src);

// Copies the elements of the source array into a header of the template's
// shape, index by index; elements the source does not have are left zero.
void copy_array_values(array_value_t *dst, const uint32_t *t, const array_value_t *src)
{
    // Walks destination elements in storage order with at[] as a counter in which dimension 0
    // varies fastest. Each position is mapped to a source index using the source lengths.
    // Positions outside the source are skipped and stay zero. Example: a destination of 3 and a
    // source of 2 copies elements 0 and 1. A destination with any null dimension gets nothing.
    if (!dst || !src || !src->data)
        return;
    int n = template_dims(t, "copy_array_object");
    if (array_dims(src) != n)
        internal_error("copy_array_object");
    int32_t stride = (int32_t)(t[1] >> 8), sstride = array_stride(src);
    const uint32_t *et = t + 2 + 4 * n;
    int32_t len[MAX_DIMS], slen[MAX_DIMS], at[MAX_DIMS] = {};
    for (int i = 0; i < n; i++) {
        len[i] = dim_length(dst->dims[i]);
        slen[i] = dim_length(src->dims[i]);
        if (len[i] == 0)
            return;
    }
    uint8_t *d = (uint8_t *)dst->data;
    const uint8_t *s = (const uint8_t *)src->data;
    for (;;) {
        bool inside = true;
        int64_t index = 0;
        // Builds at[0] + slen[0] * (at[1] + slen[1] * ...), the same order the destination pointer
        // advances in.
        for (int i = n - 1; i >= 0; i--) {
            if (at[i] >= slen[i])
                inside = false;
            index = index * slen[i] + at[i];
        }
        if (inside) {
            const uint8_t *se = s + index * sstride;
            if (et[0] == TPL_SCALAR) {
                // A scalar copy is cut to the smaller of the two strides, so neither element slot
                // is overrun.
                uint32_t size = et[1];
                if ((int32_t)size > stride)
                    size = (uint32_t)stride;
                if ((int32_t)size > sstride)
                    size = (uint32_t)sstride;
                memcpy(d, se, size);
            } else {
                copy_values(d, et, se);
            }
        }
        d += stride;
        // Advances the counter: at[0] is increased first and carries into the next dimension when
        // it wraps. When every dimension has wrapped, all elements are done.
        int i = 0;
        for (; i < n; i++) {
            if (++at[i] < len[i])
                break;
            at[i] = 0;
        }
        if (i == n)
            return;
    }
}

// Copies the values of an object laid out at src into the one at dst (same
// template); scalars at the top of a record are copied with their size.
void copy_values(uint8_t *dst, const uint32_t *t, const uint8_t *src)
{
    // Scalars are copied with the template's size. Arrays are reached through their slots, so
    // their shapes may differ. Record members use the same packed offsets as member_size.
    switch (t[0]) {
    case TPL_SCALAR:
        memcpy(dst, src, t[1]);
        return;
    case TPL_ARRAY:
        copy_array_values(*(array_value_t **)dst, t, *(const array_value_t *const *)src);
        return;
    case TPL_RECORD: {
        uint32_t offset = 0;
        for (const uint32_t *m = t + 1; *m != TPL_RECORD_END;
             m = skip_template(m, "copy_array_object")) {
            copy_values(dst + offset, m, src + offset);
            offset += member_size(m, "copy_array_object");
        }
        return;
    }
    default:
        internal_error("copy_array_object");
    }
}

// Reads 2- and 4-byte elements as signed integers through memcpy, which works at any alignment.
// Any other size reads the first byte as signed.
int32_t signed_element(const uint8_t *p, int32_t size)
{
    switch (size) {
    case 2: {
        int16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        int32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    default:
        return (int8_t)p[0];
    }
}

// <0, 0, >0 as a orders before, with or after b.
int order(const uint8_t *a, int32_t alen, const uint8_t *b, int32_t blen, int32_t size)
{
    // Compares the common prefix first. Size 1 compares bytes unsigned, sizes 2 and 4 compare
    // signed numbers, and other sizes compare bytes. An equal prefix puts the shorter operand
    // first, so [1,2] orders before [1,2,0]. Size 0 compares lengths only. Callers only look at
    // the sign.
    int32_t n = alen < blen ? alen : blen;
    if (size == 1) {
        int c = n ? memcmp(a, b, (size_t)n) : 0;
        if (c)
            return c;
    } else {
        for (int32_t i = 0; i < n; i++, a += size, b += size) {
            if (size == 2 || size == 4) {
                int32_t x = signed_element(a, size), y = signed_element(b, size);
                if (x != y)
                    return x < y ? -1 : 1;
            } else {
                int c = memcmp(a, b, (size_t)size);
                if (c)
                    return c;
            }
        }
    }
    return alen < blen ? -1 : alen > blen ? 1 : 0;
}

// Operand bytes of a concatenation block take whole words.
uint32_t operand_words(int32_t size) { return size <= 0 ? 1 : ((uint32_t)size + 3) / 4; }

// Type word: stride in the upper bits, and 2 (one dimension, plus one) in the low byte, the same
// form build_array uses.
array_value_t *one_dim(int32_t stride, const array_dim_t &dim)
{
    int32_t len = dim_length(dim);
    return new_header(1, ((uint32_t)stride << 8) | 2, &dim, data_bytes(len, stride));
}

// Copies count elements of from_stride into to_stride slots (cut or
// zero-padded).
void copy_elements(uint8_t *to, int32_t to_stride, const uint8_t *from, int32_t from_stride,
                   int32_t count)
{
    // Nothing is copied for a null source or a count of zero or less. Equal strides copy in one
    // block. Otherwise each element is cut to the smaller stride, and any wider slot keeps the
    // zeroes new_header wrote.
    if (count <= 0 || !from)
        return;
    if (to_stride == from_stride) {
        memcpy(to, from, (size_t)count * (size_t)to_stride);
        return;
    }
    int32_t n = to_stride < from_stride ? to_stride : from_stride;
    for (int32_t i = 0; i < count; i++)
        memcpy(to + i * to_stride, from + i * from_stride, (size_t)n);
}

// Prints the message and gives a null result to the caller.
array_value_t *improper_concat()
{
    kernel_message("S0019 : Improper arguments to concatenation operator");
    return nullptr;
}

// Element and array: left_element tells which side the element is on.
array_value_t *concat_element(const array_value_t *a, const uint8_t *element, int32_t size,
                              bool element_first)
{
    // Only one-dimensional arrays are accepted. A nonzero low byte of direction is treated as
    // ascending. Ascending 1..3 with the element first becomes 0..3, and with the element last
    // becomes 1..4. A descending range with the element first gains at high.
    if (!a || array_dims(a) != 1)
        return improper_concat();
    int32_t stride = array_stride(a), len = dim_length(a->dims[0]);
    array_dim_t dim = a->dims[0];
    bool ascending = (dim.direction & 0xff) != 0;
    // Example: a null ascending range 5 to 4 with an element appended becomes 5 to 5.
    if (len == 0) {
        // a null range keeps its left bound
        if (ascending)
            dim.high = dim.low - 1;
        else
            dim.low = dim.high + 1;
    }
    if (element_first == ascending)
        dim.low--;
    else
        dim.high++;
    dim.length = len + 1;
    array_value_t *h = one_dim(stride, dim);
    uint8_t *d = (uint8_t *)h->data;
    // The element is cut to the array's stride. A shorter element leaves the rest of its slot
    // zero.
    int32_t n = size < stride ? size : stride;
    if (element_first) {
        memcpy(d, element, (size_t)n);
        copy_elements(d + stride, stride, (const uint8_t *)a->data, stride, len);
    } else {
        copy_elements(d, stride, (const uint8_t *)a->data, stride, len);
        memcpy(d + (int64_t)len * stride, element, (size_t)n);
    }
    return h;
}

// One-dimensional operands give a new array that keeps the left bounds, extended by the right
// length at the high end when ascending or the low end otherwise. For example, ascending 1..3 with
// 2 right elements gives 1..5. The stride is the smaller of the two, so wider elements are cut.
array_value_t *concat_arrays(const array_value_t *l, const array_value_t *r)
{
    if (!l || !r)
        return improper_concat();
    int nl = array_dims(l), nr = array_dims(r);
    if (nl < 1 || nl > MAX_DIMS || nl != nr)
        return improper_concat();
    if (nl == 1) {
        int32_t ls = array_stride(l), rs = array_stride(r);
        int32_t ll = dim_length(l->dims[0]), rl = dim_length(r->dims[0]);
        int32_t stride = ls < rs ? ls : rs;
        array_dim_t dim = l->dims[0];
        // Only a left range whose high is below its low is moved to start at its left bound; a
        // zero length with ordered bounds keeps them.
        if (ll == 0 && dim.high < dim.low) {
            // a null left range: start at its left bound
            if (dim.direction & 0xff)
                dim.high = dim.low - 1;
            else
                dim.low = dim.high + 1;
        }
        if (dim.direction & 0xff)
            dim.high += rl;
        else
            dim.low -= rl;
        dim.length = ll + rl;
        array_value_t *h = one_dim(stride, dim);
        uint8_t *d = (uint8_t *)h->data;
        copy_elements(d, stride, (const uint8_t *)l->data, ls, ll);
        copy_elements(d + (int64_t)ll * stride, stride, (const uint8_t *)r->data, rs, rl);
        return h;
    }
    // For more dimensions, an empty operand returns the other operand itself, not a copy.
    // Otherwise all lengths must match, and the result is a 1-to-2 array of two 4-byte slots
    // pointing at the two operands.
    if (element_count(l->dims, nl) == 0)
        return (array_value_t *)r;
    if (element_count(r->dims, nr) == 0)
        return (array_value_t *)l;
    for (int i = 0; i < nl; i++)
        if (dim_length(l->dims[i]) != dim_length(r->dims[i]))
            return improper_concat();
    array_dim_t dim = {1, 0, 1, 2};
    array_value_t *h = one_dim(4, dim);
    ((const array_value_t **)h->data)[0] = l;
    ((const array_value_t **)h->data)[1] = r;
    return h;
}

} // namespace

extern "C" {

// In mode 2, block[0] points at a source slot and the template follows it; the new object takes
// the source's bounds, but none of its values. Mode 0 gives a zeroed object of the template's
// shape. Any other mode on an array template copies the words after the template into every
// element, stride bytes each; for example, 4 bytes copied 10 times for 10 elements.
void **create_array_object(uint32_t *block, int32_t mode)
{
    if (mode == 2)
        return new_object(block + 1, *(void ***)block, "create_array_object");
    void **slot = new_object(block, nullptr, "create_array_object");
    if (mode != 0 && block[0] == TPL_ARRAY) {
        array_value_t *h = (array_value_t *)*slot;
        const uint8_t *value = (const uint8_t *)skip_template(block, "create_array_object");
        int32_t stride = array_stride(h);
        int64_t count = element_count(h->dims, array_dims(h));
        uint8_t *d = (uint8_t *)h->data;
        for (int64_t i = 0; i < count; i++)
            memcpy(d + i * stride, value, (size_t)stride);
    }
    return slot;
}

// Builds a zeroed object of the template's shape and copies the source's values into it. A null
// source or empty slot leaves it zeroed, and elements the source lacks stay zero.
void **copy_array_object(uint32_t *block)
{
    void **src = *(void ***)block;
    uint32_t *t = block + 1;
    void **slot = new_object(t, nullptr, "copy_array_object");
    if (src && *src) {
        if (t[0] == TPL_ARRAY)
            copy_array_values((array_value_t *)*slot, t, (const array_value_t *)*src);
        else
            copy_values((uint8_t *)*slot, t, (const uint8_t *)*src);
    }
    return slot;
}

// One dimension with 4-byte elements (4 << 8 | 2). The data is sized from length as given, with
// negative lengths read as zero.
array_value_t *make_array_header(const array_dim_t *bounds)
{
    int32_t len = bounds->length < 0 ? 0 : bounds->length;
    return new_header(1, 0x402, bounds, data_bytes(len, 4));
}

// list[0] is the count, and list[1] holds the element size in its low 16 bits and the kind above.
// An element counts when bit 8 is set in the byte 20 before its end, the byte lay_signal_element
// marks after a scalar's two values. Elements under 20 bytes never count.
void **collect_driver_values(const uint32_t *list)
{
    int32_t count = (int32_t)list[0];
    int32_t size = (int32_t)(list[1] & 0xffff);
    int32_t kind = (int32_t)(list[1] >> 16);
    const uint8_t *const *elements = (const uint8_t *const *)(list + 2);
    int32_t active = 0;
    for (int32_t i = 0; i < count; i++)
        if (size >= 20 && (elements[i][size - 20] & 8))
            active++;
    // With kind 2 and no counted element, there is no result. Otherwise the block holds a one-word
    // slot, a 24-byte one-dimensional header and then the data at offset 28.
    if (active == 0 && kind == 2)
        return nullptr;
    uint32_t bytes = data_bytes(active, size);
    uint8_t *block = (uint8_t *)arena(28 + bytes);
    void **slot = (void **)block;
    array_value_t *h = (array_value_t *)(block + 4);
    *slot = h;
    h->data = block + 28;
    h->type = ((uint32_t)size << 8) | 2;
    // Bounds 1 to active, so no counted element gives the null range 1 to 0.
    h->dims[0] = {1, 0, active - 1, active};
    uint8_t *d = block + 28;
    for (int32_t i = 0; i < count; i++)
        if (size >= 20 && (elements[i][size - 20] & 8)) {
            memcpy(d, elements[i], (size_t)size);
            d += size;
        }
    return slot;
}

// Works on single-byte elements, with length as the element count. The op check comes before the
// length check, so a bad op fails even on empty arrays.
void array_shift(int32_t op, uint8_t *destination, const uint8_t *source, int32_t length,
                 int32_t count)
{
    if (op < ASHIFT_ROL || op > ASHIFT_SRA)
        kernel_fatal_error("S0001 : internal error: array_shift");
    int64_t k = count;
    if (k < 0) {
        // Example: rol by -2 becomes ror by 2.
        op ^= 1;   // rol/ror, sll/srl and sla/sra are pairs
        k = -k;
    }
    if (length <= 0)
        return;
    int32_t n = length;
    // Shifting in place first copies the source into the arena, since the memcpy calls below must
    // not overlap.
    if (destination == source) {
        uint8_t *copy = (uint8_t *)arena((uint32_t)n);
        memcpy(copy, source, (size_t)n);
        source = copy;
    }
    if (op == ASHIFT_ROL || op == ASHIFT_ROR) {
        // The rotation count is reduced modulo n, and ror by r becomes rol by n - r. With n 5 and
        // ror 2, rol 3 gives source[3..4] followed by source[0..2].
        int32_t r = (int32_t)(k % n);
        if (op == ASHIFT_ROR)
            r = (n - r) % n;
        // rol by r: element i + r moves to i
        memcpy(destination, source + r, (size_t)(n - r));
        memcpy(destination + (n - r), source, (size_t)r);
        return;
    }
    // Counts beyond the length are capped at it, so the whole result becomes fill.
    int32_t s = k > n ? n : (int32_t)k;
    bool left = op == ASHIFT_SLL || op == ASHIFT_SLA;
    uint8_t fill = 0;
    // sla repeats the last element and sra repeats the first; the logical shifts fill with zero.
    if (op == ASHIFT_SLA)
        fill = source[n - 1];
    else if (op == ASHIFT_SRA)
        fill = source[0];
    if (left) {
        memmove(destination, source + s, (size_t)(n - s));
        memset(destination + (n - s), fill, (size_t)s);
    } else {
        memmove(destination + s, source, (size_t)(n - s));
        memset(destination, fill, (size_t)s);
    }
}

array_value_t *array_concat(const uint32_t *block)
{
    // block[0] is the right operand's size and block[1] the left's. A positive size means an
    // element stored inline, taking operand_words words. A size of zero or less means the operand
    // word holds an array pointer. The right operand comes first: with rsize 5 it takes 2 words,
    // and the left starts at block + 4.
    int32_t rsize = (int32_t)block[0], lsize = (int32_t)block[1];
    const uint32_t *right = block + 2;
    const uint32_t *left = right + operand_words(rsize);
    const array_value_t *la = lsize <= 0 ? *(const array_value_t *const *)left : nullptr;
    const array_value_t *ra = rsize <= 0 ? *(const array_value_t *const *)right : nullptr;
    // Two elements make the array 1..2 with the left size as stride. The right element is cut to
    // that size.
    if (lsize > 0 && rsize > 0) {
        array_dim_t dim = {1, 0, 1, 2};
        array_value_t *h = one_dim(lsize, dim);
        uint8_t *d = (uint8_t *)h->data;
        memcpy(d, left, (size_t)lsize);
        memcpy(d + lsize, right, (size_t)(rsize < lsize ? rsize : lsize));
        return h;
    }
    if (lsize > 0)
        return concat_element(ra, (const uint8_t *)left, lsize, true);
    if (rsize > 0)
        return concat_element(la, (const uint8_t *)right, rsize, false);
    return concat_arrays(la, ra);
}

int32_t array_compare(int32_t op, const void *a, int32_t a_length, const void *b,
                      int32_t b_length, int32_t element_size)
{
    // Negative lengths and element sizes are read as zero.
    if (a_length < 0)
        a_length = 0;
    if (b_length < 0)
        b_length = 0;
    if (element_size < 0)
        element_size = 0;
    const uint8_t *x = (const uint8_t *)a, *y = (const uint8_t *)b;
    switch (op) {
    case ACMP_EQ:
    case ACMP_NE: {
        // Equality needs equal lengths and equal bytes. Zero length or zero element size counts as
        // equal without comparing.
        bool eq = a_length == b_length &&
                  (a_length == 0 || element_size == 0 ||
                   memcmp(x, y, (size_t)a_length * (size_t)element_size) == 0);
        return (op == ACMP_EQ) == eq;
    }
    case ACMP_LT:
        return order(x, a_length, y, b_length, element_size) < 0;
    case ACMP_LE:
        return order(x, a_length, y, b_length, element_size) <= 0;
    case ACMP_GT:
        return order(x, a_length, y, b_length, element_size) > 0;
    case ACMP_GE:
        return order(x, a_length, y, b_length, element_size) >= 0;
    default:
        // Unknown ops give 0, as does any false comparison.
        return 0;
    }
}

} // extern "C"

char *array_bytes_text(const array_value_t *header)
{
    // Takes the first byte of each element of the first dimension, at most 1023 of them, and
    // always ends with a zero. A null header or data gives "".
    int32_t n = header && header->data ? dim_length(header->dims[0]) : 0;
    if (n > 1023)
        n = 1023;
    char *text = (char *)sim_malloc((uint32_t)n + 1);
    int32_t stride = header ? array_stride(header) : 0;
    for (int32_t i = 0; i < n; i++)
        text[i] = ((const char *)header->data)[(int64_t)i * stride];
    text[n] = 0;
    return text;
}

// Miniheap: the one arena from which init_array takes an object's headers
// and data.
miniheap_t miniheap = {nullptr, 0, 0};

// The block comes from the cycle arena or from sim_malloc, and is zeroed. place_object depends on
// this, because the headers it does not complete must keep type 0.
void make_miniheap(uint32_t size, bool from_cycle)
{
    miniheap.base = (uint8_t *)(from_cycle ? arena(size) : sim_malloc(size));
    if (miniheap.base && size)
        memset(miniheap.base, 0, size);
    miniheap.used = 0;
    miniheap.capacity = size;
}

// A bump allocator with no alignment. used saturates at UINT32_MAX, so the sum cannot wrap below
// capacity. Any request past capacity is fatal.
void *get_miniheap(uint32_t size)
{
    uint8_t *p = miniheap.base + miniheap.used;
    uint64_t used = (uint64_t)miniheap.used + size;
    miniheap.used = used > UINT32_MAX ? UINT32_MAX : (uint32_t)used;
    if (used > miniheap.capacity)
        kernel_fatal_error("S0001 : internal error: get_miniheap");
    return p;
}

namespace {

const char *const INIT = "init_array";

// Template element count, with null ranges set to length 0 in the template.
int64_t template_count(uint32_t *t)
{
    // Changes the template in place, as build_array does, so the later passes see the same
    // lengths.
    int n = template_dims(t, INIT);
    array_dim_t *dims = (array_dim_t *)(t + 2);
    for (int i = 0; i < n; i++)
        if (dims[i].high < dims[i].low && dims[i].length != 0)
            dims[i].length = 0;
    return element_count(dims, n);
}

// Bytes the headers and data of an object's arrays take.
uint64_t storage_need(uint32_t *t)
{
    // Adds up exactly what place_object takes from the miniheap, so capacity always fits. Example:
    // one dimension of 10 four-byte scalars needs 24 + 40 = 64 bytes. Nested elements add their
    // own need once per element.
    switch (t[0]) {
    case TPL_SCALAR:
        return 0;
    case TPL_ARRAY: {
        int n = template_dims(t, INIT);
        int64_t count = template_count(t);
        uint64_t need = 8 + 16 * (uint64_t)n + data_bytes(count, (int32_t)(t[1] >> 8));
        uint64_t per = storage_need(t + 2 + 4 * n);
        need += per * (uint64_t)count;
        if (need > INT32_MAX)
            kernel_fatal_error("S0004 : Out of memory");
        return need;
    }
    case TPL_RECORD: {
        uint64_t need = 0;
        for (uint32_t *m = t + 1; *m != TPL_RECORD_END; m = (uint32_t *)skip_template(m, INIT))
            need += storage_need(m);
        if (need > INT32_MAX)
            kernel_fatal_error("S0004 : Out of memory");
        return need;
    }
    default:
        internal_error(INIT);
    }
}

// Gives the object's arrays their headers and data from the miniheap.
void place_object(uint8_t *storage, uint32_t *t, bool complete)
{
    // complete fills type and dimensions: t[1] + 1 keeps the stride and turns the dimension count
    // into count plus one. Otherwise only data is set, and type stays 0 from the zeroed miniheap,
    // which rec_init_array reads as an incomplete header.
    switch (t[0]) {
    case TPL_SCALAR:
        return;
    case TPL_ARRAY: {
        int n = template_dims(t, INIT);
        int32_t stride = (int32_t)(t[1] >> 8);
        int64_t count = template_count(t);
        array_value_t *h = (array_value_t *)get_miniheap(8 + 16 * (uint32_t)n);
        h->data = get_miniheap(data_bytes(count, stride));
        if (complete) {
            h->type = t[1] + 1;
            memcpy(h->dims, t + 2, 16 * (size_t)n);
        }
        *(array_value_t **)storage = h;
        uint32_t *et = t + 2 + 4 * n;
        if (et[0] != TPL_SCALAR)
            for (int64_t i = 0; i < count; i++)
                place_object((uint8_t *)h->data + i * stride, et, complete);
        return;
    }
    case TPL_RECORD: {
        uint32_t offset = 0;
        for (uint32_t *m = t + 1; *m != TPL_RECORD_END; m = (uint32_t *)skip_template(m, INIT)) {
            place_object(storage + offset, m, complete);
            offset += member_size(m, INIT);
        }
        return;
    }
    default:
        internal_error(INIT);
    }
}

uint32_t *rec_init_record(uint8_t *storage, uint32_t *part);

// Copies the values of an array part into the array whose slot is at
// storage; returns the position after the part. Elements beyond the array's
// own header, and value bytes beyond its stride, are not written.
uint32_t *rec_init_array(uint8_t *storage, uint32_t *part)
{
    // The part's first word holds the dimension count in its low 4 bits and the stride above bit
    // 8, followed by the dimensions and one element entry. Null ranges are set to length 0 in the
    // part itself.
    int n = (int)(part[0] & 0xf);
    if (n < 1)
        kernel_fatal_error("S0001 : Internal error: rec_init_array");
    int32_t stride = (int32_t)(part[0] >> 8);
    array_dim_t *dims = (array_dim_t *)(part + 1);
    for (int i = 0; i < n; i++)
        if (dims[i].high < dims[i].low && dims[i].length != 0)
            dims[i].length = 0;
    int64_t count = element_count(dims, n);
    uint32_t *entry = part + 1 + 4 * n;
    array_value_t *h = storage ? *(array_value_t **)storage : nullptr;
    uint8_t *data = h ? (uint8_t *)h->data : nullptr;
    // a completed header bounds what is written; one of which only the data
    // pointer is set has data sized from this template
    if (h && h->type != 0) {
        // A dimension mismatch writes nothing but still walks the part.
        if (array_dims(h) != n) {
            count = 0;
        } else {
            int64_t own = element_count(h->dims, n);
            if (own < count)
                count = own;
            stride = array_stride(h);
        }
    }
    // Without data, the part is only walked so that the position after it is known.
    if (!data)
        count = 0;
    uint32_t *end = nullptr;
    switch (entry[0]) {
    case TPL_SCALAR: {
        // One value is repeated into every element and cut to the stride. The entry is two words
        // plus the value rounded up to words: a 6-byte value ends 4 words after the entry.
        uint32_t bytes = entry[1];
        uint32_t copy = bytes > (uint32_t)stride ? (uint32_t)stride : bytes;
        for (int64_t i = 0; i < count; i++)
            memcpy(data + i * stride, entry + 2, copy);
        end = entry + 2 + (bytes + 3) / 4;
        break;
    }
    // Every element is initialised from the same sub-part, so each call returns the same end. With
    // no elements, a walk with null storage still finds that end.
    case TPL_ARRAY:
        end = entry + 1;
        for (int64_t i = 0; i < count; i++)
            end = rec_init_array(data + i * stride, entry + 1);
        if (count == 0)
            end = rec_init_array(nullptr, entry + 1);
        break;
    case TPL_RECORD:
        end = entry + 1;
        for (int64_t i = 0; i < count; i++)
            end = rec_init_record(data + i * stride, entry + 1);
        if (count == 0)
            end = rec_init_record(nullptr, entry + 1);
        break;
    default:
        kernel_fatal_error("S0001 : Internal error: rec_init_array");
    }
    return end;
}

uint32_t *rec_init_record(uint8_t *storage, uint32_t *part)
{
    // Each member starts with a word giving how far storage advances, then its kind; a word of 2
    // ends the list. A scalar's size is followed by its value, rounded up to words.
    while (part[0] != 2) {
        uint32_t step = part[0];
        switch (part[1]) {
        case TPL_SCALAR: {
            uint32_t bytes = part[2];
            if (storage)
                memcpy(storage, part + 3, bytes);
            part += 3 + (bytes + 3) / 4;
            break;
        }
        case TPL_ARRAY:
            part = storage ? rec_init_array(storage, part + 2) : rec_init_array(nullptr, part + 2);
            // An array member takes a one-word slot in the record, whatever the step word says.
            step = 4;
            break;
        case TPL_RECORD:
            part = storage ? rec_init_record(storage, part + 2) : rec_init_record(nullptr, part + 2);
            break;
        default:
            kernel_fatal_error("S0001 : Internal error: rec_init_record");
        }
        if (storage)
            storage += step;
    }
    return part + 1;
}

// Signal layout in place: scalars carry a second value and a state block;
// arrays carry their header and a state block before their data; arrays that
// are record members go to the running cursor.
uint8_t *signal_cursor = nullptr;

// A scalar signal holds two values of its size plus a 20-byte state block, so a 4-byte scalar
// takes 28 bytes. Inside a record, an array is a one-word slot.
uint32_t signal_size(const uint32_t *t)
{
    switch (t[0]) {
    case TPL_SCALAR:
        return 2 * t[1] + 20;
    case TPL_ARRAY:
        return 4;
    case TPL_RECORD: {
        uint32_t size = 0;
        for (const uint32_t *m = t + 1; *m != TPL_RECORD_END; m = skip_template(m, INIT))
            size += signal_size(m);
        return size;
    }
    default:
        internal_error(INIT);
    }
}

void lay_signal_record(uint8_t *p, uint32_t *t, bool mark);

void lay_signal_element(uint8_t *p, uint32_t *t, bool mark);

// The array whose slot is at slot: in place right after the slot, or at the
// cursor. Returns nothing; the cursor ends past everything placed.
void lay_signal_array(uint8_t *slot, uint32_t *t, bool mark, bool in_place)
{
    // The layout is the header, a 20-byte state block, then the data. In place, the header starts
    // right after the slot. Otherwise it goes at the cursor, which moves past all three before the
    // elements are laid.
    int n = template_dims(t, INIT);
    int32_t stride = (int32_t)(t[1] >> 8);
    int64_t count = template_count(t);
    uint32_t head = 8 + 16 * (uint32_t)n;
    uint8_t *base = in_place ? slot + 4 : signal_cursor;
    uint8_t *after = base + head + 20 + data_bytes(count, stride);
    if (!in_place)
        signal_cursor = after;
    array_value_t *h = (array_value_t *)base;
    *(array_value_t **)slot = h;
    h->type = t[1] + 1;
    memcpy(h->dims, t + 2, 16 * (size_t)n);
    uint8_t *state = base + head;
    h->data = state + 20;
    if (mark)
        state[in_place ? 4 : 0] = 8;
    uint32_t *et = t + 2 + 4 * n;
    // Laying the elements may move the cursor, and it is then kept at the further of the two
    // positions.
    uint8_t *resume = signal_cursor;
    for (int64_t i = 0; i < count; i++)
        lay_signal_element((uint8_t *)h->data + i * stride, et, mark);
    // later arrays never go back over what this one placed
    if (signal_cursor < resume)
        signal_cursor = resume;
}

// A scalar marks the first state byte after its two values. A record moves the cursor to just past
// its own packed members, so its member arrays go right after it. The cursor is then kept at the
// further position.
void lay_signal_element(uint8_t *p, uint32_t *t, bool mark)
{
    switch (t[0]) {
    case TPL_SCALAR:
        if (mark)
            p[2 * t[1]] = 8;
        return;
    case TPL_ARRAY:
        lay_signal_array(p, t, mark, true);
        return;
    case TPL_RECORD: {
        uint8_t *resume = signal_cursor;
        signal_cursor = p + signal_size(t);
        lay_signal_record(p, t, mark);
        if (signal_cursor < resume)
            signal_cursor = resume;
        return;
    }
    default:
        internal_error(INIT);
    }
}

// Members use packed signal_size offsets. Array members are placed at the cursor, not in place.
void lay_signal_record(uint8_t *p, uint32_t *t, bool mark)
{
    uint32_t offset = 0;
    for (uint32_t *m = t + 1; *m != TPL_RECORD_END; m = (uint32_t *)skip_template(m, INIT)) {
        switch (m[0]) {
        case TPL_SCALAR:
            if (mark)
                p[offset + 2 * m[1]] = 8;
            break;
        case TPL_ARRAY:
            lay_signal_array(p + offset, m, mark, false);
            break;
        case TPL_RECORD:
            lay_signal_record(p + offset, m, mark);
            break;
        default:
            internal_error(INIT);
        }
        offset += signal_size(m);
    }
}

} // namespace

// block[0] is the storage address, and the template follows. Flag 1 sizes and fills the miniheap,
// with flag 16 choosing the cycle arena and flag 2 completing the headers. Without flag 1, flag 2
// lays out a signal in place, and flag 128 marks it. Flag 4 then copies initial values. Example:
// flags 7 builds complete headers, then copies values bounded by them.
extern "C" void init_array(uint32_t *block, uint32_t flags)
{
    uint8_t *storage = (uint8_t *)(uintptr_t)block[0];
    uint32_t *t = block + 1;
    if (flags & 1) {
        make_miniheap((uint32_t)storage_need(t), (flags & 16) != 0);
        place_object(storage, t, (flags & 2) != 0);
    } else if (flags & 2) {
        bool mark = (flags & 128) != 0;
        if (t[0] == TPL_RECORD) {
            // The cursor starts just past the record's packed members.
            signal_cursor = storage + signal_size(t);
            lay_signal_record(storage, t, mark);
        } else {
            lay_signal_element(storage, t, mark);
        }
    }
    // The value part has the template's layout after the kind word, so it starts at t + 1.
    if (flags & 4) {
        if (t[0] == TPL_ARRAY)
            rec_init_array(storage, t + 1);
        else if (t[0] == TPL_RECORD)
            rec_init_record(storage, t + 1);
        else
            internal_error(INIT);
    }
}

// 'IMAGE and 'VALUE: types are named by string arguments.
namespace {

type_desc_t *named_type(const array_desc_t *type_name)
{
    // The name text is freed once its id is known. An unknown name, id 0, is fatal.
    char *text = string_arg_text(type_name);
    int32_t id = id_of_name(text);
    free(text);
    if (id == 0)
        kernel_fatal_error("S0005 : Internal error : find_simtype");
    return resolve_type(find_simtype(id, 0, 1));
}

bool scalar_kind(const type_desc_t *t)
{
    // A null type is read as TK_END, so it counts as not scalar.
    switch (t ? t->kind : TK_END) {
    case TK_INTEGER: case TK_REAL: case TK_BIT: case TK_TIME: case TK_BOOLEAN:
    case TK_CHARACTER: case TK_ENUM:
        return true;
    default:
        return false;
    }
}

// Reads text as a value of the type into an 8-byte local; anything but a
// scalar reads as zero.
uint64_t read_scalar(type_desc_t *t, const array_desc_t *text_desc)
{
    // The 8-byte buffer starts at zero, so bytes value_from_text does not write stay zero.
    uint64_t value = 0;
    if (!scalar_kind(t))
        return 0;
    char *text = string_arg_text(text_desc);
    value_from_text(t, text, &value);
    free(text);
    return value;
}

} // namespace

extern "C" {

array_desc_t *image_attr(const array_desc_t *type_name, void *value)
{
    type_desc_t *t = named_type(type_name);
    // For array types, the argument points at a pointer to the value, which is followed once. A
    // null value gives empty text.
    if (t && is_array_type(t) && value)
        value = *(void **)value;
    const char *text = value ? scalar_to_text(t, value) : "";
    char *copy;
    // Time values get " fs" appended; the 4-byte copy includes the terminator.
    if (t && t->kind == TK_TIME) {
        size_t n = strlen(text);
        copy = (char *)sim_malloc((uint32_t)n + 4);
        memcpy(copy, text, n);
        memcpy(copy + n, " fs", 4);
    } else {
        copy = sim_strdup(text);
    }
    int32_t n = (int32_t)strlen(copy);
    // The descriptor comes from the cycle arena and the text from sim_malloc, with bounds 1 to n
    // and length n.
    array_desc_t *d = (array_desc_t *)arena(sizeof(array_desc_t));
    d->data = copy;
    d->dims[0] = {1, 1, n, n};
    return d;
}

int32_t value_attr(const array_desc_t *type_name, const array_desc_t *text)
{
    type_desc_t *t = named_type(type_name);
    uint64_t value = read_scalar(t, text);
    // One-byte types return just the low byte, zero-extended. Others return the low 32 bits.
    if (scalar_kind(t) && value_size(t, &value) == 1)
        return (uint8_t)value;
    return (int32_t)(uint32_t)value;
}

float value_attr_real(const array_desc_t *type_name, const array_desc_t *text)
{
    type_desc_t *t = named_type(type_name);
    uint64_t value = read_scalar(t, text);
    // The 64-bit time is rebuilt in a double from its two 32-bit halves, then narrowed to float.
    // Other types read the buffer's first four bytes as float bits.
    if (t && t->kind == TK_TIME)
        return (float)((double)(uint32_t)value + (double)(uint32_t)(value >> 32) * 4294967296.0);
    float f;
    memcpy(&f, &value, sizeof f);
    return f;
}

} // extern "C"
