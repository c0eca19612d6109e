#!/usr/bin/env python3
"""The layer check: the source tree passes it, a tree with an include that
reaches up or sideways fails it and names the include."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(SOURCE, "scripts", "check_layers.py")

CASES = [
    # name, tree, exit code, lines the output must hold
    ("the source tree", SOURCE, 0, []),
    ("clean fixture", os.path.join(HERE, "fixtures", "clean"), 0, []),
    ("planted upward and sideways includes", os.path.join(HERE, "fixtures", "upward"), 1, [
        "compare/sync.cpp:4: compare includes a header of viewer/",
        "linestore/loader.cpp:2: linestore includes a header of console/",
        "2 include(s) reach a layer above or beside their own",
    ]),
]


def main():
    failed = 0
    for name, tree, code, lines in CASES:
        run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
        output = run.stdout.splitlines()
        ok = run.returncode == code and all(line in output for line in lines)
        if code == 0:
            ok = ok and output == []
        print("%s %s" % ("ok  " if ok else "FAIL", name))
        if not ok:
            print("  exit %d, output:\n  %s" % (run.returncode, "\n  ".join(output)))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
