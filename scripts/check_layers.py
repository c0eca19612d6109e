#!/usr/bin/env python3
"""Checks that every source file includes only headers of its own layer or
of the layers below it.

    check_layers.py [ROOT]

ROOT is the source tree (default: the one this script lies in). Each folder
is a layer; a file under it may include "folder/header.h" only for its own
folder and the folders the layer table (cmake/layers.txt beside this
script's tree, which CMakeLists.txt reads too) lists for it. Prints each
include that reaches up or sideways and exits with 1 when there is one.
"""
import os
import re
import sys

LAYER_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "layers.txt")


def read_layers(path=LAYER_TABLE):
    """Each layer and the layers its files may include, itself among them."""
    allowed = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            layer, below = line.split(":", 1)
            allowed[layer.strip()] = {layer.strip()} | set(below.split())
    return allowed


ALLOWED = read_layers()

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^/"]+)/[^"]*"')


def violations(root):
    found = []
    for layer, allowed in sorted(ALLOWED.items()):
        folder = os.path.join(root, layer)
        for directory, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) in ALLOWED and match.group(1) not in allowed:
                            found.append("%s:%d: %s includes a header of %s/" %
                                         (os.path.relpath(path, root), number, layer,
                                          match.group(1)))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print("%d include(s) reach a layer above or beside their own" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
