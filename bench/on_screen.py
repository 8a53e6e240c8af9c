"""What the whole-program benchmark reads from the screen and sends to it: an editor's text area as a screenshot
shows it, the first text drawn in a window, a key's effect on the screen, and key presses through XTEST."""

import ctypes
import os
import subprocess
import tempfile
import threading
import time

import harness

# The first line of text in each editor's window: how far down a strip watched for it starts (see FirstText), set
# by calibrate() from where each text area begins.
TEXT_TOP = {"ours": 34, "mousepad": 34, "gedit": 52}

def text_area(win):
    """The text area in a screenshot of editor window win: its width and height, the white rectangle under the
    menu bar measured down a column near the right edge (where the short calibration text does not reach) and
    along the longest white row through it; and the text drawn in it, as the size and pixels of the box around
    its dark pixels, so that two editors' fonts can be compared as drawn."""
    shot = os.path.join(tempfile.gettempdir(), "quorvelle-area-%s.png" % win)
    harness.run("import", "-window", win, shot)
    size = harness.run("/usr/bin/identify", "-format", "%w %h", shot).stdout.split()
    w, h = int(size[0]), int(size[1])
    rgb = subprocess.run(["/usr/bin/convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    os.unlink(shot)

    def pixel(x, y):
        return rgb[3 * (y * w + x):3 * (y * w + x) + 3]

    def white(x, y):
        return pixel(x, y) == b"\xff\xff\xff"
    x = w - 40
    # The longest run of white rows down that column: a stray white pixel above it (a window border's light edge)
    # is no part of the area.
    rows, run = [], []
    for y in range(h):
        if white(x, y):
            run.append(y)
        else:
            rows, run = max(rows, run, key=len), []
    rows = max(rows, run, key=len)
    width, left_edge = 0, 0
    for y in rows:
        left, right = x, x
        while left > 0 and white(left - 1, y):
            left -= 1
        while right < w - 1 and white(right + 1, y):
            right += 1
        if right - left + 1 > width:
            width, left_edge = right - left + 1, left
    # The drawn text: every pixel of the area darker than mid-grey, boxed.
    dark = [(px, py) for py in rows for px in range(left_edge, left_edge + width) if max(pixel(px, py)) < 128]
    glyphs = None
    if dark:
        x0, x1 = min(p[0] for p in dark), max(p[0] for p in dark)
        y0, y1 = min(p[1] for p in dark), max(p[1] for p in dark)
        glyphs = (x1 - x0 + 1, y1 - y0 + 1, b"".join(pixel(px, py) for py in range(y0, y1 + 1)
                                                    for px in range(x0, x1 + 1)))
    return width, len(rows), glyphs, rows[0] if rows else 0


class FirstText:
    """Watches for the first line of text to be drawn in a window, in a thread of its own from the moment it is
    made: a dark pixel on a light ground in a strip of the text area's first line, read back from the display
    every few milliseconds. Tells the time it was first seen."""

    def __init__(self, find, editor):
        self.find, self.top, self.seen, self.running = find, TEXT_TOP[editor] + 4, None, True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        from Xlib import X, display, error
        x = display.Display()
        win, looked = None, 0.0
        try:
            while self.running and self.seen is None:
                # The window is looked for less often than its pixels: each look starts helper programs, and
                # a display server kept that busy never lets a wait for rest end.
                if not win and time.monotonic() - looked >= 0.02:
                    win, looked = self.find(), time.monotonic()
                if win:
                    try:
                        image = x.create_resource_object("window", int(win)).get_image(
                            4, self.top, 160, 8, X.ZPixmap, 0xffffffff)
                        blue = image.data[0::4]
                        # Dark marks on a light ground: a window mapped but not yet painted is black all over.
                        if any(b < 96 for b in blue) and sum(b > 200 for b in blue) > len(blue) // 2:
                            self.seen = time.monotonic()
                    except (error.XError, error.BadMatch, error.BadDrawable, error.BadWindow):
                        pass
                time.sleep(0.003)
        finally:
            x.close()

    def after(self, start, timeout=300):
        """Seconds from start until the text was seen."""
        deadline = time.monotonic() + timeout
        while self.seen is None:
            if time.monotonic() > deadline:
                raise AssertionError("no text was ever shown")
            time.sleep(0.01)
        self.running = False
        self.thread.join()
        return self.seen - start


class Repaint:
    """Times a key from its press until the screen shows its effect: the first lines of a window's text area,
    read back from the display every millisecond or so, compared with how they looked just before the press."""

    def __init__(self, win, editor):
        from Xlib import X, display
        self.x, self.mode = display.Display(), X.ZPixmap
        self.window = self.x.create_resource_object("window", int(win))
        self.top = TEXT_TOP[editor]

    def _strip(self):
        return self.window.get_image(2, self.top, 320, 48, self.mode, 0xffffffff).data

    def after_press(self, key, timeout=30):
        """Seconds from the press of key until the strip changed."""
        before = self._strip()
        sent = press(key)
        while self._strip() == before:
            if time.monotonic() - sent > timeout:
                raise AssertionError("the key %s never showed" % key)
            time.sleep(0.0005)
        return time.monotonic() - sent

    def until_landed(self, key, pid, timeout=30):
        """Seconds from the press of key until the strip first changed, and until the last change of that burst:
        a view that glides to where the key takes it (the others' Page_Down does, over a fifth of a second, a
        frame every 16 ms or so, each a few lines on) has only landed when the glide has. A change that comes a
        while after the one before is not the glide's: the caret, lit for over a second after a key, then blinks."""
        before = self._strip()
        changes, watching = [], [True]

        def watch():
            last = before
            while watching[0]:
                now = self._strip()
                if now != last:
                    changes.append(time.monotonic())
                    last = now
                time.sleep(0.0005)
        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        sent = press(key)
        try:
            harness.wait_until(lambda: changes, timeout, "a change of the screen after " + key)
            harness.wait_idle(pid, sent)
        finally:
            watching[0] = False
            watcher.join()
        landed = changes[0]
        for later in changes[1:]:
            if later - landed > 0.3:
                break
            landed = later
        return changes[0] - sent, landed - sent

    def close(self):
        self.x.close()


class Keys:
    """Presses keys through the XTEST extension from this process, so that a time taken from a key press does
    not include the start of a helper program (xdotool takes some 20 ms to start and press)."""

    def __init__(self):
        self.x11, self.xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no display for the key presses")

    MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}

    def _code(self, keysym):
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(keysym.encode()))

    def press(self, name):
        """Presses and releases the key of keysym name, held with the modifiers before it ("ctrl+s"); the time
        at which the key itself was pressed."""
        *held, key = name.split("+")
        held = [self._code(self.MODIFIERS[m]) for m in held]
        for code in held:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        code = self._code(key)
        sent = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        for code in reversed(held):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return sent


KEYS = None


def press(name):
    global KEYS
    KEYS = KEYS or Keys()
    return KEYS.press(name)


def gone_after_return(win):
    """Presses Return and returns the seconds until window win is no longer shown."""
    started = press("Return")
    while harness.is_viewable(win):
        time.sleep(0.002)
    return time.monotonic() - started
