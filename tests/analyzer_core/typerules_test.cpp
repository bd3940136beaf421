/*
 * Checks the analyzer's type rules through small hand-built symbol objects: which types match,
 * which are compatible, what type a name has, and which type an id takes in the current context.
 * The helpers give each object a name or leave it anonymous, and fill in its payload. The table
 * tests check each row with the same assertion, and the matching table checks both argument
 * orders. Calls that report a mismatch are preceded by take_messages so that the first message
 * collected is the one under test.
 */
#include "core_fixture.h"
#include "pools.h"

namespace {

// A null name leaves the object anonymous, with KIND_NONE in its name field; the slice test checks
// the same value on a subtype it did not name.
SymObject* named(const char* name, int32_t kind) {
    SymObject* o = new_object();
    o->name = name ? name_id(name) : KIND_NONE;
    o->kind = kind;
    alloc_payload(o);
    return o;
}

// With no name the subtype is anonymous, and it matches the base type, as the first row of the
// match table shows.
SymObject* subtype_of(SymObject* base, const char* name = nullptr) {
    SymObject* s = named(name, KIND_SUBTYPE);
    pl<SubtypePayload>(s)->base_type = base;
    return s;
}

// Called with no name and KIND_ARRAY_SUBTYPE, this builds the anonymous one-dimensional arrays
// that the table compares by element type alone.
SymObject* array_of(SymObject* element, const char* name = nullptr, int32_t kind = KIND_ARRAY_TYPE) {
    SymObject* a = named(name, kind);
    pl<ArrayPayload>(a)->element_type = element;
    pl<ArrayPayload>(a)->dimensions = 1;
    return a;
}

SymObject* access_to(SymObject* t, const char* name) {
    SymObject* a = named(name, KIND_ACCESS_TYPE);
    pl<AccessTypePayload>(a)->designated_type = t;
    return a;
}

}  // namespace

// check_type_match / type_matches, both directions where the rule is symmetric.
TEST_F(CoreTest, TypeMatchTable) {
    SymObject* my_int = subtype_of(std_integer, "my_int");
    SymObject* enum_a = named("color", KIND_ENUM_TYPE);
    SymObject* enum_b = named("color", KIND_ENUM_TYPE);  // same simple name, other package
    SymObject* enum_c = named("shade", KIND_ENUM_TYPE);
    SymObject* char_array = array_of(std_character, "chars");
    SymObject* char_sub = array_of(std_character, "chars_sub", KIND_ARRAY_SUBTYPE);
    // The flag and base_array together make char_sub a subtype of char_array, and a string literal
    // is expected to match it through that base.
    char_sub->flags |= FLAG_BASE_ARRAY;
    pl<ArrayPayload>(char_sub)->base_array = char_array;
    // BIT_VECTOR is taken from the visible names when it is declared there, and from the standard
    // names otherwise.
    SymObject* bit_vector = lookup_name(N_BIT_VECTOR) ? lookup_name(N_BIT_VECTOR) : std_name(N_BIT_VECTOR);
    SymObject* anon1 = array_of(std_bit, nullptr, KIND_ARRAY_SUBTYPE);
    SymObject* anon2 = array_of(std_bit, nullptr, KIND_ARRAY_SUBTYPE);
    SymObject* anon_int = array_of(std_integer, nullptr, KIND_ARRAY_SUBTYPE);
    SymObject* null_type = std_name(ID_NULL_ACCESS_TYPE);
    SymObject* ptr_int = access_to(std_integer, "ptr_int");
    SymObject* ptr_nat = access_to(std_natural, "ptr_nat");
    SymObject* ptr_bit = access_to(std_bit, "ptr_bit");
    // The null access type must exist before the table rows that use it are built.
    ASSERT_NE(null_type, nullptr);

    struct Case {
        const char* what;
        SymObject* t;
        SymObject* e;
        bool match;
    } cases[] = {
        {"subtype of INTEGER vs INTEGER", my_int, std_integer, true},
        {"two subtypes of INTEGER", my_int, std_natural, true},
        {"NATURAL vs INTEGER", std_natural, std_integer, true},
        {"enumerations with the same name", enum_a, enum_b, true},
        {"different enumerations", enum_a, enum_c, false},
        {"string literal vs STRING", string_literal_type, std_string, true},
        {"string literal vs array of CHARACTER", string_literal_type, char_array, true},
        {"string literal vs derived array subtype", string_literal_type, char_sub, true},
        {"string literal vs BIT_VECTOR", string_literal_type, bit_vector, false},
        {"STRING vs array of CHARACTER", std_string, char_array, true},
        {"anonymous arrays, same element", anon1, anon2, true},
        {"anonymous arrays, other element", anon1, anon_int, false},
        {"anonymous array vs BIT_VECTOR", anon1, bit_vector, true},
        {"null vs access", null_type, ptr_bit, true},
        {"access types, matching designated", ptr_int, ptr_nat, true},
        {"access types, other designated", ptr_int, ptr_bit, false},
        {"error type vs anything", error_type, ptr_bit, true},
        {"error type vs record", error_type, named("r", KIND_RECORD_TYPE), true},
        {"INTEGER vs REAL", std_integer, std_real, false},
        {"BIT vs BOOLEAN", std_bit, std_boolean, false},
    };
    // Both argument orders are checked, so every row here must be a rule that holds either way
    // round.
    for (const Case& c : cases) {
        EXPECT_EQ(type_matches(c.t, c.e), c.match ? 1 : 0) << c.what;
        EXPECT_EQ(type_matches(c.e, c.t), c.match ? 1 : 0) << c.what << " (reversed)";
    }
    // The result is the first type without its subtype levels.
    EXPECT_EQ(check_type_match(my_int, std_natural, 0), universal_integer);
    // A null type never matches, even against INTEGER.
    EXPECT_EQ(type_matches(nullptr, std_integer), 0);

    // Clears earlier messages, so at(0) below is the mismatch reported because the last argument
    // is 1.
    take_messages();
    EXPECT_EQ(check_type_match(std_integer, std_real, 1), error_type);
    EXPECT_EQ(take_messages().at(0), "Error C0050 : Type mismatch");
    // When one side is null the other type is returned without a report, and only two nulls give
    // the error type.
    EXPECT_EQ(check_type_match(nullptr, std_real, 0), std_real);
    EXPECT_EQ(check_type_match(std_real, nullptr, 0), std_real);
    EXPECT_EQ(check_type_match(nullptr, nullptr, 0), error_type);
}

