// Text buffers: the record, reading and writing files, lookups by line and
// offset, and the links to the rest of the program.
#include "txe_int.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace txe {

// Set through the txe_set_*_link functions. The code here checks project and tokens for null
// before each use.
TextParserLink* parser = nullptr;
TextProjectLink* project = nullptr;
TextTokenLink* tokens = nullptr;
// When false, the view_* helpers skip the owner view, and buf_display_on then redraws it in full.
bool display_updates = true;
bool cursor_report = false;
static void (*bell_hook)() = nullptr;

// Lookup caches: the buffer last asked, its first line then, a line and its number.
struct LookupCache {
    TextBuffer* buffer = nullptr;
    LineNode* first = nullptr;
    LineNode* line = nullptr;
    int number = 0;
};
// One cache per kind of lookup, so line, position and range lookups do not move each other's
// place.
static LookupCache line_cache, position_cache, range_cache;

void* xalloc(size_t n)
{
    // calloc zeroes the block, and buf_create relies on this for every field it does not set. A
    // size of 0 still allocates one byte, and failure ends the program.
    void* p = calloc(1, n ? n : 1);
    if (!p) {
        fputs("Error: Out of memory!\n", stderr);
        exit(1);
    }
    return p;
}

void* xrealloc(void* p, size_t n)
{
    void* q = realloc(p, n ? n : 1);
    if (!q) {
        fputs("Error: Out of memory!\n", stderr);
        exit(1);
    }
    return q;
}

char* xstrndup(const char* s, size_t n)
{
    // The copy is always null-terminated, so n of 0 gives an empty string.
    char* t = static_cast<char*>(xalloc(n + 1));
    if (n)
        memcpy(t, s, n);
    t[n] = 0;
    return t;
}

void view_redraw_line(TextBuffer* b, int number, LineNode* line)
{
    if (display_updates && b->owner_view)
        b->owner_view->RedrawLine(number, line);
}

void view_redraw(TextBuffer* b, bool erase)
{
    if (display_updates && b->owner_view)
        b->owner_view->Redraw(erase);
}

void view_scroll_to_cursor(TextBuffer* b)
{
    if (display_updates && b->owner_view)
        b->owner_view->ScrollToCursor();
}

void view_update_scrollbars(TextBuffer* b)
{
    if (display_updates && b->owner_view)
        b->owner_view->UpdateScrollbars();
}

void view_scroll_window(TextBuffer* b)
{
    if (display_updates && b->owner_view)
        b->owner_view->ScrollWindow(b->left_column, b->top_line);
}

void tokenize(TextBuffer* b, LineNode* line)
{
    if ((b->flags & BUF_VHDL) && tokens)
        tokens->tokenize_line(b, line);
}

void shift_lines(TextBuffer* b, int line, int delta)
{
    if (project && b->file_item)
        project->shift_lines(b->file_item, line, delta);
}

void edit_reserve(TextBuffer* b, int n)
{
    if (b->edit_buffer && n <= b->edit_capacity)
        return;
    // Capacity doubles from the current one, or from EDIT_LINE_CHARS, until n fits, with one more
    // byte for a terminator. Example: capacity 80 and n 300 go to 160, then 320. The current line
    // is repointed when its text was the old buffer, since realloc may move it.
    int cap = b->edit_capacity > 0 ? b->edit_capacity : EDIT_LINE_CHARS;
    while (cap < n)
        cap *= 2;
    char* old = b->edit_buffer;
    b->edit_buffer = static_cast<char*>(xrealloc(old, cap + 1));
    b->edit_capacity = cap;
    if (b->current_line && old && b->current_line->text == old)
        b->current_line->text = b->edit_buffer;
}

void caches_forget(TextBuffer* b)
{
    // Run whenever lines are freed, so that no cache keeps a pointer to a freed line.
    for (LookupCache* c : {&line_cache, &position_cache, &range_cache})
        if (c->buffer == b)
            *c = LookupCache{};
}

void free_line(LineNode* line)
{
    if (tokens && line->token_runs)
        tokens->free_runs(line);
    free(line->text);
    free(line);
}

