/*
 * Sets the batch simulator's install directory, finds program files along a path variable, and
 * supplies the host callbacks the kernel calls for output, input, errors, running time and
 * watches. set_install_dir tries the directory part of argv[0] first, then /proc/self/exe, and
 * only then find_program_file on PATH. install_batch_hooks puts the callbacks into a
 * brace-initialised kernel_host_t, so any field it does not set stays zero, and hands it to
 * kernel_set_host. batch_run_for uses batch_interp, so tcl_app_init must have run first.
 * batch_read_line keeps the unread part of a line in pending_input between calls.
 */
#include "batch.h"

#include <tcl.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "filesearch.h"
#include "host.h"
#include "ksched.h"
#include "kwatch.h"
#include "names.h"
#include "simcmds.h"

char *install_dir = nullptr;
Tcl_Interp *batch_interp = nullptr;

// ---------------------------------------------------------------------------
// Install directory and program search

namespace {

// Drops "." components and folds ".." into its parent in an absolute path.
std::string normalize(const std::string &path) {
    // Splits on '/' and rebuilds from the parts. Example: "/a/./b/../c" gives "/a", then "/a/b",
    // then "/a" again, then "/a/c". An empty result becomes "/".
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            // At the root, out has no '/' left, so ".." empties it instead of going above the
            // root.
            size_t k = out.rfind('/');
            out.resize(k == std::string::npos ? 0 : k);
        } else if (!part.empty() && part != ".") {
            out += "/" + part;
        }
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

bool readable(const std::string &path) {
    FILE *f = fopen(path.c_str(), "r");
    if (!f) return false;
    fclose(f);
    return true;
}

} // namespace

// Splits the variable's value on ':' or ';' and skips empty entries. It adds a '/' only when the
// entry lacks one. Example: with "/usr/bin:/opt/k/" it tries "/usr/bin/kaldo", then
// "/opt/k/kaldo". The first readable file wins. The result comes from strdup, so the caller frees
// it.
char *find_program_file(const char *name, const char *variable) {
    // Never the working directory: only the variable's entries.
    const char *value = getenv(variable);
    if (!value) return nullptr;
    std::string found;
    const char *p = value;
    while (true) {
        const char *end = p;
        while (*end && *end != ':' && *end != ';') end++;
        std::string entry(p, end);
        std::string candidate = (!entry.empty() && entry.back() == '/') ? entry + name
                                                                       : entry + "/" + name;
        if (!entry.empty() && readable(candidate)) {
            found = candidate;
            break;
        }
        if (!*end) break;
        p = end + 1;
    }
    if (found.empty()) return nullptr;
    // readlink does not add a terminator, hence the spare byte. Only one link level is followed.
    // An absolute target replaces the path. A target starting with '.' is joined to the link's
    // directory. Any other relative target leaves found as the link itself.
    char target[1025];
    ssize_t n = readlink(found.c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = 0;
        if (target[0] == '/') {
            found = target;
        } else if (target[0] == '.') {
            size_t slash = found.rfind('/');
            if (slash != std::string::npos) {
                std::string joined = found.substr(0, slash) + "/" + target;
                // Example: link "/opt/k/bin/kaldo" pointing to "../lib/kaldo" joins to
                // "/opt/k/bin/../lib/kaldo", which normalizes to "/opt/k/lib/kaldo".
                found = joined[0] == '/' ? normalize(joined) : joined;
            }
        }
    }
    return strdup(found.c_str());
}

// Writes a NUL over the last '/' of the caller's string, so argv[0] itself is cut to its
// directory. "./bin/kaldo" gives "./bin" without normalizing; "/kaldo" gives an empty directory.
void set_install_dir(char *program_name) {
    char *slash = strrchr(program_name, '/');
    if (slash) {
        *slash = 0;
        install_dir = strdup(program_name);
        return;
    }
    // Found along PATH by the shell: the running program's own file tells
    // where it lives; the PATH search is the fallback.
    char self[PATH_MAX];
    // If both the link read and the PATH search fail, path stays empty and install_dir stays null.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path;
    if (n > 0) {
        self[n] = 0;
        path = self;
    } else if (char *found = find_program_file(program_name, "PATH")) {
        path = found;
        free(found);
    }
    size_t cut = path.rfind('/');
    if (cut != std::string::npos) install_dir = strdup(path.substr(0, cut).c_str());
}

// ---------------------------------------------------------------------------
// Host hooks

