// Object graph writer and reader: a graph written and read back describes
// the same; damaged graphs end the compile with a clear message.
#include <cstring>

#include "bfield.h"
#include "exprval.h"
#include "lookup.h"
#include "objdump.h"
#include "parse.h"
#include "pools.h"
#include "units_fixture.h"

namespace {

class GraphTest : public UnitsTest {
protected:
    int32_t id(const char* s) { return name_id(s); }

    // Allocates a list node from the node pool. Nested calls build the list in call order:
    // entry(la, 0, entry(lb, 1)) is la, then lb.
    ListEntry* entry(SymObject* o, int position, ListEntry* next = nullptr) {
        auto* e = static_cast<ListEntry*>(node_alloc(sizeof(ListEntry)));
        e->object = o;
        e->position = position;
        e->next = next;
        return e;
    }
    // Always ascending, with integer bounds l and r, and typed by the given object.
    RangeRec* int_range(int l, int r, SymObject* type) {
        RangeRec* g = new_range_rec();
        g->range_kind = RANGE_INTEGER;
        g->left_int = l;
        g->right_int = r;
        g->direction = ASCENDING_LEAF;
        g->type = type;
        return g;
    }
    // Declares the constant in the current scope with only its value record's type set.
    SymObject* constant(const char* name, SymObject* type) {
        SymObject* c = declare(id(name), KIND_CONSTANT);
        pl<ValueRec>(c)->type = type;
        return c;
    }

    // Writes the outer declaration list to an object file (header, name
    // table, graph) and returns its description before writing.
    std::string write_graph(const std::string& path) {
        // The outermost scope's region holds the design units declared at top level, and this is
        // the list that gets written.
        RegionList* units = outermost_scope()->region;
        std::string before = describe_graph(units);
        std::FILE* f = create_object_file(path.c_str(), "/src/g.vhd");
        EXPECT_NE(f, nullptr);
        // write_name_table and write_object_graph take no file and write to the global
        // object_stream. So it is set for them and cleared before the file is closed. The name
        // table goes in ahead of the graph.
        object_stream = f;
        write_name_table();
        write_object_graph(units, 1);
        object_stream = nullptr;
        std::fclose(f);
        // Nothing is at path until the commit, so the reader only ever sees a complete file.
        EXPECT_TRUE(commit_object_file());
        return before;
    }

    // Reads a graph in a fresh environment; the description of what came back.
    std::string read_graph(const std::string& path) {
        // start(true) gives a fresh VHDL'93 environment, so no object left over from the writing
        // side can be mistaken for one the reader rebuilt.
        start(true);
        object_stream = open_object_file(path.c_str(), nullptr);
        EXPECT_NE(object_stream, nullptr);
        if (!object_stream) return "";
        // keep_file_origins is cleared and current_origin set only around the read, then
        // keep_file_origins is set back to 1.
        keep_file_origins = 0;
        current_origin = id("g");
        RegionList* units = read_object_graph();
        keep_file_origins = 1;
        std::fclose(object_stream);
        object_stream = nullptr;
        std::string after = describe_graph(units);
        // The name map is released only after the description has been taken.
        free_name_map();
        return after;
    }

