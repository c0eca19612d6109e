#!/usr/bin/env python3
"""Other programs writing to the files ltw's viewer shows, on a
pseudo-terminal: the viewer holds nobody up, whether it runs or is stopped,
and nothing done to a file crashes it or changes what it shows.

A table of cases: file 1 or file 2; cut short (`truncate -s 0`, which opens
without waiting and fails at once where a lease is held; `: >`), rewritten
in place (`dd conv=notrunc`) or appended to; the viewer running, stopped by
Ctrl+Z (SIGTSTP) or by SIGSTOP. For each: the writer ends within 5 s (a
lease nobody answers holds it for the system's lease-break time, 45 s) and
with status 0; after SIGCONT the viewer goes to the end and back, shows no
byte the writer wrote, and ESC ends it with status 1 and the terminal's
modes put back.

Usage: leases_test.py PATH-TO-ltw

The viewer runs as a job of this script (its own process group, in the
foreground of the terminal, its parent in the same session), as a shell
runs it: a stop from the terminal stops only such a job.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import ptyrun  # noqa: E402  (the tests' shared pseudo-terminal runner)

TIMEOUT = 30.0
WRITER_TIMEOUT = 5.0
MARK = "QQQQQQQQ"  # what the writers put into the file

WRITERS = [
    # name, command (the file's name is appended)
    ("truncate -s 0", ["truncate", "-s", "0"]),
    ("cut short by the shell", ["sh", "-c", ': > "$0"']),
    ("rewritten in place", ["sh", "-c",
                            'printf %s "' + MARK + '" | dd of="$0" conv=notrunc status=none']),
    ("appended to", ["sh", "-c", 'printf "%s\\n" "' + MARK + '" >> "$0"']),
]

STATES = ["running", "Ctrl+Z", "SIGSTOP"]


def run_as_job(argv):
    """Runs argv in a process group of its own in the terminal's foreground
    and ends with its status; stops of the job are waited through."""
    # The child starts the viewer only once its group is the terminal's
    # foreground: a viewer started before would find itself in the
    # background and open no screen.
    ready_read, ready_write = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(ready_write)
        os.setpgid(0, 0)
        os.read(ready_read, 1)
        os.execv(argv[0], argv)
    os.close(ready_read)
    os.setpgid(child, child)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, child)
    os.write(ready_write, b"x")
    os.close(ready_write)
    while True:
        _, status = os.waitpid(child, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            code = os.waitstatus_to_exitcode(status)
            os._exit(code if code >= 0 else 128 - code)


class JobRun(ptyrun.PtyRun):
    """A PtyRun of the viewer as a job of this script."""

    def __init__(self, argv):
        super().__init__([sys.executable, os.path.abspath(__file__), "--job", *argv],
                         timeout=TIMEOUT)
        deadline = time.monotonic() + TIMEOUT
        self.pid = None
        while self.pid is None:
            try:
                with open("/proc/%d/task/%d/children" % ((self.process.pid,) * 2)) as f:
                    children = f.read().split()
            except OSError:
                children = []
            if children:
                self.pid = int(children[0])
            elif time.monotonic() > deadline:
                raise ptyrun.PtyFailure("the viewer did not start")
            else:
                time.sleep(0.005)

    def waiting_for_keys(self):
        try:
            with open("/proc/%d/syscall" % self.pid) as f:
                number = f.read().split()[0]
        except (OSError, IndexError):
            return False
        return number in ("7", "271") and not ptyrun.select.select([self.master], [], [], 0)[0]


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def write_pair(workdir):
    names = [os.path.join(workdir, "old.txt"), os.path.join(workdir, "new.txt")]
    lines = ["line %d of the pair\n" % i for i in range(200)]
    with open(names[0], "w") as f:
        f.write("".join(lines))
    lines[7] = "LINE 7 of the pair\n"
    with open(names[1], "w") as f:
        f.write("".join(lines))
    return names


def wait_stopped(run):
    deadline = time.monotonic() + TIMEOUT
    while process_state(run.pid) != "T":
        if time.monotonic() > deadline:
            raise ptyrun.PtyFailure("the viewer did not stop")
        run.output()
        time.sleep(0.005)


def one_case(program, workdir, index, writer, state):
    names = write_pair(workdir)
    with JobRun([program, *names]) as run:
        run.wait_for(lambda out: b"F1=Help" in out, "the viewer")
        run.wait_for(lambda out: run.waiting_for_keys(), "the viewer waiting for a key")
        if state == "Ctrl+Z":
            run.send(b"\x1a")
            wait_stopped(run)
        elif state == "SIGSTOP":
            os.kill(run.pid, signal.SIGSTOP)
            wait_stopped(run)
        try:
            done = subprocess.run(writer[1] + [names[index]], timeout=WRITER_TIMEOUT,
                                  capture_output=True, text=True)
        except subprocess.TimeoutExpired:
            return "the writer waited more than %.0f s" % WRITER_TIMEOUT
        if done.returncode != 0:
            return "the writer failed (%d): %s" % (done.returncode, done.stderr.strip())
        if state != "running":
            os.kill(run.pid, signal.SIGCONT)
        shown = len(run.output())
        # End and Home redraw every row of both files.
        for key, what in ((b"\x1bOF", "End"), (b"\x1bOH", "Home")):
            run.answer(key, what)
        if MARK.encode() in run.output()[shown:]:
            return "the viewer shows what the writer wrote"
        run.send(b"\x1b")
        status = run.status()
        if status != 1:
            return "exit status %d, expected 1" % status
        if not run.modes_restored():
            return "the terminal's modes are not back"
    return ""


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--job":
        run_as_job(sys.argv[2:])
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    failed = 0
    for index in (0, 1):
        for writer in WRITERS:
            for state in STATES:
                name = "file %d %s, viewer %s" % (index + 1, writer[0], state)
                with tempfile.TemporaryDirectory() as workdir:
                    try:
                        problem = one_case(program, workdir, index, writer, state)
                    except ptyrun.PtyFailure as failure:
                        problem = str(failure)
                if problem:
                    failed += 1
                    print("FAIL %s: %s" % (name, problem), flush=True)
                else:
                    print("ok   %s" % name, flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
