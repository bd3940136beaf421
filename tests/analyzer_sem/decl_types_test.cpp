// Type definitions and subtype declarations that need no expressions:
// enumerations, records, arrays over type-mark indexes, access, file and
// incomplete types.
#include "decl_support.h"

namespace {

struct KindCase {
    const char* text;
    const char* name;
    int kind;
    const char* messages;  // substring expected in the output ("" for none)
};

// Each row runs in a fresh VHDL'93 session through restart(true), so rows that reuse names cannot
// collide with earlier ones. The rows show that a type-mark index such as (boolean) gives
// KIND_ARRAY_SUBTYPE, while range <> gives KIND_ARRAY_TYPE. Mixing both in bmap2 reports C0067 but
// still yields an array type, and every error row still declares its name with the listed kind.
TEST_F(DeclTest, TypeDeclarationsMakeTheirKinds) {
    const KindCase cases[] = {
        {"type color is (red, green, blue);", "color", KIND_ENUM_TYPE, ""},
        {"type pt is access integer;", "pt", KIND_ACCESS_TYPE, ""},
        {"type ft is file of integer;", "ft", KIND_FILE_TYPE, ""},
        {"type cell;", "cell", KIND_INCOMPLETE_TYPE, ""},
        {"type rec is record a, b : bit; c : boolean; end record;", "rec", KIND_RECORD_TYPE, ""},
        {"type vec is array (natural range <>) of bit;", "vec", KIND_ARRAY_TYPE, ""},
        {"type bmap is array (boolean) of bit;", "bmap", KIND_ARRAY_SUBTYPE, ""},
        {"type bmap2 is array (boolean range <>, character) of bit;", "bmap2", KIND_ARRAY_TYPE,
         "C0067 : Ambiguous array definition; constrained or unconstrained"},
        {"type bad is array (boolean) of string;", "bad", KIND_ARRAY_SUBTYPE,
         "C0236 : Array elements of an array type must be constrained"},
        {"type badr is record s : string; end record;", "badr", KIND_RECORD_TYPE,
         "C0235 : Record elements of an array type must be constrained"},
        {"type r2 is record a : bit; end record other;", "r2", KIND_RECORD_TYPE,
         "C0056 : Simple name must be the name of the record"},
    };
    for (const KindCase& c : cases) {
        restart(true);
        std::string out = declare_text(c.text);
        SymObject* t = obj(c.name);
        // ASSERT rather than EXPECT, because the kind check below dereferences t, so a missing
        // object must end the test.
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->kind, c.kind) << c.text;
        // A non-empty messages field is matched as a substring of the output; an empty one
        // requires that declaring produced no output at all.
        if (*c.messages)
            EXPECT_NE(out.find(c.messages), std::string::npos) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
}

// The literal list is kept last-first: for (red, green, blue), element 0 is blue and element 2 is
// red. Each literal's int_value is its source position, so nth(lits, i) holds 2 - i, e.g. blue is
// 2 and red is 0. Every literal also points back to its enumeration type.
TEST_F(DeclTest, EnumerationLiteralsArePositionedAndListedLastFirst) {
    EXPECT_EQ(declare_text("type color is (red, green, blue);"), "");
    SymObject* color = obj("color");
    ListEntry* lits = pl<EnumTypePayload>(color)->literals;
    ASSERT_EQ(count(lits), 3);
    EXPECT_EQ(nth(lits, 0)->name, id("blue"));
    EXPECT_EQ(nth(lits, 2)->name, id("red"));
    for (int i = 0; i < 3; ++i) {
        auto* v = pl<ValueRec>(nth(lits, i));
        EXPECT_EQ(v->int_value, 2 - i);
        EXPECT_EQ(v->type, color);
        EXPECT_EQ(nth(lits, i)->kind, KIND_ENUM_LITERAL);
    }
    // None of these literals is a character literal, so the character-type flag stays clear.
    EXPECT_EQ(color->flags & FLAG_CHARACTER_TYPE, 0u);
    // Literals are overloadable: a second type may reuse one.
    EXPECT_EQ(declare_text("type light is (red, amber);"), "");
}

// The character-type flag is set only when every literal is a character literal. The second row
// swaps 'X' for the identifier unknown, and the flag is then clear. Each row restarts because both
// declare the name t.
TEST_F(DeclTest, CharacterEnumerationFlag) {
    const struct {
        const char* text;
        bool flagged;
    } cases[] = {
        {"type t is ('0', '1', 'X');", true},
        {"type t is ('0', '1', unknown);", false},
    };
    for (const auto& c : cases) {
        restart(true);
        EXPECT_EQ(declare_text(c.text), "");
        EXPECT_EQ((obj("t")->flags & FLAG_CHARACTER_TYPE) != 0, c.flagged) << c.text;
    }
    restart(true);
    declare_text("type t is ('a', 'b');");
    ListEntry* lits = pl<EnumTypePayload>(obj("t"))->literals;
    // A character literal's name is ID_CHAR_LOW_BASE plus the character's code. Because the list
    // is last-first, 'b' comes before 'a'.
    EXPECT_EQ(nth(lits, 0)->name, ID_CHAR_LOW_BASE + 'b');
}

// Unlike enumeration literals, record elements are listed in source order a, b, c, each with its
// own element type. Their names are not entered into the enclosing scope, so obj("a") finds
// nothing.
TEST_F(DeclTest, RecordElementsInSourceOrderOutsideAnyScope) {
    EXPECT_EQ(declare_text("type rec is record a, b : bit; c : boolean; end record rec;"), "");
    ListEntry* e = pl<RecordTypePayload>(obj("rec"))->elements;
    ASSERT_EQ(count(e), 3);
    EXPECT_EQ(nth(e, 0)->name, id("a"));
    EXPECT_EQ(nth(e, 2)->name, id("c"));
    EXPECT_EQ(nth(e, 0)->kind, KIND_RECORD_ELEMENT);
    EXPECT_EQ(pl<RecordElementPayload>(nth(e, 1))->type, std_bit);
    EXPECT_EQ(pl<RecordElementPayload>(nth(e, 2))->type, std_boolean);
    EXPECT_EQ(obj("a"), nullptr);
}

// A type-mark index such as boolean becomes an anonymous KIND_SUBTYPE over that type, with an
// ascending integer range of its positions: boolean gives 0 to 1 and character gives 0 to 255. An
// unconstrained index (natural range <>) stores the type mark itself, so u's index list holds
// std_natural and std_boolean directly.
TEST_F(DeclTest, ArrayIndexesInSourceOrder) {
    EXPECT_EQ(declare_text("type m is array (boolean, character) of bit;"
                           "type u is array (natural range <>, boolean range <>) of bit;"),
              "");
    auto* m = payload<ArrayPayload>("m");
    EXPECT_EQ(m->dimensions, 2);
    EXPECT_EQ(m->element_type, std_bit);
    SymObject* i0 = nth(m->index_subtypes, 0);
    ASSERT_EQ(i0->kind, KIND_SUBTYPE);
    EXPECT_EQ(pl<SubtypePayload>(i0)->base_type, std_boolean);
    RangeRec* r = pl<SubtypePayload>(i0)->range;
    EXPECT_EQ(r->range_kind, RANGE_INTEGER);
    EXPECT_EQ(r->left_int, 0);
    EXPECT_EQ(r->right_int, 1);
    EXPECT_EQ(r->direction, ASCENDING_LEAF);
    EXPECT_EQ(pl<SubtypePayload>(nth(m->index_subtypes, 1))->range->right_int, 255);
    auto* u = payload<ArrayPayload>("u");
    EXPECT_EQ(u->dimensions, 2);
    EXPECT_EQ(nth(u->index_subtypes, 0), std_natural);
    EXPECT_EQ(nth(u->index_subtypes, 1), std_boolean);
}

// The full declaration of cell completes the incomplete one in place: obj("cell") is now a record
// type. link, declared while cell was still incomplete, designates that same object.
TEST_F(DeclTest, AccessFileAndIncompleteTypes) {
    EXPECT_EQ(declare_text("type cell; type link is access cell; type cell is record v : integer; end record;"
                           "type ints is file of integer;"),
              "");
    SymObject* cell = obj("cell");
    EXPECT_EQ(cell->kind, KIND_RECORD_TYPE);
    EXPECT_EQ(payload<AccessTypePayload>("link")->designated_type, cell);
    EXPECT_EQ(payload<FileTypePayload>("ints")->element_type, std_integer);
}

// A subtype with no constraint is a KIND_SUBTYPE over bit with a null range. v, over an
// unconstrained array type, keeps KIND_ARRAY_TYPE and shares bit_vector's payload pointer. w, with
// index constraint (boolean), becomes an array subtype whose base_array is bit_vector; its single
// index is a subtype based on natural with right bound 1, boolean's last position.
TEST_F(DeclTest, SubtypeDeclarations) {
    EXPECT_EQ(declare_text("subtype b is bit; subtype v is bit_vector; subtype w is bit_vector(boolean);"), "");
    SymObject* b = obj("b");
    EXPECT_EQ(b->kind, KIND_SUBTYPE);
    EXPECT_NE(b->flags & FLAG_SUBTYPE_DECL, 0u);
    EXPECT_EQ(pl<SubtypePayload>(b)->base_type, std_bit);
    EXPECT_EQ(pl<SubtypePayload>(b)->range, nullptr);
    SymObject* v = obj("v");
    SymObject* bv = obj("bit_vector");
    EXPECT_EQ(v->kind, KIND_ARRAY_TYPE);
    EXPECT_EQ(v->payload, bv->payload);
    SymObject* w = obj("w");
    EXPECT_EQ(w->kind, KIND_ARRAY_SUBTYPE);
    auto* wp = pl<ArrayPayload>(w);
    EXPECT_EQ(wp->base_array, bv);
    EXPECT_EQ(wp->element_type, std_bit);
    EXPECT_EQ(wp->dimensions, 1);
    SymObject* idx = nth(wp->index_subtypes, 0);
    EXPECT_EQ(pl<SubtypePayload>(idx)->base_type, std_natural);
    EXPECT_EQ(pl<SubtypePayload>(idx)->range->right_int, 1);
}

// Each bad type mark is reported with its own code, yet obj("s") still finds a declared s after
// every error.
TEST_F(DeclTest, TypeMarkErrors) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"subtype s is nothing;", "C0044 : nothing is an undefined identifier"},
        {"subtype s is true;", "C0073 : Expecting a type or subtype"},
        {"subtype s is bit(boolean);", "C0072 : Typemark of index constraint must be an array type"},
        {"subtype s is bit_vector range bit;", "C0148 : Typemark of range constraint must be a scalar type"},
    };
    for (const auto& c : cases) {
        restart(true);
        std::string out = declare_text(c.text);
        EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        EXPECT_NE(obj("s"), nullptr);
    }
}

// Redeclaring t in the same region reports C0039 with the name, even though the two enumerations
// share no literals.
TEST_F(DeclTest, DuplicateDeclarationsAreReported) {
    std::string out = declare_text("type t is (a, b); type t is (c, d);");
    EXPECT_NE(out.find("C0039 : Duplicate definition of t."), std::string::npos) << out;
}

} // namespace
