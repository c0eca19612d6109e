#!/usr/bin/env python3
"""Bad inputs for the real ltw, as a table: each case with the exit code and
the standard output it must give, every run under a timeout.

Into a pipe (no terminal, no standard input): a missing file, a directory, a
file the user may not read (run as an unprivileged user), a FIFO fed by a
writer, files with NUL bytes, a file with every byte value, a 1 MiB line,
lines of 254, 255 and 256 characters and a tab at column 252, each mix of
line ends (also split between two reads), a name with escape sequences,
UTF-8 text and a UTF-8 name holding a right-to-left override (U+202E) and a
C1 control (U+009B, CSI) as UTF-8, and output into a pipe that closes early.

Into a pipe, in bounded time: inputs that never end (FIFOs whose writers
never stop: random bytes, lines, an endless line of NUL bytes), and a FIFO
with no writer yet ("Please wait..." shows before its open waits).

In tmux (a real terminal): a file name holding escape sequences, a carriage
return, a bell and a backspace is shown as glyphs and changes nothing on the
terminal; a file too big for an address-space limit ends with exit code 3
and the terminal intact, and so does the terminal library running out of
memory as the viewer starts (--alloc-fault: a preloaded library that fails
one allocation). In the viewer, a UTF-8 file and a UTF-8 name holding a
right-to-left override, a C1 CSI and ESC show them as visible marks: none
reaches the terminal, whose title, modes and screen stay as they were.

On a pseudo-terminal (tests/ptyrun.py): key sequences split as a slow link splits
them, with and without ESCDELAY; -p with output into a file (no wait), on
the terminal and on one that cannot move its cursor (a wait); standard
descriptors closed at start; TERM=dumb, unset or unknown (plain text only);
a terminal of 65535 x 65535 cells, at start and as a resize of the viewer,
under an address-space limit.

    bad_inputs.py --program PATH [--alloc-fault LIBRARY]

Exit status 77 (skipped) when the program is missing. Cases that need what
the machine lacks (an unprivileged user, tmux, prlimit, a build without the
sanitizers) say "skip".
"""

import argparse
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tmux"))
import tmuxdriver  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import caserunner  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import ptyrun  # noqa: E402

SKIP = 77
TIMEOUT = 60
TERMINAL_TIMEOUT = 30.0  # each wait for the screen in tmux

WAIT = "Please wait, loading and comparing..."
CLOSING = "Linetwin: two files, one view"


def centred(text):
    left = (79 - len(text)) // 2
    return (" " * left + text).ljust(79)


def progress(name, end="Ok"):
    """A progress line into a pipe: no spinner, no backspace."""
    return '"%s"  loading %s\n' % (name, end)


def verdict(a, b, word=""):
    return '\n"%s" and "%s" are %sidentical\n' % (a, b, word)


def cant_load(digit, name, reason):
    return '\nCan\'t load file %d "%s": %s\n\n' % (digit, name, reason)


def closing():
    return "\n" + centred(CLOSING) + "\n\n"


def compared(a, b, code):
    """The whole output of a batch run that loads and compares both files."""
    return (WAIT + "\n" + progress(a) + progress(b)
            + verdict(a, b, "" if code == 0 else "not ") + closing())


class Scratch:
    def __init__(self, root):
        self.root = root

    def path(self, name):
        return os.path.join(self.root, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("latin-1"))
        return self.path(name)


@dataclass
class Case:
    name: str
    first: bytes
    second: bytes
    code: int
    switches: tuple = ("-b",)


X = b"x"
EVERY_BYTE = bytes(range(256))
# UTF-8 text with a right-to-left override, a C1 CSI as UTF-8, a left-to-right
# isolate, an ESC sequence and a letter beyond ASCII.
RLO = "\u202e"
C1_CSI = "\u009b"
UTF8_CONTROLS = ("abc %sevil %s31m \u2066x \x1b[2J K\u00f6ln\n" % (RLO, C1_CSI)).encode()

