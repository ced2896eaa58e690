#!/usr/bin/env python3
"""The real programs of build/bin under a private X display (Xvfb, no window manager), driven
with xdotool as a person would: the maintenance switches, the association check of a plain
start, a picture given on the command line, walking, zooming, the settings key and closing.
Every run has its own home, configuration, registry store and temporary folder; every wait is
bounded; every process started here, Fileward's detached runs included, is ended by its id.

    viewer_e2e_test.py BIN_DIR
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame", "x11"))
from xsession import XSession, wait_until  # noqa: E402

BIN_DIR = None
START_SECONDS = 20
# Fileward ends about three seconds after it starts.
FILEWARD_SECONDS = 15
RED = (255, 0, 0)
GREEN = (0, 160, 0)
BLUE = (0, 0, 255)


class World:
    """A private home for one run of the programs."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="pictavo-e2e-")
        for sub in ("home", "config", "data", "tmp", "pictures"):
            os.makedirs(os.path.join(self.root, sub))
        self.pictures = os.path.join(self.root, "pictures")
        self.registry = os.path.join(self.root, "registry")
        self.config = os.path.join(self.root, "config")
        self.env = {
            "HOME": os.path.join(self.root, "home"),
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "PICTAVO_REGISTRY_DIR": self.registry,
            "TMPDIR": os.path.join(self.root, "tmp"),
        }

    def prepare_viewer(self, first_start_seen=True):
        """The viewer's settings before its first run: no help over the window, and the frame's
        update check sent to a closed local port instead of the web."""
        folder = os.path.join(self.config, "Pictavo", "conf")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Admin.conf"), "w", encoding="utf-8") as conf:
            conf.write("#Bridge Config (#note)\n")
            conf.write("update_host : http://127.0.0.1:9\n")
            if first_start_seen:
                conf.write("first_start : nofirst\n")

    def admin_log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.config, "Pictavo", "log", "Admin*.log"))):
            with open(path, encoding="utf-8", errors="replace") as log:
                text += log.read()
        return text

    def default_value(self, hive, key):
        """The default value of `key` in the registry store, or None."""
        path = os.path.join(self.registry, hive + ".hive")
        if not os.path.exists(path):
            return None
        current = None
        with open(path, encoding="utf-8", errors="replace") as store:
            for line in store:
                line = line.rstrip("\n")
                if line.startswith("K "):
                    current = urllib.parse.unquote(line[2:])
                elif line.startswith("V  ") and current is not None and current.lower() == key.lower():
                    return urllib.parse.unquote(line[3:])
        return None

    def picture(self, name, colour, size="1600x1200"):
        path = os.path.join(self.pictures, name)
        subprocess.run(["convert", "-size", size, "xc:rgb(%d,%d,%d)" % colour, path], check=True, timeout=30)
        return path

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def fileward_processes(world):
    """Ids of the Fileward processes started for this world (found by their registry store)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink("/proc/%s/exe" % entry)
            with open("/proc/%s/environ" % entry, "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            continue
        if os.path.basename(exe).startswith("Fileward") and \
                ("PICTAVO_REGISTRY_DIR=" + world.registry).encode() in variables:
            found.append(int(entry))
    return found


def end_processes(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Viewer:
    """One run of build/bin/Pictavo on the session's display."""

    def __init__(self, session, world, args, cwd=None, extra_env=None, program=None):
        env = dict(session.env if session else os.environ, **world.env)
        if session is None:
            env.pop("DISPLAY", None)
            env.pop("QT_QPA_PLATFORM", None)
        env.update(extra_env or {})
        self.session = session
        # What the viewer prints is kept until the run ends, and shown when its window never came.
        self.log = tempfile.NamedTemporaryFile(prefix="viewer-", suffix=".log", dir=world.root, delete=False)
        self.process = subprocess.Popen([program or os.path.join(BIN_DIR, "Pictavo")] + args, cwd=cwd, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def wait(self, timeout=START_SECONDS):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def window(self):
        """The id of the viewer's main window once it is on the screen (the largest of its
        visible windows), or None."""
        def largest():
            ids = self.visible_windows()
            if not ids:
                return None
            return max(ids, key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])
        return wait_until(largest, START_SECONDS)

    def visible_windows(self):
        out = self.session.xdotool("search", "--onlyvisible", "--pid", self.process.pid)
        return [int(w) for w in out.split() if w.isdigit()]

    def geometry(self, window):
        out = self.session.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", 0)), int(values.get("Y", 0)), int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def key(self, window, *keys):
        self.session.xdotool("windowfocus", "--sync", window)
        self.session.xdotool("key", "--clearmodifiers", *keys)

    def click_close(self, window):
        # The frame's close button sits at the right end of its title bar.
        x, y, width, _ = self.geometry(window)
        self.session.move_pointer(x + width - 25, y + 25)
        self.session.xdotool("click", 1)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self.log.close()


