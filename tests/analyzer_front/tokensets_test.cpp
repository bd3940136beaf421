/*
 * Exercises the token set bitmaps from get_set. Single codes are added, removed and tested,
 * set_union reports whether it changed anything, and a pool hands out sets, reusing freed ones
 * before growing. After source() selects a VHDL mode, the named sets are checked for how VHDL'87
 * and VHDL'93 differ.
 */
#include "front_fixture.h"

namespace {

using TokenSets = FrontTest;

TEST_F(TokenSets, MembershipAndWidth) {
    TokenSet* s = get_set(500);
    // words[0] holds the length in 32-bit words, rounded up: 500 codes need 16 words (512 bits)
    // and 40 need 2 (64 bits). Codes outside 0 to 511 are ignored by set_add and test as 0.
    EXPECT_EQ(s->words[0], 16u);
    set_add(s, TK_CHAR);
    set_add(s, 0);
    set_add(s, 511);
    set_add(s, 512);
    set_add(s, -1);
    EXPECT_EQ(set_test(s, TK_CHAR), 1);
    EXPECT_EQ(set_test(s, 0), 1);
    EXPECT_EQ(set_test(s, 511), 1);
    EXPECT_EQ(set_test(s, 512), 0);
    EXPECT_EQ(set_test(s, -1), 0);
    set_remove(s, TK_CHAR);
    EXPECT_EQ(set_test(s, TK_CHAR), 0);
    TokenSet* narrow = get_set(40);
    EXPECT_EQ(narrow->words[0], 2u);
    set_add(narrow, 64);
    // 64 lies past the 64 bits of the narrow set, so it is not stored.
    EXPECT_EQ(set_test(narrow, 64), 0);
    free_set(narrow);
    free_set(s);
    // 512 is the widest set; asking for more is a fatal internal error.
    EXPECT_THROW(get_set(513), FatalExit);
    EXPECT_NE(output().find("Error C0034 : Internal error get_set\n"), std::string::npos);
}

TEST_F(TokenSets, UnionReportsChange) {
    TokenSet* a = get_set(500);
    TokenSet* b = get_set(500);
    set_add(a, 3);
    set_add(b, 400);
    // With the destination named twice, set_union returns 1 when it gained a code and 0 when it
    // already held them all.
    EXPECT_EQ(set_union(a, b, a), 1);
    EXPECT_EQ(set_test(a, 400), 1);
    EXPECT_EQ(set_union(a, b, a), 0);
    EXPECT_EQ(set_union(b, a, b), 1);
    EXPECT_EQ(set_test(b, 3), 1);
    free_set(a);
    free_set(b);
}

TEST_F(TokenSets, PoolGrowsInDoublingBatches) {
    // Drain the pool, then count what one more set costs.
    std::vector<TokenSet*> held;
    int made = sets_made();
    while (sets_in_use() < made) held.push_back(get_set(500));
    EXPECT_EQ(sets_made(), made);
    held.push_back(get_set(500));
    int grown = sets_made() - made;
    EXPECT_GE(grown, 50);
    // Growth comes in whole batches of 50.
    EXPECT_EQ(grown % 50, 0);
    // Freed sets are handed out again before the pool grows.
    int now = sets_made();
    free_set(held.back());
    held.pop_back();
    held.push_back(get_set(500));
    EXPECT_EQ(sets_made(), now);
    for (TokenSet* s : held) free_set(s);
}

TEST_F(TokenSets, VhdlModesDifferInTheNamedSets) {
    const int only93[] = {KW_PURE, KW_IMPURE, KW_SHARED, KW_REPORT};
    for (bool v93 : {true, false}) {
        SCOPED_TRACE(v93 ? "VHDL'93" : "VHDL'87");
        source("", v93);
        for (int code : only93) {
            bool anywhere = false;
            for (int i = 0; i < static_cast<int>(NamedSet::COUNT_); ++i)
                anywhere = anywhere || set_test(named_set(static_cast<NamedSet>(i)), code);
            EXPECT_EQ(anywhere, v93) << code;
        }
        int postponed_sets = 0;
        for (int i = 0; i < static_cast<int>(NamedSet::COUNT_); ++i)
            postponed_sets += set_test(named_set(static_cast<NamedSet>(i)), KW_POSTPONED);
        // POSTPONED is in five named sets under VHDL'93 and in only one, ConcurrentStart, under
        // VHDL'87.
        EXPECT_EQ(postponed_sets, v93 ? 5 : 1);
        EXPECT_TRUE(set_test(named_set(NamedSet::ConcurrentStart), KW_POSTPONED));
        // These words stay in some named set in both modes.
        for (int kept : std::initializer_list<int>{KW_GROUP, KW_REJECT, KW_UNAFFECTED, KW_XNOR, KW_SLL, KW_ROR}) {
            bool anywhere = false;
            for (int i = 0; i < static_cast<int>(NamedSet::COUNT_); ++i)
                anywhere = anywhere || set_test(named_set(static_cast<NamedSet>(i)), kept);
            EXPECT_TRUE(anywhere) << kept;
        }
        const TokenSet* binding = named_set(NamedSet::BindingStart);
        // The two modes start a binding with different words: VHDL'93 with use and generic,
        // VHDL'87 with entity and open.
        EXPECT_EQ(set_test(binding, KW_USE), v93 ? 1 : 0);
        EXPECT_EQ(set_test(binding, KW_GENERIC), v93 ? 1 : 0);
        EXPECT_EQ(set_test(binding, KW_ENTITY), v93 ? 0 : 1);
        EXPECT_EQ(set_test(binding, KW_OPEN), v93 ? 0 : 1);
    }
}

TEST_F(TokenSets, NamedSetSamples) {
    source("");
    const TokenSet* expr = named_set(NamedSet::ExpressionStart);
    for (int c : std::initializer_list<int>{TK_LPAREN, TK_PLUS, TK_MINUS, TK_REAL, TK_INTEGER, TK_NAME, TK_C20, KW_ABS, KW_NEW, KW_NOT,
                  KW_NULL, TK_BITSTR_B, TK_BITSTR_O, TK_BITSTR_X, TK_STRING, TK_CHAR})
        EXPECT_TRUE(set_test(expr, c)) << c;
    EXPECT_FALSE(set_test(expr, KW_OTHERS));
    EXPECT_FALSE(set_test(named_set(NamedSet::ChoiceStart), TK_STRING));
    EXPECT_TRUE(set_test(named_set(NamedSet::ChoiceStart), KW_OTHERS));
    EXPECT_TRUE(set_test(named_set(NamedSet::ActualStart), KW_OPEN));
    EXPECT_TRUE(set_test(named_set(NamedSet::StatementListStart), TK_SEMICOLON));
    EXPECT_TRUE(set_test(single_set(KW_WHEN), KW_WHEN));
    EXPECT_FALSE(set_test(single_set(KW_WHEN), KW_ELSE));
    // Only some codes have a single-code set; KW_ELSE has none.
    EXPECT_EQ(single_set(KW_ELSE), nullptr);
}

} // namespace
