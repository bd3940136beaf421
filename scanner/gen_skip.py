#!/usr/bin/env python3
"""Generates the scanner's map-skipping rules from the VHDL grammar.

Usage: gen_skip.py ../libsrc/grammar/vhdl.grammar OUTDIR
Runs the parser's generator (into a temporary directory, so that its token
sets get the same names as the checked-in vhdl_grammar_sets.h) and writes
OUTDIR/skip_rules.cpp: one skip_<rule> function for every rule and subrule
reachable from the generic and port map aspects. A skip rule consumes what
its rule would, with the same lookahead tests and follow sets, and builds no
nodes.
"""
import filecmp
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', 'libsrc', 'grammar'))
import gen_grammar as G  # noqa: E402

ROOTS = ['port_map_aspect', 'generic_map_aspect']


def body_of(name):
    if name in G.RULES:
        return G.RULES[name]
    return G.REPS[name][0].items


def refs(items, out):
    for it in items:
        if isinstance(it, G.Elem):
            if it.ref is not None:
                out.append(it.ref)
        elif isinstance(it, G.Rep):
            out.append(it.name)
        elif isinstance(it, G.Opt):
            refs(it.items, out)
        else:
            for a in it.alts:
                refs(a, out)
    return out


def closure():
    seen, todo = [], list(ROOTS)
    while todo:
        n = todo.pop(0)
        if n in seen:
            continue
        seen.append(n)
        todo.extend(refs(body_of(n), []))
    return seen


class SkipGen(G.Gen):
    def peek(self, k):
        self.emit('prs_peek(%d);' % k)
        self.emit('prs_commit_peek();')

    def element(self, e):
        rec = G.set_name(e.rec)
        fol = 'follow' if rec == 'nullptr' else 'fol(%s, follow, f)' % rec
        if e.ref is not None:
            self.emit('skip_%s(%s);' % (e.ref, fol))
        elif e.tok == 2:
            self.emit('prs_match_name(%s);' % fol)
        elif e.tok in G.TERMINAL_FN:
            self.emit('%s(%s);' % (G.TERMINAL_FN[e.tok], fol))
        else:
            self.emit('prs_match(%d, %s);  // %s' % (e.tok, fol, G.CODE_NAMES.get(e.tok, '?')))

    def chain_call(self, elem_num, default_items):
        key = (self.rule_key(), elem_num)
        if key in G.CHAINS and not self.is_rep:
            return 'chain_%s_%d()' % (self.rule_key(), elem_num)
        self.peek(1)
        return self.decide_first(default_items)

    def item(self, it):
        if isinstance(it, G.Elem):
            self.element(it)
        elif isinstance(it, G.Opt):
            cond = self.chain_call(G.first_num(it), it.items)
            self.emit('if (%s) {' % cond)
            self.ind += 1
            self.seq(it.items)
            self.ind -= 1
            self.emit('}')
        elif isinstance(it, G.Rep):
            self.emit('for (;;) {')
            self.ind += 1
            cond = self.chain_call(it.num, it.items)
            self.emit('if (!(%s)) break;' % cond)
            self.emit('int32_t at = prs_in.position;')
            self.emit('skip_%s(follow);' % it.name)
            self.emit('if (prs_in.position == at) break;')
            self.ind -= 1
            self.emit('}')
        else:
            self.choice(it)
        self.zero = True

    def choice(self, ch):
        fsets = [G.seq_first(a)[0] for a in ch.alts]
        pos0 = []
        for i, fs in enumerate(fsets):
            others = set()
            for j, gs in enumerate(fsets):
                if j != i:
                    others |= gs
            pos0.append(fs - others)
        table = {0: [(i, s) for i, s in enumerate(pos0) if s]}
        names = []
        for a in ch.alts:
            e = a[0]
            names.append(e.ref if isinstance(e, G.Elem) and e.ref else None)
        if not ch.nested and self.rule_key() in G.CHOICE_TABLES and not self.is_rep:
            for pos, entries in G.CHOICE_TABLES[self.rule_key()].items():
                table[pos] = [(names.index(alt), s) for alt, s in entries]
        self.emit('{')
        self.ind += 1
        self.emit('int a = -1;')
        self.peek(max(table) + 1)
        first_pos = True
        for pos in sorted(table):
            if not first_pos:
                self.emit('if (a < 0) {')
                self.ind += 1
            kw = 'if'
            for i, st in table[pos]:
                self.emit('%s (%s) a = %d;' % (kw, G.test_expr(pos, st), i))
                kw = 'else if'
            if not first_pos:
                self.ind -= 1
                self.emit('}')
            first_pos = False
        self.emit('switch (a) {')
        for i, alt in enumerate(ch.alts):
            self.emit('case %d:' % i)
            self.ind += 1
            self.seq(alt)
            self.emit('break;')
            self.ind -= 1
        self.emit('default:')
        self.emit('    prs_syntax_error(follow);')
        self.emit('}')
        self.ind -= 1
        self.emit('}')

    def function(self, name):
        self.out = []
        self.zero = True
        self.emit('prs_token_set f[PRS_SET_WORDS];')
        if name == 'identifier':
            self.emit('int32_t at = prs_in.position;')
        self.seq(self.items)
        if name == 'identifier':
            self.emit('identifier_skipped(at);')
        if not any('fol(' in l for l in self.out):
            self.out = [l for l in self.out if 'prs_token_set f[' not in l]
        return ['void skip_%s(const prs_token_set* follow) {' % name] + self.out + ['}']


def main():
    grammar, outdir = sys.argv[1], sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        sys.argv = ['gen_grammar.py', grammar, tmp]
        G.main()
        checked_in = os.path.join(here, '..', 'libsrc', 'vhdl_grammar_sets.h')
        if not filecmp.cmp(os.path.join(tmp, 'vhdl_grammar_sets.h'), checked_in, shallow=False):
            sys.exit('gen_skip.py: libsrc/vhdl_grammar_sets.h is stale; regenerate the grammar first')
    names = closure()
    known = set(G.SETS.values())
    out = ['// Generated by gen_skip.py from the VHDL grammar; do not edit.',
           '// Map-skipping rules: each skip_<rule> consumes what <rule> of the',
           '// grammar consumes, with its lookahead tests and follow sets, but builds',
           '// no nodes; every terminal lands on the node current at the call.',
           '#include "skip_rules.h"',
           '',
           'namespace vhdl {',
           'namespace {']
    for n in names:
        out.append('void skip_%s(const prs_token_set* follow);' % n)
    bodies = []
    for n in names:
        if n in G.RULES:
            g = SkipGen(n, G.RULES[n], False)
            g.parent_rule = n
            bodies.append(g.function(n))
            ch = g.chains()
            out.extend(ch)
        else:
            rep, parent = G.REPS[n]
            g = SkipGen(n, rep.items, True)
            g.parent_rule = parent
            bodies.append(g.function(n))
    for b in bodies:
        out.append('')
        out.extend(b)
    out.append('}  // namespace')
    out.append('')
    out.append('void skip_map_aspect(bool generic, const prs_token_set* follow) {')
    out.append('    if (generic)')
    out.append('        skip_generic_map_aspect(follow);')
    out.append('    else')
    out.append('        skip_port_map_aspect(follow);')
    out.append('}')
    out.append('}  // namespace vhdl')
    text = '\n'.join(out) + '\n'
    assert len(G.SETS) == len(known), 'skip rules need a token set the grammar lacks'
    open(os.path.join(outdir, 'skip_rules.cpp'), 'w').write(text)
    print('%d skip rules' % len(names))


if __name__ == '__main__':
    main()
