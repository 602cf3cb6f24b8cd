#!/usr/bin/env python3
"""Large and deep inputs that a parser program must take in one pass.

  * parse-tree printing (-p) over an input nested two million levels deep, in kelp -I and in the
    vogue, sienna and juke programs: every output equals the bracketed text built here;
  * the classic program's lexer over a JSON text of a megabyte, a JSON array nested 40,000
    levels deep (both accepted) and an unterminated string of ten megabytes (rejected with
    "Unrecognised input").

The work of each run is linear in its input; a run that does not end within HANG seconds
(many times what it takes) counts as hung and fails. This is no benchmark (bench/run
measures): the limit only stops a run that would otherwise take minutes.

usage: deep_inputs.py --kelp KELP
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HANG = 90  # seconds
DEPTH = 2000000
FAILURES = []

NESTED = "e ::= ( e ) | x\n"
JSON = """json ::= value
value ::= object | array | string | number | true | false | null
object ::= { } | { members }
members ::= member | members , member
member ::= string : value
array ::= [ ] | [ elements ]
elements ::= value | elements , value
string ::= /"([^"\\\\]|\\\\.)*"/
number ::= /\\-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][\\+\\-]?[0-9]+)?/
"""


def fail(text):
    FAILURES.append(text)
    print("FAIL " + text)


def run(name, cmd, cwd):
    try:
        return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=HANG)
    except subprocess.TimeoutExpired:
        fail("%s: no end within %d s" % (name, HANG))
        return None


def build(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        raise SystemExit("deep_inputs: %s failed:\n%s" % (" ".join(cmd), r.stdout.decode("latin-1")[-2000:]))


def check_parse_trees(kelp, work):
    d = os.path.join(work, "nested")
    os.makedirs(d)
    with open(os.path.join(d, "n.bnf"), "w") as f:
        f.write(NESTED)
    with open(os.path.join(d, "deep.txt"), "w") as f:
        f.write("(" * DEPTH + "x" + ")" * DEPTH)
    # The terminals of each ( e ) join the bracket of the innermost x, one pair per level.
    expected = ("Parse Tree:\n[x" + "()" * DEPTH + "]\n\n\nn: string accepted\n").encode()
    build([kelp, "n.bnf", "-o", "n.cpp"], d)
    build([kelp, "n.bnf", "-M", "vogue", "-o", "v.cpp"], d)
    build([kelp, "n.bnf", "-M", "sienna", "-o", "s.cpp"], d)
    build([kelp, "n.bnf", "-M", "juke", "-o", "K.java"], d)
    build(["g++", "-O1", "-o", "v", "v.cpp"], d)
    build(["g++", "-O1", "-o", "s", "s.cpp"], d)
    os.makedirs(os.path.join(d, "classes"))
    build(["javac", "-nowarn", "-d", "classes", "K.java"], d)
    for name, cmd in [("kelp -I -p", [kelp, "-I", "n.cpp", "-p", "-f", "deep.txt"]),
                      ("vogue -p", ["./v", "-p", "-f", "deep.txt"]),
                      ("sienna -p", ["./s", "-p", "-f", "deep.txt"]),
                      ("juke -p", ["java", "-Xss64m", "-cp", "classes", "n", "-p", "-f", "deep.txt"])]:
        r = run(name, cmd, d)
        if r and (r.returncode != 0 or r.stdout != expected):
            fail("%s: status %d, %d bytes (%d expected): %r" % (name, r.returncode, len(r.stdout), len(expected),
                                                              r.stdout[-200:]))


def json_text(size):
    parts, n = [], 0
    i = 0
    while n < size:
        item = '{"key%d": [%d, -%d.5e+3, "text \\"%d\\"", true, null, {}]}' % (i, i, i, i)
        parts.append(item)
        n += len(item) + 2
        i += 1
    return "[" + ",\n".join(parts) + "]\n"


def check_classic_lexer(kelp, work):
    d = os.path.join(work, "classic")
    os.makedirs(d)
    with open(os.path.join(d, "j.bnf"), "w") as f:
        f.write(JSON)
    build([kelp, "j.bnf", "-M", "classic", "-o", "c.cpp"], d)
    build(["g++", "-O1", "-o", "c", "c.cpp"], d)
    inputs = [("a megabyte of JSON", json_text(1 << 20), b"j: string accepted\n"),
              ("40,000 levels of arrays", "[" * 40000 + "]" * 40000, b"j: string accepted\n"),
              ("an unterminated string of 10 MB", '["' + "a" * (10 << 20), b'j: Error: Unrecognised input ""aaaaaaaaaaaaaaaa"\n')]
    for name, text, expected in inputs:
        path = os.path.join(d, "input.txt")
        with open(path, "w") as f:
            f.write(text)
        r = run("classic, " + name, ["./c", "-f", path], d)
        if r and r.stdout != expected:
            fail("classic, %s: status %d, %r" % (name, r.returncode, r.stdout[-300:]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelp", required=True)
    args = ap.parse_args()
    kelp = os.path.abspath(args.kelp)
    work = tempfile.mkdtemp(prefix="kelp_deep_inputs_")
    try:
        check_parse_trees(kelp, work)
        check_classic_lexer(kelp, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
