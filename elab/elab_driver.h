// The elaborator's command line, start-up, run and clean-up.
#pragma once
#include <cstdio>
#include <string>

namespace elab {

struct ElabSettings {
    int pass_level = 2;
    bool pass_level_auto = true;
    bool sdf_on = false;
    std::string sdf_region, sdf_file;
    int delay_select = 2;                 // 1 minimum, 2 typical, 3 maximum
    bool opt_fs = false, opt_fn = false, opt_fb = false, opt_rr = false, opt_ul = false, opt_si = false,
         opt_sr = false, opt_oa = false;
    bool opt_reduce_static = true;
    bool opt_specialise_subprograms = false;
    bool opt_vital = true;
    bool have_output = false;
    std::string output_path;
    std::string top_file_name;            // as given, without the default extension
    std::string top_source_path;          // from the top object file's header
    std::string entity_name;
    bool have_architecture = false;
    std::string architecture_name;
    std::FILE* output = nullptr;
};

ElabSettings& settings();
// Restores every setting and the shared context (tests run several command lines).
void reset_settings();

bool pass_level_auto();
void set_pass_level(int level);

// Reads the command line (arguments after the program name); true when it
// is accepted and both files are open.
bool elab_options(int argc, const char* const* argv);
// Tables: pools, names, symbols and error objects, predefined environment.
void elab_init();
// Elaborates and writes the design; prints the summary.
void elab_run();
// Closes the output and deletes it when errors were counted.
void elab_cleanup();
// The whole program; gives the exit status.
int elab_main(int argc, char** argv);

} // namespace elab
