#!/usr/bin/env python3
"""Generates the VHDL rule functions from vhdl.grammar.

Usage: gen_grammar.py vhdl.grammar OUTDIR
Writes OUTDIR/vhdl_rules.h, OUTDIR/vhdl_grammar.cpp and
OUTDIR/vhdl_component_map.cpp (kept apart so that a program can link its own
component_map). Every element gets its alternative code, its recovery set
(FIRST sets of everything after it) and its lookahead decision.
"""
import re
import sys

KEYWORDS = {
    'access': 7, 'open': 8, 'alias': 15, 'is': 17, 'new': 19, 'architecture': 21, 'of': 22,
    'begin': 23, 'end': 24, 'assert': 25, 'report': 26, 'severity': 27, 'attribute': 29,
    'use': 31, 'for': 32, 'block': 33, 'case': 34, 'when': 35, 'others': 36, 'component': 39,
    'postponed': 40, 'until': 41, 'else': 42, 'configuration': 43, 'constant': 44,
    'transport': 47, 'reject': 48, 'inertial': 49, 'to': 50, 'downto': 51, 'disconnect': 52,
    'after': 53, 'range': 54, 'entity': 55, 'procedure': 56, 'function': 57, 'package': 58,
    'type': 59, 'subtype': 60, 'signal': 61, 'variable': 62, 'label': 63, 'literal': 64,
    'units': 65, 'group': 66, 'file': 67, 'all': 69, 'exit': 70, 'abs': 73, 'not': 74,
    'generate': 75, 'if': 76, 'generic': 77, 'map': 78, 'then': 79, 'elsif': 80, 'bus': 81,
    'while': 82, 'library': 83, 'null': 84, 'and': 85, 'or': 86, 'nand': 87, 'nor': 88,
    'xor': 89, 'xnor': 90, 'loop': 91, 'in': 92, 'out': 93, 'inout': 94, 'buffer': 95,
    'linkage': 96, 'mod': 99, 'rem': 100, 'next': 101, 'guarded': 102, 'body': 103,
    'port': 104, 'process': 105, 'record': 107, 'return': 114, 'with': 116, 'select': 117,
    'on': 118, 'sll': 119, 'srl': 120, 'sla': 121, 'sra': 122, 'rol': 123, 'ror': 124,
    'register': 125, 'pure': 129, 'impure': 130, 'array': 131, 'shared': 132, 'wait': 133,
    'unaffected': 134,
}
DELIMS = {
    '(': 9, ')': 10, '+': 11, '-': 12, '&': 13, ',': 14, ':': 16, ';': 18, '=>': 28,
    '|': 37, ':=': 45, '<>': 68, '**': 72, '*': 97, '/': 98, '=': 108, '/=': 109, '<': 110,
    '<=': 111, '>': 112, '>=': 113, '.': 115, '[': 126, ']': 127,
}
CLASSES = {'BASIC_ID': 2, 'EXT_ID': 71, 'DECIMAL': 46, 'BASED': 30, 'CHARLIT': 106,
           'STRING': 128, 'TICK': 20}
TERMINAL_FN = {71: 'match_extended_identifier', 46: 'match_decimal_literal',
               30: 'match_based_literal', 106: 'match_character_literal',
               128: 'match_string_literal'}


def token_code(t):
    if t.startswith("'"):
        w = t[1:-1]
        return KEYWORDS[w] if w in KEYWORDS else DELIMS[w]
    return CLASSES[t]


# ------------------------------------------------------------------ AST
class Elem:       # terminal or rule reference
    def __init__(self, tok=None, ref=None):
        self.tok, self.ref = tok, ref
        self.num = self.hi = 0
        self.rec = frozenset()


class Opt:
    def __init__(self, items):
        self.items = items
        self.empty_hi = 0


class Rep:
    def __init__(self, items, name):
        self.items, self.name = items, name
        self.num = self.hi = 0


class Choice:
    def __init__(self, alts, nested):
        self.alts, self.nested = alts, nested
        self.end = 0


