// Elaborator name table, messages and scopes.
#include "tamsel_fixture.h"

#include "diag.h"
#include "symobj.h"

using namespace elab;

using Names = ElabTest;

// The table checks the name table both ways: each fixed id must give its text, and each text must
// give back the same id. An id with no entry, whether inside the table's range (288, 362) or far
// past it (99999), prints as "unknown".
TEST_F(Names, InitialNamesAndIds) {
    struct Case {
        const char* text;
        int id;
    } cases[] = {
        {"f_mul", 3}, {"f_eq", 7},     {"f_and", 46},     {"f_abs", 41},       {"f_xnor", 348},
        {"f_srl", 346}, {"f_to_int", 494}, {"f_to_real", 495}, {"unaffected", 347}, {"entity", 64},
        {"bv_run_init", 496}, {"bv_sim", 497}, {"standard", 289}, {"boolean", 131},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(name_text(c.id), c.text) << c.id;
        EXPECT_EQ(elab_name_id(c.text), c.id) << c.text;
    }
    // Names the elaborator leaves out get fresh ids.
    for (const char* text : {"guard", "delay_length", "image", "foreign", "C128"})
        EXPECT_GE(elab_name_id(text), 501) << text;
    // Gaps inside the table and ids past its end share this same fallback text.
    EXPECT_STREQ(name_text(288), "unknown");
    EXPECT_STREQ(name_text(362), "unknown");
    EXPECT_STREQ(name_text(99999), "unknown");
}

// New names get ids of 501 or more. Plain names are matched regardless of letter case, and the
// first spelling seen is the one stored. Names written between backslashes keep their case.
TEST_F(Names, NewIdsAndLetterCase) {
    int a = elab_name_id("Counter");
    EXPECT_GE(a, 501);
    EXPECT_EQ(elab_name_id("COUNTER"), a);
    // The later "COUNTER" lookup found the existing id, so it did not replace the stored spelling
    // "Counter".
    EXPECT_STREQ(name_text(a), "Counter");
    int b = elab_name_id("next_one");
    // Consecutive new names get consecutive ids. This check holds only because nothing registers a
    // name between the two calls.
    EXPECT_EQ(b, a + 1);
    int x = elab_name_id("\\Ext\\");
    EXPECT_NE(elab_name_id("\\EXT\\"), x);
    EXPECT_EQ(elab_name_id("\\Ext\\"), x);
    // Text comparison follows the same rule as id lookup: case is folded for plain text and kept
    // exact for backslash-delimited text.
    EXPECT_TRUE(elab_texts_equal("abc", "ABC"));
    EXPECT_FALSE(elab_texts_equal("\\abc\\", "\\ABC\\"));
    EXPECT_TRUE(elab_texts_equal("\\abc\\", "\\abc\\"));
}

// Several codes share a display text: 120 and 269 both show "[STRING]". Code 64 shows "[entity]",
// the same text that id 64 has in the name table. An unmatched code such as 6000 gives lower-case
// "[unknown]", unlike "[UNKNOWN]" for 24.
TEST_F(Names, TokenDisplay) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "[(]"}, {5, "[;]"}, {7, "[=]"}, {16, "[/]"}, {17, "[REAL NUMBER]"}, {18, "[INTEGER NUMBER]"},
        {19, "[NAME]"}, {20, "[\"]"}, {21, "[=>]"}, {23, "[:=]"}, {24, "[UNKNOWN]"}, {25, "[END OF FILE]"},
        {29, "[<>]"}, {120, "[STRING]"}, {269, "[STRING]"}, {125, "[COMMENT]"}, {287, "[range]"},
        {64, "[entity]"}, {6000, "[unknown]"},
    };
    for (const Case& c : cases) EXPECT_EQ(elab_token_text(c.code), c.text) << c.code;
}

