// Primaries: literals, aggregates, qualified expressions, conversions,
// allocators, calls with the mode checks of their associations, and the
// checks every operand gets.
#include "expr_support.h"

namespace {

// Every test here starts from these declarations, made in SetUp. p has an out formal and q an in
// formal, for the mode checks.
const char* const kDecls =
    "type rec is record f : integer; g : bit; end record;"
    "type arr is array (0 to 7) of integer;"
    "signal b1 : bit; signal i : integer; signal r : real; signal rs : rec;"
    "signal v : bit_vector(7 downto 0);"
    "procedure p (x : out integer); procedure q (x : in integer);"
    "function g (x : integer) return integer;";

class ExprPrimaries : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        ASSERT_EQ(decl(kDecls), "");
    }
    // Gives the ValueRec only when the result is a single constant leaf, and null otherwise.
    static ValueRec* value(const Result& r) {
        if (!r.tree || r.tree->op != OP_LEAF || !r.tree->leaf || r.tree->leaf->kind != KIND_CONSTANT) return nullptr;
        return pl<ValueRec>(r.tree->leaf);
    }
    // Gives the element type of an array kind, or null for any other type.
    static SymObject* element_type(SymObject* t) { return is_array_kind(t) ? pl<ArrayPayload>(t)->element_type : nullptr; }
    // Reads a procedure call through the call rule.
    std::string call(const std::string& text) {
        source(text);
        // syntax_report and procedure_call_flag are set so that subprogram_call reads the text as
        // a procedure call. The flag is cleared afterwards so later expressions are read normally.
        actx().syntax_report = 1;
        procedure_call_flag = 1;
        subprogram_call(follow());
        procedure_call_flag = 0;
        return messages();
    }
    // An interface object of the given mode standing for a formal.
    SymObject* formal(const char* text, const char* decls, int mode) {
        EXPECT_EQ(decl(decls), "");
        SymObject* o = obj(text);
        // The mode value is ORed into the flags along with FLAG_INTERFACE, so the declared object
        // is treated as a formal of that mode.
        o->flags |= FLAG_INTERFACE | static_cast<uint32_t>(mode);
        return o;
    }
};

TEST_F(ExprPrimaries, BitStringLiteralsExpand) {
    struct Case {
        const char* text;
        const char* bits;
        const char* message;
    };
    const Case cases[] = {
        {"x\"1F\"", "00011111", ""},
        {"o\"7\"", "111", ""},
        {"b\"1_0\"", "10", ""},
        {"X\"a_b\"", "10101011", ""},
        {"x\"G\"", nullptr, "C0132 : Invalid digit for based literal"},
        {"o\"8\"", nullptr, "C0132 : Invalid digit for based literal"},
    };
    for (const Case& c : cases) {
        Result r = expr(c.text);
        if (*c.message) {
            EXPECT_TRUE(has(r.out, c.message)) << c.text << "\n" << r.out;
            continue;
        }
        EXPECT_EQ(r.out, "") << c.text;
        ValueRec* v = value(r);
        ASSERT_NE(v, nullptr) << c.text;
        EXPECT_EQ(v->value_kind, VALUE_INTEGER_ARRAY);
        // text holds the expanded bits, and int_value holds their count.
        EXPECT_STREQ(v->text, c.bits) << c.text;
        EXPECT_EQ(v->int_value, static_cast<int32_t>(strlen(c.bits)));
    }
    // In VHDL'87 the elements are BIT.
    restart(false);
    Result r = expr("x\"A\"");
    ASSERT_NE(value(r), nullptr);
    EXPECT_EQ(element_type(r.type), std_bit);
    // x"A" expands to 1010, so the first two elements are 1 and 0.
    EXPECT_EQ(value(r)->int_elements[0], 1);
    EXPECT_EQ(value(r)->int_elements[1], 0);
}

