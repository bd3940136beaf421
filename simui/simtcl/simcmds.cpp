/*
 * Tcl-facing simulator commands over the kernel's scope tree. They walk the tree like directories,
 * read and schedule object values, run for a time, manage event callbacks, and convert between bit
 * lists and numbers. Navigation keeps a synthetic root over scope_roots, a current block and a
 * stack of earlier blocks. refresh_dir_root rebuilds these whenever scope_roots changes, so the
 * navigation commands call it first. Many text results go into the shared cmd_text or time_text
 * buffers and hold only until the next such call. Callback records and tree nodes are tracked in
 * sets, so handles passed back from Tcl can be checked before use.
 */
#include "simcmds.h"

#include <tcl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "force.h"
#include "host.h"
#include "loader.h"
#include "objnames.h"
#include "ksched.h"
#include "types.h"

// ---------------------------------------------------------------------------
// Module state

namespace {

// One saved place on the navigation stack: the block that was current before a push.
struct dir_entry {
    interface_t *block;
    dir_entry *next;
};

// A registered refresh script. New handlers go to the front, so the list runs newest first.
struct refresh_entry {
    char *script;
    refresh_entry *next;
};

constexpr int CMD_BUFFER = 1024;

interface_t *nav_root = nullptr;        // navigation root over the kernel tree
// The scope_roots value the navigation root was built from. A different scope_roots means the tree
// has changed.
scope_node_t *remembered_root = nullptr;
interface_t *cur_block = nullptr;
dir_entry *dir_stack = nullptr;
refresh_entry *refresh_handlers = nullptr;
char cmd_text[CMD_BUFFER];
char time_text[256];

// Callback records not yet destroyed. The event thunk checks this set before running a script.
std::unordered_set<const callback_t *> live_callbacks;
// Every node reachable from live_nodes_root. is_live_interface rebuilds it when scope_roots moves.
std::unordered_set<const scope_node_t *> live_nodes;
scope_node_t *live_nodes_root = nullptr;

void set_cmd_text(const char *format, const char *arg) {
    // The result is cut to fit cmd_text. format must take exactly one %s.
    snprintf(cmd_text, sizeof cmd_text, format, arg);
}

void free_dir_stack(dir_entry *&stack) {
    while (stack) {
        dir_entry *e = stack;
        stack = e->next;
        free(e);
    }
}

bool has_children(const interface_t *n) { return n->child != nullptr; }

// Child of parent whose leaf name equals component (case-blind), or null.
interface_t *child_by_leaf(interface_t *parent, const char *component, size_t len) {
    for (interface_t *c = parent->child; c; c = c->sibling) {
        const char *leaf = leaf_name(c);
        // The whole leaf length must match, so "clk" does not match "clk2".
        if (strlen(leaf) == len && strncasecmp(leaf, component, len) == 0) return c;
    }
    return nullptr;
}

void collect_nodes(const scope_node_t *list) {
    for (const scope_node_t *n = list; n; n = n->sibling) {
        live_nodes.insert(n);
        // Children are walked by recursion and siblings by iteration.
        if (n->child) collect_nodes(n->child);
    }
}

// Address of an object's value: arrays keep it in the view entries.
void *object_value_address(const interface_t *node) {
    object_info_t *info = node->info;
    // For an array whose first child has info with event2 other than -1, that field is the
    // address. Any other object uses its own value field.
    if ((info->flags & OBJ_ARRAY) && node->child && node->child->info &&
        node->child->info->event2 != -1)
        return reinterpret_cast<void *>(static_cast<uintptr_t>(node->child->info->event2));
    return reinterpret_cast<void *>(static_cast<uintptr_t>(info->value));
}

void commas_to_blanks(char *text) {
    for (char *p = text; *p; p++)
        if (*p == ',') *p = ' ';
}

} // namespace

// ---------------------------------------------------------------------------
// State texts

bool design_loaded() { return bin_block != nullptr && kernel_header != nullptr; }

const char *sim_state_text() {
    if (!design_loaded()) return "Simulator is not loaded";
    switch (sim_state) {
    // States 0, 3, 4 and 5 all read as busy, 2 and 7 as complete, and 6 as defunct.
    case 0: case 3: case 4: case 5: return "Simulator is busy";
    case 2: case 7: return "Simulation is complete";
    case 6: return "Simulation is defunct";
    default: return "Unexpected error";
    }
}

