"""A pair of UTF-8 files and the rows the viewer must show of them on a real
terminal, for the tmux tests of ltw and, under Wine, of ltw32.exe.

The first file has accents, Cyrillic, Greek, CJK (two cells a character), an
emoji, combining marks and a Cyrillic line of 133 characters (263 bytes); the
second differs in a few characters. A captured row is compared
whole with the row made here from the lines, cell by cell as the widths of
Python's unicodedata give them: a row that matches shows that the program
and the terminal agree on every width before the second pane.
"""

import os
import unicodedata

LONG = "\u0436" * 130 + "END"  # 263 bytes, 133 cells

FIRST = [
    "Gr\u00fc\u00dfe aus K\u00f6ln",
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
    "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5",
    "\u4e2d\u6587\u5b57\u7b26\u30c6\u30b9\u30c8",
    "emoji \U0001F600 ok",
    "e\u0301te\u0301",
    LONG,
] + ["line %d" % i for i in range(8, 41)]

SECOND = list(FIRST)
SECOND[0] = "Gr\u00fcsse aus K\u00f6ln"
SECOND[3] = "\u4e2d\u6587\u5b57\u7b26\u30c6\u30b9\u30c8!"
SECOND[6] = LONG + "!"

EMOJI = "\U0001F600"


def text_cells(screen_width):
    """Cells of a pane's text: half the screen less one, less the number field."""
    return screen_width // 2 - 1 - 5


def write(directory):
    """Writes one.txt and two.txt (UTF-8, LF line ends)."""
    for name, lines in (("one.txt", FIRST), ("two.txt", SECOND)):
        with open(os.path.join(directory, name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


def visible(text):
    """A captured text as compared here: composed (NFC), without the
    zero-width spaces a Win32 console writes for a wide character's second
    half."""
    return unicodedata.normalize("NFC", text.replace("\u200b", ""))


def width(ch):
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in "WF" else 1


def pane_text(line, first_column, emoji_shown, cells):
    """The cells a pane shows of a line from first_column on."""
    line = unicodedata.normalize("NFC", line).replace(EMOJI, emoji_shown)
    out = []
    column = 1
    for ch in line:
        w = width(ch)
        start, end = column, column + w - 1
        column += w
        if end < first_column or w == 0:
            continue
        if start < first_column or end > first_column + cells - 1:
            out.append(" " * (min(end, first_column + cells - 1) - max(start, first_column) + 1))
            if end > first_column + cells - 1:
                break
            continue
        out.append(ch)
    text = "".join(out)
    return text + " " * (cells - sum(width(c) for c in text))


def expected_row(n, first_column=1, emoji_shown=EMOJI, screen_width=80):
    """Screen row 3 + n when line 1 is on the top row: line n of both
    files, from first_column on. emoji_shown is what stands for the emoji
    (a console whose cells hold one UTF-16 unit shows a placeholder)."""
    cells = text_cells(screen_width)
    return ("%4d " % n + pane_text(FIRST[n - 1], first_column, emoji_shown, cells) + "  "
            + "%4d " % n + pane_text(SECOND[n - 1], first_column, emoji_shown, cells)).rstrip()


def check_rows(screen, expect, first_column=1, emoji_shown=EMOJI, lines=range(1, 8),
               screen_width=80):
    """Rows 4 and on of a captured screen hold lines 1, 2, ... of both files
    from first_column on."""
    for n in lines:
        got = visible(screen[3 + n - 1]).rstrip()
        want = expected_row(n, first_column, emoji_shown, screen_width)
        expect(got == want, "row %d:\n  got      %r\n  expected %r" % (3 + n, got, want))
