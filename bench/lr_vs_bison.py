#!/usr/bin/env python3
"""Builds the corpus grammars with kelp and with bison, canonical LR(1) and LALR(1), in one run,
and prints times, peak memory and their ratios (bison / kelp: above 1 means kelp is ahead).

Needs bison and GNU time (/usr/bin/time).

usage: bench/lr_vs_bison.py [--kelp build/kelp] [--grammars DIR] [--timeout SECONDS] [names...]

The corpus .bnf files are written for the default reader; they are converted for -O into a
temporary directory first (bench/legacy_corpus.py). bison runs on the .y twin of each grammar
with -Dlr.type=canonical-lr, and with its default LALR(1). State counts: bison adds
$accept: S $end, so its count exceeds kelp's by 1 for a left-recursive goal, else by 2.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ORDER = ["calc", "json", "lua", "pascal", "c11", "awk", "bash", "java", "sqlite", "postgresql"]


def measured(cmd, timeout, cwd=None):
    """(seconds, peak KiB, output, status) of one run, timed by GNU time; seconds None on timeout."""
    stats = os.path.join(cwd or ".", "time.stats")
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%e %M", "-o", stats] + cmd, cwd=cwd,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)  # the timed program too, not only GNU time
        proc.communicate()
        return None, None, b"", None
    with open(stats) as f:
        fields = f.read().split()
    return float(fields[-2]), int(fields[-1]), out, proc.returncode


def kelp_states(out):
    m = re.search(rb"Parser States:\s+(\d+)(?: - (\d+) merged = (\d+))?", out)
    if not m:
        return None
    return int(m.group(3) or m.group(1))


def bison_states(y_file, lr_type, timeout, work):
    report = os.path.join(work, "report.output")
    cmd = ["bison", "-Wnone", "--report=state", "--report-file=" + report, "-o", os.path.join(work, "r.c"), y_file]
    if lr_type:
        cmd.insert(1, "-Dlr.type=" + lr_type)
    try:
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        last = None
        with open(report, "rb") as f:
            for line in f:
                if line.startswith(b"State "):
                    last = int(line.split()[1])
        return None if last is None else last + 1
    except (subprocess.TimeoutExpired, OSError):
        return None


def fmt_time(t):
    return "timeout" if t is None else "%.2fs" % t


def fmt_mem(m):
    return "-" if m is None else "%.0fM" % (m / 1024.0)


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    return "%.2f" % (a / b)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelp", default=os.path.join(HERE, "..", "build", "kelp"))
    ap.add_argument("--grammars", default=os.path.join(HERE, "..", "..", "shared", "bench", "grammars"))
    ap.add_argument("--timeout", type=float, default=300.0)
    ap.add_argument("--no-counts", action="store_true", help="skip the bison state-count runs")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    names = args.names or DEFAULT_ORDER
    kelp = os.path.abspath(args.kelp)

    with tempfile.TemporaryDirectory(prefix="kelp_bench_") as work:
        legacy = os.path.join(work, "legacy")
        subprocess.run([sys.executable, os.path.join(HERE, "legacy_corpus.py"), args.grammars, legacy], check=True)
        print("%-11s %-6s %9s %9s %7s %8s %8s %7s %8s %8s" % (
            "grammar", "mode", "kelp", "bison", "t-ratio", "kelp-mem", "bison-mem", "m-ratio", "kelp-st", "bison-st"))
        for name in names:
            bnf = os.path.join(legacy, name + ".bnf")
            y = os.path.join(args.grammars, name + ".y")
            for mode, kelp_flags, lr_type in (("LR(1)", [], "canonical-lr"), ("LALR", ["-l"], None)):
                kt, km, kout, _ = measured([kelp, "-O"] + kelp_flags + [bnf], args.timeout, cwd=work)
                bcmd = ["bison", "-Wnone", "-o", os.path.join(work, "out.c"), y]
                if lr_type:
                    bcmd.insert(1, "-Dlr.type=" + lr_type)
                bt, bm, _, _ = measured(bcmd, args.timeout, cwd=work)
                ks = kelp_states(kout) if kt is not None else None
                bs = None
                if not args.no_counts and bt is not None:
                    bs = bison_states(y, lr_type, args.timeout, work)
                print("%-11s %-6s %9s %9s %7s %8s %8s %7s %8s %8s" % (
                    name, mode, fmt_time(kt), fmt_time(bt), ratio(bt, kt), fmt_mem(km), fmt_mem(bm), ratio(bm, km),
                    "-" if ks is None else ks, "-" if bs is None else bs))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
