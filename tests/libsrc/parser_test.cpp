// Grammar and runtime: golden tree dumps, fixtures covering every production,
// error ranges, hooks, node freeing and a fuzz run over mutated sources.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "parse_util.h"

using ptest::Parsed;

namespace {
// Returns names, not paths, of the entries in dir that end in ext and are longer than it, sorted
// so that runs go in the same order; a directory that cannot be opened gives an empty list.
std::vector<std::string> files_in(const std::string& dir, const std::string& ext) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
                out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Walks n, its siblings and all descendants depth-first, recording the name of every node that has
// both a rule and a name.
void collect_rules(const prs_node* n, std::set<std::string>& names) {
    for (; n; n = n->next) {
        if (n->rule && n->name) names.insert(n->name);
        collect_rules(n->first_child, names);
    }
}

// Children tile their parent: the first starts with it, each starts where the
// previous ended, the last ends with it (error nodes aside).
bool tiles(const prs_node* n, std::string& why) {
    for (const prs_node* c = n->first_child; c; c = c->next) {
        // Checks depth-first and stops at the first breach, leaving its reason in why.
        if (c->parent != n) return why = "parent link", false;
        if (c->end < c->start) return why = std::string("negative span at ") + std::to_string(c->start), false;
        if (c == n->first_child && c->start != n->start) return why = "first child start", false;
        // an error node ends where recovery ended, possibly past its parent
        bool err = c->flags & PRS_F_ERROR;
        if (c->next && !err && c->next->start != c->end) return why = "gap at " + std::to_string(c->end), false;
        if (!c->next && !err && c->end != n->end) return why = "last child end", false;
        if (!tiles(c, why)) return false;
    }
    return true;
}

// Collects prs.errors as (from, to) pairs, sorted so the comparison does not depend on list order.
std::vector<std::pair<int, int>> error_ranges() {
    std::vector<std::pair<int, int>> r;
    for (prs_error_range* e = prs.errors; e; e = e->next) r.push_back({e->from, e->to});
    std::sort(r.begin(), r.end());
    return r;
}
}  // namespace

// Each .vhd in golden has a .dump with the same base name (the substr drops ".vhd"); the produced
// dump loses its final newline because read_text dropped the expected one's.
TEST(Grammar, GoldenDumps) {
    std::string dir = ptest::source_dir() + "/golden";
    auto files = files_in(dir, ".vhd");
    ASSERT_GE(files.size(), 10u);
    for (const std::string& f : files) {
        std::string base = dir + "/" + f.substr(0, f.size() - 4);
        Parsed p(ptest::read_text(dir + "/" + f));
        std::string expected = ptest::read_text(base + ".dump");
        std::string got = p.dump();
        if (!got.empty() && got.back() == '\n') got.pop_back();
        EXPECT_EQ(got, expected) << f;
    }
}

// Every fixture must parse without errors and with tiling children, and together they must produce
// a node for each rule in all_rules.
TEST(Grammar, FixturesCoverEveryRuleWithoutErrors) {
    std::string dir = ptest::source_dir() + "/fixtures";
    std::set<std::string> seen;
    for (const std::string& f : files_in(dir, ".vhd")) {
        Parsed p(ptest::read_text(dir + "/" + f));
        EXPECT_EQ(prs.errors, nullptr) << f << " has a syntax error at " << prs.errors->from;
        std::string why;
        EXPECT_TRUE(tiles(prs.root, why)) << f << ": " << why;
        collect_rules(prs.root, seen);
    }
    for (const vhdl::rule_entry& r : vhdl::all_rules) EXPECT_TRUE(seen.count(r.name)) << r.name;
}

TEST(Grammar, ErrorRanges) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> ranges;
    } cases[] = {
        // missing ';': from the error to the end of the token that ends recovery
        {"architecture a of e is\nbegin\n  x <= a\n  y <= b;\nend;", {{35, 38}}},
        // broken statement: the error ends at the ';' that recovery stops at
        {"architecture a of e is\nbegin\n process begin\n  x := ;\n  y := 1;\n end process;\nend;", {{47, 49}}},
        // an error recovery cannot close before the end runs to the end
        {"entity e is", {{11, 11 + 0}}},
        {"entity e is end", {{15, 15}}},
        {"", {}},
        {"entity e is end;", {}},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        auto got = error_ranges();
        // empty ranges mark nothing and are not kept
        std::vector<std::pair<int, int>> want;
        for (auto r : c.ranges)
            if (r.second > r.first) want.push_back(r);
        EXPECT_EQ(got, want) << c.text;
    }
}

TEST(Grammar, MissingTokenAtEndMarksErrorNode) {
    Parsed p("entity e is");
    // the end-of-input leaf is reached; the entity's 'end' is an error node
    std::string d = p.dump();
    EXPECT_NE(d.find("ERROR"), std::string::npos);
    // The root still ends at 11, the length of the text.
    EXPECT_EQ(prs.root->end, 11);
}

TEST(Grammar, IdentifierListShape) {
    Parsed p("package p is constant a, b : integer := 1; end;");
    std::string d = p.dump();
    // identifier_list: identifier, one iteration (',' identifier), terminator
    auto at = d.find("identifier_list");
    ASSERT_NE(at, std::string::npos);
    std::string part = d.substr(at, 700);
    EXPECT_NE(part.find("rep24 8302"), std::string::npos) << part;
    EXPECT_NE(part.find("- 8302"), std::string::npos) << part;
}

namespace {
// Filled by the hooks below and shared across tests, so each test clears the vector before
// parsing.
std::vector<std::pair<std::string, int>> hooked;
void record_identifier(prs_node* node, int code) {
    hooked.push_back({node->name, code});
}
std::vector<prs_node*> freed_items;
void record_item_freed(prs_node* node) { freed_items.push_back(node); }
}  // namespace

