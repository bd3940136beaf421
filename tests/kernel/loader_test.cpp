// Image loader: sections, relocations, import links, second run, process
// entry list and refusal of damaged images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "host.h"
#include "linetab.h"
#include "link.h"
#include "loader.h"
#include "names.h"
#include "test_host.h"

using namespace vximg;

namespace {

// memcpy reads the word byte by byte, so offsets that are not multiples of four, such as 250, work
// too.
uint32_t block_word(uint32_t offset)
{
    uint32_t v;
    memcpy(&v, bin_block + offset, 4);
    return v;
}

// Relocated words hold the block address truncated to 32 bits plus the stored value, so
// expectations are built from this.
uint32_t base()
{
    return (uint32_t)(uintptr_t)bin_block;
}

// Shared baseline: a 512-byte block and one block scope "top" holding object "sig", whose biased
// value offset 301 names byte 300; tests alter a copy of it.
Image small_image()
{
    Image img;
    img.block_size(512);
    img.name(1, "top");
    img.name(2, "sig");
    img.begin_block(1);
    Object o;
    o.name_id = 2;
    o.value_offset = 301;
    img.object(o);
    img.end_block();
    return img;
}

// SetUp registers the test link targets before any load so import links resolve to known
// addresses; TearDown unloads the design before those targets are removed.
class Loader : public ::testing::Test {
protected:
    void SetUp() override { register_test_link_targets(); }
    void TearDown() override
    {
        unload_design();
        clear_test_link_targets();
    }
    TestHost host;
    bvtest::TempDir dir;
};

} // namespace