namespace {

[[noreturn]] void batch_fatal_error(const char *text) {
    printf("%s.\n", text);
    fflush(stdout);
    exit(1);
}

int batch_message(const char *text) {
    printf("Error %s.\n", text);
    fflush(stdout);
    return 1;
}

void batch_write_line(const char *text) {
    printf("%s\n", text);
    fflush(stdout);
}

// What is left of an input line longer than one read.
std::string pending_input;

// Tcl_GetsObj drops the line end, so '\n' is added back. The line is then handed out at most 255
// characters per call, each in a malloc'd copy the caller owns. Example: a 300-character line
// returns 255 characters, then 45 plus '\n'. Returns null at end of input or when there is no
// stdin channel.
char *batch_read_line() {
    if (pending_input.empty()) {
        // Flushes so pending output, such as a prompt, shows before the read blocks.
        fflush(stdout);
        Tcl_Channel in = Tcl_GetStdChannel(TCL_STDIN);
        if (!in) return nullptr;
        Tcl_Obj *line = Tcl_NewObj();
        Tcl_IncrRefCount(line);
        int n = Tcl_GetsObj(in, line);
        if (n < 0) {
            Tcl_DecrRefCount(line);
            return nullptr;
        }
        pending_input = Tcl_GetString(line);
        Tcl_DecrRefCount(line);
        pending_input += '\n';
    }
    // At most 255 characters a read, the line end included when it fits.
    std::string piece = pending_input.substr(0, 255);
    pending_input.erase(0, piece.size());
    char *copy = static_cast<char *>(malloc(piece.size() + 1));
    if (!copy) kernel_fatal_error("S0004 : Out of memory");
    memcpy(copy, piece.c_str(), piece.size() + 1);
    return copy;
}

void batch_tcl_error(const char *text) {
    printf("Error: %s\n", text);
    fflush(stdout);
}

// After each run, the refresh handlers are run in the shell's interpreter.
void batch_run_for(uint64_t *duration) {
    run_for(duration);
    run_refresh_handlers(batch_interp);
}

// A null node is ignored. A watch is added by node but removed by the node's name.
void batch_set_watch_trace(scope_node_t *node, int watch, int on) {
    if (!node) return;
    if (on) add_kwatch(node, watch);
    else remove_kwatch(node->name, watch);
}

// Only for arrays whose low four flag bits equal OBJ_ARRAY|3 and whose length is 5 to 32. The
// count follows direction: nonzero means right-left+1, as in 0 to 7 giving 8; zero means
// left-right+1, as in 15 downto 0 giving 16. The last child flagged OBJ_HEX_VIEW wins; otherwise
// the node itself is returned.
scope_node_t *batch_hex_view_of(scope_node_t *node) {
    object_info_t *info = node ? node->info : nullptr;
    if (!info || (info->flags & 0xF) != (OBJ_ARRAY | 3)) return node;
    int32_t count = info->direction ? info->right - info->left + 1 : info->left - info->right + 1;
    if (count < 5 || count > 32) return node;
    scope_node_t *view = nullptr;
    for (scope_node_t *c = node->child; c; c = c->sibling)
        if (c->info && (c->info->flags & OBJ_HEX_VIEW)) view = c;
    return view ? view : node;
}

// The batch shell has no browser or trace rows: these return fixed values, 1 for the row calls and
// null for symbols.
void batch_mark_browser_watch(scope_node_t *, int) {}
int batch_add_trace_row(kwatch_t *) { return 1; }
int batch_remove_trace_rows() { return 1; }
void *batch_find_linked_symbol(const char *) { return nullptr; }

// Both searches use VHDLPATH and pass install_dir, which may still be null.
FILE *batch_fopen_on_env_path(const char *name, const char *mode) {
    return search_fopen(name, mode, "VHDLPATH", install_dir);
}

char *batch_find_data_file(const char *name) {
    return search_readable(name, "VHDLPATH", install_dir);
}

} // namespace

void install_batch_hooks() {
    kernel_host_t h{};
    h.fatal_error = batch_fatal_error;
    h.message = batch_message;
    h.write_line = batch_write_line;
    h.read_line = batch_read_line;
    h.tcl_error = batch_tcl_error;
    h.run_for = batch_run_for;
    h.set_watch_trace = batch_set_watch_trace;
    h.fopen_on_env_path = batch_fopen_on_env_path;
    h.find_data_file = batch_find_data_file;
    h.hex_view_of = batch_hex_view_of;
    h.mark_browser_watch = batch_mark_browser_watch;
    h.add_trace_row = batch_add_trace_row;
    h.remove_trace_rows = batch_remove_trace_rows;
    h.find_linked_symbol = batch_find_linked_symbol;
    kernel_set_host(&h);
}
