// Loading library object files by unit name, and the file-time checks.
#include "tamsel_fixture.h"

#include <utime.h>

#include "diag.h"

using namespace elab;

namespace {

void set_mtime(const std::string& path, std::time_t t) {
    struct utimbuf b {t, t};
    ASSERT_EQ(utime(path.c_str(), &b), 0) << path;
}

class Loader : public ElabTest {
protected:
    void SetUp() override {
        ElabTest::SetUp();
        ASSERT_TRUE(compile("p.vhd", "package p is\n  constant c : integer := 1;\nend p;\n"));
        // Every test starts with p.an at time 2000000; each dependent time is compared with it.
        set_mtime(dir().file("p.an"), 2000000);
        p_ = elab_name_id("p");
    }
    // The top file refers to p: its time is the dependent time of p.
    void depend_on_p(std::time_t top_time) {
        set_current_file("top", top_time);
        record_dependency(p_);
    }
    int32_t p_ = 0;
};

} // namespace

TEST_F(Loader, LoadsAFileOnceAndReturnsItsUnits) {
    depend_on_p(2000000);
    RegionList* units = load_unit(p_);
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->first, nullptr);
    EXPECT_EQ(units->first->object->kind, KIND_PACKAGE);
    EXPECT_EQ(units->first->object->name, p_);
    EXPECT_EQ(load_unit(p_), units);
    EXPECT_EQ(messages(), "loading p\n");
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(current_file_name(), "p");
}

TEST_F(Loader, NewerDependencyIsFatalEqualTimesPass) {
    struct Case {
        std::time_t top_time;
        std::string out;
    } cases[] = {
        {2000000, "loading p\n"},
        {2000001, "loading p\n"},
        {1999999,
         "Error C0186 : top must be remade to be consistent with p.\nError Aborting compile.\n"},
    };
    for (const Case& c : cases) {
        // Resetting the loader makes each case load p again, so every passing case prints "loading
        // p".
        reset_loader();
        depend_on_p(c.top_time);
        try {
            // A fatal check throws ElabFatal; the test catches it so that only the printed
            // messages decide the case.
            load_unit(p_);
        } catch (const ElabFatal&) {
        }
        EXPECT_EQ(messages(), c.out) << c.top_time;
    }
}

// Times are recorded in the order 2000005, 1000000, 3000000; the error names b, so the earliest
// dependent time is kept rather than the last recorded.
TEST_F(Loader, EarliestDependentIsKept) {
    set_current_file("a", 2000005);
    record_dependency(p_);
    set_current_file("b", 1000000);
    record_dependency(p_);
    set_current_file("c", 3000000);
    record_dependency(p_);
    EXPECT_THROW(load_unit(p_), ElabFatal);
    EXPECT_EQ(messages(), "Error C0186 : b must be remade to be consistent with p.\nError Aborting compile.\n");
}

// A missing file makes file_time return 0 and turns time checks off; the second failed query
// prints nothing more.
TEST_F(Loader, FailedTimeQuerySwitchesChecksOff) {
    EXPECT_EQ(file_time("absent.an"), 0);
    EXPECT_FALSE(time_checks_on());
    EXPECT_EQ(file_time("absent.an"), 0);
    // The warning is printed once and not counted; later checks pass.
    depend_on_p(1);
    EXPECT_NE(load_unit(p_), nullptr);
    EXPECT_EQ(messages(),
              "Error C0142 : Error opening file absent.an.\n"
              "Warning C0008 : File inconsistencies will not be detected.\n"
              "loading p\n");
    // The C0142 error counts once; the warning is not counted.
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(actx().warning_count, 0);
}

TEST_F(Loader, MissingLibraryFileAndUnknownDependency) {
    // No q.an exists, so loading q fails after its dependency is recorded; both fatal errors leave
    // their messages in one log.
    int32_t q = elab_name_id("q");
    set_current_file("top", 1);
    record_dependency(q);
    EXPECT_THROW(load_unit(q), ElabFatal);
    EXPECT_THROW(check_time(elab_name_id("never_recorded")), ElabFatal);
    EXPECT_EQ(messages(),
              "Error C0142 : Library file q could not be opened.\nError Aborting compile.\n"
              "Error C0034 : Internal error: check_time.\nError Aborting compile.\n");
}

TEST_F(Loader, PredefinedOperatorNameLoadsWithoutPrefix) {
    // Id 46 is "f_and"; its file is and.an.
    bvtest::write_file(dir().file("and.an"), bvtest::read_file(dir().file("p.an")));
    set_mtime(dir().file("and.an"), 2000000);
    set_current_file("top", 2000000);
    record_dependency(46);
    EXPECT_NE(load_unit(46), nullptr);
    EXPECT_EQ(messages(), "loading and\n");
}

TEST_F(Loader, PendingListIsFirstInFirstOut) {
    SymObject* a = new_anonymous_object(KIND_PACKAGE);
    SymObject* b = new_anonymous_object(KIND_ARCHITECTURE);
    SymObject* c = new_anonymous_object(KIND_SUBPROGRAM);
    append_pending(a, nullptr, nullptr);
    append_pending(b, nullptr, nullptr);
    EXPECT_TRUE(is_pending(a));
    EXPECT_TRUE(is_pending_with(a, nullptr, nullptr));
    // a was appended with two null partners, so the query matches only those same values.
    EXPECT_FALSE(is_pending_with(a, a, nullptr));
    EXPECT_FALSE(is_pending(c));
    PendingEntry* first = pending_head();
    EXPECT_EQ(first->object, a);
    // The first removal pairs an entry with its successor and succeeds, leaving b then c. The
    // second pairs c's entry with the head and is rejected as an internal error.
    remove_pending(first, first->next);
    append_pending(c, nullptr, nullptr);
    EXPECT_EQ(pending_head()->next->object, c);
    EXPECT_THROW(remove_pending(pending_head()->next, pending_head()), ElabFatal);
    EXPECT_EQ(messages(), "Error C0034 : Internal error: remove_pending.\nError Aborting compile.\n");
}
