// Cursor motion, the mark and the region, searching and replacing.
#include "txe_int.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace txe;

// ---- Motion ----------------------------------------------------------------------

void buf_move_to(TextBuffer* b, int column, int line)
{
    // Pending edits on the current line are committed first, because the cursor may leave that
    // line.
    buf_commit_line(b);
    // Only the line number is clamped here; the column is passed to buf_set_cursor as given.
    line = std::clamp(line, 1, b->line_count);
    buf_set_cursor(b, column, line);
    view_scroll_to_cursor(b);
    b->last_operation = OP_MOTION;
}

// Moves to line n keeping the goal column.
static void vertical_to(TextBuffer* b, int n)
{
    buf_commit_line(b);
    buf_seek_line(b, std::clamp(n, 1, b->line_count));
    LineNode* l = b->current_line;
    // The goal column is kept when the target line is shorter, and the cursor stops at that line's
    // end instead. For example, with goal 10 on a line of length 5, the test 5 >= 9 fails and the
    // column becomes 6. A later move onto a longer line returns to column 10.
    b->cursor_column = l->length >= b->goal_column - 1 ? b->goal_column : l->length + 1;
    buf_after_change(b);
    view_scroll_to_cursor(b);
    b->last_operation = OP_MOTION;
}

void buf_line_up(TextBuffer* b, int n) { vertical_to(b, b->cursor_line - std::max(n, 0)); }
void buf_line_down(TextBuffer* b, int n) { vertical_to(b, b->cursor_line + std::max(n, 0)); }

void buf_char_left(TextBuffer* b, int n)
{
    buf_commit_line(b);
    for (int s = 0; s < n; s++) {
        // Each step past column 1 wraps to the end (length + 1) of the previous line, so a line
        // break counts as one step. On the first line the cursor stops at column 1.
        b->cursor_column--;
        if (b->cursor_column < 1) {
            if (b->current_line->previous) {
                buf_seek_line(b, b->cursor_line - 1);
                b->cursor_column = b->current_line->length + 1;
            } else {
                b->cursor_column = 1;
            }
        }
        // Every horizontal step resets the goal column, so a following vertical move keeps this
        // column.
        b->goal_column = b->cursor_column;
    }
    buf_after_change(b);
    view_scroll_to_cursor(b);
    b->last_operation = OP_MOTION;
}

void buf_char_right(TextBuffer* b, int n)
{
    buf_commit_line(b);
    for (int s = 0; s < n; s++) {
        b->cursor_column++;
        // Stepping past length + 1 moves to column 1 of the next line. On the last line the cursor
        // stays at that line's end.
        if (b->cursor_column > b->current_line->length + 1) {
            if (b->current_line->next) {
                buf_seek_line(b, b->cursor_line + 1);
                b->cursor_column = 1;
            } else {
                b->cursor_column = b->current_line->length + 1;
            }
        }
        b->goal_column = b->cursor_column;
    }
    buf_after_change(b);
    view_scroll_to_cursor(b);
    b->last_operation = OP_MOTION;
}

void buf_page_up(TextBuffer* b)
{
    // The target is top_line when the cursor is below it, otherwise the cursor's own line. Then
    // top_line is set so that this line becomes the bottom row. For example, with top 40, cursor
    // 55 and 30 rows, the cursor goes to 40 and top becomes 11.
    vertical_to(b, b->cursor_line - std::max(0, b->cursor_line - b->top_line));
    b->top_line = std::max(1, b->cursor_line - b->window_rows + 1);
    view_scroll_window(b);
    view_scroll_to_cursor(b);
}

void buf_page_down(TextBuffer* b)
{
    // The target is the first line below the window (top_line + window_rows), clamped to
    // line_count by vertical_to. For example, with top 11, 30 rows and cursor 20, the target is
    // 41. That line then becomes the new top row.
    vertical_to(b, b->cursor_line + std::max(0, b->top_line + b->window_rows - b->cursor_line));
    b->top_line = b->cursor_line;
    view_scroll_window(b);
    view_scroll_to_cursor(b);
}

static int char_at(const LineNode* l, int i)
{
    // Indexes outside the line give 0, which is not alphanumeric, so the word scanners treat line
    // ends as separators without their own bounds checks.
    return i >= 0 && i < l->length ? static_cast<unsigned char>(l->text[i]) : 0;
}

