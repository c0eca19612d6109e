#!/usr/bin/env python3
"""-u and -y written to a real terminal inside tmux: nothing in the files
acts on it. An escape sequence, a return and a bell in a line show as the
viewer's glyphs; a tab moves to the next stop of eight. -y colours the
differing rows in the viewer's red, and leaves the same rows plain; with
NO_COLOR set it writes no colour.

Usage: text_diff_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, expect  # noqa: E402

FILE1 = b"same\nx\x1b[31mred\rback\x07\tT\n"
FILE2 = b"same\ny\n"


def finished(tmux, marker):
    tmux.wait(lambda: any(row.startswith("EXIT:") for row in tmux.screen()), marker)


def main():
    ltw = tmuxdriver.program_or_exit(__doc__)
    workdir = tempfile.mkdtemp(prefix="ltw-text-tmux-")
    try:
        for name, data in (("a", FILE1), ("b", FILE2)):
            with open(os.path.join(workdir, name), "wb") as f:
                f.write(data)
        with tmuxdriver.Tmux("ltw-text-", width=80, height=20) as tmux:
            tmux.type_line("cd %s; clear" % workdir)
            tmux.type_line("%s -u a b; echo EXIT:$?" % ltw)
            finished(tmux, "the end of -u")
            screen = tmux.screen(escapes=True)
            text = tmux.screen()
            removed = [row for row in text if row.startswith("-x")]
            expect(removed == ["-x\u2190[31mred\u266aback\u2022" + " " * 8 + "T"],
                   "-u: the line with controls as glyphs, the tab to column 24: %r" % text)
            expect(any(row.startswith("--- a   2027") or row.startswith("--- a   20") for row in text),
                   "-u: the header's tab as blanks: %r" % text)
            expect("EXIT:1" in text, "-u: exit code 1: %r" % text)
            expect(not any("\x1b[31m" in row or "\x1b[41m" in row for row in screen),
                   "-u: no colour: %r" % screen)

            tmux.type_line("clear; %s -y --side-by-side=40 a b; echo EXIT:$?" % ltw)
            finished(tmux, "the end of -y")
            screen = tmux.screen(escapes=True)
            text = tmux.screen()
            same = text.index("   1 same               1 same") if \
                "   1 same               1 same" in text else -1
            expect(same >= 0, "-y: a same row: %r" % text)
            expect("41m" not in screen[same], "-y: the same row plain: %r" % screen[same])
            expect("41m" in screen[same + 1] and " | " in text[same + 1],
                   "-y: a differing row red: %r" % screen)

            tmux.type_line("clear; NO_COLOR=1 %s -y --side-by-side=40 a b; echo EXIT:$?" % ltw)
            finished(tmux, "the end of -y without colour")
            screen = tmux.screen(escapes=True)
            expect(not any("41m" in row for row in screen), "NO_COLOR: no colour: %r" % screen)
    except Failure as failure:
        print("FAIL %s" % failure)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok   -u and -y on a terminal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
