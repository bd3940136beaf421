// Library index files: the reader, the lookups of the IDE and the analyzer,
// and the file-name helper they share. No dependency on the rest of the
// analyzer: the IDE links this library on its own.
//
// File form: a 32-bit little-endian line count, then per unit the object
// path, byte 0xA8, the unit name, byte 0xA9, the kind letter and, for an
// architecture, a blank and the entity name, then CR LF. Lines without 0xA8
// are the old form "path unit" (kind 0).
#pragma once
#include <cstdio>

constexpr int INDEX_LINE_MAX = 2047;   // characters of one line
constexpr int INDEX_FIELD_MAX = 1023;  // characters of one field

struct LibIndexEntry {
    char kind;            // 'E', 'A', 'C', 'P'; 0 for an old-form line
    char* object_path;
    char* unit_name;
    char* entity_name;    // architectures: the entity; else empty or null
    LibIndexEntry* next;
};

// One parsed index line (fields cut to INDEX_FIELD_MAX characters).
struct IndexLine {
    char kind = 0;
    char object_path[INDEX_FIELD_MAX + 1] = {};
    char unit_name[INDEX_FIELD_MAX + 1] = {};
    char entity_name[INDEX_FIELD_MAX + 1] = {};
    bool has_entity = false;
};

// Parses one line (without its line end); false for a line that holds no
// object path and unit name.
bool parse_index_line(const char* line, IndexLine* out);
// Reads the count from the stream; false when fewer than 4 bytes remain.
// A count above `limit` is cut to it.
bool read_index_count(std::FILE* in, long limit, long* count);
// Reads one line of at most INDEX_LINE_MAX characters (the rest of a longer
// line is skipped); false at end of file with nothing read.
bool read_index_line(std::FILE* in, char* buf, int size);

// The reader's entry list (newest first).
LibIndexEntry* library_index_head();
// Reads the count and that many lines from the open stream into the list
// (each through add_index_entry). A short file gives the entries read.
void read_library_index(std::FILE* in);
// Frees every entry and empties the list.
void free_library_index();
// Removes every entry whose object file has the same base name (the part
// after the last '/' up to the first '.', letter case ignored).
void drop_index_entries_of_object(const char* object_path);
// Removes the entries that the new one replaces, then puts it at the front.
// An entry replaces another with the same unit name (letter case counts)
// unless exactly one of them is an architecture or both are architectures of
// different entities: architectures are keyed by their name and entity.
void add_index_entry(LibIndexEntry* entry);
// A new entry with copies of the texts (entity may be null).
LibIndexEntry* new_index_entry(char kind, const char* object_path, const char* unit_name, const char* entity_name);
// Number of entries.
int library_index_count();

// Source path stored in an object file's header (version byte above 6), else
// the object path with the extension "vhd"; null when the file does not
// open. The text lives in a buffer that the next call overwrites.
const char* read_object_source_name(const char* object_path);
// Lookups over the list (names compared ignoring case); source path or null.
const char* index_find_entity_source(const char* name);
const char* index_find_package_source(const char* name);
const char* index_find_architecture_source(const char* entity_name, const char* architecture_name);
// Source of the entry at *n; then *n moves to the next entry with another
// object path, or -1.
const char* index_nth_source(int* n);

// Cuts the path at the last '.' after the last '/'.
void strip_extension(char* path);
