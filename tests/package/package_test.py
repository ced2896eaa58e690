#!/usr/bin/env python3
"""The Debian package as a person gets it: built with CPack from the build tree, its files and
Depends checked, its desktop entry and AppStream metadata validated, lintian run over it, then
installed into a scratch root with dpkg, its /usr/bin/pictavo started under Xvfb on a picture,
and removed again without leaving a file.

    package_test.py BUILD_DIR
"""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "frame", "x11"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from xsession import XSession, wait_until  # noqa: E402
from viewer_e2e_test import World, end_processes, near, pixel  # noqa: E402

BUILD_DIR = None
APP_DIR = "usr/lib/pictavo"
DELIVERABLES = {"Pictavo", "Fileward", "libTessel.so", "Vellum.dll", "libMixta.so"}
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
QT_PLUGINS = "/usr/lib/x86_64-linux-gnu/qt5/plugins/imageformats"
# The plug-ins Qt loads for the added formats and SVG: no program links them, so dpkg-shlibdeps
# cannot see them, yet without them the viewer opens none of those pictures.
DLOPENED = ("kimg_avif.so", "kimg_heif.so", "kimg_jxl.so", "kimg_psd.so", "kimg_raw.so", "libqsvg.so",
            "libqwebp.so", "libqtiff.so")
PURPLE = (150, 30, 200)
START_SECONDS = 20
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def run(command, **kwargs):
    kwargs.setdefault("timeout", 300)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env=dict(os.environ, PATH=SYSTEM_PATH + ":" + os.environ.get("PATH", "")), **kwargs)
    return done.returncode, done.stdout


def as_root(command):
    """dpkg writes owners and modes of root's files: as root, or else under fakeroot."""
    if os.geteuid() == 0:
        return command
    return ["fakeroot", command[0], "--force-not-root"] + command[1:]


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    return struct.unpack(">II", header[16:24])


def needed_and_runpath(path):
    _, out = run(["readelf", "-d", path])
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", out)
    runpath = re.findall(r"\(RUNPATH\)\s+Library runpath: \[(.+?)\]", out)
    rpath = re.findall(r"\(RPATH\)\s+Library rpath: \[(.+?)\]", out)
    return needed, runpath, rpath


def system_library(soname):
    _, out = run(["ldconfig", "-p"])
    for line in out.splitlines():
        parts = line.strip().split(" => ")
        if len(parts) == 2 and parts[0].split(" ")[0] == soname and "x86-64" in parts[0]:
            return parts[1]
    return None