TEST_F(CoreTest, TypeCompatibilityTable) {
    // A subtype of universal integer is still compatible with INTEGER, as the third row shows.
    SymObject* user_int = subtype_of(universal_integer, "small");
    SymObject* int_array = array_of(std_integer, "ints");
    struct Case {
        const char* what;
        SymObject* a;
        SymObject* b;
        bool ok;
    } cases[] = {
        {"INTEGER and NATURAL", std_integer, std_natural, true},
        {"INTEGER and universal integer", std_integer, universal_integer, true},
        {"user integer and INTEGER", user_int, std_integer, true},
        {"REAL and universal real", std_real, universal_real, true},
        {"INTEGER and REAL", std_integer, std_real, false},
        {"array of BIT and BIT", std_name(N_BIT_VECTOR), std_bit, false},
        {"arrays of the same element", int_array, array_of(std_natural), true},
        {"string literal and CHARACTER", string_literal_type, std_character, true},
        {"error type first", error_type, std_bit, true},
        {"error type second", std_bit, error_type, true},
        {"null and access", std_name(ID_NULL_ACCESS_TYPE), access_to(std_bit, "pb"), true},
        {"BIT and CHARACTER", std_bit, std_character, false},
    };
    // Only one order is checked here, which is why the error type has a row in each position.
    for (const Case& c : cases) EXPECT_EQ(is_type_compatible(c.a, c.b), c.ok ? 1 : 0) << c.what;
    // On success the first argument comes back, so NATURAL is returned rather than INTEGER.
    EXPECT_EQ(types_compatible(std_natural, std_integer, 0), std_natural);
    EXPECT_EQ(is_type_compatible(nullptr, std_integer), 0);
    take_messages();
    // With reporting on, an incompatible pair yields the error type and adds exactly one message.
    EXPECT_EQ(types_compatible(std_bit, std_real, 1), error_type);
    EXPECT_EQ(take_messages().size(), 1u);
}

