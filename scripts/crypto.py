# -*- coding: utf-8 -*-
"""Velmora application script "crypto": dictionary and symbol library data.

Data folder
-----------
The dictionary lives in ``<DATA_DIR>/velmora.db`` (built by
tools/build_dictionary.py) and is opened read-only.  ``DATA_DIR`` is a
module-level variable that the host may set before calling any function.
When it is left as None the folder is found like this:

* run as ``python3 crypto.py WORD``: the folder of this file + "/data";
* run inside the program (the host executes the text with a pseudo file
  name, so ``__file__`` is of no use): the folder of ``sys.argv[0]``, that
  is the program's folder, + "/data".

Functions
---------
GetWords(word)          Chinese words (simplified) for an English word, best first.
AdvanceTranslate(word)  one extra word for set phrases ("good luck"), or "".
IterSymbolTree()        the symbol library, nodes in top-down order.
FillSymbolTree(add_node, add_sub_node, node_move_up)
                        feeds IterSymbolTree() to the host's tree functions.

A missing or damaged database gives empty results; the error is printed to
stderr once.  Nothing here imports the host module, so the file also works
on its own.
"""

import json
import math
import os
import re
import sqlite3
import sys

DATA_DIR = None
DB_NAME = "velmora.db"
MAX_WORDS = 50
MAX_QUERY_CHARS = 200

# ---------------------------------------------------------------------------
# English text analysis, shared with tools/build_dictionary.py so that the
# words ranked at build time and at look-up time are judged the same way.

_TOKEN_RE = re.compile(r"[a-z0-9]+")
_PAREN_RE = re.compile(r"\(([^()]*)\)")
_BRACKET_RE = re.compile(r"\[[^\[\]]*\]")
_ARTICLES = ("to ", "a ", "an ", "the ")

# Tokens too common to be looked up on their own.
STOP_TOKENS = frozenset(
    "a an the to of and or in on at for with by from as is be sth sb s".split())

# Notes that label a sense's register or field rather than qualify its
# meaning, with the extra cost they give the sense.
LABEL_COSTS = {
    "literary": 8.0, "classical": 8.0, "archaic": 8.0, "old": 8.0, "arch.": 8.0,
    "in former times": 6.0, "bound form": 5.0, "idiom": 0.0, "proverb": 4.0,
    "saying": 2.0, "dialect": 4.0, "tw": 4.0, "hk": 4.0, "cantonese": 4.0,
    "slang": 12.0, "internet slang": 12.0, "vulgar": 6.0, "derog.": 4.0,
    "coll.": 1.0, "fig.": 2.0, "lit. and fig.": 1.0, "lit.": 1.0, "onom.": 4.0,
    "loanword": 1.0, "neologism": 2.0, "formal": 3.0, "honorific": 3.0,
    "humble": 3.0, "polite": 3.0, "name": 6.0, "surname": 20.0,
    "japanese surname": 20.0, "bird species of china": 6.0, "brand": 8.0,
    "prc": 0.0, "esp.": 0.0, "math.": 3.0, "computing": 3.0, "chemistry": 3.0,
    "medicine": 3.0, "tcm": 3.0, "physics": 3.0, "buddhism": 3.0, "botany": 3.0,
    "sports": 3.0, "geology": 3.0, "law": 3.0, "music": 3.0, "military": 3.0,
    "anatomy": 3.0, "finance": 3.0, "linguistics": 3.0, "zoology": 3.0,
    "biology": 3.0, "electronics": 3.0, "astronomy": 3.0, "economics": 3.0,
    "grammar": 3.0, "computer": 3.0, "meteorology": 3.0, "statistics": 3.0,
    "gaming": 3.0, "geometry": 3.0, "biochemistry": 3.0, "agriculture": 3.0,
    "golf": 3.0, "constellation": 3.0, "used in tcm": 4.0, "acg": 4.0,
}

_NOTE_PREFIXES = ("cl:", "also pr", "taiwan pr", "pr.", "also written", "abbr", "e.g.",
                  "i.e.", "loanword", "translit", "from ", "see ")


def note_is_label(note):
    """True for a note that labels a sense (register, field, classifier,
    pronunciation) rather than qualifying what the sense means."""
    low = note.lower().strip()
    return low in LABEL_COSTS or low.startswith(_NOTE_PREFIXES)


# Match classes: how a sense relates to the looked-up words.
EXACT, QUALIFIED, SHORT_HEAD, CONTAINS, ASIDE = range(5)
CLASS_COST = {EXACT: 0.0, QUALIFIED: 6.0, SHORT_HEAD: 12.0, CONTAINS: 18.0, ASIDE: 30.0}
# A qualifying note of one word ("spring (season)") tells homonyms apart
# rather than narrowing the sense, so it costs less than a longer one.
SHORT_NOTE_COST = 3.0
# Extra cost of a sense in which the word only appears inside a quoted
# phrase or idiom: 马脚 'the cat (as in "let the cat out of the bag")'.
IN_PHRASE_COST = 14.0
# A bare English word is taken as mostly a noun when the translations of
# its noun senses outweigh those of its verb senses ("to water") this many
# times, each translation weighed by its cost turned back into a count
# (10 ** (-cost / FREQ_WEIGHT)): "water", "wind", "spring"; not "hope" or
# "fear".  Its verb senses then cost VERB_SENSE_COST more, which puts them
# after short phrases holding the noun (风, 东风 "east wind", then 绕 "to
# wind"); "to water" ranks the other way round.
NOUN_MASS_RATIO = 3.0
VERB_SENSE_COST = 16.0
# Cost per power of ten of a word's count (jieba), and of a sense's
# position: per earlier sense group (and per earlier gloss in its group)
# with another meaning.  Earlier senses with the same meaning ("to thank;
# thanks; thank you") cost nothing, and the count of a word is shared
# among its meanings, so a word whose other senses mean something else
# counts less for this one.
FREQ_WEIGHT = 3.0
GROUP_COST, GLOSS_COST, MAX_POSITION_COST = 2.5, 0.6, 8.0
SHARE_WEIGHT = 0.75


def tokens(text):
    """Lower-case ASCII word tokens of a text."""
    return _TOKEN_RE.findall(text.lower())


