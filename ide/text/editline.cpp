// The edit line and the primitive editing operations: inserting and deleting
// characters, splitting, joining and deleting lines, indenting.
//
// Keystrokes on one line change only the edit buffer; the line's own text,
// the offsets of the following lines and the parser see the change once, at
// the commit.
#include "txe_int.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace txe;

// Moves the current line into the edit buffer.
static void line_to_edit(TextBuffer* b)
{
    LineNode* l = b->current_line;
    // When the line's text already is the edit buffer it was moved earlier; copying and then
    // freeing would free the edit buffer itself.
    if (l->text == b->edit_buffer)
        return;
    edit_reserve(b, l->length);
    memcpy(b->edit_buffer, l->text, l->length);
    b->edit_buffer[l->length] = 0;
    // The line's own heap copy is freed, so from here until buf_commit_line its text pointer
    // aliases the edit buffer.
    free(l->text);
    l->text = b->edit_buffer;
}

// Commits and puts the cursor at (column, line).
static void go_to(TextBuffer* b, int column, int line)
{
    // The commit comes first, so the pending edit is written back to the line it began on even
    // when the cursor stays on that line.
    buf_commit_line(b);
    buf_set_cursor(b, column, line);
}

static void mark_changed(TextBuffer* b)
{
    b->modified = 1;
    b->change_bits |= 1;
}

// Opens or widens the pending edit span around the cursor for n inserted characters. Only the
// first of an insert or delete records starting_length and moves the line into the edit buffer.
// Example: cursor_offset 100 and n 3 give edit_start 100 and edit_end 104.
void buf_begin_insert(TextBuffer* b, int n)
{
    int off = b->cursor_offset;
    if (!b->insert_pending) {
        b->insert_pending = 1;
        // insert_start keeps where the first pending insert began; remove_back compares it with
        // the cursor.
        b->insert_start = off;
        if (!b->delete_pending) {
            b->edit_start = off;
            b->edit_end = off + n + 1;
            b->starting_length = b->current_line->length;
            line_to_edit(b);
        }
    }
    // Later calls only widen the span, never narrow it.
    b->edit_start = std::min(b->edit_start, off);
    b->edit_end = std::max(b->edit_end, off + n + 1);
}

void buf_begin_delete(TextBuffer* b, int n)
{
    // The span starts n characters before the cursor, clamped at 0: offset 10 and n 3 give start 7
    // and edit_end 9.
    int start = std::max(0, b->cursor_offset - n);
    if (!b->delete_pending) {
        b->delete_pending = 1;
        if (!b->insert_pending) {
            b->edit_start = start;
            b->edit_end = start + 2;
            b->starting_length = b->current_line->length;
            line_to_edit(b);
        }
    }
    b->edit_start = std::min(b->edit_start, start);
    b->edit_end = std::max(b->edit_end, start + 2);
}

void buf_commit_line(TextBuffer* b)
{
    if (!edit_pending(b))
        return;
    // The flags are cleared first because buf_after_change, called at the end, reports the cursor
    // to the parser only when no edit is pending.
    b->insert_pending = b->delete_pending = 0;
    LineNode* l = b->current_line;
    if (l->text == b->edit_buffer)
        l->text = xstrndup(b->edit_buffer, l->length);
    // Every following line moves by the change in length: a line that began with 20 characters and
    // now has 23 adds 3 to each later offset.
    int diff = l->length - b->starting_length;
    if (diff)
        for (LineNode* f = l->next; f; f = f->next)
            f->offset += diff;
    if (parsing(b)) {
        parser->reparse(b, diff);
        view_redraw(b, false);
    }
    buf_after_change(b);
}

void buf_after_change(TextBuffer* b)
{
    LineNode* l = b->current_line;
    // The goal column comes back once the line is long enough. Example: goal 30 on a 10-character
    // line leaves the cursor clamped to column 11 and offset l->offset + 10.
    if (l->length >= b->goal_column - 1)
        b->cursor_column = b->goal_column;
    if (l->length < b->cursor_column - 1)
        b->cursor_column = l->length + 1;
    if (b->cursor_column < 1)
        b->cursor_column = 1;
    b->cursor_offset = l->offset + b->cursor_column - 1;
    // While an edit is pending, the parser hears of the cursor only when remove_back has set
    // cursor_report; the flag is reset after each report.
    if (!edit_pending(b) || cursor_report) {
        if (parsing(b))
            parser->set_cursor(b, b->cursor_offset);
        cursor_report = false;
    }
}

