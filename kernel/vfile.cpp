// VHDL file records, opening and closing, and binary READ and WRITE.
//
// A binary file holds the type header of its element type, then the values
// one after another. Values are read and written by walking the stored
// header: scalars in their memory width, records member by member, arrays
// element by element (an array inside a record or array is a slot word that
// points at its array header).
#include "vfile.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "host.h"
#include "ksched.h"
#include "names.h"
#include "strarg.h"

// Head of the singly linked list of open and deferred file records, newest first; the id counter
// only grows, so after open_std_files sets it to 2 the first file opened by vhdl_file_open gets id
// 3.
vhdl_file_t *vhdl_files = nullptr;
int32_t vhdl_file_counter = 0;

// The two standard records, also while a design has removed them from the list.
static vhdl_file_t *std_records[2];

// Recursion limit shared by header building, reading, checking and matching, so a deep or cyclic
// type cannot exhaust the stack.
static constexpr int MAX_DEPTH = 64;
static constexpr int32_t MAX_DIMS = 16;
// Upper bound on the words accepted from a file's header (about four megabytes), so a corrupt file
// cannot make read_header grow its vector without end.
static constexpr size_t MAX_HEADER_WORDS = 1 << 20;

// Shows the message and stops the simulation by setting both the halted flag and the scheduler
// state.
static void halt_with(const char *text)
{
    kernel_message(text);
    halted_flag = 1;
    sim_state = SIM_HALTED;
}

// ---- records --------------------------------------------------------------

static vhdl_file_t *new_record(int32_t id)
{
    // The record is zero-filled, so a new record starts closed, with no stream, path or header,
    // and is pushed at the head of vhdl_files.
    vhdl_file_t *f = (vhdl_file_t *)sim_malloc(sizeof(vhdl_file_t));
    memset(f, 0, sizeof *f);
    f->id = id;
    f->next = vhdl_files;
    vhdl_files = f;
    return f;
}

// Walks the links by address so the head and inner records are removed the same way; a record not
// on the list is left alone.
static void unlink_record(vhdl_file_t *f)
{
    for (vhdl_file_t **p = &vhdl_files; *p; p = &(*p)->next)
        if (*p == f) {
            *p = f->next;
            return;
        }
}

// Releases the stream, the path text and the stored header together, so callers must have unlinked
// the record first.
static void free_record(vhdl_file_t *f)
{
    if (f->stream)
        fclose(f->stream);
    free(f->path);
    free(f->header);
    free(f);
}

vhdl_file_t *find_vhdl_file(int32_t id)
{
    for (vhdl_file_t *f = vhdl_files; f; f = f->next)
        if (f->id == id)
            return f;
    return nullptr;
}

// Builds the two standard records with ids 0 and 1; they have no FILE stream, only a std_stream
// marker, so binary reads and writes on them return without doing anything.
void open_std_files()
{
    vhdl_file_t *in = new_record(0);
    in->mode = VF_READ;
    in->open = 1;
    in->std_stream = VF_STD_INPUT;
    vhdl_file_t *out = new_record(1);
    out->mode = 0;
    out->open = 1;
    out->std_stream = VF_STD_OUTPUT;
    std_records[0] = in;
    std_records[1] = out;
    vhdl_file_counter = 2;
}

// Frees every listed record, clearing the std_records slot of any standard record freed here so
// the loop below does not free it twice.
void close_all_files()
{
    while (vhdl_files) {
        vhdl_file_t *f = vhdl_files;
        vhdl_files = f->next;
        if (f == std_records[0])
            std_records[0] = nullptr;
        if (f == std_records[1])
            std_records[1] = nullptr;
        free_record(f);
    }
    // Standard records that vhdl_file_close unlinked but kept alive are freed here, then fresh
    // standard records are made so the list is never without them.
    for (vhdl_file_t *&s : std_records) {
        if (s)
            free_record(s);
        s = nullptr;
    }
    open_std_files();
}

// ---- type headers -------------------------------------------------------

static int hkind(int32_t w) { return w & 0xFF; }
// A header word packs the kind in its low byte and the descriptor flags above it, so shifting by 8
// gives back the flags, including TF_BYTE.
static int32_t hflags(int32_t w) { return w >> 8; }

static type_desc_t *array_element(type_desc_t *t)
{
    dim_record_t *d = t->u.dims;
    return d->resolved_element ? d->resolved_element : resolve_type(d->element);
}

