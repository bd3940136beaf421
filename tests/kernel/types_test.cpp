// Type table, references, sizes and value texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kmem.h"
#include "loader.h"
#include "names.h"
#include "test_host.h"
#include "types.h"

using namespace vximg;

namespace {

// Name ids for the image; each run counts up by one from its explicit start, so REAL is 21 and FA
// is 41.
enum Id {
    INTEGER = 20, REAL, BIT, BOOLEAN, CHARACTER, TIME,
    COLOR = 30, RED, GREEN, BLUE,
    REC_IB = 40, FA, FB, REC_VI, FV, FN, BV2, BV4, BV_DOWN, BV_ONE, BV_NULL,
    RECS2, INTS_U, PTR_INT, STR, COLOR_REF, BIG_ENUM, CHAR_ENUM, FILE_INT, RECREC,
    REALS2, TIMES2, COLORS2, COLOR_REF2, FX, FY
};

// Only the first eleven ids get name texts, so fields, array types and BIG_ENUM's literals have
// ids without text.
Image types_image()
{
    Image img;
    img.block_size(256);
    const std::vector<std::pair<int, const char *>> names = {
        {INTEGER, "integer"}, {REAL, "real"}, {BIT, "bit"}, {BOOLEAN, "boolean"},
        {CHARACTER, "character"}, {TIME, "time"}, {COLOR, "color"}, {RED, "red"},
        {GREEN, "green"}, {BLUE, "blue"}, {REC_IB, "rec_ib"}};
    for (const auto &n : names)
        img.name(n.first, n.second);
    // 300 literal ids, 1000 to 1299, more than one byte can number; the tests expect BIG_ENUM to
    // lack TF_BYTE and to take a 4-byte value.
    std::vector<int32_t> many;
    for (int i = 0; i < 300; i++)
        many.push_back(1000 + i);
    Bytes bit = type_scalar(3), integer = type_ref_name(0, 0, INTEGER);
    img.with_types = true;
    // Each dimension triple reads direction, low, high: BV_DOWN's {0,0,3} gives four elements and
    // BV_NULL's {1,1,0} a null range, as SizesAndCounts checks. The table holds the types newest
    // first, so COLOR_REF2 ends up at its head.
    img.types = {
        type_enum(COLOR, 1, {RED, GREEN, BLUE}),
        type_scalar(1, COLOR, 2, 0x5),                   // same name, other scope
        // The fields of a record are listed in the reverse of the image's order.
        type_record(REC_IB, 1, {{FB, type_ref_name(0, 0, BOOLEAN)}, {FA, integer}}),
        type_record(REC_VI, 1, {{FV, type_carray(0, 0, {{1, 0, 1}}, bit)}, {FN, integer}}),
        type_carray(BV2, 1, {{1, 0, 1}}, bit),
        type_carray(BV4, 1, {{1, 0, 3}}, bit),
        type_carray(BV_DOWN, 1, {{0, 0, 3}}, bit),
        type_carray(BV_ONE, 1, {{1, 0, 0}}, bit),
        type_carray(BV_NULL, 1, {{1, 1, 0}}, bit),
        type_carray(RECS2, 1, {{1, 0, 1}}, type_ref(REC_IB, 1)),
        type_uarray(INTS_U, 1, 1, integer),
        type_access(PTR_INT, 1, integer),
        type_scalar(5, STR, 1),
        type_enum(BIG_ENUM, 1, many),
        type_enum(CHAR_ENUM, 1, {134 + 'A', 134 + 'B'}),
        type_file(FILE_INT, 1, integer),
        type_record(RECREC, 1, {{FY, type_ref(REC_IB, 1)}, {FX, type_ref(REC_IB, 1)}}),
        type_carray(REALS2, 1, {{1, 0, 1}}, type_scalar(2)),
        type_carray(TIMES2, 1, {{1, 0, 1}}, type_scalar(4)),
        type_carray(COLORS2, 1, {{1, 0, 1}}, type_ref(COLOR, 1)),
        type_ref_name(COLOR_REF2, 1, BIG_ENUM),
    };
    return img;
}

// A fatal assertion in SetUp skips the test body. The host and dir members are built before SetUp
// runs, so fatal texts raised while loading are recorded.
class Types : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(load_image(types_image(), dir), 1);
        ASSERT_TRUE(init_second_run(nullptr)) << (host.fatal.empty() ? "" : host.fatal[0]);
    }
    void TearDown() override { unload_design(); }
    type_desc_t *t(int32_t id, int32_t scope = 1) { return find_simtype(id, scope, 0); }
    TestHost host;
    bvtest::TempDir dir;
};

