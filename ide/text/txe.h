// txe: the text engine. Buffers of lines read from and written to files, the
// edit line through which the current line changes, the editing operations,
// the undo ring, the kill buffer, cursor motion, the region and searching.
//
// GUI-free. The window, the incremental parser, the project and the token
// colouring are reached through the narrow link interfaces declared below;
// until one is installed the engine simply does not call it.
//
// Buffer offsets do not count line breaks: a line's offset is the sum of the
// lengths of the lines before it. Columns and line numbers are 1-based.
// Texts returned as "newly allocated" are malloc'd; the caller frees them.
#pragma once
#include <cstdio>

struct tobj;           // the project's file item (design database)
struct prs_node;       // parse-tree node (incremental parser)
struct prs_error;      // a syntax-error range list (incremental parser)
struct TokenRunChunk;  // colouring runs of a line (token runs)
struct TrieNode;       // completion words of a buffer
struct TextBuffer;

// One line of a buffer; the kill buffer uses the same record for its blocks.
struct LineNode {
    int length;                 // number of characters
    unsigned short flags;       // bit 0: breakpoint mark
    int offset;                 // buffer offset of the first character
    char* text;                 // NUL-terminated; the edit buffer while edited
    TokenRunChunk* token_runs;  // VHDL buffers only, else none
    LineNode* next;
    LineNode* previous;
};

enum { LINE_BREAKPOINT = 1 };

// Kinds of the last change or motion of a buffer (TextBuffer::last_operation).
enum {
    OP_NONE = 0,
    OP_MOTION = 1,
    OP_INSERT = 2,
    OP_DELETE_FORWARD_CHAR = 3,
    OP_DELETE_BACK_CHAR = 4,
    OP_KILL_FORWARD = 5,
    OP_KILL_BACKWARD = 6,
};

// TextBuffer::flags
enum { BUF_VHDL = 1, BUF_PARSING = 2 };

enum { UNDO_INSERT = 0, UNDO_DELETE = 1, UNDO_LINE_BREAK = 2, UNDO_SLOTS = 16 };

struct UndoRecord {
    int kind;      // UNDO_INSERT, UNDO_DELETE or UNDO_LINE_BREAK
    int offset;    // buffer offset of the change (for merging)
    int count;     // characters inserted, or length of the deleted text
    int line;      // cursor line to go back to
    int column;    // cursor column to go back to
    char* text;    // deleted text, LF for each line break (UNDO_DELETE only)
};

// Name and path fields hold up to this many characters.
enum { BUF_PATH_CHARS = 4096 };
// Initial size of the edit line; it widens as a line grows.
enum { EDIT_LINE_CHARS = 4096 };

// The window that shows and owns a buffer. The text view implements it.
class TextOwnerView {
public:
    virtual ~TextOwnerView() = default;
    virtual void RedrawLine(int line_number, LineNode* line) = 0;
    virtual void Redraw(bool erase) = 0;
    virtual void ScrollToCursor() = 0;
    virtual void UpdateScrollbars() = 0;
    // Scrolls the canvas so that (left column, top line) is its first cell.
    virtual void ScrollWindow(int left_column, int top_line) = 0;
};

struct TextBuffer {
    char name[BUF_PATH_CHARS + 1];   // base name: the path after its last '/'
    char path[BUF_PATH_CHARS + 1];   // a path beginning with '*' has no file
    LineNode* first_line;
    LineNode* last_line;             // tail while a file is read
    LineNode* current_line;
    int cursor_column;
    int cursor_line;
    int goal_column;
    int top_line;
    int left_column;
    int line_count;                  // at least 1
    int longest_line;
    int window_rows;                 // set by the view
    int window_columns;              // set by the view
    int cursor_offset;
    int edit_start;                  // lowest offset touched by the pending edit
    int edit_end;                    // end of the range touched
    int insert_start;                // cursor offset of the first insertion
    int starting_length;             // line length when the pending edit began
    int mark_column;
    int mark_line;
    LineNode* mark_node;             // none until the mark is first set
    int marker_line;                 // execution marker, -1 when none
    LineNode* marker_node;
    unsigned char insert_pending;
    unsigned char delete_pending;
    unsigned char modified;
    char* edit_buffer;               // working copy of the current line
    int edit_capacity;               // characters the edit buffer holds
    unsigned flags;                  // BUF_VHDL, BUF_PARSING
    int last_operation;              // OP_*
    unsigned change_bits;            // bit 0: changed (read and cleared by the document)
    // Parser state, owned by the buffer-parser bridge.
    prs_node* parse_node;
    prs_node* parse_root;
    prs_error* parse_errors;
    tobj* file_item;
    TextOwnerView* owner_view;
    TrieNode* completion_words;
    int undo_head, undo_tail;
    UndoRecord* undo_ring[UNDO_SLOTS];
    bool path_too_long;              // the path did not fit: no file is read or written
};

