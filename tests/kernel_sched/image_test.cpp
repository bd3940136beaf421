// Hand-built images with native i386 processes, loaded, initialised and run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader.h"
#include "sched_host.h"
#include "sched_image.h"

namespace {

using namespace vximg;
// Time units per nanosecond.
constexpr sim_time_t NS = 1000000;

// Each test builds an image with the Design helper, loads it through start(), and runs it through
// run(). The fixture's destructor unloads whatever design is loaded.
struct ImageTest : ::testing::Test {
    SchedHost host;
    bvtest::TempDir dir;
    Design d;

    void start()
    {
        // If loading fails, the first fatal host message is shown as the reason.
        ASSERT_EQ(d.load(dir), 1) << (host.fatal.empty() ? "" : host.fatal[0]);
        init_kernel(nullptr, 0);
    }
    void run(sim_time_t duration)
    {
        // run_for takes the duration by pointer, so it is copied into a local first.
        run_for(&duration);
    }
    uint32_t word(uint32_t offset) { return d.word(offset); }
    sim_time_t now() { return kernel_header->now; }
    ~ImageTest() override { unload_design(); }
};

TEST_F(ImageTest, ClockAndCounter)
{
    uint32_t clk, count;
    d.clock_and_counter(&clk, &count);
    start();
    EXPECT_EQ(sim_state, SIM_READY);
    run(100 * NS);
    EXPECT_EQ(sim_state, SIM_READY);
    EXPECT_EQ(now(), 100 * NS);
    // Rising edges at 5, 15 … 95ns give 10. The next 50ns add the edges at 105 … 145ns, making 15.
    EXPECT_EQ(word(count), 10u);   // rising edges at 5, 15, ... 95 ns
    EXPECT_EQ(word(clk), 0u);      // falling edge at 100 ns applied
    run(50 * NS);
    EXPECT_EQ(now(), 150 * NS);
    EXPECT_EQ(word(count), 15u);
    EXPECT_TRUE(host.fatal.empty());
}

// a and b both change at 10ns in the same delta. The process waiting on both must resume once, not
// once per signal.
TEST_F(ImageTest, WaitOnTwoSignalsChangingInOneDeltaRunsOnce)
{
    uint32_t a = d.data(), b = d.data(), runs = d.data();
    uint32_t on_ab = d.list({a, b});
    uint32_t entry = d.chunk(), body = d.chunk(), drive = d.chunk();
    {
        Code c = d.code(entry);
        c.prologue();
        d.wait_on(c, body, on_ab);
        c.epilogue();
    }
    {
        Code c = d.code(body);
        c.prologue();
        d.increment(c, runs);
        d.wait_on(c, body, on_ab);
        c.epilogue();
    }
    {
        Code c = d.code(drive);
        c.prologue();
        c.mov_imm(EDX, 1);
        d.delayed_assign(c, a, 10);
        c.mov_imm(EDX, 1);
        d.delayed_assign(c, b, 10);
        d.wait_forever(c);
        c.epilogue();
    }
    d.process(entry);
    d.process(drive);
    start();
    run(50 * NS);
    EXPECT_EQ(word(a), 1u);
    EXPECT_EQ(word(b), 1u);
    EXPECT_EQ(word(runs), 1u);
}

TEST_F(ImageTest, TimedWaitCutShortByAnEvent)
{
    struct Case {
        sim_time_t change_at;   // ns
        uint32_t reason;        // header word 8 seen on waking
        sim_time_t woke_at;
    } cases[] = {{10, WAKE_EVENT, 10}, {200, WAKE_TIMEOUT, 100}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.change_at);
        // Each case builds, loads and unloads its own Design inside the loop, so the cases share
        // no image state.
        Design d;
        uint32_t s = d.data(), reason = d.data(), woke = d.data(2);
        uint32_t timeout = d.time_constant(100 * NS);
        uint32_t on_s = d.list({s});
        uint32_t entry = d.chunk(), body = d.chunk(), drive = d.chunk();
        {
            Code c = d.code(entry);
            c.prologue();
            d.wait_on(c, body, on_s, timeout);
            c.epilogue();
        }
        {
            Code c = d.code(body);
            c.prologue();
            c.load(ECX, 8);
            c.store(reason, ECX);
            // Header words 0 and 4 hold the two halves of the current time, which are stored in
            // woke and woke+4.
            c.load(ECX, 0);
            c.store(woke, ECX);
            c.load(ECX, 4);
            c.store(woke + 4, ECX);
            d.wait_forever(c);
            c.epilogue();
        }
        {
            Code c = d.code(drive);
            c.prologue();
            c.mov_imm(EDX, 1);
            d.delayed_assign(c, s, k.change_at);
            d.wait_forever(c);
            c.epilogue();
        }
        d.process(entry);
        d.process(drive);
        ASSERT_EQ(d.load(dir), 1);
        init_kernel(nullptr, 0);
        sim_time_t duration = 300 * NS;
        run_for(&duration);
        EXPECT_EQ(d.word(reason), k.reason);
        EXPECT_EQ(d.word(woke) | (uint64_t)d.word(woke + 4) << 32, k.woke_at * NS);
        // No timed wait may be left pending once the process has woken.
        EXPECT_EQ(timed_wait_head, nullptr);
        unload_design();
    }
}

