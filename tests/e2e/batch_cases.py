#!/usr/bin/env python3
"""Runs the built program as a user would from a script (standard output a
pipe, no terminal, no standard input) and checks its standard output byte for
byte and its exit code, case by case.

    batch_cases.py --program PATH [--platform posix|win32] [--runner CMD]
                   [--only NAME]

--platform picks the forms that differ between the builds (line ends, how a
path is written, what opening a directory does); --runner puts a command in
front of the program (for example "wine" for ltw32.exe). A case lists the
platforms it applies to.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Callable, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import caserunner  # noqa: E402

SKIP = 77

WAIT = "Please wait, loading and comparing..."
CLOSING = "Linetwin: two files, one view"
FOLDER_ALONE = "A folder is compared with a second folder: "
FOLDER_AND_FILE = "A folder is compared with a folder, not with a file: "


def project_version():
    """The version as project(VERSION) in the top CMakeLists.txt writes it."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top, encoding="utf-8") as f:
        match = re.search(r"^project\(linetwin VERSION ([0-9.]+)", f.read(), re.M)
    return match.group(1)


BANNER = "Linetwin %s  line-by-line text file compare, free to use and share" % project_version()

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")


def fixture_lines(name):
    """The lines of a text fixture shared with the unit tests."""
    with open(os.path.join(FIXTURES, name), encoding="ascii") as f:
        return f.read().splitlines()


USAGE_PAGE1 = fixture_lines("usage_page1.txt")
USAGE_PAGE2 = fixture_lines("usage_page2.txt")
LONG_OPTIONS = fixture_lines("long_options.txt")
CLOSED_OUTPUT = {
    "posix": "ltw: standard output: Bad file descriptor",
    "win32": "ltw: standard output: Invalid handle",  # Wine's text for ERROR_INVALID_HANDLE
}
FULL_DEVICE = {
    "posix": "ltw: standard output: No space left on device",
    "win32": "ltw: standard output: Disk full",  # Wine's text for ERROR_DISK_FULL
}
ONE_FILE = "Warning: both names lead to one file, which is compared with itself"
# The system's texts for why a load failed (Wine's for ltw32).
REASONS = {
    "missing": {"posix": "No such file or directory", "win32": "File not found"},
    "directory": {"posix": "Is a directory", "win32": "Access denied"},
    "not ready": {"posix": "", "win32": "Not ready"},
}
INPUT_ALONE = "Standard input needs one other file to compare with"


def centred(text):
    if len(text) >= 79:
        return text
    left = (79 - len(text)) // 2
    return (" " * left + text).ljust(79)


def shown(name):
    """A name as the program's messages show it: up to 255 characters whole,
    a longer one as its first and last 126 around "..."."""
    if len(name) <= 255:
        return name
    return name[:126] + "..." + name[-126:]


@dataclass
class Platform:
    name: str
    eol: str
    sep: str

    def path(self, posix_path):
        """A path of the scratch directory as the program is given it."""
        if self.name == "win32":
            # Wine shows the host's root as drive Z:.
            return "Z:" + posix_path.replace("/", "\\")
        return posix_path


PLATFORMS = {
    "posix": Platform("posix", "\n", "/"),
    "win32": Platform("win32", "\r\n", "\\"),
}
BOTH = ("posix", "win32")


class Env:
    """What a case sees: the platform and a scratch directory with files."""

    def __init__(self, platform, root):
        self.platform = platform
        self.root = root

    def write(self, name, data):
        full = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("latin-1"))
        return full

    def mkdir(self, name):
        full = os.path.join(self.root, name)
        os.makedirs(full, exist_ok=True)
        return full

    def name(self, relative):
        """A scratch file's name in the platform's form."""
        return self.platform.path(os.path.join(self.root, relative))

    # The program's texts, with the platform's line end.
    def line(self, text=""):
        return text + self.platform.eol

    def progress(self, name, end="Ok"):
        """A progress line into a pipe: no spinner, no backspace."""
        return self.line('"%s"  loading %s' % (shown(name), end))

    def verdict(self, a, b, word=""):
        return self.line() + self.line('"%s" and "%s" are %sidentical' % (shown(a), shown(b), word))

    def cant_load(self, digit, name, reason):
        """A load failure with the system's text for its reason (a key of
        REASONS)."""
        return self.line() + self.line('Can\'t load file %d "%s": %s' % (
            digit, shown(name), REASONS[reason][self.platform.name])) + self.line()

    def device(self, name):
        return self.line() + self.line('"%s" is a device, not a file' % shown(name)) + self.line()

    def out_of_memory(self):
        return self.line() + self.line("Out of memory !") + self.line()

    def prompt(self):
        return self.line("Press any key to continue . . .")

    def closing(self):
        return self.line() + self.line(centred(CLOSING)) + self.line()

    def help(self):
        """What --help writes: the usage screen, then the long options."""
        return self.usage() + self.line() + "".join(self.line(l) for l in LONG_OPTIONS)

    def usage(self):
        text = self.line() + self.line(centred(BANNER)) + self.line()
        text += "".join(self.line(l) for l in USAGE_PAGE1)
        text += self.line() + self.line("Press any key to continue . . .")
        text += "".join(self.line(l) for l in USAGE_PAGE2)
        return text