    // Raw file: header, names (id, text), then the given integers.
    void raw_file(const std::string& path, const std::vector<std::pair<int32_t, std::string>>& names,
                  const std::vector<int32_t>& ints) {
        std::FILE* f = create_object_file(path.c_str(), "/src/raw.vhd");
        ASSERT_NE(f, nullptr);
        // Layout: the count of names, each name as its 4-byte id and NUL-ended text, then every
        // given integer as a 4-byte field.
        bprintf(f, "%d\n", static_cast<int32_t>(names.size()));
        for (auto& n : names) bprintf(f, "%d,%s\n", n.first, n.second.c_str());
        for (int32_t v : ints) bprintf(f, "%d\n", v);
        std::fclose(f);
        ASSERT_TRUE(commit_object_file());
    }
};

TEST_F(GraphTest, DesignUnitsReadBackAsWritten) {
    // Package P: types, subtypes, values of every value kind, a subprogram.
    SymObject* pkg = declare(id("P"), KIND_PACKAGE);
    auto* pp = pl<PackagePayload>(pkg);
    pp->region = new_region_list();
    // Declarations up to the close_scope after F go into P's own region.
    open_scope(pp->region, pkg);
    SymObject* t = declare(id("T"), KIND_ENUM_TYPE);
    SymObject* la = declare(id("A"), KIND_ENUM_LITERAL);
    SymObject* lb = declare(id("B"), KIND_ENUM_LITERAL);
    pl<ValueRec>(la)->type = t;
    pl<ValueRec>(lb)->type = t;
    pl<ValueRec>(lb)->int_value = 1;
    pl<EnumTypePayload>(t)->literals = entry(la, 0, entry(lb, 1));
    SymObject* s = declare(id("S"), KIND_SUBTYPE);
    pl<SubtypePayload>(s)->base_type = std_integer;
    pl<SubtypePayload>(s)->range = int_range(0, 7, std_integer);
    // A subtype whose range refers back to the subtype: a back reference.
    SymObject* s2 = declare(id("S2"), KIND_SUBTYPE);
    pl<SubtypePayload>(s2)->base_type = std_integer;
    pl<SubtypePayload>(s2)->range = int_range(1, 2, s2);
    SymObject* ci = constant("CI", std_integer);
    pl<ValueRec>(ci)->int_value = -5;
    SymObject* cr = constant("CR", std_real);
    pl<ValueRec>(cr)->value_kind = VALUE_REAL;
    pl<ValueRec>(cr)->real_value = 2.5;
    SymObject* ct = constant("CT", std_time);
    pl<ValueRec>(ct)->value_kind = VALUE_TIME;
    // A time value sets both the real and the integer field, so the round trip checks that both
    // are kept.
    pl<ValueRec>(ct)->real_value = 2.9;
    pl<ValueRec>(ct)->int_value = 2;
    SymObject* cs = constant("CS", std_string);
    pl<ValueRec>(cs)->value_kind = VALUE_STRING;
    pl<ValueRec>(cs)->text = const_cast<char*>("hello");
    SymObject* cv = constant("CV", std_string);
    auto* vv = pl<ValueRec>(cv);
    vv->value_kind = VALUE_INTEGER_ARRAY;
    vv->int_value = 3;
    // The value records keep only pointers to these arrays, with int_value as the element count.
    // That is 3 integers here, 2 reals for CRV and 2 element records for CAGG.
    static int32_t ints[] = {4, 5, 6};
    vv->int_elements = ints;
    SymObject* crv = constant("CRV", std_string);
    auto* rv = pl<ValueRec>(crv);
    rv->value_kind = VALUE_REAL_ARRAY;
    rv->int_value = 2;
    static double reals[] = {0.5, -1.25};
    rv->real_elements = reals;
    SymObject* rec = declare(id("R"), KIND_RECORD_TYPE);
    SymObject* e1 = declare(id("E1"), KIND_RECORD_ELEMENT);
    pl<RecordElementPayload>(e1)->type = std_integer;
    SymObject* e2 = declare(id("E2"), KIND_RECORD_ELEMENT);
    pl<RecordElementPayload>(e2)->type = t;
    pl<RecordTypePayload>(rec)->elements = entry(e1, 0, entry(e2, 1));
    SymObject* cagg = constant("CAGG", rec);
    auto* av = pl<ValueRec>(cagg);
    av->value_kind = VALUE_RECORD;
    av->int_value = 2;
    static ValueRec* elems[2];
    // Each record element value is a value record of its own with its own type, in element order
    // E1 then E2.
    elems[0] = new_value_rec();
    elems[0]->type = std_integer;
    elems[0]->int_value = 9;
    elems[1] = new_value_rec();
    elems[1]->type = t;
    elems[1]->int_value = 1;
    av->element_values = elems;
    SymObject* arr = declare(id("AT"), KIND_ARRAY_TYPE);
    auto* ap = pl<ArrayPayload>(arr);
    ap->dimensions = 1;
    ap->element_type = t;
    // The array's single index subtype is S from the same package, a reference between two objects
    // of one unit.
    ap->index_subtypes = entry(s, 0);
    SymObject* acc = declare(id("PTR"), KIND_ACCESS_TYPE);
    pl<AccessTypePayload>(acc)->designated_type = rec;
    SymObject* phys = declare(id("DIST"), KIND_PHYSICAL_TYPE);
    RangeRec* pr = new_range_rec();
    pr->range_kind = RANGE_TIME;
    pr->left_real = 0;
    pr->right_real = 1e6;
    pr->direction = ASCENDING_LEAF;
    pr->type = std_integer;
    pl<PhysicalTypePayload>(phys)->range = pr;
    // The physical type and its primary unit point at each other, so the graph holds a cycle.
    SymObject* mm = declare(id("MM"), KIND_PRIMARY_UNIT);
    pl<UnitPayload>(mm)->physical_type = phys;
    pl<PhysicalTypePayload>(phys)->primary_unit = mm;
    SymObject* f = declare(id("F"), KIND_SUBPROGRAM);
    auto* fp = pl<SubprogramPayload>(f);
    fp->region = new_region_list();
    open_scope(fp->region, f);
    // X is declared in F's own region and is also the single entry of F's parameter list.
    SymObject* x = declare(id("X"), KIND_CONSTANT);
    x->flags |= FLAG_INTERFACE | MODE_IN;
    pl<ValueRec>(x)->type = std_integer;
    close_scope();
    fp->parameters = entry(x, 0);
    fp->return_type = std_integer;
    fp->overload_index = 7;
    close_scope();

    // Entity E with a signal whose initial value is an expression, an alias
    // of an indexed name and a component.
    SymObject* ent = declare(id("E"), KIND_ENTITY);
    auto* ep = pl<EntityPayload>(ent);
    ep->region = new_region_list();
    open_scope(ep->region, ent);
    SymObject* sig = declare(id("SIG"), KIND_SIGNAL);
    pl<SignalPayload>(sig)->type = std_integer;
    ExprNode* sum = new_expr_node();
    sum->op = OP_ADD;
    sum->left = new_leaf(ci);
    // The 40 is an anonymous constant with no declared name, reached only through the expression.
    SymObject* lit = new_anonymous_object(KIND_CONSTANT);
    pl<ValueRec>(lit)->type = std_integer;
    pl<ValueRec>(lit)->int_value = 40;
    sum->right = new_leaf(lit);
    pl<SignalPayload>(sig)->initial_value = sum;
    SymObject* vsig = declare(id("VS"), KIND_SIGNAL);
    pl<SignalPayload>(vsig)->type = arr;
    // The alias names VS indexed by CI through an anonymous indexed-name object, which only the
    // alias refers to.
    SymObject* idx = new_anonymous_object(KIND_INDEXED_NAME);
    pl<IndexedNamePayload>(idx)->prefix = vsig;
    auto* in = static_cast<IndexNode*>(node_alloc(sizeof(IndexNode)));
    in->expr = new_leaf(ci);
    pl<IndexedNamePayload>(idx)->indexes = in;
    SymObject* al = declare(id("AL"), KIND_ALIAS);
    pl<AliasPayload>(al)->type = t;
    pl<AliasPayload>(al)->aliased_name = idx;
    SymObject* comp = declare(id("C1"), KIND_COMPONENT);
    pl<ComponentPayload>(comp)->region = new_region_list();
    open_scope(pl<ComponentPayload>(comp)->region, comp);
    SymObject* port = declare(id("Q"), KIND_SIGNAL);
    port->flags |= FLAG_INTERFACE | MODE_OUT;
    pl<SignalPayload>(port)->type = t;
    close_scope();
    pl<ComponentPayload>(comp)->ports = entry(port, 0);
    close_scope();
    // E's context entry points at P, a unit written earlier in the same list.
    auto* ctx = static_cast<ContextEntry*>(xmalloc(sizeof(ContextEntry)));
    ctx->unit = pkg;
    ep->context = ctx;

    // Architecture A of E with a process holding a variable.
    SymObject* arch = declare_unchecked(id("A"), KIND_ARCHITECTURE);
    auto* apl = pl<ArchitecturePayload>(arch);
    apl->entity = ent;
    apl->region = new_region_list();
    apl->static_design = 1;
    // The entity and its architecture refer to each other.
    ep->latest_architecture = arch;
    open_scope(apl->region, arch);
    SymObject* proc = declare(id("PR"), KIND_PROCESS);
    pl<RegionPayload>(proc)->region = new_region_list();
    open_scope(pl<RegionPayload>(proc)->region, proc);
    SymObject* var = declare(id("V"), KIND_VARIABLE);
    pl<VariablePayload>(var)->type = s;
    close_scope();
    close_scope();

    // Configuration CFG with one block configuration node.
    SymObject* cfg = declare(id("CFG"), KIND_CONFIGURATION);
    // The configuration tree node refers to the architecture and carries an empty region.
    auto* node = static_cast<ConfigTreeNode*>(xmalloc(sizeof(ConfigTreeNode)));
    node->object = arch;
    node->region = new_region_list();
    pl<ConfigurationPayload>(cfg)->configuration_tree = node;

    std::string path = temp_path("graph.an");
    std::string before = write_graph(path);
    EXPECT_EQ(messages(), "");
    // The description includes string values, so equal descriptions also mean equal value
    // contents.
    ASSERT_NE(before.find("hello"), std::string::npos);
    std::string after = read_graph(path);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(after, before);
    // On a mismatch both descriptions, separated by ----, are saved to graph.diff for inspection.
    if (after != before) {
        std::FILE* f = std::fopen(temp_path("graph.diff").c_str(), "w");
        std::fprintf(f, "%s\n----\n%s", before.c_str(), after.c_str());
        std::fclose(f);
    }
}

TEST_F(GraphTest, CopiesSharingAnIdAreWrittenOnce) {
    SymObject* ent = declare(id("E"), KIND_ENTITY);
    pl<EntityPayload>(ent)->region = new_region_list();
    open_scope(pl<EntityPayload>(ent)->region, ent);
    // KIND_NONE stands as the name argument here, so the constant has no declared name.
    SymObject* c = declare(KIND_NONE, KIND_CONSTANT);
    pl<ValueRec>(c)->type = std_integer;
    // A copy under the same id, as made for an anonymous object of another
    // object file used in this unit.
    auto* copy = static_cast<SymObject*>(node_alloc(sizeof(SymObject)));
    *copy = *c;
    // The struct copy keeps c's id. clone_payload gives it a separate payload, so the scope holds
    // two objects under one id.
    clone_payload(copy);
    insert_current_scope(copy);
    close_scope();
    std::string path = temp_path("dup.an");
    write_graph(path);
    start(true);
    object_stream = open_object_file(path.c_str(), nullptr);
    ASSERT_NE(object_stream, nullptr);
    RegionList* units = nullptr;
    // The second entry under the same id must not be taken as an id defined twice.
    EXPECT_NO_THROW(units = read_object_graph());
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->first, nullptr);
    RegionList* r = pl<EntityPayload>(units->first->object)->region;
    // One record under the id; both entries denote the object it defines.
    ASSERT_NE(r->first, nullptr);
    ASSERT_NE(r->first->next, nullptr);
    EXPECT_EQ(r->first->object, r->first->next->object);
    EXPECT_EQ(r->first->next->next, nullptr);
    // describe_graph is printed only when the check fails.
    EXPECT_EQ(messages(), "") << describe_graph(units);
}

