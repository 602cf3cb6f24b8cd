#!/usr/bin/env python3
"""Draws the include graph between kelp's folders and checks that it has no way back up.

usage: tests/include_graph.py [--root DIR] [--dot FILE]

The folders and their order, bottom first, are read from the kelp_layers(...) line of
CMakeLists.txt. Every #include "folder/file" (or a file of the same folder, named plainly) of
a product source (tests, *_test.cpp, excluded) is an edge between folders. Prints one line per
folder with the folders it includes and how many files do, then "acyclic" when no cycle joins
folders and every edge points to a folder lower in the order; otherwise names the cycles and the
upward edges with the files that make them, and exits 1. --dot writes the graph for Graphviz.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layers(root):
    text = open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()
    m = re.search(r"^kelp_layers\(([^)]*)\)", text, re.M)
    if not m:
        sys.exit("include_graph: no kelp_layers(...) line in CMakeLists.txt")
    return m.group(1).split()


def edges(root, folders):
    found = {}  # (from, to) -> files
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".cpp", ".h")) or name.endswith("_test.cpp"):
                continue
            text = open(os.path.join(root, folder, name), encoding="utf-8", errors="replace").read()
            for target in INCLUDE.findall(text):
                to = target.split("/")[0] if "/" in target else folder
                if to not in folders or to == folder:
                    continue
                files = found.setdefault((folder, to), [])
                if f"{folder}/{name}" not in files:
                    files.append(f"{folder}/{name}")
    return found


def cycles(folders, found):
    graph = {f: sorted({t for (a, t) in found if a == f}) for f in folders}
    state, stack, out = {}, [], []

    def visit(f):
        state[f] = 1
        stack.append(f)
        for t in graph[f]:
            if state.get(t) == 1:
                out.append(stack[stack.index(t):] + [t])
            elif t not in state:
                visit(t)
        stack.pop()
        state[f] = 2

    for f in folders:
        if f not in state:
            visit(f)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--order", help="the folders bottom first, comma-separated (default: CMakeLists.txt)")
    ap.add_argument("--dot", help="write the graph in the dot language to this file")
    args = ap.parse_args()
    folders = args.order.split(",") if args.order else layers(args.root)
    rank = {f: i for i, f in enumerate(folders)}
    found = edges(args.root, folders)
    width = max(len(f) for f in folders)
    for f in reversed(folders):
        targets = sorted((t for (a, t) in found if a == f), key=lambda t: -rank[t])
        cells = " ".join(f"{t}({len(found[(f, t)])})" for t in targets)
        print(f"{f:<{width}} -> {cells}" if cells else f"{f:<{width}}")
    if args.dot:
        with open(args.dot, "w", encoding="utf-8") as out:
            out.write("digraph folders {\n  rankdir=BT;\n")
            for (a, t), files in sorted(found.items()):
                out.write(f'  "{a}" -> "{t}" [label="{len(files)}"];\n')
            out.write("}\n")
    bad = False
    for cycle in cycles(folders, found):
        print("cycle: " + " -> ".join(cycle))
        bad = True
    for (a, t), files in sorted(found.items()):
        if rank[t] > rank[a]:
            print(f"upward: {a} -> {t}: " + ", ".join(files))
            bad = True
    if bad:
        return 1
    print("acyclic: every include points down the order " + " < ".join(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