# Two files each; the output is the load, the verdict and the closing line.
PAIRS = [
    Case("NUL bytes, identical", b"a\0b\n\0\0\nend\0", b"a\0b\r\n\0\0\r\nend\0", 0),
    Case("NUL bytes, differing after the NUL", b"a\0b\n", b"a\0c\n", 1),
    Case("NUL byte against a shorter line", b"a\0\n", b"a\n", 1),
    Case("every byte value, identical", EVERY_BYTE * 2, EVERY_BYTE * 2, 0),
    Case("every byte value, one changed", EVERY_BYTE, EVERY_BYTE.replace(b"\x80", b"\x81"), 1),
    Case("every byte value, one changed, mask mode", EVERY_BYTE,
         EVERY_BYTE.replace(b"\x80", b"\x81"), 0, ("-b", "-m")),
    Case("1 MiB line, identical", X * (1 << 20) + b"\n", X * (1 << 20), 0),
    Case("1 MiB line, differing in its last byte", X * (1 << 20), X * ((1 << 20) - 1) + b"y", 1),
    Case("254 characters", X * 254 + b"\n", X * 254 + b"\r\n", 0),
    Case("255 characters", X * 255 + b"\n", X * 255, 0),
    Case("256 characters", X * 256 + b"\n", X * 256, 0),
    Case("255 against 256 characters", X * 255 + b"\n", X * 256 + b"\n", 1),
    Case("254 against 255 characters", X * 254 + b"\n", X * 255 + b"\n", 1),
    Case("tab at column 252 against eight blanks", X * 251 + b"\ty\n", X * 251 + b" " * 8 + b"y\n",
         1),
    Case("tab at column 252 against a tab", X * 251 + b"\ty\n", X * 251 + b"\ty", 0),
    Case("tab at column 256 against a tab", X * 255 + b"\ty\n", X * 255 + b"\ty", 0),
    Case("tab at column 256, differing after it", X * 255 + b"\ty\n", X * 255 + b"\tz\n", 1),
    Case("tab at column 252, -w, against eight blanks", X * 251 + b"\ty\n",
         X * 251 + b" " * 8 + b"y\n", 0, ("-b", "-w")),
    Case("tab at column 252, differing after it", X * 251 + b"\ty\n", X * 251 + b" " * 8 + b"z\n",
         1),
    Case("tab at column 252 against one blank", X * 251 + b"\ty\n", X * 251 + b" y\n", 1),
    Case("line ends: CR LF, LF CR, CR, LF", b"a\r\nb\n\rc\rd\ne", b"a\nb\nc\nd\ne\n", 0),
    Case("line ends: two CRs are two lines", b"a\r\rb", b"a\n\nb\n", 0),
    Case("line ends: LF CR LF is a line end and an empty line", b"a\n\r\nb", b"a\n\nb", 0),
    Case("line ends: CR LF split between two reads", X * 32767 + b"\r\ny\n", X * 32767 + b"\ny\n",
         0),
    Case("line ends: LF CR split between two reads", X * 32767 + b"\n\ry\n", X * 32767 + b"\ny\n",
         0),
    Case("line ends: CR CR split between two reads", X * 32767 + b"\r\ry\n",
         X * 32767 + b"\n\ny\n", 0),
    Case("line ends: an empty last line is a line", b"a\n\n", b"a\n", 1),
    Case("line ends: none at the end", b"a\nb", b"a\nb\n", 0),
    Case("UTF-8 with RLO, C1 CSI and ESC, identical", UTF8_CONTROLS * 3,
         UTF8_CONTROLS.replace(b"\n", b"\r\n") * 3, 0),
    Case("UTF-8 with RLO, C1 CSI and ESC, the override changed", UTF8_CONTROLS,
         UTF8_CONTROLS.replace(RLO.encode(), "\u202d".encode()), 1),
    Case("UTF-8 with RLO, C1 CSI and ESC, mask mode", UTF8_CONTROLS,
         UTF8_CONTROLS.replace(RLO.encode(), "\u202d".encode()), 0, ("-b", "-m")),
]


def run(command, **kwargs):
    # A new session has no controlling terminal, so no key wait can block.
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT, start_new_session=True,
                          **kwargs)


def check(result, code, stdout):
    problems = []
    if result.returncode != code:
        problems.append("exit code %d, expected %d" % (result.returncode, code))
    # Into a pipe a long load writes no spinner steps: the bytes are exact.
    got = result.stdout.decode("latin-1")
    if got != stdout:
        problems.append("standard output differs:\n  got      %r\n  expected %r"
                        % (got[:2000], stdout[:2000]))
    if result.stderr:
        problems.append("standard error: %r" % result.stderr.decode("latin-1")[:2000])
    return "; ".join(problems)


def pair_case(case):
    def test(program, scratch):
        a = scratch.write("first.txt", case.first)
        b = scratch.write("second.txt", case.second)
        return check(run([program, *case.switches, a, b]), case.code, compared(a, b, case.code))
    return test


