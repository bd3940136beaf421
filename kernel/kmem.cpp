// Kernel memory (checked heap, per-cycle arena) and simulated time.
#include "kmem.h"
#include "host.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

void *sim_malloc(uint32_t size)
{
    // Zero bytes give null rather than a block, so a caller that may ask for zero must not take
    // null as failure.
    if (size == 0)
        return nullptr;
    void *p = malloc(size);
    if (!p) {
        // The failed size is printed just before the fatal message, which does not return.
        printf("(%d) ", (int)size);
        kernel_fatal_error("S0004 : Out of memory");
    }
    return p;
}

char *sim_strdup(const char *text)
{
    size_t n = strlen(text) + 1;
    char *p = (char *)sim_malloc((uint32_t)n);
    memcpy(p, text, n);
    return p;
}

// ---- per-cycle arena ----------------------------------------------------

static constexpr int32_t CYCLE_BLOCK = 8192;

// cycle_first is the block kept across resets; cycle_current is the block being filled.
cycle_block_t *cycle_first = nullptr;
cycle_block_t *cycle_current = nullptr;

static cycle_block_t *new_cycle_block(uint32_t size)
{
    cycle_block_t *b = (cycle_block_t *)sim_malloc(sizeof(cycle_block_t));
    b->data = (unsigned char *)sim_malloc(size);
    b->used = 0;
    b->next = nullptr;
    return b;
}

void cycle_alloc_init()
{
    // Repeated calls keep the existing arena.
    if (cycle_first)
        return;
    cycle_first = cycle_current = new_cycle_block(CYCLE_BLOCK);
}

void *cycle_alloc(uint32_t size)
{
    if (!cycle_first)
        cycle_alloc_init();
    // A request larger than a block gets a block of its own size, marked full, so the next small
    // request opens a fresh block after it.
    if (size > (uint32_t)CYCLE_BLOCK) {
        cycle_block_t *b = new_cycle_block(size);
        b->used = (int32_t)size;
        cycle_current->next = b;
        cycle_current = b;
        return b->data;
    }
    // A request that would reach the block's end exactly or go past it starts a new block, leaving
    // the old block's tail unused; used 8,000 plus 192 gives 8,192 and moves on.
    if (cycle_current->used + (int64_t)size >= CYCLE_BLOCK) {
        cycle_block_t *b = new_cycle_block(CYCLE_BLOCK);
        cycle_current->next = b;
        cycle_current = b;
    }
    void *p = cycle_current->data + cycle_current->used;
    cycle_current->used += (int32_t)size;
    return p;
}

void cycle_alloc_reset()
{
    if (!cycle_first)
        return;
    // Every block after the first is freed and the first is emptied, so any pointer handed out
    // before the reset is no longer valid.
    cycle_block_t *b = cycle_first->next;
    while (b) {
        cycle_block_t *next = b->next;
        free(b->data);
        free(b);
        b = next;
    }
    cycle_first->next = nullptr;
    cycle_first->used = 0;
    cycle_current = cycle_first;
}

// ---- decimal digit strings ----------------------------------------------

void decimal_from_uint(int width, uint32_t value, char *out)
{
    // Digits beyond the width are dropped: width 3 and 12345 give "345".
    for (int i = width - 1; i >= 0; i--) {
        out[i] = (char)('0' + value % 10);
        value /= 10;
    }
}

void decimal_add(int width, const char *a, const char *b, char *out)
{
    int carry = 0;
    // A carry out of the top digit is lost, so the sum is taken modulo 10^width.
    for (int i = width - 1; i >= 0; i--) {
        int s = (a[i] - '0') + (b[i] - '0') + carry;
        out[i] = (char)('0' + s % 10);
        carry = s / 10;
    }
}

void decimal_multiply(int width, const char *a, const char *b, char *out)
{
    memset(out, '0', width);
    char *work = (char *)sim_malloc((uint32_t)width + 1);
    for (int i = width - 1; i >= 0; i--) {
        int digit = b[i] - '0';
        int shift = width - 1 - i;
        // Partial product a * digit, shifted left by `shift` places.
        memset(work, '0', width);
        int carry = 0;
        // Digits of a that would shift past the top are skipped, so the product is modulo
        // 10^width; with width 4, 12 * 34 takes digit 4 as 0048 and digit 3 shifted as 0360,
        // totalling 0408.
        for (int j = width - 1; j >= shift; j--) {
            int p = (a[j] - '0') * digit + carry;
            work[j - shift] = (char)('0' + p % 10);
            carry = p / 10;
        }
        decimal_add(width, out, work, out);
    }
    free(work);
}

// ---- time texts ---------------------------------------------------------

