"""Runs a program on a pseudo-terminal of its own, for the cases that need
the exact bytes it sends to a terminal, keys sent with a chosen timing, or
many short runs (faster than a tmux server each).

PtyRun starts the command in a new session whose controlling terminal is
the pseudo-terminal (standard input and error on it; standard output on it
too, or into a file). Every byte the program writes is collected as the waits go; waits poll for
a condition on what came so far, bounded by a timeout; the
terminal's modes are recorded before the start and compared after the end.
"""

import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time


# "Out of memory !" as a terminal gets it: blanks over blanks already shown
# may come as cursor moves.
OUT_OF_MEMORY = re.compile(rb"Out(?: |\x1b\[C)of(?: |\x1b\[C)memory(?: |\x1b\[C)!")


class PtyFailure(Exception):
    pass


class PtyRun:
    def __init__(self, command, env=None, stdout=None, width=80, height=25, timeout=30.0):
        """env: variables over the test's own (TERM=xterm-256color, a UTF-8
        locale, no ESCDELAY); a value of None unsets one."""
        self.timeout = timeout
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        self._bytes = bytearray()
        full_env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        full_env.pop("ESCDELAY", None)
        for key, value in (env or {}).items():
            if value is None:
                full_env.pop(key, None)  # unset
            else:
                full_env[key] = value

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            command, stdin=self.slave, stdout=self.slave if stdout is None else stdout,
            stderr=self.slave, env=full_env, start_new_session=True, preexec_fn=take_terminal)

    def _pump(self, seconds):
        """Takes what the program wrote, waiting up to seconds for the first
        of it."""
        while select.select([self.master], [], [], seconds)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self._bytes += chunk
            seconds = 0

    def output(self):
        self._pump(0)
        return bytes(self._bytes)

    def send(self, data):
        os.write(self.master, data)

    def wait_for(self, condition, what, timeout=None):
        """Polls until condition(output) holds; PtyFailure after the timeout,
        or when the program ended without it holding."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while time.monotonic() < deadline:
            if condition(self.output()):
                return
            if self.process.poll() is not None:
                if condition(self.output()):
                    return
                raise PtyFailure("the program ended (status %d) before %s"
                                 % (self.process.returncode, what))
            self._pump(0.005)
        raise PtyFailure("no %s within %.0f s" % (what, timeout or self.timeout))

    def waiting_for_keys(self):
        """True while the program sits in poll (or ppoll), as it does waiting
        for a key, with everything it wrote so far taken."""
        try:
            with open("/proc/%d/syscall" % self.process.pid) as f:
                number = f.read().split()[0]
        except (OSError, IndexError):
            return False
        return number in ("7", "271") and not select.select([self.master], [], [], 0)[0]

    def answer(self, key, what):
        """Sends a key, then waits until the program has written something
        and waits for the next key again (or has ended): keys typed ahead of
        a redraw may be dropped."""
        shown = len(self.output())
        self.send(key)
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return
            if len(self.output()) > shown and self.waiting_for_keys():
                return
            self._pump(0.005)
        raise PtyFailure("no answer to %s within %.0f s" % (what, self.timeout))

    def status(self, timeout=None):
        """The exit status (negative: the signal that ended it); the program
        is killed and PtyFailure raised when it does not end in time."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while self.process.poll() is None and time.monotonic() < deadline:
            self._pump(0.005)
        try:
            self.process.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise PtyFailure("the program did not end within %.0f s" % (timeout or self.timeout))
        self._pump(0)
        return self.process.returncode

    def resize(self, width, height):
        """A new size for the terminal, and SIGWINCH to the program."""
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
        self.process.send_signal(signal.SIGWINCH)

    def modes_restored(self):
        return termios.tcgetattr(self.slave) == self.modes_before

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.slave, self.master):
            try:
                os.close(fd)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
