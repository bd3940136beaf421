// The undo ring of each buffer and the program-wide kill buffer.
#include "txe_int.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace txe;

// One recording switch applies to every buffer's undo ring.
static bool undo_on = true;
static bool kill_on = true;
static LineNode* kill_first = nullptr;
static LineNode* kill_last = nullptr;
// killer is the buffer whose kill last touched the kill buffer. A kill in any other buffer starts
// a fresh kill buffer.
static TextBuffer* killer = nullptr;

// ---- Ring -----------------------------------------------------------------------

void undo_push(TextBuffer* b, UndoRecord* r)
{
    // One slot always stays empty, so the ring holds at most UNDO_SLOTS - 1 records. When it is
    // full, the oldest record at the tail is freed. For example, with head 15 and tail 0, next is
    // 0: ring[0] is freed, tail becomes 1, and the record goes to slot 15.
    int next = (b->undo_head + 1) % UNDO_SLOTS;
    if (next == b->undo_tail) {
        undo_free_record(b->undo_ring[b->undo_tail]);
        b->undo_ring[b->undo_tail] = nullptr;
        b->undo_tail = (b->undo_tail + 1) % UNDO_SLOTS;
    }
    b->undo_ring[b->undo_head] = r;
    b->undo_head = next;
}

UndoRecord* undo_pop(TextBuffer* b)
{
    if (b->undo_head == b->undo_tail)
        return nullptr;
    // The newest record is taken and its slot cleared, so the caller now owns it.
    b->undo_head = (b->undo_head + UNDO_SLOTS - 1) % UNDO_SLOTS;
    UndoRecord* r = b->undo_ring[b->undo_head];
    b->undo_ring[b->undo_head] = nullptr;
    return r;
}

UndoRecord* undo_peek(TextBuffer* b)
{
    if (b->undo_head == b->undo_tail)
        return nullptr;
    // The newest record stays in the ring, so recording can extend it in place.
    return b->undo_ring[(b->undo_head + UNDO_SLOTS - 1) % UNDO_SLOTS];
}

void undo_clear(TextBuffer* b)
{
    while (UndoRecord* r = undo_pop(b))
        undo_free_record(r);
    b->undo_head = b->undo_tail = 0;
}

void undo_free_record(UndoRecord* r)
{
    if (!r)
        return;
    free(r->text);
    free(r);
}

void undo_set_recording(bool on) { undo_on = on; }
bool undo_recording() { return undo_on; }

static UndoRecord* new_record(int kind, int offset, int line, int column)
{
    // xalloc zero-fills the record, so count is 0 and text is none unless set later, and free in
    // undo_free_record accepts that.
    UndoRecord* r = static_cast<UndoRecord*>(xalloc(sizeof(UndoRecord)));
    r->kind = kind;
    r->offset = offset;
    r->line = line;
    r->column = column;
    return r;
}

// ---- Recording ---------------------------------------------------------------------

void undo_record_insert(TextBuffer* b, int n)
{
    if (!undo_on)
        return;
    int a = b->cursor_offset;
    UndoRecord* r = undo_peek(b);
    // A line's end and the next line's start share an offset: merge on one line only.
    if (r && r->kind == UNDO_INSERT && a == r->offset + r->count && r->line == b->cursor_line) {
        r->count += n;
        return;
    }
    r = new_record(UNDO_INSERT, a, b->cursor_line, b->cursor_column);
    r->count = n;
    undo_push(b, r);
}

void undo_record_line_break(TextBuffer* b)
{
    if (!undo_on)
        return;
    undo_push(b, new_record(UNDO_LINE_BREAK, b->cursor_offset, b->cursor_line, b->cursor_column));
}

static void push_join(TextBuffer* b, LineNode* l, int number)
{
    // Joining removes the LF at the end of line l. The record puts the cursor just past that
    // line's text, so undo re-inserts the LF there.
    UndoRecord* r = new_record(UNDO_DELETE, l->offset + l->length, number, l->length + 1);
    r->text = xstrndup("\n", 1);
    r->count = 1;
    undo_push(b, r);
}

void undo_record_join(TextBuffer* b)
{
    if (!undo_on)
        return;
    push_join(b, b->current_line, b->cursor_line);
}

void txe::undo_record_join_before(TextBuffer* b)
{
    // The first line has no break before it, so nothing is recorded.
    if (!undo_on || !b->current_line->previous)
        return;
    push_join(b, b->current_line->previous, b->cursor_line - 1);
}

