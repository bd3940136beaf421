// The predefined environment, built in a fixed order.
#include "predef.h"

#include <cstring>
#include <initializer_list>

#include "context.h"
#include "exprval.h"
#include "lookup.h"
#include "names.h"
#include "pools.h"
#include "scopes.h"
#include "typerules.h"

SymObject* universal_integer = nullptr;
SymObject* universal_real = nullptr;
SymObject* string_literal_type = nullptr;
SymObject* std_standard = nullptr;
SymObject* std_integer = nullptr;
SymObject* std_real = nullptr;
SymObject* std_boolean = nullptr;
SymObject* std_bit = nullptr;
SymObject* std_character = nullptr;
SymObject* std_severity_level = nullptr;
SymObject* std_time = nullptr;
SymObject* std_natural = nullptr;
SymObject* std_positive = nullptr;
SymObject* std_string = nullptr;
SymObject* std_textio = nullptr;
ExprNode* ASCENDING_LEAF = nullptr;
ExprNode* DESCENDING_LEAF = nullptr;
ExprNode* one_ns_leaf = nullptr;
int32_t id_file_open = 0;
int32_t id_file_close = 0;
int32_t id_vital_level0 = 0;
int32_t id_vital_level1 = 0;
ExprNode* default_report_expr = nullptr;
ExprNode* default_severity_expr = nullptr;
ExprNode* default_report_severity_expr = nullptr;

SymObject* dummy_subprogram = nullptr;
SymObject* dummy_component = nullptr;
SymObject* dummy_signal = nullptr;
SymObject* dummy_variable = nullptr;
SymObject* unknown_constant = nullptr;
SymObject* dummy_entity = nullptr;
SymObject* dummy_package = nullptr;
SymObject* dummy_secondary_unit = nullptr;
SymObject* placeholder_attribute = nullptr;
SymObject* dummy_string_constant = nullptr;

LibraryRec* current_library_list = nullptr;

// Order fixes the ids: FILE_OPEN_KIND gets 501 in a fresh name table.
const char* const kEnteredNames[] = {
    "FILE_OPEN_KIND", "READ_MODE", "WRITE_MODE", "APPEND_MODE",
    "FILE_OPEN_STATUS", "OPEN_OK", "STATUS_ERROR", "NAME_ERROR", "MODE_ERROR",
    "FILE_OPEN", "External_Name", "Open_Kind", "Status", "FILE_CLOSE",
    "VITAL_LEVEL0", "VITAL_LEVEL1",
};
const int kEnteredNameCount = sizeof(kEnteredNames) / sizeof(kEnteredNames[0]);

// Interns every name in kEnteredNames in array order through name_id, so later name_id calls for
// these strings return the ids fixed here.
void enter_predefined_names() {
    for (int i = 0; i < kEnteredNameCount; ++i) name_id(kEnteredNames[i]);
}

