// Aggregate shapes and types, target aggregates and static aggregate values.
#include <string>
#include <vector>

#include "eval_support.h"

using namespace evaltest;

namespace {

// Tests set the global aggregate_nesting to 0 or 1. TearDown restores -1 before the base teardown,
// so each later test starts from that value.
struct EvalAggregate : SemTest {
    void TearDown() override {
        aggregate_nesting = -1;
        SemTest::TearDown();
    }
};

// Choice builders: the first field is the choice kind, then the named object or the range, and the
// remaining fields stay null.
ChoiceRec* name_choice(SymObject* o) { return new ChoiceRec{CHOICE_NAME, o, nullptr, nullptr, nullptr}; }
ChoiceRec* range_choice(RangeRec* r) { return new ChoiceRec{CHOICE_RANGE, nullptr, r, nullptr, nullptr}; }
ChoiceRec* others_choice() { return new ChoiceRec{CHOICE_OTHERS, nullptr, nullptr, nullptr, nullptr}; }

// An element list from (choice, expression) pairs; a null choice is positional.
AggregateElement* elements(std::vector<std::pair<ChoiceRec*, SymObject*>> items) {
    // A tail pointer appends each new element, so the list keeps the order of items. Every element
    // gets a leaf for its value, the value's type and a null next.
    AggregateElement* head = nullptr;
    AggregateElement** tail = &head;
    for (auto& [choice, value] : items) {
        *tail = new AggregateElement{choice, leaf(value), type_of(value), nullptr};
        tail = &(*tail)->next;
    }
    return head;
}

// Makes an anonymous aggregate object carrying the given type and element list, for passing to the
// checks and folding below.
SymObject* aggregate(SymObject* type, AggregateElement* els) {
    SymObject* a = new_anonymous_object(KIND_AGGREGATE);
    pl<AggregatePayload>(a)->type = type;
    pl<AggregatePayload>(a)->aggregate_elements = els;
    return a;
}

// Range of the first index of an array or array subtype: subtypes are stripped to reach the array
// payload, whose first index must be a subtype with a range.
RangeRec* index_range(SymObject* array) {
    return pl<SubtypePayload>(pl<ArrayPayload>(strip_subtypes(array))->index_subtypes->object)->range;
}

// A character literal as an integer constant of type character, valued at the character's code.
SymObject* chr(char c) { return int_const(c, std_character); }

// A positional element followed by others is accepted, but two others choices are not. A lone
// range choice is accepted even when its range is only an expression, while a positional element
// before a named range choice is rejected.
TEST_F(EvalAggregate, ChoiceListShapes) {
    EXPECT_TRUE(check_choice_list(elements({{nullptr, int_const(1)}, {others_choice(), int_const(0)}})));
    EXPECT_FALSE(check_choice_list(elements({{others_choice(), int_const(1)}, {others_choice(), int_const(0)}})));
    RangeRec* open = new_range_rec();
    open->range_kind = RANGE_EXPR;
    EXPECT_TRUE(check_choice_list(elements({{range_choice(open), int_const(1)}})));
    EXPECT_FALSE(check_choice_list(elements({{nullptr, int_const(1)}, {range_choice(open), int_const(1)}})));
}

// With string as the context type at nesting 0, aggregate_type builds an array subtype of string
// with bounds taken from the elements. Three positional characters give 1 to 3, named choices 1
// and 2 give 1 to 2, and a single range choice 3 downto 1 gives 3 downto 1, descending.
TEST_F(EvalAggregate, StringAggregatesFixTheirOwnBounds) {
    aggregate_nesting = 0;
    push_type_context(std_string);

    SymObject* positional = aggregate_type(std_character, elements({{nullptr, chr('a')}, {nullptr, chr('b')}, {nullptr, chr('c')}}));
    ASSERT_NE(positional, nullptr);
    ASSERT_EQ(positional->kind, KIND_ARRAY_SUBTYPE);
    RangeRec* r = index_range(positional);
    EXPECT_EQ(r->left_int, 1);  // POSITIVE starts at 1
    EXPECT_EQ(r->right_int, 3);
    EXPECT_EQ(r->direction, ASCENDING_LEAF);
    EXPECT_EQ(pl<ArrayPayload>(positional)->base_array, std_string);

    SymObject* named = aggregate_type(std_character, elements({{name_choice(int_const(1)), chr('a')},
                                                               {name_choice(int_const(2)), chr('b')}}));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(index_range(named)->left_int, 1);
    EXPECT_EQ(index_range(named)->right_int, 2);

    SymObject* down = aggregate_type(std_character, elements({{range_choice(int_range(3, 1, false)), chr('0')}}));
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(index_range(down)->left_int, 3);
    EXPECT_EQ(index_range(down)->right_int, 1);
    EXPECT_EQ(index_range(down)->direction, DESCENDING_LEAF);
    // The context pushed above is popped before checking that no message was produced.
    pop_type_context();
    EXPECT_EQ(messages(), "");
}

// The record has elements x and y with name ids 700 and 701. Named choices are placeholders,
// undefined objects carrying only a name id, so matching goes by name. Swapped order, positional
// then named, and others alone all match. An unknown name 702, too few positional values or too
// many do not.
TEST_F(EvalAggregate, RecordAggregatesMatchByName) {
    SymObject* x = typed_object(KIND_RECORD_ELEMENT, std_integer, 700);
    pl<RecordElementPayload>(x)->type = std_integer;
    SymObject* y = typed_object(KIND_RECORD_ELEMENT, std_integer, 701);
    pl<RecordElementPayload>(y)->type = std_integer;
    SymObject* rec = new_anonymous_object(KIND_RECORD_TYPE);
    pl<RecordTypePayload>(rec)->elements = entries({x, y});
    auto placeholder = [](int32_t name) {
        SymObject* p = new_anonymous_object(KIND_UNDEFINED);
        p->name = name;
        return p;
    };

    AggregateElement* swapped = elements({{name_choice(placeholder(701)), int_const(2)}, {name_choice(placeholder(700)), int_const(1)}});
    EXPECT_TRUE(record_aggregate_matches(rec, swapped));
    EXPECT_TRUE(record_aggregate_matches(rec, elements({{nullptr, int_const(1)}, {name_choice(placeholder(701)), int_const(2)}})));
    EXPECT_TRUE(record_aggregate_matches(rec, elements({{others_choice(), int_const(0)}})));
    EXPECT_FALSE(record_aggregate_matches(rec, elements({{name_choice(placeholder(700)), int_const(1)},
                                                         {name_choice(placeholder(702)), int_const(2)}})));
    EXPECT_FALSE(record_aggregate_matches(rec, elements({{nullptr, int_const(1)}})));
    EXPECT_FALSE(record_aggregate_matches(rec, elements({{nullptr, int_const(1)}, {nullptr, int_const(2)}, {nullptr, int_const(3)}})));

    // With the record as context, aggregate_type returns the record itself and rebinds the first
    // swapped choice from its placeholder to element y.
    push_type_context(rec);
    aggregate_nesting = 0;
    EXPECT_EQ(aggregate_type(nullptr, swapped), rec);
    EXPECT_EQ(swapped->choices->name, y);  // bound to the record element
    pop_type_context();
}

// pair is 0 to 1, row is integers indexed by pair, and mat is rows indexed by pair. square is
// two-dimensional, with indexes 0 to 1 and 5 to 6. aggregate_nesting selects the level being
// filled: at 1, an inner aggregate of integers in mat resolves to row; at 0, the outer aggregate
// of rows resolves to mat.
TEST_F(EvalAggregate, NestedAggregatesDescendIntoDimensions) {
    SymObject* pair = subtype_of(std_integer, int_range(0, 1));
    SymObject* row = array_subtype(std_integer, {pair});
    SymObject* mat = array_subtype(row, {pair});
    SymObject* square = array_subtype(std_integer, {pair, subtype_of(std_integer, int_range(5, 6))});
    auto inner = [] { return elements({{nullptr, int_const(1)}, {nullptr, int_const(2)}}); };

    // Two levels: the inner aggregate is a row, the outer one the matrix.
    aggregate_nesting = 1;
    EXPECT_EQ(redimension_array(std_integer, mat, inner()), row);
    aggregate_nesting = 0;
    EXPECT_EQ(redimension_array(row, mat, elements({{nullptr, int_const(1)}, {nullptr, int_const(2)}})), mat);

    // Two dimensions: the inner aggregate takes the second index.
    aggregate_nesting = 1;
    // For square, nesting 1 selects the second dimension, so the result is a one-index array
    // subtype starting at 5. At nesting 0, an aggregate of such rows gives square.
    SymObject* second = redimension_array(std_integer, square, inner());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(index_range(second)->left_int, 5);
    aggregate_nesting = 0;
    EXPECT_EQ(redimension_array(second, square, inner()), square);

    // Three elements do not fit a pair.
    aggregate_nesting = 1;
    // Three elements exceed the two positions of pair, so no type fits and the result is null.
    EXPECT_EQ(redimension_array(std_integer, mat, elements({{nullptr, int_const(1)}, {nullptr, int_const(2)}, {nullptr, int_const(3)}})),
              nullptr);
}

TEST_F(EvalAggregate, TargetAggregates) {
    SymObject* a = typed_object(KIND_SIGNAL, std_bit, 710);
    SymObject* b = typed_object(KIND_SIGNAL, std_bit, 711);
    AggregateElement* els = elements({{nullptr, a}, {nullptr, b}});
    // aggregate_target_type is given the element list with a count of 2. For two bit signals it
    // yields a record type, which the same elements then pass in check_aggregate_target.
    SymObject* t = aggregate_target_type(1, els, 2);
    ASSERT_EQ(t->kind, KIND_RECORD_TYPE);  // bits are not arrays
    EXPECT_TRUE(check_aggregate_target(t, els));

    SymObject* bv2 = array_subtype(std_bit, {subtype_of(std_integer, int_range(0, 1))});
    SymObject* v = typed_object(KIND_SIGNAL, bv2, 712);
    SymObject* w = typed_object(KIND_SIGNAL, bv2, 713);
    // Two signals of the two-element bv2 give an array subtype with element type bv2 and an index
    // of 0 to 1, one position per signal.
    SymObject* arr = aggregate_target_type(1, elements({{nullptr, v}, {nullptr, w}}), 2);
    ASSERT_EQ(arr->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(pl<ArrayPayload>(arr)->element_type, bv2);
    EXPECT_EQ(index_range(arr)->right_int, 1);
    EXPECT_EQ(messages(), "");

    AggregateElement* bad = elements({{nullptr, a}, {nullptr, b}});
    // Replacing the second element with the expression a and b leaves a non-name in the target,
    // which fails with C0035.
    bad->next->expr = node(OP_AND, leaf(a), leaf(b));
    EXPECT_FALSE(check_aggregate_target(t, bad));
    EXPECT_NE(messages().find("Error C0035 : Improper aggregate for a target"), std::string::npos);
}

TEST_F(EvalAggregate, StaticValuesOfArrayAggregates) {
    SymObject* four = array_subtype(std_integer, {subtype_of(std_integer, int_range(0, 3))});
    SymObject* zeros = aggregate(four, elements({{others_choice(), int_const(0)}}));
    ExprNode* z = leaf(zeros);
    ASSERT_TRUE(is_static(z));
    ValueRec* zv = static_constant(z);
    EXPECT_EQ(zv->value_kind, VALUE_INTEGER_ARRAY);
    ASSERT_EQ(zv->int_value, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zv->int_elements[i], 0);

    SymObject* two_reals = array_subtype(std_real, {subtype_of(std_integer, int_range(0, 1))});
    SymObject* reals = aggregate(two_reals, elements({{name_choice(int_const(0)), real_const(1.5)},
                                                      {name_choice(int_const(1)), real_const(2.5)}}));
    ExprNode* folded = fold_expression(leaf(reals));
    ValueRec* rv = value_of(folded);
    ASSERT_NE(rv, nullptr);
    EXPECT_EQ(rv->value_kind, VALUE_REAL_ARRAY);
    ASSERT_EQ(rv->int_value, 2);
    EXPECT_EQ(rv->real_elements[0], 1.5);
    EXPECT_EQ(rv->real_elements[1], 2.5);

    // Descending index: positions count down from the high bound; a range
    // choice and others fill the rest.
    SymObject* down = array_subtype(std_integer, {subtype_of(std_integer, int_range(3, 0, false))});
    // With index 3 downto 0, slot 0 is index 3. The range choice 1 downto 0 fills slots 2 and 3
    // with 7, and others fills slots 0 and 1 with 9, giving 9, 9, 7, 7. Positional values fill
    // slots in order, 1 to 4.
    SymObject* mixed = aggregate(down, elements({{range_choice(int_range(1, 0, false)), int_const(7)},
                                                 {others_choice(), int_const(9)}}));
    ValueRec* mv = static_constant(leaf(mixed));
    ASSERT_EQ(mv->int_value, 4);
    EXPECT_EQ((std::vector<int32_t>(mv->int_elements, mv->int_elements + 4)), (std::vector<int32_t>{9, 9, 7, 7}));
    SymObject* pos = aggregate(down, elements({{nullptr, int_const(1)}, {nullptr, int_const(2)}, {nullptr, int_const(3)}, {nullptr, int_const(4)}}));
    ValueRec* pv = static_constant(leaf(pos));
    EXPECT_EQ((std::vector<int32_t>(pv->int_elements, pv->int_elements + 4)), (std::vector<int32_t>{1, 2, 3, 4}));

    // A named subtype of the array type is followed to it.
    SymObject* word = subtype_of(four, nullptr);
    // word has a null range, so the bounds come from four, and slot 3 holds the others value 3.
    ExprNode* named = leaf(aggregate(word, elements({{others_choice(), int_const(3)}})));
    ASSERT_TRUE(is_static(named));
    EXPECT_EQ(value_of(fold_expression(named))->int_elements[3], 3);

    // Positions outside the index range are not stored.
    SymObject* outside = aggregate(four, elements({{name_choice(int_const(9)), int_const(5)}, {others_choice(), int_const(1)}}));
    // Choice 9 lies outside 0 to 3 and is dropped, so others fills all four slots with 1.
    ValueRec* ov = static_constant(leaf(outside));
    EXPECT_EQ((std::vector<int32_t>(ov->int_elements, ov->int_elements + 4)), (std::vector<int32_t>{1, 1, 1, 1}));

    // A variable element makes the aggregate non-static.
    SymObject* var = typed_object(KIND_VARIABLE, std_integer, 720);
    EXPECT_FALSE(is_static(leaf(aggregate(four, elements({{others_choice(), var}})))));
    // Others needs a statically constrained type.
    SymObject* open = array_type(std_integer, {std_natural});
    // array_type over natural is unconstrained, so others has no bounds to fill and the aggregate
    // is not static. Neither of these cases produces a message.
    EXPECT_FALSE(is_static(leaf(aggregate(open, elements({{others_choice(), int_const(0)}})))));
    EXPECT_EQ(messages(), "");

    // An index too wide to hold gives an error and an empty value.
    SymObject* huge = array_subtype(std_integer, {subtype_of(std_integer, int_range(0, 2000000000))});
    // 0 to 2000000000 would need 2000000001 elements. The call reports C0034 naming
    // static_array_aggregate and returns a value with int_value 0 rather than null.
    ValueRec* hv = static_constant(leaf(aggregate(huge, elements({{others_choice(), int_const(0)}}))));
    ASSERT_NE(hv, nullptr);
    EXPECT_EQ(hv->int_value, 0);
    EXPECT_NE(messages().find("C0034 : Internal error: static_array_aggregate"), std::string::npos);
}

// push_aggregate_context on a two-element aggregate raises the type-context depth by three, with
// std_string on top; pop_aggregate_context without an argument returns to the starting depth. For
// a single signal it pushes that signal's type, and the pop that takes the signal restores the
// depth.
TEST_F(EvalAggregate, AssignmentTargetsPushTheirTypes) {
    SymObject* a = typed_object(KIND_SIGNAL, std_bit, 730);
    SymObject* b = typed_object(KIND_SIGNAL, std_boolean, 731);
    SymObject* agg = aggregate(std_string, elements({{nullptr, a}, {nullptr, b}}));
    int depth = type_context_depth();
    push_aggregate_context(agg);
    EXPECT_EQ(type_context_depth(), depth + 3);
    EXPECT_EQ(type_context->type, std_string);
    pop_aggregate_context();
    EXPECT_EQ(type_context_depth(), depth);
    push_aggregate_context(a);
    EXPECT_EQ(type_context->type, std_bit);
    pop_aggregate_context(a);
    EXPECT_EQ(type_context_depth(), depth);
}

} // namespace