// ---- Links to the rest of the program ---------------------------------------

// The incremental parser, called only for buffers with BUF_PARSING.
class TextParserLink {
public:
    virtual ~TextParserLink() = default;
    virtual void parse_buffer(TextBuffer* b, LineNode* first, int column) = 0;
    // After a committed line edit; difference = new length - starting length.
    virtual void reparse(TextBuffer* b, int difference) = 0;
    virtual void set_cursor(TextBuffer* b, int offset) = 0;
    virtual void shift(TextBuffer* b, int offset, int delta) = 0;
    virtual int indent_level(TextBuffer* b, LineNode* line) = 0;
    // Frees the buffer's tree below its root, with b as the parser's current
    // buffer; b->file_item is none meanwhile so nothing reaches the project.
    virtual void free_tree(TextBuffer* b) = 0;
    // The buffer is about to be freed: release its parser state.
    virtual void release(TextBuffer* b) = 0;
};

// The project: lines moved, and a file's design data dropped.
class TextProjectLink {
public:
    virtual ~TextProjectLink() = default;
    virtual void shift_lines(tobj* file_item, int line, int delta) = 0;
    virtual void clear_file(tobj* file_item) = 0;
};

// Token runs and completion words (VHDL buffers).
class TextTokenLink {
public:
    virtual ~TextTokenLink() = default;
    virtual void tokenize_line(TextBuffer* b, LineNode* line) = 0;
    virtual void free_runs(LineNode* line) = 0;
    virtual void free_words(TrieNode* words) = 0;
};

// Installs a link (none to remove it). The links are program-wide.
void txe_set_parser_link(TextParserLink* link);
void txe_set_project_link(TextProjectLink* link);
void txe_set_token_link(TextTokenLink* link);
// The display bell, rung by failed commands (undo with nothing to undo).
void txe_set_bell(void (*bell)());
void txe_bell();

// ---- Buffers, files and lookups --------------------------------------------

// Makes a buffer and reads the file at path (a missing file, or a path that
// begins with '*', gives one empty line). VHDL buffers of at most 9999 lines
// are parsed. Never fails short of memory.
TextBuffer* buf_create(tobj* file_item, const char* path);
// Replaces the line list by the file's lines. Lines are kept whole whatever
// their length; a TAB becomes 8 blanks; trailing CR and LF go.
void buf_read_file(FILE* f, TextBuffer* b);
// Writes every line followed by LF through a temporary file in the same
// directory that replaces the file only when all of it was written.
// 1 written (modified cleared), 0 failed (nothing changed; errno tells why).
int buf_write_file(TextBuffer* b);
// Commits the edit line, then writes. Same result as buf_write_file.
int buf_save(TextBuffer* b);
void buf_reload(TextBuffer* b, const char* path);
void buf_clear(TextBuffer* b);
void buf_reparse_all(TextBuffer* b);
void buf_free(TextBuffer* b);
void buf_make_empty(TextBuffer* b);

