#!/usr/bin/env python3
"""The update dialog under a real X server with openbox, in the frame's test host with the real
Vellum.dll: the automatic check finds an offer at the test web service, the dialog's header
band moves the window, its close button still takes clicks, and a forced update ends the
program with status 0 when its dialog is closed.

    tests/frame/update/update_dialog_x11_test.py HOST_PROGRAM
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

# No byte-code beside the sources.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "x11"))
from xsession import Host, XSession, stop, wait_until  # noqa: E402

SERVICE_SCRIPT = os.path.join(HERE, "..", "..", "netlo", "service", "web_service.py")
HOST_PROGRAM = None
DIALOG_TITLE = "更新检查"


class Service:
    """The test web service, offering version 1.0.2 (the host is 1.0.0)."""

    def __init__(self, folder, force):
        routes = os.path.join(folder, "routes.json")
        result = {"current_version": "1.0.2", "download_url": "https://pictavo.example.org/download",
                  "update_brief": "更快", "update_time": "2024-05-01", "force_update": force, "configs": ""}
        with open(routes, "w", encoding="utf-8") as f:
            json.dump({"api": {"status": 200, "body": json.dumps({"errcode": 0, "result": result})}}, f)
        self.log = os.path.join(folder, "requests.log")
        self.process = subprocess.Popen(
            [sys.executable, SERVICE_SCRIPT, "--routes", routes, "--log", self.log, "--max-life", "90"],
            stdout=subprocess.PIPE, text=True)
        self.url = "http://127.0.0.1:%s/api" % self.process.stdout.readline().strip()

    def requests(self):
        if not os.path.exists(self.log):
            return 0
        with open(self.log, encoding="utf-8") as f:
            return sum(1 for line in f if line.strip())

    def stop(self):
        stop(self.process)


class UpdateDialogOnX(unittest.TestCase):
    def start(self, force):
        folder = tempfile.mkdtemp(prefix="update-x11-")
        self.service = Service(folder, force)
        self.addCleanup(self.service.stop)
        config_dir = os.path.join(folder, "config")
        os.makedirs(os.path.join(config_dir, "conf"))
        with open(os.path.join(config_dir, "conf", "Admin.conf"), "w", encoding="utf-8") as f:
            f.write("#Bridge Config (#note)\nupdate_host : %s\n" % self.service.url)
        self.session = XSession(window_manager=True)
        self.session.start()
        self.addCleanup(self.session.stop)
        self.host = Host(self.session, HOST_PROGRAM, config_dir)
        self.addCleanup(self.host.close)
        dialog = wait_until(lambda: self.window(DIALOG_TITLE))
        self.assertTrue(dialog, "no update dialog; Vellum's log:\n" + self.host.log())
        self.assertEqual(self.service.requests(), 1)
        return dialog

    def window(self, name):
        found = self.session.xdotool("search", "--onlyvisible", "--name", name).split()
        return found[0] if found else None

    def geometry(self, window):
        text = self.session.xdotool("getwindowgeometry", window)
        return tuple(int(v) for v in re.search(r"Position: (\d+),(\d+).*Geometry: (\d+)x(\d+)", text, re.S).groups())

    def click_close_button(self, dialog):
        x, y, width, _ = self.geometry(dialog)
        # The close mark sits in the header band's top right corner.
        self.session.move_pointer(x + width - 24, y + 22)
        self.session.xdotool("click", "1")

    def drag(self, from_x, from_y):
        self.session.move_pointer(from_x, from_y)
        self.session.xdotool("mousedown", "1")
        for step in range(1, 11):
            self.session.move_pointer(from_x + 8 * step, from_y + 6 * step)
            time.sleep(0.02)
        self.session.xdotool("mouseup", "1")

    def test_header_moves_the_dialog_and_its_close_button_still_closes_it(self):
        dialog = self.start(force=0)
        x, y, width, _ = self.geometry(dialog)
        # The close button keeps its press: dragging from it moves nothing.
        self.drag(x + width - 24, y + 22)
        time.sleep(0.5)
        self.assertEqual(self.geometry(dialog)[:2], (x, y), "the close button dragged the dialog")
        self.assertTrue(self.window(DIALOG_TITLE))

        # Low in the header band, well below an ordinary title bar.
        self.drag(x + 200, y + 72)
        moved = wait_until(lambda: self.geometry(dialog)[:2] != (x, y) and self.geometry(dialog))
        self.assertTrue(moved, "the header band did not move the dialog")

        self.click_close_button(dialog)
        self.assertTrue(wait_until(lambda: not self.window(DIALOG_TITLE)), "the close button did not close it")
        self.assertIsNone(self.host.process.poll(), "an ordinary offer ended the program")
        self.assertEqual(self.host.quit(), 0)

    def test_closing_a_forced_update_ends_the_program_with_zero(self):
        dialog = self.start(force=1)
        self.click_close_button(dialog)
        try:
            status = self.host.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            status = None
        self.assertEqual(status, 0)


if __name__ == "__main__":
    HOST_PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
