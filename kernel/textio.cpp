// TEXTIO over lines: READLINE, WRITELINE, READ, WRITE and ENDLINE.
//
// A LINE variable holds a pointer to a 20-byte string descriptor whose text
// is a heap block without terminator; the kernel makes lines ascending from 1.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "host.h"
#include "vfile.h"

// ---- lines ----------------------------------------------------------------

static array_desc_t *new_line(char *text, int32_t length)
{
    // The descriptor takes ownership of text, which may be null for an empty line of length 0.
    array_desc_t *d = (array_desc_t *)sim_malloc(sizeof(array_desc_t));
    d->data = text;
    d->dims[0] = {1, 1, length, length};
    return d;
}

static std::string line_text(const array_desc_t *d)
{
    if (!d || !d->data || d->dims[0].length <= 0)
        return std::string();
    return std::string((const char *)d->data, (size_t)d->dims[0].length);
}

// Takes n characters off the front of a line.
static void consume(array_desc_t *d, int32_t n)
{
    // n must not exceed the line's length; read_item never consumes more than it examined. Reading
    // 12 from "12 ab" leaves " ab", of length 3.
    if (n <= 0)
        return;
    int32_t len = d->dims[0].length;
    memmove(d->data, (char *)d->data + n, (size_t)(len - n));
    d->dims[0].length = len - n;
    d->dims[0].high -= n;   // the remaining characters keep their indices
}

// Appends text to a line (a null line first becomes an empty one).
static void append(array_desc_t **line, const std::string &text)
{
    // Each non-empty append copies the old text and the new one into a fresh block and frees the
    // old block. An empty text still turns a null line into an empty descriptor.
    if (!*line)
        *line = new_line(nullptr, 0);
    array_desc_t *d = *line;
    int32_t old = d->dims[0].length > 0 && d->data ? d->dims[0].length : 0;
    int32_t add = (int32_t)text.size();
    if (add == 0)
        return;
    char *block = (char *)sim_malloc((uint32_t)(old + add));
    if (old)
        memcpy(block, d->data, (size_t)old);
    memcpy(block + old, text.data(), (size_t)add);
    free(d->data);
    d->data = block;
    d->dims[0].high += add;
    d->dims[0].length = old + add;
}

extern "C" {

// Standard input comes from kernel_read_line. Other files give at most 1023 characters per call
// through fgets, so the rest of a longer line arrives on the next call. End of file or a missing
// stream gives an empty line.
void textio_readline(int32_t id, array_desc_t **line)
{
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f || !f->open) {
        kernel_message("S0017 : Attempt to read an unopened file");
        return;
    }
    char *text;
    if (f->std_stream == VF_STD_INPUT) {
        text = kernel_read_line();
    } else {
        char buf[1024];
        if (!f->stream || !fgets(buf, sizeof buf, f->stream))
            buf[0] = 0;
        text = sim_strdup(buf);
    }
    // The text ends at its first CR or LF, so both kinds of line end vanish.
    text[strcspn(text, "\r\n")] = 0;
    int32_t n = (int32_t)strlen(text);
    array_desc_t *d = *line;
    // An existing descriptor is reused: its old text is freed and its dimension is set to the new
    // length.
    if (!d) {
        *line = new_line(text, n);
        return;
    }
    free(d->data);
    d->data = text;
    d->dims[0] = {1, 1, n, n};
}

// A non-null line is handed over and replaced by a fresh empty descriptor, even when the file has
// no stream. A null line writes an empty line and stays null.
void textio_writeline(int32_t id, array_desc_t **line)
{
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f || !f->open) {
        kernel_message("S0017 : Attempt write to an unopened file");
        return;
    }
    std::string text;
    if (*line) {
        text = line_text(*line);
        free((*line)->data);
        free(*line);
        *line = new_line(nullptr, 0);
    }
    if (f->std_stream == VF_STD_OUTPUT) {
        kernel_write_line(text.c_str());
    } else if (f->stream) {
        fputs(text.c_str(), f->stream);
        fputc('\n', f->stream);
    }
}

int32_t textio_endline(array_desc_t **line)
{
    if (!line || !*line)
        return 1;
    return (*line)->dims[0].length <= 0 ? 1 : 0;
}

} // extern "C"

// ---- READ -----------------------------------------------------------------

