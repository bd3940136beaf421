// VHDL file records, binary READ/WRITE and TEXTIO, called as generated code
// calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

#include "bvtest.h"
#include "host.h"
#include "ksched.h"
#include "names.h"
#include "strarg.h"
#include "line_util.h"
#include "vfile.h"

namespace {

// messages collects host messages and lines collects written output lines. Each read_line takes
// the next entry from input.
struct FileHost {
    std::vector<std::string> messages, lines;
    std::deque<std::string> input;
};
// The host callbacks are lambdas without captures, so that they convert to plain function
// pointers. They reach the fixture's FileHost through this pointer, which SetUp sets and TearDown
// clears.
FileHost *host = nullptr;

// A string descriptor over a std::string kept by the test.
struct Str {
    std::string text;
    array_desc_t desc;
    // desc points into this object's own text. A copy of a Str would keep pointing at the source's
    // buffer, so each Str is used only where it was built.
    explicit Str(std::string t) : text(std::move(t))
    {
        int32_t n = (int32_t)text.size();
        desc.data = text.data();
        desc.dims[0] = {1, 1, n, n};
    }
    // Unary & is overloaded so that &name yields the descriptor that the kernel calls take, not a
    // Str pointer.
    const array_desc_t *operator&() const { return &desc; }
};

// Types of the tests: element types and file types named in the name table.
struct Types {
    // The enum's three literals are chained lit1 to lit2 to lit3, and color keeps its values in
    // one byte.
    enum_literal_t lit3{103, nullptr}, lit2{102, &lit3}, lit1{101, &lit2};
    type_desc_t color{TF_BYTE, TK_ENUM, 601, 0, {0}, nullptr, nullptr};
    // The record's fields are chained f1 (integer), f2 (color) and f3 (time). The constrained
    // array's range is 0 to 3, and the unconstrained one gets its bounds from each value.
    record_field_t f3{113, &predef_time, &predef_time, nullptr};
    record_field_t f2{112, &color, &color, &f3};
    record_field_t f1{111, &predef_integer, &predef_integer, &f2};
    type_desc_t rec{0, TK_RECORD, 602, 0, {0}, nullptr, nullptr};
    dim_record_t cdim{1, 1, 0, 3, &predef_integer, &predef_integer, nullptr};
    type_desc_t carr{0, TK_CARRAY, 603, 0, {0}, nullptr, nullptr};
    dim_record_t udim{1, 1, 0, 0, &predef_integer, &predef_integer, nullptr};
    type_desc_t uarr{0, TK_UARRAY, 604, 0, {0}, nullptr, nullptr};
    std::vector<designated_t> des;
    std::vector<type_desc_t> files;

    Types()
    {
        color.u.literals = &lit1;
        rec.u.fields = &f1;
        carr.u.dims = &cdim;
        uarr.u.dims = &udim;
        // Six file types are built, each designating one element type. Each is given name id 700 +
        // i through add_name and pushed onto the front of type_table.
        type_desc_t *elements[] = {&predef_integer, &predef_real, &color, &rec, &carr, &uarr};
        const char *names[] = {"int_file", "real_file", "color_file", "rec_file",
                               "carr_file", "uarr_file"};
        des.resize(6);
        files.resize(6);
        for (int i = 0; i < 6; i++) {
            des[i] = {elements[i], elements[i]};
            files[i] = {0, TK_FILE, 700 + i, 0, {0}, nullptr, nullptr};
            files[i].u.designated = &des[i];
            add_name(names[i], 700 + i);
        }
        for (auto &f : files) {
            f.table_next = type_table;
            type_table = &f;
        }
    }
    // type_table points into this object's files vector, so the destructor clears it together with
    // the name table before the vector is freed.
    ~Types()
    {
        type_table = nullptr;
        free_name_table();
    }
};

class Files : public ::testing::Test {
protected:
    FileHost fh;
    Types types;
    bvtest::TempDir dir;

