#!/usr/bin/env python3
"""Runs ltw32.exe under Wine on the file names of the Win32 console: the
second name derived from the first with backslash, colon and drive letter as
separators, checked through the progress lines and the verdict the program
writes into a pipe. Uses the table runner of the end-to-end suite.

    names_cases.py --program PATH-TO-ltw32.exe [--runner CMD] [--only NAME]

Exit status 77 (skipped) when the program is not there.
"""

import argparse
import os
import shlex
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import batch_cases as e2e  # noqa: E402
import caserunner  # noqa: E402

Case = e2e.Case
WAIT = e2e.WAIT


def scratch_files(env):
    env.write("x/a.txt", "one\ntwo\n")
    env.write("x/a.BAK", "one\r\ntwo\r\n")
    env.write("x/a.old", "one\ntwo\n")
    env.write("x/b.txt", "one\nTWO\n")
    env.write("x/a", "one\n")
    env.write("y/a.txt", "one\ntwo\n")
    env.write("y/a", "one\n")
    env.write("b.txt", "one\ntwo\n")
    env.write(".profile", "one\n")


def n(env, relative):
    """A scratch file's full name as ltw32 is given it (drive Z: under Wine)."""
    return env.name(relative)


def same(env, first, second, word=""):
    """Output of a batch run that loads both names and reports the verdict."""
    return (env.line(WAIT) + env.progress(first) + env.progress(second)
            + env.verdict(first, second, word) + env.closing())


def slash_files(env):
    env.write("dir.x/file", "one\n")
    env.write("dir.x/file.BAK", "one\r\n")
    env.write("dir.BAK", "two\n")  # where the name rules once looked
    enter(env, "")


# Two directory levels, together past MAX_PATH (260) with the scratch root.
LONG = "d" * 150 + "\\" + "e" * 150


def long_files(env):
    env.write(LONG.replace("\\", "/") + "/a.txt", "one\n")
    env.write(LONG.replace("\\", "/") + "/a.old", "two\n")


def enter(env, relative):
    """Runs the case from inside a scratch directory (the current directory
    of drive Z: is then that directory)."""
    env.cwd = os.path.join(env.root, relative)


