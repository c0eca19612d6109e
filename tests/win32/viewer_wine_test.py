#!/usr/bin/env python3
"""Drives ltw32.exe's viewer under Wine on a real terminal inside tmux.

Wine draws the Win32 console on the terminal, so the screen the program
writes with WriteConsoleOutputW shows in the tmux pane. Checks that the
viewer opens on the first difference in colour, that Space moves to the next
difference, that ESC ends it with exit code 1 and ENTER with 0, that the
screen written before the viewer comes back, that Ctrl+C puts the console in
order too, that code-page files next to the program are found (a hidden
one replaces the display table, another one shows the code-page line of the
help page), that the prompt searches and goes to a line and q leaves, that
output into a file opens no viewer, that a UTF-8 pair shows as its
characters, lined up, with the characters outside the Basic Multilingual
Plane as a placeholder, T stepping through the text forms and a search
bringing a match after multi-byte letters into view by cells, and that
controls in UTF-8 text (an override, a C1 CSI) show as marks, and that
columns set with tabs line up (each tab up to the next stop of 8 cells)
while a tab against eight blanks is a differing row, that --no-color marks
the rows in a column instead of colouring them and that Alt+C saves a
colour that the viewer then shows, and that -x shows the bytes with the
changed one marked and X goes to the lines, that F2 runs the editor
and the viewer comes back with the file loaded again, and that two folders
show their list, a pair opens from it and ESC comes back to it. (Keys from the
console while standard input is redirected cannot be checked here: Wine's
console reads the terminal through the program's standard input.)

Usage: viewer_wine_test.py --program PATH-TO-ltw32.exe [--wine CMD]
Exit status 77 (skipped) when the program, tmux or Wine is missing.
"""

import argparse
import os
import shlex
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tmux"))
import tmuxdriver  # noqa: E402
import utf8_pair  # noqa: E402
from tmuxdriver import Failure, colours_of, expect, parse_cells  # noqa: E402

SKIP = 77
# Starting Wine takes seconds; the screen is polled until it settles.
TIMEOUT = 60.0
WIDTH, HEIGHT = 100, 30

# Exit status of a process ended by Ctrl+C (STATUS_CONTROL_C_EXIT) as a
# POSIX shell sees it: its low byte.
CTRL_C_STATUS = 0xC000013A & 0xFF

WAIT = "Please wait, loading and comparing..."
CLOSING = "Linetwin: two files, one view"


class Pane(tmuxdriver.Tmux):
    """A private tmux server whose one pane runs a command, then keeps the
    screen and writes the command's exit status into a file."""

    def __init__(self, command, directory, status_file):
        self.status_file = status_file
        # The shell outlives a Ctrl+C that the program handles: with a trap
        # of its own it waits for the program instead of ending at once.
        script = "trap : INT; cd %s && %s; echo $? > %s; exec sleep 3600" % (
            shlex.quote(directory), command, shlex.quote(status_file))
        super().__init__("ltw32-", WIDTH, HEIGHT, command="sh -c %s" % shlex.quote(script),
                         timeout=TIMEOUT, poll=0.05)

    def exit_status(self):
        """Waits for the command to end and returns its exit status."""
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(self.poll)
        raise Failure("the program did not end; screen:\n%s" % self.text())


# --- Colours from capture-pane -e ------------------------------------------------

ANSI_RED, ANSI_BLUE, BRIGHT_WHITE, BRIGHT_YELLOW = 1, 4, 15, 11


def row_of(pane, text):
    """The captured row (with colours) that holds text."""
    plain = pane.screen()
    coloured = pane.screen(escapes=True)
    for index, line in enumerate(plain):
        if text in line:
            return parse_cells(coloured[index])
    raise Failure("no row shows %r; screen:\n%s" % (text, pane.text()))


# --- The files -----------------------------------------------------------------------

