// Kernel initialisation, the run loop with its delta cycles and time
// advance, the look-ahead to the next activation, assertions, reports and
// halts.
#include "ksched.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "kwatch.h"
#include "loader.h"
#include "names.h"
#include "objnames.h"

int32_t sim_state = SIM_READY;
int32_t halted_flag = 0;
// Checked before each activation. Setting it stops run_for and advance_to_next_activation after
// the running process returns.
volatile int32_t stop_flag = 0;
// Each activation then sets stop_flag, so a run executes one activation.
int32_t stop_after_one = 0;
// Delta phase: 1 runs requested activations, 2 runs woken ones and 3 is the update step. It starts
// at 3, so the first run begins with an update.
int32_t phase = 3;
// Time of the step before now; wake times earlier than this are stale.
sim_time_t previous_time = 0;
// Where the last run stopped; run_for counts its duration from here.
sim_time_t stop_time = 0;
sim_time_t run_start_time = 0, run_end_time = 0;
volatile uint32_t activation_count = 0;
// -1 outside initialisation; during it, the count of processes started.
volatile int32_t initialised_count = -1;
int32_t started_flag = 0;
int32_t first_initialisation = 1;
int32_t assertion_threshold = 0;
int32_t time_trace = 0;
uint32_t wake_skip_value = 0xFFFFFFFFu;

// Points kernel_recovery at a local buffer for the life of one kernel
// operation and puts the previous one back afterwards.
struct recovery_scope {
    // Saved on construction and restored on every return, including the return after a sigsetjmp
    // jump.
    sigjmp_buf *saved = kernel_recovery;
    ~recovery_scope() { kernel_recovery = saved; }
};

static bool lists_runnable()
{
    // woken_special_list is left out because it runs only when nothing else can.
    return current_list || next_delta_list || woken_list;
}

static void start_next_delta()
{
    phase = 1;
    // The current list is empty whenever a delta starts; keep whatever is
    // there ahead of the requested activations all the same.
    activation_t **tail = &current_list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = next_delta_list;
    next_delta_list = nullptr;
    // The set is reset once its activations have moved, so addresses can be requested again in the
    // new delta.
    reset_activation_set();
}

// ---------------------------------------------------------------------------
// Initialisation

void initial_schedule(transaction_t *t)
{
    // The header's scheduling words point here during initialisation. Delayed transactions go
    // through the normal route. A zero-delay one takes its inline value and is queued after
    // whatever preempt_transport returns for the current time.
    if (!(t->flags & TR_ZERO_DELAY)) {
        schedule_transaction_node(t);
        return;
    }
    t->value = t->inline_value;
    transaction_t probe;
    // Only the probe's time is set; it serves as the comparison point.
    probe.time = now_time();
    transaction_t *after = preempt_transport(t->target, &probe);
    queue_transaction(t, after);
}

static void start_process(uint32_t code_offset, uint32_t context)
{
    // Each process entry runs once from its start with a fresh record.
    process_t *p = new_process(context);
    current_process = p;
    run_process((uint32_t)(uintptr_t)bin_block + code_offset);
    current_process = nullptr;
    clear_attribute_flags();
    delta_slots_to_transactions();
    initialised_count = initialised_count + 1;
}

static void initialisation_run()
{
    recovery_scope scope;
    sigjmp_buf buf;
    kernel_recovery = &buf;
    kernel_table_t *h = kernel_header;
    void *w32 = h->schedule_assignment, *w208 = h->kernel_nop,
         *w212 = h->schedule_transaction_node;
    // Returns nonzero when a kernel error jumps back. The state becomes defunct and the three
    // header words are restored, as on the normal path.
    if (sigsetjmp(buf, 1)) {
        sim_state = SIM_DEFUNCT;
        h->schedule_assignment = w32;
        h->kernel_nop = w208;
        h->schedule_transaction_node = w212;
        current_process = nullptr;
        initialised_count = -1;
        return;
    }
    h->schedule_assignment = h->kernel_nop = h->schedule_transaction_node =
        (void *)&initial_schedule;
    initialised_count = 0;
    current_process = nullptr;
    process_entry_t e;
    // Stops starting processes once one halts; the remaining entries are skipped below.
    while (!halted_flag && next_process_entry(&e)) {
        uint32_t context = e.has_context ? (uint32_t)(uintptr_t)bin_block + e.context_offset
                                         : (uint32_t)(uintptr_t)&empty_context;
        start_process(e.code_offset, context);
    }
    apply_due_transactions();
    if (halted_flag)
        skip_process_entries();
    initialised_count = -1;
    h->schedule_assignment = w32;
    h->kernel_nop = w208;
    h->schedule_transaction_node = w212;
}

