// Prints load times of a large image and per-cycle arena throughput.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "kmem.h"
#include "loader.h"
#include "names.h"
#include "vximg.h"

using namespace vximg;
using clock_type = std::chrono::steady_clock;

static double seconds_since(clock_type::time_point t)
{
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

int main()
{
    // The block is 4 << 20 bytes, printed as 4 MB. Relocations sit at 256, 260, and so on, with
    // the last at 256 + 4 × 199999 = 800252.
    const uint32_t block = 4 << 20, relocations = 200000, objects = 20000;
    Image img;
    img.block_size(block);
    for (uint32_t i = 0; i < relocations; i++)
        img.relocate(256 + 4 * i);
    img.name(1, "top");
    for (uint32_t i = 0; i < objects; i++)
        img.name(2 + i, "s" + std::to_string(i));
    img.begin_block(1);
    for (uint32_t i = 0; i < objects; i++) {
        Object o;
        o.name_id = 2 + i;
        // Value offsets step by 16: 1, 17, 33, and so on.
        o.value_offset = 1 + 16 * i;
        o.flags = 8 | 3;
        o.left = 0;
        o.right = 7;
        o.event_wake = {1, 2, 0};
        // Each object is an 8-element array indexed 0 to 7.
        o.type = type_carray(0, 0, {{1, 0, 7}}, type_scalar(3));
        img.object(o);
    }
    img.end_block();
    // The process id keeps parallel runs from sharing the file.
    std::string path = "/tmp/bench_kernel_loader_" + std::to_string(getpid()) + ".vx";
    img.write(path);

    auto t = clock_type::now();
    int ok = load_bin(path.c_str());
    double load = seconds_since(t);
    t = clock_type::now();
    // Relocation is timed on its own, after the load.
    relocate_scope_tree_once(scope_roots);
    double reloc = seconds_since(t);
    unload_design();
    unlink(path.c_str());
    printf("load_bin: %s, %.3f s for a %u MB block, %u relocations, %u array objects\n",
           ok ? "ok" : "failed", load, block >> 20, relocations, objects);
    printf("scope tree relocation: %.3f s\n", reloc);

    // 1000 rounds of 1000 allocations of 24 bytes, with a reset after each round. The rate is 1e6
    // divided by the seconds, then by 1e6; for example, 0.02 s gives 50.0.
    cycle_alloc_init();
    const int rounds = 1000, per_round = 1000;
    t = clock_type::now();
    for (int r = 0; r < rounds; r++) {
        for (int i = 0; i < per_round; i++)
            cycle_alloc(24);
        cycle_alloc_reset();
    }
    double arena = seconds_since(t);
    printf("cycle_alloc: %.1f million allocations per second\n",
           rounds * per_round / arena / 1e6);
    return 0;
}
