#!/usr/bin/env python3
"""Runs the built ltw-rows on small file pairs and checks the rows it prints
and its exit code: the whole path of loading, comparing and marking, as the
program itself takes it. Each case runs with -o (the rows of the
resynchronisation, as they were before each difference was lined up again
inside) and without it (REFINED holds the rows where the two differ).

usage: rows_e2e.py path/to/ltw-rows
"""
import os
import subprocess
import sys
import tempfile


def rows(*pairs):
    """Expected output: rows given as "=a|=a", "*b|-", ..., then the verdict."""
    out = []
    for pair in pairs:
        left, right = pair.split("|")

        def side(s):
            return "-\t" if s == "-" else s[0] + "\t" + s[1:]

        out.append(side(left) + "\t" + side(right))
    return out


def lines(*words):
    return "".join(w + "\n" for w in words).encode()


def counts(same, both, first_only, second_only, verdict="not identical"):
    """Expected output of --count."""
    return ["= =\t%d" % same, "* *\t%d" % both, "* -\t%d" % first_only,
            "- *\t%d" % second_only, "changed lines: %d" % (2 * both + first_only + second_only),
            verdict]


# 100 common lines, 150 lines only the second file has, 400 common lines.
BEFORE = ["line%d" % n for n in range(1, 101)]
BLOCK = ["block%d" % n for n in range(1, 151)]
AFTER = ["line%d" % n for n in range(101, 501)]
# 100 lines of 30,000 bytes with a run of blanks every three, no two alike:
# every line of one file is looked for among the other's. That took minutes
# while each look compressed both lines again, each run of blanks moving the
# rest of the line.
BLANK_RUNS = "a  " * 10000

# Two lines that share a hash in the comparison's index (the unit test
# SyncTest.CollidingLinesOfTheRowsToolCases finds them), so that every run
# of them has the same key: A's run starting at CAP_X and every run of B's
# lines CAP_Y are alike to the index, and each of B's lines is a candidate
# that fails its confirmation. The 6,400 lines "a" before CAP_X, found
# nowhere in B, let the window grow from 100 to 12,800 lines (B falls a
# whole window behind at each doubling); B's first line stands opposite
# CAP_X, and the next `candidates` lines are the candidates of each search
# for it, one search for each CAP_X. The search gives up at the cap of
# 10,000 candidates as soon as there are more; either way none is the way
# back, and A's run of CAP_Y pairs with B's first lines.
CAP_X, CAP_Y = "14754", "46188"
CAP_AHEAD = 6400


def cap_pair(searches, candidates):
    return (lines(*["a"] * CAP_AHEAD, *[CAP_X] * searches, *[CAP_Y] * 4),
            lines(*[CAP_Y] * (candidates + 4)))


def cap_counts(searches, candidates):
    return counts(4, 0, CAP_AHEAD + searches, candidates)


# B has 150 lines of its own before 600 common ones. The first window of
# 100 lines does not reach past them: A's lines stay different until the
# window has grown to 400 (at A's line 200). With -s the first window of
# 500 does.
SEARCHED_BLOCK = (lines(*["c%d" % n for n in range(1, 601)]),
                  lines(*["b%d" % n for n in range(1, 151)], *["c%d" % n for n in range(1, 601)]))

