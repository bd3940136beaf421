// Reader of a library object file's code stream: unit sections and their
// statement lists, read after the file's object graph.
#pragma once
#include <cstdint>

#include "codestream.h"
#include "elab_loader.h"
#include "exprval.h"

namespace elab {

// Payloads of the statement records by kind.
struct WaitStmt { ListEntry* signals; ExprNode* until; ExprNode* timeout; };
struct AssertStmt { ExprNode* condition; ExprNode* message; ExprNode* severity; };
struct ReportStmt { ExprNode* message; ExprNode* severity; };
struct SignalAssignStmt { int32_t delay_flags; ExprNode* reject; SymObject* target; WaveformElement* waveform; };
struct VariableAssignStmt { SymObject* target; ExprNode* value; };
struct ProcedureCallStmt { SymObject* procedure; ListEntry* actuals; };
struct IfBranch { ExprNode* condition; StmtRecord* stmts; IfBranch* next; };
struct CaseAlternative { ChoiceRec* choices; StmtRecord* stmts; CaseAlternative* next; };
struct CaseStmt { ExprNode* selector; SymObject* selector_type; CaseAlternative* alternatives; };
struct OperandExprStmt { SymObject* operand; ExprNode* expr; };  // next, exit, return
struct ProcessStmt { SymObject* process; ListEntry* sensitivity; StmtRecord* stmts; };
struct LoopStmt { SymObject* object; ExprNode* condition; SymObject* parameter; RangeRec* range; SymObject* subtype; StmtRecord* stmts; };
struct BlockStmt { SymObject* block; SymObject* second; StmtRecord* stmts; };
struct NestedBodyStmt { SymObject* subprogram; StmtRecord* stmts; };
struct ConditionalAssignStmt { int32_t delay_flags; ExprNode* reject; SymObject* target; ConditionalWaveform* waveforms; };
struct SelectedAssignStmt { int32_t delay_flags; ExprNode* selector; ExprNode* reject; SymObject* target; SymObject* selector_type; SelectedWaveform* waveforms; };
struct OperandPairStmt { SymObject* first; SymObject* second; ListEntry* list; };
struct AnonymousBlockStmt { SymObject* operand; SymObject* block; };

// Reads the unit sections up to the end marker, appending one unit record
// per section (and per nested subprogram body) to the unit list; statement
// positions get `source_file`. Gives the number of component instances read.
int read_units(int32_t source_file);
// Reads one statement list up to its closing -1; the dummy head.
StmtRecord* read_stmt();

} // namespace elab
