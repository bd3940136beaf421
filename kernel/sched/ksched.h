// Simulation scheduler: transactions and drivers, processes and waits, delta
// slots, initialisation and run loop, and the block header through which
// generated code reaches the kernel.
//
// Every record whose offsets generated code uses is laid out byte for byte
// (checked by static_assert below). All routines reached from generated code
// use the cdecl convention.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kmem.h"

// ---------------------------------------------------------------------------
// Transactions (events.cpp)

enum : uint32_t {
    TR_TRANSPORT = 0x1,
    TR_ZERO_DELAY = 0x2,
    TR_NULL = 0x4,
    TR_MARKED = 0x8,
    TR_GUARDED = 0x10,
    TR_PERIODIC = 0x100,
    TR_ATTR_FLAGS = 0x10000,   // state record: flag byte / word
    TR_ATTR_TIMES = 0x20000,   // last-active and last-event times
    TR_ATTR_VALUE = 0x40000,   // last value
    TR_ATTR_MASK = 0x70000
};

// Bits of a state record's flag byte.
enum : uint8_t { SIG_ACTIVE = 0x1, SIG_EVENT = 0x2, SIG_CONNECTED = 0x8 };

struct time_node_t;

struct transaction_t {
    sim_time_t time;              // 0: relative while filled, absolute once queued
    sim_time_t period;            // 8: repeat period, 0 when not periodic
    uint32_t reserved;            // 16
    uint32_t flags;               // 20
    uint32_t length;              // 24: value bytes
    uint8_t *value;               // 28
    uint8_t *target;              // 32: signal value address; the driver key
    uint8_t *state;               // 36: signal state record
    uint8_t *state2;              // 40: second state record, or -1
    uint8_t *event2;              // 44: second event address, or -1
    uint32_t *event_wakes;        // 48: zero-terminated resume addresses
    uint32_t *trans_wakes;        // 52
    transaction_t *qprev;         // 56: event queue
    transaction_t *qnext;         // 60: event queue; pool link
    transaction_t *dprev;         // 64: driver chain
    transaction_t *dnext;         // 68
    time_node_t *node;            // 72: held by the last transaction of its time
    uint8_t inline_value[4];      // 76: longer values continue past the record
};

#define NO_ADDRESS ((uint8_t *)(uintptr_t)0xFFFFFFFFu)

constexpr uint32_t DRIVER_BUCKETS = 0x2000;

struct time_node_t {
    sim_time_t time;
    transaction_t *last;          // last transaction of this time
    time_node_t *parent, *left, *right;
};

extern "C" {
transaction_t *alloc_transaction(uint32_t length);
void schedule_transaction_node(transaction_t *t);
void cancel_driver_transactions(uint8_t *target);
}
void queue_transaction(transaction_t *t, transaction_t *after);
transaction_t *preempt_transport(uint8_t *target, transaction_t *t);
transaction_t *reject_inertial(uint8_t *target, const uint8_t *value, transaction_t *last);
void purge_driver_transactions(transaction_t **bucket, uint8_t *target);
void apply_transaction(transaction_t *t);
void apply_due_transactions();
void update_attributes(uint32_t kind, uint8_t *record, bool event, const uint8_t *value,
                       uint32_t length);
void clear_attribute_flags();
// Takes a transaction out of the queue and its driver chain and releases it.
void remove_transaction(transaction_t *t);
// Activates every entry of a zero-terminated wake list for the next delta.
void activate_wake_list(const uint32_t *list);

// Queue inspection.
extern transaction_t *queue_head;            // earliest pending transaction
extern transaction_t *earliest_tail;         // last transaction of the earliest time
extern transaction_t *driver_hash[DRIVER_BUCKETS];
extern time_node_t *queue_tree_root;
inline transaction_t **driver_bucket(const uint8_t *target)
{
    return &driver_hash[(uintptr_t)target & (DRIVER_BUCKETS - 1)];
}

// Releases every pending transaction and empties queue, tree and driver hash.
void reset_event_queue();
// Active list: first block made, later ones freed.
void reset_active_list();

// ---------------------------------------------------------------------------
// Processes (process.cpp, switch.S)

enum : uint32_t {
    PR_TIMED = 0x1,
    PR_WAITING = 0x2,
    PR_RELEASE = 0x4,
    PR_SPECIAL = 0x8
};

struct sensitivity_t;