def tokenize(s):
    return re.findall(r"'[^']*'|\[|\]|\{|\}|\(|\)|\||:rep\d+|[A-Za-z_0-9]+", s)


def parse_seq(toks, i, stops):
    items = []
    while i < len(toks) and toks[i] not in stops:
        t = toks[i]
        if t == '[':
            body, i = parse_alts(toks, i + 1, ']')
            items.append(Opt(body))
            i += 1
        elif t == '{':
            body, i = parse_seq(toks, i + 1, ('}',))
            name = toks[i + 1][1:]
            items.append(Rep(body, name))
            i += 2
        elif t == '(':
            alts = []
            i += 1
            while True:
                seq, i = parse_seq(toks, i, ('|', ')'))
                alts.append(seq)
                if toks[i] == ')':
                    break
                i += 1
            items.append(Choice(alts, True))
            i += 1
        elif t.startswith("'") or t in CLASSES:
            items.append(Elem(tok=token_code(t)))
            i += 1
        else:
            items.append(Elem(ref=t))
            i += 1
    return items, i


def parse_alts(toks, i, stop):
    seq, i = parse_seq(toks, i, ('|', stop))
    return seq, i


def parse_production(text):
    toks = tokenize(text)
    alts = []
    i = 0
    while True:
        seq, i = parse_seq(toks, i, ('|',))
        alts.append(seq)
        if i >= len(toks):
            break
        i += 1
    if len(alts) == 1:
        return alts[0]
    return [Choice(alts, False)]


# ------------------------------------------------------------------ numbering
def number(items, n):
    for it in items:
        if isinstance(it, (Elem, Rep)):
            n += 1
            it.num = n
            it.hi = n + 1
        elif isinstance(it, Opt):
            n = number(it.items, n)
        else:
            for a in it.alts:
                n = number(a, n)
            it.end = n + 1
            for a in it.alts:
                set_end(a, it.end)
    return n


def set_end(items, end):
    if not items:
        return
    last = items[-1]
    if isinstance(last, (Elem, Rep)):
        last.hi = end
    elif isinstance(last, Opt):
        set_end(last.items, end)
    # a choice keeps its own end states


def first_num(it):
    if isinstance(it, (Elem, Rep)):
        return it.num
    if isinstance(it, Opt):
        return first_num(it.items[0])
    return first_num(it.alts[0][0])


def last_num(it):
    if isinstance(it, (Elem, Rep)):
        return it.num
    if isinstance(it, Opt):
        return last_num(it.items[-1])
    return last_num(it.alts[-1][-1])


def last_hi(items):
    it = items[-1]
    if isinstance(it, (Elem, Rep)):
        return it.hi
    if isinstance(it, Opt):
        return last_hi(it.items)
    return it.end


def set_empty_codes(items):
    for it in items:
        if isinstance(it, Opt):
            it.empty_hi = last_hi(it.items)
            set_empty_codes(it.items)
        elif isinstance(it, Choice):
            for a in it.alts:
                set_empty_codes(a)


# ------------------------------------------------------------------ FIRST sets
RULES = {}      # name -> items
REPS = {}       # rep name -> (Rep, parent rule)
FIRST = {}
NULLABLE = {}


def item_first(it):
    """(set, nullable) of one item."""
    if isinstance(it, Elem):
        if it.tok is not None:
            return {it.tok}, False
        return FIRST[it.ref], NULLABLE[it.ref]
    if isinstance(it, Opt):
        s, _ = seq_first(it.items)
        return s, True
    if isinstance(it, Rep):
        s, _ = seq_first(it.items)
        return s, True
    s, n = set(), False
    for a in it.alts:
        fs, fn = seq_first(a)
        s |= fs
        n = n or fn
    return s, n


def seq_first(items):
    s = set()
    for it in items:
        fs, fn = item_first(it)
        s |= fs
        if not fn:
            return s, False
    return s, True


