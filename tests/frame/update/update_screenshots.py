#!/usr/bin/env python3
"""Renders what a person sees of the update check, framed by the real Vellum.dll under Xvfb
with openbox: the update dialog that the automatic check brings up, and the box that the
menu entry "版本检测" shows when the version is current.

    tests/frame/update/update_screenshots.py BUILD_DIR OUT_DIR

The test host (tests/frame/host) runs with a configuration that points the check at the test
web service on 127.0.0.1; it fails when a window does not appear.
"""

import json
import os
import subprocess
import sys
import tempfile

# No byte-code beside the sources.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "x11"))
from xsession import Host, XSession, stop, wait_until  # noqa: E402

SERVICE_SCRIPT = os.path.join(HERE, "..", "..", "netlo", "service", "web_service.py")
# The host says it is version 1.0.0.
BRIEF = "1. 缩放更平滑，大图打开更快\n2. 新增鸟瞰图拖动\n3. 修复了旋转后保存的问题"


class Service:
    """The test web service, answering the version check with `version`."""

    def __init__(self, folder, version):
        self.routes = os.path.join(folder, "routes.json")
        result = {"current_version": version, "download_url": "https://pictavo.example.org/download",
                  "update_brief": BRIEF, "update_time": "2024-05-01", "force_update": 0, "configs": ""}
        with open(self.routes, "w", encoding="utf-8") as f:
            json.dump({"api": {"status": 200, "body": json.dumps({"errcode": 0, "result": result})}}, f)
        self.process = subprocess.Popen(
            [sys.executable, SERVICE_SCRIPT, "--routes", self.routes, "--log", os.path.join(folder, "requests.log"),
             "--max-life", "60"], stdout=subprocess.PIPE, text=True)
        self.url = "http://127.0.0.1:%s/api" % self.process.stdout.readline().strip()

    def stop(self):
        stop(self.process)


def write_config(config_dir, service_url):
    os.makedirs(os.path.join(config_dir, "conf"), exist_ok=True)
    with open(os.path.join(config_dir, "conf", "Admin.conf"), "w", encoding="utf-8") as f:
        f.write("#Bridge Config (#note)\n")
        f.write("update_host : %s\n" % service_url)
        f.write("maker_site : https://pictavo.example.org\n")


def window_named(session, name):
    found = session.xdotool("search", "--onlyvisible", "--name", name).split()
    return found[0] if found else None


def open_version_entry(session, host):
    """Clicks the title bar's menu button and chooses the second entry, "版本检测"."""
    x, y, width = host.state()[:3]
    # The bar's buttons from the right: close, maximise, minimise, menu, about 41 px apart.
    session.move_pointer(x + width - 147, y + 25)
    session.xdotool("click", "1")
    # The menu pops up under the pointer's grab; give it a moment before the keys.
    wait_until(lambda: False, 0.5)
    session.xdotool("key", "Down", "Down", "Return")


def shoot(build_dir, out_dir, name, service_version, window_title, from_menu):
    folder = tempfile.mkdtemp()
    service = Service(folder, service_version)
    session = XSession(window_manager=True)
    session.start()
    try:
        config_dir = os.path.join(folder, "config")
        write_config(config_dir, service.url)
        host = Host(session, os.path.join(build_dir, "tests", "vellum_frame_host"), config_dir)
        if from_menu:
            wait_until(lambda: "update check answered" in host.log())
            open_version_entry(session, host)
        if not wait_until(lambda: window_named(session, window_title), 10):
            raise RuntimeError("no window %r appeared; Vellum's log:\n%s" % (window_title, host.log()))
        session.move_pointer(0, 799)
        # Let the window manager place it and Qt paint it.
        wait_until(lambda: False, 0.5)
        path = os.path.join(out_dir, name)
        session.screenshot(path)
        host.close()
        return path
    finally:
        session.stop()
        service.stop()


def main():
    build_dir, out_dir = sys.argv[1], sys.argv[2]
    os.environ.setdefault("PICTAVO_BIN_DIR", os.path.join(build_dir, "bin"))
    os.makedirs(out_dir, exist_ok=True)
    print(shoot(build_dir, out_dir, "update_dialog.png", "1.0.2", "更新检查", from_menu=False))
    print(shoot(build_dir, out_dir, "update_up_to_date.png", "1.0.0", "提示", from_menu=True))


if __name__ == "__main__":
    main()