char *time_to_text(const sim_time_t *time, int decimals)
{
    constexpr int W = 50;
    char big[W], tmp[W], hi[W], lo[W], digits[W + 2];
    // The 64-bit time is rebuilt in decimal as high * 2^32 + low, because the helpers take only
    // 32-bit values; 2^32 itself comes from 4294967295 + 1.
    uint32_t low = (uint32_t)*time, high = (uint32_t)(*time >> 32);
    decimal_from_uint(W, 4294967295u, big);
    decimal_from_uint(W, 1, tmp);
    decimal_add(W, big, tmp, big);              // 2^32
    decimal_from_uint(W, high, hi);
    decimal_multiply(W, big, hi, tmp);          // high * 2^32
    decimal_from_uint(W, low, lo);
    decimal_add(W, tmp, lo, tmp);
    memcpy(digits, tmp, W);
    int len = W;
    if (decimals < 0)
        decimals = 0;
    if (decimals > W - 2)
        decimals = W - 2;
    // The fifty digits move left one place to open room for the point, and the dropped top digit
    // is always zero since 2^64 has only twenty digits; 1500 with three decimals becomes
    // "...1.500", then trailing zeros and a bare point are cut, giving "1.5".
    if (decimals > 0) {
        int point = W - 1 - decimals;
        memmove(digits, digits + 1, point);
        digits[point] = '.';
        while (len > 0 && digits[len - 1] == '0')
            len--;
        if (len > 0 && digits[len - 1] == '.')
            len--;
    }
    digits[len] = 0;
    int start = 0;
    while (start < len && digits[start] == '0')
        start++;
    // When every digit is zero, or a point comes first, one zero is kept: 0 gives "0", and 500
    // with three decimals gives "0.5".
    if (start == len || digits[start] == '.')
        start--;
    return sim_strdup(digits + start);
}

int parse_time(const char *text, sim_time_t *out)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        p++;
    char *end;
    // strtod accepts its own forms, such as exponents, "inf" and "nan"; a text with no number
    // fails without a message.
    double number = strtod(p, &end);
    if (end == p)
        return 0;
    p = end;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        p++;
    double factor = 1;
    if (*p) {
        static const struct { const char *name; double factor; } units[] = {
            {"fs", 1}, {"ps", 1e3}, {"ns", 1e6}, {"us", 1e9}, {"ms", 1e12},
            {"sec", 1e15}, {"min", 6e16}, {"hr", 3.6e18}};
        // The unit is the next whitespace-delimited word, matched whole and case-sensitively; no
        // text after it is examined.
        size_t n = strcspn(p, " \t\n\r\f\v");
        bool found = false;
        for (const auto &u : units) {
            if (n == strlen(u.name) && strncmp(p, u.name, n) == 0) {
                factor = u.factor;
                found = true;
                break;
            }
        }
        if (!found) {
            kernel_message("Unknown unit");
            *out = 0;
            return 0;
        }
    }
    // Times are femtoseconds, so "2 ns" gives 2e6.
    double v = number * factor;
    if (!(v > 0))                       // negative, zero or not a number
        *out = 0;
    else if (v >= 18446744073709551616.0)
        *out = SIM_TIME_NEVER;
    else {
        // The double is split into two 32-bit halves to build the integer, and the fraction left
        // in low is dropped by the cast.
        double high = std::floor(v / 4294967296.0);
        double low = v - high * 4294967296.0;
        *out = ((sim_time_t)(uint32_t)high << 32) | (uint32_t)low;
    }
    return 1;
}

// ---- arithmetic of compiled designs -------------------------------------

static sim_time_t float_to_time(float f)
{
    // Zero, negative and NaN results give time 0, and any result from 2^64 upwards gives
    // SIM_TIME_NEVER.
    if (!(f > 0))
        return 0;
    if (f >= 18446744073709551616.0f)
        return SIM_TIME_NEVER;
    return (sim_time_t)f;
}

extern "C" {

int32_t int_power(int32_t base, int32_t exponent)
{
    // A negative exponent gives 0.
    if (exponent < 0)
        return 0;
    // Square and multiply: the same 32-bit wrap-around as repeated
    // multiplication, in logarithmic time.
    uint32_t r = 1, b = (uint32_t)base;
    // For 3 ** 5, exponent bits 101 multiply r by 3 and then by 81, giving 243.
    for (uint32_t e = (uint32_t)exponent; e; e >>= 1) {
        if (e & 1)
            r *= b;
        b *= b;
    }
    return (int32_t)r;
}

float real_power(float base, int32_t exponent)
{
    return (float)std::pow((double)base, (double)exponent);
}

void time_mul_real(sim_time_t *out, const sim_time_t *time, float factor)
{
    // The time passes through float, which carries 24 significant bits, before it is scaled.
    float t = (float)*time;
    *out = float_to_time(t * factor);
}

void time_div_real(sim_time_t *out, const sim_time_t *time, float divisor)
{
    float t = (float)*time;
    *out = float_to_time(t / divisor);
}

uint32_t time_div_time(const sim_time_t *a, const sim_time_t *b)
{
    // A zero divisor gives 0; any other quotient is truncated to its low 32 bits.
    if (*b == 0)
        return 0;
    return (uint32_t)(*a / *b);
}

} // extern "C"
