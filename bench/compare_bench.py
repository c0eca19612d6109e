#!/usr/bin/env python3
"""Times the full comparison (loading both files and comparing them, what
the viewer waits for) against GNU diff on the same pairs in one run, and
against the program as it was before the search ahead grew its window.

Timed on each pair:
  ltw-rows --count  the comparison tool: loads, compares, counts the rows of
                    each pairing of marks (no million rows printed)
  ltw-rows -o --count  the same with obtuse compare: the rows of the
                    resynchronisation, not lined up again inside each
                    difference
  ltw               ltw without -b and with its output not a terminal: it
                    loads and compares both files, then gives the verdict
  ltw before        the same ltw built from the revision before (--before)
  diff              GNU diff on the pair, output thrown away
  ltw -u, diff -u   the unified diff of each, written to the null device

The pairs are made here from a fixed seed (lines of 20 to 120 printable
characters, as bench.py makes them):
  identical  1,000,000 lines, two separate files with the same bytes
  scattered  the same, about 1% of the lines changed and 0.4% inserted or
             deleted, spread over the file
  last-line  the same, differing only in the last line
  block      the same with one block of 150,000 new lines in the middle of
             the second file (the searched one falls behind)
  nothing    100,000 lines against 100,000 others: no line in common
  repeated   100,000 lines "x", with "q" in every 1,000th line of the
             first file and "z" 500 lines later in the second: the same line
             thousands of times in both, with differences between
  repeated-dense  100,000 lines "x" with "z" in every 1,000th line, against
             "x x x q" over and over: every "x" of the second file's short
             runs is found thousands of times in the first file's long
             runs, where the run that must follow it never comes

Targets: ltw-rows --count at most 0.5 x diff on every differing pair but
the repeated ones, at most 1.0 x diff on those; ltw-rows --count at most
1.1 x ltw-rows -o --count on the scattered pair (and the real pair); ltw
at most 1.2 x ltw before on the pairs where no file falls behind
(scattered, last-line); the identical pair is shown, its speed is the
loader's; ltw -u at most 0.5 x diff -u on the scattered and block pairs.

With --real DIR1 DIR2 it also reports, for the two trees' files of the same
relative path concatenated (in sorted order) into one file each, the rows
that differ (all but "= =") before and after, the changed lines of
ltw-rows (with and without -o, in both orders) against diff's changed lines
(its "<" and ">" lines), with the targets: within 1.05 x diff, and the two
orders within 2% of each other; and the times of the three.

The settings that look past a kind of difference, each timed with
ltw-rows --count against the same comparison without it, target at most
1.2 x: -w and --ignore-all-space on the scattered pair, -c on the UTF-8 pair
of utf8_viewer_bench.py, --ignore-blank-lines on the scattered pair with
blank lines added (about one line in 25 of each file, at places of its own).
--settings times only these.

This is a benchmark, not a test: the figures depend on the machine.

usage: compare_bench.py [--runs N] [--before REV] [--dir DIR] [--keep]
                        [--real DIR1 DIR2] [--only PAIR ...] [--settings]
The current sources and the revision REV (default: where this branch left
main) are built in Release into build/bench-compare and build/bench-before.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import make_pairs  # noqa: E402
import utf8_viewer_bench  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(source, directory):
    print(f"building {source} (Release) in {directory} ...", flush=True)
    subprocess.run(["cmake", "-S", source, "-B", directory, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DLTW_WERROR=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", directory, "-j", "2", "--target", "ltw", "ltw-rows"],
                   check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(directory, "ltw"), os.path.join(directory, "tools", "ltw-rows")


def build_before(revision):
    """The sources of `revision`, unpacked into build/ and built there."""
    if revision is None:
        revision = subprocess.run(["git", "-C", REPO, "merge-base", "HEAD", "main"], check=True,
                                  capture_output=True, text=True).stdout.strip()
    source = os.path.join(REPO, "build", "bench-before-src")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(source)
    archive = subprocess.run(["git", "-C", REPO, "archive", revision], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", source], input=archive, check=True)
    return build(source, os.path.join(REPO, "build", "bench-before"))


def more_pairs(put, maker, base, files):
    """The pairs this benchmark adds to those of bench.py."""
    put("block.txt", base[:500_000] + maker.lines(150_000) + base[500_000:])
    put("repeated1.txt", [b"q" if n % 1000 == 999 else b"x" for n in range(100_000)])
    put("repeated2.txt", [b"z" if n % 1000 == 499 else b"x" for n in range(100_000)])
    put("dense.txt", [b"q" if n % 4 == 3 else b"x" for n in range(100_000)])
    return {
        "block": (files["base.txt"], files["block.txt"]),
        "repeated": (files["repeated1.txt"], files["repeated2.txt"]),
        "repeated-dense": (files["repeated2.txt"], files["dense.txt"]),
    }


def timed(command):
    """Wall time in seconds and the exit code of one run, output thrown away."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=sink, stderr=sink)
        return time.perf_counter() - start, done.returncode


