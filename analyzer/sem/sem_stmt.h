// Sequential and concurrent statements, subprograms and packages.
#pragma once
#include <cstdint>

#include "diag.h"
#include "exprval.h"
#include "lookup.h"
#include "symobj.h"
#include "tokensets.h"

struct ContextEntry;
struct SignalSetNode;

// ---- Analysis state of statements and subprograms -----------------------
// Label read in front of a sequential statement (126 when none).
extern int32_t pending_label;
// Set by every wait statement; the process rule saves and clears it.
extern int wait_seen;
// 1 while a loop body is analysed.
extern int inside_loop;
// 1 while a process (explicit) is analysed, with the process object.
extern int inside_process;
extern SymObject* current_process;
// 1 while the statements of a subprogram are analysed.
extern int inside_subprogram;
// Set by return statements; cleared at the start of each subprogram body.
extern int return_seen;
// Return type of the innermost function body (null in procedures).
extern SymObject* current_return_type;
// 1 while the concurrent statement being analysed is postponed.
extern int postponed_statement;
// 1 while the body of a pure function is analysed (name analysis reads it).
extern int pure_function;
// 1 during a package declaration or body (object declarations read it).
extern int in_package;
// Overload index of the next new subprogram (from 1, never reset).
extern int32_t overload_index_counter;
// Nesting level given to the next subprogram body (from 1).
extern int32_t subprogram_nesting_level;
// 1 while the statements of an if-generate with a statically false
// condition are analysed (name checks are off meanwhile).
extern int statically_false_generate;
// Label of the instantiation being analysed (for instance messages).
extern int32_t current_instance_label;
// Port initialisation armed by the architecture rule and written by the
// first process: the port and its default expression.
extern SymObject* pending_port_init;
extern ExprNode* pending_port_init_value;
// 1 while the target of an assignment is read (the name rules read it).
extern int target_parsing;

// ---- Sequential statements ----------------------------------------------
int sequence_of_statements(int wait_allowed, const TokenSet* follow);
int sequential_statement(int wait_allowed, const TokenSet* follow);
SymObject* assertion_statement(int concurrent, const TokenSet* follow);
SymObject* target(const TokenSet* follow);
int waveform(SymObject* target, const TokenSet* follow);
void procedure_call(SymObject* prefix, SymObject* name_object, const TokenSet* follow, int implicit_process);
ExprNode* condition(const TokenSet* follow);
// Signals of a sensitivity list, in reverse source order.
SignalSetNode* sensitivity_list(const TokenSet* follow);
void check_assignment_target(SymObject* target);

// ---- Concurrent statements ----------------------------------------------
int concurrent_statement(const TokenSet* follow);
SymObject* block_statement(int32_t label, const TokenSet* follow);
int process_statement(int32_t label, const TokenSet* follow);
SymObject* component_instantiation_statement(int32_t label, const TokenSet* follow);
SymObject* component_instance(int32_t label, SymObject* unit, const TokenSet* follow);
// Generic and port maps of block headers: each association is parked on its
// formal and checked.
void check_generic_map(ListEntry* formals, ListEntry* associations);
void check_port_map(ListEntry* formals, ListEntry* associations);
SymObject* check_generic_actual(SymObject* association, ListEntry* formal);
SymObject* check_port_actual(SymObject* association, ListEntry* formal);
SymObject* generate_statement(int32_t label, const TokenSet* follow);

// ---- Subprograms and packages -------------------------------------------
SymObject* subprogram_specification(const TokenSet* follow, RegionList* region);
int subprogram_body(int wait_allowed, SymObject* subprogram, const TokenSet* follow);
int subprogram_declaration(const TokenSet* follow);
int32_t designator(const TokenSet* follow);
int32_t operator_symbol_code(int32_t string_id);
ListEntry* formal_parameter_list(const TokenSet* follow);
SignatureRec* signature(const TokenSet* follow);
ListEntry* reverse_interface_list(ListEntry* list);
int package_declaration(ContextEntry* context, const TokenSet* follow);
int package_body(ContextEntry* context, const TokenSet* follow);
void check_region_completeness(RegionList* region);

// A subprogram in a declarative part: its subprogram specification, then either a
// declaration (`;`; `duplicate` when the subprogram already has a region) or,
// unless declaration_only, a body analysed with wait_allowed.
void subprogram_declaration_or_body(int wait_allowed, bool declaration_only, Msg duplicate, const TokenSet* follow);
