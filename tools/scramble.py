#!/usr/bin/env python3
"""Writes the scrambled form of a script: every byte of SOURCE plus SHIFT
(mod 256) into TARGET.  The shift is the one of the program's script key
("13").  Usage: scramble.py SOURCE TARGET [SHIFT]"""

import sys


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__ + "\n")
        return 2
    shift = int(argv[3]) if len(argv) == 4 else 13
    if not 1 <= shift <= 255:
        sys.stderr.write("scramble.py: the shift must be 1..255\n")
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    with open(argv[2], "wb") as f:
        f.write(bytes((b + shift) & 0xFF for b in data))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