def owning_packages(path):
    # Debian 12 has merged /usr: a library under /lib is recorded under /usr/lib or the reverse.
    candidates = {path, os.path.realpath(path)}
    for p in list(candidates):
        candidates.add(p[4:] if p.startswith("/usr/") else "/usr" + p)
    owners = set()
    for candidate in candidates:
        code, out = run(["dpkg", "-S", candidate])
        if code == 0:
            for line in out.splitlines():
                owners.update(name.strip().split(":")[0] for name in line.split(": ")[0].split(","))
    return owners


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="pictavo-package-")
        code, out = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                         "-B", cls.work], cwd=BUILD_DIR, timeout=600)
        if code != 0:
            raise RuntimeError("cpack failed:\n" + out)
        debs = glob.glob(os.path.join(cls.work, "*.deb"))
        if len(debs) != 1:
            raise RuntimeError("cpack made %r" % debs)
        cls.deb = debs[0]
        cls.tree = os.path.join(cls.work, "tree")
        code, out = run(["dpkg-deb", "-x", cls.deb, cls.tree])
        if code != 0:
            raise RuntimeError(out)
        code, cls.version = run([os.path.join(cls.tree, APP_DIR, "Pictavo"), "--version"])
        cls.version = cls.version.strip().split(" ")[-1]
        with open(os.path.join(BUILD_DIR, "packaging", "app-folder.txt")) as listed:
            cls.app_files = set(listed.read().split())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name])[1].strip()

    def elf_files(self):
        return [os.path.join(self.tree, APP_DIR, name) for name in sorted(self.app_files)]

    def test_name_and_files(self):
        self.assertEqual(os.path.basename(self.deb), "pictavo_%s_amd64.deb" % self.version)
        self.assertEqual(self.field("Package"), "pictavo")
        self.assertLessEqual(DELIVERABLES, self.app_files)

        _, listing = run(["dpkg-deb", "-c", self.deb])
        files = {}
        for line in listing.splitlines():
            mode, _, _, _, _, path = line.split(None, 5)
            if mode.startswith("d"):
                continue
            path, _, target = path.partition(" -> ")
            files[path[1:]] = target or None
        expected = {
            "/usr/bin/pictavo": "../lib/pictavo/Pictavo",
            "/usr/share/applications/pictavo.desktop": None,
            "/usr/share/metainfo/org.example.pictavo.metainfo.xml": None,
            "/usr/share/icons/hicolor/scalable/apps/pictavo.svg": None,
            "/usr/share/man/man1/pictavo.1.gz": None,
            "/usr/share/doc/pictavo/copyright": None,
            "/usr/share/doc/pictavo/changelog.gz": None,
            "/usr/share/fontconfig/conf.avail/65-pictavo-yahei.conf": None,
            "/etc/fonts/conf.d/65-pictavo-yahei.conf": "/usr/share/fontconfig/conf.avail/65-pictavo-yahei.conf",
        }
        expected.update({"/%s/%s" % (APP_DIR, name): None for name in self.app_files})
        expected.update({"/usr/share/icons/hicolor/%dx%d/apps/pictavo.png" % (s, s): None for s in ICON_SIZES})
        self.assertEqual(files, expected)

        for size in ICON_SIZES:
            icon = os.path.join(self.tree, "usr/share/icons/hicolor/%dx%d/apps/pictavo.png" % (size, size))
            self.assertEqual(png_size(icon), (size, size))
        with open(os.path.join(self.tree, "usr/share/doc/pictavo/copyright")) as copyright_file:
            text = copyright_file.read()
        self.assertIn("License: MIT", text)
        self.assertIn("The Pictavo developers", text)

    def test_programs_find_their_libraries_beside_them(self):
        for path in self.elf_files():
            _, runpath, rpath = needed_and_runpath(path)
            self.assertEqual(runpath, ["$ORIGIN"], path)
            self.assertEqual(rpath, [], path)

    def test_depends_covers_every_library_and_loaded_plugin(self):
        depends = {alternative.strip().split(" ")[0]
                   for clause in self.field("Depends").split(",") for alternative in clause.split("|")}
        self.assertNotIn("pictavo", depends)
        # Every clause names packages that exist: on the build machine one of them is installed.
        for clause in self.field("Depends").split(","):
            names = [alternative.strip().split(" ")[0] for alternative in clause.split("|")]
            installed = [name for name in names
                         if "install ok installed" in run(["dpkg-query", "-W", "-f=${Status}", name])[1]]
            self.assertTrue(installed, clause)
        missing = {}
        for path in self.elf_files():
            needed, _, _ = needed_and_runpath(path)
            for soname in needed:
                if soname in self.app_files:
                    continue
                library = system_library(soname)
                self.assertIsNotNone(library, "%s needs %s, which is not installed" % (path, soname))
                if not owning_packages(library) & depends:
                    missing[soname] = owning_packages(library)
        for plugin in DLOPENED:
            owners = owning_packages(os.path.join(QT_PLUGINS, plugin))
            if not owners & depends:
                missing[plugin] = owners
        self.assertEqual(missing, {}, "Depends: " + self.field("Depends"))

    def test_desktop_entry_and_metadata_validate(self):
        desktop = os.path.join(self.tree, "usr/share/applications/pictavo.desktop")
        code, out = run(["desktop-file-validate", desktop])
        self.assertEqual((code, out), (0, ""))
        with open(desktop) as entry:
            text = entry.read()
        self.assertRegex(text, r"(?m)^Exec=pictavo %f$")
        self.assertRegex(text, r"(?m)^MimeType=.*image/avif;.*image/x-canon-cr2;")

        metainfo = os.path.join(self.tree, "usr/share/metainfo/org.example.pictavo.metainfo.xml")
        code, out = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(code, 0, out)
        with open(metainfo) as xml:
            text = xml.read()
        self.assertIn('<release version="%s" date="' % self.version, text)
        self.assertRegex(text, r"<image>https://[^<]+\.png</image>")
        self.assertIn("<launchable type=\"desktop-id\">pictavo.desktop</launchable>", text)

        code, out = run(["man", "--warnings", "-l", "-Tutf8", os.path.join(self.tree, "usr/share/man/man1/pictavo.1.gz")])
        page = re.sub(".\x08", "", out)  # the terminal's bold and underline
        self.assertEqual(code, 0, page)
        self.assertNotIn("warning", page)
        self.assertIn("Pictavo %s" % self.version, page)

    def test_lintian_finds_no_error(self):
        code, out = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", self.deb], timeout=600)
        print(out)
        self.assertEqual(code, 0, out)
        self.assertNotRegex(out, r"(?m)^E: ")

    def test_installs_starts_and_removes_cleanly(self):
        root = os.path.join(self.work, "root")
        for sub in ("var/lib/dpkg/info", "var/lib/dpkg/updates"):
            os.makedirs(os.path.join(root, sub))
        open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
        dpkg = ["dpkg", "--root=" + root, "--log=/dev/null", "--force-depends", "--force-script-chrootless"]
        code, out = run(as_root(dpkg + ["--install", self.deb]))
        self.assertEqual(code, 0, out)
        program = os.path.join(root, "usr/bin/pictavo")
        self.assertTrue(os.access(program, os.X_OK))

        with open(os.path.join(root, "usr/share/applications/pictavo.desktop")) as entry:
            window_class = re.search(r"(?m)^StartupWMClass=(.+)$", entry.read()).group(1)
        self.start_and_see(program, os.path.join(root, APP_DIR), window_class)

        code, out = run(as_root(dpkg + ["--purge", "pictavo"]))
        self.assertEqual(code, 0, out)
        # Only dpkg's own records, which were there before, may stay.
        left = []
        for folder, dirs, files in os.walk(root):
            relative = os.path.relpath(folder, root)
            if relative.startswith("var/lib/dpkg"):
                continue
            for name in files + dirs:
                path = os.path.normpath(os.path.join(relative, name))
                if path not in ("var", "var/lib", "var/lib/dpkg"):
                    left.append(path)
        self.assertEqual(left, [])

    def start_and_see(self, program, app_folder, window_class):
        session = XSession(window_manager=False)
        session.start()
        world = World()
        world.prepare_viewer()
        viewer = None
        try:
            picture = world.picture("purple.jpg", PURPLE, size="900x700")
            # Started by its bare name through PATH, as the desktop entry's Exec does.
            env = dict(session.env, **world.env)
            env["PATH"] = os.path.dirname(program) + ":" + env.get("PATH", "")
            with open(os.path.join(world.root, "viewer.log"), "wb") as log:
                viewer = subprocess.Popen(["pictavo", picture], env=env, stdout=log, stderr=subprocess.STDOUT)

            def window():
                out = session.xdotool("search", "--onlyvisible", "--pid", viewer.pid)
                ids = [int(w) for w in out.split() if w.isdigit()]
                return ids[-1] if ids else None
            shown = wait_until(window, START_SECONDS)
            self.assertTrue(shown, "no window from the installed viewer")
            wm_class = session.run(["xprop", "-id", str(shown), "WM_CLASS"])
            self.assertRegex(wm_class, r'WM_CLASS\(STRING\) = "[^"]*", "%s"' % re.escape(window_class))

            # The program, its bridge and its frame module all come from the installed folder.
            with open("/proc/%d/maps" % viewer.pid) as maps:
                mapped = maps.read()
            for name in ("libTessel.so", "Vellum.dll"):
                self.assertIn(os.path.join(os.path.realpath(app_folder), name), mapped)
            self.assertEqual(os.path.realpath("/proc/%d/exe" % viewer.pid),
                             os.path.join(os.path.realpath(app_folder), "Pictavo"))

            shot = os.path.join(world.root, "screen.png")

            def shows_picture():
                session.screenshot(shot)
                x, y, width, height = [int(v) for v in re.findall(
                    r"=(\d+)", session.xdotool("getwindowgeometry", "--shell", shown))[1:5]]
                return near(pixel(shot, x + width // 2, y + height // 2), PURPLE)
            self.assertTrue(wait_until(shows_picture, START_SECONDS), "the window does not show the picture")
        finally:
            if viewer is not None:
                end_processes([viewer.pid])
                viewer.wait(timeout=10)
            world.remove()
            session.stop()


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
