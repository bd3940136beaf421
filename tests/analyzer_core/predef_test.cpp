/*
 * Checks the predefined environment that the CoreTest fixture builds: the subprograms, types,
 * units, attributes and start-up objects of the STANDARD and TEXTIO packages. Most lookups go
 * through two local helpers. by_code walks a package's region list for a subprogram with a given
 * name and overload index, and expect_params walks a subprogram's parameter list against a vector
 * of expected P records. The tests only read the symbol tables the fixture has already set up,
 * except LanguageModes, which calls start once per language mode before its checks.
 */
#include <cstring>

#include "core_fixture.h"

namespace {

// Returns the first entry in the package's region list that is a subprogram and whose name and
// overload_index both match, or null when the walk reaches the end of the list. Because the kind
// is tested, a type or literal that shares the name is skipped. Predefined overloads are told
// apart by codes, for example -3 for READ of BIT.
SymObject* by_code(SymObject* pkg, int32_t name, int32_t code) {
    for (RegionEntry* e = pl<PackagePayload>(pkg)->region->first; e; e = e->next) {
        SymObject* o = e->object;
        if (o->name == name && o->kind == KIND_SUBPROGRAM && pl<SubprogramPayload>(o)->overload_index == code) return o;
    }
    return nullptr;
}

// Expected shape of one formal parameter: its name id, its type, its mode value and the exact
// expression node expected as its default.
struct P {
    int32_t name;
    SymObject* type;  // null: untyped
    int mode;
    ExprNode* def;
};

// Walks the parameter list in step with want and flags any entries left over afterwards. A list
// that is too short hits ASSERT_NE, which returns from this helper only, so the calling test goes
// on. Each parameter must be a variable whose masked flags equal the interface flag combined with
// the expected mode. Defaults are compared by pointer, so an expected default must be the very
// node the caller passes, such as DESCENDING_LEAF.
void expect_params(SymObject* sub, const std::vector<P>& want, const std::string& what) {
    ListEntry* e = pl<SubprogramPayload>(sub)->parameters;
    for (size_t i = 0; i < want.size(); ++i, e = e->next) {
        ASSERT_NE(e, nullptr) << what << " parameter " << i;
        SymObject* p = e->object;
        EXPECT_EQ(p->kind, KIND_VARIABLE) << what;
        EXPECT_EQ(p->name, want[i].name) << what << " parameter " << i;
        EXPECT_EQ(pl<VariablePayload>(p)->type, want[i].type) << what << " parameter " << i;
        EXPECT_EQ(p->flags & 0x10F, FLAG_INTERFACE | static_cast<uint32_t>(want[i].mode)) << what << " parameter " << i;
        EXPECT_EQ(pl<VariablePayload>(p)->initial_value, want[i].def) << what << " parameter " << i;
    }
    // This is reached only when every wanted parameter was present; a non-null e means the
    // subprogram has more parameters than expected.
    EXPECT_EQ(e, nullptr) << what << ": too many parameters";
}

// Counts the entries of an enumeration's literal list. LanguageModes uses it to tell the two sizes
// of CHARACTER apart.
int count_literals(SymObject* enum_type) {
    int n = 0;
    for (ListEntry* e = pl<EnumTypePayload>(enum_type)->literals; e; e = e->next) ++n;
    return n;
}

}  // namespace

