# -*- coding: utf-8 -*-
"""Tests of the scripts' dictionary module against the built
database: ranking, phrases, pinyin and Chinese look-up, the meaning of a
shown symbol, bad input and unusable databases, the symbol tree, and the
quality check over the judged query set.

Environment:
  VELMORA_DATA_DIR     folder holding velmora.db (default: build/shell/data)
  VELMORA_SCRIPTS_DIR  folder holding crypto.py (default: scripts/ of the tree)
"""

import collections
import importlib.util
import io
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.environ.get("VELMORA_SCRIPTS_DIR", os.path.join(ROOT, "scripts"))
DATA = os.environ.get("VELMORA_DATA_DIR", os.path.join(ROOT, "build", "shell", "data"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import judged_set  # noqa: E402
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def load_dictionary(data_dir):
    """A fresh copy of the dictionary module pointed at data_dir."""
    spec = importlib.util.spec_from_file_location("dictionary_under_test",
                                                  os.path.join(SCRIPTS, "Libs", "dictionary.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.DATA_DIR = data_dir
    return module


def setUpModule():
    if not os.path.isfile(os.path.join(DATA, "velmora.db")):
        raise RuntimeError("no velmora.db in %s: build the velmora_data target first" % DATA)


# English word, accepted answers, how far down the best accepted one may be
# (1: must be first, 3: among the first three, 5 for the one noted below), checked through the command
# line ("cli") or through import.
RANKING = [
    ("love",       {"爱"},               1, "cli"),
    ("dragon",     {"龙"},               1, "cli"),
    ("water",      {"水"},               1, "cli"),
    ("mother",     {"母亲", "妈妈"},      1, "cli"),
    ("fire",       {"火"},               1, "cli"),
    ("moon",       {"月", "月亮"},        1, "cli"),
    ("sun",        {"太阳", "日"},        1, "import"),
    ("tiger",      {"虎", "老虎"},        1, "import"),
    ("horse",      {"马"},               1, "import"),
    ("dog",        {"狗"},               1, "import"),
    ("cat",        {"猫"},               1, "import"),
    ("tree",       {"树"},               1, "import"),
    ("mountain",   {"山"},               1, "import"),
    ("river",      {"河", "江"},          3, "import"),
    ("peace",      {"和平", "平安"},      1, "import"),
    ("happiness",  {"幸福", "福", "快乐"},  1, "import"),
    ("strength",   {"力量", "力"},        3, "import"),
    ("friend",     {"朋友"},             1, "import"),
    ("family",     {"家", "家庭"},        1, "import"),
    ("home",       {"家"},               1, "import"),
    ("heart",      {"心"},               1, "import"),
    ("dream",      {"梦", "梦想"},        1, "import"),
    ("life",       {"生命", "生活"},      3, "import"),
    ("beautiful",  {"美丽", "美"},        1, "import"),
    ("warrior",    {"战士", "武士"},      1, "import"),
    ("book",       {"书"},               1, "import"),
    ("eat",        {"吃"},               1, "import"),
    ("red",        {"红", "红色"},        1, "import"),
    ("big",        {"大"},               1, "import"),
    ("one",        {"一"},               1, "import"),
    ("flower",     {"花"},               1, "import"),
    ("rain",       {"雨"},               1, "import"),
    ("ocean",      {"海", "海洋"},        1, "import"),
    ("courage",    {"勇气"},             1, "import"),
    ("wisdom",     {"智慧"},             1, "import"),
    ("soul",       {"灵魂", "魂"},        1, "import"),
    ("autumn",     {"秋", "秋天"},        1, "import"),
    ("star",       {"星", "星星"},        1, "import"),
    ("ice cream",  {"冰淇淋", "冰激凌"},   1, "import"),
    # forms, case and blanks
    ("dogs",       {"狗"},               1, "cli"),
    ("families",   {"家", "家庭"},        1, "import"),
    ("loving",     {"爱"},               3, "import"),
    ("run",        {"跑"},               3, "import"),
    # 营运 "running (of a service)" and 一连 "running (in a row)" are senses of
    # "running" itself and come first; the base form still follows closely.
    ("running",    {"跑"},               5, "import"),
    ("  LOVE  ",   {"爱"},               1, "import"),
    ("Dragon",     {"龙"},               1, "cli"),
    ("to eat",     {"吃"},               1, "import"),
    ("evening",    {"晚上"},             1, "import"),
    # a plural gloss answers the singular: 歌词 "lyrics", 郊区 "suburbs"
    ("lyric",      {"歌词"},             1, "import"),
    ("suburb",     {"郊区", "郊"},        1, "import"),
    # everyday words and phrases whose first answers a bilingual user checks
    ("thank you",  {"谢谢"},             1, "import"),
    ("good luck",  {"祝你好运", "好运"},   1, "import"),
    ("sky",        {"天", "天空"},        1, "import"),
    ("snow",       {"雪"},               1, "import"),
    ("wind",       {"风"},               1, "import"),
    ("child",      {"孩子", "儿童"},      1, "import"),
    ("teacher",    {"老师", "教师"},      3, "import"),
    ("spring",     {"春", "春天"},        3, "import"),
    # 福 "good fortune; happiness; luck" may come first
    ("luck",       {"幸运", "运气", "运", "好运"}, 3, "import"),
    ("hope",       {"希望"},             1, "import"),
    ("to water",   {"浇水", "浇", "浇灌"}, 1, "import"),
    # words that give the term in several qualified glosses ("interest
    # (desire to know about sth)", "interest (thing in which one is
    # interested)") hold it in full
    ("interest",   {"兴趣"},             1, "import"),
    ("record",     {"记录"},             1, "import"),
    # a name finds the proper noun that is just that name, while a common
    # word that is also a name keeps its common sense first
    ("china",      {"中国"},             1, "import"),
    ("mars",       {"火星"},             1, "import"),
    ("english",    {"英语", "英文"},      1, "import"),
    # "London, capital of United Kingdom" names London (大伦敦地区 "Greater
    # London", 熟石膏 "plaster of Paris" follow)
    ("london",     {"伦敦"},             1, "import"),
    ("paris",      {"巴黎"},             1, "import"),
    ("turkey",     {"火鸡"},             1, "import"),
    # a feeling reaches the adjective defined as having it: 满意 "satisfied"
    # for "satisfaction" (satisfied: "filled with satisfaction")
    ("satisfaction", {"满意"},           3, "import"),
    # the word a translator gives first is an answer even when its senses
    # use another English word: 选择 "to select; to pick", 检查 "to
    # inspect; to examine"; a capitalised headword serves when there is no
    # lower-case one (Tao: 道)
    ("choose",     {"选择"},             1, "import"),
    ("check",      {"检查"},             1, "import"),
    ("tao",        {"道"},               1, "import"),
    # when none of ECDICT's noun translations is a word the term reaches
    # (battle: n. 战役), its verb translations order the words (v. 战斗)
    ("battle",     {"战斗"},             1, "import"),
    # ECDICT's first word for as many of a term's forms as its own first
    # word is a usual word too: 支付 for "paying", 允许 for "permitted"
    # and "permitting"
    ("pay",        {"支付"},             1, "import"),
    ("permit",     {"允许"},             1, "import"),
]

# Words that must not be among the first answers: senses where the English
# word only appears inside a quoted phrase or as slang, verb senses of a
# word that is mostly a noun, rare characters, polite-formal words.
NOT_NEAR_TOP = [
    ("cat",        {"马脚", "哈基米", "喵星人"}, 5),
    ("water",      {"浇灌", "浇", "溍"},         10),
    ("wind",       {"绕", "蜿蜒"},               3),
    ("spring",     {"纵身"},                     5),
    ("fire",       {"解雇", "施放"},             4),
    ("thank you",  {"领教", "有劳"},             1),
    ("good luck",  {"造化"},                     1),
    # particles owe their counts to that use
    ("earth",      {"地"},                       1),
    ("proud",      {"得"},                       6),
    ("kind",       {"般"},                       6),
    # so do words used mostly as adverbs: 恐怕 "fear; ...; perhaps; maybe",
    # 无疑 "undoubtedly"
    ("dread",      {"恐怕"},                     3),
    ("doubt",      {"无疑"},                     3),
    # a related word's homograph in another part of speech that ECDICT does
    # not give for the term: 患者 "patient" (a sick person) for "patience",
    # 经过/通过 "pass" for "passion"
    ("patience",   {"患者"},                     5),
    ("passion",    {"经过", "通过"},             5),
    # an abbreviation in capitals is no synonym of the lower-case word:
    # America is "US", not "us"
    ("america",    {"我们"},                     5),
]

HOSTILE = [
    '"', "'", '""love', "love*", "*", "NEAR", "NEAR(love water)", "love NEAR water",
    "-", "-love", "love -water", ":", "text:love", "'; DROP TABLE term; --",
    '"; DROP TABLE word; --', "love OR water", "love AND", "(", ")", "^love", "{x}",
    "\x00", "a" * 10000, "love " * 2000, "", " ", "\t\n  ", "爱", "😀",
]

PHRASES = [
    ("hello", "你好"), ("Hi", "你好"), ("thank you", "谢谢"), ("thanks", "谢谢"),
    ("I love you", "我爱你"), ("good morning", "早上好"), ("happy birthday", "生日快乐"),
    ("happy new year", "新年快乐"), ("good luck", "祝你好运"), ("goodbye", "再见"),
    ("  Best Wishes ", "万事如意"),
]


class RankingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dictionary = load_dictionary(DATA)
        # "python3 crypto.py WORD" run from an install-like folder: the script
        # with data/ beside it, and from an unrelated working directory.
        cls.install = tempfile.mkdtemp(prefix="velmora-scripts-")
        shutil.copy(os.path.join(SCRIPTS, "crypto.py"), cls.install)
        shutil.copytree(os.path.join(SCRIPTS, "Libs"), os.path.join(cls.install, "Libs"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        os.symlink(os.path.abspath(DATA), os.path.join(cls.install, "data"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.install, ignore_errors=True)

    def cli(self, word):
        out = subprocess.run([PYTHON, "crypto.py", word], cwd=self.install,
                             capture_output=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        return out.stdout.decode("utf-8").splitlines()

    def test_ranking_table(self):
        for word, accepted, within, how in RANKING:
            with self.subTest(word=word, how=how):
                got = self.cli(word) if how == "cli" else self.dictionary.GetWords(word)
                self.assertTrue(any(w in accepted for w in got[:within]),
                                "%r: expected one of %s in the first %d, got %s"
                                % (word, sorted(accepted), within, got[:8]))

    def test_results_are_unique_simplified_chinese_and_capped(self):
        for word in ("love", "water", "person", "good", "to go", "ice cream", "run"):
            with self.subTest(word=word):
                got = self.dictionary.GetWords(word)
                self.assertTrue(got)
                self.assertLessEqual(len(got), 50)
                self.assertEqual(len(got), len(set(got)))
                for w in got:
                    self.assertTrue(w and all("\u3400" <= c <= "\u9fff" or ord(c) > 0x20000
                                              or c == "〇" for c in w), w)
        self.assertGreaterEqual(len(self.dictionary.GetWords("person")), 20)
        self.assertNotIn("愛", self.dictionary.GetWords("love"))
        self.assertNotIn("龍", self.dictionary.GetWords("dragon"))

    def test_marked_senses_are_not_near_the_top(self):
        for word, unwanted, within in NOT_NEAR_TOP:
            with self.subTest(word=word):
                got = self.dictionary.GetWords(word)
                self.assertTrue(got)
                self.assertFalse(unwanted & set(got[:within]), got[:within])

    def test_rare_and_marked_words_come_after_plain_ones(self):
        # word that should rank before the other for the query
        rows = [
            ("love", "爱", "恋"),            # common before literary/rare
            ("dragon", "龙", "龗"),          # standard character before a rare one
            ("beautiful", "美", "那"),       # main reading before the archaic nuó
            ("horse", "马", "马匹"),
            ("river", "河", "河川"),
            ("water", "水", "水儿"),
            ("snow", "雪", "白雪"),            # the head character before its compound
            ("music", "音乐", "乐"),           # 乐 yuè is the rarer reading
            ("thank you", "谢谢", "领教"),     # everyday word before the formal one
            ("cat", "猫只", "哈基米"),         # slang after plain words
        ]
        for word, first, later in rows:
            with self.subTest(word=word):
                got = self.dictionary.GetWords(word)
                self.assertIn(first, got)
                if later in got:
                    self.assertLess(got.index(first), got.index(later), got[:10])

    def test_cli_matches_import(self):
        for word in ("mother", "ice cream"):
            with self.subTest(word=word):
                self.assertEqual(self.cli(word), self.dictionary.GetWords(word))

    def test_hostile_input_is_plain_text(self):
        for word in HOSTILE:
            with self.subTest(word=word[:30]):
                got = self.dictionary.GetWords(word)
                self.assertIsInstance(got, list)
                self.assertIsInstance(self.dictionary.AdvanceTranslate(word), str)
        for word in ("a" * 10000, "", " ", "\t\n  ", "*", '"', ":", "-", "--", '""'):
            with self.subTest(empty=word[:30]):
                self.assertEqual(self.dictionary.GetWords(word), [])
        # operator words are plain words
        self.assertEqual(self.dictionary.GetWords("NEAR"), self.dictionary.GetWords("near"))
        self.assertTrue(self.dictionary.GetWords("NEAR"))
        # quotes and FTS operators around a real phrase still find it
        self.assertIn("冰淇淋", self.dictionary.GetWords('"ice" cream*'))
        self.assertIn("冰淇淋", self.dictionary.GetWords("ice-cream"))
        # the database is untouched
        self.assertIn("爱", self.dictionary.GetWords("love"))

    def test_non_str_input(self):
        self.assertEqual(self.dictionary.GetWords(b"love")[:1], ["爱"])
        self.assertEqual(self.dictionary.GetWords(None), [])
        self.assertEqual(self.dictionary.AdvanceTranslate(None), "")


class PhrasePinyinChineseTest(unittest.TestCase):
    """Phrases, pinyin and Chinese text in the same box."""

    @classmethod
    def setUpClass(cls):
        cls.dictionary = load_dictionary(DATA)

    def test_lookups(self):
        # query, a word that must be among the first `within`, and words
        # that must not be listed at all
        rows = [
            # a phrase that is a sense comes first, however it is typed (挚爱
            # and 真爱 are both "true love")
            ("true love", {"真爱", "挚爱"}, 1, ()),
            ("  True   LOVE!! ", {"真爱", "挚爱"}, 1, ()),
            ("yin and yang", "阴阳", 1, ()),
            ("ice cream", "冰淇淋", 1, ()),
            ("happy birthday", "生日快乐", 1, ()),
            # set phrases: their renderings first, however they are typed
            ("never give up", "永不放弃", 1, ()),
            ("  NEVER give   up! ", "永不放弃", 1, ()),
            ("Don’t give up", "不要放弃", 1, ()),
            ("to live laugh love", "活着笑着爱着", 1, ()),
            ("i love you", "我爱你", 1, ()),
            ("eternal love", "永恒的爱", 1, ()),
            # ... a one-character rendering whose sense is the phrase itself
            # first: the symbol for it
            ("chinese dragon", "龙", 1, ()),
            ("vital energy", "气", 1, ()),
            # phrases without an entry or a set phrase: words put together
            # from their parts
            ("red dragon", "红龙", 1, ()),
            ("love yourself", "爱自己", 1, ()),
            # pinyin with tone numbers, tone marks or none; ü as v or u:
            ("long2", "龙", 1, ("长",)),
            ("lóng", "龙", 1, ("长",)),
            ("LONG2", "龙", 1, ()),
            ("long3", "拢", 5, ("龙",)),
            ("zhong1guo2", "中国", 1, ()),
            ("zhōngguó", "中国", 1, ()),
            ("zhong guo", "中国", 1, ()),
            ("ni3 hao3", "你好", 1, ()),
            ("xi1'an1", "西安", 1, ()),
            ("lv4", "绿", 5, ()),
            ("lü4", "绿", 5, ()),
            ("lu:4", "绿", 5, ()),
            # an English word that is also pinyin: the English words first
            ("long", "长", 1, ()),
            ("long", "龙", 50, ()),
            # Chinese text, simplified or traditional, alone or with others
            ("龙", "龙", 1, ()),
            ("龍", "龙", 1, ()),
            ("中国", "中国", 1, ()),
            ("love 爱", "爱", 1, ()),
        ]
        for query, word, within, absent in rows:
            with self.subTest(query=query):
                got = self.dictionary.GetWords(query)
                accepted = word if isinstance(word, set) else {word}
                self.assertTrue(accepted & set(got[:within]), got[:10])
                for w in absent:
                    self.assertNotIn(w, got)
        # Chinese look-ups list words holding the text, the word itself first.
        got = self.dictionary.GetWords("龙")
        self.assertGreater(len(got), 10)
        self.assertTrue(all("龙" in w for w in got), got)
        self.assertEqual(self.dictionary.GetWords("tone marks mixed with 龍")[:1], ["龙"])
        # pinyin that is no word, and text that is neither
        for query in ("zzz9", "xq", "😀", "ŋ"):
            with self.subTest(query=query):
                self.assertEqual(self.dictionary.GetWords(query), [])

    def test_context_cost(self):
        """Earlier glosses with the query's meaning cost nothing; one in which
        the query word only qualifies another word ("energy sources") has
        another meaning and costs its place."""
        d = self.dictionary
        rows = [
            ([["to", "thank"], ["thanks"], ["thank", "you"]], 2, ["thanks"], 0.0),
            ([["energy"], ["capabilities"]], 0, ["energy"], 0.0),
            ([["energy", "sources"], ["energy"]], 1, ["energy"], d.GROUP_COST),
            ([["respect"], ["aspect"], ["field"]], 2, ["field"], 2 * d.GROUP_COST),
        ]
        for groups, gi, query, position in rows:
            with self.subTest(groups=groups, query=query):
                self.assertAlmostEqual(
                    d.context_cost([[g] for g in groups], gi, 0, query, shared=False), position)

    def test_parse_pinyin(self):
        rows = [
            ("long2", [("long", 2)], True),
            ("lóng", [("long", 2)], True),
            ("long", [("long", None)], False),
            ("Zhōngguó", [("zhong", 1), ("guo", 2)], True),
            ("zhong1guo2", [("zhong", 1), ("guo", 2)], True),
            ("nihao", [("ni", None), ("hao", None)], False),
            ("lü4", [("lv", 4)], True),
            ("xi'an", [("xi", None), ("an", None)], False),
        ]
        for text, syllables, toned in rows:
            with self.subTest(text=text):
                self.assertEqual(self.dictionary.parse_pinyin(text), (syllables, toned))
        for text in ("dog", "love", "x1", "ni hao!", "a" * 100):
            with self.subTest(text=text[:10]):
                self.assertIsNone(self.dictionary.parse_pinyin(text)[0])


class SymbolInfoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dictionary = load_dictionary(DATA)

    def test_words_and_characters(self):
        info = self.dictionary.GetSymbolInfo
        self.assertEqual(info("爱")[0][0], "ài")
        self.assertTrue(info("爱")[0][1].startswith("to love"), info("爱"))
        self.assertEqual(info("愛"), info("爱"))
        self.assertEqual(info(" 爱 "), info("爱"))
        # every common reading of a character, the most common first
        self.assertEqual([p for p, _ in info("长")], ["cháng", "zhǎng"])
        self.assertEqual(info("平安")[0][0], "píng ān")
        # a surname entry does not hide the word: 龙 is "dragon" first
        self.assertIn("dragon", info("龙")[0][1])
        # text that is no word: one row per character, the character first
        rows = info("永不放弃")
        self.assertEqual([p for p, _ in rows], ["永 yǒng", "不 bù", "放 fàng", "弃 qì"])
        self.assertTrue(all(m for _, m in rows))
        self.assertEqual([p for p, _ in info("A爱B")], ["ài"])

    def test_bad_input(self):
        info = self.dictionary.GetSymbolInfo
        for text in ("", "   ", "abc", None, 12, '"; DROP TABLE word; --', "a" * 10000, "😀"):
            with self.subTest(text=repr(text)[:20]):
                self.assertEqual(info(text), [])
        self.assertEqual(info(b"\xe7\x88\xb1"), info("爱"))
        long_text = info("爱国" * 5000)
        self.assertEqual(len(long_text), self.dictionary.MAX_INFO_ROWS)
        self.assertEqual(long_text[:2], [("爱 ài", info("爱")[0][1]), ("国 guó", info("国")[0][1])])


class JudgedSetTest(unittest.TestCase):
    """The quality check: for every query of the judged set, the words the
    translation panel lists (AdvanceTranslate's extra word, then GetWords')
    are compared with the words a bilingual speaker chose.  The held-out
    set, never used for tuning, is reported beside it.

    The goals are GOAL_TOP1 and GOAL_TOP5 with every phrase that the
    dictionary holds found first; the ranking reaches them.  The floors
    hold it at what it reaches now (top-1 229, top-5 247 of 252, all 19
    phrases), so that a change that loses ground fails here, and the
    figures are printed with the goals."""

    GOAL_TOP1, GOAL_TOP5 = 0.90, 0.98
    TOP1_FLOOR, TOP5_FLOOR, PHRASE_FLOOR = 0.908, 0.98, 1.0

    @classmethod
    def setUpClass(cls):
        cls.dictionary = load_dictionary(DATA)
        cls.db = sqlite3.connect(os.path.join(DATA, "velmora.db"))

    @classmethod
    def tearDownClass(cls):
        cls.db.close()

    def shown(self, query):
        extra = self.dictionary.AdvanceTranslate(query)
        words = self.dictionary.GetWords(query)
        return ([extra] if extra else []) + [w for w in words if w != extra], words

    def measure(self, rows):
        """(top-1, top-5, GetWords' own top-1, misses at the top) over rows."""
        top1 = top5 = own1 = 0
        misses = []
        for query, _, words in rows:
            shown, own = self.shown(query)
            top1 += shown[:1] != [] and shown[0] in words
            top5 += any(w in words for w in shown[:5])
            own1 += own[:1] != [] and own[0] in words
            if not shown or shown[0] not in words:
                misses.append("%s: %s" % (query, " ".join(shown[:3])))
        return top1, top5, own1, misses

    def has_entry(self, query, words):
        """True when one of the chosen words has a sense holding the phrase."""
        match = " + ".join('"%s"' % t for t in self.dictionary.tokens(query))
        found = self.db.execute(
            "SELECT w.simp FROM sense_fts f JOIN sense s ON s.id = f.rowid "
            "JOIN word w ON w.id = s.word_id WHERE sense_fts MATCH ?", (match,)).fetchall()
        return any(simp in words for simp, in found)

    def test_judged_queries(self):
        judged = judged_set.load()
        with open(os.path.join(ROOT, "tests", "scripts", "heldout_queries.tsv"),
                  encoding="utf-8") as f:
            heldout, faults = judged_set.parse(f)
        self.assertEqual([x for x in faults if "expected at least" not in x], [])
        report = []
        for name, rows in (("judged set", judged), ("held-out set", heldout)):
            top1, top5, own1, misses = self.measure(rows)
            n = len(rows)
            report.append("%s: %d queries, top-1 %d (%.1f %%), top-5 %d (%.1f %%); "
                          "GetWords alone top-1 %d (%.1f %%); goals %.0f %% and %.0f %%" % (
                              name, n, top1, 100.0 * top1 / n, top5, 100.0 * top5 / n,
                              own1, 100.0 * own1 / n, 100 * self.GOAL_TOP1,
                              100 * self.GOAL_TOP5))
            if name == "judged set":
                result = (top1, top5, n, misses)
        sys.stderr.write("\n" + "\n".join(report) + "\nnot first: " +
                         "; ".join(result[3]) + "\n")
        # Phrases that the dictionary holds as a sense of a chosen word: the
        # first word listed is a chosen one.
        held = [(q, words) for q, _, words in judged
                if len(self.dictionary.strip_article(q.split())) > 1 and self.has_entry(q, words)]
        first = [q for q, words in held if self.shown(q)[0][:1] and self.shown(q)[0][0] in words]
        sys.stderr.write("phrases the dictionary holds: %d, found first %d; not first: %s\n" % (
            len(held), len(first), ", ".join(q for q, _ in held if q not in first)))
        top1, top5, n, misses = result
        self.assertGreaterEqual(top1, self.TOP1_FLOOR * n, report[0])
        self.assertGreaterEqual(top5, self.TOP5_FLOOR * n, report[0])
        self.assertGreaterEqual(len(first), self.PHRASE_FLOOR * len(held))


class EcdictReadingTest(unittest.TestCase):
    """The database build reads ECDICT's translation fields into ordered
    (part of speech, word) pairs; everything but plain Chinese words goes."""

    def test_translation_fields(self):
        import build_dictionary
        cases = [
            # Lines by part of speech, in order; "\\n" as ECDICT writes it.
            ("n. 力量, 实力\\nvt. 加强；增强\\na. 强壮的",
             [("n", "力量"), ("n", "实力"), ("v", "加强"), ("v", "增强"), ("a", "强壮")]),
            # Subject-field lines skipped, notes in brackets dropped, items
            # with other characters (为...担心, Latin letters) left out.
            ("n. （布质）面罩；罩(头)\\n[网络] 胡德\\nv. 为...担心, CD播放",
             [("n", "面罩"), ("n", "罩")]),
            # An adverb's 地 goes, a lone 的 stays; a line without a label is "o".
            ("ad. 安静地\\na. 的\\n龙", [("r", "安静"), ("a", "的"), ("o", "龙")]),
            ("", []),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(build_dictionary.ecdict_translations(text), expected)

    def test_capitalised_headword_only_without_lower_case_row(self):
        import build_dictionary
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ecdict.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("word,translation\nTao,n. (道家学说中的)道\nChina,n. 中国\n"
                        "china,n. 瓷器\nUSA,n. 美国\n")
            found = build_dictionary.read_ecdict(path, min_words=1)
        self.assertEqual(found["tao"], [("n", "道")])
        self.assertEqual(found["china"], [("n", "瓷器")])
        self.assertNotIn("usa", found)

    def test_wrong_file_is_refused(self):
        import build_dictionary
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ecdict.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("word,phonetic\nlove,lav\n")
            with redirect_stderr(io.StringIO()) as err, self.assertRaises(SystemExit):
                build_dictionary.read_ecdict(path)
            self.assertIn("not ECDICT's csv", err.getvalue())


class AdvanceTranslateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dictionary = load_dictionary(DATA)

    def test_phrases(self):
        for word, expected in PHRASES:
            with self.subTest(word=word):
                got = self.dictionary.AdvanceTranslate(word)
                listed = self.dictionary.GetWords(word)
                self.assertEqual(got, "" if expected in listed else expected)
                self.assertNotIn(got, listed)

    def test_listed_words_are_not_repeated(self):
        # "thank you": 谢谢 is GetWords' first answer, and "good luck" a set
        # phrase whose renderings GetWords lists, so there is no extra;
        # "see you": the greeting 再见 is not among GetWords' words.
        for word, extra in (("thank you", ""), ("Thank you", ""), ("good luck", ""),
                            ("welcome", ""), ("hello", ""), ("See you!", "再见")):
            with self.subTest(word=word):
                self.assertEqual(self.dictionary.AdvanceTranslate(word), extra)

    def test_plain_words_have_no_extra(self):
        for word in ("love", "water", "dragon", "xyzzy", ""):
            with self.subTest(word=word):
                self.assertEqual(self.dictionary.AdvanceTranslate(word), "")


class MissingDatabaseTest(unittest.TestCase):
    def check_empty(self, data_dir):
        dictionary = load_dictionary(data_dir)
        err = io.StringIO()
        with redirect_stderr(err):
            self.assertEqual(dictionary.GetWords("love"), [])
            self.assertEqual(dictionary.GetWords("ice cream"), [])
            self.assertEqual(dictionary.AdvanceTranslate("hello"), "")
            self.assertEqual(list(dictionary.IterSymbolTree()), [])
            self.assertEqual(dictionary.GetWords("water"), [])
            self.assertEqual(dictionary.GetWords("long2"), [])
            self.assertEqual(dictionary.GetWords("龙"), [])
            self.assertEqual(dictionary.GetSymbolInfo("龙"), [])
        self.assertEqual(err.getvalue().count("dictionary:"), 1, err.getvalue())

    def test_missing_folder(self):
        self.check_empty("/nonexistent/velmora-data")

    def test_corrupt_file(self):
        folder = tempfile.mkdtemp(prefix="velmora-bad-")
        try:
            with open(os.path.join(folder, "velmora.db"), "wb") as f:
                f.write(b"this is not a database" * 100)
            self.check_empty(folder)
        finally:
            shutil.rmtree(folder)

    def test_older_database(self):
        folder = tempfile.mkdtemp(prefix="velmora-old-")
        try:
            db = sqlite3.connect(os.path.join(folder, "velmora.db"))
            db.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)")
            db.execute("INSERT INTO meta VALUES ('schema', '2')")
            db.execute("CREATE TABLE term (term TEXT PRIMARY KEY, words TEXT, exact INTEGER)")
            db.execute("""INSERT INTO term VALUES ('love', '[["\u7231", 1]]', 1)""")
            db.commit()
            db.close()
            self.check_empty(folder)
            dictionary = load_dictionary(folder)
            err = io.StringIO()
            with redirect_stderr(err):
                self.assertEqual(dictionary.GetSymbolInfo("爱"), [])
            self.assertIn("another version of the program", err.getvalue())
        finally:
            shutil.rmtree(folder)

    def test_database_missing_tables(self):
        folder = tempfile.mkdtemp(prefix="velmora-empty-")
        try:
            db = sqlite3.connect(os.path.join(folder, "velmora.db"))
            db.execute("CREATE TABLE meta (key TEXT, value TEXT)")
            db.commit()
            db.close()
            self.check_empty(folder)
        finally:
            shutil.rmtree(folder)

    def test_cli_without_database(self):
        folder = tempfile.mkdtemp(prefix="velmora-nodb-")
        try:
            shutil.copy(os.path.join(SCRIPTS, "crypto.py"), folder)
            shutil.copytree(os.path.join(SCRIPTS, "Libs"), os.path.join(folder, "Libs"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            out = subprocess.run([PYTHON, "crypto.py", "love"], cwd=folder,
                                 capture_output=True, timeout=60)
            self.assertEqual(out.returncode, 0)
            self.assertEqual(out.stdout, b"")
            self.assertIn(b"dictionary unavailable", out.stderr)
        finally:
            shutil.rmtree(folder)

    def test_read_only(self):
        dictionary = load_dictionary(DATA)
        dictionary.GetWords("love")
        with self.assertRaises(sqlite3.OperationalError):
            dictionary._db().execute("CREATE TABLE x (y)")


class HostTree:
    """The host's symbol tree: AddNode, AddSubNode and NodeMoveUp with the
    insertion-point rules of the main window."""

    def __init__(self):
        self.roots, self.parent_of = [], {}
        self.children = collections.defaultdict(list)
        self.insertion = self.insertion_parent = None
        self.next_id = 0

    def _new(self, fields):
        assert len(fields) == 4 and all(isinstance(f, str) for f in fields), fields
        self.next_id += 1
        return (self.next_id,) + tuple(fields)

    def _siblings(self, node):
        p = self.parent_of.get(node)
        return self.roots if p is None else self.children[p]

    def add_node(self, *fields):
        node = self._new(fields)
        if self.insertion is None:
            self.roots.append(node)
            self.parent_of[node] = None
        else:
            sib = self._siblings(self.insertion)
            sib.insert(sib.index(self.insertion) + 1, node)
            self.parent_of[node] = self.parent_of[self.insertion]
        self.insertion = node

    def add_sub_node(self, *fields):
        node = self._new(fields)
        if self.insertion is None:
            self.roots.insert(0, node)
            self.parent_of[node] = None
        else:
            self.children[self.insertion].insert(0, node)
            self.parent_of[node] = self.insertion
        self.insertion_parent = self.insertion
        self.insertion = node

    def preorder(self, nodes=None, depth=0):
        for n in (self.roots if nodes is None else nodes):
            yield depth, n
            yield from self.preorder(self.children[n], depth + 1)

    def node_move_up(self):
        self.insertion = self.insertion_parent
        if self.insertion is None:
            self.insertion_parent = None
            return
        order = [n for _, n in self.preorder()]
        i = order.index(self.insertion)
        self.insertion_parent = order[i - 1] if i > 0 else None


class SymbolTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dictionary = load_dictionary(DATA)
        cls.nodes = list(cls.dictionary.IterSymbolTree())
        db = sqlite3.connect(os.path.join(DATA, "velmora.db"))
        cls.level1 = {r[0] for r in db.execute("SELECT ch FROM chars WHERE tgh_level = 1")}
        cls.all_levels = {r[0] for r in db.execute("SELECT ch FROM chars WHERE tgh_level > 0")}
        db.close()

    def test_host_tree_model(self):
        # the documented examples of the insertion rules
        t = HostTree()
        for call, name in (("n", "A"), ("s", "a1"), ("n", "a2"), ("s", "a2x"),
                           ("u", ""), ("u", ""), ("n", "B")):
            {"n": t.add_node, "s": t.add_sub_node}.get(call, lambda *a: t.node_move_up())(
                name, "", "", "")
        shape = [(d, n[1]) for d, n in t.preorder()]
        self.assertEqual(shape, [(0, "A"), (1, "a1"), (1, "B"), (1, "a2"), (2, "a2x")])

    def test_themes_first(self):
        self.assertEqual(self.nodes[0][0], 0)
        tops = [n[1] for n in self.nodes if n[0] == 0]
        self.assertGreaterEqual(len(tops), 7)
        self.assertTrue(tops[0].startswith("Love"))
        self.assertTrue(any("zodiac" in t for t in tops[:8]))
        self.assertIn("level 1", tops[-3])
        themes = self.nodes[:[n[1] for n in self.nodes].index(tops[-3])]
        leaves = [n for n in themes if n[0] == 1]
        self.assertGreaterEqual(len(leaves), 7 * 10)
        for sym in ("爱", "龙", "福", "春", "一", "水", "德"):
            self.assertIn(sym, [n[2] for n in leaves])

    def test_every_leaf_has_pinyin_and_meaning(self):
        themes_end = [n[1] for n in self.nodes].index(
            [n[1] for n in self.nodes if n[0] == 0][-3])
        for depth, text, symbol, pinyin, meaning in [n for n in self.nodes[:themes_end]
                                                     if n[0] == 1] + [
                n for n in self.nodes if n[0] == 2 and n[2] in self.level1]:
            with self.subTest(symbol=symbol):
                self.assertTrue(pinyin.strip() and meaning.strip(), (text, pinyin, meaning))
                self.assertTrue(text.startswith(symbol + " " + pinyin + " – "), text)
                self.assertNotRegex(pinyin, r"[0-9]")

    def test_standard_characters_once_each(self):
        level_leaves = [n[2] for n in self.nodes if n[0] == 2]
        counts = collections.Counter(level_leaves)
        self.assertEqual(len(self.level1), 3500)
        self.assertEqual(set(counts), self.all_levels)
        self.assertEqual(max(counts.values()), 1)
        # level 1 comes before levels 2 and 3
        first_level2 = min(i for i, n in enumerate(self.nodes)
                           if n[0] == 2 and n[2] not in self.level1)
        last_level1 = max(i for i, n in enumerate(self.nodes)
                          if n[0] == 2 and n[2] in self.level1)
        self.assertLess(last_level1, first_level2)

    def test_known_leaves(self):
        by_symbol = {}
        for n in self.nodes:
            if n[0] > 0:
                by_symbol.setdefault(n[2], n)
        self.assertEqual(by_symbol["爱"][1], "爱 ài – love")
        self.assertEqual(by_symbol["龙"][3], "lóng")
        self.assertEqual(by_symbol["平安"][3], "píng ān")

    def test_fill_through_host_functions(self):
        t = HostTree()
        added = self.dictionary.FillSymbolTree(t.add_node, t.add_sub_node, t.node_move_up,
                                           self.nodes)
        self.assertEqual(added, len(self.nodes))
        rebuilt = [(d, n[1], n[2], n[3], n[4]) for d, n in t.preorder()]
        self.assertEqual(rebuilt, [tuple(n) for n in self.nodes])

    def test_fill_small_shapes(self):
        shapes = [
            [(0, "A"), (1, "a1"), (1, "a2"), (0, "B")],
            [(0, "A"), (1, "G1"), (2, "x"), (2, "y"), (1, "G2"), (2, "z"), (0, "B"), (1, "b")],
            [(0, "A"), (1, "leaf"), (1, "G"), (2, "g1"), (1, "leaf2"), (0, "C")],
            [(0, "A"), (1, "B"), (2, "C"), (3, "D"), (0, "E")],
            [(0, "only")],
        ]
        for shape in shapes:
            with self.subTest(shape=shape):
                nodes = [(d, n, n, "", "") for d, n in shape]
                t = HostTree()
                self.dictionary.FillSymbolTree(t.add_node, t.add_sub_node, t.node_move_up, nodes)
                self.assertEqual([(d, n[1]) for d, n in t.preorder()], shape)


if __name__ == "__main__":
    unittest.main()