// ---- Cursor primitives --------------------------------------------------------

void buf_set_cursor(TextBuffer* b, int column, int line)
{
    // Seeking first may commit a pending edit on the old line. The column is clamped to 1..length
    // + 1 and becomes the goal column as well.
    buf_seek_line(b, line);
    LineNode* l = b->current_line;
    column = std::clamp(column, 1, l->length + 1);
    b->cursor_column = b->goal_column = column;
    b->cursor_offset = l->offset + column - 1;
    if (parsing(b))
        parser->set_cursor(b, b->cursor_offset);
}

void buf_set_column(TextBuffer* b, int column)
{
    column = std::clamp(column, 1, b->current_line->length + 1);
    // cursor_offset is left unchanged; callers follow with buf_after_change.
    b->cursor_column = b->goal_column = column;
}

void buf_seek_line(TextBuffer* b, int n)
{
    LineNode* l = b->current_line;
    int i = b->cursor_line;
    if (n < b->cursor_line / 2) {
        l = b->first_line;
        i = 1;
    }
    while (n < i && i > 1 && l->previous) {
        l = l->previous;
        i--;
    }
    while (i < n && i < b->line_count && l->next) {
        l = l->next;
        i++;
    }
    // A pending edit belongs to the line it began on.
    if (l != b->current_line && edit_pending(b))
        buf_commit_line(b);
    b->current_line = l;
    b->cursor_line = i;
    if (b->owner_view)
        b->owner_view->ScrollToCursor();
}

void buf_set_exec_marker(TextBuffer* b, int n)
{
    // -1 clears the marker.
    if (n == -1) {
        b->marker_line = -1;
        b->marker_node = nullptr;
        return;
    }
    LineNode* l = b->first_line;
    int i = 1;
    // The cached marker node is the starting point when n is at least half its line number. The
    // forward walk stops only at the end of the list, not at line_count.
    if (b->marker_node && n >= b->marker_line / 2) {
        l = b->marker_node;
        i = b->marker_line;
    }
    while (n < i && i > 1 && l->previous) {
        l = l->previous;
        i--;
    }
    while (i < n && l->next) {
        l = l->next;
        i++;
    }
    b->marker_node = l;
    b->marker_line = i;
}

// ---- Insertion ------------------------------------------------------------------

void buf_insert(TextBuffer* b, const char* text, int n)
{
    // Empty or negative lengths change nothing and record no undo.
    if (n <= 0)
        return;
    std::string copy;
    if (text >= b->edit_buffer && text < b->edit_buffer + b->edit_capacity + 1) {
        copy.assign(text, n);  // the text lies in the edit buffer, which moves
        text = copy.data();
    }
    // Undo is recorded before the text changes, and begin_insert moves the line into the edit
    // buffer before it is grown.
    undo_record_insert(b, n);
    mark_changed(b);
    buf_begin_insert(b, n);
    LineNode* l = b->current_line;
    edit_reserve(b, l->length + n);
    char* e = b->edit_buffer;
    int at = b->cursor_column - 1;
    // The tail moves right by n. Example: "abcd" with the cursor at column 3 and "XY" gives at 2,
    // then "abXYcd", length 6 and column 5.
    memmove(e + at + n, e + at, l->length - at);
    memcpy(e + at, text, n);
    l->length += n;
    e[l->length] = 0;
    b->cursor_column += n;
    b->goal_column = b->cursor_column;
    buf_after_change(b);
    tokenize(b, l);
    // longest_line only grows here; the scrollbars follow it.
    if (l->length > b->longest_line) {
        b->longest_line = l->length;
        view_update_scrollbars(b);
    }
    view_redraw_line(b, b->cursor_line, l);
    view_scroll_to_cursor(b);
    b->last_operation = OP_INSERT;
}