def counts(rows_tool, a, b, *switches):
    """The row counts of ltw-rows --count, and whether a search hit the cap."""
    out = subprocess.run([rows_tool, "--count", *switches, a, b], capture_output=True, text=True,
                         errors="replace").stdout.splitlines()
    table = dict(line.split("\t") for line in out[:4])
    return {k: int(v) for k, v in table.items()}, len(out) > 6


def changed_lines(rows_tool, a, b, *switches):
    """The changed lines of ltw-rows --count, in diff's unit."""
    out = subprocess.run([rows_tool, "--count", *switches, a, b], capture_output=True,
                         text=True, errors="replace").stdout.splitlines()
    return int(out[4].split(":")[1])


def rows_differing_before(rows_tool, a, b):
    """Rows not "= =" from a tool that prints every row (no --count)."""
    done = subprocess.run([rows_tool, a, b], capture_output=True)
    differing = 0
    for line in done.stdout.split(b"\n")[:-2]:
        fields = line.split(b"\t")
        if not (fields[0] == b"=" and len(fields) > 2 and fields[2] == b"="):
            differing += 1
    return differing


def diff_changed(a, b):
    """diff's changed lines: its "<" and ">" lines."""
    done = subprocess.run(["diff", a, b], capture_output=True)
    return sum(1 for line in done.stdout.split(b"\n") if line[:2] in (b"< ", b"> ", b"<", b">"))


def concatenate(tree, names, path):
    with open(path, "wb") as out:
        for name in names:
            with open(os.path.join(tree, name), "rb") as f:
                out.write(f.read())


def tree_files(tree):
    names = set()
    for root, _, files in os.walk(tree):
        for f in files:
            if f.endswith(".py"):
                names.add(os.path.relpath(os.path.join(root, f), tree))
    return names


def real_pair(directory, tree1, tree2, rows_new, rows_before, runs):
    """Prints the real pair's figures; gives the checks (label, value, limit)."""
    names = sorted(tree_files(tree1) & tree_files(tree2))
    a = os.path.join(directory, "real1.txt")
    b = os.path.join(directory, "real2.txt")
    concatenate(tree1, names, a)
    concatenate(tree2, names, b)
    lines1 = sum(1 for _ in open(a, "rb"))
    lines2 = sum(1 for _ in open(b, "rb"))
    table, capped = counts(rows_new, a, b)
    after = sum(v for k, v in table.items() if k != "= =")
    before = rows_differing_before(rows_before, a, b)
    print()
    print(f"real pair: {len(names)} .py files of the same name, {lines1:,} and {lines2:,} lines")
    print(f"  differing rows before  {before:>9,}")
    print(f"  differing rows after   {after:>9,}  ({table}; cap hit: {'yes' if capped else 'no'})")
    changed = diff_changed(a, b)
    print(f"  diff's changed lines   {changed:>9,}")
    refined = changed_lines(rows_new, a, b)
    swapped = changed_lines(rows_new, b, a)
    obtuse = changed_lines(rows_new, a, b, "-o")
    print(f"  changed lines          {refined:>9,}  ({refined / changed:.3f} x diff; swapped "
          f"{swapped:,}, {swapped / changed:.3f} x; -o {obtuse:,}, {obtuse / changed:.3f} x)")
    times = {}
    for name, command in (("ltw-rows --count", [rows_new, "--count", a, b]),
                          ("ltw-rows -o --count", [rows_new, "-o", "--count", a, b]),
                          ("diff", ["diff", a, b])):
        timed(command)
        times[name] = statistics.median(timed(command)[0] for _ in range(runs))
    print("  " + ", ".join(f"{name} {t:.3f} s" for name, t in times.items()))
    return [("changed lines / diff's, real pair", refined / changed, 1.05),
            ("changed lines swapped / as given, real", max(refined, swapped) / min(refined, swapped),
             1.02),
            ("ltw-rows --count / -o --count, real", times["ltw-rows --count"]
             / times["ltw-rows -o --count"], 1.1)]


