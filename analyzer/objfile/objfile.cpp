// Field reader, object-file header and name table section.
#include "objfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "bfield.h"
#include "context.h"
#include "diag.h"
#include "filesearch.h"
#include "names.h"

namespace {

// Holds the temporary object file's path only between a successful create_object_file and the next
// commit or discard. Both of those clear it, so a second commit returns false.
std::string g_temp_path;    // temporary object file being written
std::string g_final_path;   // its place after the rename

// Every short or failed read of the object stream ends the compile here, so callers never see a
// partially filled field.
[[noreturn]] void read_failed() { fatal_error(Msg::C0190_ERROR_READING_OBJECT_FILE); }

// Reads exactly n bytes. A missing stream, end of file or a read error is fatal rather than
// leaving the place half written.
void get_bytes(void* place, size_t n) {
    if (!object_stream || std::fread(place, 1, n, object_stream) != n) read_failed();
}

// Assembles the value least significant byte first whatever the host order. Bytes 01 00 00 80 give
// 0x80000001, which becomes a negative int32_t.
int32_t le32(const unsigned char* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

} // namespace

// Each format item is exactly three characters, and only the middle one chooses the field.
// "%d,%d\n" is stepped as "%d," then "%d\n", and a trailing item shorter than three characters is
// an internal error.
void bscanf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    for (const char* p = format; *p; p += 3) {
        char letter = p[1];
        if (letter == '\0' || p[2] == '\0') {
            va_end(ap);
            fatal_error(Msg::C0034_INTERNAL_ERROR_BSCANF);
        }
        switch (letter) {
            case 'd':
            // Both letters read the same four-byte little-endian integer.
            case 'l': {
                unsigned char b[4];
                get_bytes(b, 4);
                *va_arg(ap, int32_t*) = le32(b);
                break;
            }
            case 'c': {
                unsigned char c;
                get_bytes(&c, 1);
                *va_arg(ap, char*) = static_cast<char>(c);
                break;
            }
            case 'f': {
                unsigned char b[8];
                get_bytes(b, 8);
                // A double is stored as two 32-bit little-endian halves, low half first. memcpy
                // turns the assembled bits into the double without a type-punning cast.
                uint64_t bits = static_cast<uint32_t>(le32(b)) | static_cast<uint64_t>(static_cast<uint32_t>(le32(b + 4))) << 32;
                double d;
                std::memcpy(&d, &bits, sizeof d);
                *va_arg(ap, double*) = d;
                break;
            }
            // Copies bytes up to and including the NUL. The length check comes before each store,
            // so indices 0..OBJECT_TEXT_MAX may be written: a 1023-character text plus its NUL
            // fits, but a 1024th non-NUL character followed by one more byte is fatal.
            case 's': {
                char* out = va_arg(ap, char*);
                int n = 0;
                for (;;) {
                    if (!object_stream) read_failed();
                    int c = std::fgetc(object_stream);
                    if (c == EOF) read_failed();
                    if (n > OBJECT_TEXT_MAX) {
                        va_end(ap);
                        fatal_error(Msg::C0179_INVALID_OBJECT_FILE);
                    }
                    out[n++] = static_cast<char>(c);
                    if (c == 0) break;
                }
                break;
            }
            default:
                va_end(ap);
                fatal_error(Msg::C0034_INTERNAL_ERROR_BSCANF);
        }
    }
    va_end(ap);
}

// Gives 0 with no stream. It gives LONG_MAX when the position or size cannot be had or the stream
// is not a regular file (a pipe), so count bounds then never reject. A position past the end
// clamps to 0.
long object_bytes_left() {
    if (!object_stream) return 0;
    struct stat st;
    long pos = std::ftell(object_stream);
    if (pos < 0 || fstat(fileno(object_stream), &st) != 0 || !S_ISREG(st.st_mode)) return LONG_MAX;
    long left = static_cast<long>(st.st_size) - pos;
    return left < 0 ? 0 : left;
}