void buf_insert_text(TextBuffer* b, const char* text)
{
    const char* p = text;
    // Each piece up to a CR, LF or CRLF is inserted, then the line is split and the cursor goes to
    // column 1 of the new line. "a\r\nb" inserts "a", breaks once and inserts "b"; an empty piece
    // inserts nothing.
    for (;;) {
        const char* q = p;
        while (*q && *q != '\r' && *q != '\n')
            q++;
        buf_insert(b, p, static_cast<int>(q - p));
        if (!*q)
            break;
        buf_newline(b);
        go_to(b, 1, b->cursor_line + 1);
        if (q[0] == '\r' && q[1] == '\n')
            q++;
        p = q + 1;
    }
}

// ---- Deletion within the line ------------------------------------------------------

// Removes k characters at index `at` of the edit buffer.
static void cut_chars(TextBuffer* b, int at, int k)
{
    LineNode* l = b->current_line;
    char* e = b->edit_buffer;
    // The caller keeps at + k within the line length.
    memmove(e + at, e + at + k, l->length - at - k);
    l->length -= k;
    e[l->length] = 0;
}

static void finish_line_change(TextBuffer* b)
{
    buf_after_change(b);
    tokenize(b, b->current_line);
    view_redraw_line(b, b->cursor_line, b->current_line);
    view_scroll_to_cursor(b);
}

// Removes up to n characters before the cursor on its line; with `kill` they
// go to the start of the kill buffer.
static void remove_back(TextBuffer* b, int k, bool kill)
{
    int before = b->cursor_offset;
    int at = b->cursor_column - 1 - k;
    // Prepending keeps repeated backward kills in reading order in the kill buffer.
    if (kill && k > 0)
        kill_add(b, KILL_PREPEND, b->edit_buffer + at, k);
    cut_chars(b, at, k);
    b->cursor_column -= k;
    b->goal_column = b->cursor_column;
    // Set when no insert is pending or the pending insert began at or after the old cursor offset;
    // buf_after_change then reports the cursor despite the pending edit.
    if (!b->insert_pending || b->insert_start >= before)
        cursor_report = true;
    finish_line_change(b);
}

static void remove_forward(TextBuffer* b, int k, bool kill)
{
    // The cursor stays put; the text after it moves left, and killed text is appended.
    int at = b->cursor_column - 1;
    if (kill && k > 0)
        kill_add(b, KILL_APPEND, b->edit_buffer + at, k);
    cut_chars(b, at, k);
    finish_line_change(b);
}

void buf_delete_back_in_line(TextBuffer* b, int n)
{
    if (n <= 0)
        return;
    mark_changed(b);
    buf_begin_delete(b, n);
    // The count is clamped to the characters before the cursor: column 3 and n 5 remove 2. No undo
    // is recorded here; buf_delete_back records its whole removal before calling this.
    remove_back(b, std::min(n, b->cursor_column - 1), true);
}

void buf_delete_forward_in_line(TextBuffer* b, int n)
{
    if (n <= 0)
        return;
    mark_changed(b);
    // Characters after the cursor go, so the span is opened at the cursor.
    buf_begin_delete(b, 0);
    LineNode* l = b->current_line;
    remove_forward(b, std::min(n, l->length - b->cursor_column + 1), true);
}

// ---- Deletion across one line boundary ---------------------------------------------

void buf_delete_back(TextBuffer* b, int n)
{
    if (n <= 0)
        return;
    LineNode* l = b->current_line;
    int k = std::min(b->cursor_column - 1, n);
    // At most one line boundary is crossed. Example: column 3, n 5 and a 10-character previous
    // line give k 2 and removed 2 + 1 + 2 = 5.
    bool cross = k < n && b->cursor_line > 1 && l->previous;
    // What is really removed: at most one line boundary is crossed.
    int removed = k;
    if (cross)
        removed += 1 + std::min(n - k - 1, l->previous->length);
    // At column 1 of the first line nothing is removed, and no undo or change is recorded.
    if (removed == 0)
        return;
    undo_record_delete(b, removed, true);
    mark_changed(b);
    buf_begin_delete(b, n);
    // A single backspace (n 1) does not go to the kill buffer.
    remove_back(b, k, n > 1);
    if (cross) {
        // The cursor goes to the end of the previous line; the line break and the rest of the
        // count are removed there, then the two lines are joined.
        go_to(b, b->current_line->previous->length + 1, b->cursor_line - 1);
        if (n > 1)
            kill_add_line_break(b, KILL_PREPEND);
        if (n - k > 1)
            buf_delete_back_in_line(b, n - k - 1);
        buf_join_next(b);
    }
    b->last_operation = n == 1 ? OP_DELETE_BACK_CHAR : OP_KILL_BACKWARD;
}

