#!/usr/bin/env python3
"""Times a search of ltw's viewer that finds nothing in a pair of
1,000,000-line files, against `grep -c` on the same two files in the same
run.

The pair is viewer_bench.py's (lines "record NNNNNNN ..." of about 50
characters, four differences). ltw runs on a pseudo-terminal of 80 x 25
cells; Home brings the first row to the top, "/" and the text are typed into
the prompt, and the step measured is ENTER: the search goes through every row
of both files (1,000,001 rows) and ends with "Not found" on the bottom row.
The wall time runs from ENTER to the last byte of that screen; the CPU time
is the process's own. The same text is counted with `grep -c TEXT first
second`; with C (case folded) against `grep -ci`.

This is a benchmark, not a test: the figures depend on the machine.

usage: search_bench.py [--ltw PATH] [--runs N] [--dir DIR] [--keep]
Without --ltw, ltw is built in Release into build/bench-viewer of the
repository.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from ptyrun import OnTerminal  # noqa: E402
from viewer_bench import LINES, build_ltw, make_pair  # noqa: E402

# Every line holds "some words here": the first byte and most of the text
# match on every line, and only its end fails.
TEXT = b"some words there"
HOME = b"\x1b[H"


def search_step(term, keys):
    """Sends keys (ENTER of the prompt); gives wall and CPU seconds until the
    screen has settled."""
    before_cpu = term.cpu()
    start = time.perf_counter()
    term.last_output = start
    os.write(term.fd, keys)
    term.settle()
    return term.last_output - start, term.cpu() - before_cpu


def run_ltw(ltw, paths, workdir, fold):
    term = OnTerminal([ltw, paths[0], paths[1]], workdir)
    term.settle()
    if fold:
        term.step(b"c")  # compares again without regard to case
    term.step(HOME)
    term.step(b"/" + TEXT)
    figures = search_step(term, b"\r")
    code = term.finish(b"\r")  # ENTER takes the message away and ends
    if code != 0:
        raise SystemExit("ltw ended with %r instead of 0" % code)
    return figures


def run_grep(paths, fold):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    flags = "-ci" if fold else "-c"
    done = subprocess.run(["grep", flags, TEXT.decode(), paths[0], paths[1]],
                          stdout=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 1:
        raise SystemExit("grep found the text: %r" % done.stdout)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw program to measure (default: build one)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program (default 5)")
    parser.add_argument("--dir", help="where to write the file pair")
    parser.add_argument("--keep", action="store_true", help="keep the file pair")
    args = parser.parse_args()

    ltw = os.path.abspath(args.ltw) if args.ltw else build_ltw()
    workdir = args.dir or tempfile.mkdtemp(prefix="ltw-search-bench-")
    os.makedirs(workdir, exist_ok=True)
    try:
        print("writing the pair of %d-line files ..." % LINES, flush=True)
        paths = make_pair(workdir)
        run_grep(paths, False)  # warms the file cache
        print("\nmedians of %d runs; a search that finds nothing in %d rows" % (args.runs, LINES + 1))
        print("%-22s %10s %10s   %s" % ("", "wall ms", "CPU ms", "against"))
        met = True
        for fold in (False, True):
            ltw_runs = [run_ltw(ltw, paths, workdir, fold) for _ in range(args.runs)]
            grep_runs = [run_grep(paths, fold) for _ in range(args.runs)]
            wall = statistics.median(r[0] for r in ltw_runs)
            cpu = statistics.median(r[1] for r in ltw_runs)
            grep_wall = statistics.median(r[0] for r in grep_runs)
            grep_cpu = statistics.median(r[1] for r in grep_runs)
            name = "grep -ci" if fold else "grep -c"
            print("%-22s %10.1f %10.1f   %.2f x %s's wall time (%.1f ms), %.2f x its CPU (%.1f ms)"
                  % ("ltw search, C on" if fold else "ltw search", wall * 1e3, cpu * 1e3,
                     wall / grep_wall, name, grep_wall * 1e3, cpu / grep_cpu, grep_cpu * 1e3))
            met = met and wall <= grep_wall
        print("\ntarget: the search at most as long as grep -c: %s" % ("met" if met else "NOT met"))
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(workdir, ignore_errors=True)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
