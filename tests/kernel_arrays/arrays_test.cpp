// Array objects from templates and the array operations, called with the
// blocks generated code hands them.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "arrays.h"
#include "host.h"
#include "kmem.h"
#include "ksched.h"
#include "link.h"
#include "names.h"
#include "sched_host.h"
#include "strarg.h"

namespace {

typedef std::vector<uint32_t> Words;

// Generated blocks hold addresses as 32-bit words, so each pointer is cut to 32 bits before it
// goes into a block.
uint32_t word_of(const void *p) { return (uint32_t)(uintptr_t)p; }

// Runs f under a recovery point; returns the fatal texts it raised.
std::vector<std::string> fatal_of(SchedHost &host, const std::function<void()> &f)
{
    // The result is host.fatal as a whole, not just the texts from f, so later calls in one test
    // see the list grow (sizes 1, 2, 3 in InitArrayFaults).
    sigjmp_buf buf;
    sigjmp_buf *saved = kernel_recovery;
    kernel_recovery = &buf;
    if (sigsetjmp(buf, 1) == 0)
        f();
    kernel_recovery = saved;
    return host.fatal;
}

// Template of a one-dimensional array: stride, direction, low, high, length,
// then the element template.
Words array_tpl(uint32_t stride, int32_t dir, int32_t low, int32_t high, int32_t length,
                const Words &element)
{
    // The second word puts the stride above the dimension count in the low byte;
    // array_tpl(1,1,1,4,4,byte_elem) gives {TPL_ARRAY, 0x101, 1, 1, 4, 4, TPL_SCALAR, 1}.
    Words t = {TPL_ARRAY, (stride << 8) | 1, (uint32_t)dir, (uint32_t)low, (uint32_t)high,
               (uint32_t)length};
    t.insert(t.end(), element.begin(), element.end());
    return t;
}
// Scalar element templates: TPL_SCALAR followed by the element's size in bytes.
const Words byte_elem = {TPL_SCALAR, 1};
const Words word_elem = {TPL_SCALAR, 4};

// A string descriptor over a text kept by the test.
struct Str {
    std::string text;
    array_desc_t desc;
    // The descriptor covers 1 to n ascending over the text's own bytes, so the Str must outlive
    // every call that uses it.
    explicit Str(std::string t) : text(std::move(t))
    {
        int32_t n = (int32_t)text.size();
        desc.data = text.data();
        desc.dims[0] = {1, 1, n, n};
    }
    // Overloaded so that &name yields the descriptor that image_attr and value_attr take.
    const array_desc_t *operator&() const { return &desc; }
};

// The creation routines return a slot; the array header is the pointer stored in it.
array_value_t *header_of(void **slot) { return (array_value_t *)*slot; }

// Reads the first byte of each element, stepping by the stride in the header's type word.
std::string bytes_of(const array_value_t *h)
{
    int32_t n = h->dims[0].length, s = array_stride(h);
    std::string out;
    for (int32_t i = 0; i < n; i++)
        out += ((const char *)h->data)[i * s];
    return out;
}

// The header lives in a 24-byte aligned buffer inside the object; in the headers these tests
// build, the type word's low byte is the dimension count plus one (0x102 for one dimension, 0x403
// for two).
struct Arr {
    std::vector<uint8_t> data;
    array_value_t *h;
    alignas(4) uint8_t head[24];
    Arr(const std::string &text, int32_t dir, int32_t low, int32_t high, int32_t stride = 1)
    {
        int32_t n = (int32_t)text.size();
        // One extra zero byte; each character is placed at the start of its stride-wide element.
        data.assign((size_t)(n * stride + 1), 0);
        for (int32_t i = 0; i < n; i++)
            data[(size_t)(i * stride)] = (uint8_t)text[(size_t)i];
        h = (array_value_t *)head;
        h->data = data.data();
        h->type = ((uint32_t)stride << 8) | 2;
        h->dims[0] = {dir, low, high, n};
    }
};

class Arrays : public ::testing::Test {
protected:
    SchedHost host;
    void TearDown() override { cycle_alloc_reset(); }
};

TEST_F(Arrays, MakeArrayHeaderIsOneBlockOfWords)
{
    array_dim_t b = {0, 2, 9, 8};
    array_value_t *h = make_array_header(&b);
    EXPECT_EQ(h->type, 0x402u);
    // The data follows the 24-byte header within the same block; the memset writes 8 words, the
    // room for a length of 8.
    EXPECT_EQ(h->data, (uint8_t *)h + 24);
    EXPECT_EQ(h->dims[0].direction, 0);
    EXPECT_EQ(h->dims[0].low, 2);
    EXPECT_EQ(h->dims[0].high, 9);
    EXPECT_EQ(h->dims[0].length, 8);
    memset(h->data, 0xab, 32);   // room for length words
}

TEST_F(Arrays, CreateFromTemplate)
{
    // 1 to 4 of bytes, filled with 'x' (mode 1)
    Words t = array_tpl(1, 1, 1, 4, 4, byte_elem);
    // The word after the template is the fill value that mode 1 copies into every element.
    t.push_back('x');
    array_value_t *h = header_of(create_array_object(t.data(), 1));
    EXPECT_EQ(h->type, 0x102u);
    EXPECT_EQ(h->dims[0].high, 4);
    EXPECT_EQ(bytes_of(h), "xxxx");

    // a null range gets length 0 in the template and an empty data block
    Words n = array_tpl(4, 1, 5, 2, 4, word_elem);
    h = header_of(create_array_object(n.data(), 0));
    EXPECT_EQ(h->dims[0].length, 0);
    EXPECT_EQ((int32_t)n[5], 0);

    // two dimensions, 2 x 3 words, every element filled
    Words m = {TPL_ARRAY, (4 << 8) | 2, 1, 0, 1, 2, 0, 0, 2, 3, TPL_SCALAR, 4, 7};
    h = header_of(create_array_object(m.data(), 1));
    EXPECT_EQ(h->type, 0x403u);
    EXPECT_EQ(array_dims(h), 2);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(((int32_t *)h->data)[i], 7) << i;
}

TEST_F(Arrays, NestedArraysAndRecordsGetTheirOwnHeaders)
{
    // array 0 to 1 of records (word, array 1 to 3 of bytes)
    Words inner = array_tpl(1, 1, 1, 3, 3, byte_elem);
    Words rec = {TPL_RECORD, TPL_SCALAR, 4};
    rec.insert(rec.end(), inner.begin(), inner.end());
    rec.push_back(TPL_RECORD_END);
    Words t = array_tpl(8, 1, 0, 1, 2, rec);
    array_value_t *h = header_of(create_array_object(t.data(), 0));
    ASSERT_EQ(h->dims[0].length, 2);
    for (int i = 0; i < 2; i++) {
        array_value_t *e = *(array_value_t **)((uint8_t *)h->data + 8 * i + 4);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, 0x102u);
        EXPECT_EQ(e->dims[0].length, 3);
        memcpy(e->data, "abc", 3);
    }

