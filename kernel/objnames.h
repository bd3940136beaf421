// Object names (dotted paths such as top.u1.data(3)) and the setup file.
#pragma once
#include <cstdio>

#include "kmem.h"
#include "names.h"

// Resolves the object name at the start of text (leading blanks skipped).
// Writes a NUL after the name and stores in *next the index of the first
// non-blank character after it. Null for unknown names and for blocks.
scope_node_t *lookup_object_by_name(char *text, int *next);

// Settings kept by the setup file.
extern sim_time_t setup_step_time;     // default 100 ns
extern double trace_view_range;        // femtoseconds
extern char *dump_file_name;           // recorded only

// Applies a setup file; with restart set, watch and trace lines are skipped.
void read_setup_file(const char *path, int restart);
// Writes step time, view range, traces and watches to an open file.
void write_setup_file(FILE *file);
// Traces every object below the roots.
void trace_all(scope_node_t *roots);

// Reads a stimulus file for the object of node and schedules its lines.
void read_stimulus_file(const char *path, scope_node_t *node);
