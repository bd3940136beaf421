/*
 * Checks the binary code-stream writer byte for byte. Each case runs one writer into a fresh
 * temporary file and compares the result with an expected image built by Bytes. In that image,
 * integers are 32-bit little-endian, strings end with a NUL, doubles take 8 bytes and characters
 * take one. CodeStreamTest points the shared global code_stream_current at its own temporary sink,
 * and capture replaces that sink before each call, so a comparison sees only that call's output.
 * The cases cover statement records, operand forms, expressions, ranges, choices, the bprintf
 * field writer, the temporary-file and section lifecycle, and the fatal path when the code file
 * cannot be created.
 */
#include <unistd.h>

#include <cstring>
#include <functional>

#include "bfield.h"
#include "bvtest.h"
#include "codestream.h"
#include "core_fixture.h"
#include "pools.h"

namespace {

// Builds an expected byte image; each appender returns *this, so a case can chain calls such as
// Bytes().ints({16, 5}).s("ab") inside an initializer.
struct Bytes {
    std::vector<unsigned char> b;
    Bytes& i(int32_t v) {
        // Pushes the low byte first: 258 gives 02 01 00 00. A negative value goes through
        // uint32_t, so -1 gives FF FF FF FF.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
        return *this;
    }
    Bytes& ints(std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) i(v);
        return *this;
    }
    Bytes& s(const char* t) {
        // Copies strlen(t) + 1 bytes, so the terminating NUL is part of the expected image; "ab"
        // gives three bytes.
        b.insert(b.end(), t, t + std::strlen(t) + 1);
        return *this;
    }
    Bytes& f(double d) {
        uint64_t u;
        // memcpy takes the double's bit pattern without an aliasing cast; the 8 bytes are then
        // pushed low byte first, in the same order as i.
        std::memcpy(&u, &d, 8);
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<unsigned char>(u >> (8 * k)));
        return *this;
    }
    Bytes& c(unsigned char ch) {
        b.push_back(ch);
        return *this;
    }
};

std::vector<unsigned char> slurp(std::FILE* f) {
    // Flushes first so buffered writes reach the file, then rewinds, so the whole file is returned
    // and not just what lies after the current position.
    std::fflush(f);
    std::vector<unsigned char> out;
    std::rewind(f);
    int ch;
    while ((ch = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(ch));
    return out;
}

class CodeStreamTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        sink_ = std::tmpfile();
        // Every test starts with its own sink as the current stream and with all_local cleared, so
        // objects of another file are written by reference unless a test sets it.
        code_stream_current = sink_;
        all_local = 0;
    }
    void TearDown() override {
        // Clears the global before closing, so nothing is left pointing at a closed FILE.
        code_stream_current = nullptr;
        if (sink_) std::fclose(sink_);
        CoreTest::TearDown();
    }
    // Bytes written by `fn` to the current stream.
    std::vector<unsigned char> capture(const std::function<void()>& fn) {
        // Closing and reopening the sink drops earlier output, so the returned bytes come from fn
        // alone. If fn throws, the new sink stays current and TearDown closes it.
        std::fclose(sink_);
        sink_ = std::tmpfile();
        code_stream_current = sink_;
        fn();
        return slurp(sink_);
    }
    SymObject* local(int32_t kind = KIND_SIGNAL, const char* name = "obj") {
        // Declares the object in the current scope; in the expected records such an object is
        // written as 0 followed by its id.
        SymObject* o = declare(name_id(name), kind);
        return o;
    }
    std::FILE* sink_ = nullptr;
};

// In the expected sequences, a leaf of a local object appears as 0, 0, followed by its operand 0,
// id.
ExprNode* leaf(SymObject* o) { return new_leaf(o); }

}  // namespace

