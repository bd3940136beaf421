// Library index files: lines, entry replacement, lookups, the writer and
// the index update.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <cstring>

#include "libindex.h"
#include "objfile.h"
#include "scopes.h"
#include "units_fixture.h"

namespace {

// The line count goes first as 4 little-endian bytes, and each line ends in CR LF. For three lines
// the file starts 03 00 00 00.
std::string index_bytes(const std::vector<std::string>& lines) {
    std::string s(4, '\0');
    uint32_t n = static_cast<uint32_t>(lines.size());
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The current index is freed first so each load starts from an empty list. The bytes then pass
// through a temporary file.
void load_index(const std::string& bytes) {
    free_library_index();
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    read_library_index(f);
    std::fclose(f);
}

// Entries are rendered from the list head as path|unit|kind|entity. A kind of 0 shows as "0" and a
// missing entity as "-".
std::string entries() {
    std::string s;
    for (LibIndexEntry* e = library_index_head(); e; e = e->next) {
        s += std::string(e->object_path) + "|" + e->unit_name + "|" + (e->kind ? std::string(1, e->kind) : "0") + "|" +
             (e->entity_name ? e->entity_name : "-") + ";";
    }
    return s;
}

TEST(IndexLines, Parse) {
    struct Case {
        const char* line;
        bool ok;
        char kind;
        const char* path;
        const char* unit;
        const char* entity;  // null: none
    };
    // A line is: path, byte A8, unit, byte A9, kind letter, then for architectures a space and the
    // entity. Without A8 the path and unit split at the space, and without A9 the rest is the
    // unit; both forms give kind 0. A line with neither separator is refused, as is an empty one.
    const Case cases[] = {
        {"/w/e.an\xA8" "e\xA9" "E", true, 'E', "/w/e.an", "e", nullptr},
        {"/w/e.an\xA8" "a\xA9" "A e", true, 'A', "/w/e.an", "a", "e"},
        {"/w/p.an\xA8" "Pkg\xA9" "P", true, 'P', "/w/p.an", "Pkg", nullptr},
        {"/w/old.an unit", true, 0, "/w/old.an", "unit", nullptr},
        {"/w/x.an\xA8" "u", true, 0, "/w/x.an", "u", nullptr},
        {"lonely", false, 0, "", "", nullptr},
        {"", false, 0, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IndexLine l;
        EXPECT_EQ(parse_index_line(c.line, &l), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_STREQ(l.object_path, c.path);
        EXPECT_STREQ(l.unit_name, c.unit);
        EXPECT_EQ(l.has_entity, c.entity != nullptr);
        if (c.entity) {
            EXPECT_STREQ(l.entity_name, c.entity);
        }
    }
    // Fields are cut, never overrun.
    std::string long_line(3000, 'p');
    long_line += "\xA8u\xA9" "E";
    IndexLine l;
    EXPECT_TRUE(parse_index_line(long_line.c_str(), &l));
    // Of the 3000 path bytes only INDEX_FIELD_MAX are kept, and the line still parses.
    EXPECT_EQ(std::strlen(l.object_path), static_cast<size_t>(INDEX_FIELD_MAX));
}

TEST(IndexList, ReplacementDropAndOrder) {
    load_index(index_bytes({"/w/e.an\xA8" "e\xA9" "E", "/w/e.an\xA8" "a\xA9" "A e", "/w/f.an\xA8" "a\xA9" "A f",
                            "/w/g.an\xA8" "a\xA9" "E", "/w/old.an olds"}));
    // Reverse file order; architectures of different entities and an entity
    // of the same name all stay.
    EXPECT_EQ(entries(), "/w/old.an|olds|0|-;/w/g.an|a|E|-;/w/f.an|a|A|f;/w/e.an|a|A|e;/w/e.an|e|E|-;");
    // The same architecture of the same entity from another file replaces it.
    add_index_entry(new_index_entry('A', "/w/h.an", "a", "e"));
    // h.an's architecture a of e replaces the one in e.an and goes to the head. The a entries of
    // g.an (an entity) and f.an (of entity f) stay.
    EXPECT_EQ(entries(), "/w/h.an|a|A|e;/w/old.an|olds|0|-;/w/g.an|a|E|-;/w/f.an|a|A|f;/w/e.an|e|E|-;");
    // Units compare with letter case, so FOO does not replace foo ...
    add_index_entry(new_index_entry('E', "/w/x.an", "foo", nullptr));
    add_index_entry(new_index_entry('E', "/w/y.an", "FOO", nullptr));
    // 5 entries after the replacement, plus foo and FOO, make 7.
    EXPECT_EQ(library_index_count(), 7);
    // ... but an object's base name drops entries ignoring case.
    drop_index_entries_of_object("/other/X.vhd.an");
    drop_index_entries_of_object("/w/E.an");
    // Between them, the two drops remove the entries of /w/x.an (despite the other directory and X
    // against x) and of /w/e.an. y.an's FOO stays.
    EXPECT_EQ(entries(), "/w/y.an|FOO|E|-;/w/h.an|a|A|e;/w/old.an|olds|0|-;/w/g.an|a|E|-;/w/f.an|a|A|f;");
    // Base names need equal length.
    drop_index_entries_of_object("/w/ff.an");
    // ff is longer than f, so f.an's entry stays and the count is still 5.
    EXPECT_EQ(library_index_count(), 5);
    free_library_index();
    EXPECT_EQ(library_index_head(), nullptr);
}

TEST(IndexList, ShortFileAndHugeCount) {
    std::string b = index_bytes({"/w/e.an\xA8" "e\xA9" "E"});
    // The count bytes 50 00 00 7F give 0x7F000050, far beyond the one line present. Only the lines
    // actually there are read.
    b[0] = '\x50';
    b[3] = '\x7F';  // a count far beyond the lines
    load_index(b);
    EXPECT_EQ(library_index_count(), 1);
    // Two bytes cannot hold the 4-byte count, so no entry is read.
    load_index("\x01\x00");
    EXPECT_EQ(library_index_count(), 0);
}

TEST(IndexWriter, WritesTheSpecifiedFormAndReadsBack) {
    free_library_index();
    add_index_entry(new_index_entry('E', "/w/e.an", "e", nullptr));
    add_index_entry(new_index_entry('A', "/w/e.an", "a", "e"));
    add_index_entry(new_index_entry(0, "/w/old.an", "o", nullptr));
    std::FILE* f = std::tmpfile();
    // The writer emits from the head, so the file lists entries in the reverse of the order they
    // were added.
    ASSERT_TRUE(write_library_index(f));
    std::rewind(f);
    std::string got(256, '\0');
    got.resize(std::fread(got.data(), 1, got.size(), f));
    // Kind 0 is written as a NUL byte after A9. With no entity, no space or entity follows.
    std::string want = index_bytes({std::string("/w/old.an\xA8o\xA9") + '\0', "/w/e.an\xA8" "a\xA9" "A e",
                                    "/w/e.an\xA8" "e\xA9" "E"});
    EXPECT_EQ(got, want);
    std::rewind(f);
    read_library_index(f);
    std::fclose(f);
    // Reading reverses the order once more, so the list comes back in the order the entries were
    // added.
    EXPECT_EQ(entries(), "/w/e.an|e|E|-;/w/e.an|a|A|e;/w/old.an|o|0|-;");
    free_library_index();
}

class IndexFiles : public UnitsTest {};

TEST_F(IndexFiles, LookupsReadSourcesFromObjectHeaders) {
    std::string e_an = temp_path("le.an"), p_an = temp_path("lp.an"), old_an = temp_path("lold.an");
    put_bytes(e_an, {0x0D, 0xA3, 0x04, 0x42, 0xD7, 0x09, 0x5D, '/', 's', '/', 'e', '.', 'v', 'h', 'd', 0});
    // p_an's path has no closing NUL.
    put_bytes(p_an, {0x0D, 0xA3, 0x04, 0x42, 0xD7, 0x09, 0x5D, '/', 's', '/', 'p'});  // ends inside the path
    // old_an has version byte 6 and no path.
    put_bytes(old_an, {0x0D, 0xA3, 0x04, 0x42, 0xD7, 0x06, 0x5D});
    load_index(index_bytes({e_an + "\xA8" "E1\xA9" "E", e_an + "\xA8" "A1\xA9" "A E1", p_an + "\xA8" "Pk\xA9" "P",
                            old_an + "\xA8" "C1\xA9" "C", temp_path("gone.an") + "\xA8" "G\xA9" "E"}));
    auto s = [](const char* p) { return std::string(p ? p : "(none)"); };
    // Entity lookup ignores case (e1 finds E1) and skips packages (pk gives none). C1, in lold.an
    // with no path in its header, yields the object path with .an replaced by .vhd. gone.an does
    // not exist and yields none.
    EXPECT_EQ(s(index_find_entity_source("e1")), "/s/e.vhd");
    EXPECT_EQ(s(index_find_entity_source("C1")), temp_path("lold.vhd"));
    EXPECT_EQ(s(index_find_entity_source("g")), "(none)");
    EXPECT_EQ(s(index_find_entity_source("pk")), "(none)");
    // The package source is the path read up to the end of p_an, even without a closing NUL.
    EXPECT_EQ(s(index_find_package_source("PK")), "/s/p");
    // Architecture lookup matches on whichever of the entity and architecture names is given, and
    // on both when both are.
    EXPECT_EQ(s(index_find_architecture_source("e1", nullptr)), "/s/e.vhd");
    EXPECT_EQ(s(index_find_architecture_source(nullptr, "a1")), "/s/e.vhd");
    EXPECT_EQ(s(index_find_architecture_source("other", "a1")), "(none)");
    // Positions: entries of one object file count once.
    std::vector<std::string> seen;
    // index_nth_source takes the position by pointer and sets it to -1 after the last source,
    // which ends the loop. The order follows the list. Missing gone.an still takes a position, and
    // e_an's two entries give one source.
    for (int n = 0; n != -1;) seen.push_back(s(index_nth_source(&n)));
    EXPECT_EQ(seen, (std::vector<std::string>{"(none)", temp_path("lold.vhd"), "/s/p", "/s/e.vhd"}));
    int beyond = 9;
    // A position past the end returns null and is set to -1.
    EXPECT_EQ(index_nth_source(&beyond), nullptr);
    EXPECT_EQ(beyond, -1);
    free_library_index();
}

TEST_F(IndexFiles, UpdateUsesOneNameAndLeavesNoTemporaryFile) {
    std::string dir = temp_path("ix");
    mkdir(dir.c_str(), 0777);
    std::string upper = dir + "/WORK.lib", lower = dir + "/work.lib";
    std::string old = index_bytes({"/w/keep.an\xA8" "k\xA9" "E", "/w/u.an\xA8" "gone\xA9" "E"});
    put_bytes(lower, std::vector<unsigned char>(old.begin(), old.end()));
    SymObject* e = declare(name_id("NewE"), KIND_ENTITY);
    SymObject* a = declare_unchecked(name_id("Arc"), KIND_ARCHITECTURE);
    pl<ArchitecturePayload>(a)->entity = e;
    RegionList* units = outermost_scope()->region;
    // Read and written under the lower-case name, whatever the option's case.
    update_library_index(upper.c_str(), "/w/U.an", units);
    EXPECT_EQ(index_file_name(upper.c_str()), lower);
    std::string got(reinterpret_cast<const char*>(file_bytes(lower).data()), file_bytes(lower).size());
    EXPECT_EQ(got, index_bytes({"/w/U.an\xA8NewE\xA9" "E", "/w/U.an\xA8" "Arc\xA9" "A NewE", "/w/keep.an\xA8" "k\xA9" "E"}));
    EXPECT_FALSE(std::ifstream(upper).good());
    // Only the index is left in the directory.
    int files = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* de = readdir(d))
            if (de->d_name[0] != '.' || std::strlen(de->d_name) > 2) ++files;
        closedir(d);
    }
    EXPECT_EQ(files, 1);
}

} // namespace