static size_t scan_digits(const std::string &s, size_t p)
{
    while (p < s.size() && isdigit((unsigned char)s[p]))
        p++;
    return p;
}

// End of a real number's text at p (sign, digits, fraction, exponent), or p
// when there is none.
static size_t scan_real(const std::string &s, size_t p)
{
    // At least one digit is needed in the whole or fractional part, so "1.", ".5" and "-3" qualify
    // but a lone sign or point does not. An exponent counts only with digits: "-2.5e+3x" ends
    // before x, and "2e" ends before e.
    size_t q = p;
    if (q < s.size() && (s[q] == '+' || s[q] == '-'))
        q++;
    size_t digits = scan_digits(s, q);
    bool any = digits > q;
    q = digits;
    if (q < s.size() && s[q] == '.') {
        size_t frac = scan_digits(s, q + 1);
        any = any || frac > q + 1;
        q = frac;
    }
    if (!any)
        return p;
    if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
        size_t e = q + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            e++;
        size_t end = scan_digits(s, e);
        if (end > e)
            q = end;
    }
    return q;
}

// A time is a number with an optional unit after blanks, or a bare unit meaning one of it ("ns"
// gives 1000000 fs). Bare units match as prefixes, so "nsx" reads as ns and leaves "x". A unit
// word outside the known list fails the read. parse_time gets the number, a blank and the lowered
// unit.
static bool read_time(const std::string &s, size_t p, sim_time_t *out, size_t *end)
{
    static const struct { const char *name; sim_time_t fs; } units[] = {
        {"sec", 1000000000000000ull}, {"min", 60000000000000000ull},
        {"fs", 1}, {"ps", 1000ull}, {"ns", 1000000ull}, {"us", 1000000000ull},
        {"ms", 1000000000000ull}};
    if (p >= s.size())
        return false;
    if (!isdigit((unsigned char)s[p])) {
        for (const auto &u : units) {
            size_t n = strlen(u.name);
            if (s.size() - p >= n && strncasecmp(s.c_str() + p, u.name, n) == 0) {
                *out = u.fs;
                *end = p + n;
                return true;
            }
        }
        return false;
    }
    size_t q = scan_real(s, p);
    std::string number = s.substr(p, q - p);
    size_t r = q;
    while (r < s.size() && isspace((unsigned char)s[r]))
        r++;
    size_t w = r;
    while (w < s.size() && isalpha((unsigned char)s[w]))
        w++;
    std::string text = number;
    if (w > r) {
        std::string unit = s.substr(r, w - r);
        for (char &c : unit)
            c = (char)tolower((unsigned char)c);
        static const char *const known[] = {"fs", "ps", "ns", "us", "ms", "sec", "min", "hr"};
        bool found = false;
        for (const char *k : known)
            found = found || unit == k;
        if (!found)
            return false;
        text += " " + unit;
        q = w;
    }
    if (!parse_time(text.c_str(), out))
        return false;
    *end = q;
    return true;
}

