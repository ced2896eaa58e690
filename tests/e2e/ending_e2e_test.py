#!/usr/bin/env python3
"""The real viewer of build/bin against hostile surroundings and at its end: closing the window
while the frame's update check waits on a service that never answers, and starting with a
stored format list that nests far too deep. Every run has its own home and configuration;
every wait is bounded; the listening socket is this test's own.

    ending_e2e_test.py BIN_DIR
"""

import glob
import os
import select
import socket
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewer_e2e_test as e2e  # noqa: E402  (puts the X session helpers on the path)
from viewer_e2e_test import RED, START_SECONDS, Viewer, World  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

# The update check's transfer limit is 30 s; a run that waited for it is far past this.
END_SECONDS = 10
FORMAT_LIST_KEY = "vorel.kq19991231"


def write_admin_conf(world, lines):
    folder = os.path.join(world.config, "Pictavo", "conf")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Admin.conf"), "w", encoding="utf-8") as conf:
        conf.write("#Bridge Config (#note)\n")
        conf.write("first_start : nofirst\n")
        for line in lines:
            conf.write(line + "\n")


def module_log(world, stem):
    text = ""
    for path in sorted(glob.glob(os.path.join(world.config, "Pictavo", "log", stem + "*.log"))):
        with open(path, encoding="utf-8", errors="replace") as log:
            text += log.read()
    return text


def encrypted_format_list(plain):
    """`plain` as the viewer stores its format list: AES-128-ECB, PKCS#7, Base64 on one line."""
    return subprocess.run(["openssl", "enc", "-aes-128-ecb", "-K", FORMAT_LIST_KEY.encode().hex(), "-base64", "-A"],
                          input=plain.encode(), stdout=subprocess.PIPE, check=True, timeout=30).stdout.decode()


class Ending(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager=False, size="1400x900")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.world = World()
        self.viewers = []

    def tearDown(self):
        for viewer in self.viewers:
            viewer.end()
        self.world.remove()

    def start(self, args):
        viewer = Viewer(self.session, self.world, args)
        self.viewers.append(viewer)
        window = viewer.window()
        if window is None:
            with open(viewer.log.name, errors="replace") as log:
                sys.stderr.write("viewer output:\n" + log.read()[-3000:] + "\n")
        self.assertIsNotNone(window, "the main window shows (exit status %s)" % viewer.process.poll())
        return viewer, window

    def assert_clean_teardown(self):
        lines = [line for line in self.world.admin_log().splitlines() if line.strip()]
        self.assertIn("[Admin] ::uninit end @==@", lines[-2])
        self.assertIn("Done!", lines[-1], "the bridge's teardown is the last thing logged")
        self.assertIn("---- uninit: CD=", module_log(self.world, "Vellum"))

    def test_closing_while_the_update_check_waits_ends_at_once(self):
        with socket.socket() as silent:
            silent.bind(("127.0.0.1", 0))
            silent.listen(4)
            write_admin_conf(self.world, ["update_host : http://127.0.0.1:%d/api" % silent.getsockname()[1]])
            picture = self.world.picture("a-red.png", RED)
            viewer, window = self.start([picture])
            # The automatic check connects a second after the window was framed, then waits.
            self.assertTrue(wait_until(lambda: select.select([silent], [], [], 0)[0], START_SECONDS),
                            "the update check reached the silent service")

            clicked = time.monotonic()
            viewer.click_close(window)
            status = viewer.wait(END_SECONDS)
            took = time.monotonic() - clicked
            sys.stderr.write("the viewer ended %.3f s after the close click\n" % took)
            self.assertEqual(status, 0, "ends with status 0 long before the transfer limit")

        self.assertIn("---- closing: 1 update request(s) cancelled", module_log(self.world, "Vellum"))
        self.assert_clean_teardown()

    def test_a_format_list_nested_too_deep_reads_as_the_defaults(self):
        deep = "[" * 5000 + "]" * 5000
        write_admin_conf(self.world, ["update_host : http://127.0.0.1:9",
                                      "format_list : " + encrypted_format_list(deep)])
        viewer, window = self.start([self.world.picture("a-red.png", RED)])
        # Reading the list ended nothing: the window came and the process runs on.
        self.assertIsNone(viewer.process.poll())
        viewer.click_close(window)
        self.assertEqual(viewer.wait(END_SECONDS), 0)
        self.assert_clean_teardown()


if __name__ == "__main__":
    e2e.BIN_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
