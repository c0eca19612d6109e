#!/usr/bin/env python3
"""Two folders on a real terminal inside tmux: the folder list with both
folder names and the paths that are not identical, moving down, a pair
opened in the file viewer and the list back at the same row, A for every
path, and ESC ending with exit code 1.

Usage: folders_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux is missing.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, expect  # noqa: E402


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(data)


def main():
    ltw = tmuxdriver.program_or_exit(__doc__)
    workdir = tempfile.mkdtemp(prefix="ltw-folders-tmux-")
    try:
        for tree in ("left", "right"):
            write(os.path.join(workdir, tree, "same.txt"), "same\n")
            write(os.path.join(workdir, tree, "sub", "changed.txt"),
                  "one\ntwo\n" if tree == "left" else "one\nTWO\n")
        write(os.path.join(workdir, "left", "gone.txt"), "x\n")
        with tmuxdriver.Tmux("ltw-folders-", width=100, height=20) as tmux:
            tmux.type_line("cd %s; clear" % workdir)
            tmux.type_line("%s left right; echo EXIT:$?" % ltw)

            def row_of(text):
                rows = tmux.screen()
                return next((i for i, row in enumerate(rows) if text in row), -1)

            def listed():
                return row_of("sub/changed.txt") >= 0 and row_of("F1=Help") == 0 and \
                    "pending" not in tmux.text()
            tmux.wait(listed, "the folder list")
            top = tmux.screen()[0]
            expect(" left " in top and " right " in top, "both folder names on top: %r" % top)
            expect(row_of("gone.txt") == 1 and row_of("sub/changed.txt") == 2,
                   "the rows that are not identical, in order: %r" % tmux.screen())
            expect(row_of("same.txt") == -1, "the identical pair left out: %r" % tmux.screen())
            expect(tmux.screen()[1].lstrip("\u2502").startswith("only 1"),
                   "the one-sided state: %r" % tmux.screen()[1])

            tmux.keys("Down")
            tmux.wait(lambda: "2/2" in tmux.row(20), "the selection on the second row")
            tmux.keys("Enter")
            tmux.wait(lambda: "changed.txt" in tmux.text() and "TWO" in tmux.text(),
                      "the pair in the file viewer")
            tmux.keys("Escape")
            tmux.wait(lambda: listed() and "2/2" in tmux.row(20),
                      "the list back on the same row")
            tmux.keys("a")
            tmux.wait(lambda: row_of("same.txt") >= 0 and "all paths" in tmux.row(20),
                      "every path with A")
            tmux.keys("Escape")
            tmux.wait(lambda: "EXIT:1" in tmux.text(), "exit code 1 after ESC")
    except Failure as failure:
        print("FAIL %s" % failure)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok   two folders on a terminal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
