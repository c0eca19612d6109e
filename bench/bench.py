#!/usr/bin/env python3
"""Times `ltw -b` against `cmp -s` and GNU `diff` on generated file pairs.

Batch mode reads both files side by side and compares them line by line
without keeping them (see README.md): the figures are those of reading,
splitting and comparing, in constant memory.

The pairs are made here from a fixed seed (lines of 20 to 120 printable
characters):
  identical  1,000,000 lines, as two separate files with the same bytes
  scattered  the same, with about 1% of the lines changed and 0.4% inserted
             or deleted, spread over the whole file
  last-line  the same, differing only in the last line
  nothing    100,000 lines against 100,000 other lines: no line in common

Every program runs several times on each pair, one after the other in the
same run; the medians of wall time and peak memory (resident set size) are
printed with the ratios that the targets are stated in.

usage: bench.py [--ltw PATH] [--runs N] [--dir DIR] [--keep]
Without --ltw, ltw is built in Release into build/bench of the repository.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 20261222
PRINTABLE = bytes(range(0x20, 0x7F))  # blank to tilde
# Maps every byte value onto a printable character.
TO_PRINTABLE = bytes(PRINTABLE[b % len(PRINTABLE)] for b in range(256))
MB = 1024 * 1024


class LineMaker:
    """Random lines of 20 to 120 printable characters, cut from one big
    random block so that a million lines take a second, not a minute."""

    def __init__(self, seed):
        self.random = random.Random(seed)
        self.block = b""
        self.pos = 0

    def line(self):
        length = self.random.randint(20, 120)
        if self.pos + length > len(self.block):
            self.block = self.random.randbytes(8 * MB).translate(TO_PRINTABLE)
            self.pos = 0
        text = self.block[self.pos:self.pos + length]
        self.pos += length
        return text

    def lines(self, count):
        return [self.line() for _ in range(count)]


def write(path, lines):
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))
        f.write(b"\n")


def scattered(lines, maker, rnd):
    """About 1% of the lines changed, 0.2% deleted and 0.2% inserted."""
    out = []
    for line in lines:
        r = rnd.random()
        if r < 0.010:
            out.append(maker.line())
        elif r < 0.012:
            continue
        elif r < 0.014:
            out.append(line)
            out.append(maker.line())
        else:
            out.append(line)
    return out


def make_pairs(directory, more=None):
    """The pairs named in the module's text; more(put, maker, base, files),
    when given, writes further files with put(name, lines) and gives the
    further pairs."""
    print("generating the file pairs ...", flush=True)
    maker = LineMaker(SEED)
    rnd = random.Random(SEED + 1)
    base = maker.lines(1_000_000)
    files = {}

    def put(name, lines):
        path = os.path.join(directory, name)
        write(path, lines)
        files[name] = path

    put("base.txt", base)
    put("copy.txt", base)
    put("scattered.txt", scattered(base, maker, rnd))
    put("lastline.txt", base[:-1] + [maker.line()])
    put("nothing1.txt", LineMaker(SEED + 2).lines(100_000))
    put("nothing2.txt", LineMaker(SEED + 3).lines(100_000))
    pairs = {
        "identical": (files["base.txt"], files["copy.txt"]),
        "scattered": (files["base.txt"], files["scattered.txt"]),
        "last-line": (files["base.txt"], files["lastline.txt"]),
        "nothing": (files["nothing1.txt"], files["nothing2.txt"]),
    }
    if more is not None:
        pairs.update(more(put, maker, base, files))
    return pairs


TIME = "/usr/bin/time"


def measure(command):
    """Wall time in seconds, peak resident memory in bytes, exit code.

    The peak memory comes from GNU time, which starts the program from its
    own small process: a peak that the kernel reports for a child started
    straight from this script would include this script's own (the high-water
    mark survives exec)."""
    with open(os.devnull, "wb") as sink, tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        done = subprocess.run([TIME, "-f", "%M", "-o", report.name] + command,
                              stdin=subprocess.DEVNULL, stdout=sink, stderr=sink)
        wall = time.perf_counter() - start
        peak_kb = int(report.read().split()[-1])
    code = done.returncode
    return wall, peak_kb * 1024, code


def build_release(source, build):
    """ltw built in Release from the source tree into build; gives its path."""
    print("building ltw (Release) of %s in %s ..." % (source, build), flush=True)
    subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF", "-DLTW_WERROR=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "ltw"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "ltw")


def build_ltw():
    return build_release(REPO, os.path.join(REPO, "build", "bench"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw program to time (default: build one)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program per pair")
    parser.add_argument("--dir", help="where to put the generated files (default: a temp dir)")
    parser.add_argument("--keep", action="store_true", help="keep the generated files")
    args = parser.parse_args()

    for tool in ("cmp", "diff", TIME):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is not installed (Debian packages diffutils, time)")
    ltw = os.path.abspath(args.ltw) if args.ltw else build_ltw()

    directory = args.dir or tempfile.mkdtemp(prefix="ltw-bench-")
    os.makedirs(directory, exist_ok=True)
    try:
        pairs = make_pairs(directory)
        programs = {
            "ltw -b": lambda a, b: [ltw, "-b", a, b],
            "cmp -s": lambda a, b: ["cmp", "-s", a, b],
            "diff": lambda a, b: ["diff", a, b],
        }
        want_code = {"identical": 0, "scattered": 1, "last-line": 1, "nothing": 1}
        results = {}
        for pair, (a, b) in pairs.items():
            size = os.path.getsize(a) + os.path.getsize(b)
            for name, command in programs.items():
                measure(command(a, b))  # warm the file cache
                runs = [measure(command(a, b)) for _ in range(args.runs)]
                codes = {code for _, _, code in runs}
                if name == "ltw -b" and codes != {want_code[pair]}:
                    sys.exit(f"bench: ltw -b on the {pair} pair ended with {sorted(codes)}, "
                             f"not {want_code[pair]}")
                results[pair, name] = (statistics.median(w for w, _, _ in runs),
                                       statistics.median(m for _, m, _ in runs), size)

        print()
        print(f"medians of {args.runs} runs; sizes are both files together")
        print(f"{'pair':<10} {'size MB':>8} {'program':<8} {'wall s':>8} {'peak MB':>8}")
        for pair in pairs:
            for name in programs:
                wall, peak, size = results[pair, name]
                print(f"{pair:<10} {size / MB:8.1f} {name:<8} {wall:8.3f} {peak / MB:8.1f}")

        cmp_identical = results["identical", "cmp -s"][0]
        checks = []

        def ratio(label, value, reference, limit, strict=False):
            checks.append((label, value / reference, limit, strict))

        for pair in ("identical", "last-line"):
            ratio(f"ltw {pair} / cmp -s identical", results[pair, "ltw -b"][0], cmp_identical, 2.0)
        ratio("ltw scattered / diff scattered", results["scattered", "ltw -b"][0],
              results["scattered", "diff"][0], 0.25, strict=True)
        ratio("ltw nothing / diff nothing", results["nothing", "ltw -b"][0],
              results["nothing", "diff"][0], 1.0, strict=True)
        for pair in pairs:
            _, peak, size = results[pair, "ltw -b"]
            ratio(f"ltw peak / (1.5 x size + 16 MB), {pair}", peak, 1.5 * size + 16 * MB, 1.0)

        print()
        failed = 0
        for label, value, limit, strict in checks:
            ok = value < limit if strict else value <= limit
            failed += not ok
            bound = "<" if strict else "<="
            print(f"{label:<44} {value:6.3f}  (target {bound} {limit:g})  {'ok' if ok else 'MISSED'}")
        return 1 if failed else 0
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
