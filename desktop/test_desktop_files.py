"""Checks the desktop integration files with the validators of the desktop
tools, and the install rules by installing them into a scratch prefix.

Run by CTest from this folder; the environment names the scripts folder,
the build folder, cmake and the install folders (see CMakeLists.txt).
"""

import configparser
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import debian.copyright

HERE = os.path.dirname(os.path.abspath(__file__))
APP_ID = "org.velmora.Velmora"
MIME_TYPE = "application/x-velmora-symbol"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
MAN_PAGES = ("velmora.1", "velmora-render.1")
SVG_NS = "{http://www.w3.org/2000/svg}"
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"

sys.path.insert(0, os.environ["VELMORA_SCRIPTS_DIR"])
import crypto  # noqa: E402  (the scripts folder is known only at run time)
import symfile  # noqa: E402  (from the Libs folder that crypto puts on the path)


def run(args, env=None):
    """Runs a command; returns (exit code, stdout, stderr)."""
    done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)
    return done.returncode, done.stdout, done.stderr


def source(name):
    return os.path.join(HERE, name)


def read_desktop_entry():
    parser = configparser.ConfigParser(interpolation=None, comment_prefixes=("#",))
    parser.optionxform = str
    parser.read(source(APP_ID + ".desktop"), encoding="utf-8")
    return parser["Desktop Entry"]


def png_header(path):
    """(width, height, colour type) from a PNG's IHDR chunk."""
    with open(path, "rb") as f:
        data = f.read(33)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError("%s is not a PNG file" % path)
    width, height = struct.unpack(">II", data[16:24])
    return width, height, data[25]


class Installed:
    """The files installed by `cmake --install --component desktop` into a
    scratch prefix, shared by the tests that need an installed tree."""

    root = None

    @classmethod
    def prefix(cls):
        if cls.root is None:
            cls.root = tempfile.mkdtemp(prefix="velmora-desktop-")
            code, out, err = run([os.environ["VELMORA_CMAKE"], "--install", os.environ["VELMORA_BINARY_DIR"],
                                  "--component", "desktop", "--prefix", os.path.join(cls.root, "usr")])
            if code != 0:
                raise AssertionError("cmake --install failed:\n" + out + err)
        return os.path.join(cls.root, "usr")

    @classmethod
    def remove(cls):
        if cls.root is not None:
            shutil.rmtree(cls.root)
            cls.root = None


def tearDownModule():
    Installed.remove()


class ValidatorTest(unittest.TestCase):
    def test_desktop_entry_is_valid_and_names_the_other_files(self):
        code, out, err = run(["desktop-file-validate", source(APP_ID + ".desktop")])
        self.assertEqual((code, out + err), (0, ""))
        entry = read_desktop_entry()
        self.assertEqual(entry["Exec"], "velmora %f")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertIn(MIME_TYPE, entry["MimeType"].split(";"))
        self.assertIn("Graphics", entry["Categories"].split(";"))

    def test_metainfo_is_valid_in_strict_mode(self):
        # Strict mode fails on warnings and infos; pedantic notes remain
        # (the component ID has capitals, as reverse-DNS IDs of desktop
        # applications usually do).
        code, out, err = run(["appstreamcli", "validate", "--no-net", "--strict", source(APP_ID + ".metainfo.xml")])
        self.assertEqual(code, 0, out + err)
        root = ET.parse(source(APP_ID + ".metainfo.xml")).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("launchable"), APP_ID + ".desktop")
        self.assertEqual(root.findtext("metadata_license"), "CC0-1.0")
        self.assertEqual(root.findtext("project_license"), "GPL-3.0-or-later")
        self.assertEqual(sorted(b.text for b in root.iter("binary")), ["velmora", "velmora-render"])
        self.assertIsNone(root.find("screenshots"))

    def test_installed_tree_is_valid(self):
        # Checks the metainfo against the installed tree: its launchable
        # desktop entry must be where the desktop looks for it.
        code, out, err = run(["appstreamcli", "validate-tree", "--no-net", "--strict", os.path.dirname(Installed.prefix())])
        self.assertEqual(code, 0, out + err)

    def test_manual_pages_format_without_warnings(self):
        # man's seccomp sandbox is off: some containers refuse it, and the
        # pages here are trusted.
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_DISABLE_SECCOMP="1")
        for page in MAN_PAGES:
            with self.subTest(page=page):
                code, out, err = run(["groff", "-man", "-ww", "-z", "-K", "utf8", source(page)])
                self.assertEqual((code, err), (0, ""))
                code, out, err = run(["man", "--warnings", "-l", source(page)], env=env)
                self.assertEqual((code, err), (0, ""))
                self.assertIn("SYNOPSIS", out)
                # The NAME line must be one that the manual index can read.
                code, out, err = run(["lexgrog", source(page)])
                self.assertEqual(code, 0, out + err)
                self.assertIn('"%s - ' % page[:-2], out)

    def test_render_page_describes_every_effect_key_of_the_settings_table(self):
        # Each effect row is named in a paragraph of EFFECT KEYS that gives
        # the range of a number or the last ordinal of an enumeration.
        import effect_schema
        with open(source("velmora-render.1"), encoding="utf-8") as f:
            section = f.read().split(".SH EFFECT KEYS")[1].split("\n.SH ")[0]
        paragraphs = section.split("\n.TP")
        for setting in effect_schema.SETTINGS:
            if setting.section != effect_schema.EFFECT:
                continue
            with self.subTest(key=setting.key):
                named = [p for p in paragraphs
                         if setting.key in p.split("\n")[1].replace(",", " ").replace('"', " ").split()]
                self.assertEqual(len(named), 1)
                text = named[0].replace("\\-", "-")
                if setting.kind == effect_schema.INTEGER:
                    self.assertIn("%d to %d" % setting.value_range, text)
                elif setting.kind == effect_schema.ENUMERATION:
                    self.assertIn("%d " % (len(setting.choices) - 1), text)


