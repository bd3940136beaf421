/*
 * Text helpers that take paths and file names apart and put them back together, plus a small text
 * class that owns its buffer. Each helper that builds a text returns a fresh zero-filled heap
 * block from zalloc. Each to_/drop_ variant passes that result to replace, which frees the
 * caller's old text and stores the new one, so the slot must hold a heap text or null. The
 * extension helpers share ext_dot, which looks only after the last '/'. String keeps a new[]
 * buffer and its capacity, grows it only when a longer text is assigned, and builds each operator
 * result in a temporary buffer that is copied into a new String.
 */
#include "paths.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

// Zero-filled allocation; exhaustion ends the program.
static char* zalloc(size_t n)
{
    // A zero-byte request is raised to one byte, so a usable pointer always comes back.
    char* p = (char*)calloc(1, n ? n : 1);
    if (!p) {
        fputs("Out of memory!\n", stderr);
        exit(1);
    }
    return p;
}

static char* dup_n(const char* s, size_t n)
{
    // The extra byte stays zero from calloc and terminates the copy, so s need not be terminated
    // within n bytes: dup_n("abc/def", 4) gives "abc/".
    char* p = zalloc(n + 1);
    memcpy(p, s, n);
    return p;
}

static char* dup(const char* s) { return dup_n(s, strlen(s)); }

static void replace(char** slot, char* text)
{
    // The old text is freed before the slot takes the new one, so text must not point into *slot.
    // Every to_ helper builds its new text from *slot first and only then calls this.
    free(*slot);
    *slot = text;
}

// The directory part keeps its trailing slash: "src/a/b.vhd" gives "src/a/", and a name without
// '/' gives an empty text.
char* dir_part(const char* path) { return dup_n(path, dir_length(path)); }
void to_dir_part(char** path) { replace(path, dir_part(*path)); }

int dir_length(const char* path)
{
    const char* s = strrchr(path, '/');
    // Counts up to and including the last '/': in "src/a.c" strrchr finds index 3, so the result
    // is 4; no slash gives 0.
    return s ? (int)(s - path) + 1 : 0;
}

// Points into path itself, so the result lives only as long as path.
const char* base_part(const char* path) { return path + dir_length(path); }
char* base_dup(const char* path) { return dup(base_part(path)); }
void to_base_part(char** path) { replace(path, base_dup(*path)); }

char* join_path(const char* name, const char* directory)
{
    if (!directory)
        return dup(name);
    size_t dl = strlen(directory);
    // A directory that already ends in '/' gets no second separator: ("a.c", "lib/") and ("a.c",
    // "lib") both give "lib/a.c", and an empty directory gives "/a.c".
    bool slash = dl > 0 && directory[dl - 1] == '/';
    // Two spare bytes, one for a possible '/' and one for the terminator.
    char* r = zalloc(dl + strlen(name) + 2);
    sprintf(r, slash ? "%s%s" : "%s/%s", directory, name);
    return r;
}

void to_joined_path(char** name, const char* directory) { replace(name, join_path(*name, directory)); }

// Index of the extension dot of the last path component, or -1 when that
// component has none (a leading dot does not count).
static int ext_dot(const char* text)
{
    const char* base = base_part(text);
    const char* dot = strrchr(base, '.');
    if (!dot || dot == base)
        return -1;
    // The index counts from the start of the whole text, not the component, so callers can cut the
    // text at it directly.
    return (int)(dot - text);
}

char* without_extension(const char* text)
{
    int d = ext_dot(text);
    // Only the last extension goes: "src/a.tar.gz" gives "src/a.tar".
    return d < 0 ? dup(text) : dup_n(text, d);
}

void drop_extension(char** text) { replace(text, without_extension(*text)); }

char* with_ext(const char* text, const char* ext)
{
    int d = ext_dot(text);
    // keep is the whole text when there is no extension, else the part before the dot:
    // with_ext("a.c", "o") keeps 1 character and gives "a.o".
    size_t keep = d < 0 ? strlen(text) : (size_t)d;
    char* r = zalloc(keep + strlen(ext) + 2);
    memcpy(r, text, keep);
    r[keep] = '.';
    strcpy(r + keep + 1, ext);
    return r;
}

void to_with_ext(char** text, const char* ext) { replace(text, with_ext(*text, ext)); }

