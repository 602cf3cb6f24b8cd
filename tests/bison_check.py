#!/usr/bin/env python3
"""An independent check of the automaton and the parser engine against bison.

For the example grammars and for seeded random grammars (conflict-free, so that no conflict
resolution enters the comparison), and for seeded random expression grammars whose conflicts a
kelp_precedence block settles, with the same declarations given to bison (%left, %right,
%nonassoc, %prec), and for seeded random grammars with error productions (a kelp_error block
naming the token error, bison's own error token):

  * state counts: kelp's canonical LR(1) count equals bison's canonical LR count
    (-Dlr.type=canonical-lr), and kelp's -l count bison's LALR count, less the two states that
    bison's augmented grammar adds ($accept ::= goal $end: its initial state, which kelp's
    state 1 matches, has a successor on the goal and an accepting state after $end). When the
    goal is left recursive, kelp has a state after the goal too (goal ::= goal . x), and the
    difference is one.
  * parses: a C parser that bison generates (compiled with gcc, one reduction number printed a
    line) and kelp's interpreter on the tables written into the every-marker template accept
    and reject the same sentences with the same reductions and the same syntax errors (reported
    at the same tokens; with error productions both recover and go on), for the canonical and
    the LALR automaton alike. Productions are matched by their text. Sentences are derived at random
    from the grammar (their reductions are known and checked too) and mutated (some of those
    are rejected).

usage: bison_check.py --kelp KELP [--keep DIR] [--jobs N] [--seeds N] [--precedence-seeds N]
                      [--recovery-seeds N]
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
import round_trip  # noqa: E402  (the generated-table reader and the every-marker template)

SEEDS = 60             # random grammars
PRECEDENCE_SEEDS = 60  # random grammars with precedence declarations
RECOVERY_SEEDS = 60    # random grammars with error productions
SENTENCES = 12         # random derivations per grammar, each also mutated
TOKEN_BASE = 1000      # bison token code = TOKEN_BASE + kelp token number
DEPTH = 8              # derivation depth after which the cheapest production is taken

REDUCTION = re.compile(r"^ *(\d+): \S.* ::=", re.M)  # not the "%8d: " line of an error
KELP_STATES = re.compile(r"^Parser States: +(\d+)(?: - (\d+) merged = (\d+))?$", re.M)
BISON_STATE = re.compile(r"^State (\d+)$", re.M)
# a syntax error and the input marker under it: line number, line, the carets' line
SYNTAX_ERROR = re.compile(r"Error: Unexpected input token: .*\n\n *(\d+): (.*)\n {10}(.*)\n")

MAIN_C = r"""
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static char line[1 << 16];
static char* at;
static int tokens_read;  /* end of input included */
static int yylex(void) {
    ++tokens_read;
    while (*at == ' ') ++at;
    if (*at == '\0' || *at == '\n') return 0;
    long n = strtol(at, &at, 10);
    return (int)n + %d;
}
static void yyerror(const char* message) { (void)message; printf(" E%%d", tokens_read - 1); }
static void reduced(int rule) { printf(" %%d", rule); }
int main(void) {
    while (fgets(line, sizeof line, stdin)) {
        at = line;
        tokens_read = 0;
        yynerrs = 0;  /* not reset by every yyparse */
        printf("[");
        int status = yyparse();
        printf(" ] %%s\n", status == 0 && yynerrs == 0 ? "accepted" : "rejected");
    }
    return 0;
}
""" % TOKEN_BASE


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


class grammar:
    """A grammar as the generated tables of a canonical kelp compile give it back."""

    def __init__(self, t, precedence=None, recovery=False):
        self.t = t
        # (levels, named): levels lowest first as (assoc, names); named: production text ->
        # the level name it takes
        self.precedence = precedence
        # the recovery token (bison's error) when the grammar has one
        recover = [n for n, text in t.printable.items() if text == "error"] if recovery else []
        self.recover = recover[0] if recover else None
        self.goal = t.goal
        self.prods = {p: (t.lhs[p], t.right_hand_side(p)) for p in sorted(t.productions)}
        self.nonterminals = {lhs for lhs, _ in self.prods.values()}
        self.samples = t.token_samples()

    def text(self, p):
        return self.t.productions[p]

    def nullable(self):
        found, changed = set(), True
        while changed:
            changed = False
            for lhs, rhs in self.prods.values():
                if lhs not in found and all(s in found for s in rhs):
                    found.add(lhs)
                    changed = True
        return found

    def goal_left_recursive(self):
        """Whether the goal derives a form that starts with the goal (past nullable symbols)."""
        nullable = self.nullable()
        corner, todo = set(), [self.goal]
        while todo:
            a = todo.pop()
            for lhs, rhs in self.prods.values():
                if lhs != a:
                    continue
                for s in rhs:
                    if s == self.goal:
                        return True
                    if s in self.nonterminals and s not in corner:
                        corner.add(s)
                        todo.append(s)
                    if s not in nullable:
                        break
        return False

    def bison_source(self):
        """A bison grammar of the same productions, in the same order, each action printing
        the rule's position (1, 2, ...) in this file."""
        name = {s: "n%d" % s for s in self.nonterminals}
        terminals = sorted({s for _, rhs in self.prods.values() for s in rhs} - self.nonterminals)
        name.update({s: "T%d" % s for s in terminals})
        if self.recover is not None:
            name[self.recover] = "error"
        lines = ["%{", "static int yylex(void);", "static void yyerror(const char*);",
                 "static void reduced(int);", "%}"]
        lines += ["%%token %s %d" % (name[s], TOKEN_BASE + s) for s in terminals if s != self.recover]
        named = {}
        if self.precedence:
            levels, named = self.precedence
            number = {text: n for n, text in self.t.printable.items() if n in terminals}
            for assoc, names in levels:
                lines.append("%%%s %s" % (assoc, " ".join(
                    name[number[x]] if x in number else "P_" + x for x in names)))
        lines += ["%%start %s" % name[self.goal], "%%"]
        self.bison_rules = []  # bison rule position - 1 -> production text
        for p, (lhs, rhs) in self.prods.items():
            self.bison_rules.append(self.t.printable[lhs] + " ::=" +
                                    "".join(" " + self.t.printable[s] for s in rhs))
            body = " ".join(name[s] for s in rhs) if rhs else "%empty"
            if self.bison_rules[-1] in named:
                body += " %prec P_" + named[self.bison_rules[-1]]
            lines.append("%s : %s { reduced(%d); } ;" % (name[lhs], body, len(self.bison_rules)))
        lines += ["%%", MAIN_C]
        return "\n".join(lines) + "\n"

    def kelp_number_of_bison_rule(self):
        """Bison rule position -> kelp production number, matched by production text (NULL, which
        stands for nothing, left out of kelp's texts)."""
        by_text = {}
        for p in self.prods:
            words = self.text(p).split(" ")
            by_text[" ".join(w for w in words if w != "NULL")] = p
        return {i + 1: by_text[text] for i, text in enumerate(self.bison_rules)}

    def derive(self, rng):
        """A random sentence of the goal (token numbers) and its reductions in LR order."""
        cost = self.costs()
        out, reductions = [], []

        def expand(a, depth):
            choices = [p for p, (lhs, rhs) in self.prods.items() if lhs == a and self.recover not in rhs]
            if depth > DEPTH:
                choices = [min(choices, key=lambda p: sum(cost[s] for s in self.prods[p][1]))]
            p = rng.choice(choices)
            for s in self.prods[p][1]:
                if s in self.nonterminals:
                    expand(s, depth + 1)
                else:
                    out.append(s)
            reductions.append(p)

        expand(self.goal, 0)
        return out, reductions

    def costs(self):
        cost = {s: 1 for _, rhs in self.prods.values() for s in rhs
                if s not in self.nonterminals and s != self.recover}
        changed = True
        while changed:
            changed = False
            for lhs, rhs in self.prods.values():
                if all(s in cost for s in rhs):
                    c = sum(cost[s] for s in rhs)
                    if c < cost.get(lhs, float("inf")):
                        cost[lhs] = c
                        changed = True
        return cost

    def mutate(self, words, rng):
        terminals = sorted(set(self.samples) & set(self.t.inputs))
        words = list(words)
        kind = rng.randrange(4)
        i = rng.randrange(len(words) + 1)
        if kind == 0 or not words:
            words.insert(i, rng.choice(terminals))
        elif kind == 1:
            del words[min(i, len(words) - 1)]
        elif kind == 2:
            words[min(i, len(words) - 1)] = rng.choice(terminals)
        elif len(words) > 1:
            j = min(i, len(words) - 2)
            words[j], words[j + 1] = words[j + 1], words[j]
        return words


