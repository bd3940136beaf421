// Subprogram specifications and bodies, designators and the completeness
// check of a region.
#include "codestream.h"
#include "stmt_support.h"

using namespace stmt_test;

namespace {

// items() parses into a fresh scope until the next token is not PROCEDURE, FUNCTION, PURE or
// IMPURE; it makes no package visible and skips no bytes, so stream_bytes() holds only the
// subprogram records.
class StmtSubprogram : public SemTest {
protected:
    void SetUp() override {
        SemTest::SetUp();
        reset_statement_state();
    }
    // Analyses the subprogram declarations and bodies of `text`.
    void items(const std::string& text, bool vhdl93 = true) {
        start(vhdl93);
        reset_statement_state();
        source(text);
        open_scope(new_region_list(), nullptr);
        // Each call is given C0059 as the message for a duplicate declaration.
        while (tok() == KW_PROCEDURE || tok() == KW_FUNCTION || tok() == KW_PURE || tok() == KW_IMPURE)
            subprogram_declaration_or_body(1, false, Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow());
    }
};

TEST_F(StmtSubprogram, ProcedureBodyWritesItsSection) {
    items("procedure p is begin null; end p;");
    EXPECT_EQ(messages(), "");
    auto subs = current_objects(KIND_SUBPROGRAM);
    ASSERT_EQ(subs.size(), 1u);
    SymObject* p = subs[0];
    EXPECT_STREQ(name_of(p->name), "p");
    // The procedure p carries the impure flag as well as the has-body flag.
    EXPECT_EQ(p->flags & (FLAG_IMPURE | FLAG_HAS_BODY), FLAG_IMPURE | FLAG_HAS_BODY);
    auto* sp = pl<SubprogramPayload>(p);
    EXPECT_NE(sp->region, nullptr);
    EXPECT_EQ(sp->return_type, nullptr);
    // The whole stream is compared, since nothing was written before the body; OBJ0 is p.
    EXPECT_EQ(stream_bytes(), ints({21, 0, 0, OBJ0, 14, 1, -1}, {p}));
    // After the body, the nesting level equals the body number that p was given.
    EXPECT_EQ(subprogram_nesting_level, sp->body_number);
    EXPECT_EQ(inside_subprogram, 0);
}

TEST_F(StmtSubprogram, NestedBodyPrecedesItsEnclosingBody) {
    items("procedure outer is procedure inner is begin wait; end; begin inner_call: loop exit; end loop; end;");
    EXPECT_EQ(messages(), "");
    auto subs = current_objects(KIND_SUBPROGRAM);
    ASSERT_EQ(subs.size(), 1u);
    SymObject* outer = subs[0];
    auto inner = objects_of(region_of(outer), KIND_SUBPROGRAM);
    ASSERT_EQ(inner.size(), 1u);
    auto loops = objects_of(region_of(outer), KIND_LOOP);
    ASSERT_EQ(loops.size(), 1u);
    // The inner body's complete record comes before any of outer's bytes. OBJ0 is outer, OBJ1
    // inner and OBJ2 the loop labelled inner_call.
    EXPECT_EQ(stream_bytes(), ints({21, 0, 0, OBJ1, 1, 1, -1, -1, -1, -1,                         // inner
                                  21, 0, 0, OBJ0, 17, 1, 0, OBJ2, -1, -1, -1, 12, 1, -1, -1, -1, -1},
                                 {outer, inner[0], loops[0]}));
    EXPECT_EQ(pl<SubprogramPayload>(inner[0])->body_number, pl<SubprogramPayload>(outer)->body_number + 1);
}

// An empty message means no output at all. Operator designators must repeat exactly ("+" against
// "-" fails), while "foo" closed by "bar" is accepted without a message.
TEST_F(StmtSubprogram, Messages) {
    const struct {
        const char* text;
        bool vhdl93;
        const char* message;
    } cases[] = {
        {"procedure p is begin null; end q;", true, "Error C0056 : Simple name must be the name of the subprogam"},
        {"procedure p; procedure p;", true, "Error C0059 : Duplicate subprogram declaration"},
        {"procedure p is begin null; end; procedure p is begin null; end;", true,
         "Warning Warning C0003 : Subprogram with identical signature already defined"},
        {"pure procedure p;", true, "Error C0049 : Syntax error, NOT expecting PURE or IMPURE"},
        {"procedure p is begin null; end function p;", true, "Error C0049 : Syntax error"},
        {"procedure p is begin null; end procedure p;", true, ""},
        {"procedure p is begin wait; end;", true, ""},
        {"procedure \"+\" is begin null; end \"+\";", true, ""},
        {"procedure \"+\" is begin null; end \"-\";", true, "Error C0056 : Simple name must be the name of the subprogam"},
        {"procedure \"foo\" is begin null; end \"bar\";", true, ""},
    };
    for (const auto& c : cases) {
        items(c.text, c.vhdl93);
        std::string out = messages();
        if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        else EXPECT_EQ(out, "") << c.text;
    }
}

TEST_F(StmtSubprogram, DeclarationAndBodyAreOneObject) {
    // A declaration followed by its body yields one object with the has-body flag set, so the
    // completeness check stays silent.
    items("procedure p; procedure p is begin null; end;");
    EXPECT_EQ(messages(), "");
    auto subs = current_objects(KIND_SUBPROGRAM);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_NE(subs[0]->flags & FLAG_HAS_BODY, 0u);
    check_region_completeness(current_region_list());
    EXPECT_EQ(messages(), "");
}

TEST_F(StmtSubprogram, CompletenessReportsSubprogramsWithoutBody) {
    items("procedure p; procedure q; procedure r is begin null; end;");
    auto subs = current_objects(KIND_SUBPROGRAM);
    ASSERT_EQ(subs.size(), 3u);
    // Marking q foreign before the check leaves p as the only subprogram reported, and errors()
    // shows that exactly one error was counted.
    subs[1]->flags |= FLAG_FOREIGN;  // q needs no body
    check_region_completeness(current_region_list());
    std::string out = messages();
    EXPECT_NE(out.find("Error C0150 : Subprogram p has no subprogram body declaration"), std::string::npos) << out;
    EXPECT_EQ(out.find("Subprogram q"), std::string::npos) << out;
    EXPECT_EQ(out.find("Subprogram r"), std::string::npos) << out;
    EXPECT_EQ(errors(), 1);
}

TEST_F(StmtSubprogram, CompletenessEntersProcessRegions) {
    // Calls process_statement directly, so the scope is opened here; the completeness check must
    // descend into the process's region to find hidden.
    open_scope(new_region_list(), nullptr);
    source("process procedure hidden; begin wait; end process;");
    process_statement(-1, follow());
    EXPECT_EQ(messages(), "");
    check_region_completeness(current_region_list());
    EXPECT_NE(messages().find("C0150 : Subprogram hidden has no subprogram body declaration"), std::string::npos);
}

TEST_F(StmtSubprogram, OverloadIndexesAreNewPerSubprogram) {
    items("procedure p; procedure q;");
    auto subs = current_objects(KIND_SUBPROGRAM);
    ASSERT_EQ(subs.size(), 2u);
    int32_t first = pl<SubprogramPayload>(subs[0])->overload_index;
    EXPECT_GE(first, 1);
    // Indexes are consecutive and the counter ends one past the last: if first is 1, q gets 2 and
    // the counter becomes 3.
    EXPECT_EQ(pl<SubprogramPayload>(subs[1])->overload_index, first + 1);
    EXPECT_EQ(overload_index_counter, first + 2);
}

TEST_F(StmtSubprogram, HomographsContinueTheDeclaredObject) {
    start(true);
    reset_statement_state();
    source("function f (x : integer) return integer; function f (x : integer) return bit;"
           " function f (x : integer) return integer is begin return x; end;");
    // STANDARD is made visible here because items() does not do it, and integer and bit must
    // resolve.
    add_use_region(pl<PackagePayload>(std_standard)->region, std_standard);
    open_scope(new_region_list(), nullptr);
    // Three calls, one per item. The two declarations differ only in their return type, so each
    // becomes its own object, and the body that follows matches the first one.
    for (int i = 0; i < 3; ++i)
        subprogram_declaration_or_body(1, false, Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow());
    EXPECT_EQ(messages(), "");
    auto subs = current_objects(KIND_SUBPROGRAM);
    ASSERT_EQ(subs.size(), 2u);
    auto* first = pl<SubprogramPayload>(subs[0]);
    auto* second = pl<SubprogramPayload>(subs[1]);
    EXPECT_EQ(first->return_type, std_integer);
    EXPECT_EQ(second->overload_index, first->overload_index + 1);
    // The body continued the first declaration; the other has none.
    EXPECT_NE(subs[0]->flags & FLAG_HAS_BODY, 0u);
    EXPECT_EQ(subs[1]->flags & FLAG_HAS_BODY, 0u);
    // A function without a PURE or IMPURE prefix has the impure flag clear, unlike the procedure
    // at the top of this file.
    EXPECT_EQ(subs[0]->flags & FLAG_IMPURE, 0u);
    check_region_completeness(current_region_list());
    std::string out = messages();
    EXPECT_NE(out.find("C0150 : Subprogram f has no subprogram body declaration"), std::string::npos) << out;
    // Only f returning bit lacks a body, so exactly one error is counted.
    EXPECT_EQ(errors(), 1);
}

TEST_F(StmtSubprogram, Designators) {
    source("\"+\" \"AND\" \"<=\" \"/=\" \"**\" \"foo\" bar 42");
    // Operator strings give their token codes, while "foo" and the identifier bar give name ids
    // above ID_LAST_FIXED.
    const int32_t codes[] = {TK_PLUS, KW_AND, TK_LE, TK_NE, TK_POW};
    for (int32_t c : codes) EXPECT_EQ(designator(follow()), c);
    int32_t foo = designator(follow());
    EXPECT_GT(foo, ID_LAST_FIXED);
    EXPECT_STREQ(name_of(foo), "foo");
    int32_t bar = designator(follow());
    EXPECT_STREQ(name_of(bar), "bar");
    EXPECT_EQ(messages(), "");
    // The literal 42 is no designator: it returns 0 and reports C0049.
    EXPECT_EQ(designator(follow()), 0);
    EXPECT_NE(messages().find("C0049"), std::string::npos);
}

TEST_F(StmtSubprogram, ReverseInterfaceList) {
    // The list is reversed in place, so a→b→c becomes c→b→a with a.next cleared; a null list
    // returns null.
    ListEntry c{0, 3, nullptr, nullptr}, b{0, 2, nullptr, &c}, a{0, 1, nullptr, &b};
    ListEntry* r = reverse_interface_list(&a);
    ASSERT_EQ(r, &c);
    EXPECT_EQ(r->next, &b);
    EXPECT_EQ(r->next->next, &a);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(reverse_interface_list(nullptr), nullptr);
}

} // namespace
