// Delta slots: zero-delay signal assignments of the current delta, applied
// all at once in the update phase.
#include "ksched.h"

#include <cstdlib>
#include <cstring>

extern "C" {
// The slot the next zero-delay assignment is written into. It is not counted in slot_count until
// post_delta_transaction advances it. It stays null until reset_delta_slots runs, so that call
// must come before any assignment.
delta_slot_t *current_slot = nullptr;
}
uint32_t slot_count = 0;
uint32_t slot_capacity = 0;

struct slot_block_t {
    delta_slot_t slots[SLOT_BLOCK];
    slot_block_t *next;
};

static delta_slot_t *first_table = nullptr;
static slot_block_t *extra_first = nullptr, *extra_last = nullptr;
// An open hash from target address to its posted slot, so that a second assignment to a target in
// the same delta finds the first one; chains run through hash_link.
constexpr uint32_t SLOT_BUCKETS = 0x2000;
static delta_slot_t *slot_hash[SLOT_BUCKETS];

// The bucket is the low 13 bits of the address: a target at 0x12345 lands in bucket 0x0345.
static delta_slot_t **slot_bucket(const uint8_t *target)
{
    return &slot_hash[(uintptr_t)target & (SLOT_BUCKETS - 1)];
}

static void free_tables()
{
    free(first_table);
    first_table = nullptr;
    while (extra_first) {
        slot_block_t *next = extra_first->next;
        free(extra_first);
        extra_first = next;
    }
    extra_last = nullptr;
}

static void allocate_first(uint32_t capacity)
{
    first_table = (delta_slot_t *)sim_malloc(capacity * sizeof(delta_slot_t));
    slot_capacity = capacity;
    slot_count = 0;
    current_slot = first_table;
}

// The hash is cleared so that no chain still points into the tables just freed; the first table
// then starts at one block.
void reset_delta_slots()
{
    free_tables();
    memset(slot_hash, 0, sizeof slot_hash);
    allocate_first(SLOT_BLOCK);
}

// Calls f on every posted slot in posting order.
template <class F>
static void for_each_posted(F f)
{
    // The first table supplies the first slot_capacity slots and the blocks supply the rest,
    // SLOT_BLOCK at a time, the last block partly filled. With capacity C and a slot_count of C +
    // SLOT_BLOCK + 3, it visits C slots, then a full block, then 3 slots.
    uint32_t n = slot_count;
    for (uint32_t i = 0; i < n && i < slot_capacity; i++)
        f(&first_table[i]);
    n = n > slot_capacity ? n - slot_capacity : 0;
    for (slot_block_t *b = extra_first; b && n; b = b->next) {
        uint32_t m = n < SLOT_BLOCK ? n : SLOT_BLOCK;
        for (uint32_t i = 0; i < m; i++)
            f(&b->slots[i]);
        n -= m;
    }
}

// Empties the table; grows the first table when the delta overflowed it.
static void empty_table()
{
    if (slot_count > slot_capacity) {
        // Rounds the count up to a multiple of SLOT_BLOCK, which the mask needs to be a power of
        // two, so that the next delta of this size fits in one table. With SLOT_BLOCK 64 and 130
        // slots: (129 & ~63) + 64 = 192.
        uint32_t capacity = ((slot_count - 1) & ~(SLOT_BLOCK - 1)) + SLOT_BLOCK;
        free_tables();
        allocate_first(capacity);
    }
    slot_count = 0;
    current_slot = first_table;
}

static void advance_current()
{
    slot_count++;
    if (slot_count < slot_capacity) {
        current_slot = &first_table[slot_count];
        return;
    }
    // Past the first table, the position inside the current block cycles through 0..SLOT_BLOCK-1.
    // When slot_count equals slot_capacity the index is 0, so a fresh block is chained before the
    // slot is handed out.
    uint32_t index = (slot_count - slot_capacity) % SLOT_BLOCK;
    if (index == 0) {
        auto *b = (slot_block_t *)sim_malloc(sizeof(slot_block_t));
        b->next = nullptr;
        if (extra_last)
            extra_last->next = b;
        else
            extra_first = b;
        extra_last = b;
    }
    current_slot = &extra_last->slots[index];
}

// A non-null value longer than 4 bytes lives in a separate heap block owned by the slot; shorter
// values sit in inline_value.
static bool holds_outside(const delta_slot_t *s)
{
    return s->length > 4 && !(s->flags & TR_NULL);
}

// A target already posted this delta keeps its one slot and its place in posting order, taking the
// new flags and value. Otherwise current_slot itself is posted and a fresh current slot is
// prepared.
void post_delta_transaction(uint32_t *trans_wakes)
{
    delta_slot_t *s = current_slot;
    delta_slot_t **b = slot_bucket(s->target);
    delta_slot_t *old = *b;
    while (old && old->target != s->target)
        old = old->hash_link;
    if (old) {
        if (holds_outside(old) && old->value != s->value)
            free(old->value);
        old->flags = s->flags;
        old->length = s->length;
        old->inline_value = s->inline_value;
        old->value = s->value;
        s = old;
    } else {
        s->hash_link = *b;
        *b = s;
        advance_current();
    }
    purge_driver_transactions(driver_bucket(s->target), s->target);
    // An inline value must point at the stored slot's own inline_value. After a merge, old->value
    // was copied from the current slot, whose storage the next assignment reuses.
    if (!holds_outside(s))
        s->value = (uint8_t *)&s->inline_value;
    activate_wake_list(trans_wakes);
}

