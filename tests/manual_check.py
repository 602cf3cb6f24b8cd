#!/usr/bin/env python3
"""Runs the examples of the manual (doc/*.md) and compares what they print with what the page
shows, so that the manual cannot drift from the program.

Two kinds of fenced blocks take part; every other block is prose.
  ```LANG file=NAME        the page shows a file: it is written, as shown, into the page's
                           scratch directory (NAME may hold subdirectories)
  ```console               commands and what they print: each line starting with "$ " is a
                           command (bash; a line ending in a backslash continues on the next);
                           the lines after it, up to the next command or the end of the block,
                           are its expected output (standard output and standard error together)
In the expected output a line "..." stands for any number of lines, and "[...]" inside a line
for any text on that line. A carriage return that ends an output line is dropped before
comparing (the first line of kelp's error reports ends in CR LF), since a page cannot show it. A command must end with status 0: an example that shows a failing
status says so itself (`kelp bad.bnf; echo "status $?"`).

Each page runs in a fresh scratch directory that holds a copy of the project's examples/ (as
examples/); its blocks run in page order, so a file shown before a command is there when the
command runs. `kelp` on PATH is the program under test.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FENCE = re.compile(r"^(```+)\s*(\S*)\s*(.*)$")


def blocks(text):
    """(info, attributes, body lines, line number) of every fenced block of a page."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        fence, lang, rest = m.group(1), m.group(2), m.group(3)
        start = i + 1
        j = start
        while j < len(lines) and not lines[j].startswith(fence):
            j += 1
        attrs = dict(re.findall(r"(\w+)=(\S+)", rest))
        yield lang, attrs, lines[start:j], start
        i = j + 1


def commands(body):
    """(command, expected lines) pairs of a console block."""
    pairs = []
    i = 0
    while i < len(body):
        line = body[i]
        if not line.startswith("$ "):
            raise ValueError(f"console block line {i + 1} is output before any command: {line!r}")
        command = line[2:]
        while command.endswith("\\") and i + 1 < len(body):
            i += 1
            command = command[:-1] + "\n" + body[i]
        i += 1
        expected = []
        while i < len(body) and not body[i].startswith("$ "):
            expected.append(body[i])
            i += 1
        pairs.append((command, expected))
    return pairs


def line_matches(pattern, line):
    if "[...]" not in pattern:
        return pattern == line
    parts = [re.escape(p) for p in pattern.split("[...]")]
    return re.fullmatch(".*".join(parts), line, re.S) is not None


def output_matches(expected, actual):
    """Expected lines (with "..." wildcards) against actual lines."""
    memo = {}

    def match(i, j):
        if (i, j) in memo:
            return memo[(i, j)]
        if i == len(expected):
            result = j == len(actual)
        elif expected[i] == "...":
            result = any(match(i + 1, k) for k in range(j, len(actual) + 1))
        else:
            result = j < len(actual) and line_matches(expected[i], actual[j]) and match(i + 1, j + 1)
        memo[(i, j)] = result
        return result

    return match(0, 0)


def run_page(page, kelp_dir, keep):
    text = open(page, encoding="utf-8").read()
    failures = []
    ran = 0
    scratch = tempfile.mkdtemp(prefix="kelp-manual-")
    try:
        shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(scratch, "examples"))
        env = dict(os.environ)
        env["PATH"] = kelp_dir + os.pathsep + env.get("PATH", "")
        env["LC_ALL"] = "C"
        for lang, attrs, body, line_no in blocks(text):
            if "file" in attrs:
                path = os.path.join(scratch, attrs["file"])
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(body) + "\n")
                continue
            if lang != "console":
                continue
            try:
                pairs = commands(body)
            except ValueError as e:
                failures.append(f"{page}:{line_no}: {e}")
                continue
            for command, expected in pairs:
                ran += 1
                proc = subprocess.run(["bash", "-c", command], cwd=scratch, env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
                actual = [line[:-1] if line.endswith("\r") else line
                          for line in proc.stdout.decode("utf-8", "replace").split("\n")]
                if actual and actual[-1] == "":
                    actual.pop()
                where = f"{os.path.relpath(page, ROOT)}:{line_no}"
                if proc.returncode != 0:
                    failures.append(f"{where}: `{command}` ended with status {proc.returncode}\n"
                                    + "\n".join(actual))
                elif not output_matches(expected, actual):
                    failures.append(f"{where}: `{command}` printed\n" + "\n".join(actual)
                                    + "\n--- the page shows\n" + "\n".join(expected))
    finally:
        if keep:
            print(f"{page}: scratch directory kept: {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    return ran, failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the scratch directories")
    parser.add_argument("pages", nargs="*", help="pages to run (default: every doc/*.md)")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    kelp_dir = tempfile.mkdtemp(prefix="kelp-bin-")
    os.symlink(kelp, os.path.join(kelp_dir, "kelp"))
    pages = args.pages or sorted(os.path.join(ROOT, "doc", name)
                                 for name in os.listdir(os.path.join(ROOT, "doc")) if name.endswith(".md"))
    total = 0
    failures = []
    try:
        for page in pages:
            ran, failed = run_page(page, kelp_dir, args.keep)
            total += ran
            failures += failed
    finally:
        shutil.rmtree(kelp_dir, ignore_errors=True)
    for failure in failures:
        print(failure)
        print()
    print(f"manual: {total} commands on {len(pages)} pages, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
