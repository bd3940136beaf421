/*
 * Forces values onto objects by scheduling transport transactions. schedule_object_text stores the
 * object's state2, event2 and wake lists in the kernel header and installs force_piece as
 * force_transaction_hook only while text_schedule_value runs, so each piece passed to the hook
 * becomes one transaction timed at the given delay. The previous hook and active_force are saved
 * and restored around the call. force_by_name wraps lookup and scheduling in a sigsetjmp recovery
 * point, and schedule_stimulus builds and queues a single transaction directly from a numeric
 * value.
 */
#include "force.h"

#include <csetjmp>
#include <cstring>
#include <string>

#include "host.h"
#include "objnames.h"
#include "ksched.h"
#include "types.h"

int32_t timing_checks_off = 0;

namespace {

// Template of the transactions made from one forced value text.
struct force_context {
    object_info_t *info;
    // Stored as the transaction time unchanged; schedule_stimulus instead adds kernel_header->now
    // to its parsed time.
    sim_time_t delay;
};
// Null outside schedule_object_text, and force_piece then schedules nothing.
force_context *active_force = nullptr;

void force_piece(const forced_value_t *piece) {
    if (!active_force) return;
    kernel_table_t *h = kernel_header;
    uint32_t length = uint32_t(piece->length);
    transaction_t *t = alloc_transaction(length);
    t->time = active_force->delay;
    t->period = 0;
    t->reserved = 0;
    // The object's attr_kind travels in the upper 16 bits of the flags.
    t->flags = TR_TRANSPORT | (uint32_t(active_force->info->attr_kind) << 16);
    t->length = length;
    t->value = t->inline_value;
    // The first word is cleared so a value shorter than 4 bytes is zero-padded.
    memset(t->inline_value, 0, 4);
    memcpy(t->inline_value, piece->value, length);
    t->target = static_cast<uint8_t *>(piece->target);
    // Only the state comes from the piece; state2, event2 and both wake lists are read from the
    // kernel header fields filled by schedule_object_text.
    t->state = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(piece->state));
    t->state2 = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(h->assign_state2));
    t->event2 = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(h->assign_event2));
    t->event_wakes = h->assign_event_wakes;
    t->trans_wakes = h->assign_trans_wakes;
    schedule_transaction_node(t);
}

void *value_address(scope_node_t *node) {
    object_info_t *info = node->info;
    // For an array whose first child carries an event2 other than -1, that child's event2 word
    // serves as the value address; otherwise the object's own value word does.
    if ((info->flags & OBJ_ARRAY) && node->child && node->child->info &&
        node->child->info->event2 != -1)
        return reinterpret_cast<void *>(static_cast<uintptr_t>(node->child->info->event2));
    return reinterpret_cast<void *>(static_cast<uintptr_t>(info->value));
}

} // namespace

void schedule_object_text(scope_node_t *node, const char *text, const sim_time_t *delay) {
    if (!node || !node->info || !kernel_header) return;
    object_info_t *info = node->info;
    kernel_table_t *h = kernel_header;
    // force_piece receives only the piece, so the per-object fields it needs are parked in the
    // kernel header first.
    h->assign_delay = *delay;
    h->assign_state2 = uint32_t(info->state2);
    h->assign_event2 = uint32_t(info->event2);
    h->assign_event_wakes = reinterpret_cast<uint32_t *>(info->event_wake);
    h->assign_trans_wakes = reinterpret_cast<uint32_t *>(info->trans_wake);
    force_context ctx{info, *delay};
    force_context *saved = active_force;
    auto *saved_hook = force_transaction_hook;
    active_force = &ctx;
    force_transaction_hook = force_piece;
    text_schedule_value(text, info, value_address(node));
    force_transaction_hook = saved_hook;
    active_force = saved;
}

void force_by_name(const char *name, const char *text, const sim_time_t *delay) {
    sigjmp_buf buf;
    sigjmp_buf *saved = kernel_recovery;
    // A kernel error raised during lookup or scheduling jumps back to this point instead of the
    // outer recovery point, which is restored on both paths.
    kernel_recovery = &buf;
    if (sigsetjmp(buf, 1) == 0) {
        // lookup_object_by_name takes a mutable buffer, so the name is copied.
        std::string copy(name);
        int next = 0;
        scope_node_t *node = lookup_object_by_name(copy.data(), &next);
        if (node) schedule_object_text(node, text, delay);
    } else {
        // A jump out of schedule_object_text skips its restore, so active_force is cleared here.
        active_force = nullptr;
    }
    kernel_recovery = saved;
}

void schedule_stimulus(object_info_t *info, const char *time_text, const char *period_text,
                       long value) {
    if (!kernel_header) return;
    sim_time_t time = 0, period = 0;
    // An unparseable time schedules nothing; a null or unparseable period text means no
    // repetition.
    if (!parse_time(time_text, &time)) return;
    // A zero period would repeat forever within one time step: once only.
    if (period_text && !parse_time(period_text, &period)) period = 0;
    bool periodic = period != 0;
    uint8_t *target = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(info->value));
    uint32_t length = uint32_t(value_size(info->type, target));
    // A zero-sized value is still written as one byte, and at least 4 bytes are allocated and
    // cleared.
    if (length == 0) length = 1;
    transaction_t *t = alloc_transaction(length <= 4 ? 4 : length);
    t->time = time + kernel_header->now;
    t->period = period;
    t->reserved = 0;
    t->flags = TR_TRANSPORT | (periodic ? TR_PERIODIC : 0);
    t->length = length;
    t->value = t->inline_value;
    memset(t->inline_value, 0, length <= 4 ? 4 : length);
    // A one-byte value keeps only the low byte (0x1FF becomes 0xFF); wider values take the low 32
    // bits, and bytes past the fourth stay zero.
    if (length == 1) {
        t->inline_value[0] = uint8_t(value);
    } else {
        int32_t w = int32_t(value);
        memcpy(t->inline_value, &w, 4);
    }
    t->target = target;
    // The state lies 2 * length bytes past the value, e.g. target + 8 for a 4-byte value.
    t->state = target + 2 * length;
    t->state2 = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(uint32_t(info->state2)));
    t->event2 = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(uint32_t(info->event2)));
    t->event_wakes = reinterpret_cast<uint32_t *>(info->event_wake);
    t->trans_wakes = reinterpret_cast<uint32_t *>(info->trans_wake);
    // Queued with no predecessor: no preemption or inertial rejection, unlike vital_glitch's
    // enqueue.
    queue_transaction(t, nullptr);
}
