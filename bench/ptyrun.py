"""Programs on a pseudo-terminal of their own, as a user starts them, for
the benchmarks that time the viewer (viewer_bench.py, search_bench.py,
utf8_viewer_bench.py, load_bench.py).

spawn starts a program on a new pseudo-terminal of a given size
(TERM=xterm-256color, a UTF-8 locale, outside tmux); process_state tells
whether every thread of a process sleeps, which is how the benchmarks know
that the program waits for its next key with nothing more to do. OnTerminal
puts both together with the process's CPU-time clock: a step sends keys and
reads until the program has settled.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time


def terminal_env():
    """The environment of a program on the terminal: this one's, with the
    terminal and locale set, and no variables of less or tmux."""
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for name in ("LESS", "LESSOPEN", "LESSCLOSE", "TMUX"):
        env.pop(name, None)
    return env


def spawn(argv, env, cols, rows, cwd=None):
    """Starts argv on a new pseudo-terminal of cols x rows; gives its pid and
    the terminal's master side."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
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