TEST_F(ExprPrimaries, StringLiteralsTakeTheirElementTypeAndPlace) {
    Result r = expr("\"abc\"");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.type->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(element_type(r.type), std_character);
    EXPECT_EQ(value(r)->int_elements[0], 'a');
    // Without context, a string literal is indexed from 1, so "abc" spans 1 to 3.
    RangeRec* ix = pl<SubtypePayload>(pl<ArrayPayload>(r.type)->index_subtypes->object)->range;
    EXPECT_EQ(ix->left_int, 1);
    EXPECT_EQ(ix->right_int, 3);

    // Against a descending BIT_VECTOR the literal is BIT, placed at the top.
    r = expr("v = \"0101\"");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->op, OP_EQ);
    SymObject* lit = r.tree->right->leaf;
    SymObject* t = type_of(lit);
    EXPECT_EQ(element_type(t), std_bit);
    EXPECT_EQ(pl<ArrayPayload>(t)->base_array, obj("bit_vector"));
    EXPECT_TRUE(t->flags & FLAG_BASE_ARRAY);
    ix = pl<SubtypePayload>(pl<ArrayPayload>(t)->index_subtypes->object)->range;
    // Four elements placed at the top of 7 downto 0 occupy 7 downto 4. Element 1 of "0101" is 1.
    EXPECT_EQ(ix->left_int, 7);
    EXPECT_EQ(ix->right_int, 4);
    EXPECT_EQ(ix->direction, DESCENDING_LEAF);
    EXPECT_EQ(pl<ValueRec>(lit)->int_elements[1], 1);
}

TEST_F(ExprPrimaries, NumericAndPhysicalLiterals) {
    Result r = expr("1 ns");
    ASSERT_NE(value(r), nullptr);
    EXPECT_EQ(value(r)->value_kind, VALUE_TIME);
    // Time values are held in femtoseconds: 1 ns is 1e6, 2.5 ps is 2500, and the unit name fs
    // alone is 1.
    EXPECT_DOUBLE_EQ(value(r)->real_value, 1e6);
    EXPECT_EQ(r.type, std_time);
    r = expr("2.5 ps");
    EXPECT_DOUBLE_EQ(value(r)->real_value, 2500.0);
    r = expr("fs");
    EXPECT_DOUBLE_EQ(value(r)->real_value, 1.0);
    r = expr("2.5");
    EXPECT_EQ(value(r)->value_kind, VALUE_REAL);
    EXPECT_EQ(r.type, std_real);
    r = expr("7");
    EXPECT_EQ(value(r)->int_value, 7);
    EXPECT_EQ(r.type, std_integer);
    // A physical type with an integer range truncates toward zero.
    ASSERT_EQ(decl("type dist is range 0 to 100000 units mm; cm = 10 mm; end units;"), "");
    r = expr("1.57 cm");
    ASSERT_NE(value(r), nullptr);
    EXPECT_EQ(value(r)->value_kind, VALUE_INTEGER);
    // 1.57 cm is 15.7 mm, which truncates to 15; likewise 2.7 mm truncates to 2.
    EXPECT_EQ(value(r)->int_value, 15);
    r = expr("2.7 mm");
    EXPECT_EQ(value(r)->int_value, 2);
}

TEST_F(ExprPrimaries, EnumerationAndCharacterLiteralsFollowTheContext) {
    Result r = expr("b1 = '1'");
    EXPECT_EQ(r.out, "");
    // '1' takes its type from the other operand b1, so it is a BIT literal with position 1.
    EXPECT_EQ(type_of(r.tree->right->leaf), std_bit);
    EXPECT_EQ(pl<ValueRec>(r.tree->right->leaf)->int_value, 1);
    r = expr("true");
    EXPECT_EQ(r.type, std_boolean);
    EXPECT_EQ(value(r)->int_value, 1);
}

TEST_F(ExprPrimaries, Conversions) {
    ASSERT_EQ(decl("type small is range 0 to 9;"), "");
    // Conversions between integer and real produce dedicated conversion nodes.
    Result r = expr("integer(r)");
    EXPECT_EQ(r.tree->op, OP_TO_INTEGER);
    EXPECT_EQ(r.type, std_integer);
    r = expr("real(i)");
    EXPECT_EQ(r.tree->op, OP_TO_REAL);
    EXPECT_EQ(r.type, std_real);
    // Converting i to another integer type leaves the leaf i unchanged and changes only the result
    // type. Converting to rec is rejected with a type mismatch.
    r = expr("small(i)");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->op, OP_LEAF);
    EXPECT_EQ(r.tree->leaf, obj("i"));
    EXPECT_EQ(r.type, obj("small"));
    r = expr("rec(i)");
    EXPECT_TRUE(has(r.out, "C0050 : Type mismatch")) << r.out;
}

