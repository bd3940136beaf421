// Blocks, generate statements and concurrent procedure calls: records,
// declared objects and the maps of block headers.
#include "codestream.h"
#include "stmt_support.h"

using namespace stmt_test;

namespace {

// Tests concurrent_statement on blocks, generate statements and concurrent procedure calls. open
// restarts the analyzer, opens the text, makes STANDARD visible and analyses the leading signal
// and procedure declarations. It then records the length of the code stream, so written returns
// only the bytes of the statement under test. Tests compare those bytes with ints built from the
// expected values, passing the objects named OBJ0, OBJ1 and so on in order. They also inspect the
// payloads of the created objects and check the printed messages. Cases that need types or a whole
// architecture use compile instead.
class StmtConcurrent : public SemTest {
protected:
    void SetUp() override {
        SemTest::SetUp();
        // Tests that never call open still start with clear statement state.
        reset_statement_state();
    }
    // Opens the text with STANDARD visible and its leading signal and
    // procedure declarations analysed.
    void open(const std::string& text) {
        // A fresh analyzer for each open keeps the declarations of an earlier text in the same
        // test from being visible.
        start(true);
        reset_statement_state();
        source(text);
        // STANDARD is added before the declarations are analysed, so bit and integer resolve.
        add_use_region(pl<PackagePayload>(std_standard)->region, std_standard);
        open_scope(new_region_list(), nullptr);
        // Only signal and procedure declarations are analysed; the first other token is where the
        // statement under test begins.
        while (tok() == KW_SIGNAL || tok() == KW_PROCEDURE) {
            if (tok() == KW_SIGNAL) signal_declaration(follow());
            else subprogram_declaration(follow());
        }
        // Taken after the declarations, so their records are not part of written.
        skip_ = stream_bytes().size();
    }
    SymObject* obj(const char* n) { return lookup_name(name_id(n)); }
    std::string written() { return stream_bytes().substr(skip_); }
    size_t skip_ = 0;
};

TEST_F(StmtConcurrent, BlockRecordAndFlags) {
    open("signal s, t : bit; b1 : block begin s <= t; end block b1;");
    // Both flags start at 1. The assignment inside the block leaves arch_no_drivers at 0, while
    // arch_no_instances stays 1 because the text has no instance.
    arch_no_drivers = 1;
    arch_no_instances = 1;
    concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    auto blocks = current_objects(KIND_BLOCK);
    ASSERT_EQ(blocks.size(), 1u);
    // The objects are given in the order the records name them: the block, then t as the
    // assignment's source, then s as its target.
    EXPECT_EQ(written(), ints({19, 1, 0, OBJ0, -1, 23, 1, 0, -1, 5, 5, 0, 0, 0, OBJ1, -1, -1, -1, -1, 0, OBJ2, -1},
                              {blocks[0], obj("t"), obj("s")}));
    auto* bp = pl<BlockPayload>(blocks[0]);
    EXPECT_EQ(bp->structural, 0);
    EXPECT_EQ(bp->no_instances, 1);
    EXPECT_EQ(arch_no_drivers, 0);
    EXPECT_EQ(arch_no_instances, 1);
}

TEST_F(StmtConcurrent, GuardedBlockDeclaresGuard) {
    open("signal s, t : bit; b1 : block (s = '1') is begin t <= guarded s; end block;");
    concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    auto blocks = current_objects(KIND_BLOCK);
    ASSERT_EQ(blocks.size(), 1u);
    // A guarded block declares an implicit GUARD signal in its own region, of type boolean and
    // with an initial value.
    SymObject* guard = find_in_region(region_of(blocks[0]), N_GUARD);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->kind, KIND_SIGNAL);
    EXPECT_EQ(pl<SignalPayload>(guard)->type, std_boolean);
    EXPECT_NE(pl<SignalPayload>(guard)->initial_value, nullptr);
    // The block's second field stays empty; the assignment carries flag 1.
    EXPECT_EQ(written().substr(0, 36), ints({19, 1, 0, OBJ0, -1, 23, 1, 1, -1}, {blocks[0]}));
}

