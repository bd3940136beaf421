// Declarations with expressions: integer, floating and physical types,
// ranges, constants, resolved signals, files and aliases.
#include "decl_support.h"

namespace {

// True when text occurs anywhere in out, so checks match message substrings rather than whole
// lines.
bool has(const std::string& out, const char* text) { return out.find(text) != std::string::npos; }

// A range type is not a new type object: integer bounds give a KIND_SUBTYPE over std_integer with
// an integer range. Real bounds give a subtype over std_real with a real range, and downto sets
// DESCENDING_LEAF.
TEST_F(DeclTest, IntegerAndFloatingTypesAreSubtypes) {
    EXPECT_EQ(declare_text("type word is range 0 to 7; type fl is range 0.0 to 1.0; type down is range 7 downto 0;"),
              "");
    auto* w = payload<SubtypePayload>("word");
    EXPECT_EQ(obj("word")->kind, KIND_SUBTYPE);
    EXPECT_EQ(w->base_type, std_integer);
    EXPECT_EQ(w->range->range_kind, RANGE_INTEGER);
    EXPECT_EQ(w->range->left_int, 0);
    EXPECT_EQ(w->range->right_int, 7);
    EXPECT_EQ(w->range->direction, ASCENDING_LEAF);
    auto* f = payload<SubtypePayload>("fl");
    EXPECT_EQ(f->base_type, std_real);
    EXPECT_EQ(f->range->range_kind, RANGE_REAL);
    EXPECT_DOUBLE_EQ(f->range->right_real, 1.0);
    EXPECT_EQ(payload<SubtypePayload>("down")->range->direction, DESCENDING_LEAF);
}

// Each secondary unit is sized in the primary unit a: b = 10 a gives 10, c = 3 b gives 3 * 10 =
// 30, and d = 2.9 a is stored as 2. e = 5 ns uses a unit outside dist and reports C0066, but e is
// still kept as a secondary unit.
TEST_F(DeclTest, PhysicalUnitsAreSizedInBaseUnits) {
    std::string out = declare_text(
        "type dist is range 0 to 1000000 units a; b = 10 a; c = 3 b; d = 2.9 a; e = 5 ns; end units;");
    EXPECT_TRUE(has(out, "C0066 : Physical literal does not belong to the base unit")) << out;
    SymObject* dist = obj("dist");
    ASSERT_EQ(dist->kind, KIND_PHYSICAL_TYPE);
    auto* p = pl<PhysicalTypePayload>(dist);
    EXPECT_EQ(p->primary_unit, obj("a"));
    EXPECT_EQ(p->range->right_int, 1000000);
    const struct {
        const char* unit;
        double size;
    } units[] = {{"b", 10}, {"c", 30}, {"d", 2}};
    for (const auto& u : units) {
        SymObject* o = obj(u.unit);
        ASSERT_EQ(o->kind, KIND_SECONDARY_UNIT) << u.unit;
        EXPECT_DOUBLE_EQ(pl<UnitPayload>(o)->value, u.size) << u.unit;
        EXPECT_EQ(pl<UnitPayload>(o)->physical_type, dist);
    }
    // secondary_units is last-first, so its first entry is e, the last unit declared.
    EXPECT_EQ(nth(p->secondary_units, 0), obj("e"));
}

// VHDL'93 may repeat the type's name after `end units`; '87 may not.
TEST_F(DeclTest, EndUnitsRepeatsTheTypeNameIn93) {
    EXPECT_EQ(declare_text("type len is range 0 to 10 units um; mm = 1000 um; end units len;"), "");
    // restart(false) starts a fresh VHDL'87 session, so len can be declared again; the trailing
    // name now reports C0049.
    restart(false);
    EXPECT_TRUE(has(declare_text("type len is range 0 to 10 units um; end units len;"), "C0049")) << "VHDL'87";
}

// One discrete-range case: the range text, the expected range_kind and integer bounds, and an
// expected message.
struct RangeCase {
    const char* text;
    int kind;
    int32_t left, right;
    const char* message;  // "" for none
};

// The shared declarations are made once, and every case parses against them. Static bounds are
// evaluated: n - 1 downto 0 gives 9 and 0, and the type mark state gives its positions 0 to 2.
// v'range gives v's declared 3 downto 0, while v'reverse_range gives 0 to 3. Bounds from a
// function call or a signal are not folded; they give RANGE_EXPR with both integer bounds 0. The
// literal range 10 to 1 passes silently, while n to 1 reports C0001.
TEST_F(DeclTest, DiscreteRanges) {
    declare_text("constant n : integer := 10; type state is (idle, run, stop); signal v : bit_vector(3 downto 0);"
                 "function f(x : integer) return integer; signal i : integer;");
    const RangeCase cases[] = {
        {"10 to 1", RANGE_INTEGER, 10, 1, ""},
        {"n to 1", RANGE_INTEGER, 10, 1, "C0001 : Discrete range is empty"},
        {"n - 1 downto 0", RANGE_INTEGER, 9, 0, ""},
        {"state", RANGE_INTEGER, 0, 2, ""},
        {"1.0 to 2.0", RANGE_INTEGER, 0, 0, "C0069 : Expecting a discrete range"},
        {"1 to true", RANGE_INTEGER, 1, 1, "C0050 : Type mismatch"},
        {"boolean range true downto false", RANGE_INTEGER, 1, 0, ""},
        {"bit_vector", RANGE_INTEGER, 0, 0, "C0070 : Improper subtype specified for a discrete range"},
        {"v'range", RANGE_INTEGER, 3, 0, ""},
        {"v'reverse_range", RANGE_INTEGER, 0, 3, ""},
        {"integer range 1 to 3", RANGE_INTEGER, 1, 3, ""},
        {"integer'(2) to 5", RANGE_INTEGER, 2, 5, ""},
        {"f(2) to 5", RANGE_EXPR, 0, 0, ""},
        {"i + 1 to 5", RANGE_EXPR, 0, 0, ""},
    };
    for (const RangeCase& c : cases) {
        source(c.text);
        RangeRec* r = discrete_range(follow());
        // Each case expects only its own diagnostics, so the output is read right after each
        // parse.
        std::string out = messages();
        // Error cases still return a range record: 1.0 to 2.0 yields bounds 0 and 0, and 1 to true
        // yields 1 and 1.
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_EQ(r->range_kind, c.kind) << c.text;
        EXPECT_EQ(r->left_int, c.left) << c.text;
        EXPECT_EQ(r->right_int, c.right) << c.text;
        if (*c.message)
            EXPECT_TRUE(has(out, c.message)) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
}

// A null index constraint such as 7 downto 8 is only a warning: errors() stays 0 and s is still
// declared as a signal.
TEST_F(DeclTest, NullIndexConstraintWarnsAndDeclares) {
    std::string out = declare_text("signal s : bit_vector(7 downto 8); signal t : bit_vector(7 downto 0);");
    EXPECT_TRUE(has(out, "Warning C0006 : Index constraint is a NULL range")) << out;
    EXPECT_EQ(errors(), 0);
    ASSERT_NE(obj("s"), nullptr);
    EXPECT_EQ(obj("s")->kind, KIND_SIGNAL);
    // Searching again from just past the first C0006 shows the warning appears once, not again for
    // t's ordinary 7 downto 0.
    EXPECT_EQ(out.find("C0006", out.find("C0006") + 1), std::string::npos) << out;
}

// A constant's stored form depends on its initial value. bits, of an unconstrained array type,
// stays KIND_CONSTANT but is flagged nonstatic and gets an anonymous array subtype of bit_vector.
// n is static with int_value 3 and keeps its expression. m, initialized by the call f(v), is
// stored as a KIND_VARIABLE with the nonstatic flag and an initial value. Assigning the integer
// f(v) to the bit_vector u reports C0050.
TEST_F(DeclTest, StaticAndNonStaticConstants) {
    std::string out = declare_text(
        "constant bits : bit_vector := \"0101\"; constant n : integer := 3; variable v : integer;"
        "function f(x : integer) return integer; constant m : integer := f(v);"
        "constant u : bit_vector := f(v);");
    SymObject* bits = obj("bits");
    ASSERT_EQ(bits->kind, KIND_CONSTANT);
    EXPECT_NE(bits->flags & FLAG_NONSTATIC_CONST, 0u);
    SymObject* vt = pl<ValueRec>(bits)->type;
    ASSERT_NE(vt, nullptr);
    ASSERT_EQ(vt->kind, KIND_ARRAY_SUBTYPE);
    EXPECT_EQ(pl<ArrayPayload>(vt)->base_array, obj("bit_vector"));
    SymObject* n = obj("n");
    ASSERT_EQ(n->kind, KIND_CONSTANT);
    EXPECT_EQ(pl<ValueRec>(n)->int_value, 3);
    EXPECT_EQ(pl<ValueRec>(n)->type, std_integer);
    EXPECT_NE(pl<ValueRec>(n)->expr, nullptr);
    SymObject* m = obj("m");
    ASSERT_EQ(m->kind, KIND_VARIABLE);
    EXPECT_NE(m->flags & FLAG_NONSTATIC_CONST, 0u);
    EXPECT_EQ(pl<VariablePayload>(m)->type, std_integer);
    EXPECT_NE(pl<VariablePayload>(m)->initial_value, nullptr);
    EXPECT_TRUE(has(out, "C0050 : Type mismatch")) << out;
}

// Inside package p, the first declaration of c is deferred, and the second completes it without a
// C0039 duplicate. The third reports C0059, yet c's value ends as 2, taken from the third
// declaration.
TEST_F(DeclTest, DeferredConstantCompletedOnce) {
    SymObject* pkg = declare(id("p"), KIND_PACKAGE);
    // enter makes the package's region current, so the constants below are declared inside it.
    enter(pkg);
    std::string out = declare_text("constant c : integer; constant c : integer := 1; constant c : integer := 2;");
    EXPECT_TRUE(has(out, "C0059 : Duplicate constant declaration")) << out;
    EXPECT_FALSE(has(out, "C0039")) << out;
    SymObject* c = obj("c");
    EXPECT_EQ(c->kind, KIND_CONSTANT);
    EXPECT_EQ(pl<ValueRec>(c)->int_value, 2);
}

// rbit records resolve as its resolution function over base type bit. The signal-kind field sits
// from bit 4 of the flags: plain a and bus b both read 1, while c with register reads 2. The
// undefined nores in resolution position gives C0044 only, with no C0077.
TEST_F(DeclTest, ResolvedSubtypesAndSignalKinds) {
    std::string out = declare_text(
        "function resolve(v : bit_vector) return bit; subtype rbit is resolve bit;"
        "signal a : rbit; signal b : rbit bus; signal c : resolve bit register;"
        "signal d : nores bit;");
    EXPECT_TRUE(has(out, "C0044 : nores is an undefined identifier")) << out;
    EXPECT_FALSE(has(out, "C0077")) << out;
    SymObject* rbit = obj("rbit");
    EXPECT_EQ(pl<SubtypePayload>(rbit)->resolution_function, obj("resolve"));
    EXPECT_EQ(pl<SubtypePayload>(rbit)->base_type, std_bit);
    const struct {
        const char* name;
        uint32_t kind;
    } signals[] = {{"a", 1}, {"b", 1}, {"c", 2}};
    for (const auto& s : signals) EXPECT_EQ((obj(s.name)->flags & FLAG_SIGNAL_KIND_MASK) >> 4, s.kind) << s.name;
    // a's type is rbit, so a counts as resolved even though its own declaration names no function.
    EXPECT_TRUE(is_resolved_subtype(pl<SignalPayload>(obj("a"))->type));
}

// A function taking integer is not accepted as a resolution function for bit and is reported as
// undefined. res applied to an access type is reported the same way, together with C0071. The
// session then continues without a restart.
TEST_F(DeclTest, ResolutionFunctionErrors) {
    std::string out = declare_text(
        "function bad(v : integer) return bit; subtype s is bad bit;"
        "function res(v : bit_vector) return bit; type acc is access bit; subtype t is res acc;");
    EXPECT_TRUE(has(out, "C0044 : bad is an undefined resolution function")) << out;
    EXPECT_TRUE(has(out, "C0044 : res is an undefined resolution function")) << out;
    EXPECT_TRUE(has(out, "C0071 : A file or access subtype indication can not contain a resolution function")) << out;
    // A resolution function on an index-constrained array subtype ends in an internal error here:
    // C0034 naming subtype_indication.1, followed by a FATAL message.
    out = declare_text("signal q : res bit_vector(0 to 7);");
    EXPECT_TRUE(has(out, "C0034 : Internal error: subtype_indication.1\n")) << out;
    EXPECT_TRUE(has(out, "FATAL")) << out;
}

// Each case restarts in its language mode and makes std.textio's region usable, so text resolves.
// The mode bits read 1 for reading, for no open kind and for '87 plain is; 2 for write_mode or '87
// out; and 3 for append_mode. A file with no name has a null logical_name. Errors still declare f
// as a file of text: a nonstatic open kind gives C0063, an integer name C0080, a signal in the
// name C0184, and '87 inout C0079 with mode 1. A constant inside the name is accepted.
TEST_F(DeclTest, FileDeclarations) {
    const struct {
        bool vhdl93;
        const char* text;
        uint32_t mode;
        bool logical;
        const char* message;
    } cases[] = {
        {true, "file f : text open write_mode is \"out.txt\";", 2, true, ""},
        {true, "file f : text open append_mode is \"out.txt\";", 3, true, ""},
        {true, "file f : text is \"in.txt\";", 1, true, ""},
        {true, "file f : text;", 1, false, ""},
        {true, "signal k : file_open_kind; file f : text open k is \"x\";", 1, true,
         "C0063 : Expression must be static"},
        {true, "file f : text is 5;", 1, true, "C0080 : File logical name must be a string expression"},
        {true, "signal n : string(1 to 3); file f : text is \"a\" & n;", 1, true,
         "C0184: File logical name must be static"},
        {true, "constant n : string := \"dir/\"; file f : text is n & \"x\";", 1, true, ""},
        {false, "file f : text is out \"o.txt\";", 2, true, ""},
        {false, "file f : text is \"i.txt\";", 1, true, ""},
        {false, "file f : text is inout \"o.txt\";", 1, true, "C0079 : Files must have a mode of in or out"},
    };
    for (const auto& c : cases) {
        restart(c.vhdl93);
        add_use_region(pl<PackagePayload>(std_textio)->region, std_textio);
        std::string out = declare_text(c.text);
        SymObject* f = obj("f");
        ASSERT_NE(f, nullptr) << c.text;
        ASSERT_EQ(f->kind, KIND_FILE) << c.text;
        EXPECT_EQ(f->flags & FLAG_MODE_MASK, c.mode) << c.text;
        EXPECT_EQ(pl<FilePayload>(f)->logical_name != nullptr, c.logical) << c.text;
        EXPECT_EQ(pl<FilePayload>(f)->type, obj("text")) << c.text;
        if (*c.message)
            EXPECT_TRUE(has(out, c.message)) << c.text << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.text;
    }
}

// lsb takes its declared bit type, keeps s(0) as an indexed name and lacks the nonobject flag.
// all_bits, with no subtype, takes s's own type. Declaring wrong as boolean over a bit gives
// C0050, aliasing the two-dimensional m gives C0086, and a signature on an object alias gives
// C0212.
TEST_F(DeclTest, ObjectAliases) {
    std::string out = declare_text(
        "signal s : bit_vector(0 to 7); alias lsb : bit is s(0); alias all_bits is s;"
        "alias wrong : boolean is s(1); type m is array (boolean, boolean) of bit; signal sm : m;"
        "alias am : m is sm; alias sig : bit is s(2) [bit];");
    EXPECT_TRUE(has(out, "C0086 : Multi-demensional arrays are not allowed in an alias declaration")) << out;
    EXPECT_TRUE(has(out, "C0212 : A signature may not appear in a object alias declaration")) << out;
    EXPECT_TRUE(has(out, "C0050 : Type mismatch")) << out;
    SymObject* lsb = obj("lsb");
    ASSERT_EQ(lsb->kind, KIND_ALIAS);
    EXPECT_EQ(pl<AliasPayload>(lsb)->type, std_bit);
    EXPECT_EQ(pl<AliasPayload>(lsb)->aliased_name->kind, KIND_INDEXED_NAME);
    EXPECT_EQ(lsb->flags & FLAG_NONOBJECT_ALIAS, 0u);
    EXPECT_EQ(pl<AliasPayload>(obj("all_bits"))->type, pl<SignalPayload>(obj("s"))->type);
}

// Aliasing the function f without a signature gives C0214, and a subtype indication on a type
// alias gives C0213.
TEST_F(DeclTest, NonobjectAliases) {
    std::string out = declare_text(
        "function f(x : integer) return integer; alias g is f; alias h is f [integer return integer];"
        "alias bool is std.standard.boolean; alias b2 : bit is bit;");
    EXPECT_TRUE(has(out, "C0214 : Subprogram alias declarations must include a signature")) << out;
    EXPECT_TRUE(has(out, "C0213 : A subtype indication may not appear in a nonobject alias declaration")) << out;
    SymObject* h = nullptr;
    // h is found by walking the current region's entries and comparing names, rather than through
    // obj.
    for (RegionEntry* e = current_region_list()->first; e; e = e->next)
        if (e->object->name == id("h")) h = e->object;
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h->flags & FLAG_NONOBJECT_ALIAS, 0u);
    EXPECT_EQ(pl<AliasPayload>(h)->aliased_name, obj("f"));
    // One implicit alias per literal of the aliased enumeration type.
    int literal_aliases = 0;
    // Each implicit alias is marked nonobject and aliases a selected name whose suffix is its own
    // literal name. The count check shows that exactly true and false are added.
    for (RegionEntry* e = current_region_list()->first; e; e = e->next) {
        SymObject* o = e->object;
        if (o->kind != KIND_ALIAS || (o->name != N_TRUE && o->name != N_FALSE)) continue;
        ++literal_aliases;
        EXPECT_NE(o->flags & FLAG_NONOBJECT_ALIAS, 0u);
        SymObject* n = pl<AliasPayload>(o)->aliased_name;
        ASSERT_EQ(n->kind, KIND_SELECTED_NAME);
        EXPECT_EQ(pl<SelectedNamePayload>(n)->suffix, o->name);
    }
    EXPECT_EQ(literal_aliases, 2);
    // In a fresh VHDL'87 session, the same type alias with a subtype indication reports C0215
    // instead.
    restart(false);
    out = declare_text("alias b2 : bit is bit;");
    EXPECT_TRUE(has(out, "C0215 : Not expecting nonobject alias in VHDL'87 mode")) << out;
}

} // namespace
