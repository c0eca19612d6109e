#!/usr/bin/env python3
"""The comparison written as text, -u and -y, run as a script runs the
program (standard output a pipe or a file):

- the round trip, as a property over random pairs of files (line ends of
  every kind mixed, no line end after the last line, empty files, NUL bytes,
  tabs, long lines): the unified diff that `ltw -u a b` writes, applied to a
  copy of a by GNU patch and by git apply, gives b byte for byte;
- headers and hunk ranges byte for byte as GNU diff writes them, on pairs
  both tools line up alike (context 0, 1, 3 and 10, hunks that merge where
  their context meets and those that stay apart);
- standard input as either file, exclusive switches, bad values, a full
  disk and a reader that goes away;
- -y against golden outputs (widths 40, 80 and 200, the same rows left
  out, no numbers, colour).

    unified_cases.py --program PATH [--runner CMD] [--rounds N] [--only NAME]
"""

import argparse
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import caserunner  # noqa: E402

SKIP = 77
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "side_by_side")
TIME = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9} [+-]\d{4}"


class Runner:
    def __init__(self, program, runner):
        self.command = shlex.split(runner) + [program] if runner else [program]
        self.wine = bool(runner)

    def run(self, args, cwd, stdin=None, stdout=subprocess.PIPE, env=None):
        done = self.run_once(args, cwd, stdin, stdout, env)
        # Under Wine on a loaded machine a program now and then ends having
        # written nothing at all (as the batch table has seen): such a run is
        # tried once more, unless its standard input was a stream it used up.
        if self.wine and not done.stdout and not done.stderr and not hasattr(stdin, "read"):
            done = self.run_once(args, cwd, stdin, stdout, env)
        return done.returncode, done.stdout, done.stderr

    def run_once(self, args, cwd, stdin, stdout, env):
        return subprocess.run(self.command + args, cwd=cwd, stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE, timeout=120, env=env)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# --- The round trip ---------------------------------------------------------

ENDS_PLAIN = [b"\n", b"\r\n"]
ENDS_ALL = [b"\n", b"\r\n", b"\r", b"\n\r"]


def random_line(rng):
    kind = rng.random()
    if kind < 0.05:
        return bytes(rng.choice(b"ab\t \x00\xff") for _ in range(rng.randint(256, 1200)))
    if kind < 0.15:
        return bytes(rng.choice(b"\t ab\x00") for _ in range(rng.randint(0, 6)))
    return rng.choice([b"alpha", b"beta", b"gamma", b"", b"delta\tx", b"eps", b"zeta",
                       b"line %d" % rng.randint(0, 40)])


def random_text(rng, lines, ends):
    data = b"".join(line + rng.choice(ends) for line in lines)
    if lines and rng.random() < 0.3:
        data = data.rstrip(b"\r\n")  # no line end after the last line
    return data


def random_pair(rng):
    ends = ENDS_ALL if rng.random() < 0.4 else ENDS_PLAIN
    if rng.random() < 0.1:
        ends = [rng.choice(ENDS_ALL)]
    lines = [random_line(rng) for _ in range(rng.randint(0, 40))]
    other = list(lines)
    for _ in range(rng.randint(0, 6)):
        at = rng.randint(0, len(other))
        step = rng.random()
        if step < 0.4:
            other[at:at] = [random_line(rng) for _ in range(rng.randint(1, 4))]
        elif step < 0.8:
            del other[at:at + rng.randint(1, 4)]
        else:
            other[at:at + 1] = [random_line(rng)]
    a = random_text(rng, lines, ends)
    b = random_text(rng, other, ends)
    if rng.random() < 0.1:
        b = a.replace(b"\r\n", b"\n")  # the same lines, other line ends
    if rng.random() < 0.05:
        a = b""
    return a, b