    // mode 2 takes the shape of a source object: 0 to 1 of arrays of 5
    array_dim_t five = {1, 0, 4, 5};
    array_value_t *a = make_array_header(&five);
    array_value_t *b = make_array_header(&five);
    array_dim_t two = {1, 0, 1, 2};
    array_value_t *outer = make_array_header(&two);
    ((array_value_t **)outer->data)[0] = a;
    ((array_value_t **)outer->data)[1] = b;
    void *src_slot = outer;
    Words shape = {word_of(&src_slot)};
    Words et = array_tpl(4, 1, 0, 0, 1, word_elem);
    Words ot = array_tpl(4, 1, 0, 0, 1, et);
    shape.insert(shape.end(), ot.begin(), ot.end());
    h = header_of(create_array_object(shape.data(), 2));
    EXPECT_EQ(h->dims[0].length, 2);
    array_value_t *e1 = ((array_value_t **)h->data)[1];
    EXPECT_EQ(e1->dims[0].length, 5);
    EXPECT_EQ(e1->dims[0].high, 4);
    EXPECT_NE(e1->data, b->data);
}

TEST_F(Arrays, CopyArrayObjectCopiesValues)
{
    // string 1 to 4 of bytes stored at a stride of 1
    Arr s("wxyz", 1, 1, 4);
    void *src_slot = s.h;
    Words block = {word_of(&src_slot)};
    Words t = array_tpl(1, 1, 1, 4, 4, byte_elem);
    block.insert(block.end(), t.begin(), t.end());
    array_value_t *h = header_of(copy_array_object(block.data()));
    EXPECT_EQ(bytes_of(h), "wxyz");
    EXPECT_NE(h->data, s.h->data);

    // a source shorter than the template: the rest stays zero, nothing is
    // read past the source
    Arr shortsrc("ab", 1, 1, 2);
    src_slot = shortsrc.h;
    h = header_of(copy_array_object(block.data()));
    EXPECT_EQ(std::string((const char *)h->data, 4), std::string("ab\0\0", 4));

    // array of arrays: values of every inner array
    Arr r0("pq", 1, 0, 1), r1("rs", 1, 0, 1);
    array_dim_t two = {1, 0, 1, 2};
    array_value_t *outer = make_array_header(&two);
    ((array_value_t **)outer->data)[0] = r0.h;
    ((array_value_t **)outer->data)[1] = r1.h;
    src_slot = outer;
    Words nested = {word_of(&src_slot)};
    Words ot = array_tpl(4, 1, 0, 1, 2, array_tpl(1, 1, 0, 1, 2, byte_elem));
    nested.insert(nested.end(), ot.begin(), ot.end());
    h = header_of(copy_array_object(nested.data()));
    EXPECT_EQ(bytes_of(((array_value_t **)h->data)[0]), "pq");
    EXPECT_EQ(bytes_of(((array_value_t **)h->data)[1]), "rs");
}

