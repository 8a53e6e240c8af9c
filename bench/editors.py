"""The editors side by side for the whole-program benchmark, ours, Mousepad and gedit: the same documents, private
homes with the same font and text area, run as an ordinary user; each process's processor time watched from its
launch, the first text seen on the screen, and keys pressed through XTEST."""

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
from on_screen import TEXT_TOP, press, text_area  # noqa: E402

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


def keyfile_home(root, settings):
    """A private home whose settings (GSETTINGS_BACKEND=keyfile) hold settings, a keyfile's text."""
    home = tempfile.mkdtemp(dir=root)
    keyfile = os.path.join(home, ".config", "glib-2.0", "settings")
    os.makedirs(keyfile)
    with open(os.path.join(keyfile, "keyfile"), "w") as f:
        f.write(settings)
    return owned(home)


def mousepad_home(root, wrap=True):
    # Mousepad takes its own font only with its "use the desktop's monospace font" setting off; the key of that
    # name is the one Mousepad 0.5 and later read.
    return keyfile_home(root, "[org/xfce/mousepad/preferences/view]\nword-wrap=%s\nuse-default-monospace-font=false\n"
                        "font-name='%s'\n[org/xfce/mousepad/state/window]\nwidth=640\nheight=480\n"
                        % ("true" if wrap else "false", FONT))


def gedit_home(root, wrap=True):
    # gedit takes its own font only with "use the system's fixed width font" off; line numbers and the current
    # line's highlight off, as the other two draw neither.
    return keyfile_home(root, "[org/gnome/gedit/preferences/editor]\nuse-default-font=false\neditor-font='%s'\n"
                        "display-line-numbers=false\nhighlight-current-line=false\nwrap-mode='%s'\n"
                        "[org/gnome/gedit/state/window]\nsize=(%d, %d)\n"
                        % (FONT, "word" if wrap else "none", GEDIT_SIZE[0], GEDIT_SIZE[1]))


def gedit_window(path):
    """gedit's window showing the file at path, or None."""
    name = os.path.basename(path)
    return next((w for w in harness.program_windows("gedit") if harness.window_name(w).startswith(name + " ")), None)


def start_theirs(editor, root, path=None, wrap=True, prepare=lambda home: home):
    """Mousepad or gedit ("mousepad", "gedit") started on path, or on nothing, in a home of its own (made ready by
    prepare first): its run, its home, and how to find its window (the one showing path, where there is one).
    Each on its own: Mousepad not handed to a server, gedit standalone."""
    if editor == "mousepad":
        home, argv, shows = mousepad_home(root, wrap), ["mousepad", "--disable-server"], mousepad_window
    else:
        home, argv, shows = gedit_home(root, wrap), ["gedit", "--standalone"], gedit_window
    run = Run(argv + ([path] if path else []), {"GSETTINGS_BACKEND": "keyfile"}, prepare(home))
    if path:
        return run, home, lambda: shows(path)
    return run, home, lambda: next(iter(harness.program_windows(editor)), None)


# Above this size ours asks before it opens a file (its sealed header, 64 MiB of text and a block of padding).
LARGEST_SEALED_FILE = 16 + (64 << 20) + 16

# Our stored size and gedit's are the outer window's; set by calibrate() so that each text area is as large as
# Mousepad's.
OUR_SIZE = [640, 480]
GEDIT_SIZE = [640, 480]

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


def gedit_text(english):
    """A text of gedit's as it shows it in LOCALE."""
    return gettext.translation("gedit", languages=[LOCALE.split(".")[0]], fallback=True).gettext(english)


def mnemonic(label):
    """The key of a label's mnemonic: "Replace _All" and "すべて置換(_A)" both give "a"."""
    return label[label.index("_") + 1].lower()


def our_window(path):
    """Our window showing the document at path, as it opens (a large one: "<name> を開いています…", while its first
    screen shows and the rest goes in) and once it is open."""
    name = os.path.basename(path)
    titles = (name + " - " + harness.APP,
              harness.catalogue("fmt_opening").replace("%1$s", name) + " - " + harness.APP)
    return next((w for w in harness.program_windows() if harness.window_name(w) in titles), None)


def mousepad_window(path):
    """Mousepad's window showing the file at path, or None."""
    name = os.path.basename(path)
    return next((w for w in harness.program_windows("mousepad") if name in harness.window_name(w)), None)


def calibrate(binary, root):
    """Sizes our window and gedit's so that their text areas match Mousepad's at 640x480, notes where each text
    area begins, and prints all three as the screenshots show them; whether the areas and the text drawn in them
    are the same."""
    text = b"calibration\n"
    plain = os.path.join(root, "calibration.txt")
    with open(plain, "wb") as f:
        f.write(text)
    owned(plain)
    sealed = os.path.join(root, "calibration.txts")
    harness.openssl_enc(text, sealed, PASSWORD)
    owned(sealed)

    def without_caret(home):
        """The caret blinks, in each editor at its own moment: drawn in none, the glyphs alone are compared."""
        css = os.path.join(home, ".config", "gtk-3.0")
        os.makedirs(css, exist_ok=True)
        with open(os.path.join(css, "gtk.css"), "w") as f:
            f.write("* { caret-color: transparent; }\n")
        return owned(home)

    def theirs(editor):
        run, home, find = start_theirs(editor, root, plain, prepare=without_caret)
        try:
            win = harness.wait_until(find, 30, "the window of " + editor)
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

    target = theirs("mousepad")
    for size, measure in ((OUR_SIZE, ours), (GEDIT_SIZE, lambda: theirs("gedit"))):
        first = measure()
        size[0] += target[0] - first[0]
        size[1] += target[1] - first[1]
    now_ours, now_gedit = ours(), theirs("gedit")
    for name, area in (("mousepad", target), ("ours", now_ours), ("gedit", now_gedit)):
        TEXT_TOP[name] = area[3]
    same = [area[:2] == target[:2] and target[2] is not None and area[2] == target[2]
            for area in (now_ours, now_gedit)]
    print("  text area: Mousepad %dx%d, ours %dx%d (window stored as %dx%d), gedit %dx%d (stored as %dx%d); the "
          "same text drawn the same, pixel for pixel: ours %s, gedit %s"
          % (target[:2] + now_ours[:2] + tuple(OUR_SIZE) + now_gedit[:2] + tuple(GEDIT_SIZE)
             + tuple("yes" if x else "NO" for x in same)))
    return all(same)


def helpers(run):
    """The harness's keyboard helpers for the program of run."""
    p = harness.Program.__new__(harness.Program)
    p.proc = run.proc
    return p


def answer_prompt(run, timed=True, since=None):
    """Types the password into our open prompt and presses Return; the keyboard helper, the time of Return, and
    (when timed) the seconds from launch (or since) until the prompt showed and went idle."""
    prompt = harness.wait_until(lambda: harness.find_window("開く"), 30, "the password prompt")
    to_prompt = run.watch.settled(run.start if since is None else since) if timed else 0.0
    p = helpers(run)
    p.activate(prompt)
    harness.run("xdotool", "type", PASSWORD)
    started = press("Return")
    return p, started, to_prompt
