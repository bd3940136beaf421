// Settings taken from accepted command lines.
#include "tamsel_fixture.h"

#include <unistd.h>

#include <vector>

using namespace elab;

namespace {

// The suite compiles a one-entity top.vhd once, so the object file "top" exists for every parse.
// Each parse starts from reset settings in VHDL'93 mode and appends three words: the output path,
// the top file path and the entity name.
class Options : public ElabTest {
protected:
    static void SetUpTestSuite() {
        top_ = new bvtest::TempDir();
        bvtest::write_file(top_->file("top.vhd"), "entity top is\nend top;\n");
        // Every parse opens this object file, so a failed compile here would make each later check
        // fail.
        auto r = bvtest::run({bvtest::stage_dir() + "/orvik", "top.vhd"}, "", {}, top_->path());
        ASSERT_EQ(r.status, 0) << r.out;
    }
    static void TearDownTestSuite() {
        delete top_;
        top_ = nullptr;
    }
    // Parses the options followed by "<out> <top> top" and the extra words.
    bool parse(std::vector<std::string> options, std::vector<std::string> extra = {}) {
        // Settings are reset on every call so switches from an earlier parse in the same test do
        // not carry over.
        reset_settings();
        // VHDL'93 mode is set before parsing so the "-87x" case can show that the option clears
        // it.
        actx().vhdl93 = 1;
        options.push_back(top_->file("out.dsn"));
        options.push_back(top_->file("top"));
        options.push_back("top");
        for (auto& e : extra) options.push_back(e);
        std::vector<const char*> argv;
        for (auto& o : options) argv.push_back(o.c_str());
        bool ok = elab_options(static_cast<int>(argv.size()), argv.data());
        // Printed lines are read and discarded so they do not show up in a later messages() check.
        messages();
        return ok;
    }
    static bvtest::TempDir* top_;
};
bvtest::TempDir* Options::top_ = nullptr;

} // namespace

// With no options, the pass level is 2 and chosen automatically, delay select is 2, and the
// static-reduce and VITAL options are on. No SDF or architecture is set.
TEST_F(Options, SwitchesAndValues) {
    const ElabSettings& s = settings();
    ASSERT_TRUE(parse({}));
    EXPECT_EQ(s.pass_level, 2);
    EXPECT_TRUE(s.pass_level_auto);
    EXPECT_EQ(s.delay_select, 2);
    EXPECT_TRUE(s.opt_reduce_static);
    EXPECT_TRUE(s.opt_vital);
    EXPECT_FALSE(s.sdf_on);
    EXPECT_FALSE(s.have_architecture);
    EXPECT_EQ(s.entity_name, "top");
    EXPECT_EQ(s.top_file_name, top_->file("top"));

    // Any -D fixes the pass level and clears pass_level_auto. The level comes from the leading
    // digits after "-D": "-D" and "-Dx" give 0, and "-D12abc" gives 12.
    struct LevelCase {
        const char* option;
        int level;
    } levels[] = {{"-D3", 3}, {"-D", 0}, {"-Dx", 0}, {"-D12abc", 12}};
    for (const LevelCase& c : levels) {
        ASSERT_TRUE(parse({c.option})) << c.option;
        EXPECT_EQ(s.pass_level, c.level) << c.option;
        EXPECT_FALSE(s.pass_level_auto) << c.option;
    }

    // "-sim" and "-si" set different flag pairs: fs and fn for the first, si and sr for the
    // second.
    ASSERT_TRUE(parse({"-sim"}));
    EXPECT_TRUE(s.opt_fs && s.opt_fn);
    EXPECT_FALSE(s.opt_si || s.opt_sr);
    ASSERT_TRUE(parse({"-si"}));
    EXPECT_TRUE(s.opt_si && s.opt_sr);
    EXPECT_FALSE(s.opt_fs);
    ASSERT_TRUE(parse({"-fb", "-rr", "-ul", "-oa", "-nrs", "-O0", "-ss"}));
    EXPECT_TRUE(s.opt_fb && s.opt_rr && s.opt_ul && s.opt_oa && s.opt_specialise_subprograms);
    EXPECT_FALSE(s.opt_reduce_static || s.opt_vital);
    // A later "-nss" undoes "-ss". "-min" selects delay 1, and "-max" below selects 3.
    ASSERT_TRUE(parse({"-ss", "-nss", "-min"}));
    EXPECT_FALSE(s.opt_specialise_subprograms);
    EXPECT_EQ(s.delay_select, 1);
    ASSERT_TRUE(parse({"-max", "-87x"}, {}) == false);  // the VHDL'93 top file is refused in '87 mode
    EXPECT_EQ(actx().vhdl93, 0);
    EXPECT_EQ(s.delay_select, 3);
    // Text glued to "-L" becomes the search path.
    ASSERT_TRUE(parse({"-Lsomewhere"}));
    EXPECT_EQ(actx().search_path, "somewhere");
}

// "-sdf" takes the next word as its argument and splits it at the first "=". The left part is the
// region and the rest is the file, so "a=b=c" gives region "a" and file "b=c". A word without "="
// is all file, even one starting with "-". A fifth positional word is taken as the architecture
// name.
TEST_F(Options, SdfArgumentAndArchitecture) {
    const ElabSettings& s = settings();
    struct Case {
        const char* arg;
        const char* region;
        const char* file;
    } cases[] = {{"/top/u1=d.sdf", "/top/u1", "d.sdf"}, {"-d.sdf", "", "-d.sdf"}, {"a=b=c", "a", "b=c"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(parse({"-sdf", c.arg})) << c.arg;
        EXPECT_TRUE(s.sdf_on);
        EXPECT_EQ(s.sdf_region, c.region) << c.arg;
        EXPECT_EQ(s.sdf_file, c.file) << c.arg;
    }
    ASSERT_TRUE(parse({}, {"rtl"}));
    EXPECT_TRUE(s.have_architecture);
    EXPECT_EQ(s.architecture_name, "rtl");
    // With more than four positional arguments no architecture is taken.
    ASSERT_TRUE(parse({}, {"rtl", "more"}));
    EXPECT_FALSE(s.have_architecture);
}

// With no error counted, cleanup keeps the output file but leaves it empty. Once an error is
// reported, cleanup deletes the file.
TEST_F(Options, CleanupRemovesOutputOnlyAfterErrors) {
    ASSERT_TRUE(parse({}));
    elab_cleanup();
    EXPECT_TRUE(bvtest::read_file(top_->file("out.dsn")).empty());
    EXPECT_EQ(::access(top_->file("out.dsn").c_str(), F_OK), 0);
    ASSERT_TRUE(parse({}));
    elab_error("x");
    elab_cleanup();
    EXPECT_NE(::access(top_->file("out.dsn").c_str(), F_OK), 0);
}