void prepare_scheduler(kernel_table_t *header)
{
    started_flag = 0;
    kernel_header = header;
    header->now = 0;
    previous_time = 0;
    halted_flag = 0;
    stop_flag = 0;
    stop_after_one = 0;
    phase = 3;
    // A header word is in place before write_routine_table fills the routine words.
    wake_skip_value = (uint32_t)(uintptr_t)header - 1;
    write_routine_table(header);
    // Release the previous run (nothing on the first initialisation) and
    // start from empty tables.
    reset_processes();
    reset_event_queue();
    reset_active_list();
    reset_delta_slots();
}

void init_kernel(const char *setup_path, int restart)
{
    recovery_scope scope;
    sigjmp_buf buf;
    kernel_recovery = &buf;
    if (sigsetjmp(buf, 1)) {
        sim_state = SIM_DEFUNCT;
        close_image();
        first_initialisation = 0;
        return;
    }
    prepare_scheduler((kernel_table_t *)bin_block);
    read_second_run();
    sim_state = SIM_BUSY;
    initialisation_run();

    phase = 3;
    // Activations left by initialisation become the first delta.
    if (lists_runnable() || woken_special_list)
        start_next_delta();
    if (sim_state == SIM_BUSY)
        sim_state = SIM_READY;
    close_image();
    // The first run_for counts its duration from the time reached by initialisation.
    stop_time = kernel_header->now;
    if (sim_state != SIM_DEFUNCT && sim_state != SIM_HALTED) {
        relocate_scope_tree_once(scope_roots);
        if (setup_path && *setup_path)
            read_setup_file(setup_path, restart);
        if (restart)
            restart_kwatches();
    }
    first_initialisation = 0;
}

// ---------------------------------------------------------------------------
// Run loop

static void print_time(bool own_line)
{
    char *text = time_to_text(&kernel_header->now, 6);
    if (own_line)
        printf("%s\n", text);
    else
        printf("time: %s", text);
    fflush(stdout);
    free(text);
}

// Moves time to the next wake time or transaction up to end. Returns 1 when
// time moved (or stale wakes became due), 0 otherwise.
static int advance_time(sim_time_t end)
{
    kernel_table_t *h = kernel_header;
    // Wake times before the previous step are never woken; they must not
    // pull time back either.
    sim_time_t w = next_live_wake_time();
    // On a tie the transaction wins. With wake time 15, queue head at 15 and end 20, the
    // transaction branch sets now to 15 and applies it. A live wake time of never satisfies w <=
    // end only when end is never, so completion happens only on an unbounded run.
    if (w <= end && (!queue_head || w < queue_head->time)) {
        record_kwatches();
        if (w == SIM_TIME_NEVER) {
            sim_state = SIM_COMPLETE;
            halted_flag = 1;
            return 0;
        }
        // A due wake at the current time wakes without moving time.
        if (w > h->now) {
            previous_time = h->now;
            h->now = w;
        }
        wake_timed_out();
        return 1;
    }
    if (!queue_head || queue_head->time > end)
        return 0;
    record_kwatches();
    previous_time = h->now;
    h->now = queue_head->time;
    transaction_t *t = queue_head;
    // Applies one transaction per call; update_step calls again while nothing is runnable.
    apply_transaction(t);
    remove_transaction(t);
    return 1;
}

enum update_print { PRINT_NONE, PRINT_INLINE, PRINT_LINE };

static void update_step(sim_time_t end, update_print print)
{
    clear_attribute_flags();
    apply_delta_slots();
    apply_due_transactions();
    if (!lists_runnable()) {
        // Special wake-ups run as phase 2 before time moves.
        if (woken_special_list) {
            current_list = woken_special_list;
            woken_special_list = nullptr;
            phase = 2;
            return;
        }
        // Advances until something is runnable or nothing is due by end.
        while (!lists_runnable() && advance_time(end)) {
            apply_due_transactions();
            wake_timed_out();
            if (time_trace && print != PRINT_NONE)
                print_time(print == PRINT_LINE);
        }
    }
    if (lists_runnable() || woken_special_list)
        start_next_delta();
}

// Runs the current list. Returns false when a flag stopped it.
static void run_current_list()
{
    kernel_table_t *h = kernel_header;
    // Flags are checked before each activation, so a halt or stop leaves the rest of current_list
    // queued.
    while (!halted_flag && !stop_flag && current_list) {
        activation_t *a = current_list;
        current_list = a->next;
        h->wake_reason = a->kind;
        current_process = a->process;
        run_process(a->resume);
        if (stop_after_one)
            stop_flag = 1;
        activation_count = activation_count + 1;
        free_activation(a);
    }
}

// Steps 3 and 4 of a delta: the next phase, and the update step after the
// process phases. Returns after the phase has moved on.
static void next_phase(sim_time_t end, update_print print)
{
    phase += 1;
    // In phase 2 with no woken process, the phase skips straight to the update step.
    if (phase == 2) {
        if (woken_list) {
            current_list = woken_list;
            woken_list = nullptr;
        } else {
            phase = 3;
        }
    }
    if (phase == 3)
        update_step(end, print);
}