def strip_article(words):
    """Drops a leading "to", "a", "an" or "the" from a token list when more follows."""
    if len(words) > 1 and words[0] in ("to", "a", "an", "the"):
        return words[1:]
    return words


def split_sense(sense):
    """Splits one sense into (core tokens, parenthesised notes).

    "(bound form) love (romantic)" -> (["love"], ["bound form", "romantic"]).
    Bracketed pinyin such as "[ai4]" is dropped; a leading article is removed
    from the core.
    """
    text = _BRACKET_RE.sub(" ", sense)
    notes = []
    while True:
        found = _PAREN_RE.findall(text)
        if not found:
            break
        notes.extend(n.strip() for n in found)
        text = _PAREN_RE.sub(" ", text)
    return strip_article(tokens(text)), notes


def match_class(core, qualified, query):
    """Class and number of extra words for a sense whose core tokens are
    `core` (`qualified`: it carries a qualifying note) for query tokens `query`.
    Returns None when the query is not in the core at all."""
    n, m = len(query), len(core)
    if n == 0 or m < n:
        return None
    if core == query:
        return (QUALIFIED if qualified else EXACT), 0
    if core[-n:] == query and m <= n + 2:
        return SHORT_HEAD, m - n
    for i in range(m - n + 1):
        if core[i:i + n] == query:
            return CONTAINS, m - n
    return None


def note_quotes_phrase(note):
    """True for a note saying the sense belongs to a longer phrase:
    'as in "let the cat out of the bag"', 'in the phrase ...'."""
    low = note.lower().strip()
    return low.startswith(("as in ", "in the phrase", "in the expression", "in the idiom",
                           "in the saying", "from the idiom")) or \
        (low.startswith("in ") and '"' in low)


def qualifier_cost(notes):
    """Class cost of a sense with qualifying notes (see SHORT_NOTE_COST)."""
    qualifying = [n for n in notes if not note_is_label(n)]
    if not qualifying:
        return 0.0
    if all(len(tokens(n)) <= 1 for n in qualifying):
        return SHORT_NOTE_COST
    return CLASS_COST[QUALIFIED]


def is_verb_sense(sense):
    """True for a gloss of the form "to ..." ("to water (plants etc)")."""
    words = tokens(_PAREN_RE.sub(" ", _BRACKET_RE.sub(" ", sense)))
    return len(words) > 1 and words[0] == "to"


def word_forms(words):
    """The tokens of a gloss with the base forms of plurals ("thanks" also
    gives "thank"), for telling whether two glosses share a meaning."""
    out = set()
    for w in words:
        if w in STOP_TOKENS:
            continue
        out.add(w)
        if w.endswith("s") and not w.endswith("ss") and len(w) > 3:
            out.add(w[:-1])
    return out


def encode_glosses(groups):
    """An entry's glosses (lists of core token lists per sense group) as text:
    groups separated by "|", glosses by ";", tokens by " "."""
    return "|".join(";".join(" ".join(g) for g in group) for group in groups)


def decode_glosses(text):
    return [[g.split() for g in group.split(";")] for group in (text or "").split("|")]


def context_cost(groups, gi, si, query, shared=True):
    """Cost of the position of gloss `si` of sense group `gi` of an entry
    (`groups`: its glosses' core tokens per group) for the query tokens, plus
    (`shared`) the share of the word's count that its other meanings take.
    Single characters are left unshared: nearly every character lists many
    meanings (radical, classifier, old uses), and their counts are judged by
    their own rules (level, readings)."""
    wanted = word_forms(query)
    if not wanted:
        return min(gi * GROUP_COST + si * GLOSS_COST, MAX_POSITION_COST)

    def related(gloss):
        return bool(word_forms(gloss) & wanted)

    related_groups = [any(related(g) for g in group) for group in groups]
    before = sum(1 for r in related_groups[:gi] if not r)
    inside = sum(1 for g in groups[gi][:si] if not related(g)) if gi < len(groups) else si
    other = sum(1 for r in related_groups if not r)
    position = min(before * GROUP_COST + inside * GLOSS_COST, MAX_POSITION_COST)
    if not shared:
        return position
    return position + SHARE_WEIGHT * FREQ_WEIGHT * math.log10(1 + other)


def match_cost(core, qualified, query, all_tokens=None):
    """Cost of a sense for the query (lower is better); None when unrelated.
    `qualified` is a bool or the qualifier_cost() of the sense's notes.
    `all_tokens`, the sense's tokens including its notes, lets a word that
    only appears in a note count as a weak match."""
    found = match_class(core, bool(qualified), query)
    if found is None:
        if all_tokens is not None and all(t in all_tokens for t in query):
            return CLASS_COST[ASIDE]
        return None
    cls, extra = found
    if cls == QUALIFIED and not isinstance(qualified, bool):
        return float(qualified)       # a qualifier_cost()
    return CLASS_COST[cls] + min(extra, 12) * 0.5


def base_forms(word):
    """Base forms of an English plural or -ing form, with the extra cost of
    using them: "dogs" -> [("dog", 5)], "running" -> [("run", 8), ...]."""
    out = []

    def add(form, cost):
        if len(form) >= 3 and form != word and all(f != form for f, _ in out):
            out.append((form, cost))

    if word.endswith("ies") and len(word) > 4:
        add(word[:-3] + "y", 5.0)
    if word.endswith("ves") and len(word) > 4:
        add(word[:-3] + "f", 5.0)
        add(word[:-3] + "fe", 5.0)
    if word.endswith("es") and len(word) > 3:
        add(word[:-2], 5.0)
    if word.endswith("s") and not word.endswith("ss") and len(word) > 3:
        add(word[:-1], 5.0)
    if word.endswith("ing") and len(word) > 5:
        stem = word[:-3]
        if len(stem) >= 2 and stem[-1] == stem[-2] and stem[-1] not in "aeiolsz":
            add(stem[:-1], 8.0)          # running -> run
        add(stem + "e", 8.0)             # loving -> love
        add(stem, 8.0)                   # singing -> sing
    return out


# ---------------------------------------------------------------------------
# Database access

_conn = None
_conn_failed = False


def _data_dir():
    if DATA_DIR:
        return DATA_DIR
    # sys.argv[0] is the program when the host runs this text and the script
    # itself when it is run as "python3 crypto.py WORD": data/ is beside both.
    prog = sys.argv[0] if sys.argv and sys.argv[0] else "."
    return os.path.join(os.path.dirname(os.path.abspath(prog)), "data")


