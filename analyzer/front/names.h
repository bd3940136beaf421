// Analyzer name table: fixed name ids of reserved words and predefined names,
// and the routines that map texts to name ids and back.
//
// Reserved words are entries with flag 0 whose id is also their token code.
// Predefined names have fixed ids below 500 (flag 1), the same in every run and
// in every program that reads object files. Every other name gets the next
// free id from 501, in order of first entry. Lookup ignores letter case except
// for extended identifiers (texts beginning with a backslash), which match
// exactly.
#pragma once
#include "nametab.h"

// A name-table entry: kind (0 reserved word, 1 name), name (text), code (id).
using NameEntry = prs_symbol;

enum ReservedWord : int {
    KW_ARRAY = 6,
    KW_ABS = 41,
    KW_ACCESS = 42,
    KW_AFTER = 43,
    KW_ALIAS = 44,
    KW_ALL = 45,
    KW_AND = 46,
    KW_ARCHITECTURE = 47,
    KW_ASSERT = 48,
    KW_ATTRIBUTE = 49,
    KW_BEGIN = 50,
    KW_BLOCK = 51,
    KW_BODY = 52,
    KW_BUFFER = 53,
    KW_BUS = 54,
    KW_CASE = 55,
    KW_COMPONENT = 56,
    KW_CONFIGURATION = 57,
    KW_CONSTANT = 58,
    KW_DISCONNECT = 59,
    KW_DOWNTO = 60,
    KW_ELSE = 61,
    KW_ELSIF = 62,
    KW_END = 63,
    KW_ENTITY = 64,
    KW_EXIT = 65,
    KW_FILE = 66,
    KW_FOR = 67,
    KW_FUNCTION = 68,
    KW_GENERATE = 69,
    KW_GENERIC = 70,
    KW_GUARDED = 71,
    KW_IF = 72,
    KW_IN = 73,
    KW_INOUT = 74,
    KW_IS = 75,
    KW_LABEL = 76,
    KW_LIBRARY = 77,
    KW_LINKAGE = 78,
    KW_LOOP = 79,
    KW_MAP = 80,
    KW_MOD = 81,
    KW_NAND = 82,
    KW_NEW = 83,
    KW_NEXT = 84,
    KW_NOR = 85,
    KW_NOT = 86,
    KW_NULL = 87,
    KW_OF = 88,
    KW_ON = 89,
    KW_OPEN = 90,
    KW_OR = 91,
    KW_OTHERS = 92,
    KW_OUT = 93,
    KW_PACKAGE = 94,
    KW_PORT = 95,
    KW_PROCEDURE = 96,
    KW_PROCESS = 97,
    KW_RECORD = 98,
    KW_REGISTER = 99,
    KW_REM = 100,
    KW_REPORT = 101,
    KW_RETURN = 102,
    KW_SELECT = 103,
    KW_SEVERITY = 104,
    KW_SIGNAL = 105,
    KW_SUBTYPE = 106,
    KW_THEN = 107,
    KW_TO = 108,
    KW_TRANSPORT = 109,
    KW_TYPE = 110,
    KW_UNITS = 111,
    KW_UNTIL = 112,
    KW_USE = 113,
    KW_VARIABLE = 114,
    KW_WAIT = 115,
    KW_WHEN = 116,
    KW_WHILE = 117,
    KW_WITH = 118,
    KW_XOR = 119,
    KW_RANGE = 123,
    KW_PURE = 333,
    KW_IMPURE = 334,
    KW_SHARED = 335,
    KW_GROUP = 336,
    KW_INERTIAL = 337,
    KW_LITERAL = 338,
    KW_POSTPONED = 339,
    KW_REJECT = 340,
    KW_ROL = 341,
    KW_ROR = 342,
    KW_SLA = 343,
    KW_SLL = 344,
    KW_SRA = 345,
    KW_SRL = 346,
    KW_UNAFFECTED = 347,
    KW_XNOR = 348,
};

