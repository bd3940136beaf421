// Shared inside the text engine only.
#pragma once
#include "txe.h"

namespace txe {

extern TextParserLink* parser;
extern TextProjectLink* project;
extern TextTokenLink* tokens;
extern bool display_updates;
// Asks the next buf_after_change to report the cursor although an edit is pending.
extern bool cursor_report;

// Zero-filled allocation; ends the program when memory is exhausted.
void* xalloc(size_t n);
void* xrealloc(void* p, size_t n);
char* xstrndup(const char* s, size_t n);

inline bool parsing(const TextBuffer* b) { return (b->flags & BUF_PARSING) && parser; }
inline bool edit_pending(const TextBuffer* b) { return b->insert_pending || b->delete_pending; }
inline bool is_alnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Owner-view requests, honouring the display flag.
void view_redraw_line(TextBuffer* b, int number, LineNode* line);
void view_redraw(TextBuffer* b, bool erase);
void view_scroll_to_cursor(TextBuffer* b);
void view_update_scrollbars(TextBuffer* b);
void view_scroll_window(TextBuffer* b);

void tokenize(TextBuffer* b, LineNode* line);
void shift_lines(TextBuffer* b, int line, int delta);

// Makes room for n characters plus NUL in the edit buffer.
void edit_reserve(TextBuffer* b, int n);
// Frees a line record that has been unlinked, clearing every reference to it.
void forget_line(TextBuffer* b, LineNode* line);
void free_line(LineNode* line);
void free_all_lines(TextBuffer* b);
// Drops the lookup caches that refer to this buffer.
void caches_forget(TextBuffer* b);

void kill_forget_buffer(TextBuffer* b);
// Records the deletion of the line break before the current (last) line.
void undo_record_join_before(TextBuffer* b);

} // namespace txe