void buf_delete_forward(TextBuffer* b, int n)
{
    if (n <= 0)
        return;
    LineNode* l = b->current_line;
    // Example: "abc" with the cursor at column 2 and n 4 gives k 2, and with a next line removed
    // is 2 + 1 + min(1, its length).
    int k = std::min(n, l->length - b->cursor_column + 1);
    bool cross = k < n && l->next;
    int removed = k;
    if (cross)
        removed += 1 + (n - k >= 2 ? std::min(n - k - 1, l->next->length) : 0);
    if (removed == 0)
        return;
    undo_record_delete(b, removed, false);
    mark_changed(b);
    buf_begin_delete(b, 0);
    remove_forward(b, k, n > 1);
    if (cross) {
        int line = b->cursor_line;
        if (n > 1)
            kill_add_line_break(b, KILL_APPEND);
        if (n - k >= 2) {
            // The rest of the count is deleted from the start of the next line before the cursor
            // returns to column 1 of this line for the join.
            go_to(b, 1, line + 1);
            buf_delete_forward_in_line(b, n - k - 1);
        }
        go_to(b, 1, line);
        buf_join_next(b);
    }
    b->last_operation = n == 1 ? OP_DELETE_FORWARD_CHAR : OP_KILL_FORWARD;
}

void buf_delete_to_eol(TextBuffer* b)
{
    mark_changed(b);
    int k = b->current_line->length - b->cursor_column + 1;
    // At the end of the line nothing is deleted and no undo is recorded, but the line is still
    // refreshed; a single character removed here is not killed.
    if (k > 0) {
        undo_record_delete(b, k, false);
        buf_begin_delete(b, 0);
        remove_forward(b, k, k > 1);
    } else {
        finish_line_change(b);
    }
    b->last_operation = OP_KILL_FORWARD;
}

// ---- Lines -------------------------------------------------------------------------------

void buf_newline(TextBuffer* b)
{
    undo_record_line_break(b);
    mark_changed(b);
    // The commit comes first so the line's offsets and length are current before the split.
    buf_commit_line(b);
    int col = b->cursor_column;
    // At column 1 the whole text moves to the new line, and the line number passed is cursor_line
    // - 1 instead of cursor_line.
    shift_lines(b, col == 1 ? b->cursor_line - 1 : b->cursor_line, +1);
    LineNode* l = b->current_line;
    // When the character at the cursor is not a space, a pending insert is opened, which also
    // moves the line into the edit buffer.
    if (col <= l->length && !is_space(static_cast<unsigned char>(l->text[col - 1])))
        buf_begin_insert(b, 0);
    l = b->current_line;
    b->cursor_offset = l->offset + col - 1;
    // had_more decides between a full redraw and redrawing the single line.
    bool had_more = col <= l->length || l->next;

    // The new line takes the text from the cursor on. Example: "hello world" split at column 7
    // leaves "hello " and gives a new line "world" whose offset is the cursor offset.
    LineNode* nl = static_cast<LineNode*>(xalloc(sizeof(LineNode)));
    nl->offset = b->cursor_offset;
    nl->length = l->length - (col - 1);
    nl->text = xstrndup(l->text + col - 1, nl->length);
    nl->next = l->next;
    nl->previous = l;
    if (l->next)
        l->next->previous = nl;
    else
        b->last_line = nl;
    l->next = nl;

    l->length = col - 1;
    l->text[l->length] = 0;
    // Offsets count no line breaks, so the total length is unchanged; resetting starting_length
    // keeps a later commit from shifting the following lines again.
    b->starting_length = l->length;
    b->line_count++;
    tokenize(b, l);
    tokenize(b, nl);
    buf_after_change(b);

    if (had_more)
        view_redraw(b, true);
    else
        view_redraw_line(b, b->cursor_line, l);
    view_scroll_to_cursor(b);
    view_update_scrollbars(b);
    b->last_operation = OP_INSERT;
}