static type_desc_t *member_type(record_field_t *f)
{
    return f->resolved ? f->resolved : resolve_type(f->declared);
}

// Writes the header words of type t: one kind-and-flags word, then for records each member id
// followed by its header and a closing 0, for enumerations the literal ids and a 0, for
// constrained arrays the dimension count, a direction, low and high triple per dimension and the
// element header, and for unconstrained arrays the count and element header; other kinds are one
// word. An unresolved type or too deep a nesting gives a single 0 word.
static void build_header(type_desc_t *t, std::vector<int32_t> &out, int depth)
{
    t = resolve_type(t);
    if (!t || depth > MAX_DEPTH) {
        out.push_back(0);
        return;
    }
    out.push_back((t->kind & 0xFF) | (t->flags << 8));
    switch (t->kind) {
    case TK_RECORD:
        for (record_field_t *f = t->u.fields; f; f = f->next) {
            out.push_back(f->id);
            build_header(member_type(f), out, depth + 1);
        }
        out.push_back(0);
        break;
    case TK_ENUM:
        for (enum_literal_t *l = t->u.literals; l; l = l->next)
            out.push_back(l->id);
        out.push_back(0);
        break;
    case TK_CARRAY: {
        dim_record_t *d = t->u.dims;
        out.push_back(d->count);
        for (int32_t i = 0; i < d->count; i++) {
            dim_record_t *r = d;
            // Steps to the i-th dimension record; if the chain is shorter than count the last
            // record is repeated.
            for (int32_t k = 0; k < i && r->next; k++)
                r = r->next;
            out.push_back(r->direction);
            out.push_back(r->low);
            out.push_back(r->high);
        }
        build_header(array_element(t), out, depth + 1);
        break;
    }
    case TK_UARRAY:
        out.push_back(t->u.dims->count);
        build_header(array_element(t), out, depth + 1);
        break;
    default:
        break;
    }
}

// Reads one header from a file; false when it is cut short or malformed.
static bool read_header(FILE *s, std::vector<int32_t> &out, int depth)
{
    // Each accepted word is appended to out, so out ends up holding the whole header in the same
    // layout build_header produces; reading stops at the word cap or a short read.
    auto word = [&](int32_t &w) {
        if (out.size() >= MAX_HEADER_WORDS || fread(&w, 4, 1, s) != 1)
            return false;
        out.push_back(w);
        return true;
    };
    int32_t w;
    if (depth > MAX_DEPTH || !word(w))
        return false;
    switch (hkind(w)) {
    case TK_RECORD:
        for (;;) {
            int32_t id;
            if (!word(id))
                return false;
            if (id == 0)
                return true;
            if (!read_header(s, out, depth + 1))
                return false;
        }
    case TK_ENUM:
        for (;;) {
            int32_t id;
            if (!word(id))
                return false;
            if (id == 0)
                return true;
        }
    case TK_CARRAY: {
        int32_t n;
        if (!word(n) || n < 1 || n > MAX_DIMS)
            return false;
        // Three words (direction, low, high) for each of the n dimensions, matching build_header.
        for (int32_t i = 0; i < 3 * n; i++)
            if (!word(w))
                return false;
        return read_header(s, out, depth + 1);
    }
    case TK_UARRAY: {
        int32_t n;
        if (!word(n) || n < 1 || n > MAX_DIMS)
            return false;
        return read_header(s, out, depth + 1);
    }
    default:
        return true;
    }
}

// Moves past one (well-formed) header.
static void skip_header(const int32_t *&h)
{
    // Relies on the header having passed read_header, since no end or size check is made while
    // stepping.
    int32_t w = *h++;
    switch (hkind(w)) {
    case TK_RECORD:
        while (*h++ != 0)
            skip_header(h);
        break;
    case TK_ENUM:
        while (*h++ != 0) {
        }
        break;
    case TK_CARRAY: {
        int32_t n = *h++;
        h += 3 * n;
        skip_header(h);
        break;
    }
    case TK_UARRAY:
        h++;
        skip_header(h);
        break;
    default:
        break;
    }
}

static bool scalar_kind(int kind)
{
    return kind == TK_INTEGER || kind == TK_REAL || kind == TK_BIT || kind == TK_BOOLEAN ||
           kind == TK_CHARACTER || kind == TK_ENUM || kind == TK_ACCESS;
}