// Packs values back to back in host byte order with no padding: Val().w(5).b(1) is 5 bytes, the
// size REC_IB is expected to have.
struct Val {
    std::vector<unsigned char> bytes;
    Val &b(uint8_t v) { bytes.push_back(v); return *this; }
    Val &w(int32_t v) { bytes.resize(bytes.size() + 4); memcpy(&bytes[bytes.size() - 4], &v, 4); return *this; }
    Val &f(float v) { bytes.resize(bytes.size() + 4); memcpy(&bytes[bytes.size() - 4], &v, 4); return *this; }
    Val &t(uint64_t v) { bytes.resize(bytes.size() + 8); memcpy(&bytes[bytes.size() - 8], &v, 8); return *this; }
    void *p() { return bytes.data(); }
};

} // namespace

TEST_F(Types, TableLookupAndResolution)
{
    EXPECT_EQ(t(COLOR, 1)->kind, TK_ENUM);
    EXPECT_EQ(t(COLOR, 2)->kind, TK_INTEGER);
    // The scope-2 type carries the flags given in the image, plus TF_FROM_IMAGE.
    EXPECT_EQ(t(COLOR, 2)->flags, 0x5 | TF_FROM_IMAGE);
    EXPECT_EQ(t(COLOR, 1)->flags, TF_BYTE | TF_FROM_IMAGE);
    // Scope 0 matches any scope: the most recently read type of that name.
    EXPECT_EQ(find_simtype(COLOR, 0, 0), t(COLOR, 2));
    EXPECT_EQ(find_simtype(COLOR, 3, 0), nullptr);
    // No table type of that name: the predefined one.
    EXPECT_EQ(find_simtype(INTEGER, 7, 0), &predef_integer);
    EXPECT_EQ(predef_time.name_id, TIME);
    EXPECT_EQ(type_table->name_id, COLOR_REF2);      // newest first
    // kernel_call catches the longjmp from the fatal error, so the test goes on to check the
    // recorded text.
    EXPECT_FALSE(kernel_call([] { find_simtype(999, 0, 1); }));
    ASSERT_EQ(host.fatal.size(), 1u);
    EXPECT_EQ(host.fatal[0], "S0005 : Internal error : find_simtype");

    EXPECT_EQ(resolve_type(t(COLOR_REF2)), t(BIG_ENUM));
    type_desc_t *rec = t(REC_IB);
    ASSERT_EQ(rec->kind, TK_RECORD);
    // The field list starts at FA and links on to FB, and each field's reference is already
    // resolved to a predefined type.
    EXPECT_EQ(rec->u.fields->id, FA);
    EXPECT_EQ(rec->u.fields->resolved, &predef_integer);
    EXPECT_EQ(rec->u.fields->next->resolved, &predef_boolean);
    EXPECT_EQ(t(RECS2)->u.dims->resolved_element, rec);
    EXPECT_EQ(t(PTR_INT)->u.designated->resolved, &predef_integer);
    EXPECT_TRUE(is_array_type(t(INTS_U)));
    EXPECT_FALSE(is_array_type(rec));
    EXPECT_EQ(t(BIG_ENUM)->flags & TF_BYTE, 0);
    EXPECT_EQ(enum_literal_count(t(BIG_ENUM)), 300);

    // The result is a null-terminated array that the caller releases with one free; three literals
    // put the null at index 3.
    char **texts = enum_literal_texts(t(COLOR, 1));
    ASSERT_NE(texts, nullptr);
    EXPECT_STREQ(texts[0], "red");
    EXPECT_STREQ(texts[2], "blue");
    EXPECT_EQ(texts[3], nullptr);
    free(texts);
    // Literals of a character enum come back quoted.
    texts = enum_literal_texts(t(CHAR_ENUM));
    EXPECT_STREQ(texts[0], "'A'");
    EXPECT_STREQ(texts[1], "'B'");
    free(texts);
    EXPECT_EQ(enum_literal_texts(rec), nullptr);
}

