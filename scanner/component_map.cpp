// The scanner's component_map: generic and port map aspects are read by the
// skip rules into one "token" node without sub-trees.
#include <cstdlib>

#include "skip_rules.h"

namespace vhdl {
void identifier_skipped(int32_t before) {
    // Nothing is reported when the scan did not move past before, or while the parser is
    // recovering.
    if (prs_in.position == before || prs.recovering) return;
    int code;
    // A token of code 2 already carries its code in value. A token of code 71 has its text
    // interned as kind 1 to get a code, and that text copy is freed afterwards. Any other token is
    // not reported.
    if (prs_in.tok.code == 2) {
        code = prs_in.tok.value;
    } else if (prs_in.tok.code == 71) {
        char* text = prs_token_text();
        int kind = 1;
        prs_intern(text, &kind, &code);
        std::free(text);
    } else {
        return;
    }
    prs_node* current = prs.current;
    // The hook gets the parent of the current node, or null when there is no current node.
    vhdl_identifier_hook(current ? current->parent : nullptr, code);
}

prs_node* component_map(const prs_token_set* follow) {
    prs_enter_rule(component_map, "component_map");
    prs_node* rule = prs.current;
    prs_alternative(0x0201, nullptr);
    prs_node* leaf = prs.current;
    prs_token_set f[PRS_SET_WORDS];
    prs_peek(1);
    prs_commit_peek();
    // One lookahead decides: a port map alone, a generic map optionally followed by a port map, or
    // otherwise a syntax error against follow.
    if (prs_la(0) == 104 /* port */) {
        skip_map_aspect(false, follow);
    } else if (prs_la(0) == 77 /* generic */) {
        // The generic aspect skips up to a follow set that fol builds from S16 and follow in the
        // local f.
        skip_map_aspect(true, fol(S16, follow, f));
        prs_peek(1);
        prs_commit_peek();
        if (prs_la(0) == 104 /* port */) skip_map_aspect(false, follow);
    } else {
        prs_syntax_error(follow);
    }
    // The leaf becomes a match named "token" that spans from the rule's start to the current input
    // position. Its token_start falls back to the rule's when unset.
    leaf->flags |= PRS_F_MATCH;
    leaf->name = "token";
    leaf->start = rule->start;
    leaf->end = prs_in.position;
    if (leaf->token_start == 0) leaf->token_start = rule->token_start;
    return prs_exit_rule();
}
}  // namespace vhdl
