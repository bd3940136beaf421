// Per-program context of the analyzer code: the program switches, the
// current source for messages, the diagnostic counts and the sinks that the
// running program (orvik, tamsel, a test) installs. Code shared between the
// programs reads these and never depends on a program's driver.
#pragma once
#include <cstdio>
#include <string>

enum class DiagKind { Error, Warning, Constraint };

struct AnalyzerContext {
    // Switches.
    int vhdl93 = 1;             // cleared by -87
    int vendor_compat = 1;      // cleared by -n
    int report_unbound = 0;     // set by -v

    // Library search path: the -L value when given (possibly empty), else
    // VHDLPATH is read at each search.
    bool have_search_path = false;
    std::string search_path;
    // Directory of the running program (no trailing '/'); empty when unknown.
    std::string install_dir;

    // Source path for located messages; empty before the source is open.
    std::string source_path;
    // Index file (-O) and name ids the library code uses.
    std::string index_file;
    int working_library_id = -1;
    int object_name_id = -1;
    int id_toc = 0, id_toc_v = 0, id_roc = 0, id_roc_v = 0;

    // Diagnostic state.
    int error_count = 0;
    int warning_count = 0;
    int line = 1;               // scanner's current line
    int token_line = 1;         // line of the last accepted token
    int syntax_report = 1;      // 0 while syntax errors of this line are silenced

    // Where messages go (standard output unless a test redirects it).
    std::FILE* out = stdout;

    // Optional replacement of the message line format (the elaborator's own
    // format); when null the analyzer's "%s(%d): Error %s" forms are used.
    // Counting is done by the caller either way.
    void (*format_hook)(DiagKind kind, const char* text) = nullptr;
    // The program's clean-up, run by abort_compile after "Aborting compile"
    // (temporary files removed, incomplete output deleted).
    void (*cleanup_hook)() = nullptr;
    // Ends the program after a fatal error; must not return. Null: exit(status).
    void (*exit_hook)(int status) = nullptr;
};

// The one context of the process.
AnalyzerContext& actx();
// Restores every field to its initial value (start of a run or of a test).
void reset_context();
