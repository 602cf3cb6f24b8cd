#!/usr/bin/env python3
"""The scanner against brute-force models of its expressions, on seeded random token sets.

Each case is a set of random expressions over a small alphabet (a, b, #, space, line feed;
classes, '.', '*', '+', '?', '|', groups, '^' and '$' anywhere, optional groups that open with
loops) and a few random inputs, scanned by `kelp -LsN` in each white-space mode. Three models
judge the result:

  subsets   the expressions built into NFA fragments as the expression compiler builds them,
            and the scanner's loop run over node sets computed afresh at every step: longest
            match, the lowest token number on ties, the white-space modes, SOL and EOL steps
            taken at most once per place (SOL before EOL), a flag used up at a token's end
            staying used for the next token unless the token backs up, the loop guard of empty
            matches. No state is shared between two ways into one node set, so a DFA that
            lets one way borrow another's start-of-line link shows up here. kelp must give
            exactly these tokens.
  matcher   a backtracking matcher of each expression over the text: every token kelp returns
            must be text its expression matches, with ^ holding only at the start of a line
            and $ only at its end.
  re        for token sets without anchors, a longest-match scan through Python's re module:
            the subsets model must agree with it (so the fragments it builds mean what the
            expressions say).

Usage: regex_oracle.py --kelp build/kelp [--cases N] [--seed S] [--jobs J]
"""
import argparse
import multiprocessing
import random
import re
import subprocess
import sys

EOL_CHARS = ('\n', '\r', '\0')
SPACE_CHARS = ('\t', '\n', '\v', '\f', '\r', ' ')
BLANK_CHARS = ('\t', ' ')
EOS, ERROR = 'EOS', 'ERROR'

# ---- expressions ------------------------------------------------------------------------
# An expression is a tree: ('chars', set of characters, text), ('sol',), ('eol',),
# ('cat', a, b), ('alt', a, b), ('star', x), ('plus', x), ('opt', x), ('group', x).

ALPHABET = ['a', 'b', '#', ' ', '\n']
DOT = set(ALPHABET) - {'\n'}


def random_atom(rng):
    r = rng.random()
    if r < 0.45:
        c = rng.choice(['a', 'b', 'a', 'b', '#', '\n', ' '])
        return ('chars', {c}, {'\n': r'\n', ' ': ' '}.get(c, c))
    if r < 0.55:
        return ('chars', set(DOT), '.')
    if r < 0.65:
        members = rng.sample(['a', 'b', '#', '\n'], rng.randint(1, 2))
        text = ''.join(r'\n' if c == '\n' else c for c in sorted(members))
        if rng.random() < 0.4:
            return ('chars', set(ALPHABET) - set(members), '[^' + text + ']')
        return ('chars', set(members), '[' + text + ']')
    if r < 0.83:
        return ('sol',)
    return ('eol',)


def random_atom_plain(rng):
    while True:
        t = random_atom(rng)
        if t[0] == 'chars':
            return t


def random_tree(rng, depth):
    if depth <= 0:
        return random_atom(rng)
    r = rng.random()
    if r < 0.25:
        return random_atom(rng)
    if r < 0.55:
        return ('cat', random_tree(rng, depth - 1), random_tree(rng, depth - 1))
    if r < 0.65:
        return ('alt', random_tree(rng, depth - 1), random_tree(rng, depth - 1))
    if r < 0.9:
        op = rng.choice(['star', 'plus', 'opt', 'opt'])
        return (op, random_tree(rng, depth - 1))
    # An optional group that opens with a loop: (x+y)? or (x*y)?
    loop = rng.choice(['star', 'plus'])
    return ('opt', ('group', ('cat', (loop, random_atom(rng)), random_tree(rng, depth - 2))))


def text_of(t):
    kind = t[0]
    if kind == 'chars':
        return t[2]
    if kind == 'sol':
        return '^'
    if kind == 'eol':
        return '$'
    if kind == 'cat':
        return text_of(t[1]) + text_of(t[2])
    if kind == 'alt':
        return '(' + text_of(t[1]) + '|' + text_of(t[2]) + ')'
    if kind == 'group':
        return '(' + text_of(t[1]) + ')'
    inner = text_of(t[1])
    if t[1][0] not in ('chars', 'sol', 'eol', 'group', 'alt'):
        inner = '(' + inner + ')'
    return inner + {'star': '*', 'plus': '+', 'opt': '?'}[kind]


