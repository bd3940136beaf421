#include "units_env.h"

#include "context.h"
#include "lookup.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "symobj.h"
#include "typerules.h"

void fresh_analyzer_environment(bool vhdl93) {
    actx().vhdl93 = vhdl93 ? 1 : 0;
    init_pools();
    init_keywords();
    reset_object_state();
    reset_scopes();
    reset_type_context();
    init_symbol_table();
    init_predefined_environment();
    init_assert_defaults();
    reset_libraries();
}