TEST_F(CoreTest, TextioReadAndWriteOverloads) {
    SymObject* line = textio_name(N_LINE);
    SymObject* side = textio_name(N_SIDE);
    SymObject* width = textio_name(N_WIDTH);
    SymObject* bit_vector = std_name(N_BIT_VECTOR);
    ASSERT_NE(line, nullptr);
    // RIGHT is found by name in SIDE's literal list and must have position 0; the WRITE overloads'
    // JUSTIFIED default is checked against this object.
    SymObject* right = nullptr;
    for (ListEntry* e = pl<EnumTypePayload>(side)->literals; e; e = e->next)
        if (e->object->name == N_RIGHT) right = e->object;
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(pl<ValueRec>(right)->int_value, 0);

    // The eight value types in overload order. Index i maps to READ code -3-i, READ-with-GOOD code
    // -11-i and WRITE code -20-i, so BIT gives -3/-11/-20 and TIME gives -10/-18/-27.
    SymObject* types[8] = {std_bit, bit_vector, std_boolean, std_character, std_integer, std_real, std_string, std_time};
    const char* names[8] = {"BIT", "BIT_VECTOR", "BOOLEAN", "CHARACTER", "INTEGER", "REAL", "STRING", "TIME"};
    for (int i = 0; i < 8; ++i) {
        std::string t = names[i];
        SymObject* r = by_code(std_textio, N_READ, -3 - i);
        SymObject* rg = by_code(std_textio, N_READ, -11 - i);
        SymObject* w = by_code(std_textio, N_WRITE, -20 - i);
        ASSERT_NE(r, nullptr) << t;
        ASSERT_NE(rg, nullptr) << t;
        ASSERT_NE(w, nullptr) << t;
        expect_params(r, {{N_L, line, MODE_INOUT, nullptr}, {N_VALUE, types[i], MODE_OUT, nullptr}}, "READ " + t);
        expect_params(rg, {{N_L, line, MODE_INOUT, nullptr}, {N_VALUE, types[i], MODE_OUT, nullptr},
                           {N_GOOD, std_boolean, MODE_OUT, nullptr}}, "READ good " + t);
        std::vector<P> wp = {{N_L, line, MODE_INOUT, nullptr}, {N_VALUE, types[i], MODE_IN, nullptr},
                             {N_JUSTIFIED, side, MODE_IN, nullptr}, {N_FIELD, width, MODE_IN, DESCENDING_LEAF}};
        // REAL (index 5) gets an extra DIGITS parameter and TIME (index 7) an extra UNIT parameter
        // defaulting to one_ns_leaf; both extras follow FIELD.
        if (i == 5) wp.push_back({N_DIGITS, std_natural, MODE_IN, DESCENDING_LEAF});
        if (i == 7) wp.push_back({N_UNIT, std_time, MODE_IN, one_ns_leaf});
        // justified defaults to a leaf of RIGHT
        ExprNode* jdef = pl<VariablePayload>(pl<SubprogramPayload>(w)->parameters->next->next->object)->initial_value;
        ASSERT_NE(jdef, nullptr);
        EXPECT_EQ(jdef->leaf, right);
        wp[2].def = jdef;
        expect_params(w, wp, "WRITE " + t);
        // Every WRITE overload is a procedure, so it has no return type.
        EXPECT_EQ(pl<SubprogramPayload>(w)->return_type, nullptr);
    }
    // PRED_WRITE_STRING must name the same object as code -26, which is -20-6, the STRING entry of
    // the loop above.
    EXPECT_EQ(by_code(std_textio, N_WRITE, PRED_WRITE_STRING), by_code(std_textio, N_WRITE, -26));
    // READLINE and WRITELINE take the file F untyped (null type), so expect_params checks a null
    // type for it.
    expect_params(by_code(std_textio, N_READLINE, PRED_READLINE), {{N_F, nullptr, MODE_IN, nullptr}, {N_L, line, MODE_OUT, nullptr}}, "READLINE");
    expect_params(by_code(std_textio, N_WRITELINE, PRED_WRITELINE), {{N_F, nullptr, MODE_IN, nullptr}, {N_L, line, MODE_INOUT, nullptr}}, "WRITELINE");
    SymObject* endline = by_code(std_textio, N_ENDLINE, PRED_ENDLINE);
    expect_params(endline, {{N_L, line, MODE_IN, nullptr}}, "ENDLINE");
    // ENDLINE is the only TEXTIO subprogram here with a return type, BOOLEAN.
    EXPECT_EQ(pl<SubprogramPayload>(endline)->return_type, std_boolean);

    // TEXTIO keeps its list newest first: ENDLINE leads, LINE closes it.
    RegionEntry* first = pl<PackagePayload>(std_textio)->region->first;
    EXPECT_EQ(first->object, endline);
    RegionEntry* last = first;
    while (last->next) last = last->next;
    EXPECT_EQ(last->object, line);
    // TEXT is a file type of STRING. OUTPUT's flags must be exactly external, interface and out
    // mode, with no other bit set.
    EXPECT_EQ(pl<FileTypePayload>(textio_name(N_TEXT))->element_type, std_string);
    EXPECT_EQ(textio_name(N_OUTPUT)->flags, FLAG_EXTERNAL | FLAG_INTERFACE | MODE_OUT);
}