// After the block come tag 1, the offset 8 and a zero word, then the zero that ends the first run,
// the zero that ends the second run and the -1 that ends the process list; with no names, links or
// lines the builder must produce exactly these bytes.
TEST_F(Loader, HandWrittenImageMatchesBuilder)
{
    // Magic, design name "d", a 240-byte block, one relocation at offset 8.
    Bytes hand = {0x8A, 0x4B, 0x31, 0x1A, 0xEB, 0x05, 'd', 0,
                  5, 0, 0, 0, 7, 0, 0, 0, 0xF0, 0, 0, 0};
    Bytes block(240, 0);
    block[8] = 0x20;
    put_bytes(hand, block);
    put_bytes(hand, {1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, /* end of first run */ 0, 0, 0, 0,
                     /* end of second run */ 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    Image img;
    img.design = "d";
    img.state_length = 7;
    img.block = block;
    img.relocate(8);
    img.with_names = false;
    EXPECT_EQ(img.bytes(), hand);

    // On failure the first fatal message is shown to explain the refusal.
    ASSERT_EQ(load_bytes(hand, dir), 1) << (host.fatal.empty() ? "" : host.fatal[0]);
    EXPECT_STREQ(bin_design_name, "d");
    EXPECT_EQ(bin_block_size, 240u);
    EXPECT_EQ(bin_state_length, 7u);
    EXPECT_EQ(bin_block_end, bin_block + 240);
    // The word at offset 8 held 0x20; relocation adds the block address to it.
    EXPECT_EQ(block_word(8), base() + 0x20);
    EXPECT_NE(bin_file, nullptr);   // left open for the second run
}

// Offset 508 is the last whole word, since 508 + 4 = 512; the word at 260 shows that only listed
// offsets change.
TEST_F(Loader, RelocationsAddBlockAddress)
{
    Image img = small_image();
    img.set_word(240, 0);
    img.set_word(244, 0x1F0);
    img.set_word(250, 0x10);     // unaligned fields are words too
    img.set_word(508, 0x7);      // last word of the block
    for (uint32_t off : {240u, 244u, 250u, 508u})
        img.relocate(off);
    img.set_word(260, 0x1234);   // not relocated
    ASSERT_EQ(load_image(img, dir), 1);
    EXPECT_EQ(block_word(240), base());
    EXPECT_EQ(block_word(244), base() + 0x1F0);
    EXPECT_EQ(block_word(250), base() + 0x10);
    EXPECT_EQ(block_word(508), base() + 7);
    EXPECT_EQ(block_word(260), 0x1234u);
}

// Data kinds 1, 2, 24, 25 and 26 get target + addend; every other kind is a rel32 field and gets
// target + addend - (field address + 4), as for a call ending right after the field. For kind 1
// the field is at offset 260 and holds 1.
TEST_F(Loader, EveryImportLinkKind)
{
    Image img = small_image();
    // Field of kind k at offset 256 + 4k holding the addend k.
    for (int k = 1; k <= 26; k++) {
        img.set_word(256 + 4 * k, (uint32_t)k);
        img.link(256 + 4 * k, k);
    }
    // Offset 100 still holds zero, so the addend is 0; the expectation below resolves it like kind
    // 3.
    img.link(100, LINK_POST_DELTA_TRANSACTION);   // addend 0
    ASSERT_EQ(load_image(img, dir), 1) << (host.fatal.empty() ? "" : host.fatal[0]);
    for (int k = 1; k <= 26; k++) {
        uint32_t field = base() + 256 + 4 * k;
        uint32_t target = (uint32_t)(uintptr_t)test_link_target(k);
        bool data = k == 1 || k == 2 || k == 24 || k == 25 || k == 26;
        uint32_t expect = data ? (uint32_t)k + target : (uint32_t)k + target - field - 4;
        EXPECT_EQ(block_word(256 + 4 * k), expect) << "kind " << k;
        EXPECT_EQ(link_kind_is_data(k), data) << "kind " << k;
    }
    EXPECT_EQ(block_word(100),
              (uint32_t)(uintptr_t)test_link_target(3) - (base() + 100) - 4);
}

TEST_F(Loader, SecondRunLineTableCompressedNumbers)
{
    Image img = small_image();
    // Line table written by hand: unit 5 then unit 3.
    img.second_run_extra = {
        2, 0, 0, 0, 3, 0, 0, 0,
        10, 254, 0x10, 0x27, 5, 0,                 // +10, +10000, +5, kind 0
        254, 0x2C, 0x01, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0, 6,   // +300, -1, +0, kind 6
        4, 1, 255, 0xFE, 0xFF, 0xFF, 0xFF, 2,      // +4, +1, -2, kind 2
    };
    ASSERT_EQ(load_image(img, dir), 1);
    // The first run leaves the file open, and this reads the rest; on failure the first fatal
    // message is shown.
    ASSERT_TRUE(init_second_run(nullptr)) << host.fatal[0];
    ASSERT_NE(line_tables, nullptr);
    line_table_t *u3 = line_tables, *u5 = line_tables->next;
    ASSERT_NE(u5, nullptr);
    EXPECT_EQ(u5->next, nullptr);
    EXPECT_EQ(u3->unit_id, 3);
    EXPECT_EQ(u5->unit_id, 5);
    ASSERT_EQ(u5->count, 2);
    EXPECT_EQ(u5->addresses[0], base() + 10);
    EXPECT_EQ(u5->lines[0], 10000);
    EXPECT_EQ(u5->kinds[0], 0);
    EXPECT_EQ(u5->addresses[1], base() + 310);
    EXPECT_EQ(u5->lines[1], 9999);
    EXPECT_EQ(u5->kinds[1], 6);
    // Low and high addresses span the unit's entries, here 10 and 310 past the block start.
    EXPECT_EQ(u5->low_address, base() + 10);
    EXPECT_EQ(u5->high_address, base() + 310);
    ASSERT_EQ(u3->count, 1);
    EXPECT_EQ(u3->addresses[0], base() + 314);
    EXPECT_EQ(u3->lines[0], 10000);
    EXPECT_EQ(u3->kinds[0], 2);
}

TEST_F(Loader, LineTableThroughBuilderAndEndAfterCount)
{
    Image img = small_image();
    img.with_lines = true;
    img.lines = {{20, 3, 9, 0}, {70000 % 512, 70003, 9, 1}, {40, 2, 9, 15}};
    ASSERT_EQ(load_image(img, dir), 1);
    ASSERT_TRUE(init_second_run(nullptr));
    ASSERT_NE(line_tables, nullptr);
    EXPECT_EQ(line_tables->count, 3);
    EXPECT_EQ(line_tables->lines[1], 70003);
    EXPECT_EQ(line_tables->lines[2], 2);
    EXPECT_EQ(line_tables->addresses[1], base() + 70000 % 512);

    // A file that ends right after the line table's count.
    Bytes b = small_image().bytes();
    b.resize(b.size() - 8);          // drop the second run's end and the list end
    put_bytes(b, {2, 0, 0, 0, 5, 0, 0, 0});
    ASSERT_EQ(load_bytes(b, dir), 1);
    std::vector<process_entry_t> entries;
    ASSERT_TRUE(init_second_run(&entries));
    EXPECT_EQ(line_tables, nullptr);
    EXPECT_TRUE(entries.empty());
}

// Single words are code offsets until -2, after which words come in code and context pairs; the
// test expects -3 and -7 to add no entry, giving four entries.
TEST_F(Loader, ProcessEntryListTwoParts)
{
    Image img = small_image();
    img.process_words = {40, -3, 80, -2, 120, 16, -7, 200, 24};
    ASSERT_EQ(load_image(img, dir), 1);
    std::vector<process_entry_t> e;
    ASSERT_TRUE(init_second_run(&e));
    ASSERT_EQ(e.size(), 4u);
    struct { uint32_t code; bool ctx; uint32_t off; } expect[] = {
        {40, false, 0}, {80, false, 0}, {120, true, 16}, {200, true, 24}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(e[i].code_offset, expect[i].code) << i;
        EXPECT_EQ(e[i].has_context, expect[i].ctx) << i;
        EXPECT_EQ(e[i].context_offset, expect[i].off) << i;
    }
    // Reading the list to its end closes the file.
    EXPECT_EQ(bin_file, nullptr);
}

// After one entry is taken, skipping consumes every remaining word up to the -1, so the file is at
// its end.
TEST_F(Loader, SkipRestOfProcessList)
{
    Image img = small_image();
    img.process_words = {40, 80, -2, 120, 16, 130, 20};
    ASSERT_EQ(load_image(img, dir), 1);
    read_second_run();
    process_entry_t e;
    ASSERT_TRUE(next_process_entry(&e));
    EXPECT_EQ(e.code_offset, 40u);
    skip_process_entries();
    EXPECT_FALSE(next_process_entry(&e));
    EXPECT_EQ(fgetc(bin_file), EOF);   // everything up to the -1 was read
    close_image();
}

// VHDLPATH holds directories separated by ';'; the missing first one is passed over and the file
// is found in the second.
TEST_F(Loader, FoundAlongVhdlPath)
{
    bvtest::TempDir other;
    small_image().write(other.file("only.vx"));
    const char *old = getenv("VHDLPATH");
    std::string saved = old ? old : "";
    setenv("VHDLPATH", ("/nonexistent/dir;" + other.path() + "/").c_str(), 1);
    unload_design();
    EXPECT_EQ(load_bin("only.vx"), 1);
    if (old)
        setenv("VHDLPATH", saved.c_str(), 1);
    else
        unsetenv("VHDLPATH");
    // With the path restored the bare name is not found, and the failure is reported once as a
    // fatal message.
    EXPECT_EQ(load_bin("only.vx"), 0);
    ASSERT_EQ(host.fatal.size(), 1u);
    EXPECT_EQ(host.fatal[0], "S0005 : Could not open binary file");
}

// ---- refused images -----------------------------------------------------

namespace {

// Each case alters the image before it is serialized and/or its bytes afterwards; second_run marks
// cases where the first run succeeds and init_second_run refuses.
struct Refusal {
    const char *what;
    std::function<void(Image &)> change;   // on the image
    std::function<void(Bytes &)> damage;   // then on its bytes
    const char *message;                   // "%s" is the path
    bool second_run = false;               // refused by the second run
};

// Only the first "%s" is replaced, with the path the image was written to.
std::string expand(const char *message, const std::string &path)
{
    std::string m = message;
    size_t p = m.find("%s");
    if (p != std::string::npos)
        m.replace(p, 2, path);
    return m;
}

const char *const S0011 = "S0011 : %s is not a executable VHDL program";

// The magic's 6 bytes, "design" with its NUL (7) and the tag 5 and state length words (8) put the
// size word at 21; setting its second byte to 0x40 turns 512 into 0x4040 = 16448, far past the
// file.
uint32_t block_size_field = 6 + 7 + 8;   // offset of the block size word ("design\0")

} // namespace

TEST_F(Loader, RefusedImages)
{
    // Damaged layout gives S0011, an unknown tag or link kind gives an internal error naming the
    // routine, and only the version byte gives S0032.
    const Refusal cases[] = {
        {"other version byte", [](Image &i) { i.magic[5] = 4; }, nullptr,
         "S0032 : %s was compiled with a previous incompatible version"},
        {"text file", nullptr, [](Bytes &b) { b = Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }, S0011},
        {"other first byte", [](Image &i) { i.magic[0] = 0x8B; }, nullptr, S0011},
        {"five bytes of magic", nullptr, [](Bytes &b) { b.resize(5); }, S0011},
        {"no block", [](Image &i) { i.with_block = false; i.with_names = false; }, nullptr,
         "S0001 : Internal error: load_bin"},
        {"unknown first-run tag", [](Image &i) { put_word(i.first_run_extra, 9); }, nullptr,
         "S0001 : Internal error: load_bin"},
        {"link kind 27", [](Image &i) { i.link(240, 27); }, nullptr,
         "S0001 : Internal error: link_import_symbols"},
        {"link kind 0", [](Image &i) { i.link(240, 0); }, nullptr,
         "S0001 : Internal error: link_import_symbols"},
        {"relocation past the end", [](Image &i) { i.relocate(509); }, nullptr, S0011},
        {"relocation far out", [](Image &i) { i.relocate(0xFFFFFFFC); }, nullptr, S0011},
        {"link past the end", [](Image &i) { i.link(512, 22); }, nullptr, S0011},
        {"relocation before the block",
         [](Image &i) {
             // Tag 1 ahead of tag 5: no block to patch yet.
             i.with_block = false;
             // A tag 5 section written by hand into first_run_extra, which comes after tag 6, so
             // the relocation's tag 1 is read before any block exists.
             Bytes extra;
             put_word(extra, 5);
             put_word(extra, 0);
             put_word(extra, (int32_t)i.block.size());
             put_bytes(extra, i.block);
             i.first_run_extra = extra;
             i.relocate(8);
         },
         nullptr, S0011},
        {"block longer than the file", nullptr,
         [](Bytes &b) { b[block_size_field + 1] = 0x40; }, S0011},
        {"block smaller than its header", [](Image &i) { i.block_size(100); }, nullptr, S0011},
        {"scope tree without end", [](Image &i) { i.scope_end = false; }, nullptr, S0011},
        {"end of block at top level", [](Image &i) { i.end_block(); }, nullptr, S0011},
        {"value offset past the block",
         [](Image &i) { Object o; o.name_id = 2; o.value_offset = 513; i.object(o); },
         nullptr, S0011},
        {"value offset zero",
         [](Image &i) { Object o; o.name_id = 2; o.value_offset = 0; i.object(o); },
         nullptr, S0011},
        {"state offset past the block",
         [](Image &i) { Object o; o.name_id = 2; o.state_offset = 600; i.object(o); },
         nullptr, S0011},
        {"attribute kind 8",
         [](Image &i) { Object o; o.name_id = 2; o.attr_kind = 8; i.object(o); },
         nullptr, S0011},
        {"wake list longer than the file",
         [](Image &i) {
             // A raw scope record whose last word announces 0x10000000 wake entries, far more than
             // the file holds.
             put_byte(i.scope, 'S');
             for (int32_t w : {2, 0, 1, 0})
                 put_word(i.scope, w);
             put_byte(i.scope, 0);
             put_word(i.scope, 0x10000000);
         },
         nullptr, S0011},
        {"unknown type kind",
         [](Image &i) { Object o; o.name_id = 2; o.type = type_scalar(99); i.object(o); },
         nullptr, S0011},
        {"array of no dimensions",
         [](Image &i) {
             // A constrained array type whose dimension list is empty.
             Object o; o.name_id = 2; o.type = type_carray(0, 0, {}, type_scalar(3)); i.object(o);
         },
         nullptr, S0011},
        {"name count past the file", nullptr,
         [](Bytes &b) {
             // The name count follows tag 6 after the block and the tag words.
             size_t p = 6 + 7 + 12 + 512 + 4;
             // 12 covers the tag 5, state length and size words, 4 the tag 6 word; no relocation
             // or link section sits between, and the count becomes 0x7FFFFFFF.
             b[p] = 0xFF; b[p + 1] = 0xFF; b[p + 2] = 0xFF; b[p + 3] = 0x7F;
         },
         S0011},
        {"design name without end", nullptr, [](Bytes &b) { b.resize(10); }, S0011},
        {"process outside the block", [](Image &i) { i.process(512); }, nullptr, S0011, true},
        {"context outside the block",
         [](Image &i) { i.process_words = {-2, 40, 4096}; }, nullptr, S0011, true},
        {"unknown second-run tag", [](Image &i) { put_word(i.second_run_extra, 7); }, nullptr,
         "S0001 : Internal error: init_kernel", true},
        {"line entry past the block",
         [](Image &i) { i.with_lines = true; i.lines = {{600, 1, 1, 0}}; }, nullptr, S0011, true},
        {"line count past the file",
         [](Image &i) { i.second_run_extra = {2, 0, 0, 0, 0, 0, 0, 0x10, 1, 1, 1, 0}; },
         nullptr, S0011, true},
        {"type table without end", [](Image &i) {
             // Tag 3 with one descriptor and no end descriptor; with no list end, the damage drops
             // the second run's end word, so the file stops right after the descriptor.
             i.second_run_extra = {3, 0, 0, 0};
             put_bytes(i.second_run_extra, type_scalar(1, 5, 0));
             i.list_end = false;
         }, [](Bytes &b) { b.resize(b.size() - 4); }, S0011, true},
        {"unresolvable type reference", [](Image &i) {
             i.with_types = true;
             // The type refers to id 77, which no type in the table has.
             i.types = {type_ref_name(7, 0, 77)};
         }, nullptr, "S0005 : Internal error : find_simtype", true},
        {"process list cut inside a pair", [](Image &i) {
             // -2 starts the pair part, and the file ends after a code offset with no context
             // word.
             i.process_words = {-2, 40};
             i.list_end = false;
         }, nullptr, S0011, true},
    };
    // A fresh image and a cleared host per case; each case must raise exactly one fatal message
    // with the path filled in and leave kernel_recovery empty.
    for (const Refusal &c : cases) {
        host.clear();
        Image img = small_image();
        if (c.change)
            c.change(img);
        Bytes b = img.bytes();
        if (c.damage)
            c.damage(b);
        int r = load_bytes(b, dir);
        if (c.second_run) {
            ASSERT_EQ(r, 1) << c.what << ": " << (host.fatal.empty() ? "" : host.fatal[0]);
            EXPECT_FALSE(init_second_run(nullptr)) << c.what;
        } else {
            EXPECT_EQ(r, 0) << c.what;
        }
        ASSERT_EQ(host.fatal.size(), 1u) << c.what;
        EXPECT_EQ(host.fatal[0], expand(c.message, dir.file("t.vx"))) << c.what;
        EXPECT_EQ(kernel_recovery, nullptr) << c.what;
    }
}

TEST_F(Loader, EveryTruncationOfTheFirstRunIsRefused)
{
    Image img = small_image();
    img.relocate(240);
    img.link(244, 22);
    Object o;
    o.name_id = 2;
    o.flags = 8;
    o.left = 0;
    o.right = 3;
    o.event_wake = {7, 0};
    o.type = type_carray(0, 0, {{1, 0, 3}}, type_scalar(3));
    img.begin_block(1);
    img.object(o);
    img.end_block();
    // The full image must load, so a refusal below can only come from the cut.
    Bytes full = img.bytes();
    // Length of everything up to and including the first run's end tag.
    size_t first_run = full.size() - 4 /* second run end */ - 4 /* list end */;
    ASSERT_EQ(load_bytes(full, dir), 1);
    // Every prefix up to one byte short of the first run's end tag is refused the same way,
    // including the empty file.
    for (size_t n = 0; n < first_run; n++) {
        host.clear();
        Bytes cut(full.begin(), full.begin() + n);
        EXPECT_EQ(load_bytes(cut, dir), 0) << n;
        ASSERT_EQ(host.fatal.size(), 1u) << n;
        EXPECT_EQ(host.fatal[0], expand(S0011, dir.file("t.vx"))) << n;
    }
}