// The result counts characters back to the start of the previous word, with each line break
// crossed counting as one. Offsets alone leave out line breaks, so the breaks are added at the
// end.
int buf_word_back_distance(TextBuffer* b)
{
    buf_commit_line(b);
    LineNode* l = b->current_line;
    int breaks = 0;
    int p = b->cursor_column - 1;
    if (b->cursor_column == 1) {
        if (!l->previous)
            return 0;
        l = l->previous;
        breaks = 1;
        p = l->length - 1;
    } else if (!is_alnum(char_at(l, p - 1))) {
        p--;
    }
    while (p > 0 && !is_alnum(char_at(l, p)))
        p--;
    // Nothing but separators up to the line's start: go on with earlier lines.
    while (!is_alnum(char_at(l, p)) && l->previous) {
        l = l->previous;
        breaks++;
        p = l->length - 1;
        while (p > 0 && !is_alnum(char_at(l, p)))
            p--;
    }
    // No word was found back to the buffer start, so the distance reaches offset 0 of the first
    // line.
    if (!is_alnum(char_at(l, p)))
        p = 0;
    while (p > 0 && is_alnum(char_at(l, p - 1)))
        p--;
    // For "foo bar" with the cursor at column 8, p ends at 4, giving 7 - 4 = 3.
    return b->cursor_offset - (l->offset + p) + breaks;
}

// The scan skips separators, crossing line breaks when needed, and then skips to the end of the
// next word. The result is that end's offset minus the cursor's, plus one per break. For "foo bar"
// at column 1 the result is 3; at the end of the last line it is 0.
int buf_word_forward_distance(TextBuffer* b)
{
    buf_commit_line(b);
    LineNode* l = b->current_line;
    int breaks = 0;
    int p = b->cursor_column - 1;
    while (p < l->length && !is_alnum(char_at(l, p)))
        p++;
    while (p >= l->length && l->next) {
        l = l->next;
        breaks++;
        p = 0;
        while (p < l->length && !is_alnum(char_at(l, p)))
            p++;
    }
    while (p < l->length && is_alnum(char_at(l, p)))
        p++;
    return (l->offset + p) - b->cursor_offset + breaks;
}

// ---- Mark and region ------------------------------------------------------------

void buf_set_mark(TextBuffer* b)
{
    b->mark_column = b->cursor_column;
    b->mark_line = b->cursor_line;
    // The node is kept with the line number so that buf_mark_valid can later tell whether line
    // edits have moved the mark's line.
    b->mark_node = b->current_line;
}

void buf_set_mark_at_offset(TextBuffer* b, int offset)
{
    LineNode* l = b->current_line;
    int n = b->cursor_line;
    while (l->previous && offset < l->offset) {
        l = l->previous;
        n--;
    }
    while (l->next && offset > l->offset + l->length) {
        l = l->next;
        n++;
    }
    b->mark_node = l;
    b->mark_line = n;
    b->mark_column = std::clamp(offset - l->offset + 1, 1, l->length + 1);
}

bool buf_mark_valid(TextBuffer* b)
{
    // The mark counts only while its line number still finds the same record. Otherwise the region
    // commands return 0 or none.
    return b->mark_node && b->mark_line >= 1 && b->mark_line <= b->line_count &&
           buf_find_line(b, b->mark_line) == b->mark_node;
}

// Puts mark and cursor in text order (the cursor moves to the old mark).
static void order_region(TextBuffer* b)
{
    // The mark's line may have been shortened since the mark was set, so its column is clamped to
    // that line's end.
    b->mark_column = std::clamp(b->mark_column, 1, b->mark_node->length + 1);
    if (b->cursor_line < b->mark_line ||
        (b->cursor_line == b->mark_line && b->cursor_column < b->mark_column)) {
        // The mark's position is saved before buf_set_mark overwrites it with the cursor's.
        // Afterwards the mark is the region start and the cursor its end.
        int mc = b->mark_column, ml = b->mark_line;
        buf_commit_line(b);
        buf_set_mark(b);
        buf_set_cursor(b, mc, ml);
    }
}

