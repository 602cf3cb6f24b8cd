#!/usr/bin/env python3
"""The generated Java parser programs against the interpreter: for every grammar of examples/,
a grammar with error recovery (tests/fixtures/recover.bnf, with inputs that it recovers from)
and some corpus grammars,

  * the C++ tables (tests/fixtures/tables.tpl) are the reference, run with `kelp -I ref.cpp`;
  * the `jive` program (tables in the source; small grammars only, since the Java class
    format limits the size of static initialisers) and the `juke` program (tables in the
    joos data files that the compile writes beside the grammar) are compiled with javac;
  * every program runs the same inputs with the same options, and its output and exit status
    must be those of `kelp -I ref.cpp`, byte for byte.

Inputs are files (-f): sentences that the grammar accepts (built from the tables as in
round_trip.py), the same sentences cut short, with an unrecognised character, spread over
lines with LF and CR LF line ends, and the empty file; a few cases give the input as words.
To keep the run short each program is compiled once, together with a small driver that calls
its jmain for every case in one JVM; a few cases run the program as its own process, to check
main and the exit status. Grammars are checked in parallel.

The fixture grammar tests/fixtures/discard.bnf (a scoped production that discards its text)
runs inputs of its own. Every program ends as `kelp -I` does where the input file is missing
(the same message, status 3) and, run as its own process, on an interrupt (status 130).

Code segments of the example grammars are C++; they are dropped before the compile, so that
every program runs the default semantics, as the interpreter does.

usage: java_programs.py --kelp KELP [--corpus DIR] [--keep DIR] [--jobs N] [NAMES...]
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import round_trip  # noqa: E402  (the sentence builder)
from interrupts import interrupted_status  # noqa: E402

# (grammar, compile options, jive too): the examples with their variants, then corpus grammars.
# No corpus grammar fits jive: its tables exceed the class format's limits ("code too large").
CORPUS = [("statements", [], False), ("statements", ["-l"], False), ("lua", [], False),
          ("lua", ["-k"], False), ("lua", ["-l"], False)]
EXAMPLE_VARIANTS = [[], ["-y"], ["-k"], ["-l"], ["-c"]]
# Grammars and options whose jive program exceeds the class format's limits ("code too large").
JIVE_TOO_LARGE = {("json", "-k")}

# Option sets run on every input; the examples also run the scanner traces.
OPTIONS = [[], ["-x"], ["-r"], ["-a", "-r"], ["-aa", "-r"], ["-aaa", "-r"], ["-aaaa", "-r"], ["-l", "-r"],
           ["-p"], ["-pp"], ["-e"], ["-w"], ["-ww"], ["-s", "-p", "-r"], ["-n", "-ra"], ["-v"], ["-k", "-x"],
           ["-xrlap"]]
TRACES = [["-t"], ["-tt"], ["-ttt"], ["-tttt"], ["-ttttttt"], ["-ttttttttttttt"]]
CORPUS_OPTIONS = [[], ["-x", "-r", "-l", "-a"], ["-pp"], ["-e"], ["-w"], ["-v"]]

# Longer inputs written by hand: lists and left-recursive productions applied several times
# (one bracket for consecutive applications in the parse tree), nesting and line ends.
# Inputs with syntax errors for the grammar with error recovery (tests/fixtures/recover.bnf):
# an error in a statement, errors in a row, an error right after a recovery (reported only
# after three shifts), unrecognised input, an error at the end, and one with nothing to shift
# the error token after.
RECOVERY_INPUTS = ["a = 1 ; b = + 2 ; c = 3 ;\n", "a = ( 1 ;\nb = 2 * * 3 ; c = - 4 ;\n",
                   "x = 1 + ; ; y = ) ) ; z = 2 ;\n", "a = 1 ; b = 2 3 4 + ; c = 5 ;\n",
                   "a = 1 $ b ; c = 2 ;\n", "a = 1 ; b = 2\n", "a = 1 ; ( b\n", ") ;\n"]

EXTRA = {
    ("example", "calc"): ["1+2+3*4*5-(6/7)\n", "1 + 2\n* 3 -\n- 4.25\n", "((1)\n"],
    ("example", "json"): ['{"a": [1, 2, -3.5e2], "b": {"c": true, "d": null}, "e": "x\\"y"}\n',
                          '[1, 2,\r\n 3, [], {}]\r\n', '{"a" 1}\n'],
    ("fixture", "recover"): RECOVERY_INPUTS,
    ("fixture", "discard"): ["a # b\n", "a # # b\n", "# a b\n", "a\n#\nb\n"],
    ("corpus", "lua"): ["do local name = INTEGER end\nreturn name\n", "if name then return end end\n"],
}

DRIVER = r'''import java.io.*;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.nio.charset.StandardCharsets;
// Runs the program's jmain once per case of a job file, in this one JVM, and writes each
// case's output and status to the file the case names.
class kelp_test_driver
{
    public static void main(String a[]) throws Exception
    {
        Method jmain = Class.forName(a[0]).getDeclaredMethod("jmain", String[].class);
        jmain.setAccessible(true);
        BufferedReader r = new BufferedReader(new InputStreamReader(
            new FileInputStream(a[1]), StandardCharsets.ISO_8859_1));
        ArrayList<String> args = new ArrayList<String>();
        String line, out = null;
        while ((line = r.readLine()) != null) {
            if (line.startsWith("out ")) {
                out = line.substring(4);
                args.clear();
            } else if (line.startsWith("arg ")) {
                args.add(line.substring(4));
            } else if (line.equals("run")) {
                ByteArrayOutputStream bytes = new ByteArrayOutputStream();
                System.setOut(new PrintStream(bytes, false, StandardCharsets.ISO_8859_1));
                global.opt = new options();
                String status;
                try {
                    status = "status " + ((Integer) jmain.invoke(null, (Object) args.toArray(new String[0])) & 0xFF);
                } catch (InvocationTargetException e) {
                    status = "exception " + e.getCause();
                }
                System.out.flush();
                try (FileOutputStream f = new FileOutputStream(out)) {
                    f.write(bytes.toByteArray());
                    f.write(("\n" + status + "\n").getBytes(StandardCharsets.ISO_8859_1));
                }
            }
        }
    }
}
'''


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


def without_code(text):
    """The grammar without its code segments and named code blocks."""
    out, skipping = [], False
    for line in text.split("\n"):
        if skipping:
            skipping = line.rstrip() != "}"
            continue
        if line.strip() == "{":
            if out and re.match(r"^\s*\w+\s*$", out[-1]) and "::=" not in out[-1]:
                out.pop()  # the name of a named code block
            skipping = True
            continue
        out.append(line)
    return "\n".join(out)


def lexer_gap(t):
    """A printable character that no token starts with (in the ordinary lexer's start row)."""
    row = t.lex_width
    for c in "@#$%&`~?!^|\\'\"":
        if t.lex_action[row + ord(c)] == 0:
            return c
    return "\x01"


def inputs_for(t):
    """(name, file contents) of the inputs: accepted sentences and rejected variants."""
    cases = round_trip.sentences(t)
    gap = lexer_gap(t)
    result = [("empty", "")]
    for k, (label, words, _) in enumerate(cases[:4]):
        text = " ".join(words)
        result.append(("s%d" % k, text + "\n"))
        if k == 0:
            result.append(("s0_plain", text))
            result.append(("s0_lf", "\n".join(words) + "\n"))
            result.append(("s0_crlf", "\r\n".join(words) + "\r\n"))
            result.append(("s0_gap", " ".join(words[:len(words) // 2] + [gap] + words[len(words) // 2:]) + "\n"))
        if len(words) > 1:
            result.append(("s%d_cut" % k, " ".join(words[:-1]) + "\n"))
    return result, cases


class failure(Exception):
    pass


def check(kelp, kind, name, source, options, with_jive, option_sets, work):
    """Returns (number of compared runs, list of failure texts)."""
    base = kind + "_" + name + "".join(options).replace("-", "_")
    d = os.path.join(work, base)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    grammar = os.path.join(d, name + ".bnf")
    with open(source, encoding="latin-1") as f:
        text = without_code(f.read())
    with open(grammar, "w", encoding="latin-1") as f:
        f.write(text)
    failures = []

    def compile_to(args, what):
        r = run([kelp] + options + [grammar] + args, cwd=d)
        if r.returncode != 0:
            raise failure("%s: compile failed (status %d)\n%s" % (what, r.returncode, r.stdout.decode("latin-1")[-1500:]))

    ref = os.path.join(d, "ref.cpp")
    compile_to(["-m", os.path.join(HERE, "fixtures", "tables.tpl"), "-o", ref], "C++ tables")
    programs = []
    for template in (["jive", "juke"] if with_jive else ["juke"]):
        pd = os.path.join(d, template)
        os.makedirs(pd)
        # juke is the default template of a .java output; kelp -I reads the data files of
        # NAME.java, so the juke source is named after the grammar.
        source_file = os.path.join(pd, "Parser.java" if template == "jive" else name + ".java")
        compile_to((["-M", template] if template == "jive" else []) + ["-o", source_file], template)
        with open(os.path.join(pd, "kelp_test_driver.java"), "w") as f:
            f.write(DRIVER)
        r = run(["javac", "-nowarn", "-encoding", "UTF-8", "-d", os.path.join(pd, "classes"), source_file,
                 os.path.join(pd, "kelp_test_driver.java")])
        if r.returncode != 0:
            raise failure("%s: javac failed\n%s" % (template, r.stdout.decode("latin-1")[-3000:]))
        programs.append((template, pd))
    # juke reads its data files from the current directory, where the compile wrote them.
    expected_files = ["%s.%s.joos.dat" % (name, t) for t in (
        "app_info", "standard_tokens", "transition_tokens", "transition_actions", "transition_state_index",
        "reductions", "string_tokens", "regex_tokens", "input_tokens", "productions",
        "regex_lex_state_action", "regex_lex_state_match", "context_lex_state")]
    missing = [f for f in expected_files if not os.path.exists(os.path.join(d, f))]
    if missing:
        raise failure("juke: data files missing beside the grammar: %s" % ", ".join(missing))

    t = round_trip.tables(ref)
    inputs, cases = inputs_for(t)
    inputs += [("extra%d" % k, text) for k, text in enumerate(EXTRA.get((kind, name), []))]
    files = []
    for label, content in inputs:
        path = os.path.join(d, label + ".txt")
        with open(path, "w", encoding="latin-1", newline="") as f:
            f.write(content)
        files.append((label, path))

    # The cases: every option set on every input file, -b once, and some inputs as words.
    runs = [(opts, ["-f", path], label) for opts in option_sets for label, path in files]
    runs.append((["-b"], [], "productions"))
    runs.append(([], ["-f", "nosuch.txt"], "a missing file"))
    goal_words = cases[0][1]
    if goal_words and all(" " not in w for w in goal_words):
        runs.append((["-r"], goal_words, "words"))
        if len(goal_words) > 1:
            runs.append((["-p"], goal_words[:-1], "words_cut"))
    if name == "calc":
        runs.append((["-D", "-p"], ["[LRB]1[RRB][STAR]2"], "descaped"))

    def interpret(source, opts, rest):
        r = run([kelp, "-I", source] + opts + rest, cwd=d)
        return r.stdout + b"\nstatus %d\n" % (r.returncode & 0xFF)

    # The reference: the interpreter on the C++ tables; for juke also on its own source (the
    # data files), which must agree with the C++ tables.
    by_cpp = [interpret(ref, opts, rest) for opts, rest, label in runs]
    by_joos = [interpret(os.path.join(d, "juke", name + ".java"), opts, rest) for opts, rest, label in runs]
    for k, (opts, rest, label) in enumerate(runs):
        if by_joos[k] != by_cpp[k]:
            failures.append("kelp -I %s.java %s on %s differs from kelp -I ref.cpp\n%s" % (
                name, " ".join(opts), label, first_difference(by_cpp[k], by_joos[k])))

    compared = 0
    for template, pd in programs:
        expected = by_joos if template == "juke" else by_cpp
        jobs = os.path.join(pd, "jobs.txt")
        with open(jobs, "w", encoding="latin-1") as f:
            for k, (opts, rest, label) in enumerate(runs):
                f.write("out %s\n" % os.path.join(pd, "case%d.out" % k))
                for a in opts + rest:
                    f.write("arg %s\n" % a)
                f.write("run\n")
        r = run(["java", "-cp", os.path.join(pd, "classes"), "kelp_test_driver", name, jobs], cwd=d)
        if r.returncode != 0:
            failures.append("%s: driver failed (status %d)\n%s" % (template, r.returncode, r.stdout.decode("latin-1")[-2000:]))
            continue
        for k, (opts, rest, label) in enumerate(runs):
            with open(os.path.join(pd, "case%d.out" % k), "rb") as f:
                got = f.read()
            compared += 1
            if got != expected[k]:
                failures.append("%s %s on %s: output differs\n%s" % (
                    template, " ".join(opts), label, first_difference(expected[k], got)))
        # The program as its own process: main, its exit status, and juke's -I prefix.
        for opts, rest, label in [([], ["-f", files[1][1]], files[1][0]), (["-e"], ["-f", files[-1][1]], files[-1][0]),
                                  ([], ["-f", "nosuch.txt"], "a missing file")]:
            extra = ["-I", os.path.join(d, name)] if template == "juke" else []
            r = run(["java", "-cp", os.path.join(pd, "classes"), name] + extra + opts + rest, cwd=pd)
            want = run([kelp, "-I", ref] + opts + rest, cwd=d)
            compared += 1
            if r.stdout != want.stdout or r.returncode != want.returncode:
                failures.append("%s as a process, %s on %s: status %d, expected %d\n%s" % (
                    template, " ".join(opts), label, r.returncode, want.returncode,
                    first_difference(want.stdout, r.stdout)))
        if kind == "fixture":
            extra = ["-I", os.path.join(d, name)] if template == "juke" else []
            status = interrupted_status(["java", "-cp", os.path.join(pd, "classes"), name] + extra + ["-W", "a b"], pd)
            want = interrupted_status([kelp, "-I", ref, "-W", "a b"], d)
            compared += 1
            if status != want or status != 130:
                failures.append("%s: an interrupt ends it with %r, kelp -I with %r" % (template, status, want))
    return compared, failures



def first_difference(a, b):
    a, b = a.decode("latin-1").split("\n"), b.decode("latin-1").split("\n")
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else "<end>"
        y = b[i] if i < len(b) else "<end>"
        if x != y:
            return "  line %d\n  expected: %r\n  got:      %r" % (i + 1, x[:300], y[:300])
    return "  (same lines)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--keep", help="work in this directory and keep the files")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("names", nargs="*", help="only these grammars (by base name)")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    for tool in ("javac", "java"):
        if shutil.which(tool) is None:
            print("FAIL: %s is not installed" % tool)
            return 1

    with tempfile.TemporaryDirectory(prefix="kelp_java_") as temp:
        work = os.path.abspath(args.keep) if args.keep else temp
        os.makedirs(work, exist_ok=True)
        grammars = []
        examples = os.path.join(ROOT, "examples")
        for file in sorted(os.listdir(examples)):
            if file.endswith(".bnf"):
                for options in EXAMPLE_VARIANTS:
                    jive = (file[:-4], " ".join(options)) not in JIVE_TOO_LARGE
                    grammars.append(("example", file[:-4], os.path.join(examples, file), options, jive,
                                     OPTIONS + TRACES))
        for options in ([], ["-l"]):
            grammars.append(("fixture", "recover", os.path.join(HERE, "fixtures", "recover.bnf"), options, True,
                             OPTIONS + TRACES))
        if not os.path.isdir(args.corpus):
            print("FAIL: the corpus %s is absent" % args.corpus)
            return 1
        for name, options, with_jive in CORPUS:
            grammars.append(("corpus", name, os.path.join(args.corpus, name + ".bnf"), options, with_jive,
                             CORPUS_OPTIONS))
        grammars.append(("fixture", "discard", os.path.join(HERE, "fixtures", "discard.bnf"), [], True, OPTIONS))
        if args.names:
            grammars = [g for g in grammars if g[1] in args.names]

        def one(g):
            kind, name, path, options, with_jive, option_sets = g
            try:
                return g, check(kelp, kind, name, path, options, with_jive, option_sets, work)
            except failure as e:
                return g, (0, [str(e)])
            except (ValueError, KeyError, OSError) as e:
                return g, (0, ["error: %r" % e])

        failed = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for g, (compared, failures) in pool.map(one, grammars):
                kind, name, _, options, with_jive, _ = g
                label = "%-7s %-6s %-3s %s" % (kind, name, " ".join(options), "jive+juke" if with_jive else "juke")
                if failures or compared == 0:
                    failed += 1
                    print("FAIL %s: %d runs compared" % (label, compared))
                    for text in failures[:8]:
                        print("     " + text.replace("\n", "\n     "))
                    if len(failures) > 8:
                        print("     ... %d more" % (len(failures) - 8))
                else:
                    print("ok   %s: %d runs equal to kelp -I" % (label, compared))
        print("%d of %d grammars passed" % (len(grammars) - failed, len(grammars)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
