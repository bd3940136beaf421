// Design-data model and its text format.
#include "kvt.h"
#include "dbhost.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Runs a writer against an open_memstream stream and returns everything it wrote. buf and len are
// only valid after fclose flushes the stream, so the text is copied after closing and the buffer
// is then freed.
std::string write_with(void (*fn)(FILE*, void*), void* v)
{
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    fn(f, v);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}
// The captureless lambda converts to the plain function pointer that write_with takes. The value
// travels as void* and is cast back to the type of v through decltype.
#define WRITE(fn, v) write_with([](FILE* out_, void* x_) { fn(out_, (decltype(v))x_); }, (void*)(v))

// Runs a reader over the text in place through fmemopen and passes on its result: 0 when it
// succeeds and 1 when it fails, as the tests below expect. The text must outlive the call.
template <class T>
int read_from(const std::string& text, int (*fn)(FILE*, T**), T** out)
{
    FILE* f = fmemopen((void*)text.data(), text.size(), "r");
    int r = fn(f, out);
    fclose(f);
    return r;
}

// Each internal_error text is followed by ';', so the test can count how many errors were raised.
struct RecordingHost : DesignHost {
    std::string errors;
    void internal_error(const char* t) override { errors += t; errors += ";"; }
};

tmstring S(const char* s) { return new_tmstring(s); }

TEST(KvtWriter, FileItemExample)
{
    // The expected text shows the written form. Fields are separated by ",\n" and null lists print
    // as "[]". The null buffer pointer adds an empty field after "0,", and the breakpoint 12
    // appears as "(12)" inside its list.
    tobj* o = new_FileType(nullptr, new_tfile(S("a.vhd"), nullptr, nullptr, 0, nullptr, nullptr, new_tbreakpoint(12)));
    EXPECT_EQ(WRITE(fprint_tobj, o),
              "(FileType  (\"a.vhd\",\n[]\n,\n[]\n,\n0,\n,\n[]\n,\n[(12)\n]\n)\n)\n");
    free_tobj(o);
}

TEST(KvtWriter, ProjectExample)
{
    tproject* p = new_tproject(S("/p/x.prj"), S("lib"), nullptr, nullptr, 0, nullptr, nullptr, 1000, nullptr, nullptr);
    std::string text = WRITE(fprint_tproject, p);
    // Null text fields print as "@". The field between 1000 and the last list is empty, like the
    // buffer field of a file.
    EXPECT_EQ(text, "(\"/p/x.prj\",\n\"lib\",\n@,\n@,\n0,\n@,\n@,\n1000,\n,\n[]\n)\n");
    tproject* back = nullptr;
    ASSERT_EQ(read_from(text, fscan_tproject, &back), 0) << last_read_error;
    EXPECT_STREQ(back->search_path, "lib");
    EXPECT_EQ(back->target, nullptr);
    EXPECT_EQ(back->number, 1000);
    // Writing the value read back reproduces the same text; the round-trip tests below rely on
    // this.
    EXPECT_EQ(WRITE(fprint_tproject, back), text);
    free_tproject(back);
    free_tproject(p);
}

TEST(KvtWriter, Forms)
{
    EXPECT_EQ(WRITE(fprint_tconfigunit, new_EOpen()), "(EOpen)\n");
    // A null constructor value prints as "@ ", with a trailing space and no newline.
    EXPECT_EQ(WRITE(fprint_tunit, (tunit*)nullptr), "@ ");
    tproject* p = new_tproject(nullptr, nullptr, nullptr, nullptr, -1, nullptr, nullptr, 0, nullptr, nullptr);
    // A negative number is written in parentheses, here as "(-1)".
    EXPECT_NE(WRITE(fprint_tproject, p).find("(-1)"), std::string::npos);
    free_tproject(p);
    tname* l = append_tname_list(new_tname(S("a")), new_tname(S("b\"\\\n\x01\xe9")), nullptr);
    // Quote and backslash get a backslash and newline becomes \n. Other bytes outside printable
    // ASCII are written as three octal digits: 0x01 as \001 and 233 as \351.
    EXPECT_EQ(WRITE(fprint_tname_list, l), "[(\"a\")\n,(\"b\\\"\\\\\\n\\001\\351\")\n]\n");
    free_tname_list(l);
    // Control bytes that have a C letter escape use it, and other control bytes and 127 use octal.
    // The single quote is escaped, while plain letters pass unchanged.
    struct { int byte; const char* form; } esc[] = {
        {8, "\\b"}, {9, "\\t"}, {11, "\\v"}, {12, "\\f"}, {13, "\\r"}, {'\'', "\\'"}, {'A', "A"},
        {0, "\\000"}, {31, "\\037"}, {127, "\\177"}, {233, "\\351"}};
    for (auto& e : esc)
        EXPECT_STREQ(tm_escape_char(e.byte), e.form) << e.byte;
}

