// Interface lists, component declarations and object declarations without
// initial values.
#include "decl_support.h"

namespace {

// One interface declaration read with the given default class, followed by the kind, mode bits and
// bus marking the object must end up with.
struct InterfaceCase {
    int32_t default_class;
    const char* text;
    const char* name;
    int kind;
    uint32_t mode;
    bool bus;
    const char* message;  // "" for none
};

// An explicit class keyword overrides the default class. A missing mode means in. A generic read
// with bus becomes a signal, while an explicit constant with bus or out stays a generic and
// reports an error.
TEST_F(DeclTest, InterfaceObjectsGetClassModeAndFlags) {
    const InterfaceCase cases[] = {
        {KIND_SIGNAL, "a : in bit", "a", KIND_SIGNAL, MODE_IN, false, ""},
        {KIND_SIGNAL, "a : bit", "a", KIND_SIGNAL, MODE_IN, false, ""},
        {KIND_SIGNAL, "a : out bit_vector", "a", KIND_SIGNAL, MODE_OUT, false, ""},
        {KIND_SIGNAL, "a : inout bit bus", "a", KIND_SIGNAL, MODE_INOUT, true, ""},
        {KIND_SIGNAL, "a : buffer bit", "a", KIND_SIGNAL, MODE_BUFFER, false, ""},
        {KIND_SIGNAL, "a : linkage bit", "a", KIND_SIGNAL, MODE_LINKAGE, false, ""},
        {KIND_GENERIC_VALUE, "a : integer", "a", KIND_GENERIC_VALUE, MODE_IN, false, ""},
        {KIND_GENERIC_VALUE, "a : integer bus", "a", KIND_SIGNAL, MODE_IN, true, ""},
        {KIND_GENERIC_VALUE, "constant a : integer bus", "a", KIND_GENERIC_VALUE, MODE_IN, false,
         "C0082 : Only signal interfaces can be of the bus kind"},
        {KIND_GENERIC_VALUE, "a : out integer", "a", KIND_GENERIC_VALUE, MODE_IN, false,
         "C0081 : Constant interface mode must be mode in"},
        {KIND_VARIABLE, "a : inout integer", "a", KIND_VARIABLE, MODE_INOUT, false, ""},
        {KIND_VARIABLE, "signal a : in bit", "a", KIND_SIGNAL, MODE_IN, false, ""},
        {KIND_SIGNAL, "variable a : out integer", "a", KIND_VARIABLE, MODE_OUT, false, ""},
        {KIND_VARIABLE, "file a : text", "a", KIND_FILE, MODE_IN, false, ""},
    };
    for (const InterfaceCase& c : cases) {
        restart(true);
        // The restart drops use regions, so TEXTIO is made visible again in every case. The file
        // case needs its type text.
        add_use_region(pl<PackagePayload>(std_textio)->region, std_textio);
        source(c.text);
        ListEntry* list = interface_list(c.default_class, follow());
        std::string out = messages();
        // Even in the error cases exactly one interface object is created, with a resolved type.
        ASSERT_EQ(count(list), 1) << c.text;
        SymObject* o = list->object;
        EXPECT_EQ(o->name, id(c.name)) << c.text;
        EXPECT_EQ(o->kind, c.kind) << c.text;
        EXPECT_EQ(o->flags & FLAG_MODE_MASK, c.mode) << c.text;
        EXPECT_NE(o->flags & FLAG_INTERFACE, 0u) << c.text;
        EXPECT_EQ((o->flags & 0x10) != 0, c.bus) << c.text;
        EXPECT_NE(type_of(o), error_type) << c.text;
        if (*c.message)
            EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
}

// a and b come from one declaration with a shared type. The returned list must keep the source
// order across the groups.
TEST_F(DeclTest, InterfaceListIsInDeclarationOrder) {
    source("a, b : in bit; signal c : out bit_vector; d : boolean");
    ListEntry* list = interface_list(KIND_SIGNAL, follow());
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(count(list), 4);
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(nth(list, i)->name, id(names[i]));
    EXPECT_EQ(pl<SignalPayload>(nth(list, 1))->type, std_bit);
    EXPECT_EQ(pl<SignalPayload>(nth(list, 3))->type, std_boolean);
    // The interface objects are declared in the open scope.
    EXPECT_EQ(obj("c"), nth(list, 2));
}

// The component keeps its generics and ports in lists and also declares them in a region of its
// own.
TEST_F(DeclTest, ComponentDeclarationHoldsItsInterfaces) {
    EXPECT_EQ(declare_text("component c is generic (g : integer); port (a : in bit; y : out bit); end component c;"),
              "");
    SymObject* c = obj("c");
    ASSERT_EQ(c->kind, KIND_COMPONENT);
    auto* p = pl<ComponentPayload>(c);
    ASSERT_NE(p->region, nullptr);
    EXPECT_EQ(count(p->generics), 1);
    ASSERT_EQ(count(p->ports), 2);
    EXPECT_EQ(nth(p->ports, 1)->name, id("y"));
    EXPECT_EQ(find_in_region(p->region, id("a")), nth(p->ports, 0));
    // Ports live in the component's region only.
    EXPECT_EQ(obj("a"), nullptr);
    // The name after "end component" must repeat the component's name, here d rather than e.
    std::string out = declare_text("component d port (a : bit); end component e;");
    EXPECT_NE(out.find("C0056 : Simple name must be the name of the component"), std::string::npos) << out;
}

// The signal kind field is 0 for plain, 1 for bus and 2 for register. It is recorded even when the
// unresolved type bit draws an error.
TEST_F(DeclTest, SignalKindsAndResolution) {
    const struct {
        const char* text;
        uint32_t kind;
        const char* message;
    } cases[] = {
        {"signal s : bit;", 0, ""},
        {"signal s : bit bus;", 1, "C0077 : Bus or register kind signals must be resolved signals"},
        {"signal s : bit register;", 2, "C0077 : Bus or register kind signals must be resolved signals"},
        {"signal s : bit_vector;", 0, "C0076 : Signals of an array type must be constrained"},
    };
    for (const auto& c : cases) {
        restart(true);
        std::string out = declare_text(c.text);
        SymObject* s = obj("s");
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(s->kind, KIND_SIGNAL);
        // The kind is taken from the signal kind mask bits and shifted down so it compares with 0,
        // 1 or 2.
        EXPECT_EQ((s->flags & FLAG_SIGNAL_KIND_MASK) >> 4, c.kind) << c.text;
        if (*c.message)
            EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
}

// Several names in one declaration get the same subtype object. x and y point at one array
// subtype, which is built from the index constraint bit_vector(boolean).
TEST_F(DeclTest, ObjectsOfOneDeclarationShareTheSubtype) {
    EXPECT_EQ(declare_text("signal x, y : bit_vector(boolean); variable v, w : integer; shared variable z : bit;"),
              "");
    SymObject* t = pl<SignalPayload>(obj("x"))->type;
    EXPECT_EQ(t->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(pl<SignalPayload>(obj("y"))->type, t);
    EXPECT_EQ(pl<VariablePayload>(obj("w"))->type, std_integer);
    // A shared variable declaration still gives an object of the variable kind.
    EXPECT_EQ(obj("z")->kind, KIND_VARIABLE);
    std::string out = declare_text("variable u : string;");
    EXPECT_NE(out.find("C0076  : Variables of an array type must be constrained"), std::string::npos) << out;
}

// Inside a package, signals are marked as package signals and a constant may be deferred, that is,
// declared without a value.
TEST_F(DeclTest, PackageSignalsAndDeferredConstants) {
    SymObject* pkg = declare(id("p"), KIND_PACKAGE);
    enter(pkg);
    EXPECT_EQ(declare_text("signal s : bit; constant c : integer;"), "");
    EXPECT_NE(obj("s")->flags & FLAG_PACKAGE_SIGNAL, 0u);
    SymObject* c = obj("c");
    EXPECT_EQ(c->kind, KIND_CONSTANT);
    EXPECT_EQ(pl<ValueRec>(c)->type, std_integer);
    // Outside a package the value is required.
    restart(true);
    std::string out = declare_text("constant c : integer;");
    EXPECT_NE(out.find("C0202 : Missing expression in constant declaration"), std::string::npos) << out;
    EXPECT_EQ(obj("c")->kind, KIND_CONSTANT);
}

TEST_F(DeclTest, AttributeAndFileDeclarations) {
    add_use_region(pl<PackagePayload>(std_textio)->region, std_textio);
    EXPECT_EQ(declare_text("attribute cap : integer; file f : text;"), "");
    SymObject* a = obj("cap");
    ASSERT_EQ(a->kind, KIND_ATTRIBUTE);
    EXPECT_EQ(pl<AttributePayload>(a)->type, std_integer);
    EXPECT_EQ(a->flags & FLAG_PREDEFINED_ATTR, 0u);
    SymObject* f = obj("f");
    ASSERT_EQ(f->kind, KIND_FILE);
    EXPECT_EQ(f->flags & FLAG_MODE_MASK, 1u);
    // No logical name was given in the file declaration, so none is stored.
    EXPECT_EQ(pl<FilePayload>(f)->logical_name, nullptr);
}

// A record is unconstrained when an element type is unconstrained. Lengths match for equal index
// types or against an unconstrained array, and differ for boolean against character indices or for
// different dimension counts.
TEST_F(DeclTest, TypePredicates) {
    declare_text("type rec is record s : bit_vector; end record; type ok is record b : bit; end record;"
                 "subtype w is bit_vector(boolean); subtype w2 is bit_vector(boolean);"
                 "subtype w3 is bit_vector(character); type m is array (boolean, boolean) of bit;"
                 "type n is array (boolean) of bit;");
    SymObject* bv = obj("bit_vector");
    EXPECT_TRUE(is_unconstrained(bv));
    EXPECT_TRUE(is_unconstrained(obj("rec")));
    EXPECT_FALSE(is_unconstrained(obj("ok")));
    EXPECT_FALSE(is_unconstrained(obj("w")));
    EXPECT_FALSE(is_unconstrained(std_integer));
    EXPECT_TRUE(array_lengths_match(obj("w"), obj("w2")));
    EXPECT_FALSE(array_lengths_match(obj("w"), obj("w3")));
    EXPECT_TRUE(array_lengths_match(obj("w"), bv));
    EXPECT_FALSE(array_lengths_match(obj("m"), obj("n")));
    EXPECT_TRUE(index_constraint_not_null(obj("w")));
    EXPECT_FALSE(is_resolved_subtype(std_bit));
    EXPECT_FALSE(is_resolved_subtype(bv));
}

} // namespace

namespace {

// A generic default must be a constant of the generic's type. Even when it is rejected, the
// expression is still stored in the object's value record.
TEST_F(DeclTest, InterfaceDefaults) {
    declare_text("signal s : bit; constant k : bit := '1';");
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"g : bit := k", ""},
        {"g : bit := s", "C0083 : Default expressions for constants must be a constant"},
        {"g : integer := '1'", "C0050 : Type mismatch"},
    };
    for (const auto& c : cases) {
        source(c.text);
        ListEntry* l = interface_list(KIND_GENERIC_VALUE, follow());
        std::string out = messages();
        ASSERT_EQ(count(l), 1) << c.text;
        EXPECT_NE(pl<ValueRec>(l->object)->expr, nullptr) << c.text;
        if (*c.message)
            EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
    // A port default is kept as the signal's initial value, and an out port may have one without a
    // message.
    source("p : out bit := '0'");
    ListEntry* l = interface_list(KIND_SIGNAL, follow());
    EXPECT_EQ(messages(), "");
    EXPECT_NE(pl<SignalPayload>(l->object)->initial_value, nullptr);
}

} // namespace
