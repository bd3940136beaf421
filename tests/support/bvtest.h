// Test support: paths of the build, temporary directories, running programs,
// and a private X server for GUI tests.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace bvtest {

// Directory of the staged install tree (build/stage), from $BV_STAGE.
std::string stage_dir();
// Source and binary directories of the build, from $BV_SOURCE_DIR / $BV_BINARY_DIR.
std::string source_dir();
std::string binary_dir();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

// A fresh directory under $TMPDIR, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

struct RunResult {
    int status = -1;        // exit status, or 128+signal
    std::string out;        // standard output
    std::string err;        // standard error
};

// Runs argv[0] (a path, not searched) with the given standard input, extra
// environment entries (an empty value unsets) and working directory.
// Kills the child after timeout_s seconds.
RunResult run(const std::vector<std::string>& argv, const std::string& input = "",
              const std::map<std::string, std::string>& env = {},
              const std::string& cwd = "", int timeout_s = 120);

// A private Xvfb on a free display; DISPLAY is set while it lives.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool ok() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    // Writes a PNG screenshot of the root window; false when no tool exists.
    bool screenshot(const std::string& png_path) const;
private:
    int pid_ = -1;
    std::string display_;
    std::string old_display_;
    bool had_display_ = false;
};

} // namespace bvtest
