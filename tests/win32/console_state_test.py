#!/usr/bin/env python3
"""The console as ltw32.exe leaves it, however its run ends, and its lines
on standard error, under Wine on a terminal inside tmux.

console_probe.cpp, cross-built here with MinGW, sets the console's modes
and cursor to values of its own, runs ltw32.exe, ends it (an ESC key,
Ctrl+C) or lets a test hook end it (LTW32_TEST_FAIL: an exception, a C++
exception nobody catches, abort()), and reports the exit code, the modes
and the cursor before and after, and the window's rows after a line of its
own written at the cursor. Each case runs under the ANSI code pages 1252,
1251 and 932 where localedef can make the locales.

What Wine cannot show: Ctrl+Break (Wine turns GenerateConsoleCtrlEvent's
Ctrl+Break into a signal that never reaches a control handler) and the
console's closing (CTRL_CLOSE_EVENT: Wine's console on a terminal has no
window to close); ltw32 handles both as it handles Ctrl+C.

Usage: console_state_test.py --program PATH-TO-ltw32.exe [--wine CMD]
Exit status 77 (skipped) when the program, tmux, Wine or MinGW is missing.
"""

import argparse
import collections
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tmux"))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, expect  # noqa: E402

SKIP = 77
TIMEOUT = 90.0
HERE = os.path.dirname(os.path.abspath(__file__))
COMPILER = "x86_64-w64-mingw32-g++"

CTRL_C_EXIT = 0xC000013A
TEST_EXCEPTION = 0xE0115E57  # kTestExceptionCode of console/win32_console.h
ABORT_EXIT = 3  # the C runtime's status after abort()

WAIT = "Please wait, loading and comparing..."
VIEWER = "F1=Help"
AFTER = "probe: after"

# The locales Wine takes its ANSI code page from.
LOCALES = [("1252", "en_US"), ("1251", "ru_RU"), ("932", "ja_JP")]

NAME = "b\u00f6gus-\u041f\u0440\u0438\u0432\u0435\u0442-\u8868\u793a"  # böjus, Привет, 表示

Case = collections.namedtuple("Case", "name args fail action exit check")


def viewer_gone(report):
    """The viewer's screen is gone and the lines before it are back."""
    expect(WAIT in report.screen, "the lines before the viewer did not come back")
    expect(VIEWER not in report.screen, "the viewer is still on the screen")


def modes_only(report):
    """Nothing more to see: Wine's debugger writes a backtrace of the
    crash on the console, over what was there."""


def message_kept(text):
    """The message shows whole on a row of its own, above the probe's line."""
    def check(report):
        rows = report.screen.split("\n")
        expect(text in rows, "no row shows %r" % text)
        expect(AFTER in rows and rows.index(AFTER) > rows.index(text),
               "the probe's line is not below the message")
    return check


CASES = [
    Case("ESC ends the viewer", ["one.txt", "two.txt"], None, "esc", 1, viewer_gone),
    Case("Ctrl+C in the viewer", ["one.txt", "two.txt"], None, "ctrl-c", CTRL_C_EXIT, viewer_gone),
    Case("an exception in the viewer", ["one.txt", "two.txt"], "exception", "none",
         TEST_EXCEPTION, modes_only),
    Case("a C++ exception nobody catches", ["one.txt", "two.txt"], "c++", "none", ABORT_EXIT,
         viewer_gone),
    Case("abort() in the viewer", ["one.txt", "two.txt"], "abort", "none", ABORT_EXIT, viewer_gone),
    # With --mouse the wheel is taken and Quick Edit is off while the viewer
    # runs: the input mode comes back however the run ends.
    Case("ESC ends the viewer taking the mouse", ["--mouse", "one.txt", "two.txt"], None, "esc",
         1, viewer_gone),
    Case("Ctrl+C in the viewer taking the mouse", ["--mouse", "one.txt", "two.txt"], None,
         "ctrl-c", CTRL_C_EXIT, viewer_gone),
    Case("abort() in the viewer taking the mouse", ["--mouse", "one.txt", "two.txt"], "abort",
         "none", ABORT_EXIT, viewer_gone),
    Case("an unknown option stays on the screen", ["--bogus"], None, "none", 2,
         message_kept("ltw: unknown option --bogus")),
    Case("a bad value stays on the screen", ["--lines=12"], None, "none", 2,
         message_kept("ltw: bad value in option --lines=12")),
    Case("an unknown option with Cyrillic and CJK shows as its characters", ["--" + NAME], None,
         "none", 2, message_kept("ltw: unknown option --" + NAME)),
    Case('a control in an option shows as "?"', ["--a\x1b[2Jb"], None, "none", 2,
         message_kept("ltw: unknown option --a?[2Jb")),
]

