/*
 * Provides test helpers: build paths read from the environment with defaults, whole-file reading
 * and writing, a scoped temporary directory, a child-process runner and a scoped Xvfb server. run
 * forks and connects three close-on-exec pipes to the child's descriptors 0 to 2. It then
 * multiplexes them with poll until both output pipes reach end of file or the deadline passes.
 * Xvfb reads the display number the server writes on an inherited pipe and points DISPLAY at it;
 * its destructor restores or unsets the earlier value.
 */
#include "bvtest.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace bvtest {

// An unset variable and an empty one both give the fallback, so BV_STAGE="" yields "build/stage".
static std::string env_or(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

std::string stage_dir() { return env_or("BV_STAGE", "build/stage"); }
std::string source_dir() { return env_or("BV_SOURCE_DIR", "."); }
std::string binary_dir() { return env_or("BV_BINARY_DIR", "build"); }

// Binary mode returns bytes unchanged; a file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// trunc discards any earlier content, so the file holds exactly text afterwards.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// mkdtemp rewrites the trailing XXXXXX in place, so the template is copied into a writable,
// NUL-terminated buffer first.
TempDir::TempDir() {
    std::string tmpl = env_or("TMPDIR", "/tmp") + std::string("/bvtest.XXXXXX");
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

// The error_code overload keeps a removal failure from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The monotonic clock keeps deadlines unaffected by changes to wall-clock time.
static double now_s() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

RunResult run(const std::vector<std::string>& argv, const std::string& input,
              const std::map<std::string, std::string>& env, const std::string& cwd,
              int timeout_s) {
    RunResult r;
    int in_p[2], out_p[2], err_p[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program; the copies dup2 makes on 0, 1 and
    // 2 do not carry the flag, so they survive execv.
    if (pipe2(in_p, O_CLOEXEC) || pipe2(out_p, O_CLOEXEC) || pipe2(err_p, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_p[0], 0);
        dup2(out_p[1], 1);
        dup2(err_p[1], 2);
        // The child exits with 126 when chdir fails and 127 when execv fails; the parent sees
        // these as ordinary exit statuses.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        for (auto& [k, v] : env) {
            if (v.empty()) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must name the file itself.
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent closes its copies of the child-side ends so that reads see end of file once the
    // child closes its own.
    close(in_p[0]);
    close(out_p[1]);
    close(err_p[1]);
    // Ignoring SIGPIPE for the whole process makes a write to an exited child fail with EPIPE
    // instead of ending the test process.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    int in_fd = in_p[1];
    // Empty input closes stdin at once so the child sees end of file; otherwise non-blocking mode
    // lets a partial write return instead of stalling the loop.
    if (input.empty()) { close(in_fd); in_fd = -1; }
    else fcntl(in_fd, F_SETFL, O_NONBLOCK);
    double deadline = now_s() + timeout_s;
    // Only the two output pipes are counted, so the loop ends when both reach end of file even if
    // input is still unwritten.
    int open_fds = 2;
    bool killed = false;
    while (open_fds > 0) {
        pollfd fds[3];
        int n = 0;
        if (out_p[0] >= 0) fds[n++] = {out_p[0], POLLIN, 0};
        if (err_p[0] >= 0) fds[n++] = {err_p[0], POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        // Remaining milliseconds: a 120 s timeout with 0.25 s elapsed gives 119750.
        int left_ms = int((deadline - now_s()) * 1000);
        if (left_ms <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        int pr = poll(fds, n, left_ms);
        if (pr < 0 && errno == EINTR) continue;
        for (int i = 0; i < n; i++) {
            if (!fds[i].revents) continue;
            // A write error other than EAGAIN, such as EPIPE, marks all input as written, so stdin
            // is closed and the rest is dropped.
            if (fds[i].fd == in_fd) {
                ssize_t w = write(in_fd, input.data() + written, input.size() - written);
                if (w > 0) written += size_t(w);
                if (w < 0 && errno != EAGAIN) written = input.size();
                if (written >= input.size()) { close(in_fd); in_fd = -1; }
                continue;
            }
            char buf[65536];
            ssize_t k = read(fds[i].fd, buf, sizeof buf);
            if (k > 0) {
                (fds[i].fd == out_p[0] ? r.out : r.err).append(buf, size_t(k));
            } else if (k == 0 || (k < 0 && errno != EINTR && errno != EAGAIN)) {
                if (fds[i].fd == out_p[0]) { close(out_p[0]); out_p[0] = -1; }
                else { close(err_p[0]); err_p[0] = -1; }
                open_fds--;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    if (out_p[0] >= 0) close(out_p[0]);
    if (err_p[0] >= 0) close(err_p[0]);
    int st = 0;
    // The child is reaped even after SIGKILL, and waitpid is retried on EINTR.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    if (killed) r.err += "\n[bvtest: killed after timeout]\n";
    // Exit 3 gives 3; death by SIGKILL (9) gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

Xvfb::Xvfb() {
    // DISPLAY is saved first so the destructor can restore it even when startup fails.
    if (const char* d = getenv("DISPLAY")) { had_display_ = true; old_display_ = d; }
    int p[2];
    // On a pipe or fork failure the constructor returns with pid_ still -1, so ok() is false.
    if (pipe(p)) return;
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        close(p[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // With -displayfd the server picks a free display and writes its number and a newline to
        // this descriptor; pipe() without O_CLOEXEC lets it survive execlp, which searches PATH.
        std::string fd = std::to_string(p[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", (char*)nullptr);
        _exit(127);
    }
    // Closing the parent's write end lets read return 0 if the server exits without writing.
    close(p[1]);
    std::string num;
    char c;
    // The loop waits up to 20 s in 500 ms polls and reads one byte at a time up to the newline;
    // "1\n" gives ":1".
    double deadline = now_s() + 20;
    while (now_s() < deadline) {
        pollfd f{p[0], POLLIN, 0};
        if (poll(&f, 1, 500) <= 0) continue;
        ssize_t k = read(p[0], &c, 1);
        if (k <= 0 || c == '\n') break;
        num += c;
    }
    close(p[0]);
    // With no number the server is killed and reaped, and pid_ stays -1.
    if (num.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return;
    }
    pid_ = pid;
    display_ = ":" + num;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (had_display_) setenv("DISPLAY", old_display_.c_str(), 1);
    else unsetenv("DISPLAY");
}

// Runs through the shell: command -v checks for import first, so 0 comes back only when import
// exists and succeeds.
bool Xvfb::screenshot(const std::string& png_path) const {
    if (pid_ <= 0) return false;
    std::string cmd = "command -v import >/dev/null 2>&1 && DISPLAY=" + display_ +
                      " import -window root '" + png_path + "' 2>/dev/null";
    return system(cmd.c_str()) == 0;
}

} // namespace bvtest
