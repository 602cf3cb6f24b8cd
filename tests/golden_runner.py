#!/usr/bin/env python3
"""Runs one golden case: a directory holding
    cmd       the command line (a shell line; `kelp` is the program under test)
    stdout    expected standard output, byte for byte
    status    expected exit status (a number)
    files/    files the run must leave, byte for byte (optional)
    mask      regular expressions, one a line; matches are blanked in both texts (optional)
    stdin     standard input for the run (optional)
    fixtures  shared inputs from tests/fixtures, one a line: NAME [NAME_IN_CASE] (optional)
    leaves    names of intermediate files the run may leave unchecked, one a line (optional)
and any input files. The case runs in a fresh copy of its directory.

A case fails when the run writes anything to standard error, and when it leaves a file that
is neither one of its inputs nor listed under files/ or in leaves (a stray output), when it
leaves an unfinished output (a staged NAME.kelp-partial.PID.XXXXXX, or NAME.kelp-partial) even
where the case lists one, and when it changes or removes one of its input files (unless the case
lists that file under files/ or in leaves).

--update rewrites stdout, status and existing files/ entries from the actual run, for review.
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXPECTATIONS = {"cmd", "stdout", "status", "files", "mask", "stdin", "fixtures", "leaves"}
# An output being written (staged under its own name); never left by a finished run.
PARTIAL = re.compile(r"\.kelp-partial(\.[0-9]+\.[^/]{6})?$")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def masked(data, patterns):
    for pattern in patterns:
        data = re.sub(pattern, b"<masked>", data)
    return data


def tree(root):
    """Every file below root, as paths relative to it."""
    found = []
    for parent, _, names in os.walk(root):
        found.extend(os.path.relpath(os.path.join(parent, name), root) for name in names)
    return found


def show_diff(label, expected, actual):
    exp = expected.decode("latin-1").splitlines(keepends=True)
    act = actual.decode("latin-1").splitlines(keepends=True)
    sys.stdout.write(f"--- {label} differs\n")
    for line in difflib.unified_diff(exp, act, "expected", "actual"):
        sys.stdout.write(repr(line)[1:-1] + "\n" if "\r" in line else line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("case")
    args = parser.parse_args()

    case = os.path.abspath(args.case)
    kelp = os.path.abspath(args.kelp)
    with open(os.path.join(case, "cmd"), "rb") as f:
        cmd = f.read().decode().strip()
    if not args.update and not (os.path.exists(os.path.join(case, "stdout"))
                                and os.path.exists(os.path.join(case, "status"))):
        print(f"MISSING: {case} has no stdout/status expectations")
        return 1
    patterns = []
    if os.path.exists(os.path.join(case, "mask")):
        with open(os.path.join(case, "mask"), "rb") as f:
            patterns = [line.rstrip(b"\n") for line in f if line.strip()]

    allowed = set()
    if os.path.exists(os.path.join(case, "leaves")):
        with open(os.path.join(case, "leaves")) as f:
            allowed = {line.strip() for line in f if line.strip()}

    stdin_data = b""
    if os.path.exists(os.path.join(case, "stdin")):
        with open(os.path.join(case, "stdin"), "rb") as f:
            stdin_data = f.read()

    with tempfile.TemporaryDirectory(prefix="kelp_golden_") as work:
        run_dir = os.path.join(work, "case")
        shutil.copytree(case, run_dir, ignore=shutil.ignore_patterns(*EXPECTATIONS))
        if os.path.exists(os.path.join(case, "fixtures")):
            with open(os.path.join(case, "fixtures")) as f:
                for line in f:
                    names = line.split()
                    if names:
                        shutil.copyfile(os.path.join(FIXTURES, names[0]),
                                        os.path.join(run_dir, names[-1]))
        inputs = set(tree(run_dir))
        input_bytes = {rel: open(os.path.join(run_dir, rel), "rb").read() for rel in inputs
                       if not os.path.islink(os.path.join(run_dir, rel))}
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        os.symlink(kelp, os.path.join(bin_dir, "kelp"))
        env = dict(os.environ)
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        env["LC_ALL"] = "C"
        proc = subprocess.run(["bash", "-c", cmd], cwd=run_dir, env=env, input=stdin_data,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        actual_out = proc.stdout
        actual_status = proc.returncode

        files_dir = os.path.join(case, "files")
        file_results = []
        if os.path.isdir(files_dir):
            for root, _, names in os.walk(files_dir):
                for name in sorted(names):
                    rel = os.path.relpath(os.path.join(root, name), files_dir)
                    produced = os.path.join(run_dir, rel)
                    data = open(produced, "rb").read() if os.path.exists(produced) else None
                    file_results.append((rel, os.path.join(root, name), data))

        if args.update:
            with open(os.path.join(case, "stdout"), "wb") as f:
                f.write(actual_out)
            with open(os.path.join(case, "status"), "w") as f:
                f.write(f"{actual_status}\n")
            for rel, expected_path, data in file_results:
                if data is not None:
                    with open(expected_path, "wb") as f:
                        f.write(data)
            print(f"updated {case}")
            return 0

        failed = False
        with open(os.path.join(case, "status")) as f:
            expected_status = int(f.read().strip())
        if actual_status != expected_status:
            print(f"--- status: expected {expected_status}, got {actual_status}")
            failed = True
        with open(os.path.join(case, "stdout"), "rb") as f:
            expected_out = f.read()
        if masked(expected_out, patterns) != masked(actual_out, patterns):
            show_diff("stdout", masked(expected_out, patterns), masked(actual_out, patterns))
            failed = True
        for rel, expected_path, data in file_results:
            with open(expected_path, "rb") as f:
                expected = f.read()
            if data is None:
                print(f"--- file {rel} was not written")
                failed = True
            elif masked(expected, patterns) != masked(data, patterns):
                show_diff(f"file {rel}", masked(expected, patterns), masked(data, patterns))
                failed = True
        listed = {rel for rel, _, _ in file_results} | allowed
        for rel in sorted(set(input_bytes) - listed):
            path = os.path.join(run_dir, rel)
            if not os.path.exists(path) or open(path, "rb").read() != input_bytes[rel]:
                print(f"--- input file {rel} was changed by the run")
                failed = True
        for rel in sorted(set(tree(run_dir)) - inputs):
            if PARTIAL.search(rel):
                print(f"--- file {rel} is an output left unfinished")
                failed = True
            elif rel not in listed:
                print(f"--- file {rel} was left behind but the case does not list it")
                failed = True
        if proc.stderr:
            sys.stdout.write("--- standard error was not empty\n" + proc.stderr.decode("latin-1"))
            failed = True
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
