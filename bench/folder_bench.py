#!/usr/bin/env python3
"""Times `ltw -b dir1 dir2` against `diff -rq dir1 dir2` on two generated
trees, and the folder list's first screen on a pseudo-terminal.

The trees are made here from bench.py's seed: 20,000 files of 1 to 200 KB
(lines of 20 to 120 printable characters) in 500 folders, and a copy of
them (real copies, no links) with 300 files changed (one line in the
middle), 100 files added and 100 removed.

Both programs run in turns, one run each first to warm the file cache, then
--runs runs each (default 9); the medians of wall time are printed with the
ratio the target is stated in (ltw within 0.5 x diff's time on a machine of
many cores, within 1.0 x on one of 2). The first screen is the time from the
start of `ltw dir1 dir2` on an 80 x 25 pseudo-terminal until the folder
list's frame and its bottom row are out (states may still be pending); its
target is 50 ms.

This is a benchmark, not a test: the figures depend on the machine.

usage: folder_bench.py [--ltw PATH] [--runs N] [--files N] [--dir DIR] [--keep]
Without --ltw, ltw is built in Release into build/bench of the repository.
"""
import argparse
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from bench import REPO, SEED, TO_PRINTABLE, build_release  # noqa: E402
from ptyrun import spawn, terminal_env  # noqa: E402

FOLDERS = 500
KB = 1024
BLOCK = 32 * 1024 * 1024


def text_block(rnd):
    """A block of printable lines of 20 to 120 characters that the files are
    cut from."""
    raw = bytearray(rnd.randbytes(BLOCK).translate(TO_PRINTABLE))
    at = 0
    while at < len(raw):
        at += rnd.randint(20, 120)
        if at < len(raw):
            raw[at] = 0x0A
        at += 1
    return bytes(raw)


def make_trees(root, files):
    rnd = random.Random(SEED)
    block = text_block(rnd)
    one = os.path.join(root, "dir1")
    two = os.path.join(root, "dir2")
    names = []
    for i in range(files):
        folder = "f%03d/s%d" % (i % FOLDERS, i % 3) if i % FOLDERS >= 250 else "f%03d" % (i % FOLDERS)
        names.append(os.path.join(folder, "file%05d.txt" % i))
    for name in names:
        size = rnd.randint(1 * KB, 200 * KB)
        start = rnd.randrange(0, len(block) - size)
        data = block[start:start + size]
        for tree in (one, two):
            path = os.path.join(tree, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    picked = rnd.sample(range(files), 400)
    for i in picked[:300]:  # changed: a line in the middle
        path = os.path.join(two, names[i])
        with open(path, "rb") as f:
            data = f.read()
        middle = data.find(b"\n", len(data) // 2) + 1
        with open(path, "wb") as f:
            f.write(data[:middle] + b"a changed line\n" + data[middle:])
    for i in picked[300:]:  # removed from the second tree
        os.remove(os.path.join(two, names[i]))
    for k in range(100):  # added to the second tree
        path = os.path.join(two, "f%03d" % (k * 5), "added%03d.txt" % k)
        with open(path, "wb") as f:
            f.write(block[k * 1000:k * 1000 + 5000])
    return one, two


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, result.returncode


def first_screen(ltw, one, two):
    """Seconds from the start until the list's frame and bottom row are out."""
    start = time.perf_counter()
    pid, fd = spawn([ltw, one, two], terminal_env(), 80, 25)
    seen = b""
    shown = None
    deadline = start + 60
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            break
        if not data:
            break
        seen += data
        if b"F1=Help" in seen and (b"not identical" in seen):
            shown = time.perf_counter() - start
            break
    os.write(fd, b"\x1b")
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(fd)
    if shown is None:
        os.kill(pid, signal.SIGKILL)
        raise SystemExit("the folder list did not show")
    return shown


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw program to time (default: build one)")
    parser.add_argument("--runs", type=int, default=9, help="runs of each program (default 9)")
    parser.add_argument("--files", type=int, default=20000, help="files in a tree (default 20000)")
    parser.add_argument("--dir", help="where to make the trees (kept)")
    parser.add_argument("--keep", action="store_true", help="keep the trees")
    args = parser.parse_args()

    ltw = os.path.abspath(args.ltw) if args.ltw else build_release(
        REPO, os.path.join(REPO, "build", "bench"))
    root = args.dir or tempfile.mkdtemp(prefix="ltw-folder-bench-")
    os.makedirs(root, exist_ok=True)
    try:
        one, two = os.path.join(root, "dir1"), os.path.join(root, "dir2")
        if not os.path.isdir(one):
            print("making two trees of %d files ..." % args.files, flush=True)
            one, two = make_trees(root, args.files)
        ours, theirs = [ltw, "-b", one, two], ["diff", "-rq", one, two]
        timed(ours)  # the file cache warmed
        timed(theirs)
        ltw_times, diff_times, screens = [], [], []
        for _ in range(args.runs):
            wall, code = timed(ours)
            if code != 1:
                raise SystemExit("ltw -b ended with %d instead of 1" % code)
            ltw_times.append(wall)
            diff_times.append(timed(theirs)[0])
            screens.append(first_screen(ltw, one, two))
        ltw_wall = statistics.median(ltw_times)
        diff_wall = statistics.median(diff_times)
        screen = statistics.median(screens)
        print("\nmedians of %d runs on %d cores" % (args.runs, os.cpu_count()))
        print("ltw -b dir1 dir2    %8.1f ms   %.2f x diff -rq (%.1f ms)"
              % (ltw_wall * 1e3, ltw_wall / diff_wall, diff_wall * 1e3))
        print("first screen        %8.1f ms   (target 50 ms)" % (screen * 1e3))
        target = 0.5 if (os.cpu_count() or 1) > 2 else 1.0
        met = ltw_wall <= target * diff_wall and screen <= 0.050
        print("targets %s" % ("met" if met else "NOT met"))
        return 0 if met else 1
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
