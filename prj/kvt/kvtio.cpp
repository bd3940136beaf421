// Constructor-syntax text format of the design-data model: writer, reader
// and the small runtime they share.
#include "kvt_engine.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>

// Holds the message of the most recent failed read. Each failure overwrites it, and vsnprintf cuts
// it to fit the array.
char last_read_error[1024];

static int read_fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats the message into last_read_error and returns 1, so a reader can fail in one statement
// with return read_fail(...).
static int read_fail(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(last_read_error, sizeof last_read_error, fmt, ap);
    va_end(ap);
    return 1;
}

// ---- writer -----------------------------------------------------------------

void fprint_ulong(FILE* f, kword n) { fprintf(f, "%lu", (unsigned long)(uint32_t)n); }

// A negative value is wrapped in parentheses, so -5 is written as (-5). fscan_int counts the
// opening parentheses and requires as many closing ones, so the value reads back.
void fprint_int(FILE* f, long n)
{
    if (n < 0)
        fprintf(f, "(%ld)", n);
    else
        fprintf(f, "%ld", n);
}

// Returns a static buffer that the next call overwrites. Bytes 8 to 13 get named escapes (9 gives
// \t); the quote, apostrophe and backslash get a backslash; other printable bytes pass through;
// everything else becomes three octal digits, so 200 gives \310. The mask maps a negative char
// such as -1 to 255, which gives \377.
const char* tm_escape_char(int byte)
{
    // Eight bytes hold the longest output, a backslash and three digits, plus the terminator.
    static char buf[8];
    static const char named[] = "btnvfr";
    byte &= 0xff;
    if (byte >= 8 && byte <= 13)
        snprintf(buf, sizeof buf, "\\%c", named[byte - 8]);
    else if (byte == '"' || byte == '\'' || byte == '\\')
        snprintf(buf, sizeof buf, "\\%c", byte);
    else if (byte >= 32 && byte <= 126)
        snprintf(buf, sizeof buf, "%c", byte);
    else
        snprintf(buf, sizeof buf, "\\%03o", byte);
    return buf;
}

void fprint_tmstring(FILE* f, const char* text)
{
    // A null string is written as a bare @, which fscan_tmstring reads back as null.
    if (!text) {
        fputc('@', f);
        return;
    }
    fputc('"', f);
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        fputs(tm_escape_char(*p), f);
    fputc('"', f);
}

// The field's word is cast back according to its kind: string pointer, unsigned number, signed
// number, or nested value or list.
static void print_field(FILE* f, const Field& fd, kword w)
{
    switch (fd.k) {
    case K_STR: fprint_tmstring(f, (const char*)w); break;
    case K_NUM: fprint_ulong(f, w); break;
    case K_INT: fprint_int(f, (long)w); break;
    // Runtime fields are not written at all, and scan_field stores 0 for them, so their values
    // never survive a write and read.
    case K_RT: break;
    case K_VAL: k_print(f, fd.t, (void*)w); break;
    case K_LIST: k_print_list(f, fd.t, (void*)w); break;
    }
}

// A null record prints as @. A tagged record prints as its constructor word and its fields
// separated by spaces, read from word 1 on. An untagged record prints its fields from word 0
// separated by a comma and a newline.
void k_print(FILE* f, const TypeDesc* d, void* v)
{
    if (!v) {
        fputs("@ ", f);
        return;
    }
    kword* w = (kword*)v;
    fputc('(', f);
    if (d->ctor) {
        // With an out-of-range tag the error is reported, and the output still gets an empty pair
        // of parentheses.
        if (w[0] >= (kword)d->nctors) {
            tm_internal_error("bad tag");
        } else {
            const Ctor& c = d->ctors[w[0]];
            fputs(c.word, f);
            for (int i = 0; i < c.n; i++) {
                fputc(' ', f);
                print_field(f, c.f[i], w[1 + i]);
            }
        }
    } else {
        const Ctor& c = d->ctors[0];
        for (int i = 0; i < c.n; i++) {
            if (i)
                fputs(",\n", f);
            print_field(f, c.f[i], w[i]);
        }
    }
    fputs(")\n", f);
}

// Walks the chain through the word at k_next_index(d). The list is printed in brackets with commas
// between elements, and an empty list prints as [].
void k_print_list(FILE* f, const TypeDesc* d, void* l)
{
    fputc('[', f);
    for (void* e = l; e; e = (void*)((kword*)e)[k_next_index(d)]) {
        if (e != l)
            fputc(',', f);
        k_print(f, d, e);
    }
    fputs("]\n", f);
}

// ---- reader runtime ---------------------------------------------------------

static const char* describe(int c)
{
    static char buf[32];
    if (c == EOF)
        return "EOF";
    if (c >= 32 && c <= 126)
        snprintf(buf, sizeof buf, "char '%c'", c);
    else
        snprintf(buf, sizeof buf, "char 0x%02x", c & 0xff);
    return buf;
}

static bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips whitespace and comments that start with || and run to the end of the line, then pushes
// back the first significant character. It returns 0 at end of file too; only a lone | fails.
int fscanspace(FILE* f)
{
    for (;;) {
        int c = getc(f);
        if (is_space(c))
            continue;
        if (c == '|') {
            int c2 = getc(f);
            if (c2 != '|')
                return read_fail("fscanspace(): single '|' found");
            do
                c = getc(f);
            while (c != '\n' && c != EOF);
            continue;
        }
        if (c != EOF)
            ungetc(c, f);
        return 0;
    }
}

int fscan_expected_char(FILE* f, int want)
{
    if (fscanspace(f))
        return 1;
    int c = getc(f);
    if (c == want)
        return 0;
    return read_fail("Expected character '%c' but got %s", want, describe(c));
}

// Consumes and counts leading ( characters, skipping space between them, and stops at the first
// other character, which is pushed back. For input ((7)) it returns 2, and the caller must then
// consume two ) characters.
int fscan_open_parens(FILE* f)
{
    int n = 0;
    for (;;) {
        if (fscanspace(f))
            return n;
        int c = getc(f);
        if (c != '(') {
            if (c != EOF)
                ungetc(c, f);
            return n;
        }
        n++;
    }
}

int fscan_close_parens(FILE* f, int n)
{
    while (n-- > 0)
        if (fscan_expected_char(f, ')'))
            return 1;
    return 0;
}

static bool is_word_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Accepts only ASCII letters and digits. The buffer needs limit+1 bytes: a word of exactly limit
// characters is stored and terminated at buffer[limit], while a longer one fails and the message
// shows its first limit-1 characters.
int fscan_constructor_name(FILE* f, char* buffer, int limit)
{
    if (fscanspace(f))
        return 1;
    int c = getc(f);
    if (!is_word_char(c))
        return read_fail("Expected constructor name but got %s", describe(c));
    int n = 0;
    while (is_word_char(c)) {
        if (n == limit) {
            buffer[limit - 1] = 0;
            return read_fail("Constructor name too long; all I got was `%s'", buffer);
        }
        buffer[n++] = (char)c;
        c = getc(f);
    }
    buffer[n] = 0;
    if (c != EOF)
        ungetc(c, f);
    return 0;
}

// *n is cleared first so it is defined on failure. For (-5), one parenthesis is counted, -5 is
// read and one ) is required.
int fscan_int(FILE* f, long* n)
{
    *n = 0;
    int parens = fscan_open_parens(f);
    int v;
    if (fscanf(f, "%d", &v) != 1)
        return read_fail("int expected");
    *n = v;
    return fscan_close_parens(f, parens);
}

int fscan_ulong(FILE* f, kword* n)
{
    *n = 0;
    int parens = fscan_open_parens(f);
    unsigned long v;
    if (fscanf(f, "%lu", &v) != 1)
        return read_fail("unsigned long expected");
    *n = (kword)v;
    return fscan_close_parens(f, parens);
}

// Decodes one character, expanding the escapes b, f, n, r, t and v. After a backslash, up to three
// following digits combine as value*8+digit and are masked to a byte, so \101 gives 65. Any other
// escaped character stands for itself, so \" gives a quote.
int fscan_string_char(FILE* f, int* out)
{
    int c = getc(f);
    if (c == EOF)
        return 1;
    if (c != '\\') {
        *out = c;
        return 0;
    }
    c = getc(f);
    switch (c) {
    case EOF: return 1;
    case 'b': *out = '\b'; return 0;
    case 'f': *out = '\f'; return 0;
    case 'n': *out = '\n'; return 0;
    case 'r': *out = '\r'; return 0;
    case 't': *out = '\t'; return 0;
    case 'v': *out = '\v'; return 0;
    }
    if (c >= '0' && c <= '9') {
        int v = c - '0';
        for (int i = 1; i < 3; i++) {
            int d = getc(f);
            if (d < '0' || d > '9') {
                if (d != EOF)
                    ungetc(d, f);
                break;
            }
            v = v * 8 + (d - '0');
        }
        *out = v & 0xff;
        return 0;
    }
    *out = c;
    return 0;
}

// Quoted texts are read in full (no length cut).
int fscan_tmstring(FILE* f, tmstring* text)
{
    *text = nullptr;
    // Leading space has already been skipped by fscan_open_parens. An @ leaves the null stored
    // above.
    int parens = fscan_open_parens(f);
    int c = getc(f);
    if (c != '@') {
        if (c != '"')
            return read_fail("tmstring expected, but got ascii code 0x%02x", c == EOF ? 0xff : c & 0xff);
        std::string buf;
        for (;;) {
            c = getc(f);
            if (c == '"')
                break;
            // A raw newline ends the read with an error. The writer never emits one, because it
            // escapes byte 10 as \n.
            if (c == '\n')
                return read_fail("newline in tmstring");
            // The character is pushed back so that fscan_string_char sees any backslash and
            // decodes the whole escape.
            if (c != EOF)
                ungetc(c, f);
            int ch;
            if (fscan_string_char(f, &ch))
                return 1;
            buf.push_back((char)ch);
        }
        *text = new_tmstring(buf.c_str());
    }
    return fscan_close_parens(f, parens);
}