void forget_line(TextBuffer* b, LineNode* line)
{
    caches_forget(b);
    if (b->mark_node == line)
        b->mark_node = nullptr;
    if (b->marker_node == line) {
        b->marker_node = nullptr;
        b->marker_line = -1;
    }
    // A line borrowing the edit buffer must not free it; the edit buffer itself is freed only in
    // buf_free.
    if (line->text == b->edit_buffer)
        line->text = nullptr;
    free_line(line);
}

void free_all_lines(TextBuffer* b)
{
    caches_forget(b);
    for (LineNode* l = b->first_line; l;) {
        LineNode* next = l->next;
        if (l->text == b->edit_buffer)
            l->text = nullptr;
        free_line(l);
        l = next;
    }
    b->first_line = b->last_line = b->current_line = nullptr;
    b->mark_node = nullptr;
    b->marker_node = nullptr;
    b->marker_line = -1;
}

} // namespace txe

using namespace txe;

void txe_set_parser_link(TextParserLink* link) { parser = link; }
void txe_set_project_link(TextProjectLink* link) { project = link; }
void txe_set_token_link(TextTokenLink* link) { tokens = link; }
void txe_set_bell(void (*bell)()) { bell_hook = bell; }

void txe_bell()
{
    if (bell_hook)
        bell_hook();
}

void buf_display_off() { display_updates = false; }

void buf_display_on(TextBuffer* b)
{
    display_updates = true;
    if (b && b->owner_view) {
        b->owner_view->UpdateScrollbars();
        b->owner_view->ScrollToCursor();
        b->owner_view->Redraw(true);
    }
}

bool buf_display_updates() { return display_updates; }

static bool is_vhdl_name(const char* name)
{
    // Only the text after the last dot counts, compared without case; a name without a dot is
    // never VHDL.
    const char* dot = strrchr(name, '.');
    if (!dot)
        return false;
    static const char* const exts[] = {"vhd", "vhq", "vho", "vhw", "vhdl", "vsm", "wtb"};
    for (const char* e : exts)
        if (strcasecmp(dot + 1, e) == 0)
            return true;
    return false;
}

// Resets cursor, window, mark and edit state to the start of the buffer.
static void reset_positions(TextBuffer* b)
{
    b->marker_line = -1;
    b->marker_node = nullptr;
    b->modified = 0;
    b->insert_pending = b->delete_pending = 0;
    b->current_line = b->first_line;
    b->cursor_column = b->cursor_line = b->goal_column = 1;
    b->top_line = b->left_column = 1;
    b->mark_column = b->mark_line = 1;
    b->mark_node = nullptr;
    b->last_operation = OP_NONE;
    b->cursor_offset = 0;
}

static void drop_completion_words(TextBuffer* b)
{
    if (b->completion_words && tokens)
        tokens->free_words(b->completion_words);
    b->completion_words = nullptr;
}

// Opens path for reading unless it names no file; fills the buffer, or makes
// one empty line when nothing was read.
static void read_path(TextBuffer* b, const char* path)
{
    b->line_count = 0;
    // A null or empty path, or one beginning with '*', names no file. If the line list is still
    // empty afterwards, one empty line is made.
    if (path && *path && *path != '*') {
        if (FILE* f = fopen(path, "rb")) {
            buf_read_file(f, b);
            fclose(f);
        }
    }
    if (!b->first_line)
        buf_make_empty(b);
}

static void full_parse(TextBuffer* b)
{
    if (b->file_item && project)
        project->clear_file(b->file_item);
    if (parsing(b))
        parser->parse_buffer(b, b->first_line, 0);
}

