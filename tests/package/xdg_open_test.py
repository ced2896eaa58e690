#!/usr/bin/env python3
"""Fileward's desktop entry started by xdg-utils' generic opener (no desktop environment in the
environment), as a double click in a plain file manager does: `xdg-open picture.jpg` must show
the picture in the viewer, whether the programs sit in a plain folder or in one whose name
launchers would split or expand.

    xdg_open_test.py BIN_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "frame", "x11"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from xsession import XSession, wait_until  # noqa: E402
from viewer_e2e_test import World, end_processes, fileward_processes, near, pixel  # noqa: E402

BIN_DIR = None
GREEN = (0, 160, 0)
START_SECONDS = 20
# The variables by which xdg-utils recognises a desktop environment.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                     "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                     "DBUS_SESSION_BUS_ADDRESS", "BROWSER")


def application_folder(world, name):
    """The programs of BIN_DIR in a folder of their own, linked rather than copied."""
    folder = os.path.join(world.root, name)
    try:
        shutil.copytree(BIN_DIR, folder, symlinks=True, copy_function=os.link)
    except OSError:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(BIN_DIR, folder, symlinks=True)
    return folder


def entry_value(text, key):
    found = re.search(r"^%s=(.*)$" % key, text, re.MULTILINE)
    return found.group(1) if found else None


def window_of_class(session, window_class):
    out = session.xdotool("search", "--onlyvisible", "--class", "^%s$" % window_class)
    ids = [int(w) for w in out.split() if w.isdigit()]
    return ids[-1] if ids else None


def window_pid(session, window):
    out = session.run(["xprop", "-id", str(window), "_NET_WM_PID"])
    found = re.search(r"= (\d+)", out)
    return int(found.group(1)) if found else None


class XdgOpen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager=False)
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.world = World()
        self.world.prepare_viewer()
        self.env = {key: value for key, value in self.session.env.items() if key not in DESKTOP_VARIABLES}
        self.env.update(self.world.env)
        self.pids = []

    def tearDown(self):
        end_processes(self.pids + fileward_processes(self.world))
        self.world.remove()

    def register(self, folder):
        done = subprocess.run([os.path.join(folder, "Fileward"), "--register"],
                              env=dict(self.env, QT_QPA_PLATFORM="offscreen"), timeout=60)
        self.assertEqual(done.returncode, 0)
        with open(os.path.join(self.world.env["XDG_DATA_HOME"], "applications", "pictavo.desktop")) as entry:
            return entry.read()

    def open_and_see(self, folder, entry):
        picture = self.world.picture("green.jpg", GREEN, size="900x700")
        opener = subprocess.Popen(["xdg-open", picture], env=self.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        self.pids.append(opener.pid)
        window_class = entry_value(entry, "StartupWMClass")
        window = wait_until(lambda: window_of_class(self.session, window_class), START_SECONDS)
        if not window:
            opener.kill()
            self.fail("no viewer window; xdg-open said: %s" % opener.communicate(timeout=10)[1].decode())
        pid = window_pid(self.session, window)
        self.assertIsNotNone(pid)
        self.pids.append(pid)
        self.assertEqual(os.path.realpath("/proc/%d/exe" % pid), os.path.realpath(os.path.join(folder, "Pictavo")))
        shot = os.path.join(self.world.root, "screen.png")

        def shows_picture():
            self.session.screenshot(shot)
            x, y, width, height = [int(v) for v in re.findall(r"=(\d+)", self.session.xdotool(
                "getwindowgeometry", "--shell", window))[1:5]]
            return near(pixel(shot, x + width // 2, y + height // 2), GREEN)
        self.assertTrue(wait_until(shows_picture, START_SECONDS), "the window does not show the picture")

    def test_plain_folder_is_started_by_its_path(self):
        folder = application_folder(self.world, "apps")
        entry = self.register(folder)
        self.assertEqual(entry_value(entry, "Exec"), os.path.join(folder, "Pictavo") + " %f")
        self.open_and_see(folder, entry)

    def test_folder_needing_quotes_is_started_through_a_plain_link(self):
        folder = application_folder(self.world, "my \"pictures\" & $apps (old)")
        entry = self.register(folder)
        link = os.path.join(self.world.env["XDG_DATA_HOME"], "pictavo", "Pictavo")
        self.assertEqual(entry_value(entry, "Exec"), link + " %f")
        self.assertEqual(os.readlink(link), os.path.join(folder, "Pictavo"))
        self.open_and_see(folder, entry)

        done = subprocess.run([os.path.join(folder, "Fileward"), "--unregister"],
                              env=dict(self.env, QT_QPA_PLATFORM="offscreen"), timeout=60)
        self.assertEqual(done.returncode, 0)
        self.assertFalse(os.path.lexists(link))
        self.assertFalse(os.path.exists(os.path.join(self.world.env["XDG_DATA_HOME"], "applications",
                                                     "pictavo.desktop")))


if __name__ == "__main__":
    BIN_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
