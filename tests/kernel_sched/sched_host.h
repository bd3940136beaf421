// Host for scheduler tests: records what the kernel shows and writes, and
// prepares the scheduler on a header of its own for tests without an image.
#pragma once
#include <string>
#include <vector>

#include "ksched.h"

struct SchedHost {
    std::vector<std::string> fatal;      // kernel_fatal_error texts
    std::vector<std::string> messages;   // kernel_message texts
    std::vector<std::string> lines;      // kernel_write_line texts
    SchedHost();
    ~SchedHost();
};

// A zeroed block whose first bytes are the header; the scheduler is prepared
// on it (time 0, empty tables).
struct FakeBlock {
    alignas(16) uint8_t bytes[4096] = {};
    kernel_table_t *header() { return (kernel_table_t *)bytes; }
    FakeBlock() { prepare_scheduler(header()); }
};
