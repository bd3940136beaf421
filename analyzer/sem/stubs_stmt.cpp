// Rules of this group that are not analysed yet: each stops the compile
// with an internal error naming the rule. Remove an entry when its rule
// is implemented.
#include "parse.h"
#include "sem.h"
#include "semstub.h"

int sequence_of_statements(int wait_allowed, const TokenSet* follow) { sem_not_built("sequence_of_statements"); return {}; }
int sequential_statement(int wait_allowed, const TokenSet* follow) { sem_not_built("sequential_statement"); return {}; }
SymObject* assertion_statement(int concurrent, const TokenSet* follow) { sem_not_built("assertion_statement"); return {}; }
SymObject* target(const TokenSet* follow) { sem_not_built("target"); return {}; }
int waveform(SymObject* target, const TokenSet* follow) { sem_not_built("waveform"); return {}; }
void procedure_call(SymObject* prefix, SymObject* name_object, const TokenSet* follow, int implicit_process) { sem_not_built("procedure_call"); }
ExprNode* condition(const TokenSet* follow) { sem_not_built("condition"); return {}; }
SignalSetNode* sensitivity_list(const TokenSet* follow) { sem_not_built("sensitivity_list"); return {}; }
void check_assignment_target(SymObject* target) { sem_not_built("check_assignment_target"); }
int concurrent_statement(const TokenSet* follow) { sem_not_built("concurrent_statement"); return {}; }
SymObject* block_statement(int32_t label, const TokenSet* follow) { sem_not_built("block_statement"); return {}; }
int process_statement(int32_t label, const TokenSet* follow) { sem_not_built("process_statement"); return {}; }
SymObject* component_instantiation_statement(int32_t label, const TokenSet* follow) { sem_not_built("component_instantiation_statement"); return {}; }
SymObject* generate_statement(int32_t label, const TokenSet* follow) { sem_not_built("generate_statement"); return {}; }
SymObject* subprogram_specification(const TokenSet* follow, RegionList* region) { sem_not_built("subprogram_specification"); return {}; }
int subprogram_body(int wait_allowed, SymObject* subprogram, const TokenSet* follow) { sem_not_built("subprogram_body"); return {}; }
int subprogram_declaration(const TokenSet* follow) { sem_not_built("subprogram_declaration"); return {}; }
int32_t designator(const TokenSet* follow) { sem_not_built("designator"); return {}; }
int32_t operator_symbol_code(int32_t string_id) { sem_not_built("operator_symbol_code"); return {}; }
ListEntry* formal_parameter_list(const TokenSet* follow) { sem_not_built("formal_parameter_list"); return {}; }
SignatureRec* signature(const TokenSet* follow) { sem_not_built("signature"); return {}; }
ListEntry* reverse_interface_list(ListEntry* list) { sem_not_built("reverse_interface_list"); return {}; }
void check_region_completeness(RegionList* region) { sem_not_built("check_region_completeness"); }
