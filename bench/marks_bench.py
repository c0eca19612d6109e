#!/usr/bin/env python3
"""Measures what the in-line marks of differing rows cost the viewer: PgDn
and Space on screens of differing 2,000-character lines, against another
build of ltw (the build before a change), both in the same run.

Two pairs are made here, each of 2,000 lines: ten equal lines, then blocks
of 300 rows of differing lines of 2,000 characters (words of a fixed seed)
with ten equal lines between them.
  edited     the second file's long lines are the first's with a word
             inserted at the start, a word changed in the middle and one
             added at the end: the alignment finds them at once
  unrelated  the second file's long lines are other words altogether: the
             alignment gives up at its bound (positional marks)
Each program runs on a pseudo-terminal of 80 x 25 (see viewer_bench.py for
how a step is timed), the two taking turns, and for each the medians of the
CPU time of PgDn (a page of differing rows) and Space (to the next block)
are printed with the ratio of this build to the other. Target on both
pairs: within 1.5 x the other build.

This is a benchmark, not a test: the figures depend on the machine.

usage: marks_bench.py --baseline PATH [--ltw PATH] [--runs N]
       marks_bench.py --baseline-commit REV ...
"""
import argparse
import os
import random
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import viewer_bench  # noqa: E402
from ptyrun import OnTerminal  # noqa: E402
from utf8_viewer_bench import build_at  # noqa: E402
from viewer_bench import PGDN  # noqa: E402

LINES = 2000
BLOCK = 300
WORDS = ["alpha", "beta", "gamma", "delta", "record", "value", "field", "compare", "line",
         "text", "number", "of", "the", "and", "in", "to", "changed", "same"]


def long_line(rng):
    words = []
    while sum(len(w) + 1 for w in words) < 2000:
        words.append(rng.choice(WORDS))
    return " ".join(words)[:2000]


def make_pair(directory, kind):
    rng = random.Random(7)
    first, second = [], []
    for i in range(LINES):
        if i % (BLOCK + 10) < 10:
            first.append("equal line %d" % i)
            second.append(first[-1])
            continue
        line = long_line(rng)
        first.append(line)
        if kind == "edited":
            middle = len(line) // 2
            second.append(("inserted " + line[:middle] + "CHANGED" + line[middle + 7:] + " more")
                          [:2000 + 14])
        else:
            second.append(long_line(rng))
    paths = []
    for name, lines in (("%s1.txt" % kind, first), ("%s2.txt" % kind, second)):
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        paths.append(path)
    return paths


def run(ltw, paths, workdir):
    term = OnTerminal([ltw, paths[0], paths[1]], workdir)
    term.settle()
    figures = {}
    for name, keys in (("PgDn", PGDN), ("Space", b" ")):
        figures[name] = term.step(keys)[0]
    code = term.finish(b"\r")
    if code != 0:
        raise SystemExit("%s ended with %r instead of 0" % (ltw, code))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw to measure (default: build this tree's)")
    parser.add_argument("--baseline", help="the ltw to measure against")
    parser.add_argument("--baseline-commit", help="build the ltw to measure against from this commit")
    parser.add_argument("--runs", type=int, default=7, help="runs of each program (default 7)")
    args = parser.parse_args()
    if not args.baseline and not args.baseline_commit:
        parser.error("--baseline or --baseline-commit is needed")

    ltw = os.path.abspath(args.ltw) if args.ltw else viewer_bench.build_ltw()
    baseline = (os.path.abspath(args.baseline) if args.baseline
                else build_at(args.baseline_commit))
    workdir = tempfile.mkdtemp(prefix="ltw-marks-bench-")
    met = True
    try:
        print("medians of %d runs; 80 x 25 pseudo-terminal; this build against %s"
              % (args.runs, baseline))
        print("%-10s %-6s %12s %12s %8s" % ("pair", "step", "this ms", "before ms", "ratio"))
        for kind in ("edited", "unrelated"):
            paths = make_pair(workdir, kind)
            run(baseline, paths, workdir)  # warms the file cache
            mine, theirs = [], []
            for _ in range(args.runs):
                theirs.append(run(baseline, paths, workdir))
                mine.append(run(ltw, paths, workdir))
            for name in ("PgDn", "Space"):
                a = statistics.median(r[name] for r in mine)
                b = statistics.median(r[name] for r in theirs)
                ratio = a / b if b > 0 else float("inf")
                met = met and ratio <= 1.5
                print("%-10s %-6s %12.3f %12.3f %8.2f" % (kind, name, a * 1e3, b * 1e3, ratio))
        print("targets met (1.5 x)" if met else "a target is missed (1.5 x)")
        return 0 if met else 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
