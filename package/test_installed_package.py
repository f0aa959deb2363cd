# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed program, as a user gets it: the Debian package is built
with cpack, its control fields and files are checked, and it is installed
with dpkg into a fresh root. With that root's /usr mounted read-only (a
private mount namespace, since root ignores permission bits) the installed
programs run: velmora-render draws a picture; velmora starts under Xvfb,
opens a symbol file given on its command line and shows its pronunciation
from the dictionary, and looks up a word typed into its Translation panel
(xdotool); it starts from its desktop entry (dex) and takes a
symbol file that xdg-open hands to it; it starts with a settings folder it
cannot write, with a damaged database and without a script. The listing of
/usr is the same before and after; removing the package leaves nothing.

Run by CTest in the normal build as root (skipped otherwise: exit 77);
the environment names the build folder, cpack and the version.
"""

import gzip
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
APP_ID = "org.velmora.Velmora"
# The package's dependencies: the libraries dpkg-shlibdeps finds, and what
# the program needs beside them (package/CMakeLists.txt).
EXPECTED_LIBRARIES = {
    "libc6", "libgcc-s1", "libstdc++6", "libpython3.11", "libfreetype6", "libfontconfig1", "libpng16-16",
    "libjpeg62-turbo", "libgif7", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6",
}
EXPECTED_OTHERS = {"python3", "qt6-qpa-plugins", "fonts-noto-cjk"}
# Recommended: the other styles' fonts and Qt's image-format plug-ins.
EXPECTED_RECOMMENDS = {
    "qt6-image-formats-plugins", "fonts-arphic-ukai", "fonts-arphic-uming", "fonts-lxgw-wenkai",
    "fonts-wqy-zenhei", "fonts-wqy-microhei", "fonts-cns11643-kai", "fonts-cwtex-kai", "fonts-smiley-sans",
}
WAIT = 60  # seconds for one thing to happen (a window, a line of output)

failures = []


def check(condition, what, detail=""):
    print(("ok: " if condition else "FAILED: ") + what + ("" if condition or not detail else "\n" + detail),
          flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(args, **kwargs):
    kwargs.setdefault("timeout", 120)
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def listing(folder):
    """Every path under folder with its kind, mode, size and change time."""
    entries = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            st = os.lstat(path)
            entries[os.path.relpath(path, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns, st.st_ctime_ns)
    return entries


def symbol_file(usr, path, text):
    """Writes a symbol file with the installed scripts' own writer."""
    code = ("import sys; sys.path.insert(0, sys.argv[1]); import symfile\n"
            "open(sys.argv[2], 'w', encoding='utf-8').write(symfile.symbol_to_text({'Text': sys.argv[3]}))")
    done = run([sys.executable, "-B", "-c", code, os.path.join(usr, "share/velmora/Libs"), path, text])
    if done.returncode != 0:
        raise AssertionError("symbol file not written: " + done.stderr)


# --------------------------------------------------------------- outside

def build_package(work):
    done = run([os.environ["VELMORA_CPACK"], "--config", os.path.join(os.environ["VELMORA_BINARY_DIR"],
                                                                      "CPackConfig.cmake"), "-B", work],
               timeout=600)
    debs = [n for n in os.listdir(work) if n.endswith(".deb")]
    if not check(done.returncode == 0 and len(debs) == 1, "cpack makes one package", done.stdout + done.stderr):
        return None
    return os.path.join(work, debs[0])


