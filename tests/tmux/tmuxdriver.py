"""Drives programs on a real terminal: a private tmux server on a socket of
its own, with one pane whose screen is read with capture-pane.

Tmux starts the server (by default on an interactive bash with the prompt
"$ ", waiting for that prompt), sends keys and lines, reads rows, colours and
pane flags, and polls until a condition holds on a screen that has settled,
never sleeping a fixed time; used in a with statement it ends its server.
Run is one command started from that shell with the terminal's modes
recorded before and after it. parse_cells reads the colours out of a line
captured with escapes.

The scripts in tests/tmux, tests/win32 and tests/robust import this module
with its folder put first on sys.path.
"""

import itertools
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77

# Every server of a run gets a socket of its own: a server that was just
# killed may still hold its socket for a moment, and a new session started on
# that name would reach the dying server ("server exited unexpectedly").
_servers = itertools.count()


def program_or_exit(usage):
    """The program a script drives: its one argument as an absolute path.
    Without it the script ends with the usage and status 2; where tmux is
    not installed it ends with status 77 (skipped)."""
    if len(sys.argv) != 2:
        print(usage)
        sys.exit(2)
    if shutil.which("tmux") is None:
        print("skipped: tmux is not installed")
        sys.exit(SKIP)
    return os.path.abspath(sys.argv[1])


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def bash(term):
    """An interactive bash without start-up files, prompt "$ ", TERM=term."""
    return "env TERM=%s PS1='$ ' bash --norc --noprofile" % term


