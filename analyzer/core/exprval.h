// Expression trees, static values and ranges, with the value kind of a type
// and the overflow-safe 32-bit arithmetic of static evaluation.
#pragma once
#include <cstdint>

#include "symobj.h"

enum OperatorCode : int32_t {
    OP_LEAF = 0,
    OP_AND = 1,
    OP_OR = 2,
    OP_XOR = 3,
    OP_NAND = 4,
    OP_NOR = 5,
    OP_ABS = 6,
    OP_NOT = 7,
    OP_POW = 8,
    OP_MUL = 9,
    OP_DIV = 10,
    OP_MOD = 11,
    OP_REM = 12,
    OP_ADD = 13,
    OP_SUB = 14,
    OP_CONCAT = 15,
    OP_EQ = 16,
    OP_NE = 17,
    OP_LT = 18,
    OP_LE = 19,
    OP_GT = 20,
    OP_GE = 21,
    OP_GROUP = 22,
    OP_XNOR = 23,
    OP_ROL = 24,
    OP_ROR = 25,
    OP_SLL = 26,
    OP_SRL = 27,
    OP_SLA = 28,
    OP_SRA = 29,
    OP_TO_INTEGER = 30,
    OP_TO_REAL = 31,
};

enum ValueKind : int32_t {
    VALUE_INTEGER = 0,
    VALUE_TIME = 1,
    VALUE_REAL = 2,
    VALUE_STRING = 3,
    VALUE_REAL_ARRAY = 4,
    VALUE_INTEGER_ARRAY = 5,
    VALUE_TIME_ARRAY = 6,
    VALUE_RECORD = 9,
    VALUE_COMPOSITE_ARRAY = 10,
    VALUE_ACCESS = 11,
};

enum RangeKind : int32_t {
    RANGE_INTEGER = 0,
    RANGE_TIME = 1,
    RANGE_REAL = 2,
    RANGE_REAL_EXPR = 5,
    RANGE_EXPR = 7,
};

struct ExprNode {
    int32_t id;
    int32_t op;
    int32_t negate;
    ExprNode* left;
    ExprNode* right;
    SymObject* leaf;
};

struct ValueRec {
    int32_t id;
    int32_t value_kind;
    double real_value;
    double* real_elements;
    int32_t int_value;
    union {
        int32_t* int_elements;        // VALUE_INTEGER_ARRAY
        ValueRec** element_values;    // VALUE_RECORD, VALUE_COMPOSITE_ARRAY
    };
    char* text;
    SymObject* type;
    ExprNode* expr;
};

struct RangeRec {
    int32_t id;
    int32_t range_kind;
    double left_real;
    double right_real;
    int32_t left_int;
    int32_t right_int;
    ExprNode* left_expr;
    ExprNode* right_expr;
    ExprNode* direction;
    SymObject* type;
    RangeRec* next;
};

// Choice of a choice list: kind 0 name, 1 range, 2 expression, 3 others.
enum ChoiceKind : int32_t {
    CHOICE_NAME = 0,
    CHOICE_RANGE = 1,
    CHOICE_EXPR = 2,
    CHOICE_OTHERS = 3,
};
struct ChoiceRec {
    int32_t kind;
    SymObject* name;
    RangeRec* range;
    ExprNode* expr;
    ChoiceRec* next;
};

// Element of an aggregate: choices (none when positional), expression, its
// type, next element.
struct AggregateElement {
    ChoiceRec* choices;
    ExprNode* expr;
    SymObject* type;
    AggregateElement* next;
};

// Value kind of the values of a type (subtypes followed to their base).
int32_t value_kind_of_type(const SymObject* type);

// A leaf node standing for an object.
ExprNode* new_leaf(SymObject* obj);
// A zero-filled value record and range record.
ValueRec* new_value_rec();
RangeRec* new_range_rec();

// 32-bit arithmetic of static values. Every operation is defined for every
// input: no trap, no undefined behaviour. `status` tells the caller what
// happened so it can give the message that applies.
enum IntOpStatus : int {
    INTOP_OK = 0,
    INTOP_OVERFLOW = 1,   // true result outside the 32-bit range; value saturated
    INTOP_DIV_ZERO = 2,   // divisor 0; value 0
};
struct IntOpResult {
    int32_t value;
    int status;
};
IntOpResult int32_add(int32_t a, int32_t b);
IntOpResult int32_sub(int32_t a, int32_t b);
IntOpResult int32_mul(int32_t a, int32_t b);
// Division truncating toward zero; INT_MIN / -1 overflows.
IntOpResult int32_div(int32_t a, int32_t b);
// Remainder with the sign of a (rem) or of b (mod); any divisor -1 gives 0.
IntOpResult int32_rem(int32_t a, int32_t b);
IntOpResult int32_mod(int32_t a, int32_t b);
IntOpResult int32_neg(int32_t a);
IntOpResult int32_abs(int32_t a);
// Truncation toward zero of a double; values outside the 32-bit range (and
// NaN, which gives 0) report an overflow.
IntOpResult double_to_int32(double d);
