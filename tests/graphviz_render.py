#!/usr/bin/env python3
"""Renders the Graphviz output of grammars with `dot -Tsvg` and checks the picture.

Each grammar is compiled twice: into a .gv file, and into the C++ transition tables (a
template holding the three transition markers). dot must render the .gv file with status 0
and nothing on its error output, and the SVG must hold

  * one node per parser state, titled 1..N (N as the compile summary reports it), state 1
    drawn as the only double circle;
  * one node per production number R1..R(max_productions - 1);
  * one solid edge per shift or goto, and one dashed edge per reduce group: in a state's run
    reductions (in ascending token order, shifts left out) a maximal stretch of reductions by
    one production.
    The edges are compared as a multiset of (tail, head) pairs with those that the C++ tables
    give, so a missing, extra or misdirected edge fails.

The layout's search limits are lowered (mclimit, nslimit, searchsize): a corpus automaton of a
few hundred states then renders in seconds instead of minutes. The limits change where things
are placed, not what the picture holds.

usage: graphviz_render.py --kelp KELP [--corpus DIR] [--examples] [NAME[:OPTIONS]...]
   e.g. graphviz_render.py --kelp build/kelp lua:-l
"""
import argparse
import collections
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TRANSITIONS = ("// >>>> kelp cpp_transition_actions\n// >>>> kelp cpp_transition_state_index\n"
               "// >>>> kelp cpp_productions\n")
DOT_LIMITS = ["-Gmclimit=0.05", "-Gnslimit=1", "-Gnslimit1=1", "-Gsearchsize=10"]


def int_array(text, name):
    m = re.search(r"^int %s\[\] = \{\n(.*?)^\};" % name, text, re.M | re.S)
    if not m:
        raise ValueError("no array %s" % name)
    body = re.sub(r"/\*.*?\*/", " ", m.group(1), flags=re.S)
    return [int(v) for v in re.findall(r"-?\d+", body)]


def expected_picture(cpp_text):
    """States, production count and the expected edge multiset from the C++ tables."""
    actions = int_array(cpp_text, "transition_actions")
    index = int_array(cpp_text, "transition_state_index")
    m = re.search(r"^int max_productions = (\d+);", cpp_text, re.M)
    productions = int(m.group(1))
    states = len(index) - 2
    edges = collections.Counter()
    for s in range(1, states + 1):
        run = actions[index[s]:index[s + 1] - 1]
        for a in run:
            if a > 0:
                edges[(str(s), str(a))] += 1
        previous = None
        for a in [a for a in run if a < 0]:  # the reductions, in token order
            if a != previous:
                edges[(str(s), "R%d" % -a)] += 1
            previous = a
    return states, productions, edges


def svg_picture(svg):
    """Node titles with their ellipse counts, and the edge multiset of an SVG from dot."""
    nodes, edges = {}, collections.Counter()
    for m in re.finditer(r'<g id="(?:node|edge)\d+" class="(node|edge)">\s*<title>(.*?)</title>(.*?)</g>',
                         svg, re.S):
        kind, title, body = m.group(1), html.unescape(m.group(2)), m.group(3)
        if kind == "node":
            nodes[title] = body.count("<ellipse")
        else:
            tail, _, head = title.partition("->")
            edges[(tail, head)] += 1
    return nodes, edges


def check(kelp, name, path, options, work):
    failures = []
    gv = os.path.join(work, name + ".gv")
    cpp = os.path.join(work, name + ".cpp")
    tpl = os.path.join(work, "transitions.tpl")
    compiled = subprocess.run([kelp] + options + [path, "-o", gv], cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    listing = compiled.stdout.decode("latin-1")
    tables = subprocess.run([kelp] + options + [path, "-m", tpl, "-o", cpp], cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    if compiled.returncode or tables.returncode or not os.path.exists(gv) or not os.path.exists(cpp):
        return ["compile failed:\n" + listing[-2000:]]
    summary = re.search(r"^Parser States: .*?(\d+)$", listing, re.M)
    with open(cpp, encoding="latin-1") as f:
        states, productions, want_edges = expected_picture(f.read())
    if not summary or int(summary.group(1)) != states:
        failures.append("the tables hold %d states, the summary says %r" % (
            states, summary.group(0) if summary else None))
    svg_file = os.path.join(work, name + ".svg")
    dot = subprocess.run(["dot", "-Tsvg"] + DOT_LIMITS + [gv, "-o", svg_file],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if dot.returncode or dot.stderr or dot.stdout:
        return failures + ["dot status %d: %s" % (dot.returncode, (dot.stdout + dot.stderr).decode()[-2000:])]
    with open(svg_file, encoding="utf-8") as f:
        nodes, edges = svg_picture(f.read())
    state_nodes = {t: n for t, n in nodes.items() if t.isdigit()}
    if set(state_nodes) != {str(s) for s in range(1, states + 1)}:
        failures.append("state nodes: %d, expected 1..%d" % (len(state_nodes), states))
    doubles = sorted(t for t, n in state_nodes.items() if n != 1)
    if doubles != ["1"] or state_nodes.get("1") != 2:
        failures.append("double circles: %s, expected state 1 only" % doubles)
    reduction_nodes = {t for t in nodes if not t.isdigit()}
    if reduction_nodes != {"R%d" % p for p in range(1, productions)}:
        failures.append("reduction nodes: %d, expected R1..R%d" % (len(reduction_nodes), productions - 1))
    if edges != want_edges:
        missing, extra = want_edges - edges, edges - want_edges
        failures.append("edges: %d, expected %d; missing %s; extra %s" % (
            sum(edges.values()), sum(want_edges.values()), list(missing.items())[:5], list(extra.items())[:5]))
    shifts = sum(n for (tail, head), n in want_edges.items() if not head.startswith("R"))
    print("%s %s: %d states, %d shift edges, %d reduce groups" % (
        "ok  " if not failures else "FAIL", name, states, shifts, sum(want_edges.values()) - shifts))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--examples", action="store_true", help="every grammar of examples/")
    parser.add_argument("grammars", nargs="*", help="corpus grammars as NAME or NAME:OPTIONS")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    if not shutil.which("dot"):
        print("FAIL: dot (Graphviz) is not installed")
        return 1

    with tempfile.TemporaryDirectory(prefix="kelp_graphviz_") as work:
        with open(os.path.join(work, "transitions.tpl"), "w") as f:
            f.write(TRANSITIONS)
        todo = []
        if args.examples:
            examples = os.path.join(ROOT, "examples")
            todo += [("example_" + f[:-4], os.path.join(examples, f), [])
                     for f in sorted(os.listdir(examples)) if f.endswith(".bnf")]
        if args.grammars:
            for entry in args.grammars:
                name, _, options = entry.partition(":")
                todo.append((name, os.path.join(args.corpus, name + ".bnf"), options.split()))
        if not todo:
            print("FAIL: no grammars")
            return 1
        failed = 0
        for name, path, options in todo:
            if not os.path.exists(path):
                print("FAIL %s: %s is missing" % (name, path))
                failed += 1
                continue
            failures = check(kelp, name, path, options, work)
            if failures:
                failed += 1
                for text in failures:
                    print("     " + text.replace("\n", "\n     "))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
