/*
 * Checks the name table behind the scanner. Reserved words have kind 0 and carry their token
 * codes, while predefined names have kind 1 and fixed ids below 500. New names are numbered from
 * 501, with plain identifiers folded by case and extended identifiers kept exact. The tests also
 * cover text lookup by id, operator symbols, and the string table that define_string turns into a
 * new name entry.
 */
#include "front_fixture.h"

#include <cstring>
#include <set>

namespace {

using Names = FrontTest;

TEST_F(Names, ReservedWordsAreFlagZeroWithTheirTokenCodes) {
    // Lookup ignores case, as ENTITY and Begin show.
    const FixedName samples[] = {{"array", 6},   {"abs", 41},    {"xor", 119},   {"range", 123},
                                 {"pure", 333},  {"xnor", 348},  {"ENTITY", 64}, {"Begin", 50},
                                 {"unaffected", 347}, {"postponed", 339}};
    for (const FixedName& s : samples) {
        NameEntry* e = name_find(s.text);
        ASSERT_NE(e, nullptr) << s.text;
        EXPECT_EQ(e->kind, 0) << s.text;
        EXPECT_EQ(e->code, s.id) << s.text;
    }
    std::set<int> ids;
    for (const FixedName& k : kReservedWords) {
        EXPECT_EQ(name_find(k.text)->kind, 0) << k.text;
        ids.insert(k.id);
    }
    // The reserved word list holds 97 distinct codes, all of kind 0.
    EXPECT_EQ(ids.size(), 97u);
}

TEST_F(Names, PredefinedNamesHaveFixedIds) {
    const FixedName samples[] = {{"base", 30},     {"rightof", 40}, {"boolean", 131}, {"NUL", 134},
                                 {"USP", 165},     {"DEL", 261},    {"integer", 263}, {"string", 269},
                                 {"TRUE", 271},    {"hr", 284},     {"guard", 288},   {"textio", 318},
                                 {"work", 328},    {"std", 329},    {"deallocate", 332}, {"delay_length", 349},
                                 {"foreign", 359}, {"C128", 362},   {"C159", 393},    {"bv_run_init", 496},
                                 {"bv_sim", 497},  {"nul", 134},    {"Now", 266}};
    for (const FixedName& s : samples) {
        NameEntry* e = name_find(s.text);
        ASSERT_NE(e, nullptr) << s.text;
        EXPECT_EQ(e->kind, 1) << s.text;
        EXPECT_EQ(e->code, s.id) << s.text;
    }
    std::set<int> ids;
    for (const FixedName& p : kPredefinedNames) ids.insert(p.id);
    EXPECT_EQ(ids.size(), 152u);
    EXPECT_LT(*ids.rbegin(), 500);
    // Character literal ids coincide with the control-character names.
    EXPECT_EQ(ID_CHAR_LOW_BASE + 0x7f, N_DEL + 0);  // 134 + 127 = 261
    EXPECT_EQ(ID_CHAR_HIGH_BASE + (159 - 128), N_C159 + 0);
}

TEST_F(Names, NewNamesCountFrom501) {
    // Looking up a name does not add it, so the same lookup gives 0 before and after.
    EXPECT_EQ(name_lookup_id("never_seen"), 0);
    EXPECT_EQ(name_id("Foo"), 501);
    EXPECT_EQ(name_id("FOO"), 501);
    EXPECT_EQ(name_id("foo"), 501);
    // Extended identifiers keep their case and never share an id with the plain name.
    EXPECT_EQ(name_id("\\Foo\\"), 502);
    EXPECT_EQ(name_id("\\foo\\"), 503);
    EXPECT_EQ(name_lookup_id("never_seen"), 0);
    EXPECT_EQ(name_id("bar"), 504);
    EXPECT_STREQ(name_of(501), "Foo");  // case as first entered
    init_keywords();                    // a new run starts again at 501
    EXPECT_EQ(name_id("other"), 501);
}

TEST_F(Names, NameOfTexts) {
    // Two different ids can give the same text, as 130 and 269 both give "string"; an id with no
    // entry gives "unknown".
    const struct { int id; const char* text; } cases[] = {
        {46, "and"}, {22, "**"}, {3, "*"}, {26, "/="}, {127, "integer"}, {128, "real"},
        {130, "string"}, {269, "string"}, {279, "ns"}, {499, "unknown"}, {123456, "unknown"},
    };
    for (const auto& c : cases) EXPECT_STREQ(name_of(c.id), c.text) << c.id;
}

TEST_F(Names, OperatorSymbols) {
    // Only operators and reserved words give flag 0. "<>" is not an operator, and a predefined
    // name such as integer is found with flag 1.
    const struct { const char* text; int found, flag, id; } cases[] = {
        {"+", 1, 0, 14}, {"**", 1, 0, 22}, {"/=", 1, 0, 26}, {"<=", 1, 0, 28}, {"=", 1, 0, 7},
        {"and", 1, 0, 46}, {"XNOR", 1, 0, 348}, {"foo", 0, 0, 0}, {"<>", 0, 0, 0}, {"??", 0, 0, 0},
        {"integer", 1, 1, 263},
    };
    for (const auto& c : cases) {
        int flag = -1, id = -1;
        EXPECT_EQ(operator_symbol_id(c.text, &flag, &id), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(flag, c.flag) << c.text;
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST_F(Names, StringsAndDefineString) {
    // With no string scanned yet this is an internal error, and it ends in the fatal exit.
    EXPECT_THROW(define_string(), FatalExit);
    EXPECT_NE(output().find("Error C0034 : Internal error: define_string"), std::string::npos);
    source("x := \"abc\" & \"foo\";");
    all_tokens();
    // Strings are numbered from 1 in scanning order.
    EXPECT_STREQ(get_string(1), "abc");
    EXPECT_STREQ(get_string(2), "foo");
    int x = name_lookup_id("x");
    int first = name_id("FOO");
    // The text of the last string scanned is entered again; it gets an id above x and differs from
    // FOO's id.
    int d = define_string();  // "foo" again, as a new entry
    EXPECT_GT(d, x);
    EXPECT_NE(d, first);
    EXPECT_EQ(name_lookup_id("foo"), d);  // the newer entry is found first
    // Only two strings exist, so number 3 is a fatal internal error.
    EXPECT_THROW(get_string(3), FatalExit);
    EXPECT_NE(output().find("C0034 : Internal error: get_string.\n\n"), std::string::npos);
}

} // namespace
