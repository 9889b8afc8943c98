#!/usr/bin/python3
"""Watches a program from outside, the same way for ＫＯＲＯＭＩ and its peers:
real key presses (xdotool), the screen (XGetImage on the root window), the
program's CPU time (all its threads) and its peak memory. Used by
bench/bench_open_peers.sh and bench/bench_save_peers.sh; needs DISPLAY.

  peerwatch.py open-arg NAME FILE -- COMMAND...      launch with FILE, to paint and idle
  peerwatch.py open-dialog NAME FILE -- COMMAND...   launch, Ctrl+O, type FILE, Return
  peerwatch.py save NAME FILE MODE -- COMMAND...     open (MODE arg|dialog), one edit, Ctrl+S

Each prints one line: times in ms from the launch (open-arg), the Return in
the open dialog (open-dialog) or the Ctrl+S (save), and the peak memory.
"painted" is the first screen image that shows what the idle program shows
(its count of dark pixels within PAINT_TOLERANCE of the last image's); "idle" is the last moment the
program was busy (BUSY_NS of CPU in a sample of about 5 ms) before QUIET
seconds without; "written" (save) is when
the file on disk first showed its new content's size and identity.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

QUIET = float(os.environ.get("QUIET", "0.4"))
PAINT_TOLERANCE = int(os.environ.get("PAINT_TOLERANCE", "400"))
# CPU time in one 5 ms sample that counts as work; a timer that wakes now
# and then (a caret, a clock) takes less.
BUSY_NS = 1_000_000
TIMEOUT = float(os.environ.get("TIMEOUT", "120"))


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        self.root = self.x.XDefaultRootWindow(self.display)
        self.dark = bytes(1 if b < 0x80 else 0 for b in range(256))

    def clear(self):
        """Paints the whole screen black: without a window manager, a program
        that ended leaves its last image on the screen."""
        self.x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        self.x.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XSetWindowBackground(self.display, self.root, 0)
        self.x.XClearWindow(self.display, self.root)
        self.x.XSync(self.display, 0)

    def dark_pixels(self, width, height):
        """Pixels whose green byte is below half brightness (text is dark on
        light in every program measured)."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        self.x.XFree(image.contents.data)
        self.x.XFree(image)
        return data[1::4].translate(self.dark).count(1)


def cpu_ns(pid):
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass
    except FileNotFoundError:
        return None
    return total


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) // 1024
    return 0


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def visible_windows(pid):
    return xdo("search", "--onlyvisible", "--pid", str(pid)).split()


def wait_until(test, what):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.005)
    sys.exit(f"timed out waiting for {what}")


def wait_idle(pid, sample=None, start=None):
    """The moment of the last CPU use before QUIET seconds without any;
    sample() is called at every look meanwhile."""
    last = cpu_ns(pid)
    last_use = time.monotonic()
    while time.monotonic() - last_use < QUIET:
        if start is not None and time.monotonic() - start > TIMEOUT:
            sys.exit("timed out waiting for idle")
        if sample is None:
            time.sleep(0.005)
        now = cpu_ns(pid)
        if now is None:
            sys.exit("the program ended")
        if now - last >= BUSY_NS:
            last_use = time.monotonic()
        last = now
        if sample is not None:
            sample()
    return last_use


def frame_window(pid):
    return wait_until(lambda: visible_windows(pid), "a window")[-1]


def focus(window):
    xdo("windowactivate", "--sync", window)
    xdo("windowfocus", "--sync", window)


def watch_paint(pid, screen, size, start, gone=None):
    """ms from start to the first screen that shows what the idle program
    shows (dark pixels within PAINT_TOLERANCE of the last image: a caret
    may blink meanwhile), and to idle."""
    samples = []
    waiting = [gone]  # the window whose going the first image waits for

    def sample():
        if waiting[0] and waiting[0] in visible_windows(pid):
            return
        waiting[0] = None
        samples.append((time.monotonic(), screen.dark_pixels(*size)))

    last_use = wait_idle(pid, sample, start)
    final = screen.dark_pixels(*size)
    painted = next(t for t, count in samples + [(time.monotonic(), final)]
                   if abs(count - final) <= PAINT_TOLERANCE)
    return (painted - start) * 1000, (max(last_use, painted) - start) * 1000


def screen_size():
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "dimensions:" in line:
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    return 1280, 900


def open_dialog_route(pid, path):
    """Ctrl+O, the path typed into the dialog; returns the moment of Return."""
    frame = frame_window(pid)
    focus(frame)
    wait_idle(pid)
    xdo("key", "ctrl+o")
    dialog = wait_until(lambda: [w for w in visible_windows(pid) if w != frame], "the open dialog")[-1]
    focus(dialog)
    xdo("type", "--clearmodifiers", "--delay", "30", "--", path)
    wait_idle(pid)
    # The first Return may only close the file name completer's list.
    for _ in range(3):
        start = time.monotonic()
        xdo("key", "Return")
        while time.monotonic() - start < 1.0:
            if dialog not in visible_windows(pid):
                return start, dialog
            time.sleep(0.01)
    sys.exit("the open dialog stayed")


LAUNCHED = []


def launch(command):
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    LAUNCHED.append(proc)
    return proc


def finish(proc):
    proc.kill()
    proc.wait()


def open_arg(name, path, command):
    screen, size = Screen(), screen_size()
    screen.clear()
    start = time.monotonic()
    proc = launch(command + [path])
    painted, idle = watch_paint(proc.pid, screen, size, start)
    print(f"{name:<12} painted {painted:8.0f} ms   idle {idle:8.0f} ms   peak {peak_mib(proc.pid):6d} MiB")
    finish(proc)


def open_dialog(name, path, command):
    screen, size = Screen(), screen_size()
    screen.clear()
    proc = launch(command)
    start, dialog = open_dialog_route(proc.pid, path)
    painted, idle = watch_paint(proc.pid, screen, size, start, gone=dialog)
    print(f"{name:<12} painted {painted:8.0f} ms   idle {idle:8.0f} ms   peak {peak_mib(proc.pid):6d} MiB")
    finish(proc)


def file_identity(path):
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return info.st_ino, info.st_mtime_ns, info.st_size


def save(name, path, mode, command):
    screen, size = Screen(), screen_size()
    if mode == "arg":
        proc = launch(command + [path])
        frame_window(proc.pid)
        wait_idle(proc.pid)
    else:
        proc = launch(command)
        open_dialog_route(proc.pid, path)
        wait_idle(proc.pid)
    focus(frame_window(proc.pid))
    xdo("key", "ctrl+Home", "x")  # one edit: a letter at the start
    wait_idle(proc.pid)
    before = file_identity(path)
    expected = before[2] + 1
    start = time.monotonic()
    xdo("key", "ctrl+s")
    written = wait_until(lambda: (lambda now: now and now != before and now[2] == expected and
                                  time.monotonic())(file_identity(path)), "the file written")
    idle = max(wait_idle(proc.pid), written)
    print(f"{name:<12} written {(written - start) * 1000:8.0f} ms   idle {(idle - start) * 1000:8.0f} ms"
          f"   peak {peak_mib(proc.pid):6d} MiB")
    finish(proc)


def main():
    try:
        run(sys.argv[1:])
    finally:  # a time-out leaves no program behind
        for proc in LAUNCHED:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


def run(argv):
    split = argv.index("--")
    args, command = argv[:split], argv[split + 1:]
    what = args[0]
    if what == "open-arg":
        open_arg(args[1], args[2], command)
    elif what == "open-dialog":
        open_dialog(args[1], args[2], command)
    elif what == "save":
        save(args[1], args[2], args[3], command)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
