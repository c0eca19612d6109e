#!/usr/bin/env python3
"""Two folders, run as a script runs the program (standard output a pipe,
no terminal): trees made by each case, the listing byte for byte and the
exit code.

    folder_cases.py --program PATH [--platform posix|win32] [--runner CMD]
                    [--only NAME]

--platform picks the forms that differ between the builds (line ends, how a
path is written, names paired without regard to case on Win32); --runner
puts a command in front of the program ("wine" for ltw32.exe). A case lists
the platforms it applies to.
"""

import os
import shlex
import shutil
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
BOTH = ("posix", "win32")
EOL = {"posix": "\n", "win32": "\r\n"}


def closing(eol):
    left = (79 - len(CLOSING)) // 2
    return eol + (" " * left + CLOSING).ljust(79) + eol + eol


def unprivileged_prefix():
    """A command prefix that runs the program as another user than root (a
    file without read permission is then unreadable), or None."""
    if os.geteuid() != 0:
        return []
    for prefix in (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"],
                   ["runuser", "-u", "nobody", "--"]):
        if shutil.which(prefix[0]) is None:
            continue
        try:
            probe = subprocess.run(prefix + ["id", "-u"], capture_output=True, timeout=30)
        except OSError:
            continue
        if probe.returncode == 0 and probe.stdout.strip() not in (b"", b"0"):
            return prefix
    return None


class Trees:
    """The two trees of a case, a/ and b/ in a scratch folder."""

    def __init__(self, root, platform):
        self.root = root
        self.platform = platform
        os.makedirs(os.path.join(root, "a"))
        os.makedirs(os.path.join(root, "b"))

    def write(self, path, data):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    def both(self, path, one, two=None):
        self.write("a/" + path, one)
        self.write("b/" + path, one if two is None else two)

    def mkdir(self, path):
        os.makedirs(os.path.join(self.root, path), exist_ok=True)

    def link(self, path, target):
        os.symlink(target, os.path.join(self.root, path))

    def name(self, tree):
        """A tree's name as the program is given it."""
        full = os.path.join(self.root, tree)
        if self.platform == "win32":
            return "Z:" + full.replace("/", "\\")
        return full


@dataclass
class Case:
    name: str
    make: Callable
    lines: Callable  # the listed lines, from the trees
    code: int
    switches: tuple = ("-b",)
    platforms: tuple = BOTH
    unprivileged: bool = False
    stderr: str = ""
    wrapped: bool = True  # the "Please wait" line and the closing block around the lines


def deep_change(t):
    t.both("top.txt", "one\n")
    t.both("x/y/z/deep.txt", "deep\n", "deeper\n")


def one_sided(t):
    t.write("a/old.txt", "1")
    t.write("b/new.txt", "1")
    t.mkdir("a/gone/inner")
    t.write("a/gone/inner/f", "1")
    t.mkdir("b/added")
    t.both("kept.txt", "1")


def kinds(t):
    t.write("a/name", "1")
    t.mkdir("b/name")


def links(t):
    t.both("f.txt", "same\n")
    t.mkdir("a/sub")
    t.mkdir("b/sub")
    t.link("a/to-file", "f.txt")
    t.link("b/to-file", "f.txt")
    t.link("a/to-folder", "sub")
    t.link("b/to-folder", "f.txt")
    t.link("a/dangling", "nowhere")
    t.link("b/dangling", "nowhere")
    t.link("a/loop", "loop")
    t.link("b/loop", "loop")
    t.link("a/sub/up", "..")
    t.link("b/sub/up", "..")
    t.both("link-or-file", "x")
    os.remove(os.path.join(t.root, "b/link-or-file"))
    t.link("b/link-or-file", "f.txt")


def fifo(t):
    os.mkfifo(os.path.join(t.root, "a/pipe"))
    os.mkfifo(os.path.join(t.root, "b/pipe"))


def odd_names(t):
    t.both("with blank.txt", "1", "2")
    t.both("line\nend", "1", "2")
    t.both("tab\there", "1", "2")
    t.both("bad \xff".encode("latin-1").decode("utf-8", "surrogateescape"), "1", "2")


def unreadable(t):
    t.both("secret.txt", "1")
    t.both("other.txt", "1", "2")
    t.both("closed/inner.txt", "1")
    os.chmod(os.path.join(t.root, "b/secret.txt"), 0)
    os.chmod(os.path.join(t.root, "a/closed"), 0)
    os.chmod(t.root, 0o755)


def excluded(t):
    t.both("keep.txt", "1", "2")
    t.both("skip.o", "1", "2")
    t.both("build/out.txt", "1", "2")
    t.both("deep/build/out.txt", "1", "2")
    t.write("a/only.o", "1")


def cased(t):
    t.write("a/Name.txt", "same")
    t.write("b/NAME.TXT", "same")
    t.write("a/Dir/x", "1")
    t.write("b/dir/x", "2")


def identical(t):
    t.both("a.txt", "one\r\ntwo\r\n", "one\ntwo")
    t.both("x/y/b.txt", "b\n")
    t.mkdir("a/empty")
    t.mkdir("b/empty")


def many(t):
    for i in range(400):
        t.both("d%d/f%03d.txt" % (i % 4, i), "%d\n" % i * (i % 50 + 1),
               "%d\n" % (i + (i % 13 == 5)) * (i % 50 + 1))


