#!/usr/bin/env python3
"""The embeddable parser (-M embed) inside programs of its own.

  * warnings: the typed calculator of examples/calc_embed, built with g++ and clang++ under
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror, also as a program of two sources
    (the second includes the header after KELP_INTERFACE_ONLY); the untyped example grammars'
    headers compiled the same way;
  * bison: the typed calculator and a bison calculator (api.value.type double) print the same
    results for a few hundred generated expressions, with divisions by zero, deep nesting,
    chains of minus signs and syntax errors among them;
  * values: a move-only value type that owns a heap cell and counts itself (tests/embed/
    counted.bnf), under AddressSanitizer and UndefinedBehaviorSanitizer: parses that succeed,
    fail midway or are stopped by a code segment leave no value alive and leak nothing, and the
    errors carry the code, line and column; the same with error recovery (tests/embed/
    recovering.bnf), whose pops and discarded tokens destroy each value once;
  * objects: parser objects of two grammars interleaved within one parse, two objects taking
    turns, and four threads with an object each, under ThreadSanitizer;
  * trace: p.trace() prints what kelp -I -x -r (and -t, with the tokens) prints before its
    verdict, on accepted input, a syntax error and unrecognised input;
  * line: a code segment with a type error makes g++ name the grammar file and line;
  * cmake: kelp installed into a temporary prefix with cmake --install; examples/calc_embed
    configured against it with find_package(kelp), built, run, and built again after its
    grammar changed (the parser is regenerated).

usage: embed_check.py --kelp KELP --build-dir DIR [--keep DIR] [--jobs N] [CHECK...]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURES = os.path.join(HERE, "embed")
EXAMPLE = os.path.join(ROOT, "examples", "calc_embed")
WARNINGS = ["-Wall", "-Wextra", "-Wpedantic", "-Wshadow", "-Wconversion", "-Werror"]
CHECKS = ["warnings", "bison", "values", "objects", "trace", "line", "cmake"]


def run(cmd, cwd, stdin=None, check=True):
    p = subprocess.run(cmd, cwd=cwd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if check and p.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(cmd), p.returncode, p.stdout[-3000:], p.stderr[-3000:]))
    return p


def generate(kelp, grammar, header, work):
    run([kelp, grammar, "-M", "embed", "-o", header], work)


def compile_program(compiler, sources, output, work, extra=()):
    run([compiler, "-std=c++17", "-O1", "-I", work] + WARNINGS + list(extra) + list(sources) + ["-o", output], work)


def check_warnings(kelp, work, jobs):
    generate(kelp, os.path.join(EXAMPLE, "calc.bnf"), "calc_parser.h", work)
    with open(os.path.join(work, "other.cpp"), "w") as f:
        f.write('#define KELP_INTERFACE_ONLY\n#include "calc_parser.h"\n'
                'double twice(const char* text) {\n  calc::parser p;\n'
                '  calc::parse_result r = p.parse(text);\n  return r ? 2 * *r.value : 0;\n}\n')
    with open(os.path.join(work, "two.cpp"), "w") as f:
        f.write('#include <cstdio>\n#include "calc_parser.h"\ndouble twice(const char* text);\n'
                'int main() { std::printf("%g\\n", twice("20 + 1")); }\n')
    untyped = []
    for name in ("calc", "json", "list"):
        header = "untyped_%s.h" % name
        generate(kelp, os.path.join(ROOT, "examples", name + ".bnf"), header, work)
        source = "untyped_%s.cpp" % name
        with open(os.path.join(work, source), "w") as f:
            f.write('#include "%s"\nint main() { %s::parser p; return p.parse("").error ? 0 : 1; }\n' % (header, name))
        untyped.append(source)
    jobs_list = []
    for compiler in ("g++", "clang++"):
        jobs_list.append((compiler, [os.path.join(EXAMPLE, "main.cpp")], "calc_" + compiler))
        jobs_list.append((compiler, ["two.cpp", "other.cpp"], "two_" + compiler))
        for source in untyped:
            jobs_list.append((compiler, [source], source[:-4] + "_" + compiler))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(compile_program, c, s, o, work) for c, s, o in jobs_list]:
            f.result()
    for compiler in ("g++", "clang++"):
        out = run(["./calc_" + compiler, "1+2*3", "(1"], work).stdout
        if out != "7\nerror 1:3 at \"\"\n":
            raise RuntimeError("calc_%s printed %r" % (compiler, out))
        out = run(["./two_" + compiler], work).stdout
        if out != "42\n":
            raise RuntimeError("two_%s printed %r" % (compiler, out))
    return "%d programs built without warnings" % len(jobs_list)


def expression(rng, depth):
    """A random expression of the calculator's language."""
    if depth <= 0 or rng.random() < 0.3:
        r = rng.random()
        if r < 0.1:
            return "0"
        if r < 0.3:
            return "%d.%d" % (rng.randrange(100), rng.randrange(1000))
        return str(rng.randrange(1000))
    r = rng.random()
    if r < 0.15:
        return "(" + expression(rng, depth - 1) + ")"
    if r < 0.25:
        return "-" + expression(rng, depth - 1)
    op = rng.choice("+-*/")
    right = expression(rng, depth - 1)
    if op == "/" and rng.random() < 0.3:
        right = rng.choice(["0", "(1-1)", "0.0", "-0"])
    return expression(rng, depth - 1) + " " + op + " " + right