namespace {

// True when the shared analysis context has its vhdl93 flag set; it decides which VHDL-93-only
// declarations below are made.
bool vhdl93() { return actx().vhdl93 != 0; }

// Heap copy made with xmalloc that includes the terminating NUL, so for "unknown" it copies 8
// bytes.
char* copy_text(const char* s) {
    size_t n = std::strlen(s) + 1;
    auto* p = static_cast<char*>(xmalloc(n));
    std::memcpy(p, s, n);
    return p;
}

// Picks which declaring routine decl uses and whether FLAG_EXTERNAL is added; the two INTERNAL
// modes leave that flag off.
enum DeclMode { CHECKED, UNCHECKED, CHECKED_INTERNAL, UNCHECKED_INTERNAL };

// CHECKED goes through predefine (declare plus FLAG_EXTERNAL), UNCHECKED uses declare_unchecked
// and adds the same flag, and the INTERNAL variants call declare or declare_unchecked with no
// extra flag.
SymObject* decl(int32_t name, int32_t kind, DeclMode mode = CHECKED) {
    SymObject* o;
    switch (mode) {
        case CHECKED: return predefine(name, kind);
        case UNCHECKED: o = declare_unchecked(name, kind); o->flags |= FLAG_EXTERNAL; return o;
        case CHECKED_INTERNAL: return declare(name, kind);
        case UNCHECKED_INTERNAL: return declare_unchecked(name, kind);
    }
    // Reached only for a mode value outside the four enumerators.
    return nullptr;
}

// Stores each bound both as an integer and as a double, so either form can be read later. The
// direction is whatever ASCENDING_LEAF holds at call time, so this must not run before that leaf
// is built.
RangeRec* int_range(int32_t l, int32_t r, SymObject* type) {
    RangeRec* g = new_range_rec();
    g->range_kind = RANGE_INTEGER;
    g->left_int = l;
    g->right_int = r;
    g->left_real = l;
    g->right_real = r;
    g->direction = ASCENDING_LEAF;
    g->type = type;
    return g;
}

// Sets only the real bounds; kind picks the range family, and RANGE_TIME is used for TIME and
// DELAY_LENGTH.
RangeRec* real_range(int32_t kind, double l, double r, SymObject* type) {
    RangeRec* g = new_range_rec();
    g->range_kind = kind;
    g->left_real = l;
    g->right_real = r;
    g->direction = ASCENDING_LEAF;
    g->type = type;
    return g;
}

// A null range is allowed and can be filled in later, as for std_integer.
SymObject* subtype(int32_t name, SymObject* base, RangeRec* range, DeclMode mode = CHECKED) {
    SymObject* s = decl(name, KIND_SUBTYPE, mode);
    pl<SubtypePayload>(s)->base_type = base;
    pl<SubtypePayload>(s)->range = range;
    return s;
}

// The value is kept as both int_value and real_value. The type may be null and patched afterwards,
// as the null literal is.
SymObject* int_constant(int32_t name, int32_t value, SymObject* type, DeclMode mode = CHECKED) {
    SymObject* c = decl(name, KIND_CONSTANT, mode);
    auto* v = pl<ValueRec>(c);
    v->value_kind = VALUE_INTEGER;
    v->int_value = value;
    v->real_value = value;
    v->type = type;
    return c;
}

// Pushes to the front of the type's literal list, so after TRUE then FALSE the list reads FALSE,
// TRUE. Callers therefore give each position number explicitly instead of relying on list order.
SymObject* literal(SymObject* type, int32_t name, int32_t pos, DeclMode mode = CHECKED) {
    SymObject* l = decl(name, KIND_ENUM_LITERAL, mode);
    auto* v = pl<ValueRec>(l);
    v->value_kind = VALUE_INTEGER;
    v->int_value = pos;
    v->real_value = pos;
    v->type = type;
    list_push_front(pl<EnumTypePayload>(type)->literals, l);
    return l;
}

SymObject* enum_type(int32_t name) { return decl(name, KIND_ENUM_TYPE); }

// Only secondary units are linked into the physical type's list; the caller stores the primary
// unit's result itself.
SymObject* unit(int32_t name, int32_t kind, double value, SymObject* time) {
    SymObject* u = decl(name, kind);
    pl<UnitPayload>(u)->value = value;
    pl<UnitPayload>(u)->physical_type = time;
    if (kind == KIND_SECONDARY_UNIT) list_push_front(pl<PhysicalTypePayload>(time)->secondary_units, u);
    return u;
}

// Always one dimension, with a single-entry index subtype list.
SymObject* array_type(int32_t name, SymObject* index, SymObject* element) {
    SymObject* a = decl(name, KIND_ARRAY_TYPE);
    auto* p = pl<ArrayPayload>(a);
    p->dimensions = 1;
    p->element_type = element;
    p->index_subtypes = new_list_entry(index);
    return a;
}

// A predefined parameter; mode is ORed straight into the parameter's flags word, and def becomes
// its initial value, which acts as the default.
struct Param {
    int32_t name;
    SymObject* type;   // null: untyped
    int mode;
    ExprNode* def;
};

// Unchecked by default. A null result marks the subprogram FLAG_IMPURE. Parameters are declared
// with predefine inside the subprogram's own new region, opened and closed here, so they are not
// visible in the enclosing scope. They are appended in source order.
SymObject* subprogram(int32_t name, int32_t code, SymObject* result, std::initializer_list<Param> params,
                      DeclMode mode = UNCHECKED) {
    SymObject* s = decl(name, KIND_SUBPROGRAM, mode);
    auto* p = pl<SubprogramPayload>(s);
    p->overload_index = code;
    p->return_type = result;
    p->region = new_region_list();
    if (!result) s->flags |= FLAG_IMPURE;
    open_scope(p->region, s);
    for (const Param& a : params) {
        SymObject* v = predefine(a.name, KIND_VARIABLE);
        v->flags |= FLAG_INTERFACE | static_cast<uint32_t>(a.mode);
        pl<VariablePayload>(v)->type = a.type;
        pl<VariablePayload>(v)->initial_value = a.def;
        list_append(p->parameters, v);
    }
    close_scope();
    return s;
}

// One predefined attribute; only93 skips it outside VHDL-93 and unchecked selects UNCHECKED
// declaration.
struct AttrDef {
    int32_t name;
    SymObject* type;   // null: the error type
    bool only93;
    bool unchecked;
};

} // namespace