// Does the file's header h agree with type t? Besides the kinds, member
// counts and first dimensions, everything that decides the values' layout
// must agree (one-byte flags, every dimension's length, the array kind), so
// that a value read from the file fits its target.
static bool header_agrees(const int32_t *&h, type_desc_t *t, int depth)
{
    t = resolve_type(t);
    if (!t || depth > MAX_DEPTH)
        return false;
    // Every path below leaves h past this type's whole header even on a mismatch, so the caller's
    // position in the file's header stays in step with its own walk.
    int32_t w = *h;
    int fk = hkind(w);
    if (fk != t->kind) {
        skip_header(h);
        return false;
    }
    // A one-byte scalar and a four-byte scalar differ in memory width, so the TF_BYTE bit must
    // match for the scalar kinds.
    if (scalar_kind(fk) && ((hflags(w) ^ t->flags) & TF_BYTE)) {
        skip_header(h);
        return false;
    }
    h++;
    switch (fk) {
    case TK_RECORD: {
        bool ok = true;
        record_field_t *f = t->u.fields;
        // Members are matched in list order, the same order build_header wrote them; extra file
        // members are skipped and counted as a mismatch, and leftover type members make the final
        // !f test fail.
        while (*h != 0) {
            h++;   // member id
            if (!f) {
                ok = false;
                skip_header(h);
                continue;
            }
            if (!header_agrees(h, member_type(f), depth + 1))
                ok = false;
            f = f->next;
        }
        h++;
        return ok && !f;
    }
    case TK_ENUM:
        // Only the kind is compared for enumerations; the literal ids are stepped over.
        while (*h++ != 0) {
        }
        return true;
    case TK_CARRAY: {
        int32_t n = *h++;
        bool ok = n == t->u.dims->count;
        dim_record_t *d = t->u.dims;
        for (int32_t i = 0; i < n; i++) {
            // Dimensions are compared by high minus low only, so a file range 1 to 8 agrees with a
            // target range 0 to 7; direction and the low bound itself are not compared.
            int64_t flen = (int64_t)h[3 * i + 2] - h[3 * i + 1];
            int64_t tlen = d ? (int64_t)d->high - d->low : -1;
            if (!d || flen != tlen)
                ok = false;
            if (d)
                d = d->next;
        }
        h += 3 * n;
        return header_agrees(h, array_element(t), depth + 1) && ok;
    }
    case TK_UARRAY: {
        int32_t n = *h++;
        bool ok = n == t->u.dims->count;
        return header_agrees(h, array_element(t), depth + 1) && ok;
    }
    default:
        return true;
    }
}

// ---- values -------------------------------------------------------------

enum io_mode { IO_READ, IO_WRITE, IO_SKIP };

// Walk state for one READ or WRITE: the stream, whether bytes are read, written or read and thrown
// away, and a flag that stops all further transfers once a read comes short.
struct io_state {
    FILE *stream;
    io_mode mode;
    bool failed;     // a read came short
};

// Width of a scalar in the file and in memory: integer and real 4, time 8, and the one-byte flag
// shrinks bit, boolean, character and enumeration values from 4 to 1; any other kind gives 0, so
// no bytes move for it.
static int32_t scalar_size(int32_t w)
{
    switch (hkind(w)) {
    case TK_INTEGER:
    case TK_REAL:
        return 4;
    case TK_BIT:
    case TK_BOOLEAN:
    case TK_CHARACTER:
    case TK_ENUM:
        return (hflags(w) & TF_BYTE) ? 1 : 4;
    case TK_TIME:
        return 8;
    default:
        return 0;
    }
}

// Bytes a value of header h occupies in memory inside a record or array.
static int32_t memory_size(const int32_t *h)
{
    // Records are the sum of their members with no padding, for example an integer, a one-byte
    // boolean and a nested array give 4 + 1 + 4 = 9; any array inside a record or array counts as
    // its 4-byte slot.
    int32_t w = *h;
    switch (hkind(w)) {
    case TK_RECORD: {
        const int32_t *p = h + 1;
        int32_t total = 0;
        while (*p++ != 0) {
            total += memory_size(p);
            skip_header(p);
        }
        return total;
    }
    case TK_CARRAY:
    case TK_UARRAY:
        return 4;   // slot
    default:
        return scalar_size(w);
    }
}