def expressions(count, seed=25):
    rng = random.Random(seed)
    out = [expression(rng, rng.randrange(1, 7)) for _ in range(count)]
    out += ["(" * n + "1" + ")" * n for n in (1, 50, 400)]
    out += ["-" * n + "2" for n in (1, 2, 3, 100)]
    out += ["(" * 300 + "1+2" + ")" * 299, "1 +", "", "()", "1 2", "2*(3", "1/0", "-1/0", "0/0", "1/0 - 1/0"]
    for _ in range(20):  # mutations: a character dropped
        e = rng.choice(out[:count])
        if len(e) > 1:
            k = rng.randrange(len(e))
            out.append(e[:k] + e[k + 1:])
    return out


def check_bison(kelp, work, jobs):
    generate(kelp, os.path.join(EXAMPLE, "calc.bnf"), "calc_parser.h", work)
    compile_program("g++", [os.path.join(EXAMPLE, "main.cpp")], "kelp_calc", work, ["-O2"])
    run(["bison", "-o", "bison_calc.c", os.path.join(FIXTURES, "bison_calc.y")], work)
    run(["gcc", "-O2", "-o", "bison_calc", "bison_calc.c"], work)
    lines = expressions(400)
    text = "\n".join(lines) + "\n"
    ours = run(["./kelp_calc"], work, stdin=text).stdout.split("\n")
    theirs = run(["./bison_calc"], work, stdin=text).stdout.split("\n")
    ours = ["error" if line.startswith("error") else line for line in ours]
    if len(ours) != len(theirs):
        raise RuntimeError("%d results against bison's %d" % (len(ours), len(theirs)))
    differ = [(e, a, b) for e, a, b in zip(lines, ours, theirs) if a != b]
    if differ:
        raise RuntimeError("differs from bison:\n" + "\n".join("%s: %s, bison %s" % d for d in differ[:10]))
    errors = sum(1 for line in theirs if line == "error")
    infinite = sum(1 for line in theirs if "inf" in line or "nan" in line)
    if errors < 5 or infinite < 5:
        raise RuntimeError("too few syntax errors (%d) or divisions by zero (%d) among the cases" % (errors, infinite))
    return "%d expressions as bison computes them (%d errors, %d inf or nan)" % (len(lines), errors, infinite)


