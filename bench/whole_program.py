"""Whole-program figures against Mousepad run side by side on the same display with the same plain text, each in
a private HOME with the same text area, wrap state and font, one run of each in turn: opening documents of 10 KB, 1 MB,
10 MB and 60 MB and a 5 MB single line (ours: launch until the prompt is shown and its work done, plus Return
until the work is done, or until the first line of text is drawn; Mousepad: launch until the same; see
Watch.settled and FirstText), peak memory (VmHWM) after the open and after a save. Our window is sized first so
that its text area is Mousepad's, as screenshots of both measure it (see calibrate). Then how soon each dialog is gone after Return, and
the close of a 50 MB document right after it is shown. Run inside a display with a window manager (scripts/bench
does); started as root, it runs both editors as nobody. Prints ratios, exits 1 when one misses its goal.

    python3 whole_program.py QUORVELLE_BINARY"""

import ctypes
import os
import pwd
import shutil
import statistics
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
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   LANG="C.UTF-8", LC_ALL="C.UTF-8", NO_AT_BRIDGE="1", **env_extra)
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

    def mousepad():
        home = mousepad_home(root)
        run = Run(["mousepad", "--disable-server", plain], {"GSETTINGS_BACKEND": "keyfile"}, home)
        try:
            win = harness.wait_until(lambda: mousepad_window(plain), 30, "Mousepad's window")
            harness.wait_idle(run.proc.pid, time.monotonic())
            return text_area(win)
        finally:
            run.stop()
            shutil.rmtree(home, ignore_errors=True)

    def ours():
        home = our_home(root)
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


def measure_mousepad(root, plain_path, wrap=True):
    """Seconds from launch to idle and to the first text shown, peak kB."""
    home = mousepad_home(root, wrap)
    run = Run(["mousepad", "--disable-server", plain_path], {"GSETTINGS_BACKEND": "keyfile"}, home)
    first = FirstText(lambda: mousepad_window(plain_path))
    try:
        harness.wait_until(lambda: mousepad_window(plain_path), 30, "Mousepad's window with the document")
        idle = run.watch.settled(run.start)
        return idle, peak_kb(run.proc.pid), first.after(run.start)
    finally:
        first.running = False
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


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


def measure_ours(binary, root, sealed_path, wrap=True):
    """Seconds from launch to the prompt plus from Return to idle, and to the first text shown; peak kB after the
    open and after a save."""
    home = our_home(root, wrap)
    title = os.path.basename(sealed_path) + " - " + harness.APP
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    first = FirstText(lambda: harness.find_window(title))
    try:
        p, started, to_prompt = answer_prompt(run)
        idle = to_prompt + run.watch.settled(started)
        shown = to_prompt + first.after(started)
        after_open = peak_kb(run.proc.pid)
        win = harness.find_window(title)
        before = os.stat(sealed_path).st_mtime_ns
        p.activate(win)
        harness.run("xdotool", "key", "ctrl+s")
        harness.wait_until(lambda: os.stat(sealed_path).st_mtime_ns != before, 30, "the save")
        harness.wait_idle(run.proc.pid, time.monotonic())
        return idle, after_open, peak_kb(run.proc.pid), shown
    finally:
        first.running = False
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


def mousepad_with(root, plain_path):
    """Mousepad started on plain_path, at rest with its window active: the run, its window, keyboard helpers."""
    home = mousepad_home(root)
    run = Run(["mousepad", "--disable-server", plain_path], {"GSETTINGS_BACKEND": "keyfile"}, home)
    win = harness.wait_until(lambda: mousepad_window(plain_path), 30, "Mousepad's window")
    p = helpers(run)
    harness.wait_idle(run.proc.pid, time.monotonic())
    p.activate(win)
    return run, home, p


def ours_with(binary, root, sealed_path):
    """Ours opened on sealed_path, at rest with its window active: the run, its home, keyboard helpers."""
    home = our_home(root)
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    p, _, _ = answer_prompt(run, timed=False)
    win = harness.wait_until(lambda: harness.find_window(os.path.basename(sealed_path) + " - " + harness.APP),
                             120, "the document")
    harness.wait_idle(run.proc.pid, time.monotonic())
    p.activate(win)
    return run, home, p


def ended(run, home):
    run.stop()
    shutil.rmtree(home, ignore_errors=True)


def resident_kb(pid):
    """The resident set and its proportional share (shared pages divided among the processes that map them), in
    kB."""
    sizes = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] in ("Rss:", "Pss:"):
                sizes[parts[0][:-1]] = int(parts[1])
    return sizes["Rss"], sizes["Pss"]