CASES = [
    Case("identical trees: nothing listed, exit code 0", identical, lambda t: [], 0),
    Case("without a terminal, no switch: the listing too", deep_change,
         lambda t: ["differs: x/y/z/deep.txt"], 1, switches=()),
    Case("one file changed deep down", deep_change, lambda t: ["differs: x/y/z/deep.txt"], 1),
    Case("files and folders on one side only", one_sided,
         lambda t: ["only in %s: added/" % t.name("b"), "only in %s: gone/" % t.name("a"),
                    "only in %s: new.txt" % t.name("b"), "only in %s: old.txt" % t.name("a")], 1),
    Case("a file against a folder", kinds, lambda t: ["differs in kind: name"], 1),
    Case("links: compared as their targets, never followed", links,
         lambda t: ["differs in kind: link-or-file", "differs: to-folder"], 1,
         platforms=("posix",)),
    Case("a FIFO is not a regular file", fifo, lambda t: ["not a regular file: pipe"], 1,
         platforms=("posix",)),
    Case("names with blanks, line ends, tabs and bytes that are not UTF-8", odd_names,
         lambda t: ["differs: bad \udcff", "differs: line\\nend", "differs: tab\\there",
                    "differs: with blank.txt"], 1, platforms=("posix",)),
    Case("an unreadable file and folder: listed with the reason, exit code 2", unreadable,
         lambda t: ["cannot read: closed/ (Permission denied)", "differs: other.txt",
                    "cannot read: secret.txt (Permission denied)"], 2,
         platforms=("posix",), unprivileged=True),
    Case("--exclude leaves out names and whole folders", excluded,
         lambda t: ["differs: keep.txt"], 1,
         switches=("-b", "--exclude=*.o", "--exclude", "build")),
    Case("--report-identical", deep_change,
         lambda t: ["identical: top.txt", "differs: x/y/z/deep.txt"], 1,
         switches=("-b", "--report-identical")),
    Case("-z keeps the listing and its frame", deep_change,
         lambda t: ["differs: x/y/z/deep.txt"], 1, switches=("-bz",)),
    Case("names paired by their bytes on POSIX", cased,
         lambda t: ["only in %s: Dir/" % t.name("a"), "only in %s: NAME.TXT" % t.name("b"),
                    "only in %s: Name.txt" % t.name("a"), "only in %s: dir/" % t.name("b")], 1,
         platforms=("posix",)),
    Case("names paired without regard to case on Win32", cased,
         lambda t: ["differs: Dir/x"], 1, platforms=("win32",)),
    Case("many pairs on the pool of threads", many,
         lambda t: ["differs: d%d/f%03d.txt" % (i % 4, i)
                    for i in sorted(range(400), key=lambda i: (i % 4, i)) if i % 13 == 5], 1),
    Case("-u with two folders is refused", deep_change, lambda t: [], 2, switches=("-u",),
         stderr="ltw: -u and -y compare two files, not two folders", wrapped=False),
    Case("-y with two folders is refused", deep_change, lambda t: [], 2, switches=("-y",),
         stderr="ltw: -u and -y compare two files, not two folders", wrapped=False),
]


def run_case(case, platform, program, runner):
    prefix = []
    if case.unprivileged:
        prefix = unprivileged_prefix()
        if prefix is None:
            return "skip"
    root = tempfile.mkdtemp(prefix="ltw-folders-")
    try:
        os.chmod(root, 0o755)
        trees = Trees(root, platform)
        case.make(trees)
        command = prefix + list(runner) + [program] + list(case.switches) + \
            [trees.name("a"), trees.name("b")]
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=300, start_new_session=True)
        eol = EOL[platform]
        body = "".join(line + eol for line in case.lines(trees))
        expected = WAIT + eol + body + closing(eol) if case.wrapped else body
        stdout = result.stdout.decode("utf-8", "surrogateescape")
        problems = []
        if result.returncode != case.code:
            problems.append("exit code %d, expected %d" % (result.returncode, case.code))
        if stdout != expected:
            problems.append("standard output:\n  got      %r\n  expected %r" % (stdout, expected))
        stderr = result.stderr.decode("utf-8", "replace")
        want = case.stderr + eol if case.stderr else ""
        if stderr != want:
            problems.append("standard error %r, expected %r" % (stderr, want))
        return "; ".join(problems)
    finally:
        for dirpath, dirnames, _ in os.walk(root):
            for d in dirnames:
                os.chmod(os.path.join(dirpath, d), 0o755)
        shutil.rmtree(root, ignore_errors=True)


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", choices=("posix", "win32"), default="posix")
    parser.add_argument("--runner", default="")
    options, program = caserunner.parse_options(parser)
    if program is None:
        return SKIP
    runner = shlex.split(options.runner)
    if runner and shutil.which(runner[0]) is None:
        print("%s not found" % runner[0])
        return SKIP
    failed = 0
    for case in CASES:
        if options.platform not in case.platforms:
            continue
        if options.only and case.name != options.only:
            continue
        problem = run_case(case, options.platform, program, runner)
        if problem == "skip":
            print("skip %s: no way to run as an unprivileged user" % case.name)
            continue
        failed += caserunner.report(case.name, problem)
    print("%d failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
