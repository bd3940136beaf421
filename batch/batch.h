// The batch simulator's settings, host hooks and file search.
#pragma once
#include <cstdio>

struct Tcl_Interp;

// Install directory (the directory of the program file), or null.
extern char *install_dir;
// The shell's interpreter, kept by tcl_app_init for host_run_for.
extern Tcl_Interp *batch_interp;

// Sets the install directory from the program's own name (argv[0]).
void set_install_dir(char *program_name);
// Path of a program file found along the variable's entries (':' or ';'),
// with one symbolic link followed; a new text or null.
char *find_program_file(const char *name, const char *variable);
// Installs kaldo's host hooks into the kernel.
void install_batch_hooks();

int parse_command_line(int argc, char **argv);
void start_batch();
void run_batch();
int tcl_app_init(Tcl_Interp *interp);