def _report(message):
    try:
        sys.stderr.write("crypto: %s\n" % message)
    except Exception:
        pass


def _db():
    """The shared read-only connection, or None when the database is unusable."""
    global _conn, _conn_failed
    if _conn is not None or _conn_failed:
        return _conn
    path = os.path.join(_data_dir(), DB_NAME)
    try:
        if not os.path.isfile(path):
            raise sqlite3.OperationalError("no dictionary database at %s" % path)
        uri = "file:%s?mode=ro" % _uri_path(path)
        conn = sqlite3.connect(uri, uri=True, check_same_thread=False)
        conn.execute("SELECT count(*) FROM meta").fetchone()
        _conn = conn
    except (sqlite3.Error, OSError) as err:
        _conn_failed = True
        _report("dictionary unavailable: %s" % err)
    return _conn


def _uri_path(path):
    from urllib.parse import quote
    return quote(os.path.abspath(path).replace(os.sep, "/"), safe="/:")


def _query(sql, args=()):
    """Rows of a query; [] (reported once) when the database fails."""
    global _conn_failed
    conn = _db()
    if conn is None:
        return []
    try:
        return conn.execute(sql, args).fetchall()
    except sqlite3.Error as err:
        if not _conn_failed:
            _conn_failed = True
            _report("dictionary error: %s" % err)
        return []


def reset_connection():
    """Closes the connection so that the next call opens DATA_DIR afresh."""
    global _conn, _conn_failed
    if _conn is not None:
        try:
            _conn.close()
        except sqlite3.Error:
            pass
    _conn = None
    _conn_failed = False


# ---------------------------------------------------------------------------
# Look-up

def _normalise(word):
    """(query tokens without a leading article, whether it was "to")."""
    if isinstance(word, (bytes, bytearray)):
        word = bytes(word).decode("utf-8", "replace")
    if not isinstance(word, str):
        return [], False
    word = word.strip()
    if not word or len(word) > MAX_QUERY_CHARS:
        return [], False
    words = tokens(word)
    query = strip_article(words)
    return query, len(query) < len(words) and words[0] == "to"


def _term_candidates(term, extra_cost):
    """(word, cost) pairs for one English word, and whether some Chinese
    word has it as a sense of its own."""
    rows = _query("SELECT words, exact FROM term WHERE term = ?", (term,))
    if not rows:
        return [], False
    try:
        return [(w, s + extra_cost) for w, s in json.loads(rows[0][0])], bool(rows[0][1])
    except (ValueError, TypeError):
        return [], False


# Bonus of a word whose characters each translate one word of a phrase
# (好运 for "good luck": 好 "good", 运 "luck").
SPELLED_OUT_BONUS = 4.0


def _spelled_out(query):
    """A test for words whose characters translate the phrase word by word:
    every content word of the query has its own character among the word's."""
    content = [t for t in query if t not in STOP_TOKENS]
    if len(content) < 2:
        return lambda simp: False
    char_sets = []
    for t in content:
        found, _ = _term_candidates(t, 0.0)
        char_sets.append(set(w for w, _ in found if len(w) == 1))

    def test(simp):
        if len(simp) < len(content):
            return False
        used = set()
        for chars in char_sets:
            hit = next((i for i, c in enumerate(simp) if c in chars and i not in used), None)
            if hit is None:
                return False
            used.add(hit)
        return True
    return test


def _phrase_candidates(query):
    """Senses holding the query words in a row, or failing that all of them."""
    phrase = " + ".join('"%s"' % t.replace('"', '""') for t in query)
    every = " AND ".join('"%s"' % t.replace('"', '""') for t in query)
    sql = ("SELECT s.text, s.bias, s.sense_group, s.gloss, w.simp, w.base, w.glosses "
           "FROM sense_fts f JOIN sense s ON s.id = f.rowid JOIN word w ON w.id = s.word_id "
           "WHERE sense_fts MATCH ? LIMIT 3000")
    out = []
    spelled = None
    for match in (phrase, every):
        for text, bias, gi, si, simp, base, glosses in _query(sql, (match,)):
            core, notes = split_sense(text)
            cost = match_cost(core, qualifier_cost(notes), query, set(tokens(text)))
            if cost is None:
                continue
            cost += bias + base + context_cost(decode_glosses(glosses), gi, si, query,
                                               len(simp) > 1)
            if spelled is None:
                spelled = _spelled_out(query)
            if spelled(simp):
                cost -= SPELLED_OUT_BONUS
            out.append((simp, cost))
        if out:
            break
    return out


def _rank(candidates):
    best = {}
    for simp, cost in candidates:
        if simp not in best or cost < best[simp]:
            best[simp] = cost
    ordered = sorted(best.items(), key=lambda kv: (kv[1], len(kv[0]), kv[0]))
    return [w for w, _ in ordered[:MAX_WORDS]]


def GetWords(word):
    """Chinese words (simplified) for an English word or phrase, best first,
    at most 50.  Case and surrounding blanks do not matter; plurals and -ing
    forms also find their base word; "to water" puts verbs first."""
    try:
        query, verb = _normalise(word)
        if not query:
            return []
        if len(query) == 1:
            term = query[0]
            found, exact = [], False
            if verb:
                found, exact = _term_candidates("to " + term, 0.0)
            if not found:
                found, exact = _term_candidates(term, 0.0)
            # "dogs" finds "dog"; the base form weighs less when the form
            # itself is a sense somewhere ("evening" is not "even").
            for form, cost in base_forms(term):
                more, _ = _term_candidates(form, cost if exact else cost / 4.0)
                found.extend(more)
        else:
            found = _phrase_candidates(query)
        return _rank(found)
    except Exception as err:          # never let a look-up take the host down
        _report("look-up failed: %s: %s" % (err.__class__.__name__, err))
        return []