TEST_F(ImageTest, AssertionsAndReportsBySeverity)
{
    struct Case {
        int32_t severity, line, threshold;
        const char *line_text;      // written through kernel_write_line, or null
        const char *message_text;   // shown through kernel_message, or null
        const char *fatal_text;
        int32_t state;
        sim_time_t end;             // ns
    } cases[] = {
        {0, 12, 0, "(top.vhd12) Assertion note: boom", nullptr, nullptr, SIM_READY, 20},
        {1, 12, 0, "(top.vhd12) Assertion warning: boom", nullptr, nullptr, SIM_READY, 20},
        {2, 12, 0, "(top.vhd12) Assertion error: boom", nullptr, nullptr, SIM_READY, 20},
        {3, 12, 0, nullptr, "(top.vhd12) Assertion failure: boom", nullptr, SIM_HALTED, 10},
        {0, -7, 0, "(top.vhd7) Report note: boom", nullptr, nullptr, SIM_READY, 20},
        {3, -7, 0, nullptr, "(top.vhd7) Report failure: boom", nullptr, SIM_HALTED, 10},
        {0, 12, 1, nullptr, nullptr, nullptr, SIM_READY, 20},
        {3, 12, 3, nullptr, "(top.vhd12) Assertion failure: boom", nullptr, SIM_HALTED, 10},
        {5, 12, 0, nullptr, nullptr, "S0001 : Internal error: assert_violation", SIM_DEFUNCT,
         10},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.severity << " " << k.line << " " << k.threshold);
        Design d;
        uint32_t msg = d.string("boom"), place = d.string("top.vhd");
        uint32_t timeout = d.time_constant(10 * NS);
        uint32_t none = d.list({});
        uint32_t entry = d.chunk(), body = d.chunk();
        {
            Code c = d.code(entry);
            c.prologue();
            d.wait_on(c, body, none, timeout);
            c.epilogue();
        }
        {
            Code c = d.code(body);
            c.prologue();
            // Four arguments are pushed, the header routine at offset 48 is called, and the 16
            // bytes are popped.
            c.push_imm((uint32_t)k.line);
            c.push_imm((uint32_t)k.severity);
            c.push_block_address(place);
            c.push_block_address(msg);
            c.call_header(48);
            c.add_esp(16);
            d.wait_forever(c);
            c.epilogue();
        }
        d.process(entry);
        host.lines.clear();
        host.messages.clear();
        host.fatal.clear();
        assertion_threshold = k.threshold;
        ASSERT_EQ(d.load(dir), 1);
        init_kernel(nullptr, 0);
        sim_time_t duration = 20 * NS;
        run_for(&duration);
        // The threshold is a global, so it is reset before the next case and before later tests.
        assertion_threshold = 0;
        EXPECT_EQ(host.lines, k.line_text ? std::vector<std::string>{k.line_text}
                                          : std::vector<std::string>{});
        EXPECT_EQ(host.messages, k.message_text ? std::vector<std::string>{k.message_text}
                                                : std::vector<std::string>{});
        EXPECT_EQ(host.fatal, k.fatal_text ? std::vector<std::string>{k.fatal_text}
                                           : std::vector<std::string>{});
        EXPECT_EQ(sim_state, k.state);
        EXPECT_EQ(kernel_header->now, k.end * NS);
        unload_design();
    }
}

