/*
 * Tests symbol-object creation and payload handling, and the checked 32-bit arithmetic helpers.
 * new_object stamps each object with the next id and the current reading file and unit name, and
 * leaves every other field zero. alloc_payload gives an object a payload sized by payload_size for
 * its kind. clone_payload gives a copied object its own top-level payload block.
 */
#include <cmath>
#include <limits>

#include "core_fixture.h"

TEST_F(CoreTest, ObjectsGetConsecutiveIdsAndCurrentOrigin) {
    SymObject* a = new_object();
    SymObject* b = new_object();
    EXPECT_EQ(b->id, a->id + 1);
    // object_id_counter holds the next id to hand out, one past the last object created.
    EXPECT_EQ(object_id_counter, b->id + 1);

    current_reading_file = name_id("lib_file");
    current_unit_name = name_id("ent");
    SymObject* read = new_object();
    EXPECT_EQ(read->origin_file, name_id("lib_file"));
    EXPECT_EQ(read->unit_name, name_id("ent"));
    // origin_file follows current_reading_file at creation time, while unit_name keeps the last
    // current_unit_name.
    current_reading_file = 0;
    SymObject* after = new_object();
    EXPECT_EQ(after->origin_file, 0);
    EXPECT_EQ(after->unit_name, name_id("ent"));
    EXPECT_EQ(after->name, 0);
    EXPECT_EQ(after->kind, 0);
    EXPECT_EQ(after->flags, 0u);
    EXPECT_EQ(after->payload, nullptr);
    EXPECT_EQ(after->link, nullptr);
}

TEST_F(CoreTest, PayloadPresenceByKind) {
    struct Case {
        int32_t kind;
        bool has_payload;
    } cases[] = {
        {KIND_UNDEFINED, false},   {KIND_UNIVERSAL_TYPE, false}, {KIND_INCOMPLETE_TYPE, false},
        {KIND_EXTERNAL_OPERAND, false}, {KIND_RESERVED_14, false}, {45, false},
        {KIND_ENUM_TYPE, true},    {KIND_CONSTANT, true},        {KIND_SUBPROGRAM, true},
        {KIND_SELECTED_NAME, true}, {KIND_ASSOCIATION, true},    {KIND_RECORD_ELEMENT, true},
        {KIND_LIBRARY, true},
    };
    for (const Case& c : cases) {
        SymObject* o = new_object();
        o->kind = c.kind;
        alloc_payload(o);
        EXPECT_EQ(o->payload != nullptr, c.has_payload) << "kind " << c.kind;
        // Kinds listed as payload-free must get a null payload and size 0. Kinds outside the
        // table, such as -1 and 64, also give size 0.
        EXPECT_EQ(payload_size(c.kind) != 0, c.has_payload) << "kind " << c.kind;
    }
    EXPECT_EQ(payload_size(-1), 0u);
    EXPECT_EQ(payload_size(64), 0u);
}

TEST_F(CoreTest, RetypedObjectGetsFreshPayload) {
    SymObject* v = new_anonymous_object(KIND_VARIABLE);
    pl<VariablePayload>(v)->type = std_integer;
    void* old = v->payload;
    // Changing the kind and calling alloc_payload again gives a new block laid out for the new
    // kind, with its fields starting null.
    v->kind = KIND_FILE;
    alloc_payload(v);
    EXPECT_NE(v->payload, old);
    EXPECT_EQ(pl<FilePayload>(v)->logical_name, nullptr);
    EXPECT_EQ(pl<FilePayload>(v)->type, nullptr);
    EXPECT_EQ(v->name, KIND_NONE);
}

TEST_F(CoreTest, ClonedPayloadIsShallow) {
    SymObject* write = nullptr;
    for (RegionEntry* e = pl<PackagePayload>(std_textio)->region->first; e; e = e->next)
        if (e->object->name == N_WRITE) write = e->object;
    ASSERT_NE(write, nullptr);
    // Copying the struct makes copy.payload alias the original's. clone_payload then gives the
    // copy its own block, but pointers inside it, such as the parameter list, stay shared.
    SymObject copy = *write;
    clone_payload(&copy);
    EXPECT_NE(copy.payload, write->payload);
    EXPECT_EQ(pl<SubprogramPayload>(&copy)->parameters, pl<SubprogramPayload>(write)->parameters);
}

