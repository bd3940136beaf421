/*
 * Tests the kernel's object-name lookup, setup and stimulus file readers, watch histories, browser
 * hierarchy, display classification and glitch scheduling against a small scope tree built in
 * memory. Tree builds that tree and points scope_roots and kernel_header at it. It also installs a
 * host whose hooks record into the file-level messages vector and trace_rows counter. Its
 * destructor frees watches and clears those globals, so each test builds its own Tree before
 * calling kernel code. The stimulus and glitch tests read the event queue back through queued()
 * and GlitchTest::queue(). GlitchTest installs its own header and host instead of using a Tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bvtest.h"
#include "host.h"
#include "ksched.h"
#include "kwatch.h"
#include "loader.h"
#include "names.h"
#include "objnames.h"
#include "types.h"

namespace {

// Every text passed to the host message hook, in order. Tests compare the whole vector, so Tree's
// constructor clears it and tests clear it between cases.
std::vector<std::string> messages;
int capture_message(const char *text) {
    messages.push_back(text);
    return 1;
}
// Incremented by the trace-row hook; Histories expects one row for each add_kwatch call.
int trace_rows = 0;
int count_rows(kwatch_t *) { return ++trace_rows; }
// Installed as the hex-view hook; it hands back the node it is given.
scope_node_t *identity(scope_node_t *n) { return n; }

// top: block u1 (empty), count (integer), r (real), v (4-element bit vector
// with a ".hex" view and element entries top.v(0) .. top.v(3)).
struct Tree {
    int32_t count_value = 7;
    float real_value = 0;
    // One byte per element, v(0) first. Histories expects the watch's packed current value of the
    // vector to be 11 (binary 1011).
    unsigned char v_value[4] = {1, 0, 1, 1};
    // The value fields of these records hold 32-bit addresses of the members above. Later records
    // start as copies of count_info, so any field they do not override is the same as count's.
    object_info_t count_info{}, real_info{}, v_info{}, hex_info{}, elem_info[4]{};
    scope_node_t top{}, u1{}, count{}, real{}, v{}, hex{}, elem[4]{};
    std::vector<char *> names;
    kernel_table_t header{};
    // Bounds record for v. HexViewOfShortBitVectors changes its high bound together with
    // v_info.right to resize the vector.
    dim_record_t v_dim{1, 1, 0, 3, &predef_bit, &predef_bit, nullptr};
    type_desc_t v_type{};

    // Node names are plain char pointers, so each name is duplicated onto the heap, kept in names
    // and freed by the destructor.
    char *n(const std::string &s) {
        names.push_back(strdup(s.c_str()));
        return names.back();
    }
    // Converts a pointer to the 32-bit address form stored in the value and event2 fields of
    // object records.
    static uint32_t addr(const void *p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

    Tree() {
        count_info = {0, 0, 1, 0, 0, addr(&count_value), 0, -1, -1, nullptr, nullptr, &predef_integer};
        real_info = count_info;
        real_info.flags = 2;
        real_info.value = addr(&real_value);
        real_info.type = &predef_real;
        v_info = count_info;
        v_info.flags = OBJ_ARRAY | 3;
        v_info.left = 0;
        v_info.right = 3;
        v_type.kind = TK_CARRAY;
        v_type.u.dims = &v_dim;
        v_info.type = &v_type;
        v_info.value = addr(v_value);
        // The hex view shares v's bounds, type and storage. Its event2 field also carries the
        // address of v's bytes.
        hex_info = v_info;
        hex_info.flags = OBJ_HEX_VIEW;
        hex_info.event2 = int32_t(addr(v_value));
        // The sixth field links to the first child and the last field to the next sibling. This
        // gives top with u1, count, r and v below it, and under v the hex view followed by the
        // four elements.
        top = {1, n("top"), SCOPE_BLOCK, nullptr, nullptr, &u1, nullptr};
        u1 = {2, n("top.u1"), SCOPE_BLOCK, nullptr, nullptr, nullptr, &count};
        count = {3, n("top.count"), SCOPE_OBJECT, &count_info, nullptr, nullptr, &real};
        real = {4, n("top.r"), SCOPE_OBJECT, &real_info, nullptr, nullptr, &v};
        v = {5, n("top.v"), SCOPE_OBJECT, &v_info, nullptr, &hex, nullptr};
        hex = {6, n("top.v.hex"), SCOPE_OBJECT, &hex_info, nullptr, nullptr, &elem[0]};
        for (int i = 0; i < 4; i++) {
            elem_info[i] = count_info;
            elem_info[i].flags = 3;
            elem_info[i].type = &predef_bit;
            elem_info[i].value = addr(&v_value[i]);
            // The elements get ids 7 to 10, with names top.v(0) to top.v(3). Their sibling chain
            // ends at elem[3].
            elem[i] = {7 + i, n("top.v(" + std::to_string(i) + ")"), SCOPE_OBJECT, &elem_info[i],
                       nullptr, nullptr, i < 3 ? &elem[i + 1] : nullptr};
        }
        // started_flag is cleared so that watches added by a test start their history at time 0.
        scope_roots = &top;
        kernel_header = &header;
        started_flag = 0;
        // Only the message, trace-row and hex-view hooks are set; every other hook stays zero.
        kernel_host_t h{};
        h.message = capture_message;
        h.add_trace_row = count_rows;
        h.hex_view_of = identity;
        kernel_set_host(&h);
        // The counters are reset after the host is installed, so leftovers from an earlier test
        // never reach the expectations.
        messages.clear();
        trace_rows = 0;
    }
    // Watches are freed first, while the tree and globals they refer to are still in place. The
    // name strings are freed last.
    ~Tree() {
        free_kwatches();
        scope_roots = nullptr;
        kernel_header = nullptr;
        kernel_set_host(nullptr);
        for (char *p : names) free(p);
    }
};

// Passes a writable copy because lookup_object_by_name writes into its argument: Lookup shows a
// terminator placed right after the name. The offset it reports is returned through next when next
// is given.
scope_node_t *lookup(const std::string &text, int *next = nullptr) {
    std::string copy = text;
    int n = 0;
    scope_node_t *r = lookup_object_by_name(copy.data(), &n);
    if (next) *next = n;
    return r;
}

// The cases show the rules. Matching ignores case and leading blanks, blocks and unknown names
// give null, an index must lie within v's bounds, and trailing name parts or empty text give null.
TEST(ObjectNames, Lookup) {
    Tree t;
    struct { const char *name; scope_node_t *expected; } cases[] = {
        {"top.count", &t.count}, {"TOP.Count", &t.count}, {"  top.count", &t.count},
        {"top.u1", nullptr},     {"top", nullptr},        {"top.v", &t.v},
        {"top.v(3)", &t.elem[3]}, {"top.v(300)", nullptr}, {"top.cnt", nullptr},
        {"top.count.x", nullptr}, {"", nullptr},
    };
    for (auto &c : cases) EXPECT_EQ(lookup(c.name), c.expected) << c.name;
    // "  top.count" is 11 characters. The name ends at 11, and the three blanks put the next word,
    // "trace", at offset 14.
    std::string text = "  top.count   trace";
    int next = 0;
    EXPECT_EQ(lookup_object_by_name(text.data(), &next), &t.count);
    EXPECT_EQ(next, 14);
    EXPECT_STREQ(text.c_str() + 2, "top.count");
}

TEST(SetupFile, ReadingAndMessages) {
    Tree t;
    bvtest::TempDir d;
    std::string path = d.file("s.cfg");
    // The messages are checked in file order. "100 ns step" is rejected, which is why the step
    // time stays at 250ns; a number and its unit must be written together.
    bvtest::write_file(path,
                       "# comment\n"
                       "\n"
                       "250ns step\n"
                       "100 ns step\n"
                       "1us view\n"
                       "top.nothing watch\n"
                       "top.count\n"
                       "top.u1 trace\n"
                       "top.count WATCH\n"
                       "top.r trace\n"
                       "top.v(300) trace\n"
                       "~dump wave.dump\n"
                       "  ~traceall\n"
                       "~other\n");
    read_setup_file(path.c_str(), 0);
    std::vector<std::string> expected = {
        "S0023 : Unknown command in setup file", "S0024 : Invalid selected name",
        "S0025 : Missing trace file name",       "S0024 : Invalid selected name",
        "S0024 : Invalid selected name",
    };
    EXPECT_EQ(messages, expected);
    // "250ns" gives 250000000, so one nanosecond is 1000000 time units and "1us" gives 1e9.
    EXPECT_EQ(setup_step_time, 250000000ull);
    EXPECT_EQ(trace_view_range, 1e9);
    ASSERT_NE(dump_file_name, nullptr);
    EXPECT_STREQ(dump_file_name, "wave.dump");
    // Only two watches survive. "WATCH" is accepted in upper case as a watch without the trace
    // flag, and the lines naming a block or an out-of-range element add nothing.
    ASSERT_NE(kwatch_list, nullptr);
    EXPECT_STREQ(kwatch_list->name, "top.count");
    EXPECT_FALSE(kwatch_list->flags & KW_TRACE);
    ASSERT_NE(kwatch_list->next, nullptr);
    EXPECT_STREQ(kwatch_list->next->name, "top.r");
    EXPECT_TRUE(kwatch_list->next->flags & KW_TRACE);
    EXPECT_EQ(kwatch_list->next->next, nullptr);

    // With the restart flag, watch and trace lines change nothing.
    bvtest::write_file(path, "top.count trace\n");
    // With the restart argument set to 1, the trace line is ignored and the list still ends after
    // top.r.
    read_setup_file(path.c_str(), 1);
    EXPECT_EQ(kwatch_list->next->next, nullptr);

    messages.clear();
    read_setup_file(d.file("missing.cfg").c_str(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"S0005 : Could not open startup file"});
}

// write_setup_file emits the step and view lines first, then one line per watch in list order. A
// trace of the hex view is written under "top.v.hex", and the time values come back out as 100ns
// and 0.1us. Reading the file back must give no messages and the same three watches.
TEST(SetupFile, WriteReadsBack) {
    Tree t;
    setup_step_time = 100000000ull;
    trace_view_range = 1e8;
    add_kwatch(&t.real, 0);
    add_kwatch(&t.hex, 0);
    add_kwatch(&t.count, 1);
    bvtest::TempDir d;
    std::string path = d.file("w.cfg");
    FILE *f = fopen(path.c_str(), "w");
    write_setup_file(f);
    fclose(f);
    EXPECT_EQ(bvtest::read_file(path),
              "100ns step\n0.1us view\ntop.r trace\ntop.v.hex trace\ntop.count watch\n");
    free_kwatches();
    setup_step_time = 0;
    trace_view_range = 0;
    read_setup_file(path.c_str(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(setup_step_time, 100000000ull);
    EXPECT_EQ(trace_view_range, 1e8);
    int n = 0;
    for (kwatch_t *w = kwatch_list; w; w = w->next) n++;
    EXPECT_EQ(n, 3);
}

// The second argument of add_kwatch chooses a watch (1) or a trace (0). The list keeps the order
// of addition, and each history starts with a head node whose next entry is the first real one.
TEST(KernelWatches, Histories) {
    Tree t;
    add_kwatch(&t.count, 1);   // watch
    add_kwatch(&t.count, 0);   // trace
    add_kwatch(&t.hex, 0);     // whole-vector trace
    EXPECT_EQ(trace_rows, 3);
    kwatch_t *watch = kwatch_list, *trace = watch->next, *vec = trace->next;
    EXPECT_EQ(watch->history->next->time, 0u);
    EXPECT_TRUE(vec->flags & KW_VECTOR);
    EXPECT_STREQ(vec->name, "top.v");
    uint32_t bits;
    // vec->current holds the vector as packed bits, so copying four bytes out of it gives 11.
    memcpy(&bits, vec->current, 4);
    EXPECT_EQ(bits, 11u);   // 1011

    // Changes at time 0 overwrite the first entry.
    t.count_value = 8;
    record_kwatches();
    EXPECT_EQ(*reinterpret_cast<int32_t *>(trace->history->next->value), 8);
    EXPECT_EQ(trace->history->next->next, nullptr);

    // Changes at 1000, 2000 and 3000 append three entries to the trace, making 4 in all. The
    // unchanged value at 5000 appends nothing.
    for (int step = 1; step <= 3; step++) {
        t.header.now = step * 1000;
        t.count_value = 10 + step;
        record_kwatches();
    }
    t.header.now = 5000;
    record_kwatches();   // no change
    int entries = 0;
    for (kwatch_entry_t *e = trace->history->next; e; e = e->next) entries++;
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(trace->last->time, 3000u);
    // The watch keeps a single entry, which is overwritten in place: it ends at time 3000 with
    // value 13.
    EXPECT_EQ(watch->history->next->next, nullptr);
    EXPECT_EQ(watch->last->time, 3000u);
    EXPECT_EQ(*reinterpret_cast<int32_t *>(watch->last->value), 13);

    // A watch made after a run starts at the current time.
    started_flag = 1;
    // With started_flag set, the new watch's first entry is stamped with header.now (5000) instead
    // of 0.
    add_kwatch(&t.real, 1);
    EXPECT_EQ(vec->next->history->next->time, 5000u);

    // An unknown name changes nothing. Removing with 0 takes out only the trace of top.count and
    // leaves its watch linked to the vector.
    remove_kwatch("top.nothing", 1);
    remove_kwatch("top.count", 0);   // the trace, not the watch
    EXPECT_EQ(kwatch_list, watch);
    EXPECT_EQ(watch->next, vec);
}

// After values were recorded at time 100, restart_kwatches rebuilds the list under the same names
// and order. Histories start again at time 0, and the hex trace is still a vector watch named
// top.v.
TEST(KernelWatches, RestartRebuildsUnderTheSameNames) {
    Tree t;
    add_kwatch(&t.count, 1);
    add_kwatch(&t.hex, 0);
    t.header.now = 100;
    t.count_value = 99;
    record_kwatches();
    started_flag = 0;
    restart_kwatches();
    ASSERT_NE(kwatch_list, nullptr);
    EXPECT_STREQ(kwatch_list->name, "top.count");
    EXPECT_EQ(kwatch_list->history->next->time, 0u);
    ASSERT_NE(kwatch_list->next, nullptr);
    EXPECT_STREQ(kwatch_list->next->name, "top.v");
    EXPECT_TRUE(kwatch_list->next->flags & KW_VECTOR);
}

} // namespace

namespace {

// Snapshot of one queued transaction, read back from the kernel's event queue.
struct Queued {
    sim_time_t time, period;
    uint32_t flags;
    const void *target;
    int32_t value;
};

// Walks queue_head through qnext. A transaction of length 1 copies one byte into the zeroed v; any
// other length copies four.
std::vector<Queued> queued() {
    std::vector<Queued> out;
    for (transaction_t *t = queue_head; t; t = t->qnext) {
        int32_t v = 0;
        memcpy(&v, t->inline_value, t->length == 1 ? 1 : 4);
        out.push_back({t->time, t->period, t->flags, t->target, v});
    }
    return out;
}

// "; comment" and the blank line are skipped. "0 3" queues value 3 at time 0 into count's storage,
// and "10ns+5ns x 4" queues a periodic transaction at 10ns with a 5ns period.
TEST(StimulusFile, LinesBecomeTransactions) {
    Tree t;
    reset_event_queue();
    bvtest::TempDir d;
    bvtest::write_file(d.file("a.wav"), "; comment\n\n0 3\n10ns+5ns x 4\n");
    read_stimulus_file(d.file("a.wav").c_str(), &t.count);
    EXPECT_TRUE(messages.empty());
    auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].time, 0u);
    EXPECT_EQ(q[0].value, 3);
    EXPECT_EQ(q[0].target, &t.count_value);
    EXPECT_EQ(q[1].time, 10000000u);
    EXPECT_EQ(q[1].period, 5000000u);
    EXPECT_TRUE(q[1].flags & TR_PERIODIC);
    EXPECT_EQ(q[1].value, 4);
    reset_event_queue();

    // A separator other than x still leaves one transaction queued with S0020. A value that is not
    // a number queues nothing. A ';' after a leading blank is not treated as a comment.
    struct { const char *text; const char *message; size_t count; } cases[] = {
        {"10ns+5ns y 1\n", "S0020 : Missing x in trace file", 1},
        {"10ns abc\n", "S0021 : Missing signal value in trace file", 0},
        {" ; not a comment\n", "S0021 : Missing signal value in trace file", 0},
    };
    for (auto &c : cases) {
        messages.clear();
        bvtest::write_file(d.file("b.wav"), c.text);
        read_stimulus_file(d.file("b.wav").c_str(), &t.count);
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(queued().size(), c.count) << c.text;
        reset_event_queue();
    }
    messages.clear();
    // A missing stimulus file reports S0005, with the wording for a trace file.
    read_stimulus_file(d.file("none.wav").c_str(), &t.count);
    EXPECT_EQ(messages, std::vector<std::string>{"S0005 : Could not open trace file"});
}

TEST(StimulusFile, VectorsAreDrivenBitByBit) {
    Tree t;
    reset_event_queue();
    bvtest::TempDir d;
    bvtest::write_file(d.file("v.wav"), "5ns 6\n");
    // A whole-vector value is split into one transaction per element.
    read_stimulus_file(d.file("v.wav").c_str(), &t.v);
    EXPECT_TRUE(messages.empty());
    auto q = queued();
    ASSERT_EQ(q.size(), 4u);
    // 6 = 0110: leftmost element gets the most significant bit.
    std::vector<std::pair<const void *, int32_t>> got, want = {
        {&t.v_value[0], 0}, {&t.v_value[1], 1}, {&t.v_value[2], 1}, {&t.v_value[3], 0}};
    for (auto &x : q) got.push_back({x.target, x.value & 0xff});
    // Both lists are sorted because the order of the four transactions in the queue is not part of
    // the check.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    reset_event_queue();
    // 16 needs five bits and does not fit the four elements, so the line is rejected with S0022.
    bvtest::write_file(d.file("w.wav"), "5ns 16\n");
    read_stimulus_file(d.file("w.wav").c_str(), &t.v);
    EXPECT_EQ(messages, std::vector<std::string>{"S0022 : Invalid value for a bit type in trace file"});
    reset_event_queue();
}

} // namespace

#include "hier.h"

namespace {

// build_hierarchy_tree puts a "design" block with flags 1 under root and hangs the scope tree
// beneath it. A block's objects list holds only its direct objects (count, r, v), not the hex view
// or the elements.
TEST(Hierarchy, BrowserTreeAndMarks) {
    Tree t;
    browser_block_t root{};
    build_hierarchy_tree("design", &root);
    ASSERT_NE(root.child, nullptr);
    browser_block_t *design = root.child;
    EXPECT_EQ(design->flags, 1);
    EXPECT_STREQ(design->name, "design");
    ASSERT_NE(design->child, nullptr);
    browser_block_t *top = design->child;
    EXPECT_STREQ(top->name, "top");
    ASSERT_NE(top->child, nullptr);
    EXPECT_STREQ(top->child->name, "u1");
    std::vector<std::string> objects;
    for (browser_object_t *o = top->objects; o; o = o->next) objects.push_back(o->name);
    EXPECT_EQ(objects, (std::vector<std::string>{"count", "r", "v"}));

    // Marking a watch twice leaves one watch.
    add_kwatch(&t.count, 1);
    // marks[0] is set for a watch and marks[1] for a trace. A second identical add_kwatch still
    // leaves one watch.
    mark_browser_items(&root, &t.count, 1);
    add_kwatch(&t.count, 1);
    mark_browser_items(&root, &t.count, 1);
    int watches = 0;
    for (kwatch_t *w = kwatch_list; w; w = w->next) watches++;
    EXPECT_EQ(watches, 1);
    EXPECT_EQ(top->objects->marks[0], 1);
    EXPECT_EQ(top->objects->marks[1], 0);
    // A ".hex" view marks its vector.
    mark_browser_items(&root, &t.hex, 0);
    EXPECT_EQ(top->objects->next->next->marks[1], 1);
    free_hierarchy_tree(root.child);

    // Only an "unknown" top block: no child blocks.
    scope_node_t unknown{9, const_cast<char *>("unknown"), SCOPE_UNKNOWN, nullptr, nullptr,
                         nullptr, nullptr};
    scope_roots = &unknown;
    browser_block_t root2{};
    build_hierarchy_tree("design", &root2);
    EXPECT_EQ(root2.child->child, nullptr);
    EXPECT_EQ(root2.child->objects, nullptr);
    free_hierarchy_tree(root2.child);
    scope_roots = &t.top;
}

// Right bounds 3 and 32 mean 4 and 33 elements. Only vectors of 5 to 32 elements map to their hex
// view; anything else, including a scalar, maps to itself.
TEST(Hierarchy, HexViewOfShortBitVectors) {
    Tree t;
    struct { int32_t right; bool view; } cases[] = {{3, false}, {4, true}, {31, true}, {32, false}};
    for (auto &c : cases) {
        t.v_info.right = c.right;
        t.v_dim.high = c.right;
        EXPECT_EQ(browser_hex_view_of(&t.v), c.view ? &t.hex : &t.v) << c.right;
    }
    EXPECT_EQ(browser_hex_view_of(&t.count), &t.count);
}

// With the U X 0 1 literal order, '0' sits at position 2 and '1' at 3. These are what pos0 and
// pos1 record for a byte-sized enum, which is classed as bit-like.
TEST(Hierarchy, DisplayClasses) {
    // Literals 'U' 'X' '0' '1' (character literal ids are 134 + code).
    enum_literal_t l1{134 + '1', nullptr}, l0{134 + '0', &l1}, lx{134 + 'X', &l0},
        lu{134 + 'U', &lx};
    type_desc_t logic{};
    logic.kind = TK_ENUM;
    logic.flags = TF_BYTE;
    logic.u.literals = &lu;
    display_desc_t d{};
    d.type = &logic;
    classify_display_type(&d, 0);
    EXPECT_EQ(d.display_class, DC_BITLIKE);
    EXPECT_EQ(d.pos0, 2);
    EXPECT_EQ(d.pos1, 3);
    EXPECT_EQ(d.flags, DISPLAY_BYTE);

    // An 8-element array of that enum is classed as an enum display, with the vector,
    // character-literal and byte flags.
    dim_record_t dim{1, 1, 0, 7, &logic, &logic, nullptr};
    type_desc_t vec{};
    vec.kind = TK_CARRAY;
    vec.u.dims = &dim;
    display_desc_t v{};
    v.type = &vec;
    v.dims = 1;
    classify_display_type(&v, 0);
    EXPECT_EQ(v.display_class, DC_ENUM);
    EXPECT_EQ(v.flags, DISPLAY_VECTOR | DISPLAY_CHAR_LITERALS | DISPLAY_BYTE);

    // With the numeric argument set, real is shown as an integer class.
    struct { type_desc_t *type; int numeric; int32_t cls; } cases[] = {
        {&predef_integer, 0, DC_INTEGER}, {&predef_real, 0, DC_REAL},
        {&predef_time, 0, DC_TIME},       {&predef_character, 0, DC_CHAR},
        {&predef_boolean, 0, DC_ENUM},    {&predef_bit, 0, DC_BITLIKE},
        {&predef_real, 1, DC_INTEGER},
    };
    for (auto &c : cases) {
        display_desc_t x{};
        x.type = c.type;
        classify_display_type(&x, c.numeric);
        EXPECT_EQ(x.display_class, c.cls) << c.type->kind;
    }
}

} // namespace

#include "glitch.h"

namespace {

// Lines sent through the host write_line hook, in order.
std::vector<std::string> lines;
void capture_line(const char *text) { lines.push_back(text); }

struct GlitchTest : ::testing::Test {
    kernel_table_t header{};
    uint8_t value[4] = {};
    uint8_t state[16] = {};
    uint32_t wakes[1] = {0};
    // Seven words describing the signal: the address of value twice, the address of state, two -1
    // words, the address of wakes, and 0.
    uint32_t signal[7];
    char port_text[2] = {'q', 0};
    // The port text "q" is what appears in the glitch message; it is followed by four words of 1.
    uint32_t port[5];
    vital_glitch_data_t data{};
    void SetUp() override {
        kernel_header = &header;
        reset_event_queue();
        uint32_t v = uint32_t(reinterpret_cast<uintptr_t>(value));
        uint32_t init[7] = {v, v, uint32_t(reinterpret_cast<uintptr_t>(state)), 0xFFFFFFFFu,
                            0xFFFFFFFFu, uint32_t(reinterpret_cast<uintptr_t>(wakes)), 0};
        memcpy(signal, init, sizeof signal);
        uint32_t p[5] = {uint32_t(reinterpret_cast<uintptr_t>(port_text)), 1, 1, 1, 1};
        memcpy(port, p, sizeof port);
        kernel_host_t h{};
        h.write_line = capture_line;
        h.message = capture_message;
        kernel_set_host(&h);
        lines.clear();
        messages.clear();
    }
    void TearDown() override {
        reset_event_queue();
        kernel_header = nullptr;
        kernel_set_host(nullptr);
    }
    // Converts the delay from nanoseconds to time units before calling vital_glitch.
    void call(uint8_t v, sim_time_t delay_ns, uint32_t mode, bool x_on, bool msg_on = false) {
        sim_time_t delay = delay_ns * 1000000;
        vital_glitch(signal, &data, port, v, &delay, mode, x_on, msg_on, 1);
    }
    // Reports each queued transaction as its time in ns and the first value byte, with the
    // transport flag shifted into bit 8.
    std::vector<std::pair<sim_time_t, int>> queue() {
        std::vector<std::pair<sim_time_t, int>> out;
        for (transaction_t *t = queue_head; t; t = t->qnext)
            out.push_back({t->time / 1000000, t->inline_value[0] | int(t->flags & TR_TRANSPORT) << 8});
        return out;
    }
};

// L0 and L1 are the positions of '0' and '1' in the U X 0 1 order; a queued value of 1 is 'X'.
constexpr uint8_t L0 = 2, L1 = 3;
constexpr int TRANSPORT = 1 << 8;

TEST_F(GlitchTest, MaturedEqualValueSchedulesNothing) {
    // At 30ns the earlier value L1 has already matured, and the same value arrives again, so
    // nothing is queued.
    header.now = 30000000;
    data = {20000000, 20000000, L1};
    call(L1, 5, 0, true);
    EXPECT_TRUE(queue().empty());
}

TEST_F(GlitchTest, EarlierValueIsInertialAndMovesTheGlitchTime) {
    // The new value is due at 10+5 = 15ns, before the pending L1 at 40ns. It is queued inertially,
    // and data moves to 15ns and L0.
    header.now = 10000000;
    data = {40000000, 40000000, L1};
    call(L0, 5, 0, true);
    EXPECT_EQ(queue(), (std::vector<std::pair<sim_time_t, int>>{{15, L0}}));
    EXPECT_EQ(data.glitch_time, 15000000u);
    EXPECT_EQ(data.scheduled_time, 15000000u);
    EXPECT_EQ(data.scheduled_value, L0);
}

TEST_F(GlitchTest, GlitchWithAndWithoutX) {
    // The new value is due at 10+20 = 30ns, after the pending 15ns. With X enabled, an 'X' is
    // queued at 15ns and L0 as transport at 30ns, and the warning line is written. Without X, only
    // L0 at 30ns is queued, inertially.
    header.now = 10000000;
    data = {20000000, 15000000, L1};
    call(L0, 20, 0, true, true);
    EXPECT_EQ(queue(), (std::vector<std::pair<sim_time_t, int>>{{15, 1}, {30, L0 | TRANSPORT}}));
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Report warning: VitalGlitch: GLITCH Detected on port q ; Preempted Future "
                         "Value := 1 @ 15ns; Newly Scheduled Value := 0 @ 30ns;"});
    reset_event_queue();
    data = {20000000, 15000000, L1};
    call(L0, 20, 0, false);
    EXPECT_EQ(queue(), (std::vector<std::pair<sim_time_t, int>>{{30, L0}}));
    reset_event_queue();
    // OnDetect: the 'X' at the current time.
    data = {20000000, 15000000, L1};
    // With mode 1 the 'X' is placed at the current time (10ns) instead of 15ns.
    call(L0, 20, 1, true);
    EXPECT_EQ(queue(), (std::vector<std::pair<sim_time_t, int>>{{10, 1}, {30, L0 | TRANSPORT}}));
}

TEST_F(GlitchTest, TransportModeAndSignalRecords) {
    header.now = 0;
    // Mode 3 queues the value as transport at now+5ns.
    call(L1, 5, 3, false);
    EXPECT_EQ(queue(), (std::vector<std::pair<sim_time_t, int>>{{5, L1 | TRANSPORT}}));
    int32_t ev[2] = {7, 0}, tr[2] = {9, 0};
    // The signal record gets a new info block holding the value address, -1 in state2 and event2,
    // and the two wake arrays. The test frees both blocks itself.
    auto *rec = static_cast<scope_node_t *>(create_signal_record(value, ev, tr));
    ASSERT_NE(rec->info, nullptr);
    EXPECT_EQ(rec->info->value, uint32_t(reinterpret_cast<uintptr_t>(value)));
    EXPECT_EQ(rec->info->state2, -1);
    EXPECT_EQ(rec->info->event2, -1);
    EXPECT_EQ(rec->info->event_wake, ev);
    EXPECT_EQ(rec->info->trans_wake, tr);
    free(rec->info);
    free(rec);
}

} // namespace
