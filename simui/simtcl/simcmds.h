// The work behind the simulator Tcl commands: navigation of the design
// hierarchy, reading, forcing, watching and tracing signals, bit-list
// conversions, time texts, refresh handlers and event callbacks.
//
// Texts returned by the cmd_* conversions and paths live in one command text
// buffer that the next command overwrites.
#pragma once
#include <cstdint>
#include <string>

#include "kmem.h"
#include "names.h"

struct Tcl_Interp;
struct process_t;

// The Tcl layer's view of a scope-tree node (same layout).
typedef scope_node_t interface_t;

struct callback_t {
    Tcl_Interp *interp;
    char *script;
    process_t *process;
};

// "Simulator is not loaded", "Simulator is busy", ... for the kernel's state.
const char *sim_state_text();
// True when a design is loaded (the kernel's code block is present).
bool design_loaded();

// Navigation.
void refresh_dir_root();
void push_dir(interface_t *node);
void pop_dir();
interface_t *find_path(const char *path);
interface_t *find_signal(const char *name);
void dots_to_slashes(char *text);
const char *leaf_name(const interface_t *node);
interface_t *navigation_root();
interface_t *current_block();

// Commands; cmd_ls/cmd_lsblock return a new text (free with free()).
char *cmd_ls();
char *cmd_lsblock();
const char *cmd_dpwd();
const char *cmd_dcd(const char *path);
interface_t *cmd_lookup_signal(const char *name);
const char *cmd_value(const char *name);
const char *cmd_subvalue(const char *name, int no);
void cmd_schedule(const char *name, const char *value);
void cmd_watch_trace(const char *name, int watch, int on);
const char *get_signal_value(interface_t *node);
const char *get_signal_subvalue(interface_t *node, int no);
void schedule_signal_value(interface_t *node, const char *text);
const char *cmd_simfor(const char *duration);
const char *cmd_get_time();
void add_refresh_handler(const char *script);
void run_refresh_handlers(Tcl_Interp *interp);
callback_t *add_event_callback(Tcl_Interp *interp, interface_t *node, const char *script);
extern "C" int32_t event_callback_thunk(void *record);
void cmd_destroy_callback(callback_t *record);
void cmd_stop_sim();

// Conversions.
const char *cmd_vec_str(const char *text);
const char *cmd_str_vec(const char *text);
const char *number_to_bits(const char *text, int len, bool negative);
const char *cmd_uint_vec(const char *text, int len);
const char *cmd_int_vec(const char *text, int len);
const char *bits_to_decimal(const char *text, bool is_signed);
const char *cmd_vec_uint(const char *text);
const char *cmd_vec_int(const char *text);

// Time texts.
int time_unit_of(sim_time_t t, const char **unit_text);
const char *format_sim_time(sim_time_t t);

// Live-handle checks: a handle text names a pointer; these tell whether it
// is a node of the loaded design (or the navigation root) and a callback
// that exists.
bool is_live_interface(const interface_t *node);
bool is_live_callback(const callback_t *record);

// Forgets the navigation state (tests, interpreter reset).
void reset_sim_commands();
