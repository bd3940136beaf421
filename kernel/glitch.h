// VITAL glitch scheduling, kernel-signal records for speed libraries, and
// the VITAL message routine.
#pragma once
#include <cstdint>

#include "kmem.h"

struct vital_glitch_data_t {
    sim_time_t scheduled_time;
    sim_time_t glitch_time;
    uint8_t scheduled_value;      // std_ulogic position
};

extern "C" {
// Schedules a VITAL primitive's output with glitch detection (cdecl, block
// header offset 216). Byte arguments arrive as 32-bit stack words.
void vital_glitch(const uint32_t *signal, vital_glitch_data_t *glitch, const void *port_name,
                  uint32_t new_value, const sim_time_t *delay, uint32_t mode, uint32_t x_on,
                  uint32_t message_on, uint32_t severity);
// A 32-byte record in the scope-node layout whose description holds the
// value address and the two wake lists (import link kind 7).
void *create_signal_record(void *value, int32_t *event_wakes, int32_t *trans_wakes);
// "Report note: %s" ... "Report failure: %s"; a failure halts.
void vital_report(int32_t severity, const char *text);
}
