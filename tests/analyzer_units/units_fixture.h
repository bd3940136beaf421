// Fresh analyzer world per test with messages captured and fatal errors
// thrown as FatalStop.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "context.h"
#include "names.h"
#include "objfile.h"
#include "predef.h"
#include "scopes.h"

struct FatalStop {
    int status;
};

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override { start(true); }
    void TearDown() override;
    void start(bool vhdl93);
    // Message lines printed since the last call, joined with '\n'.
    std::string messages();

    std::FILE* out_ = nullptr;
    long read_pos_ = 0;
};

std::string temp_path(const std::string& name);
std::vector<unsigned char> file_bytes(const std::string& path);
void put_bytes(const std::string& path, const std::vector<unsigned char>& bytes);
