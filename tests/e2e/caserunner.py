"""What the case scripts share: the program and --only arguments and the
ok / FAIL line of each case."""

import argparse
import os


def parse_options(parser=None):
    """Adds --program and --only to the parser and parses the command line.
    Gives the options and the program's absolute path, or None (after saying
    so) when the program is not there."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--only", default=None, help="run only the case of this name")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.path.exists(program):
        print("program not found: " + program)
        return options, None
    return options, program


def report(name, problem):
    """Prints the case's line; True when it failed."""
    if problem:
        print("FAIL %s: %s" % (name, problem))
        return True
    print("ok   %s" % name)
    return False