class MimeTypeTest(unittest.TestCase):
    """The MIME type as the desktop sees it once installed: a database is
    compiled from the installed package file alone, then files are typed by
    GIO with that database and the system's in its search path."""

    @classmethod
    def setUpClass(cls):
        package = os.path.join(Installed.prefix(), os.environ["VELMORA_INSTALL_DATADIR"], "mime", "packages",
                               APP_ID + ".xml")
        cls.data_home = tempfile.mkdtemp(prefix="velmora-mime-home-")
        cls.data_dir = tempfile.mkdtemp(prefix="velmora-mime-data-")
        cls.files = tempfile.mkdtemp(prefix="velmora-mime-files-")
        os.makedirs(os.path.join(cls.data_dir, "mime", "packages"))
        shutil.copy(package, os.path.join(cls.data_dir, "mime", "packages"))
        cls.env = dict(os.environ, XDG_DATA_HOME=cls.data_home, XDG_DATA_DIRS=cls.data_dir + ":/usr/share")
        code, out, err = run(["update-mime-database", os.path.join(cls.data_dir, "mime")], env=cls.env)
        if code != 0 or err:
            raise AssertionError("update-mime-database:\n" + out + err)

    @classmethod
    def tearDownClass(cls):
        for folder in (cls.data_home, cls.data_dir, cls.files):
            shutil.rmtree(folder)

    def content_type(self, name, data):
        path = os.path.join(self.files, name)
        with open(path, "wb") as f:
            f.write(data)
        code, out, err = run(["gio", "info", "--attributes=standard::content-type", path], env=self.env)
        self.assertEqual(code, 0, err)
        for line in out.splitlines():
            if "standard::content-type:" in line:
                return line.split(":", 3)[-1].strip()
        raise AssertionError("no content type for %s:\n%s" % (name, out))

    def test_symbol_files_are_recognised_by_name_and_by_first_line(self):
        symbol = symfile.symbol_to_text({"Text": "\u56fd"}).encode("utf-8")
        cases = (
            # name, content, expected type
            ("written.sym", symbol, MIME_TYPE),
            ("written-without-extension", symbol, MIME_TYPE),
            ("with-byte-order-mark", b"\xef\xbb\xbf" + symbol, MIME_TYPE),
            ("other-ini-file", b"[Effect]\nAlpha=100\n", "text/plain"),
            ("plain-text", b"Velmora Symbol\n", "text/plain"),
        )
        for name, data, expected in cases:
            with self.subTest(name=name):
                self.assertEqual(self.content_type(name, data), expected)

    def test_type_is_text_with_comment_and_glob(self):
        root = ET.parse(source(APP_ID + ".xml")).getroot()
        (mime,) = root.findall(MIME_NS + "mime-type")
        self.assertEqual(mime.get("type"), MIME_TYPE)
        self.assertEqual(mime.find(MIME_NS + "sub-class-of").get("type"), "text/plain")
        self.assertEqual([g.get("pattern") for g in mime.findall(MIME_NS + "glob")], ["*.sym"])
        self.assertTrue(mime.findtext(MIME_NS + "comment"))


