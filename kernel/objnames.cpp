/*
 * Resolves dotted object names against the scope tree, reads and writes setup files, and turns
 * stimulus files into scheduled values. read_setup_file takes each line as a directive, a timed
 * setting, or an object name followed by a command. Names go through lookup_object_by_name and
 * then to the watch list or to read_stimulus_file. write_setup_file emits the settings, then
 * traces, then watches, in line shapes that read_setup_file recognises. The three globals below
 * are shared by the reader and the writer.
 */
#include "objnames.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "force.h"
#include "host.h"
#include "kwatch.h"
#include "loader.h"

// Times count femtoseconds, so 100000000 is the 100 ns default.
sim_time_t setup_step_time = 100000000ull;   // 100 ns
double trace_view_range = 0;
char *dump_file_name = nullptr;

// ---------------------------------------------------------------------------
// Name resolution

namespace {

// Full name equals text[0, len) ignoring case, or is two characters longer
// with a blank as the first extra one.
bool name_matches(const char *full, const char *text, size_t len) {
    if (!full) return false;
    size_t n = strlen(full);
    // Example: full name "ab x" (n = 4) matches text "ab" with len 2, since n == len + 2 and
    // full[2] is a blank; "abx" (n = 3) matches neither case.
    if (n == len) return strncasecmp(full, text, len) == 0;
    if (n == len + 2 && full[len] == ' ') return strncasecmp(full, text, len) == 0;
    return false;
}

} // namespace

// Only the first blank-delimited word is the name. Each node's name is compared with the text from
// its very start up to the current component's end, so a node matches only when its name spells
// the whole path so far.
scope_node_t *lookup_object_by_name(char *text, int *next) {
    int i = 0;
    while (text[i] == ' ' || text[i] == '\t') i++;
    char *name = text + i;
    int len = 0;
    while (name[len] && !isspace(static_cast<unsigned char>(name[len]))) len++;
    int after = i + len;
    if (name[len]) {
        name[len] = 0;
        after++;
    }
    while (text[after] == ' ' || text[after] == '\t') after++;
    *next = after;
    if (len == 0) return nullptr;

    scope_node_t *list = scope_roots;
    scope_node_t *found = nullptr;
    int pos = 0;
    // For "top.u1.data(3)", pass one seeks "top" among the roots and pass two seeks "top.u1" among
    // its children. Pass three seeks "top.u1.data" with index_end 14 and accepts a child named
    // either way. If that child is named "top.u1.data(3)", the loop ends there; if it is named
    // "top.u1.data", a fourth pass seeks "top.u1.data(3)" among its children.
    while (pos < len) {
        // The component runs to the next '.' or '(' (an index part starts a
        // component of its own that includes everything up to its ')').
        int end = pos;
        if (name[end] == '(') {
            while (end < len && name[end] != ')') end++;
            if (end < len) end++;
        } else {
            while (end < len && name[end] != '.' && name[end] != '(') end++;
        }
        int index_end = -1;
        if (end < len && name[end] == '(') {
            index_end = end;
            while (index_end < len && name[index_end] != ')') index_end++;
            if (index_end < len) index_end++;
        }
        found = nullptr;
        for (scope_node_t *n = list; n; n = n->sibling) {
            if (n->kind == SCOPE_UNKNOWN) continue;
            if (name_matches(n->name, name, size_t(end)) ||
                (index_end > 0 && name_matches(n->name, name, size_t(index_end)))) {
                found = n;
                break;
            }
        }
        if (!found) return nullptr;
        // A name that includes the index consumes it here instead of in a further pass.
        if (index_end > 0 && name_matches(found->name, name, size_t(index_end))) end = index_end;
        if (end < len && name[end] == '.') end++;
        pos = end;
        if (pos < len) list = found->child;
    }
    if (!found || found->kind == SCOPE_BLOCK || !found->info) return nullptr;
    // A non-array object must match the whole text; an array node is returned without this check.
    if (!(found->info->flags & OBJ_ARRAY) && !name_matches(found->name, name, size_t(len)))
        return nullptr;
    return found;
}

// ---------------------------------------------------------------------------
// Setup file