def random_grammar_text(rng):
    """A random grammar in the grammar-file notation: goal s, non-terminals n1.., terminals
    a.. (plain strings); some empty right-hand sides (NULL), some left and right recursion.
    Every non-terminal is reachable from s and derives a sentence. A non-terminal's
    alternatives are written in the forms the reader takes: on one line after "::=", "=" or
    "|", continued after a "|" at a line end, on statements of their own starting with "|",
    or after an operator that ends its line, some lines with a comment."""
    n = rng.randint(2, 7)
    nonterminals = ["s"] + ["n%d" % i for i in range(1, n)]
    terminals = list("abcdefg"[:rng.randint(2, 6)])
    rules = {a: [] for a in nonterminals}
    # a chain s -> n1 -> n2 ... keeps every non-terminal reachable; a terminal alternative
    # keeps each one productive
    for i, a in enumerate(nonterminals):
        if i + 1 < n:
            rules[a].append([rng.choice(terminals)] * rng.randint(0, 1) + [nonterminals[i + 1]])
        rules[a].append([rng.choice(terminals)])
    for a in nonterminals:
        for _ in range(rng.randint(0, 2)):
            rhs = [rng.choice(terminals + nonterminals) for _ in range(rng.randint(0, 4))]
            if rng.random() < 0.2:
                rhs = [a] + rhs  # left recursion
            rules[a].append(rhs)
    # The layout draws from a generator of its own, so that the productions (and every later
    # draw of the caller's generator) do not depend on how they are written.
    layout = random.Random(repr(rules))
    lines = []
    for a in nonterminals:
        seen = []
        for rhs in rules[a]:
            if rhs not in seen and rhs != [a]:
                seen.append(rhs)
        texts = [" ".join(rhs) if rhs else "NULL" for rhs in seen]
        operator = layout.choice(["::=", "=", "|"])
        if layout.random() < 0.2:
            lines.append("%s %s" % (a, operator))  # the alternatives start on the next line
            line = "    " + texts[0]
        else:
            line = "%s %s %s" % (a, operator, texts[0])
        for text in texts[1:]:
            form = layout.randrange(3)
            if form == 0:
                line += " | " + text
            elif form == 1:
                lines.append(line + " |")
                line = "    " + text
            else:
                lines.append(line)
                line = "    | " + text
        if layout.random() < 0.2:
            line += "  // " + a
        lines.append(line)
    return "\n".join(lines) + "\n"