// A concatenation block: right size, left size, right operand, left operand.
Words concat_block(int32_t lsize, const void *left, int32_t rsize, const void *right)
{
    // Operands at size 0 or less are passed as the address of an array header; a positive size
    // puts the element bytes inline, padded to whole words, so 'd' takes one word.
    Words b = {(uint32_t)rsize, (uint32_t)lsize};
    auto put = [&](int32_t size, const void *p) {
        if (size <= 0) {
            b.push_back(word_of(p));
            return;
        }
        Words w((size_t)(size + 3) / 4, 0);
        memcpy(w.data(), p, (size_t)size);
        b.insert(b.end(), w.begin(), w.end());
    };
    put(rsize, right);
    put(lsize, left);
    return b;
}

TEST_F(Arrays, ConcatenationBounds)
{
    // In the downto & array case, 3 + 2 elements keep the left operand's direction and its high of
    // 3, so low becomes -1. In narrow & wide, the stride-4 right operand is copied into a stride-1
    // result.
    Arr abc("abc", 1, 1, 3), down("abc", 0, 1, 3), nul("", 1, 1, 0), de("de", 1, 7, 8);
    Arr wide("de", 1, 0, 1, 4);
    char d = 'd', e = 'e';
    struct Case {
        const char *name;
        int32_t lsize;
        const void *left;
        int32_t rsize;
        const void *right;
        int32_t dir, low, high, stride;
        const char *text;
    } cases[] = {
        {"array & element", 0, abc.h, 1, &d, 1, 1, 4, 1, "abcd"},
        {"downto & element", 0, down.h, 1, &d, 0, 0, 3, 1, "abcd"},
        {"element & downto", 1, &d, 0, down.h, 0, 1, 4, 1, "dabc"},
        {"element & element", 1, &d, 1, &e, 1, 0, 1, 1, "de"},
        {"array & array", 0, abc.h, 0, de.h, 1, 1, 5, 1, "abcde"},
        {"downto & array", 0, down.h, 0, de.h, 0, -1, 3, 1, "abcde"},
        {"null & array", 0, nul.h, 0, de.h, 1, 1, 2, 1, "de"},
        {"element & null", 1, &d, 0, nul.h, 1, 0, 0, 1, "d"},
        {"narrow & wide", 0, abc.h, 0, wide.h, 1, 1, 5, 1, "abcde"},
    };
    for (const Case &c : cases) {
        Words b = concat_block(c.lsize, c.left, c.rsize, c.right);
        array_value_t *h = array_concat(b.data());
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(h->dims[0].direction, c.dir) << c.name;
        EXPECT_EQ(h->dims[0].low, c.low) << c.name;
        EXPECT_EQ(h->dims[0].high, c.high) << c.name;
        EXPECT_EQ(h->dims[0].length, (int32_t)strlen(c.text)) << c.name;
        EXPECT_EQ(array_stride(h), c.stride) << c.name;
        EXPECT_EQ(bytes_of(h), c.text) << c.name;
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Arrays, ConcatenationOfMatrices)
{
    // Builds a byte matrix of rows by cols; the concatenation of two matrices is an array of row
    // pointers that are the operands themselves. A null matrix gives back the other operand, and
    // unequal widths raise a message, not a fatal error.
    auto matrix = [](int32_t rows, int32_t cols) {
        Words t = {TPL_ARRAY, (1 << 8) | 2, 1, 0, (uint32_t)(rows - 1), (uint32_t)rows,
                   1, 0, (uint32_t)(cols - 1), (uint32_t)cols, TPL_SCALAR, 1};
        return header_of(create_array_object(t.data(), 0));
    };
    array_value_t *a = matrix(2, 3), *b = matrix(2, 3), *c = matrix(2, 4), *z = matrix(0, 3);
    Words ab = concat_block(0, a, 0, b);
    array_value_t *h = array_concat(ab.data());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, 0x402u);
    EXPECT_EQ(((array_value_t **)h->data)[0], a);
    EXPECT_EQ(((array_value_t **)h->data)[1], b);
    Words za = concat_block(0, z, 0, a);
    EXPECT_EQ(array_concat(za.data()), a);
    Words az = concat_block(0, a, 0, z);
    EXPECT_EQ(array_concat(az.data()), a);
    EXPECT_TRUE(host.messages.empty());
    Words ac = concat_block(0, a, 0, c);
    EXPECT_EQ(array_concat(ac.data()), nullptr);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "S0019 : Improper arguments to concatenation operator");
    EXPECT_TRUE(host.fatal.empty());
}

