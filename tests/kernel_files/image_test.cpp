// A built image whose process opens a text file and writes TEXTIO lines
// through the routine words of the block header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loader.h"
#include "sched_host.h"
#include "sched_image.h"
#include "vfile.h"

namespace {

using namespace vximg;

TEST(FileImage, ProcessWritesLinesThroughTheHeader)
{
    SchedHost host;
    bvtest::TempDir dir;
    Design d;
    std::string path = dir.file("out.txt");
    // The two data words are filled by the process: id_var takes the id that vhdl_file_open
    // returns in EAX, and line_var is the LINE pointer that textio_write fills and each writeline
    // empties.
    uint32_t name = d.string(path), id_var = d.data(), line_var = d.data();
    uint32_t entry = d.chunk();
    {
        // The process opens out.txt for writing and writes 42 to it with a writeline. It then
        // writes TRUE to id 1, closes the file and waits forever.
        Code c = d.code(entry);
        c.prologue();
        c.push_imm(0);                    // text file: no type name
        c.push_imm(VF_WRITE);
        c.push_block_address(name);
        c.call_header(104);               // vhdl_file_open
        // Each add_esp pops the words pushed for the call just made, at four bytes per word: 3 for
        // open (12), 6 for textio_write (24), 2 for writeline (8) and 1 for close (4).
        c.add_esp(12);
        c.store(id_var, EAX);
        // The words are pushed in reverse, so kind, the line address and value land in
        // textio_write's first three parameters and the three zeros fill the justified, field and
        // extra parameters.
        auto write = [&](uint32_t kind, uint32_t value) {
            c.push_imm(0);
            c.push_imm(0);
            c.push_imm(0);
            c.push_imm(value);
            c.push_block_address(line_var);
            c.push_imm(kind);
            c.call_header(140);           // textio_write
            c.add_esp(24);
        };
        write(TX_INTEGER, 42);
        c.push_block_address(line_var);
        c.load(ECX, id_var);
        c.push_reg(ECX);
        c.call_header(132);               // textio_writeline
        c.add_esp(8);
        write(TX_BOOLEAN, 1);
        c.push_block_address(line_var);
        c.push_imm(1);                    // standard output
        c.call_header(132);
        c.add_esp(8);
        c.load(ECX, id_var);
        c.push_reg(ECX);
        c.call_header(108);               // vhdl_file_close
        c.add_esp(4);
        d.wait_forever(c);
        c.epilogue();
    }
    d.process(entry);
    // Closing all files first leaves only the standard records, so the file this design opens gets
    // id 3.
    close_all_files();
    ASSERT_EQ(d.load(dir), 1) << (host.fatal.empty() ? "" : host.fatal[0]);
    init_kernel(nullptr, 0);
    EXPECT_TRUE(host.fatal.empty());
    EXPECT_TRUE(host.messages.empty());
    // The open call's result shows as id 3. After the close, find_vhdl_file(3) finding nothing
    // shows that the close removed the record.
    EXPECT_EQ(d.word(id_var), 3u);
    EXPECT_EQ(bvtest::read_file(path), "42\n");
    EXPECT_EQ(host.lines, std::vector<std::string>{"TRUE"});
    EXPECT_EQ(find_vhdl_file(3), nullptr);
    // The line word holds the LINE pointer in 32 bits. The writeline to standard output left an
    // empty descriptor there, which the test frees itself.
    array_desc_t *line = (array_desc_t *)(uintptr_t)d.word(line_var);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->dims[0].length, 0);
    free(line);
    unload_design();
    close_all_files();
}

} // namespace
