#!/usr/bin/python3
"""Times the dictionary's look-ups: GetWords (with AdvanceTranslate, as the
translation panel calls them) over the judged and held-out query sets and
over 100 common English words, pinyin, Chinese and hostile input, and
GetSymbolInfo; median and worst time per look-up, each query first once
(cold) and then repeated; the database's size; the time to produce all
symbol tree nodes.

usage: bench_getwords.py [DATA_DIR]   (default: build/shell/data)
"""
import importlib.util
import os
import statistics
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import judged_set  # noqa: E402

WORDS = """love dragon water mother father fire moon sun tiger horse dog cat tree mountain
river peace happiness strength friend family home heart dream life beautiful warrior
book eat red big one two three flower rain snow wind sky star sea ocean earth gold
wood metal stone light dark night day morning evening spring summer autumn winter
king queen god spirit soul death war courage honor wisdom truth hope faith luck
wealth health joy sorrow anger fear brave strong child son daughter brother sister
wife husband teacher student school city country china world bird fish snake
monkey rabbit ox pig rooster sheep running dogs families hello thank you""".split()
PINYIN = ["long2", "lóng", "long", "zhong1guo2", "zhōngguó", "zhongguo", "ni3 hao3", "lv4",
          "ai4", "shui3", "huo3", "feng1", "ma", "xi'an"]
CHINESE = ["龙", "龍", "中", "中国", "爱", "永不放弃", "心", "福", "love 爱", "水火"]
HOSTILE = ['"', "'; DROP TABLE term; --", "NEAR(love water)", "love*", "a" * 10000,
           "love " * 2000, "", " ", "\t\n", "😀", '"ice" cream*', "ice-cream"]


def load(data):
    # The scripts import the settings table's module, which the build puts
    # in the Libs folder beside the data folder.
    libs = os.path.join(os.path.dirname(os.path.abspath(data)), "Libs")
    if os.path.isdir(libs) and libs not in sys.path:
        sys.path.insert(0, libs)
    spec = importlib.util.spec_from_file_location("crypto", os.path.join(ROOT, "scripts", "crypto.py"))
    crypto = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(crypto)
    crypto.dictionary.DATA_DIR = data
    return crypto


def panel(crypto, query):
    """What the translation panel asks for one look-up."""
    crypto.GetWords(query)
    crypto.AdvanceTranslate(query)


def timed(label, fn, queries, rounds):
    times = []
    for q in queries:
        for _ in range(rounds):
            t = time.perf_counter()
            fn(q)
            times.append(((time.perf_counter() - t) * 1e3, q))
    ms = sorted(dt for dt, _ in times)
    worst = max(times)
    print("%-44s %4d queries x%-2d median %6.3f ms  p90 %6.3f ms  worst %7.3f ms (%s)" % (
        label, len(queries), rounds, statistics.median(ms), ms[int(len(ms) * 0.9)],
        worst[0], worst[1][:20]))


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "shell", "data")
    crypto = load(data)
    db = os.path.join(data, "velmora.db")
    print("database %s: %.1f MB" % (db, os.path.getsize(db) / 1e6))

    t = time.perf_counter()
    crypto.GetWords("warm up")
    print("database open + first look-up: %.2f ms" % ((time.perf_counter() - t) * 1e3))

    judged = [q for q, _, _ in judged_set.load()]
    with open(os.path.join(ROOT, "tests", "scripts", "heldout_queries.tsv"), encoding="utf-8") as f:
        heldout = [q for q, _, _ in judged_set.parse(f)[0]]
    sets = [("judged set (GetWords + AdvanceTranslate)", lambda q: panel(crypto, q), judged),
            ("held-out set (GetWords + AdvanceTranslate)", lambda q: panel(crypto, q), heldout),
            ("100 common words (GetWords)", crypto.GetWords, WORDS[:100]),
            ("pinyin (GetWords)", crypto.GetWords, PINYIN),
            ("Chinese (GetWords)", crypto.GetWords, CHINESE),
            ("hostile input (GetWords)", crypto.GetWords, HOSTILE),
            ("GetSymbolInfo", crypto.GetSymbolInfo, CHINESE + ["长", "永远", "国"])]
    for label, fn, queries in sets:
        crypto.dictionary.reset_connection()
        crypto.GetWords("warm up")
        timed(label + ", first", fn, queries, 1)
        timed(label + ", repeated", fn, queries, 5)

    t = time.perf_counter()
    nodes = list(crypto.dictionary.IterSymbolTree())
    tree_ms = (time.perf_counter() - t) * 1e3
    count = [0]

    def add(*a):
        count[0] += 1
    t = time.perf_counter()
    crypto.dictionary.FillSymbolTree(add, add, lambda: None, nodes)
    fill_ms = (time.perf_counter() - t) * 1e3
    print("IterSymbolTree: %d nodes in %.2f ms; FillSymbolTree (no-op host): %.2f ms" % (
        len(nodes), tree_ms, fill_ms))


if __name__ == "__main__":
    main()
