#!/usr/bin/env python3
"""Drives the real ltw viewer on a real terminal inside tmux.

On a pair of files: the viewer opens on the first difference, Space moves to
the next, H switches the split, W compares again, F1 shows the help and ESC
leaves it, a resize redraws the screen at the same top row, S widens the
search for the way back in step and compares again, ENTER ends with
exit code 0 and ESC with exit code 1, and the shell's screen is back
afterwards with the terminal's modes as they were. A resize and an ESC typed
while the second file (a FIFO) still loads: the viewer opens at the new size.
Without an alternate screen (TERM=linux) leaving the viewer clears it; a
terminal that cannot move its cursor (TERM=dumb) gets the verdict instead.
Standard input ("-") from a pipe, compared again with W, and typed on the
terminal up to Ctrl+D.
The bottom row's prompt searches and goes to a line, the main keyboard's
- and = move between differences, and q leaves as ESC does. Keys that
arrive together are each acted on, and a search looks at the top row
first (also on the shipped example pair).
A UTF-8 pair shows as its characters (accents, Cyrillic, Greek, CJK, an
emoji, combining marks) with every row lined up, the differing character
highlighted, a long line scrolled right past its 255th byte, T stepping
through Default, UTF-8 and Auto with the name on the frame, and a search
that brings a match after multi-byte letters into view by cells. A file
emptied by another program while it is shown still shows what was loaded.
Columns set with tabs line up (each tab up to the next stop of 8 cells), and
a tab against eight blanks is a differing row.
The differing-character colour marks what changed in a line (a word
inserted, a UTF-8 word changed after a tab), and D turns it off.
Z folds the long stretches of same rows into one row each (the top edge
shows Z), Space goes on to the next difference, PgDn counts a fold row as
one, ":" into a fold opens it, Z again opens every fold, and --fold=1 folds
from the start.
A pair of a million lines opens on its first difference while the
comparison goes on, and End shows its last lines; with --fold, the fold on
the first screen's bottom row counts on as its stretch is compared.
Read slowly, a pair of a million lines shows its first screen before the
files are read whole, and End waits for the rest with the share compared
on the top edge.

Usage: viewer_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
import utf8_pair  # noqa: E402
from tmuxdriver import Failure, colours_of, expect, parse_cells  # noqa: E402

TIMEOUT = 20.0
RED = 1  # terminal colour numbers
BLUE = 4


def session(term="tmux-256color"):
    """A private tmux server with one session running an interactive bash."""
    return tmuxdriver.Tmux("ltwview", term=term, timeout=TIMEOUT)


def background_colours(line):
    """The background colour of each cell of a line captured with escapes,
    as the terminal numbers it (1 red, 4 blue; None for the default); a
    bright background counts as its base colour."""
    return [bg if bg is None else bg % 8 for _, _, bg in parse_cells(line)]


def row_background(tmux, n):
    """The background of the first text cell of screen row n."""
    return background_colours(tmux.screen(escapes=True)[n - 1])[5]


def write_pair(workdir):
    """Two files of 200 lines: a changed line at line 30, a line that differs
    only in its blanks at line 60, a changed line at line 100 (with letters
    that code page 866 has no bytes for)."""
    first = ["line %d of the first file" % i for i in range(1, 201)]
    second = list(first)
    second[29] = "line 30 is different here"
    second[59] = "line   60  of the first file"
    second[99] = "line 100 changed as well, gr\u00fc\u00dfe"
    with open(os.path.join(workdir, "a.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(first) + "\n")
    with open(os.path.join(workdir, "b.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(second) + "\n")


def start_ltw(tmux, ltw, workdir, names="a.txt b.txt"):
    """Runs ltw on names from workdir after a line of the shell's own."""
    tmux.type_line("cd %s && echo before-the-viewer" % workdir)
    tmux.wait(lambda: "before-the-viewer" in tmux.row(2), "the shell line")
    tmux.type_line("%s %s; echo \"EXIT:$?\"" % (ltw, names))