def missing_file(program, scratch):
    a = scratch.write("a.txt", "a\n")
    missing = scratch.path("missing.txt")
    return check(run([program, "-b", missing, a]), 2, WAIT + "\n" + cant_load(1, missing, "No such file or directory")
                 + closing())


def directory(program, scratch):
    a = scratch.write("a.txt", "a\n")
    folder = scratch.path("folder")
    os.mkdir(folder)
    return check(run([program, "-b", a, folder + "/"]), 2,
                 WAIT + "\n" + progress(a) + cant_load(2, folder + "/a.txt", "No such file or directory")
                 + closing()) or \
        check(run([program, "-b", folder, a]), 2,
              "\nA folder is compared with a folder, not with a file: \"%s\"\n\n" % a + closing())


def unprivileged_prefix():
    """A command prefix that runs a program as an unprivileged user, or None."""
    if os.getuid() != 0:
        return []
    for prefix in (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"],
                   ["runuser", "-u", "nobody", "--"]):
        if shutil.which(prefix[0]) is None:
            continue
        try:
            probe = subprocess.run(prefix + ["id", "-u"], capture_output=True, timeout=TIMEOUT)
        except OSError:
            continue
        if probe.returncode == 0 and probe.stdout.strip() not in (b"", b"0"):
            return prefix
    return None


def unreadable_file(program, scratch):
    prefix = unprivileged_prefix()
    if prefix is None:
        return "skip: no way to run as an unprivileged user"
    os.chmod(scratch.root, 0o755)
    a = scratch.write("a.txt", "a\n")
    secret = scratch.write("secret.txt", "b\n")
    os.chmod(a, 0o644)
    os.chmod(secret, 0o000)
    return check(run(prefix + [program, "-b", a, secret]), 2,
                 WAIT + "\n" + progress(a) + cant_load(2, secret, "Permission denied") + closing()) or \
        check(run(prefix + [program, "-b", secret, a]), 2,
              WAIT + "\n" + cant_load(1, secret, "Permission denied") + closing())


def fifo(program, scratch):
    """A FIFO whose writer sends the text in pieces, each a few lines and a
    part of one, and then closes: read to its end, equal to the file."""
    text = b"".join(b"line %d\r\n" % i for i in range(3000))
    a = scratch.write("a.txt", text)
    pipe = scratch.path("fifo")
    os.mkfifo(pipe)

    def feed():
        with open(pipe, "wb", buffering=0) as out:
            for start in range(0, len(text), 4999):
                out.write(text[start:start + 4999])

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    problem = check(run([program, "-b", pipe, a]), 0, compared(pipe, a, 0))
    writer.join(TIMEOUT)
    return problem


