// Kernel memory, decimal strings, time texts and arithmetic routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kmem.h"
#include "test_host.h"

// The assertions imply an 8192-byte block: a request of 8192 would end at the block's end and
// moves on, while requests adding up to 8191 still fit in the first block.
TEST(CycleArena, BlocksAndReset)
{
    cycle_alloc_init();
    cycle_alloc_reset();
    // The first block's data start is taken after the reset; the later checks expect the same
    // address to be handed out again, so a reset reuses the first block instead of allocating a
    // new one.
    unsigned char *first = cycle_first->data;
    // A request that would end exactly at the block's end starts a new block.
    void *a = cycle_alloc(8192);
    EXPECT_NE(a, (void *)first);
    // The fresh block is chained after the first one and becomes the current block, so later
    // requests bump inside it.
    EXPECT_EQ(cycle_first->next, cycle_current);
    // Larger than a block: a block of exactly its size.
    void *b = cycle_alloc(8193);
    // An oversized request of 8193 gets a new block of its own, returned from its start and
    // counted as fully used.
    EXPECT_EQ(b, (void *)cycle_current->data);
    EXPECT_EQ(cycle_current->used, 8193);
    // Small requests bump without alignment.
    cycle_alloc_reset();
    // Reset goes back to the first block, empties it and cuts the chain after it.
    EXPECT_EQ(cycle_current, cycle_first);
    EXPECT_EQ(cycle_first->used, 0);
    EXPECT_EQ(cycle_first->next, nullptr);
    EXPECT_EQ(cycle_alloc(3), (void *)first);
    EXPECT_EQ(cycle_alloc(5), (void *)(first + 3));
    // Worked offsets: 3 then 5 bytes put the next request at offset 8, and 8 + 8183 = 8191, one
    // byte short of the block's end.
    EXPECT_EQ(cycle_alloc(8183), (void *)(first + 8));     // ends at 8191
    cycle_alloc_reset();
}

// 8000 + 191 = 8191 bytes are used; one more byte would end at 8192, so that byte is taken from
// the start of a new current block.
TEST(CycleArena, ExactEndStartsNewBlock)
{
    cycle_alloc_init();
    cycle_alloc_reset();
    unsigned char *first = cycle_first->data;
    EXPECT_EQ(cycle_alloc(8000), (void *)first);
    EXPECT_EQ(cycle_alloc(191), (void *)(first + 8000));     // ends at 8191
    void *c = cycle_alloc(1);                                // would end at 8192
    EXPECT_NE(c, (void *)(first + 8191));
    EXPECT_EQ(c, (void *)cycle_current->data);
    cycle_alloc_reset();
}

TEST(SimMalloc, ZeroAndStrdup)
{
    // A zero-byte request yields no pointer at all.
    EXPECT_EQ(sim_malloc(0), nullptr);
    char *s = sim_strdup("abc");
    EXPECT_STREQ(s, "abc");
    free(s);
}

TEST(Decimal, AddMultiplyFromUint)
{
    // Results keep only the low `width` digits: 999 + 001 = 1000 keeps 000, and 9999 * 9999 =
    // 99980001 keeps 0001.
    struct Case { int width; const char *a, *b, *sum, *product; } cases[] = {
        {4, "0999", "0001", "1000", "0999"},
        {3, "999", "001", "000", "999"},
        {6, "000012", "000034", "000046", "000408"},
        {4, "9999", "9999", "9998", "0001"},
    };
    for (const Case &c : cases) {
        // Only the first `width` characters are compared, so the zeroed buffers need not be
        // terminated by the routines.
        char out[16] = {0}, prod[16] = {0};
        decimal_add(c.width, c.a, c.b, out);
        EXPECT_EQ(std::string(out, c.width), c.sum) << c.a << "+" << c.b;
        decimal_multiply(c.width, c.a, c.b, prod);
        EXPECT_EQ(std::string(prod, c.width), c.product) << c.a << "*" << c.b;
    }
    char d[10];
    decimal_from_uint(10, 4294967295u, d);
    EXPECT_EQ(std::string(d, 10), "4294967295");
    // A width of 3 keeps the lowest three digits of 12345.
    decimal_from_uint(3, 12345, d);
    EXPECT_EQ(std::string(d, 3), "345");
}