def start_viewer(tmux, ltw, workdir):
    start_ltw(tmux, ltw, workdir)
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
    with session() as tmux:
        start_viewer(tmux, ltw, workdir)
        expect(tmux.flag("alternate_on") == "1", "the viewer is not on the alternate screen")
        expect(tmux.flag("cursor_flag") == "0", "the cursor is visible in the viewer")
        # Opens on the first difference: line 30 on the top row, in red.
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        expect("line 30 of the first file" in tmux.row(4), tmux.row(4))
        expect("line 30 is different here" in tmux.row(4), tmux.row(4))
        colours = background_colours(tmux.screen(escapes=True)[3])
        expect(colours[6] == RED, "a differing row is not on red: %r" % colours[:12])
        colours = background_colours(tmux.screen(escapes=True)[4])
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
        tmux.resize(100, 30)
        tmux.wait(lambda: tmux.row(1).rstrip().endswith("F1=Help\u2500\u2500\u2500\u2510")
                  and len(tmux.row(1).rstrip()) == 100 and top_number(tmux) == 100,
                  "the redraw at 100 x 30")
        expect(tmux.row(2)[51:56] == "b.txt", "second title not at column 52: " + tmux.row(2))
        expect(tmux.row(30)[:5].strip() == "126", "the pane does not reach row 30: " + tmux.row(30))
        tmux.resize(40, 10)
        tmux.wait(lambda: len(tmux.row(1).rstrip()) == 40 and top_number(tmux) == 100,
                  "the redraw at 40 x 10")
        # A resize on the help page redraws the page.
        tmux.press("F1", lambda: "KEY        DESCRIPTION" in tmux.text(),
                   lambda: "F1=Help" in tmux.row(1), "help at 40 x 10")
        tmux.resize(90, 26)
        tmux.wait(lambda: "ESC cancel     F1 more help" in tmux.row(25), "help redrawn at 90 x 26")
        tmux.keys("Escape")
        tmux.wait(lambda: len(tmux.row(1).rstrip()) == 90, "the viewer at 90 x 26")

        tmux.keys("Enter")
        check_restored(tmux, 0)


def write_block_pair(workdir):
    """300 lines, and the same with 150 lines of its own after line 100."""
    first = ["line %d of the first file" % i for i in range(1, 301)]
    second = first[:100] + ["block line %d" % i for i in range(1, 151)] + first[100:]
    with open(os.path.join(workdir, "c.txt"), "w") as f:
        f.write("\n".join(first) + "\n")
    with open(os.path.join(workdir, "d.txt"), "w") as f:
        f.write("\n".join(second) + "\n")