TEST(KvtText, RoundTrip)
{
    // The design mixes constructor kinds across units, ports, declarations, a configuration spec,
    // a context clause and an enumeration type, so the round trip covers many tags at once.
    tobj* port = new_FormalType(nullptr, new_tformal(new_ESignal(), S("clk"), 3, new_EInput(), S("bit"), 0));
    tobj* sig = new_DeclarationType(nullptr, new_EDataObject(new_EConstant(), S("c"), 7, S("integer")));
    tobj* cfg = new_DeclarationType(nullptr, new_EConfigspec(new_EListed(new_tname(S("u1"))), S("comp"),
                                                             new_EEntityRef(S("e"), nullptr)));
    tobj* ctx = new_ContextType(nullptr, new_EPackageRef(S("std_logic_1164"), S("ieee")));
    tobj* units = new_UnitType(nullptr, new_Eentity(S("top"), 2, ctx, nullptr, port, append_tobj_list(sig, cfg, nullptr)));
    ttypedecl* ty = new_ttypedecl(S("st"), new_TDEnumeration(append_tliteral_list(new_tliteral(S("a")), new_tliteral(S("b")), nullptr)), (void*)0x1234);
    tfile* f = new_tfile(S("/x/a.vhd"), units, new_tname(S("b.vhd+")), 99, (void*)0x55, ty, nullptr);
    std::string text = WRITE(fprint_tfile, f);
    tfile* back = nullptr;
    ASSERT_EQ(read_from(text, fscan_tfile, &back), 0) << last_read_error;
    // The buffer and node pointers are not written, so they come back null. The test copies them
    // from the original before compare_tfile, so only the written data is compared.
    EXPECT_EQ(back->buffer, nullptr);
    EXPECT_EQ(back->types->node, nullptr);
    back->buffer = f->buffer;
    back->types->node = f->types->node;
    EXPECT_EQ(compare_tfile(f, back), 0);
    EXPECT_EQ(WRITE(fprint_tfile, back), text);
    // Lists owned by a constructor value point back at that value's record.
    tunit* u = back->units->payload.unit;
    // The head of the declarations list keeps a null back pointer; only the following element
    // points back at the unit record.
    EXPECT_EQ(u->Eentity.declarations->back, nullptr);
    EXPECT_EQ((void*)u->Eentity.declarations->next->back, (void*)u);
    free_tfile(f);
    free_tfile(back);
}

TEST(KvtText, LongTextIsNotCut)
{
    // 2000 characters must come back whole, so the reader may not cut texts at a fixed length.
    std::string big(2000, 'x');
    tname* n = new_tname(S(big.c_str()));
    tname* back = nullptr;
    ASSERT_EQ(read_from(WRITE(fprint_tname, n), fscan_tname, &back), 0);
    EXPECT_EQ(std::string(back->name), big);
    free_tname(n);
    free_tname(back);
}

