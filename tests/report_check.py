#!/usr/bin/env python3
"""The HTML report (--report=FILE.html) opened in headless Chromium.

usage: report_check.py --kelp PATH [--keep DIR]

For a few grammars (conflicts of both kinds, a clash that only merging makes, none at all, and
a corpus grammar of some hundred states) it writes the report and has Chromium load it:
  - the DOM (--dump-dom, scripts run) has one state section per state of the compile summary,
    and one conflict entry per (state, token) that the compile's conflict reports name;
  - every internal link (href="#id") names an element that is there;
  - the page holds no reference to anything outside itself (no src= or href= but "#...");
  - a screenshot is taken (a PNG; a person can look at it: --keep DIR keeps them there);
  - above 2000 states the report shows a page of 500 states at a time: the first page is
    there, following a link to a state on another page shows it, the conflict entries are in
    the page's data.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

DANGLING = "s ::= if e then s | if e then s else s | x\n"
MERGE_CLASH = "s ::= a x d | b y d | a y e | b x e\nx ::= c\ny ::= c\n"
SUM = 'e ::= e "+" e | e "*" e | "(" e ")" | x\n'
CLEAN = 'e ::= e "+" t | t\nt ::= x | "(" e ")"\n'


def corpus(name):
    path = os.path.join(ROOT, "tests", "corpus", name)
    if not os.path.exists(path):
        raise SystemExit("corpus grammar %s not found" % name)
    return open(path).read()


CASES = [
    ("dangling", DANGLING, []),
    ("merge_clash", MERGE_CLASH, ["-l"]),
    ("sum", SUM, []),
    ("clean", CLEAN, []),
    ("statements", None, ["-l"]),
    ("lua", None, []),  # more than 2000 states: the states are shown a page at a time
]
PAGE = 500


def chromium(args, profile):
    flags = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return subprocess.run(flags + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=180)


def expected(stdout):
    states = re.search(r"Parser States:\s+(?:\d+ - \d+ merged = )?(\d+)", stdout)
    clashes = set()
    lines = stdout.splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"\S+: (?:shift|reduce)-reduce conflict in state (\d+)$", line)
        if not m:
            continue
        for item in lines[i + 1:i + 3]:
            t = re.search(r"_o->  (.*?)  $", item)
            if t:
                clashes.add((int(m.group(1)), t.group(1)))
                break
    return int(states.group(1)), clashes


def check_pages(report, page, html, states, clashes, profile):
    """A paged report: the first page shows PAGE states; a link to a state of another page,
    followed, shows that page; the conflict entries are in the page's data."""
    problems = []
    shown = re.findall(r'<section class="state" id="s(\d+)"', html)
    if [int(n) for n in shown] != list(range(1, min(PAGE, states) + 1)):
        problems.append("the first page shows %d sections" % len(shown))
    targets = sorted(int(n) for n in re.findall(r'href="#s(\d+)"', html))
    for n in {states, targets[-1] if targets else states, PAGE + 1}:
        dom = chromium(["--dump-dom", "file://%s#s%d" % (report, n)], profile).stdout.decode("utf-8", "replace")
        ids = re.findall(r'<section class="state" id="s(\d+)"', dom)
        if str(n) not in ids:
            problems.append("following #s%d does not show state %d" % (n, n))
        for target in set(re.findall(r'href="#s(\d+)"', dom)):
            if not 1 <= int(target) <= states:
                problems.append("link to state %s, which is not there" % target)
    entries = page.count("conflict on \\u003ccode>")
    if entries != len(clashes):
        problems.append("%d conflict entries in the data, the compile reported %d" % (entries, len(clashes)))
    return problems


def check(kelp, name, text, options, keep):
    problems = []
    work = tempfile.mkdtemp(prefix="report_check.")
    try:
        grammar = os.path.join(work, name + ".bnf")
        open(grammar, "w").write(text if text is not None else corpus(name + ".bnf"))
        report = os.path.join(work, name + ".html")
        done = subprocess.run([kelp] + options + ["--report=" + report, grammar], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=work, timeout=300)
        out = done.stdout.decode()
        if done.returncode != 0 or done.stderr:
            return ["kelp failed: %s" % done.stderr.decode()]
        states, clashes = expected(out)
        page = open(report, encoding="utf-8").read()
        outside = [m for m in re.findall(r'(?:src|href)\s*=\s*"([^"]*)"', page) if not m.startswith("#")]
        if outside:
            problems.append("references outside the page: %s" % outside[:5])
        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        dom = chromium(["--dump-dom", "file://" + report], profile)
        html = dom.stdout.decode("utf-8", "replace")
        if "</html>" not in html:
            return ["chromium gave no DOM: %s" % dom.stderr.decode()[-2000:]]
        sections = len(re.findall(r'<section class="state" id="s\d+"', html))
        paged = states > 2000
        if paged:
            problems += check_pages(report, page, html, states, clashes, profile)
        elif sections != states:
            problems.append("%d state sections for %d states" % (sections, states))
        entries = set(clashes) if paged else set()
        for m in [] if paged else re.finditer(r'<section class="state" id="s(\d+)">(.*?)</section>', html, re.S):
            for c in re.finditer(r'<div class="conflict">\S+ conflict on <code>(.*?)</code>', m.group(2)):
                entry = (int(m.group(1)), c.group(1).replace("&quot;", '"').replace("&amp;", "&")
                         .replace("&lt;", "<").replace("&gt;", ">"))
                if entry in entries:
                    problems.append("conflict entry %s twice" % (entry,))
                entries.add(entry)
        # With -l the compile reports a conflict in the state where it was found, before the
        # states are merged and numbered anew; the report shows the final numbers. There the
        # entries must agree token for token.
        renumbered = "-l" in options
        if not paged and renumbered and sorted(t for _, t in entries) != sorted(t for _, t in clashes):
            problems.append("conflict tokens %s, the compile reported %s" % (sorted(entries), sorted(clashes)))
        elif not paged and not renumbered and entries != clashes:
            problems.append("conflict entries %s, the compile reported %s" % (sorted(entries), sorted(clashes)))
        ids = set(re.findall(r'\sid="([^"]+)"', html))
        for target in set(re.findall(r'href="#([\w-]*)"', html)):
            if paged and re.match(r"s\d+$", target):
                continue  # on another page: check_pages follows such links
            if target not in ids:
                problems.append("link to #%s goes nowhere" % target)
        shot = os.path.join(work, name + ".png")
        chromium(["--screenshot=" + shot, "--window-size=1280,1600", "--virtual-time-budget=5000", "file://" + report], profile)
        if not os.path.exists(shot) or open(shot, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
            problems.append("no screenshot")
        elif keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(shot, keep)
            shutil.copy(report, keep)
        print("%s: %d states%s, %d conflict entries, %d bytes" % (name, states, ", paged" if paged else "",
                                                                   len(entries), len(page)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--keep")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    failed = False
    for name, text, options in CASES:
        for p in check(kelp, name, text, options, args.keep):
            print("%s: %s" % (name, p))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