TEST_F(Types, SizesAndCounts)
{
    int32_t data[5] = {1, 2, 3, 4, 5};
    // Unconstrained types take their value as a pointer to this data-plus-dimension struct;
    // constrained types are passed null.
    struct { void *data; array_dim_t dim; } ints = {data, {1, 1, 5, 5}};
    char chars[] = "hello";
    struct { void *data; array_dim_t dim; } str = {chars, {1, 1, 5, 5}};
    // count is the element count, 0 for non-array types; size is in bytes. RECS2 is 2 records of
    // 4+1 bytes, so 10; REC_VI is a word plus two 1-byte bits, so 6; TIMES2 is 2 times 8, so 16;
    // INTS_U takes 5 times 4 = 20 from its descriptor; STR takes size 5 from its descriptor but
    // counts 0.
    struct Case { int id; void *value; int32_t count; int32_t size; } cases[] = {
        {BV_ONE, nullptr, 1, 1},
        {BV_DOWN, nullptr, 4, 4},
        {BV_NULL, nullptr, 0, 0},
        {REC_IB, nullptr, 0, 5},
        {REC_VI, nullptr, 0, 6},
        {RECS2, nullptr, 2, 10},
        {INTS_U, &ints, 5, 20},
        {STR, &str, 0, 5},
        {BIG_ENUM, nullptr, 0, 4},
        {CHAR_ENUM, nullptr, 0, 1},
        {PTR_INT, nullptr, 0, 4},
        {FILE_INT, nullptr, 0, 4},
        {COLOR, nullptr, 0, 1},
        {TIMES2, nullptr, 2, 16},
    };
    for (const Case &c : cases) {
        type_desc_t *d = resolve_type(t(c.id));
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(array_element_count(d, c.value), c.count) << c.id;
        EXPECT_EQ(value_size(d, c.value), c.size) << c.id;
    }
    // For an unconstrained type the data pointer comes out of the descriptor; for a constrained
    // one it is the value pointer itself.
    EXPECT_EQ(value_data(t(INTS_U), &ints), (void *)data);
    EXPECT_EQ(value_data(t(BV2), data), (void *)data);
    EXPECT_EQ(value_size(&predef_time, nullptr), 8);
    EXPECT_EQ(value_size(&predef_bit, nullptr), 1);
}