TEST_F(ImageTest, WaitInsideAProcedureResumesAtTheSameDepth)
{
    uint32_t s = d.data(), wakes = d.data(), local = d.data(), record = d.data();
    d.clock(s, 5);
    uint32_t on_s = d.list({s});
    uint32_t entry = d.chunk(), proc = d.chunk(), cell = d.chunk();
    uint32_t exit_at;
    {
        // The process: a frame of 8 bytes, then a call of the procedure.
        Code c = d.code(entry);
        c.prologue();
        c.add_imm(ESP, -8);
        d.process_frame(c);
        c.load_link(EAX, 1);
        c.store(record, EAX);
        c.mov_block_address(ECX, cell);
        c.store_ind(EAX, 24, ECX);
        // Exit address: right after the call below.
        uint32_t fix = c.here() + 1;   // operand of the mov below
        c.mov_block_address(ECX, 0);
        c.store_ind(EAX, 20, ECX);
        c.byte(0xE8);
        uint32_t at = c.here();
        // The call target is encoded relative to the end of its 4-byte operand, so the word
        // written is proc - (at + 4).
        c.word(proc - (at + 4));
        exit_at = c.here();
        d.set_word(fix, exit_at);
        c.epilogue();
    }
    {
        // The procedure: a local, a loop that counts and waits on s.
        Code c = d.code(proc);
        int loop = c.label();
        c.prologue();
        c.add_imm(ESP, -4);
        c.mov_imm(ECX, 0x1234);
        c.store_ind(EBP, -4, ECX);
        c.bind(loop);
        d.increment(c, wakes);
        c.load_ind(ECX, EBP, -4);
        c.store(local, ECX);
        c.push_imm(0);
        c.push_block_address(on_s);
        uint32_t resume_fix = c.here() + 1;
        c.push_block_address(0);   // resume address, patched below
        // Header routine 204 is subprogram_wait (HeaderHoldsTheRoutineTable); its resume argument
        // is patched to the address after call_link(14).
        c.call_header(204);
        c.add_esp(12);
        c.call_link(14);
        d.set_word(resume_fix, c.here());
        c.jmp(loop);
        c.finish();
    }
    {
        // Continuation cell and the re-entry after it.
        Code c = d.code(cell);
        c.word(0);
        c.prologue();
        c.add_imm(ESP, -8);
        d.process_frame(c);
        c.load(EAX, cell);
        c.jmp_link(18);
    }
    d.process(entry);
    start();
    // The initialisation run already counts one wake.
    EXPECT_EQ(word(wakes), 1u);
    auto *p = (process_t *)(uintptr_t)word(record);
    EXPECT_EQ(p->saved_length, 24u);
    uint8_t *copy = p->saved_copy;
    // The four changes at 5, 10, 15 and 20ns add four wakes, making 5. The local still reads
    // 0x1234, and the saved copy is reused because the wait is at the same depth.
    run(20 * NS);   // s changes at 5, 10, 15, 20 ns
    EXPECT_EQ(word(wakes), 5u);
    EXPECT_EQ(word(local), 0x1234u);
    EXPECT_EQ(p->saved_copy, copy);   // same depth: the copy is reused
    // From 20 to 50ns, six more changes give 11 wakes. The process now resumes 4 bytes into the
    // cell, just past its leading word.
    run(30 * NS);
    EXPECT_EQ(word(wakes), 11u);
    EXPECT_EQ(p->resume, cell + 4 + (uint32_t)(uintptr_t)bin_block);
    EXPECT_TRUE(host.fatal.empty());
}