void run_for(const sim_time_t *duration)
{
    if (!kernel_header)
        return;
    started_flag = 1;
    recovery_scope scope;
    sigjmp_buf buf;
    kernel_recovery = &buf;
    if (sigsetjmp(buf, 1)) {
        sim_state = SIM_DEFUNCT;
        stop_time = kernel_header->now;
        current_process = nullptr;
        return;
    }
    // A halted or completed simulation runs nothing and keeps its state.
    if (halted_flag)
        return;
    kernel_table_t *h = kernel_header;
    sim_state = SIM_BUSY;
    stop_flag = 0;
    activation_count = 0;
    run_start_time = h->now;
    // For example, stop_time 100 and duration 50 give end 150; a sum below stop_time means
    // overflow and becomes never.
    sim_time_t end = stop_time + *duration;
    if (end < stop_time)
        end = SIM_TIME_NEVER;
    run_end_time = end;
    // An end before now runs nothing and only moves stop_time.
    if (end < h->now) {
        stop_time = end;
        sim_state = SIM_READY;
        return;
    }
    if (!halted_flag && !stop_flag && phase == 3)
        update_step(end, PRINT_INLINE);
    while (!halted_flag && !stop_flag && !(phase == 3 && !lists_runnable())) {
        run_current_list();
        cycle_alloc_reset();
        if (halted_flag || stop_flag)
            break;
        next_phase(end, PRINT_LINE);
    }
    record_kwatches();
    // Time jumps to end only when the run ended without a halt or stop.
    if (!halted_flag && !stop_flag && h->now != end) {
        previous_time = h->now;
        h->now = end;
    }
    if (sim_state == SIM_BUSY)
        sim_state = SIM_READY;
    stop_time = h->now;
}

void advance_to_next_activation()
{
    if (!kernel_header)
        return;
    started_flag = 1;
    stop_flag = 0;
    constexpr sim_time_t end = SIM_TIME_NEVER;
    // Runs update steps and phases until a current list is ready, without running it. Time can
    // advance without limit.
    if (phase == 3)
        update_step(end, PRINT_NONE);
    do {
        if (!halted_flag && !stop_flag && current_list)
            break;
        if (halted_flag || stop_flag)
            break;
        next_phase(end, PRINT_NONE);
    } while (!halted_flag && !stop_flag && (lists_runnable() || phase != 3));
    record_kwatches();
    // Completion is undone, so a later run can continue.
    if (sim_state == SIM_COMPLETE) {
        sim_state = SIM_READY;
        halted_flag = 0;
        phase = 3;
    }
}

// ---------------------------------------------------------------------------
// Assertions, reports, halts

// Characters of a string descriptor (data pointer, direction, low, high,
// length), at most 1023.
static char *descriptor_text(const void *desc)
{
    const uint32_t *d = (const uint32_t *)desc;
    if (!d)
        return sim_strdup("");
    // The length is the fifth word, clamped to 0 to 1023; a null descriptor gives an empty string.
    int32_t length = (int32_t)d[4];
    if (length < 0)
        length = 0;
    if (length > 1023)
        length = 1023;
    char *text = (char *)sim_malloc(length + 1);
    if (length)
        memcpy(text, (const char *)(uintptr_t)d[0], length);
    text[length] = 0;
    return text;
}

void assert_violation(const void *message, const void *place, int32_t severity, int32_t line)
{
    // Failures (3) always report. Lower severities below the threshold are ignored: with threshold
    // 2, severity 1 is skipped and 2 is printed.
    if (severity < assertion_threshold && severity <= 2)
        return;
    static const char *const kinds[] = {"note", "warning", "error", "failure"};
    if (severity < 0 || severity > 3)
        kernel_fatal_error("S0001 : Internal error: assert_violation");
    char *msg = descriptor_text(message);
    char *where = descriptor_text(place);
    // The 64 extra bytes cover the fixed text, the line number and the longest kind word.
    char *text = (char *)sim_malloc(strlen(msg) + strlen(where) + 64);
    // A negative line marks a report statement and is printed as its absolute value.
    sprintf(text, "(%s%d) %s %s: %s", where, line < 0 ? -line : line,
            line < 0 ? "Report" : "Assertion", kinds[severity], msg);
    free(msg);
    free(where);
    if (severity == 3) {
        halted_flag = 1;
        kernel_message(text);
        sim_state = SIM_HALTED;
    } else {
        kernel_write_line(text);
        sim_state = SIM_BUSY;
    }
    free(text);
}

void halt_simulation(const void *place, int32_t reason, int32_t line)
{
    static const char *const reasons[] = {"Case statement failed", "Selected assignment failed",
                                          "Slice range out of bounds", "Array index out of bounds",
                                          "Array length mismatch"};
    halted_flag = 1;
    char *where = descriptor_text(place);
    // Reasons outside 0 to 4 get a generic text.
    const char *why = reason >= 0 && reason <= 4 ? reasons[reason] : "Run-time check failed";
    kernel_messagef("S0012 : Simulation halted %s%d %s", where, line, why);
    free(where);
    sim_state = SIM_HALTED;
}