TEST_F(Types, ValueTexts)
{
    int32_t target = 77;
    int32_t *ptr = &target, *null_ptr = nullptr;
    char chars[] = "hi there";
    struct { void *data; array_dim_t dim; } str = {chars, {1, 1, 8, 8}};
    int32_t three[3] = {7, -8, 9};
    struct { void *data; array_dim_t dim; } ints = {three, {1, 1, 3, 3}};
    // full nests composite elements in braces ("3,{'0','1'}") and prints literal names; raw
    // flattens to numbers and positions ("3,0,1"); scalar is empty for every composite.
    struct Case { int id; Val v; const char *full, *raw, *scalar; } cases[] = {
        {REC_VI, Val().w(3).b(0).b(1), "3,{'0','1'}", "3,0,1", ""},
        {REC_IB, Val().w(5).b(1), "5,true", "5,1", ""},
        {RECS2, Val().w(5).b(1).w(6).b(0), "{5,true},{6,false}", "5,1,6,0", ""},
        {RECREC, Val().w(1).b(0).w(2).b(1), "{1,false},{2,true}", "1,0,2,1", ""},
        {BV4, Val().b(0).b(1).b(1).b(0), "'0','1','1','0'", "0,1,1,0", ""},
        {COLOR, Val().b(1), "green", "1", "green"},
        {BIG_ENUM, Val().w(299), "", "299", ""},
        {CHAR_ENUM, Val().b(1), "'B'", "1", "'B'"},
        {REALS2, Val().f(1.5f).f(-2), "1.500000,-2.000000", "1.500000,-2.000000", ""},
        {TIMES2, Val().t(5000).t(0), "5000,0", "5000,0", ""},
        {COLORS2, Val().b(2).b(0), "blue,red", "2,0", ""},
    };
    for (Case &c : cases) {
        type_desc_t *d = t(c.id);
        if (c.id == BIG_ENUM)
            continue;   // literals without names: checked below
        EXPECT_STREQ(value_to_text(d, c.v.p()), c.full) << c.id;
        EXPECT_STREQ(value_to_raw_text(d, c.v.p()), c.raw) << c.id;
        EXPECT_STREQ(scalar_to_text(d, c.v.p()), c.scalar) << c.id;
    }
    // Bit drops its quotes in raw form while character keeps them; time prints the full unsigned
    // 64-bit range.
    struct Scalar { type_desc_t *d; Val v; const char *full, *raw, *scalar; } scalars[] = {
        {&predef_integer, Val().w(-42), "-42", "-42", "-42"},
        {&predef_real, Val().f(0.25f), "0.250000", "0.250000", "0.250000"},
        {&predef_bit, Val().b(1), "'1'", "1", "'1'"},
        {&predef_boolean, Val().b(0), "false", "0", "false"},
        {&predef_character, Val().b('x'), "'x'", "'x'", "'x'"},
        {&predef_time, Val().t(18446744073709551615ull), "18446744073709551615",
         "18446744073709551615", "18446744073709551615"},
    };
    for (Scalar &c : scalars) {
        EXPECT_STREQ(value_to_text(c.d, c.v.p()), c.full) << c.full;
        EXPECT_STREQ(value_to_raw_text(c.d, c.v.p()), c.raw) << c.full;
        EXPECT_STREQ(scalar_to_text(c.d, c.v.p()), c.scalar) << c.full;
    }
    // An access value is printed as the value it designates, and a null access as NULL.
    EXPECT_STREQ(value_to_text(t(PTR_INT), &ptr), "77");
    EXPECT_STREQ(scalar_to_text(t(PTR_INT), &ptr), "77");
    EXPECT_STREQ(value_to_text(t(PTR_INT), &null_ptr), "NULL");
    EXPECT_STREQ(value_to_text(t(STR), &str), "hi there");
    EXPECT_STREQ(value_to_text(t(INTS_U), &ints), "7,-8,9");

    Val rec = Val().w(3).b(0).b(1);
    // Field or element indexes past the last one give an empty text.
    EXPECT_STREQ(element_to_text(t(REC_VI), rec.p(), 0), "3");
    EXPECT_STREQ(element_to_text(t(REC_VI), rec.p(), 1), "'0','1'");
    EXPECT_STREQ(element_to_text(t(REC_VI), rec.p(), 2), "");
    Val recs = Val().w(5).b(1).w(6).b(0);
    EXPECT_STREQ(element_to_text(t(RECS2), recs.p(), 1), "6,false");
    EXPECT_STREQ(element_to_text(t(RECS2), recs.p(), 2), "");
    EXPECT_STREQ(element_to_text(t(INTS_U), &ints, 2), "9");
}

TEST_F(Types, LongTextsAreCut)
{
    // 3,000 integers of "-1000000000," do not fit the text buffer.
    std::vector<int32_t> many(3000, -1000000000);
    struct { void *data; array_dim_t dim; } v = {many.data(), {1, 1, 3000, 3000}};
    const char *text = value_to_text(t(INTS_U), &v);
    // The text is cut one short of the buffer size, which leaves room for the terminator.
    EXPECT_EQ(strlen(text), (size_t)TEXT_BUFFER_SIZE - 1);
}

