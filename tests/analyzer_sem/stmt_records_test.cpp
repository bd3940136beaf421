// Exact code-stream records of the statements that read names and
// expressions: signal and variable assignments, waits, ifs, loops, and the
// concurrent assignments and assertions.
#include "codestream.h"
#include "stmt_support.h"

using namespace stmt_test;

namespace {

// Declarations in front of every statement text.
const char kDecls[] =
    "signal s, t : bit; signal b : boolean; signal tm : time; variable v, w : integer; ";

class StmtRecords : public SemTest {
protected:
    // Runs the base set-up, then puts the shared statement globals back to their start values so
    // that flags left by one test, such as inside_loop or arch_no_drivers, do not carry into the
    // next.
    void SetUp() override {
        SemTest::SetUp();
        reset_statement_state();
    }
    // Opens `decls` + `text`, analyses the declarations; the statement is current.
    void open(const std::string& text, bool vhdl93 = true) {
        // Restarts the analyser and resets the globals on each call, because the table-driven
        // tests call open() once per case within a single test.
        start(vhdl93);
        reset_statement_state();
        source(std::string(kDecls) + text);
        // Makes the STANDARD package visible, so that boolean, time and integer in kDecls resolve,
        // and so does the literal true in the assertion cases.
        add_use_region(pl<PackagePayload>(std_standard)->region, std_standard);
        // Gives the declarations a fresh scope, which is the one that obj() and current_objects()
        // search.
        open_scope(new_region_list(), nullptr);
        // Consumes the four declarations of kDecls and stops at the first token that is neither
        // SIGNAL nor VARIABLE, which is where the statement under test begins.
        for (;;) {
            if (tok() == KW_SIGNAL) signal_declaration(follow());
            else if (tok() == KW_VARIABLE) variable_declaration(follow());
            else break;
        }
        // Remembers how many bytes the declarations wrote, so that written() returns only the
        // statement's record; tests move skip_ the same way when they parse a second statement.
        skip_ = stream_bytes().size();
    }
    // Resolves a name in the scope that is visible now; it must be called after open(), so that
    // the ids substituted for the OBJn markers belong to this run's objects.
    SymObject* obj(const char* n) { return lookup_name(name_id(n)); }
    // Bytes written since the declarations.
    std::string written() { return stream_bytes().substr(skip_); }
    // An expression leaf of an object.
    std::vector<int32_t> leaf(int32_t marker) { return {0, 0, 0, marker}; }
    size_t skip_ = 0;
};

// Joins the parts in order. For example, cat({{1, 1, -1}, B, {-1}}) with B = {0, 0, 0, OBJ2} gives
// {1, 1, -1, 0, 0, 0, OBJ2, -1}.
std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// OBJ0 s, OBJ1 t, OBJ2 b, OBJ3 tm; variables looked up separately.
TEST_F(StmtRecords, SequentialStatements) {
    // An object leaf is three zeros followed by a marker, and each marker indexes the objs vector
    // built in the loop: OBJ0 is s, OBJ1 t, OBJ2 b and OBJ3 tm.
    const std::vector<int32_t> S = {0, 0, 0, OBJ0}, T = {0, 0, 0, OBJ1}, B = {0, 0, 0, OBJ2}, TM = {0, 0, 0, OBJ3};
    // Holds the statement text, its exact expected record, and the value that sequential_statement
    // is expected to return for it.
    const struct {
        const char* text;
        std::vector<int32_t> record;
        int passive;
    } cases[] = {
        {"wait on s, t until b for tm;", cat({{1, 1, 0, OBJ1, 0, OBJ0, -1}, B, TM}), 1},
        {"wait until b;", cat({{1, 1, -1}, B, {-1}}), 1},
        {"s <= t;", cat({{4, 1, 0, -1, 5}, T, {-1, -1, 0, OBJ0}}), 0},
        {"s <= transport t after tm, s after tm;", cat({{4, 1, 2, -1, 5}, T, TM, {5}, S, TM, {-1, 0, OBJ0}}), 0},
        {"s <= unaffected;", {4, 1, 0, -1, -1, 0, OBJ0}, 0},
        {"if b then null; elsif b then ; else null; end if;",
         cat({{8, 1}, B, {14, 1, -1, 8}, B, {14, 1, -1, 8, -1, 14, 1, -1, -1}}), 1},
        {"if b then s <= t; end if;", cat({{8, 1}, B, {4, 1, 0, -1, 5}, T, {-1, -1, 0, OBJ0, -1, -1}}), 1},
        // Selector, its type (OBJ4: BOOLEAN), one others alternative.
        {"case b is when others => null; end case;", cat({{9, 1}, B, {0, OBJ4, 10, 3, -1, 14, 1, -1, -1}}), 1},
    };
    for (const auto& c : cases) {
        open(c.text);
        // The order must match the OBJn markers; index 4, std_boolean, is used only by the case
        // statement's record.
        std::vector<SymObject*> objs{obj("s"), obj("t"), obj("b"), obj("tm"), std_boolean};
        // The expected return is 1 for the waits, the ifs and the case, and 0 for the bare signal
        // assignments; the if that contains a signal assignment still expects 1.
        EXPECT_EQ(sequential_statement(1, follow()), c.passive) << c.text;
        EXPECT_EQ(messages(), "") << c.text;
        // Reaching end of file shows that the whole statement, including its semicolon, was
        // consumed.
        EXPECT_EQ(tok(), TK_EOF) << c.text;
        EXPECT_EQ(written(), ints(c.record, objs)) << c.text;
    }
}

// Parses two statements one after the other from a single source. skip_ is advanced between them
// so that each record is compared on its own.
TEST_F(StmtRecords, VariableAssignmentAndWhileLoop) {
    open("v := w; while b loop exit when b; end loop;");
    SymObject* v = obj("v");
    SymObject* w = obj("w");
    sequential_statement(1, follow());
    // OBJ0 is the target v, and w's leaf closes the record as OBJ1.
    EXPECT_EQ(written(), ints({6, 1, 0, OBJ0, 0, 0, 0, OBJ1}, {v, w}));
    skip_ = stream_bytes().size();
    sequential_statement(1, follow());
    EXPECT_EQ(messages(), "");
    // The unlabelled while loop still declares a loop object in the current scope, and exactly one
    // is expected.
    auto loops = current_objects(KIND_LOOP);
    ASSERT_EQ(loops.size(), 1u);
    // OBJ0 is the loop object and OBJ1 is b, which appears twice: once as the while condition and
    // once as the exit's when condition.
    EXPECT_EQ(written(), ints({17, 1, 0, OBJ0, 0, 0, 0, OBJ1, -1, -1, 12, 1, -1, 0, 0, 0, OBJ1, -1},
                              {loops[0], obj("b")}));
}

TEST_F(StmtRecords, ConcurrentSignalAssignments) {
    const std::vector<int32_t> S = {0, 0, 0, OBJ0}, T = {0, 0, 0, OBJ1}, B = {0, 0, 0, OBJ2};
    const struct {
        const char* text;
        std::vector<int32_t> record;
        const char* message;
    } cases[] = {
        {"s <= t;", cat({{23, 1, 0, -1, 5, 5}, T, {-1, -1, -1, -1, 0, OBJ0}}), ""},
        {"s <= t when b else s;", cat({{23, 1, 0, -1, 5, 5}, T, {-1, -1}, B, {5, 5}, S, {-1, -1, -1, -1, 0, OBJ0}}), ""},
        {"postponed s <= transport t;", cat({{23, 1, 6, -1, 5, 5}, T, {-1, -1, -1, -1, 0, OBJ0}}), ""},
        // Outside a guarded block the guarded bit is still written.
        {"s <= guarded t;", {23, 1, 1, -1}, "C0126 : Containing block has no guard expression"},
    };
    for (const auto& c : cases) {
        open(c.text);
        std::vector<SymObject*> objs{obj("s"), obj("t"), obj("b")};
        // Set just before the call, so that the zero checked at the end of each case can only come
        // from the statement itself.
        arch_no_drivers = 1;
        concurrent_statement(follow());
        std::string out = messages();
        // Error cases compare only the first 16 bytes, which are the four ints of the expected
        // prefix; the bytes that follow the error are not checked.
        if (*c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
            EXPECT_EQ(written().substr(0, 16), ints(c.record, objs)) << c.text;
        } else {
            EXPECT_EQ(out, "") << c.text;
            EXPECT_EQ(written(), ints(c.record, objs)) << c.text;
        }
        EXPECT_EQ(arch_no_drivers, 0) << c.text;
        EXPECT_EQ(tok(), TK_EOF) << c.text;
    }
}

TEST_F(StmtRecords, ConcurrentAssertionsBecomeImplicitProcesses) {
    // The default report and severity expressions, as the writer encodes them.
    open("");
    write_expr(default_report_expr);
    write_expr(default_severity_expr);
    const std::string defaults = written();
    const struct {
        const char* text;
        std::vector<int32_t> head;   // record 16 and its sensitivity list
        bool clauseless_wait;
        uint32_t process_flags;
    } cases[] = {
        {"assert b;", {16, 1, 0, OBJ0, 0, OBJ1, -1}, false, 0},
        {"l : postponed assert b;", {16, 1, 0, OBJ0, 0, OBJ1, -1}, false, FLAG_POSTPONED},
        {"assert true;", {16, 1, 0, OBJ0, -1}, true, 0},
    };
    for (const auto& c : cases) {
        open(c.text);
        concurrent_statement(follow());
        EXPECT_EQ(messages(), "") << c.text;
        auto ps = current_objects(KIND_PROCESS);
        ASSERT_EQ(ps.size(), 1u) << c.text;
        EXPECT_EQ(ps[0]->flags & FLAG_POSTPONED, c.process_flags) << c.text;
        EXPECT_EQ(current_objects(KIND_CONCURRENT_ASSERTION).size(), 1u) << c.text;
        std::string bytes = written();
        // OBJ0 is the implicit process and OBJ1 is b; "assert true;" has no object in its list,
        // only the closing -1.
        std::string head = ints(c.head, {ps[0], obj("b")});
        // Guarantees that the 8 bytes read at the next check exist.
        ASSERT_GE(bytes.size(), head.size() + 8) << c.text;
        EXPECT_EQ(bytes.substr(0, head.size()), head) << c.text;
        // These 8 bytes are the two ints {2, 1}, which directly follow the sensitivity list.
        EXPECT_EQ(bytes.substr(head.size(), 8), ints({2, 1})) << c.text;
        // The tail is the default report and severity bytes, then {1, 1, -1, -1, -1} only when the
        // case expects a wait with no clauses, then a final -1. For "assert true;" that is the
        // defaults plus 20 bytes plus 4 bytes.
        std::string tail = defaults + (c.clauseless_wait ? ints({1, 1, -1, -1, -1}) : "") + ints({-1});
        ASSERT_GE(bytes.size(), tail.size());
        EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail) << c.text;
    }
}

