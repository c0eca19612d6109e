#!/usr/bin/env python3
"""Drives the real ltw viewer on a real terminal inside tmux.

On a pair of files: the viewer opens on the first difference, Space moves to
the next, H switches the split, W compares again, F1 shows the help and ESC
leaves it, a resize redraws the screen at the same top row, ENTER ends with
exit code 0 and ESC with exit code 1, and the shell's screen is back
afterwards with the terminal's modes as they were.

Usage: viewer_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 20.0
RED = 1  # terminal colour numbers
BLUE = 4


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Tmux:
    """A private tmux server with one session running an interactive bash."""

    def __init__(self, width=80, height=25):
        self.socket = "ltwview%d" % os.getpid()
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        self.run("kill-server", check=False)
        shell = "env TERM=tmux-256color PS1='$ ' bash --norc --noprofile"
        self.run("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height), shell)
        self.wait(lambda: self.rows()[0].startswith("$"), "the shell prompt")

    def run(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        self.run("kill-server", check=False)

    def rows(self, escapes=False):
        args = ["capture-pane", "-p", "-t", "t"] + (["-e"] if escapes else [])
        return self.run(*args).split("\n")

    def text(self):
        return "\n".join(self.rows())

    def flag(self, name):
        return self.run("display-message", "-p", "-t", "t", "#{%s}" % name).strip()

    def keys(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def type_line(self, line):
        self.run("send-keys", "-t", "t", "-l", line)
        self.run("send-keys", "-t", "t", "Enter")

    def wait(self, predicate, what):
        """Polls until the predicate holds on a screen that has settled."""
        deadline = time.monotonic() + TIMEOUT
        last = None
        while time.monotonic() < deadline:
            now = self.text()
            if now == last and predicate():
                return
            last = now
            time.sleep(0.02)
        raise Failure("timed out waiting for %s; screen:\n%s" % (what, self.text()))

    def row(self, n):
        """Screen row n (1-based)."""
        return self.rows()[n - 1]


def background_colours(line):
    """The background colour of each cell of a line captured with escapes,
    as the terminal numbers it (1 red, 4 blue; None for the default)."""
    colours = []
    bg = None
    i = 0
    while i < len(line):
        m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
        if m:
            params = [int(p) if p else 0 for p in m.group(1).split(";")]
            j = 0
            while j < len(params):
                p = params[j]
                if p == 0 or p == 49:
                    bg = None
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 100 <= p <= 107:
                    bg = p - 100
                elif p in (38, 48):  # extended colours: skip their arguments
                    if p == 48 and j + 2 < len(params) and params[j + 1] == 5:
                        bg = params[j + 2] % 8
                    j += 2 if (j + 1 < len(params) and params[j + 1] == 5) else 4
                j += 1
            i += len(m.group(0))
            continue
        if line[i] == "\x1b":
            m = re.match(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b.", line[i:])
            i += len(m.group(0)) if m else 1
            continue
        colours.append(bg)
        i += 1
    return colours


def row_background(tmux, n):
    """The background of the first text cell of screen row n."""
    return background_colours(tmux.rows(escapes=True)[n - 1])[5]


def write_pair(workdir):
    """Two files of 200 lines: a changed line at line 30, a line that differs
    only in its blanks at line 60, a changed line at line 100."""
    first = ["line %d of the first file" % i for i in range(1, 201)]
    second = list(first)
    second[29] = "line 30 is different here"
    second[59] = "line   60  of the first file"
    second[99] = "line 100 changed as well"
    with open(os.path.join(workdir, "a.txt"), "w") as f:
        f.write("\n".join(first) + "\n")
    with open(os.path.join(workdir, "b.txt"), "w") as f:
        f.write("\n".join(second) + "\n")


def start_viewer(tmux, ltw, workdir):
    tmux.type_line("cd %s && echo before-the-viewer" % workdir)
    tmux.wait(lambda: "before-the-viewer" in tmux.row(2), "the shell line")
    tmux.type_line("%s a.txt b.txt; echo \"EXIT:$?\"" % ltw)
    tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")


def top_number(tmux, col=1):
    """The line number in the first pane's top row (row 4)."""
    return int(tmux.row(4)[col - 1:col + 4].strip())


def check_restored(tmux, code):
    tmux.wait(lambda: ("EXIT:%d" % code) in tmux.text(), "exit code %d" % code)
    text = tmux.text()
    expect("before-the-viewer" in text, "the shell's screen did not come back:\n" + text)
    expect("F1=Help" not in text, "the viewer's screen is left on the shell's:\n" + text)
    expect(tmux.flag("alternate_on") == "0", "left on the alternate screen")
    expect(tmux.flag("cursor_flag") == "1", "cursor left hidden")
    expect(tmux.flag("keypad_flag") == "0", "application keypad mode left on")