TEST_F(ExprPrimaries, QualifiedExpressions) {
    Result r = expr("integer'(3)");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.type, std_integer);
    ASSERT_EQ(r.tree->op, OP_LEAF);
    EXPECT_EQ(r.tree->leaf->kind, KIND_CONSTANT);

    // The constrained subtype of the operand is kept: no marker.
    r = expr("bit_vector'(\"01\")");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.type->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(r.tree->leaf->kind, KIND_CONSTANT);

    // An others aggregate is always wrapped in the qualification marker.
    r = prim("arr'(others => 0)");
    EXPECT_EQ(r.out, "");
    // The qualification marker is an attribute name with ID_ATTR_QUALIFY. Its prefix is the type
    // arr, and its parameter is the aggregate leaf.
    ASSERT_EQ(r.tree->leaf->kind, KIND_ATTRIBUTE_NAME);
    auto* q = pl<AttributeNamePayload>(r.tree->leaf);
    EXPECT_EQ(q->attribute->name, ID_ATTR_QUALIFY);
    EXPECT_EQ(q->prefix, obj("arr"));
    ASSERT_NE(q->parameter, nullptr);
    EXPECT_EQ(q->parameter->leaf->kind, KIND_AGGREGATE);

    r = expr("integer'(true)");
    EXPECT_TRUE(has(r.out, "C0050 : Type mismatch")) << r.out;
}

TEST_F(ExprPrimaries, Aggregates) {
    // The pushed type context gives the aggregate its expected type. Each push here is matched by
    // the pop_type_context further down.
    push_type_context(obj("arr"));
    Result r = prim("(1, 2, 3, 4, 5, 6, 7, 8)");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->leaf->kind, KIND_AGGREGATE);
    auto* a = pl<AggregatePayload>(r.tree->leaf);
    int n = 0;
    // Positional elements carry no choices.
    for (AggregateElement* e = a->aggregate_elements; e; e = e->next) {
        EXPECT_EQ(e->choices, nullptr);
        ++n;
    }
    EXPECT_EQ(n, 8);

    r = prim("(1 | 2 => 0, 3 to 5 => 1, others => 2)");
    EXPECT_EQ(r.out, "");
    a = pl<AggregatePayload>(r.tree->leaf);
    ASSERT_NE(a->aggregate_elements, nullptr);
    // The first element holds both choices, 1 and 2, linked through next. The second holds a range
    // choice and the third holds others.
    ChoiceRec* c = a->aggregate_elements->choices;
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->next, nullptr);
    EXPECT_EQ(a->aggregate_elements->next->choices->kind, CHOICE_RANGE);
    EXPECT_EQ(a->aggregate_elements->next->next->choices->kind, CHOICE_OTHERS);

    r = expr("(others | 1 => 0)");
    EXPECT_TRUE(has(r.out, "C0100 : Choices with others can have only that one choice")) << r.out;
    // Here the range bound i is a signal, not a constant, so C0101 is expected.
    r = expr("(i to 3 => 0)");
    EXPECT_TRUE(has(r.out, "C0101 : Choice ranges must have constant bounds")) << r.out;
    pop_type_context();

    // Named record elements are read against the element's type.
    ASSERT_EQ(decl("type pair is record lo : integer; hi : bit; end record;"), "");
    push_type_context(obj("pair"));
    r = prim("(lo => 1, hi => '1')");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.type, obj("pair"));
    // The second element takes its type from field hi, which is bit.
    AggregateElement* g = pl<AggregatePayload>(r.tree->leaf)->aggregate_elements->next;
    EXPECT_EQ(g->type, std_bit);
    pop_type_context();

    // Element names that are also names of predefined subprograms or of
    // visible enumeration literals.
    ASSERT_EQ(decl("type mode is (idle, busy); type named is record value : integer; image : bit; idle : mode; end record;"),
              "");
    push_type_context(obj("named"));
    // In the second text, idle is first read as a field name and then as the literal of the mode
    // type.
    for (const char* text : {"(value => 1, image => '1', idle => busy)", "(idle => idle, image => '0', value => 2)"}) {
        r = prim(text);
        EXPECT_EQ(r.out, "") << text;
        EXPECT_EQ(r.type, obj("named")) << text;
    }
    pop_type_context();
}