def scenario_sync_scan(ltw, workdir):
    with session() as tmux:
        # Obtuse (-o): the rows of the resynchronisation as they come.
        start_ltw(tmux, ltw, workdir, "-o c.txt d.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        expect(" 4 O " in tmux.row(1), tmux.row(1))
        # Searched 100 lines ahead, the block is found only once the window
        # has grown: line 101 stands against the block's first line.
        tmux.wait(lambda: "block line 1 " in tmux.row(4) + " ", "the block on top")
        expect("line 101 of the first file" in tmux.row(4), tmux.row(4))
        # S: 500 lines ahead; at the same row the block faces fillers.
        tmux.keys("s")
        tmux.wait(lambda: "line 101" not in tmux.row(4) and "block line 1 " in tmux.row(4) + " ",
                  "the block against a filler after S")
        tmux.keys("S")
        tmux.wait(lambda: "line 101 of the first file" in tmux.row(4), "100 lines again after S")
        # O: obtuse compare off, compared again at the same row: lined up
        # again inside the difference, the block faces fillers whatever the
        # window, and the O leaves the top edge.
        tmux.keys("o")
        tmux.wait(lambda: "line 101" not in tmux.row(4) and "block line 1 " in tmux.row(4) + " ",
                  "the block against a filler after O")
        expect(" 4 O " not in tmux.row(1), tmux.row(1))
        tmux.keys("Escape")
        check_restored(tmux, 1)


def scenario_escape(ltw, workdir):
    with session() as tmux:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        tmux.keys("Escape")
        check_restored(tmux, 1)


def scenario_keypad_enter(ltw, workdir):
    with session() as tmux:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        # The keypad's + and - move like Space; its Enter ends with 0.
        tmux.keys("KP+")
        tmux.wait(lambda: top_number(tmux) == 60, "line 60 after keypad +")
        tmux.keys("KP-")
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 after keypad -")
        tmux.keys("KPEnter")
        check_restored(tmux, 0)


def scenario_search_goto_and_q(ltw, workdir):
    with session() as tmux:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        expect(tmux.row(1).startswith("\u250c\u2500 4 \u2500"),
               "no matching line count on the top edge: " + tmux.row(1))

        # "/" opens the prompt on the bottom row; the text typed shows there.
        tmux.type_text("/line 100")
        tmux.wait(lambda: tmux.row(25).startswith("/line 100_"), "the search prompt")
        tmux.keys("Enter")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 found")
        cells = parse_cells(tmux.screen(escapes=True)[3])
        found = colours_of(cells, "line 100")
        expect(all(bg == 7 for _, bg in found), "the find is not marked: %r" % found)
        expect(not tmux.row(25).startswith("/"), "the prompt stayed: " + tmux.row(25))

        # ":" goes to a line of the first file.
        tmux.type_text(":150")
        tmux.wait(lambda: tmux.row(25).startswith(":150_"), "the line prompt")
        tmux.keys("Enter")
        tmux.wait(lambda: top_number(tmux) == 150, "line 150 on top")

        # The main keyboard's - goes to the previous difference, = to the next.
        tmux.keys("-")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 after -")
        tmux.keys("-")
        tmux.wait(lambda: top_number(tmux) == 60, "line 60 after -")
        tmux.keys("=")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 after =")

        # Nothing found: the top row stays and the bottom row says so.
        tmux.type_text("/nowhere")
        tmux.wait(lambda: tmux.row(25).startswith("/nowhere_"), "the second search")
        tmux.keys("Enter")
        tmux.wait(lambda: tmux.row(25).startswith("Not found: nowhere"), "the message")
        expect(top_number(tmux) == 100, "the view moved: " + tmux.row(4))

        # UTF-8 typed into the prompt is searched as typed; a letter that code
        # page 866 has no byte for shows as "?" there.
        tmux.keys("Home")
        tmux.wait(lambda: top_number(tmux) == 1, "the first line on top")
        tmux.type_text("/gr\u00fc\u00dfe")
        tmux.wait(lambda: tmux.row(25).startswith("/gr??e_"), "the UTF-8 search prompt")
        tmux.keys("Enter")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 found by its UTF-8 text")

        tmux.keys("q")
        check_restored(tmux, 1)


def scenario_keys_together_and_top_row_search(ltw, workdir):
    """Keys that arrive in one read are each acted on; a search looks at the
    top row first, on the shipped example pair too."""
    with session() as tmux:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        # Two + in one write move two differences.
        tmux.type_text("++")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 after ++")
        # Five Downs in one write move five lines.
        tmux.keys("Down", "Down", "Down", "Down", "Down")
        tmux.wait(lambda: top_number(tmux) == 105, "line 105 after five Downs")
        # A new search looks at the top row itself.
        tmux.type_text("/line 105 of")
        tmux.keys("Enter")
        tmux.wait(lambda: "line 105 of" in tmux.row(4) and not tmux.row(25).startswith("/"),
                  "the search done")
        expect(top_number(tmux) == 105, "the top row was not found: " + tmux.row(4))
        expect("Not found" not in tmux.row(25), tmux.row(25))
        tmux.keys("Escape")
        check_restored(tmux, 1)

    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    with session() as tmux:
        start_ltw(tmux, ltw, os.path.abspath(examples), "old.txt new.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer on the example pair")
        tmux.type_text("/example")
        tmux.wait(lambda: tmux.row(25).startswith("/example_"), "the search prompt")
        tmux.keys("Enter")
        tmux.wait(lambda: not tmux.row(25).startswith("/"), "the search done")
        expect("Not found" not in tmux.row(25), "the top row was not searched: " + tmux.row(25))
        cells = parse_cells(tmux.screen(escapes=True)[3])
        found = colours_of(cells, "example")
        expect(found and all(bg == 7 for _, bg in found), "the find is not marked: %r" % found)
        tmux.keys("Enter")
        check_restored(tmux, 0)


def scenario_resize_and_escape_while_loading(ltw, workdir):
    """A resize and an ESC typed while the second file is still loading: the
    viewer opens at the new size (the ESC was typed ahead and is dropped)."""
    fifo = os.path.join(workdir, "fifo")
    os.mkfifo(fifo)
    try:
        with session() as tmux:
            start_ltw(tmux, ltw, workdir, "a.txt fifo")
            tmux.wait(lambda: '"a.txt"  loading Ok' in tmux.text(), "the first file loaded")
            tmux.resize(60, 20)
            tmux.keys("Escape")
            # Opening the FIFO waits for this writer.
            with open(fifo, "wb") as writer, open(os.path.join(workdir, "b.txt"), "rb") as second:
                writer.write(second.read())
            tmux.wait(lambda: "F1=Help" in tmux.row(1) and len(tmux.row(1).rstrip()) == 60,
                      "the viewer at 60 columns")
            tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
            tmux.keys("Escape")
            check_restored(tmux, 1)
    finally:
        os.remove(fifo)


def scenario_no_second_screen(ltw, workdir):
    """TERM=linux has no alternate screen: leaving the viewer clears the
    screen, and the closing line follows on a blank screen."""
    with session("linux") as tmux:
        start_viewer(tmux, ltw, workdir)
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        tmux.keys("Escape")
        tmux.wait(lambda: "EXIT:1" in tmux.text(), "exit code 1")
        text = tmux.text()
        expect("Linetwin: two files, one view" in text, "no closing line:\n" + text)
        expect("F1=Help" not in text and "of the first file" not in text,
               "the viewer's cells are left on the screen:\n" + text)
        expect(tmux.flag("cursor_flag") == "1", "cursor left hidden")


def scenario_standard_input_pipe(ltw, workdir):
    """"-" read from a pipe: the viewer shows its lines, and W compares again
    what was read (a pipe cannot be read twice), with the same text."""
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "- a.txt < <(cat b.txt)")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        tmux.wait(lambda: top_number(tmux) == 30, "line 30 on top")
        expect(tmux.row(2)[2:4] == "- ", "the first title is not -: " + tmux.row(2))
        expect("line 30 is different here" in tmux.row(4), tmux.row(4))
        # Compared again without the blanks: line 60 matches now, so Space
        # goes on to line 100, and the text read from the pipe is all there.
        tmux.keys("w")
        tmux.wait(lambda: top_number(tmux) == 30 and row_background(tmux, 4) == RED,
                  "line 30 on top after W")
        expect("line 30 is different here" in tmux.row(4), "after W: " + tmux.row(4))
        tmux.keys("Space")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 after W and Space")
        expect("line 100 changed as well" in tmux.row(4), "after W: " + tmux.row(4))
        tmux.keys("Enter")
        check_restored(tmux, 0)


