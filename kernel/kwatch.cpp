/*
 * Keeps the list of kernel watches and traces and the value history of each. add_kwatch reads an
 * object's address, size and present value from its scope node, starts a history with an empty
 * head entry followed by one real entry, asks the host for a trace row and appends the watch to
 * kwatch_list. record_kwatches compares each object's present value with the copy kept in current:
 * a trace appends a new timed entry, while a watch overwrites its single entry. restart_kwatches
 * rebuilds every watch by looking its name up again. remove_kwatch and free_kwatches unlink and
 * free watches and ask the host to drop their rows.
 */
#include "kwatch.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "objnames.h"
#include "ksched.h"

kwatch_t *kwatch_list = nullptr;

namespace {

unsigned char *copy_bytes(const unsigned char *from, int32_t length) {
    // At least one byte is allocated, so the result is non-null even for an empty value.
    unsigned char *p = static_cast<unsigned char *>(sim_malloc(length > 0 ? uint32_t(length) : 1));
    if (length > 0) memcpy(p, from, size_t(length));
    return p;
}

kwatch_entry_t *new_entry(sim_time_t time, const unsigned char *value, int32_t length) {
    kwatch_entry_t *e = static_cast<kwatch_entry_t *>(sim_malloc(sizeof(kwatch_entry_t)));
    e->time = time;
    // A null value leaves the entry without storage; only the history's head entry is made that
    // way.
    e->value = value ? copy_bytes(value, length) : nullptr;
    e->next = nullptr;
    return e;
}

bool run_flag() { return started_flag != 0; }

// Time is 0 while no kernel header exists.
sim_time_t current_time() { return kernel_header ? kernel_header->now : 0; }

// The array's value address, kept in the view entries' second event word.
unsigned char *array_address(scope_node_t *node) {
    // The first child whose second event word is not -1 supplies the address; without one, the
    // node's own value word is used.
    for (scope_node_t *c = node->child; c; c = c->sibling)
        if (c->info && c->info->event2 != -1)
            return reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(c->info->event2));
    return reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(node->info->value));
}

uint32_t speed_time_ps(const unsigned char *record) {
    uint32_t w;
    memcpy(&w, record + 12, 4);
    return w;
}

// Fills 'out' (length bytes) with the object's present value.
void read_value(const kwatch_t *w, unsigned char *out) {
    if (w->flags & KW_VECTOR) {
        // A vector is kept as a 32-bit number, so its length is 4 whatever the element count.
        uint32_t v = vector_bits_value(w->type, w->address);
        memcpy(out, &v, 4);
    } else {
        memcpy(out, w->address, size_t(w->length));
    }
}

void free_history(kwatch_t *w) {
    kwatch_entry_t *e = w->history;
    while (e) {
        kwatch_entry_t *n = e->next;
        free(e->value);
        free(e);
        e = n;
    }
    w->history = w->last = nullptr;
}

void free_watch(kwatch_t *w) {
    free_history(w);
    // A speed watch borrows its node's name, so only copied names are freed.
    if (!(w->flags & KW_SPEED)) free(w->name);
    free(w->current);
    free(w);
}

} // namespace

uint32_t vector_bits_value(type_desc_t *type, const unsigned char *address) {
    int32_t n = array_element_count(type, const_cast<unsigned char *>(address));
    const unsigned char *data =
        static_cast<const unsigned char *>(value_data(type, const_cast<unsigned char *>(address)));
    uint32_t v = 0;
    // Elements go from first to last as most to least significant bit, using the low bit of each;
    // elements 1,0,1,1 give 11, and past 32 elements the earliest bits shift out.
    for (int32_t i = 0; i < n; i++) v = (v << 1) | (data[i] & 1);
    return v;
}