TEST(KvtText, AcceptedVariants)
{
    // Accepted forms include extra whitespace, an outer pair of parentheses, "@" elements (which
    // are dropped) and "||" comments running to the end of the line. A null expect means reading
    // must fail with result 1.
    struct { const char* in; const char* expect; } cases[] = {
        {"[]", "[]\n"},
        {"[  \n ]", "[]\n"},
        {"([])", "[]\n"},
        {"[@ ,(12)\n]", "[(12)\n]\n"},
        {"[(1)\n, (2)]", "[(1)\n,(2)\n]\n"},
        {"|| comment\n[(1) || more\n]", "[(1)\n]\n"},
        {"[((4)]", nullptr},
    };
    for (auto& c : cases) {
        tbreakpoint* l = nullptr;
        int r = read_from(c.in, fscan_tbreakpoint_list, &l);
        if (c.expect) {
            EXPECT_EQ(r, 0) << c.in << ": " << last_read_error;
            EXPECT_EQ(WRITE(fprint_tbreakpoint_list, l), c.expect) << c.in;
        } else {
            EXPECT_EQ(r, 1) << c.in;
        }
        free_tbreakpoint_list(l);
    }
    // A constructor without fields may appear bare or inside one or two pairs of parentheses.
    const char* open_forms[] = {"EOpen", "(EOpen)", "((EOpen))"};
    for (const char* in : open_forms) {
        tconfigunit* v = nullptr;
        EXPECT_EQ(read_from(in, fscan_tconfigunit, &v), 0) << in;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->tag, (kword)EOpen_tag);
        free_tconfigunit(v);
    }
    // v starts non-null to prove the reader stores null for "(@)" rather than leaving the variable
    // untouched.
    tconfigunit* v = (tconfigunit*)1;
    EXPECT_EQ(read_from("(@)", fscan_tconfigunit, &v), 0);
    EXPECT_EQ(v, nullptr);
    // A text may use octal escapes, C letter escapes and surrounding parentheses. An unknown
    // escape such as \x keeps the character after the backslash.
    const char* texts[][2] = {{"\"\\101\"", "A"}, {"\"\\18\"", "\x10"}, {"((\"q\\\"\\x\"))", "q\"x"}, {"\"\\n\\t\"", "\n\t"}};
    for (auto& t : texts) {
        tmstring s = nullptr;
        FILE* f = fmemopen((void*)t[0], strlen(t[0]), "r");
        EXPECT_EQ(fscan_tmstring(f, &s), 0) << t[0];
        fclose(f);
        EXPECT_STREQ(s, t[1]);
        free_tmstring(s);
    }
    long n = 0;
    // Integers may be parenthesised. Two are read one after the other from one stream, so the
    // reader must stop right after the first number.
    FILE* f = fmemopen((void*)"(-7) -8", 7, "r");
    EXPECT_EQ(fscan_int(f, &n), 0);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(fscan_int(f, &n), 0);
    EXPECT_EQ(n, -8);
    fclose(f);
}

