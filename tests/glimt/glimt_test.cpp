// glimt end to end: command line, failures, and the design information it
// writes, read back through the design-data reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bvtest.h"
#include "kvt.h"

namespace {
std::string glimt() { return bvtest::stage_dir() + "/glimt"; }
const char* kUsage = "usage: glimt <input filename> <output filename>";

// Writes source to in.vhd in a fresh temporary directory and runs glimt to produce in.vpt. The
// output is read back only if glimt created it. Otherwise file stays null, and the destructor
// hands that null to free_tfile.
struct Scan {
    bvtest::TempDir dir;
    bvtest::RunResult result;
    tfile* file = nullptr;
    explicit Scan(const std::string& source) {
        bvtest::write_file(dir.file("in.vhd"), source);
        result = bvtest::run({glimt(), dir.file("in.vhd"), dir.file("in.vpt")});
        if (bvtest::file_exists(dir.file("in.vpt"))) file = read_tfile_file(dir.file("in.vpt").c_str());
    }
    ~Scan() { free_tfile(file); }
};

// Finds a design unit by name in the file's unit list. Entity, architecture and package names come
// from their own members, and every other tag is read as a configuration. Returns null for a null
// file, for units without a name, or when nothing matches.
tunit* unit(tfile* f, const char* name) {
    for (tobj* o = f ? f->units : nullptr; o; o = o->next) {
        tunit* u = o->payload.unit;
        const char* n = u->tag == Eentity_tag ? u->Eentity.name
                        : u->tag == EArch_tag ? u->EArch.name
                        : u->tag == EPackage_tag ? u->EPackage.name
                                                 : u->EConfiguration.name;
        if (n && std::strcmp(n, name) == 0) return u;
    }
    return nullptr;
}

// Exact, case-sensitive strcmp match on each formal's name. Every formal in the list must carry a
// non-null name.
tformal* formal(tobj* list, const char* name) {
    for (tobj* o = list; o; o = o->next)
        if (std::strcmp(o->payload.formal->name, name) == 0) return o->payload.formal;
    return nullptr;
}

// Returns null for a null architecture or when no label matches, so it can take unit()'s result
// directly.
tinstance* instance(tunit* arch, const char* label) {
    for (tobj* o = arch ? arch->EArch.instances : nullptr; o; o = o->next)
        if (std::strcmp(o->payload.instance->label, label) == 0) return o->payload.instance;
    return nullptr;
}

int count(tobj* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}
}  // namespace

