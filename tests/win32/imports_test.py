#!/usr/bin/env python3
"""Checks that ltw32.exe runs on a bare Windows: the only DLLs it imports are
the system's own, none of the MinGW runtime (libstdc++, libgcc, winpthread).

    imports_test.py --program PATH-TO-ltw32.exe [--objdump CMD]

Exit status 77 (skipped) when the program or objdump is missing.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

SKIP = 77
# DLLs that every Windows installation has.
SYSTEM = {"kernel32.dll", "user32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll", "ntdll.dll"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    options = parser.parse_args()
    if not os.path.exists(options.program) or shutil.which(options.objdump) is None:
        print("program or objdump not found")
        return SKIP
    headers = subprocess.run([options.objdump, "-p", options.program], capture_output=True,
                             text=True, check=True).stdout
    dlls = re.findall(r"DLL Name: (\S+)", headers)
    if not dlls:
        print("FAIL no import table found")
        return 1
    foreign = [d for d in dlls if d.lower() not in SYSTEM and not d.lower().startswith("api-ms-")]
    print("imports: " + ", ".join(dlls))
    if foreign:
        print("FAIL not a system DLL: " + ", ".join(foreign))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