TEST_F(Arrays, ShiftsAndRotations)
{
    // Logical shifts fill with zero bytes and arithmetic ones repeat the end element; a negative
    // count shifts the other way. Rotations wrap around: ROL 6 on 4 elements acts as ROL 2
    // ("cdab"), and ROR -5 acts as ROL 1 ("bcda").
    struct Case {
        int32_t op, count;
        const char *in, *out;
    } cases[] = {
        {ASHIFT_SLL, 0, "abcd", "abcd"},
        {ASHIFT_SLL, 1, "abcd", "bcd\0"},
        {ASHIFT_SLL, -1, "abcd", "\0abc"},
        {ASHIFT_SRL, 2, "abcd", "\0\0ab"},
        {ASHIFT_SRL, 9, "abcd", "\0\0\0\0"},
        {ASHIFT_SLA, 2, "abcd", "cddd"},
        {ASHIFT_SRA, 1, "abcd", "aabc"},
        {ASHIFT_SRA, -1, "abcd", "bcdd"},
        {ASHIFT_ROL, 1, "abcd", "bcda"},
        {ASHIFT_ROR, 1, "abcd", "dabc"},
        {ASHIFT_ROL, 6, "abcd", "cdab"},
        {ASHIFT_ROR, -5, "abcd", "bcda"},
    };
    for (const Case &c : cases) {
        // Every byte starts at 1, so each byte the shift leaves unwritten shows in the result.
        uint8_t dst[4] = {1, 1, 1, 1};
        array_shift(c.op, dst, (const uint8_t *)c.in, 4, c.count);
        EXPECT_EQ(std::string((char *)dst, 4), std::string(c.out, 4))
            << c.op << " " << c.count;
        // in place gives the same result
        uint8_t same[4];
        memcpy(same, c.in, 4);
        array_shift(c.op, same, same, 4, c.count);
        EXPECT_EQ(std::string((char *)same, 4), std::string(c.out, 4))
            << "in place " << c.op << " " << c.count;
    }
    uint8_t d[2] = {};
    auto fatal = fatal_of(host, [&] { array_shift(0x17, d, d, 2, 1); });
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "S0001 : internal error: array_shift");
}

