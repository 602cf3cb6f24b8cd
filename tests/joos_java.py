#!/usr/bin/env python3
"""The joos data files against the C++ tables and against Java itself.

For every grammar of examples/ and a few corpus grammars (compiled again with -k for some):

  * the grammar is compiled into C++ tables (tests/fixtures/tables.tpl) and into a Java source
    with the joos data files (tests/fixtures/joos_tables.tpl, output NAME.java);
  * tests/java/JoosDump.java, compiled with javac, reads every data file with ObjectInputStream
    and prints its objects; that must equal the object sequence built here from the C++ tables
    of the same grammar. JoosDump also writes the objects back with ObjectOutputStream, and the
    bytes Java writes must be the bytes of the file;
  * `kelp -I NAME.java` (the data files) must print exactly what `kelp -I NAME.cpp` prints, for
    the sentences that round_trip.py builds, with -r -x -p and with -a -l -t.

usage: joos_java.py --kelp KELP [--corpus DIR] [NAMES...]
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
sys.path.insert(0, HERE)
import round_trip  # noqa: E402  (sentences from generated C++ tables)

CORPUS = ["statements", "lua"]
VARIANTS = [[], ["-k"]]
VARIED = {"example_calc", "example_json", "lua"}  # the others only without -k
SENTENCES = 8  # per grammar and option set
TABLES = ["app_info", "standard_tokens", "transition_tokens", "transition_actions",
          "transition_state_index", "reductions", "string_tokens", "regex_tokens", "input_tokens",
          "productions", "regex_lex_state_action", "regex_lex_state_match", "context_lex_state"]
START, END = 0x7B7B7B7B, 0x7D7D7D7D


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


class cpp_tables:
    """Every count and array of a generated C++ table file."""

    def __init__(self, path):
        with open(path, encoding="latin-1") as f:
            text = f.read()
        self.defines = {}
        for m in re.finditer(r"^\s*#define\s+(\w+)\s+(\S+)", text, re.M):
            v = m.group(2)
            self.defines[m.group(1)] = int(v) if re.match(r"^-?\d+$", v) else self.defines.get(v, 0)
        self.app_name = round_trip.decode_literal(re.search(r'#define APP_NAME "((?:[^"\\]|\\.)*)"', text).group(1))
        self.counts = {m.group(1): int(m.group(2)) for m in re.finditer(r"^\s*int (\w+) = (-?\d+);", text, re.M)}
        self.arrays = {}
        for m in re.finditer(r"^\s*(?:int|reduction|char \*|token_text) ?(\w+)\[\] = \{\n(.*?)^\s*\};", text, re.M | re.S):
            self.arrays[m.group(1)] = self._elements(m.group(2))

    def _elements(self, body):
        body = re.sub(r"/\*.*?\*/", " ", body, flags=re.S)
        items = []
        for token in re.finditer(r'"((?:[^"\\]|\\.)*)"|//[^\n]*|(-?)\s*(\w+)', body):
            if token.group(0).startswith("//"):
                continue
            if token.group(1) is not None:
                items.append(round_trip.decode_literal(token.group(1)))
            elif token.group(3) == "NULL":
                items.append(None)
            else:
                word = token.group(3)
                value = int(word) if re.match(r"^\d+$", word) else self.defines[word]
                items.append(-value if token.group(2) else value)
        return items


def text(s):
    if s is None:
        return "null"
    return '"' + "".join("\\x%02X" % ord(c) if ord(c) < 32 or ord(c) > 126 or c in '"\\' else c
                         for c in s) + '"'


def escape_string(s):
    """The C-string escape form the sources write (and the input_tokens file holds)."""
    named = {"\n": "\\n", "\t": "\\t", "\r": "\\r", '"': '\\"', "\\": "\\\\"}
    return "".join(named.get(c, c if 32 <= ord(c) <= 126 else "\\x%02X" % ord(c)) for c in s)


def expected_dump(t, name):
    """The objects JoosDump must print for the data files of the C++ tables t."""
    out = []
    c, a = t.counts, t.arrays
    integer = lambda v: out.append("Integer %d" % v)
    def ints(values):
        out.append("int[] %d:%s" % (len(values), "".join(" %d" % v for v in values)))
    def strings(values):
        out.append("String[] %d" % len(values))
        out.extend("  " + text(v) for v in values)
    d = t.defines
    for table in TABLES:
        out.append("== %s.%s.joos.dat" % (name, table))
        integer(START)
        if table == "app_info":
            out.append("UTF " + text(t.app_name))
        elif table == "standard_tokens":
            for v in [c["max_tokens"], d["TOK_UNKNOWN"], d["TOK_ERROR"], d["TOK_EOS"], d["TOK_ANY"],
                      d["TOK_NULL"], d["TOK_START"], 4, d["STANDARD_TOKEN_ERROR"], d["STANDARD_TOKEN_EOS"],
                      d["STANDARD_TOKEN_ANY"], d.get("STANDARD_TOKEN_GOAL", 0)]:
                integer(v)
        elif table in ("transition_tokens", "transition_actions", "transition_state_index"):
            integer(c["max_" + table])
            ints(a[table])
        elif table == "reductions":
            integer(c["max_reductions"])
            integer(c["max_reduction_terminals"])
            r = a["reductions"]
            out.append("reduction[] %d" % (len(r) // 3))
            out.extend("  %d %d %d" % tuple(r[i:i + 3]) for i in range(0, len(r), 3))
        elif table in ("string_tokens", "regex_tokens"):
            kind = table.split("_")[0]
            integer(c["max_%s_tokens" % kind])
            integer(c["longest_%s_token" % kind])
            strings(a[table])
        elif table == "productions":
            integer(c["max_productions"])
            integer(c["longest_production"])
            strings(a["productions"])
        elif table == "input_tokens":
            for n in ("max_input_tokens", "longest_input_token_text", "longest_input_token_name"):
                integer(c[n])
            r = a["input_tokens"]
            out.append("token_text[] %d" % (len(r) // 2))
            # The texts as the C++ source writes them, escaped.
            out.extend("  %d %s" % (r[i + 1], text(None if r[i] is None else escape_string(r[i])))
                       for i in range(0, len(r), 2))
        elif table == "regex_lex_state_action":
            for n in ("regex_lex_max_states", "regex_lex_max_actions", "regex_lex_chars", "regex_lex_SOL",
                      "regex_lex_EOL"):
                integer(c[n])
            ints(a["regex_lex_state_action"])
        elif table == "regex_lex_state_match":
            ints(a["regex_lex_state_match"])
        elif table == "context_lex_state":
            integer(c["context_lex_contexts"])
            integer(c["context_lex_max_states"])
            ints(a["context_lex_state"] if c["context_lex_max_states"] > 0 else [])
        integer(END)
    return out


def check_grammar(kelp, label, name, path, options, work, dump_dir):
    failures = []
    case = os.path.join(work, label + "".join(options).replace("-", "_"))
    os.makedirs(case)
    grammar = os.path.join(case, name + ".bnf")
    shutil.copy(path, grammar)
    cpp, java = name + ".cpp", name + ".java"
    for template, out in (("tables.tpl", cpp), ("joos_tables.tpl", java)):
        done = run([kelp] + options + [grammar, "-m", os.path.join(HERE, "fixtures", template), "-o", out],
                   cwd=case)
        if done.returncode != 0:
            return ["compile to %s failed:\n%s" % (out, done.stdout.decode("latin-1")[-1500:])]
    files = [os.path.join(case, "%s.%s.joos.dat" % (name, table)) for table in TABLES]
    dumped = run(["java", "-cp", dump_dir, "JoosDump"] + files)
    actual = dumped.stdout.decode("latin-1").split("\n")[:-1]
    expected = expected_dump(cpp_tables(os.path.join(case, cpp)), name)
    if dumped.returncode != 0 or actual != expected:
        for i, (e, g) in enumerate(zip(expected + [""] * len(actual), actual + [""] * len(expected))):
            if e != g:
                failures.append("JoosDump line %d: expected %r\n  got %r" % (i + 1, e[:300], g[:300]))
                break
    cases = round_trip.sentences(round_trip.tables(os.path.join(case, cpp)))
    for label, words, _ in cases[:SENTENCES]:
        with open(os.path.join(case, "input"), "w", encoding="latin-1") as f:
            f.write(" ".join(words) + "\n")
        for flags in (["-rxp"], ["-alt"]):
            by_cpp = run([kelp, "-I", cpp] + flags + ["-f", "input"], cwd=case)
            by_joos = run([kelp, "-I", java] + flags + ["-f", "input"], cwd=case)
            if (by_cpp.returncode, by_cpp.stdout) != (by_joos.returncode, by_joos.stdout):
                failures.append("%s %s: -I %s and -I %s differ (status %d, %d)\n%s" % (
                    label, " ".join(flags), java, cpp, by_joos.returncode, by_cpp.returncode,
                    by_joos.stdout.decode("latin-1")[-600:]))
                return failures
    rejected = run([kelp, "-I", cpp, "-r", "@@@ ###"], cwd=case)
    if (rejected.returncode, rejected.stdout) != (lambda r: (r.returncode, r.stdout))(
            run([kelp, "-I", java, "-r", "@@@ ###"], cwd=case)):
        failures.append("a rejected input is reported differently")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    for tool in ("javac", "java"):
        if not shutil.which(tool):
            print("FAIL: %s is not installed" % tool)
            return 1
    if not os.path.isdir(args.corpus):
        print("FAIL: the corpus directory %s is absent" % args.corpus)
        return 1
    with tempfile.TemporaryDirectory(prefix="kelp_joos_java_") as work:
        dump_dir = os.path.join(work, "classes")
        os.makedirs(dump_dir)
        compiled = run(["javac", "-d", dump_dir, os.path.join(HERE, "java", "JoosDump.java")])
        if compiled.returncode != 0:
            print("FAIL: javac JoosDump.java\n" + compiled.stdout.decode("latin-1"))
            return 1
        grammars = [("example_" + f[:-4], f[:-4], os.path.join(ROOT, "examples", f))
                    for f in sorted(os.listdir(os.path.join(ROOT, "examples"))) if f.endswith(".bnf")]
        grammars += [(n, n, os.path.join(args.corpus, n + ".bnf")) for n in CORPUS]
        if args.names:
            grammars = [g for g in grammars if g[0] in args.names]
        failed = total = 0
        for label, name, path in grammars:
            for options in VARIANTS if label in VARIED else VARIANTS[:1]:
                total += 1
                failures = check_grammar(kelp, label, name, path, options, work, dump_dir)
                flag = " ".join(options)
                if failures:
                    failed += 1
                    print("FAIL %-12s %-3s" % (label, flag))
                    for f in failures:
                        print("     " + f.replace("\n", "\n     "))
                else:
                    print("ok   %-12s %-3s" % (label, flag))
        print("%d of %d grammars passed" % (total - failed, total))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
