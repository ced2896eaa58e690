#!/usr/bin/env python3
"""Renders what a person sees of the update check in the viewer (build/bin/Pictavo, framed by
the real Vellum.dll) under Xvfb with openbox: the update dialog that the automatic check
brings up, and the box that the menu entry "版本检测" shows when the version is current.

    tests/frame/update/update_screenshots.py BUILD_DIR OUT_DIR

The viewer runs in a private home whose configuration points the check at the test web
service on 127.0.0.1; the script fails when a window does not appear.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# No byte-code beside the sources.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "frame", "x11"))
from xsession import XSession, stop, wait_until  # noqa: E402

SERVICE_SCRIPT = os.path.join(ROOT, "tests", "netlo", "service", "web_service.py")
PICTURE = os.path.join(ROOT, "samples", "01-lake-at-dusk.jpg")
# The viewer is version 1.0.1.
NEWER, CURRENT = "1.0.2", "1.0.1"
BRIEF = "1. 缩放更平滑，大图打开更快\n2. 新增鸟瞰图拖动\n3. 修复了旋转后保存的问题"
# The title bar's menu button lies this far left of the window's right edge at 96 DPI.
MENU_BUTTON_FROM_RIGHT = 147
MENU_BUTTON_FROM_TOP = 25


class Service:
    """The test web service, answering the version check with `version`."""

    def __init__(self, folder, version):
        routes = os.path.join(folder, "routes.json")
        result = {"current_version": version, "download_url": "https://pictavo.example.org/download",
                  "update_brief": BRIEF, "update_time": "2024-05-01", "force_update": 0, "configs": ""}
        with open(routes, "w", encoding="utf-8") as f:
            json.dump({"api": {"status": 200, "body": json.dumps({"errcode": 0, "result": result})}}, f)
        self.process = subprocess.Popen(
            [sys.executable, SERVICE_SCRIPT, "--routes", routes, "--log", os.path.join(folder, "requests.log"),
             "--max-life", "60"], stdout=subprocess.PIPE, text=True)
        self.url = "http://127.0.0.1:%s/api" % self.process.stdout.readline().strip()

    def stop(self):
        stop(self.process)


def private_home(folder, service_url):
    """Environment of a viewer whose check goes to `service_url` and that shows no first-start
    help."""
    config = os.path.join(folder, "config")
    os.makedirs(os.path.join(config, "Pictavo", "conf"))
    with open(os.path.join(config, "Pictavo", "conf", "Admin.conf"), "w", encoding="utf-8") as f:
        f.write("#Bridge Config (#note)\n")
        f.write("update_host : %s\n" % service_url)
        f.write("first_start : nofirst\n")
    for sub in ("home", "tmp"):
        os.makedirs(os.path.join(folder, sub))
    return {"HOME": os.path.join(folder, "home"), "XDG_CONFIG_HOME": config,
            "XDG_DATA_HOME": os.path.join(folder, "home"), "TMPDIR": os.path.join(folder, "tmp"),
            "PICTAVO_REGISTRY_DIR": os.path.join(folder, "registry")}


def window_named(session, name):
    found = session.xdotool("search", "--onlyvisible", "--name", name).split()
    return found[0] if found else None


def choose_version_entry(session, window):
    """Clicks the title bar's menu button and chooses its second entry, "版本检测"."""
    geometry = session.xdotool("getwindowgeometry", window)
    x, y, width = (int(v) for v in re.search(r"Position: (\d+),(\d+).*Geometry: (\d+)x", geometry, re.S).groups())
    session.move_pointer(x + width - MENU_BUTTON_FROM_RIGHT, y + MENU_BUTTON_FROM_TOP)
    session.xdotool("click", "1")
    # The menu pops up under the pointer's grab; give it a moment before the keys.
    time.sleep(0.5)
    session.xdotool("key", "Down", "Down", "Return")


def shoot(build_dir, out_path, service_version, window_title, from_menu):
    folder = tempfile.mkdtemp(prefix="update-shots-")
    service = Service(folder, service_version)
    session = XSession(window_manager=True)
    viewer = None
    try:
        session.start()
        env = dict(session.env, **private_home(folder, service.url))
        viewer = subprocess.Popen([os.path.join(build_dir, "bin", "Pictavo"), PICTURE], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        main = wait_until(lambda: window_named(session, "Pictavo"))
        if not main:
            raise RuntimeError("the viewer showed no window")
        if from_menu:
            # Wait for the automatic check's answer, so the box reports on it.
            wait_until(lambda: os.path.exists(os.path.join(folder, "requests.log")))
            time.sleep(3)
            choose_version_entry(session, main)
        if not wait_until(lambda: window_named(session, window_title), 10):
            raise RuntimeError("no window %r appeared" % window_title)
        session.move_pointer(0, 0)
        # Let the window manager place it and Qt paint it.
        time.sleep(0.5)
        session.screenshot(out_path)
        return out_path
    finally:
        stop(viewer)
        session.stop()
        service.stop()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    build_dir, out_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    print(shoot(build_dir, os.path.join(out_dir, "update_dialog.png"), NEWER, "更新检查", from_menu=False))
    print(shoot(build_dir, os.path.join(out_dir, "update_up_to_date.png"), CURRENT, "提示", from_menu=True))


if __name__ == "__main__":
    main()
