"""The two editors side by side for the whole-program benchmark: the same documents, private homes with the same
font and text area, run as an ordinary user; each process's processor time watched from its launch, the first text
seen on the screen, and keys pressed through XTEST."""

import ctypes
import gettext
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
import harness  # noqa: E402

RUNS = 5
PASSWORD = "bench password"
# Both editors show the text in the same font: shaping and layout cost differ from font to font.
FONT = "Monospace 10"
# Both run in the locale of the people the editor is made for. Ours shows Japanese menus and dialogs in any
# locale; in C, Mousepad would show English ones and never load a font with Japanese in it, and "Monospace"
# would name another font than a Japanese desktop gives. BENCH_LOCALE=C.UTF-8 measures the other way.
LOCALE = os.environ.get("BENCH_LOCALE", "ja_JP.UTF-8")


def document(megabytes):
    """Lines of Japanese and ASCII words, as a person's notes might be."""
    words = ["の", "日本語", "文章", "検索", "置換", "テキスト", "秘密", "鍵", "and", "the", "notes", "2026"]
    seed, lines, size = 7, [], 0
    while size < megabytes * (1 << 20):
        line = []
        for _ in range(12):
            seed = (seed * 1103515245 + 12345) & 0xffffffff
            line.append(words[(seed >> 16) % len(words)])
        text = " ".join(line)
        lines.append(text)
        size += len(text.encode("utf-8")) + 1
    return ("\n".join(lines) + "\n").encode("utf-8")


def cpu_ns(pid):
    """The processor time pid's threads have used so far, in nanoseconds: the scheduler's own count, where the
    process's utime and stime only move in whole clock ticks."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that has just ended
    return total


class Watch:
    """Samples pid's processor time every 10 ms from its launch, in a thread of its own, so that the work done before
    a window shows is seen as well."""

    def __init__(self, pid):
        self.pid, self.samples, self.lock = pid, [(time.monotonic(), 0)], threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self._sample, daemon=True)
        self.thread.start()

    def _sample(self):
        while self.running:
            time.sleep(0.01)
            try:
                used = cpu_ns(self.pid)
            except OSError:
                return
            with self.lock:
                self.samples.append((time.monotonic(), max(used, self.samples[-1][1])))

    def stop(self):
        self.running = False
        self.thread.join()

    def settled(self, start, quiet=0.5, window=0.05, share=0.2, timeout=300):
        """Seconds from start until the work is done: the end of the last sample in which the process used more
        than `share` of a core, over that sample and over the `window` seconds up to it, once `quiet` seconds have
        passed with none.

        Opening, laying out and drawing text keep a core busy. After a window gains or loses the focus, GTK
        eases the theme's colours for a few hundred milliseconds, and the caret blinks; those frame-clock ticks
        use a few percent of a core and are not counted, for either editor. Counted in whole clock ticks, as a
        test's wait for a still screen must, they add a tail of random length to every measure, one per window
        shown."""
        while True:
            time.sleep(0.05)
            with self.lock:
                samples = [s for s in self.samples if s[0] >= start - window]
            now = samples[-1][0]
            if now - start > timeout:
                raise AssertionError("the process never settled")
            last_busy, first = start, 0
            for i in range(1, len(samples)):
                while samples[i][0] - samples[first + 1][0] >= window:
                    first += 1
                then, used_then = samples[first]
                step = samples[i][0] - samples[i - 1][0]
                busy_step = samples[i][1] - samples[i - 1][1] > share * step * 1e9
                busy_window = samples[i][0] - then >= window * 0.8 and \
                    samples[i][1] - used_then > share * (samples[i][0] - then) * 1e9
                if busy_step and busy_window:
                    last_busy = samples[i][0]
            if now - last_busy >= quiet:
                return last_busy - start


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


# Both editors run as an ordinary user would run them: started as root, the benchmark runs them as nobody (root
# would also give Mousepad its warning bar), with a session bus of that user's own.
ORDINARY = {}
SESSION_BUS = {}


def ordinary_user():
    if os.geteuid() == 0:
        user = pwd.getpwnam("nobody")
        ORDINARY.update(user=user.pw_uid, group=user.pw_gid, extra_groups=[])
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True, **ORDINARY).stdout.split()
        SESSION_BUS.update(DBUS_SESSION_BUS_ADDRESS=bus[0], pid=bus[1])


def owned(path):
    """Hands path, and all below it, to the user the editors run as."""
    if ORDINARY:
        os.chown(path, ORDINARY["user"], ORDINARY["group"])
        for top, dirs, files in os.walk(path):
            for name in dirs + files:
                os.chown(os.path.join(top, name), ORDINARY["user"], ORDINARY["group"])
    return path


class Run:
    def __init__(self, argv, env_extra, home):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_STATE_HOME=os.path.join(home, ".local", "state"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   LANG=LOCALE, LC_ALL=LOCALE, NO_AT_BRIDGE="1", **env_extra)
        if SESSION_BUS:
            env["DBUS_SESSION_BUS_ADDRESS"] = SESSION_BUS["DBUS_SESSION_BUS_ADDRESS"]
        self.log = open(os.path.join(home, "output.log"), "w")
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT, **ORDINARY)
        self.watch = Watch(self.proc.pid)

    def stop(self):
        self.watch.stop()
        self.proc.kill()
        self.proc.wait()
        self.log.close()


def single_line(megabytes):
    """One paragraph of words without a line break."""
    return document(megabytes).replace(b"\n", b" ")


def mousepad_home(root, wrap=True):
    home = tempfile.mkdtemp(dir=root)
    # Mousepad takes its own font only with its "use the desktop's monospace font" setting off; the key of that
    # name is the one Mousepad 0.5 and later read.
    keyfile = os.path.join(home, ".config", "glib-2.0", "settings")
    os.makedirs(keyfile)
    with open(os.path.join(keyfile, "keyfile"), "w") as f:
        f.write("[org/xfce/mousepad/preferences/view]\nword-wrap=%s\nuse-default-monospace-font=false\nfont-name='%s'\n"
                "[org/xfce/mousepad/state/window]\nwidth=640\nheight=480\n" % ("true" if wrap else "false", FONT))
    return owned(home)


# Our stored size is the outer window's; set by calibrate() so that our text area is as large as Mousepad's.
OUR_SIZE = [640, 480]


def our_home(root, wrap=True):
    home = tempfile.mkdtemp(dir=root)
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "quorvelle.conf"), "w") as f:
        f.write("WindowPosX=100\nWindowPosY=100\nWindowPosWidth=%d\nWindowPosHeight=%d\nWrap=%d\nFontInfo=%s\n"
                % (OUR_SIZE[0], OUR_SIZE[1], wrap, FONT))
    return owned(home)


def mousepad_text(english):
    """A text of Mousepad's as it shows it in LOCALE."""
    return gettext.translation("mousepad", languages=[LOCALE.split(".")[0]], fallback=True).gettext(english)


