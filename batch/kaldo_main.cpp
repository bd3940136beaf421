// kaldo: loads a simulation image, initialises the kernel with an optional
// setup file and runs a Tcl (or Tcl/Tk) shell holding the simulator commands.
#include <tcl.h>
#ifdef KALDO_WITH_TK
#include <tk.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch.h"
#include "host.h"
#include "kmem.h"
#include "force.h"
#include "ksched.h"
#include "loader.h"
#include "simtcl.h"
#include "vfile.h"

namespace {

// fits rejects names of 1024 characters or more and prints only their first 60.
constexpr size_t PATH_CAPACITY = 1024;

std::string image_path;
std::string setup_path;
bool quiet = false;

// Decimal with optional sign; 0 without digits.
int read_number(const char *text) { return atoi(text); }

void usage() { printf("usage: kaldo [options] <bin file>\n"); }

bool fits(const char *text) {
    if (strlen(text) < PATH_CAPACITY) return true;
    printf("File name too long: %.60s...\n", text);
    return false;
}

} // namespace

// Receives argv without the program name. Options come before the image, and only the second
// character is looked at, so "-quiet" acts as "-q" and a lone "-" is invalid. For example, "-v3"
// sets assertion_threshold to 3. The value of -d is read but dropped, and -f, -p and -t are
// accepted without effect. The next argument is the image, and an optional one after it is the
// setup file; any further arguments are ignored. Returns 1 to go on, 0 after a usage or error
// message.
int parse_command_line(int argc, char **argv) {
    if (argc == 0) {
        usage();
        return 0;
    }
    int i = 0;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        switch (a[1]) {
        case 'V': time_trace = 1; break;
        case 'd': (void)read_number(a + 2); break;
        case 'f': break;
        case 'i': timing_checks_off = 1; break;
        case 'p': break;
        case 'q': quiet = true; break;
        case 't': break;
        case 'v': assertion_threshold = read_number(a + 2); break;
        default:
            printf("Invalid option.\n");
            return 0;
        }
    }
    if (i == argc) {
        usage();
        return 0;
    }
    if (!fits(argv[i])) return 0;
    image_path = argv[i++];
    if (i < argc) {
        if (!fits(argv[i])) return 0;
        setup_path = argv[i];
    }
    if (!quiet) printf("Tolvex Batch Version 6.0\n");
    fflush(stdout);
    return 1;
}

void start_batch() {
    cycle_alloc_init();
    open_std_files();
}

// The interpreter is stored before any init, so hooks reach it during the shell's life.
int tcl_app_init(Tcl_Interp *interp) {
    batch_interp = interp;
    if (Tcl_Init(interp) == TCL_ERROR) return TCL_ERROR;
#ifdef KALDO_WITH_TK
    if (Tk_Init(interp) == TCL_ERROR) return TCL_ERROR;
#endif
    if (init_sim_commands(interp) == TCL_ERROR) return TCL_ERROR;
    return TCL_OK;
}

// A setup path left empty passes null to init_kernel. A halted kernel after init is fatal, which
// ends the program. The shell gets only its program name, so it reads commands from standard
// input.
void run_batch() {
    load_bin(image_path.c_str());
    init_kernel(setup_path.empty() ? nullptr : setup_path.c_str(), 0);
    if (sim_state == SIM_HALTED) kernel_fatal_error("Halted");
#ifdef KALDO_WITH_TK
    static char name[] = "wish";
    char *args[] = {name, nullptr};
    Tk_Main(1, args, tcl_app_init);
#else
    static char name[] = "tclsh";
    char *args[] = {name, nullptr};
    Tcl_Main(1, args, tcl_app_init);
#endif
    close_all_files();
}

// The install directory is set before the hooks, whose file searches use it.
int main(int argc, char **argv) {
    set_install_dir(argv[0]);
    install_batch_hooks();
    if (!parse_command_line(argc - 1, argv + 1)) return 1;
    start_batch();
    run_batch();
    return 0;
}
