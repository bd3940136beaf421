/*
 * Finds the install directory from the program's own path, then looks up data files there, beside
 * the working directory, in the tools directory and along environment search paths. It also starts
 * child programs and edits fixed-size path buffers in place. init_install_dir must run before
 * find_install_file or find_data_file can use the install directory, and it refreshes
 * vital_library_present. Each char* returned by the locate and find functions is newly allocated
 * and freed by the caller.
 */
#include "install.h"
#include "dbhost.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool vital_library_present = false;
// strdup'ed and owned here; replaced by every init_install_dir call, and null when the program's
// file was not found.
static char* install_directory = nullptr;

const char* install_dir() { return install_directory; }

// A candidate counts when it opens for reading and is not a directory.
static bool counts(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // fstat on the opened descriptor tests the very file that was opened, so a directory that
    // opens for reading is still rejected.
    bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return ok;
}

// Unlike counts, there is no directory check; the "e" flag opens with close-on-exec (glibc).
static bool opens(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "re");
    if (!f)
        return false;
    fclose(f);
    return true;
}

static char* real_or_copy(const std::string& p)
{
    char* r = realpath(p.c_str(), nullptr);
    return r ? r : strdup(p.c_str());
}

char* locate_program(const char* path, const char* name, const char* variable)
{
    // An explicit path is tried first, a relative one against the working directory; the variable
    // is searched only when it does not count.
    if (path && counts(path))
        return real_or_copy(path);
    const char* value = variable ? getenv(variable) : nullptr;
    if (!value || !name)
        return nullptr;
    std::string v = value;
    size_t pos = 0;
    // Entries split at ':' or ';' and empty entries are skipped. Example: "/usr/bin::/opt/x/" with
    // name "vsim" tries "/usr/bin/vsim", then "/opt/x/vsim".
    for (;;) {
        size_t e = v.find_first_of(":;", pos);
        std::string entry = v.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
        if (!entry.empty()) {
            std::string cand = entry + (entry.back() == '/' ? "" : "/") + name;
            if (counts(cand))
                return real_or_copy(cand);
        }
        if (e == std::string::npos)
            return nullptr;
        pos = e + 1;
    }
}

void init_install_dir(const char* argv0)
{
    char* found = nullptr;
    if (argv0 && strchr(argv0, '/')) {
        found = locate_program(argv0, strrchr(argv0, '/') + 1, "PATH");
    } else {
        // A bare name: the running program's own file, else along PATH.
        char* self = realpath("/proc/self/exe", nullptr);
        if (self && counts(self))
            found = self;
        else {
            free(self);
            found = locate_program(nullptr, argv0, "PATH");
        }
    }
    free(install_directory);
    install_directory = nullptr;
    if (found) {
        // Cutting at the last slash leaves the directory; "/prog" leaves an empty string, which
        // becomes "/".
        if (char* slash = strrchr(found, '/')) {
            *slash = 0;
            install_directory = strdup(*found ? found : "/");
        }
        free(found);
    }
    probe_vital_library();
}

char* find_install_file(const char* name)
{
    if (!install_directory)
        return nullptr;
    std::string a = std::string(install_directory) + '/' + name;
    if (opens(a))
        return strdup(a.c_str());
    std::string b = std::string(install_directory) + "/lib/" + name;
    if (opens(b))
        return strdup(b.c_str());
    return nullptr;
}

void probe_vital_library()
{
    char* p = find_install_file("simprim_VITAL.vcl");
    vital_library_present = p != nullptr;
    free(p);
}

char* find_data_file(const char* name)
{
    if (char* p = find_install_file(name))
        return p;
    // The bare name, relative to the working directory, comes after the install directory and
    // before the tools directory.
    if (opens(name))
        return strdup(name);
    const char* tools = design_host()->tools_dir();
    if (tools) {
        std::string a = std::string(tools) + '/' + name;
        if (opens(a))
            return strdup(a.c_str());
        std::string b = std::string(tools) + "/lib/" + name;
        if (opens(b))
            return strdup(b.c_str());
    }
    return nullptr;
}

FILE* fopen_on_env_path(const char* name, const char* mode)
{
    std::string m = mode;
    if (m.find('e') == std::string::npos)
        m += 'e';
    if (FILE* f = fopen(name, m.c_str()))
        return f;
    const char* value = getenv("VHDLPATH");
    if (!value)
        return nullptr;
    std::string v = value;
    size_t pos = 0;
    for (;;) {
        // VHDLPATH splits at ';' only, unlike locate_program; the name as given was already tried.
        size_t e = v.find(';', pos);
        std::string entry = v.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
        std::string cand = entry + (!entry.empty() && entry.back() == '/' ? "" : "/") + name;
        if (FILE* f = fopen(cand.c_str(), m.c_str()))
            return f;
        if (e == std::string::npos)
            return nullptr;
        pos = e + 1;
    }
}

int spawn_program(bool wait, const char* program, char* const argv[])
{
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(program, argv);
        // Reached only when execv fails; write and _exit leave the stdio buffers copied from the
        // parent untouched.
        static const char msg[] = "Command failed.\n";
        ssize_t r = write(1, msg, sizeof msg - 1);
        (void)r;
        _exit(1);
    }
    if (pid < 0) {
        design_host()->show_message("Error: couldn't spawn process");
        return -1;
    }
    if (!wait)
        return pid;
    int status = 0;
    // Retried on EINTR; the raw status needs WIFEXITED/WEXITSTATUS to decode.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

void default_ext(char* path, const char* ext)
{
    const char* slash = strrchr(path, '/');
    // Only the last component is checked, so "src.d/top" with "vhd" becomes "src.d/top.vhd"; the
    // buffer needs room for the suffix.
    if (!strchr(slash ? slash + 1 : path, '.')) {
        strcat(path, ".");
        strcat(path, ext);
    }
}

void lower_copy(char* dest, const char* src)
{
    size_t i = 0;
    for (; src[i]; i++)
        dest[i] = (char)tolower((unsigned char)src[i]);
    dest[i] = 0;
}

void normalize_path(char* path)
{
    if (path[0] != '/')
        return;
    char* out = path;
    const char* in = path;
    while (*in) {
        // Trace "/a/b/../c": at "/../" out backs over "b" and its slash to "/a", in moves to "/c",
        // giving "/a/c"; at the root "/../x" gives "/x".
        if (in[0] == '/' && in[1] == '.' && in[2] == '/') {
            in += 2;
        } else if (in[0] == '/' && in[1] == '.' && in[2] == '.' && in[3] == '/') {
            // drop the component before it (not past the root)
            while (out > path && *(out - 1) != '/')
                out--;
            if (out > path)
                out--;
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = 0;
    if (!path[0])
        strcpy(path, "/");
}

void absolute_path(char* path)
{
    if (path[0] != '/') {
        char cwd[1024];
        if (getcwd(cwd, sizeof cwd)) {
            // cwd[1] is zero only for the root directory, which avoids "//name".
            std::string r = std::string(cwd) + (cwd[1] ? "/" : "") + path;
            // A result of 1024 characters or more, or a failed getcwd, leaves the path relative,
            // and normalize_path then does nothing.
            if (r.size() < 1024)
                strcpy(path, r.c_str());
        }
    }
    normalize_path(path);
}