// Each case writes one statement and compares the whole record. The record code comes first. For
// writers that take a line, the line follows the code, capped so that 70000 is written as 65535.
// Writers without a line, such as the instance writer, put 0 there.
TEST_F(CodeStreamTest, StatementRecords) {
    SymObject* target = local(KIND_SIGNAL, "t");
    SymObject* cond = local(KIND_SIGNAL, "c");
    SymObject* value = local(KIND_SIGNAL, "v");
    SymObject* loop = local(KIND_LOOP, "l");
    int32_t T = target->id, C = cond->id, V = value->id, L = loop->id, B = std_bit->id;
    // A single OTHERS choice; in the records it appears as 3 followed by the -1 that ends the
    // choice list.
    auto others = [] {
        auto* ch = static_cast<ChoiceRec*>(xmalloc(sizeof(ChoiceRec)));
        ch->kind = CHOICE_OTHERS;
        return ch;
    };
    auto wf = [&](SymObject* v) {
        auto* w = static_cast<WaveformElement*>(xmalloc(sizeof(WaveformElement)));
        w->value = leaf(v);
        return w;
    };
    struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<int32_t> ints;
    } cases[] = {
        {"wait without clauses", [] { write_wait_stmt(12, nullptr, nullptr, nullptr); }, {1, 12, -1, -1, -1}},
        {"wait on c until c", [&] { write_wait_stmt(3, entry(cond), leaf(cond), nullptr); },
         {1, 3, 0, C, -1, 0, 0, 0, C, -1}},
        {"unaffected", [&] { write_signal_assign_stmt(5, 0, nullptr, target); }, {4, 5, 0, -1, -1, 0, T}},
        {"transport t <= v", [&] { write_signal_assign_stmt(6, DELAY_TRANSPORT, wf(value), target); },
         {4, 6, 2, -1, 5, 0, 0, 0, V, -1, -1, 0, T}},
        {"case with others",
         [&] {
             write_stmt_header(STMT_CASE, 9);
             write_expr(leaf(cond));
             write_operand(std_bit);
             write_int(STMT_CASE_ALTERNATIVE);
             write_choices(others());
             write_null_stmt(10);
             write_list_end();
             write_list_end();
         },
         {9, 9, 0, 0, 0, C, 0, B, 10, 3, -1, 14, 10, -1, -1}},
        {"if elsif else",
         [&] {
             // The else branch is written as STMT_IF with -1 in place of a condition; the last -1
             // closes the whole if chain.
             write_stmt_header(STMT_IF, 2);
             write_expr(leaf(cond));
             write_list_end();
             write_int(STMT_IF);
             write_expr(leaf(cond));
             write_list_end();
             write_int(STMT_IF);
             write_int(-1);
             write_list_end();
             write_list_end();
         },
         {8, 2, 0, 0, 0, C, -1, 8, 0, 0, 0, C, -1, 8, -1, -1, -1}},
        {"variable assignment", [&] { write_variable_assign_stmt(4, target, leaf(value)); }, {6, 4, 0, T, 0, 0, 0, V}},
        {"exit when c", [&] { write_next_exit_stmt(STMT_EXIT, 7, loop, leaf(cond)); }, {12, 7, 0, L, 0, 0, 0, C}},
        {"next", [&] { write_next_exit_stmt(STMT_NEXT, 7, nullptr, nullptr); }, {11, 7, -1, -1}},
        {"return", [&] { write_return_stmt(8, nullptr, nullptr); }, {13, 8, -1, -1}},
        {"line above 16 bits", [] { write_null_stmt(70000); }, {14, 65535}},
        {"instance", [&] { write_instance_stmt(loop, nullptr, nullptr); }, {31, 0, 0, L, -1, -1}},
        {"conditional with else",
         [&] {
             auto* second = static_cast<ConditionalWaveform*>(xmalloc(sizeof(ConditionalWaveform)));
             second->waveform = wf(cond);
             auto* first = static_cast<ConditionalWaveform*>(xmalloc(sizeof(ConditionalWaveform)));
             first->waveform = wf(value);
             first->condition = leaf(cond);
             first->next = second;
             write_conditional_assign_stmt(2, 0, first, target);
         },
         {23, 2, 0, -1, 5, 5, 0, 0, 0, V, -1, -1, 0, 0, 0, C, 5, 5, 0, 0, 0, C, -1, -1, -1, -1, 0, T}},
        {"selected, others unaffected",
         [&] {
             auto* alt = static_cast<SelectedWaveform*>(xmalloc(sizeof(SelectedWaveform)));
             alt->choices = others();
             write_selected_assign_stmt(2, 0, leaf(cond), std_bit, alt, target);
         },
         {24, 2, 0, -1, 0, 0, 0, C, 0, B, 5, -1, 3, -1, -1, 0, T}},
        {"for loop head", [&] { write_loop_head(3, loop, nullptr, value, cond); }, {17, 3, 0, L, -1, 0, V, 0, C}},
        {"plain loop head", [&] { write_loop_head(3, loop, nullptr, nullptr, nullptr); }, {17, 3, 0, L, -1, -1, -1}},
        {"guarded block head", [&] { write_block_head(3, loop); }, {19, 3, 0, L, -1}},
        {"process head", [&] { write_process_head(3, loop, nullptr); }, {16, 3, 0, L, -1}},
    };
    // The expected bytes are rebuilt from each case's int list, and the case name is streamed into
    // the failure message, so a mismatch names the statement.
    for (const Case& c : cases) {
        Bytes want;
        for (int32_t v : c.ints) want.i(v);
        EXPECT_EQ(capture(c.write), want.b) << c.what;
    }

    // Assertion and report defaults: ERROR for assertions, NOTE for reports.
    auto rep = capture([&] { write_report_stmt(1, leaf(cond), nullptr); });
    // Only the tail is compared. It holds the default severity operand: an inline integer literal
    // of std_severity_level, 0 for the report here and 2 for the assertion below.
    Bytes tail;
    tail.ints({0, 0, 16, VALUE_INTEGER, 0, std_severity_level->id, 0});
    // Guards the rep.end() - size arithmetic against a record shorter than the tail.
    ASSERT_GE(rep.size(), tail.b.size());
    EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), rep.end() - tail.b.size()));
    auto as = capture([&] { write_assert_stmt(1, leaf(cond), nullptr, nullptr); });
    Bytes atail;
    atail.ints({0, 0, 16, VALUE_INTEGER, 0, std_severity_level->id, 2});
    EXPECT_TRUE(std::equal(atail.b.begin(), atail.b.end(), as.end() - atail.b.size()));
}