namespace {

// Reads one line of at most 1023 characters (longer lines come in pieces).
bool read_line(FILE *f, std::string &line) {
    char buf[1024];
    // Lines of 1023 characters or more come back in several pieces, and the caller handles each
    // piece as a line of its own.
    if (!fgets(buf, sizeof buf, f)) return false;
    line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
}

std::string next_word(const char *&p) {
    while (*p == ' ' || *p == '\t') p++;
    const char *s = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    return std::string(s, p);
}

sim_time_t time_or_zero(const std::string &text) {
    sim_time_t t = 0;
    // A time that parse_time rejects becomes 0, so such a step or view line sets the setting to 0
    // instead of leaving it unchanged.
    if (!parse_time(text.c_str(), &t)) return 0;
    return t;
}

// The watch or trace goes on the node's hex view; watch is 1 for a watch line and 0 for a trace
// line, the value trace_all also passes.
void watch_object(scope_node_t *node, int watch) {
    scope_node_t *view = hex_view_of(node);
    mark_browser_watch(view, watch);
    add_kwatch(view, watch);
}

} // namespace

void read_setup_file(const char *path, int restart) {
    FILE *f = fopen_on_env_path(path, "r");
    if (!f) {
        kernel_message("S0005 : Could not open startup file");
        return;
    }
    std::string line;
    while (read_line(f, line)) {
        // These directives are matched before blanks are skipped, so they count only at the very
        // start of a line.
        if (line.compare(0, 5, "~dump") == 0) {
            const char *p = line.c_str() + 5;
            std::string file = next_word(p);
            free(dump_file_name);
            dump_file_name = sim_strdup(file.c_str());
            continue;
        }
        if (line.compare(0, 9, "~traceall") == 0) {
            trace_all(scope_roots);
            continue;
        }
        const char *p = line.c_str();
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || *p == '#' || *p == '~') continue;
        // A line starting with a digit sets a time, as in "100ns step" or "2.5ns view".
        if (isdigit(static_cast<unsigned char>(*p))) {
            std::string t = next_word(p);
            std::string word = next_word(p);
            if (word == "step") setup_step_time = time_or_zero(t);
            else if (word == "view") trace_view_range = double(time_or_zero(t));
            else kernel_message("S0023 : Unknown command in setup file");
            continue;
        }
        std::string copy(p);
        int next = 0;
        scope_node_t *node = lookup_object_by_name(copy.data(), &next);
        if (!node) {
            kernel_message("S0024 : Invalid selected name");
            continue;
        }
        const char *rest = copy.c_str() + next;
        std::string word = next_word(rest);
        if (word.empty()) {
            kernel_message("S0025 : Missing trace file name");
            continue;
        }
        if (strcasecmp(word.c_str(), "watch") == 0) {
            if (!restart) watch_object(node, 1);
        } else if (strcasecmp(word.c_str(), "trace") == 0) {
            if (!restart) watch_object(node, 0);
        } else if ((node->info->flags & OBJ_ARRAY) &&
                   (node->info->flags & OBJ_CLASS_MASK) != 3) {
            // An array is refused unless its class field is 3, the class read_stimulus_file checks
            // as bit; non-array objects of any class go on to read_stimulus_file.
            kernel_message("S0026 : Only vectors of bit type can use a vector trace file");
        } else {
            read_stimulus_file(word.c_str(), node);
        }
    }
    fclose(f);
}

// Recursion enters blocks only; objects are traced without visiting their children, and other node
// kinds are skipped.
void trace_all(scope_node_t *roots) {
    for (scope_node_t *n = roots; n; n = n->sibling) {
        if (n->kind == SCOPE_OBJECT && n->info) add_kwatch(n, 0);
        else if (n->kind == SCOPE_BLOCK) trace_all(n->child);
    }
}

void write_setup_file(FILE *file) {
    char *step = time_to_text(&setup_step_time, 6);
    fprintf(file, "%sns step\n", step);
    free(step);
    double v = trace_view_range;
    int digits = 1;
    // digits counts the integer digits of v and picks the largest unit not above it: v = 2500000
    // has 7 digits and is written as "2.5ns view", while v = 0 gives "0fs view".
    for (double x = v; x >= 10; x /= 10) digits++;
    const char *unit = "fs";
    double scale = 1;
    if (digits >= 15) { unit = "sec"; scale = 1e15; }
    else if (digits >= 12) { unit = "ms"; scale = 1e12; }
    else if (digits >= 9) { unit = "us"; scale = 1e9; }
    else if (digits >= 6) { unit = "ns"; scale = 1e6; }
    else if (digits >= 3) { unit = "ps"; scale = 1e3; }
    fprintf(file, "%0.3g%s view\n", v / scale, unit);
    // The list is kept oldest first: traces, then watches.
    for (kwatch_t *w = kwatch_list; w; w = w->next) {
        if (!(w->flags & KW_TRACE)) continue;
        std::string name(w->name);
        // A trailing '+' goes together with the character before it, so "clk +" is written as
        // "clk"; a name that is only "+" stays as it is.
        if (!name.empty() && name.back() == '+' && name.size() >= 2) name.resize(name.size() - 2);
        if (w->flags & KW_VECTOR) fprintf(file, "%s.hex trace\n", name.c_str());
        else fprintf(file, "%s trace\n", name.c_str());
    }
    for (kwatch_t *w = kwatch_list; w; w = w->next)
        if (!(w->flags & KW_TRACE)) fprintf(file, "%s watch\n", w->name);
}