def compute_first():
    for r in RULES:
        FIRST[r] = set()
        NULLABLE[r] = False
    changed = True
    while changed:
        changed = False
        for r, items in RULES.items():
            s, n = seq_first(items)
            if s != FIRST[r] or n != NULLABLE[r]:
                FIRST[r], NULLABLE[r] = set(s), n
                changed = True


def all_first(it):
    """Union of the FIRST sets of every element inside an item."""
    if isinstance(it, Elem):
        return item_first(it)[0]
    s = set()
    if isinstance(it, (Opt, Rep)):
        for x in it.items:
            s |= all_first(x)
    else:
        for a in it.alts:
            for x in a:
                s |= all_first(x)
    return s


def assign_rec(items, tail):
    running = set(tail)
    for it in reversed(items):
        if isinstance(it, Elem):
            it.rec = frozenset(running)
        elif isinstance(it, Opt):
            assign_rec(it.items, running)
        elif isinstance(it, Rep):
            body_tail = set(running) | item_first(it.items[0])[0]
            assign_rec(it.items, body_tail)
        else:
            extra = set()
            if it.nested:
                for a in it.alts[1:]:
                    extra |= seq_first(a)[0]
            for a in it.alts:
                assign_rec(a, running | extra)
        running = running | all_first(it)


# ------------------------------------------------------------------ decisions
CHOICE_TABLES = {}   # rule -> {pos: [(altname, set)]}
CHAINS = {}          # (rule, elem) -> [(decide, continue)]


def parse_tokens(s):
    return [token_code(t) for t in re.findall(r"'[^']*'|[A-Z_]+", s)]


def parse_directive(line):
    m = re.match(r'@choice (\w+) (\d+): (.*)$', line)
    if m:
        rule, pos, rest = m.group(1), int(m.group(2)), m.group(3)
        entries = []
        for part in rest.split(' ; '):
            alt, toks = part.split(' = ')
            entries.append((alt.strip(), set(parse_tokens(toks))))
        CHOICE_TABLES.setdefault(rule, {})[pos] = entries
        return
    m = re.match(r'@chain (\w+) (\d+) (.*)$', line)
    rule, elem, rest = m.group(1), int(m.group(2)), m.group(3)
    chain = []
    for part in rest.split(' ; '):
        pm = re.match(r'(\d+): (.*)/(.*)$', part.strip())
        assert int(pm.group(1)) == len(chain)
        chain.append((set(parse_tokens(pm.group(2))), set(parse_tokens(pm.group(3)))))
    CHAINS[(rule, elem)] = chain


# ------------------------------------------------------------------ sets as C
SETS = {}   # frozenset -> C name


def set_name(s):
    s = frozenset(s)
    if not s:
        return 'nullptr'
    if s not in SETS:
        SETS[s] = 'S%d' % len(SETS)
    return SETS[s]


