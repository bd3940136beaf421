// Processes and the sequential statements that need no expressions: the
// records they write, the wait and loop bookkeeping and their messages.
#include "codestream.h"
#include "stmt_support.h"

using namespace stmt_test;

namespace {

// Tests process_statement and the sequential statements it reaches. process opens a text, analyses
// one process and returns the newest process object, or null when none was created. Because source
// reopens the code stream, stream_bytes holds only that text's records; they are compared with
// ints, with the process as OBJ0 and its loops after it. Other tests check the messages, the
// global flags that process analysis saves and restores, the pending port initialisation, dispatch
// through concurrent_statement, and label rules in whole compiles. Tests that call start again
// also call reset_statement_state.
class StmtProcess : public SemTest {
protected:
    void SetUp() override {
        SemTest::SetUp();
        reset_statement_state();
    }
    // Analyses one process statement (unlabelled) and gives its object.
    SymObject* process(const std::string& text) {
        source(text);
        process_statement(-1, follow());
        auto ps = current_objects(KIND_PROCESS);
        // back picks the newest object, in case earlier processes of the same analyzer are still
        // listed.
        return ps.empty() ? nullptr : ps.back();
    }
};

TEST_F(StmtProcess, StatementRecords) {
    // Objects: OBJ0 the process, OBJ1.. the loops of its region.
    const struct {
        const char* body;
        std::vector<int32_t> records;
    } cases[] = {
        {"wait;", {1, 1, -1, -1, -1}},
        {"wait; null;", {1, 1, -1, -1, -1, 14, 1}},
        {"wait; ;", {1, 1, -1, -1, -1, 14, 1}},
        {"wait; loop exit; end loop;", {1, 1, -1, -1, -1, 17, 1, 0, OBJ1, -1, -1, -1, 12, 1, -1, -1, -1}},
        {"l1: loop next l1 ; wait; end loop;",
         {17, 1, 0, OBJ1, -1, -1, -1, 11, 1, 0, OBJ1, -1, 1, 1, -1, -1, -1, -1}},
        {"loop loop exit; end loop; wait; end loop;",
         {17, 1, 0, OBJ1, -1, -1, -1, 17, 1, 0, OBJ2, -1, -1, -1, 12, 1, -1, -1, -1, 1, 1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SymObject* p = process(std::string("process begin ") + c.body + " end process;");
        ASSERT_NE(p, nullptr) << c.body;
        std::vector<SymObject*> objs{p};
        auto loops = objects_of(region_of(p), KIND_LOOP);
        // Nested loops live in the region of their enclosing loop.
        for (size_t i = 0; i < loops.size(); ++i)
            for (SymObject* inner : objects_of(region_of(loops[i]), KIND_LOOP)) loops.push_back(inner);
        objs.insert(objs.end(), loops.begin(), loops.end());
        // Every case shares the same five leading values and one trailing value; only the body's
        // records differ.
        std::vector<int32_t> expected{16, 1, 0, OBJ0, -1};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        expected.push_back(-1);
        EXPECT_EQ(stream_bytes(), ints(expected, objs)) << c.body;
        EXPECT_EQ(messages(), "") << c.body;
        EXPECT_EQ(tok(), TK_EOF) << c.body;
    }
}

TEST_F(StmtProcess, PositionsAreTheLinesOfTheCurrentTokens) {
    SymObject* p = process("process\nbegin\n  null\n  ;\n  wait\n\n  ;\nend process;");
    EXPECT_EQ(stream_bytes(), ints({16, 3, 0, OBJ0, -1, 14, 4, 1, 7, -1, -1, -1, -1}, {p}));
}

TEST_F(StmtProcess, ProcessMessages) {
    const struct {
        const char* text;
        const char* message;  // expected part of the output; "" for none
    } cases[] = {
        {"process begin null; end process;", "Warning C0002 : Process does not contain an implicit or explicit wait statement"},
        {"process begin wait; end process x;", "Error C0056 : Simple name must repeat process label"},
        {"process begin exit; wait; end process;", "Error C0119 : Exit statement must be in a loop body"},
        {"process begin next; wait; end process;", "Error C0117 : Next statement must be in a loop body"},
        {"process begin loop wait; end loop x; end process;", "Error C0056 : Simple name must repeat loop label"},
        {"process is begin loop wait; end loop; end process;", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh analyzer, so messages and objects from earlier cases do not leak
        // in.
        start(true);
        reset_statement_state();
        process(c.text);
        std::string out = messages();
        if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        else EXPECT_EQ(out, "") << c.text;
    }
}

TEST_F(StmtProcess, WaitInsideLoopCountsForTheProcessAndStateIsRestored) {
    // The globals are preset to values the process changes, so the checks below show that the
    // caller's values come back.
    wait_seen = 1;
    inside_loop = 0;
    process("process begin loop wait; end loop; end process;");
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(wait_seen, 1);      // restored to the caller's value
    EXPECT_EQ(inside_loop, 0);
    EXPECT_EQ(inside_process, 0);
    EXPECT_EQ(current_process, nullptr);
}

TEST_F(StmtProcess, PassiveResultAndPendingPortInitialisation) {
    source("process begin wait; end process;");
    // A process holding only a wait makes process_statement return 1.
    EXPECT_EQ(process_statement(-1, follow()), 1);
    // An armed port initialisation is written as the process's first record
    // and disarmed.
    start(true);
    reset_statement_state();
    source("process begin wait; end process; process begin wait; end process;");
    SymObject* port = dummy_signal;
    // The port initialisation is armed with a null value before the first process is analysed.
    pending_port_init = port;
    pending_port_init_value = nullptr;
    process_statement(-1, follow());
    process_statement(-1, follow());
    auto ps = current_objects(KIND_PROCESS);
    ASSERT_EQ(ps.size(), 2u);
    // The initialisation appears only in the first process's records, with the port as OBJ2; the
    // second process is plain.
    EXPECT_EQ(stream_bytes(), ints({16, 1, 0, OBJ0, -1, 4, 1, 0, -1, 5, -1, -1, -1, 0, OBJ2, 1, 1, -1, -1, -1, -1,
                                  16, 1, 0, OBJ1, -1, 1, 1, -1, -1, -1, -1},
                                 {ps[0], ps[1], port}));
    EXPECT_EQ(pending_port_init, nullptr);
}

TEST_F(StmtProcess, LabelledAndPostponedProcessesThroughTheDispatcher) {
    source("p1 : process begin wait; end process p1; postponed process begin wait; end process;"
           " p3 : postponed process begin wait; end postponed process;");
    for (int i = 0; i < 3; ++i) concurrent_statement(follow());
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(tok(), TK_EOF);
    auto ps = current_objects(KIND_PROCESS);
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_STREQ(name_of(ps[0]->name), "p1");
    EXPECT_EQ(ps[0]->flags & FLAG_POSTPONED, 0u);
    // An unlabelled process is named ID_ANONYMOUS, while the postponed keyword sets FLAG_POSTPONED
    // with or without a label.
    EXPECT_EQ(ps[1]->name, ID_ANONYMOUS);
    EXPECT_NE(ps[1]->flags & FLAG_POSTPONED, 0u);
    EXPECT_NE(ps[2]->flags & FLAG_POSTPONED, 0u);
    // After three processes that hold only waits, arch_no_drivers is 1.
    EXPECT_EQ(arch_no_drivers, 1);
}

TEST_F(StmtProcess, WaitInProcessWithEmptyDeclarativePartVhdl87) {
    // start(false) selects VHDL'87, so statement state must be reset after it.
    start(false);
    reset_statement_state();
    // VHDL'87: no `is` after the process keyword; a labelled statement is a loop.
    SymObject* p = process("process begin l : loop wait; end loop l; end process;");
    EXPECT_EQ(messages(), "");
    auto loops = objects_of(region_of(p), KIND_LOOP);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_STREQ(name_of(loops[0]->name), "l");
}

TEST_F(StmtProcess, IfAndCaseMayRepeatTheirLabel) {
    const struct {
        bool vhdl93;
        const char* statement;
        bool ok;
    } cases[] = {
        {true, "l1 : if true then null; end if l1;", true},
        {true, "l2 : case true is when others => null; end case l2;", true},
        {true, "l3 : if true then l4 : if false then null; end if l4; end if l3;", true},
        {true, "if true then null; end if;", true},
        {true, "l5 : if true then null; end if other;", false},
        {true, "if true then null; end if l6;", false},
        {false, "if true then null; end if l7;", false},
    };
    for (const auto& c : cases) {
        start(c.vhdl93);
        // Each case compiles a whole design file after start selects the language mode, so labels
        // are checked by the full grammar.
        int n = compile(std::string("entity e is end e; architecture a of e is begin process begin ") + c.statement +
                        " wait; end process; end a;\n");
        std::string out = messages();
        if (c.ok) EXPECT_EQ(n, 0) << c.statement << "\n" << out;
        else EXPECT_NE(out.find("C0049 : Syntax error"), std::string::npos) << c.statement << "\n" << out;
    }
}

} // namespace