def fifo_without_writer(program, scratch):
    """A FIFO nobody writes to yet: "Please wait..." shows before the open
    waits for a writer; then the writer comes and the run ends."""
    a = scratch.write("a.txt", "a\n")
    pipe = scratch.path("fifo")
    os.mkfifo(pipe)
    process = subprocess.Popen([program, "-b", pipe, a], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    shown = []
    reader = threading.Thread(target=lambda: shown.append(process.stdout.readline()), daemon=True)
    reader.start()
    reader.join(TIMEOUT)
    problems = []
    if shown != [(WAIT + "\n").encode()]:
        problems.append("before a writer came the output was %r" % shown)
    with open(pipe, "wb") as out:
        out.write(b"a\n")
    try:
        rest, errors = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return "; ".join(problems + ["no end after the writer came"])
    if process.returncode != 0:
        problems.append("exit code %d, expected 0" % process.returncode)
    if (b"".join(shown) + rest).decode("latin-1") != compared(pipe, a, 0):
        problems.append("standard output %r" % rest)
    if errors:
        problems.append("standard error: %r" % errors)
    return "; ".join(problems)


def endless_fifo(scratch, name, chunk):
    """A FIFO whose writer writes chunk over and over until its reader is
    gone; the FIFO's name and the writer's thread."""
    pipe = scratch.path(name)
    os.mkfifo(pipe)

    def feed():
        try:
            with open(pipe, "wb") as out:
                while True:
                    out.write(chunk)
        except OSError:
            pass  # the reader is gone

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    return pipe, writer


def endless_inputs(program, scratch):
    """Inputs that never end: once the verdict is known a file that is not
    a regular file is not read further, so each run ends (bounded by the
    timeout: the case tests that it ends, not how fast). A device such as
    /dev/urandom or /dev/zero is refused unopened; the same endless bytes
    come from FIFOs."""
    a = scratch.write("a.txt", "a\n")
    problems = []
    # Random bytes, in either place.
    for place in (2, 1):
        random, writer = endless_fifo(scratch, "random%d" % place, os.urandom(65536))
        first, second = (a, random) if place == 2 else (random, a)
        problems.append(check(run([program, "-b", first, second]), 1,
                              WAIT + "\n" + progress(first) + progress(second)
                              + verdict(first, second, "not ") + closing()))
        writer.join(TIMEOUT)
    # A pipe whose writer never stops.
    pipe, writer = endless_fifo(scratch, "fifo", b"y\n" * 4096)
    result = run([program, "-b", a, pipe])
    problems.append(check(result, 1, WAIT + "\n" + progress(a) + progress(pipe)
                          + verdict(a, pipe, "not ") + closing()))
    writer.join(TIMEOUT)
    # An endless line (NUL bytes without a line end): past 1 GiB a line
    # counts as out of memory (exit code 3), long before the machine's
    # memory is gone. Run under a limit of 4 GiB, so that a run without
    # that bound ends too (at the limit, having held far more than 1.5 GiB).
    if shutil.which("prlimit") is not None and not os.environ.get("LTW_SANITIZED"):
        for place in (2, 1):
            zero, writer = endless_fifo(scratch, "zero%d" % place, bytes(65536))
            first, second, lines = ((a, zero, progress(a) + progress(zero, "")) if place == 2
                                    else (zero, a, progress(zero, "")))
            result = run(["prlimit", "--as=%d" % (4 << 30), program, "-b", first, second])
            problems.append(check(result, 3, WAIT + "\n" + lines + "\nOut of memory !\n\n"
                                  + closing()))
            writer.join(TIMEOUT)
            held = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
            if held > 2 << 30:
                problems.append("an endless line held %d MiB" % (held >> 20))
    return "; ".join(p for p in problems if p)


def escape_name_into_pipe(program, scratch):
    """Into a pipe a name's bytes go out unchanged."""
    name = scratch.path("esc\x1b]0;owned\x07\x1b[2J\rx.txt")
    with open(name, "wb") as f:
        f.write(b"a\n")
    b = scratch.write("b.txt", "a\n")
    return check(run([program, "-b", name, b]), 0, compared(name, b, 0))


def utf8_name_into_pipe(program, scratch):
    """Into a pipe a UTF-8 name with an override and a C1 CSI goes out
    byte for byte."""
    name = scratch.path("rlo-%stxt.exe-%s31m" % (RLO, C1_CSI))
    with open(name.encode(), "wb") as f:
        f.write(b"a\n")
    b = scratch.write("b.txt", "a\n")
    # The bytes of the output, as check() reads them (one character a byte).
    expected = compared(name, b, 0).encode().decode("latin-1")
    return check(run([program, "-b", name.encode(), b]), 0, expected)


def closed_pipe(program, scratch):
    """Output into a pipe whose reader is gone: the run ends at once with
    status 141 (128 + SIGPIPE), SIGPIPE ignored or not; here a long load,
    whose progress line is written every hundred lines, ends at its first
    write instead of loading on."""
    big = scratch.write("big.txt", b"".join(b"%d\n" % i for i in range(200000)))
    problems = []
    for ignored in (False, True):
        read_end, write_end = os.pipe()
        os.close(read_end)

        def child_setup(ignored=ignored):
            signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignored else signal.SIG_DFL)

        result = subprocess.run([program, "-b", big, big], stdin=subprocess.DEVNULL,
                                stdout=write_end, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                start_new_session=True, preexec_fn=child_setup,
                                restore_signals=False)
        os.close(write_end)
        # Killed by SIGPIPE, or ended with 141 after putting the terminal back.
        if result.returncode not in (-signal.SIGPIPE, 128 + signal.SIGPIPE):
            problems.append("SIGPIPE %s: exit status %d"
                            % ("ignored" if ignored else "default", result.returncode))
        if result.stderr:
            problems.append("standard error: %r" % result.stderr.decode("latin-1")[:2000])
    # And as a shell pipeline: it ends, with the verdict or with 141.
    a = scratch.write("a.txt", "a\n")
    b = scratch.write("b.txt", "b\n")
    result = run(["bash", "-c", '"$0" -b "$1" "$2" | head -c 1; echo " ${PIPESTATUS[0]}"',
                  program, a, b])
    out = result.stdout.decode("latin-1")
    if out not in ("P 1\n", "P 141\n"):
        problems.append("ltw -b a b | head -c 1 gave %r" % out)
    return "; ".join(problems)


