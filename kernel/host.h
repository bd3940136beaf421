// Host hooks: the one interface through which the simulation kernel reaches
// the program it is linked into (the IDE or the batch simulator).
//
// A host fills a kernel_host_t and installs it with kernel_set_host before it
// loads a design. Every member may be left null: the kernel then uses its
// default (print to standard output, search files along VHDLPATH, do nothing).
// The kernel and the Tcl command layer call the free functions below, never
// the members directly.
#pragma once
#include <csetjmp>
#include <cstdint>
#include <cstdio>

struct scope_node_t;   // names.h
struct kwatch_t;       // kernel watch (owned by the watch code)

struct kernel_host_t {
    // Shows a fatal kernel error ("S0001" to "S0033" texts). May return: the
    // kernel then jumps to the recovery point of the operation under way (see
    // kernel_recovery below). The batch simulator prints and exits instead.
    void (*fatal_error)(const char *text);
    // Shows one message; returns when delivered. Result ignored.
    int (*message)(const char *text);
    // One line of TEXTIO output to standard output.
    void (*write_line)(const char *text);
    // One line of TEXTIO input, newly allocated (malloc); the caller frees it.
    // Null means end of input (kernel_read_line then returns an empty text).
    char *(*read_line)();
    // Error of a simulator Tcl command.
    void (*tcl_error)(const char *text);
    // Runs the loaded simulation for *duration (the simfor command).
    void (*run_for)(uint64_t *duration);
    // Watch (watch 1) or trace (0) of a node, added (on 1) or removed (on 0).
    void (*set_watch_trace)(scope_node_t *node, int watch, int on);
    // Opens a file by searching (image, setup file, stimulus files).
    FILE *(*fopen_on_env_path)(const char *name, const char *mode);
    // Path (malloc'd, caller frees) of a readable data file, or null.
    char *(*find_data_file)(const char *name);
    // The view of an object that watches and traces use.
    scope_node_t *(*hex_view_of)(scope_node_t *node);
    // Marks a watched or traced object in the host's signal browser.
    void (*mark_browser_watch)(scope_node_t *node, int watch);
    // The trace window's row of a new kernel watch; returns 1.
    int (*add_trace_row)(kwatch_t *watch);
    // Removes the display rows of removed watches; returns 1.
    int (*remove_trace_rows)();
    // A statically linked foreign subprogram, or null.
    void *(*find_linked_symbol)(const char *name);
};

// Installs the host's hooks (copied); null restores the defaults.
void kernel_set_host(const kernel_host_t *host);

// Recovery point of the kernel operation under way (load, initialisation,
// run, forcing by name); null when none. An operation saves the previous
// value, points it at its own sigjmp_buf, calls sigsetjmp(buf, 1) and
// restores the previous value when it ends. kernel_fatal_error longjmps
// there with the value 1 after the host's hook returns.
extern sigjmp_buf *kernel_recovery;

// The kernel-side hook calls.
[[noreturn]] void kernel_fatal_error(const char *text);
int kernel_message(const char *text);
void kernel_write_line(const char *text);
char *kernel_read_line();
void tcl_error(const char *text);
void host_run_for(uint64_t *duration);
void set_watch_trace(scope_node_t *node, int watch, int on);
FILE *fopen_on_env_path(const char *name, const char *mode);
char *find_data_file(const char *name);
scope_node_t *hex_view_of(scope_node_t *node);
void mark_browser_watch(scope_node_t *node, int watch);
int add_trace_row(kwatch_t *watch);
int remove_trace_rows();
void *find_linked_symbol(const char *name);

// printf-style forms used for the "%s"-carrying messages.
[[noreturn]] void kernel_fatal_errorf(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
int kernel_messagef(const char *format, ...) __attribute__((format(printf, 1, 2)));
