// Library index reader and lookups.
#include "libindex.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Entries are owned by the list and freed through free_entry. add_index_entry pushes at the front,
// so lookups find the most recently added match first.
LibIndexEntry* g_head = nullptr;   // the reader's list, newest first
// Shared result buffer for read_object_source_name, and so for every index_find_* and
// index_nth_source result. Each call overwrites the text an earlier call returned.
char g_source_buf[INDEX_FIELD_MAX + 1];

// Null stays null, which is how a missing entity name is kept. Allocation failure prints a message
// and ends the process.
char* dup_text(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (!p) {
        std::fputs("Out of memory!\n", stdout);
        std::exit(1);
    }
    std::memcpy(p, s, n);
    return p;
}

void free_entry(LibIndexEntry* e) {
    std::free(e->object_path);
    std::free(e->unit_name);
    std::free(e->entity_name);
    std::free(e);
}

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Copies [b, e) into out, cut to INDEX_FIELD_MAX characters.
void copy_field(char* out, const char* b, const char* e) {
    // The output buffer must hold INDEX_FIELD_MAX + 1 bytes. Longer input is cut, not rejected.
    size_t n = static_cast<size_t>(e - b);
    if (n > INDEX_FIELD_MAX) n = INDEX_FIELD_MAX;
    std::memcpy(out, b, n);
    out[n] = 0;
}

// A null on either side compares unequal, even when both are null.
bool equal_nocase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Base name as the index compares it: after the last '/', up to the first '.'.
std::string object_base(const char* path) {
    // For example, "lib/Foo.arch.o" gives "Foo". A path with no slash is taken from its start.
    const char* slash = std::strrchr(path, '/');
    const char* b = slash ? slash + 1 : path;
    const char* dot = std::strchr(b, '.');
    return dot ? std::string(b, static_cast<size_t>(dot - b)) : std::string(b);
}

bool same_base(const std::string& a, const std::string& b) {
    return a.size() == b.size() && equal_nocase(a.c_str(), b.c_str());
}

// Null and the empty string compare equal here, unlike in equal_nocase.
bool same_text(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// Whether a new entry takes the place of an old one.
bool replaces(const LibIndexEntry* n, const LibIndexEntry* o) {
    if (!same_text(n->unit_name, o->unit_name)) return false;
    bool na = n->kind == 'A', oa = o->kind == 'A';
    if (na != oa) return false;
    return !na || same_text(n->entity_name, o->entity_name);
}

// Null entry gives null. Otherwise the text lives in g_source_buf.
const char* source_of(const LibIndexEntry* e) { return e ? read_object_source_name(e->object_path) : nullptr; }

} // namespace

bool parse_index_line(const char* line, IndexLine* out) {
    *out = IndexLine();
    // The byte 0xA8 separates the object path from the rest. The unit name ends at byte 0xA9, a
    // blank, or the line end. The next byte is the kind, then spaces, then an optional entity
    // word. For example, "o/a.o" 0xA8 "rtl" 0xA9 "A cpu" gives unit rtl, kind 'A', entity cpu.
    const char* a8 = std::strchr(line, '\xA8');
    if (a8) {
        copy_field(out->object_path, line, a8);
        const char* u = a8 + 1;
        const char* p = u;
        while (*p && static_cast<unsigned char>(*p) != 0xA9 && !is_blank(static_cast<unsigned char>(*p))) ++p;
        copy_field(out->unit_name, u, p);
        if (*p) {
            ++p;  // the byte 0xA9 or the blank that ended the name
            if (*p) {
                out->kind = *p++;
                while (*p == ' ') ++p;
                const char* w = p;
                while (*p && !is_blank(static_cast<unsigned char>(*p))) ++p;
                if (p > w) {
                    copy_field(out->entity_name, w, p);
                    out->has_entity = true;
                }
            }
        }
        // This form is always accepted, even when its fields come out empty.
        return true;
    }
    // Old form: two blank-separated words.
    const char* p = line;
    while (is_blank(static_cast<unsigned char>(*p))) ++p;
    const char* w1 = p;
    while (*p && !is_blank(static_cast<unsigned char>(*p))) ++p;
    const char* e1 = p;
    while (is_blank(static_cast<unsigned char>(*p))) ++p;
    const char* w2 = p;
    while (*p && !is_blank(static_cast<unsigned char>(*p))) ++p;
    // The old form needs both words. Missing either one rejects the line. Kind and entity keep the
    // defaults set at the top.
    if (e1 == w1 || p == w2) return false;
    copy_field(out->object_path, w1, e1);
    copy_field(out->unit_name, w2, p);
    return true;
}