def set_words(s):
    w = [0] * 5
    for c in s:
        w[c // 32] |= 1 << (c % 32)
    return w


CODE_NAMES = {v: k for k, v in KEYWORDS.items()}
CODE_NAMES.update({v: "'%s'" % k for k, v in DELIMS.items()})
CODE_NAMES.update({v: k for k, v in CLASSES.items()})
CODE_NAMES[0] = 'end of input'


def test_expr(k, s):
    s = sorted(s)
    if len(s) == 1:
        return 'prs_la(%d) == %d /* %s */' % (k, s[0], CODE_NAMES.get(s[0], '?'))
    return 'prs_set_has(%s, prs_la(%d))' % (set_name(s), k)


# ------------------------------------------------------------------ code generation
class Gen:
    def __init__(self, rule, items, is_rep):
        self.rule, self.items, self.is_rep = rule, items, is_rep
        self.out = []
        self.ind = 1

    def emit(self, s):
        self.out.append('    ' * self.ind + s)

    def element(self, e):
        code = e.num | (e.hi << 8)
        rec = set_name(e.rec)
        fol = 'follow' if rec == 'nullptr' else 'fol(%s, follow, f)' % rec
        self.emit('prs_alternative(0x%04X, %s);' % (code, rec))
        if e.ref is not None:
            self.emit('%s(%s);' % (e.ref, fol))
        elif e.tok == 2:
            self.emit('prs_match_name(%s);' % fol)
        elif e.tok in TERMINAL_FN:
            self.emit('%s(%s);' % (TERMINAL_FN[e.tok], fol))
        else:
            self.emit('prs_match(%d, %s);  // %s' % (e.tok, fol, CODE_NAMES.get(e.tok, '?')))
        if not self.zero:
            self.emit('s = 0;')
        self.zero = True

    def decide_first(self, items):
        return test_expr(0, seq_first(items)[0])

    def chain_call(self, elem_num, default_items):
        key = (self.rule_key(), elem_num)
        if key in CHAINS and not self.is_rep:
            return 'chain_%s_%d()' % (self.rule_key(), elem_num)
        self.emit('prs_peek(1);')
        return self.decide_first(default_items)

    def rule_key(self):
        return self.parent_rule

    def seq(self, items):
        for it in items:
            if self.zero:
                self.item(it)
                continue
            hi = last_num(it)
            if isinstance(it, Choice):
                hi = it.end - 1
            self.emit('if (s <= %d) {' % hi)
            self.ind += 1
            self.item(it)
            self.ind -= 1
            self.emit('}')
            self.zero = False

    def item(self, it):
        """Emits one item; afterwards s is 0 (self.zero)."""
        if isinstance(it, Elem):
            self.element(it)
        elif isinstance(it, Opt):
            f = first_num(it)
            was_zero = self.zero
            # an option that begins with a repetition is present when the
            # re-parse resumes at that repetition
            rep_first = isinstance(it.items[0], Rep)
            if not was_zero and (last_num(it) > f or rep_first):
                if rep_first:
                    self.uses_cont = True
                    self.emit('if (s > %d || (s == %d && cont)) {' % (f, f))
                else:
                    self.emit('if (s > %d) {' % f)
                self.ind += 1
                self.seq(it.items)
                self.ind -= 1
                self.emit('} else {')
                self.ind += 1
                self.emit_opt_decide(it, f, True)
                self.ind -= 1
                self.emit('}')
            else:
                self.emit_opt_decide(it, f, not was_zero)
        elif isinstance(it, Rep):
            code = 0x8000 | it.num | (it.hi << 8)
            if not self.zero:
                self.emit('if (s == %d) {' % it.num)
                self.ind += 1
                cond = self.chain_call(it.num, it.items)
                self.emit('if (%s) {' % cond)
                self.emit('    prs_alternative(0x%04X, nullptr);' % code)
                self.emit('    %s(follow);' % it.name)
                self.emit('} else {')
                self.emit('    prs_empty_alternative(0x%04X, nullptr);' % code)
                self.emit('}')
                self.emit('return prs_exit_rule();')
                self.ind -= 1
                self.emit('}')
                self.emit('s = 0;')
            self.emit('for (;;) {')
            self.ind += 1
            cond = self.chain_call(it.num, it.items)
            self.emit('if (!(%s)) {' % cond)
            self.emit('    prs_empty_alternative(0x%04X, nullptr);' % code)
            self.emit('    break;')
            self.emit('}')
            self.emit('prs_alternative(0x%04X, nullptr);' % code)
            self.emit('int32_t at = prs_in.position;')
            self.emit('%s(follow);' % it.name)
            self.emit('if (prs_in.position == at) break;')
            self.ind -= 1
            self.emit('}')
        else:
            self.choice(it)
        self.zero = True

    def emit_opt_decide(self, it, f, reset):
        if reset:
            self.emit('s = 0;')
        self.zero = True
        cond = self.chain_call(f, it.items)
        self.emit('if (%s) {' % cond)
        self.ind += 1
        self.seq(it.items)
        self.ind -= 1
        self.emit('} else {')
        self.emit('    prs_empty_alternative(0x%04X, nullptr);' % (f | (it.empty_hi << 8)))
        self.emit('}')
        self.zero = True

    def choice(self, ch):
        firsts = [first_num(a[0]) for a in ch.alts]
        # position-0 sets: FIRST less the tokens that begin another alternative
        fsets = [seq_first(a)[0] for a in ch.alts]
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
            names.append(e.ref if isinstance(e, Elem) and e.ref else None)
        if not ch.nested and self.rule_key() in CHOICE_TABLES and not self.is_rep:
            for pos, entries in CHOICE_TABLES[self.rule_key()].items():
                table[pos] = [(names.index(alt), s) for alt, s in entries]
        fresh = self.zero
        if not fresh:
            self.emit('if (s == 0 || %s) {' % ' || '.join('s == %d' % f for f in firsts))
            self.ind += 1
        self.emit('int a = -1;')
        self.emit('prs_peek(%d);' % (max(table) + 1))
        self.emit('prs_commit_peek();')
        first_pos = True
        for pos in sorted(table):
            if not first_pos:
                self.emit('if (a < 0) {')
                self.ind += 1
            kw = 'if'
            for i, st in table[pos]:
                self.emit('%s (%s) a = %d;' % (kw, test_expr(pos, st), i))
                kw = 'else if'
            if not first_pos:
                self.ind -= 1
                self.emit('}')
            first_pos = False
        if fresh:
            self.emit('switch (a) {')
            for i, alt in enumerate(ch.alts):
                self.emit('case %d:' % i)
                self.ind += 1
                self.zero = True
                self.seq(alt)
                self.emit('break;')
                self.ind -= 1
            self.emit('default:')
            self.emit('    prs_syntax_error(follow);')
            self.emit('}')
        else:
            self.emit('if (a < 0) {')
            self.emit('    if (s == 0) prs_syntax_error(follow);')
            for i, alt in enumerate(ch.alts):
                self.emit('} else if (a == %d && (s == 0 || s == %d)) {' % (i, firsts[i]))
                self.ind += 1
                self.emit('s = 0;')
                self.zero = True
                self.seq(alt)
                self.ind -= 1
            self.emit('}')
            self.ind -= 1
            for i, alt in enumerate(ch.alts):
                lo, hi = firsts[i], last_num(alt[-1])
                if hi > lo:
                    self.emit('} else if (s > %d && s <= %d) {' % (lo, hi))
                    self.ind += 1
                    self.zero = False
                    self.seq(alt)
                    self.ind -= 1
            self.emit('}')
            self.emit('s = 0;')
        self.zero = True

    def chains(self):
        out = []
        for (rule, elem), chain in CHAINS.items():
            if rule != self.rule_key() or self.is_rep:
                continue
            out.append('bool chain_%s_%d() {' % (rule, elem))
            for pos, (dec, cont) in enumerate(chain):
                out.append('    prs_peek(%d);' % (pos + 1))
                if dec:
                    out.append('    if (%s) return true;' % test_expr(pos, dec))
                if cont:
                    out.append('    if (!(%s)) return false;' % test_expr(pos, cont))
                else:
                    out.append('    return false;')
            if chain[-1][1]:
                out.append('    return false;')
            out.append('}')
        return out

    def function(self, name):
        self.out = []
        self.zero = False
        self.uses_cont = False
        self.emit('int s = prs.resume;')
        self.emit('@CONT@')
        self.emit('prs_enter_rule(%s, "%s");' % (name, name))
        self.emit('prs_token_set f[PRS_SET_WORDS];')
        if name == 'identifier':
            self.emit('int32_t at = prs_in.position;')
        self.seq(self.items)
        if name == 'identifier':
            self.emit('prs_node* node = prs_exit_rule();')
            self.emit('identifier_found(node, at);')
            self.emit('return node;')
        else:
            self.emit('return prs_exit_rule();')
        if self.uses_cont:
            self.out = [l.replace('@CONT@', 'bool cont = prs.resume_continues;') for l in self.out]
        else:
            self.out = [l for l in self.out if '@CONT@' not in l]
        if not any('fol(' in l for l in self.out):
            self.out = [l for l in self.out if 'prs_token_set f[' not in l]
        return ['prs_node* %s(const prs_token_set* follow) {' % name] + self.out + ['}']


def main():
    src, outdir = sys.argv[1], sys.argv[2]
    order = []
    for line in open(src):
        line = line.rstrip('\n')
        if not line or line.startswith('#'):
            continue
        if line.startswith('@'):
            parse_directive(line)
            continue
        name, prod = line.split(' ::= ')
        RULES[name] = parse_production(prod)
        order.append(name)
    # numbering, subrules
    rep_order = []

    def collect_reps(items, parent):
        for it in items:
            if isinstance(it, Rep):
                REPS[it.name] = (it, parent)
                rep_order.append(it.name)
                collect_reps(it.items, parent)
            elif isinstance(it, Opt):
                collect_reps(it.items, parent)
            elif isinstance(it, Choice):
                for a in it.alts:
                    collect_reps(a, parent)

    for r in order:
        number(RULES[r], 0)
        set_empty_codes(RULES[r])
        collect_reps(RULES[r], r)
    for rn in rep_order:
        rep = REPS[rn][0]
        number(rep.items, 0)
        set_empty_codes(rep.items)
    # FIRST sets over rules and subrules (a subrule's production is its body)
    compute_first()
    for r in order:
        assign_rec(RULES[r], set())
    # (assign_rec reaches the bodies of repetitions through their parents)

    rep_sorted = sorted(rep_order, key=lambda n: int(n[3:]))
    all_fns = order + rep_sorted

    bodies = {}
    chain_fns = {}
    for r in order:
        g = Gen(r, RULES[r], False)
        g.parent_rule = r
        bodies[r] = g.function(r)
        chain_fns[r] = g.chains()
    for rn in rep_sorted:
        rep, parent = REPS[rn]
        g = Gen(rn, rep.items, True)
        g.parent_rule = parent
        bodies[rn] = g.function(rn)

    # per-rule recovery-set tables (indexed by element number) for programs
    # that mirror rules without building nodes
    def rec_table(items, table):
        for it in items:
            if isinstance(it, Elem):
                table[it.num] = set_name(it.rec)
            elif isinstance(it, Rep):
                table[it.num] = 'nullptr'
            elif isinstance(it, Opt):
                rec_table(it.items, table)
            else:
                for a in it.alts:
                    rec_table(a, table)
        return table

    rec_tables = {}
    for r in order:
        rec_tables[r] = rec_table(RULES[r], {})
    for rn in rep_sorted:
        rec_tables[rn] = rec_table(REPS[rn][0].items, {})
    first_names = {r: set_name(FIRST[r]) for r in all_fns if r in FIRST}
    for rn in rep_sorted:
        first_names[rn] = set_name(seq_first(REPS[rn][0].items)[0])

    hdr = []
    hdr.append('// Generated by grammar/gen_grammar.py from grammar/vhdl.grammar; do not edit.')
    hdr.append('// The VHDL rule functions: every rule and subrule takes the follow set of')
    hdr.append('// its caller and returns its node; a node\'s kind is its rule function.')
    hdr.append('#pragma once')
    hdr.append('#include "prsedt.h"')
    hdr.append('')
    hdr.append('namespace vhdl {')
    for fn in all_fns:
        hdr.append('prs_node* %s(const prs_token_set* follow);' % fn)
    hdr.append('')
    hdr.append('// Terminal functions: match one token class on the node the caller opened.')
    for fn in sorted(set(TERMINAL_FN.values())):
        hdr.append('void %s(const prs_token_set* follow);' % fn)
    hdr.append('')
    hdr.append('// Recovery set of element k of a rule (index k; null when empty) and the')
    hdr.append('// FIRST set of a rule.')
    for fn in all_fns:
        hdr.append('extern const prs_token_set* const rec_%s[%d];' % (fn, max(rec_tables[fn]) + 1))
    for fn in all_fns:
        hdr.append('extern const prs_token_set* const first_%s;' % fn)
    hdr.append('')
    hdr.append('// Number of named rules and subrules, and a table of all of them.')
    hdr.append('struct rule_entry { prs_rule_fn fn; const char* name; };')
    hdr.append('extern const rule_entry all_rules[%d];' % len(all_fns))
    hdr.append('}  // namespace vhdl')

    body = []
    body.append('// Generated by grammar/gen_grammar.py from grammar/vhdl.grammar; do not edit.')
    body.append('#include "vhdl_grammar_sets.h"')
    body.append('')
    body.append('namespace vhdl {')
    body.append('namespace {')
    for r in order:
        body.extend(chain_fns[r])
    body.append('}  // namespace')
    body.append('')
    for fn in all_fns:
        if fn == 'component_map':
            continue
        body.extend(bodies[fn])
        body.append('')
    for fn in all_fns:
        t = rec_tables[fn]
        vals = [t.get(i, 'nullptr') for i in range(max(t) + 1)]
        body.append('const prs_token_set* const rec_%s[%d] = {%s};' % (fn, len(vals), ', '.join(vals)))
    for fn in all_fns:
        body.append('const prs_token_set* const first_%s = %s;' % (fn, first_names[fn]))
    body.append('const rule_entry all_rules[%d] = {' % len(all_fns))
    for fn in all_fns:
        body.append('    {%s, "%s"},' % (fn, fn))
    body.append('};')
    body.append('}  // namespace vhdl')

    cm = []
    cm.append('// Generated by grammar/gen_grammar.py from grammar/vhdl.grammar; do not edit.')
    cm.append('// component_map stands alone so that a program can link its own version.')
    cm.append('#include "vhdl_grammar_sets.h"')
    cm.append('')
    cm.append('namespace vhdl {')
    cm.extend(bodies['component_map'])
    cm.append('}  // namespace vhdl')

    sets = []
    sets.append('// Generated by grammar/gen_grammar.py from grammar/vhdl.grammar; do not edit.')
    sets.append('// Constant token sets of the grammar and the helpers its rules share.')
    sets.append('#pragma once')
    sets.append('#include "vhdl_rules.h"')
    sets.append('')
    sets.append('namespace vhdl {')
    for s, n in sorted(SETS.items(), key=lambda kv: int(kv[1][1:])):
        w = set_words(s)
        sets.append('// %s' % ' '.join(CODE_NAMES.get(c, str(c)) for c in sorted(s)))
        sets.append('inline constexpr prs_token_set %s[PRS_SET_WORDS] = {5, %s};' %
                    (n, ', '.join('0x%08Xu' % x for x in w)))
    sets.append('')
    sets.append('// Follow set for a callee: the element\'s recovery set joined with the')
    sets.append('// rule\'s own follow set, built in the rule\'s scratch set.')
    sets.append('inline const prs_token_set* fol(const prs_token_set* rec, const prs_token_set* follow,')
    sets.append('                                prs_token_set* f) {')
    sets.append('    prs_set_union(rec, follow, f);')
    sets.append('    return f;')
    sets.append('}')
    sets.append('// Reports an identifier matched by the identifier rule to the hook.')
    sets.append('void identifier_found(prs_node* node, int32_t before);')
    sets.append('}  // namespace vhdl')

    open(outdir + '/vhdl_rules.h', 'w').write('\n'.join(hdr) + '\n')
    open(outdir + '/vhdl_grammar_sets.h', 'w').write('\n'.join(sets) + '\n')
    open(outdir + '/vhdl_grammar.cpp', 'w').write('\n'.join(body) + '\n')
    open(outdir + '/vhdl_component_map.cpp', 'w').write('\n'.join(cm) + '\n')


if __name__ == '__main__':
    main()
