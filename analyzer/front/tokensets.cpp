// Token sets, their free pool and the parser's named sets.
#include "tokensets.h"

#include <cstring>
#include <initializer_list>

#include "context.h"
#include "diag.h"
#include "names.h"
#include "pools.h"
#include "tokens.h"

namespace {

// Head of the free pool, linked through next_free. Sets return here from free_set and are reused
// before any new batch is allocated.
TokenSet* g_free = nullptr;
// Sets handed out by get_set and not yet returned. It also serves as the serial stored in
// words[17].
int g_in_use = 0;
// Total sets allocated across all batches. Pool entries are never returned to the allocator.
int g_made = 0;
// Size of the next batch; it doubles after each allocation (50, 100, 200, ...).
int g_batch = 50;

// Indexed by NamedSet. Entries stay null until init_parser_sets fills them, so named_set returns
// null before that call.
const TokenSet* g_named[static_cast<int>(NamedSet::COUNT_)];

// Pairs a token code with its one-element set for single_set's linear lookup.
struct Single {
    int code;
    const TokenSet* set;
};
// Room for 40 pairs. init_parser_sets fills 36 of them.
Single g_single[40];
int g_single_count = 0;

// Builds a fresh set of width 500 (16 words, codes 0..499) holding the listed codes. Codes outside
// 0..499 are silently ignored by set_add.
TokenSet* make(std::initializer_list<int> codes) {
    TokenSet* s = get_set(500);
    for (int c : codes) set_add(s, c);
    return s;
}

// Fresh sets are zeroed, so uniting from with the empty s copies from's bits over from's word
// count. The extra codes are then added on top.
TokenSet* copy_of(const TokenSet* from, std::initializer_list<int> codes = {}) {
    TokenSet* s = get_set(500);
    set_union(from, s, s);
    for (int c : codes) set_add(s, c);
    return s;
}

// Records the set under its enum slot. Naming a slot again overwrites the pointer without freeing
// the earlier set.
void name(NamedSet which, const TokenSet* s) { g_named[static_cast<int>(which)] = s; }

} // namespace

// Word count is (width + 31) / 32. For example, width 33 gives 2 words, and both 500 and 512 give
// 16. Widths below 1 are raised to 1, so the result always has at least one word.
TokenSet* get_set(int width) {
    if (width > 512) fatal_error(Msg::C0034_INTERNAL_ERROR_GET_SET);
    if (width < 1) width = 1;
    // Pool empty: allocate a batch and push each element onto the free list. The last element of
    // the batch is therefore handed out first.
    if (!g_free) {
        auto* batch = static_cast<TokenSet*>(xmalloc(sizeof(TokenSet) * g_batch));
        for (int i = 0; i < g_batch; ++i) {
            batch[i].next_free = g_free;
            g_free = &batch[i];
        }
        g_made += g_batch;
        g_batch *= 2;
    }
    TokenSet* s = g_free;
    g_free = s->next_free;
    s->next_free = nullptr;
    // Clears all 18 words, so bits left over from an earlier use of a recycled set never leak into
    // the new one.
    std::memset(s->words, 0, sizeof s->words);
    s->words[0] = static_cast<uint32_t>((width + 31) / 32);
    ++g_in_use;
    s->words[17] = static_cast<uint32_t>(g_in_use);
    return s;
}

// Null is ignored. The set goes back to the pool head and is the next one get_set returns. Its
// words are not touched until then.
void free_set(TokenSet* s) {
    if (!s) return;
    s->next_free = g_free;
    g_free = s;
    --g_in_use;
}

// Bit index: code 493 (TK_CHAR) goes into words[1 + 15] as bit 13. Codes beyond 32 times the word
// count, or negative ones, change nothing.
void set_add(TokenSet* s, int code) {
    if (code >= 0 && code < static_cast<int>(32 * s->words[0])) s->words[1 + code / 32] |= 1u << (code % 32);
}

void set_remove(TokenSet* s, int code) {
    if (code >= 0 && code < static_cast<int>(32 * s->words[0])) s->words[1 + code / 32] &= ~(1u << (code % 32));
}

// Out-of-range codes test as 0 rather than reading past the set's words.
int set_test(const TokenSet* s, int code) {
    if (code < 0 || code >= static_cast<int>(32 * s->words[0])) return 0;
    return (s->words[1 + code / 32] >> (code % 32)) & 1u;
}