def sanitized_program(kelp, work, grammars, main, output, flags):
    for grammar, header in grammars:
        generate(kelp, grammar, header, work)
    compile_program("clang++" if "-fsanitize=address,undefined" in flags else "g++", [main], output, work,
                    ["-g"] + flags)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:halt_on_error=1", TSAN_OPTIONS="halt_on_error=1")
    p = subprocess.run(["./" + output], cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0 or p.stdout.strip() != "ok" or p.stderr:
        raise RuntimeError("%s: status %d\n%s%s" % (output, p.returncode, p.stdout[-3000:], p.stderr[-3000:]))


def check_values(kelp, work, jobs):
    sanitized_program(kelp, work, [(os.path.join(FIXTURES, "counted.bnf"), "counted_parser.h")],
                      os.path.join(FIXTURES, "counted_main.cpp"), "counted",
                      ["-fsanitize=address,undefined", "-fno-sanitize-recover=all"])
    sanitized_program(kelp, work, [(os.path.join(FIXTURES, "recovering.bnf"), "recovering_parser.h")],
                      os.path.join(FIXTURES, "recovering_main.cpp"), "recovering",
                      ["-fsanitize=address,undefined", "-fno-sanitize-recover=all"])
    return "counted values: none alive after each parse, also with error recovery, no leak"


def check_objects(kelp, work, jobs):
    sanitized_program(kelp, work, [(os.path.join(EXAMPLE, "calc.bnf"), "calc_parser.h"),
                                   (os.path.join(FIXTURES, "cells.bnf"), "cells_parser.h")],
                      os.path.join(FIXTURES, "objects_main.cpp"), "objects", ["-fsanitize=thread", "-pthread"])
    return "objects interleaved, taking turns and in threads"


TRACE_MAIN = r"""
#include <iostream>
#include "calc_parser.h"
int main(int argc, char** argv) {
  calc::parser p;
  p.trace(&std::cout, argc > 2);
  calc::parse_result r = p.parse(argv[1]);
  return r ? 0 : 1;
}
"""


def check_trace(kelp, work, jobs):
    generate(kelp, os.path.join(EXAMPLE, "calc.bnf"), "calc_parser.h", work)
    run([kelp, os.path.join(EXAMPLE, "calc.bnf"), "-o", "calc_tables.cpp"], work)
    with open(os.path.join(work, "trace.cpp"), "w") as f:
        f.write(TRACE_MAIN)
    compile_program("g++", ["trace.cpp"], "trace", work)
    cases = 0
    for text in ["1+2*(3-4)", "0 - -(2)/ 4 - 1", "1+2*(3-", "2 * $ 3"]:
        for tokens in (False, True):
            embedded = run(["./trace", text] + (["tokens"] if tokens else []), work, check=False).stdout
            interpreted = run([kelp, "-I", "calc_tables.cpp", "-x", "-r"] + (["-t"] if tokens else []) + [text],
                              work, check=False).stdout
            # kelp -I ends with a blank line and its verdict.
            expected = interpreted[: interpreted.find("\n\n") + 1] if "\n\n" in interpreted else interpreted
            if embedded != expected:
                raise RuntimeError("trace of %r (tokens %s) differs:\n--- embed\n%s--- kelp -I\n%s" % (
                    text, tokens, embedded[-2000:], expected[-2000:]))
            cases += 1
    return "%d traces as kelp -I prints them" % cases


def check_line(kelp, work, jobs):
    grammar = os.path.join(work, "type_error.bnf")
    shutil.copy(os.path.join(FIXTURES, "type_error.bnf"), grammar)
    generate(kelp, "type_error.bnf", "type_error_parser.h", work)
    with open(os.path.join(work, "type_error.cpp"), "w") as f:
        f.write('#include "type_error_parser.h"\nint main() { type_error::parser p; return p.parse("1").value ? 0 : 1; }\n')
    p = run(["g++", "-std=c++17", "-c", "type_error.cpp", "-o", "type_error.o"], work, check=False)
    if p.returncode == 0:
        raise RuntimeError("the code segment with a type error compiled")
    if "type_error.bnf:8:" not in p.stderr:
        raise RuntimeError("g++ does not name type_error.bnf:8:\n" + p.stderr[-3000:])
    return "g++ names type_error.bnf:8"


def check_cmake(kelp, work, jobs, build_dir):
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix], work)
    project = os.path.join(work, "calc_embed")
    shutil.copytree(EXAMPLE, project)
    binary = os.path.join(work, "calc_embed_build")
    run(["cmake", "-S", project, "-B", binary, "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_BUILD_TYPE=Release"], work)
    run(["cmake", "--build", binary, "-j", str(jobs)], work)
    out = run([os.path.join(binary, "calc"), "2*(3+4)"], work).stdout
    if out != "14\n":
        raise RuntimeError("calc printed %r" % out)
    # The installed kelp, not the one in the build tree, generated it.
    grammar = os.path.join(project, "calc.bnf")
    with open(grammar) as f:
        text = f.read()
    changed = text.replace("$$ = $1 * $3;", "$$ = $1 * $3 * 10;")
    if changed == text:
        raise RuntimeError("the example grammar has no product to change")
    with open(grammar, "w") as f:
        f.write(changed)
    run(["cmake", "--build", binary, "-j", str(jobs)], work)
    out = run([os.path.join(binary, "calc"), "2*(3+4)"], work).stdout
    if out != "140\n":
        raise RuntimeError("after the grammar changed calc printed %r" % out)
    return "installed, found, built, and rebuilt after a grammar change"


def run_checks(names, keep, prefix, check):
    """Runs check(name, work) for each name in a fresh work directory of its own (under keep,
    which stays, or a temporary one); prints a line per check. 0 when all passed, else 1."""
    base = os.path.abspath(keep) if keep else tempfile.mkdtemp(prefix=prefix)
    failures = 0
    try:
        for name in names:
            work = os.path.join(base, name)
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            try:
                print("ok   %-9s %s" % (name, check(name, work)))
            except RuntimeError as e:
                failures += 1
                print("FAIL %-9s %s" % (name, e))
    finally:
        if not keep:
            shutil.rmtree(base, ignore_errors=True)
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelp", required=True)
    ap.add_argument("--build-dir", required=True, help="the build tree that cmake --install installs")
    ap.add_argument("--keep", help="work in this directory and leave it")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("checks", nargs="*", help="some of: " + " ".join(CHECKS))
    args = ap.parse_args()
    unknown = [name for name in args.checks if name not in CHECKS]
    if unknown:
        ap.error("unknown checks: " + " ".join(unknown))
    kelp = os.path.abspath(args.kelp)

    def check(name, work):
        if name == "cmake":
            return check_cmake(kelp, work, args.jobs, os.path.abspath(args.build_dir))
        return globals()["check_" + name](kelp, work, args.jobs)

    return run_checks(args.checks or CHECKS, args.keep, "kelp_embed_", check)


if __name__ == "__main__":
    sys.exit(main())