def scenario_standard_input_terminal(ltw, workdir):
    """"-" on the terminal: lines typed up to Ctrl+D, then the viewer takes
    its keys from the same terminal."""
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "- a.txt")
        tmux.wait(lambda: '"-"  loading' in tmux.text(), "the load of standard input")
        tmux.type_line("line 1 of the first file")
        tmux.type_line("typed by hand")
        tmux.keys("C-d")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        tmux.wait(lambda: "typed by hand" in tmux.text(), "the typed line in the viewer")
        tmux.keys("Escape")
        check_restored(tmux, 1)


def scenario_dumb_terminal(ltw, workdir):
    """A terminal that cannot move its cursor gets the verdict, no viewer."""
    with session("dumb") as tmux:
        start_ltw(tmux, ltw, workdir)
        tmux.wait(lambda: "EXIT:1" in tmux.text(), "exit code 1")
        expect('"a.txt" and "b.txt" are not identical' in tmux.text(),
               "no verdict:\n" + tmux.text())


def scenario_utf8(ltw, workdir):
    """The UTF-8 pair on a UTF-8 terminal."""
    utf8_pair.write(workdir)
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "one.txt two.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1) and " Auto " in tmux.row(1), "the viewer")
        tmux.keys("Home")
        tmux.wait(lambda: "   1 Gr" in tmux.row(4), "line 1 on top")
        utf8_pair.check_rows(tmux.screen(), expect)
        # "Grüße" against "Grüsse" by the alignment of their characters: G, r
        # and ü (two bytes) match, ß stands for "ss", e matches again.
        colours = colours_of(parse_cells(tmux.screen(escapes=True)[3]), "Grüße")
        expect([fg for fg, _ in colours] == [15, 15, 15, 11, 15],
               "G r ü same, ß differing, e same, expected: %r" % colours)
        # Right, two cells a step, to the end of the long line (past its
        # 255th byte); one key at a time, as the viewer drops keys typed ahead.
        for first_column in range(3, 103, 2):
            row = lambda: utf8_pair.visible(tmux.row(10)).rstrip()  # noqa: E731
            want = utf8_pair.expected_row(7, first_column=first_column)
            before = row()
            tmux.press("Right", lambda: row() == want, lambda: row() == before,
                       "the long line from cell %d" % first_column)
        # Home on the top row leaves the columns alone: down first.
        tmux.press("Down", lambda: "   2 " in tmux.row(4), lambda: "   1 " in tmux.row(4),
                   "line 2 on top")
        tmux.press("Home", lambda: "   1 Gr" in tmux.row(4), lambda: "   2 " in tmux.row(4),
                   "line 1 on top again")
        # T: Default shows the UTF-8 bytes as code page 866 glyphs.
        tmux.keys("t")
        tmux.wait(lambda: " Default " in tmux.row(1), "Default on the frame")
        tmux.wait(lambda: "Gr\u251c\u255d\u251c\u042fe" in tmux.row(4), "the bytes as glyphs")
        tmux.keys("t")
        tmux.wait(lambda: " UTF-8 " in tmux.row(1), "UTF-8 on the frame")
        utf8_pair.check_rows(tmux.screen(), expect)
        tmux.keys("t")
        tmux.wait(lambda: " Auto " in tmux.row(1), "Auto on the frame")
        # A search brings "END" of the long line into view by cells: after
        # 130 two-byte letters it starts at cell 131 (byte 261).
        tmux.type_text("/END")
        tmux.wait(lambda: tmux.row(25).startswith("/END_"), "the search prompt")
        tmux.keys("Enter")
        tmux.wait(lambda: utf8_pair.visible(tmux.row(4)).rstrip()
                  == utf8_pair.expected_row(7, first_column=131), "line 7 from cell 131")
        tmux.keys("Escape")
        check_restored(tmux, 1)