TEST_F(CoreTest, StandardSubprograms) {
    // One STANDARD subprogram per row: name id, predefined code, expected return type (null where
    // none is recorded) and parameter count.
    struct Case {
        int32_t name;
        int32_t code;
        SymObject* result;
        int params;
    } cases[] = {
        {N_NOW, PRED_NOW, std_name(N_DELAY_LENGTH), 0},
        {N_DEALLOCATE, PRED_DEALLOCATE, nullptr, 1},
        {name_id("FILE_OPEN"), PRED_FILE_OPEN, nullptr, 3},
        {name_id("FILE_OPEN"), PRED_FILE_OPEN_STATUS, nullptr, 4},
        {name_id("FILE_CLOSE"), PRED_FILE_CLOSE, nullptr, 1},
        {N_IMAGE, PRED_IMAGE, std_string, 2},
        {N_VALUE, PRED_VALUE, nullptr, 2},
        {N_READ, PRED_FILE_READ, nullptr, 2},
        {N_READ, PRED_FILE_READ_LENGTH, nullptr, 3},
        {N_WRITE, PRED_FILE_WRITE, nullptr, 2},
        {N_ENDFILE, PRED_ENDFILE, std_boolean, 1},
        {ID_REAL_TO_INTEGER, PRED_REAL_TO_INTEGER, universal_integer, 1},
        {ID_INTEGER_TO_REAL, PRED_INTEGER_TO_REAL, universal_real, 1},
        {N_BV_RUN_INIT, PRED_RUN_INIT, universal_integer, 1},
        {N_BV_SIM, PRED_SIM, universal_integer, 1},
    };
    // Only the number of parameters is checked here, not their names or types; each subprogram
    // must also carry the external flag.
    for (const Case& c : cases) {
        SymObject* s = by_code(std_standard, c.name, c.code);
        ASSERT_NE(s, nullptr) << c.code;
        EXPECT_EQ(pl<SubprogramPayload>(s)->return_type, c.result) << c.code;
        int n = 0;
        for (ListEntry* e = pl<SubprogramPayload>(s)->parameters; e; e = e->next) ++n;
        EXPECT_EQ(n, c.params) << c.code;
        EXPECT_EQ(s->flags & FLAG_EXTERNAL, FLAG_EXTERNAL) << c.code;
    }
    // FILE_OPEN's name parameter is a STRING; Open_Kind defaults to READ_MODE.
    SymObject* fo = by_code(std_standard, name_id("FILE_OPEN"), PRED_FILE_OPEN);
    // ps is the first parameter, so ps->next is the second (the file name) and ps->next->next is
    // the third (the open kind).
    ListEntry* ps = pl<SubprogramPayload>(fo)->parameters;
    EXPECT_EQ(pl<VariablePayload>(ps->next->object)->type, std_string);
    ExprNode* def = pl<VariablePayload>(ps->next->next->object)->initial_value;
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->leaf->name, name_id("READ_MODE"));
}