def pixel(png, x, y):
    """The colour at (x, y) of a PNG, as (red, green, blue)."""
    out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         stdout=subprocess.PIPE, timeout=30, check=True).stdout
    return tuple(out[:3])


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class MaintenanceRuns(unittest.TestCase):
    """--register and --unregister start Fileward and end; nothing to show, no display needed."""

    def setUp(self):
        self.world = World()

    def tearDown(self):
        end_processes(fileward_processes(self.world))
        self.world.remove()

    def test_switches_start_fileward_and_end_at_once(self):
        registering = Viewer(None, self.world, ["--register"])
        self.assertEqual(registering.wait(), 0, "exits 0 at once, without a display")
        self.assertTrue(wait_until(lambda: self.world.default_value("HKEY_CLASSES_ROOT", "Pictavo.jpg"),
                                   FILEWARD_SECONDS), "Fileward registered the types")
        self.assertTrue(wait_until(lambda: not fileward_processes(self.world), FILEWARD_SECONDS))
        log = self.world.admin_log()
        self.assertIn("[--register] 安装，关联图片格式", log)
        self.assertNotIn("main.CD=", log, "no module, no window on this road")

        unregistering = Viewer(None, self.world, ["--unregister"])
        self.assertEqual(unregistering.wait(), 0)
        self.assertTrue(wait_until(lambda: self.world.default_value("HKEY_CLASSES_ROOT", "Pictavo.jpg") is None,
                                   FILEWARD_SECONDS), "Fileward removed the types")
        self.assertIn("[--unregister] 卸载，取消关联图片格式", self.world.admin_log())
        self.assertTrue(wait_until(lambda: not fileward_processes(self.world), FILEWARD_SECONDS))

    def test_a_missing_fileward_fails_the_run(self):
        # The viewer alone in a folder of its own: no Fileward beside it.
        alone = os.path.join(self.world.root, "alone")
        os.makedirs(alone)
        for name in ("Pictavo", "libTessel.so", "libPictavoPlatform.so", "libPictavoPlatformQt.so"):
            shutil.copy2(os.path.join(BIN_DIR, name), alone)
        run = Viewer(None, self.world, ["--register"], program=os.path.join(alone, "Pictavo"))
        status = run.wait()
        self.assertIsNotNone(status)
        self.assertNotEqual(status, 0)
        self.assertIn("打开地址%s/Fileward失败" % alone, self.world.admin_log())


