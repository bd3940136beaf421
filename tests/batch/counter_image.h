// A small design image for the batch simulator: top.clk toggles every 5 ns,
// top.count counts its rising edges.
#pragma once
#include <string>

#include "sched_image.h"

inline void write_counter_image(const std::string &path) {
    using namespace vximg;
    Design d;
    d.img.design = "top";
    uint32_t clk, count;
    d.clock_and_counter(&clk, &count);
    d.img.name(300, "top");
    d.img.name(301, "clk");
    d.img.name(302, "count");
    d.img.begin_block(300);
    Object o;
    o.name_id = 301;
    o.value_offset = clk + 1;
    d.img.object(o);
    o.name_id = 302;
    o.value_offset = count + 1;
    d.img.object(o);
    d.img.end_block();
    d.img.write(path);
}