static void io_bytes(io_state &s, uint8_t *addr, int32_t n)
{
    // A null address writes zero bytes in place of a value; in read mode a null address, and
    // IO_SKIP, read into the scratch buffer so the bytes are consumed but not stored.
    if (n <= 0 || s.failed)
        return;
    uint8_t scratch[8];
    if (s.mode == IO_WRITE) {
        static const uint8_t zeros[8] = {};
        fwrite(addr ? addr : zeros, 1, (size_t)n, s.stream);
    } else if (fread(s.mode == IO_READ && addr ? addr : scratch, 1, (size_t)n, s.stream) !=
               (size_t)n) {
        s.failed = true;
    }
}

static void io_value(io_state &s, const int32_t *h, uint8_t *addr, bool top);

// Product of the dimension lengths, a negative length counting as zero and the product clamped at
// INT32_MAX; for lengths 3 and 4 it gives 12.
static int64_t dims_count(const array_dim_t *d, int32_t n)
{
    int64_t count = 1;
    for (int32_t i = 0; i < n; i++) {
        int64_t len = d[i].length < 0 ? 0 : d[i].length;
        count *= len;
        if (count > INT32_MAX)
            count = INT32_MAX;
    }
    return count;
}

// The elements of an array at data: count of them in storage order; the
// file's further elements (file_count beyond count) are skipped.
static void io_elements(io_state &s, const int32_t *element, uint8_t *data, int64_t count,
                        int64_t file_count)
{
    // Elements sit at a fixed stride, so element i starts at data + i times the element's memory
    // size.
    int32_t stride = memory_size(element);
    for (int64_t i = 0; i < file_count && !s.failed; i++) {
        if (i < count && data) {
            io_value(s, element, data + i * stride, false);
        } else {
            // Elements beyond the target are still consumed from the file so the stream stays at
            // the next value; in write mode the mode is left alone and such elements go out as
            // zeros.
            io_mode keep = s.mode;
            if (s.mode == IO_READ)
                s.mode = IO_SKIP;
            io_value(s, element, nullptr, false);
            s.mode = keep;
        }
    }
}

// An unconstrained array: dimension records, then the elements. Reading
// keeps the target's bounds and fills at most its element count.
static int64_t io_unconstrained(io_state &s, const int32_t *h, array_dim_t *dims, void **data)
{
    // h[1] is the dimension count and the element header follows directly; each dimension travels
    // as 16 bytes, the four int32 fields of array_dim_t.
    int32_t n = h[1];
    const int32_t *element = h + 2;
    std::vector<array_dim_t> file_dims((size_t)n);
    int64_t target = dims ? dims_count(dims, n) : 0;
    // Writing stores the target's own bounds and all its elements, so the file's element count
    // always equals the dimension product just written.
    if (s.mode == IO_WRITE) {
        io_bytes(s, dims ? (uint8_t *)dims : nullptr, 16 * n);
        io_elements(s, element, data ? (uint8_t *)*data : nullptr, target, target);
        return target;
    }
    // The file's bounds go into a local copy only; the target's bounds are never changed by a
    // read.
    io_bytes(s, (uint8_t *)file_dims.data(), 16 * n);
    if (s.failed)
        return 0;
    int64_t file_count = dims_count(file_dims.data(), n);
    // In skip mode nothing is stored, so every element of the file is consumed and thrown away.
    if (s.mode == IO_SKIP)
        target = 0;
    // Fills the smaller of the two counts and returns the file's count: a 4-element target read
    // from a 6-element value gets the first 4 and the last 2 are skipped.
    io_elements(s, element, data ? (uint8_t *)*data : nullptr, target < file_count ? target : file_count,
                file_count);
    return file_count;
}

