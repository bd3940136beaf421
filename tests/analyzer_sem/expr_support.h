// Expressions and names read straight through the rules, after a few
// declarations in an open scope that sees STANDARD.
#pragma once
#include <string>

#include "lookup.h"
#include "names.h"
#include "scopes.h"
#include "sem_fixture.h"

// Test fixture for reading VHDL declarations, expressions, primaries and names straight through
// the analyzer's grammar routines, each in a scope that sees STANDARD. SetUp and restart build a
// fresh analyzer and then call enter, so each test begins with one open scope. decl, expr, prim
// and read_name each open a text as the source and call one parse routine with the shared follow
// set. Each returns the messages printed since the last read, with "FATAL" appended when the
// analyzer's exit hook threw SemFatal. TearDown clears the expression state before the base
// fixture frees the name map and scopes.
class ExprTest : public SemTest {
protected:
    // The base SetUp calls start(true), so the scope opened by enter belongs to that fresh
    // analyzer.
    void SetUp() override {
        SemTest::SetUp();
        enter();
    }
    void TearDown() override {
        // Expression state is cleared first, while the scopes the base TearDown resets still
        // exist.
        reset_expr_state();
        SemTest::TearDown();
    }
    // start replaces the whole analyzer context, so STANDARD's use region and the open scope must
    // be set up again afterwards.
    void restart(bool vhdl93) {
        start(vhdl93);
        reset_expr_state();
        enter();
    }
    void enter() {
        // The use region is added only when use_chain is null, so calling enter after a restart
        // does not stack STANDARD twice.
        if (!use_chain) add_use_region(pl<PackagePayload>(std_standard)->region, std_standard);
        // The new scope has a fresh region list and no owning object, so test declarations land in
        // it rather than in STANDARD.
        open_scope(new_region_list(), nullptr);
    }

    // Reads declarations; returns their messages.
    std::string decl(const std::string& text) {
        // The SemFatal catch below relies on the exit hook that start installs; without it a fatal
        // error would end the test program.
        source(text);
        try {
            while (tok() != TK_EOF) declaration();
        } catch (const SemFatal&) {
            return messages() + "FATAL";
        }
        return messages();
    }

    // Reads one expression; its tree, type and messages.
    struct Result {
        ExprNode* tree = nullptr;
        SymObject* type = nullptr;
        std::string out;
    };
    Result expr(const std::string& text) {
        Result r;
        source(text);
        // syntax_report is set after source, so each call turns on syntax reporting for the text
        // it reads.
        actx().syntax_report = 1;
        try {
            // The follow set holds only end of file and ';', so the expression is read up to one
            // of them, and the type is stored through the pointer.
            r.tree = expression(&r.type, follow());
        } catch (const SemFatal&) {
            // On a fatal error tree and type stay null, and the returned text ends in "FATAL".
            r.out = messages() + "FATAL";
            return r;
        }
        r.out = messages();
        return r;
    }
    // Reads one primary (not folded).
    Result prim(const std::string& text) {
        Result r;
        source(text);
        actx().syntax_report = 1;
        try {
            // primary reads a single operand without folding it into an expression.
            r.tree = primary(&r.type, follow());
        } catch (const SemFatal&) {
            r.out = messages() + "FATAL";
            return r;
        }
        r.out = messages();
        return r;
    }
    // Reads one name with `name`.
    SymObject* read_name(const std::string& text, std::string* out) {
        source(text);
        SymObject* o = nullptr;
        actx().syntax_report = 1;
        try {
            // out must point to a string; on a fatal error the function returns null after storing
            // the messages plus "FATAL".
            o = name(follow());
        } catch (const SemFatal&) {
            *out = messages() + "FATAL";
            return o;
        }
        *out = messages();
        return o;
    }

    // Static because it only reads the analyzer's current token.
    static int tok() { return current_token().code; }
    void declaration() {
        switch (tok()) {
            case KW_TYPE: type_declaration(follow()); break;
            case KW_SUBTYPE: subtype_declaration(follow()); break;
            case KW_CONSTANT: constant_declaration(follow()); break;
            case KW_SIGNAL: signal_declaration(follow()); break;
            case KW_VARIABLE: variable_declaration(follow()); break;
            case KW_FUNCTION:
            // Functions and procedures share one routine, which looks at the keyword itself.
            case KW_PROCEDURE: subprogram_declaration(follow()); break;
            // Skipping one token here is what lets decl's loop finish on text it does not
            // understand.
            default: next_token(); break;
        }
    }
    static int id(const char* text) { return name_id(text); }
    // Looks the name up in the scopes visible at the time of the call.
    static SymObject* obj(const char* text) { return lookup_name(name_id(text)); }
    // Name of a type for comparisons ("anonymous" for name id 126).
    static std::string type_name_of(SymObject* t) {
        if (!t) return "null";
        // The "anonymous" case is taken when the object's name equals KIND_NONE.
        if (t->name == KIND_NONE) return "anonymous";
        return name_of(t->name);
    }
    static bool has(const std::string& out, const char* text) { return out.find(text) != std::string::npos; }
};
