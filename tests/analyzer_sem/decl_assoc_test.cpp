// Association lists: named and positional elements, formal conversion
// functions, individual association of array formals, open and undefined
// actuals.
#include "decl_support.h"

namespace {

// Reports whether the message text contains the given fragment.
bool has(const std::string& out, const char* text) { return out.find(text) != std::string::npos; }

class AssocTest : public DeclTest {
protected:
    // Formals declared in a region of their own (not visible here).
    ListEntry* formals(const char* text) {
        // The formals go into a region of their own and the scope is closed again. They can then
        // be found only through the returned list, not by name in the open scope.
        open_scope(new_region_list(), nullptr);
        source(text);
        ListEntry* list = interface_list(KIND_SIGNAL, follow());
        close_scope();
        EXPECT_EQ(messages(), "") << text;
        return list;
    }
    // A nonzero implicit_signal lets an undeclared positional actual be declared as a signal, as
    // UndefinedActuals shows.
    ListEntry* associate(ListEntry* formal_list, const char* text, int implicit_signal = 0) {
        source(text);
        return association_list(implicit_signal, formal_list, follow());
    }
    // Payload of the i-th association, counted from 0.
    static AssociationPayload* assoc(ListEntry* l, int i) { return pl<AssociationPayload>(nth(l, i)); }
};

TEST_F(AssocTest, NamedAndPositionalElements) {
    ListEntry* f = formals("a : in integer; b : in integer");
    ListEntry* l = associate(f, "a => 1, 2");
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(count(l), 2);
    ASSERT_NE(assoc(l, 0)->formal_designator, nullptr);
    EXPECT_EQ(assoc(l, 0)->formal_designator->name, id("a"));
    // A plain formal name carries no conversion, so conversion stays 0.
    EXPECT_EQ(assoc(l, 0)->formal_designator->conversion, 0);
    EXPECT_EQ(assoc(l, 1)->formal_designator, nullptr);
    // A positional element gets no formal designator, but its type still matches the formal at its
    // position, here integer for b.
    EXPECT_TRUE(type_matches(assoc(l, 1)->type, std_integer));
    EXPECT_EQ(nth(l, 0)->kind, KIND_ASSOCIATION);
}

TEST_F(AssocTest, ActualKinds) {
    declare_text("signal s : bit; variable v : integer; constant c : integer := 4;");
    ListEntry* f = formals("a : bit; b : integer; c : integer; d : bit; e : boolean");
    // The five actuals cover the kinds an actual can take. A signal name and a constant name
    // become object associations, v + 1 and the parenthesized expression become expressions, and
    // open becomes an open association.
    ListEntry* l = associate(f, "s, v + 1, c, open, not (s = '1')");
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(count(l), 5);
    EXPECT_EQ(assoc(l, 0)->association_kind, ASSOC_OBJECT);
    EXPECT_EQ(assoc(l, 0)->actual_object, obj("s"));
    EXPECT_EQ(assoc(l, 1)->association_kind, ASSOC_EXPRESSION);
    EXPECT_NE(assoc(l, 1)->actual_expression, nullptr);
    EXPECT_EQ(assoc(l, 2)->association_kind, ASSOC_OBJECT);
    EXPECT_EQ(assoc(l, 3)->association_kind, ASSOC_OPEN);
    EXPECT_EQ(assoc(l, 4)->association_kind, ASSOC_EXPRESSION);
    EXPECT_TRUE(type_matches(assoc(l, 4)->type, std_boolean));
    // A logical operator after the first relation completes the expression.
    l = associate(f, "s and s");
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(assoc(l, 0)->association_kind, ASSOC_EXPRESSION);
    EXPECT_TRUE(type_matches(assoc(l, 0)->type, std_bit));
}

// Element associations of one array formal are merged into a single association. The result is the
// actual object itself only when the elements cover it exactly and in order. For example, s(3 to
// 4) gets o(0) => s(3), o(1) => s(4).
TEST_F(AssocTest, IndividualElementsCollapseIntoTheWholeActual) {
    const struct {
        const char* decl;
        const char* text;
        bool whole;
    } cases[] = {
        {"signal s : bit_vector(3 to 4);", "o(0) => s(3), o(1) => s(4)", true},
        {"signal s : bit_vector(3 to 6);", "o(0) => s(3), o(1) => s(4)", false},
        {"signal s : bit_vector(3 to 4);", "o(0) => s(4), o(1) => s(3)", false},
        {"signal s : bit_vector(0 to 3);", "o(0 to 1) => s(2 to 3)", false},
        {"signal s : bit_vector(0 to 1);", "o(0 to 1) => s(0 to 1)", true},
    };
    for (const auto& c : cases) {
        // Each case redeclares s with its own range, so the analyzer is restarted first.
        restart(true);
        declare_text(c.decl);
        ListEntry* f = formals("o : out bit_vector(0 to 1)");
        ListEntry* l = associate(f, c.text);
        EXPECT_EQ(messages(), "") << c.text;
        ASSERT_EQ(count(l), 1) << c.text;
        AssociationPayload* a = assoc(l, 0);
        ASSERT_NE(a->formal_designator, nullptr) << c.text;
        EXPECT_EQ(a->formal_designator->name, id("o")) << c.text;
        EXPECT_EQ(a->association_kind, ASSOC_OBJECT) << c.text;
        if (c.whole) {
            EXPECT_EQ(a->actual_object, obj("s")) << c.text;
        } else {
            ASSERT_NE(a->actual_object, nullptr) << c.text;
            SymObject* actual = a->actual_object;
            // Partial or reordered coverage, such as s(3 to 6) or s(4) before s(3), leaves either
            // an aggregate of at least two elements or a slice name as the actual.
            if (actual->kind == KIND_AGGREGATE) {
                AggregateElement* e = pl<AggregatePayload>(actual)->aggregate_elements;
                ASSERT_NE(e, nullptr);
                ASSERT_NE(e->next, nullptr) << c.text;
            } else {
                EXPECT_EQ(actual->kind, KIND_SLICE_NAME) << c.text;
            }
        }
    }
}

// When every element of the formal is open, the merged association is open as a whole.
TEST_F(AssocTest, AllOpenElementsMakeAnOpenAssociation) {
    ListEntry* f = formals("o : out bit_vector(0 to 1)");
    ListEntry* l = associate(f, "o(0) => open, o(1) => open");
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(count(l), 1);
    EXPECT_EQ(assoc(l, 0)->association_kind, ASSOC_OPEN);
}

TEST_F(AssocTest, FormalPartErrors) {
    declare_text("signal y : bit; signal x : bit;"
                 "function to_b(v : bit) return bit; function g(p : bit; q : bit) return bit;");
    ListEntry* f = formals("x : in bit");
    // to_b(x) in the formal part is read as a conversion function applied to formal x, not as a
    // call whose result is the formal.
    ListEntry* l = associate(f, "to_b(x) => y");
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(count(l), 1);
    AssociationPayload* a = assoc(l, 0);
    ASSERT_NE(a->formal_designator, nullptr);
    EXPECT_EQ(a->formal_designator->conversion, 1);
    EXPECT_EQ(a->formal_designator->function, obj("to_b"));
    EXPECT_EQ(a->formal_designator->name, id("x"));
    // The conversion is marked both in the formal designator and in the flags of the association
    // object.
    EXPECT_NE(nth(l, 0)->flags & FLAG_FORMAL_CONVERSION, 0u);
    EXPECT_EQ(a->actual_object, obj("y"));

    // A conversion function must take a single parameter, so g with two parameters is rejected.
    associate(f, "g(x, y) => y");
    EXPECT_TRUE(has(messages(), "C0084 : Conversion function must take only one parameter"));
    associate(f, "5 => y");
    EXPECT_TRUE(has(messages(), "C0085 : Formal designator must be a formal name or conversion function"));
}

TEST_F(AssocTest, UndefinedActuals) {
    ListEntry* f = formals("a : in bit; b : in bit");
    associate(f, "nosuch");
    EXPECT_TRUE(has(messages(), "C0044 : nosuch is an undefined identifier"));
    associate(f, "a => other");
    EXPECT_TRUE(has(messages(), "C0044 : other is an undefined identifier"));
    // With implicit signals an undeclared positional actual becomes a signal
    // of the current scope.
    ListEntry* l = associate(f, "fresh", 1);
    EXPECT_EQ(messages(), "");
    SymObject* fresh = obj("fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->kind, KIND_SIGNAL);
    EXPECT_EQ(assoc(l, 0)->actual_object, fresh);
}

// The outer port list is inserted into a fresh scope so p becomes visible by name. Then an out
// port of the enclosing design is used as the actual of another out formal.
TEST_F(AssocTest, OutPortsMayBeActuals) {
    ListEntry* outer = formals("p : out bit");
    enter();
    for (ListEntry* e = outer; e; e = e->next) insert_current_scope(e->object);
    ListEntry* f = formals("a : out bit");
    ListEntry* l = associate(f, "a => p");
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(assoc(l, 0)->actual_object, outer->object);
}

} // namespace
