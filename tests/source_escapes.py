#!/usr/bin/env python3
"""Texts from the command line and the grammar that enter generated source can't break it.

The grammar's file name (in a directory named "a*", so that its path holds "*/") holds a line feed, a carriage return, a
double quote and other bytes below 32; the output path
holds a line feed followed by a preprocessor line, or "*/" and a "\\u000a"; the grammar holds a NUL and a "\\u000a" in a
comment. For each template the output is compiled (g++ -fsyntax-only for vogue, sienna and
classic; javac for jive and juke; dot for graphviz) and must compile without an error, and no
line of it may start with the injected text. The CUP output has no compiler here: its package
and parser lines must be one name each.

usage: source_escapes.py --kelp KELP
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

GRAMMAR = (b"expr ::= expr + term | term\n"
           b"term ::= /[0-9]+/ | x | 'y\\x00'\n"
           b"// \\u000a class Injected {} */\n"
           b"// a comment with a NUL: \x00\n")
# No carriage return in an output name: g++ itself can't take one in the name of the file it
# compiles (its __FILE__); the grammar's name, which only enters the text, carries one.
# A backslash in it would count as a directory separator (of $dir, where juke puts its data
# files): the output names carry the backslashes.
GRAMMAR_NAME = 'g\nx\r"\x01\x1f q.bnf'
INJECTED = "#error injected"

CASES = [  # (template, output name, checker)
    ("vogue", "o\n%s\nut.cpp" % INJECTED, "g++"),
    ("sienna", "s\n*/\\u000a.cpp", "g++"),
    ("classic", "c\n%s\n.cpp" % INJECTED, "g++"),
    ("jive", "J\n%s\n*/.java" % INJECTED, "javac"),
    ("juke", "K\n\\u000a*/.java", "javac"),
    ("graphviz", "v\n%s\n*/.gv" % INJECTED, "dot"),
    ("cup", "u\n%s\n.cup" % INJECTED, None),
]


def check(kelp, work, template, output, checker):
    d = os.path.join(work, template)
    grammar_dir = os.path.join(d, "a*")
    os.makedirs(grammar_dir)
    grammar = os.path.join(grammar_dir, GRAMMAR_NAME)
    with open(grammar, "wb") as f:
        f.write(GRAMMAR)
    out = os.path.join(d, output)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    r = subprocess.run([kelp, grammar, "-M", template, "-o", out], cwd=d, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    if r.returncode != 0:
        return "%s: kelp exited %d:\n%s" % (template, r.returncode, r.stdout.decode("latin-1")[-2000:])
    with open(out, "rb") as f:
        text = f.read().decode("latin-1")
    for line in text.split("\n"):
        if line.lstrip().startswith(INJECTED):
            return "%s: an injected line in the output: %r" % (template, line)
    if checker == "g++":
        c = subprocess.run(["g++", "-std=c++17", "-fsyntax-only", out], cwd=d, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    elif checker == "javac":
        classes = os.path.join(d, "classes")
        os.makedirs(classes)
        c = subprocess.run(["javac", "-nowarn", "-d", classes, out], cwd=d, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    elif checker == "dot":
        c = subprocess.run(["dot", "-Tsvg", "-o", os.path.join(d, "g.svg"), out], cwd=d, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    else:
        names = re.findall(r"^(?:package|%parser) (.*?);?$", text, re.M)
        bad = [n for n in names if not re.fullmatch(r"[A-Za-z0-9_$.\x80-\xff]+", n)]
        if len(names) != 2 or bad:
            return "%s: package and parser lines %r" % (template, names)
        return None
    if c.returncode != 0 or (checker == "dot" and c.stdout.strip()):
        return "%s: %s failed:\n%s" % (template, checker, c.stdout.decode("latin-1")[-3000:])
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelp", required=True)
    args = ap.parse_args()
    kelp = os.path.abspath(args.kelp)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for template, output, checker in CASES:
            problem = check(kelp, work, template, output, checker)
            if problem:
                failures.append(problem)
    for f in failures:
        print("FAIL " + f)
    print("%d of %d outputs compile" % (len(CASES) - len(failures), len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
