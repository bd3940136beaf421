// One compile: design file, then object file and library index.
#include <cstring>

#include "bfield.h"
#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "filesearch.h"
#include "parse.h"
#include "scopes.h"
#include "tokens.h"

namespace {

// Holds whatever clean-up hook was installed before this compile's own, so cleanup() can chain to
// it after removing this compile's temporaries.
void (*g_outer_cleanup)() = nullptr;

// Temporary files of this compile go with the program's own clean-up.
void cleanup() {
    // This compile's code streams and partial object file go first; only then does the chained
    // outer hook run.
    remove_code_streams();
    discard_object_file();
    if (object_stream) {
        std::fclose(object_stream);
        object_stream = nullptr;
    }
    if (g_outer_cleanup) g_outer_cleanup();
}

void write_object_file(const char* object_path) {
    AnalyzerContext& c = actx();
    char source[PATH_BUF];
    std::snprintf(source, sizeof source, "%s", c.source_path.c_str());
    make_absolute(source);
    std::FILE* f = create_object_file(object_path, source);
    if (!f) {
        report_error_msg(msg_format(Msg::C0145_CANNOT_CREATE_OBJECT_FILE, object_path).c_str());
        remove_code_streams();
        return;
    }
    object_stream = f;
    RegionList* units = outermost_scope() ? outermost_scope()->region : nullptr;
    write_name_table();
    write_object_graph(units, 1);
    append_code_stream();
    // The stream is cleared before closing so that cleanup() will not close f a second time from
    // here on.
    object_stream = nullptr;
    if (std::fclose(f) != 0) fatal_error(Msg::C0144_ERROR_WRITING_OBJECT_FILE);
    // The object file is committed only after a successful close; if the commit fails, an error is
    // reported and the library index is left untouched.
    if (!commit_object_file()) {
        report_error_msg(msg_format(Msg::C0145_CANNOT_CREATE_OBJECT_FILE, object_path).c_str());
        return;
    }
    if (!c.index_file.empty()) update_library_index(c.index_file.c_str(), object_path, units);
}

} // namespace

int compile_design_file(const char* object_path) {
    AnalyzerContext& c = actx();
    // The hook is swapped in only once: a later compile finds cleanup already installed and keeps
    // the saved outer hook, so cleanup never chains to itself.
    if (c.cleanup_hook != cleanup) {
        g_outer_cleanup = c.cleanup_hook;
        c.cleanup_hook = cleanup;
    }
    // A null std_standard means the predefined environment is not built yet; later compiles reuse
    // the one already built.
    if (!std_standard) {
        init_symbol_table();
        init_predefined_environment();
        init_assert_defaults();
    }
    reset_libraries();
    if (!code_stream_main) open_code_stream();
    TokenSet* follow = get_set(500);
    set_add(follow, TK_EOF);
    design_file(follow);
    free_set(follow);
    // An object file is written only for an error-free compile; with errors the code streams are
    // dropped. The error count is returned in both cases.
    if (c.error_count == 0) write_object_file(object_path);
    else remove_code_streams();
    return c.error_count;
}