class ViewerRuns(unittest.TestCase):
    """The viewer's window on a display of its own."""

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager=False, size="1400x900")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.world = World()
        self.world.prepare_viewer()
        self.viewers = []

    def tearDown(self):
        for viewer in self.viewers:
            viewer.end()
        end_processes(fileward_processes(self.world))
        self.world.remove()

    def start(self, args, **options):
        viewer = Viewer(self.session, self.world, args, **options)
        self.viewers.append(viewer)
        window = viewer.window()
        if window is None:
            self.session.screenshot(os.path.join(tempfile.gettempdir(), "pictavo-e2e-no-window.png"))
        if window is None:
            with open(viewer.log.name, errors="replace") as log:
                sys.stderr.write("viewer output:\n" + log.read()[-3000:] + "\n")
        self.assertIsNotNone(window, "the main window shows (exit status %s, windows %s)"
                             % (viewer.process.poll(), self.session.xdotool("search", "--name", ".").split()))
        return viewer, window

    def close(self, viewer, window):
        viewer.click_close(window)
        return viewer.wait()

    def centre_colour(self, viewer, window):
        x, y, width, height = viewer.geometry(window)
        shot = os.path.join(self.world.root, "shot.png")
        self.session.screenshot(shot)
        return pixel(shot, x + width // 2, y + height // 2)

    def wait_for_centre(self, viewer, window, colour):
        last = [None]

        def check():
            last[0] = self.centre_colour(viewer, window)
            return near(last[0], colour)

        wait_until(check, START_SECONDS, interval=0.3)
        return last[0]

    def test_a_relative_picture_walks_its_folder_zooms_and_closes_cleanly(self):
        self.world.picture("a-red.png", RED)
        self.world.picture("b-green.png", GREEN)
        viewer, window = self.start(["a-red.png"], cwd=self.world.pictures)
        self.assertTrue(near(self.wait_for_centre(viewer, window, RED), RED))

        viewer.key(window, "Right")
        self.assertTrue(near(self.wait_for_centre(viewer, window, GREEN), GREEN), "the next file of the folder")

        # A picture with something to see, so a zoom step shows.
        subprocess.run(["convert", "-size", "1600x1200", "pattern:hs_diagcross", "-fill", "blue", "-opaque", "black",
                        os.path.join(self.world.pictures, "c-stripes.png")], check=True, timeout=30)
        viewer.key(window, "Right")
        x, y, width, height = viewer.geometry(window)
        region = "%dx%d+%d+%d" % (200, 120, x + width // 2 - 100, y + height // 2 - 60)
        shot = os.path.join(self.world.root, "before.png")

        def crop(path):
            self.session.screenshot(path)
            subprocess.run(["convert", path, "-crop", region, "+repage", path], check=True, timeout=30)
            return path

        wait_until(lambda: self.centre_colour(viewer, window) != GREEN, START_SECONDS, interval=0.3)
        before = crop(shot)
        viewer.key(window, "ctrl+equal")
        changed = wait_until(lambda: differs(before, crop(os.path.join(self.world.root, "after.png"))),
                             START_SECONDS, interval=0.3)
        self.assertTrue(changed, "Ctrl+= zooms the picture")

        shown = set(viewer.visible_windows())
        viewer.key(window, "F10")
        settings = wait_until(lambda: set(viewer.visible_windows()) - shown, START_SECONDS)
        self.assertTrue(settings, "the settings key opens the settings window")
        # It is modal: it goes before the main window takes clicks again.
        viewer.key(settings.pop(), "Escape")
        self.assertTrue(wait_until(lambda: set(viewer.visible_windows()) == shown, START_SECONDS))

        self.assertEqual(self.close(viewer, window), 0, "closing quits with status 0")
        log = self.world.admin_log()
        self.assertRegex(log, r"main\.CD=0x[0-9a-f]+")
        self.assertIn("----> loaded modules count=1", log)
        lines = [line for line in log.splitlines() if line.strip()]
        self.assertIn("[Admin] ::uninit end @==@", lines[-2])
        self.assertIn("Done!", lines[-1], "the bridge's teardown is the last thing logged")

    def test_a_chinese_file_name_opens_under_the_c_locale(self):
        self.world.picture("照片.png", BLUE)
        viewer, window = self.start(["照片.png"], cwd=self.world.pictures, extra_env={"LANG": "C", "LC_ALL": "C"})
        self.assertTrue(near(self.wait_for_centre(viewer, window, BLUE), BLUE))
        self.assertEqual(self.close(viewer, window), 0)

    def test_an_other_case_switch_is_a_picture_path(self):
        viewer, window = self.start(["--Register"])
        log = self.world.admin_log()
        self.assertIn("main.CD=", log)
        self.assertNotIn("[--register]", log)
        self.assertFalse(fileward_processes(self.world))
        self.assertEqual(self.close(viewer, window), 0)

    def test_a_plain_start_registers_the_types_once(self):
        first, window = self.start([])
        self.assertTrue(wait_until(lambda: self.world.default_value("HKEY_CLASSES_ROOT", "Pictavo.xpm"),
                                   FILEWARD_SECONDS), "the missing associations were registered")
        self.assertTrue(wait_until(lambda: not fileward_processes(self.world), FILEWARD_SECONDS))
        self.assertEqual(self.close(first, window), 0)
        self.assertEqual(self.world.admin_log().count("[--register] 检测，关联图片格式"), 1)

        second, window = self.start([])
        time.sleep(1)
        self.assertFalse(fileward_processes(self.world), "nothing is missing any more")
        self.assertEqual(self.close(second, window), 0)
        self.assertEqual(self.world.admin_log().count("[--register] 检测，关联图片格式"), 1)


def differs(a, b):
    done = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", a, b, "null:"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
    match = re.match(r"\s*([0-9.e+]+)", done.stderr)
    return match is not None and float(match.group(1)) > 100


if __name__ == "__main__":
    BIN_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