// There are four identifiers: the extended name twice, then a and foo; each reaches the hook with
// its interned code, the extended name matching with its backslashes and FOO matching foo
// regardless of case.
TEST(Hooks, EveryIdentifierReachesTheHookOnce) {
    vhdl_set_hooks(record_identifier, nullptr, nullptr, nullptr);
    hooked.clear();
    {
        Parsed p("entity \\Odd Name\\ is end \\Odd Name\\; architecture a of foo is begin end;");
        int kind = 0, code = 0;
        prs_intern_in(vhdl_symtab(), "\\Odd Name\\", &kind, &code);
        ASSERT_EQ(hooked.size(), 4u);
        EXPECT_EQ(hooked[0].first, "identifier");
        EXPECT_EQ(hooked[0].second, code);
        EXPECT_EQ(hooked[1].second, code);
        prs_intern_in(vhdl_symtab(), "FOO", &kind, &code);
        EXPECT_EQ(hooked[3].second, code);  // foo, entered after a
    }
    vhdl_set_hooks(nullptr, nullptr, nullptr, nullptr);
}

// Only design_unit and its library_unit are flagged as items; clearing the tree reports exactly
// those two, the child before the parent.
TEST(Hooks, ItemFreedChildrenBeforeParents) {
    vhdl_set_hooks(nullptr, record_item_freed, nullptr, nullptr);
    freed_items.clear();
    Parsed p("entity e is end;");
    prs_node* du = prs.root->first_child->first_child;      // design_unit
    prs_node* lu = du->first_child->next;                    // library_unit
    du->flags |= PRS_F_ITEM;
    lu->flags |= PRS_F_ITEM;
    vhdl_clear_tree();
    ASSERT_EQ(freed_items.size(), 2u);
    EXPECT_EQ(freed_items[0], lu);
    EXPECT_EQ(freed_items[1], du);
    vhdl_set_hooks(nullptr, nullptr, nullptr, nullptr);
}

// A save followed by a restore must leave the current node and the error list as they were, and
// the root's bytes identical.
TEST(Glue, SaveAndRestoreLeaveStateUnchanged) {
    Parsed p("entity e is end");
    prs_node before = *prs.root;
    prs_node* cur = prs.current;
    prs_error_range* errs = prs.errors;
    prs_node copy;
    prs_node* c2;
    prs_error_range* e2;
    vhdl_save_state(&copy, &c2, &e2);
    vhdl_restore_state(&copy, c2, e2);
    EXPECT_EQ(std::memcmp(&before, prs.root, sizeof before), 0);
    EXPECT_EQ(prs.current, cur);
    EXPECT_EQ(prs.errors, errs);
}

// prs_error_span gives the error's place within the span relative to its start: [35,38) inside
// 35..44 gives 0..3, the overlap 35..36 of 30..36 gives 5..6, and no overlap gives 0 and 0.
TEST(Positions, ErrorSpanAndNodeAt) {
    Parsed p("architecture a of e is\nbegin\n  x <= a\n  y <= b;\nend;");
    int32_t a = -1, b = -1;
    prs_error_span(0, 22, &a, &b);  // first line: no error
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    prs_error_span(35, 44, &a, &b);  // line 4 holds [35, 38)
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    prs_error_span(30, 36, &a, &b);  // span ending inside the range
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    // Offset 3 lies inside the word architecture, and the node found there must be a leaf that
    // covers it.
    prs_node* n = prs_node_at(3);
    ASSERT_NE(n, nullptr);
    EXPECT_LE(n->start, 3);
    EXPECT_GT(n->end, 3);
    EXPECT_EQ(n->first_child, nullptr);
}

// Over 120 rounds with a fixed seed, each fixture in turn gets 1 to 8 random erasures, junk
// insertions, byte replacements or truncations; every parse must finish without giving up, tile,
// and keep its error ranges within the root.
TEST(Fuzz, MutatedSourcesNeverAbort) {
    std::string dir = ptest::source_dir() + "/fixtures";
    std::vector<std::string> texts;
    for (const std::string& f : files_in(dir, ".vhd")) texts.push_back(ptest::read_text(dir + "/" + f));
    ASSERT_FALSE(texts.empty());
    const char* junk[] = {";", "(", ")", "end", "'", "\"", "\\", "--", "#", "is", "begin", "\n", "=>", ":="};
    std::mt19937 rng(12345);
    for (int round = 0; round < 120; ++round) {
        std::string t = texts[round % texts.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < edits && !t.empty(); ++i) {
            size_t at = rng() % t.size();
            switch (rng() % 4) {
            case 0: t.erase(at, 1 + rng() % 40); break;
            case 1: t.insert(at, junk[rng() % (sizeof junk / sizeof *junk)]); break;
            // Replacement bytes run from 1 to 255 and are never 0, which would cut the text short
            // when it is passed on through c_str.
            case 2: t[at] = static_cast<char>(1 + rng() % 255); break;
            // Cutting at offset 0 empties t, which ends the edit loop.
            default: t = t.substr(0, at); break;
            }
        }
        Parsed p(t);
        std::string why;
        ASSERT_EQ(p.gave_up, 0) << prs_failure_message();
        bool ok = tiles(prs.root, why);
        if (!ok && getenv("FUZZ_DEBUG")) {
            FILE* f = fopen("/tmp/fuzz.vhd", "w");
            fputs(t.c_str(), f);
            fclose(f);
        }
        ASSERT_TRUE(ok) << why << " in round " << round;
        for (prs_error_range* e = prs.errors; e; e = e->next) {
            ASSERT_LE(e->from, e->to);
            ASSERT_LE(e->to, prs.root->end);
        }
    }
}
