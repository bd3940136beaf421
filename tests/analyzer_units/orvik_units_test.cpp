// Design files compiled by orvik into object files and library indexes, and
// libraries read back through index files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "bvtest.h"
#include "context.h"
#include "objdump.h"
#include "units_env.h"

namespace {

// Path of the staged orvik binary. LibraryClausesAndOtherLibraries passes it to bvtest::run
// directly so it can choose another working directory and VHDLPATH.
std::string orvik() { return bvtest::stage_dir() + "/orvik"; }

// Runs orvik in the test directory with VHDLPATH set empty. Tests that need another library
// directory call bvtest::run themselves.
bvtest::RunResult compile(const bvtest::TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), orvik());
    return bvtest::run(args, "", {{"VHDLPATH", ""}}, dir.path(), 60);
}

// Output after the two banner lines.
std::string body(const std::string& out) {
    // Skips the first two lines. If fewer than two newlines exist, npos + 1 wraps to 0 or the
    // second find fails, and the whole output is returned. For "B1\nB2\nrest" the result is
    // "rest".
    size_t p = out.find('\n');
    p = out.find('\n', p + 1);
    return p == std::string::npos ? out : out.substr(p + 1);
}

// Lists the directory without "." and "..". The names are sorted so comparisons do not depend on
// readdir order. If the directory cannot be opened, the list is empty.
std::vector<std::string> dir_names(const bvtest::TempDir& d) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(d.path().c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Builds an expected index: a 4-byte count of lines, lowest byte first, then each line ending in
// "\r\n". For two lines the prefix is the bytes 2, 0, 0, 0.
std::string index_bytes(const std::vector<std::string>& lines) {
    std::string s(4, '\0');
    uint32_t n = static_cast<uint32_t>(lines.size());
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Source with a process, a case statement, a function and nested generates, compiled as entity e
// and architecture a.
const char kEntityArch[] =
    "entity e is\n"
    "  port (a : in bit; b : out bit);\n"
    "end e;\n"
    "\n"
    "architecture a of e is\n"
    "  signal s : bit;\n"
    "  function f (x : integer) return integer is\n"
    "  begin\n"
    "    if x > 0 then return 1; end if;\n"
    "    return 0;\n"
    "  end;\n"
    "begin\n"
    "  p : process (a) begin\n"
    "    case a is when '1' => b <= '0'; when others => b <= '1'; end case;\n"
    "  end process;\n"
    "  g : for i in 0 to 1 generate\n"
    "    q : if true generate end generate;\n"
    "  end generate;\n"
    "end architecture a;\n";

const char kPackage[] =
    "package p is\n"
    "  constant c : integer := 3;\n"
    "  type r is record x : integer; end record;\n"
    "end package p;\n"
    "package body p is\n"
    "  procedure q is begin null; end procedure;\n"
    "end package body p;\n";

TEST(OrvikUnits, EntityAndArchitectureCompileIntoObjectFileAndIndex) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("e.vhd"), kEntityArch);
    auto r = compile(d, {"-Owork.lib", "e.vhd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(body(r.out), "Compiling entity e\nCompiling architecture a of entity e\ne.vhd compiled successfully\n");
    std::string obj = bvtest::read_file(d.file("e.an"));
    // The object file must begin with a fixed byte sequence, followed by the source path exactly
    // as d.file gives it and a NUL. The last four bytes are compared with a fixed value.
    std::string header = std::string("\x0D\xA3\x04\x42\xD7\x09\x5D") + d.file("e.vhd") + '\0';
    ASSERT_GE(obj.size(), header.size() + 4);
    EXPECT_EQ(obj.substr(0, header.size()), header);
    EXPECT_EQ(obj.substr(obj.size() - 4), std::string("\x1D\0\0\0", 4));
    std::string an = d.file("e.an");
    // Index entries follow the order of units in the file, entity first, and each entry starts
    // with the object file path.
    EXPECT_EQ(bvtest::read_file(d.file("work.lib")),
              index_bytes({an + "\xA8" "e\xA9" "E", an + "\xA8" "a\xA9" "A e"}));
    // Only the object file and the index are created beside the source.
    EXPECT_EQ(dir_names(d), (std::vector<std::string>{"e.an", "e.vhd", "work.lib"}));
    std::string dump = read_back(an);
    EXPECT_EQ(dump.find("FAILED"), std::string::npos) << dump;
    EXPECT_NE(dump.find("units: 2"), std::string::npos) << dump;
}

TEST(OrvikUnits, Vhdl87WritesItsLanguageByte) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("e.vhd"), "entity e is end e;\n");
    auto r = compile(d, {"-87", "e.vhd"});
    EXPECT_EQ(r.status, 0);
    std::string obj = bvtest::read_file(d.file("e.an"));
    ASSERT_GE(obj.size(), 7u);
    // With -87, the byte at offset 6 of the object file must be 'W'.
    EXPECT_EQ(obj[6], 'W');
    EXPECT_EQ(read_back(d.file("e.an"), false).find("FAILED"), std::string::npos);
}