def random_precedence_grammar(rng):
    """A random expression grammar (goal s, one non-terminal e for expressions, binary, prefix
    and postfix operators o1.., operands a b, parentheses, sometimes a statement list and a
    second non-terminal) with its kelp_precedence block: the operators on random levels with
    random associativity, now and then one left out (its conflicts stay and the grammar is drawn
    again), and prec lines that give a prefix operator the level of a name of its own. Returns
    the grammar text and (levels, named) as grammar() takes them."""
    ops = ["o%d" % i for i in range(1, rng.randint(2, 6) + 1)]
    rules = []
    if rng.random() < 0.3:
        rules += ["s ::= s x e", "s ::= e"]
    else:
        rules += ["s ::= e"]
    prefix, named = [], {}
    for op in ops:
        form = rng.randrange(6)
        if form < 4:
            rules.append("e ::= e %s e" % op)
        elif form == 4:
            rules.append("e ::= %s e" % op)
            prefix.append(op)
        else:
            rules.append("e ::= e %s" % op)
        if rng.random() < 0.15:
            rules.append("e ::= %s e" % op if form != 4 else "e ::= e %s e" % op)
            if form != 4:
                prefix.append(op)
    rules += ["e ::= ( e )", "e ::= a", "e ::= b"]
    if rng.random() < 0.3:
        rules += ["e ::= f", "f ::= a %s" % rng.choice(ops), "f ::= ( f e )"]
    declared = [op for op in ops if rng.random() < 0.95]
    rng.shuffle(declared)
    levels = []
    for op in declared:
        if levels and rng.random() < 0.4:
            levels[-1][1].append(op)
        else:
            levels.append((rng.choice(["left", "right", "nonassoc"]), [op]))
    for op in prefix:
        if rng.random() < 0.5:
            at = rng.randint(0, len(levels))
            levels.insert(at, (rng.choice(["left", "right", "nonassoc"]), ["U" + op]))
            named["e ::= %s e" % op] = "U" + op
    block = ["%s %s" % (assoc, " ".join(names)) for assoc, names in levels]
    block += ["prec %s %s" % (level, text) for text, level in named.items()]
    text = "\n".join(rules) + "\n\nkelp_precedence\n{\n" + "\n".join(block) + "\n}\n"
    return text, (levels, named)