// Every refused command line must exit 1 and print the usage line somewhere in its output. An
// unknown option must also name itself.
TEST(GlimtCli, RefusedCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* also;
    } cases[] = {
        {{}, nullptr},
        {{"a.vhd"}, nullptr},
        {{"a.vhd", "b.vpt", "c"}, nullptr},
        {{"-x", "a.vhd"}, "Invalid option: -x"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{glimt()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        bvtest::RunResult r = bvtest::run(argv);
        EXPECT_EQ(r.status, 1) << c.args.size();
        EXPECT_NE(r.out.find(kUsage), std::string::npos) << r.out;
        if (c.also) {
            EXPECT_NE(r.out.find(c.also), std::string::npos) << r.out;
        }
    }
}

TEST(GlimtCli, MissingSourceAndMissingOutputDirectory) {
    bvtest::TempDir dir;
    // A missing source exits 1 with a message naming the file, and no output file is created.
    bvtest::RunResult r = bvtest::run({glimt(), dir.file("none.vhd"), dir.file("out.vpt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cannot open source file " + dir.file("none.vhd") + ".\n");
    EXPECT_FALSE(bvtest::file_exists(dir.file("out.vpt")));

    bvtest::write_file(dir.file("e.vhd"), "entity e is end;\n");
    // An output path in a directory that does not exist still gives exit status 0 and no message.
    r = bvtest::run({glimt(), dir.file("e.vhd"), dir.file("no/such/dir/out.vpt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST(GlimtCli, ParserGiveUpIsFatal) {
    // a fraction of more than 255 digits makes the parser give up
    Scan s("entity e is generic (n : real := 1." + std::string(300, '1') + "); end;\n");
    EXPECT_EQ(s.result.status, 1);
    EXPECT_EQ(s.result.out, "Fatal error in incremental parser\n");
    EXPECT_EQ(s.file, nullptr);
}

TEST(GlimtScan, DesignUnitsPortsAndInstances) {
    Scan s(bvtest::read_file(bvtest::source_dir() + "/tests/glimt/fixtures/design.vhd"));
    ASSERT_EQ(s.result.status, 0) << s.result.out;
    EXPECT_EQ(s.result.out, "");
    ASSERT_NE(s.file, nullptr) << last_read_error;
    EXPECT_EQ(std::string(s.file->name), s.dir.file("in.vhd"));
    // The scanner records a scan_time of 0 in the written file.
    EXPECT_EQ(s.file->scan_time, 0u);
    EXPECT_EQ(count(s.file->units), 3);  // a package body adds no unit

    tunit* alu = unit(s.file, "alu");
    ASSERT_NE(alu, nullptr);
    ASSERT_EQ(alu->tag, (kword)Eentity_tag);
    EXPECT_EQ(alu->Eentity.line, 4u);
    EXPECT_EQ(count(alu->Eentity.context), 3);  // ieee, work, ieee.std_logic_1164
    EXPECT_EQ(count(alu->Eentity.generics), 2);
    tformal* width = formal(alu->Eentity.generics, "width");
    ASSERT_NE(width, nullptr);
    EXPECT_STREQ(width->type, "integer");
    struct Port {
        const char* name;
        int mode;
        const char* type;
        unsigned line;
    } ports[] = {
        {"a", EInput_tag, "bit_vector(width - 1 downto 0)", 6},
        {"b", EInput_tag, "bit_vector(width - 1 downto 0)", 6},
        {"op", EInput_tag, "bit", 7},  // no mode: in
        {"y", EOutput_tag, "bit_vector(width - 1 downto 0)", 8},
        {"z", EInOut_tag, "bit", 9},
    };
    ASSERT_EQ(count(alu->Eentity.ports), 5);
    tobj* o = alu->Eentity.ports;
    for (const Port& p : ports) {  // kept in source order
        ASSERT_NE(o, nullptr);
        tformal* f = o->payload.formal;
        EXPECT_STREQ(f->name, p.name);
        // Each mode node's tag is compared against the expected kword.
        EXPECT_EQ(f->mode->tag, (kword)p.mode) << p.name;
        EXPECT_STREQ(f->type, p.type);
        EXPECT_EQ(f->line, p.line) << p.name;
        o = o->next;
    }

    tunit* rtl = unit(s.file, "rtl");
    ASSERT_NE(rtl, nullptr);
    EXPECT_STREQ(rtl->EArch.entity, "alu");
    EXPECT_EQ(count(rtl->EArch.declarations), 3);  // zero, t1, t2
    struct Inst {
        const char* label;
        int kind;
        const char* unit;
        const char* arch;
        unsigned line;
    } insts[] = {
        {"u1", EComponentRef_tag, "adder", nullptr, 20},
        {"u2", EComponentRef_tag, "adder", nullptr, 22},
        {"u3", EEEntityRef_tag, "work.alu", "rtl", 23},
        {"u4", EEConfigRef_tag, "work.cfg", nullptr, 24},
        {"u5", EComponentRef_tag, "adder", nullptr, 25},
    };
    EXPECT_EQ(count(rtl->EArch.instances), 5);
    // Instances are looked up by label, not position. Each must carry the line of its statement
    // and the expected reference kind.
    for (const Inst& i : insts) {
        tinstance* in = instance(rtl, i.label);
        ASSERT_NE(in, nullptr) << i.label;
        EXPECT_EQ(in->line, i.line) << i.label;
        ASSERT_EQ(in->unit->tag, (kword)i.kind) << i.label;
        // Only the member that matches the reference kind is checked.
        if (i.kind == EComponentRef_tag) {
            EXPECT_STREQ(in->unit->EComponentRef.component, i.unit);
        }
        if (i.kind == EEConfigRef_tag) {
            EXPECT_STREQ(in->unit->EEConfigRef.configuration, i.unit);
        }
        if (i.kind == EEEntityRef_tag) {
            EXPECT_STREQ(in->unit->EEEntityRef.entity, i.unit);
            EXPECT_STREQ(in->unit->EEEntityRef.architecture, i.arch);
        }
    }

    tunit* defs = unit(s.file, "defs");
    ASSERT_NE(defs, nullptr);
    EXPECT_EQ(defs->tag, (kword)EPackage_tag);
    EXPECT_EQ(count(defs->EPackage.declarations), 1);
}

TEST(GlimtScan, TypesSubprogramsBlocksAndConfigurationSpecifications) {
    Scan s(bvtest::read_file(bvtest::source_dir() + "/tests/glimt/fixtures/decls.vhd"));
    ASSERT_EQ(s.result.status, 0) << s.result.out;
    ASSERT_NE(s.file, nullptr) << last_read_error;

    // declared types, sorted by name; "hidden" (a type of the package body) is not listed
    struct Type {
        const char* name;
        int tag;
    } types[] = {
        {"byte", TDSubType_tag}, {"ft", TDFile_tag},   {"mem", TDArray_tag},
        {"ptr", TDAccess_tag},   {"rec", TDRecord_tag}, {"sh", TDSubType_tag},
        {"small", TDNumeric_tag}, {"state", TDEnumeration_tag}, {"word", TDArray_tag},
    };
    ttypedecl* t = s.file->types;
    for (const Type& e : types) {
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_STREQ(t->name, e.name);
        ASSERT_NE(t->def, nullptr) << e.name;
        EXPECT_EQ(t->def->tag, (kword)e.tag) << e.name;
        if (std::strcmp(e.name, "mem") == 0) {
            tindex* i = t->def->TDArray.indexes;
            // mem must have exactly two index types, natural then integer, and element type word.
            ASSERT_TRUE(i && i->next && !i->next->next);
            EXPECT_STREQ(i->name, "natural");
            EXPECT_STREQ(i->next->name, "integer");
            EXPECT_STREQ(t->def->TDArray.element, "word");
        }
        if (std::strcmp(e.name, "rec") == 0) {
            trecfield* f = t->def->TDRecord.fields;
            // rec must have at least three fields: the second named b, the third typed integer.
            ASSERT_TRUE(f && f->next && f->next->next);
            EXPECT_STREQ(f->next->name, "b");
            EXPECT_STREQ(f->next->next->type, "integer");
        }
        t = t->next;
    }
    // The list must end right after the nine expected entries, so no extra type is recorded.
    EXPECT_EQ(t, nullptr);

    // package items: the types with their texts, and the body's function with
    // its parameters and variable
    tunit* p = unit(s.file, "p");
    ASSERT_NE(p, nullptr);
    struct Text {
        const char* name;
        const char* text;
    } texts[] = {
        {"state", "(idle, run, stop)"}, {"word", "array of bit"}, {"rec", "record"}, {"ptr", "rec"},
        {"ft", "integer"}, {"small", "range 0 to 9"}, {"byte", "bit_vector"}, {"hidden", "range 0 to 1"},
    };
    // Each name must appear among package p's type declarations with exactly this definition text.
    // The text is a short form, such as "record" or "rec" for an access type. "hidden" is found
    // here although s.file->types leaves it out.
    for (const Text& e : texts) {
        bool found = false;
        for (tobj* o = p->EPackage.declarations; o; o = o->next) {
            tdeclaration* d = o->payload.decl;
            if (d->tag == EType_tag && std::strcmp(d->EType.name, e.name) == 0) {
                found = true;
                EXPECT_STREQ(d->EType.definition, e.text) << e.name;
            }
        }
        EXPECT_TRUE(found) << e.name;
    }
    tdeclaration* f = nullptr;
    for (tobj* o = p->EPackage.declarations; o; o = o->next)
        if (o->payload.decl->tag == EFunction_tag) f = o->payload.decl;
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->EFunction.return_type, "integer");
    ASSERT_EQ(count(f->EFunction.parameters), 2);
    // The second parameter must be a signal parameter.
    EXPECT_EQ(f->EFunction.parameters->next->payload.formal->kind->tag, (kword)ESignal_tag);
    EXPECT_EQ(count(f->EFunction.declarations), 1);

    // architecture: configuration specifications, a block with a signal, an
    // instance inside a generate statement
    tunit* a = unit(s.file, "a");
    ASSERT_NE(a, nullptr);
    int specs = 0;
    // Every declaration of architecture a must be a configuration specification; any other tag
    // fails the test at once.
    for (tobj* o = a->EArch.declarations; o; o = o->next) {
        tdeclaration* d = o->payload.decl;
        ASSERT_EQ(d->tag, (kword)EConfigspec_tag);
        ++specs;
        const char* c = d->EConfigspec.component;
        // Component c uses a listed instance set bound to an entity with architecture y. Component
        // d uses "all" bound to a configuration. The third uses "others" bound to open.
        if (std::strcmp(c, "c") == 0) {
            EXPECT_EQ(d->EConfigspec.instances->tag, (kword)EListed_tag);
            EXPECT_EQ(d->EConfigspec.binding->tag, (kword)EEntityRef_tag);
            EXPECT_STREQ(d->EConfigspec.binding->EEntityRef.architecture, "y");
        } else if (std::strcmp(c, "d") == 0) {
            EXPECT_EQ(d->EConfigspec.instances->tag, (kword)EAll_tag);
            EXPECT_EQ(d->EConfigspec.binding->tag, (kword)EConfigRef_tag);
        } else {
            EXPECT_EQ(d->EConfigspec.instances->tag, (kword)EOthers_tag);
            EXPECT_EQ(d->EConfigspec.binding->tag, (kword)EOpen_tag);
        }
    }
    EXPECT_EQ(specs, 3);
    ASSERT_EQ(count(a->EArch.blocks), 1);
    EXPECT_STREQ(a->EArch.blocks->payload.block->label, "b1");
    EXPECT_EQ(count(a->EArch.blocks->payload.block->declarations), 1);
    // The instance u sits inside a generate statement, yet it is still found in the architecture's
    // instance list.
    EXPECT_NE(instance(a, "u"), nullptr);
}

TEST(GlimtScan, ContextClausesAndInstancesWithoutItems) {
    Scan s("library ieee; use ieee.pkg; use IEEE.math.all;\n"
           "entity e is end;\n"
           "architecture a of e is begin\n"
           "  i1 : f(1);\n"                        // a call, not an instance
           "  i2 : ENTITY work.e port map (a);\n"  // the kind text is compared exactly
           "end;\n");
    ASSERT_EQ(s.result.status, 0);
    tunit* e = unit(s.file, "e");
    ASSERT_NE(e, nullptr);
    int libraries = 0, packages = 0;
    for (tobj* o = e->Eentity.context; o; o = o->next) {
        tcontext* c = o->payload.context;
        if (c->tag == ELibraryRef_tag) {
            ++libraries;
            EXPECT_STREQ(c->ELibraryRef.library, "ieee");
        } else {
            ++packages;  // only library.package.item makes a package reference
            EXPECT_STREQ(c->EPackageRef.library, "ieee");
            EXPECT_STREQ(c->EPackageRef.package, "math");
        }
    }
    EXPECT_EQ(libraries, 1);
    EXPECT_EQ(packages, 1);
    // Neither statement yields an instance, so the architecture's list stays empty.
    EXPECT_EQ(unit(s.file, "a")->EArch.instances, nullptr);
}

TEST(GlimtScan, SyntaxErrorsKeepWhatWasRecognised) {
    // A syntax error inside a port map does not stop the scan. Exit status stays 0, and both
    // entities and the instance u1 are still recorded.
    Scan s("entity a is port (p : in bit); end;\n"
           "architecture x of a is begin u1 : c port map (p => (1 +), q); end;\n"
           "entity b is end;\n");
    ASSERT_EQ(s.result.status, 0);
    ASSERT_NE(s.file, nullptr);
    EXPECT_NE(unit(s.file, "a"), nullptr);
    EXPECT_NE(unit(s.file, "b"), nullptr);
    EXPECT_NE(instance(unit(s.file, "x"), "u1"), nullptr);
}

TEST(GlimtScan, RelativeNameTabsAndLineEnds) {
    // The input name is made absolute with "." and ".." folded; TABs count as
    // eight blanks in offsets; CR LF and a missing last line end change nothing.
    bvtest::TempDir dir;
    mkdir(dir.file("sub").c_str(), 0755);
    const std::string lf = "entity e is\n  port\t(q : bit);\nend;";
    const std::string crlf = "entity e is\r\n  port\t(q : bit);\r\nend;\r\n";
    std::string outputs[2];
    int i = 0;
    for (const std::string& text : {lf, crlf}) {
        bvtest::write_file(dir.file("e.vhd"), text);
        // Both paths are relative, with the temporary directory as the working directory. The
        // recorded name must be the absolute path of e.vhd.
        bvtest::RunResult r = bvtest::run({glimt(), "./sub/../e.vhd", "out.vpt"}, "", {}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        tfile* f = read_tfile_file(dir.file("out.vpt").c_str());
        ASSERT_NE(f, nullptr) << last_read_error;
        EXPECT_EQ(std::string(f->name), dir.file("e.vhd"));
        tformal* q = formal(f->units->payload.unit->Eentity.ports, "q");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->line, 2u);
        EXPECT_EQ(q->position, 11u + 6u + 8u + 1u);  // a formal's position is where its name node starts: after "("
        free_tfile(f);
        outputs[i++] = bvtest::read_file(dir.file("out.vpt"));
    }
    // Both line-end styles must give byte-identical output files.
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(GlimtScan, EmptyFileAndOverlongLines) {
    Scan empty("");
    ASSERT_EQ(empty.result.status, 0);
    ASSERT_NE(empty.file, nullptr);
    EXPECT_EQ(empty.file->units, nullptr);
    // a physical line of more than 1023 characters becomes two lines
    Scan s("-- " + std::string(1500, 'x') + "\nentity e is end;\n");
    ASSERT_EQ(s.result.status, 0);
    ASSERT_NE(s.file, nullptr);
    ASSERT_NE(unit(s.file, "e"), nullptr);
    EXPECT_EQ(unit(s.file, "e")->Eentity.line, 3u);
}

TEST(GlimtScan, ExampleCounterScansCleanly) {
    // The example counter.vhd must scan with no output and give four units. Among them, counter
    // has three ports, and bench instantiates counter as component dut.
    Scan s(bvtest::read_file(bvtest::source_dir() + "/examples/counter.vhd"));
    ASSERT_EQ(s.result.status, 0);
    EXPECT_EQ(s.result.out, "");
    ASSERT_NE(s.file, nullptr);
    EXPECT_EQ(count(s.file->units), 4);
    EXPECT_EQ(count(unit(s.file, "counter")->Eentity.ports), 3);
    tinstance* dut = instance(unit(s.file, "bench"), "dut");
    ASSERT_NE(dut, nullptr);
    EXPECT_STREQ(dut->unit->EComponentRef.component, "counter");
}
