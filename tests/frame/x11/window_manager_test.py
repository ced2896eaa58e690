#!/usr/bin/env python3
"""The frame with a real X server: the test host's framed window driven with the real pointer
(xdotool), once under openbox (a window manager that takes _NET_WM_MOVERESIZE) and once with
no window manager at all (the frame moves and resizes the window itself).

    window_manager_test.py HOST_PROGRAM
"""

import os
import sys
import tempfile
import time
import unittest

# No byte-code beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Host, XSession  # noqa: E402

HOST_PROGRAM = None
STEPS = 12
STEP = 10
# Pacing between pointer steps, so the window manager sees a drag rather than a jump; the
# results are still awaited by polling the host.
STEP_PAUSE = 0.02
FALLBACK_LINE = "by geometry"


class FramedWindowTest(unittest.TestCase):
    window_manager = True

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager=cls.window_manager)
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.host = Host(self.session, HOST_PROGRAM, tempfile.mkdtemp(prefix="vellum-x11-"))

    def tearDown(self):
        status = self.host.quit()
        self.assertEqual(status, 0, "the host ends cleanly, the bridge stopping after Qt")

    def drag(self, x, y, dx, dy):
        self.session.move_pointer(x, y)
        self.session.xdotool("mousedown", 1)
        for i in range(1, STEPS + 1):
            self.session.move_pointer(x + dx * i // STEPS, y + dy * i // STEPS)
            time.sleep(STEP_PAUSE)
        self.session.xdotool("mouseup", 1)

    def double_click(self, x, y):
        self.session.move_pointer(x, y)
        self.session.xdotool("click", "--repeat", 2, "--delay", 80, 1)

    def caption_point(self, state):
        x, y, width = state[:3]
        return x + width // 2, y + 20


class WithWindowManager(FramedWindowTest):
    window_manager = True

    def test_dragging_the_caption_moves_the_window(self):
        start = self.host.state()
        dx, dy = STEPS * STEP, STEPS * STEP // 2
        self.drag(*self.caption_point(start), dx, dy)
        # The window manager takes over once the press has travelled the drag distance: the
        # first step is not part of its move.
        moved = self.host.wait_for_state(lambda s: s[0] - start[0] >= dx - STEP and s[1] - start[1] >= dy - STEP)
        self.assertGreaterEqual(moved[0] - start[0], dx - STEP, moved)
        self.assertLessEqual(moved[0] - start[0], dx, moved)
        self.assertGreaterEqual(moved[1] - start[1], dy - STEP, moved)
        self.assertEqual(moved[2:4], start[2:4])
        self.assertNotIn(FALLBACK_LINE, self.host.log(), "the window manager moved it")

    def test_dragging_the_right_edge_over_a_child_widens_the_window(self):
        x, y, width, height = self.host.state()[:4]
        dx = STEPS * STEP
        # 3 pixels in from the edge the content widget lies under the pointer.
        self.drag(x + width - 3, y + height // 2, dx, 0)
        resized = self.host.wait_for_state(lambda s: s[2] >= width + dx - STEP and s[7] == 1)
        self.assertGreaterEqual(resized[2], width + dx - STEP, resized)
        self.assertLessEqual(resized[2], width + dx, resized)
        self.assertEqual(resized[3], height)
        self.assertEqual(resized[6:8], (1, 1), "one resize began and ended")
        self.assertNotIn(FALLBACK_LINE, self.host.log())

    def test_double_click_maximises_and_the_button_follows_every_change(self):
        start = self.host.state()
        self.double_click(*self.caption_point(start))
        state = self.host.wait_for_state(lambda s: s[4] == 1 and s[5] == 1)
        self.assertEqual(state[4:6], (1, 1), "maximised, button checked")
        self.double_click(*self.caption_point(state))
        state = self.host.wait_for_state(lambda s: s[4] == 0 and s[5] == 0)
        self.assertEqual(state[4:6], (0, 0), "restored, button unchecked")
        self.assertEqual(state[2:4], start[2:4])

        # The window manager maximising on its own accord: the button follows too.
        window = hex(self.host.window_id)
        self.session.run(["wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"])
        state = self.host.wait_for_state(lambda s: s[4] == 1 and s[5] == 1)
        self.assertEqual(state[4:6], (1, 1))
        self.session.run(["wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz"])
        state = self.host.wait_for_state(lambda s: s[4] == 0 and s[5] == 0)
        self.assertEqual(state[4:6], (0, 0))


class WithoutWindowManager(FramedWindowTest):
    window_manager = False

    def test_dragging_the_caption_moves_the_window_by_itself(self):
        start = self.host.state()
        dx, dy = STEPS * STEP, STEPS * STEP // 2
        self.drag(*self.caption_point(start), dx, dy)
        moved = self.host.wait_for_state(lambda s: (s[0] - start[0], s[1] - start[1]) == (dx, dy))
        self.assertEqual((moved[0] - start[0], moved[1] - start[1]), (dx, dy), moved)
        self.assertIn(FALLBACK_LINE, self.host.log())

    def test_dragging_the_bottom_right_corner_resizes_by_itself(self):
        x, y, width, height = self.host.state()[:4]
        self.drag(x + width - 2, y + height - 2, 80, 40)
        resized = self.host.wait_for_state(lambda s: s[2:4] == (width + 80, height + 40) and s[7] == 1)
        self.assertEqual(resized[2:4], (width + 80, height + 40), resized)
        self.assertEqual(resized[0:2], (x, y))
        self.assertEqual(resized[6:8], (1, 1))


if __name__ == "__main__":
    HOST_PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
