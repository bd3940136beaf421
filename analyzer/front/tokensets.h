// Bit sets over token codes, recycled through a free pool, and the parser's
// named first and follow sets.
#pragma once
#include <cstdint>

struct TokenSet {
    // words[0]: number of bit words in use (1..16); in the free pool, unused.
    // words[1..16]: code c is bit (c % 32) of words[1 + c / 32].
    // words[17]: serial (sets in use when it was handed out).
    uint32_t words[18];
    TokenSet* next_free;
};

// A cleared set for codes 0..width-1; fatal above 512.
TokenSet* get_set(int width);
void free_set(TokenSet* s);
void set_add(TokenSet* s, int code);
void set_remove(TokenSet* s, int code);
int set_test(const TokenSet* s, int code);
// target := a | b over a's words; 1 when the target changed. The target may be a or b.
int set_union(const TokenSet* a, const TokenSet* b, TokenSet* target);
// Sets in use and sets made so far (the pool grows in batches 50, 100, 200, ...).
int sets_in_use();
int sets_made();

// Named sets, built by init_parser_sets after the VHDL'93 switch is final.
enum class NamedSet : int {
    ExpressionStart,
    WaveformStart,
    ChoiceStart,
    ActualStart,
    TermStart,
    PrimaryStart,
    LiteralOrNameStart,
    AbstractLiteralOrName,
    NumericLiteral,
    BitStringLiteral,
    EnumLiteralStart,
    NameStart,
    NameOrOperatorSymbol,
    SelectedSuffix,
    InstantiationList,
    NameListAllOthers,
    EntityNameList,
    TargetStart,
    SequentialStart,
    StatementListStart,
    LoopStart,
    IterationScheme,
    GenerationScheme,
    ConcurrentStart,
    ConcurrentDispatch,
    LabelledProcessStart,
    LabelledAssertStart,
    LabelledStart,
    EntityStatementStart,
    EntityDeclItem,
    BlockDeclItem,
    PackageDeclItem,
    PackageBodyDeclItem,
    SubprogramDeclItem,
    ConfigurationDeclItem,
    SubprogramStart,
    VariableDeclStart,
    InterfaceDeclStart,
    Mode,
    SignalKind,
    EntityClass,
    EntityHeader,
    BindingStart,
    EntityAspectStart,
    SignalAssignOption,
    TypeDefinitionStart,
    CompositeTypeStart,
    ConstraintStart,
    Direction,
    LogicalOp,
    RelationalOp,
    ShiftOp,
    AddingOp,
    Sign,
    MultiplyingOp,
    DesignFileItem,
    LibraryUnitStart,
    PrimaryUnitStart,
    SecondaryUnitStart,
    ContextItemStart,
    COUNT_
};

void init_parser_sets();
// A named set (built by init_parser_sets).
const TokenSet* named_set(NamedSet which);
// A single-code named set; the code must be one of: ( CHAR NAME STR access
// alias architecture array assert attribute case component configuration
// constant disconnect entity exit file for generic if library new next on
// package port record return signal subtype type until use wait when.
// Null for any other code.
const TokenSet* single_set(int code);