// Runs over a's word count, capped at 16. Words of b beyond b's own count count as 0. Target words
// past a's count keep their old contents. Each word is read before target is written, so target
// may alias a or b.
int set_union(const TokenSet* a, const TokenSet* b, TokenSet* target) {
    int changed = 0;
    uint32_t n = a->words[0];
    for (uint32_t i = 1; i <= n && i <= 16; ++i) {
        uint32_t bw = i <= b->words[0] ? b->words[i] : 0;
        uint32_t v = a->words[i] | bw;
        // The changed flag lets callers iterate a union until it stops growing.
        if (target->words[i] != v) changed = 1;
        target->words[i] = v;
    }
    return changed;
}

int sets_in_use() { return g_in_use; }
int sets_made() { return g_made; }

void init_parser_sets() {
    // The dialect switch is read once here. Calling this before the switch is final bakes the
    // wrong sets in.
    const bool v93 = actx().vhdl93 != 0;
    // Adds the given codes only in VHDL'93 mode and returns the same set, so it can wrap a make
    // call inline.
    auto opt93 = [&](TokenSet* s, std::initializer_list<int> codes) {
        if (v93)
            for (int c : codes) set_add(s, c);
        return s;
    };
    const int NAME = TK_NAME, INT = TK_INTEGER, REAL = TK_REAL, STR = TK_STRING, CHAR = TK_CHAR;
    const int BB = TK_BITSTR_B, BO = TK_BITSTR_O, BX = TK_BITSTR_X, C20 = TK_C20;

    TokenSet* expr = make({TK_LPAREN, TK_PLUS, TK_MINUS, REAL, INT, NAME, C20, KW_ABS, KW_NEW, KW_NOT,
                           KW_NULL, BB, BO, BX, STR, CHAR});
    name(NamedSet::ExpressionStart, expr);
    name(NamedSet::WaveformStart, copy_of(expr, {KW_UNAFFECTED}));
    // Choices and actuals start like expressions plus one keyword, but with the string literal
    // code taken out.
    TokenSet* choice = copy_of(expr, {KW_OTHERS});
    set_remove(choice, STR);
    name(NamedSet::ChoiceStart, choice);
    TokenSet* actual = copy_of(expr, {KW_OPEN});
    set_remove(actual, STR);
    name(NamedSet::ActualStart, actual);
    name(NamedSet::TermStart, make({TK_LPAREN, REAL, INT, NAME, C20, KW_ABS, KW_NEW, KW_NOT, KW_NULL, BB, BO, BX,
                                    STR, CHAR}));
    name(NamedSet::PrimaryStart, make({TK_LPAREN, REAL, INT, NAME, KW_NEW, KW_NULL, BB, BO, BX, STR, CHAR}));
    name(NamedSet::LiteralOrNameStart, make({REAL, INT, NAME, KW_NULL, BB, BO, BX, STR, CHAR}));
    name(NamedSet::AbstractLiteralOrName, make({REAL, INT, NAME, C20}));
    name(NamedSet::NumericLiteral, make({REAL, INT}));
    name(NamedSet::BitStringLiteral, make({BB, BO, BX}));
    name(NamedSet::EnumLiteralStart, make({NAME, CHAR}));
    name(NamedSet::NameStart, make({NAME, C20}));
    name(NamedSet::NameOrOperatorSymbol, make({NAME, C20, STR}));
    name(NamedSet::SelectedSuffix, make({TK_TICK, NAME, C20, KW_ALL}));
    name(NamedSet::InstantiationList, make({NAME, KW_ALL, KW_OTHERS}));
    name(NamedSet::NameListAllOthers, make({NAME, C20, KW_ALL, KW_OTHERS}));
    name(NamedSet::EntityNameList, make({NAME, C20, KW_ALL, KW_OTHERS, STR}));
    name(NamedSet::TargetStart, make({TK_LPAREN, NAME, C20}));
    // The sequential-statement start set gains KW_REPORT only in '93 mode. StatementListStart
    // copies it afterwards, so it inherits that choice and adds the semicolon.
    TokenSet* seq = opt93(make({TK_LPAREN, NAME, C20, KW_ASSERT, KW_CASE, KW_EXIT, KW_FOR, KW_IF, KW_LOOP,
                                KW_NEXT, KW_NULL, KW_RETURN, KW_WAIT, KW_WHILE}),
                          {KW_REPORT});
    name(NamedSet::SequentialStart, seq);
    name(NamedSet::StatementListStart, copy_of(seq, {TK_SEMICOLON}));
    name(NamedSet::LoopStart, make({NAME, KW_FOR, KW_LOOP, KW_WHILE}));
    name(NamedSet::IterationScheme, make({KW_FOR, KW_WHILE}));
    name(NamedSet::GenerationScheme, make({KW_FOR, KW_IF}));
    name(NamedSet::ConcurrentStart, make({TK_LPAREN, NAME, C20, KW_ASSERT, KW_PROCESS, KW_WITH, KW_POSTPONED}));
    name(NamedSet::ConcurrentDispatch, opt93(make({TK_LPAREN, NAME, C20, KW_WITH}), {KW_POSTPONED}));
    name(NamedSet::LabelledProcessStart, opt93(make({NAME, KW_PROCESS}), {KW_POSTPONED}));
    name(NamedSet::LabelledAssertStart, opt93(make({NAME, KW_ASSERT}), {KW_POSTPONED}));
    name(NamedSet::LabelledStart, opt93(make({NAME, C20}), {KW_POSTPONED}));
    name(NamedSet::EntityStatementStart, make({NAME, C20, KW_ASSERT, KW_PROCESS}));
    name(NamedSet::EntityDeclItem,
         opt93(make({KW_ALIAS, KW_ATTRIBUTE, KW_CONSTANT, KW_DISCONNECT, KW_FILE, KW_FUNCTION, KW_PROCEDURE,
                     KW_SIGNAL, KW_SUBTYPE, KW_TYPE, KW_USE, KW_GROUP}),
               {KW_PURE, KW_IMPURE, KW_SHARED}));
    name(NamedSet::BlockDeclItem,
         opt93(make({KW_ALIAS, KW_ATTRIBUTE, KW_COMPONENT, KW_CONSTANT, KW_DISCONNECT, KW_FILE, KW_FOR,
                     KW_FUNCTION, KW_PROCEDURE, KW_SIGNAL, KW_SUBTYPE, KW_TYPE, KW_USE, KW_GROUP}),
               {KW_PURE, KW_IMPURE, KW_SHARED}));
    name(NamedSet::PackageDeclItem,
         opt93(make({KW_ALIAS, KW_ATTRIBUTE, KW_COMPONENT, KW_CONSTANT, KW_DISCONNECT, KW_FILE, KW_FUNCTION,
                     KW_PROCEDURE, KW_SIGNAL, KW_SUBTYPE, KW_TYPE, KW_USE, KW_GROUP}),
               {KW_PURE, KW_IMPURE, KW_SHARED}));
    name(NamedSet::PackageBodyDeclItem,
         opt93(make({KW_ALIAS, KW_CONSTANT, KW_FILE, KW_FUNCTION, KW_PROCEDURE, KW_SUBTYPE, KW_TYPE, KW_USE,
                     KW_GROUP}),
               {KW_PURE, KW_IMPURE, KW_SHARED}));
    name(NamedSet::SubprogramDeclItem,
         opt93(make({KW_ALIAS, KW_ATTRIBUTE, KW_CONSTANT, KW_FILE, KW_FUNCTION, KW_PROCEDURE, KW_SUBTYPE, KW_TYPE,
                     KW_USE, KW_VARIABLE, KW_GROUP}),
               {KW_PURE, KW_IMPURE}));
    name(NamedSet::ConfigurationDeclItem, make({KW_ATTRIBUTE, KW_USE, KW_GROUP}));
    name(NamedSet::SubprogramStart, opt93(make({KW_FUNCTION, KW_PROCEDURE}), {KW_PURE, KW_IMPURE}));
    name(NamedSet::VariableDeclStart, opt93(make({KW_VARIABLE}), {KW_SHARED}));
    name(NamedSet::InterfaceDeclStart, make({NAME, KW_CONSTANT, KW_SIGNAL, KW_VARIABLE}));
    name(NamedSet::Mode, make({KW_BUFFER, KW_IN, KW_INOUT, KW_LINKAGE, KW_OUT}));
    name(NamedSet::SignalKind, make({KW_BUS, KW_REGISTER}));
    name(NamedSet::EntityClass,
         opt93(make({KW_ARCHITECTURE, KW_COMPONENT, KW_CONFIGURATION, KW_CONSTANT, KW_ENTITY, KW_FUNCTION,
                     KW_LABEL, KW_PACKAGE, KW_PROCEDURE, KW_SIGNAL, KW_SUBTYPE, KW_TYPE, KW_VARIABLE}),
               {KW_PURE, KW_IMPURE}));
    name(NamedSet::EntityHeader, make({KW_GENERIC, KW_PORT}));
    // This is chosen wholesale by dialect rather than extended: in '93 mode it holds
    // generic/port/use, otherwise the same codes as EntityAspectStart.
    name(NamedSet::BindingStart, v93 ? make({KW_GENERIC, KW_PORT, KW_USE})
                                     : make({KW_CONFIGURATION, KW_ENTITY, KW_OPEN}));
    name(NamedSet::EntityAspectStart, make({KW_CONFIGURATION, KW_ENTITY, KW_OPEN}));
    name(NamedSet::SignalAssignOption, make({KW_GUARDED, KW_TRANSPORT, KW_REJECT}));
    name(NamedSet::TypeDefinitionStart, make({TK_LPAREN, KW_ARRAY, KW_ACCESS, KW_FILE, KW_RECORD, KW_RANGE}));
    name(NamedSet::CompositeTypeStart, make({KW_ARRAY, KW_RECORD}));
    name(NamedSet::ConstraintStart, make({TK_LPAREN, KW_RANGE}));
    name(NamedSet::Direction, make({KW_DOWNTO, KW_TO}));
    name(NamedSet::LogicalOp, make({KW_AND, KW_NAND, KW_NOR, KW_OR, KW_XOR, KW_XNOR}));
    name(NamedSet::RelationalOp, make({TK_EQ, TK_LT, TK_GT, TK_NE, TK_GE, TK_LE}));
    name(NamedSet::ShiftOp, make({KW_ROL, KW_ROR, KW_SLA, KW_SLL, KW_SRA, KW_SRL}));
    name(NamedSet::AddingOp, make({TK_AMP, TK_PLUS, TK_MINUS}));
    name(NamedSet::Sign, make({TK_PLUS, TK_MINUS}));
    name(NamedSet::MultiplyingOp, make({TK_STAR, TK_SLASH, KW_MOD, KW_REM}));
    name(NamedSet::DesignFileItem,
         make({KW_ARCHITECTURE, KW_CONFIGURATION, KW_ENTITY, KW_LIBRARY, KW_PACKAGE, KW_USE}));
    name(NamedSet::LibraryUnitStart, make({KW_ARCHITECTURE, KW_CONFIGURATION, KW_ENTITY, KW_PACKAGE}));
    name(NamedSet::PrimaryUnitStart, make({KW_CONFIGURATION, KW_ENTITY, KW_PACKAGE}));
    name(NamedSet::SecondaryUnitStart, make({KW_ARCHITECTURE, KW_PACKAGE}));
    name(NamedSet::ContextItemStart, make({KW_LIBRARY, KW_USE}));

    // Resetting the count makes a second call refill the table from slot 0 with newly made sets.
    g_single_count = 0;
    for (int c : std::initializer_list<int>{TK_LPAREN, CHAR, NAME, STR, KW_ACCESS, KW_ALIAS, KW_ARCHITECTURE, KW_ARRAY, KW_ASSERT,
                  KW_ATTRIBUTE, KW_CASE, KW_COMPONENT, KW_CONFIGURATION, KW_CONSTANT, KW_DISCONNECT, KW_ENTITY,
                  KW_EXIT, KW_FILE, KW_FOR, KW_GENERIC, KW_IF, KW_LIBRARY, KW_NEW, KW_NEXT, KW_ON, KW_PACKAGE,
                  KW_PORT, KW_RECORD, KW_RETURN, KW_SIGNAL, KW_SUBTYPE, KW_TYPE, KW_UNTIL, KW_USE, KW_WAIT,
                  KW_WHEN})
        g_single[g_single_count++] = {c, make({c})};
}

// Returns null for a slot that init_parser_sets never filled.
const TokenSet* named_set(NamedSet which) { return g_named[static_cast<int>(which)]; }

// Linear search over the filled pairs. The first pair with the code wins.
const TokenSet* single_set(int code) {
    for (int i = 0; i < g_single_count; ++i)
        if (g_single[i].code == code) return g_single[i].set;
    return nullptr;
}
