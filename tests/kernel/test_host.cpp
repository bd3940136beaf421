/*
 * Forwards the kernel's fatal-error and message callbacks into the most recently constructed
 * TestHost, and swaps the kernel's import-link targets for test words and stub routines, later
 * putting the earlier targets back. Kernel entry points run under a sigsetjmp recovery point, so a
 * fatal error makes the call return false and the test goes on. Constructing a TestHost installs
 * it in shared static state and destroying one clears it, so with two alive the later one receives
 * every text and the first destructor unhooks both.
 */
#include "test_host.h"

#include <csetjmp>
#include <cstdio>

#include "host.h"
#include "link.h"
#include "loader.h"

// Receiver of forwarded texts; while it is null, both callbacks drop what the kernel reports.
static TestHost *current_host = nullptr;

static void host_fatal(const char *text)
{
    if (current_host)
        current_host->fatal.push_back(text);
}

static int host_message(const char *text)
{
    if (current_host)
        current_host->messages.push_back(text);
    return 0;
}

TestHost::TestHost()
{
    current_host = this;
    // Value-initialised, so any callback field not set below stays null.
    kernel_host_t h{};
    h.fatal_error = host_fatal;
    h.message = host_message;
    kernel_set_host(&h);
}

TestHost::~TestHost()
{
    kernel_set_host(nullptr);
    current_host = nullptr;
}

int test_link_words[27];

// Distinct routines: one per kind, each returning its kind.
#define R(n) static int routine_##n() { return n; }
// Each stub returns its own kind number, so a test can tell which target a call reached: routine_7
// returns 7; kinds 0 to 2 and 19 to 26 have null entries.
R(3) R(4) R(5) R(6) R(7) R(8) R(9) R(10) R(11) R(12) R(13) R(14) R(15) R(16) R(17) R(18)
#undef R
static const void *const routines[27] = {
    nullptr, nullptr, nullptr, (void *)routine_3, (void *)routine_4, (void *)routine_5,
    (void *)routine_6, (void *)routine_7, (void *)routine_8, (void *)routine_9,
    (void *)routine_10, (void *)routine_11, (void *)routine_12, (void *)routine_13,
    (void *)routine_14, (void *)routine_15, (void *)routine_16, (void *)routine_17,
    (void *)routine_18};

static const void *saved_targets[27];
static bool saved = false;

const void *test_link_target(int kind)
{
    if (link_kind_is_data(kind))
        return &test_link_words[kind];
    // Kinds 19 to 23 keep the kernel's real routines, taken from the snapshot once one exists, so
    // a test target installed earlier is never read back as the original.
    if (kind >= 19 && kind <= 23)
        return saved ? saved_targets[kind] : kernel_link_target(kind);
    return routines[kind];
}

void register_test_link_targets()
{
    // The snapshot is taken only on the first call, so calling register twice without a clear does
    // not record test targets as the kernel's own.
    if (!saved) {
        for (int k = 1; k < 27; k++)
            saved_targets[k] = kernel_link_target(k);
        saved = true;
    }
    for (int k = 1; k < 27; k++)
        kernel_set_link_target(k, test_link_target(k));
}

void clear_test_link_targets()
{
    for (int k = 1; k < 27; k++)
        kernel_set_link_target(k, saved ? saved_targets[k] : kernel_link_target(k));
}

int load_bytes(const vximg::Bytes &bytes, const bvtest::TempDir &dir, const std::string &name)
{
    std::string path = dir.file(name);
    FILE *f = fopen(path.c_str(), "wb");
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    unload_design();
    return load_bin(path.c_str());
}

int load_image(const vximg::Image &img, const bvtest::TempDir &dir, const std::string &name)
{
    return load_bytes(img.bytes(), dir, name);
}

bool init_second_run(std::vector<process_entry_t> *entries)
{
    sigjmp_buf here;
    sigjmp_buf *outer = kernel_recovery;
    kernel_recovery = &here;
    // A fatal error longjmps back here: the outer recovery point is restored first, so nested
    // callers still catch later errors, and then the half-read image is closed.
    if (sigsetjmp(here, 1)) {
        kernel_recovery = outer;
        close_image();
        return false;
    }
    read_second_run();
    process_entry_t e;
    while (next_process_entry(&e))
        if (entries)
            entries->push_back(e);
    close_image();
    kernel_recovery = outer;
    return true;
}

bool kernel_call(const std::function<void()> &f)
{
    sigjmp_buf here;
    sigjmp_buf *outer = kernel_recovery;
    kernel_recovery = &here;
    if (sigsetjmp(here, 1)) {
        kernel_recovery = outer;
        return false;
    }
    f();
    kernel_recovery = outer;
    return true;
}
