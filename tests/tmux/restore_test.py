#!/usr/bin/env python3
"""The terminal put back after every way out of ltw's viewer, in tmux.

A table of ways out: ESC, ENTER, SIGINT (Ctrl+C), SIGTERM, SIGHUP, SIGQUIT
(Ctrl+\\), and Ctrl+Z then fg after a resize. For each: the exit status, and
that the terminal's modes (stty -g), its screen (alternate screen off, the
shell's earlier lines back, cursor visible, keypad and cursor-key modes off)
and its title are as before the run. Everything polls the screen until it
settles; nothing waits a fixed time.

Usage: restore_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.

The Tmux class is shared with the bad-input table (tests/robust).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 30.0


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Tmux:
    """A private tmux server with one session running an interactive bash."""

    def __init__(self, width=80, height=25, term="tmux-256color"):
        self.socket = "ltwrst%d" % os.getpid()
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        self.run("kill-server", check=False)
        shell = "env TERM=%s PS1='$ ' bash --norc --noprofile" % term
        self.run("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height), shell)
        self.wait(lambda: self.screen()[0].startswith("$"), "the shell prompt")

    def run(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        self.run("kill-server", check=False)

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "t").split("\n")

    def text(self):
        return "\n".join(self.screen())

    def flag(self, name):
        return self.run("display-message", "-p", "-t", "t", "#{%s}" % name).strip()

    def keys(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def type_line(self, line):
        self.run("send-keys", "-t", "t", "-l", line)
        self.run("send-keys", "-t", "t", "Enter")

    def wait(self, predicate, what):
        """Polls until predicate holds and the screen has settled."""
        deadline = time.monotonic() + TIMEOUT
        last = None
        while time.monotonic() < deadline:
            now = self.text()
            if predicate() and now == last:
                return
            last = now
            time.sleep(0.02)
        raise Failure("timed out waiting for %s; screen:\n%s" % (what, self.text()))

    def clear(self):
        self.type_line("clear")
        self.wait(lambda: self.screen()[0].startswith("$") and self.screen()[1] == "",
                  "a cleared screen")


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


class Run:
    """One command run from the shell in tmux, with the terminal's modes
    recorded before and after, its pid and its exit status. The command is
    a line of its own, so that a job stopped with Ctrl+Z and resumed with
    fg reports the status it ends with."""

    def __init__(self, tmux, workdir, command, marker="before the run"):
        self.tmux = tmux
        self.workdir = workdir
        self.marker = marker
        for name in ("before", "after", "pid"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        tmux.type_line("echo '%s'; stty -g > %s" % (marker, self.path("before")))
        tmux.wait(lambda: os.path.exists(self.path("before"))
                  and os.path.getsize(self.path("before")) > 0, "the modes before the run")
        tmux.type_line("sh -c 'echo $$ > %s; exec %s'" % (self.path("pid"), command))

    def path(self, name):
        return os.path.join(self.workdir, name)

    def pid(self):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            try:
                with open(self.path("pid")) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            except OSError:
                pass
            time.sleep(0.02)
        raise Failure("no pid written")

    def status(self):
        """Waits for the program to end, then asks the shell for its status."""
        pid = self.pid()
        deadline = time.monotonic() + TIMEOUT
        while process_alive(pid):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                raise Failure("the program did not end; screen:\n%s" % self.tmux.text())
            time.sleep(0.02)
        self.tmux.type_line("echo EXIT:$?; stty -g > %s" % self.path("after"))
        self.tmux.wait(lambda: re.search(r"EXIT:\d+", self.tmux.text())
                       and os.path.exists(self.path("after")), "the exit status")
        return int(re.search(r"EXIT:(\d+)", self.tmux.text()).group(1))

    def check_restored(self, title):
        """The terminal as before the run: modes, screen, title."""
        tmux = self.tmux
        tmux.wait(lambda: os.path.exists(self.path("after"))
                  and os.path.getsize(self.path("after")) > 0, "the modes after the run")
        with open(self.path("before")) as f:
            before = f.read()
        with open(self.path("after")) as f:
            after = f.read()
        expect(before == after, "terminal modes changed:\n%s%s" % (before, after))
        expect(tmux.flag("alternate_on") == "0", "left on the alternate screen")
        expect(tmux.flag("cursor_flag") == "1", "cursor left hidden")
        expect(tmux.flag("keypad_flag") == "0", "application keypad mode left on")
        expect(tmux.flag("keypad_cursor_flag") == "0", "application cursor mode left on")
        expect(tmux.flag("pane_title") == title, "the pane title changed")
        expect(any(line == self.marker for line in tmux.screen()),
               "the shell's earlier lines are not back:\n%s" % tmux.text())


def viewer_up(tmux):
    return tmux.flag("alternate_on") == "1" and "F1=Help" in tmux.text()


def check_viewer_modes(tmux):
    expect(tmux.flag("alternate_on") == "1", "the viewer is not on the alternate screen")
    expect(tmux.flag("cursor_flag") == "0", "the cursor is visible in the viewer")
    expect(tmux.flag("keypad_flag") == "1", "application keypad mode is off in the viewer")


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
    expect(tmux.flag("alternate_on") == "0", "Ctrl+Z left the alternate screen on")
    expect(tmux.flag("cursor_flag") == "1", "Ctrl+Z left the cursor hidden")
    expect(tmux.flag("keypad_flag") == "0", "Ctrl+Z left keypad mode on")
    tmux.run("resize-window", "-t", "t", "-x", "100", "-y", "30")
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
    tmux = Tmux()
    try:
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
    finally:
        tmux.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("skipped: tmux is not installed")
        return SKIP
    program = os.path.abspath(sys.argv[1])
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
