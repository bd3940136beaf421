// Forcing values on objects: by name, through a scope node, from stimulus files.
#pragma once
#include "kmem.h"
#include <cstdint>

#include "names.h"

// Schedules the value text on the object after *delay as transport
// transactions (never as zero-delay assignments).
void schedule_object_text(scope_node_t *node, const char *text, const sim_time_t *delay);
// Resolves the name and schedules the value; unknown names do nothing.
void force_by_name(const char *name, const char *text, const sim_time_t *delay);
// One stimulus-file transaction on the object: time and optional period
// texts, the value stored in one byte or a word.
void schedule_stimulus(object_info_t *info, const char *time_text, const char *period_text,
                       long value);

// Set by the batch simulator's -i: VITAL timing checks report no violation.
extern int32_t timing_checks_off;