// top is true only for the value passed by a READ or WRITE call; inside records and arrays arrays
// are reached through their slot words instead.
static void io_value(io_state &s, const int32_t *h, uint8_t *addr, bool top)
{
    int32_t w = *h;
    switch (hkind(w)) {
    case TK_RECORD: {
        const int32_t *p = h + 1;
        int32_t offset = 0;
        // Member offsets are the running sum of the earlier members' memory sizes, the same layout
        // memory_size assumes.
        while (*p++ != 0 && !s.failed) {
            io_value(s, p, addr ? addr + offset : nullptr, false);
            offset += memory_size(p);
            skip_header(p);
        }
        break;
    }
    case TK_CARRAY: {
        int32_t n = h[1];
        int64_t count = 1;
        for (int32_t i = 0; i < n; i++) {
            // Header words for dimension i sit at 2 + 3i (direction), 3 + 3i (low) and 4 + 3i
            // (high); range 0 to 7 gives 8 elements, an empty range gives 0.
            int64_t len = (int64_t)h[2 + 3 * i + 2] - h[2 + 3 * i + 1] + 1;
            count *= len < 0 ? 0 : len;
            if (count > INT32_MAX)
                count = INT32_MAX;
        }
        uint8_t *data = nullptr;
        if (addr) {
            // top level: a word holding the data address; nested: a slot
            // pointing at the array header, whose first word is the data address
            uint8_t **word = top ? (uint8_t **)addr : *(uint8_t ***)addr;
            data = word ? *word : nullptr;
        }
        io_elements(s, h + 2 + 3 * n, data, count, count);
        break;
    }
    case TK_UARRAY: {
        if (!addr) {
            io_unconstrained(s, h, nullptr, nullptr);
            break;
        }
        if (top) {
            array_desc_t *d = (array_desc_t *)addr;
            io_unconstrained(s, h, d->dims, &d->data);
        } else {
            // A null slot still reads or writes the value's dimension records and elements so the
            // stream stays aligned, with nothing stored and zeros written.
            uint8_t *header = *(uint8_t **)addr;   // array header: data, type word, dims
            if (header)
                io_unconstrained(s, h, (array_dim_t *)(header + 8), (void **)header);
            else
                io_unconstrained(s, h, nullptr, nullptr);
        }
        break;
    }
    default:
        io_bytes(s, addr, scalar_size(w));
        break;
    }
}

// ---- opening --------------------------------------------------------------

static void open_failed_message(const char *name)
{
    // A relative name is shown with the working directory in front; an empty name, one starting
    // with '/', or one whose second character is ':' is shown as given.
    char cwd[257];
    if (!getcwd(cwd, sizeof cwd) || !name[0] || name[1] == ':' || name[0] == '/')
        kernel_messagef("S0005 : Could not open file %s", name);
    else
        kernel_messagef("S0005 : Could not open file %s%c%s", cwd, '/', name);
    halted_flag = 1;
    sim_state = SIM_HALTED;
}

// A file that cannot be created or opened for writing: NAME_ERROR with a
// status, else "S0009" and the halt.
static void create_failed(vhdl_file_t *f, const char *name, uint8_t *status)
{
    // The record is marked closed in both cases; only without a status argument is the failure
    // fatal.
    f->open = 0;
    if (status) {
        *status = NAME_ERROR;
    } else {
        char msg[1200];
        snprintf(msg, sizeof msg, "S0009 : Could not create file %s", name);
        halt_with(msg);
    }
}

// Measures the file by seeking to its end and then back to the start, where the header is read
// next.
static int64_t stream_size(FILE *s)
{
    fseeko(s, 0, SEEK_END);
    int64_t size = ftello(s);
    fseeko(s, 0, SEEK_SET);
    return size;
}

// Reads the file's header into the record and checks it against the element
// type; on a mismatch halts and clears the open flag.
static bool take_file_header(vhdl_file_t *f, uint8_t *status)
{
    // After this read the stream stands at the first value, which is where the reads start.
    std::vector<int32_t> words;
    bool ok = read_header(f->stream, words, 0);
    if (ok) {
        const int32_t *h = words.data();
        ok = header_agrees(h, f->element, 0);
    }
    // An empty file opened for reading also ends here, since its header read comes short.
    if (!ok) {
        fclose(f->stream);
        f->stream = nullptr;
        f->open = 0;
        if (status)
            *status = NAME_ERROR;
        char msg[1200];
        snprintf(msg, sizeof msg, "S0008 : File type does not agree with type of %s", f->path);
        halt_with(msg);
        return false;
    }
    free(f->header);
    // The record keeps its own copy of the checked header, which drives every later READ on it.
    f->header = (int32_t *)sim_malloc((uint32_t)(words.size() * 4));
    memcpy(f->header, words.data(), words.size() * 4);
    f->header_words = (int32_t)words.size();
    return true;
}

static void write_file_header(vhdl_file_t *f)
{
    // The header is built from the element type rather than read, then written at the very start
    // of the new file and kept in the record like a read one.
    std::vector<int32_t> words;
    build_header(f->element, words, 0);
    fwrite(words.data(), 4, words.size(), f->stream);
    free(f->header);
    f->header = (int32_t *)sim_malloc((uint32_t)(words.size() * 4));
    memcpy(f->header, words.data(), words.size() * 4);
    f->header_words = (int32_t)words.size();
}