char* add_default_extension(const char* name, const char* ext)
{
    // This test counts any dot in the last component, a leading one included, so ".rc" is returned
    // unchanged while lacks_extension(".rc") reports no extension.
    if (strchr(base_part(name), '.'))
        return dup(name);
    char* r = zalloc(strlen(name) + strlen(ext) + 2);
    sprintf(r, "%s.%s", name, ext);
    return r;
}

void to_default_extension(char** name, const char* ext) { replace(name, add_default_extension(*name, ext)); }

bool lacks_extension(const char* text) { return ext_dot(text) < 0; }

int ext_cmp(const char* name, const char* ext)
{
    int d = ext_dot(name);
    // A name without an extension compares as greater than any extension. Otherwise strcmp
    // decides, so 0 means an exact match, case included.
    if (d < 0)
        return 1;
    return strcmp(name + d + 1, ext);
}

char* without_drive(const char* path)
{
    // Only the letter and colon of a "X:/" prefix go: "C:/x/y" becomes "/x/y", while "C:x" is kept
    // whole. Short-circuiting stops at the terminator before reading past it.
    if (isalpha((unsigned char)path[0]) && path[1] == ':' && path[2] == '/')
        return dup(path + 2);
    return dup(path);
}

void drop_drive(char** path) { replace(path, without_drive(*path)); }

const char* skip_parent_prefixes(const char* path)
{
    while (strncmp(path, "../", 3) == 0)
        path += 3;
    // The result is null, not an empty text, when the path held nothing but "../" prefixes:
    // "../../a" gives "a", and "../" gives null.
    return *path ? path : nullptr;
}

// A null text counts as having no slash.
bool has_slash(const char* text) { return text && strchr(text, '/'); }

int slash_index(const char* text, int start, bool backward)
{
    int len = (int)strlen(text);
    if (!backward) {
        const char* s = strchr(text, '/');
        // The forward search ignores start and begins at the front. It returns the index just
        // after the first '/', or the length when there is none: "ab/c" gives 3.
        return s ? (int)(s - text) + 1 : len;
    }
    // The backward search returns the slash's own index: from start 3 in "ab/c" it gives 2. A
    // start at or past the end gives the length, and no slash gives -1.
    if (start >= len)
        return len;
    for (int i = start; i >= 0; i--)
        if (text[i] == '/')
            return i;
    return -1;
}

int index_after_char(const char* text, char c)
{
    const char* s = strchr(text, c);
    // Testing c keeps a search for the terminator from succeeding: strchr would find the
    // terminating zero, but the result is -1.
    return s && c ? (int)(s - text) + 1 : -1;
}

int count_char(const char* text, char c)
{
    int n = 0;
    if (text)
        for (; *text; text++)
            n += *text == c;
    return n;
}

char* substring(const char* text, int start, int end)
{
    int len = (int)strlen(text);
    // Bounds are clamped, not rejected. A negative or too large end means the end of the text, a
    // negative start means 0, and a start past end gives an empty text. substring("abcdef", 2, 4)
    // gives "cd".
    if (end < 0 || end > len)
        end = len;
    if (start < 0)
        start = 0;
    if (start > end)
        start = end;
    return dup_n(text + start, end - start);
}

void to_substring(char** text, int start, int end) { replace(text, substring(*text, start, end)); }

char* append_plus(char* text)
{
    // The input is freed after it is copied, so it must be a heap text the caller no longer uses.
    char* r = zalloc(strlen(text) + 2);
    sprintf(r, "%s+", text);
    free(text);
    return r;
}

// No replace call here, because append_plus already frees the old text.
void mark_plus(char** text) { *text = append_plus(*text); }

bool ends_with_plus(const char* text)
{
    size_t n = strlen(text);
    return n > 0 && text[n - 1] == '+';
}

char* text_with_room(const char* text, int n)
{
    size_t len = strlen(text);
    // Adds room for n more characters, and a negative n adds none. The zero fill keeps the copy
    // terminated and the extra room empty.
    char* r = zalloc(len + (n > 0 ? n : 0) + 1);
    memcpy(r, text, len);
    return r;
}

void grow_text(char** text, int n) { replace(text, text_with_room(*text, n)); }