def check_control(deb):
    fields = {}
    for name in ("Package", "Version", "Depends", "Recommends", "Architecture"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.strip()
    check(fields["Package"] == "velmora", "package name", fields["Package"])
    check(fields["Version"] == os.environ["VELMORA_VERSION"], "package version is the program's", fields["Version"])
    depends = {}
    for item in fields["Depends"].split(","):
        m = re.match(r"\s*([a-z0-9.+-]+)\s*(\(.*\))?\s*$", item)
        if m is None:
            check(False, "Depends entry %r is one package" % item)
        else:
            depends[m.group(1)] = m.group(2) or ""
    expected = EXPECTED_LIBRARIES | EXPECTED_OTHERS
    check(set(depends) == expected, "Depends lists the expected packages",
          "missing: %s\nunexpected: %s" % (sorted(expected - set(depends)), sorted(set(depends) - expected)))
    check(all(depends.get(lib, "").startswith("(>=") for lib in EXPECTED_LIBRARIES),
          "every library comes with its lowest version", fields["Depends"])
    recommends = {item.strip() for item in fields["Recommends"].split(",") if item.strip()}
    check(recommends == EXPECTED_RECOMMENDS, "Recommends lists the styles' fonts and the image plug-ins",
          "missing: %s\nunexpected: %s" % (sorted(EXPECTED_RECOMMENDS - recommends),
                                           sorted(recommends - EXPECTED_RECOMMENDS)))


def check_files(extracted):
    names = {os.path.relpath(os.path.join(b, n), extracted) for b, _d, fs in os.walk(extracted) for n in fs}
    data = "usr/share/velmora/"
    expected = {"usr/bin/velmora", "usr/bin/velmora-render", data + "crypto.co", data + "gui.co",
                data + "Libs/effect_schema.py", data + "Libs/symfile.py", data + "data/velmora.db",
                data + "help/index.html", data + "help/pictures/shadow.png",
                "usr/share/applications/%s.desktop" % APP_ID, "usr/share/mime/packages/%s.xml" % APP_ID,
                "usr/share/man/man1/velmora.1.gz", "usr/share/doc/velmora/copyright"}
    check(expected <= names, "the package holds the program, its data and its desktop files",
          "missing: %s" % sorted(expected - names))
    with open(os.path.join(extracted, data, "help/index.html"), encoding="utf-8") as f:
        pictures = {data + "help/" + src for src in re.findall(r'<img[^>]* src="([^"]+)"', f.read())}
    check(pictures and pictures <= names, "every picture of the help is installed",
          "missing: %s" % sorted(pictures - names))
    check(not any(n.startswith(data) and n.endswith((".pyc", "crypto.py", "gui.py")) for n in names),
          "scripts only scrambled, no bytecode", "\n".join(sorted(names)))
    # Every text file names its licence; the scrambled scripts do once
    # unscrambled (each byte less the script key's shift, 13).
    unlabelled = []
    for name in names:
        if not name.endswith((".py", ".co", ".html", ".desktop", ".xml", ".1.gz")):
            continue
        with open(os.path.join(extracted, name), "rb") as f:
            content = f.read()
        if name.endswith(".co"):
            content = bytes((b - 13) % 256 for b in content)
        elif name.endswith(".gz"):
            content = gzip.decompress(content)
        if b"SPDX-License-Identifier: " not in content[:300]:
            unlabelled.append(name)
    check(not unlabelled, "every installed text file has its SPDX licence line", "\n".join(sorted(unlabelled)))
    baked = []
    needles = {os.environ["VELMORA_BINARY_DIR"].encode(), os.environ["VELMORA_SOURCE_DIR"].encode()}
    for name in names:
        with open(os.path.join(extracted, name), "rb") as f:
            content = f.read()
        baked += [name for needle in needles if needle in content]
    check(not baked, "no build or source path in any installed file", "\n".join(baked))


def fresh_root(root):
    for folder in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(root, "var/lib/dpkg", folder))
    for name in ("status", "available"):
        open(os.path.join(root, "var/lib/dpkg", name), "w").close()