TEST_F(Arrays, Comparison)
{
    struct Case {
        int32_t op;
        const char *a, *b;
        int32_t expect;
    } cases[] = {
        {ACMP_EQ, "abc", "abc", 1}, {ACMP_EQ, "ab", "abc", 0}, {ACMP_NE, "ab", "abc", 1},
        {ACMP_LT, "ab", "abc", 1},  {ACMP_LE, "abc", "abc", 1}, {ACMP_GT, "abd", "abc", 1},
        {ACMP_GE, "ab", "abc", 0},  {ACMP_LT, "\xff", "a", 0},  {ACMP_LT, "", "a", 1},
        {0x16, "a", "a", 0},        {ACMP_EQ, "", "", 1},
    };
    // One-byte elements compare as unsigned and the order is lexicographic: "\xff" is not below
    // "a", and a proper prefix orders first. An unknown op gives 0.
    for (const Case &c : cases)
        EXPECT_EQ(array_compare(c.op, c.a, (int32_t)strlen(c.a), c.b, (int32_t)strlen(c.b), 1),
                  c.expect)
            << c.op << " " << c.a << " " << c.b;
    // wider elements order as signed values
    int32_t x[] = {-1, 5}, y[] = {1, 0};
    EXPECT_EQ(array_compare(ACMP_LT, x, 2, y, 2, 4), 1);
    EXPECT_EQ(array_compare(ACMP_GT, y, 2, x, 2, 4), 1);
    EXPECT_EQ(array_compare(ACMP_EQ, x, 2, x, 2, 4), 1);
}

TEST_F(Arrays, CollectDriverValues)
{
    // elements of 24 bytes: value word, state block whose first byte flags
    uint8_t e[3][24] = {};
    for (int i = 0; i < 3; i++)
        e[i][0] = (uint8_t)('a' + i);
    e[0][4] = 8;
    e[2][4] = 8 | 1;
    Words list = {3, 24 | (1u << 16), word_of(e[0]), word_of(e[1]), word_of(e[2])};
    void **slot = collect_driver_values(list.data());
    ASSERT_NE(slot, nullptr);
    array_value_t *h = header_of(slot);
    // The header sits right after the returned slot word, in one allocation.
    EXPECT_EQ(h, (array_value_t *)(slot + 1));
    EXPECT_EQ(h->type, (24u << 8) | 2);
    EXPECT_EQ(h->dims[0].low, 0);
    EXPECT_EQ(h->dims[0].high, 1);
    EXPECT_EQ(bytes_of(h), "ac");

    e[0][4] = e[2][4] = 0;
    Words none2 = {3, 24 | (2u << 16), word_of(e[0]), word_of(e[1]), word_of(e[2])};
    // With every flag cleared, this list gives null, while the first list gives an empty array
    // with range 0 to -1.
    EXPECT_EQ(collect_driver_values(none2.data()), nullptr);
    h = header_of(collect_driver_values(list.data()));
    EXPECT_EQ(h->dims[0].low, 0);
    EXPECT_EQ(h->dims[0].high, -1);
    EXPECT_EQ(h->dims[0].length, 0);
}

TEST_F(Arrays, ByteTexts)
{
    Arr wide("hello", 1, 1, 5, 4);
    // One byte is taken per stride-4 element; the caller frees the text, and 1500 elements are cut
    // to 1023 characters.
    char *t = array_bytes_text(wide.h);
    EXPECT_STREQ(t, "hello");
    free(t);
    std::string big(1500, 'q');
    Arr longer(big, 1, 1, 1500, 2);
    t = array_bytes_text(longer.h);
    EXPECT_EQ(strlen(t), 1023u);
    free(t);
}