# Columns set with tabs, as /etc/services has them, and a make rule whose
# recipe line starts with a tab in the first file and with eight blanks in
# the second.
TABBED = ["ssh\t\t22/tcp", "http\t\t80/tcp", "abc\td", "a\tb", "all:", "\techo hi"]
# The same rows as the panes show them: each tab up to the next stop.
TABBED_SHOWN = ["ssh" + " " * 13 + "22/tcp", "http" + " " * 12 + "80/tcp", "abc     d",
                "a       b", "all:", " " * 8 + "echo hi"]


def scenario_tabs(ltw, workdir):
    """Tabs reach the next stop, every 8 cells; a tab is no eight blanks."""
    with open(os.path.join(workdir, "tabs1.txt"), "w", encoding="ascii") as f:
        f.write("\n".join(TABBED) + "\n")
    with open(os.path.join(workdir, "tabs2.txt"), "w", encoding="ascii") as f:
        f.write("\n".join(TABBED[:-1] + ["        echo hi"]) + "\n")
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "tabs1.txt tabs2.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        tmux.keys("Home")
        tmux.wait(lambda: "   1 ssh" in tmux.row(4), "line 1 on top")
        for i, shown in enumerate(TABBED_SHOWN):
            row = tmux.row(4 + i).ljust(80)
            expect(row[5:5 + len(shown) + 2] == shown + "  ", "pane 1, line %d: %r" % (i + 1, row))
            expect(row[46:46 + len(shown) + 2] == shown + "  ",
                   "pane 2, line %d: %r" % (i + 1, row))
        expect(row_background(tmux, 8) == BLUE, "the make rule's first line is not on blue")
        expect(row_background(tmux, 9) == RED, "a tab against eight blanks is not on red")


