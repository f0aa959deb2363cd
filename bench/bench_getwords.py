#!/usr/bin/python3
"""GetWords over 100 common English words (median and worst time per
look-up, first call per word and repeated) and the time to produce all
symbol tree nodes.

usage: bench_getwords.py [DATA_DIR]   (default: build-data/shell/data)
"""
import importlib.util
import os
import statistics
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
WORDS = """love dragon water mother father fire moon sun tiger horse dog cat tree mountain
river peace happiness strength friend family home heart dream life beautiful warrior
book eat red big one two three flower rain snow wind sky star sea ocean earth gold
wood metal stone light dark night day morning evening spring summer autumn winter
king queen god spirit soul death war courage honor wisdom truth hope faith luck
wealth health joy sorrow anger fear brave strong child son daughter brother sister
wife husband teacher student school city country china world bird fish snake
monkey rabbit ox pig rooster sheep running dogs families hello thank you""".split()
PHRASES = ["ice cream", "good luck", "thank you", "happy birthday", "best friend"]


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-data", "shell", "data")
    spec = importlib.util.spec_from_file_location("crypto", os.path.join(ROOT, "scripts", "crypto.py"))
    crypto = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(crypto)
    crypto.DATA_DIR = data

    t = time.perf_counter()
    crypto.GetWords("warm up")
    open_ms = (time.perf_counter() - t) * 1e3

    words = WORDS[:100]
    for label, rounds in (("first look-up", 1), ("repeated x20", 20)):
        times = []
        for w in words:
            for _ in range(rounds):
                t = time.perf_counter()
                crypto.GetWords(w)
                times.append(((time.perf_counter() - t) * 1e3, w))
        ms = [dt for dt, _ in times]
        worst = max(times)
        print("GetWords, %d words, %s: median %.3f ms, worst %.3f ms (%s)" % (
            len(words), label, statistics.median(ms), worst[0], worst[1]))
        if rounds == 1:
            crypto.reset_connection()
            crypto.GetWords("warm up")

    times = []
    for p in PHRASES:
        t = time.perf_counter()
        crypto.GetWords(p)
        times.append((time.perf_counter() - t) * 1e3)
    print("GetWords, %d phrases (FTS5): median %.3f ms, worst %.3f ms" % (
        len(PHRASES), statistics.median(times), max(times)))

    t = time.perf_counter()
    nodes = list(crypto.IterSymbolTree())
    tree_ms = (time.perf_counter() - t) * 1e3
    count = [0]

    def add(*a):
        count[0] += 1
    t = time.perf_counter()
    crypto.FillSymbolTree(add, add, lambda: None, nodes)
    fill_ms = (time.perf_counter() - t) * 1e3
    print("database open + first look-up: %.2f ms" % open_ms)
    print("IterSymbolTree: %d nodes in %.2f ms; FillSymbolTree (no-op host): %.2f ms" % (
        len(nodes), tree_ms, fill_ms))


if __name__ == "__main__":
    main()
