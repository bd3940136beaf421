// The analyzer's name table over the shared name-table unit.
#include "names.h"

#include <cstdlib>
#include <cstring>

#include "diag.h"
#include "scanner.h"

namespace {

prs_symtab* g_table = nullptr;

struct OpText {
    const char* text;
    int code;
};

// Operator symbols found without a table entry, and fixed texts of name_of.
const OpText kOperatorSymbols[] = {
    {"<", 9}, {">", 10}, {"&", 12}, {"+", 14}, {"-", 15}, {"/", 16}, {"**", 22},
    {">=", 27}, {"<=", 28}, {"*", 3}, {"=", 7}, {"/=", 26},
};

const OpText kFixedTexts[] = {
    {"*", 3}, {"=", 7}, {"<", 9}, {">", 10}, {"&", 12}, {"+", 14}, {"-", 15}, {"/", 16},
    {"**", 22}, {"/=", 26}, {">=", 27}, {"<=", 28}, {"integer", 127}, {"real", 128}, {"string", 130},
};

// Makes the table on first use, so lookups before an explicit init_keywords still see the reserved
// words and predefined names.
prs_symtab* table() {
    if (!g_table) init_keywords();
    return g_table;
}

} // namespace

void init_keywords() {
    // A later call clears and reuses the existing table instead of making another one.
    if (!g_table) {
        prs_symtab_config cfg;
        cfg.name_buckets = NAME_BUCKETS;
        // Ids are unique, so the code index finds the same entry as a walk of
        // the name buckets in order.
        cfg.code_buckets = 1024;
        cfg.last_code = ID_LAST_FIXED;
        cfg.exact_extended = true;
        g_table = prs_symtab_new(cfg);
    } else {
        prs_symtab_clear(g_table);
    }
    prs_set_symtab(g_table);
    // Reserved words are entered first, then predefined names; both keep their fixed ids.
    for (const FixedName& k : kReservedWords) prs_add_symbol_to(0, k.text, k.id, g_table);
    for (const FixedName& p : kPredefinedNames) prs_add_symbol_to(1, p.text, p.id, g_table);
}

prs_symtab* name_table() { return g_table; }

int name_hash(const char* text) { return prs_hash_in(text, NAME_BUCKETS); }

void name_insert(int flag, const char* text, int id, int bucket) {
    prs_symtab* t = table();
    // A bucket outside 0..name_buckets-1, such as -1, is replaced by the text's hash.
    if (bucket < 0 || bucket >= t->cfg.name_buckets) bucket = name_hash(text);
    auto* e = static_cast<NameEntry*>(std::calloc(1, sizeof(NameEntry)));
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (!e || !copy) {
        std::fputs("Out of memory!\n", stdout);
        std::exit(1);
    }
    std::strcpy(copy, text);
    e->kind = static_cast<uint8_t>(flag);
    e->name = copy;
    e->code = id;
    // New entries go to the head of both chains, so they are found before older entries with the
    // same text or id.
    e->next_name = t->name_heads[bucket];
    t->name_heads[bucket] = e;
    // The unsigned casts make a negative id still land in a valid code bucket.
    int cb = static_cast<int>(static_cast<uint32_t>(id) % static_cast<uint32_t>(t->cfg.code_buckets));
    e->next_code = t->code_heads[cb];
    t->code_heads[cb] = e;
}

NameEntry* name_find(const char* text) { return prs_find_symbol_in(table(), text); }

int name_id(const char* text) {
    int kind = 0, id = 0;
    prs_intern_in(table(), text, &kind, &id);
    return id;
}

int name_lookup_id(const char* text) {
    NameEntry* e = name_find(text);
    return e ? e->code : 0;
}

int operator_symbol_id(const char* text, int* flag, int* id) {
    if (NameEntry* e = name_find(text)) {
        *flag = e->kind;
        *id = e->code;
        return 1;
    }
    // Fallback for operator symbols that have no table entry; when the table has an entry, that
    // entry wins.
    for (const OpText& o : kOperatorSymbols) {
        if (std::strcmp(o.text, text) == 0) {
            *flag = 0;
            *id = o.code;
            return 1;
        }
    }
    return 0;
}

int define_string() {
    int n = string_count();
    if (n == 0) fatal_error(Msg::C0034_INTERNAL_ERROR_DEFINE_STRING);
    prs_symtab* t = table();
    // There is no lookup, so the same literal defined twice gets two ids.
    int id = ++t->counter;
    prs_add_symbol_to(1, string_text(n), id, t);
    return id;
}

const char* get_string(int n) {
    const char* s = string_text(n);
    if (!s) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_STRING);
    return s;
}

const char* name_of(int id) {
    // Entries found by id come first; the fixed texts cover operators and the universal ids. For
    // example, 22 gives "**" unless some entry has that code.
    if (NameEntry* e = prs_find_code_in(table(), id)) return e->name;
    for (const OpText& o : kFixedTexts)
        if (o.code == id) return o.text;
    return "unknown";
}
