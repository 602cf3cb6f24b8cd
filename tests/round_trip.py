#!/usr/bin/env python3
"""Round trip through generated C++ tables: every grammar of examples/ and of the benchmark
corpus is compiled into a template that holds every cpp_ marker, the generated file is loaded
back with the interpreter (-I), and

  * the productions that `kelp -I out.cpp -b` prints must be the productions that the compile
    itself lists with -p, in the same order;
  * a few sentences built from the loaded tables must be accepted by `kelp -I out.cpp -f`:
    a shortest derivation of the goal, and for some productions spread over the grammar a
    shortest sentence whose derivation uses that production; when the compile reports no
    conflicts, the reductions that -r prints must be those of the derivation, in order.

Sentences are strings of token texts joined by blanks. The text of each terminal is the
shortest string that the generated lexer itself turns into that token (a walk over its
state table), so plain and regular-expression tokens are handled alike. A production text
shows the empty symbol NULL and a real token named NULL (a quoted "NULL" in the grammar) alike;
the nulls column of the compile listing (-p) says how many of a production's NULL words are
the empty symbol.

The corpus is tests/corpus (or --corpus); the check fails when it is missing.
sqlite is compiled with -l. postgresql is left out unless --all is given: even with -l its
canonical LR(1) automaton (over a million states) is built before merging, which takes minutes
and gigabytes; with --all it is compiled with -l.

usage: round_trip.py --kelp KELP [--corpus DIR] [--all] [--keep DIR] [NAMES...]
"""
import argparse
import heapq
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

with open(os.path.join(HERE, "fixtures", "tables.tpl")) as f:
    TEMPLATE = f.read()  # every cpp_ marker

# Compile options by corpus grammar; the others are built canonical LR(1).
OPTIONS = {"sqlite": ["-l"], "postgresql": ["-l"]}
# The examples and these corpus grammars are also built with each of these option sets: -y
# (single-reduction states as ANY rows), -k (context-aware lexer tables), -l (LALR(1)).
VARIANTS = [["-y"], ["-k"], ["-l"]]
VARIED = {"calc", "json", "list", "statements", "lua"}
SLOW = {"postgresql"}
SAMPLED_PRODUCTIONS = 10

LISTING = re.compile(r"^ *(\d+)\. nulls: ([ \d]\d)  (?:reachable    |unreachable  )"
                     r"(?:terminating      |non-terminating  )(.*)$")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
ELEMENT_NUMBER = re.compile(r"^\s*/\*\s*(\d+)")


