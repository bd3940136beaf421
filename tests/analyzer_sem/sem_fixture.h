// Fixture of the semantic-rule tests: a fresh analyzer per test with its
// messages captured, a source text opened at its first token, and whole
// compiles of a text into a library in a temporary directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "context.h"
#include "diag.h"
#include "exprval.h"
#include "names.h"
#include "parse.h"
#include "predef.h"
#include "scanner.h"
#include "scopes.h"
#include "sem.h"
#include "tokens.h"
#include "tokensets.h"
#include "typerules.h"

// Thrown in place of ending the program after a fatal error.
struct SemFatal {
    int status;
};

class SemTest : public ::testing::Test {
protected:
    void SetUp() override { start(true); }
    void TearDown() override;
    // A fresh analyzer; vhdl93 selects the language mode.
    void start(bool vhdl93);
    // Opens `text` as the source; its first token becomes current.
    void source(const std::string& text);
    // A follow set holding END OF FILE and `;` (owned by the fixture).
    const TokenSet* follow();
    // Message lines printed since the last call, joined with '\n'.
    std::string messages();
    int errors() const { return actx().error_count; }
    // Compiles `text` as the design file `file` of library "work" in the
    // fixture's directory (object file <file>.an, index work.lib). Returns
    // the error count; a fatal error gives -1.
    int compile(const std::string& text, const std::string& file = "t.vhd");
    std::string dir() const;

    // The code-stream bytes written to the main stream so far.
    std::string code_bytes();

private:
    void close_source();
    std::FILE* out_ = nullptr;
    std::FILE* src_ = nullptr;
    long read_pos_ = 0;
    TokenSet* follow_ = nullptr;
};
