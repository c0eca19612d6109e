#!/usr/bin/env python3
"""Runs ltw as git's difftool on a real terminal inside tmux.

A small repository made here has a changed file at its top and one in a
subdirectory; `git difftool -y -t ltw` (with difftool.ltw.cmd as the README
sets it) opens a viewer for each, showing the change, and ENTER leaves each
one; git then ends with exit code 0. Git passes a temporary copy and the
working-tree name relative to the repository's top: both must be used as
given, or the second name is looked for beside the copy.

Usage: difftool_tmux_test.py PATH-TO-ltw
Exit status 77 (skipped) when tmux or git is missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxdriver  # noqa: E402
from tmuxdriver import Failure, expect  # noqa: E402

TIMEOUT = 20.0

FILES = {
    "top.txt": ("first line\ncommitted second line\nthird line\n",
                "first line\nsecond line as changed\nthird line\n"),
    "sub/inner.txt": ("alpha\nbeta as committed\ngamma\n", "alpha\nbeta in the work tree\ngamma\n"),
}


def make_repository(root, home):
    """A repository with each file committed, then changed in the work tree."""
    env = dict(os.environ, HOME=home, GIT_CONFIG_NOSYSTEM="1")

    def git(*args):
        subprocess.run(["git", *args], cwd=root, env=env, check=True, capture_output=True)

    git("init", "-q")
    git("config", "user.name", "Test")
    git("config", "user.email", "test@localhost")
    for name, (old, _) in FILES.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as f:
            f.write(old)
    git("add", ".")
    git("commit", "-q", "-m", "first")
    for name, (_, new) in FILES.items():
        with open(os.path.join(root, name), "w") as f:
            f.write(new)


def main():
    ltw = tmuxdriver.program_or_exit(__doc__)
    if shutil.which("git") is None:
        print("skipped: git is not installed")
        return tmuxdriver.SKIP
    work = tempfile.mkdtemp(prefix="ltw-difftool-")
    try:
        home = os.path.join(work, "home")
        repo = os.path.join(work, "repo")
        os.makedirs(home)
        os.makedirs(repo)
        make_repository(repo, home)
        env = {"HOME": home, "GIT_CONFIG_NOSYSTEM": "1"}
        with tmuxdriver.Tmux("ltwgit", timeout=TIMEOUT, env=env) as tmux:
            tmux.type_line("git config --global difftool.ltw.cmd '%s \"$LOCAL\" \"$REMOTE\"'" % ltw)
            tmux.type_line("cd %s && git difftool -y -t ltw; echo \"EXIT:$?\"" % repo)
            seen = []
            for _ in FILES:
                tmux.wait(lambda: "F1=Help" in tmux.row(1)
                          and any(name in tmux.row(2) for name in FILES if name not in seen),
                          "a viewer for the next file")
                title = tmux.row(2)
                name = next(n for n in FILES if n not in seen and n in title)
                old, new = FILES[name]
                changed_old = [l for l in old.splitlines() if l not in new.splitlines()][0]
                changed_new = [l for l in new.splitlines() if l not in old.splitlines()][0]
                text = tmux.text()
                expect(changed_old in text and changed_new in text,
                       "the change of %s is not shown:\n%s" % (name, text))
                seen.append(name)
                tmux.keys("Enter")
            # The typed command holds "EXIT:" too: wait for the status itself.
            tmux.wait(lambda: re.search(r"EXIT:\d", tmux.text()), "git difftool to end")
            expect("EXIT:0" in tmux.text(), "git difftool did not end with 0:\n" + tmux.text())
            expect("F1=Help" not in tmux.text(), "a viewer is left on the screen")
        print("ok git difftool -y -t ltw:", ", ".join(seen))
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