LineNode* buf_find_line(TextBuffer* b, int n);
int buf_line_of_offset(TextBuffer* b, int offset);
void buf_position_of_offset(TextBuffer* b, int offset, int* column, int* line);
// Text from offset `from` to `to` inclusive; newly allocated, none when from is
// not inside a line, empty when to < from.
char* buf_text_range(TextBuffer* b, int from, int to);
// Identifier at (column, line), newly allocated, or none.
char* buf_word_at(TextBuffer* b, int column, int line);

void buf_display_off();
void buf_display_on(TextBuffer* b);
bool buf_display_updates();

// ---- The edit line and editing operations ----------------------------------

void buf_begin_insert(TextBuffer* b, int n);
void buf_begin_delete(TextBuffer* b, int n);
void buf_commit_line(TextBuffer* b);
void buf_after_change(TextBuffer* b);

void buf_set_cursor(TextBuffer* b, int column, int line);
void buf_set_column(TextBuffer* b, int column);
void buf_seek_line(TextBuffer* b, int line);
void buf_set_exec_marker(TextBuffer* b, int line);

// Inserts n characters (no line breaks) at the cursor.
void buf_insert(TextBuffer* b, const char* text, int n);
// Inserts a NUL-terminated text whose CR, LF or CR LF become line breaks.
void buf_insert_text(TextBuffer* b, const char* text);
void buf_delete_back(TextBuffer* b, int n);
void buf_delete_forward(TextBuffer* b, int n);
void buf_delete_back_in_line(TextBuffer* b, int n);
void buf_delete_forward_in_line(TextBuffer* b, int n);
void buf_delete_to_eol(TextBuffer* b);
void buf_newline(TextBuffer* b);
void buf_join_next(TextBuffer* b);
bool buf_join_next_killing(TextBuffer* b);
void buf_delete_line(TextBuffer* b);
void buf_indent_line(TextBuffer* b);

// ---- Undo ring and kill buffer ---------------------------------------------

void undo_push(TextBuffer* b, UndoRecord* r);
UndoRecord* undo_pop(TextBuffer* b);
UndoRecord* undo_peek(TextBuffer* b);
void undo_clear(TextBuffer* b);
void undo_free_record(UndoRecord* r);
void undo_record_insert(TextBuffer* b, int n);
void undo_record_line_break(TextBuffer* b);
void undo_record_join(TextBuffer* b);
void undo_record_delete(TextBuffer* b, int n, bool backward);
void undo_set_recording(bool on);
bool undo_recording();
void buf_undo(TextBuffer* b);

enum { KILL_APPEND = OP_KILL_FORWARD, KILL_PREPEND = OP_KILL_BACKWARD };
void kill_begin(TextBuffer* b);
void kill_add(TextBuffer* b, int mode, const char* text, int n);
void kill_add_line_break(TextBuffer* b, int mode);
void kill_clear();
void kill_set_recording(bool on);
// The kill buffer's blocks, first to last (blocks are separated by line breaks).
LineNode* kill_first_block();
// The kill buffer as one newly allocated text, LF between blocks.
char* kill_text();
void buf_yank(TextBuffer* b);

// ---- Motion, region and search ---------------------------------------------

void buf_move_to(TextBuffer* b, int column, int line);
void buf_line_up(TextBuffer* b, int n);
void buf_line_down(TextBuffer* b, int n);
void buf_char_left(TextBuffer* b, int n);
void buf_char_right(TextBuffer* b, int n);
void buf_page_up(TextBuffer* b);
void buf_page_down(TextBuffer* b);
int buf_word_back_distance(TextBuffer* b);
int buf_word_forward_distance(TextBuffer* b);

void buf_set_mark(TextBuffer* b);
void buf_set_mark_at_offset(TextBuffer* b, int offset);
bool buf_mark_valid(TextBuffer* b);
int buf_kill_region(TextBuffer* b);
int buf_copy_region(TextBuffer* b);
char* buf_region_text(TextBuffer* b);

// Case-sensitive, within lines, no wrap-around.
bool buf_search_forward(TextBuffer* b, const char* text, bool skip);
bool buf_search_backward(TextBuffer* b, const char* text, bool skip);
bool buf_replace_next(TextBuffer* b, const char* text, const char* replacement);