// Damaged inputs: the reader fails with its text, keeping what it built.
TEST(KvtText, DamagedInputs)
{
    enum Kind { OBJ, TDEF, UNIT, BPL, FILEV, TNAME };
    // Each case names the reader to use and the exact last_read_error text. A constructor name
    // longer than 18 characters is refused with the part read so far. End of input inside a
    // tmstring is reported as code 0xff.
    struct { Kind k; const char* in; const char* error; } cases[] = {
        {TDEF, "(TDSub)", "bad constructor for ttypedef: 'TDSub'"},
        {OBJ, "(Filetype)", "bad constructor for tobj: 'Filetype'"},
        {OBJ, "(ABCDEFGHIJKLMNOPQRST)", "Constructor name too long; all I got was `ABCDEFGHIJKLMNOPQR'"},
        {OBJ, "(-x)", "Expected constructor name but got char '-'"},
        {OBJ, "", "Expected constructor name but got EOF"},
        {OBJ, "(FileType  @ )", "Expected character '(' but got char '@'"},
        {UNIT, "(Eentity", "tmstring expected, but got ascii code 0xff"},
        {UNIT, "(Eentity x", "tmstring expected, but got ascii code 0x78"},
        {UNIT, "(Eentity \"e\" x", "unsigned long expected"},
        {UNIT, "(Eentity \"e\n\"", "newline in tmstring"},
        {BPL, "[", "unexpected end of file"},
        {BPL, "[(1)", "unexpected end of file"},
        {BPL, "[(1)\n,", "Expected character '(' but got EOF"},
        {BPL, "[(1) ;", "Expected character ']' but got char ';'"},
        {BPL, "(1)", "Expected character '[' but got char '1'"},
        {BPL, "[(1), @ ]", "Expected character '(' but got char '@'"},
        {BPL, "[| x", "fscanspace(): single '|' found"},
        {BPL, "| x", "Expected character '[' but got char 'x'"},
        {BPL, "[(1)\x01", "Expected character ']' but got char 0x01"},
        {FILEV, "(\"a\" []", "Expected character ',' but got char '['"},
        {TNAME, "(\"abc", nullptr},      // end of input inside a text: no new text
    };
    for (auto& c : cases) {
        // The marker shows whether a failing reader wrote a message at all; the TNAME case expects
        // it to stay.
        strcpy(last_read_error, "unchanged");
        int r = 0;
        switch (c.k) {
        // The value is freed even after a failure, so the reader must leave it either null or a
        // partial value that can be freed.
        case OBJ: { tobj* v; r = read_from(c.in, fscan_tobj, &v); free_tobj(v); break; }
        // An unknown constructor name leaves the result null.
        case TDEF: { ttypedef* v; r = read_from(c.in, fscan_ttypedef, &v); EXPECT_EQ(v, nullptr); break; }
        case UNIT: {
            tunit* v; r = read_from(c.in, fscan_tunit, &v);
            ASSERT_NE(v, nullptr) << c.in;   // partial value is kept
            EXPECT_EQ(v->tag, (kword)Eentity_tag);
            free_tunit(v);
            break;
        }
        case BPL: { tbreakpoint* v; r = read_from(c.in, fscan_tbreakpoint_list, &v); free_tbreakpoint_list(v); break; }
        // Fields read before the error are kept; here the name "a" survives the failure on the
        // next field.
        case FILEV: { tfile* v; r = read_from(c.in, fscan_tfile, &v); EXPECT_STREQ(v->name, "a"); free_tfile(v); break; }
        // Input that ends inside the text leaves the name null.
        case TNAME: { tname* v; r = read_from(c.in, fscan_tname, &v); EXPECT_EQ(v->name, nullptr); free_tname(v); break; }
        }
        EXPECT_EQ(r, 1) << c.in;
        EXPECT_STREQ(last_read_error, c.error ? c.error : "unchanged") << c.in;
    }
}

