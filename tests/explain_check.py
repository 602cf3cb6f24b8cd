#!/usr/bin/env python3
"""Checks the conflict explanations (--explain) of golden cases against the grammar's own tables.

usage: explain_check.py --kelp PATH CASE_DIR...

Each case directory holds a cmd of the form `kelp [OPTIONS] --explain grammar.bnf` and the
grammar. The script runs that command and, for every explanation block it prints:
  - every "input:" sentence (a "." before the clash token) is parsed with `kelp -I` on tables
    built from the same grammar with the same options (-M sienna): the -x trace must come to
    the block's state with the clash token as the next token, after exactly the tokens before
    the dot;
  - every derivation (a bracketed tree, [lhs child ...]) is replayed: each bracket must be a
    production of the grammar (as `kelp -p` lists them), its leaves must spell the sentence
    form shown with it, with the dot at the same place; the two derivations of a unifying
    example must differ and spell the same sentence form.
It fails when a case prints no explanation at all.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

TOKEN = re.compile(r"\[|\]|'(?:[^'\\]|\\.)*'|\"(?:[^\"\\]|\\.)*\"|[^\s\[\]]+")


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def symbol(word):
    """A shown symbol: quoted terminals lose their quotes."""
    if len(word) >= 2 and word[0] == word[-1] and word[0] in "'\"":
        return word[1:-1]
    return word


def parse_tree(text):
    """[lhs kids...] into (lhs, [kids]); leaves are strings; "." becomes the marker None."""
    words = TOKEN.findall(text)
    at = 0

    def node():
        nonlocal at
        word = words[at]
        at += 1
        if word != "[":
            return None if word == "." else symbol(word)
        label = words[at]
        at += 1
        kids = []
        while words[at] != "]":
            kids.append(node())
        at += 1
        return (label, kids)

    tree = node()
    if at != len(words):
        raise ValueError("trailing words in %r" % text)
    return tree


def replay(tree, productions, out):
    """Leaves of tree into out (None for the dot); raises on a bracket that is no production."""
    if not isinstance(tree, tuple):
        out.append(tree)
        return
    label, kids = tree
    shown = []
    for kid in kids:
        if kid is None:
            continue
        shown.append(kid[0] if isinstance(kid, tuple) else kid)
    if (label, tuple(shown)) not in productions:
        raise ValueError("no production %s ::= %s" % (label, " ".join(shown)))
    for kid in kids:
        replay(kid, productions, out)


def productions_of(kelp, options, work):
    status, listing = run([kelp] + options + ["-p", "grammar.bnf"], work)
    found = set()
    for line in listing.splitlines():
        m = re.match(r"\s*\d+\. nulls:\s*\d+\s+\S+\s+\S+\s+(.*)$", line)
        if not m:
            continue
        lhs, _, rhs = m.group(1).partition(" ::=")
        found.add((lhs, tuple(w for w in rhs.split() if w != "NULL")))
    nonterminals = {lhs for lhs, _ in found}
    return found, nonterminals


def check_input(kelp, work, tables, sentence, state, clash_token, nonterminals, problems):
    words = sentence.split()
    if words.count(".") != 1:
        problems.append("input without one dot: %s" % sentence)
        return
    before = words.index(".")
    words.remove(".")
    _, trace = run([kelp, "-I", tables, "-x"] + words, work)
    shifted = 0
    for line in trace.splitlines():
        m = re.match(r"state\s+(\d+) on\s+\d+ (\S+) (--->|_o->)", line)
        if not m:
            continue
        if int(m.group(1)) == state and m.group(2) == clash_token and shifted == before:
            return
        if m.group(3) == "--->" and m.group(2) not in nonterminals:
            shifted += 1
    problems.append("input %r does not reach state %d with %s next:\n%s" % (sentence, state, clash_token, trace))


def check_case(kelp, case):
    problems = []
    words = shlex.split(open(os.path.join(case, "cmd")).read())
    options = [w for w in words[1:-1] if w != "--explain"]
    work = tempfile.mkdtemp(prefix="explain_check.")
    try:
        shutil.copy(os.path.join(case, "grammar.bnf"), work)
        _, out = run([kelp] + options + ["--explain", "grammar.bnf"], work)
        status, _ = run([kelp] + options + ["-M", "sienna", "-o", "tables.cpp", "grammar.bnf"], work)
        if status != 0:
            return ["the tables were not built"]
        productions, nonterminals = productions_of(kelp, options, work)
        text = out.split("\nConflict explanations\n", 1)
        if len(text) != 2:
            return ["no explanations printed"]
        blocks = [b for b in text[1].split("\n\n") if re.match(r"(shift|reduce)-reduce conflict", b.strip())]
        if not blocks:
            return ["no explanation blocks"]
        for block in blocks:
            lines = block.strip("\n").splitlines()
            head = re.match(r"\S+ conflict in state (\d+) on (\S+)", lines[0])
            state, clash_token = int(head.group(1)), symbol(head.group(2))
            inputs = [l.split("input: ", 1)[1] for l in lines if l.startswith("  input: ")]
            for sentence in inputs:
                check_input(kelp, work, "tables.cpp", sentence, state, clash_token, nonterminals, problems)
            # derivations: "    reduce N: TREE" or, non-unifying, "    reduce N: FORM" then "   TREE"
            example = None
            trees = []
            for i, line in enumerate(lines):
                if line.startswith("  unifying example: "):
                    example = [None if w == "." else symbol(w) for w in TOKEN.findall(line.split(": ", 1)[1])]
                m = re.match(r"    (reduce|shift) \d+:\s+(.*)$", line)
                if not m:
                    continue
                if m.group(2).startswith("["):
                    trees.append((m.group(2), example))
                elif not m.group(2).startswith("("):
                    form = [None if w == "." else symbol(w) for w in TOKEN.findall(m.group(2))]
                    trees.append((lines[i + 1].strip(), form))
            if "unifying example:" in block and len(trees) != 2:
                problems.append("a unifying example without two derivations:\n" + block)
            for tree_text, form in trees:
                leaves = []
                try:
                    replay(parse_tree(tree_text), productions, leaves)
                except (ValueError, IndexError) as e:
                    problems.append("derivation %s: %s" % (tree_text, e))
                    continue
                if form is not None and leaves != form:
                    problems.append("derivation %s spells %s, not %s" % (tree_text, leaves, form))
            if "unifying example:" in block and len(trees) == 2 and trees[0][0] == trees[1][0]:
                problems.append("the two derivations are the same:\n" + block)
            if not inputs:
                problems.append("no input sentence in:\n" + block)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelp", required=True)
    parser.add_argument("cases", nargs="+")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    failed = False
    for case in args.cases:
        problems = check_case(kelp, case)
        for p in problems:
            print("%s: %s" % (os.path.basename(case), p))
        failed = failed or bool(problems)
        if not problems:
            print("%s: ok" % os.path.basename(case))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