# Set phrases that have no headword of their own in the dictionary.
_PHRASES = {
    "hello": "你好", "hi": "你好", "hey": "你好",
    "thank you": "谢谢", "thanks": "谢谢", "thank you very much": "非常感谢",
    "i love you": "我爱你", "i miss you": "我想你",
    "good morning": "早上好", "good afternoon": "下午好",
    "good evening": "晚上好", "good night": "晚安",
    "happy birthday": "生日快乐", "happy new year": "新年快乐",
    "happy spring festival": "春节快乐", "merry christmas": "圣诞快乐",
    "good luck": "祝你好运", "best of luck": "祝你好运",
    "welcome": "欢迎", "goodbye": "再见", "bye": "再见", "see you": "再见",
    "best wishes": "万事如意", "all the best": "万事如意",
    "congratulations": "恭喜", "cheers": "干杯", "sorry": "对不起",
    "please": "请", "forever": "永远", "love forever": "永远爱你",
    "never give up": "永不放弃", "live laugh love": "生活欢笑爱",
    "peace and love": "和平与爱", "family first": "家庭第一",
    "good health": "身体健康", "long life": "长寿", "bon voyage": "一路平安",
    "get well soon": "早日康复", "happy holidays": "节日快乐",
}


def AdvanceTranslate(word):
    """One more word for a set phrase ("good luck" -> "祝你好运"), or "" when
    the phrase is not known, GetWords already lists the word (the panel
    then shows it once, at its ranked place) or the dictionary is unusable."""
    try:
        if isinstance(word, (bytes, bytearray)):
            word = bytes(word).decode("utf-8", "replace")
        if not isinstance(word, str) or len(word) > MAX_QUERY_CHARS:
            return ""
        listed = GetWords(word)
        # Without a usable dictionary the panel finds nothing at all, so that
        # a damaged installation shows up as such and not as a half answer.
        if _db() is None or _conn_failed:
            return ""
        key = " ".join(tokens(word.replace("'", "")))
        extra = _PHRASES.get(key, "")
        if extra and extra in listed:
            return ""
        return extra
    except Exception as err:
        _report("phrase look-up failed: %s: %s" % (err.__class__.__name__, err))
        return ""


# ---------------------------------------------------------------------------
# Symbol library

def IterSymbolTree():
    """Yields the symbol library's nodes in top-down order as tuples
    (depth, tree_text, symbol_text, pinyin, meaning); depth 0 is the top level.
    Themes come first, then the general-standard characters of levels 1, 2
    and 3 grouped by radical."""
    for row in _query("SELECT depth, tree_text, symbol, pinyin, meaning "
                      "FROM tree ORDER BY seq"):
        yield row


def FillSymbolTree(add_node, add_sub_node, node_move_up, nodes=None):
    """Builds the symbol tree through the host's AddNode, AddSubNode and
    NodeMoveUp (pass spam.AddNode etc.).  Returns the number of nodes added.

    NodeMoveUp only returns to the node that last received a first child, so
    nodes that have sub nodes of their own are inserted in reverse order,
    each as the new first child of its parent; runs of leaves are inserted
    in order with AddSubNode followed by AddNode."""
    if nodes is None:
        nodes = IterSymbolTree()
    root = (-1, None, [])
    stack = [root]
    for node in nodes:
        depth = node[0]
        while len(stack) > depth + 1 and len(stack) > 1:
            stack.pop()
        entry = (depth, tuple(node[1:5]), [])
        stack[-1][2].append(entry)
        stack.append(entry)

    count = [0]

    def fields(entry):
        count[0] += 1
        return entry[1]

    def children(entry):
        # On return the insertion point is `entry` again.
        kids = entry[2]
        if not kids:
            return
        if all(not k[2] for k in kids):
            add_sub_node(*fields(kids[0]))
            for k in kids[1:]:
                add_node(*fields(k))
            node_move_up()
            return
        for k in reversed(kids):
            add_sub_node(*fields(k))
            children(k)
            node_move_up()

    for top in root[2]:
        add_node(*fields(top))
        children(top)
    return count[0]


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


# --- Symbol files ---------------------------------------------------------------
#
# A symbol file (".sym") keeps the user's document: the symbol's text, its font
# and colours, the quality, the style and the whole effect.  It is UTF-8 text in
# INI form and versioned:
#
#     [Velmora Symbol]
#     Version=1
#
#     [Symbol]
#     Text=\u56fd                 caption, escaped (see below)
#     FontName=SimSun             escaped like Text; empty = keep the style's font
#     Size=133                    character height in pixels, 1..280
#     Color=-2147483640           foreground colour
#     BackColor=16777215          background colour
#     Quality=aqHigh              aqHigh, aqNormal, aqLow or aqNone
#     Style=0                     style index, 0..9999
#     TexturePicture=/x/wood.bmp  picture of the texture fill, escaped; may be empty
#
#     [Effect]
#     the twenty keys of the effect's INI form, written the same way:
#     Alpha, Blur, Noise, Spray, Angle, Outline, HorzMirror, VertMirror, Shadow,
#     ShadowAlpha, ShadowBlur, ShadowColor, ShadowOffsetX, ShadowOffsetY,
#     Gradual, GradualStartColor, GradualEndColor, GradualStyle, Texture,
#     TextureMode.  Integers in decimal, switches "1"/"0", GradualStyle and
#     TextureMode as ordinals.
#
# Colours are 0x00BBGGRR values or system colours 0x80000000..0x800000FF, written
# as signed 32-bit decimals (system colours come out negative) like the effect
# settings write them; readers also take unsigned decimals and "0x"/"$" hex.
#
# Escapes in text values: "\\" backslash, "\n", "\r", "\t", "\uXXXX" (four hex
# digits).  Writers escape every control character and leading or trailing
# blanks, so a caption can hold line breaks without breaking the file.
#
# Reading rules, so that later versions stay readable and damage is caught:
# * at most MAX_SYMBOL_FILE_BYTES bytes, strict UTF-8 (a leading BOM is
#   skipped), LF or CRLF line ends; other control characters are refused;
# * the first section is [Velmora Symbol] with Version; a Version above
#   SYMBOL_FORMAT_VERSION is refused with a message;
# * section and key names ignore case; lines starting with ";" or "#" are
#   comments; unknown sections and unknown keys are ignored; a section may
#   appear twice, but a key of a known section only once;
# * every known value is checked against its range; a missing key takes its
#   default.
# A refused file raises SymbolFileError naming the problem and the line.  Values
# are only ever parsed as numbers, names or text: nothing from a file is
# evaluated or run.

import stat
import tempfile