// ---------------------------------------------------------------------------
// Navigation

const char *leaf_name(const interface_t *node) {
    if (!node->name) return "";
    // The leaf is the text after the last '.': "top.u1.clk" gives "clk". A null name gives an
    // empty text.
    const char *dot = strrchr(node->name, '.');
    return dot ? dot + 1 : node->name;
}

interface_t *navigation_root() { return nav_root; }
interface_t *current_block() { return cur_block; }

static interface_t *new_nav_root(scope_node_t *children) {
    interface_t *r = static_cast<interface_t *>(sim_malloc(sizeof(interface_t)));
    // Zeroing leaves the root with no sibling or info. Its empty name makes cmd_dpwd print it as
    // "/".
    memset(r, 0, sizeof *r);
    r->name = sim_strdup("");
    r->kind = SCOPE_BLOCK;
    r->child = children;
    return r;
}

static void drop_nav_root() {
    // The stack goes with the root, because its entries may point into the old tree.
    free_dir_stack(dir_stack);
    if (nav_root) {
        free(nav_root->name);
        free(nav_root);
    }
    nav_root = cur_block = nullptr;
}

void refresh_dir_root() {
    // Nothing to do while a root exists and scope_roots is still the tree it was built from.
    if (nav_root && scope_roots == remembered_root) return;
    if (!design_loaded() || !scope_roots) {
        // No design: report when one was there before, and never keep
        // pointers into a tree that has been freed.
        if (remembered_root) tcl_error(sim_state_text());
        drop_nav_root();
        // Even without a design an empty root exists, so navigation still works and just finds
        // nothing.
        nav_root = cur_block = new_nav_root(nullptr);
        remembered_root = nullptr;
        return;
    }
    drop_nav_root();
    // Rebuilding makes the root current and leaves the stack empty.
    nav_root = cur_block = new_nav_root(scope_roots);
    remembered_root = scope_roots;
}

void push_dir(interface_t *node) {
    // The current block is saved on the stack and node becomes current; pop_dir restores the saved
    // block.
    dir_entry *e = static_cast<dir_entry *>(sim_malloc(sizeof(dir_entry)));
    e->block = cur_block;
    e->next = dir_stack;
    dir_stack = e;
    cur_block = node;
}

void pop_dir() {
    if (!dir_stack) return;   // ".." at the top stays at the current block
    dir_entry *e = dir_stack;
    cur_block = e->block;
    dir_stack = e->next;
    free(e);
}

interface_t *find_path(const char *path) {
    refresh_dir_root();
    if (!nav_root) return nullptr;
    interface_t *node = cur_block;
    const char *p = path;
    // A leading '/' starts at the root, otherwise the walk starts at the current block. Components
    // match one by one: "u1/clk" finds child u1, then u1's child clk.
    if (*p == '/') {
        node = nav_root;
        p++;
    }
    while (true) {
        const char *end = strchr(p, '/');
        size_t len = end ? size_t(end - p) : strlen(p);
        // An empty component ends the walk at the node reached so far: "u1/" gives u1, and ""
        // gives the current block.
        if (len == 0) return node;
        interface_t *match = child_by_leaf(node, p, len);
        if (!match) return nullptr;
        if (!end) return match;
        // Only a node with children can be stepped into, so a leaf in the middle of a path fails
        // the lookup.
        if (!has_children(match)) return nullptr;
        node = match;
        p = end + 1;
    }
}

interface_t *find_signal(const char *name) {
    interface_t *n = find_path(name);
    // A path that resolves only to the root is not a signal. The name then goes to the kernel
    // lookup, which gets a writable copy.
    if (n && n != nav_root) return n;
    if (!scope_roots) return nullptr;
    std::string copy(name);
    int next = 0;
    return lookup_object_by_name(copy.data(), &next);
}

void dots_to_slashes(char *text) {
    for (char *p = text; *p; p++)
        if (*p == '.') *p = '/';
}

// ---------------------------------------------------------------------------
// Listing and paths

