// Root objects of names and the signal sets of expression trees.
#include <vector>

#include "eval_support.h"

using namespace evaltest;

namespace {

using EvalSignals = SemTest;

// Walks the signal set from its head and copies each object in list order, so tests can compare
// against an exact expected sequence. A null head gives an empty vector.
std::vector<SymObject*> as_vector(const SignalSetNode* n) {
    std::vector<SymObject*> v;
    for (; n; n = n->next) v.push_back(n->object);
    return v;
}

// Builds an indexed name with exactly one index expression: the index list is a single node whose
// next link is null.
SymObject* indexed(SymObject* prefix, ExprNode* index) {
    SymObject* n = new_anonymous_object(KIND_INDEXED_NAME);
    pl<IndexedNamePayload>(n)->prefix = prefix;
    auto* i = new IndexNode{index, nullptr};
    pl<IndexedNamePayload>(n)->indexes = i;
    return n;
}

// Builds an association object. Only the field that matches the kind carries meaning, and the
// tests pass null for the other one.
SymObject* association(int32_t kind, SymObject* object, ExprNode* expr) {
    SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
    auto* p = pl<AssociationPayload>(a);
    p->association_kind = kind;
    p->actual_object = object;
    p->actual_expression = expr;
    return a;
}

// The signal s gets an array-of-bit type over a descending 7 downto 0 integer subtype. That makes
// the 3 downto 0 slice and the s(1) index below well formed.
TEST_F(EvalSignals, RootObjectsOfNames) {
    SymObject* bv = array_subtype(std_bit, {subtype_of(std_integer, int_range(7, 0, false))});
    SymObject* s = typed_object(KIND_SIGNAL, bv, 610);

    // An alias of a slice of a signal.
    SymObject* slice = new_anonymous_object(KIND_SLICE_NAME);
    pl<SliceNamePayload>(slice)->prefix = s;
    pl<SliceNamePayload>(slice)->range = int_range(3, 0, false);
    SymObject* alias = new_anonymous_object(KIND_ALIAS);
    pl<AliasPayload>(alias)->aliased_name = slice;
    // The root is reached in two steps: first through the alias to the slice, then through the
    // slice to its prefix s.
    EXPECT_EQ(base_object_of_name(alias), s);

    // pkg.c names the constant c.
    SymObject* c = int_const(1);
    c->name = 611;
    SymObject* pkg = new_anonymous_object(KIND_PACKAGE);
    pl<PackagePayload>(pkg)->region = new_region_list();
    add_to_region(pl<PackagePayload>(pkg)->region, c);
    SymObject* sel = new_anonymous_object(KIND_SELECTED_NAME);
    // FLAG_NAMED_SUFFIX marks the suffix as an identifier rather than ALL. The lookup then finds c
    // in the package region by the name 611.
    sel->flags |= FLAG_NAMED_SUFFIX;
    pl<SelectedNamePayload>(sel)->prefix = pkg;
    pl<SelectedNamePayload>(sel)->suffix = 611;
    EXPECT_EQ(base_object_of_name(sel), c);

    // rec.f has the record signal as its root.
    SymObject* rec = typed_object(KIND_SIGNAL, std_integer, 612);
    SymObject* field = new_anonymous_object(KIND_SELECTED_NAME);
    field->flags |= FLAG_NAMED_SUFFIX;
    pl<SelectedNamePayload>(field)->prefix = rec;
    pl<SelectedNamePayload>(field)->suffix = 613;
    EXPECT_EQ(base_object_of_name(field), rec);

    // Attribute names: the prefix's root, or for a qualification its operand's.
    EXPECT_EQ(base_object_of_name(attribute_name(indexed(s, leaf(int_const(1))), N_EVENT)), s);
    EXPECT_EQ(base_object_of_name(attribute_name(bv, ID_ATTR_QUALIFY, leaf(s))), s);
    // When the qualified operand is an expression tree rather than a leaf naming an object, no
    // object lies beneath it, and the attribute name itself is returned as the root.
    SymObject* q = attribute_name(bv, ID_ATTR_QUALIFY, node(OP_ADD, leaf(int_const(1)), leaf(int_const(2))));
    EXPECT_EQ(base_object_of_name(q), q);

    // Null input gives dummy_variable rather than null, so callers can dereference the result.
    EXPECT_EQ(base_object_of_name(nullptr), dummy_variable);
    EXPECT_EQ(base_object_of_name(s), s);
}

TEST_F(EvalSignals, CollectsTheSignalsATreeReads) {
    SymObject* a = typed_object(KIND_SIGNAL, std_integer, 620);
    SymObject* i = typed_object(KIND_SIGNAL, std_integer, 621);
    SymObject* j = typed_object(KIND_SIGNAL, std_integer, 622);
    SymObject* v = typed_object(KIND_VARIABLE, std_integer, 623);

    SignalSetNode* list = nullptr;
    // The expected vector is the exact list order, including both occurrences of a. This pins down
    // both the traversal order and where each signal is inserted; duplicates are not removed here.
    collect_signals(&list, node(OP_ADD, leaf(indexed(a, leaf(i))), leaf(indexed(a, leaf(j)))));
    EXPECT_EQ(as_vector(list), (std::vector<SymObject*>{a, j, a, i}));

    // s'DELAYED(5 ns) = t: the attribute name itself and t.
    SymObject* delayed = attribute_name(a, N_DELAYED, leaf(time_const(5e6)));
    list = nullptr;
    collect_signals(&list, node(OP_EQ, leaf(delayed), leaf(j)));
    EXPECT_EQ(as_vector(list), (std::vector<SymObject*>{j, delayed}));

    // a'EVENT reads a; variables and constants read nothing.
    list = nullptr;
    // Only a is expected: a'EVENT reads its prefix, while the variable v and the integer constant
    // add nothing.
    collect_signals(&list, node(OP_AND, leaf(attribute_name(a, N_EVENT)), node(OP_EQ, leaf(v), leaf(int_const(1)))));
    EXPECT_EQ(as_vector(list), (std::vector<SymObject*>{a}));

    // A call f(s, 3) reads s.
    SymObject* call = new_anonymous_object(KIND_CALL);
    // There is one association of each kind: an object actual i, an expression actual holding the
    // constant 3, and an open one with both fields null. Only i is collected, and the open
    // association must be passed over without touching its null fields.
    pl<CallPayload>(call)->arguments =
        entries({association(ASSOC_OBJECT, i, nullptr), association(ASSOC_EXPRESSION, nullptr, leaf(int_const(3))),
                 association(ASSOC_OPEN, nullptr, nullptr)});
    list = nullptr;
    collect_signals(&list, leaf(call));
    EXPECT_EQ(as_vector(list), (std::vector<SymObject*>{i}));

    // A slice with expression bounds reads the bounds too.
    SymObject* slice = new_anonymous_object(KIND_SLICE_NAME);
    // A RANGE_EXPR range carries its bounds as expression trees. The left bound leaf(i) is
    // therefore read along with the prefix a.
    RangeRec* r = new_range_rec();
    r->range_kind = RANGE_EXPR;
    r->left_expr = leaf(i);
    r->right_expr = leaf(int_const(0));
    pl<SliceNamePayload>(slice)->prefix = a;
    pl<SliceNamePayload>(slice)->range = r;
    list = nullptr;
    collect_signals(&list, leaf(slice));
    EXPECT_EQ(as_vector(list), (std::vector<SymObject*>{a, i}));

    // Aggregate elements.
    SymObject* agg = new_anonymous_object(KIND_AGGREGATE);
    // The chain holds i and then j. The expected result lists j before i, the same reversal seen
    // in the other cases.
    pl<AggregatePayload>(agg)->aggregate_elements =
        new AggregateElement{nullptr, leaf(i), std_integer, new AggregateElement{nullptr, leaf(j), std_integer, nullptr}};
    list = nullptr;
    collect_signals(&list, leaf(agg));
    EXPECT_EQ(as_vector(list), (std::vector<SymObject*>{j, i}));
}

TEST_F(EvalSignals, WaitActualRejectsWhatIsNotAnAssociation) {
    SignalSetNode* list = nullptr;
    // A bare signal in the list, rather than an association object, raises SemFatal and reports
    // the wait_actual internal error.
    EXPECT_THROW(wait_actual(&list, entries({typed_object(KIND_SIGNAL, std_integer)})), SemFatal);
    EXPECT_NE(messages().find("C0034 Internal error: wait_actual"), std::string::npos);
    start(true);
    // Kind 7 is none of the association kinds used above. It reaches a second internal-error path,
    // whose message carries the ".1" tag.
    EXPECT_THROW(wait_actual(&list, entries({association(7, nullptr, nullptr)})), SemFatal);
    EXPECT_NE(messages().find("C0034 : Internal error: wait_actual.1"), std::string::npos);
}

TEST_F(EvalSignals, SensitivityListsHoldEachRootOnce) {
    SymObject* s = typed_object(KIND_SIGNAL, std_integer, 630);
    SymObject* owner = new_anonymous_object(KIND_PROCESS);
    SymObject* stable = attribute_name(s, N_STABLE);
    // s and s(0) share the root s, and the same 'STABLE name is added twice. The list must still
    // hold each root exactly once, with the attribute name ahead of s.
    add_sensitivity(s, owner);
    add_sensitivity(indexed(s, leaf(int_const(0))), owner);
    add_sensitivity(stable, owner);
    add_sensitivity(stable, owner);
    EXPECT_EQ(as_vector(implicit_sensitivity(owner)), (std::vector<SymObject*>{stable, s}));
}

} // namespace
