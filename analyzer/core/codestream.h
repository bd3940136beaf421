// The code stream: temporary files that receive the statement records of
// each unit, the encodings of operands, expressions, ranges and choice lists,
// the unit sections and the statement records.
#pragma once
#include <cstdint>
#include <cstdio>

#include "exprval.h"
#include "symobj.h"

enum SectionMarker : int32_t {
    SECT_SUBPROGRAM_BODY = 21,
    SECT_PACKAGE_END = 22,
    SECT_ENTITY = 25,
    SECT_ARCHITECTURE = 26,
    SECT_PACKAGE = 27,
    SECT_PACKAGE_BODY = 28,
    SECT_END = 29,
};

enum StatementMarker : int32_t {
    STMT_WAIT = 1,
    STMT_ASSERT = 2,
    STMT_REPORT = 3,
    STMT_SIGNAL_ASSIGN = 4,
    STMT_WAVEFORM_ELEMENT = 5,   // element of a waveform or entry of a list
    STMT_VARIABLE_ASSIGN = 6,
    STMT_PROCEDURE_CALL = 7,
    STMT_IF = 8,
    STMT_CASE = 9,
    STMT_CASE_ALTERNATIVE = 10,
    STMT_NEXT = 11,
    STMT_EXIT = 12,
    STMT_RETURN = 13,
    STMT_NULL = 14,
    STMT_PROCESS = 16,
    STMT_LOOP = 17,
    STMT_GENERATE = 18,
    STMT_BLOCK = 19,
    STMT_NESTED_BODY = 21,
    STMT_CONDITIONAL_ASSIGN = 23,
    STMT_SELECTED_ASSIGN = 24,
    STMT_INSTANCE = 31,
};

// Delay flags of signal assignments.
enum DelayFlag : int32_t {
    DELAY_GUARDED = 1,
    DELAY_TRANSPORT = 2,
    DELAY_POSTPONED = 4,
};

// Stream state.
extern std::FILE* code_stream_main;
extern std::FILE* code_stream_current;
extern int nesting_level;
extern int all_local;

// Runs after a nesting stream is closed and before it is appended, with the
// unit's region (the end-of-region checks of subprograms).
extern void (*region_completeness_hook)(RegionList* region);

// Streams.
void open_code_stream();
void select_code_stream();
void declarative_part_done();
void open_nesting_stream();
void close_nesting_stream(RegionList* region);
// Writes SECT_END and appends the main code stream to the object stream.
void append_code_stream();
// Closes and removes the temporary files (the driver's clean-up).
void remove_code_streams();

// Building blocks.
void write_int(int32_t v);
void write_real(double v);
void write_operand(SymObject* obj);
void write_operand_list(ListEntry* list);
void write_expr(ExprNode* tree);
void dump_range(RangeRec* range);
void write_choices(ChoiceRec* choices);

// Waveform element chain (value or null for a null transaction, after
// expression or null).
struct WaveformElement {
    ExprNode* value;
    ExprNode* after;
    WaveformElement* next;
};
// Writes a waveform: per element 5, value, after; then -1. "unaffected"
// (a null chain) is the single -1.
void write_waveform(WaveformElement* waveform);

// Statement records. Every record begins with its marker and the position
// word (the source line; lines above 65535 are written as 65535).
void write_stmt_header(int32_t marker, int line);
void write_list_end();
void write_wait_stmt(int line, ListEntry* signals, ExprNode* until, ExprNode* timeout);
void write_assert_stmt(int line, ExprNode* condition, ExprNode* report, ExprNode* severity);
void write_report_stmt(int line, ExprNode* message, ExprNode* severity);
void write_signal_assign_stmt(int line, int32_t delay_flags, WaveformElement* waveform, SymObject* target);
void write_variable_assign_stmt(int line, SymObject* target, ExprNode* value);
void write_procedure_call_stmt(int line, SymObject* procedure, ListEntry* actuals);
void write_next_exit_stmt(int32_t marker, int line, SymObject* loop, ExprNode* condition);
void write_return_stmt(int line, SymObject* type, ExprNode* value);
void write_null_stmt(int line);
void write_instance_stmt(SymObject* instance, ListEntry* generic_map, ListEntry* port_map);

// Heads of the records that hold a statement list; the rule writes the
// statements and the closing -1 itself.
void write_process_head(int line, SymObject* process, ListEntry* sensitivity);
// Loop and generate schemes: a while condition (loops) or an if condition
// (generates), or a parameter with its anonymous range subtype, or neither.
void write_loop_head(int line, SymObject* loop, ExprNode* condition, SymObject* parameter, SymObject* range_subtype);
void write_generate_head(int line, SymObject* generate, ExprNode* condition, SymObject* parameter, SymObject* range_subtype);
void write_block_head(int line, SymObject* block);

// Conditional and selected signal assignments.
struct ConditionalWaveform {
    WaveformElement* waveform;
    ExprNode* condition;       // null for a last waveform without "when"
    ConditionalWaveform* next;
};
struct SelectedWaveform {
    WaveformElement* waveform;
    ChoiceRec* choices;
    SelectedWaveform* next;
};
void write_conditional_assign_stmt(int line, int32_t delay_flags, ConditionalWaveform* waveforms, SymObject* target);
void write_selected_assign_stmt(int line, int32_t delay_flags, ExprNode* selector, SymObject* selector_type,
                                SelectedWaveform* waveforms, SymObject* target);
