"""Reads the WordNet 3.0 database files (Debian package wordnet-base, in
/usr/share/wordnet) for the dictionary build: base forms of inflected words
(the exception lists and WordNet's detachment rules), how often a word is
used as a noun, verb or adjective (the sense counts of cntlist.rev) and the
words related to a word (the same synset, derivational, attribute and
pertainym links).

Only single words are kept: lemmas holding a blank or an underscore are
phrases, which the build looks up through the dictionary's own senses.
"""

import os
import re

POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}
# Part of speech of a sense key's synset type (5: adjective satellite).
_KEY_POS = {"1": "n", "2": "v", "3": "a", "4": "r", "5": "a"}

# WordNet's detachment rules (the morphy algorithm): suffix, replacement.
DETACHMENT = {
    "n": (("s", ""), ("ses", "s"), ("xes", "x"), ("zes", "z"), ("ches", "ch"),
          ("shes", "sh"), ("men", "man"), ("ies", "y")),
    "v": (("s", ""), ("ies", "y"), ("es", "e"), ("es", ""), ("ed", "e"), ("ed", ""),
          ("ing", "e"), ("ing", "")),
    "a": (("er", ""), ("est", ""), ("er", "e"), ("est", "e")),
    "r": (),
}

_WORD_RE = re.compile(r"^[a-z][a-z-]*$")
_MARKER_RE = re.compile(r"\((a|p|ip)\)$")
_DEFINITION_WORD_RE = re.compile(r"[a-z]+")


def _clean(lemma):
    """"Brave(a)" -> "brave"; None for a phrase or a lemma with other signs."""
    lemma = _MARKER_RE.sub("", lemma).lower()
    return lemma if _WORD_RE.match(lemma) else None


