// Helpers shared by the statement and subprogram rules.
#pragma once
#include <cstdint>

#include "exprval.h"
#include "symobj.h"
#include "tokensets.h"

struct SignalSetNode;

// True while no error has been counted (records are written in full).
bool no_errors();
// Position word of a statement record: the current source line.
int stmt_line();
// Writes the objects of a signal set as an operand list.
void write_signal_list(SignalSetNode* list);
// An expression that must be of type TIME (C0106 otherwise).
ExprNode* timeout_expression(const TokenSet* follow);
// Implicit sensitivity of a concurrent procedure call.
SignalSetNode* call_sensitivity_list(ListEntry* formals, ListEntry* actuals);
// Anonymous process of a concurrent assertion or procedure call.
SymObject* declare_implicit_process();
// A selected name whose innermost prefix is a region owner gives the object
// it denotes (the prefix goes to *prefix); other names are kept.
SymObject* replace_region_prefixed(SymObject* name, SymObject** prefix);
// `(` actual parameter part `)` of a procedure call.
ListEntry* call_actuals(SymObject* subprogram, const TokenSet* follow);
void variable_assignment_statement(SymObject* target, const TokenSet* follow);
// Declarative items of a process (wait_allowed is passed to bodies).
void process_declarative_part(int wait_allowed, const TokenSet* follow);
// Statements while the token starts one; the AND of their results (0 when
// one of them is a signal assignment).
int sequential_statements(int wait_allowed, const TokenSet* follow);
void package_declarative_part(const TokenSet* follow);
void package_body_declarative_part(const TokenSet* follow);
// True when the identifier that is current names a subprogram or a region
// through which a selected name may reach one: a call read there resolves
// among procedures.
bool may_name_a_procedure();