// Counts each call in k[0] and returns k[1]. A result of 1 keeps the callback process waiting,
// while 0 lets it run only once.
int32_t count_calls(void *arg)
{
    int32_t *k = (int32_t *)arg;
    k[0] += 1;
    return k[1];
}

TEST_F(ImageTest, CallbackProcessesFollowTheirResult)
{
    uint32_t s = d.data();
    d.clock(s, 5);
    start();
    int32_t armed[2] = {0, 1}, once[2] = {0, 0};
    uint8_t *sig = bin_block + s;
    process_t *p1 = create_callback_process(count_calls, armed, nullptr, sig);
    process_t *p2 = create_callback_process(count_calls, once, nullptr, sig);
    // The thunk is the specified 24 bytes with the three operands patched.
    const uint8_t *thunk = (const uint8_t *)(uintptr_t)p1->resume;
    auto operand = [&](int at) {
        uint32_t w;
        memcpy(&w, thunk + at, 4);
        return w;
    };
    const uint8_t fixed[][2] = {{0, 0xB8}, {5, 0x50}, {6, 0xE8}, {11, 0x83}, {12, 0xC4},
                                {13, 0x04}, {14, 0x50}, {15, 0xE8}, {20, 0x83}, {21, 0xC4},
                                {22, 0x04}, {23, 0xC3}};
    for (auto [at, value] : fixed)
        EXPECT_EQ(thunk[at], value) << "byte " << (int)at;
    EXPECT_EQ(operand(1), (uint32_t)(uintptr_t)armed);
    // Both call operands are relative to the end of the instruction containing them: resume+11 for
    // count_calls and resume+20 for callback_epilogue.
    EXPECT_EQ(operand(7), (uint32_t)(uintptr_t)&count_calls - (p1->resume + 11));
    EXPECT_EQ(operand(16), (uint32_t)(uintptr_t)&callback_epilogue - (p1->resume + 20));
    // A 5ns clock changes ten times in 50ns, so armed counts 10 and once stops after 1.
    run(50 * NS);   // s changes ten times
    EXPECT_EQ(armed[0], 10);
    EXPECT_EQ(once[0], 1);
    free_callback_process(p1);
    free_callback_process(p2);
    // Once the callback processes are freed, further clock changes no longer call count_calls.
    run(20 * NS);
    EXPECT_EQ(armed[0], 10);
}

TEST_F(ImageTest, RunForZeroRunsPendingDeltasOnly)
{
    uint32_t s = d.data(), later = d.data(), runs = d.data();
    uint32_t on_s = d.list({s});
    uint32_t writer = d.chunk(), reader = d.chunk(), body = d.chunk();
    {
        Code c = d.code(writer);
        c.prologue();
        c.mov_imm(EDX, 1);
        // The zero-delay assignment made during initialisation is already visible at time 0. The
        // reader's wake waits for the next delta.
        d.zero_assign(c, s, 1);
        c.mov_imm(EDX, 1);
        d.delayed_assign(c, later, 5);
        d.wait_forever(c);
        c.epilogue();
    }
    {
        Code c = d.code(reader);
        c.prologue();
        d.wait_on(c, body, on_s);
        c.epilogue();
    }
    {
        Code c = d.code(body);
        c.prologue();
        d.increment(c, runs);
        d.wait_forever(c);
        c.epilogue();
    }
    d.process(writer);
    d.process(reader);
    start();
    EXPECT_EQ(word(s), 1u);      // assigned during initialisation, visible at 0
    EXPECT_EQ(word(runs), 0u);
    // A zero duration runs only the pending delta: the reader runs, time stays at 0, and the 5ns
    // assignment is still queued.
    run(0);
    EXPECT_EQ(word(runs), 1u);
    EXPECT_EQ(now(), 0u);
    EXPECT_EQ(word(later), 0u);
    ASSERT_NE(queue_head, nullptr);
    EXPECT_EQ(queue_head->time, 5 * NS);
    EXPECT_EQ(sim_state, SIM_READY);
}

