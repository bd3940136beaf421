// Library object files: the field reader, the header, the name table
// section, the object graph writer and reader, and the records shared by the
// design-unit rules and the writer (context entries, library unit groups,
// configuration trees). The field writer is bprintf (bfield.h).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "exprval.h"
#include "scopes.h"
#include "symobj.h"

constexpr unsigned char OBJECT_MAGIC[5] = {0x0D, 0xA3, 0x04, 0x42, 0xD7};
constexpr unsigned char OBJECT_VERSION = 9;
constexpr unsigned char LANG_VHDL93 = 0x5D;  // ']'
constexpr unsigned char LANG_VHDL87 = 0x57;  // 'W'
constexpr int OBJECT_TEXT_MAX = 1023;         // characters of one text field

// A use item or a recorded dependency of a design unit.
struct ContextEntry {
    int32_t record_id;
    RegionList* region;   // what the item makes visible
    SymObject* owner;     // owner of the region (a selected name for a dependency)
    SymObject* unit;      // the package or design unit referred to, or null
    ContextEntry* next;
};

// The units of one object file named by a library index.
struct LibraryUnitGroup {
    int32_t object_file;  // name id of the object file's path
    int32_t loaded;
    int32_t count;
    int32_t* unit_names;
    int32_t capacity;
    LibraryUnitGroup* next;
};

// A block or component configuration.
struct ConfigTreeNode {
    int32_t record_id;
    SymObject* object;
    RegionList* region;
    RangeRec* index_range;
    ConfigTreeNode* first_child;
    ConfigTreeNode* next_sibling;
};

// Object-graph record markers.
enum GraphMarker : int32_t {
    REC_BACKREF = 12,
    REC_REGION_ENTRY = 45,
    REC_INTERFACE_ENTRY = 46,
    REC_OBJECT = 47,
    REC_RANGE = 48,
    REC_ORDERED_ENTRY = 49,
    REC_FORMAL_DESIGNATOR = 50,
    REC_EXTERNAL = 51,
    REC_EXPRESSION = 55,
    REC_CONTEXT_ENTRY = 57,
    REC_GRAPH_END = 60,
    REC_TREE_NODE = 64,
    REC_OPERAND = 65,
};

// ---- Field reader --------------------------------------------------------
// Reads one field per format item from the object stream into the places
// (int32_t* for d, l; double* for f; char* for c; a buffer of
// OBJECT_TEXT_MAX + 1 bytes for s). A short read is fatal (C0190); a text
// longer than the buffer is fatal (C0179).
void bscanf(const char* format, ...);
// Bytes left in the object stream (for bounding counts); large when unknown.
long object_bytes_left();

// ---- Header --------------------------------------------------------------
// Creates a temporary file beside `path` and writes the header into it; the
// stream or null. commit_object_file renames it into place; discard removes it.
std::FILE* create_object_file(const char* path, const char* source_path);
bool commit_object_file();
void discard_object_file();
// Opens an object file by the search rule and checks its header: reports
// C0179, C0180 or C0181 (counted errors) and gives null on a bad header, null
// without a message when nothing opens. On success the stream is positioned
// on the name table section and the source path is in `source` (may be null).
std::FILE* open_object_file(const char* path, std::string* source);
// Writes the name table section to the object stream.
void write_name_table();

// ---- Writer --------------------------------------------------------------
extern int renumber_ids;        // elaborator: number written objects afresh
extern int32_t default_origin;  // elaborator: origin of objects with origin 0
extern int shallow_unit_write;
// Kinds that never get a record of their own (placeholders, transient
// names, disconnection specifications); region entries of them are dropped.
bool never_written(int32_t kind);
// Writes the unit list and the object graph of the declaration list; `close`
// writes the closing marker.
void write_object_graph(RegionList* units, int close);
void write_object(SymObject* obj);

// ---- Reader --------------------------------------------------------------
extern int keep_file_origins;
extern int32_t current_origin;
// Reads the name table, the unit list and the graph from the object stream;
// the units in the reverse of their unit-list order.
RegionList* read_object_graph();
int32_t map_name(int32_t file_id);
void free_name_map();
// Object defined under an id of the file being read (null when none).
SymObject* lookup_object_id(int32_t id);

// Building blocks of the code-stream form (records 55 and 65).
SymObject* read_operand();
// Operands up to the -1 that ends the list, in order.
ListEntry* read_operand_list();
ExprNode* read_expr();
RangeRec* read_range();
ChoiceRec* read_choices(int aggregate);

// ---- Index update --------------------------------------------------------
// Reads the index (when it opens), drops the entries of the object file,
// adds the units of the declaration list and writes the index through a
// temporary file. Index name: `index_file` with its last component in lower
// case, used for reading and writing alike.
void update_library_index(const char* index_file, const char* object_path, RegionList* units);
// The name under which an index file is read and written.
std::string index_file_name(const char* index_file);
// Writes the reader's entry list to a stream; false on a failed write.
bool write_library_index(std::FILE* out);
