#!/usr/bin/env python3
"""Drives ltw-console-demo on a real terminal inside tmux.

Checks the screen it draws (glyphs and colours), the key codes it reads, that
bytes which would be escape sequences show as glyphs and change nothing, that
the terminal is put back after Esc, SIGINT, SIGTERM, SIGHUP, SIGQUIT and
Ctrl+Z, that a resize is reported, and that the program ends when its
terminal goes away.

Usage: console_demo_test.py PATH-TO-ltw-console-demo
Exit status 77 (skipped) when tmux is missing.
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
TIMEOUT = 15.0


class Failure(Exception):
    pass


class Tmux:
    """A private tmux server with one session running an interactive bash."""

    def __init__(self, term, width=80, height=25):
        self.socket = "ltwcon%d" % os.getpid()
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

    def screen(self, escapes=False):
        args = ["capture-pane", "-p", "-t", "t"] + (["-e"] if escapes else [])
        return self.run(*args).split("\n")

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


def expect(condition, message):
    if not condition:
        raise Failure(message)


# --- Colours from capture-pane -e ------------------------------------------------

def parse_cells(line):
    """Cells of a captured line with escapes: (char, fg, bg); colours as
    0-15, or None for the terminal's default."""
    cells = []
    fg = bg = None
    bold = False
    i = 0
    while i < len(line):
        m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
        if m:
            params = [int(p) if p else 0 for p in m.group(1).split(";")]
            j = 0
            while j < len(params):
                p = params[j]
                if p == 0:
                    fg = bg = None
                    bold = False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif p == 39:
                    fg = None
                elif 40 <= p <= 47:
                    bg = p - 40
                elif p == 49:
                    bg = None
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                    if p == 38:
                        fg = params[j + 2]
                    else:
                        bg = params[j + 2]
                    j += 2
                j += 1
            i += len(m.group(0))
            continue
        shown = fg
        if bold and fg is not None and fg < 8:
            shown = fg + 8  # an 8-colour terminal shows bright as bold
        cells.append((line[i], shown, bg))
        i += 1
    return cells


def colours_of(cells, text):
    chars = "".join(c[0] for c in cells)
    at = chars.find(text)
    expect(at >= 0, "%r not on the line %r" % (text, chars))
    found = {(fg, bg) for _, fg, bg in cells[at:at + len(text)]}
    expect(len(found) == 1, "%r drawn in mixed colours %r" % (text, found))
    return found.pop()


# --- Scenarios --------------------------------------------------------------------

def start_demo(tmux, demo, workdir, prefix=""):
    """Runs the demo from the shell, recording the terminal modes before and
    after and the exit status; returns the demo's pid."""
    tmux.type_line("%sstty -g > %s/before; %s; echo EXIT:$?; stty -g > %s/after"
                   % (prefix, workdir, demo, workdir))
    tmux.wait(lambda: "pid=" in tmux.text(), "the demo's screen")
    return int(re.search(r"pid=(\d+)", tmux.text()).group(1))


def check_full_screen_modes(tmux):
    expect(tmux.flag("alternate_on") == "1", "the demo is not on the alternate screen")
    expect(tmux.flag("keypad_flag") == "1", "application keypad mode is off")
    expect(tmux.flag("cursor_flag") == "0", "the cursor is visible in full-screen mode")


def check_restored(tmux, workdir, status, title):
    tmux.wait(lambda: re.search(r"EXIT:\d+", tmux.text()), "the exit status")
    found = re.search(r"EXIT:(\d+)", tmux.text()).group(1)
    expect(found == str(status), "exit status %s, expected %d" % (found, status))
    tmux.wait(lambda: os.path.exists(workdir + "/after"), "the modes after the run")
    with open(workdir + "/before") as f:
        before = f.read()
    with open(workdir + "/after") as f:
        after = f.read()
    expect(before == after, "terminal modes changed:\n%s%s" % (before, after))
    expect(tmux.flag("alternate_on") == "0", "left on the alternate screen")
    expect(tmux.flag("cursor_flag") == "1", "cursor left hidden")
    expect(tmux.flag("keypad_flag") == "0", "application keypad mode left on")
    expect(tmux.flag("keypad_cursor_flag") == "0", "application cursor mode left on")
    expect(tmux.flag("pane_title") == title, "the pane title changed")
    os.remove(workdir + "/before")
    os.remove(workdir + "/after")
    tmux.type_line("clear")
    tmux.wait(lambda: tmux.screen()[0].startswith("$") and "EXIT" not in tmux.text(),
              "a cleared screen")