Report = collections.namedtuple("Report", "ended exit before after screen")


def read_report(path):
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8").split("\n")
    fields = dict(line.split(" ", 1) for line in lines[:5])
    screen = "\n".join(lines[6:])
    return Report(fields["ended"] == "1", int(fields["exit"]), fields["before"], fields["after"],
                  screen)


def run_probe(wine, probe, work, program, case, env):
    """Runs the case through the probe in a tmux pane; the report."""
    report = os.path.join(work, "report.txt")
    done = os.path.join(work, "done")
    for path in (report, done):
        if os.path.exists(path):
            os.remove(path)
    command = subprocess.list2cmdline([os.path.basename(program)] + case.args)
    wanted = VIEWER if case.action in ("esc", "ctrl-c") else "-"
    probe_command = " ".join([wine, shlex.quote(probe), "report.txt", case.action,
                              shlex.quote(wanted), shlex.quote(command)])
    script = "cd %s && %s; echo $? > %s; exec sleep 3600" % (
        shlex.quote(work), probe_command, shlex.quote(done))
    variables = dict(env)
    if case.fail is not None:
        variables["LTW32_TEST_FAIL"] = case.fail
    with tmuxdriver.Tmux("ltw32-state-", 80, 24, command="sh -c %s" % shlex.quote(script),
                         env=variables, timeout=TIMEOUT, poll=0.05) as pane:
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(done) or os.path.getsize(done) == 0:
            if time.monotonic() > deadline:
                raise Failure("the probe did not end; screen:\n%s" % pane.text())
            time.sleep(0.05)
    expect(os.path.exists(report), "the probe wrote no report")
    return read_report(report)


def check_case(report, case):
    expect(report.ended, "the run did not end")
    expect(report.exit == case.exit, "exit code %#x, not %#x" % (report.exit, case.exit))
    expect(report.after == report.before,
           "the console was not put back: before %s, after %s" % (report.before, report.after))
    case.check(report)


def make_locales(root):
    """The locales localedef can make under root: (code page, env) pairs."""
    made = []
    localedef = shutil.which("localedef")
    for page, locale in LOCALES:
        if localedef is not None:
            subprocess.run([localedef, "-i", locale, "-f", "UTF-8",
                            os.path.join(root, locale + ".UTF-8")], capture_output=True)
        if os.path.isdir(os.path.join(root, locale + ".UTF-8")):
            made.append((page, {"LC_ALL": locale + ".UTF-8", "LOCPATH": root}))
        else:
            print("skip code page %s: localedef cannot make %s.UTF-8" % (page, locale))
    return made or [("default", {})]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", default="wine", help="command that runs a Windows program")
    parser.add_argument("--only", help="run only the case of this name")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.path.exists(program):
        print("program not found: " + program)
        return SKIP
    for tool in ("tmux", shlex.split(options.wine)[0], COMPILER):
        if shutil.which(tool) is None:
            print(tool + " not found")
            return SKIP

    work = tempfile.mkdtemp(prefix="ltw32-state-")
    failures = 0
    try:
        probe = os.path.join(work, "console_probe.exe")
        subprocess.run([COMPILER, "-std=c++20", "-O1", "-municode", "-static", "-o", probe,
                        os.path.join(HERE, "console_probe.cpp")], check=True)
        shutil.copy(program, os.path.join(work, os.path.basename(program)))
        for name, lines in (("one.txt", "a\nb\nc\n"), ("two.txt", "a\nB\nc\n")):
            with open(os.path.join(work, name), "w") as out:
                out.write(lines)
        for page, env in make_locales(work):
            for case in CASES:
                if options.only is not None and case.name != options.only:
                    continue
                label = "%s (code page %s)" % (case.name, page)
                try:
                    try:
                        report = run_probe(options.wine, probe, work, program, case, env)
                    except Failure as failure:
                        # Wine on a loaded machine now and then starts no
                        # program at all: only then is the case run again.
                        if "wrote no report" not in str(failure):
                            raise
                        report = run_probe(options.wine, probe, work, program, case, env)
                    check_case(report, case)
                    print("ok   " + label)
                except Failure as failure:
                    failures += 1
                    print("FAIL %s: %s" % (label, failure))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