TEST_F(CoreTest, StandardDeclarationOrderAndValues) {
    RegionEntry* e = pl<PackagePayload>(std_standard)->region->first;
    // Names expected for the first nine region entries, in order. The three KIND_NONE entries are
    // anonymous objects, which carry that value as their name.
    int32_t head[] = {329, N_INTEGER, KIND_NONE, KIND_NONE, N_REAL, ID_NULL_LITERAL, ID_NULL_ACCESS_TYPE, KIND_NONE, N_BOOLEAN};
    for (int32_t id : head) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->object->name, id);
        e = e->next;
    }
    // The null literal is entered without the external flag, while INTEGER has it.
    EXPECT_EQ(std_name(ID_NULL_LITERAL)->flags & FLAG_EXTERNAL, 0u);
    EXPECT_EQ(pl<ValueRec>(std_name(ID_NULL_LITERAL))->type, std_name(ID_NULL_ACCESS_TYPE));
    EXPECT_EQ(std_name(N_INTEGER)->flags & FLAG_EXTERNAL, FLAG_EXTERNAL);

    // INTEGER spans the whole int32 range in ascending direction. ASCENDING_LEAF has value 1 and
    // DESCENDING_LEAF value 0.
    RangeRec* ir = pl<SubtypePayload>(std_integer)->range;
    EXPECT_EQ(ir->range_kind, RANGE_INTEGER);
    EXPECT_EQ(ir->left_int, INT32_MIN);
    EXPECT_EQ(ir->right_int, INT32_MAX);
    EXPECT_EQ(ir->direction, ASCENDING_LEAF);
    EXPECT_EQ(pl<ValueRec>(ASCENDING_LEAF->leaf)->int_value, 1);
    EXPECT_EQ(pl<ValueRec>(DESCENDING_LEAF->leaf)->int_value, 0);
    RangeRec* rr = pl<SubtypePayload>(std_real)->range;
    EXPECT_LT(rr->left_real, 0.0);  // REAL includes zero and negative values
    // TIME's range is stored in real fields, from 0.0 to 1.9E19 of the primary unit.
    RangeRec* tr = pl<PhysicalTypePayload>(std_time)->range;
    EXPECT_EQ(tr->range_kind, RANGE_TIME);
    EXPECT_EQ(tr->left_real, 0.0);
    EXPECT_EQ(tr->right_real, 1.9E19);
    EXPECT_EQ(pl<SubtypePayload>(std_natural)->range->left_int, 0);
    EXPECT_EQ(pl<SubtypePayload>(std_positive)->range->left_int, 1);
    EXPECT_EQ(pl<ArrayPayload>(std_string)->index_subtypes->object, std_positive);

    struct Unit {
        int32_t id;
        double value;
    } units[] = {{N_PS, 1e3}, {N_NS, 1e6}, {N_US, 1e9}, {N_MS, 1e12}, {N_SEC, 1e15}, {N_MIN, 6e16}, {N_HR, 3.6e18}};
    for (const Unit& u : units) {
        SymObject* o = std_name(u.id);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, KIND_SECONDARY_UNIT);
        EXPECT_EQ(pl<UnitPayload>(o)->value, u.value);
        EXPECT_EQ(pl<UnitPayload>(o)->physical_type, std_time);
    }
    EXPECT_EQ(std_name(N_FS)->kind, KIND_PRIMARY_UNIT);
    // one_ns_leaf holds the same 1e6 as the NS unit.
    EXPECT_EQ(pl<ValueRec>(one_ns_leaf->leaf)->real_value, 1e6);

    // BIT literals share ids with the CHARACTER literals and are not external.
    ListEntry* bits = pl<EnumTypePayload>(std_bit)->literals;
    EXPECT_EQ(bits->object->name, 183);  // newest first
    EXPECT_EQ(bits->next->object->name, 182);
    EXPECT_EQ(bits->object->flags & FLAG_EXTERNAL, 0u);
    ListEntry* bools = pl<EnumTypePayload>(std_boolean)->literals;
    // FALSE heads BOOLEAN's literal list with position 0, and the next literal has position 1.
    EXPECT_EQ(bools->object->name, N_FALSE);
    EXPECT_EQ(pl<ValueRec>(bools->object)->int_value, 0);
    EXPECT_EQ(pl<ValueRec>(bools->next->object)->int_value, 1);
}

TEST_F(CoreTest, AttributesOfStandard) {
    struct Case {
        int32_t id;
        SymObject* type;
        bool predefined_flag;
    } cases[] = {
        {ID_ATTR_QUALIFY, error_type, true}, {ID_ATTR_DIRECTION, error_type, true},
        {N_LEFT, error_type, true},         {N_POS, std_integer, true},
        {N_ASCENDING, std_boolean, true},   {N_IMAGE, std_string, true},
        {N_PATH_NAME, std_string, true},    {ID_RANGE_ATTRIBUTE, error_type, true},
        {N_LENGTH, std_integer, true},      {N_TRANSACTION, std_bit, true},
        {N_LAST_EVENT, std_time, true},     {N_EVENT, std_boolean, true},
        {N_FOREIGN, std_string, false},
    };
    for (const Case& c : cases) {
        // Setting preferred_kind makes std_name pick the attribute when the same name is also
        // declared as another kind; IMAGE, for example, is also a STANDARD subprogram. It is reset
        // right after, so later lookups are not biased.
        preferred_kind = KIND_ATTRIBUTE;
        SymObject* a = std_name(c.id);
        preferred_kind = KIND_NONE;
        ASSERT_NE(a, nullptr) << c.id;
        ASSERT_EQ(a->kind, KIND_ATTRIBUTE) << c.id;
        EXPECT_EQ(pl<AttributePayload>(a)->type, c.type) << c.id;
        // FOREIGN is the only case expected without the predefined-attribute flag.
        EXPECT_EQ((a->flags & FLAG_PREDEFINED_ATTR) != 0, c.predefined_flag) << c.id;
    }
    EXPECT_EQ(errors(), 0);  // building the environment reports nothing
}