def round_trip(runner, work, a, b, context, tools):
    """The problem with one pair, or None."""
    for side in ("x", "y", "t"):
        shutil.rmtree(os.path.join(work, side), ignore_errors=True)
    write(os.path.join(work, "x", "f"), a)
    write(os.path.join(work, "y", "f"), b)
    write(os.path.join(work, "t", "f"), a)
    args = ["-u"] if context == 3 else ["--unified=%d" % context]
    code, diff, err = runner.run(args + ["x/f", "y/f"], work)
    if code not in (0, 1) or err:
        return "exit code %d, %r" % (code, err)
    if (code == 0) != (a == b):
        return "exit code %d for %s files" % (code, "equal" if a == b else "different")
    if code == 0:
        return None if diff == b"" else "output for equal files"
    patch_file = os.path.join(work, "d.patch")
    write(patch_file, diff)
    if "patch" in tools:
        out = os.path.join(work, "out")
        if os.path.exists(out):
            os.remove(out)
        with open(patch_file, "rb") as stdin:
            done = subprocess.run(["patch", "-s", "-o", out, "x/f"], cwd=work, stdin=stdin,
                                  capture_output=True)
        if done.returncode != 0:
            return "patch failed: %r" % (done.stdout + done.stderr)
        if read(out) != b:
            return "patch made %r" % read(out)
    if "git" in tools:
        zero = ["--unidiff-zero"] if context == 0 else []
        done = subprocess.run(["git", "apply", "--whitespace=nowarn"] + zero + [patch_file],
                              cwd=os.path.join(work, "t"), capture_output=True)
        if done.returncode != 0:
            return "git apply failed: %r" % done.stderr
        if read(os.path.join(work, "t", "f")) != b:
            return "git apply made %r" % read(os.path.join(work, "t", "f"))
    return None


def case_round_trip(runner, work, rounds, tools):
    rng = random.Random(1625)
    for i in range(rounds):
        a, b = random_pair(rng)
        context = rng.choice([3, 3, 0, 1, 10])
        problem = round_trip(runner, work, a, b, context, tools)
        if problem:
            return "round %d (context %d, a=%r, b=%r): %s" % (i, context, a, b, problem)
    return None


def case_round_trip_fixed(runner, work, tools):
    """Pairs that each hold one hard thing."""
    pairs = [
        (b"", b""), (b"", b"x"), (b"x", b""), (b"x\n", b"x"), (b"x", b"x\n"),
        (b"a\r\nb\r\n", b"a\nb\n"), (b"a\rb\rc", b"a\rB\rc"), (b"a\n\rb\n", b"a\n\rc\n"),
        (b"a\r\n\r\nb", b"a\r\n\r\nc"), (b"\x00\n\x00\x00\n", b"\x00\n\x01\n"),
        (b"t\tab\n" * 3, b"t\tab\nt        ab\nt\tab\n"), (b"q" * 5000 + b"\n", b"q" * 4999 + b"r\n"),
        (b"same\n" * 9 + b"end", b"same\n" * 9 + b"end\n"), (b"\r", b"\n"), (b"\n\r", b"\r\n"),
    ]
    for a, b in pairs:
        problem = round_trip(runner, work, a, b, 3, tools)
        if problem:
            return "a=%r, b=%r: %s" % (a, b, problem)
    return None


# --- Against GNU diff ---------------------------------------------------------


def unique_pairs():
    """Pairs of unique lines that both tools line up alike: changes apart by
    gaps around twice each context."""
    base = [b"line %d\n" % i for i in range(60)]
    pairs = []
    for gap in (0, 1, 2, 3, 4, 6, 7, 19, 20, 21, 22):
        other = list(base)
        other[10] = b"changed 10\n"
        if gap:
            other[10 + gap + 1] = b"changed second\n"
        pairs.append(("gap %d" % gap, base, other))
    inserted = base[:5] + [b"new\n", b"new 2\n"] + base[5:30] + base[33:]
    pairs.append(("insert and delete", base, inserted))
    pairs.append(("at both ends", base, [b"first\n"] + base[1:59] + [b"last"]))
    pairs.append(("all new", base[:3], [b"other\n"]))
    return pairs


def comparable(runner, output):
    """The output as it is compared with GNU diff's: ltw32 takes file times
    in steps of 100 ns, so under Wine the headers' times are left out."""
    if not runner.wine:
        return output
    return re.sub(TIME.encode(), b"TIME", output)


def case_against_diff(runner, work):
    for name, lines1, lines2 in unique_pairs():
        write(os.path.join(work, "a"), b"".join(lines1))
        write(os.path.join(work, "b"), b"".join(lines2))
        for context in (0, 1, 3, 10):
            code, ours, err = runner.run(["-1", "--unified=%d" % context, "a", "b"], work)
            theirs = subprocess.run(["diff", "-U", str(context), "a", "b"], cwd=work,
                                    capture_output=True).stdout
            ours, theirs = comparable(runner, ours), comparable(runner, theirs)
            if code != 1 or ours != theirs:
                return "%s, context %d: exit code %d\n%s\nGNU diff:\n%s" % (
                    name, context, code, ours.decode(errors="replace"),
                    theirs.decode(errors="replace"))
    return None