// Zero-delay values of at most 4 bytes become delta slots; longer or delayed ones become
// transaction nodes with time assign_delay. The second state, second event and wake lists come
// from kernel_header, so those fields must be set before the call.
void schedule_assignment(uint32_t flags, int32_t length, uint8_t *target, uint8_t *state,
                         const uint8_t *value)
{
    kernel_table_t *h = kernel_header;
    if ((flags & TR_ZERO_DELAY) && length <= 4) {
        delta_slot_t *s = current_slot;
        s->inline_value = 0;
        if (flags & TR_NULL)
            s->length = 0;
        else {
            s->length = (uint32_t)length;
            if (length == 1)
                s->inline_value = *value;
            else
                memcpy(&s->inline_value, value, 4);
        }
        s->flags = flags;
        s->target = target;
        s->state = state;
        s->state2 = (uint8_t *)(uintptr_t)h->assign_state2;
        s->event2 = (uint8_t *)(uintptr_t)h->assign_event2;
        s->event_wakes = h->assign_event_wakes;
        post_delta_transaction(h->assign_trans_wakes);
        return;
    }
    uint32_t n = length < 0 ? 0 : (uint32_t)length;
    transaction_t *t = alloc_transaction(n);
    t->time = h->assign_delay;
    t->period = 0;
    t->reserved = 0;
    t->flags = flags;
    t->length = n;
    t->target = target;
    t->state = state;
    if (!(flags & TR_NULL) && n)
        memcpy(t->inline_value, value, n);
    t->state2 = (uint8_t *)(uintptr_t)h->assign_state2;
    t->event2 = (uint8_t *)(uintptr_t)h->assign_event2;
    t->event_wakes = h->assign_event_wakes;
    t->trans_wakes = h->assign_trans_wakes;
    schedule_transaction_node(t);
}

// The rules of applying a transaction, for a slot. Only the first state record's connected bit changes
// when both_records is false.
static void apply_slot(delta_slot_t *s, bool both_records)
{
    // An event is a changed value for a plain assignment, and a changed value or a disconnected
    // driver for a guarded one. With TR_NULL set, an event is a currently connected driver, which
    // is then disconnected. Attributes are updated before the target is written, so
    // update_attributes sees the old value.
    uint32_t kind = s->flags & TR_ATTR_MASK;
    uint32_t form = s->flags & (TR_NULL | TR_GUARDED);
    bool event;
    if (form == 0)
        event = memcmp(s->value, s->target, s->length) != 0;
    else if (form == TR_GUARDED)
        event = memcmp(s->value, s->target, s->length) != 0 || !(*s->state & SIG_CONNECTED);
    else
        event = (*s->state & SIG_CONNECTED) != 0;
    if (kind)
        update_attributes(kind, s->state, event, s->target, s->length);
    if (event) {
        if (form == 0) {
            memcpy(s->target, s->value, s->length);
        } else if (form == TR_GUARDED) {
            *s->state |= SIG_CONNECTED;
            if (both_records && s->state2 != NO_ADDRESS)
                *s->state2 |= SIG_CONNECTED;
            memcpy(s->target, s->value, s->length);
        } else {
            *s->state &= ~SIG_CONNECTED;
            if (both_records && s->state2 != NO_ADDRESS)
                *s->state2 &= ~SIG_CONNECTED;
        }
    }
    if (s->state2 != NO_ADDRESS && (kind & (TR_ATTR_FLAGS | TR_ATTR_TIMES)))
        update_attributes(kind & (TR_ATTR_FLAGS | TR_ATTR_TIMES), s->state2, event, nullptr, 0);
    if (event) {
        wake_on_event(s->target);
        if (s->event2 != NO_ADDRESS)
            wake_on_event(s->event2);
        activate_wake_list(s->event_wakes);
    }
}

// Applies the current slot at once without posting it. slot_count is not advanced, so the next
// assignment reuses this slot and it never enters the hash.
void update_signal_now(uint32_t *wakes)
{
    delta_slot_t *s = current_slot;
    cancel_driver_transactions(s->target);
    if (s->length <= 4)
        s->value = (uint8_t *)&s->inline_value;
    apply_slot(s, false);
    activate_wake_list(wakes);
}

void apply_delta_slots()
{
    // Each slot clears its own bucket head, so after the pass every bucket used this delta is
    // empty without sweeping all 8192 entries. Slots that share a bucket are still reached through
    // the tables.
    for_each_posted([](delta_slot_t *s) {
        *slot_bucket(s->target) = nullptr;
        apply_slot(s, true);
        if (holds_outside(s))
            free(s->value);
    });
    empty_table();
}

void delta_slots_to_transactions()
{
    // Turns each pending slot into a transaction at the current time, with the same layout and
    // wakes. trans_wakes stays null because those wakes already ran when the slot was posted.
    for_each_posted([](delta_slot_t *s) {
        *slot_bucket(s->target) = nullptr;
        transaction_t *t = alloc_transaction(s->length);
        t->time = now_time();
        t->period = 0;
        t->reserved = 0;
        t->flags = s->flags;
        t->length = s->length;
        t->target = s->target;
        t->state = s->state;
        t->state2 = s->state2;
        t->event2 = s->event2;
        t->event_wakes = s->event_wakes;
        t->trans_wakes = nullptr;
        t->value = t->inline_value;
        if (s->length)
            memcpy(t->inline_value, s->value, s->length);
        if (holds_outside(s))
            free(s->value);
        queue_transaction(t, nullptr);
    });
    empty_table();
}
