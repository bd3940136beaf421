// Helpers shared by the grammar rules: working token sets, the current
// token, unit ends, unit name constants, progress lines and the skipper for
// parts whose rules are not analysed.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "diag.h"
#include "scanner.h"
#include "symobj.h"
#include "tokensets.h"

// A working set: the caller's follow set plus the given codes.
struct WorkSet {
    TokenSet* s;
    WorkSet(const TokenSet* follow, std::initializer_list<int> codes) : s(get_set(500)) {
        if (follow) set_union(follow, s, s);
        for (int c : codes) set_add(s, c);
    }
    ~WorkSet() { free_set(s); }
    WorkSet(const WorkSet&) = delete;
    WorkSet& operator=(const WorkSet&) = delete;
};

inline int tok() { return current_token().code; }

// Flags of the architecture being analysed (set to 1 at its start).
extern int arch_no_instances;
extern int arch_no_drivers;

// Consumes tokens up to the closing parenthesis of the one that is current.
void skip_parenthesized();
// Passes over a declarative or statement part up to the `end` (and, with
// stop_at_begin, the `begin`) of the enclosing unit. Use clauses at the
// unit's level are analysed. In a configuration every `for` opens a block.
void skip_part(bool stop_at_begin, bool configuration, const TokenSet* follow);
// The anonymous STRING constant holding a unit's name.
SymObject* make_name_constant(int32_t name);
void progress(const std::string& line);
// Text of a unit name constant ("unknown" without one).
const char* constant_text(SymObject* c);
// `end` [keyword] [simple name] `;`
void unit_end(int32_t keyword, int32_t name, Msg mismatch, const TokenSet* follow);
