// The block header's routine words and the words and routines that import
// links bind to.
#include "arrays.h"
#include "glitch.h"
#include "ksched.h"

#include <cstdlib>

#include "host.h"
#include "link.h"
#include "vfile.h"

kernel_table_t *kernel_header = nullptr;

extern "C" {

void *raw_malloc(uint32_t size) { return malloc(size); }

void raw_free(void *p) { free(p); }

void free_access_value(void **pointer)
{
    if (*pointer) {
        free(*pointer);
        *pointer = nullptr;
    }
}

void kernel_nop() {}

// Time division by zero stops the simulation with a message; the design
// then halts after the running process returns.
static void halt_on_zero_divisor()
{
    halted_flag = 1;
    kernel_message("S0012 : Simulation halted: time division by zero");
    sim_state = SIM_HALTED;
}

static uint32_t checked_time_div_time(const sim_time_t *a, const sim_time_t *b)
{
    if (*b == 0) {
        halt_on_zero_divisor();
        return 0;
    }
    return time_div_time(a, b);
}

static void checked_time_div_real(sim_time_t *out, const sim_time_t *time, float divisor)
{
    if (divisor == 0.0f) {
        halt_on_zero_divisor();
        *out = 0;
        return;
    }
    time_div_real(out, time, divisor);
}

} // extern "C"

// Routines of the header whose runtime is not part of this kernel build.
// Generated code that reaches one ends the operation with an internal error
// instead of jumping through a null word.
#define MISSING_ROUTINE(name)                                                            \
    static void missing_##name()                                                         \
    {                                                                                    \
        kernel_fatal_error("S0001 : Internal error: " #name);                            \
    }
MISSING_ROUTINE(vital_recovery_removal_check)
MISSING_ROUTINE(vital_setup_hold_check)
MISSING_ROUTINE(vital_period_pulse_check)
MISSING_ROUTINE(vital_calc_delay)

#define R(f) ((void *)&(f))

void write_routine_table(kernel_table_t *h)
{
    h->halt_simulation = R(halt_simulation);
    h->process_end_wait = R(process_end_wait);
    h->schedule_assignment = R(schedule_assignment);
    h->cycle_alloc = R(cycle_alloc);
    h->process_wait = R(process_wait);
    h->assert_violation = R(assert_violation);
    h->zero56 = h->zero60 = h->zero88 = 0;
    h->create_array_object = R(create_array_object);
    h->init_array = R(init_array);
    h->collect_driver_values = R(collect_driver_values);
    h->array_shift = R(array_shift);
    h->vhdl_file_open = R(vhdl_file_open);
    h->vhdl_file_close = R(vhdl_file_close);
    h->vhdl_file_read = R(vhdl_file_read);
    h->vhdl_file_read_array = R(vhdl_file_read_array);
    h->vhdl_file_write = R(vhdl_file_write);
    h->vhdl_endfile = R(vhdl_endfile);
    h->textio_readline = R(textio_readline);
    h->textio_writeline = R(textio_writeline);
    h->textio_read = R(textio_read);
    h->textio_write = R(textio_write);
    h->textio_endline = R(textio_endline);
    h->array_concat = R(array_concat);
    h->copy_array_object = R(copy_array_object);
    h->sim_malloc = R(sim_malloc);
    h->process_wait_on = R(process_wait_on);
    h->free_access_value = R(free_access_value);
    h->value_attr_real = R(value_attr_real);
    h->vhdl_file_close_proc = R(vhdl_file_close_proc);
    h->vhdl_file_open_proc = R(vhdl_file_open_proc);
    h->vhdl_file_open_status = R(vhdl_file_open_status);
    h->make_array_header = R(make_array_header);
    h->image_attr = R(image_attr);
    h->value_attr = R(value_attr);
    h->raw_malloc = R(raw_malloc);
    h->raw_free = R(raw_free);
    h->subprogram_wait = R(subprogram_wait);
    h->kernel_nop = R(kernel_nop);
    h->schedule_transaction_node = R(schedule_transaction_node);
    h->vital_glitch = R(vital_glitch);
    h->vital_recovery_removal_check = R(missing_vital_recovery_removal_check);
    h->vital_setup_hold_check = R(missing_vital_setup_hold_check);
    h->vital_period_pulse_check = R(missing_vital_period_pulse_check);
    h->vital_calc_delay = R(missing_vital_calc_delay);
}

void register_link_targets()
{
    kernel_set_link_target(LINK_CURRENT_PROCESS, &current_process);
    kernel_set_link_target(LINK_DELTA_SLOT, &current_slot);
    kernel_set_link_target(LINK_POST_DELTA_TRANSACTION, R(post_delta_transaction));
    kernel_set_link_target(LINK_UPDATE_SIGNAL_NOW, R(update_signal_now));
    kernel_set_link_target(LINK_RESUME_SAVED_FRAME, R(resume_saved_frame));
    kernel_set_link_target(LINK_CANCEL_DRIVER_TRANSACTIONS, R(cancel_driver_transactions));
    kernel_set_link_target(LINK_ALLOC_TRANSACTION, R(alloc_transaction));
    kernel_set_link_target(LINK_RESTORE_PROCESS_STACK, R(restore_process_stack));
    kernel_set_link_target(LINK_TIME_DIV_REAL, R(checked_time_div_real));
    kernel_set_link_target(LINK_TIME_DIV_TIME, R(checked_time_div_time));
    kernel_set_link_target(LINK_SAVED_STACK_MARK, &saved_stack_mark);
    kernel_set_link_target(LINK_SAVED_FRAME_LENGTH, &saved_frame_length);
    kernel_set_link_target(LINK_CONTEXT_WORD, &context_word);
    kernel_set_link_target(LINK_CREATE_SIGNAL_RECORD, R(create_signal_record));
    kernel_set_link_target(LINK_ARRAY_COMPARE, R(array_compare));
}

// Images are linked at load time, before any initialisation, so the targets
// are registered when the program starts (init_kernel calls into this file,
// so every program that runs a design links it in).
static const int link_targets_registered = (register_link_targets(), 1);