TEST_F(StmtConcurrent, BlockHeaderMapsAndChecks) {
    open("signal s : bit; b1 : block generic (g : integer; h : integer := 2); generic map (g => 3);"
         " port (p : in bit); port map (p => s); begin end block;");
    concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    auto blocks = current_objects(KIND_BLOCK);
    ASSERT_EQ(blocks.size(), 1u);
    auto* bp = pl<BlockPayload>(blocks[0]);
    ASSERT_NE(bp->generics, nullptr);
    ASSERT_NE(bp->ports, nullptr);
    SymObject* g = bp->generics->object;
    EXPECT_EQ(g->kind, KIND_GENERIC_VALUE);
    // The maps in formal order: g's actual, h open; p's signal actual.
    ASSERT_NE(bp->generic_map, nullptr);
    ASSERT_NE(bp->generic_map->next, nullptr);
    // g is associated by name, so it is not open; h has no actual but has a default, so its
    // association is open and comes second in formal order.
    EXPECT_NE(pl<AssociationPayload>(bp->generic_map->object)->association_kind, ASSOC_OPEN);
    EXPECT_EQ(pl<AssociationPayload>(bp->generic_map->next->object)->association_kind, ASSOC_OPEN);
    ASSERT_NE(bp->port_map, nullptr);
    EXPECT_EQ(pl<AssociationPayload>(bp->port_map->object)->actual_object, obj("s"));

    // Missing actual without default; a port actual that is no signal.
    open("signal s : bit; b2 : block generic (g : integer); generic map (h => 1);"
         " port (p : out bit); port map (p => s); begin end block;");
    concurrent_statement(follow());
    std::string out = messages();
    EXPECT_NE(out.find("C0124 : Unassociated formals must have a default expression"), std::string::npos) << out;

    // Port modes: an in port of the enclosing level cannot drive an out formal.
    const struct {
        const char* formal_mode;
        const char* message;
    } modes[] = {{"in", ""}, {"out", "C0122 : Actual port and formal port mode mismatch"}};
    // Each pass reopens with a fresh analyzer, so the flag set on s in one pass does not carry
    // over.
    for (const auto& m : modes) {
        open("signal s : bit; b3 : block port (p : " + std::string(m.formal_mode) + " bit); port map (p => s); begin end block;");
        // Marking s as mode in makes it act as an in port of the enclosing level: an in formal
        // accepts it, while an out formal gives C0122.
        obj("s")->flags |= MODE_IN;
        concurrent_statement(follow());
        out = messages();
        if (*m.message) EXPECT_NE(out.find(m.message), std::string::npos) << m.formal_mode << "\n" << out;
        else EXPECT_EQ(out, "") << m.formal_mode;
    }

}

TEST_F(StmtConcurrent, BlockPortActualsMayBeElementsOfSignals) {
    const struct {
        const char* actual;
        const char* message;
    } actuals[] = {
        {"v(0)", ""},
        {"v(3 downto 3)(3)", ""},
        {"rs.a", ""},
        {"k", "C0121 : Only signals may appear in port map aspects"},
        {"vv(0)", "C0121 : Only signals may appear in port map aspects"},
    };
    for (const auto& a : actuals) {
        // compile needs a fresh analyzer for each design file, so the cases do not see each
        // other's declarations.
        start(true);
        int n = compile("entity e is end; architecture a of e is\n"
                        "  type r is record a : bit; end record;\n"
                        "  signal v : bit_vector(3 downto 0); signal rs : r;\n"
                        "  constant k : bit := '0'; constant vv : bit_vector(0 to 0) := \"0\";\n"
                        "begin\n"
                        "  b4 : block port (p : in bit); port map (p => " + std::string(a.actual) + ");\n"
                        "  begin end block;\n"
                        "end;\n");
        std::string out = messages();
        // Error cases check only the message; accepted cases check only that the error count is 0.
        if (*a.message) EXPECT_NE(out.find(a.message), std::string::npos) << a.actual << "\n" << out;
        else EXPECT_EQ(n, 0) << a.actual << "\n" << out;
    }
}