def scenario_inline_marks(ltw, workdir):
    """The differing-character colour on what changed: a word inserted at
    the start is marked in the second pane only; a changed UTF-8 word after a
    tab on both sides, on its cells; D turns the marks off."""
    first = ["same %d" % i for i in range(1, 9)]
    second = list(first)
    first[1], second[1] = "the quick brown fox", "now the quick brown fox"
    first[2], second[2] = "\tin M\u00fcnchen today", "\tin Z\u00fcrich today"
    for name, lines in (("marks1.txt", first), ("marks2.txt", second)):
        with open(os.path.join(workdir, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def marked(row):
        """The marked characters of each pane of a screen row, the text
        cells after each number field (fg 11 on red: the differing-character
        colour), as two strings."""
        cells = parse_cells(tmux.screen(escapes=True)[row - 1])
        half = len(cells) // 2
        panes = (cells[5:half - 1], cells[half + 5:])
        return tuple("".join(c for c, fg, bg in pane if fg == 11 and bg % 8 == RED)
                     for pane in panes)

    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "marks1.txt marks2.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        tmux.keys("Home")
        tmux.wait(lambda: "   1 same 1" in tmux.row(4), "line 1 on top")
        want = {5: ("", "now "), 6: ("M\u00fcnchen", "Z\u00fcrich")}
        tmux.wait(lambda: all(marked(row) == w for row, w in want.items()), "the marks")
        for row, w in want.items():
            expect(marked(row) == w, "row %d marks %r, expected %r" % (row, marked(row), w))
        # The tab shows as blanks before "in", the same on both sides.
        expect("   3         in M\u00fcnchen today" in tmux.row(6), tmux.row(6))
        tmux.keys("d")
        tmux.wait(lambda: marked(5) == ("", "") and marked(6) == ("", ""), "no marks after D")
        tmux.keys("Escape")
        check_restored(tmux, 1)


def scenario_file_cut_while_shown(ltw, workdir):
    """Another program empties the first file while the viewer shows it: the
    viewer goes on showing what it loaded, to the file's last line."""
    first = ["line %d of the first file" % i for i in range(1, 3001)]
    second = list(first)
    second[2990] = "line 2991 changed"
    for name, lines in (("cut1.txt", first), ("cut2.txt", second)):
        with open(os.path.join(workdir, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "cut1.txt cut2.txt")
        tmux.wait(lambda: "line 2991 changed" in tmux.text(), "the viewer on the difference")
        # Opening the file to write waits until the viewer has made its copy.
        with open(os.path.join(workdir, "cut1.txt"), "w", encoding="utf-8") as f:
            f.write("x\n")
        tmux.keys("Home")
        tmux.wait(lambda: top_number(tmux) == 1, "line 1 on top")
        tmux.keys("End")
        tmux.wait(lambda: "line 3000 of the first file" in tmux.text(), "the last line after End")
        expect("line 1 of the first file" not in tmux.text(), tmux.text())
        tmux.keys("Escape")
        check_restored(tmux, 1)


def scenario_hex(ltw, workdir):
    """A binary pair (NUL bytes) opens showing bytes without -x; X goes to
    the lines and back; -x shows two files that differ only in their line
    ends, which the lines call identical."""
    first = bytes(range(256)) * 100
    second = first[:300] + b"\x00\x00inserted" + first[300:]
    with open(os.path.join(workdir, "a.bin"), "wb") as f:
        f.write(first)
    with open(os.path.join(workdir, "b.bin"), "wb") as f:
        f.write(second)
    with open(os.path.join(workdir, "lf.txt"), "wb") as f:
        f.write(b"one\ntwo\n")
    with open(os.path.join(workdir, "crlf.txt"), "wb") as f:
        f.write(b"one\r\ntwo\r\n")
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "a.bin b.bin")
        tmux.wait(lambda: " X " in tmux.row(1), "the byte view, X on the top edge")
        # 4 bytes a row at 80 columns: the inserted bytes' first row on top,
        # blank in the first pane, marked red in the second.
        tmux.wait(lambda: tmux.row(4)[41:50] == "0000012C ", "the inserted row in the second pane")
        expect(tmux.row(4)[:40].strip() == "", tmux.row(4))
        expect(row_background(tmux, 4) is None, "the first pane's blank cells")
        expect(background_colours(tmux.screen(escapes=True)[3])[50] == RED, "the inserted bytes red")
        # Offset 300 is in the second file's fifth line (line ends at 10,
        # 13, 266 and 269), which X shows on top (a filler in the first
        # file); back in bytes, that line starts at 270, in the row at 268
        # (10Ch).
        tmux.keys("x")
        tmux.wait(lambda: " X " not in tmux.row(1) and tmux.row(4)[41:46].strip() == "5",
                  "the lines after X, at the fifth line")
        tmux.keys("x")
        tmux.wait(lambda: " X " in tmux.row(1) and tmux.row(4).startswith("0000010C "),
                  "back at the row of that line's first byte")
        tmux.keys("Escape")
        check_restored(tmux, 1)
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "-x lf.txt crlf.txt")
        tmux.wait(lambda: " X " in tmux.row(1), "the byte view under -x")
        expect(tmux.row(4).startswith("00000000 6F 6E 65 0A  one"), tmux.row(4))
        expect(tmux.row(4)[41:67] == "00000000 6F 6E 65 0D  one\u266a", tmux.row(4))
        expect(background_colours(tmux.screen(escapes=True)[3])[10] == RED, "the line ends differ")
        tmux.keys("Enter")
        check_restored(tmux, 0)


def write_fold_pair(workdir):
    """Two files of 600 lines, the second with lines 100, 200, 300, 400 and
    500 changed."""
    first = ["row %d of the pair" % i for i in range(1, 601)]
    second = list(first)
    for line in (100, 200, 300, 400, 500):
        second[line - 1] = "row %d changed" % line
    for name, lines in (("f1.txt", first), ("f2.txt", second)):
        with open(os.path.join(workdir, name), "w") as f:
            f.write("\n".join(lines) + "\n")


def scenario_fold(ltw, workdir):
    fold = "\u2500" * 4
    write_fold_pair(workdir)
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "f1.txt f2.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 on top")
        tmux.keys("z")
        # Lines 100 to 103, the 93 same lines 104 to 196 as one row, 197 on.
        tmux.wait(lambda: tmux.row(8).startswith(fold + " 93 same lines " + fold), "a fold row")
        expect(tmux.row(1).startswith("\u250c\u2500 4 Z \u2500"),
               "no Z on the top edge: " + tmux.row(1))
        expect(top_number(tmux) == 100, "the view moved: " + tmux.row(4))
        expect(int(tmux.row(9)[:5]) == 197, "the line after the fold: " + tmux.row(9))
        expect(tmux.row(8)[41:45] == fold, "no fold in the second pane: " + tmux.row(8))
        tmux.keys("Space")
        tmux.wait(lambda: top_number(tmux) == 200, "line 200 after Space")
        # A fold row is one row for PgDn: 22 screen rows on is line 299.
        tmux.keys("PageDown")
        tmux.wait(lambda: top_number(tmux) == 299, "line 299 after PgDn")
        # A line inside a fold opens it.
        tmux.type_text(":150")
        tmux.wait(lambda: tmux.row(25).startswith(":150_"), "the line prompt")
        tmux.keys("Enter")
        tmux.wait(lambda: top_number(tmux) == 150, "line 150 on top")
        expect(int(tmux.row(5)[:5]) == 151, "the fold did not open: " + tmux.row(5))
        tmux.keys("z")
        tmux.wait(lambda: not tmux.row(1).startswith("\u250c\u2500 4 Z"), "Z off")
        expect(all(fold not in tmux.row(n) for n in range(4, 26)), "a fold row is left")
        tmux.keys("Enter")
        check_restored(tmux, 0)
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "--fold=1 f1.txt f2.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        tmux.wait(lambda: top_number(tmux) == 100, "line 100 on top")
        tmux.wait(lambda: tmux.row(6).startswith(fold + " 97 same lines " + fold), "a fold of 97")
