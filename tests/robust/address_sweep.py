#!/usr/bin/env python3
"""Address-space sweep: the real ltw under prlimit --as, the limit stepping
by 64 KiB from 4 MiB to 14 MiB, where memory runs out at every step of the
start (the dynamic loader, the C++ library's own set-up, the console, the
terminal library, the first loads). Two runs at each limit: batch mode into
a pipe, and the viewer on a pseudo-terminal (left with ESC once it shows).

Each run must end in one of three ways: its normal exit code; "Out of
memory !" and exit code 3 (also when the exception for a failed allocation
cannot itself be had, which ends in std::terminate); or before main, with
the dynamic loader's exit code 127 and its own message. Never a signal (an
abort, a crash), never another exit code. On the pseudo-terminal the
terminal's modes must be as before and the alternate screen off.

    address_sweep.py --program PATH [--only batch|viewer] [--from KIB] [--to KIB]
                     [--step KIB]

Exit status 77 (skipped) without the program or prlimit, and under the
sanitizers (LTW_SANITIZED), which reserve far more address space than any
of these limits.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import ptyrun  # noqa: E402  (the tests' shared pseudo-terminal runner)

SKIP = 77
TIMEOUT = 30
STEP_KIB = 64
FIRST_KIB = 4 * 1024
LAST_KIB = 14 * 1024
# The dynamic loader's own words when it cannot map a library or has no
# memory for its tables.
LOADER_MESSAGE = re.compile(rb"error while loading shared libraries|out of memory")


def run_batch(command):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=TIMEOUT, start_new_session=True)
    return result.returncode, result.stdout, []


def run_viewer(command):
    """Once the viewer shows, ESC; any other end is taken as it comes."""
    with ptyrun.PtyRun(command, timeout=TIMEOUT) as run_:
        try:
            run_.wait_for(lambda output: b"F1=Help" in output, "the viewer")
            run_.answer(b"\x1b", "ESC")
        except ptyrun.PtyFailure:
            if run_.process.poll() is None:
                raise
        status = run_.status()
        output = run_.output()
        return status, output, run_.terminal_problems()


# The run, and the exit code it ends with when memory suffices.
RUNS = {
    "batch": (run_batch, ["-b"], 1),
    "viewer": (run_viewer, [], 1),
}


def one_run(run, arguments, code, program, work, kib):
    """The problem of one run at a limit of kib KiB, or ""."""
    files = [os.path.join(work, name) for name in ("old.txt", "new.txt")]
    command = ["prlimit", "--as=%d" % (kib * 1024), program] + arguments + files
    try:
        status, output, problems = run(command)
    except (subprocess.TimeoutExpired, ptyrun.PtyFailure) as failure:
        return "did not end: %s" % failure
    if status < 0:
        problems.append("killed by signal %d" % -status)
    elif status == 127:
        if not LOADER_MESSAGE.search(output):
            problems.append("exit code 127 without the dynamic loader's message")
    elif status == 3:
        if not ptyrun.OUT_OF_MEMORY.search(output):
            problems.append("exit code 3 without \"Out of memory !\"")
    elif status != code:
        problems.append("exit code %d" % status)
    if problems:
        problems.append("the output's end: %r" % output[-300:])
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--only", choices=sorted(RUNS), default=None)
    parser.add_argument("--from", dest="first", type=int, default=FIRST_KIB)
    parser.add_argument("--to", dest="last", type=int, default=LAST_KIB)
    parser.add_argument("--step", type=int, default=STEP_KIB)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.path.exists(program) or shutil.which("prlimit") is None:
        print("skipped: the program or prlimit is missing")
        return SKIP
    if os.environ.get("LTW_SANITIZED"):
        print("skipped: no address-space limit under the sanitizers")
        return SKIP
    work = tempfile.mkdtemp(prefix="ltw-as-")
    failures = 0
    try:
        for name, changed in (("old.txt", "old"), ("new.txt", "new")):
            with open(os.path.join(work, name), "w") as f:
                f.write("".join("line %d\n" % i for i in range(40)).replace("line 7", changed))
        for name, (run, arguments, code) in RUNS.items():
            if options.only is not None and name != options.only:
                continue
            for kib in range(options.first, options.last + 1, options.step):
                problem = one_run(run, arguments, code, program, work, kib)
                if problem:
                    failures += 1
                    print("FAIL %s at %d KiB: %s" % (name, kib, problem))
            print("done %s: %d KiB to %d KiB" % (name, options.first, options.last))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