# --- On a terminal, in tmux ---------------------------------------------------------

def tmux_or_skip():
    if shutil.which("tmux") is None:
        return None
    return tmuxdriver.Tmux("ltwbad", timeout=TERMINAL_TIMEOUT)


def ended_and_restored(run_, title, code):
    """What is wrong with how a run in tmux ended: its exit status other
    than code, the terminal not as before it."""
    problems = []
    status = run_.status()
    if status != code:
        problems.append("exit status %d, expected %d" % (status, code))
    try:
        run_.check_restored(title)
    except tmuxdriver.Failure as failure:
        problems.append(str(failure))
    return problems


def escape_name_on_terminal(program, scratch):
    """A name holding an OSC title change, a clear-screen sequence, a bell, a
    backspace and a carriage return: on the terminal each byte is a glyph;
    the title, the screen, the modes and the cursor stay as they were."""
    tmux = tmux_or_skip()
    if tmux is None:
        return "skip: tmux is not installed"
    try:
        name = scratch.path("n\x1b]0;owned\x07\x1b[2J\x08\r\x1b[31mred.txt")
        with open(name, "wb") as f:
            f.write(b"a\n")
        b = scratch.write("b.txt", "a\r\n")
        title = tmux.flag("pane_title")
        run_ = tmuxdriver.Run(tmux, scratch.root, "%s -b \"$(cat %s)\" %s" % (
            program, scratch.write("name", name.encode("latin-1")), b), marker="earlier line")
        problems = ended_and_restored(run_, title, 0)
        glyphs = "n←]0;owned•←[2J◘♪←[31mred.txt"
        text = tmux.text()
        if text.count('"%s/%s"  loading Ok' % (scratch.root, glyphs)) != 1:
            problems.append("the name is not shown as glyphs on its progress line:\n" + text)
        if '"%s/%s" and' % (scratch.root, glyphs) not in text:
            problems.append("the name is not shown as glyphs in the verdict:\n" + text)
        return "; ".join(problems)
    finally:
        tmux.close()


def utf8_controls_in_viewer(program, scratch):
    """The viewer on a UTF-8 file holding an override, a C1 CSI, an isolate
    and ESC, named with an override and a C1 CSI: each control shows as a
    visible mark (ESC as its glyph), none reaches the terminal; the title,
    the modes and the shell's screen stay as they were."""
    tmux = tmux_or_skip()
    if tmux is None:
        return "skip: tmux is not installed"
    try:
        name = "rlo-%stxt-%s31m.txt" % (RLO, C1_CSI)
        with open(scratch.path(name).encode(), "wb") as f:
            f.write(UTF8_CONTROLS + b"same\n")
        b = scratch.write("b.txt",
                          UTF8_CONTROLS.replace(RLO.encode(), "\u202d".encode()) + b"same\n")
        title = tmux.flag("pane_title")
        run_ = tmuxdriver.Run(tmux, scratch.root, "%s \"$(cat %s)\" %s" % (
            program, scratch.write("name", scratch.path(name).encode()), b),
            marker="earlier line")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        problems = []
        text = tmux.text()
        marked = "abc \ufffdevil \ufffd31m \ufffdx \u2190[2J K\u00f6ln"
        if text.count(marked) != 2:
            problems.append("the controls are not shown as marks in both panes:\n" + text)
        if "rlo-\ufffdtxt-\ufffd31m.txt" not in tmux.row(2):
            problems.append("the name is not shown with marks: " + tmux.row(2))
        if any(c in text for c in (RLO, C1_CSI, "\u2066", "\x1b")):
            problems.append("a control reached the terminal:\n" + text)
        tmux.keys("Escape")
        problems += ended_and_restored(run_, title, 1)
        return "; ".join(problems)
    finally:
        tmux.close()


def big_files(scratch):
    # Short lines cost far more in memory than on disk: these two files take
    # several times the address space allowed below. They differ in their
    # last line (identical files would be read side by side, never loaded).
    block = "".join("%07d\n" % i for i in range(100000)).encode()
    names = []
    for name in ("big1.txt", "big2.txt"):
        with open(scratch.path(name), "wb") as out:
            for _ in range(30):
                out.write(block)
            if name == "big2.txt":
                out.write(b"one more\n")
        names.append(scratch.path(name))
    return names


