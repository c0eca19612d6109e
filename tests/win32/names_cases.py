#!/usr/bin/env python3
"""Runs ltw32.exe under Wine on the file names of the Win32 console: the
second name derived from the first with backslash, slash, colon and drive
letter as separators, the \\?\ prefix, a name past MAX_PATH, names outside
the ANSI code page (Cyrillic, CJK, an emoji) and, under code page 932, names
whose bytes there hold a backslash; checked through the progress lines and
the verdict the program writes into a pipe (names in UTF-8). Uses the table
runner of the end-to-end suite.

    names_cases.py --program PATH-TO-ltw32.exe [--runner CMD] [--only NAME]

Exit status 77 (skipped) when the program is not there.
"""

import argparse
import os
import shlex
import shutil
import subprocess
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


def u8(text):
    """A name as it arrives in the program's output (UTF-8), in the form the
    runner compares standard output in (read as Latin-1)."""
    return text.encode("utf-8").decode("latin-1")


# Names outside the ANSI code page: Cyrillic, CJK, an emoji (outside the
# Basic Multilingual Plane: two UTF-16 units).
WORLD = ["Привет", "表示", "\U0001F600"]


def world_files(env):
    for name in WORLD:
        env.write("w/%s.txt" % name, "one\n")
        env.write("w/%s.BAK" % name, "one\r\n")
        env.write("w/%s.old" % name, "two\n")
    enter(env, "w")


def world_cases():
    cases = []
    for name in WORLD:
        cases += [
            Case("%s: two names" % name.encode("unicode_escape").decode(),
                 lambda e, x=name: ["-b", x + ".txt", x + ".old"], 1,
                 lambda e, x=name: same(e, u8(x + ".txt"), u8(x + ".old"), "not "),
                 setup=world_files),
            Case("%s: the .BAK form" % name.encode("unicode_escape").decode(),
                 lambda e, x=name: ["-b", n(e, "w\\" + x + ".txt")], 0,
                 lambda e, x=name: same(e, u8(n(e, "w\\" + x + ".txt")), u8(n(e, "w\\" + x + ".BAK"))),
                 setup=world_files),
            Case("%s: a pattern" % name.encode("unicode_escape").decode(),
                 lambda e, x=name: ["-b", "..\\w\\" + x + ".txt", "*.old"], 1,
                 lambda e, x=name: same(e, u8("..\\w\\" + x + ".txt"), u8("..\\w\\" + x + ".old"), "not "),
                 setup=world_files),
        ]
    return cases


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


# Names that the plain Win32 form takes as devices, here files of their own
# with the same lines as b.txt.
DEVICE_NAMES = ["nul.txt", "aux.txt", "COM1.txt", "COM1", "CON"]


def device_named_files(env):
    for name in DEVICE_NAMES:
        env.write(name, "one\ntwo\n")
    # A name ending in a dot, a file of its own beside c.txt.
    env.write("c.txt.", "one\nTWO\n")
    env.write("c.txt", "one\ntwo\n")
    enter(env, "")


