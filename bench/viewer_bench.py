#!/usr/bin/env python3
"""Measures the viewer of ltw on a pair of 1,000,000-line files, on a real
pseudo-terminal, against less and GNU diff in the same run.

The pair is made here (lines "record NNNNNNN ..." of about 50 characters):
the two files differ at line 1,000, line 900,000, a line inserted into the
second file after line 950,000, and line 999,990; everything else is equal.

ltw runs on a pseudo-terminal of 80 x 25 cells (TERM=xterm-256color), as a
user would start it. For each step the script waits until the program sleeps
waiting for its next key with nothing more to send, and records:
  first screen   wall time from the start until the last byte of the first
                 screen, and the CPU time used by then (loading, comparing,
                 drawing)
  PgDn           one page down
  Space          from the first difference across 899,000 equal rows to the
                 next one
  End            from there to the end
  W              white-space compression switched on: both files compared
                 again, the view back at the same row
with the process's CPU time (from its CPU-time clock, nanoseconds) and the
bytes it sent to the terminal. The same is measured for less on the first
file (first screen, PgDn, End with G) and for `diff` on the pair (wall and
CPU time of a whole run), and the ratios printed.

Folding is measured on a second pair: bench.py's scattered pair (1,000,000
lines of 20 to 120 characters, about 1% changed and 0.4% inserted or
deleted) with blank lines added to the second file (after 0.3% of its
lines). On it, from the first screen:
  Z             folding on: the fold map made over every row, the screen
                drawn (target: within 16 ms of CPU)
  PgDn, Space   one page down and to the next difference over fold rows
  Z again       every fold opened

This is a benchmark, not a test: the figures depend on the machine.

usage: viewer_bench.py [--ltw PATH] [--runs N] [--dir DIR] [--keep] [--fold-only]
Without --ltw, ltw is built in Release into build/bench-viewer of the
repository.
"""
import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from bench import SEED, LineMaker, build_release, scattered, write  # noqa: E402
from ptyrun import OnTerminal  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINES = 1_000_000
COLS, ROWS = 80, 25
PGDN = b"\x1b[6~"
END = b"\x1b[F"


def make_pair(directory):
    first = ["record %07d of the first file, some words here" % i for i in range(1, LINES + 1)]
    second = list(first)
    second[999] = "record 0001000 changed in the second file"
    second[899_999] = "record 0900000 changed in the second file"
    second.insert(950_000, "a record only in the second file")
    second[999_990] = "record 0999990 changed near the end"
    paths = []
    for name, lines in (("first.txt", first), ("second.txt", second)):
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        paths.append(path)
    return paths


def run_ltw(ltw, paths, workdir):
    term = OnTerminal([ltw, paths[0], paths[1]], workdir, COLS, ROWS)
    first_bytes = term.settle()
    figures = {
        "first screen": (term.last_output - term.start, term.cpu(), first_bytes),
    }
    for name, keys in (("PgDn", PGDN), ("Space", b" "), ("End", END), ("W", b"w")):
        figures[name] = (None,) + term.step(keys)
    code = term.finish(b"\r")
    if code != 0:
        raise SystemExit("ltw ended with %r instead of 0" % code)
    return figures


def make_blank_pair(directory):
    """bench.py's scattered pair, with an empty line after 0.3% of the second
    file's lines."""
    maker = LineMaker(SEED)
    rnd = random.Random(SEED + 1)
    base = maker.lines(LINES)
    second = []
    for line in scattered(base, maker, rnd):
        second.append(line)
        if rnd.random() < 0.003:
            second.append(b"")
    paths = [os.path.join(directory, "fold1.txt"), os.path.join(directory, "fold2.txt")]
    write(paths[0], base)
    write(paths[1], second)
    return paths


def run_fold(ltw, paths, workdir):
    term = OnTerminal([ltw, paths[0], paths[1]], workdir, COLS, ROWS)
    term.settle()
    figures = {}
    for name, keys in (("Z", b"z"), ("PgDn folded", PGDN), ("Space folded", b" "),
                       ("Z again", b"z")):
        figures[name] = term.step(keys)
    code = term.finish(b"\r")
    if code != 0:
        raise SystemExit("ltw ended with %r instead of 0" % code)
    return figures


