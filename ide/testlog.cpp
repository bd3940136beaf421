/*
 * Appends one line per call, opening and closing the log file each time. An unset or empty
 * variable, or a file that cannot be opened, makes the call do nothing.
 */
#include "testlog.h"

#include <cstdio>
#include <cstdlib>

void testlog(const char* kind, const std::string& text) {
    const char* path = getenv("BRELVANE_TESTLOG");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    std::string line = std::string(kind) + ": ";
    for (char c : text) {
        if (c == '\n') line += "\\n";
        else line += c;
    }
    line += '\n';
    fwrite(line.data(), 1, line.size(), f);
    fclose(f);
}