// Without a place, a message is "Error " or "Warning " plus the text and a final period. With a
// place set, "place : " comes first. elab_file_error has its own form, "file(line): Error text",
// with no blank before the colon and no final period. It still counts as an error.
TEST_F(Names, MessageFormsWithAndWithoutPlace) {
    elab_error("C0050 : Type mismatch");
    elab_warning("something odd");
    set_place("top.vhd(12)");
    elab_error("C0050 : Type mismatch");
    elab_warning("something odd");
    elab_file_error("gen.vhd", 7, "bad range");
    set_place("");
    EXPECT_EQ(messages(),
              "Error C0050 : Type mismatch.\n"
              "Warning something odd.\n"
              "top.vhd(12) : Error C0050 : Type mismatch.\n"
              "top.vhd(12) : Warning something odd.\n"
              "gen.vhd(7): Error bad range\n");
    // Three errors: two from elab_error and one from elab_file_error. Warnings have their own
    // counter.
    EXPECT_EQ(errors(), 3);
    EXPECT_EQ(actx().warning_count, 2);
}

// Each fatal call prints the message and then "Aborting compile.", both as errors and both with
// the current place prefix. The loop runs once with an empty place and once with a place set.
TEST_F(Names, FatalErrorPrintsTwoErrorLines) {
    for (const char* place : {"", "a.vhd(3)"}) {
        set_place(place);
        EXPECT_THROW(fatal_error("C0034 : Internal error: test"), ElabFatal);
    }
    EXPECT_EQ(messages(),
              "Error C0034 : Internal error: test.\nError Aborting compile.\n"
              "a.vhd(3) : Error C0034 : Internal error: test.\na.vhd(3) : Error Aborting compile.\n");
}

// Redeclaring a name in the same scope returns the first object and reports "duplicate definition"
// once. A primary and a secondary unit of the same name raise no report. KIND_NONE as the name
// gives a separate object each time.
TEST_F(Names, DeclareLookupAndDuplicates) {
    int n = elab_name_id("sig");
    SymObject* s = elab_declare(n, KIND_SIGNAL);
    // This is the only error the test causes, which the errors() check at the end confirms as 1.
    EXPECT_EQ(elab_declare(n, KIND_SIGNAL), s);
    EXPECT_EQ(messages(), "Error duplicate definition.\n");
    // Physical units of different kinds share a name without complaint.
    int u = elab_name_id("ns2");
    SymObject* p = elab_declare(u, KIND_PRIMARY_UNIT);
    EXPECT_EQ(elab_declare(u, KIND_SECONDARY_UNIT), p);
    EXPECT_EQ(messages(), "");
    // Anonymous names are never duplicates.
    EXPECT_NE(elab_declare(KIND_NONE, KIND_CONSTANT), elab_declare(KIND_NONE, KIND_CONSTANT));

    // An inner scope hides and is searched first; the search goes on outward.
    elab_open_scope(new_decl_list(), nullptr);
    // The inner variable uses the same name id n as the outer signal.
    SymObject* inner = elab_declare_new(n, KIND_VARIABLE);
    EXPECT_EQ(elab_lookup(n), inner);
    // A lookup by kind passes over the inner variable and finds the outer signal.
    EXPECT_EQ(elab_lookup_kind(n, KIND_SIGNAL), s);
    // ElabSearch walks every visible object with the name, innermost scope first, and ends with
    // nullptr.
    ElabSearch it;
    it.name = n;
    EXPECT_EQ(search_next(it), inner);
    EXPECT_EQ(search_next(it), s);
    EXPECT_EQ(search_next(it), nullptr);
    elab_close_scope();
    // Closing the scope drops the inner variable, so the outer signal is found again.
    EXPECT_EQ(elab_lookup(n), s);
    EXPECT_EQ(errors(), 1);
}

// A failed lookup reports "<name> is an undefined identifier" and declares a placeholder in its
// place. The plain form gives the placeholder kind KIND_UNDEFINED; the kind form gives it the
// requested kind.
TEST_F(Names, UndefinedIdentifiersGetPlaceholders) {
    int n = elab_name_id("nowhere");
    SymObject* o = elab_lookup_or_declare(n);
    EXPECT_EQ(o->kind, KIND_UNDEFINED);
    SymObject* k = elab_lookup_kind_or_declare(elab_name_id("gone"), KIND_SIGNAL);
    EXPECT_EQ(k->kind, KIND_SIGNAL);
    EXPECT_EQ(messages(), "Error nowhere is an undefined identifier.\nError gone is an undefined identifier.\n");
    // The placeholder is found afterwards without a further message.
    EXPECT_EQ(elab_lookup_or_declare(n), o);
    // Two names were missing and two errors were counted; the repeated lookup added none.
    EXPECT_EQ(errors(), 2);
}

