# -*- coding: utf-8 -*-
# SPDX-License-Identifier: GPL-3.0-or-later
"""Velmora application script "crypto": the dictionary and the document.

The program runs this script first, then "gui", in its __main__.  The work
is done by modules of the program's "Libs" folder:

dictionary   English look-up and ranking, the symbol library
symfile      the symbol file format (no host calls; usable on its own)
document     the label as a symbol state; saving and opening symbol files
tempfiles    temporary files, deleted by the program at exit

This script gives the program the functions it calls by name.  Run on its
own, ``python3 crypto.py WORD`` prints the Chinese words for an English word
or phrase (or for pinyin or Chinese text), one per line, best first.
"""

import os
import sys

# Run as a plain script, the modules sit in Libs/ beside this file; inside
# the program, the host has put its Libs folder on the module path already.
if "__file__" in globals():
    _libs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Libs")
    if os.path.isdir(_libs) and _libs not in sys.path:
        sys.path.insert(0, _libs)

import dictionary
import document
import tempfiles

# The temporary files made so far (the gui script lists them at exit).
_TEMP_FILES = tempfiles.TEMP_FILES


def GetWords(word):
    """Chinese words (simplified) for an English word or phrase, best first."""
    return dictionary.GetWords(word)


def AdvanceTranslate(word):
    """One more word for a set phrase ("good luck"), or ""."""
    return dictionary.AdvanceTranslate(word)


def GetSymbolInfo(text):
    """[(pinyin, meaning)] of the shown symbol: a word's entries, or one row
    per character of any other text."""
    return dictionary.GetSymbolInfo(text)


def SaveSymFile(path, caption=None):
    """Saves the current symbol to path; the old file stays when it fails."""
    return document.SaveSymFile(path, caption)


def LoadSymFile(path):
    """Opens a symbol file and makes it the current symbol."""
    return document.LoadSymFile(path)


def ExtractFilename(path):
    """The window caption for a symbol file: "<name> - Velmora"."""
    return document.ExtractFilename(path)


def GetTempFileName(extension=".bmp"):
    """A new temporary file, deleted by the program at exit."""
    return tempfiles.GetTempFileName(extension)


def _main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: python3 crypto.py ENGLISH-WORD\n")
        return 2
    try:
        for w in GetWords(" ".join(argv[1:])):
            sys.stdout.write(w + "\n")
        sys.stdout.flush()
    except BrokenPipeError:
        pass
    return 0


if __name__ == "__main__" and os.path.basename(sys.argv[0] if sys.argv else "") == "crypto.py":
    sys.exit(_main(sys.argv))