static char *list_children(bool blocks_only) {
    refresh_dir_root();
    std::string out;
    if (cur_block) {
        for (interface_t *c = cur_block->child; c; c = c->sibling) {
            // Unnamed children are not listed.
            if (!c->name || !*c->name) continue;
            bool kids = has_children(c);
            // The blocks-only listing keeps only SCOPE_BLOCK nodes that have children.
            if (blocks_only && !(kids && c->kind == SCOPE_BLOCK)) continue;
            if (!out.empty()) out += '\n';
            out += leaf_name(c);
            // A node with children gets '/' when it is a block and '+' otherwise.
            if (kids) out += c->kind == SCOPE_BLOCK ? "/" : "+";
        }
    }
    // The listing is a fresh heap text with one name per line, released by the caller.
    return strdup(out.c_str());
}

char *cmd_ls() { return list_children(false); }
char *cmd_lsblock() { return list_children(true); }

const char *cmd_dpwd() {
    refresh_dir_root();
    const char *name = cur_block && cur_block->name ? cur_block->name : "";
    snprintf(cmd_text, sizeof cmd_text, "/%s", name);
    // The dotted kernel name becomes a slash path: "top.u1" gives "/top/u1".
    dots_to_slashes(cmd_text + 1);
    return cmd_text;
}

const char *cmd_dcd(const char *path) {
    refresh_dir_root();
    if (!nav_root) return "";
    dir_entry *saved_top = dir_stack;
    interface_t *saved_block = cur_block;
    dir_entry *detached = nullptr;
    const char *p = path;
    if (*p == '/') {
        // An absolute path detaches the whole stack, so the walk starts from the root with an
        // empty stack. The detached stack is freed on success and put back on failure.
        detached = dir_stack;
        dir_stack = nullptr;
        cur_block = nav_root;
        p++;
    }
    std::string component;
    const char *error_format = nullptr;
    while (*p) {
        const char *end = strchr(p, '/');
        size_t len = end ? size_t(end - p) : strlen(p);
        if (len == 0) break;
        component.assign(p, len);
        // "." keeps the current block and ".." pops one saved level. Any other component must name
        // a child with children, which is then pushed.
        if (component == ".") {
        } else if (component == "..") {
            pop_dir();
        } else {
            interface_t *c = child_by_leaf(cur_block, p, len);
            if (!c) { error_format = "invalid path (at %s)"; break; }
            if (!has_children(c)) { error_format = "%s is not a block or array"; break; }
            push_dir(c);
        }
        if (!end) break;
        p = end + 1;
    }
    if (error_format) {
        // Undo this command's pushes and put the old place back.
        while (dir_stack && dir_stack != saved_top && dir_stack != detached) pop_dir();
        if (detached) {
            free_dir_stack(dir_stack);
            dir_stack = detached;
        } else {
            // ".." may have popped entries that were there before: they are
            // history the user walked away from; restore the remembered top.
            dir_stack = saved_top;
        }
        // The block that was current before the command comes back in every error case.
        cur_block = saved_block;
        // The failing component is cut so the message fits cmd_text.
        if (component.size() > CMD_BUFFER - 64) component.resize(CMD_BUFFER - 64);
        set_cmd_text(error_format, component.c_str());
        return cmd_text;
    }
    if (detached) free_dir_stack(detached);
    // On success the result is the new working path, as cmd_dpwd gives it.
    return cmd_dpwd();
}

// ---------------------------------------------------------------------------
// Values, forcing, watches

interface_t *cmd_lookup_signal(const char *name) {
    interface_t *n = find_signal(name);
    if (!n) tcl_error("Signal not found");
    return n;
}

static const char *not_found(const char *name) {
    std::string n(name);
    // The name is cut so the message fits cmd_text.
    if (n.size() > CMD_BUFFER - 16) n.resize(CMD_BUFFER - 16);
    set_cmd_text("%s not found", n.c_str());
    return cmd_text;
}

const char *cmd_value(const char *name) {
    interface_t *n = find_signal(name);
    // Unlike cmd_schedule, an unknown name does not call tcl_error: the "<name> not found" text
    // comes back as the value.
    return n ? get_signal_value(n) : not_found(name);
}