TEST_F(ExprPrimaries, Allocators) {
    ASSERT_EQ(decl("type ptr is access rec;"), "");
    // The allocator's type is an access type that designates rec.
    Result r = expr("new rec");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->leaf->kind, KIND_ALLOCATOR);
    SymObject* t = pl<AllocatorPayload>(r.tree->leaf)->type;
    ASSERT_EQ(t->kind, KIND_ACCESS_TYPE);
    EXPECT_EQ(pl<AccessTypePayload>(t)->designated_type, obj("rec"));
    r = expr("new bit_vector");
    EXPECT_TRUE(has(r.out, "C0102 : Array allocator type must be constrained")) << r.out;
    // The qualified expression supplies the constraint that plain bit_vector lacks, and it is
    // stored as the initial value.
    r = expr("new bit_vector'(\"01\")");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(pl<AllocatorPayload>(r.tree->leaf)->initial_value, nullptr);
}

TEST_F(ExprPrimaries, CallModesOfActuals) {
    // oo is an out formal and ii an in formal, usable as actuals. Passing an out formal to q's in
    // formal, or an in formal to p's out formal, is a mode mismatch, while out to out is accepted.
    formal("oo", "variable oo : integer;", MODE_OUT);
    formal("ii", "variable ii : integer;", MODE_IN);
    ASSERT_EQ(decl("function h (x : bit_vector) return integer;"), "");
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"p(i + 1)", "C0122: mode mismatch between actual and formal parameter x"},
        {"p(g(i))", "C0153 : Formal parameters of mode INOUT or OUT can not be associated with expression actuals"},
        {"p(oo)", ""},
        {"q(oo)", "C0122: mode mismatch between actual and formal parameter x"},
        {"p(ii)", "C0122: mode mismatch between actual and formal parameter x"},
        {"q(i + 1)", ""},
        {"q(x => 1)", ""},
        {"p(x => i + 1)", "C0122"},
        {"q(r)", "C0114 : couldn't resolve subprogram q"},
        {"q(1, 2)", "C0114 : couldn't resolve subprogram q"},
        // A function of one signal, element or slice given to an in formal.
        {"q(g(i))", ""},
        {"q(h(v(3 downto 0)))", ""},
        {"q(g(h(v)))", ""},
    };
    for (const Case& c : cases) {
        std::string out = call(c.text);
        if (*c.message)
            EXPECT_TRUE(has(out, c.message)) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
}

TEST_F(ExprPrimaries, FunctionCallsAndTheirResultTypes) {
    Result r = expr("g(1) + 1");
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.tree->op, OP_ADD);
    // g(1) inside the sum is a call leaf whose callee is the declared function g.
    ASSERT_EQ(r.tree->left->leaf->kind, KIND_CALL);
    EXPECT_EQ(pl<CallPayload>(r.tree->left->leaf)->callee, obj("g"));
    // Inside the actuals, calls are function calls even in a procedure call.
    EXPECT_EQ(call("q(g(1))"), "");
}

TEST_F(ExprPrimaries, OperandChecks) {
    // ov is an out formal, so reading it is rejected, including through an index and through
    // 'EVENT. 'LENGTH is accepted.
    formal("ov", "signal ov : bit_vector(3 downto 0);", MODE_OUT);
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"ov", "C0097 : Ports or formals of mode out can not be read"},
        {"ov(1)", "C0097 : Ports or formals of mode out can not be read"},
        {"ov'event", "C0097 : Ports or formals of mode out can not be read"},
        {"ov'length", ""},
        {"bit", "C0172 : Not expecting a type object"},
        {"std.standard", "C0199 : Expecting a data object"},
    };
    for (const Case& c : cases) {
        Result r = expr(c.text);
        if (*c.message)
            EXPECT_TRUE(has(r.out, c.message)) << c.text << "\n" << r.out;
        else
            EXPECT_EQ(r.out, "") << c.text;
    }
    // Actuals of an association list may read them.
    outport_read_permitted = 1;
    EXPECT_EQ(expr("ov").out, "");
    outport_read_permitted = 0;
}

} // namespace