@dataclass
class Case:
    name: str
    args: Callable[[Env], list]
    code: int
    stdout: Callable[[Env], str]  # the whole standard output
    platforms: tuple = BOTH
    address_limit: Optional[int] = None  # bytes of address space (prlimit --as)
    setup: Optional[Callable[[Env], None]] = None  # files beyond the standard ones
    reader_gone: bool = False  # standard output a pipe whose reader has closed it
    stdin: Optional[bytes] = None  # standard input a pipe giving these bytes (else none)
    stderr: Callable[[Env], str] = lambda e: ""  # the whole standard error
    cwd: str = ""  # the scratch directory the program starts in
    stdout_to: Optional[str] = None  # standard output this device (stdout then is "")
    timeout: int = 120  # seconds the run may take before it counts as hanging
    closed: tuple = ()  # standard descriptors (0, 1) closed when the program starts
    # Standard input this scratch file, read up to this offset before the
    # program starts (as a command before it in a shell's group reads it).
    stdin_from: Optional[tuple] = None


def standard_files(env):
    env.write("same1.txt", "one\ntwo\nthree\n")
    env.write("same2.txt", "one\r\ntwo\r\nthree")
    env.write("other.txt", "one\nTWO\nthree\n")
    env.write("sub/same1.txt", "one\ntwo\nthree\n")
    env.write("notes.txt", "alpha\n")
    env.write("notes.BAK", "alpha\r\n")
    head = "h" * 300
    env.write("long1.txt", "short\n" + head + "\ttail one\n")
    env.write("long2.txt", "short\r\n" + head + "        tail one")
    env.write("long3.txt", "short\n" + head + "\ttail two\n")
    env.write("long4.txt", "short\r\n" + head + "\ttail one")
    # A makefile's recipe line starts with a tab; eight blanks are no tab.
    env.write("make1.txt", "all:\n\techo hi\n")
    env.write("make2.txt", "all:\n        echo hi\n")


def big_files(env):
    # Short lines cost far more in memory than on disk: these two files take
    # several times the address space allowed below.
    block = "".join("%07d\n" % i for i in range(100000)).encode()
    for name in ("big1.txt", "big2.txt", "big3.txt"):
        with open(os.path.join(env.root, name), "wb") as out:
            for _ in range(30):
                out.write(block)
            if name == "big3.txt":
                # The same lines but for the last one.
                out.seek(-2, os.SEEK_END)
                out.write(b"X\n")


def blank_runs(env):
    # Two lines of 1.2 MB in one file, of 2 MB in the other, with a run of
    # blanks every few bytes: equal under -w, so every line is compressed
    # whole. That took seconds a line when each run moved the rest of it.
    env.write("runs1.txt", ("a  " * 400000 + "\n") * 2)
    env.write("runs2.txt", (" a   " * 400000 + "\n") * 2)


def n(env, relative):
    return env.name(relative)


def hard_links(env, *names):
    """More names for same1.txt."""
    for name in names:
        os.link(os.path.join(env.root, "same1.txt"), os.path.join(env.root, name))


# Two directory levels whose names take more than 255 bytes together.
LONG_DIR = "d" * 200 + "/" + "e" * 200


def long_names(env):
    env.write(LONG_DIR + "/a.txt", "one\n")
    env.write(LONG_DIR + "/b.txt", "two\n")
    # The name both would be cut to, relative to the scratch directory.
    cut = env.name(LONG_DIR + "/a.txt")[:255]
    env.write(os.path.relpath(cut.replace("Z:", "").replace("\\", "/"), env.root)
              if env.platform.name == "win32" else os.path.relpath(cut, env.root), "one\n")