def opens_loop(t):
    """Whether t holds an optional group whose first part is a loop."""
    def first_is_loop(x):
        while x[0] in ('group', 'cat'):
            x = x[1]
        return x[0] in ('star', 'plus')
    if t[0] == 'opt' and first_is_loop(t[1]):
        return True
    return any(opens_loop(c) for c in t[1:] if isinstance(c, tuple))


def has_anchor(t):
    if t[0] in ('sol', 'eol'):
        return True
    return any(has_anchor(c) for c in t[1:] if isinstance(c, tuple))


# ---- the NFA fragments ------------------------------------------------------------------
# Built by the rules of the expression compiler: a node has a label (a set of characters,
# 'sol' or 'eol'), a labelled target, epsilon successors in order, and a match number.

UNASSIGNED = object()


class node:
    __slots__ = ('n', 'chars', 'sol', 'eol', 'next', 'eps', 'match', 'entered')

    def __init__(self, n):
        self.n = n
        self.chars = frozenset()
        self.sol = self.eol = False
        self.next = None
        self.eps = []
        self.match = 0
        self.entered = False


class nfa:
    def __init__(self):
        self.nodes = []
        self.start = None

    def new(self, labelled=False):
        x = node(len(self.nodes))
        if labelled:
            x.next = UNASSIGNED
        self.nodes.append(x)
        return x

    @staticmethod
    def epsilon(a, b):
        a.eps.append(b)
        b.entered = True

    def link(self, a, b):
        if a.next is UNASSIGNED:
            a.next = b
            b.entered = True
        else:
            self.epsilon(a, b)

    def fragment(self, t):
        kind = t[0]
        if kind in ('chars', 'sol', 'eol'):
            x = self.new(labelled=True)
            if kind == 'chars':
                x.chars = frozenset(t[1])
            elif kind == 'sol':
                x.sol = True
            else:
                x.eol = True
            return [x, x]
        if kind == 'group':
            return self.fragment(t[1])
        if kind == 'cat':
            a = self.fragment(t[1])
            b = self.fragment(t[2])
            self.link(a[1], b[0])
            return [a[0], b[1]]
        if kind == 'alt':
            a = self.fragment(t[1])
            b = self.fragment(t[2])
            ai, bi = a[0], b[0]
            anchored = ai.sol or ai.eol or bi.sol or bi.eol
            if (not anchored and ai is a[1] and bi is b[1] and not ai.eps and not bi.eps
                    and ai.next is UNASSIGNED and bi.next is UNASSIGNED):
                ai.chars = ai.chars | bi.chars
                return a
            join = a[1]
            if join.next is not None or join.eps:
                join = self.new()
                self.link(a[1], join)
            self.link(b[1], join)
            split = self.new()
            self.epsilon(split, ai)
            self.epsilon(split, bi)
            return [split, join]
        x = self.fragment(t[1])
        n = self.new()
        self.link(x[1], n)
        if kind == 'opt':
            if x[0].entered:
                entry = self.new()
                self.epsilon(entry, x[0])
                x[0] = entry
            self.epsilon(x[0], n)
        else:
            self.epsilon(n, x[0])
            if kind == 'star':
                x[0] = n
        x[1] = n
        return x

    def add(self, t, match):
        x = self.fragment(t)
        accept = self.new()
        accept.match = match
        self.link(x[1], accept)
        entry = self.new()
        self.epsilon(entry, x[0])
        if self.start is None:
            self.start = entry
        else:
            self.epsilon(self.start, entry)