namespace {

TEST_F(ExprPrimaries, ConversionFunctionsInFormalParts) {
    ASSERT_EQ(decl("function g2 (a, b : integer) return integer;"), "");
    // An association whose formal designator has a conversion function,
    // with or without a conversion of the actual.
    auto association = [&](SymObject* conversion, bool actual_conversion) {
        // Builds an association whose formal designator names x and carries a conversion function.
        // The actual is either the object i or the call g(i), and the call is marked with
        // FLAG_ACTUAL_CONVERSION.
        SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
        auto* p = pl<AssociationPayload>(a);
        auto* fd = new FormalDesignator{1, id("x"), conversion};
        p->formal_designator = fd;
        if (actual_conversion) {
            p->association_kind = ASSOC_EXPRESSION;
            p->actual_expression = new_leaf(make_object_call(obj("g"), obj("i")));
            a->flags |= FLAG_ACTUAL_CONVERSION;  // as the association list marks it
        } else {
            p->association_kind = ASSOC_OBJECT;
            p->actual_object = obj("i");
        }
        return a;
    };
    struct Case {
        int mode;
        const char* conversion;
        bool actual_conversion;
        const char* message;
    };
    const Case cases[] = {
        {MODE_IN, "g", false, "C0224 : Formals of mode IN cannot have conversion function"},
        {MODE_IN, "g", true, "C0224 : Formals of mode IN cannot have output conversion function"},
        {MODE_OUT, "g", true, "C0225 : Formals of mode OUT cannot have input conversion function"},
        {MODE_INOUT, "g", true, ""},
        {MODE_INOUT, "g2", true, "C0226 : Conversion function g2 has more than one parameter"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh formal named x, with the case's mode in its flags.
        SymObject* f = new_anonymous_object(KIND_VARIABLE);
        f->name = id("x");
        f->flags = FLAG_INTERFACE | static_cast<uint32_t>(c.mode);
        SymObject* a = association(obj(c.conversion), c.actual_conversion);
        check_parameter_association(f, a);
        std::string out = messages();
        if (*c.message)
            EXPECT_TRUE(has(out, c.message)) << c.message << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.mode;
        // FLAG_FORMAL_CONVERSION is expected to be set in every case, including the rejected ones.
        // The actual-conversion flag must stay as the builder set it.
        EXPECT_TRUE(a->flags & FLAG_FORMAL_CONVERSION);
        EXPECT_EQ((a->flags & FLAG_ACTUAL_CONVERSION) != 0, c.actual_conversion);
    }
}

TEST_F(ExprPrimaries, PureFunctionsReadNoSignalsOrFiles) {
    ASSERT_EQ(decl("type ft is file of integer;"), "");
    source("file fo : ft;");
    // The file object is declared through file_declaration, so that endfile(fo) below reads a
    // file.
    file_declaration(follow());
    ASSERT_EQ(messages(), "");
    // While pure_function is set, reading a signal or a file is reported. The same expression read
    // after it is cleared prints nothing.
    pure_function = 1;
    Result r = expr("i + 1");
    Result f = expr("endfile(fo)");
    pure_function = 0;
    EXPECT_TRUE(has(r.out, "C0157 : Illegal variable or signal access in PURE function")) << r.out;
    EXPECT_TRUE(has(f.out, "C0157 : Illegal file access in PURE function")) << f.out;
    EXPECT_EQ(expr("i + 1").out, "");
}

TEST_F(ExprPrimaries, TargetAggregateBuildsATypeFromItsElements) {
    source("(b1, b1) ");
    // A target aggregate gets a type built from its elements, not error_type. Its first element is
    // the leaf b1, and the aggregate is not a formal reference.
    SymObject* agg = target_aggregate(follow());
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(agg->kind, KIND_AGGREGATE);
    SymObject* t = pl<AggregatePayload>(agg)->type;
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, error_type);
    ASSERT_NE(pl<AggregatePayload>(agg)->aggregate_elements, nullptr);
    EXPECT_EQ(pl<AggregatePayload>(agg)->aggregate_elements->expr->leaf, obj("b1"));
    EXPECT_TRUE(is_formal_reference(agg) == false);
}

}  // namespace