void buf_join_next(TextBuffer* b)
{
    LineNode* l = b->current_line;
    LineNode* nx = l->next;
    if (!nx)
        return;
    shift_lines(b, b->cursor_line, -1);
    // The join is a pending delete on the current line. starting_length grows by the next line's
    // length because the moved text already sits in the later offsets.
    buf_begin_delete(b, 0);
    l = b->current_line;
    b->starting_length += nx->length;
    int old = l->length;
    edit_reserve(b, old + nx->length);
    memcpy(b->edit_buffer + old, nx->text, nx->length);
    l->length = old + nx->length;
    b->edit_buffer[l->length] = 0;
    // The cursor stands at the join point: "ab" joined with "cd" leaves column 3.
    b->cursor_column = b->goal_column = old + 1;

    l->next = nx->next;
    if (nx->next)
        nx->next->previous = l;
    else
        b->last_line = l;
    forget_line(b, nx);
    b->line_count--;
    tokenize(b, l);
    buf_after_change(b);
    view_redraw(b, true);
    view_scroll_to_cursor(b);
}

bool buf_join_next_killing(TextBuffer* b)
{
    // At the last line nothing changes and false is returned. Only modified is set here, not
    // change_bits.
    if (!b->current_line->next)
        return false;
    undo_record_join(b);
    b->modified = 1;
    buf_join_next(b);
    kill_add_line_break(b, KILL_APPEND);
    b->last_operation = OP_KILL_FORWARD;
    return true;
}

void buf_delete_line(TextBuffer* b)
{
    mark_changed(b);
    buf_commit_line(b);
    bool only = b->line_count == 1;
    if (!only)
        shift_lines(b, b->cursor_line, -1);
    // The column is kept so the cursor returns to it on the line that takes this one's place.
    int column = b->cursor_column;
    buf_set_column(b, 1);
    buf_after_change(b);
    buf_delete_to_eol(b);
    // The line's text is killed from column 1 first; a single-line buffer stops here.
    if (only) {
        // The buffer keeps one line: it is emptied instead of removed.
        buf_commit_line(b);
        view_redraw(b, true);
        view_scroll_to_cursor(b);
        view_update_scrollbars(b);
        b->last_operation = OP_KILL_FORWARD;
        return;
    }
    LineNode* l = b->current_line;
    if (l->next)
        undo_record_join(b);
    else
        undo_record_join_before(b);
    kill_add_line_break(b, KILL_APPEND);
    buf_commit_line(b);

    l = b->current_line;
    LineNode* nx = l->next;
    LineNode* pv = l->previous;
    if (pv)
        pv->next = nx;
    else
        b->first_line = nx;
    if (nx)
        nx->previous = pv;
    else
        b->last_line = pv;
    b->cursor_offset = l->offset;
    int left = l->length;
    if (parsing(b)) {
        parser->set_cursor(b, b->cursor_offset);
        parser->shift(b, b->cursor_offset, -left);
    }
    // Later lines move back by the length the node still holds.
    if (left)
        for (LineNode* f = nx; f; f = f->next)
            f->offset -= left;
    // The cursor lands on the next line, or on the previous line when the last line was deleted.
    if (nx) {
        b->current_line = nx;
    } else {
        b->current_line = pv;
        b->cursor_line--;
    }
    forget_line(b, l);
    b->line_count--;
    if (b->line_count < b->cursor_line)
        b->cursor_line = b->line_count;
    b->cursor_column = b->goal_column = column;
    buf_after_change(b);
    view_redraw(b, true);
    view_scroll_to_cursor(b);
    view_update_scrollbars(b);
    b->last_operation = OP_KILL_FORWARD;
}

void buf_indent_line(TextBuffer* b)
{
    buf_commit_line(b);
    // Two spaces per level from the parser, or none when not parsing. Leading whitespace is
    // counted by characters.
    int depth = parsing(b) ? parser->indent_level(b, b->current_line) : 0;
    LineNode* l = b->current_line;
    int i = 0;
    while (i < l->length && is_space(static_cast<unsigned char>(l->text[i])))
        i++;
    buf_set_cursor(b, i + 1, b->cursor_line);
    int want = 2 * depth;
    // Spaces are inserted one at a time up to the wanted width, or the surplus is deleted back.
    // Example: depth 3 and 2 leading spaces insert 4; 8 leading spaces delete 2, which also go to
    // the kill buffer.
    for (; i < want; i++)
        buf_insert(b, " ", 1);
    if (i > want)
        buf_delete_back(b, i - want);
    buf_after_change(b);
    view_scroll_to_cursor(b);
}