def scenario_screen_and_keys(demo, workdir, term):
    tmux = Tmux(term)
    try:
        title = tmux.flag("pane_title")
        start_demo(tmux, demo, workdir)
        check_full_screen_modes(tmux)
        rows = tmux.screen()
        expect(rows[0].startswith("╒") and rows[0].endswith("╕") and " Console demo " in rows[0],
               "top edge of the box: %r" % rows[0])
        expect(rows[0].count("═") == 78 - len(" Console demo "), "horizontal edge: %r" % rows[0])
        expect(rows[24].startswith("╘") and rows[24].endswith("╛"), "bottom edge: %r" % rows[24])
        expect(rows[1].startswith("│") and rows[1].endswith("│") and len(rows[1]) == 80,
               "side edges: %r" % rows[1])
        # Escape-sequence bytes (ESC ] 0 ; x BEL, ESC c, C1 CSI 9Bh, NUL, DEL)
        # shown as their glyphs.
        expect("│ ←]0;x•|←c|Ы2J| ⌂" in rows[4], "escape bytes not shown as glyphs: %r" % rows[4])
        expect("│ Привет ░▒▓█╔═╗" in rows[5], "code page 866 glyphs: %r" % rows[5])
        expect(tmux.flag("pane_title") == title, "the OSC title change reached the terminal")

        if term.startswith("tmux"):
            cells = parse_cells(tmux.screen(escapes=True)[2])
            expect(colours_of(cells, "BLUE") == (15, 4), "BLUE: white on blue")
            expect(colours_of(cells, "RED") == (11, 1), "RED: yellow on red")
            expect(colours_of(cells, "GREEN") == (10, 2), "GREEN: light green on green")
            expect(colours_of(cells, "PLAIN") == (None, None),
                   "PlainAttr is the terminal's default colours")
            rainbow = [c[1] for c in cells if c[0] in "rainbow"][-7:]
            # Attributes 09h-0Fh in CGA order (light blue, light green, light
            # cyan, light red, light magenta, yellow, white) as terminal colours.
            expect(rainbow == [12, 10, 14, 9, 13, 11, 15], "per-cell attributes: %r" % rainbow)
            frame = parse_cells(tmux.screen(escapes=True)[0])
            expect(frame[0][1:] == (15, 4), "frame colours %r" % (frame[0],))
            expect(colours_of(frame, "Console demo") == (11, 4), "title: yellow on blue")
            escape_line = parse_cells(tmux.screen(escapes=True)[4])
            expect(colours_of(escape_line, "←]0;x•") == (None, None), "escape line colours")

        expected = []
        for key, code in [("d", "2064"), ("M-d", "2000"), ("Up", "4800"), ("Home", "4700"),
                          ("F1", "3B00"), ("KP+", "4E2B"), ("KPEnter", "E00D")]:
            tmux.keys(key)
            expected.append(code)
            want = "Keys: " + " ".join(expected)
            tmux.wait(lambda: want in tmux.text(), "key %s as %s" % (key, code))
            expect("Last key: " + code in tmux.text(), "last key %s" % code)
        tmux.keys("Escape")
        check_restored(tmux, workdir, 0, title)
    finally:
        tmux.close()


def scenario_line_output_after_full_screen(demo, workdir):
    tmux = Tmux("tmux-256color")
    try:
        title = tmux.flag("pane_title")
        start_demo(tmux, demo, workdir)
        tmux.keys("x")
        tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "x")
        tmux.keys("Escape")
        tmux.wait(lambda: "Console demo ends" in tmux.text(), "the closing line")
        rows = tmux.screen()
        starts = [i for i, r in enumerate(rows) if r.startswith("Console demo starts")]
        expect(len(starts) == 1, "line output before the full screen: %r" % rows[:6])
        expect(rows[starts[0] + 1] == "Console demo ends: 2D78 011B",
               "the closing line follows the earlier lines: %r" % rows[:6])
        check_restored(tmux, workdir, 0, title)
    finally:
        tmux.close()