// Each operand form has its own leading code. The cases show -1 for none, 0 plus id for a local
// object, and 32 plus name, file, unit and overload index for an object of another file. A literal
// starts with 16, a selected name with 21, an association with 34 and a call with 36.
TEST_F(CodeStreamTest, OperandEncodings) {
    SymObject* sig = local(KIND_SIGNAL, "s");
    SymObject* foreign = new_object();
    foreign->name = name_id("far");
    foreign->kind = KIND_SIGNAL;
    // An origin_file set to another file makes the object foreign, so it is written by name, file
    // and unit instead of by id; a plain object writes 0 as its last field.
    foreign->origin_file = name_id("other_an");
    foreign->unit_name = name_id("pkg");
    SymObject* foreign_sub = new_object();
    foreign_sub->name = name_id("fn");
    foreign_sub->kind = KIND_SUBPROGRAM;
    alloc_payload(foreign_sub);
    pl<SubprogramPayload>(foreign_sub)->overload_index = 3;
    foreign_sub->origin_file = foreign->origin_file;
    foreign_sub->unit_name = foreign->unit_name;

    SymObject* five = new_anonymous_object(KIND_CONSTANT);
    pl<ValueRec>(five)->int_value = 5;
    pl<ValueRec>(five)->type = std_integer;
    SymObject* text = new_anonymous_object(KIND_CONSTANT);
    pl<ValueRec>(text)->value_kind = VALUE_STRING;
    // The text is written after the literal's header as a NUL-terminated string.
    pl<ValueRec>(text)->text = const_cast<char*>("ab");
    pl<ValueRec>(text)->type = string_literal_type;
    SymObject* rec_value = new_anonymous_object(KIND_CONSTANT);
    pl<ValueRec>(rec_value)->value_kind = VALUE_RECORD;
    pl<ValueRec>(rec_value)->int_value = 2;
    SymObject* ints = new_anonymous_object(KIND_CONSTANT);
    // The payload keeps only a pointer to this array, so the array needs storage that outlives the
    // writes.
    static int32_t elems[] = {97, 98};
    pl<ValueRec>(ints)->value_kind = VALUE_INTEGER_ARRAY;
    pl<ValueRec>(ints)->int_value = 2;
    pl<ValueRec>(ints)->int_elements = elems;
    SymObject* in_pkg = new_anonymous_object(KIND_SELECTED_NAME);
    // With FLAG_NAMED_SUFFIX and STANDARD as the prefix, the selected name is written as the
    // declared object itself (0, id of NATURAL), not as a selection.
    in_pkg->flags |= FLAG_NAMED_SUFFIX;
    pl<SelectedNamePayload>(in_pkg)->prefix = std_standard;
    pl<SelectedNamePayload>(in_pkg)->suffix = N_NATURAL;
    // Without the flag there is no suffix, and -1 stands where a field name would go; this is the
    // .all form.
    SymObject* all = new_anonymous_object(KIND_SELECTED_NAME);
    pl<SelectedNamePayload>(all)->prefix = sig;
    SymObject* field = new_anonymous_object(KIND_SELECTED_NAME);
    field->flags |= FLAG_NAMED_SUFFIX;
    pl<SelectedNamePayload>(field)->prefix = sig;
    pl<SelectedNamePayload>(field)->suffix = name_id("fld");
    SymObject* open = new_anonymous_object(KIND_ASSOCIATION);
    pl<AssociationPayload>(open)->association_kind = ASSOC_OPEN;
    SymObject* by_name = assoc(std_bit, name_id("p"), sig);
    SymObject* call = new_anonymous_object(KIND_CALL);
    pl<CallPayload>(call)->callee = foreign_sub;
    // The call record is the callee operand, then each argument association, then -1.
    pl<CallPayload>(call)->arguments = entry(open);

    const int32_t S = sig->id, I = std_integer->id, B = std_bit->id;
    const int32_t FAR = name_id("far"), FILE_ID = name_id("other_an"), PKG = name_id("pkg"), FN = name_id("fn");
    struct Case {
        const char* what;
        SymObject* obj;
        Bytes want;
    } cases[] = {
        {"none", nullptr, Bytes().i(-1)},
        {"local object", sig, Bytes().ints({0, S})},
        {"object of another file", foreign, Bytes().ints({32, FAR, FILE_ID, PKG, 0})},
        {"subprogram of another file", foreign_sub, Bytes().ints({32, FN, FILE_ID, PKG, 3})},
        {"integer literal", five, Bytes().ints({16, VALUE_INTEGER, 0, I, 5})},
        {"string literal", text, Bytes().ints({16, VALUE_STRING, 0, string_literal_type->id}).s("ab")},
        {"record value: kind and type only", rec_value, Bytes().ints({16, VALUE_RECORD, -1})},
        {"integer array", ints, Bytes().ints({16, VALUE_INTEGER_ARRAY, -1, 2, 97, 98})},
        {"name in a package is the object", in_pkg, Bytes().ints({0, std_natural->id})},
        {".all", all, Bytes().ints({21, -1, 0, S})},
        {"record field", field, Bytes().ints({21, name_id("fld"), 0, S})},
        {"open association", open, Bytes().ints({34, ASSOC_OPEN, 0})},
        {"named association", by_name, Bytes().ints({34, ASSOC_OBJECT, name_id("p"), -1, 0, S, 0, B})},
        {"call", call, Bytes().ints({36, 32, FN, FILE_ID, PKG, 3, 34, ASSOC_OPEN, 0, -1})},
    };
    for (const Case& c : cases) EXPECT_EQ(capture([&] { write_operand(c.obj); }), c.want.b) << c.what;

    // With all_local set, even the foreign object is written as a local reference, 0 and id.
    all_local = 1;
    EXPECT_EQ(capture([&] { write_operand(foreign); }), Bytes().ints({0, foreign->id}).b);
    all_local = 0;

    // An anonymous object of another file is copied into the current scope.
    SymObject* anon = new_anonymous_object(KIND_SUBTYPE);
    // Writing this object must clone it into the current region: same id, origin_file reset to 0,
    // and a separate payload whose fields match.
    anon->origin_file = FILE_ID;
    pl<SubtypePayload>(anon)->base_type = std_integer;
    EXPECT_EQ(capture([&] { write_operand(anon); }), Bytes().ints({0, anon->id}).b);
    // The clone is expected at the head of the current region list, as the newest entry.
    RegionEntry* newest = current_region_list()->first;
    EXPECT_NE(newest->object, anon);
    EXPECT_EQ(newest->object->id, anon->id);
    EXPECT_EQ(newest->object->origin_file, 0);
    EXPECT_NE(newest->object->payload, anon->payload);
    EXPECT_EQ(pl<SubtypePayload>(newest->object)->base_type, std_integer);
}