// Each case only requires its message as a substring, so other messages may appear as well. "exit
// nowhere;" is listed twice so that each of its two messages is checked separately.
TEST_F(StmtRecords, StatementMessages) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"s := t;", "C0113 : Signal object is the target of a variable assignment statement"},
        {"v <= w;", "C0107 : Non-signal target in signal assignment"},
        {"s <= null;", "C0112 : Only resolved signals may have null transactions"},
        {"wait until tm;", "C0105 : Expecting a boolean expression"},
        {"wait for b;", "C0106 : Expecting a time expression"},
        {"s <= t after b;", "C0106 : Expecting a time expression"},
        {"assert b report 5;", "C0050 : Type mismatch, expecting a string expression"},
        {"case s is when others => null; when '1' => null; end case;", "C0115 : OTHERS case must be the last case"},
        {"exit nowhere;", "C0044 : nowhere is an undefined identifier"},
        {"exit nowhere;", "C0118 : Exit statement must be in the body of the named loop"},
        {"next l;", "C0044 : l is an undefined identifier"},
        {"b <= 1;", "C0050 : Type mismatch"},
        {"undefined_thing := 1;", "C0049 : Syntax error"},
    };
    for (const auto& c : cases) {
        open(c.text);
        sequential_statement(1, follow());
        std::string out = messages();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
    }
}