def scenario_line_mode(demo, workdir):
    """The usage screen's page break on the normal screen: clear, a page, a
    prompt, a key (not echoed), and the next page over the prompt."""
    tmux = Tmux("tmux-256color")
    try:
        title = tmux.flag("pane_title")
        tmux.type_line("echo before; stty -g > %s/before; %s --line; echo EXIT:$?; "
                       "stty -g > %s/after" % (workdir, demo, workdir))
        prompt = "Press any key to continue . . ."
        tmux.wait(lambda: prompt in tmux.text(), "the prompt")
        rows = tmux.screen()
        expect(rows[0] == "Page 1", "the window was not cleared: %r" % rows[:3])
        expect(rows[1] == "Bytes: ←]0;x←cЫ2J⌂|", "escape bytes in line output: %r" % rows[1])
        expect(tmux.flag("alternate_on") == "0", "line mode used the alternate screen")
        tmux.keys("d")
        tmux.wait(lambda: re.search(r"EXIT:\d+", tmux.text()), "the end of the line-mode run")
        rows = tmux.screen()
        expect(rows[2] == "Page 2 after key 2064" + prompt[21:],
               "page 2 does not overwrite the prompt: %r" % rows[2])
        expect(rows[3] == "=" * 80 and rows[4] == "=====", "wrap at the right edge: %r" % rows[3:5])
        expect(rows[5] == "row 6", "cursor row after the wrap: %r" % rows[5])
        check_restored(tmux, workdir, 0, title)
    finally:
        tmux.close()


def scenario_no_keyboard(demo, workdir):
    """Without a controlling terminal a key wait returns Esc at once."""
    tmux = Tmux("tmux-256color")
    try:
        tmux.type_line("setsid -w %s --line; echo EXIT:$?" % demo)
        tmux.wait(lambda: "EXIT:" in tmux.text(), "the run without a keyboard")
        expect("Page 2 after key 011B" in tmux.text(), "key wait without a keyboard: %r"
               % tmux.screen()[:4])
        expect("EXIT:0" in tmux.text(), "exit status without a keyboard")
        tmux.type_line("setsid -w %s; echo EXIT:$?" % demo)
        tmux.wait(lambda: "EXIT:2" in tmux.text(), "no full screen without a keyboard")
        expect("No full screen here" in tmux.text(), "full screen without a keyboard")
    finally:
        tmux.close()


def scenario_into_a_pipe(demo):
    """Standard output a pipe and no terminal: bytes unchanged, no full screen."""
    result = subprocess.run([demo], stdin=subprocess.DEVNULL, capture_output=True,
                            start_new_session=True, timeout=TIMEOUT)
    expect(result.returncode == 2, "exit status %d into a pipe" % result.returncode)
    expect(result.stdout == b"Console demo starts\nNo full screen here\n",
           "output into a pipe: %r" % result.stdout)
    result = subprocess.run([demo, "--line"], stdin=subprocess.DEVNULL, capture_output=True,
                            start_new_session=True, timeout=TIMEOUT)
    expect(result.stdout.startswith(b"Page 1\nBytes: \x1b]0;x\x1bc\x9b2J\x7f|\n"
                                    b"Press any key to continue . . .Page 2 after key 011B\n"),
           "line output into a pipe: %r" % result.stdout)


def scenario_ignored_signal(demo, workdir):
    """A signal ignored at start stays ignored."""
    tmux = Tmux("tmux-256color")
    try:
        title = tmux.flag("pane_title")
        start_demo(tmux, demo, workdir, prefix="trap '' INT; ")
        tmux.keys("C-c")
        tmux.keys("x")
        tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "a key after an ignored Ctrl+C")
        tmux.keys("Escape")
        check_restored(tmux, workdir, 0, title)
    finally:
        tmux.close()


def scenario_signals(demo, workdir):
    tmux = Tmux("tmux-256color")
    try:
        title = tmux.flag("pane_title")
        for name, how in [("SIGINT", "C-c"), ("SIGQUIT", "C-\\"), ("SIGTERM", signal.SIGTERM),
                          ("SIGHUP", signal.SIGHUP)]:
            pid = start_demo(tmux, demo, workdir)
            check_full_screen_modes(tmux)
            tmux.keys("x")
            tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "x before %s" % name)
            number = getattr(signal, name)
            if isinstance(how, str):
                tmux.keys(how)
            else:
                os.kill(pid, how)
            try:
                check_restored(tmux, workdir, 128 + number, title)
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure))
    finally:
        tmux.close()


