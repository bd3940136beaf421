// Link targets: what the loader binds import links to.
//
// Every import link of a simulation image names a kind (1 to 26). Data kinds
// (1, 2, 24, 25, 26) bind the address of a kernel word; the loader adds that
// address to the patched field. Routine kinds bind a kernel routine; the
// loader adds the PC-relative displacement (routine - (field address) - 4).
//
// The parts of the kernel that own these words and routines register them
// here before the first image is loaded (once; registering again replaces the
// entry). Kinds 19 to 23 (time and power arithmetic) are registered by the
// kernel itself. Loading an image that links a kind with no registered target
// is refused with "S0001 : Internal error: link_import_symbols".
#pragma once
#include <cstdint>

enum link_kind {
    LINK_CURRENT_PROCESS = 1,          // data: word holding the current process_t *
    LINK_DELTA_SLOT = 2,               // data: word holding the current delta slot
    LINK_POST_DELTA_TRANSACTION = 3,
    LINK_RESOLVE_FOREIGN_CALL = 4,
    LINK_SPEED_UNSCHEDULE = 5,
    LINK_SPEED_DRIVE_INPUTS = 6,
    LINK_CREATE_SIGNAL_RECORD = 7,
    LINK_INIT_BV_SIM = 8,
    LINK_SPEED_DRIVE_INPUT = 9,
    LINK_SPEED_LIBRARY_SYMBOL = 10,
    LINK_SPEED_SETTLE = 11,
    LINK_SPEED_RUN_STEP = 12,
    LINK_UPDATE_SIGNAL_NOW = 13,
    LINK_RESUME_SAVED_FRAME = 14,
    LINK_CANCEL_DRIVER_TRANSACTIONS = 15,
    LINK_ALLOC_TRANSACTION = 16,
    LINK_ARRAY_COMPARE = 17,
    LINK_RESTORE_PROCESS_STACK = 18,
    LINK_TIME_MUL_REAL = 19,
    LINK_TIME_DIV_REAL = 20,
    LINK_TIME_DIV_TIME = 21,
    LINK_INT_POWER = 22,
    LINK_REAL_POWER = 23,
    LINK_SAVED_STACK_MARK = 24,        // data: saved stack mark word
    LINK_SAVED_FRAME_LENGTH = 25,      // data: saved-frame length word
    LINK_CONTEXT_WORD = 26,            // data: context word of the running process
    LINK_KIND_COUNT = 27               // valid kinds are 1 .. LINK_KIND_COUNT - 1
};

// True for the kinds that bind the address of a kernel word.
bool link_kind_is_data(int kind);

// Registers the word (data kinds) or routine (routine kinds) of a kind.
// A kind outside 1..26 is ignored. Null clears the entry.
void kernel_set_link_target(int kind, const void *address);

// The registered target of a kind, or null.
const void *kernel_link_target(int kind);

// The value the loader adds to the field at field_address for a kind:
// the word's address, or the routine's displacement from the field.
uint32_t link_patch_value(int kind, const void *field_address);
