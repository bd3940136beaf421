/*
 * Each elaborator test gets a fresh analyzer context and fresh settings, with printed messages
 * sent to a temporary file and fatal exits turned into an ElabFatal throw. Both are torn down
 * afterwards. messages() returns only the text written since its last call, and compile() writes a
 * design file and compiles it in the test directory.
 */
#include "tamsel_fixture.h"

#include <cstdio>

namespace {
// Installed as the exit hook, so a fatal error unwinds out of the elaborator as an exception that
// EXPECT_THROW can check.
[[noreturn]] void throw_fatal(int status) { throw ElabFatal{status}; }
} // namespace

void ElabTest::SetUp() {
    reset_context();
    elab::reset_settings();
    out_ = std::tmpfile();
    read_pos_ = 0;
    AnalyzerContext& c = actx();
    c.out = out_;
    c.exit_hook = throw_fatal;
    c.cleanup_hook = [] { elab::elab_cleanup(); };
    c.have_search_path = true;
    // Searching the temp directory lets the elaborator find object files made by compile().
    c.search_path = dir_.path();
    elab::install_elab_messages();
    elab::elab_init();
}

void ElabTest::TearDown() {
    elab::reset_settings();
    reset_context();
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

std::string ElabTest::messages() {
    std::fflush(out_);
    // Buffered output is flushed first, then reading starts where the last call stopped.
    std::fseek(out_, read_pos_, SEEK_SET);
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) text.append(buf, n);
    // The new end position is saved so the next call returns only later lines.
    read_pos_ = std::ftell(out_);
    return text;
}

bool ElabTest::compile(const std::string& file, const std::string& text) {
    bvtest::write_file(dir_.file(file), text);
    auto r = bvtest::run({bvtest::stage_dir() + "/orvik", file}, "", {}, dir_.path());
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0;
}
