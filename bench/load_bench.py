#!/usr/bin/env python3
"""How soon the viewer of ltw shows its first screen on big pairs, and in how
much memory, against `less` on file 1, `cat a b > /dev/null` and GNU `diff`
in the same run.

The pairs are made here from bench.py's fixed seed (lines of 20 to 120
printable characters), written to a scratch directory and never kept in
the repository:
  identical      1,000,000 lines, two files with the same bytes
  scattered      1,000,000 lines, about 1% changed and 0.4% inserted or
                 deleted, spread over the file (3M and 10M forms too)
  block          1,000,000 lines, the second with 1,000 new lines inserted
                 in the middle
  crlf           the scattered pair with CR LF line ends
  hex            two files of random bytes (1 GiB each unless --hex-mb says
                 otherwise), the second with a few runs inserted, deleted
                 and changed; shown with -x, and `cmp -s` timed on a
                 byte-identical copy of the first as the byte comparer's
                 anchor
  scattered-1G   the scattered pair with as many lines as make about as many
                 bytes as the hex pair (about 1 GiB each): the line view
                 the hex pair's first screen is held against

ltw runs on a pseudo-terminal of 100 x 30 cells (TERM=xterm-256color). The
time is from the start until the last byte of the first full frame (the
program then sleeps waiting for a key with nothing more to send); on the
identical pair, until the program has ended (it writes its verdict and
exits); then End is pressed and timed from the key to the last byte of
the last screen. Peak memory is wait4's maximum resident size of the ltw
process. --before PATH measures another build in turns with the first.
Each ltw run is paired with a run of `less a` on the same pseudo-terminal
(the anchor of the first screen: a pager reads only what it shows; timed
the same way, to the last byte of its first screen, then left with q),
one of `cat a b > /dev/null` and one of `diff a b > /dev/null`; the
medians of --runs such rounds are printed with the ratios the targets are
stated in ("x less" is ltw's first screen against the larger of 3 x less
and 30 ms, its target; "start+End" is the first screen and End together).

--breakdown runs build/.../tools/ltw-phases on each pair instead: the time of
reading both files, splitting them into lines, building the line entries,
and comparing (see tools/ltw-phases.cpp).

usage: load_bench.py [--ltw PATH] [--before PATH] [--phases PATH] [--runs N] [--dir DIR]
                     [--pairs NAME,...] [--breakdown] [--hex-mb N] [--args=SWITCHES]
                     [--key KEY]
--args runs ltw with the switches (--args=--fold: the first screen folded);
--key times another key than End ("End ms" is then that key's time: a
digit or W times a comparison again).
The hex and scattered-1G pairs take minutes to write and 5 GiB of disk:
they run only when named in --pairs.
This is a benchmark, not a test: the figures depend on the machine.
"""
import argparse
import os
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
import bench  # noqa: E402  (the line maker and the scattered changes)
from ptyrun import process_state, spawn, terminal_env  # noqa: E402

REPO = bench.REPO
MB = bench.MB
COLS, ROWS = 100, 30
# What the terminal library sends as the full screen starts (keypad mode on).
FULL_SCREEN = b"\x1b[?1h\x1b="
# The pager of the anchor, by its path (the runs start programs by path).
LESS = shutil.which("less") or "/usr/bin/less"
# End as the terminal sends it in keypad mode.
END_KEY = b"\x1bOF"
# The key timed after the first screen (--key; End unless told).
TIMED_KEY = END_KEY
# Switches ltw is run with on every pair (--args).
EXTRA_ARGS = []