struct process_t {
    uint32_t flags;               // 0
    uint32_t resume;              // 4
    sim_time_t wake_time;         // 8
    uint32_t *sensitivity;        // 16
    uint32_t exit_address;        // 20
    uint32_t *continuation;       // 24
    uint32_t saved_length;        // 28
    uint8_t *saved_copy;          // 32
    uint32_t saved_inline;        // 36
    uint32_t context;             // 40
    sensitivity_t *entries;       // 44
    process_t *tprev;             // 48
    process_t *tnext;             // 52: timed-wait list; pool link
};

enum : uint32_t { WAKE_EVENT = 0, WAKE_TIMEOUT = 1 };

struct activation_t {
    uint32_t release;
    uint32_t resume;
    uint32_t kind;
    process_t *process;
    activation_t *next;
};

// Activation lists (stacks).
extern activation_t *current_list, *next_delta_list, *woken_list, *woken_special_list;
extern process_t *timed_wait_head;

// Kernel words of the process switch (C names for switch.S).
extern "C" {
extern process_t *current_process;
extern uint32_t process_base;          // frame pointer of a process's outermost frame
extern uint32_t saved_stack_mark;      // written by generated code
extern uint32_t saved_frame_length;    // written by generated code
extern uint32_t context_word;
extern uint32_t running_entry;
extern uint32_t frame_mark;
extern uint32_t register_save_area[6];

void process_wait(uint32_t resume, int32_t timed);
void process_wait_on(uint32_t resume, uint32_t *sensitivity, const sim_time_t *timeout);
void process_end_wait();
void subprogram_wait(uint32_t resume, uint32_t *sensitivity, const sim_time_t *timeout);
void save_process_stack(uint32_t offset);

// Machine-level routines (switch.S).
void run_process(uint32_t entry);
void resume_saved_frame();
void restore_process_stack();          // continuation address in %eax
void save_registers();
void restore_registers();
void callback_epilogue(int32_t result);
}

void wake_on_event(const uint8_t *address);
void wake_timed_out();
void request_activation(uint32_t resume);
void reset_activation_set();
sim_time_t earliest_wake_time();
// Earliest wake time at or after the previous time step (entries before it
// are never woken), or never.
sim_time_t next_live_wake_time();
process_t *new_process(uint32_t context);
process_t *create_callback_process(int32_t (*callback)(void *), void *argument,
                                   const sim_time_t *timeout, uint8_t *signal);
void free_callback_process(process_t *p);
void mark_speed_process();
activation_t *alloc_activation();
void free_activation(activation_t *a);
void free_activation_list(activation_t *&list);
// Takes every waiting process out and returns the records to their pool;
// empties the lists, the sensitivity hash and the activation set.
void reset_processes();
// The word an empty context points at.
extern uint32_t empty_context;

// ---------------------------------------------------------------------------
// Delta slots (slots.cpp)

struct delta_slot_t {
    uint32_t flags;               // 0
    uint32_t length;              // 4
    uint8_t *target;              // 8
    uint8_t *state;               // 12
    uint8_t *state2;              // 16
    uint8_t *event2;              // 20
    uint8_t *value;               // 24
    uint32_t inline_value;        // 28
    uint32_t *event_wakes;        // 32
    delta_slot_t *hash_link;      // 36
};

constexpr uint32_t SLOT_BLOCK = 2048;

extern "C" {
extern delta_slot_t *current_slot;
void schedule_assignment(uint32_t flags, int32_t length, uint8_t *target, uint8_t *state,
                         const uint8_t *value);
void post_delta_transaction(uint32_t *trans_wakes);
void update_signal_now(uint32_t *wakes);
}
extern uint32_t slot_count;
extern uint32_t slot_capacity;          // capacity of the first table
void apply_delta_slots();
void delta_slots_to_transactions();
void reset_delta_slots();

// ---------------------------------------------------------------------------
// Block header (routines.cpp)

