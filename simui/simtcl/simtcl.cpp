/*
 * Registers the simulator's Tcl commands and connects each one to the cmd_* and signal functions
 * declared in simcmds.h. Pointers cross the Tcl boundary as handle texts: an underscore, lowercase
 * hex digits and a type suffix, or the word "NULL". read_handle parses them and accepts either the
 * expected suffix or an equivalent spelling from the equivalence table, with recent matches
 * cached. Node and callback handles are also checked against live objects before use. The signal
 * command creates a per-node object command whose methods re-evaluate the matching signal_*
 * command at global level with the node's handle.
 */
#include "simtcl.h"

#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "kmem.h"
#include "simcmds.h"

// ---------------------------------------------------------------------------
// Handle texts and type equivalences

namespace {

// One equivalence rule: a type prefix and the prefixes that may stand in for it when a handle's
// suffix is compared.
struct equivalence {
    std::string name;
    std::vector<std::string> equivalents;
};

// Filled once by register_equivalences. Until then the table and the cache are empty, so
// type_matches accepts only an exact suffix.
std::vector<equivalence> equivalences;
// The last successful equivalence matches (type part, expected type).
std::vector<std::pair<std::string, std::string>> equivalence_cache;
// Cache capacity. When the cache is full the front entry is dropped, and hits never reorder
// entries, so eviction follows insertion order.
constexpr size_t EQUIVALENCE_CACHE = 8;

// Safe to call repeatedly: once the table is filled, later calls return at once. Rules are looked
// up by the expected type's prefix, so each direction of an equivalence needs its own entry.
void register_equivalences() {
    if (!equivalences.empty()) return;
    equivalences = {
        {"_signed_long", {"_long"}},
        {"_long", {"_unsigned_long", "_signed_long"}},
        {"_heap_string", {"_char_p"}},
        {"_char_p", {"_heap_string"}},
        {"_interface_s", {"_interface_t", "_struct_interface_s"}},
        {"_interface_t", {"_struct_interface_s", "_interface_s"}},
        {"_unsigned_long", {"_long"}},
        {"_signed_int", {"_int"}},
        {"_unsigned_short", {"_short"}},
        {"_signed_short", {"_short"}},
        {"_unsigned_int", {"_int"}},
        {"_short", {"_unsigned_short", "_signed_short"}},
        {"_int", {"_unsigned_int", "_signed_int"}},
        {"_struct_interface_s", {"_interface_t", "_interface_s"}},
    };
}

// Tries an exact match, then the cache, then every rule whose name is a prefix of expected. For a
// matching rule it swaps that prefix for each equivalent and compares the whole type. Example:
// expected "_interface_t_p" matches rule "_interface_t" with rest "_p", so "_interface_s_p" and
// "_struct_interface_s_p" are accepted.
bool type_matches(const std::string &type, const char *expected) {
    if (type == expected) return true;
    for (auto &c : equivalence_cache)
        if (c.first == type && c.second == expected) return true;
    // A rule name longer than expected cannot be its prefix, so such rules are skipped before
    // strncmp.
    size_t elen = strlen(expected);
    for (auto &e : equivalences) {
        if (elen < e.name.size() || strncmp(expected, e.name.c_str(), e.name.size()) != 0)
            continue;
        std::string rest(expected + e.name.size());
        for (auto &q : e.equivalents) {
            if (type == q + rest) {
                // Only successes found through the rules are cached; exact matches return before
                // reaching this point.
                if (equivalence_cache.size() == EQUIVALENCE_CACHE)
                    equivalence_cache.erase(equivalence_cache.begin());
                equivalence_cache.emplace_back(type, expected);
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Hex digits are produced least significant first and then reversed. Example: pointer 0x1a2b with
// "_interface_t_p" gives "_1a2b_interface_t_p". A null pointer gives "NULL" whatever the type.
std::string make_handle(const void *pointer, const char *type) {
    if (!pointer) return "NULL";
    uintptr_t v = reinterpret_cast<uintptr_t>(pointer);
    std::string digits;
    do {
        digits += "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    return "_" + std::string(digits.rbegin(), digits.rend()) + type;
}

// On success *out holds the pointer. On failure *out is left untouched and *received holds what
// was refused: the whole text when it lacks the leading underscore, otherwise only the type part.
// "NULL" is accepted for every expected type.
bool read_handle(const char *text, const char *expected, void **out, std::string *received) {
    if (*text != '_') {
        if (strcmp(text, "NULL") == 0) {
            *out = nullptr;
            return true;
        }
        *received = text;
        return false;
    }
    const char *p = text + 1;
    uintptr_t v = 0;
    // Parsing stops at the first character that is not a lowercase hex digit. Every suffix starts
    // with '_', so "_1a2b_interface_t_p" splits into 0x1a2b and "_interface_t_p". A handle with no
    // digits at all reads as a null pointer.
    while ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')) {
        v = v * 16 + uintptr_t(*p <= '9' ? *p - '0' : *p - 'a' + 10);
        p++;
    }
    std::string type(p);
    if (!type_matches(type, expected)) {
        *received = type;
        return false;
    }
    *out = reinterpret_cast<void *>(v);
    return true;
}

// ---------------------------------------------------------------------------
// Argument helpers

namespace {

// Suffixes used for node and callback handles. IFACE also accepts the spellings listed under the
// "_interface_t" rule.
const char *const IFACE = "_interface_t_p";
const char *const CALLBACK = "_callback_t_p";

// The result reads "Wrong # args. " followed by the command's usage text.
int wrong_args(Tcl_Interp *interp, const char *usage) {
    Tcl_SetResult(interp, const_cast<char *>("Wrong # args. "), TCL_STATIC);
    Tcl_AppendResult(interp, usage, (char *)nullptr);
    return TCL_ERROR;
}

int type_error(Tcl_Interp *interp, const char *command, const char *expected,
               const std::string &received) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "Type error in argument 1 of ", command, ". Expected ", expected,
                     ", received ", received.c_str(), (char *)nullptr);
    return TCL_ERROR;
}

// A handle that reads well but names no live object is refused.
int stale_handle(Tcl_Interp *interp, const char *command, const char *text) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "Invalid object in argument 1 of ", command, ": ", text,
                     (char *)nullptr);
    return TCL_ERROR;
}

// Returns false with *code holding TCL_ERROR and an error message in the result. A "NULL" handle
// skips the liveness check and yields a null *node, so every caller must handle null itself.
bool get_node(Tcl_Interp *interp, const char *command, Tcl_Obj *arg, interface_t **node,
              int *code) {
    void *p = nullptr;
    std::string received;
    const char *text = Tcl_GetString(arg);
    if (!read_handle(text, IFACE, &p, &received)) {
        *code = type_error(interp, command, IFACE, received);
        return false;
    }
    if (p && !is_live_interface(static_cast<interface_t *>(p))) {
        *code = stale_handle(interp, command, text);
        return false;
    }
    *node = static_cast<interface_t *>(p);
    return true;
}

void tcl_error_null() { tcl_error("Null signal descriptor"); }

// A null text becomes an empty result. Tcl_NewStringObj copies the text, so a later command that
// overwrites the shared command text buffer cannot change a result already set.
void set_text(Tcl_Interp *interp, const char *text) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text ? text : "", -1));
}

