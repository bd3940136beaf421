/*
 * Builds the fixture's analyzer state. start rebuilds the global tables in a fixed order, sends
 * messages into a temporary file and turns exits into FatalStop exceptions. take_messages reads
 * that file incrementally, and the builders make declarations, list entries and associations for
 * tests.
 */
#include "core_fixture.h"

#include "pools.h"

void CoreTest::start(bool vhdl93) {
    // Closes the previous message file when start is called again within one test.
    if (out_) std::fclose(out_);
    reset_context();
    actx().vhdl93 = vhdl93 ? 1 : 0;
    out_ = std::tmpfile();
    read_pos_ = 0;
    actx().out = out_;
    // Throwing instead of exiting lets tests check fatal errors with EXPECT_THROW and carry on.
    actx().exit_hook = [](int status) { throw FatalStop{status}; };
    init_keywords();
    reset_object_state();
    reset_scopes();
    reset_type_context();
    init_symbol_table();
    init_predefined_environment();
    init_assert_defaults();
}

void CoreTest::TearDown() {
    reset_scopes();
    reset_type_context();
    actx().out = stdout;
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

std::vector<std::string> CoreTest::take_messages() {
    std::vector<std::string> lines;
    std::fflush(out_);
    // Seeks to where the last call stopped, so each call returns only new lines; read_pos_ then
    // moves to the end.
    std::fseek(out_, read_pos_, SEEK_SET);
    char buf[2048];
    while (std::fgets(buf, sizeof buf, out_)) {
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        lines.push_back(s);
    }
    read_pos_ = std::ftell(out_);
    return lines;
}

SymObject* CoreTest::var(int32_t name, SymObject* type, int32_t kind) {
    SymObject* v = declare(name, kind);
    if (kind == KIND_VARIABLE) pl<VariablePayload>(v)->type = type;
    if (kind == KIND_SIGNAL) pl<SignalPayload>(v)->type = type;
    return v;
}

SymObject* CoreTest::std_name(int32_t id) { return find_in_region(pl<PackagePayload>(std_standard)->region, id); }
SymObject* CoreTest::textio_name(int32_t id) { return find_in_region(pl<PackagePayload>(std_textio)->region, id); }

ListEntry* CoreTest::entry(SymObject* obj, ListEntry* next) {
    auto* e = static_cast<ListEntry*>(xmalloc(sizeof(ListEntry)));
    e->object = obj;
    e->next = next;
    return e;
}

SymObject* CoreTest::assoc(SymObject* type, int32_t formal, SymObject* actual) {
    SymObject* a = new_anonymous_object(KIND_ASSOCIATION);
    auto* p = pl<AssociationPayload>(a);
    // A non-null actual makes an object association, otherwise an expression association of the
    // given type. A formal of 0 leaves it positional.
    p->association_kind = actual ? ASSOC_OBJECT : ASSOC_EXPRESSION;
    p->actual_object = actual;
    p->type = type;
    if (formal) {
        p->formal_designator = static_cast<FormalDesignator*>(xmalloc(sizeof(FormalDesignator)));
        p->formal_designator->name = formal;
    }
    return a;
}
