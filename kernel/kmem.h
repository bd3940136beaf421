// Kernel memory and simulated time: the checked heap, the per-cycle arena,
// fixed-width decimal digit strings, time texts and the arithmetic routines
// that compiled designs call through import links.
#pragma once
#include <cstddef>
#include <cstdint>

// Simulated time: unsigned 64-bit femtoseconds, in memory low word first.
typedef uint64_t sim_time_t;
constexpr sim_time_t SIM_TIME_NEVER = ~(sim_time_t)0;

// malloc that turns exhaustion into "S0004 : Out of memory"; size 0 gives
// null. Free with free().
void *sim_malloc(uint32_t size);
char *sim_strdup(const char *text);

// Per-cycle arena: bump allocation in 8,192-byte blocks, all released at once.
void cycle_alloc_init();
void *cycle_alloc(uint32_t size);
void cycle_alloc_reset();

// Arena inspection (tests, diagnostics).
struct cycle_block_t {
    unsigned char *data;
    int32_t used;
    cycle_block_t *next;
};
extern cycle_block_t *cycle_first;
extern cycle_block_t *cycle_current;

// Digit strings of a fixed width, most significant digit first, no NUL.
void decimal_from_uint(int width, uint32_t value, char *out);
void decimal_add(int width, const char *a, const char *b, char *out);
void decimal_multiply(int width, const char *a, const char *b, char *out);

// Decimal text of *time / 10^decimals (sim_malloc'd; caller frees).
char *time_to_text(const sim_time_t *time, int decimals);
// Reads "number [unit]" into *out; 1 on success, 0 on failure.
int parse_time(const char *text, sim_time_t *out);

// Arithmetic of compiled designs (cdecl, reached through import links).
extern "C" {
int32_t int_power(int32_t base, int32_t exponent);
float real_power(float base, int32_t exponent);
void time_mul_real(sim_time_t *out, const sim_time_t *time, float factor);
void time_div_real(sim_time_t *out, const sim_time_t *time, float divisor);
uint32_t time_div_time(const sim_time_t *a, const sim_time_t *b);
}