def main():
    if os.geteuid() != 0:
        print("skipped: installing into a fresh root and mounting it read-only needs root")
        return SKIPPED
    work = tempfile.mkdtemp(prefix="velmora-package-")
    try:
        deb = build_package(os.path.join(work, "package"))
        if deb is None:
            return 1
        check_control(deb)
        extracted = os.path.join(work, "extracted")
        run(["dpkg-deb", "-x", deb, extracted])
        check_files(extracted)

        root = os.path.join(work, "root")
        fresh_root(root)
        dpkg_db = listing(root)
        # The fresh root has no libraries of its own: the program runs on
        # the machine's, which the dependencies name.
        done = run(["dpkg", "--root=" + root, "--force-depends", "-i", deb])
        if not check(done.returncode == 0, "dpkg installs the package into a fresh root", done.stdout + done.stderr):
            return 1
        usr = os.path.join(root, "usr")
        before = listing(usr)
        inside = run(["unshare", "--mount", "--propagation", "private", sys.executable, "-B", __file__, "inside",
                      root, work], timeout=900)
        print(inside.stdout, end="", flush=True)
        check(inside.returncode == 0, "the installed programs run from a read-only /usr", inside.stderr)
        after = listing(usr)
        changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
        check(not changed, "nothing under /usr was written or changed", "\n".join(changed))

        done = run(["dpkg", "--root=" + root, "-r", "velmora"])
        check(done.returncode == 0, "dpkg removes the package", done.stdout + done.stderr)
        left = sorted(p for p in listing(root) if not p.startswith("var"))
        check(not left, "removing leaves nothing behind", "\n".join(left))
        check(set(dpkg_db) <= set(listing(root)), "only dpkg's own records remain")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


# ---------------------------------------------------------------- inside