TEST(OrvikUnits, PackagesOfTheLibraryAreUsedFromAnotherFile) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("p.vhd"), kPackage);
    bvtest::write_file(d.file("e.vhd"), kEntityArch);
    bvtest::write_file(d.file("t.vhd"),
                       "library work;\nuse work.p.all;\nentity t is end;\n"
                       "architecture x of t is begin end;\n"
                       "architecture y of e is begin end y;\n");
    // p.vhd compiles first, then e.vhd, so that t.vhd can use package p and add architecture y to
    // entity e from a third file.
    auto r = compile(d, {"-Owork.lib", "p.vhd"});
    EXPECT_EQ(body(r.out), "Compiling package p\nCompiling package body p\np.vhd compiled successfully\n");
    EXPECT_EQ(compile(d, {"-Owork.lib", "e.vhd"}).status, 0);
    r = compile(d, {"-Owork.lib", "t.vhd"});
    EXPECT_EQ(r.status, 0) << r.out;
    // Architecture y of entity e compiles from t.vhd, so an architecture can live in a different
    // file from its entity.
    EXPECT_EQ(body(r.out),
              "Compiling entity t\nCompiling architecture x of entity t\nCompiling architecture y of entity e\n"
              "t.vhd compiled successfully\n");
    std::string idx = bvtest::read_file(d.file("work.lib"));
    ASSERT_GE(idx.size(), 4u);
    // Only the lowest byte of the count is checked; a count of six fits in it.
    EXPECT_EQ(idx[0], 6);  // p, e, a, t, x, y
    for (const char* f : {"p.an", "e.an", "t.an"}) {
        SCOPED_TRACE(f);
        std::string dump = read_back(d.file(f));
        EXPECT_EQ(dump.find("FAILED"), std::string::npos) << dump;
    }
    // The package body alone, in a file of its own, finds its package.
    bvtest::write_file(d.file("pb.vhd"), "package body p is end;\n");
    // pb.vhd is a new file, so the body has to find package p through the library entry compiled
    // from p.vhd.
    r = compile(d, {"-Owork.lib", "pb.vhd"});
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(OrvikUnits, LibraryErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // expected output lines after the banner
    };
    bvtest::TempDir d;
    // A library clause naming a library whose file cannot be opened aborts the compile, and no
    // object file is written.
    bvtest::write_file(d.file("m.vhd"), "library nolib;\nentity m is end;\n");
    auto r = compile(d, {"-Owork.lib", "m.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("m.vhd(1): Error C0142 : Library file nolib could not be opened\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error Aborting compile\n"), std::string::npos);
    EXPECT_FALSE(bvtest::file_exists(d.file("m.an")));

    // Damaged object files of the working library.
    bvtest::write_file(d.file("e.vhd"), "entity e is end;\n");
    bvtest::write_file(d.file("a.vhd"), "architecture a of e is begin end;\n");
    ASSERT_EQ(compile(d, {"-Owork.lib", "e.vhd"}).status, 0);
    std::string good = bvtest::read_file(d.file("e.an"));
    // Makes three copies of a good object file: one with byte 1 of the header changed, one with
    // byte 5 set to 8, and one holding only the first half. Each must give its own error when
    // a.vhd loads entity e.
    std::string bad_magic = good, v8 = good, truncated = good.substr(0, good.size() / 2);
    bad_magic[1] = 'x';
    v8[5] = 8;
    const std::pair<std::string, std::string> damaged[] = {
        {bad_magic, "Error C0179 : Invalid object file"},
        {v8, "Error C0180 : Incompatible object file"},
        {truncated, "Error C0190 : Error reading object file"},
    };
    // e.an is replaced before each run. Because a.vhd needs entity e, each run reads the damaged
    // file, and the failure must leave no a.an.
    for (const auto& [bytes, message] : damaged) {
        SCOPED_TRACE(message);
        bvtest::write_file(d.file("e.an"), bytes);
        r = compile(d, {"-Owork.lib", "a.vhd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Aborting compile"), std::string::npos);
        EXPECT_FALSE(bvtest::file_exists(d.file("a.an")));
    }
    // A VHDL'93 object file in VHDL'87 mode.
    bvtest::write_file(d.file("e.an"), good);
    r = compile(d, {"-87", "-Owork.lib", "a.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode"), std::string::npos) << r.out;
}

TEST(OrvikUnits, AFileWithAnErrorLeavesNoObjectAndTheIndexUnchanged) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("e.vhd"), "entity e is end;\n");
    ASSERT_EQ(compile(d, {"-Owork.lib", "e.vhd"}).status, 0);
    // Snapshot of the index after the good compile. Every failing case below must leave both the
    // index and the directory exactly as they are.
    std::string index = bvtest::read_file(d.file("work.lib"));
    struct Case {
        const char* source;
        const char* message;
    };
    // The cases cover wrong closing names, an architecture named after its entity, a truncated
    // entity, and a configuration of an unknown entity. Each one fails in f.vhd while e stays
    // listed.
    const Case cases[] = {
        {"entity f is end g;\n", "C0056 : Simple name must be the name of the entity"},
        {"architecture a of f is begin end b;\n", "C0056 : Simple name must be the design name"},
        {"architecture e of e is begin end;\n",
         "C0039 : Error duplicate definition, architecture name must be different from the entity name"},
        {"package q is end package r;\n", "C0056 : Simple name must be the name of the package"},
        {"entity f is\n", "C0049 : Syntax error"},
        {"configuration c of nothing is for a end for; end c;\n", "C0044 : nothing is an undefined entity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        bvtest::write_file(d.file("f.vhd"), c.source);
        auto r = compile(d, {"-Owork.lib", "f.vhd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // f.an must never appear, and work.lib must match the snapshot byte for byte.
        EXPECT_EQ(dir_names(d), (std::vector<std::string>{"e.an", "e.vhd", "f.vhd", "work.lib"}));
        EXPECT_EQ(bvtest::read_file(d.file("work.lib")), index);
    }
    // An unknown entity: the body is analysed against the error entity.
    bvtest::write_file(d.file("f.vhd"), "architecture a of nothing is begin end;\n");
    // This run sits outside the loop and checks only the messages, not the directory or the index.
    auto r = compile(d, {"-Owork.lib", "f.vhd"});
    EXPECT_NE(r.out.find("Compiling architecture a of entity unknown\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("C0044 : nothing is an undefined entity"), std::string::npos);
}

TEST(OrvikUnits, IndexKeepsEveryUnitOfTheLibrary) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("e1.vhd"), "entity e1 is end;\narchitecture rtl of e1 is begin end;\n");
    bvtest::write_file(d.file("e2.vhd"), "entity e2 is end;\narchitecture rtl of e2 is begin end;\n");
    // The option's spelling of the index does not matter: one file, lower
    // case. Units already listed come back in reverse order behind the new ones.
    ASSERT_EQ(compile(d, {"-OWORK.lib", "e1.vhd"}).status, 0);
    ASSERT_EQ(compile(d, {"-OWork.lib", "e2.vhd"}).status, 0);
    EXPECT_FALSE(bvtest::file_exists(d.file("WORK.lib")));
    std::string a1 = d.file("e1.an"), a2 = d.file("e2.an");
    EXPECT_EQ(bvtest::read_file(d.file("work.lib")),
              index_bytes({a2 + "\xA8" "e2\xA9" "E", a2 + "\xA8" "rtl\xA9" "A e2", a1 + "\xA8" "rtl\xA9" "A e1",
                           a1 + "\xA8" "e1\xA9" "E"}));
    // Recompiling a file that lost a unit drops its entry.
    bvtest::write_file(d.file("e1.vhd"), "entity e1 is end;\n");
    ASSERT_EQ(compile(d, {"-Owork.lib", "e1.vhd"}).status, 0);
    // Recompiling e1 with only its entity puts e1 first. It is followed by e2's remaining entries
    // reversed again: rtl of e2, then e2.
    EXPECT_EQ(bvtest::read_file(d.file("work.lib")),
              index_bytes({a1 + "\xA8" "e1\xA9" "E", a2 + "\xA8" "rtl\xA9" "A e2", a2 + "\xA8" "e2\xA9" "E"}));
}

TEST(OrvikUnits, LibraryClausesAndOtherLibraries) {
    bvtest::TempDir d;
    mkdir(d.file("lib").c_str(), 0777);
    bvtest::write_file(d.file("lib/q.vhd"), "package q is end;\nentity le is end;\n");
    // Compiles q.vhd inside lib/ with its own index mylib.lib, so mylib exists only in that
    // directory.
    auto r = bvtest::run({orvik(), "-Omylib.lib", "q.vhd"}, "", {{"VHDLPATH", ""}}, d.file("lib"), 60);
    ASSERT_EQ(r.status, 0) << r.out;
    bvtest::write_file(d.file("u.vhd"),
                       "library std, mylib;\nuse std.textio.all;\nuse mylib.q.all;\nentity u is end;\n"
                       "architecture a of u is begin end;\n");
    // VHDLPATH points at lib/ so that mylib is found from the test directory, while std.textio is
    // used in the same file.
    r = bvtest::run({orvik(), "-Owork.lib", "u.vhd"}, "", {{"VHDLPATH", d.file("lib")}}, d.path(), 60);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string dump = read_back(d.file("u.an"));
    EXPECT_EQ(dump.find("FAILED"), std::string::npos) << dump;
    // A use of a declaration the package lacks.
    bvtest::write_file(d.file("v.vhd"), "library mylib;\nuse mylib.q.nothing;\nentity v is end;\n");
    // Package q exists but declares nothing, so naming a declaration in it must fail with C0139.
    r = bvtest::run({orvik(), "-Owork.lib", "v.vhd"}, "", {{"VHDLPATH", d.file("lib")}}, d.path(), 60);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("C0139 : Undefined object in selected scope"), std::string::npos) << r.out;
}

TEST(OrvikUnits, DesignFileForms) {
    // The architecture contains a record, a physical type, a component, an attribute and a
    // procedure with loops. It also has instances written with and without the component keyword,
    // a block and a postponed process. No entity c exists, so u1 and u2 stay unbound and the
    // warning is expected.
    const char* const kBusy =
        "entity busy is generic (n : integer := 2); port (clk : in bit); end;\n"
        "architecture rtl of busy is\n"
        "  type rec is record a : integer; b : bit; end record;\n"
        "  type dist is range 0 to 1000 units mm; cm = 10 mm; end units;\n"
        "  component c is port (x : in bit); end component;\n"
        "  function f return integer;\n"
        "  attribute foreign : string;\n"
        "  attribute foreign of f : function is \"x\";\n"
        "  procedure p (signal s : in bit) is begin\n"
        "    for i in 1 to 3 loop next when i = 2; end loop;\n"
        "    while false loop end loop;\n"
        "  end procedure p;\n"
        "begin\n"
        "  u1 : component c port map (x => clk);\n"
        "  u2 : c port map (clk);\n"
        "  b : block is begin end block b;\n"
        "  postponed process begin wait; end postponed process;\n"
        "end architecture rtl;\n";
    // `output` must equal the whole text after the banner. `in_dump`, when set, must occur in the
    // read-back dump.
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> options;
        const char* output;  // after the banner
        int status;
        const char* in_dump = nullptr;  // expected in the read-back graph
    };
    // "comments only" produces the success line and no units. "vendor ports" expects warning C0012
    // for entity TOC, with the architecture name printed in upper case although the source writes
    // toc_v. The -n option removes that warning.
    const Case cases[] = {
        {"comments only", "-- nothing here\n", {}, "f.vhd compiled successfully\n", 0},
        {"end entity name", "entity e is end entity e;\n", {}, "Compiling entity e\nf.vhd compiled successfully\n", 0},
        {"busy parts", kBusy, {},
         "Compiling entity busy\nCompiling architecture rtl of entity busy\n"
         "f.vhd(17): Warning C0007 : Architecture has unbound instances (ex. u1)\n 1 warning(s)\n",
         0, "rtl:26 f64 "},  // an architecture with instances
        {"no instances", "entity e is end;\narchitecture a of e is begin b : block begin end block; end;\n", {},
         "Compiling entity e\nCompiling architecture a of entity e\nf.vhd compiled successfully\n", 0, "a:26 f0 "},
        {"configuration", "entity e is end;\narchitecture a of e is begin end;\n"
                          "entity top is end;\narchitecture s of top is component e end component; begin u : e; end;\n"
                          "configuration c of top is for s for all : e use entity work.e(a); end for; end for; end configuration c;\n",
         {}, "Compiling entity e\nCompiling architecture a of entity e\nCompiling entity top\n"
             "Compiling architecture s of entity top\nCompiling configuration c\nf.vhd compiled successfully\n", 0, "c:28 "},
        {"vendor ports", "entity TOC is end;\narchitecture toc_v of toc is begin end;\n", {},
         "Compiling entity TOC\nCompiling architecture TOC_V of entity TOC\n"
         "f.vhd(2): Warning C0012 : Non-standard port map initialization detected (use -noxilinx to disable)\n 1 warning(s)\n", 0},
        {"vendor ports off", "entity TOC is end;\narchitecture toc_v of toc is begin end;\n", {"-n"},
         "Compiling entity TOC\nCompiling architecture TOC_V of entity TOC\nf.vhd compiled successfully\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh directory, so no case sees the units of another.
        bvtest::TempDir d;
        bvtest::write_file(d.file("f.vhd"), c.source);
        std::vector<std::string> args = c.options;
        args.push_back("f.vhd");
        auto r = compile(d, args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(body(r.out), c.output);
        // Only successful runs leave an object file to read back.
        if (c.status == 0) {
            std::string dump = read_back(d.file("f.an"));
            EXPECT_EQ(dump.find("FAILED"), std::string::npos) << dump;
            if (c.in_dump) {
                EXPECT_NE(dump.find(c.in_dump), std::string::npos) << dump;
            }
        }
    }
    // VHDL'87 has no keyword after `end`.
    bvtest::TempDir d;
    // The same line compiles without options in the "end entity name" case above; with -87 it must
    // fail.
    bvtest::write_file(d.file("f.vhd"), "entity e is end entity e;\n");
    auto r = compile(d, {"-87", "f.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("C0049 : Syntax error"), std::string::npos) << r.out;
}

TEST(OrvikUnits, WorkingLibraryNamesAndOwnObject) {
    bvtest::TempDir d;
    bvtest::write_file(d.file("p.vhd"), "package p is end;\nentity e is end;\n");
    // The working library is named proj through -Oproj.lib.
    ASSERT_EQ(compile(d, {"-Oproj.lib", "p.vhd"}).status, 0);
    // The working library is visible under its own name and as work.
    bvtest::write_file(d.file("t.vhd"), "use proj.p.all;\nuse work.p.all;\nentity t is end;\n");
    // Both use clauses must resolve to package p in proj.lib.
    auto r = compile(d, {"-Oproj.lib", "t.vhd"});
    EXPECT_EQ(r.status, 0) << r.out;
    // A file does not see the units of its own old object file.
    bvtest::write_file(d.file("p.vhd"), "architecture a of e is begin end;\n");
    r = compile(d, {"-Oproj.lib", "p.vhd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("C0044 : e is an undefined entity"), std::string::npos) << r.out;
}

} // namespace