// In VHDL-87 mode a label in front of a variable assignment gives a syntax error, yet a loop
// object named l is still declared.
TEST_F(StmtRecords, Vhdl87LabelledStatementIsALoop) {
    open("l : v := w;", false);
    sequential_statement(1, follow());
    std::string out = messages();
    EXPECT_NE(out.find("C0049 : Syntax error"), std::string::npos) << out;
    auto loops = current_objects(KIND_LOOP);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_STREQ(name_of(loops[0]->name), "l");
}

TEST_F(StmtRecords, ReturnRecords) {
    open("return; return w;");
    // Cleared first, so that the check after the call shows the return statement set it.
    return_seen = 0;
    sequential_statement(0, follow());
    EXPECT_EQ(return_seen, 1);
    EXPECT_EQ(written(), ints({13, 1, -1, -1}));
    skip_ = stream_bytes().size();
    // With a return type set, the second record carries std_integer as OBJ0 ahead of w's leaf. It
    // is put back to null once the statement has been parsed.
    current_return_type = std_integer;
    sequential_statement(0, follow());
    current_return_type = nullptr;
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(written(), ints({13, 1, 0, OBJ0, 0, 0, 0, OBJ1}, {std_integer, obj("w")}));
}

TEST_F(StmtRecords, LabelledLoopsAndNextExitChecks) {
    // Only outer appears in the current scope; inner, the loop parameter and its subtype are
    // looked up in outer's region.
    open("outer : for i in 0 to 3 loop inner : loop next outer when b; exit inner; end loop inner; end loop outer;");
    sequential_statement(1, follow());
    EXPECT_EQ(messages(), "");
    auto loops = current_objects(KIND_LOOP);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_STREQ(name_of(loops[0]->name), "outer");
    EXPECT_EQ(pl<LoopPayload>(loops[0])->open, 0);
    // The for parameter and its anonymous INTEGER subtype live in the loop.
    auto params = objects_of(region_of(loops[0]), KIND_VARIABLE);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_STREQ(name_of(params[0]->name), "i");
    auto subs = objects_of(region_of(loops[0]), KIND_SUBTYPE);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(pl<SubtypePayload>(subs[0])->base_type, std_integer);
    // Back to 0 once both loops have been closed by their end loop.
    EXPECT_EQ(inside_loop, 0);
}

} // namespace