def decode_literal(text):
    """The contents of a C string literal as the table reader decodes it."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 == len(text):
            out.append(c)
            i += 1
            continue
        e = text[i + 1]
        if e == "x" and re.match(r"[0-9A-Fa-f]{2}", text[i + 2:i + 4]):
            out.append(chr(int(text[i + 2:i + 4], 16)))
            i += 4
            continue
        out.append({"0": "\0", "n": "\n", "r": "\r", "t": "\t"}.get(e, e))
        i += 2
    return "".join(out)


class tables:
    """The parts of a generated C++ file that the sentence builder needs."""

    def __init__(self, path, nulls=None):
        """nulls: production number -> how many of its NULL words are the empty symbol (the
        compile listing's nulls column); needed only when a real token is named NULL."""
        self.nulls = nulls
        with open(path, encoding="latin-1") as f:
            lines = f.read().split("\n")
        self.defines = {}
        for line in lines:
            m = re.match(r"^\s*#define\s+(\w+)\s+(\S+)", line)
            if m:
                value = m.group(2)
                self.defines[m.group(1)] = (int(value) if re.match(r"^-?\d+$", value)
                                            else self.defines.get(value, 0))
        blocks = self._blocks(lines)
        self.printable = {}  # token number -> printable name
        for line in blocks["char *string_tokens[] = {"]:
            n, lit = ELEMENT_NUMBER.match(line), LITERAL.search(line)
            if n and lit:
                self.printable[int(n.group(1))] = lit.group(1)
        # The empty symbol is the standard token NULL, the lowest number printed as NULL (the
        # standard tokens come first); any other token printed so is a real token named NULL.
        named_null = sorted(n for n, text in self.printable.items() if text == "NULL")
        if not named_null:
            raise ValueError("%s: no standard token NULL" % path)
        self.empty, self.real_null = named_null[0], named_null[1:]
        self.productions = {}  # number -> text (decoded: printable names)
        for line in blocks["char *productions[] = {"]:
            n, lit = ELEMENT_NUMBER.match(line), LITERAL.search(line)
            if n and lit and lit.group(1):
                self.productions[int(n.group(1))] = decode_literal(lit.group(1))
        self.lhs, self.pops = {}, {}
        for line in blocks["reduction reductions[] = {"]:
            m = re.match(r"^\s*/\*\s*(\d+)\s*\*/\s*(-?)\s*(\w+),\s*(\d+),", line)
            if m and int(m.group(1)) in self.productions:
                self.lhs[int(m.group(1))] = self._value(m.group(3))
                self.pops[int(m.group(1))] = int(m.group(4))
        self.inputs = []
        for line in blocks["token_text input_tokens[] = {"]:
            m = re.match(r'^\s*/\*\s*\d+\s*\*/\s*".*",\s*(\w+),', line)
            if m:
                self.inputs.append(self._value(m.group(1)))
        actions = []
        for line in blocks["int regex_lex_state_action[] = {"]:
            if not line.strip().startswith("//"):
                actions.extend(int(v) for v in re.findall(r"-?\d+", line))
        self.lex_states = self.defines_int(lines, "regex_lex_max_states")
        self.lex_width = self.defines_int(lines, "regex_lex_max_actions")
        self.lex_action = actions
        self.lex_match = []
        for line in blocks["int regex_lex_state_match[] = {"]:
            m = re.match(r"^\s*/\*\s*\d+\s+(-?\d+)\s*\*/", line)
            if m:
                self.lex_match.append(int(m.group(1)))
        self.goal = self.defines.get("STANDARD_TOKEN_GOAL")
        if len(actions) != self.lex_states * self.lex_width or len(self.lex_match) != self.lex_states:
            raise ValueError("%s: lexer tables not understood" % path)

    @staticmethod
    def defines_int(lines, name):
        for line in lines:
            m = re.match(r"^\s*int\s+%s\s*=\s*(-?\d+);" % name, line)
            if m:
                return int(m.group(1))
        raise ValueError("no %s" % name)

    def _value(self, word):
        return int(word) if re.match(r"^-?\d+$", word) else self.defines[word]

    @staticmethod
    def _blocks(lines):
        wanted = ["char *string_tokens[] = {", "char *productions[] = {",
                  "reduction reductions[] = {", "token_text input_tokens[] = {",
                  "int regex_lex_state_action[] = {", "int regex_lex_state_match[] = {"]
        blocks = {w: [] for w in wanted}
        current = None
        for line in lines:
            if current is None:
                stripped = line.strip()
                if stripped in blocks:
                    current = stripped
            elif line.strip() == "};":
                current = None
            else:
                blocks[current].append(line)
        return blocks

    def right_hand_side(self, p):
        """The token numbers of production p's right-hand side, the empty symbol left out."""
        text = self.productions[p]
        head = self.printable[self.lhs[p]] + " ::="
        if not text.startswith(head):
            raise ValueError("production %d: %r does not start with %r" % (p, text, head))
        rest = text[len(head):]
        by_name = self._names_by_text()
        symbols = []
        words = rest.split(" ")[1:] if rest else []
        if all(w in by_name for w in words):
            symbols = [by_name[w] for w in words]
        else:  # a printable name holding a blank: match the longest names first
            names = sorted(by_name, key=len, reverse=True)
            i = 1
            while i <= len(rest):
                for name in names:
                    end = i + len(name)
                    if rest.startswith(name, i) and (end == len(rest) or rest[end] == " "):
                        symbols.append(by_name[name])
                        i = end + 1
                        break
                else:
                    raise ValueError("production %d: can't split %r" % (p, text))
        written = sum(1 for s in symbols if s in (self.empty, *self.real_null))
        if self.nulls is not None:
            empty = self.nulls.get(p, 0)
        elif not self.real_null:
            empty = written
        else:
            raise ValueError("production %d: a real token is named NULL; the nulls listing is needed" % p)
        if empty > written:
            raise ValueError("production %d: %d empty symbols, %d NULL words" % (p, empty, written))
        # The NULL words that are not the empty symbol are the real token; which of them are
        # empty does not matter, they all read the same.
        kept = []
        for s in symbols:
            if s in (self.empty, *self.real_null):
                if empty:
                    empty -= 1
                    continue
                if not self.real_null:
                    raise ValueError("production %d: more NULL words than empty symbols" % p)
                s = self.real_null[0]
            kept.append(s)
        symbols = kept
        if len(symbols) != self.pops[p]:
            raise ValueError("production %d: %d symbols, reduction pops %d" % (p, len(symbols), self.pops[p]))
        return symbols

    def _names_by_text(self):
        if not hasattr(self, "_by_name"):
            self._by_name = {text: number for number, text in self.printable.items()
                             if text and number != self.empty}
            self._by_name["NULL"] = self.real_null[0] if self.real_null else self.empty
        return self._by_name

    def token_samples(self):
        """For every token the lexer can return, the shortest text (printable ASCII, no blank)
        that the lexer turns into that token when a blank or the end follows."""
        width, action, match = self.lex_width, self.lex_action, self.lex_match
        samples = {}
        seen = {1: ""}
        queue = [1]
        for state in queue:
            text = seen[state]
            row = state * width
            if text and match[state] > 0 and action[row + 32] == 0 and match[state] not in samples:
                samples[match[state]] = text
            for c in range(33, 127):
                a = action[row + c]
                if a < 0 and -a not in samples:
                    samples[-a] = text + chr(c)
                elif a > 0 and a not in seen:
                    seen[a] = text + chr(c)
                    queue.append(a)
        return samples


def sentences(t):
    """A shortest sentence of the goal, then sentences through some productions."""
    samples = t.token_samples()
    prods = {p: (t.lhs[p], t.right_hand_side(p)) for p in sorted(t.productions)}
    nonterminals = {lhs for lhs, _ in prods.values()}
    terminals = {s for s in t.inputs if s in samples}
    # Shortest expansion of every non-terminal (Knuth's algorithm; cost = number of tokens).
    cost, best = {s: 1 for s in terminals}, {}
    waiting, partial, uses = {}, {}, {}
    heap = []
    for p, (lhs, rhs) in prods.items():
        waiting[p] = sum(1 for s in rhs if s in nonterminals)
        partial[p] = sum(1 if s in terminals else 0 for s in rhs)
        if any(s not in nonterminals and s not in terminals for s in rhs):
            waiting[p] = -1  # uses a token the lexer never returns
        for s in rhs:
            if s in nonterminals:
                uses.setdefault(s, []).append(p)
        if waiting[p] == 0:
            heapq.heappush(heap, (partial[p], p))
    while heap:
        c, p = heapq.heappop(heap)
        lhs = prods[p][0]
        if lhs in best:
            continue
        best[lhs], cost[lhs] = p, c
        for q in uses.get(lhs, []):
            if waiting[q] > 0:
                waiting[q] -= 1
                partial[q] += c
                if waiting[q] == 0:
                    heapq.heappush(heap, (partial[q], q))

    def expand(symbols):
        """The token texts of the shortest expansion, and its reductions in the order an LR
        parser makes them (the parse tree in post-order)."""
        out, reductions, stack = [], [], [(False, s) for s in reversed(symbols)]
        while stack:
            reduced, s = stack.pop()
            if reduced:
                reductions.append(s)
            elif s in terminals:
                out.append(samples[s])
            else:
                stack.append((True, best[s]))
                stack.extend((False, r) for r in reversed(prods[best[s]][1]))
        return out, reductions

    def finite(rhs):
        return all(s in cost for s in rhs)

    # Shortest context of every non-terminal (Dijkstra from the goal).
    context, parent = {t.goal: 0}, {}
    heap = [(0, t.goal)]
    done = set()
    while heap:
        c, a = heapq.heappop(heap)
        if a in done:
            continue
        done.add(a)
        for p, (lhs, rhs) in prods.items():
            if lhs != a or not finite(rhs):
                continue
            total = sum(cost[s] for s in rhs)
            for i, s in enumerate(rhs):
                if s in nonterminals:
                    new = c + total - cost[s]
                    if new < context.get(s, float("inf")):
                        context[s], parent[s] = new, (p, i)
                        heapq.heappush(heap, (new, s))

    def around(a, middle):
        words, reductions = middle
        while a != t.goal:
            p, i = parent[a]
            rhs = prods[p][1]
            left, right = expand(rhs[:i]), expand(rhs[i + 1:])
            words = left[0] + words + right[0]
            reductions = left[1] + reductions + right[1] + [p]
            a = prods[p][0]
        return words, reductions

    if t.goal not in best:
        raise ValueError("the goal derives no sentence")
    result = [("goal",) + expand([t.goal])]
    usable = [p for p, (lhs, rhs) in prods.items() if lhs in context and finite(rhs)]
    step = max(1, len(usable) // SAMPLED_PRODUCTIONS)
    for p in usable[step - 1::step][:SAMPLED_PRODUCTIONS]:
        words, reductions = expand(prods[p][1])
        result.append(("production %d" % p,) + around(prods[p][0], (words, reductions + [p])))
    return result


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


def check_grammar(kelp, name, path, options, work):
    """Returns a list of failure texts (empty when the grammar passed) and a summary."""
    failures = []
    base = name + "".join(options).replace("-", "_")
    out = os.path.join(work, base + ".cpp")
    tpl = os.path.join(work, "round_trip.tpl")
    compiled = run([kelp, "-p"] + options + [path, "-m", tpl, "-o", out], cwd=work)
    listing = compiled.stdout.decode("latin-1")
    if compiled.returncode != 0 or not os.path.exists(out):
        return ["compile failed (status %d):\n%s" % (compiled.returncode, listing[-2000:])], ""
    rows = [m for m in map(LISTING.match, listing.split("\n")) if m]
    expected = [m.group(3) for m in rows]
    nulls = {int(m.group(1)): int(m.group(2)) for m in rows}
    states = re.search(r"^Parser States: +(.*)$", listing, re.M)
    loaded = run([kelp, "-I", out, "-b"], cwd=work)
    printed = loaded.stdout.decode("latin-1").split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    if loaded.returncode != 0:
        failures.append("-b failed (status %d): %s" % (loaded.returncode, "\n".join(printed[-5:])))
    elif printed != expected:
        for i, (a, b) in enumerate(zip(expected, printed)):
            if a != b:
                failures.append("-b line %d: expected %r, got %r" % (i + 1, a, b))
                break
        else:
            failures.append("-b printed %d productions, the listing has %d" % (len(printed), len(expected)))
    try:
        cases = sentences(tables(out, nulls))
    except (ValueError, KeyError) as e:
        return failures + ["can't build sentences: %s" % e], ""
    # Without conflicts the grammar is unambiguous: the parse must make exactly the
    # reductions of the derivation that built the sentence.
    unambiguous = re.search(r"^Shift-Reduce conflicts: +0$", listing, re.M) and \
        re.search(r"^Reduce-Reduce conflicts: +0$", listing, re.M)
    for label, words, reductions in cases:
        sample = os.path.join(work, base + ".input")
        with open(sample, "w", encoding="latin-1") as f:
            f.write(" ".join(words) + "\n")
        parsed = run([kelp, "-I", out, "-r", "-f", sample], cwd=work)
        text = parsed.stdout.decode("latin-1")
        if parsed.returncode != 0 or not text.rstrip("\n").endswith(": string accepted"):
            failures.append("%s, %d tokens, not accepted: %s\n%s" % (
                label, len(words), " ".join(words)[:400], text.strip()[-800:]))
        elif unambiguous:
            made = [int(m.group(1)) for m in re.finditer(r"^ *(\d+): ", text, re.M)]
            if made != reductions:
                failures.append("%s: %s\n  reductions %s\n  expected   %s" % (
                    label, " ".join(words)[:400], made[:40], reductions[:40]))
    summary = "%d productions, states %s, %d sentences%s" % (
        len(expected), states.group(1) if states else "?", len(cases),
        ", reductions checked" if unambiguous else "")
    return failures, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--all", action="store_true", help="include postgresql (slow)")
    parser.add_argument("--keep", help="work in this directory and keep the files")
    parser.add_argument("names", nargs="*", help="only these grammars (by base name)")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)

    with tempfile.TemporaryDirectory(prefix="kelp_round_trip_") as temp:
        work = os.path.abspath(args.keep) if args.keep else temp
        os.makedirs(work, exist_ok=True)
        with open(os.path.join(work, "round_trip.tpl"), "w") as f:
            f.write(TEMPLATE)
        grammars = []
        examples = os.path.join(ROOT, "examples")
        for file in sorted(os.listdir(examples)):
            if file.endswith(".bnf"):
                for options in [[]] + VARIANTS:
                    grammars.append(("example_" + file[:-4], os.path.join(examples, file), options))
        if not os.path.isdir(args.corpus):
            print("FAIL corpus: %s is missing" % os.path.normpath(args.corpus))
            return 1
        for file in sorted(f for f in os.listdir(args.corpus) if f.endswith(".bnf")):
            name = file[:-4]
            if name in SLOW and not args.all and name not in args.names:
                print("skip %-18s (canonical automaton too large for a quick check; use --all)" % name)
                continue
            for options in [OPTIONS.get(name, [])] + (VARIANTS if name in VARIED else []):
                grammars.append((name, os.path.join(args.corpus, file), options))
        if args.names:
            grammars = [g for g in grammars if g[0] in args.names]

        failed = 0
        for name, path, options in grammars:
            start = time.monotonic()
            failures, summary = check_grammar(kelp, name, path, options, work)
            took = time.monotonic() - start
            flag = " ".join(options)
            if failures:
                failed += 1
                print("FAIL %-18s %-3s %5.1f s" % (name, flag, took))
                for text in failures:
                    print("     " + text.replace("\n", "\n     "))
            else:
                print("ok   %-18s %-3s %5.1f s  %s" % (name, flag, took, summary))
        print("%d of %d grammars passed" % (len(grammars) - failed, len(grammars)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