def closure(roots, sol_mode, eol_mode):
    """The nodes reached from roots: per anchor, 0 it fails, 1 it holds once, 2 taken as is."""
    out = set()
    seen = set()
    pending = [(r, sol_mode, eol_mode) for r in roots]
    while pending:
        x, sm, em = pending.pop()
        if (x.n, sm, em) in seen:
            continue
        seen.add((x.n, sm, em))
        blocked = (x.sol and sm == 0) or (x.eol and em == 0)
        bypass = not blocked and ((x.sol and sm == 1) or (x.eol and em == 1))
        if bypass:
            if x.next is not None and x.next is not UNASSIGNED:
                pending.append((x.next, 0 if x.sol else sm, 0 if x.eol else em))
        elif not blocked:
            out.add(x)
        for e in x.eps:
            pending.append((e, sm, em))
    return frozenset(out)


class subsets:
    """The scanner's automaton as node sets: a row is (nodes, SOL link nodes or None)."""

    def __init__(self, trees):
        self.a = nfa()
        for k, t in enumerate(trees, 1):
            self.a.add(t, k)
        s = [self.a.start]
        t0, t1 = closure(s, 0, 2), closure(s, 1, 2)
        self.start = (closure(s, 2, 2), None) if t0 == t1 else (t0, t1)
        self.memo = {}

    @staticmethod
    def pair(t0, t1):
        if not t0 and not t1:
            return None
        return (t0, None) if t0 == t1 else (t0, t1)

    def step(self, row, symbol):
        key = (row, symbol)
        if key not in self.memo:
            self.memo[key] = self.compute(row, symbol)
        return self.memo[key]

    def compute(self, row, symbol):
        nodes, link = row
        if symbol == 'SOL':
            if link is not None:
                return (link, None)
            targets = [x.next for x in nodes if x.sol]
            if not targets:
                return None
            others = frozenset(x for x in nodes if not x.sol)
            t0 = closure(targets, 0, 2) | others
            if t0 <= nodes:  # a step that brings nothing new is not made
                return None
            return self.pair(t0, closure(targets, 1, 2) | others)
        if symbol == 'EOL':
            targets = [x.next for x in nodes if x.eol]
            if not targets or not closure(targets, 2, 2):
                return None
            return (closure(targets + [x for x in nodes if not x.eol], 2, 2), None)
        targets = [x.next for x in nodes if symbol in x.chars and x.next is not UNASSIGNED]
        return self.pair(closure(targets, 0, 2), closure(targets, 1, 2))

    def has_transitions(self, row):
        if row[1] is not None or self.step(row, 'SOL') or self.step(row, 'EOL'):
            return True
        return any(self.step(row, c) for c in ALPHABET)

    def match(self, row):
        found = [x.match for x in row[0] if x.match]
        return min(found) if found else 0

    def entry(self, row, symbol):
        """As the lexer table holds it: ('go', row), ('token', k) for an immediate match, None."""
        target = self.step(row, symbol)
        if target is None:
            return None
        if self.has_transitions(target):
            return ('go', target)
        m = self.match(target)
        return ('token', m) if m else None


