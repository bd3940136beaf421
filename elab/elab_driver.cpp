// The elaborator's command line, start-up, run and clean-up.
#include "elab_driver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "context.h"
#include "diag.h"
#include "elab_loader.h"
#include "elab_names.h"
#include "filesearch.h"
#include "names.h"
#include "objfile.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "symobj.h"
#include "typerules.h"

namespace elab {

namespace {

// The one settings instance returned by settings(); reset_settings replaces it with a
// default-constructed one.
ElabSettings g_settings;

const char* const kUsage = "usage: tamsel [options] <output> <library/object filename> <entity> [architecture]";

// Printed only after the argument count check passes, before any option is parsed.
void print_banner() {
    elab_print("Corvanta VHDL Pellinor Version 4.0");
    elab_print("Copyright (c) Corvanta. All rights reserved.");
    elab_print("This program is protected by copyright law and international treaties.");
    elab_print("Build Aug 23 2001.");
    elab_print("");
}

// `format` must hold exactly one %s; snprintf cuts text that does not fit the buffer.
void print_fmt(const char* format, const char* value) {
    char buf[PATH_BUF + 128];
    std::snprintf(buf, sizeof buf, format, value);
    elab_print(buf);
}

// Applies one option word (the text after '-'); false for an unknown word.
bool apply_word(const std::string& word, bool& sdf_next) {
    ElabSettings& s = g_settings;
    struct Switch {
        const char* word;
        bool ElabSettings::*flag;
    };
    // Plain switches, each setting one bool member through a pointer to member; they are checked
    // before the words that have wider effects.
    static const Switch kSwitches[] = {
        {"fs", &ElabSettings::opt_fs}, {"fn", &ElabSettings::opt_fn}, {"fb", &ElabSettings::opt_fb},
        {"rr", &ElabSettings::opt_rr}, {"ul", &ElabSettings::opt_ul}, {"sr", &ElabSettings::opt_sr},
        {"oa", &ElabSettings::opt_oa},
    };
    for (const Switch& sw : kSwitches)
        if (word == sw.word) {
            s.*sw.flag = true;
            return true;
        }
    if (word == "sdf") {
        s.sdf_on = true;
        // Makes elab_options treat the next argument as the SDF target instead of an option.
        sdf_next = true;
    } else if (word == "sim") {
        s.opt_fs = s.opt_fn = true;
    } else if (word == "min") {
        s.delay_select = 1;
    } else if (word == "avg") {
        s.delay_select = 2;
    } else if (word == "max") {
        s.delay_select = 3;
    } else if (word == "si") {
        s.opt_si = s.opt_sr = true;
    } else if (word == "nrs") {
        s.opt_reduce_static = false;
    } else if (word == "ss") {
        s.opt_specialise_subprograms = true;
    } else if (word == "nss") {
        s.opt_specialise_subprograms = false;
    } else if (word == "O0") {
        s.opt_vital = false;
    } else {
        return false;
    }
    return true;
}

// Registered as the context's cleanup hook in elab_main.
void cleanup_hook() { elab_cleanup(); }

} // namespace

ElabSettings& settings() { return g_settings; }

// Closes an open output file before the defaults replace the struct, so the handle is not dropped
// while still open.
void reset_settings() {
    if (g_settings.output) std::fclose(g_settings.output);
    g_settings = ElabSettings();
}

bool pass_level_auto() { return g_settings.pass_level_auto; }

void set_pass_level(int level) {
    g_settings.pass_level = level;
    g_settings.pass_level_auto = false;
}

// argv excludes the program name. With fewer than 3 arguments only the usage line is printed,
// without the banner.
bool elab_options(int argc, const char* const* argv) {
    ElabSettings& s = g_settings;
    AnalyzerContext& c = actx();
    if (argc < 3) {
        elab_print(kUsage);
        return false;
    }
    print_banner();
    s.delay_select = 2;
    int i = 0;
    bool sdf_next = false;
    for (; i < argc; ++i) {
        const char* a = argv[i];
        // Example: "-sdf top/u1=t.sdf" gives region "top/u1" and file "t.sdf"; without '=' the
        // region is cleared and the whole argument is the file.
        if (sdf_next) {
            sdf_next = false;
            std::string arg = a;
            size_t eq = arg.find('=');
            if (eq == std::string::npos) {
                s.sdf_region.clear();
                s.sdf_file = arg;
            } else {
                s.sdf_region = arg.substr(0, eq);
                s.sdf_file = arg.substr(eq + 1);
            }
            continue;
        }
        // Options end at the first argument not starting with '-'; the next three arguments are
        // positional.
        if (a[0] != '-') break;
        // Of the -8 forms only "-87" is accepted; it clears vhdl93.
        if (a[1] == '8') {
            if (a[2] != '7') {
                elab_print("Invalid option.");
                return false;
            }
            c.vhdl93 = 0;
        } else if (a[1] == 'D') {
            // Example: "-D3" gives level 3, while "-D" or "-Dx" gives 0; in every case the
            // automatic choice is turned off.
            s.pass_level = std::atoi(a + 2);
            if (!std::isdigit(static_cast<unsigned char>(a[2]))) s.pass_level = 0;
            s.pass_level_auto = false;
        } else if (a[1] == 'L') {
            c.have_search_path = true;
            c.search_path = a + 2;
        } else {
            // The word is cut at its first whitespace, so a single argument "-sim x" is read as
            // sim.
            std::string word = a + 1;
            size_t ws = word.find_first_of(" \t\n\r\f\v");
            if (ws != std::string::npos) word.resize(ws);
            if (!apply_word(word, sdf_next)) {
                elab_print("Error C0189 : Invalid option.");
                return false;
            }
        }
    }
    int rest = argc - i;
    // Output, object file and entity are required; exactly four positionals name an architecture,
    // and any beyond four are ignored.
    if (rest < 3) {
        elab_print(kUsage);
        return false;
    }
    const char* output = argv[i];
    s.top_file_name = argv[i + 1];
    const char* entity = argv[i + 2];

    // The ".an" extension is added to a copy. The file is opened only to prove it can be read and
    // to take its source path, then closed.
    char top[PATH_BUF];
    std::snprintf(top, sizeof top, "%s", argv[i + 1]);
    add_default_extension(top, "an");
    std::FILE* f = open_object_file(top, &s.top_source_path);
    if (!f) {
        print_fmt("Error C0142 : Can not open file %s.", top);
        return false;
    }
    std::fclose(f);

    // The output is created only after the object file check passes, so a missing library leaves
    // no empty output behind.
    s.output = std::fopen(output, "wb");
    if (!s.output) {
        print_fmt("Error C0145 : Can not create output file %s.", output);
        return false;
    }
    s.have_output = true;
    s.output_path = output;
    s.entity_name = entity;
    s.have_architecture = rest == 4;
    if (s.have_architecture) s.architecture_name = argv[i + 3];
    return true;
}

void elab_init() {
    init_pools();
    reset_object_state();
    elab_init_names();
    reset_scopes();
    reset_type_context();
    init_symbol_table();
    elab_init_symbols();
    init_predefined_environment();
    reset_loader();
}

void elab_run() {
    if (std_standard) elab_open_scope(elab_ident_scope(std_standard), std_standard);
    std::fflush(actx().out);
    // The elaboration passes and the writer of the elaborated design file
    // are not part of this build: end as an internal error so that no
    // output file is left behind.
    fatal_error("C0034 : Internal error: elaborate is not available");
}

void elab_cleanup() {
    ElabSettings& s = g_settings;
    if (s.output) {
        std::fclose(s.output);
        s.output = nullptr;
    }
    s.entity_name.clear();
    s.architecture_name.clear();
    // A created output file is deleted when any error was counted.
    if (s.have_output && actx().error_count > 0) std::remove(s.output_path.c_str());
    s.have_output = false;
    s.output_path.clear();
}

int elab_main(int argc, char** argv) {
    AnalyzerContext& c = actx();
    install_elab_messages();
    c.cleanup_hook = cleanup_hook;
    // argv[0] sets the install directory, falling back to "tamsel" when argc is 0.
    set_install_dir(argc > 0 ? argv[0] : "tamsel");
    int n = argc > 0 ? argc - 1 : 0;
    if (elab_options(n, argv + (argc > 0 ? 1 : 0))) {
        elab_init();
        elab_run();
    }
    // Cleanup runs whether or not the options were accepted; the exit status is 1 when any error
    // was counted.
    elab_cleanup();
    std::fflush(c.out);
    return c.error_count > 0 ? 1 : 0;
}

} // namespace elab
