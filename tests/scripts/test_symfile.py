# -*- coding: utf-8 -*-
"""Tests of symbol files: the text format of the symfile module, hostile
input, atomic saving, and the document side of the "crypto" script against a
stand-in main window.

Environment:
  VELMORA_SCRIPTS_DIR  folder holding crypto.py (default: scripts/ of the tree)
  PYTHONPATH           the build's Libs folder, with the settings table's module
                       effect_schema (default: build/shell/Libs of the tree)
"""

import importlib.util
import io
import os
import random
import shutil
import stat
import sys
import tempfile
import types
import unittest
from contextlib import redirect_stderr
from unittest import mock

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.environ.get("VELMORA_SCRIPTS_DIR", os.path.join(ROOT, "scripts"))
try:
    import effect_schema
except ImportError:
    sys.path.append(os.path.join(ROOT, "build", "shell", "Libs"))
    import effect_schema


def load_crypto():
    spec = importlib.util.spec_from_file_location("crypto_symfile_under_test",
                                                  os.path.join(SCRIPTS, "crypto.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


crypto = load_crypto()
# The modules crypto.py imported from the Libs folder beside it.
symfile = sys.modules["symfile"]
document = sys.modules["document"]
SymbolFileError = symfile.SymbolFileError

# Every value away from its default, with text that needs escaping.
FULL_STATE = {
    "Text": "  \u56fd\\n\nline two\twith tab\r\n\u2028 ",
    "FontName": "Noto Serif CJK SC",
    "Size": 280,
    "Color": 0x80000008,
    "BackColor": 0x123456,
    "Quality": "aqLow",
    "Style": 7,
    "TexturePicture": "/tmp/some folder/wood [1].bmp",
    "Alpha": 55,
    "Blur": 100,
    "Noise": 255,
    "Spray": 200,
    "Angle": -360,
    "Outline": True,
    "HorzMirror": True,
    "VertMirror": True,
    "Shadow": True,
    "ShadowAlpha": 0,
    "ShadowBlur": 255,
    "ShadowColor": 0x800000FF,
    "ShadowOffsetX": -20,
    "ShadowOffsetY": 20,
    "Gradual": True,
    "GradualStartColor": 0,
    "GradualEndColor": 0xFFFFFF,
    "GradualStyle": "gsCenterToTB",
    "Texture": True,
    "TextureMode": "tmNormal",
}

VALID = symfile.symbol_to_text(FULL_STATE)


def with_line(section, line, base=VALID):
    """base with `line` added right after the header of `section`."""
    marker = "[%s]\n" % section
    assert marker in base
    return base.replace(marker, marker + line + "\n", 1)


def without_key(key, base=VALID):
    return "".join(l for l in base.splitlines(True) if not l.startswith(key + "="))


def replace_key(key, value, base=VALID):
    out = []
    for l in base.splitlines(True):
        out.append("%s=%s\n" % (key, value) if l.startswith(key + "=") else l)
    return "".join(out)


class FormatTest(unittest.TestCase):
    def test_round_trip_of_a_full_state(self):
        self.assertEqual(symfile.parse_symbol_text(VALID), FULL_STATE)
        self.assertEqual(symfile.parse_symbol_text(VALID.encode("utf-8")), FULL_STATE)

    def test_text_values_stay_on_one_line(self):
        symbol = VALID.split("[Symbol]\n")[1].split("\n[Effect]")[0]
        text_lines = [l for l in symbol.splitlines() if l.startswith("Text=")]
        self.assertEqual(len(text_lines), 1)
        self.assertNotIn("\r", VALID)

    def test_effect_keys_are_written_like_the_effect_settings(self):
        effect = VALID.split("[Effect]\n")[1].splitlines()
        keys = [l.split("=")[0] for l in effect if l]
        self.assertEqual(keys, ["Alpha", "Blur", "Noise", "Spray", "Angle", "Outline", "HorzMirror",
                                "VertMirror", "Shadow", "ShadowAlpha", "ShadowBlur", "ShadowColor",
                                "ShadowOffsetX", "ShadowOffsetY", "Gradual", "GradualStartColor",
                                "GradualEndColor", "GradualStyle", "Texture", "TextureMode"])
        for line, expected in (("ShadowColor", "-2147483393"), ("Outline", "1"), ("Angle", "-360"),
                               ("GradualStyle", "5"), ("TextureMode", "3"), ("ShadowOffsetX", "-20")):
            self.assertIn("%s=%s" % (line, expected), effect)

    def test_every_setting_has_its_line_and_its_range(self):
        # Each row of the settings table is a key of its section, and the
        # reader takes exactly the values of the row's file range.
        for setting in effect_schema.SETTINGS:
            with self.subTest(key=setting.key):
                section = VALID.split("[%s]\n" % setting.section)[1].split("\n\n")[0]
                self.assertEqual(len([l for l in section.splitlines()
                                      if l.startswith(setting.key + "=")]), 1)
                state = symfile.parse_symbol_text(without_key(setting.key))
                self.assertEqual(state[setting.key], setting.file_default)
                if setting.kind != effect_schema.INTEGER:
                    continue
                low, high = setting.file_range
                for value in (low, high):
                    self.assertEqual(symfile.parse_symbol_text(
                        replace_key(setting.key, value))[setting.key], value)
                for value in (low - 1, high + 1):
                    with self.assertRaises(SymbolFileError) as cm:
                        symfile.parse_symbol_text(replace_key(setting.key, value))
                    self.assertIn("%s must be in %d..%d" % (setting.key, low, high), str(cm.exception))

    def test_saving_an_invalid_state_is_refused(self):
        for key, value in (("Size", 0), ("Size", 281), ("Alpha", 101), ("Angle", 361),
                           ("ShadowOffsetX", -21), ("Color", 0x1000000), ("Color", 0x80000100),
                           ("Quality", "aqBest"), ("Outline", 1), ("Size", "50"), ("Size", True),
                           ("FontName", "a\nb"), ("Text", "a\0b"), ("Style", -1)):
            with self.subTest(key=key, value=value):
                with self.assertRaises(SymbolFileError) as cm:
                    symfile.symbol_to_text(dict(FULL_STATE, **{key: value}))
                self.assertIn(key, str(cm.exception))

    def test_missing_keys_take_defaults(self):
        text = "[Velmora Symbol]\nVersion=1\n"
        self.assertEqual(symfile.parse_symbol_text(text), symfile.default_symbol_state())
        state = symfile.parse_symbol_text(without_key("ShadowBlur"))
        self.assertEqual(state["ShadowBlur"], 80)
        self.assertEqual(state["Shadow"], True)

    # (name, text, key, expected value)
    TOLERATED = [
        ("unknown key", with_line("Effect", "Glow=12"), "Alpha", 55),
        ("unknown key with junk", with_line("Symbol", "Future=\x7e\\q"), "Size", 280),
        ("unknown section", VALID + "\n[Layers]\nCount=abc\n", "Size", 280),
        ("unknown header key", with_line("Velmora Symbol", "Writer=Velmora 9"), "Size", 280),
        ("older version", replace_key("Version", "1"), "Size", 280),
        ("CRLF line ends", VALID.replace("\n", "\r\n"), "Text", FULL_STATE["Text"]),
        ("BOM", "\ufeff" + VALID, "Size", 280),
        ("comments", "; made by hand\n" + with_line("Symbol", "# note"), "Size", 280),
        ("case of names", VALID.replace("[Symbol]", "[symbol]").replace("Size=", "SIZE="), "Size", 280),
        ("blanks around values", replace_key("Size", " 33 "), "Size", 33),
        ("hex values", replace_key("GradualEndColor", "0x00FF00"), "GradualEndColor", 0xFF00),
        ("dollar hex", replace_key("GradualEndColor", "$ff"), "GradualEndColor", 0xFF),
        ("unsigned system colour", replace_key("Color", "2147483663"), "Color", 0x8000000F),
        ("enum by name", replace_key("TextureMode", "tmCenter"), "TextureMode", "tmCenter"),
        ("quality by ordinal", replace_key("Quality", "3"), "Quality", "aqNone"),
        ("switch as word", replace_key("Outline", "false"), "Outline", False),
        ("duplicate section", VALID + "[Symbol]\n", "Size", 280),
        ("code in text", replace_key("Text", "__import__('os').system('x')"),
         "Text", "__import__('os').system('x')"),
        ("empty text", replace_key("Text", ""), "Text", ""),
    ]

    def test_tolerated_inputs(self):
        for name, text, key, expected in self.TOLERATED:
            with self.subTest(name):
                self.assertEqual(symfile.parse_symbol_text(text)[key], expected)

    # (name, text or bytes, words the message must contain)
    REFUSED = [
        ("empty", "", "empty"),
        ("blank", " \n\n", "empty"),
        ("truncated", VALID[:10], "line 1"),
        ("no header", VALID.replace("[Velmora Symbol]\n", "", 1), "Velmora symbol file"),
        ("other INI", "[Settings]\nAlpha=1\n", "Velmora symbol file"),
        ("key before header", "Version=1\n" + VALID, "line 1"),
        ("no version", without_key("Version"), "Version"),
        ("newer version", replace_key("Version", "99"), "version 99"),
        ("version zero", replace_key("Version", "0"), "Version"),
        ("version text", replace_key("Version", "one"), "Version"),
        ("binary bytes", b"\x00\x01\x02\xff\xfe" * 40, "UTF-8"),
        ("invalid UTF-8", VALID.encode("utf-8").replace(b"Size=280", b"Size=\xc3\x28"), "line 7"),
        ("NUL in a line", replace_key("FontName", "Sim\x00Sun"), "control character"),
        ("escape character", replace_key("Text", "a\x1b[2Jb"), "control character"),
        ("lone CR", replace_key("Text", "a\rb"), "control character"),
        ("size too big", replace_key("Size", "281"), "Size must be in 1..280"),
        ("size zero", replace_key("Size", "0"), "Size"),
        ("alpha over", replace_key("Alpha", "101"), "Alpha"),
        ("noise over", replace_key("Noise", "256"), "Noise"),
        ("spray negative", replace_key("Spray", "-1"), "Spray"),
        ("angle over", replace_key("Angle", "361"), "Angle"),
        ("offset over", replace_key("ShadowOffsetY", "21"), "ShadowOffsetY"),
        ("shadow blur over", replace_key("ShadowBlur", "256"), "ShadowBlur"),
        ("colour over", replace_key("ShadowColor", "16777216"), "ShadowColor"),
        ("system colour over", replace_key("Color", "0x80000100"), "Color"),
        ("colour huge", replace_key("Color", "-99999999999"), "Color"),
        ("enum ordinal over", replace_key("GradualStyle", "6"), "GradualStyle"),
        ("enum ordinal negative", replace_key("TextureMode", "-1"), "TextureMode"),
        ("enum name unknown", replace_key("Quality", "aqUltra"), "Quality"),
        ("switch 2", replace_key("Shadow", "2"), "Shadow"),
        ("float", replace_key("Alpha", "50.5"), "Alpha"),
        ("huge number", replace_key("Noise", "9" * 400), "Noise"),
        ("code as number", replace_key("Size", "__import__('os').system('x')"), "Size"),
        ("expression", replace_key("Size", "2*100"), "Size"),
        ("broken escape", replace_key("Text", "\\u12"), "escape"),
        ("unknown escape", replace_key("Text", "\\x41"), "escape"),
        ("surrogate escape", replace_key("Text", "\\ud800"), "surrogate"),
        ("control escape in name", replace_key("FontName", "a\\nb"), "FontName"),
        ("no equals", with_line("Effect", "Alpha 5"), "Key=Value"),
        ("no key", with_line("Effect", "=5"), "without a key"),
        ("open section", with_line("Effect", "[Broken"), "]"),
        ("duplicate key", with_line("Effect", "Alpha=5"), "twice"),
        ("duplicate key across sections", VALID + "[Effect]\nBlur=3\n", "twice"),
        ("5 MB file", VALID + ";" + "x" * (5 * 1024 * 1024) + "\n", "larger"),
        ("5 MB bytes", VALID.encode() + b";" + b"x" * (5 * 1024 * 1024), "larger"),
        ("not text", 12345, "text"),
    ]

    def test_refused_inputs(self):
        for name, text, words in self.REFUSED:
            with self.subTest(name):
                with self.assertRaises(SymbolFileError) as cm:
                    symfile.parse_symbol_text(text)
                self.assertIn(words, str(cm.exception))

    def test_the_line_is_named(self):
        text = replace_key("Noise", "loud")
        line_no = text.splitlines().index("Noise=loud") + 1
        with self.assertRaises(SymbolFileError) as cm:
            symfile.parse_symbol_text(text)
        self.assertIn("line %d:" % line_no, str(cm.exception))

    def test_nothing_from_a_file_is_run(self):
        probe = "__import__('sys').modules.__setitem__('velmora_probe', 1)"
        for key in ("Text", "FontName", "TexturePicture", "Size", "Quality", "Outline", "Color"):
            try:
                symfile.parse_symbol_text(replace_key(key, probe))
            except SymbolFileError:
                pass
        self.assertNotIn("velmora_probe", sys.modules)

    def test_mutation_fuzz(self):
        rng = random.Random(20240611)
        base = VALID.encode("utf-8")
        lines = base.splitlines(True)
        outcomes = {"parsed": 0, "refused": 0}
        for i in range(3000):
            kind = i % 4
            if kind == 0:
                data = bytearray(base)
                for _ in range(rng.randint(1, 8)):
                    data[rng.randrange(len(data))] = rng.randrange(256)
                data = bytes(data)
            elif kind == 1:
                data = base[:rng.randrange(len(base))]
            elif kind == 2:
                copy = list(lines)
                for _ in range(rng.randint(1, 4)):
                    copy.insert(rng.randrange(len(copy) + 1), rng.choice(lines))
                data = b"".join(copy)
            else:
                copy = list(lines)
                rng.shuffle(copy)
                data = b"".join(copy[:rng.randint(1, len(copy))])
            try:
                state = symfile.parse_symbol_text(data)
            except SymbolFileError:
                outcomes["refused"] += 1
                continue
            # Whatever is accepted is a complete, valid state that saves again.
            self.assertEqual(symfile.validate_symbol_state(state), state)
            self.assertEqual(symfile.parse_symbol_text(symfile.symbol_to_text(state)), state)
            outcomes["parsed"] += 1
        self.assertGreater(outcomes["parsed"], 0)
        self.assertGreater(outcomes["refused"], 0)


class FileTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-symtest-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def test_write_and_read_back(self):
        target = self.path("a.sym")
        symfile.write_text_atomic(target, VALID)
        self.assertEqual(symfile.read_symbol_file(target), FULL_STATE)
        self.assertEqual(os.listdir(self.dir), ["a.sym"])

    def test_save_into_a_missing_folder_fails_with_the_path(self):
        blocker = self.write("plain-file", b"keep")
        for target in (os.path.join(blocker, "x.sym"), self.path("missing/x.sym")):
            with self.subTest(target=target):
                with self.assertRaises(SymbolFileError) as cm:
                    symfile.write_text_atomic(target, VALID)
                self.assertIn(target, str(cm.exception))
        with open(blocker, "rb") as f:
            self.assertEqual(f.read(), b"keep")

    def test_failed_write_leaves_the_old_file_and_no_temporary(self):
        target = self.write("old.sym", b"old contents")
        for failing in ("replace", "fsync"):
            with self.subTest(failing):
                with mock.patch.object(crypto.os, failing,
                                       side_effect=OSError(28, "No space left on device")):
                    with self.assertRaises(SymbolFileError) as cm:
                        symfile.write_text_atomic(target, VALID)
                self.assertIn("No space left", str(cm.exception))
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), b"old contents")
                self.assertEqual(os.listdir(self.dir), ["old.sym"])

    def test_saving_over_a_folder_fails(self):
        os.mkdir(self.path("folder.sym"))
        with self.assertRaises(SymbolFileError):
            symfile.write_text_atomic(self.path("folder.sym"), VALID)
        self.assertTrue(os.path.isdir(self.path("folder.sym")))

    def test_replacing_keeps_the_file_mode(self):
        target = self.write("mode.sym", b"x")
        os.chmod(target, 0o640)
        symfile.write_text_atomic(target, VALID)
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)

    def test_links_are_written_through_and_stay_links(self):
        os.mkdir(self.path("sub"))
        real = self.write("sub/real.sym", b"old")
        os.chmod(real, 0o600)
        rows = (("absolute", "abs.sym", real, real),
                ("relative to the link's folder", "rel.sym", "sub/real.sym", real),
                ("dangling: the file is made", "new.sym", "sub/made.sym", self.path("sub/made.sym")))
        for name, link, points, target in rows:
            with self.subTest(name):
                os.symlink(points, self.path(link))
                symfile.write_text_atomic(self.path(link), VALID)
                self.assertTrue(os.path.islink(self.path(link)))
                self.assertEqual(os.readlink(self.path(link)), points)
                self.assertEqual(symfile.read_symbol_file(target), FULL_STATE)
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o600)
        self.assertEqual(sorted(os.listdir(self.path("sub"))), ["made.sym", "real.sym"])

    def test_targets_that_are_not_regular_files_are_refused(self):
        os.mkfifo(self.path("pipe.sym"))
        # A device node of our own where the system allows it: a write that
        # wrongly replaced it must not hit a real device.
        try:
            os.mknod(self.path("device.sym"), stat.S_IFCHR | 0o600, os.makedev(1, 3))
            device = [(self.path("device.sym"), "not a regular file")]
        except OSError:
            device = []
        os.mkdir(self.path("folder"))
        os.symlink("folder", self.path("to-folder.sym"))
        os.symlink("loop-b", self.path("loop-a.sym"))
        os.symlink("loop-a.sym", self.path("loop-b"))
        before = sorted(os.listdir(self.dir))
        for path, words in [(self.path("pipe.sym"), "not a regular file"),
                            (self.path("to-folder.sym"), "folder"), (self.path("folder"), "folder"),
                            (self.path("loop-a.sym"), "symbolic links")] + device:
            with self.subTest(path=path):
                with self.assertRaises(SymbolFileError) as cm:
                    symfile.write_text_atomic(path, VALID)
                self.assertIn(path, str(cm.exception))
                self.assertIn(words, str(cm.exception))
        self.assertEqual(sorted(os.listdir(self.dir)), before)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("pipe.sym")).st_mode))

    def test_reading_refuses_what_is_not_a_symbol_file(self):
        big = self.path("big.sym")
        with open(big, "wb") as f:
            f.write(VALID.encode())
            f.truncate(5 * 1024 * 1024)
        fifo = self.path("pipe.sym")
        os.mkfifo(fifo)
        for path, words in ((big, "larger"), (fifo, "not a regular file"), (self.dir, "Is a directory"),
                            (self.path("absent.sym"), "No such file")):
            with self.subTest(path=path):
                with self.assertRaises(SymbolFileError) as cm:
                    symfile.read_symbol_file(path)
                self.assertIn(words, str(cm.exception))
                self.assertIn(path, str(cm.exception))

    def test_extract_filename(self):
        for path, caption in (("/home/u/Love.sym", "Love - Velmora"),
                              ("/home/u/Love.SYM", "Love - Velmora"),
                              ("/home/u/a.b.sym", "a.b - Velmora"),
                              ("/home/u/notes.txt", "notes.txt - Velmora"),
                              ("relative/\u9f99.sym", "\u9f99 - Velmora"),
                              ("/home/u/.sym", ".sym - Velmora"),
                              ("/home/u/bad\nname.sym", "bad?name - Velmora"),
                              ("", "Velmora")):
            with self.subTest(path=path):
                self.assertEqual(crypto.ExtractFilename(path), caption)

    def test_get_temp_file_name(self):
        del crypto._TEMP_FILES[:]
        paths = [crypto.GetTempFileName(".bmp"), crypto.GetTempFileName(".bmp"),
                 crypto.GetTempFileName("png")]
        self.addCleanup(lambda: [os.unlink(p) for p in paths if os.path.exists(p)])
        self.assertEqual(crypto._TEMP_FILES, paths)
        self.assertEqual(len(set(paths)), 3)
        for p, ext in zip(paths, (".bmp", ".bmp", ".png")):
            self.assertTrue(os.path.isfile(p))
            self.assertEqual(os.path.dirname(p), tempfile.gettempdir())
            self.assertTrue(os.path.basename(p).startswith("velmora-"))
            self.assertTrue(p.endswith(ext))
        for bad in ("/../x", ".b\x00mp", "." + "x" * 40):
            with self.subTest(bad=bad):
                with self.assertRaises(ValueError):
                    crypto.GetTempFileName(bad)
        self.assertEqual(len(crypto._TEMP_FILES), 3)