enum PredefinedName : int {
    N_BASE = 30,
    N_LEFT = 31,
    N_RIGHT = 32,
    N_HIGH = 33,
    N_LOW = 34,
    N_POS = 35,
    N_VAL = 36,
    N_SUCC = 37,
    N_PRED = 38,
    N_LEFTOF = 39,
    N_RIGHTOF = 40,
    N_BOOLEAN = 131,
    N_BIT = 132,
    N_CHARACTER = 133,
    N_NUL = 134,
    N_SOH = 135,
    N_STX = 136,
    N_ETX = 137,
    N_EOT = 138,
    N_ENQ = 139,
    N_ACK = 140,
    N_BEL = 141,
    N_BS = 142,
    N_HT = 143,
    N_LF = 144,
    N_VT = 145,
    N_FF = 146,
    N_CR = 147,
    N_SO = 148,
    N_SI = 149,
    N_DLE = 150,
    N_DC1 = 151,
    N_DC2 = 152,
    N_DC3 = 153,
    N_DC4 = 154,
    N_NAK = 155,
    N_SYN = 156,
    N_ETB = 157,
    N_CAN = 158,
    N_EM = 159,
    N_SUB = 160,
    N_ESC = 161,
    N_FSP = 162,
    N_GSP = 163,
    N_RSP = 164,
    N_USP = 165,
    N_DEL = 261,
    N_SEVERITY_LEVEL = 262,
    N_INTEGER = 263,
    N_REAL = 264,
    N_TIME = 265,
    N_NOW = 266,
    N_NATURAL = 267,
    N_POSITIVE = 268,
    N_STRING = 269,
    N_BIT_VECTOR = 270,
    N_TRUE = 271,
    N_FALSE = 272,
    N_NOTE = 273,
    N_WARNING = 274,
    N_ERROR = 275,
    N_FAILURE = 276,
    N_FS = 277,
    N_PS = 278,
    N_NS = 279,
    N_US = 280,
    N_MS = 281,
    N_SEC = 282,
    N_MIN = 283,
    N_HR = 284,
    N_GUARD = 288,
    N_STANDARD = 289,
    N_REVERSE_RANGE = 291,
    N_LENGTH = 292,
    N_DELAYED = 293,
    N_STABLE = 294,
    N_QUIET = 295,
    N_TRANSACTION = 296,
    N_EVENT = 297,
    N_ACTIVE = 298,
    N_LAST_EVENT = 299,
    N_LAST_ACTIVE = 300,
    N_LAST_VALUE = 301,
    N_BEHAVIOR = 302,
    N_STRUCTURE = 303,
    N_LINE = 304,
    N_TEXT = 305,
    N_SIDE = 306,
    N_WIDTH = 309,
    N_INPUT = 310,
    N_OUTPUT = 311,
    N_READLINE = 312,
    N_WRITELINE = 313,
    N_ENDLINE = 314,
    N_ENDFILE = 315,
    N_READ = 316,
    N_WRITE = 317,
    N_TEXTIO = 318,
    N_F = 319,
    N_VALUE = 320,
    N_L = 322,
    N_GOOD = 323,
    N_JUSTIFIED = 324,
    N_FIELD = 325,
    N_DIGITS = 326,
    N_UNIT = 327,
    N_WORK = 328,
    N_STD = 329,
    N_DEALLOCATE = 332,
    N_DELAY_LENGTH = 349,
    N_ASCENDING = 352,
    N_IMAGE = 353,
    N_DRIVING = 354,
    N_DRIVING_VALUE = 355,
    N_SIMPLE_NAME = 356,
    N_INSTANCE_NAME = 357,
    N_PATH_NAME = 358,
    N_FOREIGN = 359,
    N_C128 = 362,
    N_C129 = 363,
    N_C130 = 364,
    N_C131 = 365,
    N_C132 = 366,
    N_C133 = 367,
    N_C134 = 368,
    N_C135 = 369,
    N_C136 = 370,
    N_C137 = 371,
    N_C138 = 372,
    N_C139 = 373,
    N_C140 = 374,
    N_C141 = 375,
    N_C142 = 376,
    N_C143 = 377,
    N_C144 = 378,
    N_C145 = 379,
    N_C146 = 380,
    N_C147 = 381,
    N_C148 = 382,
    N_C149 = 383,
    N_C150 = 384,
    N_C151 = 385,
    N_C152 = 386,
    N_C153 = 387,
    N_C154 = 388,
    N_C155 = 389,
    N_C156 = 390,
    N_C157 = 391,
    N_C158 = 392,
    N_C159 = 393,
    N_BV_RUN_INIT = 496,
    N_BV_SIM = 497,
};

enum FixedNameId : int {
    ID_ANONYMOUS = 126,          // name of anonymous objects
    ID_UNIVERSAL_INTEGER = 127,  // shown as "integer"
    ID_UNIVERSAL_REAL = 128,     // shown as "real"
    ID_129 = 129,
    ID_STRING_130 = 130,         // shown as "string"
    ID_RANGE_ATTRIBUTE = 287,    // attribute name RANGE (after a tick)
    ID_330 = 330,
    ID_331 = 331,
    ID_CHAR_LOW_BASE = 134,      // character literal c < 128: 134 + c
    ID_CHAR_HIGH_BASE = 362,     // character literal c >= 128 (VHDL'93): 362 + (c - 128)
    ID_LAST_FIXED = 500,         // the id counter starts here
    ID_FIRST_NEW = 501,
};

constexpr int NAME_BUCKETS = 631;
constexpr int RESERVED_WORD_COUNT = 97;
constexpr int PREDEFINED_NAME_COUNT = 152;

struct FixedName {
    const char* text;
    int id;
};
// The reserved words and the predefined names, in the order init_keywords enters them.
extern const FixedName kReservedWords[RESERVED_WORD_COUNT];
extern const FixedName kPredefinedNames[PREDEFINED_NAME_COUNT];

// Empties the name table and enters the reserved words (flag 0) and the
// predefined names (flag 1); the id counter restarts at 500. The table becomes
// the current one of the name-table unit.
void init_keywords();
// The analyzer's name table (made by init_keywords).
prs_symtab* name_table();

// Bucket 0..630 of a text.
int name_hash(const char* text);
// Enters an entry at the head of a bucket (no lookup).
void name_insert(int flag, const char* text, int id, int bucket);
// Entry of a text, or null (extended identifiers exact, others case-blind).
NameEntry* name_find(const char* text);
// Id of a text, entering it with the next id when new.
int name_id(const char* text);
// Id of a known text, 0 when absent (nothing entered).
int name_lookup_id(const char* text);
// Looks up an operator designator: found 1 with flag and id, or 0. Operator
// symbols absent from the table ("<", "+", "**", ...) give flag 0 and their
// token code.
int operator_symbol_id(const char* text, int* flag, int* id);
// Enters the text of the string literal scanned last as a new name (flag 1,
// next id, no lookup) and returns the id. Fatal without any string scanned.
int define_string();
// Text of string literal n (1 = first of the run). Fatal for an unknown n.
const char* get_string(int n);
// Text of an id for messages; operator and a few built-in ids have fixed
// texts; "unknown" otherwise.
const char* name_of(int id);