class WordNet(object):
    """The parts of WordNet the dictionary build uses."""

    def __init__(self, folder="/usr/share/wordnet"):
        self.folder = folder
        self.lemmas = {p: {} for p in POS_FILES}     # pos -> lemma -> [offsets, best first]
        self.synsets = {}                            # (pos, offset) -> ([lemmas], [pointers])
        self.lexfiles = {}                           # (pos, offset) -> lexicographer file number
        self.exceptions = {p: {} for p in POS_FILES}  # pos -> form -> [bases]
        self.counts = {}                             # (lemma, pos) -> tagged uses
        self.sense_counts = {}                       # (lemma, pos, offset) -> tagged uses
        self.definitions = {}                        # (pos, offset) -> definition's words
        for pos, name in POS_FILES.items():
            self._read_index(pos, os.path.join(folder, "index." + name))
            self._read_data(pos, os.path.join(folder, "data." + name))
            self._read_exceptions(pos, os.path.join(folder, name + ".exc"))
        self._read_counts(os.path.join(folder, "cntlist.rev"))

    # -- reading ----------------------------------------------------------

    def _read_index(self, pos, path):
        with open(path, encoding="latin-1") as f:
            for line in f:
                if line.startswith(" "):
                    continue
                parts = line.split()
                lemma = _clean(parts[0])
                if lemma is None:
                    continue
                p_cnt = int(parts[3])
                offsets = parts[6 + p_cnt:]
                self.lemmas[pos][lemma] = offsets

    def _read_data(self, pos, path):
        with open(path, encoding="latin-1") as f:
            for line in f:
                if line.startswith(" "):
                    continue
                head = line.split(" | ", 1)[0].split()
                offset = head[0]
                w_cnt = int(head[3], 16)
                raw = [_MARKER_RE.sub("", head[4 + 2 * i]) for i in range(w_cnt)]
                # An abbreviation in capitals ("US", "IT") is another word
                # than the lower-case one it would become ("us", "it").
                words = [None if len(w) > 1 and w.isupper() else _clean(w) for w in raw]
                i = 4 + 2 * w_cnt
                p_cnt = int(head[i])
                pointers = []
                for k in range(p_cnt):
                    symbol, target, tpos, st = head[i + 1 + 4 * k:i + 5 + 4 * k]
                    tpos = "a" if tpos == "s" else tpos
                    pointers.append((symbol, target, tpos, int(st[:2], 16), int(st[2:], 16)))
                self.synsets[(pos, offset)] = (words, pointers)
                if pos == "a":
                    # The definition without its examples ("feeling or
                    # showing gratitude; ...").
                    text = line.split(" | ", 1)[1] if " | " in line else ""
                    self.definitions[(pos, offset)] = _DEFINITION_WORD_RE.findall(
                        text.split(";")[0].split('"')[0].lower())
                self.lexfiles[(pos, offset)] = int(head[1])

    def _read_exceptions(self, pos, path):
        with open(path, encoding="latin-1") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and _clean(parts[0]):
                    self.exceptions[pos][parts[0]] = [b for b in (_clean(p) for p in parts[1:]) if b]

    def _read_counts(self, path):
        offsets = {}
        with open(path, encoding="latin-1") as f:
            for line in f:
                parts = line.split()
                if len(parts) != 3:
                    continue
                key, number, count = parts[0], int(parts[1]), int(parts[2])
                lemma, _, rest = key.partition("%")
                lemma = _clean(lemma)
                pos = _KEY_POS.get(rest[:1])
                if lemma is None or pos is None:
                    continue
                self.counts[(lemma, pos)] = self.counts.get((lemma, pos), 0) + count
                senses = self.lemmas[pos].get(lemma)
                if senses and 0 < number <= len(senses):
                    k = (lemma, pos, senses[number - 1])
                    offsets[k] = offsets.get(k, 0) + count
        self.sense_counts = offsets

    # -- queries ----------------------------------------------------------

    def is_word(self, word, pos=None):
        return any(word in self.lemmas[p] for p in ([pos] if pos else POS_FILES))

    def base_forms(self, word):
        """Base forms of an inflected word, as (base, pos) pairs: "families"
        -> [("family", "n")], "ran" -> [("run", "v")]. The word itself is
        not among them."""
        out = []
        for pos in POS_FILES:
            found = list(self.exceptions[pos].get(word, ()))
            for suffix, repl in DETACHMENT[pos]:
                if word.endswith(suffix) and len(word) > len(suffix) + 1:
                    found.append(word[:len(word) - len(suffix)] + repl)
            for base in found:
                if base != word and base in self.lemmas[pos] and (base, pos) not in out:
                    out.append((base, pos))
        return out

    def pos_uses(self, word):
        """{pos: tagged uses + 1} for the parts of speech a word has."""
        return {p: self.counts.get((word, p), 0) + 1 for p in POS_FILES if word in self.lemmas[p]}

    def is_feeling(self, word):
        """True when the word's most common noun sense names a feeling
        (WordNet's lexicographer file noun.feeling: sorrow, joy, fear)."""
        senses = self.lemmas["n"].get(word)
        return bool(senses) and self.lexfiles.get(("n", senses[0])) == NOUN_FEELING

    def defining_adjectives(self, noun):
        """Adjectives whose most common sense is defined as having or
        showing the noun: their definition starts with one of HAVING_WORDS
        and ends in the noun ("grateful": "feeling or showing gratitude"; not
        "sorry": "feeling or expressing regret or sorrow or a sense of loss
        ...", nor "terrible": "causing fear or dread or terror"). Callers tell a word of the noun's
        family from others ("full of gratitude" would be no derived form)."""
        if not hasattr(self, "_defined_by"):
            self._defined_by = {}
            for lemma, offsets in self.lemmas["a"].items():
                words = self.definitions.get(("a", offsets[0]))
                if words and words[0] in HAVING_WORDS:
                    self._defined_by.setdefault(words[-1], []).append(lemma)
        return sorted(self._defined_by.get(noun, ()))

    def derived_by_suffix(self, word):
        """Words that `word` is made from by a common suffix, as long as
        WordNet knows them: "jealousy" -> ["jealous"], "resilience" ->
        ["resilient"], "contentment" -> ["content"]."""
        out = []
        for suffix, replacements in SUFFIXES:
            if word.endswith(suffix) and len(word) > len(suffix) + 2:
                stem = word[:len(word) - len(suffix)]
                for repl in replacements:
                    base = stem + repl
                    if base != word and self.is_word(base) and base not in out:
                        out.append(base)
        return out

    def related(self, word):
        """Words related to `word`, as (other, relation, pos, rank) tuples:
        relation "synonym" (another word of one of its synsets), "derived"
        (a derivational link between the two words), "attribute" (a noun
        and the adjectives of its values) or "pertainym"; rank is the
        position of the word's sense (0: its most common one) and pos the
        part of speech of the other word there. Phrases are left out."""
        out = []
        for pos in POS_FILES:
            for rank, offset in enumerate(self.lemmas[pos].get(word, ())):
                words, pointers = self.synsets.get((pos, offset), ((), ()))
                try:
                    index = words.index(word) + 1
                except ValueError:
                    index = 0
                for other in words:
                    if other and other != word:
                        out.append((other, "synonym", pos, rank))
                for symbol, target, tpos, source, dest in pointers:
                    if symbol not in ("+", "=", "\\"):
                        continue
                    if source and source != index:
                        continue
                    t_words = self.synsets.get((tpos, target), ((), ()))[0]
                    targets = [t_words[dest - 1]] if dest and dest <= len(t_words) else list(t_words)
                    relation = {"+": "derived", "=": "attribute", "\\": "pertainym"}[symbol]
                    for other in targets:
                        if other and other != word:
                            out.append((other, relation, tpos, rank))
        return out


# First words of adjective definitions that describe one who has or shows a
# quality ("feeling or showing gratitude"), not what causes it ("causing
# extreme terror", "deserving or inciting pity").
HAVING_WORDS = frozenset(
    "feeling showing having experiencing expressing displaying full marked characterized "
    "filled".split())

# The lexicographer file of nouns that name feelings.
NOUN_FEELING = 12

# Suffixes that make a noun or adjective of another word, and what may stand
# in their place in that word (bravery - brave, resilience - resilient).
SUFFIXES = (
    ("iness", ("y",)), ("ness", ("",)), ("ility", ("le",)), ("ity", ("", "e", "ous")),
    ("ty", ("",)), ("ry", ("", "e")), ("y", ("",)), ("ence", ("ent",)), ("ance", ("ant",)),
    ("ment", ("",)), ("ful", ("",)), ("ous", ("", "e")), ("ion", ("e", "")), ("ation", ("e", "")),
    ("dom", ("",)), ("hood", ("",)), ("ship", ("",)), ("ly", ("", "le")), ("ily", ("y",)),
)