def scan(model, text, ws):
    """The tokens of the scanner loop over text: a list of 'k:text', then EOS or ERROR."""
    out = []
    pos = 0          # the index of the current character (len(text): end of input)
    sol, eol = 1, 1 if not text or text[0] in EOL_CHARS else 0
    lex_token = -2

    def at_end():
        return pos >= len(text)

    def advance():
        nonlocal pos, sol, eol
        if at_end():
            sol = eol = 0
            return
        sol = 1 if text[pos] in EOL_CHARS else 0
        pos += 1
        eol = 1 if at_end() or text[pos] in EOL_CHARS else 0

    for _ in range(200):
        prev = lex_token
        start_pos = pos
        row = model.start
        token = None
        if at_end():
            if not sol and not eol:
                token = (EOS, '')
            elif not sol:
                eol = 0
                e = model.entry(row, 'EOL')
                if e is None:
                    token = (EOS, '')
                elif e[0] == 'token':
                    token = (e[1], '')
                else:
                    row = e[1]
        if token is None:
            getc_count = 0
            skip = {0: SPACE_CHARS, 1: BLANK_CHARS}.get(ws, ())
            while not at_end() and text[pos] in skip:
                advance()
                getc_count += 1
            begin = pos
            q = rq = 0
            found = -1
            restored = pos
            while row is not None:
                m = model.match(row)
                if m:
                    found, rq, restored = m, q, pos
                stepped = False
                for flag in ('SOL', 'EOL'):
                    if (sol if flag == 'SOL' else eol) and not stepped:
                        e = model.entry(row, flag)
                        if e is not None:
                            if flag == 'SOL':
                                sol = 0
                            else:
                                eol = 0
                            stepped = True
                            if e[0] == 'token':
                                found, rq, restored = e[1], q, pos
                                row = None
                            else:
                                row = e[1]
                if stepped:
                    continue
                if at_end():
                    break
                e = model.entry(row, text[pos])
                if e is None:
                    break
                advance()
                q += 1
                if e[0] == 'token':
                    found, rq, restored = e[1], q, pos
                    break
                row = e[1]
            empty_again = found >= 0 and getc_count == 0 and rq == 0 and found == prev
            if empty_again and q == 0:
                token = (EOS, '') if at_end() and prev != EOS else (ERROR, '')
            elif found >= 0 and not empty_again:
                if q > rq:
                    pos = restored
                    sol = 1 if pos == 0 or text[pos - 1] in EOL_CHARS else 0
                    eol = 1 if text[pos] in EOL_CHARS else 0
                token = (found, text[begin:begin + rq])
            elif at_end() and q == 0:
                token = (EOS, '')
            else:
                token = (ERROR, '')
        lex_token = token[0]
        if token[0] in (EOS, ERROR):
            out.append(token[0])
            return out
        out.append('%d:%s' % (token[0], token[1].replace('\n', '\\n')))
        if start_pos == pos and not token[1] and len(out) > 100:
            break
    out.append('...')
    return out


# ---- the backtracking matcher -----------------------------------------------------------

def ends(t, text, i):
    """The ends of the matches of t in text from i (^ and $ hold at line starts and ends)."""
    kind = t[0]
    if kind == 'chars':
        return {i + 1} if i < len(text) and text[i] in t[1] else set()
    if kind == 'sol':
        return {i} if i == 0 or text[i - 1] in EOL_CHARS else set()
    if kind == 'eol':
        return {i} if i == len(text) or text[i] in EOL_CHARS else set()
    if kind == 'group':
        return ends(t[1], text, i)
    if kind == 'cat':
        return {k for j in ends(t[1], text, i) for k in ends(t[2], text, j)}
    if kind == 'alt':
        return ends(t[1], text, i) | ends(t[2], text, i)
    if kind == 'opt':
        return {i} | ends(t[1], text, i)
    reached = set() if kind == 'plus' else {i}
    frontier = ends(t[1], text, i)
    while frontier - reached:
        new = frontier - reached
        reached |= new
        frontier = {k for j in new for k in ends(t[1], text, j)}
    return reached


def matcher_check(trees, text, ws, tokens):
    """Every token must be text of its expression at its place; None, or what is wrong."""
    pos = 0
    skip = {0: SPACE_CHARS, 1: BLANK_CHARS}.get(ws, ())
    for item in tokens:
        if item in (EOS, ERROR, '...'):
            return None
        k, _, word = item.partition(':')
        word = word.replace('\\n', '\n')
        while pos < len(text) and text[pos] in skip:  # no token starts with skipped space
            pos += 1
        if not text.startswith(word, pos):
            return 'token %s is not the text at %d' % (item, pos)
        if pos + len(word) not in ends(trees[int(k) - 1], text, pos):
            return 'token %s: its expression does not match %r at %d' % (item, word, pos)
        pos += len(word)
    return None


# ---- the re model, for expressions without anchors --------------------------------------

def re_text(t):
    kind = t[0]
    if kind == 'chars':
        return '[' + ''.join(re.escape(c) for c in sorted(t[1])) + ']' if t[1] else '(?!)'
    if kind in ('cat',):
        return re_text(t[1]) + re_text(t[2])
    if kind == 'alt':
        return '(?:' + re_text(t[1]) + '|' + re_text(t[2]) + ')'
    if kind == 'group':
        return '(?:' + re_text(t[1]) + ')'
    return '(?:' + re_text(t[1]) + ')' + {'star': '*', 'plus': '+', 'opt': '?'}[kind]


