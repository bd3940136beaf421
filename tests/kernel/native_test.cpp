// Native code from a loaded block: a process that calls the kernel through
// the block header and through import links.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kmem.h"
#include "link.h"
#include "loader.h"
#include "test_host.h"

using namespace vximg;

namespace {

constexpr uint32_t CODE = 0x200, OUT = 0x300, T_A = 0x340, T_B = 0x348;
constexpr uint32_t HEADER_CYCLE_ALLOC = 36;

uint32_t block_word(uint32_t offset)
{
    uint32_t v;
    memcpy(&v, bin_block + offset, 4);
    return v;
}

} // namespace

TEST(NativeCode, ProcessCallsKernelRoutines)
{
    TestHost host;
    bvtest::TempDir dir;
    register_test_link_targets();
    test_link_words[LINK_CONTEXT_WORD] = 0x1234;

    Image img;
    img.block_size(1024);
    uint64_t a = 1000000000ull, b = 1000000ull;     // 1 us / 1 ns
    memcpy(&img.block[T_A], &a, 8);
    memcpy(&img.block[T_B], &b, 8);
    Code c(img, CODE);
    c.prologue();
    // cycle_alloc(16) through the routine table in the block header.
    c.push_imm(16);
    c.call_header(HEADER_CYCLE_ALLOC);
    c.add_esp(4);
    c.store(OUT, EAX);
    // int_power(2, 10) through an import link.
    c.push_imm(10);
    c.push_imm(2);
    c.call_link(LINK_INT_POWER);
    c.add_esp(8);
    c.store(OUT + 4, EAX);
    // time_div_time(&a, &b) with block addresses.
    c.push_block_address(T_B);
    c.push_block_address(T_A);
    c.call_link(LINK_TIME_DIV_TIME);
    c.add_esp(8);
    c.store(OUT + 8, EAX);
    // The context word through a data link.
    c.load_link(EAX, LINK_CONTEXT_WORD);
    c.store(OUT + 12, EAX);
    // Branches on what came back.
    int wrong = c.label(), done = c.label();
    c.load(EAX, OUT + 4);
    c.cmp_imm(EAX, 1024);
    c.jcc(JNE, wrong);
    c.mov_imm(ECX, 0x600D);
    c.jmp(done);
    c.bind(wrong);
    c.mov_imm(ECX, 0xBAD);
    c.bind(done);
    c.store(OUT + 16, ECX);
    c.epilogue();
    c.finish();
    img.process(CODE);

    ASSERT_EQ(load_image(img, dir), 1) << (host.fatal.empty() ? "" : host.fatal[0]);
    std::vector<process_entry_t> entries;
    ASSERT_TRUE(init_second_run(&entries));
    ASSERT_EQ(entries.size(), 1u);
    // What the initialisation writes into the routine table.
    uint32_t routine = (uint32_t)(uintptr_t)&cycle_alloc;
    memcpy(bin_block + HEADER_CYCLE_ALLOC, &routine, 4);

    cycle_alloc_init();
    cycle_alloc_reset();
    auto process = (void (*)())(bin_block + entries[0].code_offset);
    process();

    EXPECT_EQ(block_word(OUT), (uint32_t)(uintptr_t)cycle_first->data);
    EXPECT_EQ(cycle_first->used, 16);
    EXPECT_EQ(block_word(OUT + 4), 1024u);
    EXPECT_EQ(block_word(OUT + 8), 1000u);
    EXPECT_EQ(block_word(OUT + 12), 0x1234u);
    EXPECT_EQ(block_word(OUT + 16), 0x600Du);
    cycle_alloc_reset();
    unload_design();
    clear_test_link_targets();
}