def device_line(env, name):
    return env.line() + env.line('"%s" is a device, not a file' % name) + env.line()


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
    Case("a first name without extension is put into the directory as it is, no dot added",
         lambda e: ["-b", n(e, r"x\a"), n(e, "y") + "\\"], 0,
         lambda e: same(e, n(e, r"x\a"), n(e, r"y\a"))),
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
    *world_cases(),
    Case("a name longer than MAX_PATH",
         lambda e: ["-b", n(e, LONG + r"\a.txt"), "*.old"], 1,
         lambda e: same(e, n(e, LONG + r"\a.txt"), n(e, LONG + r"\a.old"), "not "),
         setup=long_files),
    # A name means the file it names: never a device, nor another file
    # (the plain form drops a name's trailing dots and blanks). The timeout
    # bounds a run that waits on a device.
    *[Case("%s, an existing file: its lines" % name, lambda e, x=name: ["-b", x, "b.txt"], 0,
           lambda e, x=name: same(e, x, "b.txt"), setup=device_named_files, timeout=60)
      for name in DEVICE_NAMES],
    Case("a name ending in a dot: not the name without it",
         lambda e: ["-b", "c.txt.", "c.txt"], 1,
         lambda e: same(e, "c.txt.", "c.txt", "not "), setup=device_named_files),
    Case("a name ending in a dot, missing: not the name without it",
         lambda e: ["-b", "b.txt.", "b.txt"], 2,
         lambda e: e.line(WAIT) + e.cant_load(1, "b.txt.", "missing") + e.closing(),
         setup=lambda e: enter(e, "")),
    Case("a name ending in a blank, missing: not the name without it",
         lambda e: ["-b", "b.txt ", "b.txt"], 2,
         lambda e: e.line(WAIT) + e.cant_load(1, "b.txt ", "missing") + e.closing(),
         setup=lambda e: enter(e, "")),
    Case("a full name ending in a dot, missing: not the name without it",
         lambda e: ["-b", n(e, r"x\a.txt."), n(e, r"x\a.txt")], 2,
         lambda e: e.line(WAIT) + e.cant_load(1, n(e, r"x\a.txt."), "missing") + e.closing()),
    Case("a name with .. and . parts: the file they lead to",
         lambda e: ["-b", r"x\..\y\.\a.txt", r"x\a.txt"], 0,
         lambda e: same(e, r"x\..\y\.\a.txt", r"x\a.txt"), setup=lambda e: enter(e, "")),
    # Wine's null device; \\.\CON cannot be opened without a console, and
    # \\.\COM1 is there only where the host has a serial port.
    Case("the null device as first name: refused",
         lambda e: ["-b", "\\\\.\\NUL", n(e, r"x\a.txt")], 2,
         lambda e: e.line(WAIT) + device_line(e, "\\\\.\\NUL") + e.closing()),
    Case("the null device as second name: refused",
         lambda e: ["-b", n(e, r"x\a.txt"), "\\\\.\\NUL"], 2,
         lambda e: e.line(WAIT) + e.progress(n(e, r"x\a.txt")) + device_line(e, "\\\\.\\NUL")
         + e.closing()),
    Case("a first name that is all extension: the usage screen",
         lambda e: [n(e, ".profile")], 2,
         lambda e: e.usage() + e.closing()),
    # Reading the process's own memory file fails after it was opened; Wine
    # turns the system's EIO into ERROR_NOT_READY (21), and the number shown
    # is GetLastError's, not errno's.
    Case("a read error shows the Win32 error number",
         lambda e: ["-b", r"Z:\proc\self\mem", n(e, r"x\a.txt")], 2,
         lambda e: e.line(WAIT) + e.progress(r"Z:\proc\self\mem", " Error(21)")
         + e.cant_load(1, r"Z:\proc\self\mem", "not ready") + e.closing()),
    # A drive's root and "." are folders: each needs a second folder.
    Case("batch mode, a drive's root as first name: the reason",
         lambda e: ["-b", "Z:\\"], 2,
         lambda e: e.line() + e.line('A folder is compared with a second folder: "Z:\\"') + e.line()
         + e.closing()),
    Case("batch mode, . as first name (all extension): the reason",
         lambda e: ["-b", "."], 2,
         lambda e: e.line() + e.line('A folder is compared with a second folder: "."') + e.line()
         + e.closing()),
    Case("a first name with ?: the usage screen",
         lambda e: [n(e, r"x\a.tx?")], 2,
         lambda e: e.usage() + e.closing()),
]


def dbcs_files(env):
    env.write("sub/表示.txt", "one\n")
    env.write("sub/表示.BAK", "one\r\n")
    env.write("sub/表示.old", "two\n")
    env.write("表示.txt", "one\n")
    enter(env, "")


# Under the Japanese ANSI code page (932) the second byte of 表 (0x95 0x5C)
# is a backslash: names must never pass through that code page.
CASES_932 = [
    Case("code page 932: the .BAK form of sub\\表示.txt",
         lambda e: ["-b", "sub\\表示.txt"], 0,
         lambda e: same(e, u8("sub\\表示.txt"), u8("sub\\表示.BAK")), setup=dbcs_files),
    Case("code page 932: a pattern after sub\\表示.txt",
         lambda e: ["-b", "sub\\表示.txt", "*.old"], 1,
         lambda e: same(e, u8("sub\\表示.txt"), u8("sub\\表示.old"), "not "), setup=dbcs_files),
    Case("code page 932: a directory as second name",
         lambda e: ["-b", "表示.txt", "sub"], 0,
         lambda e: same(e, u8("表示.txt"), u8("sub\\表示.txt")), setup=dbcs_files),
]


def japanese_locale(root):
    """A ja_JP.UTF-8 locale made with localedef under root (Wine then takes
    code page 932 as the ANSI code page); the LOCPATH, or None."""
    localedef = shutil.which("localedef")
    if localedef is None:
        return None
    result = subprocess.run([localedef, "-i", "ja_JP", "-f", "UTF-8",
                             os.path.join(root, "ja_JP.UTF-8")], capture_output=True)
    return root if os.path.isdir(os.path.join(root, "ja_JP.UTF-8")) and result.returncode in (0, 1) \
        else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", default="wine", help="command put before the program")
    options, program = caserunner.parse_options(parser)
    if program is None:
        return e2e.SKIP
    runner = shlex.split(options.runner)
    # Wine takes the host's argument and file-name bytes in the locale's
    # character set: UTF-8, whatever locale the test command runs in.
    os.environ["LC_ALL"] = "C.UTF-8"

    failures = 0
    count = 0
    start = os.getcwd()
    locales = tempfile.mkdtemp(prefix="ltw-locale-")
    locpath = japanese_locale(locales)
    if locpath is None:
        print("skip the code page 932 cases: localedef cannot make ja_JP.UTF-8")
    runs = [(case, None) for case in CASES]
    runs += [(case, locpath) for case in CASES_932 if locpath is not None]
    for case, japanese in runs:
        if options.only is not None and case.name != options.only:
            continue
        if japanese is not None:
            os.environ.update(LC_ALL="ja_JP.UTF-8", LOCPATH=japanese)
        else:
            os.environ["LC_ALL"] = "C.UTF-8"
            os.environ.pop("LOCPATH", None)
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
    shutil.rmtree(locales, ignore_errors=True)
    print("%d cases, %d failed" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
