// TEXTIO READ and WRITE over lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "line_util.h"
#include "vfile.h"

namespace {

// Reads one item of the kind from the line text and returns the value as a
// text ("%d" for numbers and bytes, "%g" for reals, the characters of
// vectors and strings, fs for times).
struct ReadResult {
    // good is true only when textio_read stored 1 in the good byte.
    bool good;
    std::string value;
    // rest is the line text left after the read, and high is the line's high bound afterwards.
    std::string rest;
    int32_t high;
};

// Preset values make writes visible: word is filled with 0xEE, the string target with '?', and
// good starts at 7, so the later check proves that textio_read stored 0 or 1.
ReadResult read_one(int kind, const std::string &line_text, int32_t target_length = 4)
{
    array_desc_t *line = make_line(line_text);
    uint8_t word[8];
    memset(word, 0xEE, sizeof word);
    std::string chars((size_t)target_length, '?');
    // Vector and string targets run from low bound 0 to target_length - 1. With the default of 4
    // the target holds four elements.
    array_desc_t vec{chars.data(), {{1, 0, target_length - 1, target_length}}};
    bool array = kind == TX_BIT_VECTOR || kind == TX_STRING;
    uint8_t good = 7;
    textio_read(kind | TX_HAS_GOOD, &line, array ? (void *)&vec : (void *)word, &good);
    // The line is read only after textio_read, because the call may replace *line with the unread
    // remainder.
    ReadResult r{good == 1, "", text_of(line), line->dims[0].high};
    EXPECT_TRUE(good == 0 || good == 1);
    char buf[64];
    switch (kind) {
    case TX_BIT_VECTOR:
        // Bit vector elements come back as bytes 0 or 1 and are shown as '0' or '1'. Elements left
        // untouched keep '?'.
        for (char c : chars)
            r.value += c == '?' ? '?' : (char)('0' + c);
        break;
    case TX_STRING:
        r.value = chars;
        break;
    case TX_INTEGER: {
        int32_t i;
        memcpy(&i, word, 4);
        snprintf(buf, sizeof buf, "%d", i);
        r.value = buf;
        break;
    }
    case TX_REAL: {
        float f;
        memcpy(&f, word, 4);
        snprintf(buf, sizeof buf, "%g", (double)f);
        r.value = buf;
        break;
    }
    case TX_TIME: {
        uint64_t t;
        memcpy(&t, word, 8);
        snprintf(buf, sizeof buf, "%llu", (unsigned long long)t);
        r.value = buf;
        break;
    }
    default:
        // Bits, booleans and characters are read into one byte. In the table, " a" read as a
        // character gives 32, so a character read does not skip the leading blank.
        snprintf(buf, sizeof buf, "%d", word[0]);
        r.value = buf;
        break;
    }
    free_line(line);
    return r;
}

TEST(TextioRead, Table)
{
    struct Case {
        int kind;
        const char *line;
        bool good;
        const char *value;    // null: not checked (failed reads)
        const char *rest;
        int32_t length = 4;   // elements of a vector or string target
    };
    // In every failing case the line text is left as it was. For example " 10110" into four bits
    // reads 1011 and leaves "0", while "101" is too short and consumes nothing. Times come back in
    // fs: "10 ns" is 10 * 1000000 = 10000000, and a bare unit such as "ps" counts as 1 ps = 1000.
    const Case cases[] = {
        {TX_BIT, "  1x", true, "1", "x"},
        {TX_BIT, "2", false, nullptr, "2"},
        {TX_BIT_VECTOR, " 10110", true, "1011", "0"},
        {TX_BIT_VECTOR, "101", false, nullptr, "101"},
        {TX_BIT_VECTOR, "10a1", false, nullptr, "10a1"},
        {TX_BOOLEAN, "TRUE", true, "1", ""},
        {TX_BOOLEAN, " False rest", true, "0", " rest"},
        {TX_BOOLEAN, "maybe", false, nullptr, "maybe"},
        {TX_CHARACTER, " a", true, "32", "a"},
        {TX_CHARACTER, "", false, nullptr, ""},
        {TX_INTEGER, "  -42 word", true, "-42", " word"},
        {TX_INTEGER, "+7", true, "7", ""},
        {TX_INTEGER, "abc", false, nullptr, "abc"},
        {TX_INTEGER, "-", false, nullptr, "-"},
        {TX_INTEGER, "99999999999", false, nullptr, "99999999999"},
        {TX_REAL, "3.25e2x", true, "325", "x"},
        {TX_REAL, "-1.5 2", true, "-1.5", " 2"},
        {TX_REAL, "7e", true, "7", "e"},
        {TX_REAL, ".", false, nullptr, "."},
        {TX_STRING, "abcdef", true, "abcd", "ef"},
        {TX_STRING, " ab", false, "     ", " ab", 5},
        {TX_TIME, "10 ns;", true, "10000000", ";"},
        {TX_TIME, " 1.5 US", true, "1500000000", ""},
        {TX_TIME, "ps later", true, "1000", " later"},
        {TX_TIME, "sec", true, "1000000000000000", ""},
        {TX_TIME, "min", true, "60000000000000000", ""},
        {TX_TIME, "5 parsecs", false, nullptr, "5 parsecs"},
        {TX_TIME, "x", false, nullptr, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " line '" + c.line + "'");
        ReadResult r = read_one(c.kind, c.line, c.length);
        EXPECT_EQ(r.good, c.good);
        if (c.value) {
            std::string expected = c.value;
            if (c.kind == TX_STRING && !c.good)   // the read text, then blanks
                expected = std::string(" ab") + std::string((size_t)c.length - 3, ' ');
            EXPECT_EQ(r.value, expected);
        }
        EXPECT_EQ(r.rest, c.rest);
        // After each read the high bound equals the length of the remaining text, and it is 0 when
        // the line is used up.
        EXPECT_EQ(r.high, (int32_t)strlen(c.rest));
    }
}

// A null line makes the read fail and set good to 0 while the line stays null. Without
// TX_HAS_GOOD, the failing read of "x" leaves good at its preset 9.
TEST(TextioRead, NullLineFailsQuietly)
{
    array_desc_t *line = nullptr;
    int32_t v = 0;
    uint8_t good = 1;
    textio_read(TX_INTEGER | TX_HAS_GOOD, &line, &v, &good);
    EXPECT_EQ(good, 0);
    EXPECT_EQ(line, nullptr);
    good = 9;
    array_desc_t *l2 = make_line("x");
    textio_read(TX_INTEGER, &l2, &v, &good);   // no good parameter: left alone
    EXPECT_EQ(good, 9);
    free_line(l2);
}

// A null start gives a null line, so the write must create one. Text in start is kept and the new
// text is added after it. Both high and length must equal the final text size.
std::string written(int kind, uint32_t value, int justified, int field, uint32_t extra,
                    const char *start = nullptr)
{
    array_desc_t *line = start ? make_line(start) : nullptr;
    textio_write(kind, &line, value, justified, field, extra);
    std::string s = text_of(line);
    if (line) {
        EXPECT_EQ(line->dims[0].high, (int32_t)s.size());
        EXPECT_EQ(line->dims[0].length, (int32_t)s.size());
    }
    free_line(line);
    return s;
}

TEST(TextioWrite, Table)
{
    // value is the scalar itself for bits, booleans, characters and integers, and the 32-bit
    // address of a float, time or descriptor otherwise. justified 1 pads on the right. A field
    // shorter than the text does not cut it. extra gives digits for reals and the address of the
    // unit for times.
    float r15 = 1.5f, r1 = 1.0f, rpi = 3.14159f, rneg = -250.0f;
    uint64_t t10ns = 10000000, t1500ps = 1500, ns = 1000000, ps = 1000, fs = 1;
    uint64_t sec = 1000000000000000ull, t2sec = 2 * sec;
    std::string bits("\x01\x00\x01\x01", 4);
    array_desc_t bv{bits.data(), {{1, 0, 3, 4}}};
    std::string str("hi");
    array_desc_t sd{str.data(), {{1, 1, 2, 2}}};
    auto addr = [](const void *p) { return (uint32_t)(uintptr_t)p; };
    struct Case {
        std::string got, expected;
    };
    // Worked cases: 1500 fs in ns units is 1500 / 1000000 = 0.0015 ns. 3.14159 with 2 digits in a
    // field of 8 gives "    3.14". 10 ns in fs units prints as "1e+07 fs".
    const Case cases[] = {
        {written(TX_BIT, 1, 0, 0, 0), "1"},
        {written(TX_BIT, 0, 1, 3, 0), "0  "},
        {written(TX_BIT_VECTOR, addr(&bv), 0, 6, 0), "  1011"},
        {written(TX_BOOLEAN, 1, 0, 0, 0), "TRUE"},
        {written(TX_BOOLEAN, 0, 1, 7, 0), "FALSE  "},
        {written(TX_CHARACTER, 'q', 0, 2, 0), " q"},
        {written(TX_INTEGER, 7, 0, 4, 0), "   7"},
        {written(TX_INTEGER, (uint32_t)-12, 1, 5, 0), "-12  "},
        {written(TX_STRING, addr(&sd), 0, 4, 0), "  hi"},
        {written(TX_STRING, addr(&sd), 1, 0, 0, "say "), "say hi"},
        {written(TX_REAL, addr(&r15), 0, 0, 0), "1.5E+00"},
        {written(TX_REAL, addr(&r1), 0, 0, 0), "1E+00"},
        {written(TX_REAL, addr(&rneg), 0, 10, 0), "  -2.5E+02"},
        {written(TX_REAL, addr(&r15), 1, 9, 0), "1.5E+00  "},
        {written(TX_REAL, addr(&rpi), 0, 8, 2), "    3.14"},
        {written(TX_TIME, addr(&t10ns), 0, 0, addr(&ns)), "10 ns"},
        {written(TX_TIME, addr(&t1500ps), 0, 0, addr(&ns)), "0.0015 ns"},
        {written(TX_TIME, addr(&t1500ps), 0, 8, addr(&ps)), "  1.5 ps"},
        {written(TX_TIME, addr(&t1500ps), 1, 9, addr(&ps)), "1.5 ps   "},
        {written(TX_TIME, addr(&t1500ps), 1, 4, addr(&ps)), "1.5 ps"},
        {written(TX_TIME, addr(&t10ns), 0, 2, addr(&fs)), "1e+07 fs"},
        {written(TX_TIME, addr(&t2sec), 0, 0, addr(&sec)), "2 sec"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(TextioWrite, LongTextIsKept)
{
    // A 3000-character string added after "a" comes back whole, so a write is not cut short like
    // string_arg_text is.
    std::string big(3000, 'z');
    array_desc_t sd{big.data(), {{1, 1, 3000, 3000}}};
    EXPECT_EQ(written(TX_STRING, (uint32_t)(uintptr_t)&sd, 0, 0, 0, "a"), "a" + big);
}

TEST(TimeUnitText, Powers)
{
    // The second argument is the power of ten to divide by: 1500 with 3 gives "1.5" and with 0
    // gives "1500". 2^32 * 1000 divided by 1000 is 4294967296, printed with six significant
    // digits, which shows the value is not cut to 32 bits.
    uint64_t t = 1500;
    EXPECT_STREQ(time_unit_text(&t, 3), "1.5");
    EXPECT_STREQ(time_unit_text(&t, 0), "1500");
    t = (1ull << 32) * 1000;
    EXPECT_STREQ(time_unit_text(&t, 3), "4.29497e+09");
}

} // namespace