def address_limit_on_terminal(program, scratch):
    """Too big for the address space allowed: "Out of memory !", exit code 3,
    and the terminal as it was."""
    if os.environ.get("LTW_SANITIZED"):
        return "skip: the sanitizers reserve more address space than any limit allows"
    if shutil.which("prlimit") is None:
        return "skip: prlimit not found"
    tmux = tmux_or_skip()
    if tmux is None:
        return "skip: tmux is not installed"
    try:
        first, second = big_files(scratch)
        title = tmux.flag("pane_title")
        run_ = tmuxdriver.Run(tmux, scratch.root, "prlimit --as=%d %s %s %s" % (
            96 * 1024 * 1024, program, first, second))
        problems = ended_and_restored(run_, title, 3)
        if "Out of memory !" not in tmux.text():
            problems.append("no \"Out of memory !\":\n" + tmux.text())
        return "; ".join(problems)
    finally:
        tmux.close()


def terminal_library_out_of_memory(program, scratch):
    """The terminal library runs out of memory as the viewer starts (one
    allocation failed by a preloaded library: in fdopen, then in newterm):
    "Out of memory !", exit code 3, and the terminal as it was."""
    if ALLOC_FAULT is None:
        return "skip: no allocation-fault library (a sanitized build)"
    tmux = tmux_or_skip()
    if tmux is None:
        return "skip: tmux is not installed"
    try:
        a = scratch.write("a.txt", "same\nold\n")
        b = scratch.write("b.txt", "same\nnew\n")
        problems = []
        for fail_at in (1, 2):
            title = tmux.flag("pane_title")
            run_ = tmuxdriver.Run(tmux, scratch.root, "env LD_PRELOAD=%s LTW_FAIL_ALLOC=%d %s %s %s" % (
                ALLOC_FAULT, fail_at, program, a, b), marker="before run %d" % fail_at)
            problems += ["allocation %d: %s" % (fail_at, p)
                         for p in ended_and_restored(run_, title, 3)]
            if tmux.text().count("Out of memory !") != fail_at:
                problems.append("allocation %d: no \"Out of memory !\":\n%s"
                                % (fail_at, tmux.text()))
        return "; ".join(problems)
    finally:
        tmux.close()


# --- On a pseudo-terminal ---------------------------------------------------------------

def viewer_pair(scratch):
    """Two files that differ in one line, long enough that Down scrolls."""
    lines = ["line %d\n" % i for i in range(100)]
    old = scratch.write("old.txt", "".join(lines))
    lines[3] = "LINE 3\n"
    return old, scratch.write("new.txt", "".join(lines))


def viewer_up(output):
    return b"F1=Help" in output


@dataclass
class KeyTiming:
    name: str
    escdelay: object  # the ESCDELAY value, or None for none
    split_ms: int     # the time between a Down key's ESC and the rest of it
    code: int         # 0: the split key was a Down and ENTER left; 1: ESC came alone


# A key sequence split as a slow remote link splits it: the wait for the
# rest of a sequence survives it by default, and ESCDELAY sets it as in
# curses programs.
# (A split of 50 ms: more than the 40 ms the wait once was, well inside the
# default of 100 ms on a busy machine.)
KEY_TIMINGS = [
    KeyTiming("Down split by 50 ms, default wait", None, 50, 0),
    KeyTiming("Down split by 300 ms, ESCDELAY=800", "800", 300, 0),
    KeyTiming("Down split by 150 ms, ESCDELAY=10: a lone ESC", "10", 150, 1),
    KeyTiming("Down split by 50 ms, ESCDELAY not a number: the default", "fast", 50, 0),
    KeyTiming("a lone ESC, default wait", None, -1, 1),
]


def key_timing_case(case):
    def test(program, scratch):
        a, b = viewer_pair(scratch)
        env = {} if case.escdelay is None else {"ESCDELAY": case.escdelay}
        with ptyrun.PtyRun([program, a, b], env=env, timeout=TIMEOUT) as run_:
            run_.wait_for(viewer_up, "the viewer")
            run_.send(b"\x1b")
            if case.split_ms >= 0:
                time.sleep(case.split_ms / 1000.0)  # the link's delay is the case itself
                shown = len(run_.output())
                run_.send(b"OB")
                # ENTER once the viewer has answered (a scroll, or its end):
                # keys typed ahead of a redraw are dropped.
                try:
                    run_.wait_for(lambda output: len(output) > shown, "the viewer's answer")
                    run_.send(b"\r")
                except ptyrun.PtyFailure:
                    pass  # it ended: the exit status tells how
            status = run_.status()
            problems = []
            if status != case.code:
                problems.append("exit status %d, expected %d" % (status, case.code))
            if not run_.modes_restored():
                problems.append("the terminal's modes are not as before")
            return "; ".join(problems)
    return test