TextBuffer* buf_create(tobj* file_item, const char* path)
{
    TextBuffer* b = static_cast<TextBuffer*>(xalloc(sizeof(TextBuffer)));
    if (!path)
        path = "";
    size_t plen = strlen(path);
    // A path longer than BUF_PATH_CHARS is cut and marked, and buf_write_file later refuses to
    // save such a buffer.
    if (plen > BUF_PATH_CHARS) {
        b->path_too_long = true;
        plen = BUF_PATH_CHARS;
    }
    memcpy(b->path, path, plen);
    b->path[plen] = 0;
    const char* slash = strrchr(b->path, '/');
    // The name is the part after the last slash, truncated to fit the name field.
    snprintf(b->name, sizeof b->name, "%s", slash ? slash + 1 : b->path);
    if (is_vhdl_name(b->name))
        b->flags |= BUF_VHDL;
    // Reserved before reading, because reading expands each line in the edit buffer.
    edit_reserve(b, EDIT_LINE_CHARS);

    read_path(b, path);

    b->change_bits = 0;
    b->completion_words = nullptr;
    reset_positions(b);
    b->undo_head = b->undo_tail = 0;
    b->file_item = file_item;

    // Parsing is switched on only for VHDL-named buffers of at most 9999 lines.
    if ((b->flags & BUF_VHDL) && b->line_count <= 9999) {
        b->flags |= BUF_PARSING;
        full_parse(b);
    }
    return b;
}

void buf_make_empty(TextBuffer* b)
{
    free_all_lines(b);
    LineNode* l = static_cast<LineNode*>(xalloc(sizeof(LineNode)));
    l->text = xstrndup("", 0);
    b->first_line = b->last_line = b->current_line = l;
    b->line_count = 1;
    b->longest_line = 2;
    b->cursor_line = b->cursor_column = b->goal_column = 1;
    b->cursor_offset = 0;
    tokenize(b, l);
}

void buf_read_file(FILE* f, TextBuffer* b)
{
    free_all_lines(b);
    b->line_count = 0;
    b->longest_line = 0;
    b->insert_pending = b->delete_pending = 0;
    std::string raw;
    int c = 0;
    // Each pass reads one line up to and including its newline. A final line without a newline is
    // kept, and the loop ends when a pass reads nothing.
    while (c != EOF) {
        raw.clear();
        bool got = false;
        while ((c = getc(f)) != EOF) {
            got = true;
            raw.push_back(static_cast<char>(c));
            if (c == '\n')
                break;
        }
        if (!got)
            break;
        // Expand TABs into the edit buffer, then drop trailing CR and LF.
        int tabs = 0;
        for (char ch : raw)
            tabs += ch == '\t';
        // Each tab grows by 7 bytes, since it becomes 8 spaces whatever its column. "a\tb\n" (4
        // bytes, 1 tab) reserves 11 and gives "a" plus 8 spaces plus "b", length 10 once the
        // newline is dropped.
        edit_reserve(b, static_cast<int>(raw.size()) + 7 * tabs);
        int n = 0;
        for (char ch : raw) {
            if (ch == '\t') {
                memset(b->edit_buffer + n, ' ', 8);
                n += 8;
            } else {
                b->edit_buffer[n++] = ch;
            }
        }
        // All trailing CRs and LFs are dropped, so CRLF endings read as plain lines.
        while (n > 0 && (b->edit_buffer[n - 1] == '\n' || b->edit_buffer[n - 1] == '\r'))
            n--;
        LineNode* l = static_cast<LineNode*>(xalloc(sizeof(LineNode)));
        l->text = xstrndup(b->edit_buffer, n);
        l->length = n;
        if (b->last_line) {
            // Offsets count text only, without line ends: each line starts where the previous
            // line's text ends.
            l->offset = b->last_line->offset + b->last_line->length;
            l->previous = b->last_line;
            b->last_line->next = l;
        } else {
            b->first_line = l;
        }
        b->last_line = l;
        if (n > b->longest_line)
            b->longest_line = n;
        b->line_count++;
        tokenize(b, l);
    }
    b->current_line = b->first_line;
}

