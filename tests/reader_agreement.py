#!/usr/bin/env python3
"""The two grammar readers agree: every grammar of examples/ and of the corpus (tests/corpus) gives
the same token and production listings (-t -p) with the default reader and with the legacy
reader (-O).

The grammars are written for the default reader. The legacy reader reads a converted form,
made here in a scratch directory: comment lines become empty lines (so that line numbers stay),
and a quoted bar is written \\| (a quoted "|" would still separate alternatives there). The
legacy format has no way to write a real token named NULL (a quoted NULL is still the empty
symbol), so a quoted "NULL" is renamed "NULL_" for both readers.

usage: reader_agreement.py --kelp KELP [--corpus DIR]
"""
import argparse
import concurrent.futures
import difflib
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(ROOT, "tests", "corpus")
# The listing's first lines name the file read; everything after must be equal.
READING = re.compile(r"^kelp: reading grammar file: .*$", re.M)
QUOTED_NULL = re.compile(r"([\"'])NULL\1")
QUOTED_BAR = re.compile(r"([\"'])\|\1")


def for_both(text):
    return QUOTED_NULL.sub(lambda m: m.group(1) + "NULL_" + m.group(1), text)


def for_legacy(text):
    lines = []
    for line in text.split("\n"):
        lines.append("" if line.lstrip().startswith("//") else QUOTED_BAR.sub(r"\\|", line))
    return "\n".join(lines)


def listing(kelp, options, path):
    run = subprocess.run([kelp] + options + ["-t", "-p", path], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=1200)
    text = run.stdout.decode("latin-1")
    return run.returncode, READING.sub("kelp: reading grammar file: <grammar>", text)


def compare(kelp, path, scratch):
    name = os.path.basename(path)
    tag = os.path.basename(os.path.dirname(path)) + "_" + name
    with open(path, encoding="latin-1") as f:
        original = f.read()
    both = for_both(original)
    default_path = path
    if both != original:
        default_path = os.path.join(scratch, "default_" + tag)
        with open(default_path, "w", encoding="latin-1") as f:
            f.write(both)
    legacy_path = os.path.join(scratch, "legacy_" + tag)
    with open(legacy_path, "w", encoding="latin-1") as f:
        f.write(for_legacy(both))
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        default_run = pool.submit(listing, kelp, [], default_path)
        legacy_run = pool.submit(listing, kelp, ["-O"], legacy_path)
        (default_status, default_text), (legacy_status, legacy_text) = default_run.result(), legacy_run.result()
    problems = []
    if default_status != 0 or legacy_status != 0:
        problems.append("%s: status %d with the default reader, %d with -O" % (name, default_status, legacy_status))
    if "\nTokens\n" not in default_text or "\nProductions\n" not in default_text:
        problems.append("%s: no token or production listing" % name)
    if default_text != legacy_text:
        diff = difflib.unified_diff(legacy_text.splitlines(), default_text.splitlines(), "-O", "default",
                                    lineterm="", n=1)
        problems.append("%s: the listings differ\n%s" % (name, "\n".join(list(diff)[:40])))
    return name, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=CORPUS)
    parser.add_argument("names", nargs="*", help="only these grammars (by base name)")
    args = parser.parse_args()
    grammars = []
    for directory in (os.path.join(ROOT, "examples"), args.corpus):
        found = sorted(os.path.join(directory, n) for n in os.listdir(directory) if n.endswith(".bnf")
                       and (not args.names or n[:-4] in args.names))
        if not found:
            sys.exit("no grammars in %s" % directory)
        grammars += found
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        # The largest grammars take longest: start them first.
        grammars.sort(key=lambda p: -os.path.getsize(p))
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for name, problems in pool.map(lambda p: compare(args.kelp, p, scratch), grammars):
                print("%-16s %s" % (name, "differs" if problems else "same"))
                for problem in problems:
                    print(problem)
                failures += len(problems) > 0
    print("%d of %d grammars read the same with both readers" % (len(grammars) - failures, len(grammars)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
