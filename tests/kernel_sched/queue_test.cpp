// Transactions, drivers, the event queue and delta slots, driven directly
// (no native code).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sched_host.h"

namespace {

// Ticks per nanosecond as these tests count them: schedule multiplies by it and driver divides by
// it, so a 7 ns delay is stored as 7000000 and read back as 7.
constexpr sim_time_t NS = 1000000;

using Driver = std::vector<std::pair<sim_time_t, int>>;   // (time in ns, value or -1 null)

// Fixture over one scheduler host and one fake block; every signal the tests touch is a byte
// inside block.bytes, reached through sig with an offset.
struct QueueTest : ::testing::Test {
    SchedHost host;
    FakeBlock block;
    uint8_t *sig(uint32_t offset) { return block.bytes + offset; }

    // Builds a one-byte transaction without queueing it; delay is stored as given, unscaled, so
    // callers pass raw ticks.
    transaction_t *make(uint8_t *target, sim_time_t delay, int value, uint32_t flags = 0)
    {
        transaction_t *t = alloc_transaction(1);
        // Only the fields before qprev are cleared; the queue links and everything after them are
        // left for the queueing calls to set.
        memset(t, 0, offsetof(transaction_t, qprev));
        t->time = delay;
        // A negative value stands for a null transaction: TR_NULL is added and the inline byte is
        // stored as 0.
        t->flags = flags | (value < 0 ? TR_NULL : 0);
        t->length = 1;
        t->target = target;
        // The flag byte sits right after the one-byte signal, the same byte
        // EventsOnlyOnValueChange seeds as s[1].
        t->state = target + 1;
        t->state2 = NO_ADDRESS;
        t->event2 = NO_ADDRESS;
        t->inline_value[0] = value < 0 ? 0 : (uint8_t)value;
        return t;
    }
    transaction_t *schedule(uint8_t *target, sim_time_t delay_ns, int value, uint32_t flags = 0)
    {
        // Delays here are whole nanoseconds; the returned pointer can be marked or given wake
        // lists by the caller after scheduling.
        transaction_t *t = make(target, delay_ns * NS, value, flags);
        schedule_transaction_node(t);
        return t;
    }
    Driver driver(uint8_t *target)
    {
        Driver d;
        // Several targets can share one bucket chain, so entries are filtered by target; the value
        // is read through value[0], which transactions queued directly get only when the test sets
        // value by hand.
        for (transaction_t *x = *driver_bucket(target); x; x = x->dnext)
            if (x->target == target)
                d.push_back({x->time / NS, (x->flags & TR_NULL) ? -1 : x->value[0]});
        return d;
    }
    // The queue in list order, checked against its tree and tail.
    std::vector<transaction_t *> queue()
    {
        std::vector<transaction_t *> q;
        // Walks the list and checks that times never decrease and that each qprev points back to
        // the previous entry.
        for (transaction_t *x = queue_head; x; x = x->qnext) {
            if (!q.empty()) {
                EXPECT_LE(q.back()->time, x->time);
                EXPECT_EQ(x->qprev, q.back());
            }
            // Only the last transaction of each run of equal times carries a tree node, and that
            // node must point back to it and hold its time.
            bool last_of_time = !x->qnext || x->qnext->time != x->time;
            EXPECT_EQ(x->node != nullptr, last_of_time);
            if (x->node) {
                EXPECT_EQ(x->node->last, x);
                EXPECT_EQ(x->node->time, x->time);
                if (x->node->left) {
                    // Tree children must be strictly earlier on the left and strictly later on the
                    // right, so no two nodes share a time.
                    EXPECT_LT(x->node->left->time, x->time);
                }
                if (x->node->right) {
                    EXPECT_GT(x->node->right->time, x->time);
                }
            }
            q.push_back(x);
        }
        transaction_t *tail = nullptr;
        // The expected tail is the last transaction of the earliest time; an empty queue leaves it
        // nullptr, which earliest_tail must then match.
        for (transaction_t *x : q)
            if (x->time == q.front()->time)
                tail = x;
        EXPECT_EQ(earliest_tail, tail);
        return q;
    }
};

struct PreemptCase {
    const char *what;
    Driver pending;        // scheduled as transport, in this order
    // 99 is the sentinel for no marked transaction; any other value indexes pending.
    uint32_t marked_index; // index of a pending transaction to mark, or 99
    sim_time_t at;         // new transaction
    int value;
    uint32_t flags;
    Driver expect;
};

TEST_F(QueueTest, PreemptionKeepsWhatTheRulesKeep)
{
    // Example, first case: transport 5 ns=1 and 8 ns=0 are pending, then an inertial 10 ns=1
    // arrives; 8 ns=0 is removed and 5 ns=1 kept, leaving {5,1},{10,1}. Transport cases drop
    // everything at or after the new time.
    const PreemptCase cases[] = {
        {"inertial: matching earlier value kept, other removed", {{5, 1}, {8, 0}}, 99, 10, 1, 0,
         {{5, 1}, {10, 1}}},
        {"inertial: run of equal values kept", {{5, 1}, {8, 1}}, 99, 10, 1, 0,
         {{5, 1}, {8, 1}, {10, 1}}},
        {"inertial: a mismatch ends matching", {{5, 0}, {8, 1}}, 99, 10, 1, 0, {{10, 1}}},
        {"inertial: marked boundary kept, compares its value", {{5, 0}, {8, 1}}, 0, 10, 1, 0,
         {{5, 0}, {10, 1}}},
        {"inertial: transaction at the current time survives", {{0, 0}, {8, 0}}, 99, 10, 1, 0,
         {{0, 0}, {10, 1}}},
        {"inertial: later pending removed first", {{5, 1}, {20, 0}}, 99, 10, 1, 0,
         {{5, 1}, {10, 1}}},
        {"marked new transaction is not rejected", {{5, 0}}, 99, 10, 1, TR_MARKED,
         {{5, 0}, {10, 1}}},
        {"transport keeps earlier, deletes at and after", {{5, 0}, {10, 1}, {15, 0}}, 99, 10, 1,
         TR_TRANSPORT, {{5, 0}, {10, 1}}},
        {"transport before everything", {{5, 0}, {10, 1}, {15, 0}}, 99, 3, 1, TR_TRANSPORT,
         {{3, 1}}},
        {"transport after everything", {{5, 0}}, 99, 20, 1, TR_TRANSPORT, {{5, 0}, {20, 1}}},
    };
    for (const PreemptCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly prepared scheduler so no transactions carry over.
        prepare_scheduler(block.header());
        uint8_t *s = sig(0x400);
        // DRIVER_BUCKETS bytes away lands in the same bucket, so this target checks that
        // preemption and driver() leave other targets on a shared chain alone.
        uint8_t *other = s + DRIVER_BUCKETS;   // same bucket, other target
        schedule(other, 7, 1, TR_TRANSPORT);
        std::vector<transaction_t *> made;
        for (auto [t, v] : c.pending)
            made.push_back(schedule(s, t, v, TR_TRANSPORT));
        // The mark is set after queueing, so it only changes how the new transaction's preemption
        // treats that entry.
        if (c.marked_index != 99)
            made[c.marked_index]->flags |= TR_MARKED;
        schedule(s, c.at, c.value, c.flags);
        EXPECT_EQ(driver(s), c.expect);
        EXPECT_EQ(driver(other), (Driver{{7, 1}}));
        // The queue holds the surviving transactions of s plus the one on the other target.
        EXPECT_EQ(queue().size(), c.expect.size() + 1);
    }
}

TEST_F(QueueTest, QueueStaysOrderedUnderRandomInsertAndRemove)
{
    // Fixed seed so every run replays the same 600 steps.
    std::mt19937 rng(7);
    std::vector<transaction_t *> live;
    for (int step = 0; step < 600; step++) {
        // About two steps in three insert; an empty live set always inserts.
        if (live.empty() || rng() % 3) {
            uint8_t *target = sig(0x400 + 4 * (rng() % 16));
            // Delays of 0 to 11 ns over 16 targets give many equal times, which exercises the
            // same-time runs and their tree nodes.
            transaction_t *t = make(target, (rng() % 12) * NS, step & 0xFF, TR_TRANSPORT);
            // queue_transaction takes an absolute time, so the relative delay from make is shifted
            // by the current time.
            t->time += now_time();
            t->value = t->inline_value;
            queue_transaction(t, nullptr);
            live.push_back(t);
        } else {
            size_t i = rng() % live.size();
            // Removing from an arbitrary position, not just the head, exercises unlinking inside a
            // run and dropping tree nodes.
            remove_transaction(live[i]);
            live.erase(live.begin() + i);
        }
        std::vector<transaction_t *> q = queue();
        ASSERT_EQ(q.size(), live.size());
        // Equal times keep the order in which they were queued.
        for (size_t i = 1; i < q.size(); i++)
            if (q[i]->time == q[i - 1]->time) {
                // live keeps insertion order because erase preserves the rest, so positions in it
                // compare queueing order.
                ASSERT_LT(std::find(live.begin(), live.end(), q[i - 1]),
                          std::find(live.begin(), live.end(), q[i]));
            }
    }
}

TEST_F(QueueTest, SameTimeAppliedInQueueOrderLaterValueKept)
{
    uint8_t *s = sig(0x400);
    schedule(s, 0, 3, TR_TRANSPORT);
    // A second signal at 4 ns keeps the queue non-empty once the time-0 group is applied.
    schedule(sig(0x404), 4, 1, TR_TRANSPORT);
    // Same time, queued later: goes after the first (transport at the same
    // time would preempt it, so queue it directly).
    transaction_t *t = make(s, 0, 9, TR_TRANSPORT);
    t->value = t->inline_value;
    // Passing the bucket head queues the new transaction after the first time-0 one on s.
    queue_transaction(t, *driver_bucket(s));
    // Both time-0 transactions are applied in queue order, so 3 is overwritten by 9.
    apply_due_transactions();
    EXPECT_EQ(*s, 9);
    // The earliest group is gone: the tail moves to the next time.
    ASSERT_NE(earliest_tail, nullptr);
    EXPECT_EQ(earliest_tail->time, 4 * NS);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(QueueTest, EventsOnlyOnValueChange)
{
    struct Case {
        const char *what;
        uint8_t current;
        uint8_t state;        // flag byte before
        int value;            // -1 null
        uint32_t flags;
        bool event;
        uint8_t after;
        uint8_t state_after;
    } cases[] = {
        {"plain, same value", 1, 0, 1, 0, false, 1, 0},
        {"plain, new value", 0, 0, 1, 0, true, 1, 0},
        {"guarded, connected, same value", 1, SIG_CONNECTED, 1, TR_GUARDED, false, 1,
         SIG_CONNECTED},
        {"guarded, disconnected, same value", 1, 0, 1, TR_GUARDED, true, 1, SIG_CONNECTED},
        {"null on a connected signal", 1, SIG_CONNECTED, -1, 0, true, 1, 0},
        {"null on a disconnected signal", 1, 0, -1, 0, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prepare_scheduler(block.header());
        uint8_t *s = sig(0x400);
        // Seeds the signal value and its flag byte before each case.
        s[0] = c.current;
        s[1] = c.state;
        // A zero-terminated list of signal addresses, truncated to 32 bits, that the waiting
        // process is sensitive to.
        uint32_t *sens = (uint32_t *)sig(0x500);
        sens[0] = (uint32_t)(uintptr_t)s;
        sens[1] = 0;
        uint32_t *event_wakes = (uint32_t *)sig(0x510);
        event_wakes[0] = 0x1111;
        // wake_skip_value entries are passed over, so only 0x1111 should be requested from this
        // list.
        event_wakes[1] = wake_skip_value;   // skipped
        event_wakes[2] = 0;
        uint32_t *trans_wakes = (uint32_t *)sig(0x520);
        trans_wakes[0] = 0x2222;
        trans_wakes[1] = 0;
        // A process waits on the list with resume 0x3333; current_process is cleared again so
        // later calls do not run as it.
        current_process = new_process(0);
        process_wait_on(0x3333, sens, nullptr);
        current_process = nullptr;

        transaction_t *t = schedule(s, 0, c.value, c.flags);
        // Wake lists are attached after scheduling and are read only when the transaction is
        // applied.
        t->event_wakes = event_wakes;
        t->trans_wakes = trans_wakes;
        apply_due_transactions();
        EXPECT_EQ(s[0], c.after);
        EXPECT_EQ(s[1], c.state_after);
        // The waiting process is woken only on an event; the transaction wakes are requested every
        // time and come first in the delta list.
        EXPECT_EQ(woken_list != nullptr, c.event);
        std::vector<uint32_t> requested;
        for (activation_t *a = next_delta_list; a; a = a->next)
            requested.push_back(a->resume);
        std::vector<uint32_t> expected = {0x2222};
        if (c.event)
            expected.push_back(0x1111);
        EXPECT_EQ(requested, expected);
    }
}

TEST_F(QueueTest, AttributeRecordsByKind)
{
    struct Case {
        uint32_t kind;
        uint32_t length;
        bool event;
        std::vector<int> bytes;   // expected record bytes; -1 = don't care
    } cases[] = {
        {0x10000, 1, true, {3}},
        {0x10000, 1, false, {1}},
        {0x40000, 1, false, {0xA5}},
        {0x50000, 1, true, {3, 0xA5}},
        {0x50000, 4, false, {1, 0, 0, 0, 0xA5, 0, 0, 0}},
        {0x20000, 1, true, {7, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
        {0x20000, 1, false, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x70000, 1, true, {3, -1, -1, -1, 7, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0xA5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        prepare_scheduler(block.header());
        // now is set to 7 raw ticks so recorded times show as a byte of 7.
        block.header()->now = 7;
        uint8_t record[32] = {};
        // Only the first old-value byte is 0xA5; the rest are zero, which is why the length-4
        // record shows 0xA5 then zeros.
        uint8_t old_value[4] = {0xA5};
        update_attributes(c.kind, record, c.event, old_value, c.length);
        for (size_t i = 0; i < c.bytes.size(); i++)
            if (c.bytes[i] >= 0) {
                EXPECT_EQ(record[i], c.bytes[i]) << "byte " << i;
            }
        clear_attribute_flags();
        // After clear_attribute_flags the low two bits of the flag byte must be zero for every
        // kind that has one.
        if (c.kind & 0x10000) {
            EXPECT_EQ(record[0] & 3, 0);
        }
    }
}

TEST_F(QueueTest, PeriodicRequeuesAndZeroPeriodRunsOnce)
{
    uint8_t *s = sig(0x400);
    // Applied at 5 ns and requeued one period later, at 15 ns and then 25 ns.
    transaction_t *t = make(s, 5 * NS, 1, TR_TRANSPORT | TR_PERIODIC);
    t->period = 10 * NS;
    schedule_transaction_node(t);
    transaction_t *z = make(sig(0x404), 5 * NS, 1, TR_TRANSPORT | TR_PERIODIC);
    // No period is set, so this one is applied once and not requeued.
    schedule_transaction_node(z);   // period 0
    // Time is advanced by writing the header directly, then due transactions are applied.
    block.header()->now = 5 * NS;
    apply_due_transactions();
    EXPECT_EQ(driver(s), (Driver{{15, 1}}));
    EXPECT_TRUE(driver(sig(0x404)).empty());
    block.header()->now = 15 * NS;
    apply_due_transactions();
    EXPECT_EQ(driver(s), (Driver{{25, 1}}));
}

TEST_F(QueueTest, LongValuesHaveRecordsOfTheirOwn)
{
    uint8_t *s = sig(0x400);
    auto schedule_long = [&](sim_time_t ns, const char *text) {
        // Eight value bytes do not fit the one-byte layout, so the transaction is allocated for 8
        // and its state byte is put after them at s+16.
        transaction_t *t = alloc_transaction(8);
        memset(t, 0, offsetof(transaction_t, qprev));
        t->length = 8;
        t->time = ns * NS;
        t->flags = TR_TRANSPORT;
        t->target = s;
        t->state = s + 16;
        t->state2 = t->event2 = NO_ADDRESS;
        memcpy(t->inline_value, text, 8);
        schedule_transaction_node(t);
    };
    schedule_long(2, "ABCDEFGH");
    schedule_long(4, "abcdefgh");
    block.header()->now = 2 * NS;
    apply_due_transactions();
    EXPECT_EQ(memcmp(s, "ABCDEFGH", 8), 0);
    // The pending one is released by a purge (freed, not pooled: the
    // sanitizer build checks the free).
    cancel_driver_transactions(s);
    EXPECT_EQ(queue_head, nullptr);
}

// ---- delta slots ----------------------------------------------------------

struct SlotTest : QueueTest {
    // Fills the header fields that schedule_assignment reads: 0xFFFFFFFF for both secondary
    // addresses, the two wake lists and the delay.
    void context(uint32_t *event_wakes = nullptr, uint32_t *trans_wakes = nullptr,
                 sim_time_t delay = 0)
    {
        kernel_table_t *h = block.header();
        h->assign_state2 = 0xFFFFFFFF;
        h->assign_event2 = 0xFFFFFFFF;
        h->assign_event_wakes = event_wakes;
        h->assign_trans_wakes = trans_wakes;
        h->assign_delay = delay;
    }
};

TEST_F(SlotTest, TwoAssignmentsInOneDeltaGiveOneUpdate)
{
    uint8_t *s = sig(0x400);
    uint32_t *w1 = (uint32_t *)sig(0x500), *w2 = (uint32_t *)sig(0x510);
    w1[0] = 0x1000, w1[1] = 0;
    w2[0] = 0x2000, w2[1] = 0;
    // A pending 10 ns transaction that the zero-delay assignment must cancel.
    schedule(s, 10, 7, TR_TRANSPORT);   // pending delayed transaction
    uint8_t v1 = 1, v2 = 2;
    context(nullptr, w1);
    schedule_assignment(TR_ZERO_DELAY, 1, s, s + 1, &v1);
    context(nullptr, w2);
    schedule_assignment(TR_ZERO_DELAY, 1, s, s + 1, &v2);
    // Both assignments share one slot because target and delta are the same; the later value, 2,
    // is what gets applied.
    EXPECT_EQ(slot_count, 1u);
    EXPECT_TRUE(driver(s).empty());   // a zero-delay assignment cancels the driver
    std::vector<uint32_t> requested;
    for (activation_t *a = next_delta_list; a; a = a->next)
        requested.push_back(a->resume);
    // Both wake lists are requested, newest first, as request_activation puts new entries at the
    // front.
    EXPECT_EQ(requested, (std::vector<uint32_t>{0x2000, 0x1000}));
    apply_delta_slots();
    EXPECT_EQ(*s, 2);
    EXPECT_EQ(slot_count, 0u);
}

TEST_F(SlotTest, OverflowingDeltaGrowsTheFirstTable)
{
    // 2049 distinct four-byte-apart targets, so each assignment takes its own slot.
    uint8_t *base = (uint8_t *)calloc(2049, 4);
    context();
    for (int i = 0; i < 2049; i++) {
        uint8_t v = 1;
        schedule_assignment(TR_ZERO_DELAY, 1, base + 4 * i, base + 4 * i + 1, &v);
    }
    EXPECT_EQ(slot_count, 2049u);
    apply_delta_slots();
    int applied = 0;
    for (int i = 0; i < 2049; i++)
        applied += base[4 * i];
    EXPECT_EQ(applied, 2049);
    // Applying every slot and ending with a capacity of 4096 shows the first table grew instead of
    // losing entries.
    EXPECT_EQ(slot_capacity, 4096u);
    free(base);
}

TEST_F(SlotTest, LongZeroDelayValueBecomesATransaction)
{
    uint8_t *s = sig(0x400);
    context(nullptr, nullptr, 3 * NS);
    const char value[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // An eight-byte value with a 3 ns delay takes no slot; it is queued as a transaction at 3 ns.
    schedule_assignment(TR_ZERO_DELAY | TR_TRANSPORT, 8, s, s + 16, (const uint8_t *)value);
    EXPECT_EQ(slot_count, 0u);
    ASSERT_NE(queue_head, nullptr);
    EXPECT_EQ(queue_head->time, 3 * NS);
    block.header()->now = 3 * NS;
    apply_due_transactions();
    EXPECT_EQ(memcmp(s, value, 8), 0);
}

TEST_F(SlotTest, UpdateNowAppliesWithoutPosting)
{
    uint8_t *s = sig(0x400);
    schedule(s, 10, 7, TR_TRANSPORT);
    delta_slot_t *slot = current_slot;
    // The slot is zeroed and filled by hand as the next delta would hold it.
    memset(slot, 0, sizeof *slot);
    slot->length = 1;
    slot->target = s;
    slot->state = s + 1;
    slot->state2 = slot->event2 = NO_ADDRESS;
    slot->inline_value = 5;
    uint32_t wakes[] = {0x4000, 0};
    // Applies the slot at once: the value is written, the pending driver cancelled and 0x4000
    // requested, while current_slot and slot_count stay as they were.
    update_signal_now(wakes);
    EXPECT_EQ(*s, 5);
    EXPECT_EQ(current_slot, slot);
    EXPECT_EQ(slot_count, 0u);
    EXPECT_TRUE(driver(s).empty());
    ASSERT_NE(next_delta_list, nullptr);
    EXPECT_EQ(next_delta_list->resume, 0x4000u);
}

// ---- run loop without native code -----------------------------------------

TEST_F(QueueTest, StaleWakeTimeNeverMovesTimeBack)
{
    kernel_table_t *h = block.header();
    // now, the previous step and the stop time all start at 100 ns.
    h->now = previous_time = stop_time = 100 * NS;
    current_process = new_process(0);
    // A wake time already in the past must not pull time back to 10 ns.
    current_process->wake_time = 10 * NS;   // absolute, before the previous step
    process_wait(0x1234, 1);
    current_process = nullptr;
    sim_time_t duration = 50 * NS;
    // Running 50 ns ends at 150 ns with the simulation ready and nothing woken by the stale time.
    run_for(&duration);
    EXPECT_EQ(h->now, 150 * NS);
    EXPECT_EQ(sim_state, SIM_READY);
    EXPECT_EQ(woken_list, nullptr);
}

TEST_F(QueueTest, HaltTexts)
{
    struct {
        uint32_t desc[5];
    } place = {{(uint32_t)(uintptr_t)"top.vhd", 1, 1, 7, 7}};
    const char *expected[] = {
        "S0012 : Simulation halted top.vhd42 Case statement failed",
        "S0012 : Simulation halted top.vhd42 Selected assignment failed",
        "S0012 : Simulation halted top.vhd42 Slice range out of bounds",
        "S0012 : Simulation halted top.vhd42 Array index out of bounds",
        "S0012 : Simulation halted top.vhd42 Array length mismatch",
    };
    for (int reason = 0; reason < 5; reason++) {
        // Cleared per reason so each check sees exactly one message.
        host.messages.clear();
        prepare_scheduler(block.header());
        sim_state = SIM_BUSY;
        halt_simulation(&place, reason, 42);
        EXPECT_EQ(host.messages, std::vector<std::string>{expected[reason]});
        EXPECT_EQ(halted_flag, 1);
        EXPECT_EQ(sim_state, SIM_HALTED);
    }
}

TEST_F(QueueTest, OneActivationPerResumeAddressAndDelta)
{
    request_activation(0x100);
    request_activation(0x200);
    // A second request for 0x100 in the same delta is ignored, leaving two entries with the newest
    // in front.
    request_activation(0x100);
    std::vector<uint32_t> requested;
    for (activation_t *a = next_delta_list; a; a = a->next)
        requested.push_back(a->resume);
    EXPECT_EQ(requested, (std::vector<uint32_t>{0x200, 0x100}));
    free_activation_list(next_delta_list);
    // Freeing the list alone does not allow 0x100 again; the set of requested addresses must also
    // be reset for a new delta.
    reset_activation_set();
    request_activation(0x100);   // a new delta: requested again
    ASSERT_NE(next_delta_list, nullptr);
    EXPECT_EQ(next_delta_list->resume, 0x100u);
}

} // namespace