TEST_F(StmtConcurrent, GenerateRecords) {
    open("signal s, t : bit; g1 : for i in 0 to 3 generate s <= t; end generate;");
    concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    auto gens = current_objects(KIND_GENERATE);
    ASSERT_EQ(gens.size(), 1u);
    // The for form sets FLAG_FOR_GENERATE, and its region holds the parameter as a variable and
    // one subtype for the range 0 to 3.
    EXPECT_NE(gens[0]->flags & FLAG_FOR_GENERATE, 0u);
    auto params = objects_of(region_of(gens[0]), KIND_VARIABLE);
    auto subs = objects_of(region_of(gens[0]), KIND_SUBTYPE);
    ASSERT_EQ(params.size(), 1u);
    ASSERT_EQ(subs.size(), 1u);
    // The anonymous subtype has the range's own type as base.
    EXPECT_EQ(pl<SubtypePayload>(subs[0])->base_type, pl<VariablePayload>(params[0])->type);
    // The object order is the generate, its parameter, its range subtype, then t and s from the
    // assignment.
    EXPECT_EQ(written(), ints({18, 1, 0, OBJ0, -1, 0, OBJ1, 0, OBJ2, 23, 1, 0, -1, 5, 5, 0, 0, 0, OBJ3, -1, -1, -1, -1,
                               0, OBJ4, -1},
                              {gens[0], params[0], subs[0], obj("t"), obj("s")}));
}

TEST_F(StmtConcurrent, StaticallyFalseIfGenerateStillWritesItsStatements) {
    open("signal s, t : bit; g2 : if false generate s <= t; end generate g2;");
    concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    std::string bytes = written();
    // The ASSERT makes a short output fail here, not in the prefix and search checks below.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 8), ints({18, 1}));
    // The assignment record follows the condition and the two empty slots.
    EXPECT_NE(bytes.find(ints({-1, -1, 23, 1, 0, -1})), std::string::npos);
    // The statement is written even though the condition is false, and statically_false_generate
    // is 0 afterwards.
    EXPECT_EQ(statically_false_generate, 0);
}

TEST_F(StmtConcurrent, ConcurrentProcedureCallSensitivity) {
    open("signal s, t : bit; procedure p (signal a : in bit; signal b : out bit);"
         " procedure q; p (s, t); q; l : p (b => s, a => t);");
    SymObject* s = obj("s");
    SymObject* t = obj("t");
    // Each call becomes an implicit process, which is why three process objects are expected.
    for (int i = 0; i < 3; ++i) concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(tok(), TK_EOF);
    auto ps = current_objects(KIND_PROCESS);
    ASSERT_EQ(ps.size(), 3u);
    std::string bytes = written();
    // Only the actual of the in formal makes the implicit sensitivity.
    EXPECT_EQ(bytes.substr(0, 28), ints({16, 1, 0, OBJ0, 0, OBJ1, -1}, {ps[0], s}));
    // Without signals a clauseless wait ends the implicit process.
    EXPECT_NE(bytes.find(ints({16, 1, 0, OBJ0, -1, 7, 1}, {ps[1]})), std::string::npos);
    // In the labelled call, t is the actual of the in formal a through named association, so t,
    // not s, makes the sensitivity.
    EXPECT_NE(bytes.find(ints({1, 1, -1, -1, -1, -1, 16, 1, 0, OBJ0, 0, OBJ1, -1}, {ps[2], t})), std::string::npos);
    // Of the three calls, exactly one yields a concurrent-statement object.
    EXPECT_EQ(current_objects(KIND_CONCURRENT_STATEMENT).size(), 1u);
    EXPECT_EQ(arch_no_drivers, 0);
}

} // namespace