class Tmux:
    """A private tmux server with one session "t" of one pane.

    socket_prefix names the server's socket (the pid and a serial number are
    added); command is what the pane runs, by default bash(term), in which
    case the constructor waits for the shell's prompt. env holds variables set for the server and
    so for the pane, over a UTF-8 locale. timeout bounds every wait, poll is
    the time between two captures."""

    def __init__(self, socket_prefix, width=80, height=25, term="tmux-256color", command=None,
                 env=None, timeout=15.0, poll=0.02):
        self.socket = "%s%d-%d" % (socket_prefix, os.getpid(), next(_servers))
        self.timeout = timeout
        self.poll = poll
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.update(env or {})
        self.env.pop("TMUX", None)
        shell = command is None
        self._start("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height),
                    bash(term) if shell else command)
        if shell:
            try:
                self.wait(lambda: self.screen()[0].startswith("$"), "the shell prompt")
            except Failure:
                self.close()
                raise

    def run(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def _start(self, *args):
        """Starts the server; a start that loses a race with a server going
        down on a busy machine is tried again, a few times."""
        for attempt in range(5):
            try:
                self.run(*args)
                return
            except Failure as failure:
                if attempt == 4 or "server exited unexpectedly" not in str(failure):
                    raise
                self.run("kill-server", check=False)
                time.sleep(0.2)

    def close(self):
        self.run("kill-server", check=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def screen(self, escapes=False):
        """The pane's rows; with escapes, holding the SGR sequences of their
        colours (see parse_cells)."""
        args = ["capture-pane", "-p", "-t", "t"] + (["-e"] if escapes else [])
        return self.run(*args).split("\n")

    def row(self, n):
        """Screen row n (1-based)."""
        return self.screen()[n - 1]

    def text(self):
        return "\n".join(self.screen())

    def flag(self, name):
        return self.run("display-message", "-p", "-t", "t", "#{%s}" % name).strip()

    def keys(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def type_text(self, text):
        """Types the characters of text, without a line end."""
        self.run("send-keys", "-t", "t", "-l", text)

    def type_line(self, line):
        self.type_text(line)
        self.run("send-keys", "-t", "t", "Enter")

    def resize(self, width, height):
        self.run("resize-window", "-t", "t", "-x", str(width), "-y", str(height))

    def wait_text(self, predicate, what):
        """Polls until the screen has settled (two captures in a row alike)
        and predicate holds on its text."""
        deadline = time.monotonic() + self.timeout
        last = None
        while time.monotonic() < deadline:
            now = self.text()
            if now == last and predicate(now):
                return
            last = now
            time.sleep(self.poll)
        raise Failure("timed out waiting for %s; screen:\n%s" % (what, self.text()))

    def wait(self, predicate, what):
        """Polls until the screen has settled and predicate() holds."""
        self.wait_text(lambda _: predicate(), what)

    def press(self, key, predicate, unchanged, what, tries=3):
        """Sends key until predicate() holds. The viewer drops keys that
        arrive while it draws (a late second resize signal, say), so the key
        is sent again, but only while unchanged() shows it was not taken."""
        for _ in range(tries):
            self.keys(key)
            deadline = time.monotonic() + self.timeout / tries
            while time.monotonic() < deadline:
                if predicate():
                    return
                time.sleep(self.poll)
            if not unchanged():
                break
        self.wait(predicate, what)


def process_alive(pid):
    """Whether process pid runs (a zombie does not)."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def check_modes_back(tmux, before_file, after_file, title):
    """The terminal as it was before a run: the modes (stty -g) in after_file
    as in before_file, the normal screen, the cursor shown, keypad and cursor
    keys in normal mode, mouse reporting off, and the pane's title."""
    tmux.wait(lambda: os.path.exists(after_file) and os.path.getsize(after_file) > 0,
              "the modes after the run")
    with open(before_file) as f:
        before = f.read()
    with open(after_file) as f:
        after = f.read()
    expect(before == after, "terminal modes changed:\n%s%s" % (before, after))
    expect(tmux.flag("alternate_on") == "0", "left on the alternate screen")
    expect(tmux.flag("cursor_flag") == "1", "cursor left hidden")
    expect(tmux.flag("keypad_flag") == "0", "application keypad mode left on")
    expect(tmux.flag("keypad_cursor_flag") == "0", "application cursor mode left on")
    expect(tmux.flag("mouse_any_flag") == "0" and tmux.flag("mouse_standard_flag") == "0"
           and tmux.flag("mouse_sgr_flag") == "0", "mouse reporting left on")
    expect(tmux.flag("pane_title") == title, "the pane title changed")


def check_stopped_modes(tmux):
    """While a job stopped by Ctrl+Z waits, the terminal is the shell's."""
    expect(tmux.flag("alternate_on") == "0", "Ctrl+Z left the alternate screen on")
    expect(tmux.flag("cursor_flag") == "1", "Ctrl+Z left the cursor hidden")
    expect(tmux.flag("keypad_flag") == "0", "Ctrl+Z left keypad mode on")
    expect(tmux.flag("mouse_standard_flag") == "0", "Ctrl+Z left mouse reporting on")


class Run:
    """One command run from the shell in tmux, with the terminal's modes
    recorded before and after, its pid and its exit status. The command is
    a line of its own, so that a job stopped with Ctrl+Z and resumed with
    fg reports the status it ends with."""

    def __init__(self, tmux, workdir, command, marker="before the run"):
        self.tmux = tmux
        self.workdir = workdir
        self.marker = marker
        for name in ("before", "after", "pid"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        tmux.type_line("echo '%s'; stty -g > %s" % (marker, self.path("before")))
        tmux.wait(lambda: os.path.exists(self.path("before"))
                  and os.path.getsize(self.path("before")) > 0, "the modes before the run")
        tmux.type_line("sh -c 'echo $$ > %s; exec %s'" % (self.path("pid"), command))

    def path(self, name):
        return os.path.join(self.workdir, name)

    def pid(self):
        deadline = time.monotonic() + self.tmux.timeout
        while time.monotonic() < deadline:
            try:
                with open(self.path("pid")) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            except OSError:
                pass
            time.sleep(self.tmux.poll)
        raise Failure("no pid written")

    def status(self):
        """Waits for the program to end, then asks the shell for its status."""
        pid = self.pid()
        deadline = time.monotonic() + self.tmux.timeout
        while process_alive(pid):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                raise Failure("the program did not end; screen:\n%s" % self.tmux.text())
            time.sleep(self.tmux.poll)
        self.tmux.type_line("echo EXIT:$?; stty -g > %s" % self.path("after"))
        self.tmux.wait(lambda: re.search(r"EXIT:\d+", self.tmux.text())
                       and os.path.exists(self.path("after")), "the exit status")
        return int(re.search(r"EXIT:(\d+)", self.tmux.text()).group(1))

    def check_restored(self, title):
        """The terminal as before the run: modes, screen, title."""
        check_modes_back(self.tmux, self.path("before"), self.path("after"), title)
        expect(any(line == self.marker for line in self.tmux.screen()),
               "the shell's earlier lines are not back:\n%s" % self.tmux.text())


# --- Colours from capture-pane -e ------------------------------------------------

SGR = re.compile(r"\x1b\[([0-9;]*)m")
OTHER_ESCAPE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b.")


def parse_cells(line, bold_is_bright=False):
    """Cells of a line captured with escapes: (char, fg, bg), colours as
    0-15 (or 16-255 for an indexed colour), None for the terminal's default.
    With bold_is_bright, a bold colour 0-7 counts as its bright form, as an
    8-colour terminal shows it. Direct (RGB) colours and escapes other than
    SGR are passed over."""
    cells = []
    fg = bg = None
    bold = False
    i = 0
    while i < len(line):
        m = SGR.match(line, i)
        if m:
            params = [int(p) if p else 0 for p in m.group(1).split(";")]
            j = 0
            while j < len(params):
                p = params[j]
                if p == 0:
                    fg = bg = None
                    bold = False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif p == 39:
                    fg = None
                elif 40 <= p <= 47:
                    bg = p - 40
                elif p == 49:
                    bg = None
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p in (38, 48):
                    if j + 1 < len(params) and params[j + 1] == 5:  # indexed: 38;5;n
                        if j + 2 < len(params):
                            if p == 38:
                                fg = params[j + 2]
                            else:
                                bg = params[j + 2]
                        j += 2
                    else:  # direct: 38;2;r;g;b
                        j += 4
                j += 1
            i = m.end()
            continue
        if line[i] == "\x1b":
            m = OTHER_ESCAPE.match(line, i)
            i = m.end() if m else i + 1
            continue
        shown = fg
        if bold_is_bright and bold and fg is not None and fg < 8:
            shown = fg + 8
        cells.append((line[i], shown, bg))
        i += 1
    return cells


def colours_of(cells, text):
    """(fg, bg) of each cell of the first occurrence of text in the cells."""
    chars = "".join(c for c, _, _ in cells)
    at = chars.find(text)
    expect(at >= 0, "%r not on the line %r" % (text, chars))
    return [(fg, bg) for _, fg, bg in cells[at:at + len(text)]]
