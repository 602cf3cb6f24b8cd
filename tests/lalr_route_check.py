#!/usr/bin/env python3
"""The direct LALR(1) states against the canonical states and the merge: every output of -l.

For a grammar whose LALR(1) automaton has no conflict, kelp -l builds the merged states straight
from the LR(0) cores; for one with conflicts it builds the canonical states only where the merge
keeps them or on the way to them. With --lalr-reference (an option of test builds) it builds
every canonical LR(1) state and merges them. Both runs of every option set below must print the same text, end with
the same status and write the same files, byte for byte (but for the creation time in them):
the listings, the conflict reports, the summary and verdict, the tables of every template, the
context-aware lexers and the default reductions. The grammars: the examples (without LALR
conflicts), the corpus grammars statements, lua and sqlite (tests/corpus, with them), and seeded random
grammars, per seed the first draw without conflicts and the first with.

usage: lalr_route_check.py --kelp KELP [--corpus DIR] [--seeds N] [--jobs N] [--keep DIR]
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from bison_check import random_grammar_text  # noqa: E402

# The one thing that differs from run to run: the creation time written into generated files.
CREATED = re.compile(rb"\d\d/\d\d/\d{4} at \d\d:\d\d\.\d\d")
CORPUS = ["statements", "lua", "sqlite"]
SEEDS = 150
DRAWS = 500  # random grammars drawn per seed until one of the kind wanted comes
CONFLICT_FREE = re.compile(rb"^Shift-Reduce conflicts:  0\nReduce-Reduce conflicts: 0$", re.M)
# Each is run after -l.
OPTION_SETS = [
    [],
    ["-g", "-t", "-p", "-x", "-i"],
    ["-y", "-x"],
    ["-k", "-i", "-x"],
    ["-c", "-x"],
    ["-O", "-x"],
    ["-o", "p.cpp"],
    ["-y", "-o", "p.cpp"],
    ["-k", "-o", "p.cpp"],
    ["-k", "-y", "-M", "sienna", "-o", "p.cpp"],
    ["-M", "classic", "-o", "p.cpp"],
    ["-o", "p.java"],
    ["-k", "-o", "p.java"],
    ["-M", "jive", "-o", "p.java"],
    ["-o", "p.cup"],
    ["-o", "p.gv"],
]


def outcome(kelp, grammar, options, work, reference):
    """Status, printed text and written files of one run in a directory of its own, on a copy
    of the grammar (data files are written beside the grammar)."""
    os.makedirs(work)
    shutil.copy(grammar, os.path.join(work, "grammar.bnf"))
    reference_option = ["--lalr-reference"] if reference else []
    proc = subprocess.run([kelp, "-l"] + reference_option + options + ["grammar.bnf"], cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    files = {}
    for name in sorted(os.listdir(work)):
        with open(os.path.join(work, name), "rb") as f:
            # The generated files quote the command line, which holds the reference option.
            files[name] = CREATED.sub(b"<created>", f.read()).replace(b" --lalr-reference", b"")
    return proc.returncode, proc.stdout, files


def check(kelp, name, grammar, work):
    """Failure texts for one grammar over all option sets."""
    failures = []
    for k, options in enumerate(OPTION_SETS):
        direct = outcome(kelp, grammar, options, os.path.join(work, "%d_direct" % k), False)
        reference = outcome(kelp, grammar, options, os.path.join(work, "%d_reference" % k), True)
        label = "-l " + " ".join(options)
        if direct[0] != reference[0]:
            failures.append("%s: status %d, reference %d" % (label, direct[0], reference[0]))
        if direct[1] != reference[1]:
            a, b = direct[1].decode("latin-1").split("\n"), reference[1].decode("latin-1").split("\n")
            line = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            failures.append("%s: output differs at line %d: %r, reference %r" % (
                label, line + 1, a[line] if line < len(a) else None, b[line] if line < len(b) else None))
        if sorted(direct[2]) != sorted(reference[2]):
            failures.append("%s: files %s, reference %s" % (label, sorted(direct[2]), sorted(reference[2])))
        else:
            for file in direct[2]:
                if direct[2][file] != reference[2][file]:
                    failures.append("%s: %s differs" % (label, file))
    return name, failures


def draw(kelp, seed, work, conflicts):
    """The first grammar of the seed's generator whose LALR(1) automaton has conflicts or, with
    conflicts false, has none."""
    rng = random.Random("lalr route %d" % seed if not conflicts else "lalr split %d" % seed)
    path = os.path.join(work, "%s%d.bnf" % ("conflicts" if conflicts else "seed", seed))
    for _ in range(DRAWS):
        with open(path, "w") as f:
            f.write(random_grammar_text(rng))
        proc = subprocess.run([kelp, "-l", path], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if proc.returncode == 0 and bool(CONFLICT_FREE.search(proc.stdout)) != conflicts:
            return path
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--seeds", type=int, default=SEEDS)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="work in this directory and keep the files")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    if not os.path.isdir(args.corpus):
        print("FAIL corpus: %s is missing" % os.path.normpath(args.corpus))
        return 1
    with tempfile.TemporaryDirectory(prefix="kelp_lalr_route_") as temp:
        work = os.path.abspath(args.keep) if args.keep else temp
        os.makedirs(work, exist_ok=True)
        grammars = []
        examples = os.path.join(ROOT, "examples")
        for file in sorted(os.listdir(examples)):
            if file.endswith(".bnf"):
                grammars.append(("example_" + file[:-4], os.path.join(examples, file)))
        for name in CORPUS:
            path = os.path.join(args.corpus, name + ".bnf")
            if not os.path.exists(path):
                print("FAIL corpus: %s is missing" % os.path.normpath(path))
                return 1
            grammars.append((name, path))
        failed = 0
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            seeds = [(conflicts, seed, pool.submit(draw, kelp, seed, work, conflicts))
                     for conflicts in (False, True) for seed in range(1, args.seeds + 1)]
            for conflicts, seed, job in seeds:
                path = job.result()
                name = "%s%d" % ("conflicts" if conflicts else "seed", seed)
                if not path:
                    failed += 1
                    print("FAIL %s: no grammar %s conflicts in %d draws" % (name, "with" if conflicts else "without",
                                                                           DRAWS))
                    continue
                grammars.append((name, path))
            jobs = [pool.submit(check, kelp, name, path, os.path.join(work, name)) for name, path in grammars]
            for job in jobs:
                name, failures = job.result()
                if failures:
                    failed += 1
                    print("FAIL %s" % name)
                    for text in failures[:10]:
                        print("     " + text)
                else:
                    print("ok   %s" % name)
        print("%d of %d grammars give the same -l outputs both ways" % (len(grammars) - failed, len(grammars)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
