// Unit sections and statement lists read back from object files.
#include "tamsel_fixture.h"

#include <utime.h>

#include "bfield.h"
#include "elab_coderead.h"

#include <vector>

using namespace elab;

namespace {

// Statement kinds of a list, nested lists in parentheses.
std::string shape(StmtRecord* head) {
    // shape starts at head->next, so the head record is never printed and an empty list gives "".
    // If branches print as [stmts], with a "c:" prefix when a condition exists. Case alternatives
    // print as [choiceKind:stmts], with -1 when choices is null.
    std::string s;
    for (StmtRecord* r = head->next; r; r = r->next) {
        if (!s.empty()) s += " ";
        s += std::to_string(r->kind);
        switch (r->kind) {
        case STMT_PROCESS: s += "(" + shape(static_cast<ProcessStmt*>(r->payload)->stmts) + ")"; break;
        case STMT_LOOP:
        case STMT_GENERATE: s += "(" + shape(static_cast<LoopStmt*>(r->payload)->stmts) + ")"; break;
        case STMT_BLOCK: s += "(" + shape(static_cast<BlockStmt*>(r->payload)->stmts) + ")"; break;
        case STMT_IF:
            for (IfBranch* b = static_cast<IfBranch*>(r->payload); b; b = b->next)
                s += "[" + std::string(b->condition ? "c:" : "") + shape(b->stmts) + "]";
            break;
        case STMT_CASE:
            for (CaseAlternative* a = static_cast<CaseStmt*>(r->payload)->alternatives; a; a = a->next)
                s += "[" + std::to_string(a->choices ? a->choices->kind : -1) + ":" + shape(a->stmts) + "]";
            break;
        default: break;
        }
    }
    return s;
}

std::string units_text() {
    std::string s;
    // One line per loaded unit: kind:name, then "*" when the subprogram-section flag is set, then
    // the statement shape in braces.
    for (ElabUnit* u = unit_list(); u; u = u->next) {
        s += std::to_string(u->unit->kind) + ":" + name_text(u->unit->name);
        if (u->unit->flags & FLAG_SUBPROGRAM_SECTION) s += "*";
        s += " {" + shape(u->stmts) + "}\n";
    }
    return s;
}

class CodeRead : public ElabTest {
protected:
    // load gives the .an file and the current file the same time, 1000, so the time check passes.
    // The dependency is recorded before load_unit, because checking a name that was never recorded
    // is an internal error.
    RegionList* load(const std::string& unit) {
        int32_t id = elab_name_id(unit.c_str());
        struct utimbuf b {1000, 1000};
        utime(dir().file(unit + ".an").c_str(), &b);
        set_current_file("top", 1000);
        record_dependency(id);
        return load_unit(id);
    }
};

// Builds an architecture with n instances u0 to u(n-1) of component c, so the instance count alone
// decides the automatic level.
std::string instances(int n) {
    std::string s = "entity big is\nend big;\narchitecture a of big is\n  component c\n  end component;\nbegin\n";
    for (int i = 0; i < n; ++i) s += "  u" + std::to_string(i) + " : c;\n";
    return s + "end a;\n";
}

} // namespace