def at_rest_mousepad(root, plain_path=None):
    """Mousepad's memory at rest, empty or with plain_path open."""
    home = mousepad_home(root)
    run = Run(["mousepad", "--disable-server"] + ([plain_path] if plain_path else []),
              {"GSETTINGS_BACKEND": "keyfile"}, home)
    try:
        harness.wait_until(lambda: harness.program_windows("mousepad"), 30, "Mousepad's window")
        harness.wait_idle(run.proc.pid, time.monotonic())
        return resident_kb(run.proc.pid)
    finally:
        ended(run, home)


def at_rest_ours(binary, root, sealed_path=None):
    """Our memory at rest, empty or with sealed_path open."""
    if sealed_path:
        run, home, _ = ours_with(binary, root, sealed_path)
    else:
        home = our_home(root)
        run = Run([binary], {"GSETTINGS_BACKEND": "memory"}, home)
        harness.wait_until(lambda: harness.find_window("無題 - " + harness.APP), 30, "our window")
    try:
        harness.wait_idle(run.proc.pid, time.monotonic())
        return resident_kb(run.proc.pid)
    finally:
        ended(run, home)


def keys_cpu(run):
    """The processor time, in ms, that the first key typed and then a Page_Down take, each until the editor is
    at rest again."""
    used = []
    for key in ("x", "Next"):
        before = cpu_ns(run.proc.pid)
        harness.wait_idle(run.proc.pid, press(key))
        used.append((cpu_ns(run.proc.pid) - before) / 1e6)
    return used


def keys_mousepad(root, plain_path):
    run, home, _ = mousepad_with(root, plain_path)
    try:
        return keys_cpu(run)
    finally:
        ended(run, home)


def keys_ours(binary, root, sealed_path):
    run, home, _ = ours_with(binary, root, sealed_path)
    try:
        return keys_cpu(run)
    finally:
        ended(run, home)


def replace_all_mousepad(root, plain_path, what, with_):
    """Seconds from the press of Replace (all in the document) until Mousepad is at rest."""
    run, home, p = mousepad_with(root, plain_path)
    try:
        p.key("ctrl+r")
        harness.wait_until(lambda: any(harness.window_name(w) == "Find and Replace"
                                       for w in harness.program_windows("mousepad")), 30, "the replace dialog")
        p.type(what)
        p.key("Tab")
        p.type(with_)
        # To "Replace all in", ticked; past its choice (the document) and Find, to Replace.
        p.key(*["Tab"] * 6)
        p.key("space")
        p.key("Tab", "Tab", "Tab")
        harness.wait_idle(run.proc.pid, time.monotonic())  # its count of the occurrences
        return run.watch.settled(press("space"))
    finally:
        ended(run, home)


def replace_all_ours(binary, root, sealed_path, what, with_):
    """Seconds from the press of Replace all until ours is at rest."""
    run, home, p = ours_with(binary, root, sealed_path)
    try:
        p.key("ctrl+h")
        harness.wait_until(lambda: harness.find_window("置換"), 30, "the replace dialog")
        p.type(what)
        p.key("Tab")
        p.type(with_)
        # Past match case, the direction, Find, Cancel and Replace, to Replace all.
        p.key(*["Tab"] * 6)
        harness.wait_idle(run.proc.pid, time.monotonic())
        return run.watch.settled(press("space"))
    finally:
        ended(run, home)


def find_again_ours(binary, root, sealed_path, what):
    """Seconds from F3, with the text searched for once already and found nowhere, until the not-found box is
    shown, and until ours is at rest."""
    run, home, p = ours_with(binary, root, sealed_path)
    try:
        def notice():
            return next((w for w in harness.program_windows() if harness.window_name(w) == harness.APP), None)
        p.key("ctrl+f")
        dialog = harness.wait_until(lambda: harness.find_window("検索"), 30, "the find dialog")
        p.type(what)
        p.key("Return")
        harness.wait_until(notice, 120, "the not-found box")
        p.key("Return")
        p.activate(dialog)
        p.key("Escape")
        harness.wait_until(lambda: not harness.find_window("検索"), 30, "the find dialog to close")
        harness.wait_idle(run.proc.pid, time.monotonic())
        started = press("F3")
        harness.wait_until(notice, 30, "the not-found box again")
        shown = time.monotonic() - started
        return shown, run.watch.settled(started)
    finally:
        ended(run, home)