def case_loose_options(runner, work):
    """With -w, -c and -m equal lines are context from the first file, as
    GNU diff writes them with -b and -i."""
    write(os.path.join(work, "a"), b"One\nsame  here\nx\nTail\n")
    write(os.path.join(work, "b"), b"one\nsame here\ny\ntail\n")
    for switches, tool in ((["-c"], ["-i"]), (["-w", "-c"], ["-b", "-i"])):
        code, ours, _ = runner.run(["-1"] + switches + ["-u", "a", "b"], work)
        theirs = subprocess.run(["diff", "-u"] + tool + ["a", "b"], cwd=work,
                                capture_output=True).stdout
        ours, theirs = comparable(runner, ours), comparable(runner, theirs)
        if ours != theirs or code != 1:
            return "%s: %r, GNU diff %r" % (switches, ours, theirs)
    return None


def case_fold_viewer_only(runner, work):
    """--fold changes neither -u nor the verdict of -b."""
    write(os.path.join(work, "a"), b"".join(b"line %d\n" % i for i in range(40)))
    write(os.path.join(work, "b"), b"".join(b"line %d\n" % (i if i != 20 else 99)
                                            for i in range(40)))
    _, plain, _ = runner.run(["-u", "a", "b"], work)
    for switch in ("--fold", "--fold=0"):
        code, out, err = runner.run([switch, "-u", "a", "b"], work)
        if code != 1 or err or comparable(runner, out) != comparable(runner, plain):
            return "%s -u: exit code %d, %r, %r" % (switch, code, out, err)
    for pair, wanted in ((["a", "b"], 1), (["a", "a"], 0)):
        code, _, err = runner.run(["--fold", "-b"] + pair, work)
        if code != wanted:
            return "--fold -b %s: exit code %d, %r" % (pair, code, err)
    return None


def case_local_time(runner, work):
    """The headers' times are local, with the zone's offset at each file's
    last change (summer time or not), as GNU diff writes them under the
    same TZ. The times are whole 100 ns steps, which ltw32 keeps exactly."""
    write(os.path.join(work, "a"), b"1\n2\n")
    write(os.path.join(work, "b"), b"1\n3\n")
    winter = 1736000000 * 10**9 + 123456700  # 2025-01-04, +0100 in Berlin
    summer = 1751000000 * 10**9 + 987654300  # 2025-06-27, +0200
    os.utime(os.path.join(work, "a"), ns=(winter, winter))
    os.utime(os.path.join(work, "b"), ns=(summer, summer))
    for zone in ("Europe/Berlin", "Asia/Kolkata", "America/St_Johns", "UTC"):
        env = dict(os.environ, TZ=zone)
        code, ours, err = runner.run(["-u", "a", "b"], work, env=env)
        theirs = subprocess.run(["diff", "-u", "a", "b"], cwd=work, capture_output=True,
                                env=env).stdout
        if code != 1 or ours != theirs:
            return "TZ=%s: exit code %d %r\nGNU diff: %r" % (zone, code, ours + err, theirs)


def case_blank_lines(runner, work):
    """With --ignore-blank-lines a change made only of blank lines is left
    out, as GNU diff's -B leaves it out; blank lines beside a real change
    stay in its hunk. (GNU diff takes only empty lines as blank.)"""
    ten = b"".join(b"%c\n" % c for c in b"abcdefghij")
    pairs = [
        ("a blank line inserted", ten, ten.replace(b"b\n", b"\nb\n")),
        ("blank lines removed and added", b"a\n\n\nb\n" + ten, b"a\nb\n\n" + ten + b"\n"),
        ("a blank line beside a changed one", ten, ten.replace(b"g\n", b"X\n\n")),
        ("blank lines far from a change", b"\n" + ten + b"\n", ten.replace(b"e\n", b"E\n")),
    ]
    for name, one, two in pairs:
        write(os.path.join(work, "a"), one)
        write(os.path.join(work, "b"), two)
        done = subprocess.run(["diff", "-u", "-B", "a", "b"], cwd=work, capture_output=True)
        code, ours, _ = runner.run(["-1", "--ignore-blank-lines", "-u", "a", "b"], work)
        ours, theirs = comparable(runner, ours), comparable(runner, done.stdout)
        if ours != theirs or code != (1 if theirs else 0):
            return "%s: exit code %d, %r, GNU diff %r" % (name, code, ours, theirs)
    # -y: a blank line against nothing is a same row, left out with the others.
    write(os.path.join(work, "a"), b"a\nb\n")
    write(os.path.join(work, "b"), b"a\n\nb\n")
    for switches, want in (([], b"a    a\n\nb    b\n"), (["--suppress-common-lines"], b"")):
        code, out, _ = runner.run(["--ignore-blank-lines", "-n", "--side-by-side=7"] + switches
                                  + ["a", "b"], work)
        if code != 0 or out.replace(b"\r\n", b"\n") != want:
            return "-y %s: exit code %d, %r" % (switches, code, out)
    return None


