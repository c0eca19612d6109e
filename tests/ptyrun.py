"""Programs on a pseudo-terminal of their own, for the tests and the
benchmarks alike: the one module both start a program on a terminal with.

PtyRun (the tests in tests/robust) is for the cases that need the exact
bytes a program sends to a terminal, keys sent with a chosen timing, or many
short runs (faster than a tmux server each). It starts the command in a new
session whose controlling terminal is the pseudo-terminal (standard input
and error on it; standard output on it too, or into a file). Every byte the
program writes is collected as the waits go; waits poll for a condition on
what came so far, bounded by a timeout; the terminal's modes are recorded
before the start and compared after the end.

spawn, process_state and OnTerminal are for the benchmarks that time the
viewer (bench/viewer_bench.py, search_bench.py, utf8_viewer_bench.py,
load_bench.py). spawn starts a program on a new pseudo-terminal of a given
size; process_state tells whether every thread of a process sleeps, which is
how the benchmarks know that the program waits for its next key with
nothing more to do. OnTerminal puts both together with the process's
CPU-time clock: a step sends keys and reads until the program has settled.

Either way the program gets terminal_env(): TERM=xterm-256color, a UTF-8
locale, and none of the variables of less, tmux or the key decoder's Esc
wait.
"""

import fcntl
import os
import pty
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


def terminal_env(overrides=None):
    """The environment of a program on the terminal: this one's, with the
    terminal and locale set, and no variables of less, tmux or ESCDELAY;
    then overrides, where a value of None unsets a variable."""
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for name in ("ESCDELAY", "LESS", "LESSOPEN", "LESSCLOSE", "TMUX"):
        env.pop(name, None)
    for key, value in (overrides or {}).items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def set_size(fd, cols, rows):
    """Gives the terminal of fd the size cols x rows."""
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class PtyFailure(Exception):
    pass


class PtyRun:
    def __init__(self, command, env=None, stdout=None, width=80, height=25, timeout=30.0):
        """env: variables over terminal_env(); a value of None unsets one."""
        self.timeout = timeout
        self.master, self.slave = os.openpty()
        set_size(self.slave, width, height)
        self.modes_before = termios.tcgetattr(self.slave)
        self._bytes = bytearray()
        full_env = terminal_env(env)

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
        set_size(self.slave, width, height)
        self.process.send_signal(signal.SIGWINCH)

    def modes_restored(self):
        return termios.tcgetattr(self.slave) == self.modes_before

    def terminal_problems(self):
        """What the run left wrong on the terminal: its modes, the alternate
        screen."""
        problems = []
        if not self.modes_restored():
            problems.append("the terminal's modes are not as before")
        output = self.output()
        if output.rfind(b"\x1b[?1049h") > output.rfind(b"\x1b[?1049l"):
            problems.append("the alternate screen is left on")
        return problems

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


def spawn(argv, env, cols, rows, cwd=None):
    """Starts argv on a new pseudo-terminal of cols x rows; gives its pid and
    the terminal's master side."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            set_size(0, cols, rows)
            if cwd is not None:
                os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    return pid, fd


def process_state(pid):
    """"S" when every thread of the process sleeps (the main thread waiting
    for the thread that loads the second file is not yet idle), "X" when the
    process is gone, else the state of a thread that does not sleep."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return "X"
    states = []
    for task in tasks:
        # A thread that ended since the listing is no sign of the process.
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                states.append(f.read().rsplit(")", 1)[1].split()[0])
        except OSError:
            continue
    if not states:
        return "X"
    busy = [state for state in states if state != "S"]
    return busy[0] if busy else "S"


def cpu_clock(pid):
    """The CPU-time clock of another process (Linux: the process-wide clock
    id made from its pid)."""
    return ((~pid) << 3) | 2


class OnTerminal:
    """A program on a new pseudo-terminal of cols x rows."""

    def __init__(self, argv, cwd, cols=80, rows=25):
        env = terminal_env()
        self.start = time.perf_counter()
        self.pid, self.fd = spawn(argv, env, cols, rows, cwd)
        self.clock = cpu_clock(self.pid)
        self.last_output = self.start

    def state(self):
        return process_state(self.pid)

    def cpu(self):
        return time.clock_gettime(self.clock)

    def settle(self):
        """Reads until the program sleeps with nothing more to send; gives
        the bytes read."""
        count = 0
        idle = 0
        while idle < 4:
            ready, _, _ = select.select([self.fd], [], [], 0.005)
            if ready:
                try:
                    data = os.read(self.fd, 1 << 16)
                except OSError:
                    break
                if not data:
                    break
                count += len(data)
                self.last_output = time.perf_counter()
                idle = 0
                continue
            idle = idle + 1 if self.state() == "S" else 0
        return count

    def step(self, keys):
        """Sends keys; gives the CPU seconds and terminal bytes until settled."""
        before = self.cpu()
        os.write(self.fd, keys)
        count = self.settle()
        return self.cpu() - before, count

    def finish(self, keys):
        os.write(self.fd, keys)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                if not select.select([self.fd], [], [], 0.05)[0] or not os.read(self.fd, 1 << 16):
                    pass
            except OSError:
                pass
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None