def with_blank_lines(source, path, seed):
    """The file's lines with blank lines (empty, or blanks and a tab) put in
    at places of the seed's choosing, about one in 25."""
    import random
    rnd = random.Random(seed)
    with open(source, "rb") as f:
        lines = f.read().split(b"\n")
    out = []
    for line in lines:
        if rnd.random() < 0.04:
            out.append(rnd.choice([b"", b"  ", b"\t"]))
        out.append(line)
    with open(path, "wb") as f:
        f.write(b"\n".join(out))
    return path


def settings_checks(rows_tool, directory, scattered, runs):
    """Times each setting against the comparison without it; gives the
    checks (label, value, limit)."""
    print("writing the UTF-8 pair and the pair with blank lines ...", flush=True)
    utf8 = utf8_viewer_bench.make_pair(directory)
    blanks = (with_blank_lines(scattered[0], os.path.join(directory, "blank1.txt"), 5),
              with_blank_lines(scattered[1], os.path.join(directory, "blank2.txt"), 6))
    settings = [
        ("-w, scattered", scattered, ["-w"]),
        ("--ignore-all-space, scattered", scattered, ["--ignore-all-space"]),
        ("-c, UTF-8", utf8, ["-c"]),
        ("--ignore-blank-lines, blank lines", blanks, ["--ignore-blank-lines"]),
    ]

    def median(switches, pair):
        command = [rows_tool, "--count", *switches, *pair]
        timed(command)
        return statistics.median(timed(command)[0] for _ in range(runs))

    checks = []
    print()
    print(f"settings, medians of {runs} runs of ltw-rows --count, wall seconds")
    for label, pair, switches in settings:
        without = median([], pair)
        on = median(switches, pair)
        table, _ = counts(rows_tool, *pair, *switches)
        shape = " / ".join(str(v) for v in table.values())
        print(f"  {label:<36} {on:7.3f} against {without:7.3f} without   rows {shape}")
        checks.append((f"{label} / without", on / without, 1.2))
    return checks


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=3, help="runs of each program per pair")
    parser.add_argument("--before", help="revision to compare with (default: the merge base "
                        "with main)")
    parser.add_argument("--dir", help="where to put the generated files (default: a temp dir)")
    parser.add_argument("--keep", action="store_true", help="keep the generated files")
    parser.add_argument("--real", nargs=2, metavar="DIR", help="two versions of a source tree")
    parser.add_argument("--only", nargs="*", help="only these pairs")
    parser.add_argument("--settings", action="store_true", help="only the settings' times")
    args = parser.parse_args()
    if shutil.which("diff") is None:
        sys.exit("bench: diff is not installed (Debian package diffutils)")

    ltw, rows_new = build(REPO, os.path.join(REPO, "build", "bench-compare"))
    if args.settings:
        directory = args.dir or tempfile.mkdtemp(prefix="ltw-compare-bench-")
        os.makedirs(directory, exist_ok=True)
        try:
            pairs = make_pairs(directory)
            checks = settings_checks(rows_new, directory, pairs["scattered"], args.runs)
            failed = 0
            for label, value, limit in checks:
                ok = value <= limit
                failed += not ok
                print(f"{label:<44} {value:6.3f}  (target <= {limit:g})  "
                      f"{'ok' if ok else 'MISSED'}")
            return 1 if failed else 0
        finally:
            if not args.keep and not args.dir:
                shutil.rmtree(directory, ignore_errors=True)
    ltw_before, rows_before = build_before(args.before)

    directory = args.dir or tempfile.mkdtemp(prefix="ltw-compare-bench-")
    os.makedirs(directory, exist_ok=True)
    try:
        pairs = {name: pair for name, pair in make_pairs(directory, more_pairs).items()
                 if not args.only or name in args.only}
        programs = {
            "ltw-rows --count": lambda a, b: [rows_new, "--count", a, b],
            "ltw-rows -o": lambda a, b: [rows_new, "-o", "--count", a, b],
            "ltw": lambda a, b: [ltw, a, b],
            "ltw before": lambda a, b: [ltw_before, a, b],
            "diff": lambda a, b: ["diff", a, b],
            "ltw -u": lambda a, b: [ltw, "-u", a, b],
            "diff -u": lambda a, b: ["diff", "-u", a, b],
        }
        results = {}
        for pair, (a, b) in pairs.items():
            for name, command in programs.items():
                timed(command(a, b))  # warm the file cache
                runs = [timed(command(a, b)) for _ in range(args.runs)]
                results[pair, name] = statistics.median(w for w, _ in runs)
            table, capped = counts(rows_new, a, b)
            results[pair, "rows"] = (table, capped)

        print()
        print(f"medians of {args.runs} runs, wall seconds")
        header = "".join(f"{name:>18}" for name in programs)
        print(f"{'pair':<14}{header}   rows = = / * * / * - / - *, cap")
        for pair in pairs:
            table, capped = results[pair, "rows"]
            line = "".join(f"{results[pair, name]:18.3f}" for name in programs)
            shape = " / ".join(str(v) for v in table.values())
            print(f"{pair:<14}{line}   {shape}, {'hit' if capped else 'not hit'}")

        checks = []
        for pair in pairs:
            if pair == "identical":
                continue
            limit = 1.0 if pair.startswith("repeated") else 0.5
            checks.append((f"ltw-rows --count / diff, {pair}",
                           results[pair, "ltw-rows --count"] / results[pair, "diff"], limit))
        if "scattered" in pairs:
            checks.append(("ltw-rows --count / -o --count, scattered",
                           results["scattered", "ltw-rows --count"]
                           / results["scattered", "ltw-rows -o"], 1.1))
        for pair in pairs:
            if pair in ("scattered", "block"):
                checks.append((f"ltw -u / diff -u, {pair}",
                               results[pair, "ltw -u"] / results[pair, "diff -u"], 0.5))
        for pair in pairs:
            if pair in ("scattered", "last-line"):
                checks.append((f"ltw / ltw before, {pair}",
                               results[pair, "ltw"] / results[pair, "ltw before"], 1.2))
        for pair in pairs:
            if pair not in ("scattered", "last-line"):
                ratio = results[pair, "ltw"] / results[pair, "ltw before"]
                print(f"ltw / ltw before, {pair}: {ratio:.3f} (shown, no target)")
        if "scattered" in pairs:
            checks += settings_checks(rows_new, directory, pairs["scattered"], args.runs)
        if args.real:
            checks += real_pair(directory, args.real[0], args.real[1], rows_new, rows_before,
                                args.runs)
        print()
        failed = 0
        for label, value, limit in checks:
            ok = value <= limit
            failed += not ok
            print(f"{label:<40} {value:6.3f}  (target <= {limit:g})  {'ok' if ok else 'MISSED'}")
        if any(results[pair, "rows"][1] for pair in pairs if not pair.startswith("repeated")):
            print("the cap on candidates was hit on a pair other than the repeated one")
            failed += 1
        return 1 if failed else 0
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
