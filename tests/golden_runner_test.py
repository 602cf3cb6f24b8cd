#!/usr/bin/env python3
"""Checks the golden runner itself on the deliberately bad cases of tests/fixtures/runner:
each must fail for its own reason, and the one sound case must pass.

usage: golden_runner_test.py --kelp KELP
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "fixtures", "runner")

# case, expected runner status, a line the runner must print
EXPECTED = [
    ("passes", 0, None),
    ("wrong_stdout", 1, "--- stdout differs"),
    ("writes_standard_error", 1, "--- standard error was not empty"),
    ("leaves_a_stray_file", 1, "--- file stray.txt was left behind but the case does not list it"),
    ("leaves_an_unlisted_output", 1, "--- file g.cpp was left behind but the case does not list it"),
    ("leaves_a_partial_file", 1, "--- file out.cpp.kelp-partial is an output left unfinished"),
    ("leaves_a_staged_file", 1, "--- file out.cpp.kelp-partial.4242.Ab9_xZ is an output left unfinished"),
    ("changes_an_input", 1, "--- input file g.bnf was changed by the run"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelp", required=True)
    args = parser.parse_args()
    found = sorted(name for name in os.listdir(CASES) if os.path.isdir(os.path.join(CASES, name)))
    failed = []
    if found != sorted(name for name, _, _ in EXPECTED):
        failed.append("fixture cases %s do not match the table %s" % (found, [n for n, _, _ in EXPECTED]))
    for name, status, line in EXPECTED:
        proc = subprocess.run([sys.executable, os.path.join(HERE, "golden_runner.py"),
                               "--kelp", args.kelp, os.path.join(CASES, name)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        text = proc.stdout.decode("latin-1")
        if proc.returncode != status:
            failed.append("%s: runner status %d, expected %d\n%s" % (name, proc.returncode, status, text))
        elif line is not None and line not in text.split("\n"):
            failed.append("%s: runner did not print %r\n%s" % (name, line, text))
        else:
            print("ok   %s" % name)
    for text in failed:
        print("FAIL " + text)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
