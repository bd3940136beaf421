// Install directory, data-file lookup, starting programs, and small path
// functions over fixed buffers (1024 characters).
#pragma once
#include <cstdio>

extern bool vital_library_present;

// Sets the install directory from the program's own path, then probes the
// VITAL library.
void init_install_dir(const char* argv0);
// The install directory (no final '/'), or null.
const char* install_dir();
// Newly allocated real path of a program: the given path, else the name along
// the variable's entries (':' or ';' separated).  Never the working directory.
char* locate_program(const char* path, const char* name, const char* variable);
void probe_vital_library();
char* find_install_file(const char* name);
char* find_data_file(const char* name);
FILE* fopen_on_env_path(const char* name, const char* mode);
// Starts a program (no shell, no PATH search).  With wait: the raw wait
// status; else the process id; -1 when no process was made.
int spawn_program(bool wait, const char* program, char* const argv[]);
void default_ext(char* path, const char* ext);
void lower_copy(char* dest, const char* src);
void normalize_path(char* path);
void absolute_path(char* path);