def dialog_times(binary, root, sealed_path):
    """Seconds from Return until the open prompt and the go-to-line dialog are gone."""
    home = our_home(root)
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    try:
        prompt = harness.wait_until(lambda: harness.find_window("開く"), 30, "the password prompt")
        p = helpers(run)
        p.activate(prompt)
        harness.run("xdotool", "type", PASSWORD)
        harness.wait_idle(run.proc.pid, time.monotonic(), quiet=0.2)
        open_prompt = gone_after_return(prompt)
        win = harness.wait_until(lambda: harness.find_window(os.path.basename(sealed_path) + " - " + harness.APP),
                                 30, "the document")
        harness.wait_idle(run.proc.pid, time.monotonic(), quiet=0.2)
        p.activate(win)
        harness.run("xdotool", "key", "ctrl+g")
        jump = harness.wait_until(lambda: harness.find_window("行へ移動"), 30, "go to line")
        harness.wait_idle(run.proc.pid, time.monotonic(), quiet=0.2)
        return open_prompt, gone_after_return(jump)
    finally:
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


def close_time(binary, root, sealed_path):
    """Seconds from Alt+F4, as soon as the 50 MB text is shown, until the process has ended."""
    home = our_home(root)
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    try:
        p, _, _ = answer_prompt(run, timed=False)
        title = os.path.basename(sealed_path) + " - " + harness.APP
        win = harness.wait_until(lambda: harness.find_window(title), 120, "the text shown")
        p.activate(win)
        started = time.monotonic()
        harness.run("xdotool", "key", "alt+F4")
        run.proc.wait(120)
        return time.monotonic() - started
    finally:
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    binary = os.path.abspath(sys.argv[1])
    ordinary_user()
    root = owned(tempfile.mkdtemp(prefix="quorvelle-whole-"))
    failures = 0

    def report(what, ours_value, theirs_value, unit, goal=1.0, ratio=None):
        nonlocal failures
        ratio = ours_value / theirs_value if ratio is None else ratio
        ok = ratio <= goal
        failures += not ok
        print("  %-48s %9.2f %s / %9.2f %s = %5.2f  (goal <= %.2f) %s" % (
            what, ours_value, unit, theirs_value, unit, ratio, goal, "meets the goal" if ok else "ABOVE THE GOAL"))

    def side_by_side(name, text, wrap, runs):
        plain = os.path.join(root, name + ".txt")
        with open(plain, "wb") as f:
            f.write(text)
        sealed = os.path.join(root, name + ".txts")
        harness.openssl_enc(text, sealed, PASSWORD)
        owned(plain)
        owned(sealed)
        theirs, ours = [], []
        for _ in range(runs):
            theirs.append(measure_mousepad(root, plain, wrap))
            ours.append(measure_ours(binary, root, sealed, wrap))
        if os.environ.get("BENCH_VERBOSE"):
            print("   ", name, "Mousepad runs (idle s, peak kB, first text s):", theirs)
            print("   ", name, "our runs (idle s, peak kB after open, after save, first text s):", ours)
        # Each round runs both editors back to back, under what load the machine has then: the ratio of times
        # is taken round by round, and its median reported.
        paired = statistics.median(o[0] / t[0] for o, t in zip(ours, theirs))
        paired_first = statistics.median(o[3] / t[2] for o, t in zip(ours, theirs))
        return ([statistics.median(r[i] for r in theirs) for i in range(3)],
                [statistics.median(r[i] for r in ours) for i in range(4)], sealed, (paired, paired_first))

    try:
        print("Whole program against Mousepad, the same text area, interleaved rounds: medians of each, and for "
              "times the median of the rounds' own ratios")
        if not calibrate(binary, root):
            failures += 1
            print("  the text areas or the fonts differ: ABOVE THE GOAL")
        # Goals: a note of 2 KB ready sooner than in Mousepad; small files at par in either wrap state; 10 and 60 MB no worse than before the open was
        # reworked (1.06 and 1.08); the long line within 1.2 in time and 1.5 in memory.
        cases = [("2 KB", document(0.002), True, 7, 0.9),
                 ("10 KB", document(0.01), True, 7, 1.0), ("10 KB", document(0.01), False, 7, 1.0),
                 ("1 MB", document(1), True, 5, 1.0), ("1 MB", document(1), False, 5, 1.0),
                 ("10 MB", document(10), True, 5, 1.06), ("60 MB", document(60), True, 3, 1.08),
                 ("5 MB single line", single_line(5), True, 3, 1.2)]
        ten_sealed = None
        for name, text, wrap, runs, goal in cases:
            theirs, ours, sealed, (paired, paired_first) = side_by_side(name.replace(" ", "-"), text, wrap, runs)
            label = "%s, wrap %s" % (name, "on" if wrap else "off")
            report("open %s: time to idle" % label, ours[0], theirs[0], "s ", goal, paired)
            report("open %s: first text shown" % label, ours[3], theirs[2], "s ", goal, paired_first)
            if name == "10 MB":
                ten_sealed = sealed
                report("open %s: peak memory" % label, ours[1] / 1024, theirs[1] / 1024, "MB")
                report("open %s: peak memory after a save" % label, ours[2] / 1024, theirs[1] / 1024, "MB")
            if name.startswith("5 MB"):
                report("open %s: peak memory" % label, ours[1] / 1024, theirs[1] / 1024, "MB", 1.5)

        prompts, jumps = zip(*[dialog_times(binary, root, ten_sealed) for _ in range(RUNS)])
        for what, times in (("open prompt", prompts), ("go to line", jumps)):
            gone = statistics.median(times)
            ok = gone < 0.05
            failures += not ok
            print("  %-48s %9.3f s  (goal < 0.05 s) %s" % ("Return until the %s is gone" % what, gone,
                                                         "meets the goal" if ok else "ABOVE THE GOAL"))

        # Memory at rest: an empty start, and a note of 2 KB open.
        note = document(0.002)
        note_plain, note_sealed = os.path.join(root, "note.txt"), os.path.join(root, "note.txts")
        with open(note_plain, "wb") as f:
            f.write(note)
        harness.openssl_enc(note, note_sealed, PASSWORD)
        owned(note_plain)
        owned(note_sealed)
        for label, theirs_file, ours_file in (("empty start", None, None), ("a 2 KB note", note_plain, note_sealed)):
            rounds = [(at_rest_mousepad(root, theirs_file), at_rest_ours(binary, root, ours_file)) for _ in range(3)]
            for i, kind in enumerate(("RSS", "PSS")):
                t = statistics.median(r[0][i] for r in rounds) / 1024
                o = statistics.median(r[1][i] for r in rounds) / 1024
                report("memory at rest, %s: %s" % (label, kind), o, t, "MB", 1.05)

        # Replace All of a common word in 10 MB (most lines hold it), and Find Next again of a word found nowhere.
        ten_plain = ten_sealed[:-1]
        rounds = [(replace_all_mousepad(root, ten_plain, "the", "THE"),
                   replace_all_ours(binary, root, ten_sealed, "the", "THE")) for _ in range(3)]
        report("Replace All of \"the\" in 10 MB: time to rest", statistics.median(o for _, o in rounds),
               statistics.median(t for t, _ in rounds), "s ", 1.0, statistics.median(o / t for t, o in rounds))
        rounds = [(keys_mousepad(root, ten_plain), keys_ours(binary, root, ten_sealed)) for _ in range(3)]
        for i, what in enumerate(("the first key", "Page_Down")):
            report("%s after a 10 MB open: processor time" % what, statistics.median(o[i] for _, o in rounds),
                   statistics.median(t[i] for t, _ in rounds), "ms", 1.0,
                   statistics.median(o[i] / t[i] for t, o in rounds))
        again = [find_again_ours(binary, root, ten_sealed, "zebra") for _ in range(3)]
        shown, rest = statistics.median(a[0] for a in again), statistics.median(a[1] for a in again)
        ok = rest <= 0.03
        failures += not ok
        print("  %-48s %9.3f s  (goal <= 0.03 s) %s" % ("Find Next again in 10 MB, not found: work done", rest,
                                                        "meets the goal" if ok else "ABOVE THE GOAL"))
        print("  %-48s %9.3f s" % ("Find Next again in 10 MB, not found: box shown", shown))

        big = document(50)
        big_sealed = os.path.join(root, "fifty.txts")
        harness.openssl_enc(big, big_sealed, PASSWORD)
        owned(big_sealed)
        closes = [close_time(binary, root, big_sealed) for _ in range(3)]
        close = statistics.median(closes)
        ok = close < 1.0
        failures += not ok
        print("  %-48s %9.2f s  (goal < 1 s) %s" % ("close of 50 MB right after it is shown", close,
                                                  "meets the goal" if ok else "ABOVE THE GOAL"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
        if SESSION_BUS:
            subprocess.run(["kill", SESSION_BUS["pid"]])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
