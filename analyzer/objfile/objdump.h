// Readable forms of object files and object graphs, for people and tests.
#pragma once
#include <cstdio>
#include <string>

#include "scopes.h"

// A description of the units of a declaration list and everything their
// payloads reach: names by text, kinds, flags (without the writer's marks),
// values and structure, never ids. Units are sorted by kind and name, so the
// description of a written graph equals that of the graph read back.
std::string describe_graph(RegionList* units);
// Prints the header, the name table section, the unit list, the graph read
// back (as describe_graph) and the size of the code stream. The analyzer's
// environment must exist. 0 on success, 1 when the file cannot be read.
int dump_object_file(const char* path, std::FILE* out);