TEST(Time, ToText)
{
    // The value is divided by 10^decimals; trailing fractional zeros are dropped and a whole
    // result prints with no point, as 1500000 at 6 gives 1.5 and 2000000 gives 2.
    struct Case { sim_time_t t; int decimals; const char *text; } cases[] = {
        {0, 6, "0"},
        {0, 0, "0"},
        {1000000, 6, "1"},
        {123456, 6, "0.123456"},
        {1500000, 6, "1.5"},
        {1, 6, "0.000001"},
        {2000000, 6, "2"},
        {SIM_TIME_NEVER, 0, "18446744073709551615"},
        {SIM_TIME_NEVER, 6, "18446744073709.551615"},
        {5000000000ull, 0, "5000000000"},
        {100, 3, "0.1"},
    };
    for (const Case &c : cases) {
        // The returned text is heap memory, released with free.
        char *s = time_to_text(&c.t, c.decimals);
        EXPECT_STREQ(s, c.text) << c.t << " / 10^" << c.decimals;
        free(s);
    }
}

TEST(Time, Parse)
{
    TestHost host;
    // Values come out in femtoseconds: 1 ps is 1000, so 1.5 ps is 1500 and 100 ns is 100000000; a
    // bare number is taken as femtoseconds, leading blanks are skipped and the unit may follow the
    // digits with no space.
    struct Case { const char *text; int ok; sim_time_t value; } cases[] = {
        {"100 ns", 1, 100000000ull},
        {"1.5 ps", 1, 1500},
        {"7", 1, 7},
        {"2 min", 1, 120000000000000000ull},
        {"5000000000", 1, 5000000000ull},
        {"0.3 ns", 1, 300000},
        {"  12 fs", 1, 12},
        {"1 us", 1, 1000000000ull},
        {"1 ms", 1, 1000000000000ull},
        {"1 sec", 1, 1000000000000000ull},
        {"1 hr", 1, 3600000000000000000ull},
        {"20ns", 1, 20000000},
    };
    for (const Case &c : cases) {
        // Preset to 42 so each case shows that the output really is written.
        sim_time_t t = 42;
        EXPECT_EQ(parse_time(c.text, &t), c.ok) << c.text;
        EXPECT_EQ(t, c.value) << c.text;
    }
    EXPECT_TRUE(host.messages.empty());
    sim_time_t high = 0;
    parse_time("5000000000", &high);
    // 5000000000 exceeds 32 bits: it is 1 * 2^32 + 705032704, so the high word is 1.
    EXPECT_EQ((uint32_t)(high >> 32), 1u);

    sim_time_t t = 42;
    // Units are matched by case: NS is refused with a single message and the output set to 0.
    EXPECT_EQ(parse_time("10 NS", &t), 0);
    EXPECT_EQ(t, 0u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Unknown unit");

    host.clear();
    t = 42;
    // Text with no number fails without a message and leaves the output untouched.
    EXPECT_EQ(parse_time("ns", &t), 0);
    EXPECT_EQ(t, 42u);
    EXPECT_TRUE(host.messages.empty());
}

TEST(Arithmetic, Routines)
{
    EXPECT_EQ(int_power(2, 10), 1024);
    EXPECT_EQ(int_power(5, 0), 1);
    // A negative exponent gives 0, and results that overflow wrap modulo 2^32, so 2^32 becomes 0.
    EXPECT_EQ(int_power(3, -1), 0);
    EXPECT_EQ(int_power(-2, 3), -8);
    EXPECT_EQ(int_power(2, 32), 0);            // wraps
    EXPECT_EQ(int_power(-1, 2147483647), -1);
    EXPECT_EQ(int_power(3, 2147483647), -1431655765);
    EXPECT_FLOAT_EQ(real_power(1.5f, 2), 2.25f);
    EXPECT_FLOAT_EQ(real_power(2.0f, -1), 0.5f);
    sim_time_t us = 1000000000ull, ns = 1000000ull, out = 0;
    // One microsecond over one nanosecond is 1000; 1000000 * 2.5 = 2500000 and 1000000 / 4 =
    // 250000.
    EXPECT_EQ(time_div_time(&us, &ns), 1000u);
    time_mul_real(&out, &ns, 2.5f);
    EXPECT_EQ(out, 2500000u);
    time_div_real(&out, &ns, 4.0f);
    EXPECT_EQ(out, 250000u);
    // Only 24 significant bits survive the single-precision step.
    sim_time_t odd = 16777217;
    time_mul_real(&out, &odd, 1.0f);
    EXPECT_EQ(out, 16777216u);
}
