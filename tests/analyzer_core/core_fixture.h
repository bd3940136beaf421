// Fresh analyzer world per test: context, name table, scopes and the
// predefined environment; messages captured; fatal errors thrown.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "context.h"
#include "exprval.h"
#include "lookup.h"
#include "names.h"
#include "predef.h"
#include "scopes.h"
#include "symobj.h"
#include "typerules.h"

struct FatalStop {
    int status;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { start(true); }
    void TearDown() override;
    // Rebuilds everything in the given language mode.
    void start(bool vhdl93);
    // Message lines printed since the last call.
    std::vector<std::string> take_messages();
    int errors() const { return actx().error_count; }

    // Small builders.
    SymObject* var(int32_t name, SymObject* type, int32_t kind = KIND_VARIABLE);
    SymObject* std_name(int32_t id);  // a declaration of STANDARD by id
    SymObject* textio_name(int32_t id);
    ListEntry* entry(SymObject* obj, ListEntry* next = nullptr);
    SymObject* assoc(SymObject* type, int32_t formal = 0, SymObject* actual = nullptr);

    std::FILE* out_ = nullptr;
    long read_pos_ = 0;
};