// ---------------------------------------------------------------------------
// Stimulus files

void read_stimulus_file(const char *path, scope_node_t *node) {
    // Each line has the shape time [+ period x] value, for example "10ns + 20ns x 1"; lines
    // starting with ';' and blank lines are skipped.
    FILE *f = fopen_on_env_path(path, "rt");
    if (!f) {
        kernel_message("S0005 : Could not open trace file");
        return;
    }
    object_info_t *info = node->info;
    bool is_real = (info->flags & OBJ_CLASS_MASK) == 2;
    bool is_bit = (info->flags & OBJ_CLASS_MASK) == 3;
    // error keeps the code of the latest problem, and only that one message is reported, after the
    // whole file has been read.
    int error = 0;
    std::string line;
    while (read_line(f, line)) {
        if (!line.empty() && line[0] == ';') continue;
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        std::string buf = line;
        char *p = buf.data();
        while (*p == ' ' || *p == '\t') p++;
        char *time_text = p;
        while (*p && !isspace(static_cast<unsigned char>(*p)) && *p != '+') p++;
        char c = *p;
        if (c) *p++ = 0;
        if (c != '+') {
            while (*p == ' ' || *p == '\t') p++;
            if (*p == '+') c = *p++;
        }
        char *period_text = nullptr;
        if (c == '+') {
            while (*p == ' ' || *p == '\t') p++;
            period_text = p;
            while (*p && !isspace(static_cast<unsigned char>(*p)) && *p != 'x') p++;
            char *period_end = p;
            while (*p == ' ' || *p == '\t') p++;
            if (*p != 'x') error = 1;   // used all the same, the character taken as the x
            if (*p) p++;
            *period_end = 0;
        }
        double real_value = 0;
        long int_value = 0;
        // Real objects take a double and all others a long; a line whose value fails to parse is
        // skipped and sets error 2.
        int got = is_real ? sscanf(p, " %lf", &real_value) : sscanf(p, " %ld", &int_value);
        if (got != 1) {
            error = 2;
            continue;
        }
        if (is_real) {
            // schedule_stimulus receives the bit pattern of the value narrowed to float, not its
            // numeric value.
            float fv = float(real_value);
            long word;
            memcpy(&word, &fv, sizeof fv);
            schedule_stimulus(info, time_text, period_text, word);
            continue;
        }
        if (info->flags & OBJ_ARRAY) {
            int n = 0;
            for (scope_node_t *c = node->child; c; c = c->sibling)
                if (c->info && !(c->info->flags & OBJ_HEX_VIEW)) n++;
            // The range check uses the magnitude: with n = 4, 20 fails (20 >> 4 is 1) and -3
            // passes; with 32 or more bits there is no check.
            unsigned long magnitude = int_value < 0 ? 0ul - (unsigned long)int_value
                                                    : (unsigned long)int_value;
            if (n < 32 && (magnitude >> n) != 0) error = 3;
            int j = 0;
            // The first bit child gets bit n - 1 and the last gets bit 0, so n = 4 with value 6
            // gives 0, 1, 1, 0; bits from 32 upward are scheduled as 0.
            for (scope_node_t *c = node->child; c; c = c->sibling) {
                if (!c->info || (c->info->flags & OBJ_HEX_VIEW)) continue;
                j++;
                int bit = n - j;
                long b = bit < 32 ? ((unsigned long)int_value >> bit) & 1 : 0;
                schedule_stimulus(c->info, time_text, period_text, b);
            }
            continue;
        }
        // A non-array bit object accepts only 0 and 1, but an out-of-range value is still
        // scheduled.
        if (is_bit && int_value != 0 && int_value != 1) error = 3;
        schedule_stimulus(info, time_text, period_text, int_value);
    }
    fclose(f);
    static const char *const messages[] = {
        nullptr, "S0020 : Missing x in trace file", "S0021 : Missing signal value in trace file",
        "S0022 : Invalid value for a bit type in trace file"};
    if (error) kernel_message(messages[error]);
}
