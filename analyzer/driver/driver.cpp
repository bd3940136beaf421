// The orvik driver.
#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "filesearch.h"
#include "names.h"
#include "parse.h"
#include "pools.h"
#include "predef.h"
#include "scanner.h"
#include "tokensets.h"

namespace {

const char kUsage[] = "usage: orvik [options] <source> [output]";
const char kBanner1[] = "Brelvane VHDL analyzer orvik, version 6.0";
const char kBanner2[] = "Compiles one VHDL'93 or VHDL'87 source file into a library object file.";

std::FILE* g_source = nullptr;
std::FILE* g_object = nullptr;
std::string g_source_arg;             // as typed
std::string g_object_path;            // absolute
bool g_object_created = false;        // no object file was there before this run
std::vector<std::string> g_vl_names;  // -vl names in command-line order
bool g_cleaned = false;

// Every message goes through print_line.
void say(const char* text) { print_line(text); }

// Base name of a path: without directory and without extension.
std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = b.rfind('.');
    if (dot != std::string::npos) b.resize(dot);
    return b;
}

// Compares device and inode numbers, so two different spellings of one file are caught; if either
// stat fails, as for an object file that does not exist yet, the result is false.
bool same_file(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Guarded by g_cleaned so that a second call does nothing. The object file is deleted only when
// errors were counted and this run created it.
void cleanup() {
    if (g_cleaned) return;
    g_cleaned = true;
    remove_code_streams();
    std::remove("$$temp$$.an");
    std::remove("$$code$$.an");
    if (g_source) {
        std::fclose(g_source);
        g_source = nullptr;
    }
    if (g_object) {
        std::fclose(g_object);
        g_object = nullptr;
    }
    if (actx().error_count > 0 && g_object_created && !g_object_path.empty())
        std::remove(g_object_path.c_str());
}

// Reads the command line; true when the source is open and the object file created.
bool parse_options(int argc, char** argv) {
    // The caller passes arguments without the program name, so zero here means no arguments at
    // all.
    if (argc < 1) {
        say(kUsage);
        return false;
    }
    say(kBanner1);
    say(kBanner2);
    AnalyzerContext& c = actx();
    int i = 0;
    // Options must come before the source. "-87" sets VHDL'87 mode, "-L" takes a search path, "-O"
    // an index file, and "-vl" collects names; any other "-v" sets report_unbound. A lone "-"
    // reaches the default case.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* a = argv[i];
        switch (a[1]) {
            case '8':
                if (a[2] != '7') {
                    say("Invalid option.");
                    return false;
                }
                c.vhdl93 = 0;
                break;
            case 'L':
                c.have_search_path = true;
                c.search_path = a + 2;
                break;
            case 'O':
                if (std::strlen(a + 2) >= PATH_BUF) {
                    say("Invalid option.");
                    return false;
                }
                c.index_file = a + 2;
                break;
            case 'n':
                c.vendor_compat = 0;
                break;
            case 'v':
                if (a[2] == 'l') g_vl_names.emplace_back(a + 3);
                else c.report_unbound = 1;
                break;
            default:
                say("Invalid option.");
                return false;
        }
    }
    if (i >= argc) {
        say(kUsage);
        return false;
    }

    // Source.
    char path[PATH_BUF];
    const char* src = argv[i];
    // The comma expression copies the argument into the buffer only after its length has been
    // checked.
    if (std::strlen(src) >= PATH_BUF || (std::strcpy(path, src), !add_default_extension(path, "vhd"))) {
        report_error_msg(msg_format(Msg::C0142_CANNOT_OPEN_SOURCE_FILE, src).c_str());
        return false;
    }
    g_source = open_search_path(path, "r");
    char* found = g_source ? find_source_path(path) : nullptr;
    if (!g_source || !found) {
        report_error_msg(msg_format(Msg::C0142_CANNOT_OPEN_SOURCE_FILE, path).c_str());
        return false;
    }
    c.source_path = found;
    g_source_arg = src;

    // Object path: given, or the source argument with the extension "an".
    char obj[PATH_BUF];
    bool fits;
    if (i + 1 < argc) {
        fits = std::strlen(argv[i + 1]) < PATH_BUF;
        if (fits) std::strcpy(obj, argv[i + 1]);
    } else {
        // Example: "src/top.vhd" gives "src/top.an". In "dir.x/top" the last dot comes before the
        // slash, so a dot is appended, giving "dir.x/top.an".
        std::string o = g_source_arg;
        size_t slash = o.rfind('/');
        size_t dot = o.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) o.resize(dot + 1);
        else o += '.';
        o += "an";
        fits = o.size() < PATH_BUF;
        if (fits) std::strcpy(obj, o.c_str());
    }
    if (!fits || !make_absolute(obj)) {
        const char* shown = i + 1 < argc ? argv[i + 1] : src;
        report_error_msg(msg_format(Msg::C0145_CANNOT_CREATE_OBJECT_FILE, shown).c_str());
        return false;
    }

    char abs_src[PATH_BUF];
    std::snprintf(abs_src, sizeof abs_src, "%s", found);
    std::free(found);
    make_absolute(abs_src);

    // Never overwrite the source with the object file.
    if (same_file(obj, abs_src)) {
        report_error_msg(msg_format(Msg::C0145_CANNOT_CREATE_OBJECT_FILE, obj).c_str());
        return false;
    }
    // Checks that the object file can be written without truncating an
    // existing one: the compile writes a temporary file and renames it into
    // place only when it succeeds, so a failed compile leaves the old file.
    g_object_created = access(obj, F_OK) != 0;
    // Append mode creates a missing file without truncating an existing one.
    g_object = std::fopen(obj, "ab");
    if (!g_object) {
        report_error_msg(msg_format(Msg::C0145_CANNOT_CREATE_OBJECT_FILE, obj).c_str());
        return false;
    }
    g_object_path = obj;
    return true;
}