def scenario_suspend(demo, workdir):
    tmux = Tmux("tmux-256color")
    try:
        tmux.type_line(demo)
        tmux.wait(lambda: "pid=" in tmux.text(), "the demo's screen")
        tmux.keys("x")
        tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "x")
        tmux.keys("C-z")
        tmux.wait(lambda: "Stopped" in tmux.text(), "the job to stop")
        expect(tmux.flag("alternate_on") == "0", "Ctrl+Z left the alternate screen on")
        expect(tmux.flag("cursor_flag") == "1", "Ctrl+Z left the cursor hidden")
        expect(tmux.flag("keypad_flag") == "0", "Ctrl+Z left keypad mode on")
        tmux.type_line("fg")
        tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "the redraw after fg")
        check_full_screen_modes(tmux)
        expect(tmux.screen()[0].startswith("╒"), "no full redraw after fg")
        tmux.keys("d")
        tmux.wait(lambda: "Keys: 2D78 2064" in tmux.text(), "a key after fg")
        tmux.keys("Escape")
        tmux.wait(lambda: "Console demo ends" in tmux.text(), "the end after fg")
        tmux.type_line("echo EXIT:$?")
        tmux.wait(lambda: "EXIT:0" in tmux.text(), "exit status 0 after fg")
    finally:
        tmux.close()


def scenario_resize(demo, workdir):
    tmux = Tmux("tmux-256color")
    try:
        start_demo(tmux, demo, workdir)
        tmux.run("resize-window", "-t", "t", "-x", "100", "-y", "30")
        tmux.wait(lambda: "size=100x30" in tmux.text(), "the new size")
        rows = tmux.screen()
        expect("Last key: FFFF" in tmux.text(), "the resize was not reported")
        expect(len(rows[0]) == 100 and rows[0].endswith("╕"), "top edge at 100: %r" % rows[0])
        expect(rows[29].startswith("╘") and rows[29].endswith("╛"), "bottom edge at row 30")
        tmux.keys("Escape")
        tmux.wait(lambda: "EXIT:0" in tmux.text(), "the end after a resize")
    finally:
        tmux.close()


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


def scenario_terminal_gone(demo, workdir):
    # SIGHUP ignored at start stays ignored; the read error then ends it.
    for prefix in ["", "trap '' HUP; "]:
        tmux = Tmux("tmux-256color")
        try:
            pid = start_demo(tmux, demo, workdir, prefix=prefix)
            tmux.run("kill-server", check=False)
            deadline = time.monotonic() + TIMEOUT
            while process_alive(pid) and time.monotonic() < deadline:
                time.sleep(0.02)
            if process_alive(pid):
                os.kill(pid, signal.SIGKILL)
                raise Failure("the demo kept running after its terminal went away (%r)" % prefix)
        finally:
            tmux.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("skipped: tmux is not installed")
        return SKIP
    demo = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        scenarios = [
            ("screen and keys (tmux-256color)",
             lambda: scenario_screen_and_keys(demo, workdir, "tmux-256color")),
            ("screen and keys (screen)", lambda: scenario_screen_and_keys(demo, workdir, "screen")),
            ("line output around full screen",
             lambda: scenario_line_output_after_full_screen(demo, workdir)),
            ("line mode page break", lambda: scenario_line_mode(demo, workdir)),
            ("no keyboard", lambda: scenario_no_keyboard(demo, workdir)),
            ("into a pipe", lambda: scenario_into_a_pipe(demo)),
            ("signals", lambda: scenario_signals(demo, workdir)),
            ("ignored signal stays ignored", lambda: scenario_ignored_signal(demo, workdir)),
            ("suspend and resume", lambda: scenario_suspend(demo, workdir)),
            ("resize", lambda: scenario_resize(demo, workdir)),
            ("terminal gone", lambda: scenario_terminal_gone(demo, workdir)),
        ]
        failed = 0
        for name, run in scenarios:
            try:
                run()
                print("ok   %s" % name)
            except Failure as failure:
                failed += 1
                print("FAIL %s: %s" % (name, failure))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