TEST_F(CoreTest, TypesOfNames) {
    SymObject* bit_vector = std_name(N_BIT_VECTOR);
    // The slice bus(7 downto 4) below is built by hand: the prefix is a BIT_VECTOR signal and the
    // range is an integer range running from 7 to 4.
    SymObject* sig = var(name_id("bus"), bit_vector, KIND_SIGNAL);
    SymObject* slice = new_anonymous_object(KIND_SLICE_NAME);
    pl<SliceNamePayload>(slice)->prefix = sig;
    RangeRec* r = new_range_rec();
    r->range_kind = RANGE_INTEGER;
    r->left_int = 7;
    r->right_int = 4;
    pl<SliceNamePayload>(slice)->range = r;
    // type_of builds an anonymous array subtype. Its element is BIT, its base array is BIT_VECTOR,
    // and it has one index subtype of INTEGER that shares the slice's own range record.
    SymObject* st = type_of(slice);
    ASSERT_EQ(st->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(st->name, KIND_NONE);
    EXPECT_EQ(pl<ArrayPayload>(st)->element_type, std_bit);
    EXPECT_EQ(pl<ArrayPayload>(st)->base_array, bit_vector);
    EXPECT_EQ(st->flags & FLAG_BASE_ARRAY, FLAG_BASE_ARRAY);
    SymObject* index = pl<ArrayPayload>(st)->index_subtypes->object;
    EXPECT_EQ(pl<SubtypePayload>(index)->base_type, std_integer);
    EXPECT_EQ(pl<SubtypePayload>(index)->range, r);
    // A second call returns the same object instead of building a new subtype.
    EXPECT_EQ(type_of(slice), st);  // the same object again
    EXPECT_TRUE(type_matches(st, bit_vector));

    // A record field through an access value.
    SymObject* rec = named("rec", KIND_RECORD_TYPE);
    SymObject* field = named("field", KIND_RECORD_ELEMENT);
    pl<RecordElementPayload>(field)->type = std_real;
    // A one-entry element list holding only the field; the record type gets no other elements.
    auto* le = static_cast<ListEntry*>(xmalloc(sizeof(ListEntry)));
    le->object = field;
    pl<RecordTypePayload>(rec)->elements = le;
    SymObject* ptr = var(name_id("ptr"), access_to(rec, "rec_ptr"));
    // Builds ptr.suffix, where ptr is an access to rec. Without a suffix the flag stays clear, so
    // the selection stands for the whole designated record.
    auto select = [&](const char* suffix) {
        SymObject* s = new_anonymous_object(KIND_SELECTED_NAME);
        pl<SelectedNamePayload>(s)->prefix = ptr;
        if (suffix) {
            s->flags |= FLAG_NAMED_SUFFIX;
            pl<SelectedNamePayload>(s)->suffix = name_id(suffix);
        }
        return s;
    };
    // The field is found through the access value's designated record, and an unknown field gives
    // the error type.
    EXPECT_EQ(type_of(select("field")), std_real);
    EXPECT_EQ(type_of(select("nofield")), error_type);
    EXPECT_EQ(type_of(select(nullptr)), rec);  // .all

    // Indexed name of an array, of a scalar; and other kinds.
    SymObject* idx = new_anonymous_object(KIND_INDEXED_NAME);
    // Indexing a BIT_VECTOR signal gives its element type, and indexing an access value gives the
    // error type.
    pl<IndexedNamePayload>(idx)->prefix = sig;
    EXPECT_EQ(type_of(idx), std_bit);
    pl<IndexedNamePayload>(idx)->prefix = ptr;
    EXPECT_EQ(type_of(idx), error_type);
    // A null name has a null type. Every other case here with no usable type gives the error type,
    // while the unit name ns gives TIME.
    EXPECT_EQ(type_of(nullptr), nullptr);
    EXPECT_EQ(type_of(dummy_component), error_type);
    EXPECT_EQ(type_of(std_name(N_NS)), std_time);
    SymObject* untyped = new_anonymous_object(KIND_VARIABLE);
    EXPECT_EQ(type_of(untyped), error_type);

    // Selected name into a package denotes the declaration itself.
    SymObject* lib_sel = new_anonymous_object(KIND_SELECTED_NAME);
    // The named suffix NATURAL is resolved inside the STANDARD package.
    lib_sel->flags |= FLAG_NAMED_SUFFIX;
    pl<SelectedNamePayload>(lib_sel)->prefix = std_standard;
    pl<SelectedNamePayload>(lib_sel)->suffix = N_NATURAL;
    // The suffix resolves to the subtype declaration, so both the denoted object and its type are
    // NATURAL, while the prefix stays the package.
    EXPECT_EQ(denoted_object(lib_sel), std_natural);
    EXPECT_EQ(type_of(lib_sel), std_natural);
    EXPECT_EQ(selected_prefix(lib_sel), std_standard);
}

TEST_F(CoreTest, TypeInContext) {
    // Rows show that a context type of the integer class replaces INTEGER even when an unrelated
    // type is pushed above it. REAL only answers for N_REAL, and an error type in context still
    // lets N_BOOLEAN yield BOOLEAN.
    SymObject* user_int = subtype_of(universal_integer, "count");
    struct Case {
        std::vector<SymObject*> stack;  // bottom first
        int32_t id;
        SymObject* expected;
    } cases[] = {
        {{}, N_INTEGER, std_integer},
        {{user_int}, N_INTEGER, user_int},
        {{std_string}, N_INTEGER, std_integer},
        {{user_int, std_string}, N_INTEGER, user_int},
        {{std_real}, N_INTEGER, std_integer},
        {{std_real}, N_REAL, std_real},
        {{error_type}, N_BOOLEAN, std_boolean},
    };
    for (const Case& c : cases) {
        for (SymObject* t : c.stack) push_type_context(t);
        EXPECT_EQ(typeincontext(c.id), c.expected);
        // Pops exactly as many entries as were pushed, so each row starts with an empty context
        // stack.
        for (size_t i = 0; i < c.stack.size(); ++i) pop_type_context();
    }
    // Popping an empty stack gives null.
    EXPECT_EQ(pop_type_context(), nullptr);
    // An id with no rule here is an internal error, and it stops analysis by throwing FatalStop.
    EXPECT_THROW(typeincontext(N_BIT), FatalStop);
    EXPECT_EQ(take_messages().at(0), "Error C0034 : Internal error: typeincontext");
}