TEST(KvtModel, CompareCopyAndLists)
{
    // Null is accepted by compare, copy and free: two nulls compare equal and copying null gives
    // null.
    EXPECT_EQ(compare_tobj(nullptr, nullptr), 0);
    EXPECT_EQ(copy_tobj(nullptr), nullptr);
    free_tobj(nullptr);
    tinstancespec *all = new_EAll(), *all2 = new_EAll(), *oth = new_EOthers();
    // Different constructors order by tag, with EAll before EOthers, and null sorts before any
    // value.
    EXPECT_EQ(compare_tinstancespec(all, oth), -1);
    EXPECT_EQ(compare_tinstancespec(all, all2), 0);
    EXPECT_EQ(compare_tinstancespec(nullptr, all), -1);
    free_tinstancespec(all); free_tinstancespec(all2); free_tinstancespec(oth);

    auto names = [](std::initializer_list<const char*> ns) {
        tname* l = nullptr;
        for (const char* n : ns)
            l = append_tname_list(l, new_tname(new_tmstring(n)), nullptr);
        return l;
    };
    tname *ab = names({"a", "b"}), *a = names({"a"}), *abc = names({"a", "b", "c"});
    // Lists compare element by element, and when one list is a prefix of the other, the longer
    // list is greater.
    EXPECT_EQ(compare_tname_list(ab, a), 1);
    EXPECT_EQ(compare_tname_list(ab, abc), -1);
    tinstancespec *l1 = new_EListed(copy_tname_list(ab)), *l2 = new_EListed(copy_tname_list(a));
    EXPECT_EQ(compare_tinstancespec(l1, l2), 1);
    free_tinstancespec(l1); free_tinstancespec(l2);

    // Items with equal payloads but different views differ.
    tobj* x = new_BlockType((void*)1, new_tblock(S("b"), 1, nullptr, nullptr));
    tobj* y = copy_tobj(x);
    EXPECT_EQ(compare_tobj(x, y), 0);
    y->view = (void*)2;
    EXPECT_NE(compare_tobj(x, y), 0);
    free_tobj(x); free_tobj(y);

    // A copied file shares its bound buffer.
    int buffer;
    // copy_tfile keeps the same buffer pointer rather than copying what it points to.
    tfile* f = new_tfile(S("f"), nullptr, copy_tname_list(abc), 0, &buffer, nullptr, nullptr);
    tfile* g = copy_tfile(f);
    EXPECT_EQ(g->buffer, &buffer);
    EXPECT_EQ(compare_tfile(f, g), 0);
    free_tfile(g); free_tfile(f);

    // Append and back links.
    tname* one = new_tname(S("1"));
    tname* two = new_tname(S("2"));
    // Appending to a null list returns the new element as the list.
    EXPECT_EQ(append_tname_list(nullptr, one, two), one);
    EXPECT_EQ(append_tname_list(one, two, (tname*)0x10), one);
    EXPECT_EQ(one->next, two);
    // The third argument of append ends up in the head's back field.
    EXPECT_EQ(one->back, (tname*)0x10);
    append_tname_list(one, new_tname(S("3")), nullptr);
    // link_tname_list sets back on every element after the head and leaves the head's back as it
    // was.
    link_tname_list((tname*)0x20, one);
    EXPECT_EQ(one->back, (tname*)0x10);
    EXPECT_EQ(two->back, (tname*)0x20);
    EXPECT_EQ(two->next->back, (tname*)0x20);
    free_tname_list(one);
    free_tname_list(ab); free_tname_list(a); free_tname_list(abc);

    tobj* single = new_BlockType(nullptr, nullptr);
    // Deleting index 0 from a one-element list leaves an empty list.
    EXPECT_EQ(delete_tobj_list(single, 0), nullptr);
    tproject* p = append_tproject_list(new_tproject(S("a"), 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                       new_tproject(S("b"), 0, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    tproject* extra = new_tproject(S("c"), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Inserting at position 5 in a two-element list puts the item at the end and ends the list
    // there.
    p = insert_tproject_list(p, 5, extra, p);
    EXPECT_EQ(p->next->next, extra);
    EXPECT_EQ(extra->next, nullptr);
    free_tproject_list(p);
}

TEST(KvtModel, BadTagGoesToHost)
{
    RecordingHost host;
    DesignHost* old = set_design_host(&host);
    tobj* o = new_BlockType(nullptr, nullptr);
    // 9 is not a valid tobj tag. Writing gives "()", copying gives null, and free also reports, so
    // three calls give three "bad tag" errors.
    o->tag = 9;
    EXPECT_EQ(WRITE(fprint_tobj, o), "()\n");
    EXPECT_EQ(copy_tobj(o), nullptr);
    free_tobj(o);
    EXPECT_EQ(host.errors, "bad tag;bad tag;bad tag;");
    set_design_host(old);
}

TEST(KvtFile, ReadAndWrite)
{
    // mkstemp makes a unique file; its descriptor is closed because write_tfile_file opens the
    // file by path.
    char path[] = "/tmp/kvtXXXXXX";
    int fd = mkstemp(path);
    close(fd);
    tfile* f = new_tfile(S("a.vhd"), nullptr, nullptr, 5, nullptr, nullptr, nullptr);
    // write_tfile_file returns 1 on success and 0 on failure.
    EXPECT_EQ(write_tfile_file(f, path), 1);
    tfile* g = read_tfile_file(path);
    EXPECT_EQ(compare_tfile(f, g), 0);
    free_tfile(f); free_tfile(g);
    unlink(path);
    // A file that cannot be opened reads as null.
    EXPECT_EQ(read_tfile_file("/nonexistent/x.vpt"), nullptr);
    EXPECT_EQ(write_tfile_file(nullptr, "/nonexistent/x.vpt"), 0);
}

} // namespace