SYMBOL_FORMAT_VERSION = 1
MAX_SYMBOL_FILE_BYTES = 1024 * 1024
SYMBOL_HEADER_SECTION = "Velmora Symbol"
MAX_TEXT_CHARS = 65536
MAX_NAME_CHARS = 4096

QUALITY_NAMES = ("aqHigh", "aqNormal", "aqLow", "aqNone")
GRADUAL_STYLE_NAMES = ("gsLeftToRight", "gsRightToLeft", "gsTopToBottom", "gsBottomToTop",
                       "gsCenterToLR", "gsCenterToTB")
TEXTURE_MODE_NAMES = ("tmTiled", "tmStretched", "tmCenter", "tmNormal")

# Kinds of values.
_INT, _BOOL, _COLOR, _ENUM, _TEXT = range(5)

# Colours the label starts with: the window text and button face system colours.
_CL_WINDOW_TEXT = 0x80000008
_CL_BTN_FACE = 0x8000000F

# (key, kind, low, high or names, default), in file order.  Ranges follow the
# settings controls: the panel's spray and noise go to 255, the tool bar's
# shadow blur to 255.
SYMBOL_FIELDS = (
    ("Text", _TEXT, 0, MAX_TEXT_CHARS, ""),
    ("FontName", _TEXT, 0, 255, ""),
    ("Size", _INT, 1, 280, 50),
    ("Color", _COLOR, None, None, _CL_WINDOW_TEXT),
    ("BackColor", _COLOR, None, None, _CL_BTN_FACE),
    ("Quality", _ENUM, None, QUALITY_NAMES, "aqHigh"),
    ("Style", _INT, 0, 9999, 0),
    ("TexturePicture", _TEXT, 0, MAX_NAME_CHARS, ""),
)

EFFECT_FIELDS = (
    ("Alpha", _INT, 0, 100, 100),
    ("Blur", _INT, 0, 100, 0),
    ("Noise", _INT, 0, 255, 0),
    ("Spray", _INT, 0, 255, 0),
    ("Angle", _INT, -360, 360, 0),
    ("Outline", _BOOL, None, None, False),
    ("HorzMirror", _BOOL, None, None, False),
    ("VertMirror", _BOOL, None, None, False),
    ("Shadow", _BOOL, None, None, False),
    ("ShadowAlpha", _INT, 0, 100, 70),
    ("ShadowBlur", _INT, 0, 255, 80),
    ("ShadowColor", _COLOR, None, None, 0x444444),
    ("ShadowOffsetX", _INT, -20, 20, 2),
    ("ShadowOffsetY", _INT, -20, 20, 2),
    ("Gradual", _BOOL, None, None, False),
    ("GradualStartColor", _COLOR, None, None, 0xFFFFFF),
    ("GradualEndColor", _COLOR, None, None, 0),
    ("GradualStyle", _ENUM, None, GRADUAL_STYLE_NAMES, "gsLeftToRight"),
    ("Texture", _BOOL, None, None, False),
    ("TextureMode", _ENUM, None, TEXTURE_MODE_NAMES, "tmTiled"),
)

_SECTIONS = {"symbol": SYMBOL_FIELDS, "effect": EFFECT_FIELDS}

# Temporary files handed out by GetTempFileName; the gui script's
# GetTempFiles() returns them so the host deletes them at exit.
_TEMP_FILES = []

# Messages about the last LoadSymFile that did not stop it (a missing picture).
_LOAD_WARNINGS = []


class SymbolFileError(Exception):
    """A symbol file that cannot be read or written; the message says why."""


def default_symbol_state():
    """The state a file without any keys describes."""
    return {key: default for key, _kind, _lo, _hi, default in SYMBOL_FIELDS + EFFECT_FIELDS}


def _is_color(value):
    return 0 <= value <= 0xFFFFFF or 0x80000000 <= value <= 0x800000FF


def _check_value(key, kind, lo, hi, value):
    """The value in its normal form, or a message saying what is wrong."""
    if kind == _BOOL:
        if isinstance(value, bool):
            return value, None
        return None, "%s must be a switch (True or False)" % key
    if kind == _ENUM:
        if isinstance(value, str) and value in hi:
            return value, None
        if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < len(hi):
            return hi[value], None
        return None, "%s must be one of %s" % (key, ", ".join(hi))
    if kind == _TEXT:
        if not isinstance(value, str):
            return None, "%s must be text" % key
        if len(value) > hi:
            return None, "%s is longer than %d characters" % (key, hi)
        if key != "Text" and any(_is_control(c) for c in value):
            return None, "%s contains a control character" % key
        if "\0" in value:
            return None, "%s contains a NUL character" % key
        return value, None
    if not isinstance(value, int) or isinstance(value, bool):
        return None, "%s must be a whole number" % key
    if kind == _COLOR:
        if value < 0:
            value &= 0xFFFFFFFF
        if not _is_color(value):
            return None, ("%s is not a colour (0..0xFFFFFF or a system colour "
                          "0x80000000..0x800000FF)" % key)
        return value, None
    if not lo <= value <= hi:
        return None, "%s must be in %d..%d" % (key, lo, hi)
    return value, None


def validate_symbol_state(state):
    """A complete, checked copy of state (missing keys take their defaults).

    Raises SymbolFileError for a value of the wrong kind or out of range.
    """
    result = default_symbol_state()
    for key, kind, lo, hi, _default in SYMBOL_FIELDS + EFFECT_FIELDS:
        if key in state:
            value, problem = _check_value(key, kind, lo, hi, state[key])
            if problem:
                raise SymbolFileError(problem)
            result[key] = value
    return result


def _is_control(c):
    o = ord(c)
    return o < 0x20 or 0x7F <= o <= 0x9F or o in (0x2028, 0x2029)


