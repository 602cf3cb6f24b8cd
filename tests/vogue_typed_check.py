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
  * recovery: sums in statements that recover at ";" and inside parentheses (tests/vogue/
    recover.bnf, counting move-only values, under AddressSanitizer; warning-free with g++ too):
    seeded inputs with tokens dropped and doubled print the values bison's parser (the same
    grammar, canonical LR) prints, and no value is alive or leaked at the end, whether the parse
    recovered or failed;
  * line: a code segment with a type error makes g++ name the grammar file and line.

usage: vogue_typed_check.py --kelp KELP [--keep DIR] [--jobs N] [CHECK...]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys

from embed_check import EXAMPLE, FIXTURES, expressions, run, run_checks

HERE = os.path.dirname(os.path.abspath(__file__))
VOGUE = os.path.join(HERE, "vogue")
WARNINGS = ["-Wall", "-Wextra", "-Werror"]
CHECKS = ["calc", "values", "recovery", "line"]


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


def statements(rng, count):
    """count statements of recover.bnf's sums, some with a token dropped or doubled."""
    def term(depth):
        if depth > 0 and rng.random() < 0.25:
            return ["("] + sum_(depth - 1) + [")"]
        return [str(rng.randrange(100))]

    def sum_(depth):
        words = term(depth)
        for _ in range(rng.randrange(4)):
            words += [rng.choice("+-")] + term(depth)
        return words

    words = []
    for _ in range(count):
        stmt = sum_(3) + [";"]
        if rng.random() < 0.3:
            k = rng.randrange(len(stmt))
            stmt = stmt[:k] + stmt[k + 1:] if rng.random() < 0.5 else stmt[:k] + [stmt[k]] + stmt[k:]
        words += stmt
    return " ".join(words)


def check_recovery(kelp, work, jobs):
    generate(kelp, os.path.join(VOGUE, "recover.bnf"), "recover.cpp", work)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(build, "clang++", ["recover.cpp"], "recover", work,
                              ["-g", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"]),
                  pool.submit(build, "g++", ["recover.cpp"], "recover_gcc", work)]:
            f.result()
    run(["bison", "-Dlr.default-reduction=accepting", "-Dlr.type=canonical-lr", "-o", "bison_recover.c",
         os.path.join(VOGUE, "bison_recover.y")], work)
    run(["gcc", "-O2", "-o", "bison_recover", "bison_recover.c"], work)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:halt_on_error=1")
    rng = random.Random(25)
    inputs = ["1 + + 2 ; 3 ;", "( 1 + + 2 ) + 5 ;", "2 + ( 3 + 4 ) ) ; 6 ;", "1 ; ( 2 + ; 7 ;", "( ( 1 + ; ) ) ;"]
    inputs += [statements(rng, rng.randrange(1, 60)) for _ in range(60)]
    printed = skipped = failed = 0
    for k, text in enumerate(inputs):
        name = "input_%d.txt" % k
        with open(os.path.join(work, name), "w") as f:
            f.write(text + "\n")
        p = subprocess.run(["./recover", "-f", name], cwd=work, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
        if p.stderr or p.returncode not in (0, 254):
            raise RuntimeError("%s: status %d\n%s" % (text[:80], p.returncode, p.stderr[-3000:]))
        ours = [line for line in p.stdout.split("\n") if line.startswith("= ") or line == "skipped"]
        theirs = run(["./bison_recover"], work, stdin=text + "\n", check=False).stdout.split("\n")[:-1]
        if ours != theirs:
            raise RuntimeError("%s:\n  kelp  %s\n  bison %s" % (text[:200], " | ".join(ours), " | ".join(theirs)))
        printed += sum(1 for line in ours if line.startswith("= "))
        skipped += ours.count("skipped")
        failed += 1 if "while recovering" in p.stdout else 0
    if skipped < 20 or failed < 2:
        raise RuntimeError("too few recoveries (%d) or failed recoveries (%d) among the cases" % (skipped, failed))
    return "%d inputs: %d values and %d skipped statements as bison prints them, %d ended in recovery; no value left" % (
        len(inputs), printed, skipped, failed)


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