def scenario_enter(ltw, workdir):
    tmux = Tmux()
    try:
        start_viewer(tmux, ltw, workdir)
        expect(tmux.flag("alternate_on") == "1", "the viewer is not on the alternate screen")
        expect(tmux.flag("cursor_flag") == "0", "the cursor is visible in the viewer")
        # Opens on the first difference: line 30 on the top row, in red.
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        expect("line 30 of the first file" in tmux.row(4), tmux.row(4))
        expect("line 30 is different here" in tmux.row(4), tmux.row(4))
        colours = background_colours(tmux.rows(escapes=True)[3])
        expect(colours[6] == RED, "a differing row is not on red: %r" % colours[:12])
        colours = background_colours(tmux.rows(escapes=True)[4])
        expect(colours[6] == BLUE, "a matched row is not on blue: %r" % colours[:12])

        # Space: the line that differs in its blanks.
        tmux.keys("Space")
        tmux.wait(lambda: top_number(tmux) == 60, "line 60 on top after Space")

        # H: one pane above the other, the second file's name on the separator.
        tmux.keys("h")
        tmux.wait(lambda: " b.txt " in tmux.row(14) and tmux.row(14).startswith("\u2500"),
                  "the horizontal split")
        expect("line   60  of the first file" in tmux.row(15), tmux.row(15))

        # W: compared again without the blanks; the same top row index, where
        # line 60 now matches.
        expect(row_background(tmux, 4) == RED, "line 60 does not differ before W")
        tmux.keys("w")
        tmux.wait(lambda: top_number(tmux) == 60 and row_background(tmux, 4) == BLUE,
                  "line 60 matched after W")
        expect(" b.txt " in tmux.row(14), "the split changed after W: " + tmux.row(14))
        tmux.keys("Space")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 after W and Space")

        # F1 shows the help; ESC leaves it and the viewer is back.
        tmux.keys("F1")
        tmux.wait(lambda: "KEY        DESCRIPTION" in tmux.text(), "help page 1")
        expect("ESC cancel     F1 more help" in tmux.row(24), tmux.row(24))
        tmux.keys("F1")
        tmux.wait(lambda: "ERRORLEVEL returned to batch files" in tmux.text(), "help page 2")
        tmux.keys("Escape")
        tmux.wait(lambda: "F1=Help" in tmux.row(1) and top_number(tmux) == 100,
                  "the viewer after the help")

        # A resize redraws the whole screen for the new size at the same top row.
        tmux.keys("h")
        tmux.wait(lambda: "b.txt" in tmux.row(2), "the vertical split again")
        tmux.run("resize-window", "-t", "t", "-x", "100", "-y", "30")
        tmux.wait(lambda: tmux.row(1).rstrip().endswith("F1=Help\u2500\u2500\u2500\u2510")
                  and len(tmux.row(1).rstrip()) == 100 and top_number(tmux) == 100,
                  "the redraw at 100 x 30")
        expect(tmux.row(2)[51:56] == "b.txt", "second title not at column 52: " + tmux.row(2))
        expect(tmux.row(30)[:5].strip() == "126", "the pane does not reach row 30: " + tmux.row(30))
        tmux.run("resize-window", "-t", "t", "-x", "40", "-y", "10")
        tmux.wait(lambda: len(tmux.row(1).rstrip()) == 40 and top_number(tmux) == 100,
                  "the redraw at 40 x 10")
        # A resize on the help page redraws the page.
        tmux.keys("F1")
        tmux.wait(lambda: "KEY        DESCRIPTION" in tmux.text(), "help at 40 x 10")
        tmux.run("resize-window", "-t", "t", "-x", "90", "-y", "26")
        tmux.wait(lambda: "ESC cancel     F1 more help" in tmux.row(25), "help redrawn at 90 x 26")
        tmux.keys("Escape")
        tmux.wait(lambda: len(tmux.row(1).rstrip()) == 90, "the viewer at 90 x 26")

        tmux.keys("Enter")
        check_restored(tmux, 0)
    finally:
        tmux.close()


def scenario_escape(ltw, workdir):
    tmux = Tmux()
    try:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        tmux.keys("Escape")
        check_restored(tmux, 1)
    finally:
        tmux.close()


def scenario_keypad_enter(ltw, workdir):
    tmux = Tmux()
    try:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        # The keypad's + and - move like Space; its Enter ends with 0.
        tmux.keys("KP+")
        tmux.wait(lambda: top_number(tmux) == 60, "line 60 after keypad +")
        tmux.keys("KP-")
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 after keypad -")
        tmux.keys("KPEnter")
        check_restored(tmux, 0)
    finally:
        tmux.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("tmux is missing: skipped")
        return SKIP
    ltw = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="ltw-viewer-")
    try:
        write_pair(workdir)
        for scenario in (scenario_enter, scenario_escape, scenario_keypad_enter):
            scenario(ltw, workdir)
            print("ok", scenario.__name__)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
