#!/usr/bin/env python3
"""The parse engine against the parser class's own loop: kelp -I on the same tables and input,
once as it runs (a quiet parse runs on the engine) and once with KELP_TEST_PARSER_LOOP set (a
test build then keeps to the parser class), must print the same bytes and end with the same
status. Inputs: sentences of every example, corpus and fixture grammar, and mutations of them
(tokens dropped, doubled or swapped, stray bytes, carriage returns, line breaks, blanks, a cut
end), so that the error paths, the back-up of the scanner, error recovery and line counting are
compared as well as accepted input.

The generated vogue program is held to the same: built as it is (its quiet parse runs on the
engine, semantic calls included) and with -DKELP_TEST_PARSER_LOOP (the parser class's loop), both
run on every input.

usage: engine_check.py --kelp KELP [--keep DIR] [--jobs N] [--cxx CXX]
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import round_trip  # noqa: E402

GRAMMARS = [os.path.join(ROOT, "examples", f) for f in sorted(os.listdir(os.path.join(ROOT, "examples")))
            if f.endswith(".bnf")]
GRAMMARS += [os.path.join(HERE, "corpus", n + ".bnf") for n in ("statements", "lua")]
GRAMMARS += [os.path.join(HERE, "fixtures", n + ".bnf") for n in ("recover", "discard")]
GRAMMARS += [os.path.join(HERE, "embed", n + ".bnf") for n in ("recovering", "cells")]
GRAMMARS += [os.path.join(HERE, "fixtures", n + ".bnf") for n in ("texts", "typed_sum")]
GRAMMARS += [os.path.join(HERE, "vogue", "recover.bnf")]
# The embed grammars' code is written for the embed template: no vogue program of them.
NO_PROGRAM = {"recovering", "cells"}


def mutations(words, rng):
    text = " ".join(words)
    yield text
    yield text + "\n"
    yield "\n".join(words)
    yield "\r\n".join(words) + "\r\n"
    yield "".join(words)
    yield "\t" + text + "  "
    for _ in range(6):
        w = list(words)
        kind = rng.randrange(6)
        if w and kind == 0:
            del w[rng.randrange(len(w))]
        elif w and kind == 1:
            i = rng.randrange(len(w))
            w.insert(i, w[i])
        elif len(w) > 1 and kind == 2:
            i = rng.randrange(len(w) - 1)
            w[i], w[i + 1] = w[i + 1], w[i]
        elif kind == 3:
            w.insert(rng.randrange(len(w) + 1), rng.choice(["$", "\x01", "\xe9", "@", "\x00", "#"]))
        elif w and kind == 4:
            i = rng.randrange(len(w))
            w[i] = w[i][: max(1, len(w[i]) // 2)]
        else:
            w = w[: rng.randrange(len(w) + 1)]
        yield rng.choice([" ", "\n", "\r\n", ""]).join(w)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelp", required=True)
    ap.add_argument("--keep")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--cxx", default="g++")
    args = ap.parse_args()
    kelp = os.path.abspath(args.kelp)
    rng = random.Random(27)
    failures = []
    with tempfile.TemporaryDirectory(prefix="kelp_engine_check_") as temp:
        work = os.path.abspath(args.keep) if args.keep else temp
        os.makedirs(work, exist_ok=True)
        with open(os.path.join(work, "tables.tpl"), "w") as f:
            f.write(round_trip.TEMPLATE)
        jobs = []
        for grammar in GRAMMARS:
            name = os.path.basename(grammar)[:-4]
            plain = os.path.join(work, name + ".tables.cpp")
            source = os.path.join(work, name + ".cpp")
            for cmd in ([kelp, grammar, "-m", os.path.join(work, "tables.tpl"), "-o", plain],
                        [kelp, grammar, "-o", source]):
                made = subprocess.run(cmd, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                if made.returncode != 0:
                    failures.append("%s: %s failed\n%s" % (name, " ".join(cmd), made.stdout.decode("latin-1")[-1500:]))
            if not os.path.exists(source) or not os.path.exists(plain):
                continue
            words = [w for _, w, _ in round_trip.sentences(round_trip.tables(plain))][:12]
            for sentence in words:
                for text in mutations(list(sentence), rng):
                    jobs.append((name, source, text))

        # The vogue programs, each built twice (without optimisation: the check is about bytes).
        def build(numbered):
            index, (source, macros) = numbered
            program = source[:-4] + ("_loop" if macros else "_engine")
            cmd = [args.cxx, "-std=c++17", "-O0", "-w"] + macros + ["-o", program, source]
            made = subprocess.run(cmd, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if made.returncode != 0:
                return "%s failed\n%s" % (" ".join(cmd), made.stdout.decode("latin-1")[-1500:])
            return None

        sources = sorted({source for name, source, _ in jobs if name not in NO_PROGRAM})
        builds = [(source, macros) for source in sources for macros in ([], ["-DKELP_TEST_PARSER_LOOP"])]
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for failure in pool.map(build, enumerate(builds)):
                if failure:
                    failures.append(failure)

        def check(numbered):
            index, (name, source, text) = numbered
            input_file = os.path.join(work, "input_%d.txt" % index)
            with open(input_file, "wb") as f:
                f.write(text.encode("latin-1"))
            results = []
            for env in (dict(os.environ), dict(os.environ, KELP_TEST_PARSER_LOOP="1")):
                p = subprocess.run([kelp, "-I", source, "-f", input_file], cwd=work, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                results.append((p.returncode, p.stdout))
            for program in (source[:-4] + "_engine", source[:-4] + "_loop") if name not in NO_PROGRAM else ():
                p = subprocess.run([program, "-f", input_file], cwd=work, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
                results.append((p.returncode, p.stdout))
            pairs = [("kelp -I", results[0], results[1])]
            if len(results) == 4:
                pairs.append(("vogue", results[2], results[3]))
            for what, a, b in pairs:
                if a != b:
                    return "%s: %s on %r: engine status %d, parser loop status %d\n--- engine\n%s\n--- parser loop\n%s" % (
                        what, name, text, a[0], b[0], a[1].decode("latin-1")[-1500:], b[1].decode("latin-1")[-1500:])
            return None

        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for failure in pool.map(check, enumerate(jobs)):
                if failure:
                    failures.append(failure)
        for failure in failures[:10]:
            print("FAIL " + failure)
        print("%d inputs over %d grammars, %d differ" % (len(jobs), len(GRAMMARS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
