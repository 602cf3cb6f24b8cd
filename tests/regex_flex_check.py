#!/usr/bin/env python3
"""The scanner against flex, on seeded random token sets that flex can express.

Each token set (expressions over a, b, #, space and line feed: classes, '.', '*', '+', '?',
'|', groups, many of the shape (x+y)?z, a '^' at the front of some; none matches the empty
text) becomes a flex scanner with one rule per token in token order and a last rule that
reports an unrecognised character. Both scan the same random inputs, kelp with -ww (no white
space skipped), and must give the same tokens with the same texts, then EOS or ERROR.

Usage: regex_flex_check.py --kelp build/kelp [--sets N] [--seed S] [--jobs J]
"""
import argparse
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import regex_oracle as oracle  # noqa: E402  (the expression trees and their kelp texts)


def flex_text(t):
    kind = t[0]
    if kind == 'chars':
        return '[' + ''.join({'\n': r'\n', ' ': ' ', '#': r'\#'}.get(c, c) for c in sorted(t[1])) + ']'
    if kind == 'cat':
        return flex_text(t[1]) + flex_text(t[2])
    if kind == 'alt':
        return '(' + flex_text(t[1]) + '|' + flex_text(t[2]) + ')'
    if kind == 'group':
        return '(' + flex_text(t[1]) + ')'
    return '(' + flex_text(t[1]) + ')' + {'star': '*', 'plus': '+', 'opt': '?'}[kind]


def no_anchor_tree(rng, depth):
    while True:
        t = oracle.random_tree(rng, depth)
        if not oracle.has_anchor(t):
            return t


def random_token(rng):
    """A tree that does not match the empty text, often of the shape (x+y)?z."""
    r = rng.random()
    if r < 0.4:
        loop = rng.choice(['star', 'plus'])
        head = ('opt', ('group', ('cat', (loop, oracle.random_atom_plain(rng)), no_anchor_tree(rng, 1))))
        t = ('cat', head, oracle.random_atom_plain(rng))
    else:
        t = no_anchor_tree(rng, rng.randint(0, 3))
    if 0 in oracle.ends(t, '', 0):
        t = ('cat', t, oracle.random_atom_plain(rng))
    if rng.random() < 0.15:
        t = ('cat', ('sol',), t)
    return t


SCANNER = r"""%option noyywrap nounput noinput
%{
#include <stdio.h>
static int first = 1;
static void out(int k) {
  printf(first ? "%d:" : ", %d:", k);
  first = 0;
  for (int i = 0; i < yyleng; i++) {
    if (yytext[i] == '\n') fputs("\\n", stdout);
    else putchar(yytext[i]);
  }
}
%}
%%
RULES
.|\n { printf(first ? "ERROR\n" : ", ERROR\n"); return 0; }
<<EOF>> { printf(first ? "EOS\n" : ", EOS\n"); return 0; }
%%
int main(void) { yylex(); return 0; }
"""


def run_set(args):
    kelp, seed = args
    rng = random.Random(seed)
    trees = []
    for _ in range(rng.randint(1, 5)):
        t = random_token(rng)
        if oracle.text_of(t) not in [oracle.text_of(u) for u in trees]:
            trees.append(t)
    inputs = [''.join(rng.choice(['a', 'b', '#', '\n', ' ', 'a', 'b']) for _ in range(rng.randint(1, 10)))
              for _ in range(6)]
    work = tempfile.mkdtemp(prefix='kelp_flex_')
    try:
        rules = '\n'.join('%s { out(%d); }' % ('^' * (t[0] == 'cat' and t[1] == ('sol',)) +
                                               flex_text(t[2] if t[0] == 'cat' and t[1] == ('sol',) else t), k)
                          for k, t in enumerate(trees, 1))
        with open(os.path.join(work, 'scan.l'), 'w') as f:
            f.write(SCANNER.replace('RULES', rules))
        subprocess.run(['flex', '-o', 'scan.c', 'scan.l'], cwd=work, check=True, capture_output=True)
        subprocess.run(['cc', '-O0', '-w', '-o', 'scan', 'scan.c'], cwd=work, check=True, capture_output=True)
        failures = []
        exprs = ['/' + oracle.text_of(t) + '/' for t in trees]
        for text in inputs:
            want = subprocess.run([os.path.join(work, 'scan')], input=text, capture_output=True,
                                  text=True).stdout.rstrip('\n')
            cmd = [kelp, '-LsN', '-ww'] + exprs + ['-e', '-i', text.replace('\n', '\\n')]
            got = subprocess.run(cmd, capture_output=True, text=True).stdout.rstrip('\n')
            if got != want:
                failures.append("seed %d: kelp -LsN -ww %s -e -i '%s'\n    kelp: %s\n    flex: %s\n    rules: %s"
                                % (seed, ' '.join("'%s'" % e for e in exprs), cmd[-1], got, want,
                                   rules.replace('\n', ' ; ')))
        return failures
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--kelp', required=True)
    ap.add_argument('--sets', type=int, default=200)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=4)
    a = ap.parse_args()
    if not shutil.which('flex') or not shutil.which('cc'):
        print('flex and cc are needed for this check')
        return 1
    seeds = [a.seed * 1000003 + i for i in range(a.sets)]
    with multiprocessing.Pool(a.jobs) as pool:
        results = pool.map(run_set, [(a.kelp, s) for s in seeds], chunksize=5)
    failures = [f for r in results for f in r]
    for f in failures[:20]:
        print(f)
    print('flex check: %d token sets, %d inputs, %d disagreements' % (a.sets, a.sets * 6, len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