// Needs objc and interp in scope. The count includes the command word itself, so a command with
// one argument checks for 2.
#define CHECK_ARGS(n, usage) \
    if (objc != (n)) return wrong_args(interp, usage)

// Declares the node variable in the caller's scope and returns the error code from the enclosing
// command procedure when the handle is refused.
#define GET_NODE(name, index, command)                                    \
    interface_t *name = nullptr;                                          \
    {                                                                     \
        int code_;                                                        \
        if (!get_node(interp, command, objv[index], &name, &code_)) return code_; \
    }

// ---------------------------------------------------------------------------
// Command procedures

int simfor(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "simfor duration ");
    // The duration text is passed unparsed; cmd_simfor decides what it accepts and what it
    // returns.
    set_text(interp, cmd_simfor(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int get_time(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(1, "get_time ");
    set_text(interp, cmd_get_time());
    return TCL_OK;
}

int insert_refresh_handler(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "insert_refresh_handler command ");
    // The script is stored for run_refresh_handlers, and the command's own result is empty.
    add_refresh_handler(Tcl_GetString(objv[1]));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int vec_str(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "vec_str vector ");
    set_text(interp, cmd_vec_str(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int vec_int(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "vec_int vector ");
    set_text(interp, cmd_vec_int(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int vec_uint(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "vec_uint vector ");
    set_text(interp, cmd_vec_uint(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int str_vec(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "str_vec str ");
    set_text(interp, cmd_str_vec(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int uint_vec(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "uint_vec str len ");
    int len;
    // A non-integer length leaves Tcl's own conversion error in the result.
    if (Tcl_GetIntFromObj(interp, objv[2], &len) != TCL_OK) return TCL_ERROR;
    set_text(interp, cmd_uint_vec(Tcl_GetString(objv[1]), len));
    return TCL_OK;
}

int int_vec(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "int_vec str len ");
    int len;
    if (Tcl_GetIntFromObj(interp, objv[2], &len) != TCL_OK) return TCL_ERROR;
    set_text(interp, cmd_int_vec(Tcl_GetString(objv[1]), len));
    return TCL_OK;
}

int lookup_signal(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "lookup_signal name ");
    // A name that finds no signal returns "NULL" because make_handle maps a null pointer to that
    // word.
    set_text(interp, make_handle(cmd_lookup_signal(Tcl_GetString(objv[1])), IFACE).c_str());
    return TCL_OK;
}

int destroy_callback(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "destroy_callback cb ");
    void *p = nullptr;
    std::string received;
    const char *text = Tcl_GetString(objv[1]);
    if (!read_handle(text, CALLBACK, &p, &received))
        return type_error(interp, "destroy_callback", CALLBACK, received);
    // A "NULL" handle passes both checks, and the null pointer is handed to cmd_destroy_callback.
    if (p && !is_live_callback(static_cast<callback_t *>(p)))
        return stale_handle(interp, "destroy_callback", text);
    cmd_destroy_callback(static_cast<callback_t *>(p));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int stop_sim(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(1, "stop_sim ");
    cmd_stop_sim();
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int ls(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(1, "ls ");
    // cmd_ls returns a heap text, which is freed once set_text has copied it.
    char *text = cmd_ls();
    set_text(interp, text);
    free(text);
    return TCL_OK;
}

int lsblock(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(1, "lsblock ");
    char *text = cmd_lsblock();
    set_text(interp, text);
    free(text);
    return TCL_OK;
}

int dcd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "dcd dir ");
    set_text(interp, cmd_dcd(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int dpwd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(1, "dpwd ");
    set_text(interp, cmd_dpwd());
    return TCL_OK;
}

int value(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "value name ");
    set_text(interp, cmd_value(Tcl_GetString(objv[1])));
    return TCL_OK;
}

int subvalue(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "subvalue name no ");
    int no;
    if (Tcl_GetIntFromObj(interp, objv[2], &no) != TCL_OK) return TCL_ERROR;
    set_text(interp, cmd_subvalue(Tcl_GetString(objv[1]), no));
    return TCL_OK;
}

int schedule(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "schedule name value ");
    cmd_schedule(Tcl_GetString(objv[1]), Tcl_GetString(objv[2]));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// Shared body of the four name-based commands: watch selects watch (1) or trace (0), and on
// selects adding (1) or removing (0).
int watch_trace(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], const char *usage,
                int watch, int on) {
    CHECK_ARGS(2, usage);
    cmd_watch_trace(Tcl_GetString(objv[1]), watch, on);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int addtrace(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return watch_trace(i, c, v, "addtrace name ", 0, 1);
}
int rmtrace(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return watch_trace(i, c, v, "rmtrace name ", 0, 0);
}
int addwatch(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return watch_trace(i, c, v, "addwatch name ", 1, 1);
}
int rmwatch(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return watch_trace(i, c, v, "rmwatch name ", 1, 0);
}

// With a null handle this reports the error through tcl_error_null but returns TCL_OK with an
// empty result. Otherwise the new name is duplicated and stored before the old one is freed, and
// the result is the stored copy.
int signal_name_set(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "signal_name_set { interface_t * } { char * } ");
    GET_NODE(node, 1, "signal_name_set");
    const char *text = Tcl_GetString(objv[2]);
    if (!node) {
        tcl_error_null();
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    char *old = node->name;
    node->name = sim_strdup(text);
    free(old);
    set_text(interp, node->name);
    return TCL_OK;
}

// Shared by signal_name_get and signal_name, which differ only in usage text and the command name
// used in error messages.
int name_of(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], const char *usage,
            const char *command) {
    CHECK_ARGS(2, usage);
    GET_NODE(node, 1, command);
    if (!node) {
        tcl_error_null();
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    set_text(interp, node->name);
    return TCL_OK;
}

int signal_name_get(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return name_of(i, c, v, "signal_name_get { interface_t * } ", "signal_name_get");
}
int signal_name(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return name_of(i, c, v, "signal_name { interface_t * } ", "signal_name");
}

int signal_value(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(2, "signal_value { interface_t * } ");
    GET_NODE(node, 1, "signal_value");
    set_text(interp, get_signal_value(node));
    return TCL_OK;
}

int signal_subvalue(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "signal_subvalue { interface_t * } no ");
    GET_NODE(node, 1, "signal_subvalue");
    int no;
    if (Tcl_GetIntFromObj(interp, objv[2], &no) != TCL_OK) return TCL_ERROR;
    set_text(interp, get_signal_subvalue(node, no));
    return TCL_OK;
}

int signal_schedule(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "signal_schedule { interface_t * } value ");
    GET_NODE(node, 1, "signal_schedule");
    schedule_signal_value(node, Tcl_GetString(objv[2]));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// Applies set_watch_trace to hex_view_of(node) with the same watch and on flags as watch_trace. A
// null handle only reports an error, and the result is always empty.
int node_watch(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], const char *usage,
               const char *command, int watch, int on) {
    CHECK_ARGS(2, usage);
    GET_NODE(node, 1, command);
    if (!node) tcl_error_null();
    else set_watch_trace(hex_view_of(node), watch, on);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int signal_watch(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return node_watch(i, c, v, "signal_watch { interface_t * } ", "signal_watch", 1, 1);
}
int signal_trace(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return node_watch(i, c, v, "signal_trace { interface_t * } ", "signal_trace", 0, 1);
}
int signal_unwatch(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return node_watch(i, c, v, "signal_unwatch { interface_t * } ", "signal_unwatch", 1, 0);
}
int signal_untrace(ClientData, Tcl_Interp *i, int c, Tcl_Obj *const v[]) {
    return node_watch(i, c, v, "signal_untrace { interface_t * } ", "signal_untrace", 0, 0);
}

// The node is passed on without a null check here. The result is the new record's callback handle,
// or "NULL" when no record is returned.
int signal_event_callback(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    CHECK_ARGS(3, "signal_event_callback { interface_t * } cmd ");
    GET_NODE(node, 1, "signal_event_callback");
    callback_t *r = add_event_callback(interp, node, Tcl_GetString(objv[2]));
    set_text(interp, make_handle(r, CALLBACK).c_str());
    return TCL_OK;
}

// ---------------------------------------------------------------------------
// The signal object command

int call_signal_command(Tcl_Interp *interp, const std::string &command, interface_t *node,
                        int objc, Tcl_Obj *const objv[]) {
    // Builds the words: command name, the node's handle, then every argument after the method.
    // Example: "sig value" becomes "signal_value _1a2b_interface_t_p". The references are held
    // across the evaluation so the new objects are freed afterwards, while objv entries keep their
    // previous counts.
    std::vector<Tcl_Obj *> words;
    words.push_back(Tcl_NewStringObj(command.c_str(), -1));
    words.push_back(Tcl_NewStringObj(make_handle(node, IFACE).c_str(), -1));
    for (int i = 2; i < objc; i++) words.push_back(objv[i]);
    for (auto *w : words) Tcl_IncrRefCount(w);
    int code = Tcl_EvalObjv(interp, int(words.size()), words.data(), TCL_EVAL_GLOBAL);
    for (auto *w : words) Tcl_DecrRefCount(w);
    return code;
}

// data is the node pointer bound when the object command was created. Forwarded methods rebuild
// its handle, so get_node checks the node's liveness again in the target command. cget -this
// returns the handle without that check.
int signal_object_command(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    interface_t *node = static_cast<interface_t *>(data);
    if (objc < 2) {
        Tcl_SetResult(interp,
                      const_cast<char *>("signal methods : { cget configure name value subvalue "
                                         "schedule watch trace unwatch untrace event_callback  }"),
                      TCL_STATIC);
        return TCL_ERROR;
    }
    std::string method = Tcl_GetString(objv[1]);
    static const char *const forwarded[] = {"name",  "value",   "subvalue", "schedule",
                                            "watch", "trace",   "unwatch",  "untrace",
                                            "event_callback"};
    for (const char *m : forwarded)
        if (method == m) return call_signal_command(interp, "signal_" + method, node, objc, objv);
    // Any prefix of at least two characters selects the method, so "co" through "configure" all
    // work. Forwarded names were already matched exactly.
    if (method.size() >= 2 && std::string("configure").compare(0, method.size(), method) == 0) {
        if (objc < 4) {
            Tcl_SetResult(interp, const_cast<char *>("{ -name  }"), TCL_STATIC);
            return TCL_ERROR;
        }
        // Options come in "-name value" pairs, each evaluated as signal_name_set. The first
        // failing or malformed pair stops the loop, and pairs before it stay applied.
        for (int i = 2; i < objc; i += 2) {
            if (i + 1 >= objc) {
                Tcl_SetResult(interp, const_cast<char *>("{ -name  }"), TCL_STATIC);
                return TCL_ERROR;
            }
            if (strcmp(Tcl_GetString(objv[i]), "-name") != 0) {
                Tcl_SetResult(interp,
                              const_cast<char *>("Invalid configure option. Must be { -name  }"),
                              TCL_STATIC);
                return TCL_ERROR;
            }
            Tcl_Obj *words[3] = {Tcl_NewStringObj("signal_name_set", -1),
                                 Tcl_NewStringObj(make_handle(node, IFACE).c_str(), -1),
                                 objv[i + 1]};
            for (auto *w : words) Tcl_IncrRefCount(w);
            int code = Tcl_EvalObjv(interp, 3, words, TCL_EVAL_GLOBAL);
            for (auto *w : words) Tcl_DecrRefCount(w);
            if (code != TCL_OK) return code;
        }
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    // Same prefix rule as configure, so "cg" is enough. Exactly one option word must follow.
    if (method.size() >= 2 && std::string("cget").compare(0, method.size(), method) == 0) {
        if (objc != 3) {
            Tcl_SetResult(interp, const_cast<char *>("{ -this -name  }"), TCL_STATIC);
            return TCL_ERROR;
        }
        std::string option = Tcl_GetString(objv[2]);
        if (option == "-name") {
            Tcl_Obj *words[2] = {Tcl_NewStringObj("signal_name_get", -1),
                                 Tcl_NewStringObj(make_handle(node, IFACE).c_str(), -1)};
            for (auto *w : words) Tcl_IncrRefCount(w);
            int code = Tcl_EvalObjv(interp, 2, words, TCL_EVAL_GLOBAL);
            for (auto *w : words) Tcl_DecrRefCount(w);
            return code;
        }
        if (option == "-this") {
            set_text(interp, make_handle(node, IFACE).c_str());
            return TCL_OK;
        }
        Tcl_SetResult(interp,
                      const_cast<char *>("Invalid cget option. Must be { -this -name  }"),
                      TCL_STATIC);
        return TCL_ERROR;
    }
    Tcl_SetResult(interp,
                  const_cast<char *>("Invalid Method. Must be { cget configure name value "
                                     "subvalue schedule watch trace unwatch untrace "
                                     "event_callback }"),
                  TCL_STATIC);
    return TCL_ERROR;
}

// Accepts "signal -this handle", which names the object after the handle text, or "signal name
// -this handle". A first word of "-args", or any other shape, gets "No constructor available."
// Words after the handle are ignored.
int signal(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    std::string name;
    const char *handle = nullptr;
    if (objc >= 2 && strcmp(Tcl_GetString(objv[1]), "-this") == 0) {
        if (objc < 3) {
            Tcl_SetResult(interp, const_cast<char *>("wrong # args."), TCL_STATIC);
            return TCL_ERROR;
        }
        handle = Tcl_GetString(objv[2]);
        name = handle;
    } else if (objc >= 3 && strcmp(Tcl_GetString(objv[1]), "-args") != 0 &&
               strcmp(Tcl_GetString(objv[2]), "-this") == 0) {
        if (objc < 4) {
            Tcl_SetResult(interp, const_cast<char *>("wrong # args."), TCL_STATIC);
            return TCL_ERROR;
        }
        name = Tcl_GetString(objv[1]);
        handle = Tcl_GetString(objv[3]);
    } else {
        Tcl_SetResult(interp, const_cast<char *>("No constructor available."), TCL_STATIC);
        return TCL_ERROR;
    }
    void *p = nullptr;
    std::string received;
    if (!read_handle(handle, IFACE, &p, &received)) {
        Tcl_SetResult(interp, const_cast<char *>("Type error. not a signal object."), TCL_STATIC);
        return TCL_ERROR;
    }
    // A "NULL" handle skips the liveness check, so the object command can be bound to a null node.
    if (p && !is_live_interface(static_cast<interface_t *>(p)))
        return stale_handle(interp, "signal", handle);
    Tcl_CmdInfo info;
    // An existing command of that name, built-in or not, is never replaced.
    if (Tcl_GetCommandInfo(interp, name.c_str(), &info)) {
        Tcl_SetResult(interp, const_cast<char *>("Object name already exists!"), TCL_STATIC);
        return TCL_ERROR;
    }
    // No delete procedure is given, so removing the object command leaves the node untouched.
    Tcl_CreateObjCommand(interp, name.c_str(), signal_object_command, p, nullptr);
    set_text(interp, name.c_str());
    return TCL_OK;
}

} // namespace

// Returns 1 for a null interpreter, otherwise TCL_OK. Every command is registered with no client
// data. The equivalence table is filled last, and it must be filled before handles with equivalent
// suffixes are accepted.
int init_sim_commands(Tcl_Interp *interp) {
    if (!interp) return 1;
    struct entry {
        const char *name;
        Tcl_ObjCmdProc *proc;
    };
    static const entry commands[] = {
        {"simfor", simfor},
        {"get_time", get_time},
        {"insert_refresh_handler", insert_refresh_handler},
        {"vec_str", vec_str},
        {"vec_int", vec_int},
        {"vec_uint", vec_uint},
        {"str_vec", str_vec},
        {"uint_vec", uint_vec},
        {"int_vec", int_vec},
        {"lookup_signal", lookup_signal},
        {"destroy_callback", destroy_callback},
        {"stop_sim", stop_sim},
        {"ls", ls},
        {"lsblock", lsblock},
        {"dcd", dcd},
        {"dpwd", dpwd},
        {"value", value},
        {"subvalue", subvalue},
        {"schedule", schedule},
        {"addtrace", addtrace},
        {"rmtrace", rmtrace},
        {"addwatch", addwatch},
        {"rmwatch", rmwatch},
        {"signal_name_set", signal_name_set},
        {"signal_name_get", signal_name_get},
        {"signal_name", signal_name},
        {"signal_value", signal_value},
        {"signal_subvalue", signal_subvalue},
        {"signal_schedule", signal_schedule},
        {"signal_watch", signal_watch},
        {"signal_trace", signal_trace},
        {"signal_unwatch", signal_unwatch},
        {"signal_untrace", signal_untrace},
        {"signal_event_callback", signal_event_callback},
        {"signal", signal},
    };
    for (const entry &c : commands) Tcl_CreateObjCommand(interp, c.name, c.proc, nullptr, nullptr);
    register_equivalences();
    return TCL_OK;
}