# --- A stand-in for the host's MainForm -----------------------------------------

class Node:
    """An object with attributes whose writes are logged as "Path.Name"."""

    def __init__(self, log, path, **values):
        object.__setattr__(self, "_log", log)
        object.__setattr__(self, "_path", path)
        object.__setattr__(self, "_fail_on", None)
        for k, v in values.items():
            object.__setattr__(self, k, v)

    def __setattr__(self, name, value):
        if not hasattr(self, name):
            raise AttributeError("Unknown attribute \"%s\"" % name)
        if self._fail_on == name:
            raise RuntimeError("set failed")
        self._log.append(("%s.%s" % (self._path, name), value))
        object.__setattr__(self, name, value)


def signed(color):
    return color - 0x100000000 if color >= 0x80000000 else color


def make_form(with_preview=True):
    """The main window's label with the start settings, colours read back the
    way the bridge does (system colours negative), enumerations by name."""
    log = []
    shadow = Node(log, "Shadow", Enabled=False, Alpha=70, Blur=88, Color=0x444444, OffsetX=8, OffsetY=1)
    gradual = Node(log, "Gradual", Enabled=False, StartColor=0xFFFFFF, EndColor=0, Style="gsLeftToRight")
    texture = Node(log, "Texture", Enabled=False, Mode="tmTiled")
    fx = Node(log, "FontEffect", Alpha=100, Blur=0, Noise=0, Spray=0, Angle=0, Outline=False,
              HorzMirror=False, VertMirror=False, Shadow=shadow, Gradual=gradual, Texture=texture)
    effect = Node(log, "Effect", Quality="aqHigh", BackColor=signed(0x8000000F), FontEffect=fx)
    font = Node(log, "Font", Name="MS Sans Serif", Height=-133, Color=signed(0x80000008))
    label = Node(log, "FxLabel1", Caption="\u56fd", Font=font, Effect=effect)
    form = Node(log, "MainForm", FxLabel1=label)
    if with_preview:
        object.__setattr__(form, "imTexturePreview", Node(log, "imTexturePreview", fileName=""))
    return form, log


class HostTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-symhost-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.calls = []
        hooks = document.hooks
        for name, fn in (("refresh", lambda: self.calls.append("RefreshControl")),
                         ("set_style", lambda i: self.calls.append(("SetFontIndex", i))),
                         ("get_style", lambda: 4)):
            self.assertIsNone(getattr(hooks, name))
            setattr(hooks, name, fn)
            self.addCleanup(setattr, hooks, name, None)
        self.picture = os.path.join(self.dir, "wood.bmp")
        with open(self.picture, "wb") as f:
            f.write(b"BM")

    def use_form(self, form):
        spam = types.ModuleType("spam")
        spam.MainForm = form
        patcher = mock.patch.dict(sys.modules, {"spam": spam})
        patcher.start()
        self.addCleanup(patcher.stop)

    def edited_form(self):
        form, log = make_form()
        label = form.FxLabel1
        fx = label.Effect.FontEffect
        label.Font.Name = "Noto Sans CJK SC"
        label.Font.Height = -90
        label.Font.Color = 0x0000FF
        label.Effect.Quality = "aqLow"
        label.Effect.BackColor = 0x00FF00
        fx.Alpha, fx.Blur, fx.Noise, fx.Spray, fx.Angle = 60, 10, 200, 150, -45
        fx.Outline, fx.VertMirror = True, True
        fx.Shadow.Enabled, fx.Shadow.Color, fx.Shadow.OffsetX = True, signed(0x80000005), -7
        fx.Gradual.Enabled, fx.Gradual.Style = True, "gsCenterToLR"
        fx.Texture.Enabled, fx.Texture.Mode = True, "tmStretched"
        form.imTexturePreview.fileName = self.picture
        del log[:]
        return form

    def test_save_then_load_gives_the_same_symbol(self):
        source = self.edited_form()
        self.use_form(source)
        path = os.path.join(self.dir, "love.sym")
        self.assertTrue(crypto.SaveSymFile(path, "\u7231\nline"))
        saved = symfile.read_symbol_file(path)
        self.assertEqual(saved["Text"], "\u7231\nline")
        self.assertEqual(saved["Size"], 90)
        self.assertEqual(saved["Style"], 4)
        self.assertEqual(saved["ShadowColor"], 0x80000005)
        self.assertEqual(saved["TexturePicture"], "wood.bmp")  # beside the file: relative

        target, log = make_form()
        self.use_form(target)
        self.assertTrue(crypto.LoadSymFile(path))
        expected = document.collect_symbol_state(source, "\u7231\nline")
        self.assertEqual(document.collect_symbol_state(target), expected)
        self.assertEqual(target.FxLabel1.Font.Height, -90)
        self.assertEqual(target.imTexturePreview.fileName, self.picture)
        self.assertEqual(self.calls, [("SetFontIndex", 4), "RefreshControl"])
        self.assertEqual(document.LastLoadWarnings(), [])

    def test_switched_groups_change_silently(self):
        # Shadow on -> off: switched off before its values; gradient off -> on:
        # switched on after its values.
        source, _ = make_form()
        source.FxLabel1.Effect.FontEffect.Gradual.Enabled = True
        source.FxLabel1.Effect.FontEffect.Gradual.EndColor = 0x0000FF
        self.use_form(source)
        path = os.path.join(self.dir, "order.sym")
        crypto.SaveSymFile(path, "x")
        target, log = make_form()
        target.FxLabel1.Effect.FontEffect.Shadow.Enabled = True
        del log[:]
        self.use_form(target)
        crypto.LoadSymFile(path)
        names = [n for n, _ in log]
        self.assertLess(names.index("Shadow.Enabled"), names.index("Shadow.Alpha"))
        self.assertGreater(names.index("Gradual.Enabled"), names.index("Gradual.EndColor"))
        self.assertEqual(target.FxLabel1.Effect.FontEffect.Gradual.EndColor, 0x0000FF)

    def test_missing_texture_picture_is_reported_and_the_rest_loads(self):
        self.use_form(self.edited_form())
        path = os.path.join(self.dir, "tex.sym")
        crypto.SaveSymFile(path, "\u6728")
        os.unlink(self.picture)
        target, _ = make_form()
        self.use_form(target)
        err = io.StringIO()
        with redirect_stderr(err):
            self.assertTrue(crypto.LoadSymFile(path))
        self.assertIn(self.picture, err.getvalue())
        self.assertEqual(len(document.LastLoadWarnings()), 1)
        self.assertEqual(target.FxLabel1.Caption, "\u6728")
        self.assertEqual(target.FxLabel1.Effect.FontEffect.Texture.Mode, "tmStretched")
        self.assertEqual(target.imTexturePreview.fileName, "")

    def test_a_refused_file_changes_nothing(self):
        target, log = make_form()
        self.use_form(target)
        bad = os.path.join(self.dir, "bad.sym")
        with open(bad, "w") as f:
            f.write(replace_key("Angle", "720"))
        for path in (bad, os.path.join(self.dir, "absent.sym")):
            with self.subTest(path=path):
                with self.assertRaises(SymbolFileError) as cm:
                    crypto.LoadSymFile(path)
                self.assertIn(path, str(cm.exception))
        self.assertEqual(log, [])
        self.assertEqual(self.calls, [])

    def test_a_failure_while_applying_puts_the_old_symbol_back(self):
        self.use_form(self.edited_form())
        path = os.path.join(self.dir, "half.sym")
        crypto.SaveSymFile(path, "\u534a")
        target, _ = make_form()
        before = document.collect_symbol_state(target)
        object.__setattr__(target.FxLabel1.Effect.FontEffect.Gradual, "_fail_on", "StartColor")
        self.use_form(target)
        with self.assertRaises(RuntimeError):
            crypto.LoadSymFile(path)
        object.__setattr__(target.FxLabel1.Effect.FontEffect.Gradual, "_fail_on", None)
        self.assertEqual(document.collect_symbol_state(target), before)
        self.assertEqual(self.calls, [])

    def test_window_without_picture_box_or_gui_functions(self):
        for name in ("refresh", "set_style", "get_style"):
            setattr(document.hooks, name, None)
        form, _ = make_form(with_preview=False)
        self.use_form(form)
        path = os.path.join(self.dir, "plain.sym")
        self.assertTrue(crypto.SaveSymFile(path, "\u56fd"))
        state = symfile.read_symbol_file(path)
        self.assertEqual((state["Style"], state["TexturePicture"]), (0, ""))
        self.assertTrue(crypto.LoadSymFile(path))

    def test_out_of_range_label_values_still_save_a_loadable_file(self):
        form, _ = make_form()
        fx = form.FxLabel1.Effect.FontEffect
        fx.Alpha, fx.Shadow.OffsetX = 250, -100
        form.FxLabel1.Font.Height = -400
        self.use_form(form)
        path = os.path.join(self.dir, "wide.sym")
        crypto.SaveSymFile(path, "x")
        state = symfile.read_symbol_file(path)
        self.assertEqual((state["Alpha"], state["ShadowOffsetX"], state["Size"]), (100, -20, 280))

    def test_texture_picture_is_named_relative_to_the_file_folder(self):
        os.makedirs(os.path.join(self.dir, "album", "pics"))
        elsewhere = tempfile.mkdtemp(prefix="velmora-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere)
        sym = os.path.join(self.dir, "album", "a.sym")
        cwd = os.getcwd()
        os.chdir(elsewhere)  # saving and reading never look at the current folder
        self.addCleanup(os.chdir, cwd)
        rows = (("beside the file", os.path.join(self.dir, "album", "wood.png"), "wood.png"),
                ("in a folder under it", os.path.join(self.dir, "album", "pics", "wood.png"),
                 os.path.join("pics", "wood.png")),
                ("outside: absolute", os.path.join(elsewhere, "wood.png"), os.path.join(elsewhere, "wood.png")),
                ("the folder above: absolute", os.path.join(self.dir, "wood.png"), os.path.join(self.dir, "wood.png")))
        for name, picture, stored in rows:
            with self.subTest(name):
                with open(picture, "wb") as f:
                    f.write(b"BM")
                source = self.edited_form()
                source.imTexturePreview.fileName = picture
                self.use_form(source)
                crypto.SaveSymFile(sym, "x")
                self.assertEqual(symfile.read_symbol_file(sym)["TexturePicture"], stored)
                target, _ = make_form()
                self.use_form(target)
                self.assertTrue(crypto.LoadSymFile(sym))
                self.assertEqual(target.imTexturePreview.fileName, picture)
        # The file and its pictures move together.
        moved = os.path.join(elsewhere, "moved")
        shutil.move(os.path.join(self.dir, "album"), moved)
        source = self.edited_form()
        source.imTexturePreview.fileName = os.path.join(moved, "pics", "wood.png")
        self.use_form(source)
        crypto.SaveSymFile(os.path.join(moved, "a.sym"), "x")
        shutil.move(moved, os.path.join(self.dir, "back"))
        target, _ = make_form()
        self.use_form(target)
        self.assertTrue(crypto.LoadSymFile(os.path.join(self.dir, "back", "a.sym")))
        self.assertEqual(target.imTexturePreview.fileName, os.path.join(self.dir, "back", "pics", "wood.png"))

    def test_relative_picture_name_is_read_against_the_file_folder_not_the_current_one(self):
        os.mkdir(os.path.join(self.dir, "doc"))
        sym = os.path.join(self.dir, "doc", "hand.sym")
        with open(sym, "w") as f:
            f.write(replace_key("TexturePicture", "../wood.bmp"))
        cwd = os.getcwd()
        os.chdir(tempfile.gettempdir())
        self.addCleanup(os.chdir, cwd)
        target, _ = make_form()
        self.use_form(target)
        self.assertTrue(crypto.LoadSymFile(sym))
        self.assertEqual(target.imTexturePreview.fileName, self.picture)

    def test_save_failure_keeps_the_old_file(self):
        self.use_form(make_form()[0])
        blocker = os.path.join(self.dir, "blocker")
        with open(blocker, "w") as f:
            f.write("old")
        with self.assertRaises(SymbolFileError) as cm:
            crypto.SaveSymFile(os.path.join(blocker, "x.sym"), "x")
        self.assertIn(os.path.join(blocker, "x.sym"), str(cm.exception))
        with open(blocker) as f:
            self.assertEqual(f.read(), "old")


if __name__ == "__main__":
    unittest.main()
