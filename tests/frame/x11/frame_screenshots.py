#!/usr/bin/env python3
"""Renders what a person sees of Vellum's frame: the test host's framed main window, and the
same window with a framed dialog on top, under Xvfb with openbox.

    tests/frame/x11/frame_screenshots.py BUILD_DIR OUT_DIR
"""

import os
import sys
import tempfile

# No byte-code beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Host, XSession  # noqa: E402


def shoot(build_dir, out_dir, name, *options, hover=None):
    session = XSession(window_manager=True)
    session.start()
    try:
        host = Host(session, os.path.join(build_dir, "tests", "vellum_frame_host"), tempfile.mkdtemp(), *options)
        x, y, width, _height = host.state()[:4]
        if hover is not None:
            session.move_pointer(x + width - hover, y + 25)
        else:
            session.move_pointer(0, 799)
        path = os.path.join(out_dir, name)
        session.screenshot(path)
        host.quit()
        return path
    finally:
        session.stop()


def main():
    build_dir, out_dir = sys.argv[1], sys.argv[2]
    os.environ.setdefault("PICTAVO_BIN_DIR", os.path.join(build_dir, "bin"))
    os.makedirs(out_dir, exist_ok=True)
    print(shoot(build_dir, out_dir, "frame_main_window.png", hover=25))
    print(shoot(build_dir, out_dir, "frame_dialog.png", "--dialog"))


if __name__ == "__main__":
    main()
