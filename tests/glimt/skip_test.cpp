// The scanner's component_map: map aspects become one "token" node, their
// identifiers still reach the hook, and syntax errors inside a map are
// reported and recovered exactly as by the full grammar.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bvtest.h"
#include "parse_util.h"

namespace {
// One hook call as recorded: the rule node handed to the hook and the name of the code it
// reported.
struct Seen {
    prs_node* node;
    std::string name;
};
std::vector<Seen> seen;
// Installed as the first hook, so every call is appended to the global seen. A code with no name
// is stored as "?", so the string is never built from a null pointer.
void record(prs_node* node, int code) {
    const char* n = prs_code_name(code);
    seen.push_back({node, n ? n : "?"});
}

// Depth-first search over n, its later siblings and all their descendants, in document order.
// Nodes with no name or with the PRS_FREED_NAME marker are passed over, so the first live node
// called name is returned, or null if there is none.
prs_node* find(prs_node* n, const char* name) {
    for (; n; n = n->next) {
        if (n->name && n->name != PRS_FREED_NAME && std::string(n->name) == name) return n;
        if (prs_node* f = find(n->first_child, name)) return f;
    }
    return nullptr;
}

// The entity after the architecture gives the parser something to reach after the map, so a test
// can see that parsing went on past it.
std::string arch(const std::string& statement) {
    return "architecture a of e is begin\n  " + statement + "\nend;\nentity tail is end;";
}

// Keeps every line of the dump that starts with "error [", each ending in one newline. If the last
// such line has no newline, end is npos, substr takes the rest, and the next find from npos ends
// the loop.
std::string errors_of(const std::string& dump) {
    std::string out;
    size_t at = 0;
    while ((at = dump.find("error [", at)) != std::string::npos) {
        size_t end = dump.find('\n', at);
        out += dump.substr(at, end - at) + "\n";
        at = end;
    }
    return out;
}
}  // namespace

TEST(SkipRules, MapsBecomeOneTokenNode) {
    vhdl_set_hooks(record, nullptr, nullptr, nullptr);
    struct Case {
        const char* statement;
        const char* last;  // text that ends the map
        int identifiers;   // at least this many reach the hook
    } cases[] = {
        {"u1 : c generic map (n => f(2, (others => x)), m => s'length) port map (a => b(1 to 3), c => open);",
         "open)", 8},
        {"u2 : c port map (a => (1, 2, (3 => k)), b => x.y.z, c => q(0)'high);", "'high)", 8},
        {"u3 : c generic map (n => new t'(1 + 2 * 3 ** 4 mod 5));", "mod 5))", 2},
    };
    for (const Case& c : cases) {
        seen.clear();
        std::string text = arch(c.statement);
        ptest::Parsed p(text);
        EXPECT_EQ(prs.errors, nullptr) << c.statement;
        prs_node* map = find(prs.root, "component_map");
        ASSERT_NE(map, nullptr);
        prs_node* leaf = map->first_child;
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->next, nullptr);
        EXPECT_EQ(leaf->first_child, nullptr);
        EXPECT_STREQ(leaf->name, "token");
        EXPECT_TRUE(leaf->flags & PRS_F_MATCH);
        EXPECT_EQ(leaf->start, map->start);
        // For u3 the text "mod 5))" is 7 characters long, so end is its start plus 6.
        size_t end = text.find(c.last) + std::string(c.last).size() - 1;  // offsets skip the first line end
        EXPECT_EQ(leaf->end, static_cast<int32_t>(end)) << c.statement;
        EXPECT_NE(find(prs.root, "entity_declaration"), nullptr);
        // No association_list anywhere shows that the map's inside was not parsed by the full
        // grammar.
        EXPECT_EQ(find(prs.root, "association_list"), nullptr);
        // identifiers inside the map reach the hook with the map's rule node
        int in_map = 0;
        // Only hook calls whose node is the component_map node itself are counted; calls made with
        // the map's token child do not count.
        for (const Seen& s : seen) in_map += s.node == map;
        EXPECT_GE(in_map, c.identifiers) << c.statement;
    }
    seen.clear();
    // Checks one named identifier: "x" inside the map must reach the hook together with the map
    // node.
    ptest::Parsed p(arch("u1 : c port map (a => x);"));
    bool x_seen = false;
    for (const Seen& s : seen) x_seen |= s.name == "x" && s.node == find(prs.root, "component_map");
    EXPECT_TRUE(x_seen);
    // Removes the hook so later tests do not append to seen.
    vhdl_set_hooks(nullptr, nullptr, nullptr, nullptr);
}

TEST(SkipRules, ErrorsAndRecoveryMatchTheFullGrammar) {
    // The reference output comes from the separately built vhdl_dump program run on the same text;
    // without it the test is skipped.
    std::string dump = bvtest::binary_dir() + "/tests/libsrc/vhdl_dump";
    if (!bvtest::file_exists(dump)) GTEST_SKIP() << "vhdl_dump not built";
    const char* statements[] = {
        "u1 : c port map (a => , b);",
        "u1 : c port map (a => b,);",
        "u1 : c port map ((a);",
        "u1 : c generic map (n => 1 +) port map (a => b);",
        "u1 : c port map (a => f(1, 2 3), b => c) ;",
        "u1 : c port map (a => b",
    };
    bvtest::TempDir dir;
    for (const char* st : statements) {
        std::string text = arch(st);
        ptest::Parsed p(text);
        std::string mine = errors_of(p.dump());
        // Every statement is malformed, so an empty error list here would make the comparison
        // below pass without checking anything.
        EXPECT_NE(mine, "") << st;
        bvtest::write_file(dir.file("t.vhd"), text);
        bvtest::RunResult r = bvtest::run({dump, dir.file("t.vhd")});
        // vhdl_dump must print the syntax errors and still exit with 0.
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(mine, errors_of(r.out)) << st;
    }
}