// Writes the lines to an open descriptor; false on any error.
static bool write_lines(TextBuffer* b, int fd)
{
    std::string chunk;
    auto flush = [&]() {
        size_t done = 0;
        // Partial writes continue from where they stopped, and interrupted writes are retried.
        while (done < chunk.size()) {
            ssize_t w = write(fd, chunk.data() + done, chunk.size() - done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += static_cast<size_t>(w);
        }
        chunk.clear();
        return true;
    };
    // Each line is written with a newline, so a file read without a final newline gains one. Text
    // is sent whenever the chunk reaches 64 KiB, and again at the end.
    for (LineNode* l = b->first_line; l; l = l->next) {
        chunk.append(l->text, static_cast<size_t>(l->length));
        chunk.push_back('\n');
        if (chunk.size() >= 65536 && !flush())
            return false;
    }
    return flush();
}

int buf_write_file(TextBuffer* b)
{
    // Paths that are empty, that start with '*' or that were cut are refused with EINVAL.
    if (b->path[0] == 0 || b->path[0] == '*' || b->path_too_long) {
        errno = EINVAL;
        return 0;
    }
    // Write beside the real file so that a symbolic link stays a link.
    std::string target = b->path;
    struct stat st;
    bool exists = false;
    // For a symbolic link the resolved path becomes the target; if it cannot be resolved, the
    // link's own path is used.
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            target = real;
            free(real);
        }
    }
    if (stat(target.c_str(), &st) == 0) {
        exists = true;
        // Anything but a regular file is refused with EISDIR; an unwritable file is refused with
        // the errno set by access.
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return 0;
        }
        if (access(target.c_str(), W_OK) != 0)
            return 0;
    }
    // The text goes to a unique temporary file beside the target. It is renamed over the target
    // only after write, fsync and close all succeed; otherwise the temporary is removed and the
    // old file stays as it was.
    std::string tmp = target + ".txe-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return 0;
    mode_t mode;
    if (exists) {
        // An existing file keeps its permission bits. A new file gets 0666 minus the umask, read
        // by setting the umask and restoring it at once.
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // Best effort: a failed chmod leaves 0600, a failed chown the writer's ids.
    (void)fchmod(fd, mode);
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid()))
        (void)fchown(fd, st.st_uid, st.st_gid);
    bool ok = write_lines(b, fd) && fsync(fd) == 0;
    // errno is saved at the first failure so that close and unlink cannot overwrite it; when 0 is
    // returned, errno describes that failure.
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = saved;
        return 0;
    }
    // Only a completed rename clears the modified flag.
    b->modified = 0;
    return 1;
}

int buf_save(TextBuffer* b)
{
    buf_commit_line(b);
    return buf_write_file(b);
}

void buf_reload(TextBuffer* b, const char* path)
{
    buf_commit_line(b);
    // Undo history, completion words and positions belong to the old text and are discarded.
    undo_clear(b);
    read_path(b, path);
    drop_completion_words(b);
    reset_positions(b);
}

void buf_clear(TextBuffer* b)
{
    buf_commit_line(b);
    buf_make_empty(b);
    if (parsing(b))
        parser->parse_buffer(b, b->first_line, 0);
    b->change_bits = 0;
    drop_completion_words(b);
    reset_positions(b);
    undo_clear(b);
    view_redraw(b, true);
}

void buf_reparse_all(TextBuffer* b)
{
    if (!parsing(b))
        return;
    if (b->file_item && project)
        project->clear_file(b->file_item);
    tobj* item = b->file_item;
    // The tree is freed with no file item attached, then the item is restored and the whole buffer
    // is parsed from the first line.
    b->file_item = nullptr;
    parser->free_tree(b);
    b->file_item = item;
    parser->parse_buffer(b, b->first_line, 0);
}

void buf_free(TextBuffer* b)
{
    if (!b)
        return;
    buf_commit_line(b);
    if (parser && (b->flags & BUF_PARSING))
        parser->release(b);
    free_all_lines(b);
    undo_clear(b);
    drop_completion_words(b);
    kill_forget_buffer(b);
    free(b->edit_buffer);
    free(b);
}

// ---- Lookups ----------------------------------------------------------------

