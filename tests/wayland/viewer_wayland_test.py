#!/usr/bin/env python3
"""The viewer as a Wayland client of weston (nested in a private Xvfb, see weston_session.py),
driven with xdotool as a person would: it starts natively in a Wayland session, shows and walks
its pictures, is moved by its caption, resized by its edge and maximised by a double-click;
every order of maximise, full screen and back leaves it alive in the state asked for; the
settings window and a message box come over it and hand the keyboard back; closing ends with
status 0.

    viewer_wayland_test.py BIN_DIR

With PICTAVO_WAYLAND_SHOTS naming a folder, the screenshots of the framed window and of the
settings over it are kept there.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from weston_session import CORNER, WestonSession, changed_box, wait_until  # noqa: E402

BIN_DIR = None
WIDTH, HEIGHT = 1400, 900
START_SECONDS = 20
WAIT_SECONDS = 10
DOUBLE_CLICK_SECONDS = 0.5
RED = (255, 0, 0)
GREEN = (0, 160, 0)
TITLE = (0x41, 0x41, 0x45)
# Where a press is on the caption, and where the title bar's buttons sit, from the window's
# top-left and top-right corners.
CAPTION = (300, 25)
MAXIMISE_FROM_RIGHT = 66
CLOSE_FROM_RIGHT = 25


def near(colour, expected, tolerance=40):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Viewer:
    """One run of build/bin/Pictavo in the Wayland session, with a home of its own."""

    def __init__(self, session, pictures):
        self.session = session
        self.root = tempfile.mkdtemp(prefix="pictavo-wayland-")
        config = os.path.join(self.root, "config")
        conf = os.path.join(config, "Pictavo", "conf")
        os.makedirs(conf)
        with open(os.path.join(conf, "Admin.conf"), "w", encoding="utf-8") as f:
            # No help over the window; the frame's update check goes to a closed local port.
            f.write("#Bridge Config (#note)\nupdate_host : http://127.0.0.1:9\nfirst_start : nofirst\n")
        folder = os.path.join(self.root, "pictures")
        os.makedirs(folder)
        paths = []
        for name, colour in pictures:
            paths.append(os.path.join(folder, name))
            subprocess.run(["convert", "-size", "1600x1200", "xc:rgb(%d,%d,%d)" % colour, paths[-1]],
                           check=True, timeout=30)
        env = dict(session.env, HOME=os.path.join(self.root, "home"), XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(self.root, "data"), TMPDIR=os.path.join(self.root, "tmp"),
                   PICTAVO_REGISTRY_DIR=os.path.join(self.root, "registry"))
        for sub in ("home", "data", "tmp"):
            os.makedirs(os.path.join(self.root, sub))
        self.log_path = os.path.join(self.root, "viewer.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([os.path.join(BIN_DIR, "Pictavo"), paths[0]], env=env, cwd=folder,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.normal = None

    def output(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def alive(self):
        return self.process.poll() is None

    def shot(self, name):
        return self.session.screenshot(os.path.join(self.root, name))

    def box(self):
        """The window's rectangle on weston's output (None before it shows)."""
        box = self.session.box()
        return box if box and box[2] > 300 and box[3] > 300 else None

    def wait_for_window(self):
        box = wait_until(self.box, START_SECONDS)
        if box:
            self.normal = box
        return box

    def state(self):
        """"normal", "maximised", "full screen" or None, from what weston shows."""
        if not self.alive():
            return None
        shot = self.shot("state.png")
        box = self.session.box(shot)
        if box is None:
            return None
        if box == (0, 0, WIDTH, HEIGHT):
            bar = self.session.pixel(WIDTH // 2, CAPTION[1], shot)
            return "maximised" if near(bar, TITLE, 4) else "full screen"
        if box[2:] == self.normal[2:] and near(self.session.pixel(box[0] + CAPTION[0], box[1] + CAPTION[1], shot),
                                              TITLE, 4):
            return "normal"
        return None

    def wait_for_state(self, expected):
        wait_until(lambda: self.state() == expected or not self.alive(), WAIT_SECONDS)
        found = self.state()
        if found != expected and os.environ.get("PICTAVO_WAYLAND_SHOTS"):
            self.session.screenshot(os.path.join(os.environ["PICTAVO_WAYLAND_SHOTS"], "unexpected.png"))
        return found

    def centre(self):
        shot = self.shot("centre.png")
        box = self.session.box(shot)
        x, y, width, height = box if box and box[2] > 300 else (0, 0, WIDTH, HEIGHT)
        return self.session.pixel(x + width // 2, y + height // 2, shot)

    def wait_for_centre(self, colour):
        return wait_until(lambda: near(self.centre(), colour) or not self.alive(), WAIT_SECONDS) and \
            near(self.centre(), colour)

    def double_click_caption(self):
        x, y, _, _ = self.box()
        # Apart from the last click by more than the double-click time, as a person's are.
        time.sleep(DOUBLE_CLICK_SECONDS)
        self.session.click(x + CAPTION[0], y + CAPTION[1], repeat=2)
        self.session.park_pointer()

    def click_title_button(self, from_right):
        x, y, width, _ = self.box()
        self.session.click(x + width - from_right, y + CAPTION[1])
        self.session.park_pointer()

    def end(self):
        if self.alive():
            self.process.kill()
            self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)


class WaylandViewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WestonSession(WIDTH, HEIGHT)
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.viewers = []

    def tearDown(self):
        for viewer in self.viewers:
            viewer.end()

    def start(self):
        viewer = Viewer(self.session, [("a-red.png", RED), ("b-green.png", GREEN)])
        self.viewers.append(viewer)
        shown = viewer.wait_for_window()
        self.assertIsNotNone(shown, "the window shows on weston\n" + viewer.output()[-2000:]
                             + "\nweston:\n" + self.session.weston_log())
        return viewer

    def assert_clean(self, viewer):
        output = viewer.output()
        for fault in ("Protocol error", "qt.qpa", "xcb"):
            self.assertNotIn(fault, output)

    def keep(self, viewer, path, name):
        folder = os.environ.get("PICTAVO_WAYLAND_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            shutil.copy(path, os.path.join(folder, name))

    def test_native_window_walks_moves_resizes_maximises_and_closes(self):
        viewer = self.start()
        self.assertEqual(self.session.x.xdotool("search", "--pid", viewer.process.pid).split(), [],
                         "a Wayland client, not an X window")
        self.assertTrue(viewer.wait_for_centre(RED), "the picture shows")
        self.keep(viewer, viewer.shot("framed.png"), "wayland-framed.png")
        self.session.key("Right")
        self.assertTrue(viewer.wait_for_centre(GREEN), "Right walks to the next picture of the folder")

        # Moved towards the output's middle, so the whole window stays in sight.
        x, y, width, height = viewer.box()
        dx = -40 if x > WIDTH - x - width else 40
        dy = -30 if y > HEIGHT - y - height else 30
        self.session.drag((x + CAPTION[0], y + CAPTION[1]), (x + CAPTION[0] + dx, y + CAPTION[1] + dy))
        self.session.park_pointer()
        self.assertTrue(wait_until(lambda: viewer.box() == (x + dx, y + dy, width, height), WAIT_SECONDS),
                        "the caption drag moves the window: %s" % (viewer.box(),))

        x, y, width, height = viewer.box()
        corner = (x + width - 3, y + height - 3)
        self.session.drag(corner, (corner[0] - 100, corner[1] - 80))
        self.session.park_pointer()
        self.assertTrue(wait_until(lambda: viewer.box() == (x, y, width - 100, height - 80), WAIT_SECONDS),
                        "the corner drag resizes the window: %s" % (viewer.box(),))
        viewer.normal = viewer.box()

        viewer.double_click_caption()
        self.assertEqual(viewer.wait_for_state("maximised"), "maximised")
        viewer.double_click_caption()
        self.assertEqual(viewer.wait_for_state("normal"), "normal", "a second double-click restores")

        viewer.click_title_button(CLOSE_FROM_RIGHT)
        self.assertEqual(viewer.process.wait(timeout=WAIT_SECONDS), 0, "closing ends with status 0")
        self.assert_clean(viewer)

    def test_every_order_of_window_states_survives(self):
        # Steps: "max" double-clicks the caption, "button" clicks the title bar's maximise
        # button, keys are pressed as they are ("key*n": n times, 30 ms apart). Each step waits for the state it leads to, as
        # a person looks before the next press; None goes on at once.
        cases = [
            ("maximised, full screen, back", [("max", "maximised"), ("Return", "full screen"),
                                              ("Escape", "maximised")]),
            ("normal, full screen, back", [("Return", "full screen"), ("Escape", "normal")]),
            ("button maximise, full screen, back, restore",
             [("button", "maximised"), ("Return", "full screen"), ("Escape", "maximised"), ("max", "normal")]),
            ("twice through full screen from maximised",
             [("max", "maximised"), ("Return", "full screen"), ("Escape", "maximised"),
              ("Return", "full screen"), ("Escape", "maximised")]),
            ("full screen again before the way back settles",
             [("max", "maximised"), ("Return", "full screen"), ("Escape", None), ("Return", "full screen"),
              ("Escape", "maximised")]),
            # A held key repeats faster than the compositor answers; an even count ends where it began.
            ("Enter held down over maximised", [("max", "maximised"), ("Return*6", "maximised")]),
            ("restored, full screen, back, maximised",
             [("max", "maximised"), ("max", "normal"), ("Return", "full screen"), ("Escape", "normal"),
              ("button", "maximised")]),
        ]
        for name, steps in cases:
            with self.subTest(name):
                viewer = self.start()
                self.addCleanup(viewer.end)
                self.assertTrue(viewer.wait_for_centre(RED))
                for action, expected in steps:
                    if action == "max":
                        viewer.double_click_caption()
                    elif action == "button":
                        viewer.click_title_button(MAXIMISE_FROM_RIGHT)
                    elif "*" in action:
                        key, times = action.split("*")
                        self.session.x.xdotool("key", "--clearmodifiers", "--repeat", times, "--delay", 30, key)
                    else:
                        self.session.key(action)
                    if expected:
                        self.assertEqual(viewer.wait_for_state(expected), expected,
                                         "after %s\n%s" % (action, viewer.output()[-1500:]))
                # A repaint after the last change: the next picture.
                self.session.key("Right")
                self.assertTrue(viewer.wait_for_centre(GREEN), viewer.output()[-1500:])
                self.assertEqual(viewer.wait_for_state(steps[-1][1]), steps[-1][1], viewer.output()[-1500:])
                self.assertTrue(viewer.alive())
                self.assert_clean(viewer)
            # The next case's window alone on the desktop.
            viewer.end()

    def test_settings_and_a_message_box_come_over_the_window_and_give_the_keyboard_back(self):
        viewer = self.start()
        self.assertTrue(viewer.wait_for_centre(RED))
        # Weston places every new window itself, at random, whatever its parent: over a
        # maximised window is over it wherever it lands.
        viewer.double_click_caption()
        self.assertEqual(viewer.wait_for_state("maximised"), "maximised")
        # The pointer rests on the caption, where it wakes nothing that would change the picture.
        self.session.x.move_pointer(WIDTH // 2, 8)
        hidden = (WIDTH - CORNER, HEIGHT - CORNER, WIDTH, HEIGHT)

        def window_over(before):
            box = changed_box(before, viewer.shot("after.png"), viewer.root, hidden)
            return box if box and box[2] > 150 and box[3] > 100 else None

        for key, colour_after, name in (("F10", GREEN, "settings"), ("Delete", RED, "message box")):
            with self.subTest(name):
                before = viewer.shot("before.png")
                self.session.key(key)
                over = wait_until(lambda: window_over(before), WAIT_SECONDS)
                self.assertIsNotNone(over, "the %s shows over the window" % name)
                if key == "F10":
                    self.keep(viewer, viewer.shot("dialog.png"), "wayland-settings-over-window.png")
                middle = (over[0] + over[2] // 2, over[1] + over[3] // 2)
                underneath = self.session.pixel(*middle, before)
                # Shown, so the compositor gave it the keyboard: Escape closes it.
                self.session.key("Escape")
                self.assertTrue(wait_until(lambda: self.session.pixel(*middle) == underneath, WAIT_SECONDS),
                                "the %s goes" % name)
                # No click: the keyboard is the main window's again.
                self.session.key("Right")
                self.assertTrue(viewer.wait_for_centre(colour_after), "keys reach the window after the %s" % name)
        self.assert_clean(viewer)

if __name__ == "__main__":
    BIN_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