// Adds the region of several lines to the start of the kill buffer.
static void kill_multi_line_region(TextBuffer* b)
{
    LineNode* c = b->current_line;
    LineNode* m = b->mark_node;
    // Pieces are prepended in reverse: first the cursor line's head, then a break and each whole
    // middle line, and last the mark line's tail. The kill buffer therefore reads in text order.
    // The walk relies on order_region having put the mark above the cursor.
    kill_add(b, KILL_PREPEND, c->text, b->cursor_column - 1);
    for (LineNode* l = c->previous; l; l = l->previous) {
        kill_add_line_break(b, KILL_PREPEND);
        if (l == m) {
            kill_add(b, KILL_PREPEND, m->text + b->mark_column - 1, m->length - b->mark_column + 1);
            break;
        }
        kill_add(b, KILL_PREPEND, l->text, l->length);
    }
}

int buf_kill_region(TextBuffer* b)
{
    if (!buf_mark_valid(b))
        return 0;
    order_region(b);
    if (b->mark_line == b->cursor_line) {
        // On one line the region is the cursor - mark columns just before the cursor.
        buf_delete_back(b, b->cursor_column - b->mark_column);
    } else {
        buf_commit_line(b);
        LineNode* c = b->current_line;
        LineNode* m = b->mark_node;
        int mc = b->mark_column, ml = b->mark_line, cc = b->cursor_column, cl = b->cursor_line;
        kill_multi_line_region(b);

        // n counts the region's characters including breaks. For example, with mark column 3 on
        // "abcdef", a middle line "xy" and cursor column 2, n = 1 + 3 + 5 = 9, matching
        // "cdef\nxy\n" plus one character. old_total sums the full lengths of the lines involved,
        // which become the starting length for the parser's difference.
        int n = cc - 1, old_total = c->length;
        for (LineNode* l = c->previous; l != m; l = l->previous) {
            n += l->length + 1;
            old_total += l->length;
        }
        n += m->length - mc + 1 + 1;
        old_total += m->length;
        // This is recorded while the cursor is still at the region's end, since the backward
        // record walks back from the cursor.
        undo_record_delete(b, n, true);

        // The mark line's head and the cursor line's tail become one line,
        // kept in the cursor line's record.
        std::string joined(m->text, mc - 1);
        joined.append(c->text + cc - 1, c->length - (cc - 1));
        int offset = m->offset;
        LineNode* before = m->previous;
        // The mark line and every middle line are freed. The mark record goes too, so the mark is
        // set again below.
        for (LineNode* l = m; l != c;) {
            LineNode* next = l->next;
            forget_line(b, l);
            l = next;
        }
        c->previous = before;
        if (before)
            before->next = c;
        else
            b->first_line = c;
        c->offset = offset;
        // The cursor line's record now holds the joined text in the edit buffer. It is marked as a
        // pending delete from the old total length, so the commit below reports the whole removal
        // at once.
        free(c->text);
        edit_reserve(b, static_cast<int>(joined.size()));
        memcpy(b->edit_buffer, joined.data(), joined.size());
        b->edit_buffer[joined.size()] = 0;
        c->text = b->edit_buffer;
        c->length = static_cast<int>(joined.size());

        b->current_line = c;
        b->cursor_line = ml;
        b->cursor_column = b->goal_column = mc;
        b->cursor_offset = offset + mc - 1;
        b->delete_pending = 1;
        b->starting_length = old_total;
        b->edit_start = b->cursor_offset;
        b->edit_end = b->cursor_offset + 2;
        // The lines after the region move up by the number of lines removed, cl - ml.
        b->line_count -= cl - ml;
        shift_lines(b, ml, ml - cl);
        b->modified = 1;
        b->change_bits |= 1;
        buf_commit_line(b);
        b->mark_node = c;
        b->mark_line = ml;
        b->mark_column = mc;
    }
    tokenize(b, b->current_line);
    view_redraw(b, true);
    view_scroll_to_cursor(b);
    view_update_scrollbars(b);
    // Marking the buffer's last operation as a backward kill lets the next kill in this buffer
    // prepend to the same kill buffer.
    b->last_operation = OP_KILL_BACKWARD;
    return 1;
}