CASES = [
    Case("identical files", lambda e: [n(e, "same1.txt"), n(e, "same2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "same2.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "same2.txt")) + e.closing()),
    Case("identical files, batch", lambda e: ["-b", n(e, "same1.txt"), n(e, "same2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "same2.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "same2.txt")) + e.closing()),
    Case("identical files, pause", lambda e: ["-p", n(e, "same1.txt"), n(e, "same2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "same2.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "same2.txt")) + e.prompt() + e.closing()),
    Case("differing files, batch", lambda e: ["-b", n(e, "same1.txt"), n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("differing files, batch and pause: no prompt",
         lambda e: ["-pb", n(e, "same1.txt"), n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("differing files into a pipe: no viewer",
         lambda e: [n(e, "same1.txt"), n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("case folded with -c: identical", lambda e: ["-bc", n(e, "same1.txt"), n(e, "other.txt")],
         0, lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt")) + e.closing()),
    Case("-c into a pipe: identical, no viewer", lambda e: [n(e, "other.txt"), "-C",
                                                          n(e, "same2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "other.txt")) + e.progress(n(e, "same2.txt"))
         + e.verdict(n(e, "other.txt"), n(e, "same2.txt")) + e.closing()),
    # -o changes only the rows, never the verdict, loaded and compared or batch.
    Case("obtuse compare: identical files", lambda e: ["-o", n(e, "same1.txt"), n(e, "same2.txt")],
         0, lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "same2.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "same2.txt")) + e.closing()),
    Case("obtuse compare: differing files", lambda e: ["--obtuse", n(e, "same1.txt"),
                                                       n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("obtuse compare, batch", lambda e: ["-bo", n(e, "same1.txt"), n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("switch between the names", lambda e: [n(e, "same1.txt"), "-w", n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("lines equal in their first 255 characters only",
         lambda e: ["-b", n(e, "long1.txt"), n(e, "long3.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "long1.txt")) + e.progress(n(e, "long3.txt"))
         + e.verdict(n(e, "long1.txt"), n(e, "long3.txt"), "not ") + e.closing()),
    Case("long lines, a tab against eight blanks",
         lambda e: ["-b", n(e, "long1.txt"), n(e, "long2.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "long1.txt")) + e.progress(n(e, "long2.txt"))
         + e.verdict(n(e, "long1.txt"), n(e, "long2.txt"), "not ") + e.closing()),
    Case("long lines equal in full, a tab against a tab",
         lambda e: ["-b", n(e, "long1.txt"), n(e, "long4.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "long1.txt")) + e.progress(n(e, "long4.txt"))
         + e.verdict(n(e, "long1.txt"), n(e, "long4.txt")) + e.closing()),
    Case("long lines, -w: a tab against eight blanks",
         lambda e: ["-bw", n(e, "long1.txt"), n(e, "long2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "long1.txt")) + e.progress(n(e, "long2.txt"))
         + e.verdict(n(e, "long1.txt"), n(e, "long2.txt")) + e.closing()),
    Case("a make rule: a tab against eight blanks",
         lambda e: ["-b", n(e, "make1.txt"), n(e, "make2.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "make1.txt")) + e.progress(n(e, "make2.txt"))
         + e.verdict(n(e, "make1.txt"), n(e, "make2.txt"), "not ") + e.closing()),
    Case("a make rule, no viewer: a tab against eight blanks",
         lambda e: [n(e, "make1.txt"), n(e, "make2.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "make1.txt")) + e.progress(n(e, "make2.txt"))
         + e.verdict(n(e, "make1.txt"), n(e, "make2.txt"), "not ") + e.closing()),
    Case("a make rule, -w: a tab against eight blanks",
         lambda e: ["-b", "-w", n(e, "make1.txt"), n(e, "make2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "make1.txt")) + e.progress(n(e, "make2.txt"))
         + e.verdict(n(e, "make1.txt"), n(e, "make2.txt")) + e.closing()),
    Case("second name derived: .BAK", lambda e: ["-b", n(e, "notes.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "notes.txt")) + e.progress(n(e, "notes.BAK"))
         + e.verdict(n(e, "notes.txt"), n(e, "notes.BAK")) + e.closing(),
         platforms=("posix",)),  # names differing in case only are one file on Win32
    # A plain second name is in the current directory, as the shell means it
    # (not beside the first file, which holds a same1.txt that is identical).
    Case("second name without a directory: in the current directory",
         lambda e: ["-b", n(e, "same2.txt"), "same1.txt"], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same2.txt")) + e.progress("same1.txt")
         + e.verdict(n(e, "same2.txt"), "same1.txt") + e.closing(), cwd="sub"),
    Case("second name without a directory, differing file in the current directory",
         lambda e: ["-b", n(e, "sub/same1.txt"), "other.txt"], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "sub/same1.txt")) + e.progress("other.txt")
         + e.verdict(n(e, "sub/same1.txt"), "other.txt", "not ") + e.closing(), cwd="."),
    Case("a pattern stays in the first file's directory",
         lambda e: ["-b", n(e, "notes.txt"), "*.BAK"], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "notes.txt")) + e.progress(n(e, "notes.BAK"))
         + e.verdict(n(e, "notes.txt"), n(e, "notes.BAK")) + e.closing(),
         cwd="sub", platforms=("posix",)),  # names differing in case only are one file on Win32
    Case("a file compared with itself through the name rules: a warning, then the verdict",
         lambda e: ["-b", n(e, "link.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "link.txt")) + e.progress(n(e, "link.BAK"))
         + e.line() + e.line(ONE_FILE) + e.verdict(n(e, "link.txt"), n(e, "link.BAK"))
         + e.closing(), setup=lambda e: hard_links(e, "link.txt", "link.BAK")),
    Case("the same name typed twice: no warning",
         lambda e: ["-b", n(e, "same1.txt"), n(e, "same1.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "same1.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "same1.txt")) + e.closing()),
    Case("standard input as the first name, a pipe",
         lambda e: ["-b", "-", n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress("-") + e.progress(n(e, "other.txt"))
         + e.verdict("-", n(e, "other.txt"), "not ") + e.closing(), stdin=b"one\ntwo\nthree"),
    Case("standard input as the second name, identical",
         lambda e: [n(e, "same1.txt"), "-"], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress("-")
         + e.verdict(n(e, "same1.txt"), "-") + e.closing(), stdin=b"one\r\ntwo\r\nthree\r\n"),
    # -x judges bytes: the line ends count, and -w, -m and -c do not apply.
    Case("-x: CR LF against LF differ byte for byte",
         lambda e: ["-b", "-x", n(e, "same1.txt"), n(e, "same2.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "same2.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "same2.txt"), "not ") + e.closing()),
    Case("-x: byte for byte identical",
         lambda e: ["-bx", n(e, "same1.txt"), n(e, "sub/same1.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt"))
         + e.progress(n(e, "sub/same1.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "sub/same1.txt")) + e.closing()),
    Case("--hex ignores -w",
         lambda e: ["-b", "-w", "--hex", n(e, "make1.txt"), n(e, "make2.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "make1.txt")) + e.progress(n(e, "make2.txt"))
         + e.verdict(n(e, "make1.txt"), n(e, "make2.txt"), "not ") + e.closing()),
    Case("-x without a terminal: the byte verdict",
         lambda e: ["-x", n(e, "notes.txt"), n(e, "notes.BAK")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "notes.txt")) + e.progress(n(e, "notes.BAK"))
         + e.verdict(n(e, "notes.txt"), n(e, "notes.BAK"), "not ") + e.closing()),
    # Standard input's returns arrive as they are (ltw32 reads it in binary).
    Case("-x: standard input read as bytes",
         lambda e: ["-bx", "-", n(e, "same2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress("-") + e.progress(n(e, "same2.txt"))
         + e.verdict("-", n(e, "same2.txt")) + e.closing(), stdin=b"one\r\ntwo\r\nthree"),
    Case("-x: a missing file",
         lambda e: ["-bx", n(e, "same1.txt"), n(e, "missing.txt")], 2,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt"))
         + e.cant_load(2, n(e, "missing.txt"), "missing") + e.closing()),
    # A pipe opened by its name, as <(sort a.txt) gives one: read once, and
    # the plain second name is the current directory's.
    Case("a pipe by name, then a plain second name",
         lambda e: ["-b", "/dev/stdin", "same1.txt"], 0,
         lambda e: e.line(WAIT) + e.progress("/dev/stdin") + e.progress("same1.txt")
         + e.verdict("/dev/stdin", "same1.txt") + e.closing(), cwd=".",
         stdin=b"one\ntwo\nthree\n", platforms=("posix",)),
    Case("--help: the usage screen and the long options, exit code 0", lambda e: ["--help"], 0,
         lambda e: e.help()),
    Case("--version: the banner line", lambda e: ["--version", "a", "b"], 0,
         lambda e: e.line(BANNER)),
    Case("an unknown long option: a line on standard error",
         lambda e: ["--ignore-blanks", n(e, "same1.txt"), n(e, "other.txt")], 2,
         lambda e: "", stderr=lambda e: e.line("ltw: unknown option --ignore-blanks")),
    Case("a long option's bad value",
         lambda e: ["--lines=12", n(e, "same1.txt"), n(e, "other.txt")], 2,
         lambda e: "", stderr=lambda e: e.line("ltw: bad value in option --lines=12")),
    Case("long options set what their letters set",
         lambda e: ["--batch", "--quiet", "--lines", "3", n(e, "same1.txt"), n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    # The mouse is the viewer's alone: into a pipe the run is as without them.
    Case("--no-mouse and --mouse change nothing into a pipe",
         lambda e: ["--no-mouse", "--mouse", n(e, "same1.txt"), n(e, "other.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress(n(e, "other.txt"))
         + e.verdict(n(e, "same1.txt"), n(e, "other.txt"), "not ") + e.closing()),
    Case("-- ends the options: a file named -b",
         lambda e: ["--", "-b", "--w"], 1,
         lambda e: e.line(WAIT) + e.progress("-b") + e.progress("--w")
         + e.verdict("-b", "--w", "not ") + e.closing(), cwd=".",
         setup=lambda e: (e.write("-b", "one\n"), e.write("--w", "two\n"))),
    # Paths that share their first 255 bytes, with a file at the cut name:
    # each is opened whole, and shown shortened.
    Case("names longer than 255 bytes are opened whole",
         lambda e: ["-b", n(e, LONG_DIR + "/a.txt"), n(e, LONG_DIR + "/b.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, LONG_DIR + "/a.txt"))
         + e.progress(n(e, LONG_DIR + "/b.txt"))
         + e.verdict(n(e, LONG_DIR + "/a.txt"), n(e, LONG_DIR + "/b.txt"), "not ") + e.closing(),
         setup=long_names),
    # A verdict that cannot be written is no verdict: exit code 2, and the
    # reason on standard error.
    Case("standard output on a full device, differing files",
         lambda e: ["-b", n(e, "same1.txt"), n(e, "other.txt")], 2,
         lambda e: "", stdout_to="/dev/full", stderr=lambda e: e.line(FULL_DEVICE[e.platform.name])),
    Case("standard output on a full device, identical files",
         lambda e: ["-b", n(e, "same1.txt"), n(e, "same2.txt")], 2,
         lambda e: "", stdout_to="/dev/full", stderr=lambda e: e.line(FULL_DEVICE[e.platform.name])),
    Case("standard output on a full device, --version",
         lambda e: ["--version"], 2,
         lambda e: "", stdout_to="/dev/full", stderr=lambda e: e.line(FULL_DEVICE[e.platform.name])),
    # Standard input is compared with one other file: never with itself, with
    # "-.BAK" or with a "-" in a directory.
    Case("standard input twice: refused", lambda e: ["-b", "-", "-"], 2,
         lambda e: e.line() + e.line(INPUT_ALONE) + e.line() + e.closing(), stdin=b"one\n"),
    Case("standard input alone: refused, no .BAK looked for", lambda e: ["-"], 2,
         lambda e: e.line() + e.line(INPUT_ALONE) + e.line() + e.closing(), stdin=b"one\n"),
    Case("standard input and a directory: refused", lambda e: ["-b", "-", n(e, "sub")], 2,
         lambda e: e.line() + e.line(INPUT_ALONE) + e.line() + e.closing(), stdin=b"one\n"),
    Case("standard input closed: refused",
         lambda e: ["-b", "-", n(e, "same1.txt")], 2,
         lambda e: e.line() + e.line("Standard input is closed") + e.line() + e.closing(),
         closed=(0,), platforms=("posix",)),
    # Standard input a file that a command before the program read in part:
    # it is read from where it stands.
    Case("standard input a file read in part, loaded",
         lambda e: ["-", n(e, "same1.txt")], 0,
         lambda e: e.line(WAIT) + e.progress("-") + e.progress(n(e, "same1.txt"))
         + e.verdict("-", n(e, "same1.txt")) + e.closing(),
         setup=lambda e: e.write("offset.txt", "xyz\none\ntwo\nthree\n"),
         stdin_from=("offset.txt", 4)),
    Case("standard input a file read in part, batch",
         lambda e: ["-b", "-", n(e, "same1.txt")], 0,
         lambda e: e.line(WAIT) + e.progress("-") + e.progress(n(e, "same1.txt"))
         + e.verdict("-", n(e, "same1.txt")) + e.closing(),
         setup=lambda e: e.write("offset.txt", "xyz\none\ntwo\nthree\n"),
         stdin_from=("offset.txt", 4)),
    # Nothing written reaches anyone: as a failed write, exit code 2.
    Case("standard output closed", lambda e: ["-b", n(e, "same1.txt"), n(e, "other.txt")], 2,
         lambda e: "", closed=(1,), stderr=lambda e: e.line(CLOSED_OUTPUT[e.platform.name])),
    Case("batch mode, an empty first name: the reason, with the name's quotes",
         lambda e: ["-b", ""], 2,
         lambda e: e.line() + e.line('No file name in file 1: ""') + e.line() + e.closing()),
    Case("directory as second name, a first name without an extension: no dot added",
         lambda e: ["-b", n(e, "plain"), n(e, "sub")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "plain"))
         + e.progress(n(e, "sub") + e.platform.sep + "plain")
         + e.verdict(n(e, "plain"), n(e, "sub") + e.platform.sep + "plain") + e.closing(),
         setup=lambda e: (e.write("plain", "one\n"), e.write("sub/plain", "one\r\n"))),
    # A shell hands a pattern that matched nothing on as it is; a name with
    # '?' that exists is a file's name.
    Case("a first name with ? that names a file",
         lambda e: ["-b", n(e, "what?.txt"), n(e, "same1.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "what?.txt")) + e.progress(n(e, "same1.txt"))
         + e.verdict(n(e, "what?.txt"), n(e, "same1.txt")) + e.closing(),
         setup=lambda e: e.write("what?.txt", "one\ntwo\nthree\n"), platforms=("posix",)),
    # An argument named on standard error never acts on a terminal there.
    Case("an unknown long option holding controls: shown as ?",
         lambda e: ["--x\x1b[2J\x07\u009bz", n(e, "same1.txt")], 2,
         lambda e: "", stderr=lambda e: e.line("ltw: unknown option --x?[2J??z"),
         platforms=("posix",)),
    Case("a long option's bad value in the next argument: named",
         lambda e: ["--lines", "old.txt", "new.txt"], 2,
         lambda e: "", stderr=lambda e: e.line("ltw: bad value in option --lines old.txt")),
    Case("a name too long for the system is refused",
         lambda e: ["-b", "x" * 5000], 2,
         lambda e: e.line() + e.line('Name too long for this system: "%s"' % shown("x" * 5000))
         + e.line() + e.closing(), platforms=("posix",)),
    Case("quiet, missing first file", lambda e: ["-z", n(e, "missing.txt"), n(e, "same1.txt")], 2,
         lambda e: e.line(WAIT) + e.closing()),
    Case("missing first file", lambda e: [n(e, "missing.txt"), n(e, "same1.txt")], 2,
         lambda e: e.line(WAIT) + e.cant_load(1, n(e, "missing.txt"), "missing") + e.closing()),
    Case("missing second file", lambda e: [n(e, "same1.txt"), n(e, "missing.txt")], 2,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt"))
         + e.cant_load(2, n(e, "missing.txt"), "missing") + e.closing()),
    Case("missing second file, pause", lambda e: ["-p", n(e, "same1.txt"), n(e, "missing.txt")], 2,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt"))
         + e.cant_load(2, n(e, "missing.txt"), "missing") + e.prompt() + e.closing()),
    Case("directory as second name", lambda e: [n(e, "same1.txt"), n(e, "sub")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt"))
         + e.progress(n(e, "sub") + e.platform.sep + "same1.txt")
         + e.verdict(n(e, "same1.txt"), n(e, "sub") + e.platform.sep + "same1.txt")
         + e.closing()),
    # A folder as first name is compared with a second folder only.
    Case("directory as first file: refused, a folder needs a folder",
         lambda e: [n(e, "sub"), n(e, "same1.txt")], 2,
         lambda e: e.line() + e.line(FOLDER_AND_FILE + '"%s"' % shown(n(e, "same1.txt")))
         + e.line() + e.closing()),
    Case("directory as first file and nothing else: refused",
         lambda e: ["-b", n(e, "sub")], 2,
         lambda e: e.line() + e.line(FOLDER_ALONE + '"%s"' % shown(n(e, "sub")))
         + e.line() + e.closing()),
    # A character device is no file: its reads never end or wait for keys.
    # It is refused unopened, by the name as given; a FIFO (above,
    # /dev/stdin fed by a pipe) and standard input are read, and so is the
    # null device, the empty file that scripts compare with. The
    # address-space limit bounds a run that reads an endless device.
    Case("the null device as second name: an empty file",
         lambda e: ["-b", n(e, "same1.txt"), "/dev/null"], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.progress("/dev/null")
         + e.verdict(n(e, "same1.txt"), "/dev/null", "not ") + e.closing(),
         platforms=("posix",)),
    Case("an endless device as first name: refused",
         lambda e: ["-b", "/dev/zero", n(e, "same1.txt")], 2,
         lambda e: e.line(WAIT) + e.device("/dev/zero") + e.closing(),
         platforms=("posix",), address_limit=256 * 1024 * 1024),
    Case("an endless device as second name, loaded: refused",
         lambda e: [n(e, "same1.txt"), "/dev/urandom"], 2,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.device("/dev/urandom")
         + e.closing(), platforms=("posix",), address_limit=256 * 1024 * 1024),
    Case("the terminal as first name: refused, also without one",
         lambda e: ["-b", "/dev/tty", n(e, "same1.txt")], 2,
         lambda e: e.line(WAIT) + e.device("/dev/tty") + e.closing(), platforms=("posix",)),
    Case("a device, pause: the prompt",
         lambda e: ["-p", n(e, "same1.txt"), "/dev/zero"], 2,
         lambda e: e.line(WAIT) + e.progress(n(e, "same1.txt")) + e.device("/dev/zero")
         + e.prompt() + e.closing(), platforms=("posix",)),
    Case("quiet, a device: nothing", lambda e: ["-bz", "/dev/zero", n(e, "same1.txt")], 2,
         lambda e: e.line(WAIT) + e.closing(), platforms=("posix",)),
    Case("standard input on the null device: read, as standard input always is",
         lambda e: ["-b", "-", n(e, "same1.txt")], 1,
         lambda e: e.line(WAIT) + e.progress("-") + e.progress(n(e, "same1.txt"))
         + e.verdict("-", n(e, "same1.txt"), "not ") + e.closing()),
    Case("no arguments: the usage screen", lambda e: [], 2,
         lambda e: e.usage() + e.closing()),
    Case("pattern as first name: the usage screen", lambda e: ["*.txt"], 2,
         lambda e: e.usage() + e.closing()),
    Case("batch switch alone: no usage screen, the reason", lambda e: ["-b"], 2,
         lambda e: e.line() + e.line("No file to compare") + e.line() + e.closing()),
    Case("batch mode, pattern as first name: the reason",
         lambda e: ["-b", n(e, "*.txt"), n(e, "same1.txt")], 2,
         lambda e: e.line() + e.line('A pattern can\'t be file 1: "%s"' % n(e, "*.txt")) + e.line()
         + e.closing()),
    # A folder written with its separator is a folder: it needs a second one.
    Case("batch mode, a folder with its separator alone: the reason",
         lambda e: ["-b", n(e, "sub") + e.platform.sep], 2,
         lambda e: e.line() + e.line(FOLDER_ALONE + '"%s"' % (n(e, "sub") + e.platform.sep))
         + e.line() + e.closing()),
    Case("batch mode, a first name without a name part: the reason",
         lambda e: ["-b", n(e, "nosuch") + e.platform.sep], 2,
         lambda e: e.line() + e.line('No file name in file 1: "%s"' % (n(e, "nosuch") + e.platform.sep))
         + e.line() + e.closing()),
    Case("batch mode and quiet, pattern as first name: nothing", lambda e: ["-bz", "a?.txt"], 2,
         lambda e: e.closing()),
    Case("quiet switch alone", lambda e: ["-z"], 2, lambda e: e.closing()),
    # Nobody reads the output: the first write ends the run with 128 + 13.
    Case("output into a pipe already closed",
         lambda e: ["-b", n(e, "same1.txt"), n(e, "other.txt")], 141,
         lambda e: "", reader_gone=True),
    # Into a pipe without batch mode two files that differ (here only in the
    # last line, found by reading both side by side first) are loaded in
    # full: they do not fit into the address space allowed. The load that
    # ran out ends its progress line without "Ok".
    Case("out of address space while loading",
         lambda e: [n(e, "big1.txt"), n(e, "big3.txt")], 3,
         lambda e: (e.line(WAIT) + e.progress(n(e, "big1.txt"), "") + e.out_of_memory()
                    + e.closing()),
         platforms=("posix",), address_limit=96 * 1024 * 1024, setup=big_files),
    # Two identical regular files are read side by side and never loaded:
    # the same limit is plenty, and the output is what loading them shows.
    Case("identical files within the same address space, without batch mode",
         lambda e: [n(e, "big1.txt"), n(e, "big2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "big1.txt")) + e.progress(n(e, "big2.txt"))
         + e.verdict(n(e, "big1.txt"), n(e, "big2.txt")) + e.closing(),
         platforms=("posix",), address_limit=96 * 1024 * 1024, setup=big_files),
    # Batch mode reads them side by side without keeping them: the same
    # limit is plenty.
    # Bounded time: generous limits, these test that the runs end.
    Case("white space compressed on megabyte lines, batch",
         lambda e: ["-bw", n(e, "runs1.txt"), n(e, "runs2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "runs1.txt")) + e.progress(n(e, "runs2.txt"))
         + e.verdict(n(e, "runs1.txt"), n(e, "runs2.txt")) + e.closing(),
         setup=blank_runs, timeout=20),
    Case("white space compressed on megabyte lines, loaded and compared",
         lambda e: ["-w", n(e, "runs1.txt"), n(e, "runs2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "runs1.txt")) + e.progress(n(e, "runs2.txt"))
         + e.verdict(n(e, "runs1.txt"), n(e, "runs2.txt")) + e.closing(),
         setup=blank_runs, timeout=20),
    Case("batch mode within the same address space: identical",
         lambda e: ["-b", n(e, "big1.txt"), n(e, "big2.txt")], 0,
         lambda e: e.line(WAIT) + e.progress(n(e, "big1.txt")) + e.progress(n(e, "big2.txt"))
         + e.verdict(n(e, "big1.txt"), n(e, "big2.txt")) + e.closing(),
         platforms=("posix",), address_limit=96 * 1024 * 1024, setup=big_files),
    Case("batch mode within the same address space: the last line differs",
         lambda e: ["-b", n(e, "big1.txt"), n(e, "big3.txt")], 1,
         lambda e: e.line(WAIT) + e.progress(n(e, "big1.txt")) + e.progress(n(e, "big3.txt"))
         + e.verdict(n(e, "big1.txt"), n(e, "big3.txt"), "not ") + e.closing(),
         platforms=("posix",), address_limit=96 * 1024 * 1024, setup=big_files),
]


def noise_files(env):
    # Blank lines (empty, blanks, a tab; LF against CR LF), white space
    # everywhere, and case beyond ASCII in UTF-8 text.
    env.write("blank1.txt", "one\n\ntwo\n  \nthree\n")
    env.write("blank2.txt", "\r\none\r\ntwo\r\n\t\r\n\r\nthree\r\n\r\n")
    env.write("blank3.txt", "one\n\nTWO\nthree\n")
    env.write("space1.txt", "a = b\n\tif (x)\n")
    env.write("space2.txt", "a=b\nif(x)  \n")
    env.write("case1.txt", "Caf\u00e9 \u03a3\u0391\u03a3\nstra\u00dfe\n".encode("utf-8"))
    env.write("case2.txt", "CAF\u00c9 \u03c3\u03b1\u03c2\nstra\u00dfe\n".encode("utf-8"))
    env.write("case3.txt", "CAF\u00c9 \u03c3\u03b1\u03c2\nSTRASSE\n".encode("utf-8"))


def noise_cases():
    """Each setting that looks past a kind of difference, in batch mode, with
    the files in both orders."""
    settings = [
        ("--ignore-blank-lines: blank lines only", ["--ignore-blank-lines"], "blank1.txt",
         "blank2.txt", 0),
        ("without it blank lines differ", [], "blank1.txt", "blank2.txt", 1),
        ("--ignore-blank-lines: a changed line still differs", ["--ignore-blank-lines"],
         "blank1.txt", "blank3.txt", 1),
        ("--ignore-all-space: blanks and tabs anywhere", ["--ignore-all-space"], "space1.txt",
         "space2.txt", 0),
        ("-w: a blank removed still differs", ["-w"], "space1.txt", "space2.txt", 1),
        ("-c: case beyond ASCII in UTF-8", ["-c"], "case1.txt", "case2.txt", 0),
        ("-c: sharp s is no ss", ["-c"], "case1.txt", "case3.txt", 1),
        ("without -c case beyond ASCII differs", [], "case1.txt", "case2.txt", 1),
        ("-B is -b", ["-B"], "blank1.txt", "blank2.txt", 1),
    ]
    cases = []
    for name, switches, one, two, code in settings:
        for first, second in ((one, two), (two, one)):
            def args(e, switches=switches, first=first, second=second):
                return ["-b"] + switches + [n(e, first), n(e, second)]

            def out(e, first=first, second=second, code=code):
                return (e.line(WAIT) + e.progress(n(e, first)) + e.progress(n(e, second))
                        + e.verdict(n(e, first), n(e, second), "not " if code else "")
                        + e.closing())

            cases.append(Case("%s (%s first)" % (name, first), args, code, out,
                              setup=noise_files))
    return cases


CASES += noise_cases()


NOTHING_WRITTEN = "got      ''"


def run_case(case, env, program, runner):
    problem = run_case_once(case, env, program, runner)
    # Under Wine on a loaded machine a program now and then ends having
    # written nothing at all (seen with cases that pass on every other run):
    # such a run, and only such a run, is tried once more.
    if runner and NOTHING_WRITTEN in problem:
        problem = run_case_once(case, env, program, runner)
    return problem


def run_case_once(case, env, program, runner):
    try:
        return run_case_within_time(case, env, program, runner)
    except subprocess.TimeoutExpired:
        return "did not end within %d s" % case.timeout


def run_case_within_time(case, env, program, runner):
    command = list(runner) + [program] + case.args(env)
    if case.address_limit is not None:
        prlimit = shutil.which("prlimit")
        if prlimit is None:
            return "prlimit not found"
        command = [prlimit, "--as=%d" % case.address_limit] + command
    # A new session has no controlling terminal, so no key wait can block.
    cwd = os.path.join(env.root, case.cwd) if case.cwd else None
    stdin = subprocess.DEVNULL if case.stdin is None else None
    if case.stdin_from is not None:
        name, offset = case.stdin_from
        stdin = os.open(os.path.join(env.root, name), os.O_RDONLY)
        os.lseek(stdin, offset, os.SEEK_SET)
    try:
        return run_started(case, env, command, cwd, stdin)
    finally:
        if case.stdin_from is not None:
            os.close(stdin)


def close_descriptors(fds):
    """What runs in the child before the program: the descriptors closed."""
    def close():
        for fd in fds:
            os.close(fd)
    return close if fds else None


def run_started(case, env, command, cwd, stdin):
    if case.closed:
        result = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=case.timeout,
                                start_new_session=True, cwd=cwd,
                                preexec_fn=close_descriptors(case.closed))
    elif case.stdout_to is not None:
        with open(case.stdout_to, "wb") as device:
            result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=device,
                                    stderr=subprocess.PIPE, timeout=case.timeout, start_new_session=True,
                                    cwd=cwd)
        result.stdout = b""
    elif case.reader_gone:
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            # SIGPIPE ignored, as a shell started from a service may leave it:
            # the program must notice the failed write itself.
            result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=write_end,
                                    stderr=subprocess.PIPE, timeout=case.timeout,
                                    start_new_session=True, cwd=cwd,
                                    preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN),
                                    restore_signals=False)
        finally:
            os.close(write_end)
        result.stdout = b""
    else:
        result = subprocess.run(command, stdin=None if case.stdin is not None else stdin,
                                input=case.stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=case.timeout, start_new_session=True,
                                cwd=cwd)
    stdout = result.stdout.decode("latin-1")
    expected = case.stdout(env)
    problems = []
    if result.returncode != case.code:
        problems.append("exit code %d, expected %d" % (result.returncode, case.code))
    if stdout != expected:
        problems.append("standard output differs:\n  got      %r\n  expected %r" % (stdout, expected))
    stderr = result.stderr.decode("latin-1")
    if stderr != case.stderr(env):
        problems.append("standard error: %r, expected %r" % (stderr, case.stderr(env)))
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", default="posix", choices=sorted(PLATFORMS))
    parser.add_argument("--runner", default="", help="command put before the program")
    options, program = caserunner.parse_options(parser)
    if program is None:
        return SKIP
    platform = PLATFORMS[options.platform]
    runner = shlex.split(options.runner)

    failures = 0
    count = 0
    with open(program, "rb") as image:
        contents = image.read()
    # AddressSanitizer reserves terabytes of address space at start-up, so a
    # sanitized build cannot run under an address-space limit at all.
    sanitized = b"__asan_init" in contents

    for case in CASES:
        if options.platform not in case.platforms:
            continue
        if options.only is not None and case.name != options.only:
            continue
        if case.address_limit is not None and sanitized:
            print("skip %s: sanitized build" % case.name)
            continue
        if case.address_limit is not None and os.environ.get("LTW_SANITIZED"):
            # The sanitizers reserve more address space than the limit allows.
            print("skip %s: no address-space limit under the sanitizers" % case.name)
            continue
        root = tempfile.mkdtemp(prefix="ltw-e2e-")
        try:
            env = Env(platform, root)
            standard_files(env)
            if case.setup is not None:
                case.setup(env)
            problem = run_case(case, env, program, runner)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        count += 1
        failures += caserunner.report(case.name, problem)
    print("%d cases, %d failed" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