def _escape(text):
    out = []
    last = len(text) - 1
    for i, c in enumerate(text):
        if c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif _is_control(c) or (c.isspace() and (i == 0 or i == last)) or c == "\ufeff":
            out.append("\\u%04x" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def _unescape(text, key, line_no):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = text[i + 1] if i + 1 < n else ""
        if nxt in ("\\", "n", "r", "t"):
            out.append({"\\": "\\", "n": "\n", "r": "\r", "t": "\t"}[nxt])
            i += 2
        elif nxt == "u":
            digits = text[i + 2:i + 6]
            if len(digits) != 4 or any(d not in "0123456789abcdefABCDEF" for d in digits):
                raise _line_error(line_no, "%s has a broken \\u escape (four hex digits expected)" % key)
            code = int(digits, 16)
            if 0xD800 <= code <= 0xDFFF:
                raise _line_error(line_no, "%s escapes a lone surrogate" % key)
            out.append(chr(code))
            i += 6
        else:
            raise _line_error(line_no, "%s has an unknown escape \"\\%s\"" % (key, nxt))
    return "".join(out)


def _line_error(line_no, message):
    return SymbolFileError("line %d: %s" % (line_no, message))


def _parse_int(text):
    """A decimal (optionally signed) or "0x"/"$" hexadecimal integer, else None."""
    t = text.strip()
    if not t or len(t) > 24:
        return None
    sign = 1
    if t[0] in "+-":
        sign = -1 if t[0] == "-" else 1
        t = t[1:]
    if t[:2] in ("0x", "0X"):
        digits, base, allowed = t[2:], 16, "0123456789abcdefABCDEF"
    elif t[:1] == "$":
        digits, base, allowed = t[1:], 16, "0123456789abcdefABCDEF"
    else:
        digits, base, allowed = t, 10, "0123456789"
    if not digits or any(d not in allowed for d in digits):
        return None
    return sign * int(digits, base)


def _parse_value(key, kind, lo, hi, raw, line_no):
    if kind == _TEXT:
        value = _unescape(raw, key, line_no)
    elif kind == _BOOL:
        low = raw.lower()
        if low in ("1", "true"):
            value = True
        elif low in ("0", "false"):
            value = False
        else:
            raise _line_error(line_no, "%s must be 1 or 0, not \"%s\"" % (key, _shorten(raw)))
    elif kind == _ENUM:
        number = _parse_int(raw)
        if number is not None:
            value = number
        else:
            by_lower = {name.lower(): name for name in hi}
            if raw.lower() not in by_lower:
                raise _line_error(line_no, "%s must be one of %s, not \"%s\""
                                  % (key, ", ".join(hi), _shorten(raw)))
            value = by_lower[raw.lower()]
    else:
        value = _parse_int(raw)
        if value is None:
            raise _line_error(line_no, "%s is not a number: \"%s\"" % (key, _shorten(raw)))
        if kind == _COLOR and value < -0x80000000:
            raise _line_error(line_no, "%s is not a colour" % key)
    value, problem = _check_value(key, kind, lo, hi, value)
    if problem:
        raise _line_error(line_no, problem)
    return value


def _shorten(text, limit=40):
    return text if len(text) <= limit else text[:limit] + "..."


def _decode(data):
    if len(data) > MAX_SYMBOL_FILE_BYTES:
        raise SymbolFileError("the file is larger than %d bytes; it is not a symbol file"
                              % MAX_SYMBOL_FILE_BYTES)
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line_no = data.count(b"\n", 0, e.start) + 1
        raise _line_error(line_no, "the file is not UTF-8 text (byte 0x%02x at offset %d)"
                          % (data[e.start], e.start)) from None


def parse_symbol_text(text):
    """Parses the text (str, or bytes in UTF-8) of a symbol file into a complete
    state dictionary (see default_symbol_state for its keys).

    Raises SymbolFileError, naming the problem and the line, for anything that
    is not a symbol file this version can read.
    """
    if isinstance(text, (bytes, bytearray)):
        text = _decode(bytes(text))
    elif not isinstance(text, str):
        raise SymbolFileError("a symbol file is text")
    elif len(text) > MAX_SYMBOL_FILE_BYTES:
        raise SymbolFileError("the file is larger than %d bytes; it is not a symbol file"
                              % MAX_SYMBOL_FILE_BYTES)
    if text.startswith("\ufeff"):
        text = text[1:]
    if not text.strip():
        raise SymbolFileError("the file is empty")

    state = default_symbol_state()
    seen = {}
    section = None          # lower-case name of the current section
    header_seen = False
    version = None
    for line_no, line in enumerate(text.split("\n"), 1):
        if line.endswith("\r"):
            line = line[:-1]
        for c in line:
            if c != "\t" and _is_control(c):
                raise _line_error(line_no, "control character U+%04X in the file" % ord(c))
        stripped = line.strip()
        if not stripped or stripped[0] in ";#":
            continue
        if stripped[0] == "[":
            if not stripped.endswith("]"):
                raise _line_error(line_no, "section header without \"]\"")
            section = stripped[1:-1].strip().lower()
            if not header_seen:
                if section != SYMBOL_HEADER_SECTION.lower():
                    raise _line_error(line_no, "not a Velmora symbol file (it must start with [%s])"
                                      % SYMBOL_HEADER_SECTION)
                header_seen = True
            continue
        if not header_seen:
            raise _line_error(line_no, "not a Velmora symbol file (it must start with [%s])"
                              % SYMBOL_HEADER_SECTION)
        if "=" not in stripped:
            raise _line_error(line_no, "expected Key=Value")
        key, raw = stripped.split("=", 1)
        key = key.strip()
        raw = raw.strip(" \t")
        if not key:
            raise _line_error(line_no, "a value without a key")
        if section == SYMBOL_HEADER_SECTION.lower():
            if key.lower() == "version":
                if version is not None:
                    raise _line_error(line_no, "Version is given twice")
                version = _parse_int(raw)
                if version is None or version < 1:
                    raise _line_error(line_no, "Version must be a positive whole number, not \"%s\""
                                      % _shorten(raw))
                if version > SYMBOL_FORMAT_VERSION:
                    raise _line_error(line_no, "the file has format version %d; this Velmora reads "
                                      "version %d and older: a newer Velmora wrote it"
                                      % (version, SYMBOL_FORMAT_VERSION))
            continue
        fields = _SECTIONS.get(section)
        if fields is None:
            continue            # a section of a later version
        for name, kind, lo, hi, _default in fields:
            if name.lower() == key.lower():
                if name in seen:
                    raise _line_error(line_no, "%s is given twice (first on line %d)"
                                      % (name, seen[name]))
                seen[name] = line_no
                state[name] = _parse_value(name, kind, lo, hi, raw, line_no)
                break
        # other keys belong to a later version and are ignored
    if not header_seen:
        raise SymbolFileError("not a Velmora symbol file (it must start with [%s])"
                              % SYMBOL_HEADER_SECTION)
    if version is None:
        raise SymbolFileError("the [%s] section has no Version" % SYMBOL_HEADER_SECTION)
    return state


def _signed32(value):
    return value - 0x100000000 if value >= 0x80000000 else value


def symbol_to_text(state):
    """The text of a symbol file for state (missing keys take their defaults).

    Raises SymbolFileError for a value out of its range, so a file is never
    written that could not be read back.
    """
    full = validate_symbol_state(state)
    lines = ["[%s]" % SYMBOL_HEADER_SECTION, "Version=%d" % SYMBOL_FORMAT_VERSION]
    for title, fields in (("Symbol", SYMBOL_FIELDS), ("Effect", EFFECT_FIELDS)):
        lines.append("")
        lines.append("[%s]" % title)
        for key, kind, _lo, names, _default in fields:
            value = full[key]
            if kind == _TEXT:
                text = _escape(value)
            elif kind == _BOOL:
                text = "1" if value else "0"
            elif kind == _COLOR:
                text = str(_signed32(value))
            elif kind == _ENUM:
                # The effect's enumerations are stored as ordinals, the way the
                # effect settings write them; the quality by name.
                text = value if key == "Quality" else str(names.index(value))
            else:
                text = str(value)
            lines.append("%s=%s" % (key, text))
    return "\n".join(lines) + "\n"


def read_symbol_file(path):
    """Reads and parses a symbol file; SymbolFileError names the file."""
    try:
        # Non-blocking open, so a named pipe or device cannot hang the window;
        # anything but a regular file is refused before reading.
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        with os.fdopen(fd, "rb") as f:
            if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
                raise SymbolFileError("Cannot open symbol file \"%s\": it is not a regular file" % path)
            data = f.read(MAX_SYMBOL_FILE_BYTES + 1)
    except OSError as e:
        raise SymbolFileError("Cannot open symbol file \"%s\": %s" % (path, e.strerror or e)) from None
    try:
        return parse_symbol_text(data)
    except SymbolFileError as e:
        raise SymbolFileError("Cannot open symbol file \"%s\": %s" % (path, e)) from None


def write_text_atomic(path, text):
    """Writes text (UTF-8) to path through a temporary file in the same folder,
    flushed to disk and renamed over path.  On failure the temporary file is
    removed, an existing file at path is untouched and SymbolFileError names
    the file."""
    data = text.encode("utf-8")
    folder = os.path.dirname(os.path.abspath(path))
    tmp = None
    try:
        if os.path.isdir(path):
            raise IsADirectoryError(21, "it is a folder")
        fd, tmp = tempfile.mkstemp(prefix=".velmora-", suffix=".tmp", dir=folder)
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        try:
            mode = os.stat(path).st_mode & 0o777
        except OSError:
            umask = os.umask(0)
            os.umask(umask)
            mode = 0o666 & ~umask
        os.chmod(tmp, mode)
        os.replace(tmp, path)
        tmp = None
        try:
            dir_fd = os.open(folder, os.O_RDONLY)
            try:
                os.fsync(dir_fd)
            finally:
                os.close(dir_fd)
        except OSError:
            pass                # the file itself is written; the folder sync is best effort
    except OSError as e:
        raise SymbolFileError("Cannot save symbol file \"%s\": %s" % (path, e.strerror or e)) from None
    finally:
        if tmp is not None:
            try:
                os.unlink(tmp)
            except OSError:
                pass


# --- Host side: the label through spam.MainForm ---


def _main_form():
    import spam             # the host's module; only there when run inside Velmora
    return spam.MainForm


def _script_function(name):
    """A function the scripts define in __main__ (the gui script's), or None."""
    main = sys.modules.get("__main__")
    f = getattr(main, name, None)
    return f if callable(f) else None


def _optional_attr(obj, name, default=None):
    try:
        return getattr(obj, name)
    except Exception:       # the bridge raises for unknown names
        return default


def _clamp(value, lo, hi):
    return max(lo, min(hi, value))


def _as_color(value, default):
    if isinstance(value, bool) or not isinstance(value, int):
        return default
    value &= 0xFFFFFFFF
    if _is_color(value):
        return value
    # Outside the known forms: keep red, green and blue of a plain value.
    return value & 0xFFFFFF if value < 0x80000000 else default


def _as_enum(value, names, default):
    if isinstance(value, str) and value in names:
        return value
    if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < len(names):
        return names[value]
    return default


def collect_symbol_state(form, caption=None):
    """The current symbol as a state dictionary, read from the main window.

    Values outside a field's range (the label stores what it is given) are
    brought into range so the saved file always loads.
    """
    label = form.FxLabel1
    effect = label.Effect
    fx = effect.FontEffect
    shadow, gradual, texture = fx.Shadow, fx.Gradual, fx.Texture
    height = label.Font.Height
    state = {
        "Text": str(label.Caption if caption is None else caption),
        "FontName": str(label.Font.Name or ""),
        "Size": _clamp(abs(int(height)), 1, 280),
        "Color": _as_color(label.Font.Color, _CL_WINDOW_TEXT),
        "BackColor": _as_color(effect.BackColor, _CL_BTN_FACE),
        "Quality": _as_enum(effect.Quality, QUALITY_NAMES, "aqHigh"),
        "Style": 0,
        "TexturePicture": "",
        "Alpha": _clamp(int(fx.Alpha), 0, 100),
        "Blur": _clamp(int(fx.Blur), 0, 100),
        "Noise": _clamp(int(fx.Noise), 0, 255),
        "Spray": _clamp(int(fx.Spray), 0, 255),
        "Angle": _clamp(int(fx.Angle), -360, 360),
        "Outline": bool(fx.Outline),
        "HorzMirror": bool(fx.HorzMirror),
        "VertMirror": bool(fx.VertMirror),
        "Shadow": bool(shadow.Enabled),
        "ShadowAlpha": _clamp(int(shadow.Alpha), 0, 100),
        "ShadowBlur": _clamp(int(shadow.Blur), 0, 255),
        "ShadowColor": _as_color(shadow.Color, 0x444444),
        "ShadowOffsetX": _clamp(int(shadow.OffsetX), -20, 20),
        "ShadowOffsetY": _clamp(int(shadow.OffsetY), -20, 20),
        "Gradual": bool(gradual.Enabled),
        "GradualStartColor": _as_color(gradual.StartColor, 0xFFFFFF),
        "GradualEndColor": _as_color(gradual.EndColor, 0),
        "GradualStyle": _as_enum(gradual.Style, GRADUAL_STYLE_NAMES, "gsLeftToRight"),
        "Texture": bool(texture.Enabled),
        "TextureMode": _as_enum(texture.Mode, TEXTURE_MODE_NAMES, "tmTiled"),
    }
    get_index = _script_function("GetFontIndex")
    if get_index is not None:
        try:
            state["Style"] = _clamp(int(get_index()), 0, 9999)
        except (TypeError, ValueError):
            pass
    preview = _optional_attr(form, "imTexturePreview")
    picture = _optional_attr(preview, "fileName", "") if preview is not None else ""
    if isinstance(picture, str) and len(picture) <= MAX_NAME_CHARS \
            and not any(_is_control(c) for c in picture):
        state["TexturePicture"] = picture
    return state


def _apply_switched(group, enabled, values):
    # Values of a switched-off group change silently, so switch off first and
    # on last: the label renders once for the group, not once per value.
    if not enabled:
        group.Enabled = False
    for name, value in values:
        setattr(group, name, value)
    if enabled:
        group.Enabled = True


def apply_symbol_state(form, state):
    """Sets the label of the main window to a checked state dictionary."""
    label = form.FxLabel1
    effect = label.Effect
    fx = effect.FontEffect
    if state["FontName"]:
        label.Font.Name = state["FontName"]
    label.Font.Height = -state["Size"]
    label.Font.Color = state["Color"]
    effect.Quality = state["Quality"]
    effect.BackColor = state["BackColor"]
    for key in ("Alpha", "Blur", "Noise", "Spray", "Angle", "Outline", "HorzMirror", "VertMirror"):
        setattr(fx, key, state[key])
    _apply_switched(fx.Shadow, state["Shadow"], (
        ("Alpha", state["ShadowAlpha"]), ("Blur", state["ShadowBlur"]),
        ("Color", state["ShadowColor"]), ("OffsetX", state["ShadowOffsetX"]),
        ("OffsetY", state["ShadowOffsetY"])))
    _apply_switched(fx.Gradual, state["Gradual"], (
        ("StartColor", state["GradualStartColor"]), ("EndColor", state["GradualEndColor"]),
        ("Style", state["GradualStyle"])))
    _apply_switched(fx.Texture, state["Texture"], (("Mode", state["TextureMode"]),))
    label.Caption = state["Text"]


def SaveSymFile(path, caption=None):
    """Saves the current symbol to path (the host passes the label's caption).

    The old file stays intact when the write fails; SymbolFileError then says
    why and the host shows it.  Returns True.
    """
    state = collect_symbol_state(_main_form(), caption)
    write_text_atomic(path, symbol_to_text(state))
    return True


def LoadSymFile(path):
    """Opens a symbol file and makes it the current symbol.

    A file that cannot be read or is not a valid symbol file raises
    SymbolFileError before anything is changed: the host shows the message in
    an error box, which tells the user why, where a False result would only
    leave the caption unchanged.  If setting the label fails halfway, the
    previous symbol is put back.  A texture picture that no longer exists is
    reported on the console (see LastLoadWarnings) and the rest still loads.
    Returns True.
    """
    state = read_symbol_file(path)
    del _LOAD_WARNINGS[:]
    picture = state["TexturePicture"]
    if picture and not os.path.isfile(picture):
        _LOAD_WARNINGS.append("The texture picture \"%s\" of \"%s\" was not found; the symbol "
                              "is loaded without it." % (picture, path))
        picture = ""
        state["TexturePicture"] = ""
    form = _main_form()
    label = form.FxLabel1
    # The label renders once for the whole file (its Updating state holds
    # back render requests until it is switched off again).
    batch = _optional_attr(label, "Updating", True) is False
    if batch:
        label.Updating = True
    try:
        before = collect_symbol_state(form)
        try:
            apply_symbol_state(form, state)
        except Exception:
            try:
                apply_symbol_state(form, validate_symbol_state(before))
            except Exception:
                pass
            raise
        preview = _optional_attr(form, "imTexturePreview")
        if preview is not None and _optional_attr(preview, "fileName") is not None:
            preview.fileName = picture
            if preview.fileName != picture:
                # Not a picture the program can read: the symbol loads without it.
                _LOAD_WARNINGS.append("The texture picture \"%s\" of \"%s\" could not be read (%s); the "
                                      "symbol is loaded without it." % (picture, path, preview.loadError))
                preview.fileName = ""
        texture = _script_function("UpdateTexturePicture")
        if texture is not None:
            texture()
        set_index = _script_function("SetFontIndex")
        if set_index is not None:
            set_index(state["Style"])
        refresh = _script_function("RefreshControl")
        if refresh is not None:
            refresh()
    finally:
        if batch:
            label.Updating = False
    for message in _LOAD_WARNINGS:
        sys.stderr.write(message + "\n")
    return True


def LastLoadWarnings():
    """Messages about the last LoadSymFile that did not stop it."""
    return list(_LOAD_WARNINGS)


def ExtractFilename(path):
    """The window caption after a file is opened: "<name> - Velmora", with the
    file's name without folder and without its ".sym" extension (other
    extensions are kept, so "a.b.sym" shows "a.b").  Control characters in
    the name are shown as "?"."""
    name = os.path.basename(str(path).rstrip("/"))
    stem, ext = os.path.splitext(name)
    if ext.lower() == ".sym" and stem:
        name = stem
    name = "".join("?" if _is_control(c) else c for c in name)
    return "%s - Velmora" % name if name else "Velmora"


def GetTempFileName(extension=".bmp"):
    """A new, empty temporary file "velmora-XXXX<extension>" in the system's
    temporary folder, remembered in _TEMP_FILES for deletion at exit."""
    ext = str(extension or "")
    if ext and not ext.startswith("."):
        ext = "." + ext
    if len(ext) > 16 or not all(c.isalnum() or c in "._-" for c in ext):
        raise ValueError("invalid file extension \"%s\"" % _shorten(ext))
    fd, path = tempfile.mkstemp(prefix="velmora-", suffix=ext)
    os.close(fd)
    _TEMP_FILES.append(path)
    return path