const char *cmd_subvalue(const char *name, int no) {
    interface_t *n = find_signal(name);
    return n ? get_signal_subvalue(n, no) : not_found(name);
}

void cmd_schedule(const char *name, const char *value) {
    interface_t *n = find_signal(name);
    if (n) schedule_signal_value(n, value);
    else tcl_error(not_found(name));
}

void cmd_watch_trace(const char *name, int watch, int on) {
    interface_t *n = find_signal(name);
    if (n) set_watch_trace(hex_view_of(n), watch, on);
    else tcl_error(not_found(name));
}

static bool check_node(const interface_t *node) {
    // Checks run in order: a loaded design, then a node, then object info. Each failure goes to
    // tcl_error, and the callers then return an empty value or do nothing.
    if (!design_loaded()) {
        tcl_error(sim_state_text());
        return false;
    }
    if (!node) {
        tcl_error("Null signal descriptor");
        return false;
    }
    if (!node->info) {
        tcl_error("Not a signal or variable");
        return false;
    }
    return true;
}

const char *get_signal_value(interface_t *node) {
    if (!check_node(node)) return "";
    char *text = const_cast<char *>(value_to_text(node->info->type, object_value_address(node)));
    // Commas in the value text are turned into blanks in place, so elements come back
    // blank-separated.
    commas_to_blanks(text);
    return text;
}

const char *get_signal_subvalue(interface_t *node, int no) {
    if (!check_node(node)) return "";
    char *text =
        const_cast<char *>(element_to_text(node->info->type, object_value_address(node), no));
    commas_to_blanks(text);
    return text;
}

void schedule_signal_value(interface_t *node, const char *text) {
    if (!check_node(node)) return;
    // The value is scheduled with a delay of zero.
    sim_time_t delay = 0;
    schedule_object_text(node, text, &delay);
}

// ---------------------------------------------------------------------------
// Time

int time_unit_of(sim_time_t t, const char **unit_text) {
    if (t == 0) {
        *unit_text = "fs";
        return 0;
    }
    int n = 0;
    // Trailing decimal zeros are counted, then the largest unit they cover is picked. 2000000 fs
    // has 6 zeros and shows in ns, and 1500 fs has 2 and stays in fs.
    while (t % 10 == 0) {
        t /= 10;
        n++;
    }
    if (n >= 15) { *unit_text = "sec"; return 15; }
    if (n >= 12) { *unit_text = "ms"; return 12; }
    if (n >= 9) { *unit_text = "us"; return 9; }
    if (n >= 6) { *unit_text = "ns"; return 6; }
    if (n < 3) { *unit_text = "fs"; return 0; }
    *unit_text = "ps";
    return 3;
}

const char *format_sim_time(sim_time_t t) {
    const char *unit;
    int e = time_unit_of(t, &unit);
    sim_time_t q = t;
    // Dividing by ten e times turns femtoseconds into the chosen unit: t = 2000000 gives "2 ns".
    for (int i = 0; i < e; i++) q /= 10;
    snprintf(time_text, sizeof time_text, "%llu %s", (unsigned long long)q, unit);
    return time_text;
}

const char *cmd_simfor(const char *duration) {
    // A run needs a loaded design in the SIM_READY state.
    if (!design_loaded() || sim_state != SIM_READY) {
        tcl_error(sim_state_text());
        return "";
    }
    sim_time_t t = 0;
    if (!parse_time(duration, &t)) return "";
    host_run_for(&t);
    // The design may be gone after the run, so it is checked again before the time is read.
    if (!design_loaded()) return "";
    return format_sim_time(now_time());
}

const char *cmd_get_time() {
    if (!design_loaded()) {
        tcl_error(sim_state_text());
        return "";
    }
    return format_sim_time(now_time());
}

// ---------------------------------------------------------------------------
// Refresh handlers and callbacks

void add_refresh_handler(const char *script) {
    refresh_entry *e = static_cast<refresh_entry *>(sim_malloc(sizeof(refresh_entry)));
    e->script = sim_strdup(script);
    e->next = refresh_handlers;
    refresh_handlers = e;
}

void run_refresh_handlers(Tcl_Interp *interp) {
    if (!interp) return;
    // Handlers run newest first. Their results and errors are dropped when the interpreter result
    // is reset.
    for (refresh_entry *e = refresh_handlers; e; e = e->next) Tcl_Eval(interp, e->script);
    Tcl_ResetResult(interp);
}

