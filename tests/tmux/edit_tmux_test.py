#!/usr/bin/env python3
"""F2 in the real ltw viewer inside tmux: the editor gets the terminal and
comes back.

A scripted editor records its arguments and the terminal as it finds it
(the modes by stty -g, the screen by tmux's flags: the normal screen, the
cursor shown, keypad and mouse reporting off), then adds a line above the
top row and waits to be let go. Afterwards the viewer is back on the
alternate screen with mouse reporting on, the new line loaded and the same
line number of file 1 at the top; a notch of the mouse wheel (an SGR report)
scrolls three rows; a line written to a file by another program brings
"changed on disk: F5" to the top edge with no key pressed, until F5 loads
it; with --no-mouse, and on a terminal whose terminfo entry
names no mouse (vt100), no mouse mode is asked for; ESC leaves with the
terminal as before.

Usage: edit_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, Run, expect  # noqa: E402

TIMEOUT = 20.0

# The editor: its arguments one a line, the terminal's modes and a line
# added at the top of the file it was given last; then it waits for the
# test to let it go.
EDITOR = """#!/bin/sh
dir=$(dirname "$0")
for arg in "$@"; do printf '%s\\n' "$arg"; done > "$dir/args.tmp"
stty -g > "$dir/during"
last=
for arg in "$@"; do last=$arg; done
{ echo 'added by the editor'; cat "$last"; } > "$dir/edited.tmp" && cat "$dir/edited.tmp" > "$last"
mv "$dir/args.tmp" "$dir/args"
while [ ! -e "$dir/go" ]; do sleep 0.05; done
"""


def viewer_up(tmux):
    return tmux.flag("alternate_on") == "1" and "F1=Help" in tmux.text()


def top_line(tmux):
    """The first pane row's line number of file 1 (the number field of row 4)."""
    return tmux.row(4).split()[0] if tmux.row(4).split() else ""


def write_files(workdir):
    first = os.path.join(workdir, "old file.txt")
    second = os.path.join(workdir, "new.txt")
    with open(first, "w") as f:
        f.write("".join("line %d\n" % i for i in range(1, 61)))
    with open(second, "w") as f:
        f.write("".join("line %d\n" % i for i in range(1, 61)).replace("line 30\n", "LINE 30\n"))
    editor = os.path.join(workdir, "editor.sh")
    with open(editor, "w") as f:
        f.write(EDITOR)
    os.chmod(editor, 0o755)
    return first, second, editor


def edit_and_come_back(program, workdir):
    first, second, editor = write_files(workdir)
    with tmuxdriver.Tmux("ltwedit", timeout=TIMEOUT, env={"VISUAL": "", "EDITOR": editor}) as tmux:
        title = tmux.flag("pane_title")
        run = Run(tmux, workdir, '%s "%s" "%s"' % (program, first, second))
        tmux.wait(lambda: viewer_up(tmux), "the viewer")
        expect(tmux.flag("mouse_sgr_flag") == "1", "no SGR mouse reporting in the viewer")
        # The first difference (line 30) is at the top.
        tmux.wait(lambda: top_line(tmux) == "30", "line 30 at the top")
        tmux.keys("F2")
        args = os.path.join(workdir, "args")
        tmux.wait(lambda: os.path.exists(args), "the editor to start")
        with open(args) as f:
            got = f.read().splitlines()
        expect(got == [first], "the editor's arguments: %r" % got)
        with open(run.path("before")) as f, open(os.path.join(workdir, "during")) as g:
            expect(f.read() == g.read(), "the editor got other terminal modes")
        for flag in ("alternate_on", "keypad_flag", "mouse_standard_flag", "mouse_sgr_flag"):
            expect(tmux.flag(flag) == "0", "%s on while the editor runs" % flag)
        expect(tmux.flag("cursor_flag") == "1", "the cursor hidden while the editor runs")
        open(os.path.join(workdir, "go"), "w").close()
        # Back: line 30 of file 1 at the top again, which is now what was
        # line 29 (a line was added above), the mouse reported again.
        tmux.wait(lambda: viewer_up(tmux) and tmux.row(4).split()[:3] == ["30", "line", "29"],
                  "line 30 of the edited file at the top")
        expect(tmux.flag("mouse_sgr_flag") == "1", "no mouse reporting after the editor")
        expect(tmux.flag("keypad_flag") == "1", "no keypad mode after the editor")
        # A notch of the wheel towards the user: three rows down.
        tmux.run("send-keys", "-t", "t", "-H", *("%02x" % b for b in b"\x1b[<65;20;10M"))
        tmux.wait(lambda: top_line(tmux) == "33", "the wheel to scroll three rows")
        # Another program writes the second file: without a key the top edge
        # says so (the viewer looks every 2 s), until F5 loads it again.
        with open(second, "a") as f:
            f.write("written by another program\n")
        tmux.wait(lambda: "changed on disk: F5" in tmux.row(1), "the changed-on-disk notice")
        expect(top_line(tmux) == "33", "the view moved by itself")
        tmux.keys("F5")
        tmux.wait(lambda: "changed on disk" not in tmux.row(1) and top_line(tmux) == "33",
                  "the notice gone after F5, at the same line")
        tmux.keys("End")
        tmux.wait(lambda: "written by another program" in tmux.text(), "the new line after F5")
        tmux.keys("Escape")
        found = run.status()
        expect(found == 1, "exit status %d, expected 1" % found)
        run.check_restored(title)


def no_mouse(program, workdir, switch="--no-mouse", term="tmux-256color"):
    first, second, _ = write_files(workdir)
    with tmuxdriver.Tmux("ltwedit", timeout=TIMEOUT, term=term) as tmux:
        run = Run(tmux, workdir, '%s %s "%s" "%s"' % (program, switch, first, second))
        # (vt100 has no alternate screen: the viewer is on the normal one.)
        tmux.wait(lambda: "F1=Help" in tmux.text(), "the viewer")
        for flag in ("mouse_any_flag", "mouse_standard_flag", "mouse_sgr_flag", "mouse_button_flag"):
            expect(tmux.flag(flag) == "0", "%s on with %s on %s" % (flag, switch, term))
        tmux.keys("Escape")
        run.status()


def main():
    program = tmuxdriver.program_or_exit(__doc__)
    failed = 0
    cases = (
        ("F2 and back", edit_and_come_back),
        ("--no-mouse", no_mouse),
        # vt100's entry names no mouse (no kmous): the mouse stays the terminal's.
        ("no kmous", lambda program, workdir: no_mouse(program, workdir, "", "vt100")),
    )
    for name, case in cases:
        with tempfile.TemporaryDirectory() as workdir:
            try:
                case(program, workdir)
                print("ok   %s" % name)
            except Failure as failure:
                failed += 1
                print("FAIL %s: %s" % (name, failure))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
