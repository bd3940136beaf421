// The analyzer's grammar rules for design files: design units with their
// context clauses, and the compile of one source file into its library.
#pragma once
#include <cstdint>

#include "objfile.h"
#include "predef.h"
#include "tokensets.h"

// Compiles the open source, whose first token is current: builds the
// predefined environment when it is not there yet, analyses the design
// file, and when no error was counted writes the object file (through a
// temporary file renamed into place) and, with an index file in the
// context, updates the library index. Returns the error count.
int compile_design_file(const char* object_path);

// ---- Design units --------------------------------------------------------
extern SymObject* current_unit;
extern SymObject* unit_name_constant;
int design_file(const TokenSet* follow);
int design_unit(const TokenSet* follow);
// Interface clauses and block declarative items, also used by component
// declarations, block statements and generate statements.
ListEntry* generic_clause(const TokenSet* follow);
ListEntry* port_clause(const TokenSet* follow);
int block_declarative_item(const TokenSet* follow);

// ---- Libraries and context clauses --------------------------------------
extern ContextEntry* pending_context;
LibraryRec* library_list();
void append_library(LibraryRec* rec);
// Empties the current library list and the library cache.
void reset_libraries();
LibraryRec* use_library(int32_t name);
int load_library_units(int32_t name);
int32_t load_unit_from_library(int32_t library, int32_t unit);
SymObject* find_library_unit(int32_t unit);
int add_context_use(int32_t library, int32_t unit);
void add_unit_dependency(SymObject* unit);
SymObject* resolve_use_prefix(SymObject* name, SymObject** package);
ContextEntry* resolve_use_item(SymObject* name);
void apply_use_items(ContextEntry* list);
ContextEntry* use_clause(const TokenSet* follow);
void declarative_use_clause(const TokenSet* follow);
ContextEntry* context_items(const TokenSet* follow);
void remove_underscores(char* text);
// Appends an entry at the end of a context list.
void append_context(ContextEntry** list, ContextEntry* entry);