TEST_F(ImageTest, OverflowingDurationRunsToCompletion)
{
    uint32_t s = d.data();
    uint32_t drive = d.chunk();
    {
        Code c = d.code(drive);
        c.prologue();
        c.mov_imm(EDX, 1);
        d.delayed_assign(c, s, 30);
        d.wait_forever(c);
        c.epilogue();
    }
    d.process(drive);
    start();
    run(10 * NS);
    EXPECT_EQ(now(), 10 * NS);
    // 10ns plus SIM_TIME_NEVER-1 would overflow. The run instead continues until no events are
    // left, stopping at 30ns with SIM_COMPLETE.
    run(SIM_TIME_NEVER - 1);
    EXPECT_EQ(word(s), 1u);
    EXPECT_EQ(now(), 30 * NS);
    EXPECT_EQ(sim_state, SIM_COMPLETE);
    // Looking ahead with an empty queue puts the state back to SIM_READY without setting
    // halted_flag.
    advance_to_next_activation();
    EXPECT_EQ(sim_state, SIM_READY);
    EXPECT_EQ(halted_flag, 0);
}

TEST_F(ImageTest, TimeDivisionByZeroHalts)
{
    uint32_t a = d.time_constant(10 * NS), zero = d.time_constant(0), result = d.data();
    uint32_t timeout = d.time_constant(10 * NS), none = d.list({});
    uint32_t entry = d.chunk(), body = d.chunk();
    {
        Code c = d.code(entry);
        c.prologue();
        d.wait_on(c, body, none, timeout);
        c.epilogue();
    }
    {
        Code c = d.code(body);
        c.prologue();
        c.push_block_address(zero);
        c.push_block_address(a);
        // Link routine 21 is passed the two time addresses. Dividing by zero halts the run at
        // 10ns, when the body first runs.
        c.call_link(21);
        c.add_esp(8);
        c.store(result, EAX);
        d.wait_forever(c);
        c.epilogue();
    }
    d.process(entry);
    start();
    run(50 * NS);
    EXPECT_EQ(sim_state, SIM_HALTED);
    EXPECT_EQ(now(), 10 * NS);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"S0012 : Simulation halted: time division by zero"});
}

TEST_F(ImageTest, HeaderHoldsTheRoutineTable)
{
    start();
    kernel_table_t *h = (kernel_table_t *)bin_block;
    const uint32_t *w = (const uint32_t *)bin_block;
    EXPECT_EQ(w[24 / 4], (uint32_t)(uintptr_t)&process_end_wait);
    EXPECT_EQ(w[40 / 4], (uint32_t)(uintptr_t)&process_wait);
    EXPECT_EQ(w[160 / 4], (uint32_t)(uintptr_t)&process_wait_on);
    EXPECT_EQ(w[204 / 4], (uint32_t)(uintptr_t)&subprogram_wait);
    // Restored after the initialisation run.
    EXPECT_EQ(w[32 / 4], (uint32_t)(uintptr_t)&schedule_assignment);
    EXPECT_EQ(w[208 / 4], (uint32_t)(uintptr_t)&kernel_nop);
    EXPECT_EQ(w[212 / 4], (uint32_t)(uintptr_t)&schedule_transaction_node);
    EXPECT_EQ(h->now, 0u);
    void *p = malloc(4), *null = nullptr;
    // free_access_value clears the pointer it frees and accepts a null one.
    free_access_value(&p);
    EXPECT_EQ(p, nullptr);
    free_access_value(&null);
    EXPECT_EQ(null, nullptr);
}

