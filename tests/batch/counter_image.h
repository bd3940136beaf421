// A small design image for the batch simulator: top.clk toggles every 5 ns,
// top.count counts its rising edges.
#pragma once
#include <string>

#include "sched_image.h"

inline void write_counter_image(const std::string &path) {
    using namespace vximg;
    Design d;
    d.img.design = "top";
    uint32_t clk = d.data(), count = d.data();
    d.clock(clk, 5);
    uint32_t on_clk = d.list({clk});
    uint32_t entry = d.chunk(), body = d.chunk();
    {
        Code c = d.code(entry);
        c.prologue();
        d.wait_on(c, body, on_clk);
        c.epilogue();
    }
    {
        Code c = d.code(body);
        int skip = c.label();
        c.prologue();
        c.load(ECX, clk);
        c.cmp_imm(ECX, 1);
        c.jcc(JNE, skip);
        c.load(EDX, count);
        c.add_imm(EDX, 1);
        d.zero_assign(c, count, 4);
        c.bind(skip);
        d.wait_on(c, body, on_clk);
        c.epilogue();
        c.finish();
    }
    d.process(entry);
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