def write_pair(directory):
    """120 lines; lines 10, 70 and 90 differ."""
    first = ["line %d" % i for i in range(1, 121)]
    second = list(first)
    second[9] = "changed 10"
    second[69] = "changed 70"
    second[89] = "line 90 gr\u00fc\u00dfe"  # letters beyond code page 866, in UTF-8
    for name, lines in (("one.txt", first), ("two.txt", second)):
        with open(os.path.join(directory, name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


def code_page(display_changes):
    """A 512-byte code-page file: the display table with some bytes changed,
    then the fold table."""
    display = bytearray(range(256))
    for byte, shown in display_changes.items():
        display[byte] = shown
    fold = bytearray(b + 0x20 if 0x41 <= b <= 0x5A else b for b in range(256))
    return bytes(display + fold)


def write_hidden(directory, name, data):
    """Writes a file with the hidden attribute as Wine keeps it; where the
    file system takes no extended attributes, as the dot-file that Wine
    shows as hidden."""
    path = os.path.join(directory, name)
    with open(path, "wb") as out:
        out.write(data)
    try:
        os.setxattr(path, "user.DOSATTRIB", b"0x2")
    except OSError:
        os.rename(path, os.path.join(directory, "." + name))


# --- The runs ------------------------------------------------------------------------

class Run:
    def __init__(self, wine, program_dir, work):
        self.wine = wine
        self.program_dir = program_dir
        self.work = work
        self.count = 0

    def start(self, *args, redirect="", env=""):
        self.count += 1
        status = os.path.join(self.work, "status%d" % self.count)
        program = os.path.join(self.program_dir, "ltw32.exe")
        command = " ".join(([env] if env else []) + [self.wine, shlex.quote(program)] +
                           [shlex.quote(a) for a in args])
        return Pane(command + " " + redirect, self.work, status)


def check_colours(pane):
    differing = row_of(pane, "changed 10")
    colours = colours_of(differing, "line 10")
    expect(all(bg == ANSI_RED for _, bg in colours),
           "the differing line is not on red: %r" % colours)
    expect(any(fg == BRIGHT_YELLOW for fg, _ in colours),
           "no differing character in yellow: %r" % colours)
    matched = colours_of(row_of(pane, "line 11"), "line 11")
    expect(all(fg == BRIGHT_WHITE and bg == ANSI_BLUE for fg, bg in matched),
           "a matched line is not white on blue: %r" % matched)


def top_pane_row(pane):
    """The first row below the frame: the top row of the panes."""
    return pane.screen()[3]


def test_esc_ends_with_1(run):
    # A dot-file is hidden under Wine, but its name is no code-page file's
    # name on Win32: it must not change the display table (i as I).
    dot_file = os.path.join(run.program_dir, ".LTW-866.TB")
    with open(dot_file, "wb") as out:
        out.write(code_page({ord("i"): ord("I")}))
    try:
        with run.start("one.txt", "two.txt") as pane:
            pane.wait_text(lambda s: "changed 10" in s, "the viewer on the first difference")
            expect("lIne" not in pane.text(), "a dot-file was taken as a code-page file")
            expect("changed 10" in top_pane_row(pane), "the first difference is not at the top")
            check_colours(pane)
            pane.press("Space", lambda: "changed 70" in top_pane_row(pane),
                       lambda: "changed 10" in top_pane_row(pane), "the next difference")
            # N typed in the Russian layout ("т"): Wine's console gives the
            # letter without its key, and it still switches the line numbers.
            numbered = top_pane_row(pane)
            pane.press("т", lambda: top_pane_row(pane).startswith("line 70"),
                       lambda: top_pane_row(pane) == numbered, "line numbers off")
            pane.keys("Escape")
            status = pane.exit_status()
            expect(status == 1, "ESC gave exit code %d" % status)
            pane.wait_text(lambda s: CLOSING in s, "the closing line")
            screen = pane.text()
            expect(WAIT in screen and '"two.txt"  loading Ok' in screen,
                   "the lines written before the viewer did not come back:\n" + screen)
            expect("F1=Help" not in screen and "changed" not in screen,
                   "the viewer is still on the screen:\n" + screen)
    finally:
        os.remove(dot_file)


def test_enter_ends_with_0_and_code_pages(run):
    # A hidden code-page file replaces the display table: every i shows as I.
    write_hidden(run.program_dir, "LTW-866.TB", code_page({ord("i"): ord("I")}))
    # Another one makes the list longer than the default entry.
    with open(os.path.join(run.program_dir, "LTW-KOI8.CP"), "wb") as out:
        out.write(code_page({}))
    pane = run.start("one.txt", "two.txt")
    try:
        pane.wait_text(lambda s: "lIne 10" in s and "changed 10" in s,
                       "the first difference shown through the hidden code page")
        pane.press("F1", lambda: "switch between file code page" in pane.text(),
                   lambda: "F1=Help" in pane.text(), "the help page")
        pane.press("Escape", lambda: "lIne 10" in pane.text() and "F1=Help" in pane.text(),
                   lambda: "switch between file code page" in pane.text(), "the viewer again")
        pane.keys("Enter")
        status = pane.exit_status()
        expect(status == 0, "ENTER gave exit code %d" % status)
    finally:
        pane.close()
        for name in os.listdir(run.program_dir):
            if "LTW-" in name:
                os.remove(os.path.join(run.program_dir, name))


def test_search_goto_and_q(run):
    with run.start("one.txt", "two.txt") as pane:
        pane.wait_text(lambda s: "changed 10" in s, "the viewer")
        pane.type_text("/changed 70")
        pane.wait(lambda: pane.row(HEIGHT).startswith("/changed 70_"), "the search prompt")
        pane.keys("Enter")
        pane.wait(lambda: "changed 70" in top_pane_row(pane), "the find on the top row")
        pane.type_text(":50")
        pane.wait(lambda: pane.row(HEIGHT).startswith(":50_"), "the line prompt")
        pane.keys("Enter")
        pane.wait(lambda: top_pane_row(pane).startswith("  50 line 50"), "line 50 on top")
        pane.keys("-")
        pane.wait(lambda: "changed 10" in top_pane_row(pane), "the previous difference")
        # UTF-8 typed into the prompt is searched as typed.
        pane.type_text("/gr\u00fc\u00dfe")
        pane.wait(lambda: pane.row(HEIGHT).startswith("/gr??e_"), "the UTF-8 search prompt")
        pane.keys("Enter")
        pane.wait(lambda: top_pane_row(pane).startswith("  90 line 90"), "line 90 found")
        pane.keys("q")
        status = pane.exit_status()
        expect(status == 1, "q gave exit code %d" % status)


def test_keys_together_and_top_row_search(run):
    with run.start("one.txt", "two.txt") as pane:
        pane.wait_text(lambda s: "changed 10" in s, "the viewer")
        # Two + in one write move two differences; five Ups five lines (the
        # view stands at its end limit just past line 90).
        pane.type_text("++")
        pane.wait(lambda: top_pane_row(pane).startswith("  90 line 90"), "line 90 after ++")
        pane.keys("Up", "Up", "Up", "Up", "Up")
        pane.wait(lambda: top_pane_row(pane).startswith("  85 line 85"), "line 85 after Ups")
        # A new search looks at the top row itself.
        pane.type_text("/line 85")
        pane.wait(lambda: pane.row(HEIGHT).startswith("/line 85_"), "the search prompt")
        pane.keys("Enter")
        pane.wait(lambda: not pane.row(HEIGHT).startswith("/"), "the search done")
        expect("Not found" not in pane.row(HEIGHT), "the top row was not searched")
        expect(top_pane_row(pane).startswith("  85 line 85"), "the view moved")
        pane.keys("Escape")
        status = pane.exit_status()
        expect(status == 1, "ESC gave exit code %d" % status)


def test_ctrl_c_restores_the_console(run):
    with run.start("one.txt", "two.txt") as pane:
        pane.wait_text(lambda s: "changed 10" in s, "the viewer")
        pane.keys("C-c")
        status = pane.exit_status()
        expect(status == CTRL_C_STATUS, "Ctrl+C gave exit code %d" % status)
        pane.wait_text(lambda s: WAIT in s, "the lines written before the viewer")
        screen = pane.text()
        expect("F1=Help" not in screen, "the viewer is still on the screen:\n" + screen)


def test_output_into_a_file_opens_no_viewer(run):
    output = os.path.join(run.work, "out.txt")
    with run.start("one.txt", "two.txt", redirect="> " + shlex.quote(output)) as pane:
        status = pane.exit_status()
        expect(status == 1, "two differing files into a file gave exit code %d" % status)
        with open(output, "rb") as f:
            written = f.read()
        expect(b'\r\n"one.txt" and "two.txt" are not identical\r\n' in written,
               "no verdict with CR LF line ends in the file: %r" % written)
        expect("F1=Help" not in pane.text(), "the viewer was drawn:\n" + pane.text())


def test_utf8_pair(run):
    utf8_pair.write(run.work)
    placeholder = "\ufffd "  # the emoji: a console cell holds one UTF-16 unit
    with run.start("one.txt", "two.txt") as pane:
        pane.wait_text(lambda s: "F1=Help" in s and " Auto " in s, "the viewer")
        pane.press("Home", lambda: "   1 Gr" in top_pane_row(pane),
                   lambda: "   1 Gr" not in top_pane_row(pane), "line 1 on top")
        utf8_pair.check_rows(pane.screen(), expect, emoji_shown=placeholder, screen_width=WIDTH)
        # Right ten times, one key at a time (the console is slow under load).
        for first_column in range(3, 23, 2):
            want = utf8_pair.expected_row(7, first_column, placeholder, WIDTH)
            row = lambda: utf8_pair.visible(pane.screen()[9]).rstrip()  # noqa: E731
            before = row()
            pane.press("Right", lambda: row() == want, lambda: row() == before,
                       "the long line from cell %d" % first_column)
        # T: Default shows the long line's bytes as code page 866 glyphs,
        # UTF-8 as its characters again.
        pane.press("t", lambda: " Default " in pane.screen()[0],
                   lambda: " Auto " in pane.screen()[0], "T: Default")
        pane.wait_text(lambda s: "\u2568\u2562" * 22 in pane.screen()[9], "the bytes as glyphs")
        pane.press("t", lambda: " UTF-8 " in pane.screen()[0],
                   lambda: " Default " in pane.screen()[0], "T: UTF-8")
        pane.wait_text(lambda s: utf8_pair.visible(pane.screen()[9]).rstrip()
                       == utf8_pair.expected_row(7, 21, placeholder, WIDTH), "line 7 in UTF-8")
        # A search brings "END" of the long line into view by cells: after
        # 130 two-byte letters it starts at cell 131 (byte 261).
        pane.type_text("/END")
        pane.wait(lambda: pane.row(HEIGHT).startswith("/END_"), "the search prompt")
        pane.keys("Enter")
        pane.wait(lambda: utf8_pair.visible(top_pane_row(pane)).rstrip()
                  == utf8_pair.expected_row(7, 131, placeholder, WIDTH), "line 7 from cell 131")
        pane.keys("Escape")
        status = pane.exit_status()
        expect(status == 1, "ESC gave exit code %d" % status)


def test_controls_in_utf8_text(run):
    """A right-to-left override, a C1 CSI as UTF-8 and ESC in a UTF-8 file
    show as visible marks; none reaches the terminal."""
    line = "abc \u202eevil \u009b31m \x1b[2J K\u00f6ln"
    for name, text in (("rlo1.txt", line), ("rlo2.txt", line.replace("\u202e", "\u202d"))):
        with open(os.path.join(run.work, name), "w", encoding="utf-8") as out:
            out.write(text + "\nsame\n")
    with run.start("rlo1.txt", "rlo2.txt") as pane:
        shown = "abc \ufffdevil \ufffd31m \u2190[2J K\u00f6ln"
        pane.wait_text(lambda s: utf8_pair.visible(s).count(shown) == 2, "the marks in both panes")
        text = pane.text()
        expect(not any(c in text for c in ("\u202e", "\u202d", "\u009b", "\x1b")),
               "a control reached the terminal:\n" + text)
        pane.keys("Escape")
        status = pane.exit_status()
        expect(status == 1, "ESC gave exit code %d" % status)


# A make rule's recipe line that starts with a tab in the first file and
# with eight blanks in the second, then columns set with tabs, as
# /etc/services has them; and the rows as the panes show them, each tab up
# to the next stop of 8 cells.
TABBED = ["\techo hi", "ssh\t\t22/tcp", "http\t\t80/tcp", "abc\td", "a\tb"]
TABBED_SHOWN = [" " * 8 + "echo hi", "ssh" + " " * 13 + "22/tcp", "http" + " " * 12 + "80/tcp",
                "abc     d", "a       b"]


# The editor of test_f2_edits_and_comes_back: a batch file run by cmd, which
# records its arguments and adds a line at the end of the file it got.
EDIT_BAT = ("@echo off\r\necho written by the editor\r\necho %*> args.txt\r\n"
            "echo line 121 added>> %1\r\n")


def test_f2_edits_and_comes_back(run):
    """F2 starts $EDITOR (an editor with arguments: cmd /c and a batch
    file) on the first file with CreateProcessW; afterwards the viewer is
    back at the same line with the file loaded again."""
    write_pair(run.work)  # the tests before may leave other files under these names
    with open(os.path.join(run.work, "edit.bat"), "w", newline="") as out:
        out.write(EDIT_BAT)
    args = os.path.join(run.work, "args.txt")
    try:
        with run.start("one.txt", "two.txt", env="EDITOR='cmd /c edit.bat'") as pane:
            pane.wait_text(lambda s: "changed 10" in s, "the viewer")
            expect("changed 10" in top_pane_row(pane), "the first difference is not at the top")
            pane.keys("F2")
            pane.wait(lambda: os.path.exists(args) and os.path.getsize(args) > 0,
                      "the editor to run")
            with open(args) as f:
                got = f.read().strip()
            expect(got == "one.txt", "the editor's arguments: %r" % got)
            pane.wait(lambda: "F1=Help" in pane.text() and "changed 10" in top_pane_row(pane),
                      "the viewer back at line 10")
            expect(pane.row(HEIGHT).strip() == "" or "line" in pane.row(HEIGHT),
                   "a message on the bottom row: %r" % pane.row(HEIGHT))
            # PgDn to the end, where the new line shows.
            pane.keys(*["PgDn"] * 6)
            pane.wait(lambda: "line 121 added" in pane.text(), "the added line, loaded again")
            pane.keys("Escape")
            status = pane.exit_status()
            expect(status == 1, "ESC gave exit code %d" % status)
            # The screen from before the viewer comes back, not the editor's.
            pane.wait_text(lambda s: CLOSING in s, "the closing line")
            screen = pane.text()
            expect(WAIT in screen and "written by the editor" not in screen,
                   "the screen before the viewer did not come back:\n" + screen)
    finally:
        write_pair(run.work)


def test_tabs(run):
    for name, lines in (("tabs1.txt", TABBED), ("tabs2.txt", [" " * 8 + "echo hi"] + TABBED[1:])):
        with open(os.path.join(run.work, name), "w", encoding="ascii", newline="\n") as out:
            out.write("\n".join(lines) + "\n")
    with run.start("tabs1.txt", "tabs2.txt") as pane:
        # The first difference, line 1, on top.
        pane.wait_text(lambda s: "F1=Help" in s and "   5 a" in s, "the viewer")
        screen = pane.screen()
        for i, shown in enumerate(TABBED_SHOWN):
            row = screen[3 + i].ljust(WIDTH)
            expect(row.count("   %d %s  " % (i + 1, shown)) == 2,
                   "line %d is not %r in both panes: %r" % (i + 1, shown, row))
        differing = colours_of(row_of(pane, "echo hi"), "echo hi")
        expect(all(bg == ANSI_RED for _, bg in differing),
               "a tab against eight blanks is not on red: %r" % differing)
        matched = colours_of(row_of(pane, "ssh"), "ssh")
        expect(all(bg == ANSI_BLUE for _, bg in matched), "ssh is not on blue: %r" % matched)
        pane.keys("Escape")
        status = pane.exit_status()
        expect(status == 1, "ESC gave exit code %d" % status)


def test_no_colours_and_the_colour_setup(run):
    write_pair(run.work)  # the pair the earlier runs may have written over
    # --no-color: no colours; the marks column tells the differing row.
    with run.start("--no-color", "one.txt", "two.txt") as pane:
        pane.wait_text(lambda s: "changed 10" in s, "the viewer without colours")
        cells = row_of(pane, "changed 10")
        text = "".join(c for c, _, _ in cells)
        expect("  10 |line 10" in text and "  10 |changed 10" in text,
               "the differing row is not marked: %r" % text)
        # Differing characters stand in reverse video: black on light grey.
        expect(all(bg in (None, 0, 7) for _, _, bg in cells), "colours without colour: %r" % cells)
        expect(colours_of(cells, "changed 10") == [(0, 7)] * 10,
               "the differing characters are not in reverse video: %r" % cells)
        pane.keys("Escape")
        expect(pane.exit_status() == 1, "ESC without colours")
    # Alt+C saves a colour into the file --colors names, and the viewer
    # shows it at once.
    saved = os.path.join(run.work, "colours.txt")
    with run.start("--colors", "colours.txt", "one.txt", "two.txt") as pane:
        pane.wait_text(lambda s: "changed 10" in s, "the viewer")
        pane.keys("M-c")
        pane.wait_text(lambda s: s.startswith("Colour setup"), "the colour setup")
        for _ in range(8):
            pane.keys("Down")
        pane.keys("PPage")
        pane.wait_text(lambda s: "white on green" in s, "the same rows' role on green")
        pane.keys("Enter")
        pane.wait_text(lambda s: "F1=Help" in s, "the viewer again")
        matched = colours_of(row_of(pane, "line 11"), "line 11")
        expect(all(bg == 2 for _, bg in matched), "a matched line is not on green: %r" % matched)
        pane.keys("Escape")
        expect(pane.exit_status() == 1, "ESC after the colour setup")
    with open(saved) as f:
        text = f.read()
    expect(text == "same = white on green\n", "the colours file: %r" % text)


def test_hex(run):
    # Two binary files of 64 bytes, byte 20 changed: -x opens on its row, 8
    # bytes a row at 100 columns, the changed byte in yellow on red.
    first = bytes(range(64))
    second = first[:20] + b"\xee" + first[21:]
    for name, data in (("one.bin", first), ("two.bin", second)):
        with open(os.path.join(run.work, name), "wb") as out:
            out.write(data)
    with run.start("-x", "one.bin", "two.bin") as pane:
        row = "00000010 10 11 12 13 14 15 16 17"
        pane.wait_text(lambda s: "F1=Help" in s and top_pane_row(pane).startswith(row),
                       "the viewer on the changed byte's row")
        expect(" X " in pane.screen()[0], "no X on the top edge: " + pane.screen()[0])
        expect("00000010 10 11 12 13 EE 15 16 17" in top_pane_row(pane), top_pane_row(pane))
        cells = row_of(pane, "EE 15")
        changed = colours_of(cells, "EE")
        expect(all(fg == BRIGHT_YELLOW and bg == ANSI_RED for fg, bg in changed),
               "the changed byte is not yellow on red: %r" % changed)
        pane.press("x", lambda: " X " not in pane.screen()[0],
                   lambda: " X " in pane.screen()[0], "X to the lines")
        pane.keys("Escape")
        status = pane.exit_status()
        expect(status == 1, "ESC gave exit code %d" % status)


def test_folders(run):
    # Two folders: the list with the paths that are not identical (names
    # matched without regard to case), ENTER opening a pair, ESC back to the
    # list on the same row, ESC again ending with exit code 1.
    for tree, changed, name in (("left", "one\ntwo\n", "Same.txt"),
                                ("right", "one\nTWO\n", "same.TXT")):
        os.makedirs(os.path.join(run.work, tree, "sub"), exist_ok=True)
        for path, text in ((name, "same\n"), (os.path.join("sub", "changed.txt"), changed)):
            with open(os.path.join(run.work, tree, path), "w") as out:
                out.write(text)
    with open(os.path.join(run.work, "left", "gone.txt"), "w") as out:
        out.write("x\n")
    with run.start("left", "right") as pane:
        def listed():
            text = pane.text()
            return ("sub/changed.txt" in text and "gone.txt" in text and
                    "F1=Help" in pane.screen()[0] and "pending" not in text)
        pane.wait_text(lambda s: listed(), "the folder list")
        top = pane.screen()[0]
        expect(" left " in top and " right " in top, "both folder names on top: %r" % top)
        expect("Same.txt" not in pane.text() and "same.TXT" not in pane.text(),
               "the identical pair (its names in other cases) is left out: %r" % pane.screen())
        pane.press("Down", lambda: "2/2" in pane.text(), lambda: "1/2" in pane.text(),
                   "the selection on the second row")
        pane.press("Enter", lambda: "TWO" in pane.text(), listed, "the pair in the file viewer")
        pane.press("Escape", lambda: listed() and "2/2" in pane.text(),
                   lambda: "TWO" in pane.text(), "the list back on the same row")
        pane.keys("Escape")
        status = pane.exit_status()
        expect(status == 1, "ESC gave exit code %d" % status)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", default="wine", help="command that runs a Windows program")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.path.exists(program):
        print("program not found: " + program)
        return SKIP
    if shutil.which("tmux") is None or shutil.which(shlex.split(options.wine)[0]) is None:
        print("tmux or Wine not found")
        return SKIP

    work = tempfile.mkdtemp(prefix="ltw32-view-")
    failures = 0
    try:
        program_dir = os.path.join(work, "program")
        os.makedirs(program_dir)
        shutil.copy(program, os.path.join(program_dir, "ltw32.exe"))
        write_pair(work)
        run = Run(options.wine, program_dir, work)
        for test in (test_esc_ends_with_1, test_enter_ends_with_0_and_code_pages,
                     test_search_goto_and_q, test_keys_together_and_top_row_search,
                     test_ctrl_c_restores_the_console,
                     test_output_into_a_file_opens_no_viewer, test_utf8_pair,
                     test_controls_in_utf8_text, test_tabs,
                     test_no_colours_and_the_colour_setup, test_hex, test_folders,
                     test_f2_edits_and_comes_back):
            try:
                test(run)
                print("ok   " + test.__name__)
            except Failure as failure:
                failures += 1
                print("FAIL %s: %s" % (test.__name__, failure))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