# --- Standard input, the command line, output failures -----------------------


def case_standard_input(runner, work):
    """Standard input is read once, named "-" in its header, with the time
    of the run; the round trip holds from it too."""
    write(os.path.join(work, "a"), b"1\n2\n3\n")
    write(os.path.join(work, "b"), b"1\n3\n")
    with open(os.path.join(work, "a"), "rb") as stdin:
        code, out, err = runner.run(["-u", "-", "b"], work, stdin=stdin)
    lines = out.split(b"\n")
    if code != 1 or err or not lines[0].startswith(b"--- -\t") or \
            not re.fullmatch(TIME, lines[0][6:].decode()):
        return "-u - b: %d %r %r" % (code, out, err)
    with open(os.path.join(work, "b"), "rb") as stdin:
        code, out2, err = runner.run(["-u", "a", "-"], work, stdin=stdin)
    lines2 = out2.split(b"\n")
    if code != 1 or err or not lines2[1].startswith(b"+++ -\t") or lines2[2:] != lines[2:]:
        return "-u a -: %d %r %r" % (code, out2, err)
    with open(os.path.join(work, "a"), "rb") as stdin:
        code, out, err = runner.run(["-y", "--side-by-side=30", "-", "b"], work, stdin=stdin)
    want = b"   1 1             1 1\n   2 2        <\n   3 3             2 3\n"
    if code != 1 or out != want:
        return "-y - b: %d %r %r" % (code, out, err)
    return None


def case_command_line(runner, work):
    write(os.path.join(work, "a"), b"x\n")
    write(os.path.join(work, "b"), b"y\n")
    cases = [
        (["-u", "-y", "a", "b"], 2, b"", b"-u, -y and -b exclude each other"),
        (["-ub", "a", "b"], 2, b"", b"exclude each other"),
        (["-y", "--batch", "a", "b"], 2, b"", b"exclude each other"),
        (["--unified=x", "a", "b"], 2, b"", b"bad value in option --unified=x"),
        (["--side-by-side=0", "a", "b"], 2, b"", b"bad value in option --side-by-side=0"),
        (["--color=sometimes", "-y", "a", "b"], 2, b"", b"bad value in option --color=sometimes"),
        (["--suppress-common-lines=1", "-y", "a", "b"], 2, b"", b"bad value"),
        (["--fold=x", "-u", "a", "b"], 2, b"", b"bad value in option --fold=x"),
        (["-u", "a", "a"], 0, b"", b""),
        (["-y", "-n", "--side-by-side=11", "a", "a"], 0, b"x      x\n", b""),
        (["-u", "a", "nothere"], 2, b"", b"Can't load file 2 \"nothere\""),
        (["-u", "-z", "a", "nothere"], 2, b"", b""),
        (["-y", "-h", "-n", "--side-by-side=11", "a", "b"], 1, b"x    | y\n", b""),
    ]
    for args, code_wanted, out_wanted, err_wanted in cases:
        code, out, err = runner.run(args, work)
        if code != code_wanted or out != out_wanted or err_wanted not in err or \
                (not err_wanted and err):
            return "%s: exit code %d, %r, %r" % (args, code, out, err)
    return None


