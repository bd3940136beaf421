// Shared set-up of the front-end unit tests: a fresh context whose messages
// go to memory and whose fatal exit throws, and a source text to scan.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "context.h"
#include "diag.h"
#include "names.h"
#include "pools.h"
#include "scanner.h"
#include "tokensets.h"

struct FatalExit {};

class FrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context();
        out_ = open_memstream(&buf_, &len_);
        actx().out = out_;
        actx().exit_hook = [](int) { throw FatalExit{}; };
        init_pools();
        init_keywords();
    }
    void TearDown() override {
        if (in_) std::fclose(in_);
        std::fclose(out_);
        std::free(buf_);
    }
    // Opens `text` as the source and reads the first token, as start-up does.
    void source(const std::string& text, bool vhdl93 = true) {
        actx().vhdl93 = vhdl93 ? 1 : 0;
        actx().source_path = "t.vhd";
        if (in_) std::fclose(in_);
        in_ = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), in_);
        std::rewind(in_);
        scanner_open(in_);
        next_char();
        init_parser_sets();
        next_token();
    }
    // Every token up to END OF FILE (excluded), starting with the current one.
    std::vector<Token> all_tokens() {
        std::vector<Token> v;
        for (int guard = 0; current_token().code != TK_EOF && guard < 100000; ++guard) {
            v.push_back(current_token());
            next_token();
        }
        return v;
    }
    std::string output() {
        std::fflush(out_);
        return std::string(buf_, len_);
    }
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    char* buf_ = nullptr;
    size_t len_ = 0;
};
