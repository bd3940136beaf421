/*
 * Sets up and tears down the per-test analyzer world for UnitsTest. start sends analyzer output to
 * a temporary file and turns fatal exits into a thrown FatalStop. messages reads that file from
 * where its previous call stopped. The free helpers give tests paths in one shared temporary
 * directory and whole-file byte reads and writes.
 */
#include "units_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "bfield.h"
#include "bvtest.h"
#include "parse.h"
#include "units_env.h"

void UnitsTest::start(bool vhdl93) {
    if (out_) std::fclose(out_);
    reset_context();
    out_ = std::tmpfile();
    read_pos_ = 0;
    actx().out = out_;
    actx().exit_hook = [](int status) { throw FatalStop{status}; };
    fresh_analyzer_environment(vhdl93);
    object_stream = nullptr;
    keep_file_origins = 1;
}

void UnitsTest::TearDown() {
    free_name_map();
    reset_scopes();
    actx().out = stdout;
    if (object_stream) std::fclose(object_stream);
    object_stream = nullptr;
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

std::string UnitsTest::messages() {
    std::string all;
    std::fflush(out_);
    // read_pos_ marks the end of the text already returned, so each call yields only lines printed
    // since then. start resets it to 0 for a new output file.
    std::fseek(out_, read_pos_, SEEK_SET);
    char buf[2048];
    while (std::fgets(buf, sizeof buf, out_)) all += buf;
    read_pos_ = std::ftell(out_);
    return all;
}

std::string temp_path(const std::string& name) {
    // A function-local static, so every temp_path call in the process shares one directory.
    static bvtest::TempDir dir;
    return dir.file(name);
}

std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void put_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