// Opens a record by its path and mode; status (or null) receives NAME_ERROR
// on a failed open, which is otherwise shown and halts.
static void open_record(vhdl_file_t *f, uint8_t *status)
{
    // The record is marked open first and the failure paths clear the flag, so callers test
    // f->open afterwards.
    f->open = 1;
    const char *name = f->path ? f->path : "";
    if (f->mode == VF_WRITE) {
        // The name std_output, in any letter case, binds the record to the host output with no
        // FILE stream.
        if (strcasecmp(name, "std_output") == 0) {
            f->std_stream = VF_STD_OUTPUT;
            return;
        }
        f->stream = fopen(name, "wb");
        if (!f->stream) {
            create_failed(f, name, status);
            return;
        }
        // A new file has no values yet, so end of file is at position 0.
        f->end_position = 0;
        if (f->element)
            write_file_header(f);
        return;
    }
    // read and append
    if (strcasecmp(name, "std_input") == 0) {
        f->std_stream = VF_STD_INPUT;
        return;
    }
    f->stream = fopen(name, "rb");
    if (!f->stream) {
        f->open = 0;
        if (status)
            *status = NAME_ERROR;
        else
            open_failed_message(name);
        return;
    }
    // The size at open time marks the end of file for READ and ENDFILE; values appended later do
    // not move it.
    f->end_position = stream_size(f->stream);
    bool empty = f->end_position == 0;
    // An existing appended file must carry a matching header; an empty one is let through here and
    // given its header below.
    if (f->element && !(f->mode == VF_APPEND && empty) && !take_file_header(f, status))
        return;
    // The file was opened for reading only to check its header; it is reopened in append mode so
    // writes go after the existing values.
    if (f->mode == VF_APPEND) {
        fclose(f->stream);
        f->stream = fopen(name, "ab");
        if (!f->stream) {
            create_failed(f, name, status);
            return;
        }
        // an empty file gets its header, as a new one would
        if (f->element && empty)
            write_file_header(f);
    }
}

// Turns the type name argument into the element type: the name is looked up as an id, and a file
// type is replaced by its designated element type.
static type_desc_t *file_element_type(const array_desc_t *type_name)
{
    if (!type_name)
        return nullptr;
    char *text = string_arg_text(type_name);
    int32_t id = id_of_name(text);
    free(text);
    if (id == 0)
        kernel_fatal_error("S0005 : Internal error : find_simtype");
    type_desc_t *t = resolve_type(find_simtype(id, 0, 1));
    if (t && t->kind == TK_FILE)
        t = resolve_type(t->u.designated->resolved ? t->u.designated->resolved
                                                   : t->u.designated->declared);
    return t;
}

extern "C" {

// The low two flag bits give the open mode; with the defer flag the record stays closed until
// FILE_OPEN, otherwise a failed open removes the record again and returns -1.
int32_t vhdl_file_open(const array_desc_t *name, int32_t flags, const array_desc_t *type_name)
{
    type_desc_t *element = file_element_type(type_name);
    vhdl_file_t *f = new_record(++vhdl_file_counter);
    f->path = string_arg_text(name);
    f->mode = flags & 3;
    f->element = element;
    if (flags & VF_FLAG_DEFER)
        return f->id;
    open_record(f, nullptr);
    if (!f->open) {
        unlink_record(f);
        free_record(f);
        return -1;
    }
    return f->id;
}

// Standard records are only unlinked, not freed, so std_records keeps them until close_all_files.
int32_t vhdl_file_close(int32_t id)
{
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f) {
        kernel_message("S0016 : Invalid file descriptor (Close)");
        return 0;
    }
    unlink_record(f);
    if (f != std_records[0] && f != std_records[1])
        free_record(f);
    return 1;
}

// The status is set to OPEN_OK before any check, so it keeps that value on an unknown id, which is
// only reported.
static void file_open(uint8_t *status, int32_t id, const array_desc_t *name, int32_t open_kind)
{
    if (status)
        *status = OPEN_OK;
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f) {
        kernel_message("S0016 : Invalid file descriptor (FILE_OPEN)");
        return;
    }
    if (f->open) {
        if (status)
            *status = STATUS_ERROR;
        else
            kernel_message("S0028 : File already open (FILE_OPEN)");
        return;
    }
    // A reopen replaces the path, turns the open kind into a mode by adding 1 and drops any
    // earlier standard-stream binding before opening.
    free(f->path);
    f->path = string_arg_text(name);
    f->mode = open_kind + 1;
    f->std_stream = VF_STD_NONE;
    open_record(f, status);
}

