// Elaborator name table, scopes and messages.
#include "elab_names.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "context.h"
#include "diag.h"
#include "names.h"
#include "pools.h"
#include "typerules.h"

namespace elab {

namespace {

// Operator functions are reserved words under their elaborator spelling.
const FixedName kOperatorFunctions[] = {
    {"f_mul", 3},   {"f_eq", 7},    {"f_lt", 9},    {"f_gt", 10},   {"f_cat", 12},     {"f_add", 14},
    {"f_sub", 15},  {"f_div", 16},  {"f_exp", 22},  {"f_neq", 26},  {"f_geq", 27},     {"f_leq", 28},
    {"f_abs", 41},  {"f_and", 46},  {"f_nand", 82}, {"f_nor", 85},  {"f_not", 86},     {"f_or", 91},
    {"f_rem", 100}, {"f_xor", 119}, {"f_xnor", 348}, {"f_rol", 341}, {"f_ror", 342},   {"f_sla", 343},
    {"f_sll", 344}, {"f_sra", 345}, {"f_srl", 346}, {"f_to_int", 494}, {"f_to_real", 495},
};

// Linear scan of the operator table; elab_init_names uses it so that a reserved word whose id is
// also an operator function is entered only once, under its f_ spelling.
bool is_operator_function_id(int id) {
    for (const FixedName& f : kOperatorFunctions)
        if (f.id == id) return true;
    return false;
}

// Predefined names the elaborator does not enter.
bool skipped_name(int id) {
    // Both range tests are inclusive at their lower bound; the upper one is inclusive at 359 and
    // exclusive at 496.
    return id == N_GUARD || id == N_DELAY_LENGTH || (id >= 352 && id <= 359) || (id >= N_C128 && id < 496);
}

// Prefix that elab_format puts before each message when not empty; set_place keeps at most 1024
// characters of it.
std::string g_place;
// Innermost frame of the scope stack, linked outward through next; elab_init_symbols resets it and
// opens the base frame, which has no owner.
ElabScope* g_scopes = nullptr;
// Filled by elab_init_symbols and handed out read-only through error_objects.
ErrorObjects g_errors{};

// Prints "Error text." with no place and "place : Error text." with one, flushing every line. It
// leaves the counters alone: elab_error and elab_warning count before calling it.
void elab_format(DiagKind kind, const char* text) {
    const char* word = kind == DiagKind::Warning ? "Warning" : "Error";
    std::FILE* out = actx().out;
    if (g_place.empty()) std::fprintf(out, "%s %s.\n", word, text);
    else std::fprintf(out, "%s : %s %s.\n", g_place.c_str(), word, text);
    std::fflush(out);
}

// Error objects are anonymous and go into the innermost list, so a frame must already be open;
// elab_init_symbols opens the base frame before making any.
SymObject* make_error_object(int32_t kind) {
    SymObject* o = new_anonymous_object(kind);
    decl_list_add(g_scopes->list, o);
    return o;
}

// Returns a reference to the region field inside the kind's payload, so callers can both read and
// assign it. Generate, process and library objects share one payload layout; every other kind ends
// in fatal_error.
RegionList*& region_slot(SymObject* unit) {
    switch (unit->kind) {
    case KIND_COMPONENT: return static_cast<ComponentPayload*>(unit->payload)->region;
    case KIND_ENTITY: return static_cast<EntityPayload*>(unit->payload)->region;
    case KIND_PACKAGE: return static_cast<PackagePayload*>(unit->payload)->region;
    case KIND_LOOP: return static_cast<LoopPayload*>(unit->payload)->region;
    case KIND_GENERATE:
    case KIND_PROCESS:
    case KIND_LIBRARY: return static_cast<RegionPayload*>(unit->payload)->region;
    case KIND_SUBPROGRAM: return static_cast<SubprogramPayload*>(unit->payload)->region;
    case KIND_ARCHITECTURE: return static_cast<ArchitecturePayload*>(unit->payload)->region;
    case KIND_BLOCK: return static_cast<BlockPayload*>(unit->payload)->region;
    default: fatal_error("C0034 : Internal error: ident_scope");
    }
}

} // namespace

// ---- Names ------------------------------------------------------------------

void elab_init_names() {
    // Clears the name table and makes it the current one before anything is entered.
    init_keywords();
    prs_symtab* t = name_table();
    prs_symtab_clear(t);
    prs_set_symtab(t);
    // Reserved words go in at level 0, except those also listed as operator functions; those are
    // entered in the next loop under their f_ spelling.
    for (const FixedName& k : kReservedWords)
        if (!is_operator_function_id(k.id)) prs_add_symbol_to(0, k.text, k.id, t);
    for (const FixedName& f : kOperatorFunctions) prs_add_symbol_to(0, f.text, f.id, t);
    // Predefined names go in at level 1, minus the ids that skipped_name picks.
    for (const FixedName& p : kPredefinedNames)
        if (!skipped_name(p.id)) prs_add_symbol_to(1, p.text, p.id, t);
}

const char* name_text(int32_t id) {
    prs_symbol* e = prs_find_code_in(name_table(), id);
    return e ? e->name : "unknown";
}

int32_t elab_name_id(const char* text) { return name_id(text); }

bool elab_texts_equal(const char* a, const char* b) {
    // When either text is an extended identifier the comparison is exact, so case matters;
    // otherwise the analyzer's case-blind comparison decides.
    if (a[0] == '\\' || b[0] == '\\') return std::strcmp(a, b) == 0;
    return prs_name_equal(a, b) != 0;
}

// Codes 0 to 16 map through kSymbols. Entry 6 is null, so code 6 falls through to the switch and
// then to name_text. Examples: code 5 gives "[;]", code 21 gives "[=>]", and an unlisted code
// gives its name text in brackets.
std::string elab_token_text(int code) {
    static const char* const kSymbols[] = {"(", ")", ",", "*", "|", ";", nullptr, "=", ":", "<", ">",
                                           ".", "&", "'", "+", "-", "/"};
    std::string t;
    if (code >= 0 && code <= 16 && kSymbols[code]) t = kSymbols[code];
    else switch (code) {
        case 17: t = "REAL NUMBER"; break;
        case 18: t = "INTEGER NUMBER"; break;
        case 19: t = "NAME"; break;
        case 20: t = "\""; break;
        case 21: t = "=>"; break;
        case 22: t = "**"; break;
        case 23: t = ":="; break;
        case 24: t = "UNKNOWN"; break;
        case 25: t = "END OF FILE"; break;
        case 26: t = "/="; break;
        case 27: t = ">="; break;
        case 28: t = "<="; break;
        case 29: t = "<>"; break;
        case 120: case 121: case 122: case 124: case 269: t = "STRING"; break;
        case 125: t = "COMMENT"; break;
        case 287: t = "range"; break;
        default: t = name_text(code);
    }
    return "[" + t + "]";
}

// ---- Messages ---------------------------------------------------------------

void set_place(const std::string& text) { g_place = text.substr(0, 1024); }
const std::string& place_text() { return g_place; }

// Routes the shared diagnostics through elab_format, so they print with the same place prefix and
// layout.
void install_elab_messages() { actx().format_hook = elab_format; }

void elab_error(const char* text) {
    ++actx().error_count;
    elab_format(DiagKind::Error, text);
}

void elab_warning(const char* text) {
    ++actx().warning_count;
    elab_format(DiagKind::Warning, text);
}

// Unlike elab_error, it ignores the place text and prints no closing period, but it still counts
// an error.
void elab_file_error(const char* file, int line, const char* text) {
    ++actx().error_count;
    std::fprintf(actx().out, "%s(%d): Error %s\n", file, line, text);
    std::fflush(actx().out);
}

// Not counted, and printed without the place prefix.
void elab_print(const char* text) {
    std::fprintf(actx().out, "%s\n", text);
    std::fflush(actx().out);
}

// ---- Scopes -----------------------------------------------------------------

RegionList* new_decl_list() { return static_cast<RegionList*>(pool_alloc(sizeof(RegionList))); }

// Pushes at the front, so within one list the newest declaration is met first by search_next and
// elab_declare.
void decl_list_add(RegionList* list, SymObject* obj) {
    auto* e = static_cast<RegionEntry*>(pool_alloc(sizeof(RegionEntry)));
    e->object = obj;
    e->next = list->first;
    list->first = e;
}

// The order matters here. The stack is reset and the base frame opened before any error object is
// made, since make_error_object adds to the innermost list. The variable and attribute error
// objects get the error type. Entity, package and component get fresh empty lists, so their region
// slot is not null.
void elab_init_symbols() {
    g_scopes = nullptr;
    elab_open_scope(new_decl_list(), nullptr);
    g_place.clear();
    g_errors.type = make_error_object(KIND_UNIVERSAL_TYPE);
    g_errors.subprogram = make_error_object(KIND_SUBPROGRAM);
    g_errors.component = make_error_object(KIND_COMPONENT);
    g_errors.signal = make_error_object(KIND_SIGNAL);
    g_errors.variable = make_error_object(KIND_VARIABLE);
    static_cast<VariablePayload*>(g_errors.variable->payload)->type = g_errors.type;
    g_errors.entity = make_error_object(KIND_ENTITY);
    g_errors.package = make_error_object(KIND_PACKAGE);
    g_errors.secondary_unit = make_error_object(KIND_SECONDARY_UNIT);
    g_errors.attribute = make_error_object(KIND_ATTRIBUTE);
    static_cast<AttributePayload*>(g_errors.attribute->payload)->type = g_errors.type;
    for (SymObject* u : {g_errors.entity, g_errors.package, g_errors.component}) region_slot(u) = new_decl_list();
}

const ErrorObjects& error_objects() { return g_errors; }

ElabScope* innermost_scope() { return g_scopes; }

void elab_open_scope(RegionList* list, SymObject* owner) {
    auto* f = static_cast<ElabScope*>(pool_alloc(sizeof(ElabScope)));
    f->list = list;
    f->owner = owner;
    f->next = g_scopes;
    g_scopes = f;
}

// Ignored on an empty stack. The base frame can be closed as well, which leaves the stack empty.
void elab_close_scope() {
    if (g_scopes) g_scopes = g_scopes->next;
}

// Pops owned frames down to the first frame without an owner, normally the base frame; running out
// of frames is fatal.
void elab_clear_scopes() {
    while (g_scopes && g_scopes->owner) g_scopes = g_scopes->next;
    if (!g_scopes) fatal_error("C0034 : Internal error: clear_scopes");
}

// Reads the current slot value through region_slot; kinds outside its switch end in fatal_error.
RegionList* elab_ident_scope(SymObject* unit) {
    RegionList*& slot = region_slot(unit);
    return slot;
}

// With fewer than two frames nothing is popped, and a frame with an empty list is popped without
// copying. Entries are copied into new records behind the outer tail, keeping the inner order.
// Example: outer [a,b] and inner [d,c] give outer [a,b,d,c]. Because search runs from the head, an
// outer declaration of the same name is found before a merged one.
void merge_scope() {
    ElabScope* f = g_scopes;
    if (!f || !f->next) return;
    g_scopes = f->next;
    if (!f->list || !f->list->first) return;
    // Append behind the last entry of the outer list, keeping the order.
    RegionList* outer = g_scopes->list;
    RegionEntry** tail = &outer->first;
    while (*tail) tail = &(*tail)->next;
    for (RegionEntry* e = f->list->first; e; e = e->next) {
        auto* c = static_cast<RegionEntry*>(pool_alloc(sizeof(RegionEntry)));
        c->object = e->object;
        *tail = c;
        tail = &c->next;
    }
}

// Searches innermost first, so the nearest open frame of the owner wins; a null owner matches a
// frame without owner.
ElabScope* find_scope_of(SymObject* owner) {
    for (ElabScope* f = g_scopes; f; f = f->next)
        if (f->owner == owner) return f;
    return nullptr;
}

// No duplicate check: the new object always goes into the innermost list.
SymObject* elab_declare_new(int32_t name, int32_t kind) {
    SymObject* o = new_object();
    o->name = name;
    o->kind = kind;
    alloc_payload(o);
    decl_list_add(g_scopes->list, o);
    return o;
}

// A name equal to KIND_NONE skips the check. Only the innermost list is scanned, and the first
// object of the name found is returned with its own kind. No new object is made, even when the
// duplicate is reported.
SymObject* elab_declare(int32_t name, int32_t kind) {
    if (name != KIND_NONE) {
        for (RegionEntry* e = g_scopes->list->first; e; e = e->next) {
            SymObject* o = e->object;
            if (!o || o->name != name) continue;
            bool units = (o->kind == KIND_SECONDARY_UNIT || o->kind == KIND_PRIMARY_UNIT) &&
                         (kind == KIND_SECONDARY_UNIT || kind == KIND_PRIMARY_UNIT) && o->kind != kind;
            if (!units) elab_error("duplicate definition");
            return o;
        }
    }
    return elab_declare_new(name, kind);
}

// The first call starts at the innermost frame; each later call resumes after the previous hit,
// moving outward when a list ends. Once every frame is used up, frame stays null and every further
// call returns null. Shadowed outer declarations are returned too, in turn.
SymObject* search_next(ElabSearch& s) {
    if (!s.started) {
        s.started = true;
        s.frame = g_scopes;
        s.entry = s.frame ? s.frame->list->first : nullptr;
    }
    while (s.frame) {
        while (s.entry) {
            RegionEntry* e = s.entry;
            s.entry = e->next;
            if (e->object && e->object->name == s.name) return e->object;
        }
        s.frame = s.frame->next;
        s.entry = s.frame ? s.frame->list->first : nullptr;
    }
    return nullptr;
}

SymObject* elab_lookup(int32_t name) {
    ElabSearch s;
    s.name = name;
    return search_next(s);
}

// Objects of other kinds are skipped, and the search goes on into outer frames.
SymObject* elab_lookup_kind(int32_t name, int32_t kind) {
    ElabSearch s;
    s.name = name;
    while (SymObject* o = search_next(s))
        if (o->kind == kind) return o;
    return nullptr;
}

namespace {
// The placeholder goes into the innermost list, so later lookups there find it and do not report
// the name again. The message is cut to the buffer size by snprintf.
SymObject* undefined(int32_t name, int32_t kind) {
    SymObject* o = elab_declare_new(name, kind);
    char buf[1100];
    std::snprintf(buf, sizeof buf, "%s is an undefined identifier", name_text(name));
    elab_error(buf);
    return o;
}
} // namespace

SymObject* elab_lookup_or_declare(int32_t name) {
    if (SymObject* o = elab_lookup(name)) return o;
    return undefined(name, KIND_UNDEFINED);
}

SymObject* elab_lookup_kind_or_declare(int32_t name, int32_t kind) {
    if (SymObject* o = elab_lookup_kind(name, kind)) return o;
    return undefined(name, kind);
}

// Only the nearest open frame of the unit is searched, not its region list; null when that frame
// is not open, with no message.
SymObject* elab_lookup_in_unit(SymObject* unit, int32_t suffix) {
    ElabScope* f = find_scope_of(unit);
    if (!f) return nullptr;
    for (RegionEntry* e = f->list->first; e; e = e->next)
        if (e->object && e->object->name == suffix) return e->object;
    return nullptr;
}

// Subprogram objects without a payload are passed over; the nearest match of the index wins.
SymObject* elab_lookup_subprogram(int32_t name, int32_t overload_index) {
    ElabSearch s;
    s.name = name;
    while (SymObject* o = search_next(s))
        if (o->kind == KIND_SUBPROGRAM && o->payload &&
            static_cast<SubprogramPayload*>(o->payload)->overload_index == overload_index)
            return o;
    return nullptr;
}

SymObject* elab_ident_type(SymObject* obj) {
    switch (obj->kind) {
    case KIND_UNIVERSAL_TYPE: case KIND_ENUM_TYPE: case KIND_SUBTYPE: case KIND_PHYSICAL_TYPE:
    case KIND_RECORD_TYPE: case KIND_ACCESS_TYPE: case KIND_FILE_TYPE: case KIND_ARRAY_SUBTYPE:
    case KIND_INCOMPLETE_TYPE: case KIND_ARRAY_TYPE:
    case KIND_ENUM_LITERAL: case KIND_CONSTANT: case KIND_GENERIC_VALUE:
    case KIND_SECONDARY_UNIT: case KIND_PRIMARY_UNIT: case KIND_VARIABLE: case KIND_SIGNAL: case KIND_ALIAS:
    case KIND_RECORD_ELEMENT: case KIND_INDEXED_NAME: case KIND_SLICE_NAME: case KIND_ATTRIBUTE_NAME:
    case KIND_CALL: case KIND_AGGREGATE: case KIND_ALLOCATOR: case KIND_ASSOCIATION:
        return type_of(obj);
    default:
        fatal_error("C0034 : Internal error : ident_type");
    }
}

} // namespace elab
