// Character input from a file or a line list, character ring and token
// lookahead ring.
#include <cstdlib>
#include <cstring>

#include "prsedt.h"

// The one active input state, which every character and token routine below reads and writes;
// prs_push_input saves it on input_stack and prs_pop_input restores it.
prs_input prs_in;

// ---------------------------------------------------------------- plain lines
namespace {
// These are the default accessors, which treat the opaque line pointer as a prs_line;
// prs_set_line_ops can replace them with another table of the same shape.
const char* plain_text(void* l) { return static_cast<prs_line*>(l)->text; }
int plain_length(void* l) { return static_cast<prs_line*>(l)->length; }
long plain_offset(void* l) { return static_cast<prs_line*>(l)->offset; }
void* plain_next(void* l) { return static_cast<prs_line*>(l)->next; }
void* plain_prev(void* l) { return static_cast<prs_line*>(l)->prev; }

// line_ops is used by load_line and by prs_next_char when it walks to later lines; it is never
// null, because prs_set_line_ops puts the plain table in place of a null argument.
const prs_line_ops* line_ops = &prs_plain_line_ops;

// Each stack frame holds the whole state of a suspended input and the symbol table that was
// current when it was pushed, linked newest first.
struct saved_input {
    prs_input state;
    prs_symtab* table;
    saved_input* next;
};
saved_input* input_stack = nullptr;
}  // namespace

const prs_line_ops prs_plain_line_ops = {plain_text, plain_length, plain_offset, plain_next,
                                         plain_prev};

void prs_set_line_ops(const prs_line_ops* ops) { line_ops = ops ? ops : &prs_plain_line_ops; }
const prs_line_ops* prs_get_line_ops() { return line_ops; }

// Splits text at each '\n' into a doubly linked list that does not keep the newlines; offset is
// the running sum of line lengths, so "ab\ncd" gives "ab" at offset 0 and "cd" at offset 2. A
// trailing newline, or an empty string, gives a final empty line.
prs_line* prs_lines_from_text(const char* text) {
    prs_line *first = nullptr, *last = nullptr;
    long offset = 0;
    const char* p = text;
    for (;;) {
        const char* e = std::strchr(p, '\n');
        size_t n = e ? static_cast<size_t>(e - p) : std::strlen(p);
        auto* l = static_cast<prs_line*>(prs_alloc(sizeof(prs_line)));
        l->text = static_cast<char*>(prs_alloc(n + 1));
        std::memcpy(l->text, p, n);
        l->length = static_cast<int>(n);
        l->offset = offset;
        offset += static_cast<long>(n);
        l->prev = last;
        if (last) last->next = l; else first = l;
        last = l;
        if (!e) break;
        p = e + 1;
    }
    return first;
}

// Walks the next links until null and releases each line's text and node with std::free.
void prs_lines_free(prs_line* first) {
    while (first) {
        prs_line* n = first->next;
        std::free(first->text);
        std::free(first);
        first = n;
    }
}

// ---------------------------------------------------------------- input stack
namespace {
// A null line or null text both become an empty text of length 0, so indexing line_text stays
// defined; the column is left for the caller to set.
void load_line(void* line) {
    prs_in.line = line;
    prs_in.line_text = line ? line_ops->text(line) : "";
    prs_in.line_len = line ? line_ops->length(line) : 0;
    if (!prs_in.line_text) prs_in.line_text = "";
}
}  // namespace