def random_recovery_grammar_text(rng):
    """A random grammar of the kind random_grammar_text draws, under a list of its sentences
    each closed by z (top ::= top s z | s z), with a kelp_error block and some error
    productions: at the list's level (resynchronising at z), for the grammar's own goal, and
    inside (error followed by a terminal, or between parentheses)."""
    inner = random_grammar_text(rng)
    nonterminals = sorted(set(re.findall(r"^(s|n\d+) ", inner, re.M)))
    terminals = sorted(set(re.findall(r"\b([a-g])\b", inner)))
    lines = ["top ::= top s z | s z"]
    if rng.random() < 0.8:
        lines.append("top ::= top error z")
    if rng.random() < 0.5:
        lines.append("top ::= error z")
    for _ in range(rng.randint(0, 2)):
        a = rng.choice(nonterminals)
        form = rng.randrange(3)
        if form == 0:
            lines.append("%s ::= error" % a)
        elif form == 1:
            lines.append("%s ::= error %s" % (a, rng.choice(terminals)))
        else:
            lines.append("%s ::= ( error )" % a)
    if len(lines) == 1:
        lines.append("top ::= top error z")
    return "\n".join(dict.fromkeys(lines)) + "\n" + inner + "\nkelp_error\n{\nerror\n}\n"


