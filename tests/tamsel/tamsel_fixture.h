// Fixture of the elaborator unit tests: a fresh elaborator per test with its
// messages captured and fatal errors turned into exceptions, and object
// files compiled with orvik into a temporary directory.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bvtest.h"
#include "context.h"
#include "elab_driver.h"
#include "elab_loader.h"
#include "elab_names.h"

// Thrown in place of ending the program after a fatal error.
struct ElabFatal {
    int status;
};

class ElabTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Message lines printed since the last call.
    std::string messages();
    int errors() const { return actx().error_count; }
    // Compiles a design file with orvik in the directory; true on success.
    bool compile(const std::string& file, const std::string& text);
    const bvtest::TempDir& dir() const { return dir_; }

private:
    bvtest::TempDir dir_;
    std::FILE* out_ = nullptr;
    long read_pos_ = 0;
};
