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
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, expect, colours_of, parse_cells  # noqa: E402
from tmuxdriver import check_modes_back, check_stopped_modes, process_alive  # noqa: E402

TIMEOUT = 15.0


def session(term):
    """A private tmux server with one session running an interactive bash."""
    return tmuxdriver.Tmux("ltwcon", term=term, timeout=TIMEOUT)


def colour_of(cells, text):
    """(fg, bg) of text, which is drawn in one colour."""
    found = set(colours_of(cells, text))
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
    check_modes_back(tmux, workdir + "/before", workdir + "/after", title)
    os.remove(workdir + "/before")
    os.remove(workdir + "/after")
    tmux.type_line("clear")
    tmux.wait(lambda: tmux.screen()[0].startswith("$") and "EXIT" not in tmux.text(),
              "a cleared screen")


def scenario_screen_and_keys(demo, workdir, term):
    with session(term) as tmux:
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
            cells = parse_cells(tmux.screen(escapes=True)[2], bold_is_bright=True)
            expect(colour_of(cells, "BLUE") == (15, 4), "BLUE: white on blue")
            expect(colour_of(cells, "RED") == (11, 1), "RED: yellow on red")
            expect(colour_of(cells, "GREEN") == (10, 2), "GREEN: light green on green")
            expect(colour_of(cells, "PLAIN") == (None, None),
                   "PlainAttr is the terminal's default colours")
            rainbow = [c[1] for c in cells if c[0] in "rainbow"][-7:]
            # Attributes 09h-0Fh in CGA order (light blue, light green, light
            # cyan, light red, light magenta, yellow, white) as terminal colours.
            expect(rainbow == [12, 10, 14, 9, 13, 11, 15], "per-cell attributes: %r" % rainbow)
            frame = parse_cells(tmux.screen(escapes=True)[0], bold_is_bright=True)
            expect(frame[0][1:] == (15, 4), "frame colours %r" % (frame[0],))
            expect(colour_of(frame, "Console demo") == (11, 4), "title: yellow on blue")
            escape_line = parse_cells(tmux.screen(escapes=True)[4], bold_is_bright=True)
            expect(colour_of(escape_line, "←]0;x•") == (None, None), "escape line colours")

        expected = []
        for key, code in [("d", "2064"), ("M-d", "2000"), ("Up", "4800"), ("Home", "4700"),
                          ("F1", "3B00"), ("KP+", "4E2B"), ("KPEnter", "E00D"),
                          # D on the Russian layout, plain and with Alt.
                          ("в", "20A2"), ("M-в", "2000")]:
            tmux.keys(key)
            expected.append(code)
            want = "Keys: " + " ".join(expected)
            tmux.wait(lambda: want in tmux.text(), "key %s as %s" % (key, code))
            expect("Last key: " + code in tmux.text(), "last key %s" % code)
        tmux.keys("Escape")
        check_restored(tmux, workdir, 0, title)


def scenario_line_output_after_full_screen(demo, workdir):
    with session("tmux-256color") as tmux:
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


def scenario_line_mode(demo, workdir):
    """The usage screen's page break on the normal screen: clear, a page, a
    prompt, a key (not echoed), and the next page over the prompt."""
    with session("tmux-256color") as tmux:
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


def scenario_no_keyboard(demo, workdir):
    """Without a controlling terminal a key wait returns Esc at once."""
    with session("tmux-256color") as tmux:
        tmux.type_line("setsid -w %s --line; echo EXIT:$?" % demo)
        # The typed command holds "EXIT:" too: wait for the status itself.
        tmux.wait(lambda: re.search(r"EXIT:\d", tmux.text()), "the run without a keyboard")
        expect("Page 2 after key 011B" in tmux.text(), "key wait without a keyboard: %r"
               % tmux.screen()[:4])
        expect("EXIT:0" in tmux.text(), "exit status without a keyboard")
        tmux.type_line("setsid -w %s; echo EXIT:$?" % demo)
        tmux.wait(lambda: "EXIT:2" in tmux.text(), "no full screen without a keyboard")
        expect("No full screen here" in tmux.text(), "full screen without a keyboard")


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
    with session("tmux-256color") as tmux:
        title = tmux.flag("pane_title")
        start_demo(tmux, demo, workdir, prefix="trap '' INT; ")
        tmux.keys("C-c")
        tmux.keys("x")
        tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "a key after an ignored Ctrl+C")
        tmux.keys("Escape")
        check_restored(tmux, workdir, 0, title)


def scenario_signals(demo, workdir):
    with session("tmux-256color") as tmux:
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


def scenario_suspend(demo, workdir):
    with session("tmux-256color") as tmux:
        tmux.type_line(demo)
        tmux.wait(lambda: "pid=" in tmux.text(), "the demo's screen")
        tmux.keys("x")
        tmux.wait(lambda: "Last key: 2D78" in tmux.text(), "x")
        tmux.keys("C-z")
        tmux.wait(lambda: "Stopped" in tmux.text(), "the job to stop")
        check_stopped_modes(tmux)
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


def scenario_resize(demo, workdir):
    with session("tmux-256color") as tmux:
        start_demo(tmux, demo, workdir)
        tmux.resize(100, 30)
        tmux.wait(lambda: "size=100x30" in tmux.text(), "the new size")
        rows = tmux.screen()
        expect("Last key: FFFF" in tmux.text(), "the resize was not reported")
        expect(len(rows[0]) == 100 and rows[0].endswith("╕"), "top edge at 100: %r" % rows[0])
        expect(rows[29].startswith("╘") and rows[29].endswith("╛"), "bottom edge at row 30")
        tmux.keys("Escape")
        tmux.wait(lambda: "EXIT:0" in tmux.text(), "the end after a resize")


def scenario_terminal_gone(demo, workdir):
    # SIGHUP ignored at start stays ignored; the read error then ends it.
    for prefix in ["", "trap '' HUP; "]:
        with session("tmux-256color") as tmux:
            pid = start_demo(tmux, demo, workdir, prefix=prefix)
            tmux.run("kill-server", check=False)
            deadline = time.monotonic() + TIMEOUT
            while process_alive(pid) and time.monotonic() < deadline:
                time.sleep(0.02)
            if process_alive(pid):
                os.kill(pid, signal.SIGKILL)
                raise Failure("the demo kept running after its terminal went away (%r)" % prefix)


def main():
    demo = tmuxdriver.program_or_exit(__doc__)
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