TEST_F(Arrays, InitArrayAllocatesFromOneMiniheapAndSetsValues)
{
    // record (word, array 1 to 3 of words) with initial values 9 and 5s
    void *object[2] = {};
    Words block = {word_of(object), TPL_RECORD, 4, TPL_SCALAR, 4, 9,
                   4, TPL_ARRAY, (4 << 8) | 1, 1, 1, 3, 3, TPL_SCALAR, 4, 5, 2};
    // object template reading: 3, (0 4), (1 0x401 dims 0 4), 2
    Words tpl = {word_of(object), TPL_RECORD, TPL_SCALAR, 4,
                 TPL_ARRAY, (4 << 8) | 1, 1, 1, 3, 3, TPL_SCALAR, 4, TPL_RECORD_END};
    init_array(tpl.data(), 1 | 2 | 16);
    // 24 bytes of header plus 3 words of data = 36 bytes, taken from one miniheap of exactly that
    // capacity.
    EXPECT_EQ(miniheap.used, 24u + 12u);
    EXPECT_EQ(miniheap.capacity, 24u + 12u);
    array_value_t *h = (array_value_t *)object[1];
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, 0x402u);
    EXPECT_EQ(h->dims[0].length, 3);
    EXPECT_EQ(h->data, (uint8_t *)h + 24);
    init_array(block.data(), 4);
    EXPECT_EQ((uintptr_t)object[0], 9u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(((int32_t *)h->data)[i], 5) << i;

    // an array of bytes whose values follow its template
    void *slot = nullptr;
    Words bytes = {word_of(&slot), TPL_ARRAY, (1 << 8) | 1, 1, 0, 3, 4, TPL_SCALAR, 4, 0x64636261};
    init_array(bytes.data(), 1 | 2 | 4 | 16);
    EXPECT_EQ(bytes_of((array_value_t *)slot), "aaaa");

    // a null range takes no data and writes nothing
    Words null_range = {word_of(&slot), TPL_ARRAY, (4 << 8) | 1, 1, 3, 1, 3, TPL_SCALAR, 4, 7};
    init_array(null_range.data(), 1 | 2 | 4 | 16);
    EXPECT_EQ(((array_value_t *)slot)->dims[0].length, 0);
    EXPECT_EQ(miniheap.capacity, 24u);
}

TEST_F(Arrays, InitArraySignalLayoutInPlace)
{
    // array 0 to 2 of one-byte signals (22 bytes each), marked
    alignas(4) uint8_t a[4 + 24 + 20 + 66 + 8] = {};
    Words t = {word_of(a), TPL_ARRAY, (22 << 8) | 1, 1, 0, 2, 3, TPL_SCALAR, 1};
    init_array(t.data(), 2 | 128);
    array_value_t *h = *(array_value_t **)a;
    EXPECT_EQ((uint8_t *)h, a + 4);
    EXPECT_EQ(h->type, (22u << 8) | 2);
    EXPECT_EQ(h->dims[0].length, 3);
    EXPECT_EQ((uint8_t *)h->data, a + 4 + 24 + 20);
    EXPECT_EQ(a[4 + 24 + 4], 8);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(a[48 + 22 * i + 2], 8) << i;
    EXPECT_EQ(a[sizeof a - 8], 0);

    // record (word signal, array 1 to 2 of byte signals): the array goes
    // after the record's members, its mark in the first state byte
    alignas(4) uint8_t r[32 + 24 + 20 + 44 + 8] = {};
    Words rt = {word_of(r), TPL_RECORD, TPL_SCALAR, 4,
                TPL_ARRAY, (22 << 8) | 1, 1, 1, 2, 2, TPL_SCALAR, 1, TPL_RECORD_END};
    init_array(rt.data(), 2 | 128);
    EXPECT_EQ(r[8], 8);
    array_value_t *m = *(array_value_t **)(r + 28);
    EXPECT_EQ((uint8_t *)m, r + 32);
    EXPECT_EQ(r[32 + 24], 8);
    EXPECT_EQ((uint8_t *)m->data, r + 32 + 24 + 20);
    EXPECT_EQ(m->dims[0].low, 1);
    EXPECT_EQ(r[sizeof r - 8], 0);
}