// Suspends the current input and starts a new one, either from a file read fully into memory or
// from a line list at the given column. It primes cur with prs_next_char and returns the newlines
// that priming crossed, which are also added to line_number.
int prs_push_input(FILE* file, long offset, void* line, int column, int line_number,
                   prs_token_fn token_fn, prs_symtab* table) {
    auto* s = static_cast<saved_input*>(prs_alloc(sizeof(saved_input)));
    s->state = prs_in;
    s->table = prs_current_symtab();
    s->next = input_stack;
    input_stack = s;

    prs_input& I = prs_in;
    // The previous state is already in s, so zeroing here clears the ring, pushback, lookahead and
    // eof_seen for the new input.
    std::memset(&I, 0, sizeof I);
    I.active = true;
    if (file) {
        I.is_file = true;
        // Read the whole rest of the file; offsets stay file positions.
        long base = 0;
        // A seekable file is loaded from position 0 and reading starts at offset, so file_pos
        // indexes file_data directly and file_base stays 0.
        if (file != stdin) {
            std::fseek(file, 0, SEEK_END);
            long size = std::ftell(file);
            // ftell returns -1 on failure; clamping gives an empty buffer instead of a negative
            // size.
            if (size < 0) size = 0;
            char* data = static_cast<char*>(prs_alloc(static_cast<size_t>(size) + 1));
            std::fseek(file, 0, SEEK_SET);
            size_t got = std::fread(data, 1, static_cast<size_t>(size), file);
            I.file_alloc = data;
            I.file_data = data;
            I.file_size = static_cast<long>(got);
            I.file_pos = offset < 0 ? 0 : offset;
        } else {
            // stdin cannot seek, so the rest of it is buffered, and file_base maps its first byte
            // to position offset. With offset 100 and 5 bytes read, file_size is 105, file_pos
            // starts at 100, and file_data[100 - 100] is the first byte.
            size_t cap = 4096, n = 0;
            char* data = static_cast<char*>(prs_alloc(cap));
            int c;
            while ((c = std::fgetc(stdin)) != EOF) {
                if (n + 1 >= cap) {
                    char* d = static_cast<char*>(std::realloc(data, cap * 2));
                    if (!d) vhdl_fatal("Out of memory!");
                    data = d;
                    cap *= 2;
                }
                data[n++] = static_cast<char>(c);
            }
            base = offset;
            I.file_data = data;
            I.file_size = static_cast<long>(n) + base;
            I.file_pos = base;
            I.file_alloc = data;
            I.file_data = data;
            I.file_base = base;
        }
    } else {
        load_line(line);
        I.column = column;
    }
    // All position counters start at offset, so token ends carry on from the point where this
    // input begins.
    I.chars_read = offset;
    I.position = static_cast<int32_t>(offset);
    I.tok.end = static_cast<int32_t>(offset);
    I.token_fn = token_fn;
    I.table = table;
    // Only a non-null table replaces the symbol table; otherwise the one saved in s stays in
    // effect.
    if (table) prs_set_symtab(table);
    I.line_number = line_number;
    prs_next_char();
    int n = I.lines_advanced;
    I.line_number += n;
    I.lines_advanced = 0;
    return n;
}

// Without a saved frame this only marks the input inactive. Otherwise it frees the current file
// buffer (null for line input, since push zeroed it), then restores the saved state and symbol
// table.
void prs_pop_input() {
    prs.recovering = false;
    if (!input_stack) {
        prs_in.active = false;
        return;
    }
    std::free(prs_in.file_alloc);
    saved_input* s = input_stack;
    input_stack = s->next;
    prs_in = s->state;
    prs_set_symtab(s->table);
    std::free(s);
}

// Pops every input above the given depth (after a give-up).
int prs_input_depth() {
    // Counts suspended inputs; prs_pop_inputs_to walks this again before each pop.
    int d = 0;
    for (saved_input* s = input_stack; s; s = s->next) ++d;
    return d;
}

void prs_pop_inputs_to(int depth) {
    while (prs_input_depth() > depth) prs_pop_input();
}

// ---------------------------------------------------------------- characters
namespace {
// The ring keeps the last 1024 characters delivered, which pushback, peeking and prs_token_text
// read back.
inline void store(int c) {
    prs_in.ring[prs_in.ring_wi] = static_cast<char>(c);
    prs_in.ring_wi = (prs_in.ring_wi + 1) & 1023;
}
}  // namespace

// Embedded NUL bytes become spaces, because 0 is the end-of-input value.
int prs_next_char() {
    prs_input& I = prs_in;
    I.prev_line = I.line;
    I.prev_column = I.column;
    // Replayed characters were stored and counted when first read, so bookkeeping is skipped:
    // pushback 2 with ring_wi 10 returns ring[8], then ring[9].
    if (I.pushback > 0) {
        int c = static_cast<unsigned char>(I.ring[(I.ring_wi - I.pushback) & 1023]);
        I.pushback--;
        I.cur = c;
        return c;
    }
    int c;
    if (I.is_file) {
        if (I.file_pos < I.file_size) {
            c = static_cast<unsigned char>(I.file_data[I.file_pos++ - I.file_base]);
            if (c == 0) c = ' ';
        } else {
            c = 0;
        }
    } else {
        if (!I.line) {
            c = 0;
        } else if (I.column < I.line_len) {
            c = static_cast<unsigned char>(I.line_text[I.column]);
            if (c == 0) c = ' ';
        } else {
            // At the end of a line, skips empty lines; the first nonempty one becomes current and
            // a '\n' is returned in its place, neither stored in the ring nor counted.
            void* l = I.line;
            int adv = 0;
            bool found = false;
            for (;;) {
                void* nx = line_ops->next(l);
                if (!nx) break;
                l = nx;
                ++adv;
                if (line_ops->length(l) > 0) {
                    found = true;
                    break;
                }
            }
            if (found) {
                load_line(l);
                I.column = 0;
                I.lines_advanced += adv;
                I.cur = '\n';
                return '\n';
            }
            // When only empty lines remain, moves to the last one so their count still reaches
            // lines_advanced.
            if (adv) {
                load_line(l);
                I.column = 0;
                I.lines_advanced += adv;
            }
            c = 0;
        }
    }
    if (c == 0) {
        // End of input counts once as a position, so that the end of the last
        // token and the end-of-input token fall where the text ends.
        if (!I.eof_seen) {
            I.eof_seen = true;
            I.chars_read++;
            store(0);
        }
        I.cur = 0;
        return 0;
    }
    I.chars_read++;
    if (!I.is_file) I.column++;
    if (c == '\n') I.lines_advanced++;
    store(c);
    I.cur = c;
    return c;
}

