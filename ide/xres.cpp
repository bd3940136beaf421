/*
 * Reads a settings file into memory as an ordered list of lines, lets callers read and change
 * "section.entry" values, and writes the whole list back through a temporary file that is renamed
 * over the original. The constructor splits the file into raw lines and joins continued lines.
 * Each result becomes a Line holding a key and an unescaped value, or an empty key and the
 * untouched text. get, set and find share one key form, "section" + "." + "entry". text()
 * re-escapes values for save(). A process-wide map keyed by path holds one XResFile per path;
 * xres_open creates it on first use, and xres_write_all saves every one.
 */
#include "xres.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static, so it is built on first use. References returned by xres_open point at
// objects owned by the map's unique_ptrs, and std::map inserts never move existing nodes.
std::map<std::string, std::unique_ptr<XResFile>>& open_files() {
    static std::map<std::string, std::unique_ptr<XResFile>> files;
    return files;
}

// Leading space and tab are removed, and trailing space, tab and '\r' are removed, so CRLF files
// read cleanly. For example, " a b\r" gives "a b". A line of only blanks gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Values are one line: backslash and newline are escaped on writing.
std::string escape(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// A backslash followed by 'n' becomes a newline, and any other escaped character stands for
// itself, so "\\\\" reads as one backslash. A lone backslash at the very end is kept as it is.
std::string unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            out += n == 'n' ? '\n' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

} // namespace

XResFile::XResFile(std::string path) : path_(std::move(path)) {
    FILE* f = fopen(path_.c_str(), "r");
    if (!f) return;
    std::string cur;
    std::vector<std::string> raw;
    int c;
    // Splits on '\n' only. A '\r' stays in the raw line: trim removes it from settings, but
    // non-setting lines keep it and write it back.
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') {
            raw.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    // A last line with no newline is kept. A file ending in '\n' adds no empty line, so text()
    // reproduces the same line count.
    if (!cur.empty()) raw.push_back(cur);
    fclose(f);
    for (size_t i = 0; i < raw.size(); ++i) {
        // A line ending in a single backslash loses it and takes the next raw line; a doubled
        // backslash is an escaped one and does not continue. For example, "a: x\" then "y" gives
        // "a: xy". The last raw line cannot continue, and joined comment lines are kept joined.
        std::string line = raw[i];
        // A trailing backslash continues the line.
        while (!line.empty() && line.back() == '\\' && i + 1 < raw.size() &&
               (line.size() < 2 || line[line.size() - 2] != '\\'))
            line = line.substr(0, line.size() - 1) + raw[++i];
        std::string t = trim(line);
        size_t colon = t.find(':');
        // Blank lines, lines starting with '!' or '#', lines with no colon and lines starting with
        // a colon keep an empty key and the untrimmed joined text, so text() writes them back as
        // read. The key ends at the first colon, so values may contain colons.
        if (t.empty() || t[0] == '!' || t[0] == '#' || colon == std::string::npos ||
            colon == 0) {
            lines_.push_back({"", line});
            continue;
        }
        std::string key = trim(t.substr(0, colon));
        std::string value = unescape(trim(t.substr(colon + 1)));
        lines_.push_back({key, value});
    }
}

// Empty-key lines are skipped, so an empty key never matches a comment line. The returned pointer
// points into lines_ and is only good until set appends a line.
const XResFile::Line* XResFile::find(const std::string& key) const {
    // The last of duplicate lines wins, as with resource databases.
    const Line* hit = nullptr;
    for (const Line& l : lines_)
        if (!l.key.empty() && l.key == key) hit = &l;
    return hit;
}

bool XResFile::get(const std::string& section, const std::string& entry,
                   std::string* value) const {
    std::string key = section + "." + entry;
    const Line* l = find(key);
    // Example: for section "ide" and entry "font", "ide.font" is tried first, then "ide.Font".
    // Only ASCII letters are flipped, and an empty entry gets no second try. When nothing matches,
    // *value is left untouched.
    if (!l && !entry.empty()) {
        std::string flipped = entry;
        char& c = flipped[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        l = find(section + "." + flipped);
    }
    if (!l) return false;
    *value = l->value;
    return true;
}

void XResFile::set(const std::string& section, const std::string& entry,
                   const std::string& value) {
    std::string key = section + "." + entry;
    // Searches from the end, so it changes the same duplicate that find would return. The case
    // flip is not applied here: setting "font" when only "Font" exists appends a new line, which
    // get then finds first.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->key == key) {
            it->value = value;
            return;
        }
    }
    lines_.push_back({key, value});
}

// Settings are written as "key: value" with escape applied, which unescape undoes on the next
// read. Every line ends with '\n'.
std::string XResFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        if (l.key.empty()) out += l.value;
        else out += l.key + ": " + escape(l.value);
        out += '\n';
    }
    return out;
}

// mkstemp needs a writable buffer ending in XXXXXX. The temporary file sits next to path_, so
// rename replaces the file within one directory.
bool XResFile::save() const {
    std::string tmp = path_ + ".tmpXXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    std::string body = text();
    const char* p = body.data();
    size_t left = body.size();
    bool ok = true;
    // Repeats write calls until every byte is out, because writes can be partial. An interrupted
    // write (EINTR) is retried.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The data is forced to disk before the rename, so the new name never points at unwritten
    // contents.
    if (ok && fsync(fd) != 0) ok = false;
    // errno is saved because the later close, stat, chmod and unlink calls may overwrite it. The
    // caller sees the errno of the first failure.
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        // Keep the mode of the file being replaced.
        struct stat st;
        // mkstemp creates the file as owner-only. The old file's permission bits are copied, or
        // 0644 when the file did not exist yet. A failing chmod does not fail the save.
        chmod(name.data(), stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
        if (rename(name.data(), path_.c_str()) != 0) {
            ok = false;
            saved = errno;
        }
    }
    if (!ok) {
        // The temporary file is removed and the old file stays as it was.
        unlink(name.data());
        errno = saved;
    }
    return ok;
}

// Paths are compared as written, so "a" and "./a" give two separate databases. Later calls return
// the same object, so changes made through any reference are shared.
XResFile& xres_open(const std::string& path) {
    auto& files = open_files();
    auto it = files.find(path);
    if (it == files.end())
        it = files.emplace(path, std::make_unique<XResFile>(path)).first;
    return *it->second;
}

bool xres_write_all() {
    bool ok = true;
    // Continues after a failure so that every file is attempted. errno then comes from the last
    // file that failed.
    for (auto& [path, file] : open_files())
        if (!file->save()) ok = false;
    return ok;
}

// Example: with HOME "/home/u" and name "x", the result is "/home/u/x". A trailing '/' in HOME is
// not doubled. When HOME is unset or empty, the result is relative to the current directory.
std::string xres_home_file(const std::string& name) {
    const char* home = getenv("HOME");
    if (!home || !*home) return "./" + name;
    std::string h = home;
    if (h.back() != '/') h += '/';
    return h + name;
}
