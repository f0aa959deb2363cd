# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading and checking the project's hand-kept tables (the judged queries,
the set phrases): each tool's parse(file) gives the table's rows and its
faults, and this module turns them into a load that refuses a faulty table
and a `check` command line."""

import sys


def read(path, parse):
    """(rows, faults) of the table at path."""
    with open(path, encoding="utf-8") as f:
        return parse(f)


def load(path, parse):
    """The table's rows; raises ValueError with every fault when it does not
    pass the check."""
    rows, faults = read(path, parse)
    if faults:
        raise ValueError("%s:\n%s" % (path, "\n".join(faults)))
    return rows


def check(path, parse, program, summary):
    """Prints summary(rows) and returns 0, or prints every fault (or why the
    file cannot be read) as program and returns 1."""
    try:
        rows, faults = read(path, parse)
    except (OSError, UnicodeDecodeError) as e:
        sys.stderr.write("%s: cannot read %s: %s\n" % (program, path, e))
        return 1
    if faults:
        sys.stderr.write("%s:\n%s\n" % (path, "\n".join(faults)))
        return 1
    print(summary(rows))
    return 0


def main(argv, usage, default_path, check_path):
    """The command line `check [FILE]`: 2 with the usage for anything else."""
    if len(argv) not in (2, 3) or argv[1] != "check":
        sys.stderr.write(usage + "\n")
        return 2
    return check_path(argv[2] if len(argv) == 3 else default_path)