// Sets, rather than adds to, the number of ring characters to replay, capped at 1023 because the
// ring holds 1024.
void prs_push_back(int n) {
    if (n < 0) n = 0;
    if (n > 1023) n = 1023;
    prs_in.pushback = n;
}

// Returns the k-th character ahead without consuming it (k = 1 is what prs_next_char returns
// next): first from pending pushback, then from the buffer or line, and 0 past the end. With
// pushback 1, k = 2 reads file_data at file_pos.
int prs_peek_char(int k) {
    prs_input& I = prs_in;
    if (k <= I.pushback) return static_cast<unsigned char>(I.ring[(I.ring_wi - I.pushback + k - 1) & 1023]);
    k -= I.pushback;
    if (I.cur == 0) return 0;
    if (I.is_file) {
        long p = I.file_pos + k - 1;
        return p < I.file_size ? static_cast<unsigned char>(I.file_data[p - I.file_base]) : 0;
    }
    if (I.cur == '\n') return 0;  // a line break was just delivered
    int col = I.column + k - 1;
    return col < I.line_len ? static_cast<unsigned char>(I.line_text[col]) : 0;
}

// Counts characters delivered since lex.start, not counting those waiting to be replayed.
long prs_offset() { return prs_in.chars_read - prs_in.lex.start - prs_in.pushback; }

// Runs token_fn until n tokens (at most 16) sit in the 16-slot ring la. Each entry records
// scan_start and skipped, which let prs_token_text find the token's first character, along with
// the token's end, line, column and lines crossed.
int prs_fill_lookahead(int n) {
    prs_input& I = prs_in;
    if (n > 16) n = 16;
    if (I.la_count >= n) return I.la_count;
    while (I.la_count < n) {
        prs_token& e = I.la[(I.la_head + I.la_count) & 15];
        e.scan_start = (I.ring_wi - I.pushback - 1) & 1023;
        long begin = I.chars_read - I.pushback;
        I.lines_advanced = 0;
        I.token_fn();
        // A newline left in cur is consumed now, so that line advance is counted in this token's
        // lines.
        if (I.cur == '\n') prs_next_char();
        e.skipped = static_cast<int>(I.lex.start - begin + 1);
        e.end = static_cast<int32_t>(I.chars_read - I.pushback - 1);
        e.column = I.prev_column;
        e.line = I.prev_line;
        e.token_start = I.lex.start;
        e.code = I.lex.code;
        e.value = I.lex.value;
        e.lines = I.lines_advanced;
        I.la_count++;
    }
    return n;
}

// Moves the oldest queued token into tok, scanning one first if the queue is empty; position and
// line_number follow the consumed token.
void prs_advance() {
    prs_input& I = prs_in;
    if (I.la_count == 0) prs_fill_lookahead(1);
    I.prev_tok = I.tok;
    I.tok = I.la[I.la_head];
    I.position = I.tok.end;
    I.line_number += I.tok.lines;
    I.la_head = (I.la_head + 1) & 15;
    I.la_count--;
}

// Copies the current token from the character ring into a new buffer of at most 1023 characters
// and strips trailing '\n' and '\r'. The text is only there until 1024 more characters have been
// stored.
char* prs_token_text() {
    const prs_token& t = prs_in.tok;
    int from = (t.scan_start + t.skipped) & 1023;
    long len = static_cast<long>(t.end) - t.token_start;
    if (len < 0) len = 0;
    if (len > 1023) len = 1023;
    char* s = static_cast<char*>(prs_alloc(static_cast<size_t>(len) + 1));
    for (long i = 0; i < len; ++i) s[i] = prs_in.ring[(from + i) & 1023];
    while (len > 0 && (s[len - 1] == '\n' || s[len - 1] == '\r')) s[--len] = 0;
    return s;
}
