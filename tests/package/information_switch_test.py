#!/usr/bin/env python3
"""--version and --help print and end without a display, before the bridge writes anything.

    information_switch_test.py BIN_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest

BIN_DIR = None


def run_viewer(args, home, stdout=subprocess.PIPE):
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), TMPDIR=home)
    return subprocess.run([os.path.join(BIN_DIR, "Pictavo")] + args, env=env, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=30)


class InformationSwitches(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="pictavo-switch-")

    def assert_home_untouched(self):
        self.assertEqual(os.listdir(self.home), [], "the bridge started and wrote its folders")

    def test_switches_print_and_end_without_a_display(self):
        cases = [
            (["--version"], r"^Pictavo \d+\.\d+\.\d+\n$"),
            (["--help"], r"(?s)^Usage: Pictavo \[PICTURE\]\n.*--register.*--unregister.*--version.*"
                         r"--help.*\./--help"),
        ]
        for args, pattern in cases:
            with self.subTest(args=args):
                done = run_viewer(args, self.home)
                self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
                self.assertRegex(done.stdout.decode(), pattern)
                self.assertEqual(done.stderr, b"")
                self.assert_home_untouched()

    def test_a_failed_write_is_not_success(self):
        with open("/dev/full", "wb") as full:
            done = run_viewer(["--version"], self.home, stdout=full)
        self.assertNotEqual(done.returncode, 0)


if __name__ == "__main__":
    BIN_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
