// File-name helper shared with the IDE. The analyzer's file-search unit holds
// the same routine; the weak definition here gives way to it where both are
// linked.
#include <cstring>

#include "libindex.h"

__attribute__((weak)) void strip_extension(char* path) {
    char* slash = std::strrchr(path, '/');
    char* dot = std::strrchr(slash ? slash : path, '.');
    if (dot) *dot = 0;
}