char* add_search_dir(const char* path, char* directory)
{
    size_t dl = strlen(directory);
    // A directory given as "lib/" thus becomes "lib" in the caller's buffer before comparing and
    // appending.
    if (dl > 0 && !isalnum((unsigned char)directory[dl - 1]))
        directory[--dl] = 0;
    // Already there: an entry equal to the whole directory.
    for (const char* p = path;;) {
        const char* e = strchr(p, ';');
        // n is the length of the current entry, up to the next ';' or the end.
        size_t n = e ? (size_t)(e - p) : strlen(p);
        if (n > 1 && p[n - 1] == '/')
            n--;    // "lib/" and "lib" name the same entry
        if (n == dl && strncmp(p, directory, n) == 0)
            return nullptr;
        if (!e)
            break;
        p = e + 1;
    }
    size_t pl = strlen(path);
    // A ';' goes in only after a non-empty path that does not already end in one: ("a;b", "c")
    // gives "a;b;c", and ("", "c") gives "c".
    bool sep = pl > 0 && path[pl - 1] != ';';
    char* r = zalloc(pl + dl + 2);
    sprintf(r, sep ? "%s;%s" : "%s%s", path, directory);
    return r;
}

char** to_search_path(char** path, char* directory)
{
    char* r = add_search_dir(*path, directory);
    // When the directory is already there, the caller's path stays untouched and null comes back
    // instead of the slot.
    if (!r)
        return nullptr;
    replace(path, r);
    return path;
}

// ---- String -----------------------------------------------------------------

String::String() : text(new char[1]), capacity(1) { text[0] = 0; }

String::String(const char* t)
{
    // capacity counts the terminator, so it is the buffer's byte size, not the text length.
    capacity = (int)strlen(t) + 1;
    text = new char[capacity];
    memcpy(text, t, capacity);
}

String::String(const String& o) : text(new char[o.capacity]), capacity(o.capacity)
{
    // The copy gets the source's whole capacity, not just room for its text.
    strcpy(text, o.text);
}

String::~String() { delete[] text; }

void String::assign(const char* t)
{
    int need = (int)strlen(t) + 1;
    // The buffer is reused when the new text fits. memmove allows t to point into the buffer
    // itself.
    if (need > capacity) {
        char* n = new char[need];
        // The new text is copied before the old buffer is deleted.
        memcpy(n, t, need);
        delete[] text;
        text = n;
        capacity = need;
    } else {
        memmove(text, t, need);
    }
}

String String::operator=(const String& o)
{
    if (this != &o)
        assign(o.text);
    return *this;
}

String String::operator=(const char* t)
{
    assign(t);
    return *this;
}

static String concat(const char* a, const char* b)
{
    size_t la = strlen(a), lb = strlen(b);
    char* buf = new char[la + lb + 1];
    memcpy(buf, a, la);
    memcpy(buf + la, b, lb + 1);
    // The String constructor copies buf, so the temporary buffer is deleted right after.
    String s(buf);
    delete[] buf;
    return s;
}

String operator+(const String& a, const String& b) { return concat(a.text, b.text); }
String operator+(const String& a, const char* b) { return concat(a.text, b); }
String operator+(const char* a, const String& b) { return concat(a, b.text); }

// Length of the match of pattern at s ('~' matches any one character), or 0.
static size_t match_at(const char* s, const char* pattern)
{
    size_t i = 0;
    for (; pattern[i]; i++)
        if (!s[i] || (pattern[i] != '~' && pattern[i] != s[i]))
            return 0;
    return i;
}

String operator-(const String& a, const char* pattern)
{
    size_t len = strlen(a.text);
    // The result is never longer than a, so a's length plus a terminator is enough.
    char* buf = new char[len + 1];
    size_t o = 0;
    for (const char* s = a.text; *s;) {
        // An empty pattern removes nothing. Matches are removed left to right without overlap:
        // "a-b-c" minus "-" gives "abc", and "abc" minus "~b" gives "c".
        size_t m = *pattern ? match_at(s, pattern) : 0;
        if (m) {
            s += m;
        } else {
            buf[o++] = *s++;
        }
    }
    buf[o] = 0;
    String r(buf);
    delete[] buf;
    return r;
}

int String::Find(const char* pattern) const
{
    // An empty pattern gives -1 rather than the 0 that strstr would give.
    if (!*pattern)
        return -1;
    const char* s = strstr(text, pattern);
    return s ? (int)(s - text) : -1;
}

std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.text; }

std::istream& operator>>(std::istream& is, String& s)
{
    char buf[255];
    is.getline(buf, sizeof buf);
    if (is.fail() && !is.eof() && is.gcount() == (std::streamsize)sizeof buf - 1)
        is.clear();     // a longer line: the rest stays for the next read
    // At end of input with nothing read, getline still stores an empty text in buf, so s becomes
    // empty.
    s = buf;
    return is;
}
