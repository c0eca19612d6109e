#!/usr/bin/env python3
"""Measures ltw's viewer on a pair of 1,000,000-line UTF-8 files against
another build of ltw (the build before a change), both in the same run.

The pair is made here: lines of mixed Latin with accents, Cyrillic and CJK
(two cells a character), 20 to 60 characters; the files differ at line
1,000, line 900,000, a line inserted after line 950,000 and line 999,990.
Each program runs on a pseudo-terminal of 80 x 25 (see viewer_bench.py for
how a step is timed), the two taking turns run after run, and for each the
medians are printed of:
  first screen   wall time from the start until the last byte of the first
                 screen (loading, comparing, drawing)
  PgDn, Space, End   the CPU time of each key until the program waits again
with the ratios of this build to the other. Targets: the first screen
within 1.2 x, PgDn, Space and End within 1.5 x the other build.

This is a benchmark, not a test: the figures depend on the machine.

usage: utf8_viewer_bench.py --baseline PATH [--ltw PATH] [--runs N] [--dir DIR] [--keep]
       utf8_viewer_bench.py --baseline-commit REV ...
--baseline-commit builds ltw from that commit in a git worktree of its own
under build/bench-baseline; without --ltw, this tree's ltw is built in
Release into build/bench-viewer.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import viewer_bench  # noqa: E402
from bench import build_release  # noqa: E402
from ptyrun import OnTerminal  # noqa: E402
from viewer_bench import END, PGDN, REPO  # noqa: E402

LINES = 1_000_000
WORDS = [
    "Grüße", "Köln", "café", "naïve", "Ärger", "über", "señor", "Straße",
    "Привет", "мир", "файл", "строка", "сравнение", "текст",
    "中文", "文字", "比较", "日本語", "テスト", "한국어",
    "line", "text", "compare", "value",
]


def make_pair(directory):
    rng = random.Random(11)
    first = []
    for i in range(1, LINES + 1):
        words = [rng.choice(WORDS) for _ in range(rng.randint(3, 8))]
        first.append("%07d %s" % (i, " ".join(words)))
    second = list(first)
    second[999] = "0001000 строка изменена 変更 changed"
    second[899_999] = "0900000 строка изменена 変更 changed"
    second.insert(950_000, "вставка 挿入 inserted")
    second[999_990] = "0999990 в конце 最後 near the end"
    paths = []
    for name, lines in (("first.txt", first), ("second.txt", second)):
        path = os.path.join(directory, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        paths.append(path)
    return paths


def run(ltw, paths, workdir):
    term = OnTerminal([ltw, paths[0], paths[1]], workdir)
    term.settle()
    figures = {"first screen": term.last_output - term.start}
    for name, keys in (("PgDn", PGDN), ("Space", b" "), ("End", END)):
        figures[name] = term.step(keys)[0]
    code = term.finish(b"\r")
    if code != 0:
        raise SystemExit("%s ended with %r instead of 0" % (ltw, code))
    return figures


def build_at(commit):
    """ltw built in Release from commit, in a worktree of its own."""
    source = os.path.join(REPO, "build", "bench-baseline", "src")
    build = os.path.join(REPO, "build", "bench-baseline", "build")
    if os.path.isdir(source):
        subprocess.run(["git", "-C", source, "checkout", "-q", "--detach", commit], check=True)
    else:
        subprocess.run(["git", "-C", REPO, "worktree", "add", "-q", "--detach", source, commit],
                       check=True)
    return build_release(source, build)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw to measure (default: build this tree's)")
    parser.add_argument("--baseline", help="the ltw to measure against")
    parser.add_argument("--baseline-commit", help="build the ltw to measure against from this commit")
    parser.add_argument("--runs", type=int, default=3, help="runs of each program (default 3)")
    parser.add_argument("--dir", help="where to write the file pair")
    parser.add_argument("--keep", action="store_true", help="keep the file pair")
    args = parser.parse_args()
    if not args.baseline and not args.baseline_commit:
        parser.error("--baseline or --baseline-commit is needed")

    ltw = os.path.abspath(args.ltw) if args.ltw else viewer_bench.build_ltw()
    baseline = (os.path.abspath(args.baseline) if args.baseline
                else build_at(args.baseline_commit))
    workdir = args.dir or tempfile.mkdtemp(prefix="ltw-utf8-bench-")
    os.makedirs(workdir, exist_ok=True)
    try:
        print("writing the pair of %d-line UTF-8 files ..." % LINES, flush=True)
        paths = make_pair(workdir)
        run(baseline, paths, workdir)  # warms the file cache
        mine, theirs = [], []
        for _ in range(args.runs):
            theirs.append(run(baseline, paths, workdir))
            mine.append(run(ltw, paths, workdir))
        print("\nmedians of %d runs; 80 x 25 pseudo-terminal; this build against %s"
              % (args.runs, baseline))
        print("%-13s %12s %12s %8s %8s" % ("step", "this ms", "before ms", "ratio", "target"))
        met = True
        for name, target in (("first screen", 1.2), ("PgDn", 1.5), ("Space", 1.5), ("End", 1.5)):
            a = statistics.median(r[name] for r in mine)
            b = statistics.median(r[name] for r in theirs)
            ratio = a / b if b > 0 else float("inf")
            met = met and ratio <= target
            kind = "wall" if name == "first screen" else "CPU"
            print("%-13s %12.3f %12.3f %8.2f %7.1fx  (%s)" % (name, a * 1e3, b * 1e3, ratio,
                                                             target, kind))
        print("targets met" if met else "a target is missed")
        return 0 if met else 1
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
