"""A private X display for tests: Xvfb on a free display number, optionally openbox, the test
host program, and xdotool to drive the real pointer. Every wait is bounded and polled; every
process started here is stopped by its own id."""

import glob
import os
import queue
import signal
import subprocess
import threading
import time

WAIT_SECONDS = 15


def wait_until(predicate, timeout=WAIT_SECONDS, interval=0.05):
    """Polls `predicate` until it returns a true value or the time runs out; returns the
    last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


class XSession:
    """Xvfb (and openbox when `window_manager`) on a display of its own."""

    def __init__(self, window_manager, size="1280x800"):
        self.window_manager = window_manager
        self.size = size
        self.xvfb = None
        self.openbox = None
        self.env = None

    def start(self):
        read_end, write_end = os.pipe()
        # -noreset: by default the server resets when its last client leaves, and refuses
        # connections meanwhile, so a program started right after another one ended could fail
        # with "could not connect to display".
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = self._read_display_number(read_end)
        self.env = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb")
        if self.window_manager:
            self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            supported = wait_until(lambda: "_NET_WM_MOVERESIZE" in self.run(["xprop", "-root", "_NET_SUPPORTED"]))
            if not supported:
                raise RuntimeError("openbox did not announce _NET_WM_MOVERESIZE")

    def _read_display_number(self, read_end):
        result = queue.Queue()

        def reader():
            with os.fdopen(read_end) as pipe:
                result.put(pipe.readline().strip())

        threading.Thread(target=reader, daemon=True).start()
        try:
            number = result.get(timeout=WAIT_SECONDS)
        except queue.Empty:
            number = ""
        if not number:
            raise RuntimeError("Xvfb did not start")
        return number

    def stop(self):
        stop(self.openbox)
        stop(self.xvfb)

    def run(self, command, timeout=10):
        done = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout, text=True)
        return done.stdout

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args])

    def pointer(self):
        """The pointer's position (x, y)."""
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) and waits until it is there. xdotool's --sync waits for a
        motion that never comes when the pointer already stands there, so that is checked first
        (the server keeps the pointer where the previous test left it)."""
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], timeout=30)


class Host:
    """The test host program on a session's display, answering "state" over a pipe."""

    def __init__(self, session, program, config_dir, *options):
        self.session = session
        self.config_dir = config_dir
        self.lines = queue.Queue()
        self.process = subprocess.Popen([program, "--config-dir", config_dir] + list(options),
                                        env=session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()
        ready = self._next_line(WAIT_SECONDS)
        if not ready or not ready.startswith("ready "):
            self.close()
            raise RuntimeError("the host did not show its window: %r" % ready)
        self.window_id = int(ready.split()[1])

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def _next_line(self, timeout):
        """The host's next answer; other output (the update check prints its requests) is
        passed over."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line.startswith(("ready ", "state ")):
                return line

    def state(self):
        """(x, y, width, height, maximised, max button checked, resize begins, resize ends)"""
        self.process.stdin.write("state\n")
        self.process.stdin.flush()
        line = self._next_line(WAIT_SECONDS)
        if not line or not line.startswith("state "):
            raise RuntimeError("no state from the host: %r" % line)
        return tuple(int(v) for v in line.split()[1:])

    def wait_for_state(self, predicate, timeout=WAIT_SECONDS):
        """Polls the host's state until `predicate` holds; returns the last state."""
        last = [None]

        def check():
            last[0] = self.state()
            return predicate(last[0])

        wait_until(check, timeout)
        return last[0]

    def log(self):
        text = ""
        for path in glob.glob(os.path.join(self.config_dir, "log", "Vellum*.log")):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def quit(self, timeout=WAIT_SECONDS):
        """Asks the host to end; returns its exit status (None when it had to be killed)."""
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            return self.process.wait(timeout=timeout)
        except (subprocess.TimeoutExpired, BrokenPipeError):
            self.close()
            return None

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        stop(self.process)