int buf_copy_region(TextBuffer* b)
{
    if (!buf_mark_valid(b))
        return 0;
    // The region is ordered even when only copying, so the cursor can move to the region's end.
    order_region(b);
    if (b->mark_line == b->cursor_line) {
        LineNode* l = b->current_line;
        kill_add(b, KILL_PREPEND, l->text + b->mark_column - 1, b->cursor_column - b->mark_column);
    } else {
        buf_commit_line(b);
        kill_multi_line_region(b);
    }
    b->last_operation = OP_KILL_BACKWARD;
    return 1;
}

char* buf_region_text(TextBuffer* b)
{
    if (!buf_mark_valid(b))
        return nullptr;
    order_region(b);
    std::string s;
    LineNode* m = b->mark_node;
    LineNode* c = b->current_line;
    if (m == c) {
        s.assign(c->text + b->mark_column - 1, b->cursor_column - b->mark_column);
    } else {
        s.assign(m->text + b->mark_column - 1, m->length - b->mark_column + 1);
        for (LineNode* l = m->next; l != c; l = l->next) {
            s.push_back('\n');
            s.append(l->text, l->length);
        }
        s.push_back('\n');
        s.append(c->text, b->cursor_column - 1);
    }
    // The result is newly allocated, with LF between the lines of a multi-line region.
    return xstrndup(s.data(), s.size());
}

// ---- Search -------------------------------------------------------------------------

// First index >= from where pat occurs in the line, or -1.
static int find_in(const LineNode* l, const char* pat, int plen, int from)
{
    from = std::max(from, 0);
    // The check avoids a match that cannot fit and keeps the length passed to memmem from going
    // negative.
    if (from + plen > l->length)
        return -1;
    const void* p = memmem(l->text + from, l->length - from, pat, plen);
    return p ? static_cast<int>(static_cast<const char*>(p) - l->text) : -1;
}

// Last index <= upto where pat occurs in the line, or -1.
static int rfind_in(const LineNode* l, const char* pat, int plen, int upto)
{
    // A match must fit wholly in the line; upto limits only where it may start.
    for (int i = std::min(upto, l->length - plen); i >= 0; i--)
        if (l->text[i] == pat[0] && memcmp(l->text + i, pat, plen) == 0)
            return i;
    return -1;
}

bool buf_search_forward(TextBuffer* b, const char* text, bool skip)
{
    int plen = static_cast<int>(strlen(text));
    if (plen == 0)
        return false;
    LineNode* l = b->current_line;
    int n = b->cursor_line;
    // With skip, the search starts one past the cursor, so repeating a search finds the next match
    // rather than the one under the cursor.
    int from = b->cursor_column - 1 + (skip ? 1 : 0);
    int at = from < l->length ? find_in(l, text, plen, from) : -1;
    while (at < 0 && l->next) {
        l = l->next;
        n++;
        at = find_in(l, text, plen, 0);
    }
    if (at < 0)
        return false;
    // The cursor moves to the first character of the match.
    buf_move_to(b, at + 1, n);
    return true;
}

bool buf_search_backward(TextBuffer* b, const char* text, bool skip)
{
    int plen = static_cast<int>(strlen(text));
    if (plen == 0)
        return false;
    LineNode* l = b->current_line;
    int n = b->cursor_line;
    // With skip, a match must start before the cursor column. On earlier lines, the upto of
    // l->length is capped by rfind_in at length - plen.
    int upto = b->cursor_column - 1 - (skip ? 1 : 0);
    int at = upto >= 0 ? rfind_in(l, text, plen, upto) : -1;
    while (at < 0 && l->previous) {
        l = l->previous;
        n--;
        at = rfind_in(l, text, plen, l->length);
    }
    if (at < 0)
        return false;
    buf_move_to(b, at + 1, n);
    return true;
}

bool buf_replace_next(TextBuffer* b, const char* text, const char* replacement)
{
    // The search is done without skip, so a match starting at the cursor itself is the one
    // replaced.
    if (!buf_search_forward(b, text, false))
        return false;
    buf_delete_forward(b, static_cast<int>(strlen(text)));
    // buf_insert takes no line breaks, so a replacement containing CR or LF goes through
    // buf_insert_text, which splits it into lines.
    if (strpbrk(replacement, "\r\n"))
        buf_insert_text(b, replacement);
    else
        buf_insert(b, replacement, static_cast<int>(strlen(replacement)));
    return true;
}