// An expression node is written as op, negate flag, left subtree, then the right subtree or -1
// when there is none.
TEST_F(CodeStreamTest, ExpressionsRangesAndChoices) {
    SymObject* a = local(KIND_SIGNAL, "a");
    SymObject* b = local(KIND_SIGNAL, "b");
    ExprNode* sum = new_expr_node();
    sum->op = OP_ADD;
    sum->negate = 1;
    sum->left = leaf(a);
    sum->right = leaf(b);
    ExprNode* neg = new_expr_node();
    neg->op = OP_ABS;
    neg->left = leaf(a);
    const int32_t A = a->id, Bv = b->id, I = std_integer->id, T = std_time->id;
    const int32_t ASC = ASCENDING_LEAF->leaf->id;
    (void)ASC;

    EXPECT_EQ(capture([&] { write_expr(sum); }), Bytes().ints({OP_ADD, 1, 0, 0, 0, A, 0, 0, 0, Bv}).b);
    EXPECT_EQ(capture([&] { write_expr(neg); }), Bytes().ints({OP_ABS, 0, 0, 0, 0, A, -1}).b);

    // The direction leaf is an anonymous constant: written inline.
    Bytes asc;
    // 0, 0 is the leaf header, followed by the direction constant 1 of INTEGER written inline as a
    // literal.
    asc.ints({0, 0, 16, VALUE_INTEGER, 0, I, 1});
    // Value-initialised, so fields that the chosen range kind does not set are zero.
    RangeRec r{};
    r.type = std_integer;
    r.direction = ASCENDING_LEAF;
    r.range_kind = RANGE_INTEGER;
    r.left_int = 0;
    r.right_int = 7;
    // A range is written as the type operand, the direction leaf, the range kind, then bounds in
    // the form the kind selects: two ints for RANGE_INTEGER.
    Bytes want0;
    want0.ints({0, I});
    want0.b.insert(want0.b.end(), asc.b.begin(), asc.b.end());
    want0.ints({RANGE_INTEGER, 0, 7});
    EXPECT_EQ(capture([&] { dump_range(&r); }), want0.b);

    r.type = std_time;
    r.direction = nullptr;
    r.range_kind = RANGE_TIME;
    r.left_real = 0;
    r.right_real = 1e6;
    // A null direction writes -1; RANGE_TIME bounds are two doubles.
    EXPECT_EQ(capture([&] { dump_range(&r); }), Bytes().ints({0, T, -1, RANGE_TIME}).f(0).f(1e6).b);
    r.range_kind = RANGE_REAL_EXPR;
    r.left_expr = leaf(a);
    r.right_expr = nullptr;
    // RANGE_REAL_EXPR writes both real bounds, then the left expression and -1 for the missing
    // right one. RANGE_EXPR below writes only the expressions.
    EXPECT_EQ(capture([&] { dump_range(&r); }),
              Bytes().ints({0, T, -1, RANGE_REAL_EXPR}).f(0).f(1e6).ints({0, 0, 0, A, -1}).b);
    r.range_kind = RANGE_EXPR;
    EXPECT_EQ(capture([&] { dump_range(&r); }), Bytes().ints({0, T, -1, RANGE_EXPR, 0, 0, 0, A, -1}).b);
    r.range_kind = 3;
    // An unknown range kind prints an internal error, and the fixture's exit_hook turns the exit
    // into FatalStop.
    EXPECT_THROW(capture([&] { dump_range(&r); }), FatalStop);
    EXPECT_EQ(take_messages().at(0), "Error C0034 : Internal error: dump_range");

    auto* c1 = static_cast<ChoiceRec*>(xmalloc(sizeof(ChoiceRec)));
    auto* c2 = static_cast<ChoiceRec*>(xmalloc(sizeof(ChoiceRec)));
    auto* c3 = static_cast<ChoiceRec*>(xmalloc(sizeof(ChoiceRec)));
    c1->kind = CHOICE_NAME;
    c1->name = a;
    c1->next = c2;
    c2->kind = CHOICE_EXPR;
    c2->expr = leaf(b);
    c2->next = c3;
    c3->kind = CHOICE_OTHERS;
    // CHOICE_NAME writes 0 and then the operand, CHOICE_EXPR writes 2 and then the expression,
    // CHOICE_OTHERS writes 3, and -1 ends the list; an empty list is -1 alone.
    EXPECT_EQ(capture([&] { write_choices(c1); }), Bytes().ints({0, 0, A, 2, 0, 0, 0, Bv, 3, -1}).b);
    EXPECT_EQ(capture([&] { write_choices(nullptr); }), Bytes().i(-1).b);
}