// Things that only VHDL'93 declares, checked in both modes.
TEST_F(CoreTest, LanguageModes) {
    // Names that must appear in STANDARD's region in VHDL'93 mode and must be absent in the other
    // mode.
    const char* only93[] = {"FILE_OPEN_KIND", "FILE_OPEN_STATUS", "FILE_OPEN", "FILE_CLOSE", "DELAY_LENGTH",
                            "ASCENDING", "IMAGE", "VALUE", "DRIVING", "DRIVING_VALUE", "SIMPLE_NAME",
                            "INSTANCE_NAME", "PATH_NAME", "READ_MODE", "OPEN_OK"};
    struct Mode {
        bool vhdl93;
        int characters;
    } modes[] = {{true, 256}, {false, 128}};
    for (const Mode& m : modes) {
        start(m.vhdl93);
        EXPECT_EQ(count_literals(std_character), m.characters);
        // The head of the literal list is the last character, so its position is the count minus
        // one: 255 or 127.
        SymObject* last = pl<EnumTypePayload>(std_character)->literals->object;
        EXPECT_EQ(last->name, m.vhdl93 ? 362 + 127 : 134 + 127);
        EXPECT_EQ(pl<ValueRec>(last)->int_value, m.characters - 1);
        for (const char* n : only93) {
            bool found = false;
            // The whole region list is scanned, so a name counts as present wherever it sits in
            // STANDARD.
            for (RegionEntry* e = pl<PackagePayload>(std_standard)->region->first; e; e = e->next)
                if (e->object->name == name_id(n)) found = true;
            EXPECT_EQ(found, m.vhdl93) << n;
        }
        SymObject* now = by_code(std_standard, N_NOW, PRED_NOW);
        // NOW returns DELAY_LENGTH in VHDL'93 mode and TIME in the other mode.
        EXPECT_EQ(pl<SubprogramPayload>(now)->return_type, m.vhdl93 ? std_name(N_DELAY_LENGTH) : std_time);
        // Entered names get the same ids in both modes.
        for (int i = 0; i < kEnteredNameCount; ++i)
            EXPECT_EQ(name_lookup_id(kEnteredNames[i]), ID_FIRST_NEW + i) << kEnteredNames[i];
        EXPECT_EQ(id_vital_level1, name_lookup_id("VITAL_LEVEL1"));
        // The first name the user enters gets the id right after the entered names. The ids of
        // user names therefore do not depend on the mode or the CHARACTER count.
        EXPECT_EQ(name_id("first_user_name"), ID_FIRST_NEW + kEnteredNameCount);
        EXPECT_EQ(errors(), 0);
    }
}

TEST_F(CoreTest, StartUpState) {
    // STANDARD is not visible until a unit's context makes it so.
    EXPECT_EQ(lookup_name(N_INTEGER), nullptr);
    // The package names themselves can be looked up directly, unlike their contents.
    EXPECT_EQ(lookup_name(N_STANDARD), std_standard);
    EXPECT_EQ(lookup_name(N_TEXTIO), std_textio);
    EXPECT_EQ(use_chain, nullptr);
    EXPECT_EQ(preferred_kind, KIND_NONE);

    // The default report expression is a STRING value leaf holding "Assertion Violation".
    auto* report = pl<ValueRec>(default_report_expr->leaf);
    EXPECT_EQ(report->value_kind, VALUE_STRING);
    EXPECT_STREQ(report->text, "Assertion Violation");
    EXPECT_EQ(report->type, std_string);
    EXPECT_EQ(pl<ValueRec>(default_severity_expr->leaf)->int_value, 2);         // ERROR
    EXPECT_EQ(pl<ValueRec>(default_report_severity_expr->leaf)->int_value, 0);  // NOTE
    EXPECT_EQ(pl<ValueRec>(default_severity_expr->leaf)->type, std_severity_level);
    EXPECT_STREQ(pl<ValueRec>(dummy_string_constant)->text, "dummy_string");
    EXPECT_EQ(pl<EntityPayload>(dummy_entity)->name_constant, unknown_constant);
    EXPECT_STREQ(pl<ValueRec>(unknown_constant)->text, "unknown");
    EXPECT_EQ(error_type->name, 127);
    EXPECT_EQ(error_type->kind, KIND_UNIVERSAL_TYPE);
    // placeholder_attribute is typed with error_type.
    EXPECT_EQ(pl<AttributePayload>(placeholder_attribute)->type, error_type);
}
