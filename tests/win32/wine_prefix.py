#!/usr/bin/env python3
"""Makes the Wine prefix that the Win32 tests run in, or brings it up to
date, and keeps a Wine server running for them; with --stop, ends that
server. The first start of Wine in a new prefix takes a while.

    wine_prefix.py PREFIX [--stop]

Exit status 77 (skipped) when Wine is not installed.
"""

import os
import shutil
import subprocess
import sys

SKIP = 77


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    prefix = os.path.abspath(sys.argv[1])
    stop = "--stop" in sys.argv[2:]
    if shutil.which("wine") is None or shutil.which("wineserver") is None:
        print("Wine not found")
        return SKIP
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    # The server and Wine's own service programs outlive this script: they
    # get no handle on its output, which the test driver reads to the end.
    detached = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, start_new_session=True)
    if stop:
        subprocess.run(["wineserver", "-k"], check=False, **detached)
        return 0
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    # One server for all the tests' Wine starts; it ends by itself a minute
    # after its last program. (It fails harmlessly when one already runs.)
    subprocess.run(["wineserver", "-p", "60"], check=False, **detached)
    subprocess.run(["wine", "wineboot", "--init"], check=True, timeout=600, **detached)
    return 0


if __name__ == "__main__":
    sys.exit(main())
