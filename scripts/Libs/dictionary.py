# -*- coding: utf-8 -*-
"""The dictionary: English look-up, ranking and the symbol library.

The dictionary lives in ``<DATA_DIR>/velmora.db`` (built by
tools/build_dictionary.py) and is opened read-only.  ``DATA_DIR`` is a
module-level variable that the program may set before calling any function.
When it is left as None the folder is found like this:

* run as ``python3 crypto.py WORD``: the folder of that script + "/data";
* run inside the program (the host executes the scripts with a pseudo file
  name): the folder of ``sys.argv[0]``, that is the program's folder, + "/data".

Functions
---------
GetWords(word)          Chinese words (simplified) for an English word, best first.
AdvanceTranslate(word)  one extra word for set phrases ("good luck"), or "".
IterSymbolTree()        the symbol library, nodes in top-down order.
FillSymbolTree(add_node, add_sub_node, node_move_up)
                        feeds IterSymbolTree() to the host's tree functions.

A missing or damaged database gives empty results; the error is printed to
stderr once.  Nothing here calls the host, so the module works on its own
(tools/build_dictionary.py imports it for the ranking rules).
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
        sys.stderr.write("dictionary: %s\n" % message)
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