// declare plus FLAG_EXTERNAL; decl's CHECKED mode routes here.
SymObject* predefine(int32_t name, int32_t kind) {
    SymObject* o = declare(name, kind);
    o->flags |= FLAG_EXTERNAL;
    return o;
}

void reset_library_list() { current_library_list = nullptr; }

// Resets the scopes and type context and opens an outermost scope with no owner. It then builds
// the placeholder objects that the rest of the analyzer can use in place of missing declarations.
void init_symbol_table() {
    reset_scopes();
    reset_type_context();
    open_scope(new_region_list(), nullptr);
    // A single region list shared by the placeholder subprogram, component, entity and package.
    RegionList* shared = new_region_list();

    error_type = new_object();
    error_type->kind = KIND_UNIVERSAL_TYPE;
    error_type->name = 127;

    // Placeholders are declared with KIND_NONE as their name argument.
    dummy_subprogram = declare(KIND_NONE, KIND_SUBPROGRAM);
    pl<SubprogramPayload>(dummy_subprogram)->region = shared;
    dummy_component = declare(KIND_NONE, KIND_COMPONENT);
    pl<ComponentPayload>(dummy_component)->region = shared;
    dummy_signal = declare(KIND_NONE, KIND_SIGNAL);
    pl<SignalPayload>(dummy_signal)->type = error_type;
    dummy_variable = declare(KIND_NONE, KIND_VARIABLE);
    pl<VariablePayload>(dummy_variable)->type = error_type;
    unknown_constant = declare(KIND_NONE, KIND_CONSTANT);
    pl<ValueRec>(unknown_constant)->value_kind = VALUE_STRING;
    pl<ValueRec>(unknown_constant)->text = copy_text("unknown");
    pl<ValueRec>(unknown_constant)->type = error_type;
    dummy_entity = declare(KIND_NONE, KIND_ENTITY);
    pl<EntityPayload>(dummy_entity)->region = shared;
    pl<EntityPayload>(dummy_entity)->name_constant = unknown_constant;
    dummy_package = declare(KIND_NONE, KIND_PACKAGE);
    pl<PackagePayload>(dummy_package)->region = shared;
    dummy_secondary_unit = declare(KIND_NONE, KIND_SECONDARY_UNIT);
    placeholder_attribute = declare(KIND_NONE, KIND_ATTRIBUTE);
    pl<AttributePayload>(placeholder_attribute)->type = error_type;
    // Starts as the same object as unknown_constant; init_assert_defaults later replaces it.
    dummy_string_constant = unknown_constant;

    preferred_kind = KIND_NONE;
}