LONG = "x" * 250
CASES = [
    # name, first file, second file, arguments before the names, expected rows, exit code
    ("identical files", lines("a", "b", "c"), lines("a", "b", "c"), [],
     rows("=a|=a", "=b|=b", "=c|=c") + ["identical"], 0),
    ("changed line", lines("a", "b", "c", "d", "e"), lines("a", "X", "c", "d", "e"), [],
     rows("=a|=a", "*b|*X", "=c|=c", "=d|=d", "=e|=e") + ["not identical"], 1),
    ("extra line in the second file", lines("a", "b", "c", "d", "e"),
     lines("a", "b", "X", "c", "d", "e"), [],
     rows("=a|=a", "=b|=b", "-|*X", "=c|=c", "=d|=d", "=e|=e") + ["not identical"], 1),
    ("both empty", b"", b"", [], ["identical"], 0),
    ("line ends of every kind", b"a\r\nb\rc\n\rd", b"a\nb\nc\nd\n", [],
     rows("=a|=a", "=b|=b", "=c|=c", "=d|=d") + ["identical"], 0),
    ("a tab against eight blanks", b"\tx\n", b"        x\n", [],
     rows("*\\tx|*        x") + ["not identical"], 1),
    ("a tab against a tab", b"a\tx\n", b"a\tx\n", [], rows("=a\\tx|=a\\tx") + ["identical"], 0),
    ("-w: a tab against a blank", b"a\tx\n", b"a x\n", ["-w"],
     rows("=a\\tx|=a x") + ["identical"], 0),
    ("-m: a tab stays a tab", b"a\tx\n", b"a\x01x\n", ["-m"],
     [b"*\ta\\tx\t*\ta\x01x".decode("latin-1"), "not identical"], 1),
    ("a backslash written twice", b"a\\t\n", b"a\\t\n", [],
     rows("=a\\\\t|=a\\\\t") + ["identical"], 0),
    ("white space compressed with -w", lines("a  b", "c"), lines(" a b ", "c"), ["-w"],
     rows("=a  b|= a b ", "=c|=c") + ["identical"], 0),
    ("white space counts without -w", lines("a  b", "c"), lines(" a b ", "c"), [],
     rows("*a  b|* a b ", "=c|=c") + ["not identical"], 1),
    ("mask mode with -m", b"a\x80\n", b"a\xff\n", ["-m"],
     [b"=\ta\x80\t=\ta\xff".decode("latin-1"), "identical"], 0),
    ("matching line count from a switch", lines("a", "b", "Q", "d", "e", "f", "g", "h"),
     lines("a", "b", "R", "d", "Z", "f", "g", "h"), ["-1"],
     rows("=a|=a", "=b|=b", "*Q|*R", "=d|=d", "*e|*Z", "=f|=f", "=g|=g", "=h|=h")
     + ["not identical"], 1),
    ("default matching line count", lines("a", "b", "Q", "d", "e", "f", "g", "h"),
     lines("a", "b", "R", "d", "Z", "f", "g", "h"), [],
     rows("=a|=a", "=b|=b", "*Q|*R", "*d|*d", "*e|*Z", "=f|=f", "=g|=g", "=h|=h")
     + ["not identical"], 1),
    ("polarity reversed", lines(*"gaaadafe"), lines(*"adaf"), ["--reverse"],
     rows("*g|-", "*a|-", "*a|-", "=a|=a", "=d|=d", "=a|=a", "=f|=f", "*e|-")
     + ["not identical"], 1),
    ("polarity as loaded", lines(*"gaaadafe"), lines(*"adaf"), [],
     rows("*g|*a", "*a|*d", "*a|*a", "*a|*f", "*d|-", "*a|-", "*f|-", "*e|-")
     + ["not identical"], 1),
    ("lines differing past column 255", lines(LONG + "a" * 50, "z"), lines(LONG + "a" * 49 + "b", "z"),
     [], rows("*" + LONG + "aaaaa|*" + LONG + "aaaaa", "=z|=z") + ["not identical"], 1),
    ("case folded with -c", lines("Alpha", "BETA", "c"), lines("alpha", "beta", "C"), ["-c"],
     rows("=Alpha|=alpha", "=BETA|=beta", "=c|=C") + ["identical"], 0),
    ("case counts without -c", lines("Alpha", "b", "c", "d", "e"), lines("alpha", "b", "c", "d", "e"),
     [], rows("*Alpha|*alpha", "=b|=b", "=c|=c", "=d|=d", "=e|=e") + ["not identical"], 1),
    ("-c with -w: compressed, then folded", lines("A  B", "x"), lines(" a b", "X"), ["-cw"],
     rows("=A  B|= a b", "=x|=X") + ["identical"], 0),
    ("-c folds letters beyond ASCII in UTF-8 text", "\u00c4\n".encode(), "\u00e4\n".encode(),
     ["-c"], [b"=\t\xc3\x84\t=\t\xc3\xa4".decode("latin-1"), "identical"], 0),
    ("-c leaves code-page letters beyond ASCII as they are", b"\xc4\n", b"\xe4\n",
     ["-c"], [b"*\t\xc4\t*\t\xe4".decode("latin-1"), "not identical"], 1),
    ("-c: a code-page file beside a UTF-8 one, both through the fold table",
     "\u00c4\n\u00e4\n".encode(), b"\xc3\x84\n\xc3\x84\n\xff\n", ["-c"],
     [b"=\t\xc3\x84\t=\t\xc3\x84".decode("latin-1"),
      b"*\t\xc3\xa4\t*\t\xc3\x84".decode("latin-1"), b"-\t\t*\t\xff".decode("latin-1"),
      "not identical"], 1),
    ("--ignore-blank-lines: blank lines as same rows", lines("a", "", "b"),
     lines("", "a", "b", "  "), ["--ignore-blank-lines"],
     rows("-|=", "=a|=a", "=|-", "=b|=b", "-|=  ") + ["identical"], 0),
    ("--ignore-blank-lines counts them as same rows", lines("a", "", "b"), lines("a", "b", "x"),
     ["--ignore-blank-lines", "--count"], counts(3, 0, 0, 1, "not identical"), 1),
    ("long lines equal in full", lines(LONG + "a" * 50), lines(LONG + "a" * 50), [],
     rows("=" + LONG + "aaaaa|=" + LONG + "aaaaa") + ["identical"], 0),
    ("counts of a pair of identical files", lines("a", "b"), lines("a", "b"), ["--count"],
     counts(2, 0, 0, 0, "identical"), 0),
    ("a block of the searched file, window grown", *SEARCHED_BLOCK, ["--count"],
     counts(400, 200, 0, 150), 1),
    ("a block of the searched file, -s", *SEARCHED_BLOCK, ["--count", "-s"],
     counts(600, 0, 0, 150), 1),
    ("10,000 candidates: each tried", *cap_pair(1, 10000), ["--count"], cap_counts(1, 10000), 1),
    ("10,001 candidates: the search gives up at the cap", *cap_pair(1, 10001), ["--count"],
     cap_counts(1, 10001) + ["search ahead gave up at the cap of 10000 candidates 1 time"], 1),
    ("two searches give up at the cap", *cap_pair(2, 10001), ["--count"],
     cap_counts(2, 10001) + ["search ahead gave up at the cap of 10000 candidates 2 times"], 1),
    ("the cap told after the rows too", *cap_pair(1, 10001), [],
     rows(*["*a|-"] * CAP_AHEAD, "*%s|-" % CAP_X, *["=%s|=%s" % (CAP_Y, CAP_Y)] * 4,
          *["-|*" + CAP_Y] * 10001)
     + ["not identical", "search ahead gave up at the cap of 10000 candidates 1 time"], 1),
]

