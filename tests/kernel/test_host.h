// A host for kernel tests: records what the kernel reports.
#pragma once
#include <string>
#include <vector>

#include "bvtest.h"
#include "vximg.h"

struct TestHost {
    std::vector<std::string> fatal;      // kernel_fatal_error texts
    std::vector<std::string> messages;   // kernel_message texts
    TestHost();
    ~TestHost();
    void clear() { fatal.clear(); messages.clear(); }
};

// Registers a target for every import link kind (test words and routines),
// or clears them all.
void register_test_link_targets();
void clear_test_link_targets();

// Test words bound by the data kinds, and a routine per routine kind whose
// address is distinct.
extern int test_link_words[27];
const void *test_link_target(int kind);

// Writes the image to a file in dir and loads it; returns load_bin's result.
int load_image(const vximg::Image &img, const bvtest::TempDir &dir,
               const std::string &name = "t.vx");
int load_bytes(const vximg::Bytes &bytes, const bvtest::TempDir &dir,
               const std::string &name = "t.vx");

// Runs the second run and collects the process entries; false when a fatal
// error occurred (recorded by the host).
struct process_entry_t;
bool init_second_run(std::vector<process_entry_t> *entries);

#include <functional>
// Runs f with a kernel recovery point; false when a fatal error ended it.
bool kernel_call(const std::function<void()> &f);