// Builds packages STANDARD and TEXTIO into the current scope. The steps are ordered so that every
// object a later step reads, such as ASCENDING_LEAF, STRING and NATURAL, already exists.
void init_predefined_environment() {
    reset_library_list();
    // Must run before the name_id lookups below so that the entered names keep their fixed ids.
    enter_predefined_names();
    id_file_open = name_id("FILE_OPEN");
    id_file_close = name_id("FILE_CLOSE");
    const bool v93 = vhdl93();

    universal_integer = predefine(127, KIND_UNIVERSAL_TYPE);
    universal_real = predefine(128, KIND_UNIVERSAL_TYPE);
    string_literal_type = predefine(130, KIND_UNIVERSAL_TYPE);
    std_standard = predefine(289, KIND_PACKAGE);
    pl<PackagePayload>(std_standard)->region = new_region_list();
    // Every declaration until the close_scope after the attribute and file subprograms goes into
    // STANDARD's region.
    open_scope(pl<PackagePayload>(std_standard)->region, std_standard);

    predefine(329, KIND_ENTITY);  // std
    // INTEGER is created without a range because int_range needs ASCENDING_LEAF, which only exists
    // once the constant 1 below has a leaf.
    std_integer = subtype(263, universal_integer, nullptr);
    SymObject* one = int_constant(KIND_NONE, 1, std_integer);
    // The leaf of the constant 1 serves as the ascending direction marker for every range built
    // from here on.
    ASCENDING_LEAF = new_leaf(one);
    pl<ValueRec>(one)->expr = ASCENDING_LEAF;
    // INTEGER's range is attached only now that ASCENDING_LEAF is set.
    pl<SubtypePayload>(std_integer)->range = int_range(INT32_MIN, INT32_MAX, universal_integer);
    SymObject* two = int_constant(KIND_NONE, 2, std_integer);
    pl<ValueRec>(two)->expr = new_leaf(two);
    // REAL covers the negative reals and zero as well.
    std_real = subtype(264, universal_real, real_range(RANGE_REAL, -3.4E38, 3.4E38, universal_real));
    // The null literal is made before its type exists, so its type is patched two lines later to
    // an access type designating universal_integer.
    SymObject* null_literal = int_constant(ID_NULL_LITERAL, 0, nullptr, CHECKED_INTERNAL);
    SymObject* null_type = decl(ID_NULL_ACCESS_TYPE, KIND_ACCESS_TYPE, CHECKED_INTERNAL);
    pl<AccessTypePayload>(null_type)->designated_type = universal_integer;
    pl<ValueRec>(null_literal)->type = null_type;
    SymObject* zero = int_constant(KIND_NONE, 0, std_integer);
    // The leaf of the constant 0 becomes DESCENDING_LEAF; it is also used further down as the
    // default for TEXTIO's width parameters.
    DESCENDING_LEAF = new_leaf(zero);
    pl<ValueRec>(zero)->expr = DESCENDING_LEAF;

    std_boolean = enum_type(131);
    literal(std_boolean, 271, 1);  // TRUE
    literal(std_boolean, 272, 0);  // FALSE

    std_time = decl(265, KIND_PHYSICAL_TYPE);
    pl<PhysicalTypePayload>(std_time)->range = real_range(RANGE_TIME, 0.0, 1.9E19, std_integer);
    pl<PhysicalTypePayload>(std_time)->primary_unit = unit(277, KIND_PRIMARY_UNIT, 0.0, std_time);
    unit(278, KIND_SECONDARY_UNIT, 1000.0, std_time);
    // One-ns TIME constant whose value, 1E6, has the same scale as the unit declared right after
    // it; its leaf is kept in one_ns_leaf to serve as a default.
    SymObject* ns_const = decl(KIND_NONE, KIND_CONSTANT);
    pl<ValueRec>(ns_const)->value_kind = VALUE_TIME;
    pl<ValueRec>(ns_const)->real_value = 1E6;
    pl<ValueRec>(ns_const)->type = std_time;
    one_ns_leaf = new_leaf(ns_const);
    pl<ValueRec>(ns_const)->expr = one_ns_leaf;
    unit(279, KIND_SECONDARY_UNIT, 1E6, std_time);
    unit(280, KIND_SECONDARY_UNIT, 1E9, std_time);
    unit(281, KIND_SECONDARY_UNIT, 1E12, std_time);
    unit(282, KIND_SECONDARY_UNIT, 1E15, std_time);
    unit(283, KIND_SECONDARY_UNIT, 6E16, std_time);
    unit(284, KIND_SECONDARY_UNIT, 3.6E18, std_time);

    std_character = enum_type(133);
    // The name id is 134 + code for codes below 128 and 362 + (code - 128) above, for example code
    // 200 maps to 434. Only the first 128 codes are declared outside VHDL-93.
    for (int code = 0; code < (v93 ? 256 : 128); ++code)
        literal(std_character, code < 128 ? 134 + code : 362 + (code - 128), code);

    std_bit = enum_type(132);
    literal(std_bit, 182, 0, UNCHECKED_INTERNAL);
    literal(std_bit, 183, 1, UNCHECKED_INTERNAL);

    std_severity_level = enum_type(262);
    literal(std_severity_level, 273, 0);
    literal(std_severity_level, 274, 1);
    literal(std_severity_level, 275, 2);
    literal(std_severity_level, 276, 3);

    // These stay null outside VHDL-93; the loop after STRING is declared skips null entries.
    SymObject* open_kind = nullptr;
    SymObject* read_mode = nullptr;
    SymObject* open_status = nullptr;
    SymObject* file_open_a = nullptr;
    SymObject* file_open_b = nullptr;
    const int32_t id_external_name = name_id("External_Name");
    const int32_t id_open_kind = name_id("Open_Kind");
    const int32_t id_status = name_id("Status");
    if (v93) {
        open_kind = enum_type(name_id("FILE_OPEN_KIND"));
        read_mode = literal(open_kind, name_id("READ_MODE"), 0);
        literal(open_kind, name_id("WRITE_MODE"), 1);
        literal(open_kind, name_id("APPEND_MODE"), 2);
        open_status = enum_type(name_id("FILE_OPEN_STATUS"));
        literal(open_status, name_id("OPEN_OK"), 0);
        literal(open_status, name_id("STATUS_ERROR"), 1);
        literal(open_status, name_id("NAME_ERROR"), 2);
        literal(open_status, name_id("MODE_ERROR"), 3);
        // External_Name gets STRING once STRING exists (below).
        file_open_a = subprogram(id_file_open, PRED_FILE_OPEN, nullptr,
                                 {{319, nullptr, MODE_IN, nullptr},
                                  {id_external_name, nullptr, MODE_IN, nullptr},
                                  {id_open_kind, open_kind, MODE_IN, new_leaf(read_mode)}});
        file_open_b = subprogram(id_file_open, PRED_FILE_OPEN_STATUS, nullptr,
                                 {{id_status, open_status, MODE_OUT, nullptr},
                                  {319, nullptr, MODE_IN, nullptr},
                                  {id_external_name, nullptr, MODE_IN, nullptr},
                                  {id_open_kind, open_kind, MODE_IN, new_leaf(read_mode)}});
        subprogram(id_file_close, PRED_FILE_CLOSE, nullptr, {{319, nullptr, MODE_IN, nullptr}});
    }
    SymObject* delay_length = nullptr;
    // DELAY_LENGTH exists only under VHDL-93, and NOW then returns it instead of TIME.
    if (v93) delay_length = subtype(349, std_time, real_range(RANGE_TIME, 0.0, 1.9E19, std_time));
    // NOW is the one subprogram here declared CHECKED instead of the default UNCHECKED.
    subprogram(266, PRED_NOW, v93 ? delay_length : std_time, {}, CHECKED);
    subprogram(332, PRED_DEALLOCATE, nullptr, {{322, nullptr, MODE_IN, nullptr}});
    std_natural = subtype(267, universal_integer, int_range(0, INT32_MAX, universal_integer));
    std_positive = subtype(268, universal_integer, int_range(1, INT32_MAX, universal_integer));
    std_string = array_type(269, std_positive, std_character);
    SymObject* bit_vector = array_type(270, std_natural, std_bit);
    // Back-fills STRING as the type of every External_Name parameter of both FILE_OPEN overloads.
    for (SymObject* fo : {file_open_a, file_open_b}) {
        if (!fo) continue;
        for (ListEntry* e = pl<SubprogramPayload>(fo)->parameters; e; e = e->next)
            if (e->object->name == id_external_name) pl<VariablePayload>(e->object)->type = std_string;
    }

    // A null type becomes error_type when the attribute is declared.
    const AttrDef attrs[] = {
        {ID_ATTR_QUALIFY, nullptr, false, false},
        {ID_ATTR_DIRECTION, nullptr, false, false},
        {30, nullptr, false, false}, {31, nullptr, false, false}, {32, nullptr, false, false},
        {33, nullptr, false, false}, {34, nullptr, false, false},
        {35, std_integer, false, false},
        {36, nullptr, false, false}, {37, nullptr, false, false}, {38, nullptr, false, false},
        {39, nullptr, false, false}, {40, nullptr, false, false},
        {352, std_boolean, true, false},
        {353, std_string, true, true},
        {320, nullptr, true, true}, {354, nullptr, true, false}, {355, nullptr, true, false},
        {356, std_string, true, false}, {357, std_string, true, false}, {358, std_string, true, false},
        {291, nullptr, false, false}, {287, nullptr, false, false},
        {292, std_integer, false, false},
        {293, nullptr, false, false},
        {294, std_boolean, false, false}, {295, std_boolean, false, false},
        {296, std_bit, false, false},
        {297, std_boolean, false, false}, {298, std_boolean, false, false},
        {299, std_time, false, false}, {300, std_time, false, false},
        {301, nullptr, false, false},
        {302, std_boolean, false, false}, {303, std_boolean, false, false},
        {359, std_string, false, false},
    };
    // Entries 353 and 320 also get a same-named subprogram, declared just before the attribute.
    // Every attribute except 359 is marked FLAG_PREDEFINED_ATTR.
    for (const AttrDef& a : attrs) {
        if (a.only93 && !v93) continue;
        if (a.name == 353)
            subprogram(353, PRED_IMAGE, std_string, {{322, std_string, MODE_IN, nullptr}, {319, nullptr, MODE_IN, nullptr}});
        if (a.name == 320)
            subprogram(320, PRED_VALUE, nullptr, {{322, std_string, MODE_IN, nullptr}, {319, std_string, MODE_IN, nullptr}});
        SymObject* attr = decl(a.name, KIND_ATTRIBUTE, a.unchecked ? UNCHECKED : CHECKED);
        pl<AttributePayload>(attr)->type = a.type ? a.type : error_type;
        if (a.name != 359) attr->flags |= FLAG_PREDEFINED_ATTR;
    }

    subprogram(316, PRED_FILE_READ, nullptr, {{319, nullptr, MODE_IN, nullptr}, {320, nullptr, MODE_OUT, nullptr}});
    subprogram(316, PRED_FILE_READ_LENGTH, nullptr,
               {{319, nullptr, MODE_IN, nullptr}, {320, nullptr, MODE_OUT, nullptr}, {292, std_natural, MODE_OUT, nullptr}});
    subprogram(317, PRED_FILE_WRITE, nullptr, {{319, nullptr, MODE_IN, nullptr}, {320, nullptr, MODE_IN, nullptr}});
    subprogram(315, PRED_ENDFILE, std_boolean, {{319, nullptr, MODE_IN, nullptr}});
    subprogram(ID_REAL_TO_INTEGER, PRED_REAL_TO_INTEGER, universal_integer, {{319, universal_real, MODE_IN, nullptr}});
    subprogram(ID_INTEGER_TO_REAL, PRED_INTEGER_TO_REAL, universal_real, {{319, universal_integer, MODE_IN, nullptr}});
    subprogram(496, PRED_RUN_INIT, universal_integer, {{319, universal_integer, MODE_IN, nullptr}});
    subprogram(497, PRED_SIM, universal_integer, {{319, universal_integer, MODE_IN, nullptr}});
    // Ends STANDARD's region; the following declarations go into TEXTIO.
    close_scope();

    // TEXTIO.
    std_textio = predefine(318, KIND_PACKAGE);
    pl<PackagePayload>(std_textio)->region = new_region_list();
    open_scope(pl<PackagePayload>(std_textio)->region, std_textio);
    SymObject* line = decl(304, KIND_ACCESS_TYPE);
    pl<AccessTypePayload>(line)->designated_type = std_string;
    SymObject* text = decl(305, KIND_FILE_TYPE);
    pl<FileTypePayload>(text)->element_type = std_string;
    // Two TEXT-typed constants with values 0 and 1, flagged as interface objects of mode IN and
    // OUT respectively.
    int_constant(310, 0, text)->flags |= FLAG_INTERFACE | MODE_IN;
    int_constant(311, 1, text)->flags |= FLAG_INTERFACE | MODE_OUT;
    SymObject* side = enum_type(306);
    // The literal at position 0 becomes the default for the justification parameter of each WRITE
    // overload.
    SymObject* right = literal(side, 32, 0, UNCHECKED);
    literal(side, 31, 1, UNCHECKED);
    // Copies NATURAL's range record by value, so the width subtype's range is a separate record
    // and changes to it do not reach NATURAL.
    RangeRec* width_range = new_range_rec();
    *width_range = *pl<SubtypePayload>(std_natural)->range;
    SymObject* width = subtype(309, std_natural, width_range);

    // The order matters: the READ and WRITE codes are formed as a base code minus the index into
    // this array.
    SymObject* const value_types[8] = {std_bit, bit_vector, std_boolean, std_character,
                                       std_integer, std_real, std_string, std_time};
    subprogram(312, PRED_READLINE, nullptr, {{319, nullptr, MODE_IN, nullptr}, {322, line, MODE_OUT, nullptr}});
    // Eight READ overloads without a good flag, then eight with a trailing BOOLEAN OUT parameter.
    for (int i = 0; i < 8; ++i)
        subprogram(316, PRED_READ_BIT - i, nullptr, {{322, line, MODE_INOUT, nullptr}, {320, value_types[i], MODE_OUT, nullptr}});
    for (int i = 0; i < 8; ++i)
        subprogram(316, PRED_READ_GOOD_BIT - i, nullptr,
                   {{322, line, MODE_INOUT, nullptr}, {320, value_types[i], MODE_OUT, nullptr},
                    {323, std_boolean, MODE_OUT, nullptr}});
    subprogram(313, PRED_WRITELINE, nullptr, {{319, nullptr, MODE_IN, nullptr}, {322, line, MODE_INOUT, nullptr}});
    // Each WRITE overload takes line, value, justification and width. The REAL overload adds a
    // NATURAL parameter defaulting to 0, and the TIME overload adds a TIME parameter defaulting to
    // one ns.
    for (int i = 0; i < 8; ++i) {
        int32_t code = PRED_WRITE_BIT - i;
        Param l{322, line, MODE_INOUT, nullptr};
        Param v{320, value_types[i], MODE_IN, nullptr};
        Param j{324, side, MODE_IN, new_leaf(right)};
        Param f{325, width, MODE_IN, DESCENDING_LEAF};
        if (code == PRED_WRITE_REAL)
            subprogram(317, code, nullptr, {l, v, j, f, {326, std_natural, MODE_IN, DESCENDING_LEAF}});
        else if (code == PRED_WRITE_TIME)
            subprogram(317, code, nullptr, {l, v, j, f, {327, std_time, MODE_IN, one_ns_leaf}});
        else
            subprogram(317, code, nullptr, {l, v, j, f});
    }
    subprogram(314, PRED_ENDLINE, std_boolean, {{322, line, MODE_IN, nullptr}});
    close_scope();

    // Runs after both scopes are closed, so every declaration made in STANDARD is in the list when
    // it is reversed.
    reverse_region_list(pl<PackagePayload>(std_standard)->region);
    id_vital_level0 = name_id("VITAL_LEVEL0");
    id_vital_level1 = name_id("VITAL_LEVEL1");
}

