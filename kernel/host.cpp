// Host hook dispatch and the defaults used when the host leaves a hook unset.
#include "host.h"
#include "filesearch.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

sigjmp_buf *kernel_recovery = nullptr;

// Value-initialised, so every hook starts null and each call below falls back to its default until
// kernel_set_host installs a table.
static kernel_host_t host_hooks{};

void kernel_set_host(const kernel_host_t *host)
{
    // The whole table is copied, so the caller's struct need not outlive this call; a null
    // argument resets every hook to null.
    host_hooks = host ? *host : kernel_host_t{};
}

void kernel_fatal_error(const char *text)
{
    if (host_hooks.fatal_error)
        host_hooks.fatal_error(text);
    else
        printf("%s.\n", text);
    // With a recovery point the operation under way is abandoned through siglongjmp; only without
    // one is output flushed and the process aborted.
    if (kernel_recovery)
        siglongjmp(*kernel_recovery, 1);
    // Flushing first keeps the default printf output, which abort need not flush.
    fflush(stdout);
    abort();
}

void kernel_fatal_errorf(const char *format, ...)
{
    // vsnprintf cuts longer texts at 2,047 characters plus the terminator.
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    kernel_fatal_error(buf);
}

int kernel_message(const char *text)
{
    if (host_hooks.message)
        return host_hooks.message(text);
    printf("Error %s.\n", text);
    return 0;
}

int kernel_messagef(const char *format, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return kernel_message(buf);
}

void kernel_write_line(const char *text)
{
    if (host_hooks.write_line)
        host_hooks.write_line(text);
    else
        printf("%s\n", text);
}

char *kernel_read_line()
{
    char *line = nullptr;
    if (host_hooks.read_line) {
        line = host_hooks.read_line();
    } else {
        // fgets keeps the newline and splits a line longer than 255 characters across successive
        // calls.
        char buf[256];
        if (fgets(buf, sizeof buf, stdin))
            line = strdup(buf);
    }
    // At the end of the input the caller still gets a text it can cut.
    return line ? line : strdup("");
}

void tcl_error(const char *text)
{
    if (host_hooks.tcl_error)
        host_hooks.tcl_error(text);
    else
        printf("Error: %s\n", text);
}

void host_run_for(uint64_t *duration)
{
    if (host_hooks.run_for)
        host_hooks.run_for(duration);
}

void set_watch_trace(scope_node_t *node, int watch, int on)
{
    if (host_hooks.set_watch_trace)
        host_hooks.set_watch_trace(node, watch, on);
}

FILE *fopen_on_env_path(const char *name, const char *mode)
{
    if (host_hooks.fopen_on_env_path)
        return host_hooks.fopen_on_env_path(name, mode);
    // Without a hook the name is searched along the VHDLPATH environment variable.
    return search_fopen(name, mode, "VHDLPATH", nullptr);
}

char *find_data_file(const char *name)
{
    if (host_hooks.find_data_file)
        return host_hooks.find_data_file(name);
    return search_readable(name, "VHDLPATH", nullptr);
}

scope_node_t *hex_view_of(scope_node_t *node)
{
    if (host_hooks.hex_view_of)
        return host_hooks.hex_view_of(node);
    // Without a hook the object is its own view.
    return node;
}

void mark_browser_watch(scope_node_t *node, int watch)
{
    if (host_hooks.mark_browser_watch)
        host_hooks.mark_browser_watch(node, watch);
}

int add_trace_row(kwatch_t *watch)
{
    if (host_hooks.add_trace_row)
        return host_hooks.add_trace_row(watch);
    // Without a hook the row counts as added, the same result the hook is documented to give.
    return 1;
}

int remove_trace_rows()
{
    if (host_hooks.remove_trace_rows)
        return host_hooks.remove_trace_rows();
    return 1;
}

void *find_linked_symbol(const char *name)
{
    if (host_hooks.find_linked_symbol)
        return host_hooks.find_linked_symbol(name);
    return nullptr;
}