def write_noise_pair(workdir):
    """Two files of 200 lines that differ in blank lines (two inserted), in a
    line's blanks (all of them gone at line 20) and in one word at line 50."""
    first = ["line %d of the first file" % i for i in range(1, 201)]
    first[19] = "x = y + z"
    second = list(first)
    second[19] = "x=y+z"
    second[49] = "line 50 of the second file"
    second.insert(40, "")
    second.insert(10, "   ")
    with open(os.path.join(workdir, "g.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(first) + "\n")
    with open(os.path.join(workdir, "h.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(second) + "\n")


def scenario_quiet_the_noise(ltw, workdir):
    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "g.txt h.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1), "the viewer")
        # B: the blank lines count as equal to nothing; W twice: every blank
        # ignored. Each shows on the top edge.
        tmux.keys("b")
        tmux.wait(lambda: " 4 B " in tmux.row(1), "B on the top edge: " + tmux.row(1))
        tmux.keys("w")
        tmux.wait(lambda: " 4 W B " in tmux.row(1), "W on the top edge: " + tmux.row(1))
        tmux.keys("w")
        tmux.wait(lambda: " 4 W* B " in tmux.row(1), "W* on the top edge: " + tmux.row(1))
        # Only line 50 is left to differ: Space goes from the top to it (its
        # text shown as compared, without blanks).
        tmux.keys("Home")
        tmux.wait(lambda: top_number(tmux) == 1, "the first line on top")
        tmux.keys("Space")
        tmux.wait(lambda: "line50ofthesecondfile" in tmux.row(4), "line 50 on top")
        expect(top_number(tmux) == 50, tmux.row(4))
        expect(row_background(tmux, 4) == 1, "line 50 is not on red")
        # W a third time: off again, and line 20 differs.
        tmux.keys("w")
        tmux.wait(lambda: " 4 B " in tmux.row(1), "W off: " + tmux.row(1))
        tmux.keys("Home")
        tmux.keys("Space")
        tmux.wait(lambda: top_number(tmux) == 20, "line 20 on top after W off: " + tmux.row(4))
        tmux.keys("Escape")
        check_restored(tmux, 1)


def scenario_big_pair_first_screen_then_end(ltw, workdir):
    """A pair of a million lines, the second with a block of 100,000 new
    lines in the middle: the viewer opens on the first difference near the
    start while the comparison goes on behind it; End waits for the rest and
    shows the last lines, each with its own line number; Home and Space
    then move over the rows compared meanwhile."""
    first = ["line %d of the big file" % i for i in range(1, 1000001)]
    second = list(first)
    second[4] = "line 5 changed"
    second[500000:500000] = ["new line %d" % i for i in range(1, 100001)]
    for name, lines in (("big1.txt", first), ("big2.txt", second)):
        with open(os.path.join(workdir, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    def top(tmux):
        """The first pane's top line number, in a field wider than five."""
        words = tmux.row(4).split()
        return int(words[0]) if words and words[0].isdigit() else -1

    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "big1.txt big2.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1) and top(tmux) == 5,
                  "the first difference on top")
        expect("line 5 changed" in tmux.row(4), tmux.row(4))
        tmux.keys("End")
        tmux.wait(lambda: "line 1000000 of the big file" in tmux.text(), "the last line after End")
        last = [row for row in tmux.screen() if "line 1000000 of the big file" in row][0]
        expect(last.lstrip().startswith("1000000"), "the last line's number: " + last)
        expect("%" not in tmux.row(1), "the share is left on the top edge: " + tmux.row(1))
        tmux.keys("Home")
        tmux.wait(lambda: top(tmux) == 1, "line 1 on top after Home")
        tmux.keys("Space")
        tmux.wait(lambda: top(tmux) == 5, "line 5 on top after Space")
        tmux.keys("Space")
        tmux.wait(lambda: "new line 1 " in tmux.row(4) or tmux.row(4).rstrip().endswith("new line 1"),
                  "the new block on top after Space")
        tmux.keys("Escape")
        check_restored(tmux, 1)
    for name in ("big1.txt", "big2.txt"):
        os.remove(os.path.join(workdir, name))


def scenario_big_pair_folded(ltw, workdir):
    """--fold on a pair of a million lines: lines 5 to 22 changed, then a
    stretch of same lines up to a block of new lines at line 900,000. The
    first screen is the block of changes, the 3 lines after it, and on the
    bottom row the fold of the stretch, its count growing ("N+ same lines")
    while the comparison goes on behind and final once the stretch has
    ended, drawn so without a key; End then shows the fold of the last
    lines after the block."""
    fold = "\u2500" * 4
    first = ["line %d of the big file" % i for i in range(1, 1000001)]
    second = list(first)
    for i in range(4, 22):
        second[i] = "line %d changed" % (i + 1)
    second[900000:900000] = ["new line %d" % i for i in range(1, 100001)]
    for name, lines in (("fold1.txt", first), ("fold2.txt", second)):
        with open(os.path.join(workdir, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    label = re.compile(fold + r" ([0-9,]+)(\+?) same lines " + fold)

    with session() as tmux:
        start_ltw(tmux, ltw, workdir, "--fold fold1.txt fold2.txt")
        tmux.wait(lambda: "F1=Help" in tmux.row(1) and label.match(tmux.row(25)), "the first screen")
        expect("line 5 changed" in tmux.row(4), "the first difference on top: " + tmux.row(4))
        expect(int(tmux.row(24).split()[0]) == 25, "the last line before the fold: " + tmux.row(24))
        seen = label.match(tmux.row(25))
        expect(int(seen.group(1).replace(",", "")) <= 899972, "the fold's count: " + tmux.row(25))
        # The stretch ends at the block: the count is final, with no key.
        tmux.wait(lambda: tmux.row(25).startswith(fold + " 899,972 same lines " + fold),
                  "the fold's final count")
        tmux.keys("End")
        tmux.wait(lambda: tmux.row(25).startswith(fold + " 99,997 same lines " + fold),
                  "the fold of the last lines after End")
        expect("new line 100000" in tmux.row(21), "the block's last line: " + tmux.row(21))
        tmux.keys("Escape")
        check_restored(tmux, 1)
    for name in ("fold1.txt", "fold2.txt"):
        os.remove(os.path.join(workdir, name))


def scenario_big_pair_shown_while_loading(ltw, workdir):
    """A pair of a million lines read slowly (every read of the program held
    back 40 ms by strace): the first screen shows the first difference while
    the files are still being read; End waits for the rest, the share of the
    files compared on the top edge, then shows the last line, the share
    gone. Skipped where strace is missing."""
    strace = shutil.which("strace")
    if strace is None:
        print("skipped: no strace")
        return
    first = ["line %d of the slow file" % i for i in range(1, 1000001)]
    second = list(first)
    second[6] = "line 7 changed"
    names = [os.path.join(workdir, name) for name in ("slow1.txt", "slow2.txt")]
    for name, lines in zip(names, (first, second)):
        with open(name, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    total = sum(os.path.getsize(name) for name in names)
    with session() as tmux:
        tmux.type_line("cd %s && echo before-the-viewer" % workdir)
        tmux.wait(lambda: "before-the-viewer" in tmux.row(2), "the shell line")
        # A sanitizer build's leak check cannot run under strace: it is
        # left out, so that the exit code is the program's own.
        run = tmuxdriver.Run(tmux, workdir, "env ASAN_OPTIONS=detect_leaks=0 "
                             "%s -f -q -o /dev/null -e trace=read "
                             "-e inject=read:delay_exit=40000 %s slow1.txt slow2.txt"
                             % (strace, ltw))
        tmux.wait(lambda: "F1=Help" in tmux.row(1) and "line 7 changed" in tmux.text(),
                  "the first difference")
        # What the program has read so far: less than both files.
        children = open("/proc/%d/task/%d/children" % (run.pid(), run.pid())).read().split()
        expect(len(children) == 1, "the program under strace: %s" % children)
        with open("/proc/%s/io" % children[0]) as f:
            read = int([line for line in f if line.startswith("rchar:")][0].split()[1])
        expect(read < total, "the files were read whole before the first screen: %d" % read)
        tmux.keys("End")
        tmux.wait(lambda: "%" in tmux.row(1), "the share compared while End waits")
        tmux.wait(lambda: "line 1000000 of the slow file" in tmux.text(), "the last line after End")
        expect("%" not in tmux.row(1), "the share is left on the top edge: " + tmux.row(1))
        tmux.keys("Escape")
        expect(run.status() == 1, "exit code after ESC")
    for name in names:
        os.remove(name)


def main():
    ltw = tmuxdriver.program_or_exit(__doc__)
    workdir = tempfile.mkdtemp(prefix="ltw-viewer-")
    try:
        write_pair(workdir)
        write_block_pair(workdir)
        write_noise_pair(workdir)
        for scenario in (scenario_enter, scenario_sync_scan, scenario_escape, scenario_keypad_enter,
                         scenario_search_goto_and_q, scenario_keys_together_and_top_row_search,
                         scenario_resize_and_escape_while_loading,
                         scenario_no_second_screen, scenario_standard_input_pipe,
                         scenario_standard_input_terminal, scenario_dumb_terminal, scenario_utf8,
                         scenario_tabs, scenario_inline_marks,
                         scenario_file_cut_while_shown, scenario_hex, scenario_fold,
                         scenario_quiet_the_noise,
                         scenario_big_pair_first_screen_then_end, scenario_big_pair_folded,
                         scenario_big_pair_shown_while_loading):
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