class checker:
    def __init__(self, kelp, work):
        self.kelp = kelp
        self.work = work
        with open(os.path.join(work, "tables.tpl"), "w") as f:
            f.write(round_trip.TEMPLATE)

    def kelp_compile(self, path, base, options):
        out = os.path.join(self.work, base + ".cpp")
        proc = run([self.kelp] + options + [path, "-m", "tables.tpl", "-o", out], cwd=self.work)
        listing = proc.stdout.decode("latin-1")
        if proc.returncode != 0 or not os.path.exists(out):
            raise RuntimeError("kelp %s failed (status %d):\n%s" % (" ".join(options), proc.returncode,
                                                                     listing[-1500:]))
        m = KELP_STATES.search(listing)
        conflicts = [int(x) for x in re.findall(r"^(?:Shift|Reduce)-Reduce conflicts: +(\d+)$",
                                                 listing, re.M)]
        warnings = int(re.search(r"^Warnings: +(\d+)$", listing, re.M).group(1))
        states = int(m.group(3) if m.group(3) else m.group(1))
        return out, states, sum(conflicts) + warnings

    def bison_build(self, g, base, lr_type):
        y = os.path.join(self.work, base + ".y")
        with open(y, "w") as f:
            f.write(g.bison_source())
        c = os.path.join(self.work, base + ".c")
        options = ["-Dlr.default-reduction=accepting"]
        if lr_type:
            options.append("-Dlr.type=" + lr_type)
        proc = run(["bison", "-v"] + options + ["-o", c, y], cwd=self.work)
        report = open(os.path.join(self.work, base + ".output")).read() if proc.returncode == 0 else ""
        if proc.returncode != 0:
            raise RuntimeError("bison failed: %s" % proc.stderr.decode("latin-1"))
        states = max(int(n) for n in BISON_STATE.findall(report)) + 1
        clean = not proc.stderr and "conflict" not in report.split("\n\n")[0]
        return c, states, clean

    def check(self, name, path, rng, precedence=None, recovery=False):
        """Failure texts for one grammar; an empty list when it passed. None when the grammar
        has conflicts (random grammars are drawn again)."""
        cpp, canonical, troubles = self.kelp_compile(path, name, [])
        g = grammar(round_trip.tables(cpp), precedence, recovery)
        lalr_cpp, lalr, _ = self.kelp_compile(path, name + "_l", ["-l"])
        bison_c, bison_canonical, clean_c = self.bison_build(g, name + "_canonical", "canonical-lr")
        bison_l, bison_lalr, clean_l = self.bison_build(g, name + "_lalr", None)
        if troubles or not clean_c or not clean_l:
            return None
        failures = []
        lost = 1 if g.goal_left_recursive() else 2
        for label, kelp_count, bison_count in (("canonical", canonical, bison_canonical),
                                               ("lalr", lalr, bison_lalr)):
            if kelp_count != bison_count - lost:
                failures.append("%s states: kelp %d, bison %d (expected kelp = bison - %d)" % (
                    label, kelp_count, bison_count, lost))
        sentences = []
        for _ in range(SENTENCES):
            words, reductions = g.derive(rng)
            sentences.append((words, reductions))
            mutated = g.mutate(words, rng)
            for _ in range(rng.randint(1, 5) if recovery else 0):  # errors to recover from
                mutated = g.mutate(mutated, rng)
            sentences.append((mutated, None))
        rules = g.kelp_number_of_bison_rule()
        rejected = reported = 0
        for label, tables, c in (("canonical", cpp, bison_c), ("lalr", lalr_cpp, bison_l)):
            exe = c[:-2]
            proc = run(["gcc", "-O0", "-w", "-o", exe, c])
            if proc.returncode != 0:
                failures.append("gcc failed: %s" % proc.stderr.decode("latin-1")[-800:])
                continue
            stdin = "".join(" ".join(str(s) for s in words) + "\n" for words, _ in sentences)
            bison_lines = run([exe], input=stdin.encode()).stdout.decode().split("\n")
            for (words, reductions), line in zip(sentences, bison_lines):
                m = re.match(r"^\[([ \dE]*)\] (accepted|rejected)$", line)
                b_made = [rules[int(r)] for r in m.group(1).split() if r[0] != "E"]
                b_errors = [int(r[1:]) for r in m.group(1).split() if r[0] == "E"]
                b_ok = m.group(2) == "accepted"
                sample = os.path.join(self.work, name + ".input")
                with open(sample, "w", encoding="latin-1") as f:
                    f.write(" ".join(g.samples[s] for s in words) + "\n")
                parsed = run([self.kelp, "-I", tables, "-r", "-f", sample], cwd=self.work)
                text = parsed.stdout.decode("latin-1")
                k_ok = parsed.returncode == 0 and text.rstrip("\n").endswith(": string accepted")
                k_made = [int(r) for r in REDUCTION.findall(text)]
                k_errors = []
                for at in SYNTAX_ERROR.finditer(text):
                    col = at.group(3).find("^")
                    k_errors.append(len(words) if int(at.group(1)) > 1 else len(at.group(2)[:col].split()))
                shown = " ".join(g.t.printable[s] for s in words)
                rejected += label == "canonical" and not b_ok
                reported += len(b_errors) if label == "canonical" else 0
                if k_ok != b_ok or k_made != b_made or k_errors != b_errors:
                    failures.append("%s: %r: kelp %s %s errors at %s, bison %s %s errors at %s" % (
                        label, shown, "accepts" if k_ok else "rejects", k_made, k_errors,
                        "accepts" if b_ok else "rejects", b_made, b_errors))
                elif reductions is not None and not precedence and (not k_ok or k_made != reductions):
                    # (an ambiguous grammar's derivation need not be the parse that precedence
                    # picks; bison is the judge there)
                    failures.append("%s: derived %r: reductions %s, derivation %s" % (
                        label, shown, k_made, reductions))
        self.summary = "states %d/%d, bison %d/%d%s, %d sentences, %d rejected, %d syntax errors" % (
            canonical, lalr, bison_canonical, bison_lalr, ", goal left recursive" if lost == 1 else "",
            len(sentences), rejected, reported)
        return failures


def check_example(kelp, work, file):
    c = checker(kelp, work)
    name = "example_" + os.path.basename(file)[:-4]
    result = c.check(name, file, random.Random(name))
    if result is None:
        return name, ["the example has conflicts or warnings; it can't be compared"]
    return name + ": " + c.summary, result