# What a run with standard output closed writes on standard error (a terminal).
CLOSED_OUTPUT = b"ltw: standard output: Bad file descriptor\r\n"


def closed_descriptors(program, scratch):
    """Started with standard input, output or error closed: the program
    opens /dev/null onto each before it opens anything, so the terminal it
    opens for keys never stands in for standard output, and a name holding
    escape sequences never reaches the terminal raw (output closed: nothing
    reaches it at all, but for the line on standard error that says so: a
    verdict nobody can read is no verdict, exit status 2)."""
    name = scratch.path("n\x1b]0;owned\x07\x1b[2J\x1b[31mred.txt")
    with open(name, "wb") as f:
        f.write(b"a\n")
    b = scratch.write("b.txt", "a\n")
    problems = []
    for closed in ("<&-", ">&-", "2>&-", "<&- >&-", ">&- 2>&-", "<&- >&- 2>&-"):
        command = ["sh", "-c", 'exec "$0" -b "$1" "$2" ' + closed, program, name, b]
        with ptyrun.PtyRun(command) as run_:
            status = run_.status()
            shown = run_.output()
        output_closed = ">&-" in closed.split()
        expected_status = 2 if output_closed else 0
        if status != expected_status:
            problems.append("%s: exit status %d, expected %d" % (closed, status, expected_status))
        if b"\x1b]0;owned" in shown or b"\x1b[31m" in shown:
            problems.append("%s: the name reached the terminal raw: %r" % (closed, shown[:300]))
        error_line = b"" if "2>&-" in closed.split() else CLOSED_OUTPUT
        if output_closed and shown != error_line:
            problems.append("%s: output closed, yet the terminal got %r" % (closed, shown[:300]))
    return "; ".join(problems)


def plain_rows(data):
    """The rows a terminal that cannot move its cursor shows for what it
    got: glyphs, carriage returns, line feeds and backspaces act; any other
    control byte or escape sequence is an error."""
    rows, row, col = [], [], 0
    for ch in data.decode("utf-8"):
        if ch == "\r":
            col = 0
        elif ch == "\n":
            rows.append("".join(row).rstrip())
            row, col = [], 0
        elif ch == "\b":
            col = max(col - 1, 0)
        elif ord(ch) < 0x20 or ch == "\x7f":
            raise ValueError("control byte %r" % ch)
        else:
            row[len(row):col + 1] = [" "] * max(0, col + 1 - len(row))
            row[col] = ch
            col += 1
    return rows + ["".join(row).rstrip()]


def plain_terminal(program, scratch):
    """A terminal that cannot move its cursor (TERM=dumb, TERM unset, a TERM
    terminfo does not know): line output is plain text, with no escape
    sequence and no colour, and shows the lines as a terminal does."""
    a = scratch.write("a.txt", "".join("%d\n" % i for i in range(450)))
    b = scratch.write("b.txt", "".join("%d\n" % i for i in range(450)))
    expected = [WAIT, '"%s"  loading Ok' % a, '"%s"  loading Ok' % b, "",
                '"%s" and "%s" are identical' % (a, b), "", centred(CLOSING).rstrip(), "", ""]
    problems = []
    for term in ("dumb", None, "no-such-terminal"):
        with ptyrun.PtyRun([program, "-b", a, b], env={"TERM": term}) as run_:
            status = run_.status()
            shown = run_.output()
        try:
            rows = plain_rows(shown)
            if rows != expected:
                problems.append("TERM=%s: the rows %r, expected %r" % (term, rows, expected))
        except ValueError as error:
            problems.append("TERM=%s: %s in %r" % (term, error, shown[:400]))
        if status != 0:
            problems.append("TERM=%s: exit status %d, expected 0" % (term, status))
    return "; ".join(problems)


