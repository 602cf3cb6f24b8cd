#!/usr/bin/env python3
"""Typed values (kelp_value_type) in the vogue program.

  * calc: the typed calculator of examples/calc_embed through vogue, built with g++ and clang++
    under -Wall -Wextra -Werror; the program itself prints what the untyped one prints (the
    verdict line, with the string and with -f), and a main of its own (tests/vogue/calc_main.cpp)
    prints the goal's values, which equal a bison calculator's (api.value.type double) for the
    generated expressions of embed_check, with the value stack cleared between parses and not;
  * values: the counting move-only type of tests/embed/counted.bnf under AddressSanitizer and
    UndefinedBehaviorSanitizer: accepted parses, parses that fail midway, stop or throw leave
    no value alive once the stack is cleared, and the generated program's own main leaks
    nothing and destroys nothing twice, whatever the parse's end;
  * line: a code segment with a type error makes g++ name the grammar file and line.

usage: vogue_typed_check.py --kelp KELP [--keep DIR] [--jobs N] [CHECK...]
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

from embed_check import EXAMPLE, FIXTURES, expressions, run, run_checks

HERE = os.path.dirname(os.path.abspath(__file__))
VOGUE = os.path.join(HERE, "vogue")
WARNINGS = ["-Wall", "-Wextra", "-Werror"]
CHECKS = ["calc", "values", "line"]


def generate(kelp, grammar, output, work):
    run([kelp, grammar, "-o", output], work)


def build(compiler, sources, output, work, extra=()):
    run([compiler, "-std=c++17", "-O1", "-I", work] + WARNINGS + list(extra) + list(sources) + ["-o", output], work)


def check_calc(kelp, work, jobs):
    generate(kelp, os.path.join(EXAMPLE, "calc.bnf"), "calc.cpp", work)
    builds = []
    for compiler in ("g++", "clang++"):
        builds.append((compiler, ["calc.cpp"], "program_" + compiler))
        builds.append((compiler, [os.path.join(VOGUE, "calc_main.cpp")], "values_" + compiler))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(build, c, s, o, work) for c, s, o in builds]:
            f.result()
    run(["bison", "-o", "bison_calc.c", os.path.join(FIXTURES, "bison_calc.y")], work)
    run(["gcc", "-O2", "-o", "bison_calc", "bison_calc.c"], work)

    with open(os.path.join(work, "input.txt"), "w") as f:
        f.write("(1 + 2) *\n3\n")
    for compiler in ("g++", "clang++"):
        program = "./program_" + compiler
        cases = [([program, "1 + 2 * 3"], "\ncalc: string accepted\n", 0),
                 ([program, "-f", "input.txt"], "\ncalc: string accepted\n", 0),
                 ([program, "2 * (3 +"], None, 254),
                 ([program], "", 0)]
        for cmd, expected, status in cases:
            p = run(cmd, work, check=False)
            if p.returncode != status or (expected is not None and p.stdout != expected):
                raise RuntimeError("%s: status %d, printed %r" % (" ".join(cmd), p.returncode, p.stdout))

    lines = expressions(400)
    text = "\n".join(lines) + "\n"
    theirs = run(["./bison_calc"], work, stdin=text).stdout.split("\n")
    for compiler in ("g++", "clang++"):
        for mode in ([], ["keep"]):
            ours = run(["./values_" + compiler] + mode, work, stdin=text).stdout.split("\n")
            if len(ours) != len(theirs):
                raise RuntimeError("%d results against bison's %d" % (len(ours), len(theirs)))
            differ = [(e, a, b) for e, a, b in zip(lines, ours, theirs) if a != b]
            if differ:
                raise RuntimeError("%s %s differs from bison:\n" % (compiler, " ".join(mode)) +
                                   "\n".join("%s: %s, bison %s" % d for d in differ[:10]))
    errors = sum(1 for line in theirs if line == "error")
    infinite = sum(1 for line in theirs if "inf" in line or "nan" in line)
    if errors < 5 or infinite < 5:
        raise RuntimeError("too few syntax errors (%d) or divisions by zero (%d) among the cases" % (errors, infinite))
    return "4 programs without warnings; %d expressions as bison computes them (%d errors, %d inf or nan)" % (
        len(lines), errors, infinite)


def check_values(kelp, work, jobs):
    generate(kelp, os.path.join(FIXTURES, "counted.bnf"), "counted.cpp", work)
    flags = ["-g", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(build, "clang++", ["counted.cpp"], "program", work, flags),
                  pool.submit(build, "clang++", [os.path.join(VOGUE, "counted_main.cpp")], "counted", work, flags)]:
            f.result()
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:halt_on_error=1")

    def sanitized(cmd):
        return subprocess.run(cmd, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    p = sanitized(["./counted"])
    if p.returncode != 0 or p.stdout.strip() != "ok" or p.stderr:
        raise RuntimeError("counted: status %d\n%s%s" % (p.returncode, p.stdout[-3000:], p.stderr[-3000:]))
    with open(os.path.join(work, "input.txt"), "w") as f:
        f.write("a (b\nc) d\n")
    deep = "(" * 3000 + "a"
    cases = [(["a b c"], 0), (["-f", "input.txt", "x y"], 0), (["a (b c"], 254), (["a b ! c"], 5),
             (["a (b ? c)"], 3), (["a b $"], 255), ([deep], 254), ([deep + ")" * 3000], 0)]
    for args, status in cases:
        p = sanitized(["./program"] + args)
        if p.returncode != status or p.stderr:
            raise RuntimeError("program %s: status %d\n%s%s" % (args[0][:40], p.returncode, p.stdout[-2000:],
                                                               p.stderr[-3000:]))
    return "counted values: none alive after each parse; the program leaks nothing (%d runs)" % len(cases)


def check_line(kelp, work, jobs):
    grammar = os.path.join(work, "type_error.bnf")
    shutil.copy(os.path.join(FIXTURES, "type_error.bnf"), grammar)
    generate(kelp, "type_error.bnf", "type_error.cpp", work)
    p = run(["g++", "-std=c++17", "-c", "type_error.cpp", "-o", "type_error.o"], work, check=False)
    if p.returncode == 0:
        raise RuntimeError("the code segment with a type error compiled")
    if "type_error.bnf:8:" not in p.stderr:
        raise RuntimeError("g++ does not name type_error.bnf:8:\n" + p.stderr[-3000:])
    return "g++ names type_error.bnf:8"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelp", required=True)
    ap.add_argument("--keep", help="work in this directory and leave it")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("checks", nargs="*", help="some of: " + " ".join(CHECKS))
    args = ap.parse_args()
    unknown = [name for name in args.checks if name not in CHECKS]
    if unknown:
        ap.error("unknown checks: " + " ".join(unknown))
    kelp = os.path.abspath(args.kelp)
    return run_checks(args.checks or CHECKS, args.keep, "kelp_vogue_typed_",
                      lambda name, work: globals()["check_" + name](kelp, work, args.jobs))


if __name__ == "__main__":
    sys.exit(main())
