/*
 * Implements SemTest, which runs the analyzer's global state inside one test. start moves into a
 * private temporary directory, rebuilds the analyzer context, sends its messages to a temporary
 * file and turns fatal exits into SemFatal exceptions. source and compile both feed text to the
 * scanner and read the first token: source uses an anonymous temporary file, while compile writes
 * a real design file and compiles it into the work library. messages reads only the output added
 * since its last call. A test needs start to run, which SetUp does, before source or compile, and
 * TearDown releases the streams and global tables.
 */
#include "sem_fixture.h"

#include <unistd.h>

#include <fstream>

#include "bvtest.h"
#include "bfield.h"
#include "codestream.h"
#include "objfile.h"
#include "units_env.h"

namespace {
// A single directory serves the whole test program; it is created on first use and shared by every
// test in the process.
bvtest::TempDir& temp_dir() {
    static bvtest::TempDir dir;
    return dir;
}
} // namespace

void SemTest::start(bool vhdl93) {
    close_source();
    // Temporary code files go to the working directory: one of our own, so
    // test programs running side by side do not share them.
    if (chdir(temp_dir().path().c_str()) != 0) ADD_FAILURE() << "chdir " << temp_dir().path();
    // Closing the previous output file lets start be called many times in one test without leaking
    // a handle.
    if (out_) std::fclose(out_);
    reset_context();
    out_ = std::tmpfile();
    // A new output file starts empty, so reading restarts at offset 0.
    read_pos_ = 0;
    actx().out = out_;
    // Throwing unwinds from the analyzer's exit path to the catch blocks in the helpers, so the
    // program does not end.
    actx().exit_hook = [](int status) { throw SemFatal{status}; };
    fresh_analyzer_environment(vhdl93);
    init_parser_sets();
    object_stream = nullptr;
    keep_file_origins = 1;
}

void SemTest::close_source() {
    // Each new source gets a new follow set, which follow builds again when it is next needed.
    if (follow_) free_set(follow_);
    follow_ = nullptr;
    // Code streams are removed only when a main stream exists, so calling close_source twice is
    // harmless.
    if (code_stream_main) remove_code_streams();
    if (src_) std::fclose(src_);
    src_ = nullptr;
}

void SemTest::TearDown() {
    close_source();
    free_name_map();
    reset_scopes();
    actx().out = stdout;
    actx().exit_hook = nullptr;
    if (object_stream) std::fclose(object_stream);
    object_stream = nullptr;
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void SemTest::source(const std::string& text) {
    close_source();
    src_ = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), src_);
    // The rewind is needed because fwrite leaves the position at the end, and the scanner must
    // read from the start.
    std::rewind(src_);
    actx().source_path = "test.vhd";
    scanner_open(src_);
    next_char();
    open_code_stream();
    next_token();
}

const TokenSet* SemTest::follow() {
    if (!follow_) {
        // The set is built once per source and kept until close_source frees it.
        follow_ = get_set(500);
        set_add(follow_, TK_EOF);
        set_add(follow_, TK_SEMICOLON);
    }
    return follow_;
}

std::string SemTest::messages() {
    std::string all;
    // The flush makes the bytes the analyzer wrote visible to the read that follows.
    std::fflush(out_);
    std::fseek(out_, read_pos_, SEEK_SET);
    char buf[2048];
    while (std::fgets(buf, sizeof buf, out_)) all += buf;
    // Later calls start from here; for example, two warnings printed before one call are returned
    // once, and the next call returns "" unless more was printed.
    read_pos_ = std::ftell(out_);
    return all;
}

std::string SemTest::dir() const { return temp_dir().path(); }

int SemTest::compile(const std::string& text, const std::string& file) {
    std::string path = temp_dir().file(file);
    {
        // The inner block closes the stream, so the text is on disk before fopen reads it.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << text;
    }
    close_source();
    src_ = std::fopen(path.c_str(), "rb");
    AnalyzerContext& c = actx();
    c.source_path = path;
    c.index_file = temp_dir().file("work.lib");
    c.have_search_path = true;
    c.search_path = temp_dir().path();
    int kind = 0, id = 0;
    // The kind is not used; only the id of "work" becomes the working library.
    prs_intern_in(name_table(), "work", &kind, &id);
    c.working_library_id = id;
    c.id_toc = name_id("TOC");
    c.id_toc_v = name_id("TOC_V");
    c.id_roc = name_id("ROC");
    c.id_roc_v = name_id("ROC_V");
    // For ".../t.vhd" the object file is ".../t.an", and its id comes from the bare name "t.an".
    std::string obj = path.substr(0, path.rfind('.')) + ".an";
    c.object_name_id = name_id(obj.substr(obj.rfind('/') + 1).c_str());
    scanner_open(src_);
    next_char();
    open_code_stream();
    next_token();
    try {
        // Returns the analyzer's own result; only a fatal error is mapped to -1.
        return compile_design_file(obj.c_str());
    } catch (const SemFatal&) {
        return -1;
    }
}

std::string SemTest::code_bytes() {
    // The main stream is write-only: read its file in the working directory.
    std::string bytes;
    if (!code_stream_main) return bytes;
    // Flushing first puts every written byte into the file; the relative path works because start
    // changed into the temporary directory.
    std::fflush(code_stream_main);
    std::FILE* in = std::fopen("$$code$$.an", "rb");
    if (!in) return bytes;
    int ch;
    while ((ch = std::fgetc(in)) != EOF) bytes.push_back(static_cast<char>(ch));
    std::fclose(in);
    return bytes;
}
