// File search (as given, each search-path entry, the install directory's lib)
// and path-name routines. Paths live in buffers of PATH_BUF bytes.
#pragma once
#include <cstdio>

constexpr int PATH_BUF = 1024;

// Opens `name` with `mode` by the search rule; null when nothing opened.
std::FILE* open_search_path(const char* name, const char* mode);
// The same search with mode "r"; a new text (free with free()) naming the
// candidate that opened, or null.
char* find_source_path(const char* name);
// Sets the install directory from the program's own name (argv[0]).
void set_install_dir(const char* argv0);
// Locates a program file: the path when it opens, else the file in the
// working directory, else along the variable's entries (':' or ';'). A new
// text with the real path, or null.
char* find_executable(const char* path, const char* file, const char* variable);
// Makes a path absolute in place (buffer of PATH_BUF bytes); false when the
// result would not fit (the path is then unchanged).
bool make_absolute(char* path);
// Folds "." and ".." segments of a path beginning with '/'.
void fold_dot_segments(char* path);
// Appends "." ext when the last component has no '.'; false when it would not fit.
bool add_default_extension(char* path, const char* ext);
// Cuts the path at the last '.' after the last '/'.
void strip_extension(char* path);