void vhdl_file_open_proc(int32_t id, const array_desc_t *name, int32_t open_kind)
{
    file_open(nullptr, id, name, open_kind);
}

void vhdl_file_open_status(uint8_t *status, int32_t id, const array_desc_t *name,
                           int32_t open_kind)
{
    file_open(status, id, name, open_kind);
}

void vhdl_file_close_proc(int32_t id)
{
    // Unlike vhdl_file_close, the record stays on the list with its id and path so FILE_OPEN can
    // reopen it; the header is dropped so READ and WRITE do nothing until then.
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f) {
        kernel_message("S0016 : Invalid file descriptor (FILE_CLOSE)");
        return;
    }
    if (f->stream)
        fclose(f->stream);
    f->stream = nullptr;
    if (f->element) {
        free(f->header);
        f->header = nullptr;
        f->header_words = 0;
    }
    f->open = 0;
}

static void past_end(vhdl_file_t *f)
{
    char msg[1200];
    snprintf(msg, sizeof msg, "S0010 : Read operation past end of %s file", f->path ? f->path : "");
    halt_with(msg);
}

// Reading needs an open record with a FILE stream and a header; records bound to a standard stream
// or without an element type return null with no message, and a position at or past the end halts.
static vhdl_file_t *readable(int32_t id)
{
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f || !f->open) {
        kernel_message("S0016 : Invalid file descriptor (Read)");
        return nullptr;
    }
    if (!f->stream || !f->header)
        return nullptr;
    if (ftello(f->stream) >= f->end_position) {
        past_end(f);
        return nullptr;
    }
    return f;
}

void vhdl_file_read_array(int32_t id, void *value, int32_t *length_out)
{
    vhdl_file_t *f = readable(id);
    if (!f)
        return;
    io_state s{f->stream, IO_READ, false};
    int64_t count;
    // For an unconstrained file the dimension product of the stored value is reported, not the
    // number of elements stored into the target.
    if (hkind(f->header[0]) == TK_UARRAY) {
        array_desc_t *d = (array_desc_t *)value;
        count = d ? io_unconstrained(s, f->header, d->dims, &d->data)
                  : io_unconstrained(s, f->header, nullptr, nullptr);
    } else {
        io_value(s, f->header, (uint8_t *)value, true);
        count = 1;
        if (hkind(f->header[0]) == TK_CARRAY)
            for (int32_t i = 0; i < f->header[1]; i++) {
                int64_t len = (int64_t)f->header[4 + 3 * i] - f->header[3 + 3 * i] + 1;
                count *= len < 0 ? 0 : len;
            }
    }
    // A short read during the value halts just like reading at the end of the file.
    if (s.failed)
        past_end(f);
    else if (length_out)
        *length_out = (int32_t)count;
}

void vhdl_file_read(int32_t id, void *value)
{
    vhdl_file_t *f = readable(id);
    if (!f)
        return;
    io_state s{f->stream, IO_READ, false};
    io_value(s, f->header, (uint8_t *)value, true);
    if (s.failed)
        past_end(f);
}

void vhdl_file_write(int32_t id, void *value)
{
    // Writes go through the header stored at open time; records without a stream or header, such
    // as std_output, silently write nothing.
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f || !f->open) {
        kernel_message("S0016 : Invalid file descriptor (Write)");
        return;
    }
    if (!f->stream || !f->header)
        return;
    io_state s{f->stream, IO_WRITE, false};
    io_value(s, f->header, (uint8_t *)value, true);
}

// A closed or unknown file reports end of file; a record with no FILE stream other than standard
// input also does.
int32_t vhdl_endfile(int32_t id)
{
    vhdl_file_t *f = find_vhdl_file(id);
    if (!f || !f->open)
        return 1;
    if (f->std_stream == VF_STD_INPUT)
        return 0;   // the host's input has no known end
    if (!f->stream)
        return 1;
    // End of file is reached once the position reaches the size measured when the file was opened.
    return ftello(f->stream) >= f->end_position ? 1 : 0;
}

} // extern "C"
