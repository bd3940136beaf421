// Typed field writer of object files and code streams: "%d" and "%l"
// 4-byte little-endian integers, "%f" 8-byte doubles, "%c" one byte, "%s"
// text with its NUL; no separators are written.
#pragma once
#include <cstdio>

// The object stream: the object file being written or read.
extern std::FILE* object_stream;

// Writes one field per three-character format item ("%d,%f\n"). A short
// write is fatal (C0144), a bad type letter or a NUL separator too (C0034).
void bprintf(std::FILE* stream, const char* format, ...);