int add_kwatch(scope_node_t *node, int watch) {
    object_info_t *info = node->info;
    kwatch_t *w = static_cast<kwatch_t *>(sim_malloc(sizeof(kwatch_t)));
    // Zeroing leaves type, next and flags clear until they are set below.
    memset(w, 0, sizeof *w);
    w->node = node;
    w->history = new_entry(0, nullptr, 0);
    if (info->flags & OBJ_SPEED_SIGNAL) {
        // Speed signals skip the type lookup: the value is the record's first byte, held in a
        // 4-byte word.
        w->flags = KW_SPEED | (watch ? 0 : KW_TRACE);
        w->name = node->name;
        w->address = reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(info->value));
        w->length = 4;
        w->current = static_cast<unsigned char *>(sim_malloc(4));
        memset(w->current, 0, 4);
        // The record's time word is scaled by 1000 into the femtoseconds of sim_time_t; before the
        // run starts the first entry is at 0.
        sim_time_t t = run_flag() ? sim_time_t(speed_time_ps(w->address)) * 1000 : 0;
        w->last = w->history->next = new_entry(t, w->current, 4);
    } else {
        // A ".hex" view counts as a vector only when the node is not an element selection.
        bool vector = (info->flags & OBJ_HEX_VIEW) && !node->selection;
        if (vector) w->flags |= KW_VECTOR;
        if (!watch) w->flags |= KW_TRACE;
        if (info->event_wake == info->trans_wake) w->flags |= KW_SAME_WAKES;
        std::string name(node->name ? node->name : "");
        // The last four characters, the ".hex" that restart_kwatches appends again, are dropped
        // from the name.
        if (vector && name.size() >= 4) name.resize(name.size() - 4);
        w->name = sim_strdup(name.c_str());
        w->type = resolve_type(info->type);
        if (vector) {
            w->address = reinterpret_cast<unsigned char *>(
                static_cast<uintptr_t>(info->event2 != -1 ? uint32_t(info->event2) : info->value));
            w->length = 4;
        } else if (is_array_type(w->type)) {
            w->address = array_address(node);
            w->length = value_size(w->type, w->address);
        } else {
            w->address = reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(info->value));
            w->length = value_size(w->type, w->address);
        }
        w->current = static_cast<unsigned char *>(sim_malloc(uint32_t(w->length > 0 ? w->length : 1)));
        read_value(w, w->current);
        w->last = w->history->next =
            new_entry(run_flag() ? current_time() : 0, w->current, w->length);
    }
    add_trace_row(w);
    // Appending at the tail keeps the list oldest first, and restart_kwatches relies on this to
    // rebuild the watches in the same order.
    kwatch_t **tail = &kwatch_list;
    while (*tail) tail = &(*tail)->next;
    *tail = w;
    return 1;
}

void remove_kwatch(const char *name, int watch) {
    for (kwatch_t **p = &kwatch_list; *p; p = &(*p)->next) {
        kwatch_t *w = *p;
        bool is_watch = !(w->flags & KW_TRACE);
        // Both the kind and the name must match, and only the first such watch is removed.
        if (is_watch == (watch != 0) && strcmp(w->name, name) == 0) {
            *p = w->next;
            remove_trace_rows();
            free_watch(w);
            return;
        }
    }
}

void free_kwatches() {
    remove_trace_rows();
    while (kwatch_list) {
        kwatch_t *w = kwatch_list;
        kwatch_list = w->next;
        free_watch(w);
    }
}

void restart_kwatches() {
    kwatch_t *old = kwatch_list;
    kwatch_list = nullptr;
    remove_trace_rows();
    while (old) {
        kwatch_t *w = old;
        old = w->next;
        std::string name(w->name);
        if (w->flags & KW_VECTOR) name += ".hex";
        // A trailing " +" is cut from the name before the lookup.
        if (name.size() >= 2 && name[name.size() - 1] == '+' && name[name.size() - 2] == ' ')
            name.resize(name.size() - 2);
        int next = 0;
        scope_node_t *node = lookup_object_by_name(name.data(), &next);
        // The kind is saved before free_watch, because the flags are freed with the watch.
        bool trace = w->flags & KW_TRACE;
        free_watch(w);
        if (!node) kernel_fatal_error("S0001 : Internal error: restart_kwatches");
        add_kwatch(node, trace ? 0 : 1);
    }
}

void record_kwatches() {
    sim_time_t now = current_time();
    unsigned char small[8];
    for (kwatch_t *w = kwatch_list; w; w = w->next) {
        if (w->flags & KW_SPEED) {
            uint32_t cur;
            memcpy(&cur, w->current, 4);
            uint32_t b = w->address[0];
            // At time 0 speed watches keep their value; at any other time only a change in the
            // first byte is recorded.
            if (now == 0 || b == cur) continue;
            memcpy(w->current, &b, 4);
            sim_time_t t = sim_time_t(speed_time_ps(w->address)) * 1000;
            if (w->flags & KW_TRACE) {
                kwatch_entry_t *e = new_entry(t, w->current, 4);
                w->last->next = e;
                w->last = e;
            } else {
                memcpy(w->last->value, w->current, 4);
                w->last->time = t;
            }
            continue;
        }
        // Values of up to eight bytes use the stack buffer, larger ones a heap copy that is freed
        // at the end of the step.
        unsigned char *fresh = w->length <= 8 ? small
                                              : static_cast<unsigned char *>(sim_malloc(uint32_t(w->length)));
        read_value(w, fresh);
        // At time 0 the value replaces the first real entry instead of adding one, so
        // initialisation leaves one entry per watch.
        if (now == 0) {
            memcpy(w->current, fresh, size_t(w->length));
            memcpy(w->history->next->value, fresh, size_t(w->length));
        } else if (memcmp(fresh, w->current, size_t(w->length)) != 0) {
            memcpy(w->current, fresh, size_t(w->length));
            if (w->flags & KW_TRACE) {
                kwatch_entry_t *e = new_entry(now, w->current, w->length);
                w->last->next = e;
                w->last = e;
            } else {
                // A watch keeps only one real entry, overwritten with the latest change and its
                // time.
                memcpy(w->last->value, w->current, size_t(w->length));
                w->last->time = now;
            }
        }
        if (fresh != small) free(fresh);
    }
}