TEST_F(ImageTest, ContextWordsOfBothEntryListParts)
{
    uint32_t seen_plain = d.data(), seen_ctx = d.data(), ctx = d.data();
    uint32_t plain = d.chunk(), with_ctx = d.chunk();
    for (auto [entry, seen] : {std::pair{plain, seen_plain}, std::pair{with_ctx, seen_ctx}}) {
        Code c = d.code(entry);
        c.prologue();
        c.load_link(ECX, 26);
        c.store(seen, ECX);
        d.wait_forever(c);
        c.epilogue();
    }
    // plain appears before the negative words and sees a context word pointing at a zero word.
    // with_ctx is followed by ctx, which it sees as bin_block + ctx.
    d.img.process_words = {(int32_t)plain, -3, -2, (int32_t)with_ctx, (int32_t)ctx};
    start();
    EXPECT_EQ(word(seen_ctx), (uint32_t)(uintptr_t)bin_block + ctx);
    ASSERT_NE(word(seen_plain), 0u);
    EXPECT_EQ(*(const uint32_t *)(uintptr_t)word(seen_plain), 0u);
    EXPECT_EQ(initialised_count, -1);
}

TEST_F(ImageTest, FatalErrorDuringInitialisationLeavesTheKernelDefunct)
{
    uint32_t msg = d.string("x"), place = d.string("p");
    uint32_t entry = d.chunk(), never_started = d.chunk();
    {
        Code c = d.code(entry);
        c.prologue();
        c.push_imm(1);
        // Severity 9 is outside the known range and raises the internal error during
        // initialisation.
        c.push_imm(9);   // no such severity
        c.push_block_address(place);
        c.push_block_address(msg);
        c.call_header(48);
        c.add_esp(16);
        c.epilogue();
    }
    {
        Code c = d.code(never_started);
        c.ret();
    }
    d.process(entry);
    d.process(never_started);
    start();
    EXPECT_EQ(sim_state, SIM_DEFUNCT);
    EXPECT_EQ(host.fatal, std::vector<std::string>{"S0001 : Internal error: assert_violation"});
    const uint32_t *w = (const uint32_t *)bin_block;
    // Even when the kernel becomes defunct, the routine table is restored and the image file is
    // closed.
    EXPECT_EQ(w[212 / 4], (uint32_t)(uintptr_t)&schedule_transaction_node);
    EXPECT_EQ(bin_file, nullptr);   // the image is closed all the same
}

TEST_F(ImageTest, TimeTracePrintsEachNewTime)
{
    d.clock(d.data(), 5);
    start();
    time_trace = 1;
    testing::internal::CaptureStdout();
    run(20 * NS);
    std::string out = testing::internal::GetCapturedStdout();
    time_trace = 0;
    // The first advance of a run is printed inline, later ones as lines.
    EXPECT_EQ(out, "time: 510\n15\n20\n");
}

TEST_F(ImageTest, LookAheadStopsAtTheNextReadyProcess)
{
    uint32_t clk = d.data();
    d.clock(clk, 5);
    start();
    // The jump to 5ns applies the clock's update and makes its process ready without running it,
    // so nothing new is queued yet.
    advance_to_next_activation();
    EXPECT_EQ(now(), 5 * NS);
    EXPECT_EQ(word(clk), 1u);            // the update that woke the clock
    EXPECT_NE(current_list, nullptr);    // ready, not run
    EXPECT_EQ(queue_head, nullptr);      // so nothing is scheduled yet
    // A run that ends before the current time only moves the stop time.
    run(2 * NS);
    EXPECT_EQ(now(), 5 * NS);
    EXPECT_EQ(stop_time, 2 * NS);
    run(10 * NS);   // up to 12 ns: the clock runs at 5 and 10 ns
    EXPECT_EQ(now(), 12 * NS);
    EXPECT_EQ(word(clk), 0u);
    ASSERT_NE(queue_head, nullptr);
    EXPECT_EQ(queue_head->time, 15 * NS);
}

} // namespace