bool read_index_count(std::FILE* in, long limit, long* count) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, in) != 4) return false;
    // The count is a little-endian signed 32-bit value. For example, bytes 03 00 00 00 give 3 and
    // FF FF FF FF gives -1, which is clamped to 0. Counts above limit are clamped to limit.
    uint32_t v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                 static_cast<uint32_t>(b[3]) << 24;
    long n = static_cast<int32_t>(v);
    if (n < 0) n = 0;
    if (n > limit) n = limit;
    *count = n;
    return true;
}

// Reads through the next line feed. Characters past min(size - 1, INDEX_LINE_MAX) are consumed but
// dropped. Returns false only when end of file comes before any byte, so an empty line still
// counts as a line.
bool read_index_line(std::FILE* in, char* buf, int size) {
    int n = 0, c;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (n < size - 1 && n < INDEX_LINE_MAX) buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    // The CR of the line end.
    size_t len = std::strlen(buf);
    while (len > 0 && buf[len - 1] == '\r') buf[--len] = 0;
    return any;
}

LibIndexEntry* library_index_head() { return g_head; }

// Missing path or unit name become empty strings. A null entity name stays null. next starts null
// through calloc.
LibIndexEntry* new_index_entry(char kind, const char* object_path, const char* unit_name, const char* entity_name) {
    auto* e = static_cast<LibIndexEntry*>(std::calloc(1, sizeof(LibIndexEntry)));
    if (!e) {
        std::fputs("Out of memory!\n", stdout);
        std::exit(1);
    }
    e->kind = kind;
    e->object_path = dup_text(object_path ? object_path : "");
    e->unit_name = dup_text(unit_name ? unit_name : "");
    e->entity_name = dup_text(entity_name);
    return e;
}

void read_library_index(std::FILE* in) {
    if (!in) return;
    long count = 0;
    // Every line takes at least one byte; a count beyond the file is cut by
    // the end of file.
    if (!read_index_count(in, INT32_MAX, &count)) return;
    char line[INDEX_LINE_MAX + 1];
    // Rejected lines still use up one unit of the count. Reading stops early at end of file.
    for (long i = 0; i < count; ++i) {
        if (!read_index_line(in, line, sizeof line)) break;
        IndexLine l;
        if (!parse_index_line(line, &l)) continue;
        // Each parsed line goes through add_index_entry, so a later line replaces an earlier one
        // for the same unit.
        add_index_entry(new_index_entry(l.kind, l.object_path, l.unit_name, l.has_entity ? l.entity_name : nullptr));
    }
}

void free_library_index() {
    while (g_head) {
        LibIndexEntry* n = g_head->next;
        free_entry(g_head);
        g_head = n;
    }
}

// Removes every entry whose object base name matches, ignoring case and directory. For example,
// "x/Foo.o" also drops "y/foo.obj". Walking a pointer to each link lets the head be unlinked the
// same way as inner entries.
void drop_index_entries_of_object(const char* object_path) {
    std::string base = object_base(object_path ? object_path : "");
    LibIndexEntry** link = &g_head;
    while (*link) {
        LibIndexEntry* e = *link;
        if (same_base(object_base(e->object_path), base)) {
            *link = e->next;
            free_entry(e);
        } else {
            link = &e->next;
        }
    }
}

// Takes ownership of entry. All entries it replaces are freed first, then it becomes the new head.
// Null is ignored.
void add_index_entry(LibIndexEntry* entry) {
    if (!entry) return;
    LibIndexEntry** link = &g_head;
    while (*link) {
        LibIndexEntry* e = *link;
        if (replaces(entry, e)) {
            *link = e->next;
            free_entry(e);
        } else {
            link = &e->next;
        }
    }
    entry->next = g_head;
    g_head = entry;
}

