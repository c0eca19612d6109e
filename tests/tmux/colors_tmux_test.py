#!/usr/bin/env python3
"""The viewer's colours on a real terminal inside tmux.

Alt+C opens the colour setup; Down picks the same rows' role, PgUp steps its
background from blue to green, ENTER saves: the colours file under
XDG_CONFIG_HOME holds the new line and the viewer shows the same rows on
green. With NO_COLOR set, and on a terminal whose terminfo entry has two
colours, the viewer shows no colours: the marks column tells the differing
row ('|') and the differing characters stand in reverse video.

Usage: colors_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, expect, parse_cells  # noqa: E402

TIMEOUT = 20.0
GREEN = 2
BLUE = 4
SETUP_SAME_ROW = 4 + 8  # the roles from row 4, "same" the ninth


def write_pair(workdir):
    """Ten lines; the fifth differs in its last word."""
    first = ["line %d of the pair" % i for i in range(1, 11)]
    second = list(first)
    second[4] = "line 5 of the PAIR"
    for name, lines in (("a", first), ("b", second)):
        with open(os.path.join(workdir, name), "w") as f:
            f.write("\n".join(lines) + "\n")


def row_with(tmux, text, escapes=False):
    """The first screen row holding text (captured with escapes when asked)."""
    plain = tmux.screen()
    for n, row in enumerate(plain):
        if text in row:
            return tmux.screen(escapes=True)[n] if escapes else row
    raise Failure("%r not on the screen:\n%s" % (text, "\n".join(plain)))


def backgrounds(line):
    return {bg for _, _, bg in parse_cells(line) if bg is not None}


def wait_viewer(tmux):
    tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")


def wait_exit(tmux, code):
    tmux.wait(lambda: any(row.startswith("EXIT:") for row in tmux.screen()), "the exit code")
    expect("EXIT:%d" % code in tmux.text(), "exit code %d: %s" % (code, tmux.text()))


def check_plain(tmux, what):
    """The viewer without colours: the differing row marked, no background
    colour anywhere, its differing characters in reverse video."""
    wait_viewer(tmux)
    row = row_with(tmux, "line 5 of the pair")
    expect("   5 |line 5 of the pair" in row, "%s: the marks column: %r" % (what, row))
    expect("   6  line 6 of the pair" in row_with(tmux, "line 6 of the pair"),
           "%s: a same row has a blank mark" % what)
    for line in tmux.screen(escapes=True):
        expect(not backgrounds(line), "%s: no colours: %r" % (what, line))
    expect("\x1b[7m" in row_with(tmux, "line 5 of the pair", escapes=True),
           "%s: differing characters in reverse video" % what)


def two_colour_terminfo(workdir):
    """A terminfo directory holding ltw-mono: tmux's entry with two colours."""
    source = subprocess.run(["infocmp", "-x", "tmux-256color"], capture_output=True, text=True,
                            check=True).stdout
    lines = []
    for line in source.splitlines():
        if line.lstrip().startswith("tmux-256color|"):
            line = "ltw-mono|tmux with two colours,"
        lines.append(line)
    text = "\n".join(lines).replace("colors#0x100", "colors#2").replace("colors#256", "colors#2")
    path = os.path.join(workdir, "ltw-mono.src")
    with open(path, "w") as f:
        f.write(text + "\n")
    terminfo = os.path.join(workdir, "terminfo")
    subprocess.run(["tic", "-x", "-o", terminfo, path], check=True, capture_output=True)
    return terminfo


def main():
    ltw = tmuxdriver.program_or_exit(__doc__)
    workdir = tempfile.mkdtemp(prefix="ltw-colors-")
    try:
        write_pair(workdir)
        config = os.path.join(workdir, "config")
        with tmuxdriver.Tmux("ltwcolors", env={"XDG_CONFIG_HOME": config},
                             timeout=TIMEOUT) as tmux:
            tmux.type_line("cd %s; clear" % workdir)
            tmux.type_line("%s a b; echo EXIT:$?" % ltw)
            wait_viewer(tmux)
            same = row_with(tmux, "line 6 of the pair", escapes=True)
            expect(BLUE in backgrounds(same), "same rows on blue: %r" % same)

            tmux.keys("M-c")
            tmux.wait(lambda: tmux.row(1).startswith("Colour setup"), "the colour setup")
            for _ in range(8):
                tmux.keys("Down")
            tmux.wait(lambda: tmux.row(SETUP_SAME_ROW).startswith("\u25ba same"), "same picked")
            tmux.keys("PPage")
            tmux.wait(lambda: "white on green" in tmux.row(SETUP_SAME_ROW), "green background")
            tmux.keys("Enter")
            wait_viewer(tmux)
            same = row_with(tmux, "line 6 of the pair", escapes=True)
            expect(GREEN in backgrounds(same) and BLUE not in backgrounds(same),
                   "same rows on green after the save: %r" % same)
            with open(os.path.join(config, "linetwin", "colors")) as f:
                saved = f.read()
            expect(saved == "same = white on green\n", "the colours file: %r" % saved)
            tmux.keys("Escape")
            wait_exit(tmux, 1)

            tmux.type_line("clear; NO_COLOR=1 %s a b; echo EXIT:$?" % ltw)
            check_plain(tmux, "NO_COLOR")
            tmux.keys("Escape")
            wait_exit(tmux, 1)

            if shutil.which("infocmp") and shutil.which("tic"):
                terminfo = two_colour_terminfo(workdir)
                tmux.type_line("clear; TERMINFO=%s TERM=ltw-mono %s a b; echo EXIT:$?"
                               % (terminfo, ltw))
                check_plain(tmux, "two colours")
                tmux.keys("Escape")
                wait_exit(tmux, 1)
        print("colors_tmux: ok")
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