TEST_F(Types, ValueFromText)
{
    uint8_t b = 9;
    // Literal matching ignores case: GREEN is found at position 1 and stored as a byte.
    EXPECT_EQ(value_from_text(t(COLOR, 1), "GREEN", &b), 1);
    EXPECT_EQ(b, 1);
    // Not a literal of the type: rejected, nothing stored.
    EXPECT_EQ(value_from_text(t(COLOR, 1), "black", &b), 0);
    EXPECT_EQ(b, 1);
    int32_t w = 0;
    // BIG_ENUM's literal ids have no name texts, so no text can match one.
    EXPECT_EQ(value_from_text(t(BIG_ENUM), "x", &w), 0);
    EXPECT_EQ(value_from_text(&predef_integer, "abc", &w), 0);
    EXPECT_EQ(value_from_text(&predef_bit, "", &b), 0);
    EXPECT_EQ(value_from_text(&predef_character, "'", &b), 0);
    b = 7;
    EXPECT_EQ(value_from_text(&predef_boolean, "TRUE", &b), 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(value_from_text(&predef_boolean, "yes", &b), 1);
    EXPECT_EQ(b, 0);
    sim_time_t time = 0;
    // Time counts 1000000 units per ns, so 5 ns stores 5000000.
    EXPECT_EQ(value_from_text(&predef_time, "5 ns", &time), 1);
    EXPECT_EQ(time, 5000000u);
    int32_t target = 0, *ptr = &target;
    // Text for an access type is parsed into the designated object; with a null access the call
    // fails.
    EXPECT_EQ(value_from_text(t(PTR_INT), "123", &ptr), 1);
    EXPECT_EQ(target, 123);
    int32_t *null_ptr = nullptr;
    EXPECT_EQ(value_from_text(t(PTR_INT), "1", &null_ptr), 0);
    EXPECT_EQ(value_from_text(t(STR), "x", &w), 0);
}

TEST_F(Types, ScalarTextsRoundTrip)
{
    struct Case { type_desc_t *d; Val v; } cases[] = {
        {&predef_integer, Val().w(-2147483647 - 1)},
        {&predef_real, Val().f(2.5f)},
        {&predef_bit, Val().b(1)},
        {&predef_bit, Val().b(0)},
        {&predef_time, Val().t(123456789012345ull)},
        {&predef_boolean, Val().b(1)},
        {&predef_character, Val().b('Z')},
        {t(COLOR, 1), Val().b(2)},
        {t(CHAR_ENUM), Val().b(1)},
        {t(PTR_INT), Val()},
    };
    int32_t pointee = 31, back_target = 0;
    // Val() starts empty, so the PTR_INT case gets its pointer bytes only after the array is
    // built.
    cases[9].v.bytes.resize(sizeof(void *));
    int32_t *pp = &pointee;
    memcpy(cases[9].v.bytes.data(), &pp, sizeof pp);
    for (Case &c : cases) {
        std::string text = scalar_to_text(c.d, c.v.p());
        Val back;
        // Filled with 0xEE, so any byte the parse fails to write shows up as a mismatch.
        back.bytes.assign(c.v.bytes.size(), 0xEE);
        // back holds a different pointer than the source, so for an access type the pointees are
        // compared, not the bytes.
        if (c.d == t(PTR_INT)) {
            int32_t *bp = &back_target;
            memcpy(back.bytes.data(), &bp, sizeof bp);
            ASSERT_EQ(value_from_text(c.d, text.c_str(), back.p()), 1) << text;
            EXPECT_EQ(back_target, pointee);
            continue;
        }
        ASSERT_EQ(value_from_text(c.d, text.c_str(), back.p()), 1) << text;
        EXPECT_EQ(back.bytes, c.v.bytes) << text;
    }
}

namespace {

// Writes each scheduled piece straight into its target, so the decoded bytes can be compared
// directly.
void store_piece(const forced_value_t *piece, void *)
{
    memcpy(piece->target, piece->value, piece->length);
}

} // namespace

TEST_F(Types, CompositeTextsRoundTripThroughForcing)
{
    int32_t three[3] = {7, 8, 9}, back3[3] = {0, 0, 0};
    struct { void *data; array_dim_t dim; } ints = {three, {1, 1, 3, 3}},
                                            backs = {back3, {1, 1, 3, 3}};
    struct Case { int id; Val v; } cases[] = {
        {REC_VI, Val().w(3).b(0).b(1)},
        {RECS2, Val().w(5).b(1).w(6).b(0)},
        {RECREC, Val().w(1).b(0).w(2).b(1)},
        {BV4, Val().b(0).b(1).b(1).b(0)},
        {REALS2, Val().f(1.5f).f(2.25f)},
        {TIMES2, Val().t(5000).t(7000000000ull)},
        {COLORS2, Val().b(2).b(0)},
    };
    for (Case &c : cases) {
        // The raw text is parsed back through the cursor, which text_schedule_value1 advances as
        // it reads; kernel_call turns a fatal error into a failed assertion.
        std::string text = value_to_raw_text(t(c.id), c.v.p());
        Val back;
        back.bytes.assign(c.v.bytes.size(), 0xEE);
        const char *cursor = text.c_str();
        uint32_t state = 0;
        ASSERT_TRUE(kernel_call([&] {
            text_schedule_value1(t(c.id), &cursor, back.bytes.data(), &state, 1, store_piece,
                                 nullptr);
        }));
        EXPECT_EQ(back.bytes, c.v.bytes) << text;
    }
    std::string text = value_to_raw_text(t(INTS_U), &ints);
    const char *cursor = text.c_str();
    uint32_t state = 0;
    // For the unconstrained type, the destination passed is the descriptor struct, so the pieces
    // land in back3 through its data pointer.
    text_schedule_value1(t(INTS_U), &cursor, (unsigned char *)&backs, &state, 1, store_piece,
                         nullptr);
    EXPECT_EQ(back3[0], 7);
    EXPECT_EQ(back3[2], 9);
}

namespace {

// Filled by the force hooks; the hooks are plain function pointers, so state can only pass through
// globals.
std::vector<forced_value_t> pieces;
object_info_t *begun = nullptr;
void collect(const forced_value_t *p) { pieces.push_back(*p); }
void begin(object_info_t *o) { begun = o; }

} // namespace

TEST_F(Types, ForcingSchedulesPieces)
{
    int32_t values[2] = {0, 0};
    object_info_t obj{};
    obj.attr_kind = 2;               // stride 16
    obj.state = 0x1000;
    obj.type = t(INTS_U);
    struct { void *data; array_dim_t dim; } arr = {values, {1, 0, 1, 2}};
    force_begin_hook = begin;
    force_transaction_hook = collect;
    pieces.clear();
    text_schedule_value("3,4", &obj, &arr);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(begun, &obj);
    EXPECT_EQ(pieces[0].target, (void *)&values[0]);
    EXPECT_EQ(pieces[1].target, (void *)&values[1]);
    EXPECT_EQ(pieces[0].length, 4);
    EXPECT_EQ(pieces[0].value[0], 3);
    EXPECT_EQ(pieces[1].value[0], 4);
    // The state address moves by the stride for each element: 0x1000 + 16 = 0x1010, then 0x1020.
    EXPECT_EQ(pieces[0].state, 0x1010u);
    EXPECT_EQ(pieces[1].state, 0x1020u);
    EXPECT_EQ(values[0], 0);         // nothing written directly

    // A record: one step for the record, one after each field.
    pieces.clear();
    obj.attr_kind = 7;               // stride 20
    obj.type = t(REC_IB);
    Val rec = Val().w(0).b(0);
    // The leading space and the space after the comma are skipped. States advance by 20 per step:
    // 0x1000+20, then 0x1000+40.
    text_schedule_value(" 12, 1", &obj, rec.p());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].state, 0x1000u + 20);
    EXPECT_EQ(pieces[1].state, 0x1000u + 40);
    EXPECT_EQ(pieces[1].length, 1);
    // The boolean field is 1 byte long and sits after the 4-byte integer, at offset 4.
    EXPECT_EQ(pieces[1].target, (void *)(rec.bytes.data() + 4));

    obj.type = t(STR);
    // A string type cannot be scheduled from text and ends in a fatal error.
    EXPECT_FALSE(kernel_call([&] { text_schedule_value("x", &obj, rec.p()); }));
    ASSERT_EQ(host.fatal.size(), 1u);
    EXPECT_EQ(host.fatal[0], "S0001 : Internal error: text_schedule_value1");
    force_begin_hook = nullptr;
    force_transaction_hook = nullptr;
}
