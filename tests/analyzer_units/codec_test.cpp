// Field codec and object-file header.
#include <cstring>

#include "bfield.h"
#include "units_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class CodecTest : public UnitsTest {};

TEST_F(CodecTest, FieldsHaveTheirExactBytes) {
    std::string path = temp_path("fields.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Separators in the format write no bytes. Each %d writes 4 little-endian bytes and %f writes
    // the 8 bytes of a double (1.0 ends in F0 3F). %s writes the text plus a NUL, so "" is a
    // single zero byte. %c writes one byte (0x1FF keeps only FF) and %l writes 4 bytes (-2 is FE
    // FF FF FF). That is 4+4+8+3+1+1+4 = 25 bytes.
    bprintf(f, "%d,%d\n", 1, 2);
    bprintf(f, "%f\n", 1.0);
    bprintf(f, "%s\n", "ab");
    bprintf(f, "%s\n", "");
    bprintf(f, "%c,%l\n", 0x1FF, -2);
    std::fclose(f);
    Bytes want = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x61, 0x62, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(file_bytes(path), want);

    // bscanf takes no file and reads from the global object_stream. Its fields need not be grouped
    // as they were written: this one call reads what three bprintf calls produced.
    object_stream = std::fopen(path.c_str(), "rb");
    int32_t a, b, l;
    double d;
    char s1[OBJECT_TEXT_MAX + 1], s2[OBJECT_TEXT_MAX + 1], c;
    bscanf("%d,%d,%f,%s,%s\n", &a, &b, &d, s1, s2);
    bscanf("%c,%l\n", &c, &l);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(d, 1.0);
    EXPECT_STREQ(s1, "ab");
    EXPECT_STREQ(s2, "");
    EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
    EXPECT_EQ(l, -2);
    // End of file inside a field.
    EXPECT_THROW(bscanf("%d\n", &a), FatalStop);
    // Besides throwing FatalStop, the failed read leaves the C0190 message in the captured output.
    EXPECT_NE(messages().find("Error C0190 : Error reading object file"), std::string::npos);
}

TEST_F(CodecTest, OverlongTextIsRejectedNotOverrun) {
    std::string path = temp_path("long.bin");
    // The 3000 bytes hold no NUL. The text reader must stop at OBJECT_TEXT_MAX and report C0179
    // instead of filling buf past its end.
    put_bytes(path, Bytes(3000, 'x'));
    object_stream = std::fopen(path.c_str(), "rb");
    char buf[OBJECT_TEXT_MAX + 1];
    EXPECT_THROW(bscanf("%s\n", buf), FatalStop);
    EXPECT_NE(messages().find("C0179 : Invalid object file"), std::string::npos);
}

TEST_F(CodecTest, HeaderCarriesLanguageAndSourcePath) {
    for (bool v93 : {true, false}) {
        start(v93);
        std::string path = temp_path(v93 ? "h93.an" : "h87.an");
        // create_object_file writes the header for the given source path. The file only appears
        // under path when commit_object_file succeeds.
        std::FILE* f = create_object_file(path.c_str(), "/src/top.vhd");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // Nothing is in place before the commit.
        EXPECT_TRUE(file_bytes(path).empty());
        ASSERT_TRUE(commit_object_file());
        // The last of the seven fixed bytes carries the mode, 0x5D for VHDL'93 and 0x57 for
        // VHDL'87. The source path follows with a closing NUL.
        Bytes want = {0x0D, 0xA3, 0x04, 0x42, 0xD7, 0x09, static_cast<unsigned char>(v93 ? 0x5D : 0x57)};
        for (char ch : std::string("/src/top.vhd")) want.push_back(static_cast<unsigned char>(ch));
        want.push_back(0);
        EXPECT_EQ(file_bytes(path), want);
    }
}

TEST_F(CodecTest, HeaderChecks) {
    // This accepted header is the base that each case changes. Setting byte 5 to 8 or 10 gives
    // C0180, and byte 6 holds the mode.
    Bytes good = {0x0D, 0xA3, 0x04, 0x42, 0xD7, 0x09, 0x5D, '/', 'a', 0};
    struct Case {
        const char* what;
        Bytes bytes;
        bool vhdl93;
        const char* message;  // null: accepted
    };
    Bytes bad_magic = good;
    bad_magic[2] = 0x05;
    Bytes v8 = good, v10 = good, w = good, other_lang = good;
    v8[5] = 8;
    v10[5] = 10;
    w[6] = 'W';
    other_lang[6] = 'x';
    Bytes no_nul = {0x0D, 0xA3, 0x04, 0x42, 0xD7, 0x09, 0x5D, '/', 'a'};
    const Case cases[] = {
        {"sound", good, true, nullptr},
        {"short", Bytes(good.begin(), good.begin() + 5), true, "C0179 : Invalid object file"},
        {"magic", bad_magic, true, "C0179 : Invalid object file"},
        {"version 8", v8, true, "C0180 : Incompatible object file "},
        {"version 10", v10, true, "C0180 : Incompatible object file "},
        {"93 in 87 mode", good, false, "C0181 : Can not load VHDL'93 object file in VHDL'87 mode"},
        {"87 in 93 mode", w, true, nullptr},
        {"87 in 87 mode", w, false, nullptr},
        {"other language byte", other_lang, false, nullptr},
        {"path without end", no_nul, true, "C0179 : Invalid object file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.vhdl93);
        std::string path = temp_path("hdr.an");
        put_bytes(path, c.bytes);
        std::string source;
        // A refused header yields null and counts exactly one error. An accepted one returns the
        // path "/a" and prints nothing.
        std::FILE* f = open_object_file(path.c_str(), &source);
        std::string out = messages();
        if (!c.message) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(source, "/a");
            EXPECT_EQ(out, "");
            std::fclose(f);
        } else {
            EXPECT_EQ(f, nullptr);
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            EXPECT_EQ(actx().error_count, 1);
        }
    }
    // A file that cannot be opened gives null without any message, and the source pointer may be
    // null.
    EXPECT_EQ(open_object_file(temp_path("missing.an").c_str(), nullptr), nullptr);
    EXPECT_EQ(messages(), "");
}

} // namespace
