// The fixture itself: sources open at their first token, compiles write
// their object files, and a rule that is not analysed yet stops the compile
// with an internal error instead of passing silently.
#include "sem_fixture.h"

#include <unistd.h>

TEST_F(SemTest, SourceOpensAtFirstToken) {
    source("entity e is end;");
    EXPECT_EQ(current_token().code, KW_ENTITY);
}

TEST_F(SemTest, CompileWritesObjectFileAndIndex) {
    EXPECT_EQ(compile("entity e is end entity e;\n", "ent.vhd"), 0) << messages();
    EXPECT_EQ(access((dir() + "/ent.an").c_str(), F_OK), 0);
    EXPECT_EQ(access((dir() + "/work.lib").c_str(), F_OK), 0);
    EXPECT_NE(messages().find("Compiling entity e"), std::string::npos);
}

TEST_F(SemTest, CodeBytesShowsMainStream) {
    source("null;");
    sequence_of_statements(1, follow());
    EXPECT_FALSE(code_bytes().empty()) << messages();
}

// A later compile in a fresh analyzer loads what an earlier one wrote.
TEST_F(SemTest, CompileUsesEarlierLibraryUnits) {
    ASSERT_EQ(compile("package pk is constant k : integer := 3; end package;\n", "pk.vhd"), 0) << messages();
    start(true);
    EXPECT_EQ(compile("use work.pk.all;\nentity e is end entity;\n"
                      "architecture a of e is signal s : integer := k; begin end architecture;\n", "use.vhd"), 0)
        << messages();
}

// A package body compiled apart from its package joins its bodies to the
// declarations also when their types come from a third object file.
TEST_F(SemTest, PackageBodyInItsOwnFileWithTypesOfAnotherPackage) {
    ASSERT_EQ(compile("package pa is type t is (x, y); end package;\n", "pa.vhd"), 0) << messages();
    start(true);
    ASSERT_EQ(compile("use work.pa.all;\npackage pb is function f(v : t) return t; end package;\n", "pb.vhd"), 0)
        << messages();
    start(true);
    EXPECT_EQ(compile("use work.pa.all;\npackage body pb is\n"
                      "  function f(v : t) return t is begin return v; end;\nend package body;\n", "pbb.vhd"), 0)
        << messages();
}
