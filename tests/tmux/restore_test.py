#!/usr/bin/env python3
"""The terminal put back after every way out of ltw's viewer, in tmux.

A table of ways out: ESC, ENTER, SIGINT (Ctrl+C), SIGTERM, SIGHUP, SIGQUIT
(Ctrl+\\), every other signal whose default action ends the process, and
Ctrl+Z then fg after a resize. For each: the exit status, and
that the terminal's modes (stty -g), its screen (alternate screen off, the
shell's earlier lines back, cursor visible, keypad, cursor-key and mouse
modes off)
and its title are as before the run. Everything polls the screen until it
settles; nothing waits a fixed time.

Usage: restore_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, Run, check_stopped_modes, expect  # noqa: E402

TIMEOUT = 30.0


def session():
    """A private tmux server with one session running an interactive bash."""
    return tmuxdriver.Tmux("ltwrst", timeout=TIMEOUT)


def viewer_up(tmux):
    return tmux.flag("alternate_on") == "1" and "F1=Help" in tmux.text()


def check_viewer_modes(tmux):
    expect(tmux.flag("alternate_on") == "1", "the viewer is not on the alternate screen")
    expect(tmux.flag("cursor_flag") == "0", "the cursor is visible in the viewer")
    expect(tmux.flag("keypad_flag") == "1", "application keypad mode is off in the viewer")
    expect(tmux.flag("mouse_sgr_flag") == "1", "mouse reporting is off in the viewer")


# --- The ways out ------------------------------------------------------------------

def by_key(key):
    def leave(tmux, run):
        tmux.keys(key)
    return leave


def by_signal(number):
    def leave(tmux, run):
        os.kill(run.pid(), number)
    return leave


def suspend_resize_resume(tmux, run):
    """Ctrl+Z puts the terminal back while the job is stopped; after a resize
    and fg the viewer takes the terminal again and draws the new size."""
    tmux.keys("C-z")
    tmux.wait(lambda: "Stopped" in tmux.text(), "the job to stop")
    check_stopped_modes(tmux)
    tmux.resize(100, 30)
    tmux.wait(lambda: tmux.flag("window_width") == "100", "the resize")
    tmux.type_line("fg")

    def redrawn():
        rows = tmux.screen()
        return (viewer_up(tmux) and len(rows) >= 30 and rows[0].startswith("┌")
                and rows[0].endswith("┐") and len(rows[0]) == 100
                and rows[2].startswith("└"))
    tmux.wait(redrawn, "the viewer redrawn at 100 x 30 after fg")
    check_viewer_modes(tmux)
    tmux.keys("Escape")


WAYS_OUT = [
    # name, how, exit status
    ("ESC", by_key("Escape"), 1),
    ("ENTER", by_key("Enter"), 0),
    ("keypad ENTER", by_key("KPEnter"), 0),
    ("SIGINT (Ctrl+C)", by_key("C-c"), 128 + signal.SIGINT),
    ("SIGTERM", by_signal(signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", by_signal(signal.SIGHUP), 128 + signal.SIGHUP),
    ("SIGQUIT (Ctrl+\\)", by_key("C-\\"), 128 + signal.SIGQUIT),
    # Every other signal whose default action ends the process: the
    # terminal is put back, then the signal ends it (a core dump where that
    # is the default).
] + [(name, by_signal(getattr(signal, name)), 128 + getattr(signal, name)) for name in (
    "SIGBUS", "SIGSEGV", "SIGABRT", "SIGFPE", "SIGILL", "SIGTRAP", "SIGSYS", "SIGUSR1",
    "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ", "SIGIO", "SIGPWR",
    "SIGSTKFLT", "SIGPIPE") if hasattr(signal, name)] + [
    ("Ctrl+Z, resize, fg, ESC", suspend_resize_resume, 1),
]


def write_pair(workdir):
    first = os.path.join(workdir, "old.txt")
    second = os.path.join(workdir, "new.txt")
    with open(first, "w") as f:
        f.write("".join("line %d\n" % i for i in range(60)))
    with open(second, "w") as f:
        f.write("".join("line %d\n" % i for i in range(60)).replace("line 7\n", "LINE 7\n"))
    return first, second


def run_way_out(program, workdir, way):
    name, leave, status = way
    first, second = write_pair(workdir)
    with session() as tmux:
        title = tmux.flag("pane_title")
        run = Run(tmux, workdir, "%s %s %s" % (program, first, second))
        tmux.wait(lambda: viewer_up(tmux), "the viewer")
        check_viewer_modes(tmux)
        # A key the viewer acts on first, so that the terminal is in key mode
        # and the loop is waiting again when the way out comes.
        tmux.keys("Down")
        tmux.wait(lambda: viewer_up(tmux), "the viewer after a key")
        leave(tmux, run)
        found = run.status()
        expect(found == status, "exit status %d, expected %d" % (found, status))
        run.check_restored(title)


def main():
    program = tmuxdriver.program_or_exit(__doc__)
    failed = 0
    for way in WAYS_OUT:
        with tempfile.TemporaryDirectory() as workdir:
            try:
                run_way_out(program, workdir, way)
                print("ok   %s" % way[0])
            except Failure as failure:
                failed += 1
                print("FAIL %s: %s" % (way[0], failure))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
