#!/usr/bin/env python3
"""Reads and checks the judged query set: English queries with the Chinese
words a bilingual speaker would choose for them.

Usage: judged_set.py check [FILE]

check  reads FILE (default tests/scripts/judged_queries.tsv beside this
       tool's repository), prints the number of queries per theme and
       returns 0, or prints every fault with its line number and returns 1.
       A fault is: a line without exactly three tab-separated columns, a
       query that is empty, not lower case or not single-spaced, a repeated
       query, a theme outside THEMES, no word or more than MAX_WORDS words,
       a word with a character that is not a CJK ideograph, a word given
       twice, a phrase that is not 2-4 English words, fewer than MIN_QUERIES
       queries or fewer than MIN_PHRASES phrases."""

import os
import sys

import checked_table  # beside this tool

THEMES = ("virtue", "feeling", "nature", "animal", "family", "blessing",
          "verb", "adjective", "phrase", "other")
MAX_WORDS = 3
MIN_QUERIES = 200
MIN_PHRASES = 30

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                            "tests", "scripts", "judged_queries.tsv")

# CJK Unified Ideographs, Extension A, Compatibility Ideographs and the
# supplementary ideograph planes (Extensions B and later).
_IDEOGRAPH_RANGES = ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                     (0x20000, 0x3134F))


def is_ideograph(ch):
    """True when ch is a CJK ideograph."""
    code = ord(ch)
    return any(lo <= code <= hi for lo, hi in _IDEOGRAPH_RANGES)


def parse(lines):
    """Parses the set's lines into (rows, faults). rows holds one
    (query, theme, words) tuple per query in file order, words a tuple best
    first; faults holds "line N: ..." texts. Comment lines (#) and blank
    lines are skipped."""
    rows, faults, seen = [], [], {}
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\r\n")
        if not line.strip() or line.startswith("#"):
            continue

        def fault(text):
            faults.append("line %d: %s" % (number, text))

        columns = line.split("\t")
        if len(columns) != 3:
            fault("expected 3 tab-separated columns, found %d" % len(columns))
            continue
        query, theme, word_list = columns
        if not query.strip():
            fault("empty query")
            continue
        if query != " ".join(query.split()):
            fault("query %r has extra spaces" % query)
        if query != query.lower():
            fault("query %r is not lower case" % query)
        if query in seen:
            fault("query %r repeats line %d" % (query, seen[query]))
        seen.setdefault(query, number)
        if theme not in THEMES:
            fault("theme %r is not one of %s" % (theme, ", ".join(THEMES)))
        if theme == "phrase" and not 2 <= len(query.split()) <= 4:
            fault("phrase %r does not have 2-4 words" % query)
        words = tuple(word_list.split(","))
        if not 1 <= len(words) <= MAX_WORDS:
            fault("%d words for %r, expected 1-%d" % (len(words), query, MAX_WORDS))
        for word in words:
            if not word or not all(is_ideograph(ch) for ch in word):
                fault("word %r for %r is not all CJK ideographs" % (word, query))
        if len(set(words)) != len(words):
            fault("a word is given twice for %r" % query)
        rows.append((query, theme, words))

    if len(rows) < MIN_QUERIES:
        faults.append("%d queries, expected at least %d" % (len(rows), MIN_QUERIES))
    phrases = sum(1 for _, theme, _ in rows if theme == "phrase")
    if phrases < MIN_PHRASES:
        faults.append("%d phrases, expected at least %d" % (phrases, MIN_PHRASES))
    return rows, faults


def load(path=DEFAULT_PATH):
    """Returns the set's (query, theme, words) rows; raises ValueError with
    every fault when the file does not pass the check."""
    return checked_table.load(path, parse)


def summary(rows):
    counts = {theme: 0 for theme in THEMES}
    for _, theme, _ in rows:
        counts[theme] += 1
    return "%d queries: %s" % (len(rows), ", ".join("%s %d" % (theme, counts[theme]) for theme in THEMES))


def check(path):
    return checked_table.check(path, parse, "judged_set.py", summary)


def main(argv):
    return checked_table.main(argv, __doc__, DEFAULT_PATH, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
