// File search and path-name routines.
#include "filesearch.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "context.h"

namespace {

// Joins an entry and a name as the search does: entry + name when the entry
// ends with '/', else entry + '/' + name. False when it would not fit.
bool join_entry(std::string& out, const char* entry, size_t len, const char* name) {
    // An empty entry yields "/" followed by the name. Entry "lib" with name "std.sym" gives
    // "lib/std.sym", and entry "lib/" gives the same.
    out.assign(entry, len);
    if (out.empty() || out.back() != '/') out.push_back('/');
    out += name;
    // The length is checked after building, so a candidate that is too long is skipped and never
    // offered to the opener.
    return out.size() < PATH_BUF;
}

// Tries each candidate of the search in order until `try_open` accepts one.
template <typename F>
bool search(const char* name, F try_open) {
    // Candidates are tried in order: the name as given, each ';'-separated entry of the -L value
    // or VHDLPATH, then the install directory's lib. The first candidate the callback accepts ends
    // the search.
    if (std::strlen(name) < PATH_BUF && try_open(name)) return true;
    const AnalyzerContext& c = actx();
    // VHDLPATH is read on every call, so environment changes apply at the next search. A -L value,
    // even an empty one, hides it.
    const char* path = c.have_search_path ? c.search_path.c_str() : std::getenv("VHDLPATH");
    std::string cand;
    if (path) {
        const char* p = path;
        for (;;) {
            const char* end = std::strchr(p, ';');
            size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
            if (join_entry(cand, p, len, name) && try_open(cand.c_str())) return true;
            if (!end) break;
            p = end + 1;
        }
    }
    if (!c.install_dir.empty()) {
        cand = c.install_dir + "/lib/" + name;
        if (cand.size() < PATH_BUF && try_open(cand.c_str())) return true;
    }
    return false;
}

char* dup_text(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (!p) {
        std::fputs("Out of memory!\n", stdout);
        std::exit(1);
    }
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

bool readable(const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Falls back to the unresolved candidate when realpath fails, so a path is returned whenever the
// file was found readable.
char* real_or_self(const std::string& cand) {
    char buf[PATH_MAX];
    if (realpath(cand.c_str(), buf)) return dup_text(buf);
    return dup_text(cand);
}

} // namespace

std::FILE* open_search_path(const char* name, const char* mode) {
    std::FILE* f = nullptr;
    // The lambda keeps the stream it opened. A candidate that fails to open leaves f null and the
    // search goes on.
    search(name, [&](const char* cand) {
        f = std::fopen(cand, mode);
        return f != nullptr;
    });
    return f;
}

char* find_source_path(const char* name) {
    std::string found;
    // Only readability is tested; the stream is closed again and the caller opens the returned
    // path itself.
    if (!search(name, [&](const char* cand) {
            if (!readable(cand)) return false;
            found = cand;
            return true;
        }))
        return nullptr;
    return dup_text(found);
}

char* find_executable(const char* path, const char* file, const char* variable) {
    // A path with a directory part is tried first as is, then the bare file name in the working
    // directory.
    if (path && readable(path)) return real_or_self(path);
    if (readable(file)) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return nullptr;
        return real_or_self(std::string(cwd) + "/" + file);
    }
    const char* v = variable ? std::getenv(variable) : nullptr;
    if (!v) return nullptr;
    std::string cand;
    const char* p = v;
    for (;;) {
        // Entries end at ':' or ';'. For example, "/a:/b;/c" is tried as /a/file, /b/file and then
        // /c/file.
        size_t len = std::strcspn(p, ":;");
        if (join_entry(cand, p, len, file) && readable(cand.c_str())) return real_or_self(cand);
        if (!p[len]) break;
        p += len + 1;
    }
    return nullptr;
}

void set_install_dir(const char* argv0) {
    std::string dir;
    // The running program's own file is the surest answer; the name it was
    // started with (searched along PATH) serves when /proc is not available.
    char buf[PATH_MAX];
    // One byte is kept back for the terminator, which readlink does not write.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    char* found = nullptr;
    if (n > 0) {
        buf[n] = 0;
        char r[PATH_MAX];
        // Under emulation the link can hold the path as typed, relative.
        if (buf[0] == '/' || realpath(buf, r)) found = real_or_self(buf);
    }
    if (!found && argv0) {
        const char* slash = std::strrchr(argv0, '/');
        // An argv0 with a slash is tried as that path, with its last component as the file name. A
        // bare name is looked up in the working directory and then along PATH.
        found = slash ? find_executable(argv0, slash + 1, "PATH") : find_executable(nullptr, argv0, "PATH");
    }
    if (found) {
        const char* slash = std::strrchr(found, '/');
        // The directory is everything before the last '/', so "/a/bin/prog" gives "/a/bin". A
        // result with no '/' leaves install_dir empty.
        if (slash) dir.assign(found, static_cast<size_t>(slash - found));
        std::free(found);
    }
    actx().install_dir = dir;
}

void fold_dot_segments(char* path) {
    // Relative paths are left untouched.
    if (path[0] != '/') return;
    char* r = path;
    char* w = path;
    while (*r) {
        // A "/./" shrinks to "/" by skipping "/.". Only segments followed by '/' are folded.
        if (r[0] == '/' && r[1] == '.' && r[2] == '/') {
            r += 2;
        } else if (r[0] == '/' && r[1] == '.' && r[2] == '.' && r[3] == '/') {
            // w backs up to the previous '/', which drops the last written component, and it stops
            // at the start of the buffer. For example, "/a/b/../c" becomes "/a/c".
            while (w > path && *--w != '/') {
            }
            r += 3;
        } else {
            *w++ = *r++;
        }
    }
    *w = 0;
}

bool make_absolute(char* path) {
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        size_t lc = std::strlen(cwd), lp = std::strlen(path);
        // The length is checked before anything moves, so on failure the path is unchanged.
        if (lc + 1 + lp >= PATH_BUF) return false;
        // Shifts the path and its terminator right by the cwd length plus one, then writes cwd and
        // '/' in front. With cwd "/w", "x/../y" becomes "/w/x/../y", which folds to "/w/y".
        std::memmove(path + lc + 1, path, lp + 1);
        std::memcpy(path, cwd, lc);
        path[lc] = '/';
    }
    fold_dot_segments(path);
    return true;
}

bool add_default_extension(char* path, const char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    // Only the last component is examined. "dir.v/top" gets the extension, but "top.old" does not.
    if (std::strchr(base, '.')) return true;
    size_t lp = std::strlen(path), le = std::strlen(ext);
    if (lp + 1 + le >= PATH_BUF) return false;
    path[lp] = '.';
    std::memcpy(path + lp + 1, ext, le + 1);
    return true;
}

void strip_extension(char* path) {
    char* slash = std::strrchr(path, '/');
    // The search starts at the last '/', so dots in directory names are never cut: "a.b/c" stays
    // unchanged.
    char* dot = std::strrchr(slash ? slash : path, '.');
    if (dot) *dot = 0;
}
