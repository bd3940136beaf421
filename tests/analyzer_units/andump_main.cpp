// andump: prints an object file's header, name table, unit list and the
// object graph as the reader rebuilds it.
#include <cstdio>

#include "context.h"
#include "objdump.h"
#include "units_env.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: andump [-87] <object file>...\n", stderr);
        return 2;
    }
    bool v93 = true;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] == '8') {
            v93 = false;
            continue;
        }
        reset_context();
        fresh_analyzer_environment(v93);
        status |= dump_object_file(argv[i], stdout);
    }
    return status;
}