// Each helper returns a value and a status, and on overflow the value is clamped. For example,
// MAX+1 gives MAX with overflow, MIN / -1 gives MAX with overflow, and division by zero gives 0.
// rem takes the sign of the left operand (-7 rem 2 = -1) and mod that of the right (-7 mod 2 = 1,
// 7 mod -2 = -1). -65536 × 32768 is exactly MIN, so it is not an overflow.
TEST(StaticArithmetic, DefinedForEveryInput) {
    const int32_t MIN = std::numeric_limits<int32_t>::min();
    const int32_t MAX = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        IntOpResult got;
        int32_t value;
        int status;
    } cases[] = {
        {"add", int32_add(2, 3), 5, INTOP_OK},
        {"add overflow", int32_add(MAX, 1), MAX, INTOP_OVERFLOW},
        {"sub overflow", int32_sub(MIN, 1), MIN, INTOP_OVERFLOW},
        {"mul overflow", int32_mul(65536, 65536), MAX, INTOP_OVERFLOW},
        {"mul negative", int32_mul(-65536, 32768), MIN, INTOP_OK},
        {"div truncates", int32_div(-7, 2), -3, INTOP_OK},
        {"min / -1", int32_div(MIN, -1), MAX, INTOP_OVERFLOW},
        {"div by zero", int32_div(1, 0), 0, INTOP_DIV_ZERO},
        {"rem sign of left", int32_rem(-7, 2), -1, INTOP_OK},
        {"mod sign of right", int32_mod(-7, 2), 1, INTOP_OK},
        {"mod sign of right 2", int32_mod(7, -2), -1, INTOP_OK},
        {"min rem -1", int32_rem(MIN, -1), 0, INTOP_OK},
        {"min mod -1", int32_mod(MIN, -1), 0, INTOP_OK},
        {"mod by zero", int32_mod(5, 0), 0, INTOP_DIV_ZERO},
        {"neg min", int32_neg(MIN), MAX, INTOP_OVERFLOW},
        {"abs min", int32_abs(MIN), MAX, INTOP_OVERFLOW},
        {"abs", int32_abs(-4), 4, INTOP_OK},
        {"trunc toward zero", double_to_int32(-2.9), -2, INTOP_OK},
        {"least integer", double_to_int32(-2147483648.0), MIN, INTOP_OK},
        {"too large", double_to_int32(3e9), MAX, INTOP_OVERFLOW},
        {"nan", double_to_int32(std::nan("")), 0, INTOP_OVERFLOW},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.value, c.value) << c.what;
        EXPECT_EQ(c.got.status, c.status) << c.what;
    }
}

// Integer, enumeration and physical types map to scalar kinds, and a subtype follows its base
// type. Arrays are told apart by element type: STRING maps to integer array, a REAL-element array
// to time array, and an array of STRING to composite array.
TEST_F(CoreTest, ValueKindOfType) {
    SymObject* real_array = new_anonymous_object(KIND_ARRAY_TYPE);
    pl<ArrayPayload>(real_array)->element_type = std_real;
    SymObject* nested = new_anonymous_object(KIND_ARRAY_TYPE);
    pl<ArrayPayload>(nested)->element_type = std_string;
    SymObject* rec = new_anonymous_object(KIND_RECORD_TYPE);
    SymObject* acc = new_anonymous_object(KIND_ACCESS_TYPE);
    SymObject* phys = new_anonymous_object(KIND_PHYSICAL_TYPE);
    SymObject* sub_of_time = new_anonymous_object(KIND_SUBTYPE);
    pl<SubtypePayload>(sub_of_time)->base_type = std_time;
    struct Case {
        SymObject* type;
        int32_t kind;
    } cases[] = {
        {std_integer, VALUE_INTEGER}, {std_boolean, VALUE_INTEGER}, {std_character, VALUE_INTEGER},
        {std_real, VALUE_REAL},       {std_time, VALUE_TIME},       {sub_of_time, VALUE_TIME},
        {string_literal_type, VALUE_STRING}, {std_string, VALUE_INTEGER_ARRAY},
        {real_array, VALUE_TIME_ARRAY}, {nested, VALUE_COMPOSITE_ARRAY}, {rec, VALUE_RECORD},
        {acc, VALUE_ACCESS},          {phys, VALUE_INTEGER},
    };
    for (const Case& c : cases) EXPECT_EQ(value_kind_of_type(c.type), c.kind) << name_of(c.type->name);
}
