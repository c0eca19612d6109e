#!/usr/bin/env python3
"""The width table against Unicode data found on this machine.

1. Python's unicodedata: for every code point assigned in Python's Unicode
   version, the width the program uses (printed by ltw-width-dump) is the
   one the table's rule gives from unicodedata's general category and East
   Asian Width, and the format characters are those of category Cf, Zl, Zp.
   (Unassigned code points are left out: their East Asian Width comes from
   the data files, which unicodedata does not expose.) Where Python names a
   newer version than the table, code points assigned after the table's
   version are left out too.
2. The data files of the table's source (/usr/share/unicode, Debian's
   unicode-data): when they are there and of the table's version, the
   generator gives the table byte for byte, and the case folding table
   (compare/unicode_fold_data.h) too.

    unicode_width_test.py PATH-TO-ltw-width-dump
"""

import os
import subprocess
import sys
import unicodedata

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "scripts"))
import gen_unicode_width  # noqa: E402

UCD = "/usr/share/unicode"


def version_tuple(text):
    return tuple(int(x) for x in text.split("."))


def table(dump):
    lines = subprocess.run([dump], check=True, capture_output=True, text=True).stdout.splitlines()
    version = lines[0].split()[1]
    widths = [0] * 0x110000
    formats = [0] * 0x110000
    for line in lines[1:]:
        first, last, width, fmt = line.split()
        for cp in range(int(first, 16), int(last, 16) + 1):
            widths[cp] = int(width)
            formats[cp] = int(fmt)
    return version, widths, formats


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    version, widths, formats = table(sys.argv[1])
    failures = []
    python_version = unicodedata.unidata_version
    newer = version_tuple(python_version) > version_tuple(version)
    compared = 0
    for cp in range(0x110000):
        ch = chr(cp)
        category = unicodedata.category(ch)
        if category == "Cn":
            continue
        if newer and gen_unicode_width.general_category_at(cp, UCD) is None:
            continue
        compared += 1
        want = gen_unicode_width.width_of(cp, category, unicodedata.east_asian_width(ch))
        if widths[cp] != want:
            failures.append("U+%04X %s: width %d, unicodedata gives %d"
                            % (cp, unicodedata.name(ch, "?"), widths[cp], want))
        if formats[cp] != (category in ("Cf", "Zl", "Zp")):
            failures.append("U+%04X: format %d, category %s" % (cp, formats[cp], category))
    print("table %s, Python's unicodedata %s: %d assigned code points compared"
          % (version, python_version, compared))

    files = os.path.join(UCD, "EastAsianWidth.txt")
    if os.path.exists(files) and gen_unicode_width.version(UCD) == version:
        out = os.path.join(REPO, "console", "unicode_width_data.h")
        with open(out, encoding="utf-8") as f:
            if f.read() != gen_unicode_width.render(UCD):
                failures.append("the generator gives another table from %s" % UCD)
        print("the generator gives the table from %s" % UCD)
        # The case folding table, of the same version, from CaseFolding.txt.
        fold = os.path.join(REPO, "compare", "unicode_fold_data.h")
        with open(fold, encoding="utf-8") as f:
            if f.read() != gen_unicode_width.render_fold(UCD):
                failures.append("the generator gives another fold table from %s" % UCD)
        print("the generator gives the fold table from %s" % UCD)
    else:
        print("skip: no Unicode data files of version %s in %s" % (version, UCD))

    for failure in failures[:50]:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