// The scanner is opened and primed with next_char before the parser sets and symbol table are
// built; the first token is read only after the predefined environment and the code stream are set
// up.
void init_analyzer() {
    AnalyzerContext& c = actx();
    init_pools();
    init_keywords();
    scanner_open(g_source);
    next_char();
    init_parser_sets();
    init_symbol_table();
    init_predefined_environment();
    init_assert_defaults();
    open_code_stream();
    next_token();
    // Interns each -vl name in the name table before the first unit is compiled.
    for (const std::string& n : g_vl_names) name_id(n.c_str());
    c.id_toc = name_id("TOC");
    c.id_toc_v = name_id("TOC_V");
    c.id_roc = name_id("ROC");
    c.id_roc_v = name_id("ROC_V");
    if (!c.index_file.empty()) {
        std::string lib = base_name(c.index_file);
        int kind = 0, id = 0;
        // The working library id comes from the index file's base name, e.g. "-Owork.idx" interns
        // "work".
        prs_intern_in(name_table(), lib.c_str(), &kind, &id);
        c.working_library_id = id;
    }
}

void compile() {
    AnalyzerContext& c = actx();
    TokenSet* follow = get_set(500);
    set_add(follow, TK_EOF);
    c.object_name_id = name_id(base_name(g_object_path).c_str());
    std::fflush(stdout);
    compile_design_file(g_object_path.c_str());
    free_set(follow);
    if (g_object) {
        // A failed close is fatal only when no errors were counted. g_object is cleared first so
        // that cleanup, if it runs, does not close the stream again.
        if (std::fclose(g_object) != 0 && c.error_count == 0) {
            g_object = nullptr;
            fatal_error(Msg::C0144_ERROR_WRITING_OBJECT_FILE);
        }
        g_object = nullptr;
    }
    if (c.error_count == 0 && c.warning_count == 0) {
        say((g_source_arg + " compiled successfully").c_str());
    } else {
        // Example: 2 errors and 1 warning print " 2 error(s) 1 warning(s)".
        std::string line = " ";
        if (c.error_count > 0) line += std::to_string(c.error_count) + " error(s)";
        if (c.error_count > 0 && c.warning_count > 0) line += " ";
        if (c.warning_count > 0) line += std::to_string(c.warning_count) + " warning(s)";
        say(line.c_str());
    }
}

} // namespace

int analyzer_main(int argc, char** argv) {
    set_install_dir(argc > 0 ? argv[0] : nullptr);
    // The cleanup is registered before any parsing, so other code holding the context can reach
    // it.
    actx().cleanup_hook = cleanup;
    if (!parse_options(argc - 1, argv + 1)) {
        // parse_options returns true only once the object file is open, so on failure only the
        // source can still be open.
        if (g_source) std::fclose(g_source);
        g_source = nullptr;
        return 1;
    }
    init_analyzer();
    compile();
    cleanup();
    return actx().error_count > 0 ? 1 : 0;
}