def re_scan(trees, text, ws):
    patterns = [re.compile(re_text(t), re.S) for t in trees]
    out = []
    pos, prev = 0, -2
    skip = {0: SPACE_CHARS, 1: BLANK_CHARS}.get(ws, ())
    for _ in range(200):
        if pos == len(text) and not (pos == 0 or text[pos - 1] in EOL_CHARS):
            return out + [EOS]
        p = pos
        while p < len(text) and text[p] in skip:
            p += 1
        best = None
        for k, pattern in enumerate(patterns, 1):
            for end in range(len(text), p - 1, -1):
                if pattern.fullmatch(text, p, end):
                    if best is None or end > best[1]:
                        best = (k, end)
                    break
        if best is None:
            return out + [EOS if p == len(text) else ERROR]
        k, end = best
        if end == p and p == pos and k == prev:
            return out + [EOS if p == len(text) and prev != EOS else ERROR]
        out.append('%d:%s' % (k, text[p:end].replace('\n', '\\n')))
        pos, prev = end, k
    return out + ['...']


# ---- cases ------------------------------------------------------------------------------

def make_case(seed):
    rng = random.Random(seed)
    trees = []
    for _ in range(rng.randint(1, 4)):  # one token per distinct text, as kelp numbers them
        t = random_tree(rng, rng.randint(0, 4))
        if text_of(t) not in [text_of(u) for u in trees]:
            trees.append(t)
    inputs = [''.join(rng.choice(['a', 'b', '#', '\n', '\n', ' ', 'a']) for _ in range(rng.randint(0, 8)))
              for _ in range(3)]
    return trees, inputs


def run_case(args):
    kelp, seed = args
    trees, inputs = make_case(seed)
    model = subsets(trees)
    exprs = ['/' + text_of(t) + '/' for t in trees]
    failures = []
    anchored = any(has_anchor(t) for t in trees)
    for text in inputs:
        for ws in (0, 1, 2):
            expected = scan(model, text, ws)
            cmd = [kelp, '-LsN'] + ['-' + 'w' * ws] * (ws > 0) + exprs + ['-e', '-i', text.replace('\n', '\\n')]
            got = subprocess.run(cmd, capture_output=True, text=True).stdout.rstrip('\n').split(', ')
            show = ' '.join("'%s'" % a if a.startswith('/') or a == cmd[-1] else a for a in cmd[1:])
            if got != expected:
                failures.append('seed %d: kelp %s\n    kelp:    %s\n    subsets: %s'
                                % (seed, show, ', '.join(got), ', '.join(expected)))
            wrong = matcher_check(trees, text, ws, got)
            if wrong:
                failures.append('seed %d: kelp %s\n    matcher: %s' % (seed, show, wrong))
            if not anchored:
                plain = re_scan(trees, text, ws)
                if plain != expected:
                    failures.append('seed %d: kelp %s\n    re:      %s\n    subsets: %s'
                                    % (seed, show, ', '.join(plain), ', '.join(expected)))
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--kelp', required=True)
    ap.add_argument('--cases', type=int, default=3000)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--show', type=int, default=20, help='failures to print')
    a = ap.parse_args()
    seeds = [a.seed * 1000003 + i for i in range(a.cases)]
    with multiprocessing.Pool(a.jobs) as pool:
        results = pool.map(run_case, [(a.kelp, s) for s in seeds], chunksize=20)
    failures = [f for r in results for f in r]
    for f in failures[:a.show]:
        print(f)
    runs = a.cases * 9
    kinds = [(any(has_anchor(t) for t in trees), any(opens_loop(t) for t in trees))
             for trees, _ in (make_case(s) for s in seeds)]
    print('regex oracle: %d token sets (%d with anchors, %d with optional groups that open with a loop), '
          '%d scans, %d disagreements' % (a.cases, sum(k[0] for k in kinds), sum(k[1] for k in kinds), runs,
                                          len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
