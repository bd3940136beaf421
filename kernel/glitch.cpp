/*
 * Carries out VITAL glitch handling for one-byte std_ulogic outputs. vital_glitch compares the new
 * value and time with the scheduled_time, glitch_time and scheduled_value kept in the caller's
 * vital_glitch_data_t, optionally reports the glitch through vital_report and schedules an 'X',
 * then schedules the new value and records it as the scheduled one. make_transaction builds
 * one-byte transactions from the signal's word array, and enqueue places them after preemption
 * and, for inertial ones, rejection. create_signal_record builds a bare scope node and description
 * for a value and its wake lists.
 */
#include "glitch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "ksched.h"
#include "names.h"

namespace {

// Indexed by std_ulogic position, so position 1 prints as 'X'.
const char STD_ULOGIC_CHARS[] = "UX01ZWLH-";

char logic_char(uint8_t v) { return v < 9 ? STD_ULOGIC_CHARS[v] : '?'; }

// Text of a VHDL string descriptor: text pointer, direction, low, high,
// length.
std::string string_descriptor_text(const void *descriptor) {
    if (!descriptor) return "";
    const uint32_t *w = static_cast<const uint32_t *>(descriptor);
    // Word 0 is taken as a 32-bit text address and word 4 as the length, which is capped at 1023
    // characters.
    const char *text = reinterpret_cast<const char *>(static_cast<uintptr_t>(w[0]));
    uint32_t length = w[4];
    if (!text) return "";
    if (length > 1023) length = 1023;
    return std::string(text, length);
}

std::string ns_text(sim_time_t t) {
    char buf[64];
    // Divides by 1e6 for the figures labelled "ns" in the glitch message; %g drops trailing zeros,
    // e.g. 2500000 gives "2.5".
    snprintf(buf, sizeof buf, "%g", double(t) / 1e6);
    return buf;
}

transaction_t *make_transaction(const uint32_t *signal, uint8_t value, sim_time_t time,
                                uint32_t flags) {
    transaction_t *t = alloc_transaction(1);
    t->time = time;
    t->period = 0;
    t->reserved = 0;
    t->flags = flags;
    t->length = 1;
    t->value = t->inline_value;
    memset(t->inline_value, 0, 4);
    t->inline_value[0] = value;
    // Signal words 1 to 5 give target, state, state2, event2 and the transaction wake list; the
    // event wake list is always empty_wake_list.
    t->target = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(signal[1]));
    t->state = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(signal[2]));
    t->state2 = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(signal[3]));
    t->event2 = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(signal[4]));
    t->event_wakes = reinterpret_cast<uint32_t *>(empty_wake_list);
    t->trans_wakes = reinterpret_cast<uint32_t *>(static_cast<uintptr_t>(signal[5]));
    return t;
}

void enqueue(transaction_t *t) {
    transaction_t *after = preempt_transport(t->target, t);
    // Transport transactions only preempt later ones; inertial ones also go through
    // reject_inertial, which may move the insertion point.
    if (!(t->flags & TR_TRANSPORT)) after = reject_inertial(t->target, t->value, after);
    queue_transaction(t, after);
}

} // namespace

extern "C" void vital_report(int32_t severity, const char *text) {
    static const char *const forms[] = {"note", "warning", "error", "failure"};
    // Severities 0 to 3 map to note, warning, error and failure; anything else is a fatal error.
    if (severity < 0 || severity > 3) kernel_fatal_error("S0001 : Internal error: vital_report");
    std::string line = std::string("Report ") + forms[severity] + ": " + text;
    // A failure goes through kernel_message and halts the simulation; the other severities are
    // written as a line and leave the simulator busy.
    if (severity == 3) {
        halted_flag = 1;
        kernel_message(line.c_str());
        sim_state = SIM_HALTED;
    } else {
        kernel_write_line(line.c_str());
        sim_state = SIM_BUSY;
    }
}

extern "C" void vital_glitch(const uint32_t *signal, vital_glitch_data_t *glitch,
                             const void *port_name, uint32_t new_value, const sim_time_t *delay,
                             uint32_t mode, uint32_t x_on, uint32_t message_on,
                             uint32_t severity) {
    uint8_t v = uint8_t(new_value);
    mode &= 0xFF;
    sim_time_t now = kernel_header->now;
    sim_time_t t = now + *delay;
    sim_time_t &s = glitch->scheduled_time;
    sim_time_t &g = glitch->glitch_time;
    uint8_t &sv = glitch->scheduled_value;
    // Flags for the new transactions: signal word 6 in the upper 16 bits, 0x10 added when words 0
    // and 1 differ, and transport only in mode 3.
    uint32_t d = signal[6] << 16;
    if (signal[0] != signal[1]) d += 0x10;
    if (mode == 3) d += TR_TRANSPORT;
    // Only modes 0 and 1 detect glitches; any other mode goes straight to scheduling the new
    // value.
    if (mode == 0 || mode == 1) {
        bool glitch_found = false;
        // The earlier output has already taken effect: an unchanged value schedules nothing,
        // otherwise the new time becomes the glitch time.
        if (s <= now) {
            if (v == sv) return;
            g = t;
        } else if (t <= g && t <= s) {
            g = t;
        } else if (g <= now) {
            if (v == sv && s < t) t = s;
        } else if (v == sv && s == g) {
            if (s < t) t = s;
            g = t;
        } else {
            glitch_found = true;
        }
        if (glitch_found) {
            if (message_on & 0xFF) {
                std::string text = "VitalGlitch: GLITCH Detected on port " +
                                   string_descriptor_text(port_name) +
                                   " ; Preempted Future Value := " + logic_char(sv) + " @ " +
                                   ns_text(g) + "ns; Newly Scheduled Value := " + logic_char(v) +
                                   " @ " + ns_text(t) + "ns;";
                vital_report(int32_t(severity & 0xFF), text.c_str());
            }
            // Mode 1 moves the glitch time, and so the 'X', to the current time.
            if (mode == 1) g = now;
            if (x_on & 0xFF) {
                enqueue(make_transaction(signal, 1, g, d));
                // The following new-value transaction becomes transport, so reject_inertial cannot
                // remove the 'X' just queued.
                d += TR_TRANSPORT;
            }
        }
    }
    transaction_t *n = make_transaction(signal, v, t, d);
    // The scheduled value and time are recorded before queueing, and the next call compares
    // against them.
    sv = v;
    s = t;
    enqueue(n);
}

extern "C" void *create_signal_record(void *value, int32_t *event_wakes, int32_t *trans_wakes) {
    auto *node = static_cast<scope_node_t *>(sim_malloc(32));
    // Both blocks are zeroed, so every field not set below is zero or null.
    memset(node, 0, 32);
    auto *info = static_cast<object_info_t *>(sim_malloc(48));
    memset(info, 0, 48);
    info->value = uint32_t(reinterpret_cast<uintptr_t>(value));
    // -1 marks no state2 or event2; value_address in force.cpp tests event2 against -1.
    info->state2 = -1;
    info->event2 = -1;
    info->event_wake = event_wakes;
    info->trans_wake = trans_wakes;
    node->info = info;
    return node;
}