// Any earlier temporary file is removed first. The temporary file is made in the target's
// directory so the later rename stays within one file system. "lib/x.o" gives "lib/.x.o.XXXXXX",
// "/x.o" gives "/.x.o.XXXXXX" and a bare "x.o" gives "./.x.o.XXXXXX".
std::FILE* create_object_file(const char* path, const char* source_path) {
    discard_object_file();
    std::string dir = ".";
    std::string base = path;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : base.substr(0, slash);
        base = base.substr(slash + 1);
    }
    std::string tmpl = dir + (dir.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    std::string buf = tmpl;
    int fd = mkstemp(buf.data());
    if (fd < 0) return nullptr;
    // The renamed file gets the permissions a plain create would give it.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(buf.c_str());
        return nullptr;
    }
    g_temp_path = buf;
    g_final_path = path;
    // The header is five magic bytes, the version byte, the language byte, then the source path
    // with its NUL. open_object_file checks exactly this layout.
    unsigned char head[7];
    std::memcpy(head, OBJECT_MAGIC, 5);
    head[5] = OBJECT_VERSION;
    head[6] = actx().vhdl93 ? LANG_VHDL93 : LANG_VHDL87;
    // On a failed write the stream is closed and the temporary file removed, so no partial header
    // file is left behind.
    if (std::fwrite(head, 1, 7, f) != 7 ||
        std::fwrite(source_path, 1, std::strlen(source_path) + 1, f) != std::strlen(source_path) + 1) {
        std::fclose(f);
        discard_object_file();
        return nullptr;
    }
    return f;
}

// The rename replaces any existing file at the final path. When the rename fails the temporary
// file is removed, and in both cases the recorded path is cleared.
bool commit_object_file() {
    if (g_temp_path.empty()) return false;
    bool ok = std::rename(g_temp_path.c_str(), g_final_path.c_str()) == 0;
    if (!ok) std::remove(g_temp_path.c_str());
    g_temp_path.clear();
    return ok;
}

void discard_object_file() {
    if (!g_temp_path.empty()) std::remove(g_temp_path.c_str());
    g_temp_path.clear();
}

std::FILE* open_object_file(const char* path, std::string* source) {
    std::FILE* f = open_search_path(path, "rb");
    if (!f) return nullptr;
    unsigned char head[7];
    size_t got = std::fread(head, 1, 7, f);
    if (got != 7 || std::memcmp(head, OBJECT_MAGIC, 5) != 0) {
        report_error_msg(Msg::C0179_INVALID_OBJECT_FILE);
        std::fclose(f);
        return nullptr;
    }
    if (head[5] != OBJECT_VERSION) {
        report_error_msg(msg_format(Msg::C0180_INCOMPATIBLE_OBJECT_FILE_RECOMPILE_WITH_NEW, path).c_str());
        std::fclose(f);
        return nullptr;
    }
    // A VHDL-87 compile refuses VHDL-93 objects, while a VHDL-93 compile accepts either language
    // byte.
    if (!actx().vhdl93 && head[6] == LANG_VHDL93) {
        report_error_msg(Msg::C0181_CAN_NOT_LOAD_VHDL_93_OBJECT);
        std::fclose(f);
        return nullptr;
    }
    // The source path, NUL-ended and at most OBJECT_TEXT_MAX characters.
    std::string text;
    int c;
    // Stops at end of file, at the NUL, or when the text is full, and only a NUL ending counts as
    // valid. 1023 characters then a NUL pass; with 1024 characters the loop breaks with a non-zero
    // c and the file is rejected.
    while ((c = std::fgetc(f)) != EOF && c != 0) {
        if (text.size() >= OBJECT_TEXT_MAX) break;
        text.push_back(static_cast<char>(c));
    }
    if (c != 0) {
        report_error_msg(Msg::C0179_INVALID_OBJECT_FILE);
        std::fclose(f);
        return nullptr;
    }
    if (source) *source = text;
    return f;
}

// Two passes over the buckets use the same filter (non-zero kind), so the count written first
// equals the number of "code,name" lines that follow.
void write_name_table() {
    prs_symtab* t = name_table();
    int32_t count = 0;
    for (int b = 0; b < NAME_BUCKETS; ++b)
        for (prs_symbol* e = t->name_heads[b]; e; e = e->next_name)
            if (e->kind != 0) ++count;
    bprintf(object_stream, "%d\n", count);
    for (int b = 0; b < NAME_BUCKETS; ++b)
        for (prs_symbol* e = t->name_heads[b]; e; e = e->next_name)
            if (e->kind != 0) bprintf(object_stream, "%d,%s\n", e->code, e->name);
}