static bool read_item(int kind, array_desc_t *d, void *target)
{
    // CHARACTER and STRING take the characters as they stand; every other kind skips leading
    // blanks first. A failed read consumes nothing and, except for a short STRING, leaves the
    // target unchanged.
    std::string s = line_text(d);
    size_t p = 0;
    if (kind != TX_CHARACTER && kind != TX_STRING)
        while (p < s.size() && isspace((unsigned char)s[p]))
            p++;
    size_t end = p;
    switch (kind) {
    case TX_BIT:
        if (p >= s.size() || (s[p] != '0' && s[p] != '1'))
            return false;
        *(uint8_t *)target = (uint8_t)(s[p] - '0');
        end = p + 1;
        break;
    case TX_BIT_VECTOR: {
        array_desc_t *v = (array_desc_t *)target;
        int32_t n = v && v->dims[0].length > 0 ? v->dims[0].length : 0;
        if (s.size() - p < (size_t)n)
            return false;
        // All characters are checked before any is stored, so a bad digit leaves the vector as it
        // was.
        for (int32_t i = 0; i < n; i++)
            if (s[p + i] != '0' && s[p + i] != '1')
                return false;
        for (int32_t i = 0; i < n; i++)
            ((uint8_t *)v->data)[i] = (uint8_t)(s[p + i] - '0');
        end = p + n;
        break;
    }
    case TX_BOOLEAN:
        // The words match case-insensitively as prefixes: "TRUEx" reads true and leaves "x".
        if (s.size() - p >= 4 && strncasecmp(s.c_str() + p, "true", 4) == 0) {
            *(uint8_t *)target = 1;
            end = p + 4;
        } else if (s.size() - p >= 5 && strncasecmp(s.c_str() + p, "false", 5) == 0) {
            *(uint8_t *)target = 0;
            end = p + 5;
        } else {
            return false;
        }
        break;
    case TX_CHARACTER:
        if (s.empty())
            return false;
        *(uint8_t *)target = (uint8_t)s[0];
        end = 1;
        break;
    case TX_INTEGER: {
        size_t q = p;
        if (q < s.size() && (s[q] == '+' || s[q] == '-'))
            q++;
        size_t digits = scan_digits(s, q);
        if (digits == q)
            return false;
        // More than 18 digits are refused as well, since strtoll would saturate instead of
        // failing.
        long long v = strtoll(s.substr(p, digits - p).c_str(), nullptr, 10);
        if (v < INT32_MIN || v > INT32_MAX || digits - q > 18)
            return false;   // out of range of INTEGER
        int32_t i = (int32_t)v;
        memcpy(target, &i, 4);
        end = digits;
        break;
    }
    case TX_REAL: {
        size_t q = scan_real(s, p);
        if (q == p)
            return false;
        float f = strtof(s.substr(p, q - p).c_str(), nullptr);
        memcpy(target, &f, 4);
        end = q;
        break;
    }
    case TX_STRING: {
        array_desc_t *v = (array_desc_t *)target;
        int32_t n = v && v->dims[0].length > 0 ? v->dims[0].length : 0;
        char *data = v ? (char *)v->data : nullptr;
        // A line shorter than the target still fills it, with its characters followed by blanks,
        // yet the read reports failure and the line is kept.
        if (s.size() < (size_t)n) {
            if (data) {
                memcpy(data, s.data(), s.size());
                memset(data + s.size(), ' ', (size_t)n - s.size());
            }
            return false;
        }
        if (n)
            memcpy(data, s.data(), (size_t)n);
        end = (size_t)n;
        break;
    }
    case TX_TIME: {
        sim_time_t t;
        if (!read_time(s, p, &t, &end))
            return false;
        memcpy(target, &t, 8);
        break;
    }
    default:
        return false;
    }
    consume(d, (int32_t)end);
    return true;
}

// The low byte of kind selects the item and TX_HAS_GOOD says whether good is present; without it,
// a failed read goes unreported.
extern "C" void textio_read(int32_t kind, array_desc_t **line, void *target, uint8_t *good)
{
    array_desc_t *d = line ? *line : nullptr;
    bool ok = d && target && read_item(kind & 0xFF, d, target);
    if ((kind & TX_HAS_GOOD) && good)
        *good = ok ? 1 : 0;
}

// ---- WRITE ----------------------------------------------------------------

static std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats twice, once to measure and once to fill. The copied argument list is needed because the
// first vsnprintf leaves ap unusable. The size n + 1 covers the terminator that std::string keeps
// after its data.
static std::string format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0)
        vsnprintf(out.data(), (size_t)n + 1, fmt, again);
    va_end(again);
    return out;
}

// Pads text to width with blanks, on the left (right-justified) or right.
static std::string pad(std::string text, int32_t width, bool left)
{
    // A true left puts the text first and the blanks after: pad("ab", 5, true) is "ab   ". Longer
    // text is never cut.
    if (width > 0 && text.size() < (size_t)width) {
        std::string blanks((size_t)width - text.size(), ' ');
        text = left ? text + blanks : blanks + text;
    }
    return text;
}

// Text of a bit vector or string descriptor (bit elements as '0' and '1').
static std::string desc_text(const array_desc_t *d, bool bits)
{
    std::string s = line_text(d);
    if (bits)
        for (char &c : s)
            c = c ? '1' : '0';
    return s;
}

const char *time_unit_text(const sim_time_t *time, int power)
{
    static char buf[64];
    // The time is rebuilt from its two 32-bit halves as a double, exact up to 2^53, then divided
    // by 10^power and printed with %g's six significant digits: 1500000 fs at power 6 gives "1.5".
    // The result lives in a static buffer that the next call overwrites.
    double v = (double)(uint32_t)*time + (double)(uint32_t)(*time >> 32) * 4294967296.0;
    snprintf(buf, sizeof buf, "%g", v / pow(10.0, power));
    return buf;
}