def case_output_failures(runner, work):
    write(os.path.join(work, "a"), b"".join(b"line %d\n" % i for i in range(200000)))
    write(os.path.join(work, "b"), b"".join(b"line %d\n" % (i * 2) for i in range(200000)))
    if os.path.exists("/dev/full"):
        for switch in ("-u", "-y"):
            with open("/dev/full", "wb") as full:
                code, _, err = runner.run([switch, "a", "b"], work, stdout=full)
            # Wine gives the Win32 text for a full disk.
            reason = b"standard output: " if runner.wine else b"standard output: No space left"
            if code != 2 or reason not in err:
                return "%s > /dev/full: %d %r" % (switch, code, err)
    for switch in ("-u", "-y"):
        done = subprocess.run(
            "%s %s a b | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}" % (
                " ".join(shlex.quote(c) for c in runner.command), switch),
            shell=True, executable="/bin/bash", cwd=work, capture_output=True, timeout=120)
        if done.returncode != 141:
            return "%s into a closed pipe: %d %r" % (switch, done.returncode, done.stderr)
    return None


# --- -y golden outputs --------------------------------------------------------

SIDE_A = ("alpha\nbeta\ttabbed\ngamma\n" + "same\n" * 5 +
          "wide: \u4e2d\u6587\u5b57 end\ncontrol \x1b[31m esc\nlong " + "x" * 150 + "\nomega\n")
SIDE_B = ("alpha\nBeta\ttabbed\n" + "same\n" * 5 +
          "wide: \u4e2d\u6587\u5b57 End\ncontrol \x1b[31m esc\nlong " + "x" * 150 + "\nnew\nomega\n")
GOLDEN = [
    ("w40", ["--side-by-side=40"]),
    ("w80", ["--side-by-side=80"]),
    ("w200", ["--side-by-side=200"]),
    ("w80_suppress", ["--side-by-side=80", "--suppress-common-lines"]),
    ("w80_no_numbers", ["--side-by-side=80", "-n"]),
    ("w80_color", ["--side-by-side=80", "--color=always"]),
    ("w40_color_suppress", ["--side-by-side=40", "--color=always", "--suppress-common-lines"]),
    ("default_width", ["-y"]),
    # Folding is the viewer's alone: -y writes every same row.
    ("w80", ["--side-by-side=80", "--fold=0"]),
]


def case_side_by_side(runner, work, update):
    write(os.path.join(work, "a"), SIDE_A.encode())
    write(os.path.join(work, "b"), SIDE_B.encode())
    for name, args in GOLDEN:
        code, out, err = runner.run(args + ["a", "b"], work)
        path = os.path.join(FIXTURES, name + ".txt")
        if update:
            write(path, out)
        if code != 1 or err or out != read(path):
            return "%s: exit code %d, %r\n%s" % (name, code, err, out.decode(errors="replace"))
    # NO_COLOR and a pipe: no colour unless asked for.
    env_out = subprocess.run(runner.command + ["--side-by-side=80", "a", "b"], cwd=work,
                             capture_output=True, env=dict(os.environ, NO_COLOR="1")).stdout
    if b"\x1b[0;" in env_out:
        return "colour into a pipe"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", default="")
    parser.add_argument("--rounds", type=int, default=300)
    parser.add_argument("--update", action="store_true", help="write the golden outputs anew")
    options, program = caserunner.parse_options(parser)
    if program is None:
        return 1
    runner = Runner(program, options.runner)
    tools = [t for t in ("patch", "git") if shutil.which(t)]
    if not tools or not shutil.which("diff"):
        print("GNU patch, git or diff missing")
        return SKIP
    cases = [
        ("round trip, random pairs", lambda w: case_round_trip(runner, w, options.rounds, tools)),
        ("round trip, one hard thing each", lambda w: case_round_trip_fixed(runner, w, tools)),
        ("headers and hunks as GNU diff's", lambda w: case_against_diff(runner, w)),
        ("-w -c: equal lines as context", lambda w: case_loose_options(runner, w)),
        ("--fold: the viewer's alone", lambda w: case_fold_viewer_only(runner, w)),
        ("header times in the local zone", lambda w: case_local_time(runner, w)),
        ("--ignore-blank-lines: changes of blank lines left out",
         lambda w: case_blank_lines(runner, w)),
        ("standard input as either file", lambda w: case_standard_input(runner, w)),
        ("command lines", lambda w: case_command_line(runner, w)),
        ("a full disk and a closed pipe", lambda w: case_output_failures(runner, w)),
        ("-y golden outputs", lambda w: case_side_by_side(runner, w, options.update)),
    ]
    failed = False
    for name, case in cases:
        if options.only and options.only != name:
            continue
        work = tempfile.mkdtemp(prefix="ltw-unified-")
        try:
            failed |= caserunner.report(name, case(work))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
