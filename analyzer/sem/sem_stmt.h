// Sequential and concurrent statements, subprograms and packages.
#pragma once
#include <cstdint>

#include "exprval.h"
#include "lookup.h"
#include "symobj.h"
#include "tokensets.h"

struct ContextEntry;
struct SignalSetNode;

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