struct kernel_table_t {
    sim_time_t now;                       // 0
    uint32_t wake_reason;                 // 8
    void *halt_simulation;                // 12
    uint32_t *assign_event_wakes;         // 16 (sensitivity list for process_end_wait)
    uint32_t *assign_trans_wakes;         // 20
    void *process_end_wait;               // 24
    uint32_t word28;                      // 28
    void *schedule_assignment;            // 32
    void *cycle_alloc;                    // 36
    void *process_wait;                   // 40
    uint32_t word44;                      // 44
    void *assert_violation;               // 48
    uint32_t word52;                      // 52
    uint32_t zero56, zero60;              // 56, 60
    sim_time_t assign_delay;              // 64
    uint32_t word72;                      // 72
    void *create_array_object;            // 76
    uint32_t assign_state2;               // 80: also a called process's saved length
    uint32_t assign_event2;               // 84: also its saved stack copy
    uint32_t zero88;                      // 88
    void *init_array;                     // 92
    void *collect_driver_values;          // 96
    void *array_shift;                    // 100
    void *vhdl_file_open;                 // 104
    void *vhdl_file_close;                // 108
    void *vhdl_file_read;                 // 112
    void *vhdl_file_read_array;           // 116
    void *vhdl_file_write;                // 120
    void *vhdl_endfile;                   // 124
    void *textio_readline;                // 128
    void *textio_writeline;               // 132
    void *textio_read;                    // 136
    void *textio_write;                   // 140
    void *textio_endline;                 // 144
    void *array_concat;                   // 148
    void *copy_array_object;              // 152
    void *sim_malloc;                     // 156
    void *process_wait_on;                // 160
    void *free_access_value;              // 164
    void *value_attr_real;                // 168
    void *vhdl_file_close_proc;           // 172
    void *vhdl_file_open_proc;            // 176
    void *vhdl_file_open_status;          // 180
    void *make_array_header;              // 184
    void *image_attr;                     // 188
    void *value_attr;                     // 192
    void *raw_malloc;                     // 196
    void *raw_free;                       // 200
    void *subprogram_wait;                // 204
    void *kernel_nop;                     // 208
    void *schedule_transaction_node;      // 212
    void *vital_glitch;                   // 216
    void *vital_recovery_removal_check;   // 220
    void *vital_setup_hold_check;         // 224
    void *vital_period_pulse_check;       // 228
    void *vital_calc_delay;               // 232
};

// The header of the loaded block; null when nothing is initialised.
extern "C" kernel_table_t *kernel_header;

extern "C" {
void *raw_malloc(uint32_t size);
void raw_free(void *p);
void free_access_value(void **pointer);
void kernel_nop();
}
// Writes every routine word of the header.
void write_routine_table(kernel_table_t *h);
// Registers the words and routines that import links bind to.
void register_link_targets();

// ---------------------------------------------------------------------------
// Initialisation and run loop (runloop.cpp)

enum sim_state : int32_t {
    SIM_BUSY = 0, SIM_READY = 1, SIM_HALTED = 2, SIM_DEFUNCT = 6, SIM_COMPLETE = 7
};

extern int32_t sim_state;
extern int32_t halted_flag;
extern volatile int32_t stop_flag;
extern int32_t stop_after_one;
extern int32_t phase;
extern sim_time_t previous_time;
extern sim_time_t stop_time;
extern sim_time_t run_start_time, run_end_time;
extern volatile uint32_t activation_count;
extern volatile int32_t initialised_count;
extern int32_t started_flag;
extern int32_t first_initialisation;
extern int32_t assertion_threshold;
extern int32_t time_trace;
extern uint32_t wake_skip_value;      // block address - 1

inline sim_time_t now_time() { return kernel_header->now; }

// Points the scheduler at a block header, writes its routine words, releases
// what a previous run left and empties every list and table; time 0.
void prepare_scheduler(kernel_table_t *header);
// Prepares the loaded image and runs every process to its first wait.
void init_kernel(const char *setup_path, int restart);
void run_for(const sim_time_t *duration);
void advance_to_next_activation();

extern "C" {
void assert_violation(const void *message, const void *place, int32_t severity, int32_t line);
void halt_simulation(const void *place, int32_t reason, int32_t line);
void initial_schedule(transaction_t *t);
}

static_assert(sizeof(void *) == 4, "the scheduler is i386 code");
static_assert(offsetof(transaction_t, flags) == 20 && offsetof(transaction_t, target) == 32 &&
              offsetof(transaction_t, trans_wakes) == 52 && offsetof(transaction_t, node) == 72 &&
              offsetof(transaction_t, inline_value) == 76);
static_assert(offsetof(process_t, sensitivity) == 16 && offsetof(process_t, saved_length) == 28 &&
              offsetof(process_t, context) == 40 && sizeof(process_t) == 56);
static_assert(sizeof(delta_slot_t) == 40 && offsetof(delta_slot_t, event_wakes) == 32);
static_assert(offsetof(kernel_table_t, assign_delay) == 64 &&
              offsetof(kernel_table_t, assign_state2) == 80 &&
              offsetof(kernel_table_t, sim_malloc) == 156 &&
              offsetof(kernel_table_t, schedule_transaction_node) == 212 &&
              sizeof(kernel_table_t) == 236);
