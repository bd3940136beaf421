// A program can link its own component_map in place of the grammar's: this
// one reads the map aspects into a single "token" node, as the scanner does.
#include <gtest/gtest.h>

#include "parse_util.h"

namespace vhdl {
prs_node* component_map(const prs_token_set* follow) {
    prs_enter_rule(component_map, "component_map");
    prs_alternative(513, nullptr);
    prs_node* leaf = prs.current;
    leaf->start = prs_in.position;
    int depth = 0;
    for (;;) {
        prs_fill_lookahead(1);
        int t = prs_la(0);
        if (t == 0 || (t == 18 && depth == 0)) break;
        if (t == 9) ++depth;
        if (t == 10) --depth;
        prs_advance();
    }
    leaf->flags |= PRS_F_MATCH;
    leaf->name = "token";
    leaf->end = prs_in.position;
    return prs_exit_rule();
}
}  // namespace vhdl

TEST(ComponentMap, OwnVersionReplacesTheGrammars) {
    ptest::Parsed p("architecture a of e is begin\n  u1 : c generic map (n => f(2)) port map (a => b(1));\nend;");
    EXPECT_EQ(prs.errors, nullptr);
    std::string d = p.dump();
    auto at = d.find("component_map");
    ASSERT_NE(at, std::string::npos) << d;
    std::string rest = d.substr(at);
    // one child, a terminal, and no map-aspect nodes anywhere
    EXPECT_NE(rest.find("token 0201"), std::string::npos) << rest;
    EXPECT_EQ(d.find("port_map_aspect"), std::string::npos);
    EXPECT_EQ(d.find("association_list"), std::string::npos);
}