TEST_F(Arrays, InitArrayFaults)
{
    // A miniheap of 8 bytes holds 4 bytes, but not 8 more.
    auto fatal = fatal_of(host, [] {
        make_miniheap(8, true);
        get_miniheap(4);
        get_miniheap(8);
    });
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "S0001 : internal error: get_miniheap");
    void *slot = nullptr;
    // Kind word 5 is not a template the parser knows, which gives the second recorded fatal text.
    Words bad = {word_of(&slot), 5, 0};
    fatal = fatal_of(host, [&] { init_array(bad.data(), 4); });
    ASSERT_EQ(fatal.size(), 2u);
    EXPECT_EQ(fatal[1], "S0001 : Internal error: init_array");
    Words bad_elem = {word_of(&slot), TPL_ARRAY, (4 << 8) | 1, 1, 0, 0, 1, 6};
    fatal = fatal_of(host, [&] { init_array(bad_elem.data(), 1 | 2 | 4); });
    ASSERT_EQ(fatal.size(), 3u);
}

// Named scalar types on the type table for the attribute routines.
struct NamedTypes {
    // The five types are put in front of the existing type table with names 901 to 905; the
    // destructor puts the old head back and frees the name table.
    type_desc_t types[5] = {
        {0, TK_INTEGER, 901, 0, {0}, nullptr, nullptr},
        {0, TK_TIME, 902, 0, {0}, nullptr, nullptr},
        {0, TK_REAL, 903, 0, {0}, nullptr, nullptr},
        {TF_BYTE, TK_CHARACTER, 904, 0, {0}, nullptr, nullptr},
        {TF_BYTE, TK_BOOLEAN, 905, 0, {0}, nullptr, nullptr},
    };
    type_desc_t *saved = type_table;
    NamedTypes()
    {
        const char *names[] = {"my_int", "my_time", "my_real", "my_char", "my_bool"};
        for (int i = 0; i < 5; i++) {
            add_name(names[i], 901 + i);
            types[i].table_next = i ? &types[i - 1] : saved;
        }
        // Lookups start at my_bool and walk down to my_int, then on into the old table.
        type_table = &types[4];
    }
    ~NamedTypes()
    {
        type_table = saved;
        free_name_table();
    }
};

TEST_F(Arrays, ImageAndValueAttributes)
{
    NamedTypes named;
    int32_t i = -42;
    uint64_t t = 5000000;
    float r = 1.5f;
    char c = 'a';
    uint8_t b = 1;
    struct Case {
        const char *type;
        void *value;
        const char *image;
    } images[] = {
        {"my_int", &i, "-42"},  {"MY_TIME", &t, "5000000 fs"}, {"my_real", &r, "1.500000"},
        {"my_char", &c, "'a'"}, {"my_bool", &b, "true"},
    };
    for (const Case &k : images) {
        Str name(k.type);
        array_desc_t *d = image_attr(&name, k.value);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string((const char *)d->data, (size_t)d->dims[0].length), k.image)
            << k.type;
        EXPECT_EQ(d->dims[0].low, 1);
        EXPECT_EQ(d->dims[0].high, d->dims[0].length);
        free(d->data);
    }
    Str int_name("my_int"), char_name("my_char"), time_name("my_time"), real_name("my_real");
    Str n17("17"), qa("'a'"), ns("2 ns"), half("0.5");
    // value_attr parses the text by the named type; as a real, 2 ns is 2000000.
    EXPECT_EQ(value_attr(&int_name, &n17), 17);
    EXPECT_EQ(value_attr(&char_name, &qa), 'a');
    EXPECT_FLOAT_EQ(value_attr_real(&time_name, &ns), 2000000.0f);
    EXPECT_FLOAT_EQ(value_attr_real(&real_name, &half), 0.5f);
}

TEST_F(Arrays, ReachedThroughHeaderAndLinks)
{
    FakeBlock block;
    // The routine table in the fake block's header is filled with kernel routine addresses;
    // array_compare is checked through its import link instead.
    write_routine_table(block.header());
    EXPECT_EQ(block.header()->array_concat, (void *)&array_concat);
    EXPECT_EQ(block.header()->create_array_object, (void *)&create_array_object);
    EXPECT_EQ(block.header()->make_array_header, (void *)&make_array_header);
    EXPECT_EQ(kernel_link_target(LINK_ARRAY_COMPARE), (const void *)&array_compare);
}

} // namespace
