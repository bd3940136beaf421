// File search along VHDLPATH and the install directory, for the hosts'
// fopen_on_env_path and find_data_file hooks.
#pragma once
#include <cstdio>

// Opens name as given; then each ';'-separated entry of the environment
// variable var (joined with '/' unless the entry ends with one); then, when
// install_dir is not null, install_dir/name, install_dir/lib/name and
// install_dir/help/name, those three for reading whatever the mode.
// Null when nothing opens.
FILE *search_fopen(const char *name, const char *mode, const char *var,
                   const char *install_dir);

// The same places, each opened for reading and closed again; a malloc'd copy
// of the first path that opens (the name itself when it opens as given), or
// null.
char *search_readable(const char *name, const char *var, const char *install_dir);

// Data files of an installation: install_dir/name, install_dir/lib/name, the
// name as given, tools_dir/name, tools_dir/lib/name (null directories are
// skipped). A malloc'd path of the first readable one, or null.
char *find_install_data_file(const char *name, const char *install_dir,
                             const char *tools_dir);