class Desktop:
    """A private X display (Xvfb picks a free number), private user folders
    and the processes started on it, all ended on close."""

    def __init__(self, work, usr):
        self.work, self.usr = work, usr
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.processes = []
        self.runs = 0

    def environment(self, name, config=None):
        """The environment of one run: its own user folders and instance."""
        home = os.path.join(self.work, "home-" + name)
        folders = {v: os.path.join(home, v.lower()) for v in
                   ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR")}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "VELMORA_"))}
        env.update(folders)
        if config:
            env["XDG_CONFIG_HOME"] = config
        env.update(DISPLAY=self.display, HOME=home, TMPDIR=os.path.join(home, "tmp"),
                   QT_QPA_PLATFORM="xcb", QT_LOGGING_RULES="velmora.*.debug=true",
                   VELMORA_INSTANCE_NAME="velmora-package-test-%d-%s" % (os.getpid(), name),
                   PATH=os.path.join(self.usr, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        os.makedirs(env["TMPDIR"], exist_ok=True)
        return env

    def start(self, args, env):
        self.runs += 1
        log = os.path.join(self.work, "run-%d.log" % self.runs)
        with open(log, "w") as out:
            p = subprocess.Popen(args, env=env, cwd=env["HOME"], stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
        self.processes.append(p)
        return p, log

    def windows(self):
        """(id, title) of every named window on the display."""
        done = run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=self.display), timeout=20)
        return re.findall(r'^\s*(0x[0-9a-f]+) "(.*?)":', done.stdout, re.M)

    def wait_for(self, what, test, detail=lambda: ""):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if test():
                return check(True, what)
            time.sleep(0.3)
        return check(False, what, detail())

    def window_pid(self, title):
        for wid, name in self.windows():
            if name == title:
                done = run(["xprop", "-id", wid, "_NET_WM_PID"], env=dict(os.environ, DISPLAY=self.display))
                m = re.search(r"= (\d+)", done.stdout)
                if m:
                    return int(m.group(1))
        return None

    def close(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
            p.wait()
        self.xvfb.terminate()
        self.xvfb.wait()


def read(path):
    """A run's output; the quotes that Qt's debug lines escape as they are."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace('\\"', '"')


def end(p, desktop):
    """Ends a program with SIGTERM, as a session's end does."""
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        check(False, "the program ends on SIGTERM")


def end_pid(pid):
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline and os.path.exists("/proc/%d" % pid):
        time.sleep(0.2)
    if os.path.exists("/proc/%d" % pid):
        os.kill(pid, signal.SIGKILL)


def check_render(usr, work):
    out = os.path.join(work, "render.bmp")
    done = run([os.path.join(usr, "bin/velmora-render"), "--height", "80", "\u56fd", out], cwd=work)
    if not check(done.returncode == 0 and os.path.isfile(out), "velmora-render writes a picture",
                 done.stdout + done.stderr):
        return
    with open(out, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _planes, bits = struct.unpack_from("<iiHH", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    pixels = [data[offset + y * stride + x * 3:offset + y * stride + x * 3 + 3]
              for y in range(abs(height)) for x in range(width)]
    dark = sum(1 for p in pixels if max(p) < 64)
    light = sum(1 for p in pixels if min(p) > 192)
    check(data[:2] == b"BM" and bits == 24 and width > 20 and abs(height) > 20 and dark > len(pixels) // 20
          and light > len(pixels) // 5, "the picture is 国 in black on white",
          "%dx%d, %d bits, %d dark and %d light of %d" % (width, height, bits, dark, light, len(pixels)))


def check_program(desktop, usr, work):
    love = os.path.join(work, "love.sym")
    symbol_file(usr, love, "\u7231")
    p, log = desktop.start([os.path.join(usr, "bin/velmora"), love], desktop.environment("plain"))
    desktop.wait_for("velmora shows its window with the symbol file given",
                     lambda: "love - Velmora" in [t for _w, t in desktop.windows()],
                     lambda: read(log) + repr(desktop.windows()))
    desktop.wait_for("the dictionary gives the symbol's pronunciation",
                     lambda: re.search("info of \u7231 -> \u00e0i [^\n]*love", read(log)), lambda: read(log))
    look_up(desktop, "love - Velmora", "dragon", "\u9f99", log)
    check("velmora:" not in read(log), "no complaint about the installed files", read(log))
    end(p, desktop)


def look_up(desktop, title, word, first, log):
    """Looks WORD up as a user does: the Translation tab, its field, the word
    and Enter; the first answer must be FIRST. The places are those of the
    window's first start (fresh settings) at its own size."""
    wid = next((w for w, t in desktop.windows() if t == title), None)
    if not check(wid is not None, "the window is there to type into"):
        return
    env = dict(os.environ, DISPLAY=desktop.display)
    geometry = run(["xdotool", "getwindowgeometry", "--shell", wid], env=env).stdout
    place = dict(re.findall(r"^(X|Y)=(-?\d+)", geometry, re.M))
    x, y = int(place.get("X", 0)), int(place.get("Y", 0))
    wanted = "translated %s -> %s" % (word, first)
    for _attempt in range(3):
        for dx, dy in ((44, 418), (78, 179)):  # the Translation tab, then its field
            run(["xdotool", "mousemove", str(x + dx), str(y + dy), "click", "1"], env=env)
            time.sleep(0.4)
        run(["xdotool", "key", "ctrl+a"], env=env)
        run(["xdotool", "type", "--delay", "40", word], env=env)
        run(["xdotool", "key", "Return"], env=env)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and wanted not in read(log):
            time.sleep(0.3)
        if wanted in read(log):
            break
    check(wanted in read(log), "velmora looks up \"%s\" and answers %s first" % (word, first),
          "\n".join(l for l in read(log).splitlines() if "translated" in l) or geometry)


def check_desktop_entry(desktop, usr, work):
    env = desktop.environment("desktop")
    # What the system's triggers do when the package is installed, done in
    # the user's data folder: the MIME database takes in the type, and the
    # desktop entries' index learns that Velmora opens it.
    mime = os.path.join(env["XDG_DATA_HOME"], "mime")
    os.makedirs(os.path.join(mime, "packages"))
    shutil.copy(os.path.join(usr, "share/mime/packages", APP_ID + ".xml"), os.path.join(mime, "packages"))
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications)
    shutil.copy(os.path.join(usr, "share/applications", APP_ID + ".desktop"), applications)
    for command in (["update-mime-database", mime], ["update-desktop-database", applications]):
        done = run(command, env=env)
        check(done.returncode == 0, " ".join(command[:1]), done.stdout + done.stderr)
    env["XDG_DATA_DIRS"] = os.path.join(usr, "share") + ":/usr/share"
    entry = os.path.join(usr, "share/applications", APP_ID + ".desktop")
    launcher, log = desktop.start(["dex", entry], env)
    started = desktop.wait_for("the desktop entry starts velmora",
                               lambda: "Untitled - Velmora" in [t for _w, t in desktop.windows()],
                               lambda: read(log) + repr(desktop.windows()))
    peace = os.path.join(work, "peace.sym")
    symbol_file(usr, peace, "\u548c\u5e73")
    opener = run(["xdg-open", peace], env=dict(env, XDG_CURRENT_DESKTOP="GNOME"), timeout=WAIT)
    check(opener.returncode == 0, "xdg-open takes the symbol file", opener.stdout + opener.stderr)
    desktop.wait_for("the running velmora opens the file xdg-open handed over",
                     lambda: "peace - Velmora" in [t for _w, t in desktop.windows()],
                     lambda: read(log) + repr(desktop.windows()))
    if started:
        pid = desktop.window_pid("peace - Velmora") or desktop.window_pid("Untitled - Velmora")
        if check(pid is not None, "the window tells its process"):
            end_pid(pid)
    launcher.wait(timeout=WAIT)


def check_read_only_settings(desktop, usr, work):
    config = os.path.join(work, "read-only-config")
    os.makedirs(os.path.join(config, "Velmora"))
    subprocess.run(["mount", "--bind", config, config], check=True)
    subprocess.run(["mount", "-o", "remount,bind,ro", config, config], check=True)
    p, log = desktop.start([os.path.join(usr, "bin/velmora")], desktop.environment("readonly", config))
    desktop.wait_for("velmora starts with a settings folder it cannot write",
                     lambda: "Untitled - Velmora" in [t for _w, t in desktop.windows()], lambda: read(log))
    desktop.wait_for("one note names the settings folder",
                     lambda: read(log).count('settings folder "%s/Velmora" cannot be written' % config) == 1,
                     lambda: read(log))
    end(p, desktop)


def check_damaged_install(desktop, usr, work):
    # A copy of the installed tree, damaged: the database cut short.
    copy = os.path.join(work, "damaged", "usr")
    shutil.copytree(usr, copy, symlinks=True)
    database = os.path.join(copy, "share/velmora/data/velmora.db")
    with open(database, "r+b") as f:
        f.truncate(100)
    p, log = desktop.start([os.path.join(copy, "bin/velmora")], desktop.environment("damaged"))
    desktop.wait_for("velmora starts with a damaged database",
                     lambda: "Untitled - Velmora" in [t for _w, t in desktop.windows()], lambda: read(log))
    desktop.wait_for("the note names the damaged database",
                     lambda: 'dictionary database "%s" is damaged' % database in read(log), lambda: read(log))
    end(p, desktop)
    # Without the script "gui" the program cannot run: it says which file
    # is missing in an error box, which the test does not wait to close.
    os.remove(os.path.join(copy, "share/velmora/gui.co"))
    p, log = desktop.start([os.path.join(copy, "bin/velmora")], desktop.environment("noscript"))
    desktop.wait_for("a missing script is named",
                     lambda: 'Cannot find script "gui" (looked for %s/share/velmora/gui.py' % copy in read(log),
                     lambda: read(log))
    p.kill()
    p.wait()


def inside(root, work):
    """Runs in a private mount namespace: /usr of the root read-only."""
    usr = os.path.join(root, "usr")
    subprocess.run(["mount", "--bind", usr, usr], check=True)
    subprocess.run(["mount", "-o", "remount,bind,ro", usr, usr], check=True)
    check(run(["touch", os.path.join(usr, "share/velmora/x")]).returncode != 0, "/usr is read-only")

    done = run([os.path.join(usr, "bin/velmora"), "--version"])
    check(done.stdout == "velmora %s\n" % os.environ["VELMORA_VERSION"], "velmora --version is the package's",
          done.stdout + done.stderr)
    check_render(usr, work)
    desktop = Desktop(work, usr)
    try:
        for step in (check_program, check_desktop_entry, check_read_only_settings, check_damaged_install):
            try:
                step(desktop, usr, work)
            except Exception as e:  # one failing step still lets the others run
                check(False, step.__name__, repr(e))
    finally:
        desktop.close()
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    sys.exit(main())