def report_fold(ltw, workdir, runs):
    print("writing the scattered pair with blank lines ...", flush=True)
    paths = make_blank_pair(workdir)
    run_diff(paths)  # warms the file cache
    fold_runs = [run_fold(ltw, paths, workdir) for _ in range(runs)]
    print("\nfolding, medians of %d runs" % runs)
    print("%-13s %10s %9s" % ("step", "CPU ms", "bytes"))
    for name in ("Z", "PgDn folded", "Space folded", "Z again"):
        cpu = statistics.median(run[name][0] for run in fold_runs)
        count = statistics.median(run[name][1] for run in fold_runs)
        target = "   target 16 ms: %s" % ("met" if cpu <= 0.016 else "MISSED") if name == "Z" else ""
        print("%-13s %10.3f %9d%s" % (name, cpu * 1e3, count, target))


def run_less(paths, workdir):
    less = shutil.which("less")
    term = OnTerminal([less, paths[0]], workdir, COLS, ROWS)
    first_bytes = term.settle()
    figures = {"first screen": (term.last_output - term.start, term.cpu(), first_bytes)}
    figures["PgDn"] = (None,) + term.step(PGDN)
    figures["End"] = (None,) + term.step(b"G")
    term.finish(b"q")
    return figures


def run_diff(paths):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(["diff", paths[0], paths[1]], stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def build_ltw():
    return build_release(REPO, os.path.join(REPO, "build", "bench-viewer"))


def median_of(runs, name, index):
    values = [run[name][index] for run in runs]
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw program to measure (default: build one)")
    parser.add_argument("--runs", type=int, default=3, help="runs of each program (default 3)")
    parser.add_argument("--dir", help="where to write the file pair")
    parser.add_argument("--keep", action="store_true", help="keep the file pair")
    parser.add_argument("--fold-only", action="store_true", help="measure only the folding")
    args = parser.parse_args()

    ltw = os.path.abspath(args.ltw) if args.ltw else build_ltw()
    workdir = args.dir or tempfile.mkdtemp(prefix="ltw-viewer-bench-")
    os.makedirs(workdir, exist_ok=True)
    try:
        if args.fold_only:
            report_fold(ltw, workdir, args.runs)
            return 0
        print("writing the pair of %d-line files ..." % LINES, flush=True)
        paths = make_pair(workdir)
        run_diff(paths)  # warms the file cache
        ltw_runs, less_runs, diff_runs = [], [], []
        for _ in range(args.runs):
            ltw_runs.append(run_ltw(ltw, paths, workdir))
            less_runs.append(run_less(paths, workdir))
            diff_runs.append(run_diff(paths))
        diff_wall = statistics.median(r[0] for r in diff_runs)
        diff_cpu = statistics.median(r[1] for r in diff_runs)

        print("\nmedians of %d runs; ltw on a %d x %d pseudo-terminal" % (args.runs, COLS, ROWS))
        print("%-13s %10s %10s %9s   %s" % ("step", "wall ms", "CPU ms", "bytes", "against"))
        wall = median_of(ltw_runs, "first screen", 0)
        cpu = median_of(ltw_runs, "first screen", 1)
        count = median_of(ltw_runs, "first screen", 2)
        print("%-13s %10.1f %10.1f %9d   %.2f x diff's wall time (%.1f ms), %.2f x its CPU"
              % ("first screen", wall * 1e3, cpu * 1e3, count, wall / diff_wall, diff_wall * 1e3,
                 cpu / diff_cpu))
        less_pgdn_cpu = median_of(less_runs, "PgDn", 1)
        less_pgdn_bytes = median_of(less_runs, "PgDn", 2)
        less_end_cpu = median_of(less_runs, "End", 1)
        for name in ("PgDn", "Space", "End", "W"):
            cpu = median_of(ltw_runs, name, 1)
            count = median_of(ltw_runs, name, 2)
            if name == "PgDn":
                against = "%.2f x less's PgDn CPU (%.3f ms), %.2f x its bytes (%d)" % (
                    cpu / less_pgdn_cpu, less_pgdn_cpu * 1e3, count / less_pgdn_bytes,
                    less_pgdn_bytes)
            elif name in ("Space", "End"):
                against = "%.2f x less's G (to the end) CPU (%.1f ms)" % (
                    cpu / less_end_cpu, less_end_cpu * 1e3)
            else:
                against = "%.2f x diff's CPU for the whole pair (%.1f ms)" % (
                    cpu / diff_cpu, diff_cpu * 1e3)
            print("%-13s %10s %10.3f %9d   %s" % (name, "", cpu * 1e3, count, against))
        less_first = median_of(less_runs, "first screen", 0)
        print("\nless: first screen %.1f ms wall, %d bytes; PgDn %d bytes; G %.1f ms CPU"
              % (less_first * 1e3, median_of(less_runs, "first screen", 2), less_pgdn_bytes,
                 less_end_cpu * 1e3))
        report_fold(ltw, workdir, args.runs)
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