// Builds an unnamed constant and its leaf, each pointing at the other. The integer value is stored
// as both int and real, and text is copied only when given.
static ExprNode* anonymous_constant_leaf(SymObject* type, int32_t kind, int32_t int_value, const char* text) {
    SymObject* c = new_anonymous_object(KIND_CONSTANT);
    auto* v = pl<ValueRec>(c);
    v->value_kind = kind;
    v->int_value = int_value;
    v->real_value = int_value;
    if (text) v->text = copy_text(text);
    v->type = type;
    ExprNode* leaf = new_leaf(c);
    v->expr = leaf;
    return leaf;
}

// Must run after init_predefined_environment. It makes STANDARD visible through a use region,
// looks up STRING and SEVERITY_LEVEL by name, and builds the default report and severity
// expressions from them.
void init_assert_defaults() {
    SymObject* standard = lookup_name(289);
    if (standard && standard->kind == KIND_PACKAGE) add_use_region(pl<PackagePayload>(standard)->region, standard);
    SymObject* string_type = lookup_name(269);
    SymObject* severity = lookup_name(262);
    default_report_expr = anonymous_constant_leaf(string_type, VALUE_STRING, 0, "Assertion Violation");
    // The values are literal positions in SEVERITY_LEVEL: 2 for the default assertion severity and
    // 0 for a report's.
    default_severity_expr = anonymous_constant_leaf(severity, VALUE_INTEGER, 2, nullptr);         // ERROR
    default_report_severity_expr = anonymous_constant_leaf(severity, VALUE_INTEGER, 0, nullptr);  // NOTE
    ExprNode* dummy = anonymous_constant_leaf(string_type, VALUE_STRING, 0, "dummy_string");
    dummy_string_constant = dummy->leaf;
    // The scopes are cleared last, because the lookups above depend on STANDARD being visible.
    clear_scopes();
}