void undo_record_delete(TextBuffer* b, int n, bool backward)
{
    if (!undo_on || n <= 0)
        return;
    int a = b->cursor_offset;
    UndoRecord* reuse = nullptr;
    // Only forward deletes merge, and only when the cursor has stayed at the same position.
    // Repeated forward deletion removes the text that followed the previous deletion, so it is
    // appended to that record.
    if (!backward) {
        UndoRecord* r = undo_peek(b);
        if (r && r->kind == UNDO_DELETE && r->offset == a && r->line == b->cursor_line &&
            r->column == b->cursor_column)
            reuse = r;
    }
    LineNode* l = b->current_line;
    int line = b->cursor_line;
    int index = b->cursor_column - 1;
    if (backward) {
        // d is how many characters reach before the cursor line's start. For example, with cursor
        // column 3 and n = 5, d = 3. A previous line of length 4 gives d = 3 - 5 = -2, so the
        // deletion starts at index 2 of that line.
        int d = n - (b->cursor_column - 1);
        if (d <= 0) {
            index = -d;
        } else {
            for (;;) {
                if (!l->previous) {
                    // The count is cut to what really exists before the buffer start.
                    n -= d;  // what lay before the buffer's start
                    index = 0;
                    break;
                }
                l = l->previous;
                line--;
                d -= l->length + 1;
                if (d <= 0) {
                    index = -d;
                    break;
                }
            }
        }
    }
    int start = l->offset + index;
    int column = index + 1;

    // The n characters from the start, LF for each line break passed.
    std::string text;
    LineNode* t = l;
    int i = index;
    // Collecting stops at the buffer's end, so the record's count can be smaller than n.
    while (static_cast<int>(text.size()) < n) {
        if (i < t->length) {
            text.push_back(t->text[i++]);
        } else if (t->next) {
            text.push_back('\n');
            t = t->next;
            i = 0;
        } else {
            break;
        }
    }
    if (reuse) {
        size_t old = strlen(reuse->text);
        reuse->text = static_cast<char*>(xrealloc(reuse->text, old + text.size() + 1));
        memcpy(reuse->text + old, text.data(), text.size());
        reuse->text[old + text.size()] = 0;
        reuse->count = static_cast<int>(old + text.size());
        return;
    }
    UndoRecord* r = new_record(UNDO_DELETE, start, line, column);
    r->text = xstrndup(text.data(), text.size());
    r->count = static_cast<int>(text.size());
    undo_push(b, r);
}

void buf_undo(TextBuffer* b)
{
    UndoRecord* r = undo_pop(b);
    if (!r) {
        txe_bell();
        return;
    }
    // The edit line is committed before the cursor jumps to the record's position.
    buf_commit_line(b);
    bool was = undo_on;
    // Recording is switched off so that replaying the record adds no new records. The previous
    // setting is restored afterwards.
    undo_on = false;
    buf_set_cursor(b, r->column, r->line);
    switch (r->kind) {
    case UNDO_INSERT:
        buf_delete_forward(b, r->count);
        break;
    case UNDO_DELETE:
        buf_insert_text(b, r->text);
        break;
    case UNDO_LINE_BREAK:
        // A recorded line break is undone by joining the next line at the position where the break
        // was made.
        buf_join_next(b);
        break;
    }
    undo_on = was;
    undo_free_record(r);
}

// ---- Kill buffer -------------------------------------------------------------------

static LineNode* new_block()
{
    LineNode* k = static_cast<LineNode*>(xalloc(sizeof(LineNode)));
    k->text = xstrndup("", 0);
    return k;
}

void kill_clear()
{
    for (LineNode* k = kill_first; k;) {
        LineNode* next = k->next;
        free(k->text);
        free(k);
        k = next;
    }
    kill_first = kill_last = nullptr;
}

void kill_set_recording(bool on) { kill_on = on; }

void kill_begin(TextBuffer* b)
{
    // The kill buffer is cleared unless this buffer made the last kill and its last operation was
    // a kill, so consecutive kills accumulate. After this there is always at least one block.
    if (killer != b || (b->last_operation != OP_KILL_FORWARD && b->last_operation != OP_KILL_BACKWARD))
        kill_clear();
    if (!kill_first)
        kill_first = kill_last = new_block();
    killer = b;
}

void kill_add(TextBuffer* b, int mode, const char* text, int n)
{
    if (!kill_on)
        return;
    kill_begin(b);
    if (n > 0) {
        // Appending extends the last block. Prepending shifts the first block's text right and
        // writes the new text in front.
        LineNode* k = mode == KILL_APPEND ? kill_last : kill_first;
        k->text = static_cast<char*>(xrealloc(k->text, k->length + n + 1));
        if (mode == KILL_APPEND) {
            memcpy(k->text + k->length, text, n);
        } else {
            memmove(k->text + n, k->text, k->length);
            memcpy(k->text, text, n);
        }
        k->length += n;
        k->text[k->length] = 0;
    }
    // The mode values equal the kill operation codes, so the buffer's last operation becomes a
    // kill even when n is 0. A following kill therefore continues the same sequence.
    b->last_operation = mode;
}

void kill_add_line_break(TextBuffer* b, int mode)
{
    if (!kill_on)
        return;
    kill_begin(b);
    // Each line break starts a new empty block at the end or the front, depending on the mode.
    LineNode* k = new_block();
    if (mode == KILL_APPEND) {
        k->previous = kill_last;
        kill_last->next = k;
        kill_last = k;
    } else {
        k->next = kill_first;
        kill_first->previous = k;
        kill_first = k;
    }
    b->last_operation = mode;
}

LineNode* kill_first_block() { return kill_first; }

char* kill_text()
{
    std::string s;
    for (LineNode* k = kill_first; k; k = k->next) {
        s.append(k->text, k->length);
        // LF goes only between blocks, never after the last one.
        if (k->next)
            s.push_back('\n');
    }
    return xstrndup(s.data(), s.size());
}

void buf_yank(TextBuffer* b)
{
    for (LineNode* k = kill_first; k; k = k->next) {
        buf_insert(b, k->text, k->length);
        // Each block except the last is followed by a line break. The next block is inserted at
        // column 1 of the line after the cursor's line.
        if (k->next) {
            buf_newline(b);
            buf_commit_line(b);
            buf_set_cursor(b, 1, b->cursor_line + 1);
        }
    }
}

namespace txe {
void kill_forget_buffer(TextBuffer* b)
{
    // With no killer, the next kill in any buffer starts with a cleared kill buffer.
    if (killer == b)
        killer = nullptr;
}
} // namespace txe
