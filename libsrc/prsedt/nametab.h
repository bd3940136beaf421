// Name table: hashed, case-blind symbol tables mapping texts to integer codes.
// One unit serves the incremental parser's symbol table and the analyzer's and
// elaborator's name tables; a table's configuration fixes its bucket counts,
// its first new code and how extended identifiers (texts beginning with a
// backslash) compare. One table is current at a time.
#pragma once
#include <cstdint>
#include <vector>

struct prs_symbol {
    uint8_t kind = 0;              // 0 reserved word, 1 name
    char* name = nullptr;          // own copy, letter case as first entered
    int32_t code = 0;              // symbol code / name id
    prs_symbol* next_name = nullptr;  // next entry of the same name bucket
    prs_symbol* next_code = nullptr;  // next entry of the same code bucket
};

struct prs_symtab_config {
    int name_buckets = 631;
    int code_buckets = 0;          // 0: no code index (prs_code_name walks the name buckets)
    int32_t last_code = 0;         // counter start: the first new name gets last_code + 1
    bool exact_extended = false;   // texts beginning with '\' compare exactly
};

struct prs_symtab {
    prs_symtab_config cfg;
    std::vector<prs_symbol*> name_heads;   // cfg.name_buckets heads
    std::vector<prs_symbol*> code_heads;   // cfg.code_buckets heads
    int32_t counter = 0;                   // last code handed out by prs_intern
};

// Makes an empty table (counter = cfg.last_code). Never freed.
prs_symtab* prs_symtab_new(const prs_symtab_config& cfg);
// Empties every bucket (entries are dropped, not freed) and resets the counter.
void prs_symtab_clear(prs_symtab* tab);
// Makes a table current / returns the current one (none at start).
void prs_set_symtab(prs_symtab* tab);
prs_symtab* prs_current_symtab();

// Bucket of a text among `buckets`: running sum of the bytes (signed, lower-case
// letters upper-cased) modulo 32641, then modulo `buckets`; a negative
// remainder (bytes above 127) is moved into range, so the result is always
// 0..buckets-1.
int prs_hash_in(const char* name, int buckets);
// Bucket of a text in the current table.
int prs_hash(const char* name);
// 1 when the texts are equal ignoring the case of a-z, else 0.
int prs_name_equal(const char* a, const char* b);
// Equality under a table's rule (extended identifiers exact when configured).
int prs_name_match(const prs_symtab* tab, const char* a, const char* b);

// Lookup in the current table / in a given table; null when absent.
prs_symbol* prs_find_symbol(const char* name);
prs_symbol* prs_find_symbol_in(const prs_symtab* tab, const char* name);
// Kind and code of a text in the current table; an unknown text is entered as
// a name (kind 1) with code ++counter.
void prs_intern(const char* name, int* kind, int* code);
void prs_intern_in(prs_symtab* tab, const char* name, int* kind, int* code);
// Enters a new entry at the head of its buckets without looking for an
// existing one; returns it.
prs_symbol* prs_add_symbol(int kind, const char* name, int code);
prs_symbol* prs_add_symbol_to(int kind, const char* name, int code, prs_symtab* tab);
// Name of a code in the current table: through the code buckets when the table
// has them, else the first entry in name-bucket order; "unknown" when absent.
const char* prs_code_name(int code);
const char* prs_code_name_in(const prs_symtab* tab, int code);
// Entry of a code, or null (same search as prs_code_name_in).
prs_symbol* prs_find_code_in(const prs_symtab* tab, int code);

// Called when memory runs out; must not return. The default prints
// "Out of memory!" on standard output and exits with status 1.
using prs_oom_handler = void (*)();
void prs_set_oom_handler(prs_oom_handler h);