CASES = [
    Case("one name: the second is the first with .BAK",
         lambda e: ["-b", n(e, r"x\a.txt")], 0,
         lambda e: same(e, n(e, r"x\a.txt"), n(e, r"x\a.BAK"))),
    # x\b.txt differs from x\a.txt; the b.txt of the current directory does not.
    Case("a second name without a directory is in the current directory",
         lambda e: ["-b", n(e, r"x\a.txt"), "b.txt"], 0,
         lambda e: same(e, n(e, r"x\a.txt"), "b.txt"), setup=lambda e: enter(e, "")),
    Case("a pattern without a directory stays in the first file's directory",
         lambda e: ["-b", n(e, r"x\a.txt"), "b.*"], 1,
         lambda e: same(e, n(e, r"x\a.txt"), n(e, r"x\b.txt"), "not "),
         setup=lambda e: enter(e, "")),
    Case("* in the second name part stands for the first name part",
         lambda e: ["-b", n(e, r"x\a.txt"), "*.old"], 0,
         lambda e: same(e, n(e, r"x\a.txt"), n(e, r"x\a.old"))),
    Case("* in the second extension stands for the first extension",
         lambda e: ["-b", n(e, r"x\a.txt"), "b.*"], 1,
         lambda e: same(e, n(e, r"x\a.txt"), n(e, r"x\b.txt"), "not ")),
    Case("a second name ending in a backslash gets the first name",
         lambda e: ["-b", n(e, r"x\a.txt"), n(e, "y") + "\\"], 0,
         lambda e: same(e, n(e, r"x\a.txt"), n(e, r"y\a.txt"))),
    Case("an existing directory as second name gets the first name",
         lambda e: ["-b", n(e, r"x\a.txt"), n(e, "y")], 0,
         lambda e: same(e, n(e, r"x\a.txt"), n(e, r"y\a.txt"))),
    Case("a first name without extension gives a lone dot, which Windows drops",
         lambda e: ["-b", n(e, r"x\a"), n(e, "y") + "\\"], 0,
         lambda e: same(e, n(e, r"x\a"), n(e, r"y\a."))),
    Case("a drive letter alone is a directory part",
         lambda e: ["-b", "Z:a.txt"], 0,
         lambda e: same(e, "Z:a.txt", "Z:a.BAK"), setup=lambda e: enter(e, "x")),
    Case("a second name after a drive letter is taken on that drive",
         lambda e: ["-b", n(e, r"y\a.txt"), "Z:b.txt"], 1,
         lambda e: same(e, n(e, r"y\a.txt"), "Z:b.txt", "not "),
         setup=lambda e: enter(e, "x")),
    # Windows takes '/' as it takes '\': so do the name rules.
    Case("a forward slash separates: .BAK beside the file",
         lambda e: ["-b", "dir.x/file"], 0,
         lambda e: same(e, "dir.x/file", "dir.x/file.BAK"), setup=slash_files),
    Case("a forward slash separates: a pattern in the first file's directory",
         lambda e: ["-b", "x/a.txt", "*.old"], 0,
         lambda e: same(e, "x/a.txt", "x/a.old"), setup=lambda e: enter(e, "")),
    Case("a directory written with forward slashes: the name put in with a backslash",
         lambda e: ["-b", "x/a.txt", n(e, "y").replace("\\", "/")], 0,
         lambda e: same(e, "x/a.txt", n(e, "y").replace("\\", "/") + "\\a.txt"),
         setup=lambda e: enter(e, "")),
    Case("a \\\\?\\ name is no pattern",
         lambda e: ["-b", "\\\\?\\" + n(e, r"x\a.txt"), "\\\\?\\" + n(e, r"x\a.old")], 0,
         lambda e: same(e, "\\\\?\\" + n(e, r"x\a.txt"), "\\\\?\\" + n(e, r"x\a.old"))),
    Case("a \\\\?\\ name: its .BAK",
         lambda e: ["-b", "\\\\?\\" + n(e, r"x\a.txt")], 0,
         lambda e: same(e, "\\\\?\\" + n(e, r"x\a.txt"), "\\\\?\\" + n(e, r"x\a.BAK"))),
    Case("a name longer than MAX_PATH",
         lambda e: ["-b", n(e, LONG + r"\a.txt"), "*.old"], 1,
         lambda e: same(e, n(e, LONG + r"\a.txt"), n(e, LONG + r"\a.old"), "not "),
         setup=long_files),
    Case("a first name that is all extension: the usage screen",
         lambda e: [n(e, ".profile")], 2,
         lambda e: e.usage() + e.closing()),
    # Reading the process's own memory file fails after it was opened; Wine
    # turns the system's EIO into ERROR_NOT_READY (21), and the number shown
    # is GetLastError's, not errno's.
    Case("a read error shows the Win32 error number",
         lambda e: ["-b", r"Z:\proc\self\mem", n(e, r"x\a.txt")], 2,
         lambda e: e.line(WAIT) + e.progress(r"Z:\proc\self\mem", " Error(21)")
         + e.cant_load(1, r"Z:\proc\self\mem") + e.closing()),
    Case("batch mode, a drive's root as first name: the reason",
         lambda e: ["-b", "Z:\\"], 2,
         lambda e: e.line() + e.line('No file name in file 1: "Z:\\"') + e.line() + e.closing()),
    Case("a first name with ?: the usage screen",
         lambda e: [n(e, r"x\a.tx?")], 2,
         lambda e: e.usage() + e.closing()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", default="wine", help="command put before the program")
    options, program = caserunner.parse_options(parser)
    if program is None:
        return e2e.SKIP
    runner = shlex.split(options.runner)

    failures = 0
    count = 0
    start = os.getcwd()
    for case in CASES:
        if options.only is not None and case.name != options.only:
            continue
        root = tempfile.mkdtemp(prefix="ltw-w32-")
        try:
            env = e2e.Env(e2e.PLATFORMS["win32"], root)
            env.cwd = root
            scratch_files(env)
            if case.setup is not None:
                case.setup(env)
            os.chdir(env.cwd)
            problem = e2e.run_case(case, env, program, runner)
        finally:
            os.chdir(start)
            shutil.rmtree(root, ignore_errors=True)
        count += 1
        failures += caserunner.report(case.name, problem)
    print("%d cases, %d failed" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