// ---- reader -----------------------------------------------------------------

static int scan_field(FILE* f, const Field& fd, kword* w)
{
    switch (fd.k) {
    case K_STR: return fscan_tmstring(f, (tmstring*)w);
    case K_NUM: return fscan_ulong(f, w);
    case K_INT: { long v; int r = fscan_int(f, &v); *w = (kword)v; return r; }
    case K_RT: *w = 0; return 0;
    case K_VAL: return k_scan(f, fd.t, (void**)w);
    case K_LIST: return k_scan_list(f, fd.t, (void**)w);
    }
    return 1;
}

// The constructor word is matched against the table in order, and its position becomes the tag.
// The record is allocated and stored in *v before its fields are read, so after a failure the
// caller holds a partly filled record.
static int scan_ctor(FILE* f, const TypeDesc* d, void** v)
{
    int parens = fscan_open_parens(f);
    int c = getc(f);
    if (c != '@') {
        if (c != EOF)
            ungetc(c, f);
        // The buffer fits only if d->limit is at most 31, because fscan_constructor_name can write
        // at index limit.
        char word[32];
        if (fscan_constructor_name(f, word, d->limit))
            return 1;
        int tag = 0;
        while (tag < d->nctors && strcmp(word, d->ctors[tag].word) != 0)
            tag++;
        if (tag == d->nctors)
            return read_fail("bad constructor for %s: '%s'", d->name, word);
        const Ctor& ct = d->ctors[tag];
        kword* r = (kword*)k_alloc(d, tag);
        *v = r;
        int failed = 0;
        for (int i = 0; i < ct.n && !failed; i++)
            failed = scan_field(f, ct.f[i], &r[1 + i]);
        // k_link runs for every list field with the record as owner, even when a field failed to
        // read.
        for (int i = 0; i < ct.n; i++)
            if (ct.f[i].k == K_LIST)
                k_link(ct.f[i].t, r, (void*)r[1 + i]);
        if (failed)
            return 1;
    }
    return fscan_close_parens(f, parens);
}

// Untagged records have no outer parenthesis count: they need exactly one (, fields separated by
// commas, and a closing ).
static int scan_tuple(FILE* f, const TypeDesc* d, void** v)
{
    int c = getc(f);
    if (c == '@')
        return 0;
    if (c != EOF)
        ungetc(c, f);
    if (fscan_expected_char(f, '('))
        return 1;
    const Ctor& ct = d->ctors[0];
    kword* r = (kword*)k_alloc(d, 0);
    *v = r;
    for (int i = 0; i < ct.n; i++) {
        if (i && fscan_expected_char(f, ','))
            return 1;
        if (scan_field(f, ct.f[i], &r[i]))
            return 1;
    }
    return fscan_expected_char(f, ')');
}

int k_scan(FILE* f, const TypeDesc* d, void** v)
{
    *v = nullptr;
    return d->ctor ? scan_ctor(f, d, v) : scan_tuple(f, d, v);
}

// The optional parentheses wrap a bracketed list. Each element read as non-null is appended in
// order, and an @ element is dropped, so [@,@] gives an empty list. Elements read before a failure
// stay in *l.
int k_scan_list(FILE* f, const TypeDesc* d, void** l)
{
    *l = nullptr;
    int parens = fscan_open_parens(f);
    if (fscan_expected_char(f, '[') || fscanspace(f))
        return 1;
    int c = getc(f);
    if (c == EOF)
        return read_fail("unexpected end of file");
    if (c != ']') {
        ungetc(c, f);
        for (;;) {
            void* e;
            int failed = k_scan(f, d, &e);
            if (e)
                *l = k_append(d, *l, e, nullptr);
            if (failed || fscanspace(f))
                return 1;
            c = getc(f);
            if (c == EOF)
                return read_fail("unexpected end of file");
            if (c == ',')
                continue;
            ungetc(c, f);
            if (fscan_expected_char(f, ']'))
                return 1;
            break;
        }
    }
    return fscan_close_parens(f, parens);
}

// ---- whole files ------------------------------------------------------------

tfile* read_tfile_file(const char* path)
{
    // The e in the mode asks glibc to open the file with close-on-exec.
    FILE* f = fopen(path, "re");
    if (!f)
        return nullptr;
    tfile* v;
    fscan_tfile(f, &v);
    fclose(f);
    return v;
}

int write_tfile_file(tfile* value, const char* path)
{
    FILE* f = fopen(path, "we");
    if (!f)
        return 0;
    fprint_tfile(f, value);
    // fclose flushes buffered output, so a write error that only shows up at the flush still gives
    // 0.
    return fclose(f) == 0 ? 1 : 0;
}
