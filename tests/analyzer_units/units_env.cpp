/*
 * Builds a fresh analyzer state in the calling process and reads object files back through it. The
 * dump output goes to a temporary file, which is then copied into the returned string.
 */
#include "units_env.h"

#include <cstdio>

#include "context.h"
#include "objdump.h"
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

std::string read_back(const std::string& path, bool vhdl93) {
    reset_context();
    std::FILE* out = std::tmpfile();
    actx().out = out;
    // A fatal exit throws an int, which is caught below, so control comes back here. When that
    // happens, status stays 2 and the result is prefixed with FAILED.
    actx().exit_hook = [](int) { throw 1; };
    fresh_analyzer_environment(vhdl93);
    int status = 2;
    try {
        status = dump_object_file(path.c_str(), out);
    } catch (int) {
    }
    std::fflush(out);
    std::rewind(out);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
    std::fclose(out);
    actx().out = stdout;
    return (status == 0 && actx().error_count == 0 ? "" : "FAILED\n") + text;
}