int library_index_count() {
    int n = 0;
    for (LibIndexEntry* e = g_head; e; e = e->next) ++n;
    return n;
}

// Returns null for a null path or a file that cannot be opened. Otherwise it returns g_source_buf.
const char* read_object_source_name(const char* object_path) {
    if (!object_path) return nullptr;
    std::FILE* f = std::fopen(object_path, "rb");
    if (!f) return nullptr;
    unsigned char head[7];
    size_t got = std::fread(head, 1, 7, f);
    // The header byte at offset 5 must exceed 6 for a stored source name to follow the 7 header
    // bytes.
    if (got == 7 && head[5] > 6) {
        // The NUL-ended path after the header; a file that ends first gives
        // the bytes read, a longer path is cut to the buffer.
        int n = 0, c;
        while ((c = std::fgetc(f)) != EOF && c != 0) {
            if (n < INDEX_FIELD_MAX) g_source_buf[n++] = static_cast<char>(c);
        }
        g_source_buf[n] = 0;
        std::fclose(f);
        return g_source_buf;
    }
    std::fclose(f);
    std::string p = object_path;
    // Keeps four bytes free in the buffer so that appending ".vhd" stays within INDEX_FIELD_MAX.
    if (p.size() > INDEX_FIELD_MAX - 4) p.resize(INDEX_FIELD_MAX - 4);
    std::memcpy(g_source_buf, p.c_str(), p.size() + 1);
    strip_extension(g_source_buf);
    const char* slash = std::strrchr(g_source_buf, '/');
    // Adds ".vhd" only when the last path component still holds no dot after strip_extension.
    if (!std::strchr(slash ? slash + 1 : g_source_buf, '.')) std::strcat(g_source_buf, ".vhd");
    return g_source_buf;
}

const char* index_find_entity_source(const char* name) {
    for (LibIndexEntry* e = g_head; e; e = e->next)
        if ((e->kind == 'E' || e->kind == 'C') && equal_nocase(e->unit_name, name)) return source_of(e);
    return nullptr;
}

const char* index_find_package_source(const char* name) {
    for (LibIndexEntry* e = g_head; e; e = e->next)
        if (e->kind == 'P' && equal_nocase(e->unit_name, name)) return source_of(e);
    return nullptr;
}

const char* index_find_architecture_source(const char* entity_name, const char* architecture_name) {
    for (LibIndexEntry* e = g_head; e; e = e->next) {
        if (e->kind != 'A') continue;
        // Without an architecture name, the newest architecture of the entity is returned. If the
        // entity name is also null, nothing matches and the result is null.
        if (!architecture_name) {
            if (entity_name && equal_nocase(e->entity_name ? e->entity_name : "", entity_name)) return source_of(e);
            continue;
        }
        if (!equal_nocase(e->unit_name, architecture_name)) continue;
        // A null entity name accepts the named architecture of any entity.
        if (entity_name && !equal_nocase(e->entity_name ? e->entity_name : "", entity_name)) continue;
        return source_of(e);
    }
    return nullptr;
}

// Cursor walk over the list. *n is the position of the entry to read. On return it is the position
// after the run of directly following entries with the same object path, or -1 at the end. For
// example, with entries a.o, a.o, b.o, a start of 0 returns a's source and sets 2, and then b's
// call sets -1.
const char* index_nth_source(int* n) {
    if (!n || *n < 0) {
        if (n) *n = -1;
        return nullptr;
    }
    LibIndexEntry* e = g_head;
    for (int i = 0; e && i < *n; ++i) e = e->next;
    if (!e) {
        *n = -1;
        return nullptr;
    }
    int pos = *n + 1;
    LibIndexEntry* f = e->next;
    while (f && std::strcmp(f->object_path, e->object_path) == 0) {
        f = f->next;
        ++pos;
    }
    *n = f ? pos : -1;
    return source_of(e);
}