callback_t *add_event_callback(Tcl_Interp *interp, interface_t *node, const char *script) {
    // Callbacks can be added only in states 1, 2 and 7.
    if (!design_loaded() || !(sim_state == 1 || sim_state == 2 || sim_state == 7)) {
        tcl_error(sim_state_text());
        return nullptr;
    }
    if (!node) {
        tcl_error("Null signal descriptor");
        return nullptr;
    }
    if (!node->info) {
        tcl_error("Not a signal or variable");
        return nullptr;
    }
    callback_t *r = static_cast<callback_t *>(sim_malloc(sizeof(callback_t)));
    r->interp = interp;
    r->script = sim_strdup(script);
    // Arrays: the signal recorded with the first element entry.
    object_info_t *info = node->info;
    if ((info->flags & OBJ_ARRAY) && node->child && node->child->info) info = node->child->info;
    uint8_t *signal = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(info->value));
    sim_time_t never = SIM_TIME_NEVER;
    // The process gets SIM_TIME_NEVER and the signal address, and calls event_callback_thunk with
    // the record.
    r->process = create_callback_process(event_callback_thunk, r, &never, signal);
    // Registering the record lets the thunk and is_live_callback recognise it until
    // cmd_destroy_callback.
    live_callbacks.insert(r);
    return r;
}

extern "C" int32_t event_callback_thunk(void *record) {
    callback_t *r = static_cast<callback_t *>(record);
    // A record no longer in the set gives 0 without being touched. A script error also gives 0;
    // otherwise the script result is read as an integer.
    if (!live_callbacks.count(r)) return 0;
    if (Tcl_Eval(r->interp, r->script) != TCL_OK) return 0;
    return atoi(Tcl_GetStringResult(r->interp));
}

void cmd_destroy_callback(callback_t *record) {
    if (!record) {
        tcl_error("Null callback descriptor");
        return;
    }
    // The record leaves the live set before it is freed, so a later thunk call sees it as gone.
    live_callbacks.erase(record);
    if (record->process) free_callback_process(record->process);
    free(record->script);
    free(record);
}

void cmd_stop_sim() {
    // Only busy states 0, 3, 4 and 5 can be stopped, by setting stop_flag.
    if (design_loaded() && (sim_state == 0 || sim_state == 3 || sim_state == 4 || sim_state == 5))
        stop_flag = 1;
    else
        tcl_error("Simulator is not running");
}

// ---------------------------------------------------------------------------
// Conversions

// Reads a bit list ("'1' '0' 'Z'") into its element characters.
static std::string read_bit_list(const char *text) {
    std::string out;
    const char *p = text;
    while (true) {
        while (*p && isspace(static_cast<unsigned char>(*p))) p++;
        // Each element is a quote, one character and one more character, so the scan steps three
        // at a time. The closing quote is not checked, and a text ending right after the character
        // stops the scan. "'1' '0'" gives "10".
        if (*p != '\'' || !p[1]) break;
        out += p[1];
        p += 3;
        if (p[-1] == 0) break;
    }
    return out;
}

const char *cmd_vec_str(const char *text) {
    std::string s = read_bit_list(text);
    // The text is cut to fit cmd_text.
    if (s.size() >= CMD_BUFFER) s.resize(CMD_BUFFER - 1);
    memcpy(cmd_text, s.c_str(), s.size() + 1);
    return cmd_text;
}

const char *cmd_str_vec(const char *text) {
    std::string out;
    for (const char *p = text; *p; p++) {
        // Each element takes four characters with its separating blank: "10" gives "'1' '0'".
        if (out.size() + 5 >= CMD_BUFFER) break;   // the buffer holds 255 elements
        if (p != text) out += ' ';
        out += '\'';
        out += *p;
        out += '\'';
    }
    memcpy(cmd_text, out.c_str(), out.size() + 1);
    return cmd_text;
}

