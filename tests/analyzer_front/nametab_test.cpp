/*
 * Checks the configurable symbol table. One setup folds case and numbers new names after code
 * 1024; the other numbers them after 500 and matches extended identifiers exactly. The routines
 * without a table argument act on the table set as current, and the hash always gives a bucket
 * inside the range it is asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "nametab.h"

namespace {

// New names get codes from last_code + 1, here 1025.
prs_symtab* parser_table() {
    prs_symtab_config cfg;
    cfg.name_buckets = 631;
    cfg.code_buckets = 1024;
    cfg.last_code = 1024;
    cfg.exact_extended = false;
    return prs_symtab_new(cfg);
}

// New names start at 501, and backslash-delimited names are compared with their case kept.
prs_symtab* analyzer_table() {
    prs_symtab_config cfg;
    cfg.name_buckets = 631;
    cfg.last_code = 500;
    cfg.exact_extended = true;
    return prs_symtab_new(cfg);
}

// Returns the code and, when asked, the kind; -1 shows a value the call left unset.
int intern(prs_symtab* t, const char* s, int* kind = nullptr) {
    int k = -1, c = -1;
    prs_intern_in(t, s, &k, &c);
    if (kind) *kind = k;
    return c;
}

TEST(NameTab, ParserTableCountsFrom1025AndIgnoresCase) {
    prs_symtab* t = parser_table();
    // An added symbol comes back with kind 0, while a name entered by interning gets kind 1.
    prs_add_symbol_to(0, "entity", 55, t);
    int kind = -1;
    EXPECT_EQ(intern(t, "ENTITY", &kind), 55);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(intern(t, "Foo", &kind), 1025);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(intern(t, "foo"), 1025);
    EXPECT_EQ(intern(t, "\\Bar\\"), 1026);
    EXPECT_EQ(intern(t, "\\bar\\"), 1026);  // no exact rule in this table
    EXPECT_STREQ(prs_code_name_in(t, 1025), "Foo");
    EXPECT_STREQ(prs_code_name_in(t, 4242), "unknown");
}

TEST(NameTab, AnalyzerTableMatchesExtendedIdentifiersExactly) {
    prs_symtab* t = analyzer_table();
    EXPECT_EQ(intern(t, "foo"), 501);
    EXPECT_EQ(intern(t, "\\Foo\\"), 502);
    EXPECT_EQ(intern(t, "\\foo\\"), 503);
    EXPECT_EQ(intern(t, "\\Foo\\"), 502);
    EXPECT_EQ(intern(t, "FOO"), 501);
    EXPECT_STREQ(prs_code_name_in(t, 503), "\\foo\\");  // walk of the name buckets
}

TEST(NameTab, CurrentTableRoutines) {
    prs_symtab* t = parser_table();
    // Sets the current table used by the routines below; the test sets it back to null at the end
    // so no other test sees it.
    prs_set_symtab(t);
    EXPECT_EQ(prs_current_symtab(), t);
    prs_add_symbol(0, "begin", 23);
    int k = 0, c = 0;
    prs_intern("Begin", &k, &c);
    EXPECT_EQ(c, 23);
    ASSERT_NE(prs_find_symbol("BEGIN"), nullptr);
    EXPECT_EQ(prs_find_symbol("nothing"), nullptr);
    EXPECT_STREQ(prs_code_name(23), "begin");
    EXPECT_EQ(prs_hash("begin"), prs_hash("BEGIN"));
    // Clearing drops every entry, and numbering starts again at 1025.
    prs_symtab_clear(t);
    EXPECT_EQ(prs_find_symbol("begin"), nullptr);
    prs_intern("x", &k, &c);
    EXPECT_EQ(c, 1025);
    prs_set_symtab(nullptr);
}

TEST(NameTab, HashStaysInRangeForEveryByte) {
    // Bytes above 127 count as negative; the bucket must still be 0..630.
    const std::string texts[] = {"", "A", "a", "\xff", "\x80\x80\x80", std::string(300, '\xff'),
                                 std::string(5000, '\x81'), "\\\xe9t\xe9\\", std::string(40000, 'z')};
    for (const std::string& s : texts) {
        int b = prs_hash_in(s.c_str(), 631);
        EXPECT_GE(b, 0) << s.size();
        EXPECT_LT(b, 631) << s.size();
    }
    // Case-blind equality shares a bucket.
    EXPECT_EQ(prs_hash_in("std_logic", 631), prs_hash_in("STD_LOGIC", 631));
    // The sum: 'A' = 65, "AB" = 131.
    EXPECT_EQ(prs_hash_in("ab", 631), 131);
    // 0xff counts as -1, which wraps to the last bucket, 630.
    EXPECT_EQ(prs_hash_in("\xff", 631), 630);
}

TEST(NameTab, HighByteNamesAreFound) {
    prs_symtab* t = analyzer_table();
    // An extended name of 200 high bytes must be found again at the same code.
    std::string s = "\\" + std::string(200, '\xfe') + "\\";
    int c = intern(t, s.c_str());
    EXPECT_EQ(intern(t, s.c_str()), c);
    EXPECT_NE(prs_find_symbol_in(t, s.c_str()), nullptr);
}

} // namespace