def check_seed(kelp, work, seed):
    """Draws grammars from the seed's generator until one is conflict-free, then checks it."""
    c = checker(kelp, work)
    rng = random.Random(seed)
    for attempt in range(500):
        path = os.path.join(work, "seed%d.bnf" % seed)
        with open(path, "w") as f:
            f.write(random_grammar_text(rng))
        result = c.check("seed%d" % seed, path, rng)
        if result is not None:
            return "seed %d (draw %d): %s" % (seed, attempt + 1, c.summary), result
    return "seed %d" % seed, ["no conflict-free grammar in 500 draws"]


def check_precedence_seed(kelp, work, seed):
    """Draws expression grammars with precedence from the seed's generator until one has no
    conflict left, then checks it."""
    c = checker(kelp, work)
    rng = random.Random("precedence %d" % seed)
    for attempt in range(500):
        path = os.path.join(work, "prec%d.bnf" % seed)
        text, precedence = random_precedence_grammar(rng)
        with open(path, "w") as f:
            f.write(text)
        result = c.check("prec%d" % seed, path, rng, precedence)
        if result is not None:
            return "precedence seed %d (draw %d): %s" % (seed, attempt + 1, c.summary), result
    return "precedence seed %d" % seed, ["no grammar without conflicts left in 500 draws"]


def check_recovery_seed(kelp, work, seed):
    """Draws grammars with error productions from the seed's generator until one is
    conflict-free, then checks it."""
    c = checker(kelp, work)
    rng = random.Random("recovery %d" % seed)
    for attempt in range(500):
        path = os.path.join(work, "recover%d.bnf" % seed)
        with open(path, "w") as f:
            f.write(random_recovery_grammar_text(rng))
        result = c.check("recover%d" % seed, path, rng, recovery=True)
        if result is not None:
            return "recovery seed %d (draw %d): %s" % (seed, attempt + 1, c.summary), result
    return "recovery seed %d" % seed, ["no conflict-free grammar in 500 draws"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--keep", help="work in this directory and keep the files")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--seeds", type=int, default=SEEDS)
    parser.add_argument("--precedence-seeds", type=int, default=PRECEDENCE_SEEDS)
    parser.add_argument("--recovery-seeds", type=int, default=RECOVERY_SEEDS)
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    for tool in ("bison", "gcc"):
        if not shutil.which(tool):
            print("FAIL %s is not installed" % tool)
            return 1
    with tempfile.TemporaryDirectory(prefix="kelp_bison_") as temp:
        work = os.path.abspath(args.keep) if args.keep else temp
        examples = sorted(os.path.join(ROOT, "examples", f)
                          for f in os.listdir(os.path.join(ROOT, "examples")) if f.endswith(".bnf"))
        jobs = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for i, file in enumerate(examples):
                d = os.path.join(work, "example%d" % i)
                os.makedirs(d, exist_ok=True)
                jobs.append(pool.submit(check_example, kelp, d, file))
            for seed in range(1, args.seeds + 1):
                d = os.path.join(work, "seed%d" % seed)
                os.makedirs(d, exist_ok=True)
                jobs.append(pool.submit(check_seed, kelp, d, seed))
            for seed in range(1, args.precedence_seeds + 1):
                d = os.path.join(work, "prec%d" % seed)
                os.makedirs(d, exist_ok=True)
                jobs.append(pool.submit(check_precedence_seed, kelp, d, seed))
            for seed in range(1, args.recovery_seeds + 1):
                d = os.path.join(work, "recover%d" % seed)
                os.makedirs(d, exist_ok=True)
                jobs.append(pool.submit(check_recovery_seed, kelp, d, seed))
            failed = 0
            for job in jobs:
                try:
                    name, failures = job.result()
                except Exception as e:  # a compile or tool failure is a failed check
                    name, failures = "?", ["%s: %s" % (type(e).__name__, e)]
                if failures:
                    failed += 1
                    print("FAIL %s" % name)
                    for text in failures[:10]:
                        print("     " + text.replace("\n", "\n     "))
                else:
                    print("ok   %s" % name)
        print("%d of %d grammars agree with bison" % (len(jobs) - failed, len(jobs)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