TEST_F(CodeStreamTest, FieldWriter) {
    // Only conversions produce bytes. %d and %l give 4-byte ints, %c one byte, %s a NUL-terminated
    // string and %f an 8-byte double; commas and the newline give nothing.
    EXPECT_EQ(capture([&] { bprintf(code_stream_current, "%d,%c,%s,%f,%l\n", -2, 'A', "xy", 0.5, 3); }),
              Bytes().i(-2).c('A').s("xy").f(0.5).i(3).b);
    // Any other conversion letter is fatal.
    EXPECT_THROW(capture([&] { bprintf(code_stream_current, "%q\n", 1); }), FatalStop);
    EXPECT_EQ(take_messages().at(0), "Error C0034 : Internal error: bprintf");
}

TEST_F(CodeStreamTest, TemporaryFilesAndSections) {
    // Runs in a temporary working directory, because the stream files are created there under
    // fixed names.
    bvtest::TempDir dir;
    char old[1024];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // Static, so the capture-less lambda can record which region the completeness hook received.
    static RegionList* checked;
    checked = nullptr;
    region_completeness_hook = [](RegionList* r) { checked = r; };

    SymObject* pkg = local(KIND_PACKAGE, "pkg");
    SymObject* ent = local(KIND_ENTITY, "ent");
    RegionList* ent_region = new_region_list();
    open_code_stream();
    EXPECT_TRUE(bvtest::file_exists(dir.file("$$code$$.an")));
    // A package: section, empty declarative part, end.
    write_int(SECT_PACKAGE);
    write_operand(pkg);
    // Each nesting level gets its own temporary file. Closing with a null region removes the file
    // without calling the hook.
    open_nesting_stream();
    EXPECT_TRUE(bvtest::file_exists(dir.file("$$temp0.an")));
    close_nesting_stream(nullptr);
    EXPECT_FALSE(bvtest::file_exists(dir.file("$$temp0.an")));
    EXPECT_EQ(checked, nullptr);
    write_int(SECT_PACKAGE_END);
    // An entity without statements still gets its nesting file.
    write_int(SECT_ENTITY);
    write_operand(ent);
    select_code_stream();
    declarative_part_done();
    open_nesting_stream();
    write_null_stmt(4);
    // Closing with a region hands that region to the completeness hook.
    close_nesting_stream(ent_region);
    EXPECT_EQ(checked, ent_region);
    write_int(-1);

    object_stream = std::tmpfile();
    bprintf(object_stream, "%d\n", 60);
    // Appends the code file after what object_stream already holds (the leading 60) and removes
    // the code file.
    append_code_stream();
    EXPECT_FALSE(bvtest::file_exists(dir.file("$$code$$.an")));
    EXPECT_EQ(slurp(object_stream),
              Bytes().ints({60, 27, 0, pkg->id, 22, 25, 0, ent->id, 14, 4, -1, 29}).b);
    std::fclose(object_stream);
    object_stream = nullptr;

    // The clean-up removes whatever is left.
    open_code_stream();
    open_nesting_stream();
    // Removes both the code file and the still-open nesting file.
    remove_code_streams();
    EXPECT_FALSE(bvtest::file_exists(dir.file("$$code$$.an")));
    EXPECT_FALSE(bvtest::file_exists(dir.file("$$temp0.an")));
    region_completeness_hook = nullptr;
    code_stream_current = sink_;
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(CodeStreamTest, UncreatableCodeFileIsFatal) {
    bvtest::TempDir dir;
    char old[1024];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // A directory in the way of the file.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // A directory with the code file's name makes its creation fail.
    ASSERT_EQ(mkdir("$$code$$.an", 0755), 0);
    EXPECT_THROW(open_code_stream(), FatalStop);
    auto msgs = take_messages();
    ASSERT_FALSE(msgs.empty());
    // rfind(..., 0) == 0 is a prefix test: the message starts with the absolute path of the file,
    // and anything may follow it.
    EXPECT_EQ(msgs[0].rfind("Error C0136 : Cannot create temporary file " + dir.path() + "/$$code$$.an", 0), 0u) << msgs[0];
    rmdir("$$code$$.an");
    ASSERT_EQ(chdir(old), 0);
    code_stream_current = sink_;
}