TEST_F(GraphTest, DamagedGraphsEndTheCompileWithAMessage) {
    // Unit list of one entity (id 5, payload id 9); then graph records.
    auto unit = [](int32_t payload) { return std::vector<int32_t>{1, 5, 0, 27, 0, payload, 0, 0}; };
    auto cat = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // This defines payload id 9, which the unit list names. Leaving it out is the "payload never
    // defined" case (C0179).
    std::vector<int32_t> entity_payload = {27, 9, 0, 0, 0, 0, 0};  // marker, id, five fields
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, std::string>> names;
        std::vector<int32_t> ints;
        const char* message;
    };
    // Each case changes one thing from the sound layout. Ids must be positive and inside the table
    // and defined once. Payload shapes and reference types must fit what refers to them. Counts
    // larger than the file holds are refused. Cases that reach the graph's end close with 60, as
    // the sound one does.
    const Case cases[] = {
        {"sound", {}, cat(cat(unit(9), entity_payload), {60}), nullptr},
        {"payload never defined", {}, cat(unit(9), {60}), "C0179 : Invalid object file"},
        {"ends inside the graph", {}, cat(unit(9), {27, 9, 0}), "C0190 : Error reading object file"},
        {"record id 0", {}, cat(unit(9), {45, 0, 0, 0, 60}), "C0034 : Internal error: read_object"},
        {"unknown marker", {}, cat(unit(9), {99, 3, 60}), "C0034 : Internal error in read_object"},
        {"id beyond the table", {}, cat(unit(9), {45, 0x1000000, 0, 0, 60}), "C0179 : Invalid object file"},
        {"negative id", {}, cat(unit(9), {45, -4, 0, 0, 60}), "C0179 : Invalid object file"},
        {"id defined twice", {}, cat(cat(unit(9), {45, 3, 0, 0, 45, 3, 0, 0}), {60}), "C0034 : Internal error: overwrite"},
        {"unit id defined twice", {}, cat(unit(9), {45, 5, 0, 0, 60}), "C0034 : Internal error: overwrite"},
        {"payload of another shape", {}, cat(cat(unit(9), {2, 9, 0}), {60}), "C0179 : Invalid object file"},
        {"reference of another type", {}, cat(cat(unit(9), {45, 3, 0, 0, 4, 9, 3, 0, 0}), {60}), "C0179 : Invalid object file"},
        {"unlisted name id", {}, cat(unit(9), {50, 3, 700, 60}), "C0034 : Internal error: map_name"},
        {"unit of another kind", {}, {1, 5, 0, 16, 0, 9, 0, 0, 60}, "C0179 : Invalid object file"},
        {"huge unit count", {}, {0x7FFFFFFF, 60}, "C0179 : Invalid object file"},
        {"value array beyond the file", {}, cat(unit(9), {16, 3, 5, 0, 0, 0x10000000}), "C0179 : Invalid object file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts in a fresh environment. Afterwards the stream, name map and scopes are
        // released so the next case reads into empty state.
        start(true);
        std::string path = temp_path("raw.an");
        raw_file(path, c.names, c.ints);
        object_stream = open_object_file(path.c_str(), nullptr);
        ASSERT_NE(object_stream, nullptr);
        if (!c.message) {
            RegionList* units = read_object_graph();
            ASSERT_NE(units->first, nullptr);
            EXPECT_EQ(units->first->object->kind, KIND_ENTITY);
            EXPECT_EQ(messages(), "");
        } else {
            // A damaged graph ends the compile: FatalStop is thrown, and the output holds both the
            // case's message and "Aborting compile".
            EXPECT_THROW(read_object_graph(), FatalStop);
            std::string out = messages();
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            EXPECT_NE(out.find("Aborting compile"), std::string::npos);
        }
        std::fclose(object_stream);
        object_stream = nullptr;
        free_name_map();
        reset_scopes();
    }
}

TEST_F(GraphTest, NamesMapToThisCompile) {
    // A file name id 700 with a text new here gets the next id; ids below
    // 500 map to themselves.
    std::string path = temp_path("names.an");
    // The layout follows unit(9) with the entity payload: the third field is the unit's name id
    // (file id 700), and the eighth is its unit name, 263.
    raw_file(path, {{700, "FRESH_NAME"}},
             {1, 5, 700, 27, 0, 9, 0, 263, 27, 9, 0, 0, 0, 0, 0, 60});
    object_stream = open_object_file(path.c_str(), nullptr);
    RegionList* units = read_object_graph();
    SymObject* u = units->first->object;
    EXPECT_STREQ(name_of(u->name), "FRESH_NAME");
    // FRESH_NAME was not in this compile's table, so it got a new id above 500. The 263 was kept
    // as it stands.
    EXPECT_GT(u->name, 500);
    EXPECT_EQ(u->unit_name, 263);
    std::fclose(object_stream);
    object_stream = nullptr;
}

} // namespace
