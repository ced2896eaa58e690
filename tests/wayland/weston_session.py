"""A private Wayland desktop for tests: weston with its X11 back-end inside a private Xvfb, so
that xdotool's pointer and keys on the X screen reach weston's clients, and the X screen's
picture is weston's output. Every wait is bounded; every process started here is stopped by
its own id."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame", "x11"))
from xsession import XSession, stop, wait_until  # noqa: E402

BACKGROUND = (0x20, 0x30, 0x40)
SOCKET = "wayland-pictavo"
# The pointer waits in the output's bottom-right corner, where weston draws its cursor almost
# wholly outside the output; the pictures the tests measure leave that corner out.
CORNER = 32

WESTON_INI = """[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff%02x%02x%02x
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none
""" % BACKGROUND


class WestonSession:
    """weston's desktop shell on an output of `width` x `height` at the X screen's top-left."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.x = XSession(window_manager=False, size="%dx%d" % (width, height))
        self.weston = None
        self.runtime = None
        self.output = None
        self.env = None

    def start(self):
        try:
            self._start()
        except Exception:
            # A test class whose set-up fails is never torn down.
            self.stop()
            raise

    def _start(self):
        self.x.start()
        self.runtime = tempfile.mkdtemp(prefix="pictavo-weston-")
        os.chmod(self.runtime, 0o700)
        ini = os.path.join(self.runtime, "weston.ini")
        with open(ini, "w") as f:
            f.write(WESTON_INI)
        self.log_path = os.path.join(self.runtime, "weston.log")
        with open(self.log_path, "w") as log:
            self.weston = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=%d" % self.width,
                 "--height=%d" % self.height, "--socket=" + SOCKET, "--config=" + ini],
                env=dict(self.x.env, XDG_RUNTIME_DIR=self.runtime), stdout=log, stderr=subprocess.STDOUT)
        self.output = wait_until(self._output_window)
        if not self.output or not wait_until(lambda: os.path.exists(os.path.join(self.runtime, SOCKET))):
            raise RuntimeError("weston did not start:\n" + self.weston_log())
        self.x.xdotool("windowfocus", self.output)
        # A client sees a Wayland session; DISPLAY stands for the session's X server. The
        # desktop is named GNOME, where Qt itself would not pick Wayland: the viewer must.
        self.env = dict(self.x.env, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=SOCKET,
                        XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME")
        self.env.pop("QT_QPA_PLATFORM", None)
        if not wait_until(self._shown_background):
            raise RuntimeError("weston's desktop did not appear:\n" + self.weston_log())
        # Weston moves its pointer by the X pointer's steps, held inside the output: a step to
        # one corner and then across to the other brings both to the same place.
        self.x.move_pointer(self.width - 1, self.height - 1)
        self.x.move_pointer(0, 0)
        self.park_pointer()
        if not wait_until(lambda: self.box() is None):
            raise RuntimeError("weston's cursor did not go to its corner")

    def _output_window(self):
        ids = self.x.xdotool("search", "--class", "Weston Compositor").split()
        return int(ids[0]) if ids and ids[0].isdigit() else None

    def _shown_background(self):
        # Two places, as the cursor may cover one.
        shot = self.screenshot(os.path.join(self.runtime, "desktop.png"))
        return BACKGROUND in (self.pixel(5, self.height - 5, shot), self.pixel(self.width - 5, 5, shot))

    def stop(self):
        stop(self.weston)
        self.x.stop()
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def weston_log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-3000:]

    # ---- input: X events on weston's window become Wayland input

    def park_pointer(self):
        self.x.move_pointer(self.width - 1, self.height - 1)

    def key(self, *keys):
        self.x.xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y, repeat=1):
        self.x.move_pointer(x, y)
        self.x.xdotool("click", "--repeat", repeat, "--delay", 60, 1)

    def drag(self, start, end, steps=10):
        """Presses at `start`, moves to `end` in steps, releases."""
        self.x.move_pointer(*start)
        self.x.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.x.xdotool("mousemove", start[0] + (end[0] - start[0]) * i // steps,
                           start[1] + (end[1] - start[1]) * i // steps)
        self.x.xdotool("mouseup", 1)

    # ---- what weston shows

    def screenshot(self, path):
        self.x.run(["import", "-window", str(self.output), path], timeout=30)
        return path

    def pixel(self, x, y, shot=None):
        """The colour at (x, y) of weston's output (or of a screenshot of it)."""
        path = shot or self.screenshot(os.path.join(self.runtime, "pixel.png"))
        out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                             stdout=subprocess.PIPE, timeout=30, check=True).stdout
        return tuple(out[:3])

    def box(self, shot=None):
        """(x, y, width, height) of everything that is not the desktop's background, or None."""
        path = shot or self.screenshot(os.path.join(self.runtime, "box.png"))
        return trimmed_box(path, "rgb(%d,%d,%d)" % BACKGROUND,
                           (self.width - CORNER, self.height - CORNER, self.width, self.height))


def trimmed_box(path, background, hidden):
    """The bounding box of what differs from `background` in the picture at `path`, the
    rectangle `hidden` (left, top, right, bottom) counted as background."""
    out = subprocess.run(["convert", path, "-fill", background, "-draw", "rectangle %d,%d %d,%d" % hidden,
                          "-bordercolor", background, "-border", "1", "-fuzz", "3%",
                          "-format", "%@", "info:"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, timeout=30).stdout.strip()
    try:
        size, x, y = out.split("+")
        width, height = (int(v) for v in size.split("x"))
    except ValueError:
        return None
    if width <= 1 and height <= 1:
        return None
    return int(x) - 1, int(y) - 1, width, height


def changed_box(before, after, folder, hidden):
    """The bounding box of what changed between two screenshots, or None."""
    diff = os.path.join(folder, "diff.png")
    subprocess.run(["convert", before, after, "-compose", "difference", "-composite", "-colorspace", "gray",
                    "-threshold", "8%", diff], check=True, timeout=30)
    return trimmed_box(diff, "black", hidden)