class IconTest(unittest.TestCase):
    def test_png_sizes_are_square_rgba_renderings(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = source(os.path.join("icons", "%dx%d" % (size, size), APP_ID + ".png"))
                self.assertEqual(png_header(path), (size, size, 6))

    def test_drawings_are_paths_not_text(self):
        # The drawings must not depend on an installed font.
        drawings = [n for n in os.listdir(source("icons")) if n.endswith(".svg")]
        self.assertIn(APP_ID + ".svg", drawings)
        for name in drawings:
            with self.subTest(drawing=name):
                root = ET.parse(source(os.path.join("icons", name))).getroot()
                self.assertEqual(root.tag, SVG_NS + "svg")
                self.assertTrue(root.get("viewBox"))
                self.assertEqual([e.tag for e in root.iter() if e.tag in (SVG_NS + "text", SVG_NS + "image")], [])


class InstallTest(unittest.TestCase):
    def test_install_places_every_file_in_the_standard_folders(self):
        prefix = Installed.prefix()
        data = os.environ["VELMORA_INSTALL_DATADIR"]
        man = os.environ["VELMORA_INSTALL_MANDIR"]
        expected = {
            data + "/applications/" + APP_ID + ".desktop",
            data + "/metainfo/" + APP_ID + ".metainfo.xml",
            data + "/mime/packages/" + APP_ID + ".xml",
            data + "/icons/hicolor/scalable/apps/" + APP_ID + ".svg",
            data + "/doc/velmora/copyright",
            man + "/man1/velmora.1.gz",
            man + "/man1/velmora-render.1.gz",
        }
        expected |= {"%s/icons/hicolor/%dx%d/apps/%s.png" % (data, s, s, APP_ID) for s in ICON_SIZES}
        installed = set()
        for folder, _dirs, names in os.walk(prefix):
            installed |= {os.path.relpath(os.path.join(folder, n), prefix) for n in names}
        self.assertEqual(installed, expected)
        # The installed pages are the pages, compressed without a name or
        # time stamp (gzip -n), as Debian's policy asks.
        for page in MAN_PAGES:
            with self.subTest(page=page):
                with open(os.path.join(prefix, man, "man1", page + ".gz"), "rb") as f:
                    packed = f.read()
                self.assertEqual(packed[4:8], b"\0\0\0\0")  # no time stamp
                self.assertFalse(packed[3] & 0x08)  # no file name
                with open(source(page), "rb") as f:
                    self.assertEqual(gzip.decompress(packed), f.read())


class LicenceTest(unittest.TestCase):
    def test_copyright_file_is_machine_readable_and_complete(self):
        with open(source("copyright"), encoding="utf-8") as f:
            record = debian.copyright.Copyright(f, strict=True)
        texts = {p.license.synopsis for p in record.all_license_paragraphs()}
        for files in record.all_files_paragraphs():
            for name in files.license.synopsis.replace(" or ", " and ").split(" and "):
                with self.subTest(files=files.files, licence=name):
                    self.assertIn(name, texts)
        cases = (
            ("shell/main.cpp", "GPL-3+"),
            ("usr/share/velmora/data/velmora.db", "CC-BY-SA-4.0 and Unicode-DFS-2016 and Expat"),
            ("usr/share/metainfo/" + APP_ID + ".metainfo.xml", "CC0-1.0"),
        )
        for path, licence in cases:
            with self.subTest(path=path):
                self.assertEqual(record.find_files_paragraph(path).license.synopsis, licence)

    def test_licence_file_is_the_gpl_version_3(self):
        with open(os.path.join(HERE, "..", "LICENSE"), encoding="utf-8") as f:
            head = f.read(200)
        self.assertIn("GNU GENERAL PUBLIC LICENSE", head)
        self.assertIn("Version 3, 29 June 2007", head)


if __name__ == "__main__":
    unittest.main()
