// The image dump tool prints what the loader reads.
#include <gtest/gtest.h>

#include "test_host.h"

using namespace vximg;

// Builds a small image with one block holding one array object, a line table, a type table and two
// process entries, then compares the whole of vxdump's output.
TEST(VxDump, PrintsSections)
{
    bvtest::TempDir dir;
    Image img;
    img.design = "tb";
    img.state_length = 16;
    img.block_size(300);
    img.name(1, "tb");
    img.name(2, "v");
    img.name(3, "tb.vhd");
    img.name(4, "word");
    img.begin_block(1);
    Object v;
    v.name_id = 2;
    v.value_offset = 257;
    // Flag 8 marks an array object, so the builder also writes direction, left and right; 8|3 is
    // printed as 0xb and the bounds as "1 downto 0".
    v.flags = 8 | 3;
    v.direction = 0;
    v.left = 1;
    v.right = 0;
    v.type = type_carray(0, 0, {{0, 0, 1}}, type_scalar(3));
    img.object(v);
    img.end_block();
    img.with_lines = true;
    // Entries are (offset, line, unit, kind); the offsets come back relative to the block as +240
    // and +250.
    img.lines = {{240, 7, 3, 0}, {250, 9, 3, 2}};
    img.with_types = true;
    img.types = {type_uarray(4, 1, 1, type_scalar(3))};
    // Read back as two entries: 240 without a context, and 250 with context 256.
    img.process_words = {240, -2, 250, 256};
    // An import link at offset 244; vxdump binds every link kind to a placeholder, so the image
    // loads without a simulator.
    img.link(244, 22);
    img.write(dir.file("tb.vx"));

    bvtest::RunResult r = bvtest::run({VXDUMP, dir.file("tb.vx")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "design tb\n"
              "block 300 bytes, state 16 bytes\n"
              "block tb\n"
              "  object tb.v flags 0xb attr 0 value 257 state 0 1 downto 0 type "
              "(kind 14 flags 0x2 name 0 \"\" scope 0 dims 1 [1 downto 0] of "
              "(kind 3 flags 0x6 name 0 \"\" scope 0))\n"
              "    view tb.v.hex value 0\n"
              "    view tb.v(1) value 0\n"
              "    view tb.v(0) value 1\n"
              "lines of 3 \"tb.vhd\": 2 entries\n"
              "  +240 line 7 kind 0\n"
              "  +250 line 9 kind 2\n"
              "type (kind 15 flags 0x2 name 4 \"word\" scope 1 dims 1 of "
              "(kind 3 flags 0x6 name 0 \"\" scope 0))\n"
              "process +240\n"
              "process +250 context +256\n");

    // For a missing file the loader prints S0005 on stdout and vxdump exits with 1.
    r = bvtest::run({VXDUMP, dir.file("missing.vx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "S0005 : Could not open binary file.\n");
}