// error_objects() supplies preset objects of several kinds; the entity among them has name
// KIND_NONE. Opening the entity's region with the entity as owner makes find_scope_of and
// elab_lookup_in_unit reach declarations made in that frame.
TEST_F(Names, ScopesOfOwnersAndMerging) {
    const ErrorObjects& err = error_objects();
    ASSERT_NE(err.entity, nullptr);
    EXPECT_EQ(err.entity->name, KIND_NONE);
    RegionList* region = elab_ident_scope(err.entity);
    ASSERT_NE(region, nullptr);
    elab_open_scope(region, err.entity);
    int n = elab_name_id("inside");
    SymObject* o = elab_declare(n, KIND_CONSTANT);
    EXPECT_EQ(find_scope_of(err.entity), innermost_scope());
    EXPECT_EQ(elab_lookup_in_unit(err.entity, n), o);
    elab_open_scope(new_decl_list(), err.package);
    // Clearing drops frames down to one without an owner. The package frame and the entity frame
    // both go, so "inside" is no longer visible.
    elab_clear_scopes();
    EXPECT_EQ(innermost_scope()->owner, nullptr);
    EXPECT_EQ(elab_lookup(n), nullptr);

    // Merging moves the inner declarations into the outer list.
    elab_open_scope(new_decl_list(), nullptr);
    SymObject* m = elab_declare(elab_name_id("merged"), KIND_VARIABLE);
    // merge_scope folds the inner frame's declarations into the frame around it, so "merged" is
    // still found after the inner frame is gone.
    merge_scope();
    EXPECT_EQ(elab_lookup(m->name), m);

    // Clearing with no frame left without an owner, and a kind without a
    // region, are internal errors.
    elab_close_scope();
    elab_open_scope(new_decl_list(), err.package);
    EXPECT_THROW(elab_clear_scopes(), ElabFatal);
    EXPECT_THROW(elab_ident_scope(err.signal), ElabFatal);
    // Each internal error names the routine that failed and is followed by the abort line.
    EXPECT_EQ(messages(),
              "Error C0034 : Internal error: clear_scopes.\nError Aborting compile.\n"
              "Error C0034 : Internal error: ident_scope.\nError Aborting compile.\n");
}

// elab_ident_type gives a variable's type, a type itself, and a signal's type read from its
// payload. An entity has no type, so asking for one is an internal error.
TEST_F(Names, TypesOfObjectsAndSubprogramsByIndex) {
    const ErrorObjects& err = error_objects();
    EXPECT_EQ(elab_ident_type(err.variable), err.type);
    EXPECT_EQ(elab_ident_type(err.type), err.type);
    SymObject* sig = elab_declare(elab_name_id("s"), KIND_SIGNAL);
    // A KIND_SIGNAL object carries a SignalPayload, so the type is set through that payload.
    static_cast<SignalPayload*>(sig->payload)->type = err.type;
    EXPECT_EQ(elab_ident_type(sig), err.type);
    EXPECT_THROW(elab_ident_type(err.entity), ElabFatal);
    // This message has a blank before the second colon ("Internal error : ident_type"), unlike the
    // clear_scopes and ident_scope messages.
    EXPECT_EQ(messages(), "Error C0034 : Internal error : ident_type.\nError Aborting compile.\n");

    // Two subprograms under one name are told apart by overload_index. A lookup needs both the
    // name and the index to match, and gives nullptr when no index matches.
    int n = elab_name_id("proc");
    SymObject* p1 = elab_declare_new(n, KIND_SUBPROGRAM);
    SymObject* p2 = elab_declare_new(n, KIND_SUBPROGRAM);
    static_cast<SubprogramPayload*>(p1->payload)->overload_index = 1;
    static_cast<SubprogramPayload*>(p2->payload)->overload_index = 2;
    EXPECT_EQ(elab_lookup_subprogram(n, 1), p1);
    EXPECT_EQ(elab_lookup_subprogram(n, 2), p2);
    EXPECT_EQ(elab_lookup_subprogram(n, 3), nullptr);
}
