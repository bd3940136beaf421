// Writes the bundled example simulation image (top.clk toggling every 5 ns,
// top.count counting its rising edges) for the demo.
#include <cstdio>

#include "counter_image.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_example_image <file.vx>\n");
        return 1;
    }
    write_counter_image(argv[1]);
    return 0;
}