LineNode* buf_find_line(TextBuffer* b, int n)
{
    if (n < 1 || n > b->line_count)
        return nullptr;
    LineNode* l = b->current_line;
    int i = b->cursor_line;
    if (n < b->cursor_line / 2) {
        l = b->first_line;
        i = 1;
    }
    while (l && n < i && i > 0) {
        l = l->previous;
        i--;
    }
    while (l && i < n && i <= b->line_count) {
        l = l->next;
        i++;
    }
    // A chain that ends early stops the walk, and the mismatch gives null.
    return i == n ? l : nullptr;
}

static int iabs(int v) { return v < 0 ? -v : v; }

// Walks to the last line whose offset is at most `offset`, through the cache.
static LineNode* walk_offset(TextBuffer* b, LookupCache& c, int offset, int* number)
{
    if (c.buffer != b || c.first != b->first_line || !c.line) {
        c.buffer = b;
        c.first = b->first_line;
        c.line = b->first_line;
        c.number = 1;
    }
    LineNode* l = c.line;
    int n = c.number;
    // The cursor line replaces the cached start when its offset is nearer to the one sought.
    if (b->current_line && iabs(b->current_line->offset - offset) < iabs(l->offset - offset)) {
        l = b->current_line;
        n = b->cursor_line;
    }
    while (l->previous && offset < l->offset) {
        l = l->previous;
        n--;
    }
    while (l->next && l->next->offset <= offset) {
        l = l->next;
        n++;
    }
    c.line = l;
    c.number = n;
    *number = n;
    return l;
}

int buf_line_of_offset(TextBuffer* b, int offset)
{
    int n;
    walk_offset(b, line_cache, offset, &n);
    return n;
}

void buf_position_of_offset(TextBuffer* b, int offset, int* column, int* line)
{
    int n;
    LineNode* l = walk_offset(b, position_cache, offset, &n);
    *column = offset - l->offset + 1;
    *line = n;
}

char* buf_text_range(TextBuffer* b, int from, int to)
{
    // A reversed range gives an empty string. A start outside its line's text gives null, which
    // includes a start exactly at a line's end.
    if (to < from)
        return xstrndup("", 0);
    int n;
    LineNode* l = walk_offset(b, range_cache, from, &n);
    int i = from - l->offset;
    if (i < 0 || i >= l->length)
        return nullptr;
    std::string out;
    // budget counts the characters still wanted, to - from + 1 in all, computed in long.
    long budget = static_cast<long>(to) - from + 1;
    for (;;) {
        while (i < l->length && budget > 0) {
            out.push_back(l->text[i++]);
            budget--;
        }
        if (budget <= 0 || !l->next)
            break;
        // A line end within the range: one more place, taken by a blank
        // between two non-blank characters or else by the next character.
        l = l->next;
        i = 0;
        // Example: lines "ab" and "cd" start at 0 and 2; range 0 to 3 gives "ab cd", because the
        // joining blank costs no budget.
        budget++;
        if (!out.empty() && !is_space(static_cast<unsigned char>(out.back())) && l->length > 0 &&
            !is_space(static_cast<unsigned char>(l->text[0]))) {
            out.push_back(' ');
            budget--;
        }
    }
    return xstrndup(out.data(), out.size());
}

static bool is_ident(int c) { return is_alnum(c) || c == '_'; }

char* buf_word_at(TextBuffer* b, int column, int line)
{
    LineNode* l = buf_find_line(b, line);
    if (!l || column < 1 || l->length < column)
        return nullptr;
    int i = column - 1;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(l->text);
    int end;
    // On an identifier character the word extends right from there. Just after a word, the word
    // ending before the column is taken; otherwise the result is null. The start is then found by
    // scanning left. In "foo bar", column 4 (the blank) gives "foo" and column 6 gives "bar".
    if (is_ident(t[i])) {
        end = i;
        while (end + 1 < l->length && is_ident(t[end + 1]))
            end++;
    } else {
        if (i == 0 || !is_ident(t[i - 1]))
            return nullptr;
        end = i - 1;
    }
    int start = end;
    while (start > 0 && is_ident(t[start - 1]))
        start--;
    return xstrndup(l->text + start, end - start + 1);
}