TEST_F(CodeRead, SectionsAndStatementLists) {
    ASSERT_TRUE(compile("d.vhd",
                        "package pk is\n"
                        "  function f(x : integer) return integer;\n"
                        "end pk;\n"
                        "package body pk is\n"
                        "  function f(x : integer) return integer is\n"
                        "  begin\n"
                        "    return x + 1;\n"
                        "  end f;\n"
                        "end pk;\n"
                        "entity d is\n"
                        "  port (s : inout bit);\n"
                        "end d;\n"
                        "architecture a of d is\n"
                        "  signal t : bit;\n"
                        "begin\n"
                        "  p : process\n"
                        "    variable v : integer;\n"
                        "  begin\n"
                        "    if s = '1' then v := 1; elsif t = '1' then null; else v := 2; end if;\n"
                        "    case v is when 1 => null; when others => v := 0; end case;\n"
                        "    for i in 1 to 3 loop next when i = 2; end loop;\n"
                        "    assert v > 0 report \"bad\" severity note;\n"
                        "    t <= s after 1 ns;\n"
                        "    wait on s;\n"
                        "  end process;\n"
                        "  b : block begin\n"
                        "    t <= '1' when s = '0' else '0';\n"
                        "  end block;\n"
                        "  with s select t <= '0' when '1', '1' when others;\n"
                        "end a;\n"));
    RegionList* units = load("d");
    ASSERT_NE(units, nullptr);
    // Sections come back in reverse order; the package body's subprogram
    // section is marked; the if branches, the others choice (3) and the
    // nested lists keep their structure.
    EXPECT_EQ(units_text(),
              "26:a {16(8[c:6][c:14][6] 9[0:14][3:6] 17(11) 2 4 1) 19(23) 24}\n"
              "27:d {}\n"
              "25:f* {13}\n"
              "31:pk {}\n"
              "31:pk {}\n");
    EXPECT_EQ(messages(), "loading d\n");
    // The first unit's list starts with a head record, so the process statement is at stmts->next.
    StmtRecord* process = unit_list()->stmts->next;
    std::string file = name_text(process->file);
    // Only the last five characters are compared, so any directory part of the recorded name does
    // not matter.
    EXPECT_EQ(file.substr(file.size() - 5), "d.vhd");
    EXPECT_EQ(process->line, 19);

    // Lookups of loaded unit records.
    SymObject* arch = unit_list()->unit;
    EXPECT_EQ(find_unit(arch), unit_list());
    EXPECT_EQ(find_unit_named(KIND_ARCHITECTURE, arch->name, arch->origin_file), unit_list());
    ElabUnit* f = first_subprogram_unit(elab_name_id("f"));
    ASSERT_NE(f, nullptr);
    auto* fp = static_cast<SubprogramPayload*>(f->unit->payload);
    EXPECT_EQ(find_subprogram_unit(f->unit->name, f->unit->origin_file, f->unit->unit_name, fp->overload_index), f);
    // f has a single overload, so the next overload index finds nothing.
    EXPECT_EQ(find_subprogram_unit(f->unit->name, f->unit->origin_file, f->unit->unit_name, fp->overload_index + 1),
              nullptr);
    // The hash gives the newest record; list order walks from the first.
    ElabUnit* newest = find_unit_named(KIND_PACKAGE, elab_name_id("pk"), f->unit->origin_file);
    // f->next is the first of the two pk records in list order, and next_unit_named steps from it
    // to the one the hash returned.
    ElabUnit* first = f->next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(next_unit_named(first), newest);
    EXPECT_EQ(next_unit_named(newest), nullptr);
    // A copy identical to arch maps back to the loaded record; once its origin file differs, no
    // record matches and the copy itself comes back.
    SymObject* copy = new_object();
    *copy = *arch;
    EXPECT_EQ(loaded_counterpart(copy), arch);
    copy->origin_file = elab_name_id("elsewhere");
    EXPECT_EQ(loaded_counterpart(copy), copy);
}

TEST_F(CodeRead, ManyInstancesLowerTheAutomaticLevel) {
    struct Case {
        int instances;
        bool level_given;
        int level;
    } cases[] = {{100, false, 2}, {101, false, 1}, {101, true, 3}};
    ASSERT_TRUE(compile("big.vhd", instances(100)));
    ASSERT_TRUE(compile("big1.vhd", instances(101)));
    for (const Case& c : cases) {
        // The loader and settings are reset for each case, so units and the level do not carry
        // over from the previous case.
        reset_loader();
        reset_settings();
        if (c.level_given) set_pass_level(3);
        std::string file = c.instances == 100 ? "big" : "big1";
        load(file);
        EXPECT_EQ(settings().pass_level, c.level) << c.instances;
        // Instances are taken out of the statement list.
        EXPECT_EQ(shape(unit_list()->stmts), "");
    }
}

TEST_F(CodeRead, UnknownMarkersAreInternalErrors) {
    struct Case {
        std::vector<int32_t> ints;
        bool units;
        const char* out;
    } cases[] = {
        {{99}, true, "Error C0034 : Internal error in read_units.\nError Aborting compile.\n"},
        {{5, 0}, false, "Error C0034 : Internal error in read_stmt.\nError Aborting compile.\n"},
        {{36, 0}, false, "Error C0034 : Internal error in read_stmt.\nError Aborting compile.\n"},
    };
    for (const Case& c : cases) {
        // The markers are written as raw 4-byte integers in host byte order, the form read_units
        // and read_stmt take from object_stream.
        std::FILE* f = std::tmpfile();
        for (int32_t v : c.ints) std::fwrite(&v, 4, 1, f);
        std::rewind(f);
        object_stream = f;
        if (c.units) EXPECT_THROW(read_units(0), ElabFatal);
        else EXPECT_THROW(read_stmt(), ElabFatal);
        // object_stream is cleared before fclose so it never refers to a closed file.
        object_stream = nullptr;
        std::fclose(f);
        EXPECT_EQ(messages(), c.out) << c.ints[0];
    }
    // Null statements and an empty package end marker read cleanly.
    std::FILE* f = std::tmpfile();
    for (int32_t v : {22, 29}) std::fwrite(&v, 4, 1, f);
    std::rewind(f);
    object_stream = f;
    EXPECT_EQ(read_units(0), 0);
    object_stream = nullptr;
    std::fclose(f);
    // Reading these markers adds no unit to the list.
    EXPECT_EQ(unit_list(), nullptr);
}