def mousepad_window(path):
    """Mousepad's window showing the file at path, or None."""
    name = os.path.basename(path)
    return next((w for w in harness.program_windows("mousepad") if name in harness.window_name(w)), None)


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
    rows = [y for y in range(h) if white(x, y)]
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
    return width, len(rows), glyphs


class FirstText:
    """Watches for the first line of text to be drawn in a window, in a thread of its own from the moment it is
    made: a dark pixel in a strip of the text area's first line, read back from the display every few
    milliseconds. Tells the time it was first seen."""

    def __init__(self, find):
        self.find, self.seen, self.running = find, None, True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        from Xlib import X, display, error
        x = display.Display()
        win = None
        try:
            while self.running and self.seen is None:
                win = win or self.find()
                if win:
                    try:
                        image = x.create_resource_object("window", int(win)).get_image(
                            4, 34, 160, 8, X.ZPixmap, 0xffffffff)
                        if any(b < 96 for b in image.data[0::4]):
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


def calibrate(binary, root):
    """Sizes our window so that its text area matches Mousepad's at 640x480, and prints both as the screenshots
    show them."""
    text = b"calibration\n"
    plain = os.path.join(root, "calibration.txt")
    with open(plain, "wb") as f:
        f.write(text)
    owned(plain)
    sealed = os.path.join(root, "calibration.txts")
    harness.openssl_enc(text, sealed, PASSWORD)
    owned(sealed)

    def without_caret(home):
        """The caret blinks, in each editor at its own moment: drawn in neither, the glyphs alone are compared."""
        css = os.path.join(home, ".config", "gtk-3.0")
        os.makedirs(css, exist_ok=True)
        with open(os.path.join(css, "gtk.css"), "w") as f:
            f.write("* { caret-color: transparent; }\n")
        return owned(home)

    def mousepad():
        home = without_caret(mousepad_home(root))
        run = Run(["mousepad", "--disable-server", plain], {"GSETTINGS_BACKEND": "keyfile"}, home)
        try:
            win = harness.wait_until(lambda: mousepad_window(plain), 30, "Mousepad's window")
            harness.wait_idle(run.proc.pid, time.monotonic())
            return text_area(win)
        finally:
            run.stop()
            shutil.rmtree(home, ignore_errors=True)

    def ours():
        home = without_caret(our_home(root))
        run = Run([binary, sealed], {"GSETTINGS_BACKEND": "memory"}, home)
        try:
            answer_prompt(run, timed=False)
            win = harness.wait_until(lambda: harness.find_window("calibration.txts - " + harness.APP), 30,
                                     "our window")
            harness.wait_idle(run.proc.pid, time.monotonic())
            return text_area(win)
        finally:
            run.stop()
            shutil.rmtree(home, ignore_errors=True)

    theirs, first = mousepad(), ours()
    OUR_SIZE[0] += theirs[0] - first[0]
    OUR_SIZE[1] += theirs[1] - first[1]
    now = ours()
    same_font = theirs[2] is not None and theirs[2] == now[2]
    print("  text area: Mousepad %dx%d, ours %dx%d (our window stored as %dx%d); the same text drawn the same, "
          "pixel for pixel: %s" % (theirs[:2] + now[:2] + tuple(OUR_SIZE) + ("yes" if same_font else "NO",)))
    return theirs[:2] == now[:2] and same_font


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

    def press(self, name):
        """Presses and releases the key of keysym name; the time at which the press was sent."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        sent = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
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


def helpers(run):
    """The harness's keyboard helpers for the program of run."""
    p = harness.Program.__new__(harness.Program)
    p.proc = run.proc
    return p


def answer_prompt(run, timed=True):
    """Types the password into our open prompt and presses Return; the keyboard helper, the time of Return, and
    (when timed) the seconds from launch until the prompt showed and went idle."""
    prompt = harness.wait_until(lambda: harness.find_window("開く"), 30, "the password prompt")
    to_prompt = run.watch.settled(run.start) if timed else 0.0
    p = helpers(run)
    p.activate(prompt)
    harness.run("xdotool", "type", PASSWORD)
    started = press("Return")
    return p, started, to_prompt
