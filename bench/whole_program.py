"""Whole-program figures against Mousepad run side by side on the same display with the same plain text, each in
a private HOME at 640x480 with the same wrap state and font, one run of each in turn: opening documents of 10 KB, 1 MB,
10 MB and 60 MB and a 5 MB single line (ours: launch until the prompt is shown and its work done, plus Return
until the work is done; Mousepad: launch until the work is done; see Watch.settled), peak memory (VmHWM) after the
open and after a save. Then how soon each dialog is gone after Return, and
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


def our_home(root, wrap=True):
    home = tempfile.mkdtemp(dir=root)
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "quorvelle.conf"), "w") as f:
        f.write("WindowPosX=100\nWindowPosY=100\nWindowPosWidth=640\nWindowPosHeight=480\nWrap=%d\nFontInfo=%s\n"
                % (wrap, FONT))
    return owned(home)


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
    home = mousepad_home(root, wrap)
    run = Run(["mousepad", "--disable-server", plain_path], {"GSETTINGS_BACKEND": "keyfile"}, home)
    try:
        name = os.path.basename(plain_path)
        harness.wait_until(lambda: any(name in harness.window_name(w) for w in harness.program_windows("mousepad")),
                           30, "Mousepad's window with the document")
        idle = run.watch.settled(run.start)
        return idle, peak_kb(run.proc.pid)
    finally:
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
    """Seconds from launch to the prompt plus from Return to idle, peak kB after the open and after a save."""
    home = our_home(root, wrap)
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    try:
        p, started, to_prompt = answer_prompt(run)
        idle = to_prompt + run.watch.settled(started)
        after_open = peak_kb(run.proc.pid)
        win = harness.find_window(os.path.basename(sealed_path) + " - " + harness.APP)
        before = os.stat(sealed_path).st_mtime_ns
        p.activate(win)
        harness.run("xdotool", "key", "ctrl+s")
        harness.wait_until(lambda: os.stat(sealed_path).st_mtime_ns != before, 30, "the save")
        harness.wait_idle(run.proc.pid, time.monotonic())
        return idle, after_open, peak_kb(run.proc.pid)
    finally:
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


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
            print("   ", name, "Mousepad runs (idle s, peak kB):", theirs)
            print("   ", name, "our runs (idle s, peak kB after open, after save):", ours)
        # Each round runs both editors back to back, under what load the machine has then: the ratio of times
        # is taken round by round, and its median reported.
        paired = statistics.median(o[0] / t[0] for o, t in zip(ours, theirs))
        return ([statistics.median(r[i] for r in theirs) for i in range(2)],
                [statistics.median(r[i] for r in ours) for i in range(3)], sealed, paired)

    try:
        print("Whole program against Mousepad, 640x480, interleaved rounds: medians of each, and for times the "
              "median of the rounds' own ratios")
        # Goals: small files at par in either wrap state; 10 and 60 MB no worse than before the open was
        # reworked (1.06 and 1.08); the long line within 1.2 in time and 1.5 in memory.
        cases = [("10 KB", document(0.01), True, 7, 1.0), ("10 KB", document(0.01), False, 7, 1.0),
                 ("1 MB", document(1), True, 5, 1.0), ("1 MB", document(1), False, 5, 1.0),
                 ("10 MB", document(10), True, 5, 1.06), ("60 MB", document(60), True, 3, 1.08),
                 ("5 MB single line", single_line(5), True, 3, 1.2)]
        ten_sealed = None
        for name, text, wrap, runs, goal in cases:
            theirs, ours, sealed, paired = side_by_side(name.replace(" ", "-"), text, wrap, runs)
            label = "%s, wrap %s" % (name, "on" if wrap else "off")
            report("open %s: time to idle" % label, ours[0], theirs[0], "s ", goal, paired)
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
