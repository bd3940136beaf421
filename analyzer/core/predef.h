// The predefined environment: universal types, packages STANDARD and TEXTIO,
// the dummy objects that stand in after errors and the assertion defaults.
// Built by code in a fixed order, so names, ids, kinds and operation codes
// are the same in every run and in both programs.
#pragma once
#include <cstdint>

#include "symobj.h"

struct ExprNode;

// Predefined operation codes (overload indexes of predefined subprograms).
enum PredefinedOp : int32_t {
    PRED_NOW = -1,
    PRED_READLINE = -2,
    PRED_READ_BIT = -3,          // -3..-10: READ (l, value) for BIT, BIT_VECTOR,
                                 // BOOLEAN, CHARACTER, INTEGER, REAL, STRING, TIME
    PRED_READ_GOOD_BIT = -11,    // -11..-18: the same with good
    PRED_WRITELINE = -19,
    PRED_WRITE_BIT = -20,        // -20..-27: WRITE for the same eight types
    PRED_WRITE_REAL = -25,
    PRED_WRITE_STRING = -26,
    PRED_WRITE_TIME = -27,
    PRED_ENDLINE = -28,
    PRED_FILE_READ = -30,
    PRED_FILE_READ_LENGTH = -31,
    PRED_FILE_WRITE = -32,
    PRED_ENDFILE = -33,
    PRED_DEALLOCATE = -34,
    PRED_FILE_CLOSE = -35,
    PRED_FILE_OPEN = -36,
    PRED_FILE_OPEN_STATUS = -37,
    PRED_IMAGE = -38,
    PRED_VALUE = -39,
    PRED_REAL_TO_INTEGER = -45,
    PRED_INTEGER_TO_REAL = -46,
    PRED_RUN_INIT = -47,
    PRED_SIM = -48,
};

// Fixed ids of predefined objects without a name-table entry.
enum : int32_t {
    ID_NULL_LITERAL = 129,
    ID_NULL_ACCESS_TYPE = 330,
    ID_ATTR_DIRECTION = 331,
    ID_ATTR_QUALIFY = 490,
    ID_REAL_TO_INTEGER = 494,
    ID_INTEGER_TO_REAL = 495,
};

// Handles for the semantic rules.
extern SymObject* universal_integer;
extern SymObject* universal_real;
extern SymObject* string_literal_type;
extern SymObject* std_standard;
extern SymObject* std_integer;
extern SymObject* std_real;
extern SymObject* std_boolean;
extern SymObject* std_bit;
extern SymObject* std_character;
extern SymObject* std_severity_level;
extern SymObject* std_time;
extern SymObject* std_natural;
extern SymObject* std_positive;
extern SymObject* std_string;
extern SymObject* std_textio;
extern ExprNode* ASCENDING_LEAF;
extern ExprNode* DESCENDING_LEAF;
extern ExprNode* one_ns_leaf;
extern int32_t id_file_open;
extern int32_t id_file_close;
extern int32_t id_vital_level0;
extern int32_t id_vital_level1;
// Report and severity used when an assertion or report statement has no
// clause. Assertions default to ERROR, report statements to NOTE.
extern ExprNode* default_report_expr;
extern ExprNode* default_severity_expr;
extern ExprNode* default_report_severity_expr;

// Dummy objects that stand in after errors.
extern SymObject* dummy_subprogram;
extern SymObject* dummy_component;
extern SymObject* dummy_signal;
extern SymObject* dummy_variable;
extern SymObject* unknown_constant;
extern SymObject* dummy_entity;
extern SymObject* dummy_package;
extern SymObject* dummy_secondary_unit;
extern SymObject* placeholder_attribute;
// The constant substituted after errors ("unknown", then "dummy_string").
extern SymObject* dummy_string_constant;

// The names that the environment enters in the name table, in the order in
// which they get their ids (the first ones from 501). Entered in both
// language modes so that ids agree between runs.
extern const char* const kEnteredNames[];
extern const int kEnteredNameCount;
void enter_predefined_names();

SymObject* predefine(int32_t name, int32_t kind);
void reset_library_list();
void init_symbol_table();
void init_predefined_environment();
void init_assert_defaults();

// Libraries known to the design unit being analysed.
struct LibraryUnitGroup;
struct LibraryRec {
    int32_t name;
    LibraryUnitGroup* units;
    RegionList* region;
    LibraryRec* next;
};
extern LibraryRec* current_library_list;
