// Elaborator name table, scopes and messages: the analyzer's name table
// filled with the elaborator's initial names, a scope stack over declaration
// lists, the error objects and the message routines with their place text.
#pragma once
#include <cstdint>
#include <string>

#include "scopes.h"
#include "symobj.h"

namespace elab {

// ---- Names ------------------------------------------------------------------
// Empties the name table and enters the elaborator's reserved words and
// predefined names; new ids count from 501.
void elab_init_names();
// Text of an id, "unknown" when the id has no entry.
const char* name_text(int32_t id);
// Id of a text, entering it as a name with the next id when new.
int32_t elab_name_id(const char* text);
// Extended identifiers (leading backslash) compare exactly, others case-blind.
bool elab_texts_equal(const char* a, const char* b);
// Token display of syntax messages: "[" text "]".
std::string elab_token_text(int code);

// ---- Messages ---------------------------------------------------------------
// Place text put in front of error and warning lines (at most 1024 characters).
void set_place(const std::string& text);
const std::string& place_text();
// Counts an error: "%s : Error %s." or "Error %s." without a place.
void elab_error(const char* text);
// Counts a warning: "%s : Warning %s." or "Warning %s.".
void elab_warning(const char* text);
// Message routine of generate statements: "%s(%d): Error %s", counted.
void elab_file_error(const char* file, int line, const char* text);
// Prints a line as is and flushes (progress lines, summary).
void elab_print(const char* text);
// Installs the elaborator's message format into the shared diagnostics.
void install_elab_messages();

// ---- Scopes -----------------------------------------------------------------
struct ElabScope {
    RegionList* list;
    SymObject* owner;
    ElabScope* next;  // next outer frame
};

// Scope stack with one frame over an empty list, empty place text, and the
// error objects declared.
void elab_init_symbols();
ElabScope* innermost_scope();
RegionList* new_decl_list();
void elab_open_scope(RegionList* list, SymObject* owner);
void elab_close_scope();
// Closes every frame with an owner down to the first without one.
void elab_clear_scopes();
// Declaration list of a unit by kind (fatal for other kinds).
RegionList* elab_ident_scope(SymObject* unit);
// Pops the innermost frame and appends its declarations to the next list.
void merge_scope();
// Open frame of an owner, or null.
ElabScope* find_scope_of(SymObject* owner);

// Adds an object to a list right behind its head.
void decl_list_add(RegionList* list, SymObject* obj);
// Declares a name in the innermost list; an existing declaration of the name
// is returned (reporting "duplicate definition" unless both are physical
// units of different kinds).
SymObject* elab_declare(int32_t name, int32_t kind);
SymObject* elab_declare_new(int32_t name, int32_t kind);

// Lookup through the visible names, innermost frame first. A search keeps
// its position so that the next object of the same name can be taken.
struct ElabSearch {
    int32_t name = 0;
    ElabScope* frame = nullptr;
    RegionEntry* entry = nullptr;
    bool started = false;
};
SymObject* search_next(ElabSearch& s);
SymObject* elab_lookup(int32_t name);
SymObject* elab_lookup_kind(int32_t name, int32_t kind);
// The same, declaring a placeholder and reporting "%s is an undefined
// identifier" when nothing is found.
SymObject* elab_lookup_or_declare(int32_t name);
SymObject* elab_lookup_kind_or_declare(int32_t name, int32_t kind);
// Suffix of a selected name inside the open scope of its prefix unit.
SymObject* elab_lookup_in_unit(SymObject* unit, int32_t suffix);

// A subprogram visible under a name with an overload index.
SymObject* elab_lookup_subprogram(int32_t name, int32_t overload_index);

// Type of an object of any kind that has one (fatal for other kinds).
SymObject* elab_ident_type(SymObject* obj);

// Error objects returned by failed lookups and type tests.
struct ErrorObjects {
    SymObject *type, *subprogram, *component, *signal, *variable, *entity, *package,
        *secondary_unit, *attribute;
};
const ErrorObjects& error_objects();

} // namespace elab
