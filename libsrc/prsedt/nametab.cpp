// Hashed name tables shared by the parser runtime and the analyzer.
#include "nametab.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <cstdlib>
#include <cstring>

namespace {

// The table behind prs_hash, prs_find_symbol, prs_add_symbol, prs_intern and prs_code_name. The
// lookups answer null or "unknown" while it is null, but prs_add_symbol and prs_intern need a
// table set through prs_set_symtab first.
prs_symtab* g_current = nullptr;

[[noreturn]] void default_oom() {
    std::fputs("Out of memory!\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}

prs_oom_handler g_oom = nullptr;

// The installed handler runs first. The default exit follows only if that handler returns, so this
// function never returns either way.
[[noreturn]] void out_of_memory() {
    if (g_oom) g_oom();
    default_oom();
}

// Folds only ASCII a-z, the same letters that prs_hash_in folds, so texts that compare equal here
// always hash to the same bucket.
inline int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

char* copy_text(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (!p) out_of_memory();
    std::memcpy(p, s, n);
    return p;
}

} // namespace

prs_symtab* prs_symtab_new(const prs_symtab_config& cfg) {
    auto* t = new (std::nothrow) prs_symtab;
    if (!t) out_of_memory();
    t->cfg = cfg;
    // A bucket count below 1 would make the modulo in prs_hash_in divide by zero, so it is raised
    // to 1. A negative code bucket count becomes 0, which means the table has no code index.
    if (t->cfg.name_buckets < 1) t->cfg.name_buckets = 1;
    if (t->cfg.code_buckets < 0) t->cfg.code_buckets = 0;
    t->name_heads.assign(t->cfg.name_buckets, nullptr);
    t->code_heads.assign(t->cfg.code_buckets, nullptr);
    // counter holds the last code handed out, so with last_code 134 the first interned name gets
    // 135.
    t->counter = t->cfg.last_code;
    return t;
}

void prs_symtab_clear(prs_symtab* tab) {
    std::fill(tab->name_heads.begin(), tab->name_heads.end(), nullptr);
    std::fill(tab->code_heads.begin(), tab->code_heads.end(), nullptr);
    tab->counter = tab->cfg.last_code;
}

void prs_set_symtab(prs_symtab* tab) { g_current = tab; }
prs_symtab* prs_current_symtab() { return g_current; }

int prs_hash_in(const char* name, int buckets) {
    int h = 0;
    for (const char* p = name; *p; ++p) {
        int c = static_cast<signed char>(*p);
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        // Reducing at every step keeps h bounded. Bytes above 127 add negative values, and C++ %
        // keeps the sign, so h can go negative. For "Ab": 65 + 66 = 131, which is bucket 131 of
        // 631.
        h = (h + c) % 32641;
    }
    int b = h % buckets;
    // A negative remainder is moved into range, e.g. h = -5 with 631 buckets gives 626.
    return b < 0 ? b + buckets : b;
}

int prs_hash(const char* name) {
    return prs_hash_in(name, g_current ? g_current->cfg.name_buckets : 631);
}

int prs_name_equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Characters are compared before the terminator is tested, so "ab" against "abc" fails at
        // the pair '\0' and 'c'.
        if (upper(static_cast<unsigned char>(*a)) != upper(static_cast<unsigned char>(*b))) return 0;
        if (!*a) return 1;
    }
}

int prs_name_match(const prs_symtab* tab, const char* a, const char* b) {
    // With exact_extended set, "\Foo\" and "\foo\" differ, while "Foo" and "FOO" still match.
    if (tab->cfg.exact_extended && (a[0] == '\\' || b[0] == '\\'))
        return std::strcmp(a, b) == 0;
    return prs_name_equal(a, b);
}

prs_symbol* prs_find_symbol_in(const prs_symtab* tab, const char* name) {
    // Only one chain is searched. New entries go to its head, so of two matching entries the more
    // recently added one is found.
    for (prs_symbol* e = tab->name_heads[prs_hash_in(name, tab->cfg.name_buckets)]; e; e = e->next_name)
        if (prs_name_match(tab, e->name, name)) return e;
    return nullptr;
}

prs_symbol* prs_find_symbol(const char* name) {
    return g_current ? prs_find_symbol_in(g_current, name) : nullptr;
}

prs_symbol* prs_add_symbol_to(int kind, const char* name, int code, prs_symtab* tab) {
    auto* e = new (std::nothrow) prs_symbol;
    if (!e) out_of_memory();
    e->kind = static_cast<uint8_t>(kind);
    e->name = copy_text(name);
    e->code = code;
    int b = prs_hash_in(name, tab->cfg.name_buckets);
    e->next_name = tab->name_heads[b];
    tab->name_heads[b] = e;
    if (tab->cfg.code_buckets > 0) {
        // The unsigned conversion keeps negative codes in range: -1 becomes 4294967295 before the
        // modulo.
        int cb = static_cast<int>(static_cast<uint32_t>(code) % static_cast<uint32_t>(tab->cfg.code_buckets));
        e->next_code = tab->code_heads[cb];
        tab->code_heads[cb] = e;
    }
    return e;
}

prs_symbol* prs_add_symbol(int kind, const char* name, int code) {
    return prs_add_symbol_to(kind, name, code, g_current);
}

void prs_intern_in(prs_symtab* tab, const char* name, int* kind, int* code) {
    if (prs_symbol* e = prs_find_symbol_in(tab, name)) {
        *kind = e->kind;
        *code = e->code;
        return;
    }
    // The pre-increment makes the new counter value both the code of the entry and the last code
    // handed out.
    int c = ++tab->counter;
    prs_add_symbol_to(1, name, c, tab);
    *kind = 1;
    *code = c;
}

void prs_intern(const char* name, int* kind, int* code) { prs_intern_in(g_current, name, kind, code); }

prs_symbol* prs_find_code_in(const prs_symtab* tab, int code) {
    if (tab->cfg.code_buckets > 0) {
        int cb = static_cast<int>(static_cast<uint32_t>(code) % static_cast<uint32_t>(tab->cfg.code_buckets));
        for (prs_symbol* e = tab->code_heads[cb]; e; e = e->next_code)
            if (e->code == code) return e;
        return nullptr;
    }
    // Without a code index this is a scan of every name chain in bucket order, so its cost grows
    // with the table.
    for (prs_symbol* head : tab->name_heads)
        for (prs_symbol* e = head; e; e = e->next_name)
            if (e->code == code) return e;
    return nullptr;
}

const char* prs_code_name_in(const prs_symtab* tab, int code) {
    prs_symbol* e = prs_find_code_in(tab, code);
    // The returned text belongs to the entry; prs_symtab_clear drops entries without freeing them.
    return e ? e->name : "unknown";
}

const char* prs_code_name(int code) { return g_current ? prs_code_name_in(g_current, code) : "unknown"; }

void prs_set_oom_handler(prs_oom_handler h) { g_oom = h; }
