// Typed field writer.
#include "bfield.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "diag.h"

// Shared stream handle for object files; put treats a null stream as a write failure, so writing
// before it is set is fatal.
std::FILE* object_stream = nullptr;

namespace {

// Every field write goes through here: a null stream or a short fwrite ends the run with C0144, so
// callers never see a partial write.
void put(std::FILE* f, const void* bytes, size_t n) {
    if (!f || std::fwrite(bytes, 1, n, f) != n) fatal_error(Msg::C0144_ERROR_WRITING_OBJECT_FILE);
}

// Emits the low byte first whatever the host byte order; 0x01020304 becomes the bytes 04 03 02 01.
void put_u32(std::FILE* f, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    put(f, b, 4);
}

} // namespace

void bprintf(std::FILE* stream, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const char* p = format;
    // Each item takes exactly three characters (percent sign, letter, separator) and only the
    // letter is inspected, so "%d,%f\n" yields two fields and the separators are skipped, not
    // written.
    while (*p) {
        char letter = p[1];
        if (letter == '\0' || p[2] == '\0') {
            va_end(ap);
            fatal_error(Msg::C0034_INTERNAL_ERROR_BPRINTF);
        }
        switch (letter) {
            case 'd':
            case 'l': put_u32(stream, static_cast<uint32_t>(va_arg(ap, int))); break;
            case 'c': {
                unsigned char c = static_cast<unsigned char>(va_arg(ap, int));
                put(stream, &c, 1);
                break;
            }
            case 'f': {
                double d = va_arg(ap, double);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                // The 64-bit pattern is split into two little-endian words, low half first, so the
                // double comes out as eight little-endian bytes.
                put_u32(stream, static_cast<uint32_t>(bits));
                put_u32(stream, static_cast<uint32_t>(bits >> 32));
                break;
            }
            case 's': {
                const char* s = va_arg(ap, const char*);
                if (!s) s = "";
                put(stream, s, std::strlen(s) + 1);
                break;
            }
            default:
                va_end(ap);
                fatal_error(Msg::C0034_INTERNAL_ERROR_BPRINTF);
        }
        p += 3;
    }
    va_end(ap);
}
