// Name table and scope tree: merging, array view entries, relocation,
// speed-library signals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader.h"
#include "names.h"
#include "test_host.h"
#include "types.h"

using namespace vximg;

namespace {

// Ids 1 to 13 in the order of the name table built by tree_image.
enum Id { TOP = 1, U1, CLK, V, UNKNOWN, W, D, BIG, X, SEL, N, STD_LOGIC, INTV };

// Children in list order, following child then sibling links; a null node gives none.
std::vector<std::string> child_names(scope_node_t *n)
{
    std::vector<std::string> out;
    for (scope_node_t *c = n ? n->child : nullptr; c; c = c->sibling)
        out.push_back(c->name);
    return out;
}

// Children are matched on their full dotted name.
scope_node_t *child(scope_node_t *n, const char *full)
{
    for (scope_node_t *c = n->child; c; c = c->sibling)
        if (strcmp(c->name, full) == 0)
            return c;
    return nullptr;
}

uint32_t base()
{
    return (uint32_t)(uintptr_t)bin_block;
}

// Flags 8 | 3 mark an array and keep 3 as low bits; direction 1 puts left at the low bound and 0
// puts it at the high bound, so the dimension always runs low to high.
Object bits(int32_t id, uint32_t value_offset, uint8_t dir, int32_t left, int32_t right)
{
    Object o;
    o.name_id = id;
    o.value_offset = value_offset;
    o.flags = 8 | 3;
    o.direction = dir;
    o.left = left;
    o.right = right;
    int32_t lo = dir ? left : right, hi = dir ? right : left;
    o.type = type_carray(0, 0, {{dir, lo, hi}}, type_scalar(3));
    return o;
}

// Value offsets are biased by one, so 11 names byte 10; the second "top" block adds children to
// the first.
Image tree_image()
{
    Image img;
    img.block_size(1024);
    const char *names[] = {"", "top", "u1", "clk", "v", "unknown", "w", "d", "big", "x",
                           "sel", "n", "std_logic", "intv"};
    for (int i = 1; i <= 13; i++)
        img.name(i, names[i]);
    Object clk;
    clk.name_id = CLK;
    clk.value_offset = 11;
    clk.state_offset = 21;
    clk.attr_kind = 3;
    clk.event_wake = {5, 6, 0};
    Object x;
    x.name_id = X;
    x.value_offset = 31;
    img.begin_block(TOP);
    img.object(clk);
    img.begin_block(U1);
    img.object(x);
    img.end_block();
    img.begin_block(UNKNOWN);
    img.object(x);
    img.end_block();
    img.object(bits(V, 101, 1, 0, 7));
    img.object(bits(W, 201, 0, 7, 0));
    img.object(bits(BIG, 301, 1, 1, 300));
    Object sel = bits(SEL, 401, 1, 0, 3);
    sel.selection = true;
    sel.sel_first = 2;
    sel.sel_count = 3;
    img.object(sel);
    Object intv;
    intv.name_id = INTV;
    intv.value_offset = 501;
    intv.flags = 8 | 1;
    intv.left = 0;
    intv.right = 2;
    intv.type = type_carray(0, 0, {{1, 0, 2}}, type_scalar(1));
    img.object(intv);
    img.scope.push_back('?');          // unknown letters are skipped
    img.end_block();
    // A second block of the same name: its children join the first.
    Object d;
    d.name_id = D;
    d.value_offset = 41;
    Object w2;
    w2.name_id = N;
    w2.value_offset = 51;
    img.begin_block(TOP);
    img.begin_block(U1);
    img.object(d);
    img.end_block();
    img.object(w2);
    img.end_block();
    img.with_types = true;
    // An enum type named std_logic whose literals are the ids X and D.
    img.types = {type_enum(STD_LOGIC, 0, {X, D})};
    return img;
}

class ScopeTree : public ::testing::Test {
protected:
    // The scope tree exists only after the second run has been read.
    void SetUp() override
    {
        ASSERT_EQ(load_image(tree_image(), dir), 1) << (host.fatal.empty() ? "" : host.fatal[0]);
        ASSERT_TRUE(init_second_run(nullptr));
        top = scope_roots;
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override { unload_design(); }
    TestHost host;
    bvtest::TempDir dir;
    scope_node_t *top = nullptr;
};

} // namespace

// Ids 199 and 134 have no name entry yet read back as quoted character literals.
TEST(NameTable, Lookups)
{
    TestHost host;
    bvtest::TempDir dir;
    Image img;
    img.block_size(256);
    img.name(262, "clk");
    img.name(1024 + 262, "other");     // same bucket
    ASSERT_EQ(load_image(img, dir), 1);
    EXPECT_STREQ(name_text(199), "'A'");
    EXPECT_STREQ(name_text(134), std::string("'\0'", 3).c_str());
    EXPECT_STREQ(name_text(262), "clk");
    EXPECT_STREQ(name_of_id(1024 + 262), "other");
    EXPECT_STREQ(name_of_id(77), "");
    // Lookup by text ignores case; unknown text gives 0 and an unknown id gives empty text, and
    // unloading empties the table.
    EXPECT_EQ(id_of_name("CLK"), 262);
    EXPECT_EQ(id_of_name("nothing"), 0);
    EXPECT_EQ(highest_name_id(), 1024 + 262);
    unload_design();
    EXPECT_STREQ(name_of_id(262), "");
}

// First-block children appear in reverse file order; the second block's new objects are appended
// (n at the end, d after x).
TEST_F(ScopeTree, ShapeAndMerge)
{
    EXPECT_EQ(top->sibling, nullptr);
    EXPECT_STREQ(top->name, "top");
    EXPECT_EQ(top->kind, SCOPE_BLOCK);
    // Reverse of the file's order; the second block's new children appended.
    std::vector<std::string> expect = {"top.intv", "top.sel", "top.big", "top.w", "top.v",
                                       "top.unknown", "top.u1", "top.clk", "top.n"};
    EXPECT_EQ(child_names(top), expect);
    scope_node_t *u1 = child(top, "top.u1");
    ASSERT_NE(u1, nullptr);
    EXPECT_EQ(child_names(u1), (std::vector<std::string>{"top.u1.x", "top.u1.d"}));
    scope_node_t *unk = child(top, "top.unknown");
    EXPECT_EQ(unk->kind, SCOPE_UNKNOWN);
    EXPECT_EQ(child_names(unk), std::vector<std::string>{"top.unknown.x"});
    EXPECT_EQ(find_scope_child(top->child, CLK), child(top, "top.clk"));
    // Lookup by name id in a sibling list; an id not present gives null.
    EXPECT_EQ(find_scope_child(top->child, 99), nullptr);
}

TEST_F(ScopeTree, ObjectRecords)
{
    scope_node_t *clk = child(top, "top.clk");
    ASSERT_NE(clk, nullptr);
    object_info_t *i = clk->info;
    EXPECT_EQ(clk->kind, SCOPE_OBJECT);
    EXPECT_EQ(i->attr_kind, 3);
    EXPECT_EQ(i->value, 11u);       // biased offset until relocated
    EXPECT_EQ(i->state, 21u);
    // -1 marks state2 and event2 as unset; a missing transaction list points at the shared
    // empty_wake_list.
    EXPECT_EQ(i->state2, -1);
    EXPECT_EQ(i->event2, -1);
    EXPECT_EQ(i->event_wake[0], 5);
    EXPECT_EQ(i->event_wake[1], 6);
    EXPECT_EQ(i->event_wake[2], 0);
    EXPECT_EQ(i->trans_wake, empty_wake_list);
    EXPECT_EQ(clk->selection, nullptr);
    scope_node_t *sel = child(top, "top.sel");
    ASSERT_NE(sel->selection, nullptr);
    EXPECT_EQ(sel->selection[0], 2);
    // A selection record stores its first and count values for the node.
    EXPECT_EQ(sel->selection[1], 3);
}

// Each bit array gets a hex view entry first and then one entry per element in left-to-right
// order, so the descending w lists 7 down to 0; big, with 300 elements, gets only its hex view.
TEST_F(ScopeTree, ArrayViewEntries)
{
    scope_node_t *v = child(top, "top.v");
    EXPECT_EQ(child_names(v),
              (std::vector<std::string>{"top.v.hex", "top.v(0)", "top.v(1)", "top.v(2)",
                                        "top.v(3)", "top.v(4)", "top.v(5)", "top.v(6)",
                                        "top.v(7)"}));
    EXPECT_EQ(v->child->info->flags, 3 | OBJ_HEX_VIEW);
    EXPECT_EQ(v->child->sibling->info->flags, 3);
    EXPECT_EQ(v->child->sibling->selection, nullptr);
    scope_node_t *w = child(top, "top.w");
    EXPECT_EQ(child_names(w),
              (std::vector<std::string>{"top.w.hex", "top.w(7)", "top.w(6)", "top.w(5)",
                                        "top.w(4)", "top.w(3)", "top.w(2)", "top.w(1)",
                                        "top.w(0)"}));
    // Before relocation an element's value holds its position from the left, so w(7) is 0 and w(0)
    // is 7.
    EXPECT_EQ(child(w, "top.w(7)")->info->value, 0u);   // position from the left
    EXPECT_EQ(child(w, "top.w(0)")->info->value, 7u);
    EXPECT_EQ(child_names(child(top, "top.big")), std::vector<std::string>{"top.big.hex"});
}

TEST_F(ScopeTree, RelocationOnce)
{
    // Biased offsets lose their bias: 11 becomes block + 10 and 21 becomes block + 20, while a
    // zero state offset stays 0.
    relocate_scope_tree_once(scope_roots);
    scope_node_t *clk = child(top, "top.clk");
    EXPECT_EQ(clk->info->value, base() + 10);
    EXPECT_EQ(clk->info->state, base() + 20);
    EXPECT_EQ(clk->info->state2, -1);
    scope_node_t *v = child(top, "top.v");
    uint32_t va = base() + 100;
    EXPECT_EQ(v->info->value, va);
    EXPECT_EQ(v->info->state, 0u);
    scope_node_t *hex = v->child;
    EXPECT_EQ(hex->info->value, va);
    EXPECT_EQ((uint32_t)hex->info->state2, va);
    // Element 3 of v lies at va + 3 with one byte per element, and its state2 and event2 point at
    // the array's start.
    scope_node_t *v3 = child(v, "top.v(3)");
    EXPECT_EQ(v3->info->value, va + 3);
    EXPECT_EQ((uint32_t)v3->info->state2, va);
    EXPECT_EQ((uint32_t)v3->info->event2, va);
    EXPECT_EQ(resolve_type(v3->info->type)->kind, TK_BIT);
    scope_node_t *w0 = child(child(top, "top.w"), "top.w(0)");
    EXPECT_EQ(w0->info->value, base() + 200 + 7);
    scope_node_t *i2 = child(child(top, "top.intv"), "top.intv(2)");
    // intv's scalar elements take four bytes, so element 2 is at 500 + 2 * 4.
    EXPECT_EQ(i2->info->value, base() + 500 + 8);
    // Blocks named "unknown" are left as read.
    scope_node_t *ux = child(top, "top.unknown")->child;
    EXPECT_EQ(ux->info->value, 31u);
    // A second call changes nothing.
    relocate_scope_tree_once(scope_roots);
    EXPECT_EQ(clk->info->value, base() + 10);

    // Lookup by address gives v's element by full name and clk by its short name; addresses
    // outside every object give null.
    EXPECT_STREQ(object_name_at(scope_roots, va + 3), "top.v(3)");
    EXPECT_STREQ(object_name_at(scope_roots, base() + 10), "clk");
    EXPECT_EQ(object_name_at(scope_roots, base() + 999), nullptr);
    EXPECT_EQ(object_name_at(scope_roots, base() - 1), nullptr);
}

TEST_F(ScopeTree, SpeedLibrarySignals)
{
    // NUL-separated names with an empty middle one: a count of 3 yields a and b.
    const char names[] = "a\0\0b";
    ASSERT_TRUE(kernel_call([&] { load_bv_interface(":top:u1", 3, names, base() + 200, 4); }));
    scope_node_t *u1 = child(top, "top.u1");
    EXPECT_EQ(child_names(u1),
              (std::vector<std::string>{"top.u1.x", "top.u1.d", "top.u1.a", "top.u1.b"}));
    scope_node_t *b = child(u1, "top.u1.b");
    EXPECT_EQ(b->id, 0);
    EXPECT_EQ(b->info->flags, OBJ_SPEED_SIGNAL);
    // b is the third name, so 200 + 2 * 4 = 208, stored biased as 209; it takes the std_logic type
    // and no name id.
    EXPECT_EQ(b->info->value, 209u);
    EXPECT_EQ(b->info->type->name_id, STD_LOGIC);
    relocate_scope_tree_once(scope_roots);
    EXPECT_EQ(b->info->value, base() + 208);

    // A path that names no scope raises an internal error, which kernel_call reports by returning
    // false.
    EXPECT_FALSE(kernel_call([&] { load_bv_interface(":top:nope", 1, "q", base(), 1); }));
    ASSERT_EQ(host.fatal.size(), 1u);
    EXPECT_EQ(host.fatal[0], "S0001 : Internal error: load_bv_interface");
}