// With digits, the number is fixed-point with that many decimals, and printf handles width and
// justification. Otherwise it is %E with the mantissa's trailing zeros and any bare point trimmed:
// 1.5 gives "1.500000E+00", then "1.5E+00", and 2.0 gives "2E+00".
static std::string real_text(float value, int32_t digits, int32_t field, bool left)
{
    std::string spec = std::string("%") + (left ? "-" : "") +
                       (field > 0 ? std::to_string(field) : "");
    if (digits > 0)
        return format((spec + "." + std::to_string(digits) + "f").c_str(), (double)value);
    std::string t = format("%E", (double)value);
    size_t e = t.find('E');
    if (e != std::string::npos) {
        size_t z = e;
        while (z > 0 && t[z - 1] == '0')
            z--;
        if (z > 0 && t[z - 1] == '.')
            z--;
        t.erase(z, e - z);
    }
    return pad(t, field, left);
}

static std::string time_text(const sim_time_t *value, const sim_time_t *unit, int32_t field,
                             bool left)
{
    // Without a unit the value is shown in ns. The unit's power of ten picks both the scale and
    // the name, so a unit of 1000 fs shows ps.
    sim_time_t u = unit ? *unit : 1000000ull;
    int p = u ? (int)lround(log10((double)u)) : 0;
    std::string number = time_unit_text(value, p);
    const char *name = p >= 15 ? " sec" : p >= 12 ? " ms" : p >= 9 ? " us"
                       : p >= 6 ? " ns" : p >= 3 ? " ps" : " fs";
    // Right-justified, the number is padded to the field less 3 and the name follows: 1500000 fs
    // in ns with field 10 gives "    1.5 ns". Left-justified, the name overwrites the blanks after
    // the number, giving "1.5 ns    ", or is appended when there is no room.
    if (!left) {
        int32_t w = field > 3 ? field - 3 : 0;
        return pad(number, w, false) + name;
    }
    std::string t = pad(number, field, true);
    size_t n = number.size(), un = strlen(name);
    if (n + un <= t.size())
        t.replace(n, un, name);
    else
        t = number + name;
    return t;
}

// value is either the scalar itself or, cast from a pointer, the address of a descriptor, float or
// time. extra is the decimal count for REAL and the address of the unit for TIME. A null REAL or
// TIME address writes zero.
extern "C" void textio_write(int32_t kind, array_desc_t **line, uint32_t value, int32_t justified,
                             int32_t field, uint32_t extra)
{
    bool left = justified != 0;
    std::string spec = std::string("%") + (left ? "-" : "") +
                       (field > 0 ? std::to_string(field) : "");
    std::string text;
    switch (kind & 0xFF) {
    case TX_BIT:
        text = format((spec + "d").c_str(), (int)(value & 0xFF));
        break;
    case TX_BIT_VECTOR:
        text = format((spec + "s").c_str(),
                      desc_text((const array_desc_t *)(uintptr_t)value, true).c_str());
        break;
    case TX_BOOLEAN:
        text = format((spec + "s").c_str(), (value & 0xFF) ? "TRUE" : "FALSE");
        break;
    case TX_CHARACTER:
        text = format((spec + "c").c_str(), (int)(value & 0xFF));
        break;
    case TX_INTEGER:
        text = format((spec + "d").c_str(), (int)(int32_t)value);
        break;
    case TX_STRING: {
        std::string s = desc_text((const array_desc_t *)(uintptr_t)value, false);
        text = pad(s, field, left);   // the characters as they are, NULs included
        break;
    }
    case TX_REAL: {
        float f = 0;
        if (value)
            memcpy(&f, (const void *)(uintptr_t)value, 4);
        text = real_text(f, (int32_t)extra, field, left);
        break;
    }
    case TX_TIME: {
        sim_time_t t = 0;
        if (value)
            memcpy(&t, (const void *)(uintptr_t)value, 8);
        text = time_text(&t, (const sim_time_t *)(uintptr_t)extra, field, left);
        break;
    }
    default:
        return;
    }
    // The text is appended to the line, so successive writes build it up until WRITELINE.
    append(line, text);
}
