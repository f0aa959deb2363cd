#!/usr/bin/env python3
"""Reads and checks the set-phrase table: English sayings, blessings and
mottos with the Chinese a bilingual speaker writes for them.

Usage: set_phrases.py check [FILE]

check  reads FILE (default scripts/Libs/set_phrases.tsv beside this tool's
       repository), prints the number of phrases per kind (the "# -- kind"
       comment lines that head the table's parts) and returns 0, or prints
       every fault with its line number and returns 1. A fault is: a line
       without exactly two tab-separated columns, a phrase that is not lower
       case, single-spaced ASCII words (letters, digits, inner apostrophes
       and hyphens), a phrase of fewer than MIN_WORDS or more than MAX_WORDS
       words, a phrase that repeats an earlier one once both are read as the
       look-up reads them (apostrophes inside a word dropped, hyphens as
       blanks, a leading "a", "an", "the" or "to" dropped), no rendering or
       more than MAX_RENDERINGS, a rendering with a character that is not a
       CJK ideograph, a rendering given twice, a row before the first kind,
       or fewer than MIN_PHRASES phrases."""

import os
import re
import sys

import checked_table  # beside this tool

MIN_WORDS = 2
MAX_WORDS = 6
MAX_RENDERINGS = 3
MIN_PHRASES = 400
KIND_PREFIX = "# -- "

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                            "scripts", "Libs", "set_phrases.tsv")

# CJK Unified Ideographs, Extension A, Compatibility Ideographs and the
# supplementary ideograph planes (Extensions B and later).
_IDEOGRAPH_RANGES = ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                     (0x20000, 0x3134F))

_PHRASE_RE = re.compile(r"^[a-z0-9]+(?:['-][a-z0-9]+)*(?: [a-z0-9]+(?:['-][a-z0-9]+)*)*$")
# The look-up's word split: an apostrophe inside a word joins its parts
# ("don't" -> "dont"), every other sign separates words.
_APOSTROPHE_RE = re.compile(r"(?<=[a-z])'(?=[a-z])")
_TOKEN_RE = re.compile(r"[a-z0-9]+")
_LEADING_WORDS = ("a", "an", "the", "to")


def is_ideograph(ch):
    """True when ch is a CJK ideograph."""
    code = ord(ch)
    return any(lo <= code <= hi for lo, hi in _IDEOGRAPH_RANGES)


def key(phrase):
    """The words of a phrase as the look-up compares them: "don't give up"
    -> ("dont", "give", "up")."""
    return tuple(_TOKEN_RE.findall(_APOSTROPHE_RE.sub("", phrase.lower())))


def _bare(words):
    """words without a leading article or "to" when more follows."""
    return words[1:] if len(words) > 1 and words[0] in _LEADING_WORDS else words


def parse(lines):
    """Parses the table's lines into (rows, faults). rows holds one
    (phrase, kind, renderings) tuple per phrase in file order, renderings a
    tuple best first; faults holds "line N: ..." texts. Other comment lines
    (#) and blank lines are skipped."""
    rows, faults, seen = [], [], {}
    kind = None
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\r\n")
        if number == 1 and line.startswith("\ufeff"):
            faults.append("line 1: starts with a byte order mark")
            line = line[1:]
        if line.startswith(KIND_PREFIX):
            kind = line[len(KIND_PREFIX):].strip()
            continue
        if not line.strip() or line.startswith("#"):
            continue

        def fault(text):
            faults.append("line %d: %s" % (number, text))

        columns = line.split("\t")
        if len(columns) != 2:
            fault("expected 2 tab-separated columns, found %d" % len(columns))
            continue
        phrase, rendering_list = columns
        if kind is None:
            fault("phrase %r comes before the first %r line" % (phrase, KIND_PREFIX))
        if not _PHRASE_RE.match(phrase):
            fault("phrase %r is not lower-case single-spaced ASCII words" % phrase)
        words = key(phrase)
        if not MIN_WORDS <= len(words) <= MAX_WORDS:
            fault("phrase %r has %d words, expected %d-%d"
                  % (phrase, len(words), MIN_WORDS, MAX_WORDS))
        bare = _bare(words)
        if bare in seen:
            fault("phrase %r repeats line %d" % (phrase, seen[bare]))
        seen.setdefault(bare, number)
        renderings = tuple(rendering_list.split(","))
        if not 1 <= len(renderings) <= MAX_RENDERINGS:
            fault("%d renderings for %r, expected 1-%d"
                  % (len(renderings), phrase, MAX_RENDERINGS))
        for rendering in renderings:
            if not rendering or not all(is_ideograph(ch) for ch in rendering):
                fault("rendering %r for %r is not all CJK ideographs" % (rendering, phrase))
        if len(set(renderings)) != len(renderings):
            fault("a rendering is given twice for %r" % phrase)
        rows.append((phrase, kind, renderings))

    if len(rows) < MIN_PHRASES:
        faults.append("%d phrases, expected at least %d" % (len(rows), MIN_PHRASES))
    return rows, faults


def load(path=DEFAULT_PATH):
    """Returns the table's (phrase, kind, renderings) rows; raises ValueError
    with every fault when the file does not pass the check."""
    return checked_table.load(path, parse)


def summary(rows):
    counts = {}
    for _, kind, _ in rows:
        counts[kind] = counts.get(kind, 0) + 1
    return "%d phrases: %s" % (len(rows), ", ".join("%s %d" % (kind, count) for kind, count in counts.items()))


def check(path):
    return checked_table.check(path, parse, "set_phrases.py", summary)


def main(argv):
    return checked_table.main(argv, __doc__, DEFAULT_PATH, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