    // message returns 0, and read_line returns a strdup copy of the next input or null when input
    // runs out. The halt state is reset, and closing all files restores the standard records, so
    // design ids start again at 3.
    void SetUp() override
    {
        host = &fh;
        kernel_host_t h{};
        h.message = [](const char *text) {
            host->messages.push_back(text);
            return 0;
        };
        h.write_line = [](const char *text) { host->lines.push_back(text); };
        h.read_line = []() -> char * {
            if (host->input.empty())
                return nullptr;
            char *s = strdup(host->input.front().c_str());
            host->input.pop_front();
            return s;
        };
        kernel_set_host(&h);
        halted_flag = 0;
        sim_state = SIM_READY;
        close_all_files();
    }
    void TearDown() override
    {
        close_all_files();
        kernel_set_host(nullptr);
        halted_flag = 0;
        sim_state = SIM_READY;
        host = nullptr;
    }
    // The path and type name are wrapped in Str descriptors that live only for the call. A null
    // type opens a text file.
    int32_t open(const std::string &path, int flags, const char *type)
    {
        Str name(path);
        if (!type)
            return vhdl_file_open(&name, flags, nullptr);
        Str tn(type);
        return vhdl_file_open(&name, flags, &tn);
    }
};

TEST_F(Files, StandardRecordsAndIds)
{
    vhdl_file_t *in = find_vhdl_file(0), *out = find_vhdl_file(1);
    ASSERT_TRUE(in && out);
    // Record 0 has mode 1 and record 1 has mode 0. Both are open without any call from the test.
    EXPECT_EQ(in->mode, 1);
    EXPECT_EQ(out->mode, 0);
    EXPECT_TRUE(in->open && out->open);

    // A deferred open creates a record with the next id but leaves it closed.
    EXPECT_EQ(open("later.txt", VF_READ | VF_FLAG_DEFER, nullptr), 3);
    EXPECT_EQ(open("later2.txt", VF_READ | VF_FLAG_DEFER, nullptr), 4);
    EXPECT_FALSE(find_vhdl_file(3)->open);

    // a design may remove the standard records; loading again restores them
    EXPECT_EQ(vhdl_file_close(1), 1);
    EXPECT_EQ(find_vhdl_file(1), nullptr);
    // Closing record 1 removes it, so a second close finds no record, returns 0 and reports S0016.
    EXPECT_EQ(vhdl_file_close(1), 0);
    EXPECT_EQ(fh.messages.back(), "S0016 : Invalid file descriptor (Close)");
    close_all_files();
    EXPECT_TRUE(find_vhdl_file(0) && find_vhdl_file(1));
    EXPECT_EQ(find_vhdl_file(3), nullptr);
    EXPECT_EQ(open("again.txt", VF_READ | VF_FLAG_DEFER, nullptr), 3);
}

TEST_F(Files, BinaryRoundTrip)
{
    struct Case {
        const char *type;
        std::vector<uint8_t> value;   // memory bytes of one value (arrays: the data)
        size_t header_bytes;
    };
    // The int32 words are copied in memory order, four bytes each.
    auto bytes = [](std::initializer_list<int32_t> words) {
        std::vector<uint8_t> b(words.size() * 4);
        memcpy(b.data(), &*words.begin(), b.size());
        return b;
    };
    float r = -2.5f;
    std::vector<uint8_t> real(4);
    memcpy(real.data(), &r, 4);
    // The record value packs integer -7, color byte 2 and a time of two words (low 1000, high 1)
    // into 4 + 1 + 8 = 13 bytes.
    std::vector<uint8_t> rec = bytes({-7});
    rec.push_back(2);
    for (uint8_t b : bytes({1000, 1}))   // time 2^32 + 1000 fs
        rec.push_back(b);
    // header_bytes is the expected size of the file header for each element type. The file size
    // must equal it plus two values.
    const Case cases[] = {
        {"int_file", bytes({-123456}), 4},
        {"real_file", real, 4},
        {"color_file", {2}, 4 * 5},
        {"rec_file", rec, 4 * (1 + 2 + 6 + 2 + 1)},
        {"carr_file", bytes({1, -2, 3, -4}), 4 * 6},
        {"uarr_file", bytes({5, 6, 7, 8, 9}), 4 * 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::string path = dir.file(std::string(c.type) + ".bin");
        std::vector<uint8_t> v = c.value;
        void *data = v.data();
        // u describes the same bytes as an unconstrained value with low bound 0, high bound 4 and
        // length 5.
        array_desc_t u{v.data(), {{1, 0, 4, 5}}};
        // The argument shape follows the type: a constrained array goes as a pointer to its data
        // pointer, an unconstrained array as a descriptor, and every other type as a pointer to
        // the value.
        void *arg = std::string(c.type) == "carr_file"   ? (void *)&data
                    : std::string(c.type) == "uarr_file" ? (void *)&u
                                                         : (void *)v.data();
        int32_t id = open(path, VF_WRITE, c.type);
        ASSERT_GE(id, 3);
        vhdl_file_write(id, arg);
        vhdl_file_write(id, arg);
        EXPECT_EQ(vhdl_file_close(id), 1);
        // Each unconstrained value takes 16 bytes beyond its data: 20 + 16 = 36 bytes per value,
        // so the file is 12 + 72 = 84 bytes.
        size_t value_bytes = c.value.size() + (std::string(c.type) == "uarr_file" ? 16 : 0);
        EXPECT_EQ(bvtest::read_file(path).size(), c.header_bytes + 2 * value_bytes);

        id = open(path, VF_READ, c.type);
        ASSERT_GE(id, 3);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(vhdl_endfile(id), 0);
            // v is reset to 0xEE before each read, so a read that stores nothing fails the
            // comparison.
            std::fill(v.begin(), v.end(), 0xEE);
            if (std::string(c.type) == "uarr_file") {
                int32_t length = 0;
                vhdl_file_read_array(id, arg, &length);
                EXPECT_EQ(length, 5);
            } else {
                vhdl_file_read(id, arg);
            }
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(vhdl_endfile(id), 1);
        EXPECT_TRUE(fh.messages.empty());
        // A third read goes past the end. It gives exactly one S0010 message naming the path and
        // halts the simulation. The halt state is reset before the next type is tried.
        vhdl_file_read(id, arg);
        ASSERT_EQ(fh.messages.size(), 1u);
        EXPECT_EQ(fh.messages[0], "S0010 : Read operation past end of " + path + " file");
        EXPECT_EQ(sim_state, SIM_HALTED);
        EXPECT_EQ(halted_flag, 1);
        vhdl_file_close(id);
        fh.messages.clear();
        halted_flag = 0;
        sim_state = SIM_READY;
    }
}

// The first value has 5 elements but the target holds 3. The read copies 1, 2 and 3, reports
// length 5 and keeps the target's bounds of 1 to 3.
TEST_F(Files, UnconstrainedReadIntoShorterTarget)
{
    std::string path = dir.file("u.bin");
    int32_t data[5] = {1, 2, 3, 4, 5};
    array_desc_t u{data, {{1, 0, 4, 5}}};
    int32_t id = open(path, VF_WRITE, "uarr_file");
    vhdl_file_write(id, &u);
    int32_t two[2] = {9, 10};
    array_desc_t w{two, {{1, 0, 1, 2}}};
    vhdl_file_write(id, &w);
    vhdl_file_close(id);

    id = open(path, VF_READ, "uarr_file");
    int32_t small[3] = {0, 0, 0};
    array_desc_t t{small, {{1, 1, 3, 3}}};
    int32_t length = 0;
    vhdl_file_read_array(id, &t, &length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(small[0], 1);
    EXPECT_EQ(small[2], 3);
    EXPECT_EQ(t.dims[0].low, 1);   // bounds stay
    EXPECT_EQ(t.dims[0].high, 3);
    vhdl_file_read_array(id, &t, &length);   // the rest of the first value was skipped
    EXPECT_EQ(length, 2);
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(small[1], 10);
    // The second value has only two elements, so small[2] keeps the 3 left over from the first
    // read.
    EXPECT_EQ(small[2], 3);
    EXPECT_EQ(vhdl_endfile(id), 1);
}

// Opening the int_file data with any of the other types returns -1 and gives one S0008 message,
// and each time the simulation halts.
TEST_F(Files, HeaderMismatchHalts)
{
    std::string path = dir.file("i.bin");
    int32_t v = 5;
    int32_t id = open(path, VF_WRITE, "int_file");
    vhdl_file_write(id, &v);
    vhdl_file_close(id);
    const char *wrong[] = {"real_file", "color_file", "rec_file", "carr_file"};
    for (const char *type : wrong) {
        SCOPED_TRACE(type);
        fh.messages.clear();
        halted_flag = 0;
        EXPECT_EQ(open(path, VF_READ, type), -1);
        ASSERT_EQ(fh.messages.size(), 1u);
        EXPECT_EQ(fh.messages[0], "S0008 : File type does not agree with type of " + path);
        EXPECT_EQ(halted_flag, 1);
        EXPECT_EQ(sim_state, SIM_HALTED);
    }
    // a cut-off header does not agree either
    bvtest::write_file(dir.file("short.bin"), std::string("\x0e\x00", 2));
    fh.messages.clear();
    EXPECT_EQ(open(dir.file("short.bin"), VF_READ, "carr_file"), -1);
    EXPECT_EQ(fh.messages.size(), 1u);
}

// The values read back are 1, then 2, then the end of the file, so appending wrote no second
// header between them.
TEST_F(Files, AppendKeepsHeaderAndAddsValues)
{
    std::string path = dir.file("a.bin");
    int32_t v = 1;
    int32_t id = open(path, VF_WRITE, "int_file");
    vhdl_file_write(id, &v);
    vhdl_file_close(id);
    id = open(path, VF_APPEND, "int_file");
    ASSERT_GE(id, 3);
    v = 2;
    vhdl_file_write(id, &v);
    vhdl_file_close(id);
    id = open(path, VF_READ, "int_file");
    int32_t a = 0, b = 0;
    vhdl_file_read(id, &a);
    vhdl_file_read(id, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(vhdl_endfile(id), 1);
}

// A relative name is reported with the working directory before it, and an empty name with nothing
// after the text. A failed write gives S0009 instead of S0005. Every case halts.
TEST_F(Files, OpenFailuresAndWrongIds)
{
    char cwd[300];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    struct Case {
        std::string name;
        int flags;
        std::string message;
    };
    const Case cases[] = {
        {"no_such_file.dat", VF_READ, std::string("S0005 : Could not open file ") + cwd +
                                          "/no_such_file.dat"},
        {"/no/such/file.dat", VF_READ, "S0005 : Could not open file /no/such/file.dat"},
        {"", VF_READ, "S0005 : Could not open file "},
        {"/no/such/file.dat", VF_APPEND, "S0005 : Could not open file /no/such/file.dat"},
        {"/no/such/dir/out.dat", VF_WRITE, "S0009 : Could not create file /no/such/dir/out.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fh.messages.clear();
        halted_flag = 0;
        EXPECT_EQ(open(c.name, c.flags, nullptr), -1);
        ASSERT_EQ(fh.messages.size(), 1u);
        EXPECT_EQ(fh.messages[0], c.message);
        EXPECT_EQ(halted_flag, 1);
    }
    halted_flag = 0;
    sim_state = SIM_READY;

    // FILE_OPEN with a status reports through it, without messages
    fh.messages.clear();
    // A deferred open with an empty name gives a closed record that the status form can open
    // later.
    int32_t id = open("", VF_READ | VF_FLAG_DEFER, nullptr);
    Str bad("/no/such/file.dat"), good(dir.file("ok.txt"));
    uint8_t status = 9;
    // With a status argument, a bad name sets NAME_ERROR with no message and no halt, and opening
    // an already open record sets STATUS_ERROR. The plain procedure reports that case as S0028.
    vhdl_file_open_status(&status, id, &bad, 0);
    EXPECT_EQ(status, NAME_ERROR);
    EXPECT_TRUE(fh.messages.empty());
    EXPECT_EQ(halted_flag, 0);
    vhdl_file_open_status(&status, id, &good, 1);
    EXPECT_EQ(status, OPEN_OK);
    vhdl_file_open_status(&status, id, &good, 1);
    EXPECT_EQ(status, STATUS_ERROR);
    vhdl_file_open_proc(id, &good, 1);
    EXPECT_EQ(fh.messages.back(), "S0028 : File already open (FILE_OPEN)");
    // Closing through the procedure keeps the record, so it can be opened again. A mode argument
    // of 0 leaves it in VF_READ mode.
    vhdl_file_close_proc(id);
    EXPECT_FALSE(find_vhdl_file(id)->open);
    vhdl_file_open_proc(id, &good, 0);
    EXPECT_TRUE(find_vhdl_file(id)->open);
    EXPECT_EQ(find_vhdl_file(id)->mode, VF_READ);

    fh.messages.clear();
    int32_t v = 0;
    array_desc_t *line = nullptr;
    // With the unknown id 99, each call reports one message and none halts. The status keeps
    // OPEN_OK from before, the line stays null, and vhdl_endfile returns 1.
    vhdl_file_open_proc(99, &good, 0);
    vhdl_file_open_status(&status, 99, &good, 0);
    vhdl_file_close_proc(99);
    vhdl_file_read(99, &v);
    vhdl_file_write(99, &v);
    textio_readline(99, &line);
    textio_writeline(99, &line);
    std::vector<std::string> expected = {
        "S0016 : Invalid file descriptor (FILE_OPEN)", "S0016 : Invalid file descriptor (FILE_OPEN)",
        "S0016 : Invalid file descriptor (FILE_CLOSE)", "S0016 : Invalid file descriptor (Read)",
        "S0016 : Invalid file descriptor (Write)", "S0017 : Attempt to read an unopened file",
        "S0017 : Attempt write to an unopened file"};
    EXPECT_EQ(fh.messages, expected);
    EXPECT_EQ(status, OPEN_OK);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(vhdl_endfile(99), 1);
    EXPECT_EQ(halted_flag, 0);
}

TEST_F(Files, StandardStreamsGoThroughTheHost)
{
    // Each read_line answer is one line. The CR before the break is dropped and "rest" after it is
    // discarded, so the second readline gets "" from the queue.
    fh.input = {"first\r\nrest", "", "x"};
    array_desc_t *line = nullptr;
    textio_readline(0, &line);
    EXPECT_EQ(text_of(line), "first");
    EXPECT_EQ(line->dims[0].low, 1);
    EXPECT_EQ(line->dims[0].high, 5);
    textio_readline(0, &line);
    EXPECT_EQ(line->dims[0].length, 0);
    EXPECT_EQ(textio_endline(&line), 1);
    textio_readline(0, &line);
    EXPECT_EQ(text_of(line), "x");
    EXPECT_EQ(textio_endline(&line), 0);
    // When read_line returns null, the readline yields an empty line rather than null.
    textio_readline(0, &line);   // end of input: an empty line
    EXPECT_EQ(line->dims[0].length, 0);

    free_line(line);
    line = make_line("hello");
    // Each writeline passes the text to the host's write_line and leaves an empty descriptor with
    // null data and high bound 0.
    textio_writeline(1, &line);
    ASSERT_NE(line, nullptr);   // an empty line, not null
    EXPECT_EQ(line->dims[0].length, 0);
    EXPECT_EQ(line->dims[0].high, 0);
    EXPECT_EQ(line->data, nullptr);
    free_line(line);
    textio_writeline(1, &line);   // null line: empty output line

    // a design's file named std_output in capitals binds standard output
    int32_t id = open("STD_OUTPUT", VF_WRITE, nullptr);
    ASSERT_GE(id, 3);
    free_line(line);
    line = make_line("via design file");
    textio_writeline(id, &line);
    std::vector<std::string> expected = {"hello", "", "via design file"};
    EXPECT_EQ(fh.lines, expected);
    free_line(line);
    // textio_endline treats a null line as at its end and returns 1.
    EXPECT_EQ(textio_endline(&line), 1);
}

TEST_F(Files, TextFileLines)
{
    std::string path = dir.file("t.txt");
    std::string longline(1500, 'a');
    // The 1500-character middle line is read as 1023 characters and then 477. "\r\n" counts as one
    // break, and the last line is read even without a newline.
    bvtest::write_file(path, "one\r\n" + longline + "\nlast");
    int32_t id = open(path, VF_READ, nullptr);
    ASSERT_GE(id, 3);
    std::vector<std::string> got;
    array_desc_t *line = nullptr;
    while (!vhdl_endfile(id)) {
        textio_readline(id, &line);
        got.push_back(text_of(line));
    }
    std::vector<std::string> expected = {"one", std::string(1023, 'a'), std::string(477, 'a'),
                                         "last"};
    EXPECT_EQ(got, expected);
    // A readline after the end of the file yields an empty line.
    textio_readline(id, &line);
    EXPECT_EQ(line->dims[0].length, 0);
    vhdl_file_close(id);

    std::string out = dir.file("o.txt");
    id = open(out, VF_WRITE, nullptr);
    free_line(line);
    line = make_line("abc");
    textio_writeline(id, &line);
    // The first writeline empties the line, so the second writes an empty line, and so does the
    // null line after free_line. The 1500-character line is written whole.
    textio_writeline(id, &line);
    free_line(line);
    textio_writeline(id, &line);
    line = make_line(longline);
    textio_writeline(id, &line);
    vhdl_file_close(id);
    EXPECT_EQ(bvtest::read_file(out), "abc\n\n\n" + longline + "\n");
    free_line(line);
}

TEST(StringArg, CutsAt1023)
{
    std::string s(1500, 'x');
    array_desc_t d{s.data(), {{1, 1, 1500, 1500}}};
    // The text is cut to 1023 characters and is freed by the caller. A null descriptor gives "".
    char *t = string_arg_text(&d);
    EXPECT_EQ(strlen(t), 1023u);
    free(t);
    t = string_arg_text(nullptr);
    EXPECT_STREQ(t, "");
    free(t);
}

} // namespace