# The rows without -o where they differ from those with it: equal lines
# inside a difference stand level, the others pair in order.
REFINED = {
    "default matching line count":
    rows("=a|=a", "=b|=b", "*Q|*R", "=d|=d", "*e|*Z", "=f|=f", "=g|=g", "=h|=h")
    + ["not identical"],
    "polarity as loaded":
    rows("*g|-", "=a|=a", "*a|-", "*a|-", "=d|=d", "=a|=a", "=f|=f", "*e|-") + ["not identical"],
    "a block of the searched file, window grown": counts(600, 0, 0, 150),
    # Lined up again over the short run of equal rows between the
    # differences: the rows of either order.
    "polarity reversed":
    rows("*g|-", "=a|=a", "*a|-", "*a|-", "=d|=d", "=a|=a", "=f|=f", "*e|-") + ["not identical"],
}


def run(program, args):
    """The lines of standard output, the exit code and standard error."""
    done = subprocess.run([program] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=20)
    return (done.stdout.decode("latin-1").split("\n")[:-1], done.returncode,
            done.stderr.decode("latin-1"))


def first_difference(got, want):
    """Where two lists of lines part, with a few lines of each from there."""
    n = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), min(len(got), len(want)))
    return (f"  from line {n + 1} (of {len(got)} got, {len(want)} wanted):\n"
            f"  got:  {got[n:n + 3]!r}\n  want: {want[n:n + 3]!r}")


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        first = os.path.join(tmp, "first.txt")
        second = os.path.join(tmp, "second.txt")
        for name, one, two, args, expected, code in CASES:
            with open(first, "wb") as f:
                f.write(one)
            with open(second, "wb") as f:
                f.write(two)
            for obtuse in (True, False):
                want = expected if obtuse else REFINED.get(name, expected)
                got, rc, _ = run(program, (["-o"] if obtuse else []) + args + [first, second])
                if got != want or rc != code:
                    failures += 1
                    print(f"FAIL {name}{' (-o)' if obtuse else ''}: exit {rc} (want {code})")
                    if got != want:
                        print(first_difference(got, want))

        # Command lines and files the program refuses: exit code 2, nothing
        # on standard output, and the start of the message on standard error.
        missing = os.path.join(tmp, "missing.txt")
        usage = "usage: ltw-rows "
        refused = [("no arguments", [], usage),
                   ("a pattern as first name", ["*.txt"], usage),
                   ("--count without names", ["--count"], usage),
                   ("-s without names", ["-s"], usage),
                   ("--count with an unknown option", ["--count", "--bogus", first, second], usage),
                   ("missing second file", [first, missing], "ltw-rows: can't load file 2 "),
                   ("missing first file", [missing, first], "ltw-rows: can't load file 1 "),
                   ("--count with a missing second file", ["--count", first, missing],
                    "ltw-rows: can't load file 2 ")]
        for name, args, message in refused:
            got, rc, err = run(program, args)
            if rc != 2 or got or not err.startswith(message):
                failures += 1
                print(f"FAIL {name}: exit {rc} (want 2), output {got!r}, message {err!r}")

    if failures:
        print(f"{failures} case(s) failed")
        return 1
    print(f"{2 * len(CASES) + len(refused)} cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