const char *number_to_bits(const char *text, int len, bool negative) {
    // The base follows the text's prefix: 0x means hex, a leading 0 octal, anything else decimal.
    unsigned long v = strtoul(text, nullptr, 0);
    // A negative number is written as its magnitude minus one, with every bit inverted. For -3
    // with len 4, 2 is 0010, which inverts to 1101, the four-bit two's complement of -3.
    if (negative) v -= 1;
    int max_len = (CMD_BUFFER - 1) / 4;    // "'b' " per element
    if (len > max_len) len = max_len;
    std::string out;
    for (int i = len - 1; i >= 0; i--) {
        // Only the low 32 bits come from the value. Higher positions give 0, or 1 for a negative
        // number after inversion.
        int bit = i < 32 ? int((v >> i) & 1) : 0;
        if (negative) bit ^= 1;
        if (!out.empty()) out += ' ';
        out += bit ? "'1'" : "'0'";
    }
    memcpy(cmd_text, out.c_str(), out.size() + 1);
    return cmd_text;
}

const char *cmd_uint_vec(const char *text, int len) { return number_to_bits(text, len, false); }

const char *cmd_int_vec(const char *text, int len) {
    if (*text == '-') return number_to_bits(text + 1, len, true);
    return number_to_bits(text, len, false);
}

const char *bits_to_decimal(const char *text, bool is_signed) {
    std::string bits = read_bit_list(text);
    // A list of k elements takes about 4k characters, so the work texts get about 4k/9 + 1 digits.
    // That is more than the roughly 0.3k digits of 2^k.
    int width = int(strlen(text) / 9 + 1);
    if (width > CMD_BUFFER - 2) width = CMD_BUFFER - 2;
    std::string acc(width, '0'), one(width, '0'), two(width, '0'), tmp(width, '0');
    decimal_from_uint(width, 1, one.data());
    decimal_from_uint(width, 2, two.data());
    // The value is built most significant bit first by doubling and adding each bit. In signed
    // mode the inverted bit is added, so acc holds the magnitude minus one, and 1 is added after
    // the loop. "'1' '0' '1'" signed gives 0, 1, 2, then 3, printed "-3".
    for (char b : bits) {
        if (b != '0' && b != '1') {
            // Any element other than '0' or '1' makes the whole result "UNKNOWN".
            strcpy(cmd_text, "UNKNOWN");
            return cmd_text;
        }
        decimal_multiply(width, acc.data(), two.data(), tmp.data());
        acc = tmp;
        if ((b == '1') != is_signed) {
            decimal_add(width, acc.data(), one.data(), tmp.data());
            acc = tmp;
        }
    }
    if (is_signed) {
        decimal_add(width, acc.data(), one.data(), tmp.data());
        acc = tmp;
    }
    size_t first = acc.find_first_not_of('0');
    // Leading zeros of the fixed-width text are dropped, and an all-zero value prints as "0".
    std::string digits = first == std::string::npos ? "0" : acc.substr(first);
    snprintf(cmd_text, sizeof cmd_text, "%s%s", is_signed ? "-" : "", digits.c_str());
    return cmd_text;
}

const char *cmd_vec_uint(const char *text) { return bits_to_decimal(text, false); }

const char *cmd_vec_int(const char *text) {
    std::string bits = read_bit_list(text);
    // The sign comes from the first element: a leading '1' reads the list as a negative two's
    // complement number.
    return bits_to_decimal(text, !bits.empty() && bits[0] == '1');
}

// ---------------------------------------------------------------------------
// Live handles

bool is_live_interface(const interface_t *node) {
    if (!node) return false;
    // The navigation root is not part of the kernel tree but is still a valid handle.
    if (node == nav_root) return true;
    // The set is rebuilt when the tree root has changed or the set is empty, so a node from a
    // freed tree is no longer found.
    if (live_nodes_root != scope_roots || live_nodes.empty()) {
        live_nodes.clear();
        live_nodes_root = scope_roots;
        collect_nodes(scope_roots);
    }
    return live_nodes.count(node) != 0;
}

bool is_live_callback(const callback_t *record) { return live_callbacks.count(record) != 0; }

void reset_sim_commands() {
    // All navigation state and the node cache are cleared, so no pointer into the old tree
    // survives.
    drop_nav_root();
    remembered_root = nullptr;
    live_nodes.clear();
    live_nodes_root = nullptr;
}
