#!/usr/bin/env python3
"""Allocation-failure sweep: the real ltw with a preloaded allocator (the
alloc_fault library) that fails the Nth allocation of the run, or every
allocation from the Nth on, for N across the whole run. Three runs are
swept: batch mode into a pipe, and the viewer on a pseudo-terminal (keys
that compare again, the help page, ESC), also with -p (where a key prompt
after "Out of memory !" sees a resize first).

Every run must end, with its normal exit code or with exit code 3 and
"Out of memory !"; a run on the pseudo-terminal must leave the terminal's
modes as they were and the alternate screen off. The terminal library's own
ends are listed, not failed: a crash whose first frame outside the C
library lies in it (ncurses, tinfo; setupterm crashes on a failed strdup),
and its own exit with its own message when its memory runs out in newterm
(the terminal's modes are checked then too).

    alloc_sweep.py --program PATH --alloc-fault LIBRARY [--long] [--only RUN]

By default N takes about 30 values spread over the run (the test command's
short form); --long takes every N from 1 to the run's count of allocations
(a few minutes). Exit status 77 (skipped) without the program or the library.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import ptyrun  # noqa: E402

SKIP = 77
TIMEOUT = 60
SHORT_POINTS = 30
TERMINAL_LIBRARIES = ("ncurses", "tinfo")
# What the terminal library writes before it ends the process itself when
# its memory runs out while it sets up the screen.
TERMINAL_LIBRARY_EXIT = re.compile(rb'"\?", line 0, col 0: Out of memory')


def fault_env(library, report, fail_at, from_n):
    env = {"LD_PRELOAD": library, "LTW_FAIL_COUNT": "main", "LTW_ALLOC_REPORT": report}
    if fail_at:
        env["LTW_FAIL_ALLOC"] = str(fail_at)
    if from_n:
        env["LTW_FAIL_FROM_N"] = "1"
    return env


def run_batch(program, files, env):
    """Batch mode into a pipe: (status, standard output, problems)."""
    result = subprocess.run([program, "-b", *files], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT,
                            start_new_session=True, env=dict(os.environ, **env))
    problems = []
    if result.stderr:
        problems.append("standard error: %r" % result.stderr[:300])
    return result.returncode, result.stdout, problems


# Keys for the viewer, each sent once it has answered the one before: a new matching line count and
# white-space compression (both compare again), the help page (F1, left
# with ESC), then ESC.
VIEWER_KEYS = (b"3", b"w", b"\x1bOP", b"\x1b", b"\x1b")


def run_viewer(program, files, env, switches=()):
    """The viewer on a pseudo-terminal, given VIEWER_KEYS once it shows. A
    key prompt (-p, after "Out of memory !") first gets a change of the
    terminal's size, which is no answer, then the next key."""
    def prompted(output):
        return b"continue" in output

    with ptyrun.PtyRun([program, *switches, *files], env=env, timeout=TIMEOUT) as run_:
        try:
            run_.wait_for(lambda output: b"F1=Help" in output or prompted(output),
                          "the viewer or a key prompt")
            for key in VIEWER_KEYS:
                if prompted(run_.output()):
                    break
                run_.answer(key, repr(key))
            if switches:
                run_.wait_for(prompted, "a key prompt")
                run_.resize(100, 30)
                run_.answer(b"x", "the key prompt")
        except ptyrun.PtyFailure:
            if run_.process.poll() is None:
                raise
        status = run_.status()
        output = run_.output()
        return status, output, run_.terminal_problems()


RUNS = {
    "batch": (run_batch, 1),
    "viewer": (run_viewer, 1),
    "viewer -p": (lambda program, files, env: run_viewer(program, files, env, ("-p",)), 1),
}


def sweep_points(total, long_form):
    if long_form or total <= SHORT_POINTS:
        return list(range(1, total + 1))
    step = total / SHORT_POINTS
    return sorted({1, 2, 3, total} | {int(1 + i * step) for i in range(SHORT_POINTS)})


def one_run(run, code, program, files, library, report, fail_at, from_n):
    """(problem, known crash) of one run; both empty when it ended well."""
    if os.path.exists(report):
        os.unlink(report)
    try:
        status, output, problems = run(program, files,
                                       fault_env(library, report, fail_at, from_n))
    except (subprocess.TimeoutExpired, ptyrun.PtyFailure) as failure:
        return "did not end: %s" % failure, ""
    if status < 0:
        crash = open(report).read().strip() if os.path.exists(report) else ""
        if any(name in crash for name in TERMINAL_LIBRARIES):
            return "", "crash: " + crash
        return "killed by signal %d (%s)" % (-status, crash or "no report"), ""
    if TERMINAL_LIBRARY_EXIT.search(output):
        # The library ended the process itself (its own message, status 1);
        # the terminal must still be as it was.
        return "; ".join(problems), "its own exit, status %d" % status
    if status not in (code, 3):
        problems.append("exit status %d" % status)
    if status == 3 and not ptyrun.OUT_OF_MEMORY.search(output):
        problems.append("exit status 3 without \"Out of memory !\": %r" % output[-300:])
    if problems:
        problems.append("exit status %d, the output's end: %r" % (status, output[-200:]))
    return "; ".join(problems), ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--alloc-fault", required=True)
    parser.add_argument("--long", action="store_true", help="every N, not a spread of them")
    parser.add_argument("--only", choices=sorted(RUNS), default=None)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    library = os.path.abspath(options.alloc_fault)
    if not os.path.exists(program) or not os.path.exists(library):
        print("skipped: the program or the allocation-fault library is missing")
        return SKIP
    work = tempfile.mkdtemp(prefix="ltw-sweep-")
    failures = 0
    try:
        files = []
        for name, changed in (("old.txt", "old"), ("new.txt", "new")):
            path = os.path.join(work, name)
            with open(path, "w") as f:
                f.write("".join("line %d\n" % i for i in range(40)).replace("line 7", changed))
            files.append(path)
        report = os.path.join(work, "report")
        for name, (run, code) in RUNS.items():
            if options.only is not None and name != options.only:
                continue
            problem, _ = one_run(run, code, program, files, library, report, 0, False)
            total = int(open(report).read()) if os.path.exists(report) else 0
            if problem or total == 0:
                print("FAIL %s: the run without faults: %s (%d allocations)"
                      % (name, problem, total))
                failures += 1
                continue
            known = {}
            for from_n in (False, True):
                mode = "from allocation" if from_n else "allocation"
                for fail_at in sweep_points(total, options.long):
                    problem, crash = one_run(run, code, program, files, library, report,
                                             fail_at, from_n)
                    if crash:
                        known.setdefault(crash, []).append("%s %d" % (mode, fail_at))
                    if problem:
                        failures += 1
                        print("FAIL %s, %s %d of %d: %s" % (name, mode, fail_at, total, problem))
            for crash, where in sorted(known.items()):
                print("known %s: the terminal library's own end (%s) at %s"
                      % (name, crash, ", ".join(where)))
            print("done %s: %d allocations in the run" % (name, total))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