PAIRS = {
    # name: (lines, form of the second file, line end)
    "identical": (1_000_000, "copy", b"\n"),
    "scattered": (1_000_000, "scattered", b"\n"),
    "block": (1_000_000, "block", b"\n"),
    "crlf": (1_000_000, "scattered", b"\r\n"),
    "scattered-3M": (3_000_000, "scattered", b"\n"),
    "scattered-10M": (10_000_000, "scattered", b"\n"),
    "hex": (0, "bytes", b""),
    "scattered-1G": (0, "scattered", b"\n"),
}
# Pairs left out unless named.
LARGE_PAIRS = ("hex", "scattered-1G")
# The switches ltw is run with on a pair.
PAIR_ARGS = {"hex": ["-x"]}
# Bytes of each file of the hex pair; the lines of scattered-1G are as many
# as make about that many bytes (lines of 20 to 120 characters).
HEX_BYTES = 1 << 30
AVERAGE_LINE = 71
# Bytes made at a time, each piece from a generator of its own.
HEX_PIECE = 16 << 20


def write_bytes_pair(paths, size):
    """Random bytes from the seed into the first file (and its copy); the
    second the same with a few runs inserted, deleted and changed, spread
    over the file."""
    edits = {}  # piece index: [(offset in the piece, kind, length)]
    random = bench.random.Random(bench.SEED + 7)
    pieces = max(size // HEX_PIECE, 1)
    for kind in ("insert", "delete", "change") * 3:
        piece = random.randrange(pieces)
        edits.setdefault(piece, []).append(
            (random.randrange(HEX_PIECE // 2), kind, random.choice((1, 100, 1000, 50_000))))
    with open(paths[0], "wb") as one, open(paths[1], "wb") as two, \
            open(paths[2], "wb") as copy:
        for piece in range((size + HEX_PIECE - 1) // HEX_PIECE):
            data = bench.random.Random(bench.SEED + 100 + piece).randbytes(
                min(HEX_PIECE, size - piece * HEX_PIECE))
            one.write(data)
            copy.write(data)
            other = bytearray(data)
            # From the piece's end back, so that each offset stays where it was.
            for at, kind, length in sorted(edits.get(piece, []), reverse=True):
                if kind == "insert":
                    other[at:at] = random.randbytes(length)
                elif kind == "delete":
                    del other[at:at + length]
                else:
                    other[at:at + length] = bytes(b ^ 0x5A for b in other[at:at + length])
            two.write(other)


def write(path, lines, end):
    with open(path, "wb") as f:
        for start in range(0, len(lines), 100_000):
            f.write(end.join(lines[start:start + 100_000]))
            f.write(end)


def make_pair(name, directory):
    """Writes the pair in a child process (this one stays small: the peak
    memory a child reports includes what its parent held at the fork)."""
    paths = (os.path.join(directory, name + ".1"), os.path.join(directory, name + ".2"))
    lines, form, end = PAIRS[name]
    if form == "bytes":
        paths += (os.path.join(directory, name + ".copy"),)
    if all(os.path.exists(p) for p in paths):
        return paths
    pid = os.fork()
    if pid == 0:
        try:
            if form == "bytes":
                write_bytes_pair(paths, HEX_BYTES)
                os._exit(0)
            if lines == 0:
                lines = HEX_BYTES // AVERAGE_LINE
            maker = bench.LineMaker(bench.SEED)
            base = maker.lines(lines)
            if form == "copy":
                other = base
            elif form == "block":
                other = base[:lines // 2] + bench.LineMaker(bench.SEED + 5).lines(1000) + \
                    base[lines // 2:]
            else:
                other = bench.scattered(base, maker, bench.random.Random(bench.SEED + 1))
            write(paths[0], base, end)
            write(paths[1], other, end)
            os._exit(0)
        except BaseException:
            os._exit(1)
    _, status = os.waitpid(pid, 0)
    if status != 0:
        sys.exit("load_bench: could not write the %s pair" % name)
    return paths


def on_terminal(argv, press_end=True, leave=b"\r"):
    """Runs argv on a new pseudo-terminal; gives (seconds to the first full
    frame or to the end, seconds of End (None when not pressed), peak
    bytes, exit code). `leave` is what is typed to end the program."""
    env = terminal_env()
    start = time.perf_counter()
    pid, fd = spawn(argv, env, COLS, ROWS)
    last = start
    idle = 0
    ended = False
    shown = b""  # the output until the full screen starts
    while idle < 4:
        ready, _, _ = select.select([fd], [], [], 0.005)
        if ready:
            try:
                data = os.read(fd, 1 << 16)
            except OSError:
                data = b""
            if not data:
                ended = True
                break
            last = time.perf_counter()
            idle = 0
            if FULL_SCREEN not in shown:
                shown = shown[-16:] + data
            continue
        if FULL_SCREEN not in shown:
            # Still loading or comparing: the program may sleep meanwhile
            # (reading a file), which is not yet the first frame.
            if process_state(pid) in ("Z", "X"):
                ended = True
                break
            continue
        state = process_state(pid)
        if state in ("Z", "X"):
            ended = True
            break
        idle = idle + 1 if state == "S" else 0
    end_seconds = None
    if not ended and press_end:
        # End: from the key to the last byte of the last screen.
        end_start = time.perf_counter()
        os.write(fd, TIMED_KEY)
        end_last = end_start
        idle = 0
        while idle < 4:
            ready, _, _ = select.select([fd], [], [], 0.005)
            if ready:
                try:
                    data = os.read(fd, 1 << 16)
                except OSError:
                    data = b""
                if not data:
                    ended = True
                    break
                end_last = time.perf_counter()
                idle = 0
                continue
            state = process_state(pid)
            if state in ("Z", "X"):
                ended = True
                break
            idle = idle + 1 if state == "S" and end_last > end_start else 0
        end_seconds = end_last - end_start
    if not ended:
        # ENTER leaves the viewer (q leaves less); sent again should a key
        # get lost, and the program is stopped after 30 s.
        deadline = time.monotonic() + 30
        while True:
            os.write(fd, leave)
            try:
                if select.select([fd], [], [], 0.2)[0]:
                    os.read(fd, 1 << 16)
            except OSError:
                pass
            if process_state(pid) in ("Z", "X"):
                break
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                break
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    return (last - start, end_seconds, usage.ru_maxrss * 1024,
            os.waitstatus_to_exitcode(status))


def timed(argv):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(argv, stdout=sink, stderr=sink)
        return time.perf_counter() - start


def build(target):
    directory = os.path.join(REPO, "build", "bench-load")
    subprocess.run(["cmake", "-S", REPO, "-B", directory, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DLTW_WERROR=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", directory, "--target", target], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(directory, "tools" if target == "ltw-phases" else "", target)


def viewer_runs(ltws, names, directory, runs):
    """Each ltw in turn, then cat and diff, --runs times; the medians."""
    print("%-14s %-8s %8s %9s %8s %9s %8s %8s %8s %8s %9s %8s %8s %6s" % (
        "pair", "ltw", "size MB", "ltw ms", "End ms", "start+End", "less ms", "x less",
        "cat ms", "diff ms", "x cat", "x diff", "peak MB", "x size"))
    for name in names:
        paths = make_pair(name, directory)
        a, b = paths[:2]
        size = os.path.getsize(a) + os.path.getsize(b)
        timed(["cat", a, b])  # warms the file cache
        rows = {label: [] for label, _ in ltws}
        tools = []
        anchors = []
        for _ in range(runs):
            for label, ltw in ltws:
                seconds, end, peak, code = on_terminal(
                    [ltw] + EXTRA_ARGS + PAIR_ARGS.get(name, []) + [a, b])
                want = 0 if name == "identical" else None
                if want is not None and code != want:
                    sys.exit("load_bench: ltw ended with %r on %s" % (code, name))
                rows[label].append((seconds, end, peak))
            less_s = on_terminal([LESS, a], press_end=False, leave=b"q")[0]
            tools.append((timed(["cat", a, b]), timed(["diff", a, b]), less_s))
            if len(paths) > 2:
                anchors.append(timed(["cmp", "-s", a, paths[2]]))
        cat_s = statistics.median(t[0] for t in tools)
        diff_s = statistics.median(t[1] for t in tools)
        less_s = statistics.median(t[2] for t in tools)
        target_s = max(3 * less_s, 0.030)
        for label, _ in ltws:
            ltw_s = statistics.median(r[0] for r in rows[label])
            ends = [r[1] for r in rows[label] if r[1] is not None]
            end_ms = "%8.1f" % (statistics.median(ends) * 1e3) if ends else "%8s" % "-"
            totals = [r[0] + r[1] for r in rows[label] if r[1] is not None]
            total_ms = "%9.1f" % (statistics.median(totals) * 1e3) if totals else "%9s" % "-"
            peak = statistics.median(r[2] for r in rows[label])
            print("%-14s %-8s %8.1f %9.1f %s %s %8.1f %8.2f %8.1f %8.1f %9.2f %8.2f %8.1f %6.2f" % (
                name, label, size / MB, ltw_s * 1e3, end_ms, total_ms, less_s * 1e3,
                ltw_s / target_s, cat_s * 1e3, diff_s * 1e3, ltw_s / cat_s, ltw_s / diff_s,
                peak / MB, peak / size), flush=True)
        if anchors:
            print("%-14s cmp -s on a byte-identical copy: %.1f ms" % (
                name, statistics.median(anchors) * 1e3), flush=True)


def breakdown(phases, names, directory, runs):
    for name in names:
        a, b = make_pair(name, directory)
        timed(["cat", a, b])
        outputs = [subprocess.run([phases, a, b], capture_output=True, text=True, check=True)
                   .stdout.split() for _ in range(runs)]
        fields = {}
        for out in outputs:
            for item in out:
                key, value = item.split("=")
                fields.setdefault(key, []).append(float(value))
        print("%-14s " % name + " ".join("%s %.1f ms" % (k, statistics.median(v))
                                        for k, v in fields.items()), flush=True)


def main():
    global HEX_BYTES, TIMED_KEY, EXTRA_ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ltw", help="the ltw to measure (default: build one)")
    parser.add_argument("--before", help="another ltw, measured in turns with the first")
    parser.add_argument("--phases", help="the ltw-phases tool (default: build one)")
    parser.add_argument("--runs", type=int, default=5, help="runs per pair (default 5)")
    parser.add_argument("--dir", help="where the pairs are written (and kept)")
    parser.add_argument("--pairs", default=",".join(p for p in PAIRS if p not in LARGE_PAIRS),
                        help="comma-separated pair names (hex and scattered-1G only when named)")
    parser.add_argument("--hex-mb", type=int, default=HEX_BYTES >> 20,
                        help="MiB of each file of the hex pair and of scattered-1G (default 1024)")
    parser.add_argument("--breakdown", action="store_true", help="time per phase instead")
    parser.add_argument("--args", default="",
                        help="switches for ltw on every pair, blank-separated (--args=--fold)")
    parser.add_argument("--key", default="End",
                        help="the key timed after the first screen: End, or the characters "
                        "typed (--key 2: the matching count, a comparison again)")
    args = parser.parse_args()
    TIMED_KEY = END_KEY if args.key == "End" else args.key.encode()
    EXTRA_ARGS = args.args.split()
    names = args.pairs.split(",")
    HEX_BYTES = args.hex_mb << 20
    directory = args.dir or tempfile.mkdtemp(prefix="ltw-load-bench-")
    os.makedirs(directory, exist_ok=True)
    if args.breakdown:
        phases = os.path.abspath(args.phases) if args.phases else build("ltw-phases")
        breakdown(phases, names, directory, args.runs)
    else:
        ltws = [("ltw", os.path.abspath(args.ltw) if args.ltw else build("ltw"))]
        if args.before:
            ltws.insert(0, ("before", os.path.abspath(args.before)))
        viewer_runs(ltws, names, directory, args.runs)
    if not args.dir:
        for name in names:
            for suffix in (".1", ".2", ".copy"):
                if os.path.exists(os.path.join(directory, name + suffix)):
                    os.remove(os.path.join(directory, name + suffix))
        os.rmdir(directory)
    return 0


if __name__ == "__main__":
    sys.exit(main())