def huge_terminal(program, scratch):
    """A terminal of 65535 x 65535 cells under an address-space limit, at
    start (the console's own memory runs out as it starts) and as a resize
    of the viewer: the run still ends with "Out of memory !" and exit code
    3, the terminal as it was."""
    if os.environ.get("LTW_SANITIZED"):
        return "skip: the sanitizers reserve more address space than any limit allows"
    if shutil.which("prlimit") is None:
        return "skip: prlimit not found"
    a, b = viewer_pair(scratch)
    command = ["prlimit", "--as=%d" % (512 << 20), program, a, b]
    problems = []
    for when in ("at start", "on a resize"):
        size = (65535, 65535) if when == "at start" else (80, 25)
        with ptyrun.PtyRun(command, width=size[0], height=size[1]) as run_:
            if when == "on a resize":
                run_.wait_for(viewer_up, "the viewer")
                run_.resize(65535, 65535)
            status = run_.status()
            shown = run_.output()
            restored = run_.modes_restored()
        if status != 3:
            problems.append("%s: exit status %d, expected 3" % (when, status))
        if not ptyrun.OUT_OF_MEMORY.search(shown):
            problems.append("%s: no \"Out of memory !\": %r" % (when, shown[-300:]))
        if not restored:
            problems.append("%s: the terminal's modes are not as before" % when)
    return "; ".join(problems)


def pause_case(term, into_file):
    """-p on identical files: the prompt is written; the key is waited for
    only where the prompt can be seen (output on the terminal, whether or
    not it can move its cursor), never with output into a file."""
    def test(program, scratch):
        a = scratch.write("a.txt", "a\n")
        out_name = scratch.path("out.txt")
        with open(out_name, "wb") as out, ptyrun.PtyRun(
                [program, "-p", a, a], env={"TERM": term},
                stdout=out if into_file else None) as run_:
            if not into_file:
                run_.wait_for(lambda shown: b"continue" in shown, "the prompt")
                run_.send(b"\r")
            status = run_.status(timeout=20)
            # A key the run did not take is still waiting on the terminal.
            left = bool(select.select([run_.slave], [], [], 0)[0])
        problems = [] if status == 0 else ["exit status %d, expected 0" % status]
        if left:
            problems.append("the key was not taken")
        if into_file:
            with open(out_name, "rb") as f:
                written = f.read().decode("latin-1")
            expected = (WAIT + "\n" + progress(a) + progress(a) + verdict(a, a)
                        + "Press any key to continue . . .\n" + closing())
            if written != expected:
                problems.append("the file holds %r, expected %r" % (written, expected))
        return "; ".join(problems)
    return test


CASES = [(c.name, pair_case(c)) for c in PAIRS] + [
    ("missing file", missing_file),
    ("directory", directory),
    ("file the user may not read", unreadable_file),
    ("FIFO fed by a writer", fifo),
    ("FIFO without a writer yet", fifo_without_writer),
    ("endless inputs: random bytes, a pipe, an endless line", endless_inputs),
    ("name with escape sequences, into a pipe", escape_name_into_pipe),
    ("UTF-8 name with RLO and C1 CSI, into a pipe", utf8_name_into_pipe),
    ("output into a pipe that closes early", closed_pipe),
    ("name with escape sequences and CR, on a terminal", escape_name_on_terminal),
    ("UTF-8 file and name with RLO and C1 CSI, in the viewer", utf8_controls_in_viewer),
    ("too big for an address-space limit, on a terminal", address_limit_on_terminal),
    ("terminal library out of memory, on a terminal", terminal_library_out_of_memory),
    ("pause with output into a file", pause_case("xterm-256color", True)),
    ("pause on a terminal", pause_case("xterm-256color", False)),
    ("pause on a terminal that cannot move its cursor", pause_case("dumb", False)),
    ("a terminal that cannot move its cursor gets plain text", plain_terminal),
    ("closed standard descriptors, on a terminal", closed_descriptors),
    ("a terminal of 65535 x 65535 cells under an address-space limit", huge_terminal),
] + [("keys: " + c.name, key_timing_case(c)) for c in KEY_TIMINGS]

# The preloaded library that fails one allocation (--alloc-fault).
ALLOC_FAULT = None


def main():
    global ALLOC_FAULT
    parser = argparse.ArgumentParser()
    parser.add_argument("--alloc-fault", default=None,
                        help="library that fails one allocation (LD_PRELOAD)")
    options, program = caserunner.parse_options(parser)
    if program is None:
        return SKIP
    ALLOC_FAULT = options.alloc_fault
    failures = 0
    for name, test in CASES:
        if options.only is not None and name != options.only:
            continue
        root = tempfile.mkdtemp(prefix="ltw-robust-")
        try:
            try:
                problem = test(program, Scratch(root))
            except (subprocess.TimeoutExpired, tmuxdriver.Failure, ptyrun.PtyFailure) as failure:
                problem = "%s" % failure
        finally:
            shutil.rmtree(root, ignore_errors=True)
        if problem.startswith("skip"):
            print("%s %s" % (problem.replace("skip:", "skip  " + name + ":", 1), ""))
        else:
            failures += caserunner.report(name, problem)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
