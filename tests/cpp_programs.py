#!/usr/bin/env python3
"""The C++ parser programs that the internal templates vogue, sienna and classic make.

For every grammar of examples/, a grammar with error recovery (tests/fixtures/recover.bnf, with
inputs that it recovers from) and the corpus grammars statements and lua (tests/corpus):

  * the program generated from each template compiles with g++ and with clang++
    (-std=c++17 -Wall -Wextra) without a single diagnostic;
  * the vogue and sienna programs print byte for byte what `kelp -I` prints on the same
    generated file with the same options, and exit with the same status, over accepted and
    rejected inputs (strings, files, a string then a file, -b); a line the grammar's own code
    prints (calc prints its value) is the one allowed difference;
  * the classic template refuses the grammar with error recovery;
  * the classic program accepts and rejects the same inputs as the interpreter (run on the
    sienna file of the grammar, since a classic file carries no lexer tables).

The fixture grammar tests/fixtures/discard.bnf (a scoped production that discards its text)
runs its own inputs besides the sentences. Every program and `kelp -I` end alike where the
input file is missing (the same message, status 3) and on an interrupt (status 130).

Besides, examples/calc.bnf becomes a calculator with each template, and a grammar without code
blocks keeps the kelp_include and kelp_global marker lines as comments.

Each program is compiled once (g++ -O0; clang++ only checks), compiles and runs go in parallel.

usage: cpp_programs.py --kelp KELP [--corpus DIR] [--keep DIR] [--jobs N] [NAMES...]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import round_trip  # noqa: E402  (sentence builder)
from interrupts import interrupted_status  # noqa: E402

CORPUS = ["statements", "lua"]
# Grammars whose vogue program is built with context-aware lexer tables (-k); the large corpus
# grammars are not, their context tables run to tens of megabytes.
CONTEXT_TABLES = {"example_calc", "example_json", "lua"}

TEMPLATES = ["vogue", "sienna", "classic"]
# Grammars of tests/fixtures with inputs of their own, run before the built sentences.
FIXTURES = {"discard": ["a # b", "a # # b", "# a b"]}
MISSING = "nosuch.txt"  # an input file that does not exist

# Inputs with syntax errors for the grammar with error recovery (tests/fixtures/recover.bnf):
# an error in a statement, errors in a row, an error right after a recovery (reported only
# after three shifts), unrecognised input, an error at the end, and one with nothing to shift
# the error token after.
RECOVERY_INPUTS = ["a = 1 ; b = + 2 ; c = 3 ;\n", "a = ( 1 ;\nb = 2 * * 3 ; c = - 4 ;\n",
                   "x = 1 + ; ; y = ) ) ; z = 2 ;\n", "a = 1 ; b = 2 3 4 + ; c = 5 ;\n",
                   "a = 1 $ b ; c = 2 ;\n", "a = 1 ; b = 2\n", "a = 1 ; ( b\n", ") ;\n"]
# The grammars with error recovery; the classic template refuses them.
RECOVERY = {"fixture_recover": RECOVERY_INPUTS}

# Option sets run on every input of the detailed set, and the few run on all inputs.
DETAILED = [[], ["-x"], ["-r"], ["-a", "-r"], ["-aa", "-r"], ["-aaa", "-r"], ["-rl"], ["-p"], ["-pp"],
            ["-v"], ["-e"], ["-w"], ["-ww"], ["-k"], ["-nr"], ["-s", "-p", "-r"], ["-t"], ["-ttt"],
            ["-B"]]
PLAIN = [[], ["-r"]]
# What sienna's main program leaves out.
NOT_SIENNA = {"-k", "-B"}


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


def equal_but_semantic_lines(program, expected):
    """program equals expected but for lines of its own that are printed numbers (calc's
    values): the grammar's code runs in the program, not in the interpreter."""
    if program == expected:
        return True
    a, b = program.split("\n"), expected.split("\n")
    i = j = 0
    while i < len(a):
        if j < len(b) and a[i] == b[j]:
            i, j = i + 1, j + 1
        elif re.match(r"^-?(\d[\d.e+-]*|inf|nan)$", a[i]):
            i += 1
        else:
            return False
    return j == len(b)



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelp", required=True)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--keep")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--cxx", default="g++")
    parser.add_argument("--clang", default="clang++")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    kelp = os.path.abspath(args.kelp)
    failures = []
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)

    with tempfile.TemporaryDirectory(prefix="kelp_cpp_programs_") as temp:
        work = os.path.abspath(args.keep) if args.keep else temp
        os.makedirs(work, exist_ok=True)
        with open(os.path.join(work, "tables.tpl"), "w") as f:
            f.write(round_trip.TEMPLATE)
        grammars = []
        for file in sorted(os.listdir(os.path.join(ROOT, "examples"))):
            if file.endswith(".bnf"):
                grammars.append(("example_" + file[:-4], os.path.join(ROOT, "examples", file)))
        grammars.append(("fixture_recover", os.path.join(HERE, "fixtures", "recover.bnf")))
        if not os.path.isdir(args.corpus):
            print("FAIL corpus directory %s is absent" % args.corpus)
            return 1
        grammars += [(name, os.path.join(args.corpus, name + ".bnf")) for name in CORPUS]
        grammars += [("fixture_" + name, os.path.join(HERE, "fixtures", name + ".bnf")) for name in FIXTURES]
        if args.names:
            grammars = [g for g in grammars if g[0] in args.names]

        # Generate every program and the plain tables the sentences come from.
        programs = {}  # (grammar, template) -> (source, binary)
        inputs = {}
        for name, path in grammars:
            tables_file = os.path.join(work, name + ".tables.cpp")
            made = run([kelp, path, "-m", os.path.join(work, "tables.tpl"), "-o", tables_file], cwd=work)
            if made.returncode != 0:
                failures.append("%s: compile failed\n%s" % (name, made.stdout.decode("latin-1")[-1500:]))
                continue
            words = [w for _, w, _ in round_trip.sentences(round_trip.tables(tables_file))]
            inputs[name] = words
            for template in TEMPLATES:
                options = ["-k"] if template == "vogue" and name in CONTEXT_TABLES else []
                source = os.path.join(work, "%s_%s.cpp" % (name, template))
                made = run([kelp] + options + [path, "-M", template, "-o", source], cwd=work)
                if template == "classic" and name in RECOVERY:
                    if made.returncode == 0 or b"has no error recovery" not in made.stdout or os.path.exists(source):
                        failures.append("%s classic: a grammar with error recovery is not refused" % name)
                    continue
                if made.returncode != 0:
                    failures.append("%s %s: compile failed\n%s" % (name, template, made.stdout.decode("latin-1")[-1500:]))
                    continue
                programs[(name, template)] = (source, source[:-4])

        def build(key):
            source, binary = programs[key]
            flags = ["-std=c++17", "-Wall", "-Wextra"]
            gcc = run([args.cxx] + flags + ["-O0", "-o", binary, source])
            clang = run([args.clang] + flags + ["-fsyntax-only", source])
            problems = []
            for tool, result in ((args.cxx, gcc), (args.clang, clang)):
                text = result.stdout.decode("latin-1")
                if result.returncode != 0 or text.strip():
                    problems.append("%s %s: %s status %d\n%s" % (key[0], key[1], tool, result.returncode, text[:3000]))
            return key, problems

        built = set()
        for key, problems in pool.map(build, sorted(programs)):
            failures.extend(problems)
            if not problems:
                built.add(key)

        # The runs: (grammar, template, arguments, input file text or None).
        jobs = []
        for name in inputs:
            accepted = FIXTURES.get(name[len("fixture_"):], []) + [" ".join(w) for w in inputs[name]][:6]
            first = accepted[0].split(" ") if accepted[0] else []
            rejected = ["\x01", "\x01" * 30, " ".join(first[:-1]) if len(first) > 1 else "\x02 \x03",
                        " ".join(first + first[:1]) if first else "\x02"]
            rejected = [r for r in rejected if r and r not in accepted]
            recovering = RECOVERY.get(name, [])
            file_text = "\n".join(first) + "\n"
            crlf_text = "\r\n".join(first) + "\r\n"
            for template in ("vogue", "sienna"):
                if (name, template) not in built:
                    continue
                cases = []
                for i, text in enumerate(accepted + rejected):
                    detailed = i < 2 or i >= len(accepted)
                    for options in (DETAILED if detailed else PLAIN):
                        cases.append((options + [text], None))
                for text in recovering:
                    for options in DETAILED:
                        cases.append((options + ["-f", "@file"], text))
                for options in DETAILED:
                    cases.append((options + ["-f", "@file"], file_text))
                    cases.append((options + ["-f", "@file"], crlf_text))
                cases.append((["-b"], None))
                cases.append((["-f", MISSING], None))
                if template == "vogue":
                    cases.append((["-r", accepted[0], "-f", "@file"], file_text))
                    cases.append((["-r", rejected[0], "-f", "@file"], file_text))
                    cases.append((["-B", accepted[0], "-f", "@file"], file_text))
                    cases.append(([], None))
                for arguments, text in cases:
                    # sienna parses its string also when it is empty, kelp -I does not.
                    if template == "sienna" and (NOT_SIENNA & set(arguments) or text is None and "" in arguments):
                        continue
                    jobs.append((name, template, arguments, text))
            if (name, "classic") in built and (name, "sienna") in programs:
                for text in accepted + rejected:
                    if text:  # kelp -I parses no empty string
                        jobs.append((name, "classic", [text], None))
                jobs.append((name, "classic", ["-f", "@file"], file_text))
                jobs.append((name, "classic", ["-f", MISSING], None))

        def check(numbered):
            index, (name, template, arguments, text) = numbered
            source, binary = programs[(name, template)]
            file_name = os.path.join(work, "input_%d.txt" % index)
            if text is not None:
                with open(file_name, "wb") as f:
                    f.write(text.encode("latin-1"))
            argv = [file_name if a == "@file" else a for a in arguments]
            argv_bytes = [a.encode("latin-1") for a in argv]
            program = run([binary] + argv_bytes, cwd=work)
            # kelp -I can't load a classic file (it has no lexer tables): the sienna file of the
            # same grammar, built with the same options, has the same tables and a lexer.
            reference = programs[(name, "sienna")][0] if template == "classic" else source
            interpreted = run([kelp, "-I", reference] + argv_bytes, cwd=work)
            got, want = program.stdout.decode("latin-1"), interpreted.stdout.decode("latin-1")
            label = "%s %s %r" % (name, template, argv)
            if template == "classic":
                # classic's messages are its own, but not its statuses, nor what a missing file says.
                ok_program = program.returncode == 0 and got.rstrip("\n").endswith(": string accepted")
                ok_interp = interpreted.returncode == 0 and want.rstrip("\n").endswith(": string accepted")
                if ok_program != ok_interp or program.returncode != interpreted.returncode or (
                        MISSING in argv and got != want):
                    return "%s: classic %s status %d, kelp -I %s status %d\n--- classic\n%s\n--- kelp -I\n%s" % (
                        label, ok_program, program.returncode, ok_interp, interpreted.returncode, got[-800:],
                        want[-800:])
                return None
            if program.returncode != interpreted.returncode or not equal_but_semantic_lines(got, want):
                a, b = got.split("\n"), want.split("\n")
                at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
                return "%s: status %d, kelp -I %d; first difference at line %d:\n  program: %r\n  kelp -I: %r" % (
                    label, program.returncode, interpreted.returncode, at + 1, a[at:at + 3], b[at:at + 3])
            return None

        compared = 0
        for problem in pool.map(check, enumerate(jobs)):
            compared += 1
            if problem:
                failures.append(problem)

        if ("example_json", "vogue") in programs:
            with open(programs[("example_json", "vogue")][0], encoding="latin-1") as f:
                merged = f.read().split("\n")
            for tag in ("kelp_include", "kelp_global"):
                if "// >>>> kelp " + tag not in merged:
                    failures.append("example_json vogue: the %s marker line is not kept" % tag)

        # An interrupt while the program waits for Enter (-W) ends it with 130, as it ends kelp -I.
        if ("fixture_discard", "vogue") in built:
            source, binary = programs[("fixture_discard", "vogue")]
            for label, cmd in (("kelp -I", [kelp, "-I", source]), ("vogue", [binary]),
                               ("sienna", [programs[("fixture_discard", "sienna")][1]])):
                status = interrupted_status(cmd + ["-W", "a b"], work)
                if status != 130:
                    failures.append("%s: an interrupt ends it with %r, not 130" % (label, status))

        # Every option that a program's -? lists is one the program takes.
        for template in ("vogue", "sienna"):
            if ("fixture_discard", template) not in built:
                continue
            binary = programs[("fixture_discard", template)][1]
            listed = re.findall(r"^     (-[A-Za-z?-]+)", run([binary, "-?"]).stdout.decode("latin-1"), re.M)
            for option in listed:
                arguments = [option, "a b"] + (["@missing"] if option == "-f" else [])
                taken = run([binary] + arguments, cwd=work, stdin=subprocess.DEVNULL).stdout.decode("latin-1")
                if "unknown option" in taken:
                    failures.append("%s: -? lists %s, which it refuses: %r" % (template, option, taken[-200:]))

        # The calculator of examples/calc.bnf.
        for template in TEMPLATES:
            if ("example_calc", template) in built:
                calc = run([programs[("example_calc", template)][1], "2*(3+4)-5"])
                if calc.returncode != 0 or not calc.stdout.decode().startswith("9\n"):
                    failures.append("calc %s: %r" % (template, calc.stdout.decode("latin-1")))

    for text in failures[:40]:
        print("FAIL " + text.replace("\n", "\n     "))
    print("%d programs built, %d runs compared, %d failures" % (len(built), compared, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
