"""Drives the built program in a real window under the test display, as a person would: xdotool for keys and
the mouse, ImageMagick's import for screenshots, the openssl CLI to check what reached the disk."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from Xlib import display

BIN = os.environ.get("QUORVELLE_BIN", "build/quorvelle")
SHOTS = os.path.join(os.path.dirname(os.path.abspath(BIN)), "screenshots")
APP = "クオルヴェル"
TITLE_UNTITLED = "無題 - " + APP


def run(*args, check=True, **kw):
    return subprocess.run(list(args), check=check, capture_output=True, text=True, **kw)


# How long a window test waits for a state before it calls the program hung: long enough for a sanitizer build
# on a loaded machine, well inside ctest's own limit.
HANG = 60.0
# How long a program may stay busy before it is called hung: a 50 MB text laid out beside two processor-bound
# processes took over a minute.
BUSY = 300.0


def wait_until(cond, timeout=HANG, what="condition"):
    end = time.time() + timeout
    while time.time() < end:
        value = cond()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def is_viewable(win):
    return "IsViewable" in run("xwininfo", "-id", win, check=False).stdout


def program_windows(cls="quorvelle"):
    """The program's mapped windows: its frame and dialogs all carry its class. xdotool's own name matching
    and --onlyvisible miss Japanese titles here, so titles and map state are compared in Python."""
    out = run("xdotool", "search", "--class", cls, check=False).stdout.split()
    return [w for w in out if w and is_viewable(w)]


def windows_titled(title, cls="quorvelle"):
    return [w for w in program_windows(cls) if window_name(w) == title]


def find_window(title, cls="quorvelle"):
    found = windows_titled(title, cls)
    return found[0] if found else None


def window_name(win):
    return run("xdotool", "getwindowname", win, check=False).stdout.strip()


def openssl_dec(path, password, options=("-md", "md5")):
    """The plain bytes the openssl CLI gets from a sealed file, or None when it refuses. options: the key form, the
    program's own by default."""
    env = dict(os.environ, QV_PASS=password)
    p = subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc"] + list(options) + ["-pass", "env:QV_PASS", "-in", path],
                       capture_output=True, env=env)
    return p.stdout if p.returncode == 0 else None


def openssl_enc(plain, path, password, options=("-md", "md5")):
    env = dict(os.environ, QV_PASS=password)
    subprocess.run(["openssl", "enc", "-aes-256-cbc"] + list(options) + ["-pass", "env:QV_PASS", "-out", path],
                   input=plain, check=True, capture_output=True, env=env)


def cpu_seconds(pid):
    """The processor time pid has used so far, user and system."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# The display's own processes (scripts/with-display names them): a program waiting for them is not at rest.
DISPLAY_PIDS = [int(x) for x in os.environ.get("QUORVELLE_DISPLAY_PIDS", "").split()]


def _threads(pid):
    try:
        return os.listdir("/proc/%d/task" % pid)
    except OSError:
        return []


def _cpu_ns(pid):
    """The processor time pid's threads have had so far, in nanoseconds, as the scheduler counts it."""
    total = 0
    for tid in _threads(pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def _wants_cpu(pid):
    """Whether a thread of pid is running, waiting for a processor, or waiting for the disk."""
    for tid in _threads(pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                if f.read().rsplit(")", 1)[1].split()[0] in ("R", "D"):
                    return True
        except (OSError, IndexError):
            pass
    return False


def settle(*pids):
    """Waits until every one of pids has handled what it was sent, and what followed from it."""
    for pid in pids:
        wait_idle(pid, time.monotonic(), quiet=0.2, timeout=BUSY)


def wait_idle(pid, start, quiet=0.3, timeout=120):
    """Seconds from start until pid went to rest: for `quiet` seconds then, none of its threads ran or waited for a
    processor (the caret's blink aside), nor did the display's server or window manager. A busy machine only
    makes the wait longer: a program that is ready but not given a processor is not at rest."""
    last_busy, used = time.monotonic(), _cpu_ns(pid)
    while time.monotonic() - start < timeout:
        time.sleep(0.02)
        now_used = _cpu_ns(pid)
        if now_used > used + 5_000_000 or any(_wants_cpu(p) for p in [pid] + DISPLAY_PIDS):
            last_busy, used = time.monotonic(), now_used
        elif time.monotonic() - last_busy >= quiet:
            return last_busy - start
    raise AssertionError("the process never went idle")


# What the toolkit and GLib print when something goes wrong; the program must print none of it.
TOOLKIT_COMPLAINT = re.compile(r"(Gtk|Gdk|GLib|GLib-GObject|Pango|dconf)-(WARNING|CRITICAL)")


class Program:
    """One run of the editor with a private HOME, configuration and data folder, in language lang."""

    def __init__(self, *args, home=None, lang="C.UTF-8", env=None, wrapper=(), without=()):
        """without: variables of the environment the program does not get."""
        self.own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="quorvelle-home-")
        # GSETTINGS_BACKEND: the desktop's settings store stays out of the tests, whatever bus the display has.
        env = dict(dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"), LANG=lang, LC_ALL=lang,
                        NO_AT_BRIDGE="1", GTK_A11Y="none", GSETTINGS_BACKEND="memory"), **(env or {}))
        for name in without:
            env.pop(name, None)
        # Output goes to a file: a pipe nobody reads would fill up and stop the program.
        self.log = tempfile.NamedTemporaryFile("w+", prefix="quorvelle-output-", suffix=".log")
        self.proc = subprocess.Popen(list(wrapper) + [BIN] + list(args), env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT)

    def window(self, title=TITLE_UNTITLED, timeout=HANG, besides=()):
        """The id of the program's visible window with exactly this title (other than those in besides)."""
        def found():
            return next((w for w in windows_titled(title) if w not in besides), None)
        return wait_until(found, timeout, "window " + title)

    def other_window(self, besides, timeout=HANG):
        """The id of a visible window of the program other than those in besides, whatever its title."""
        return wait_until(lambda: next((w for w in program_windows() if w not in besides), None), timeout,
                          "another window")

    def gone(self, win, timeout=HANG):
        wait_until(lambda: not is_viewable(win), timeout, "window %s to close" % win)

    def activate(self, win):
        """Brings win to the front with the keyboard focus, asking again while the window manager is busy."""
        asked = [0.0]

        def active():
            if run("xdotool", "getactivewindow", check=False).stdout.strip() == win:
                return True
            if time.monotonic() - asked[0] > 2:
                run("xdotool", "windowactivate", win, check=False)
                asked[0] = time.monotonic()
            return False
        wait_until(active, HANG, "window %s (%s) to take the focus" % (win, window_name(win)))
        self.settle()

    def settle(self):
        """Waits until the program has handled what it was sent, and what followed from it."""
        if self.running():
            settle(self.proc.pid)

    def key(self, *keys, win=None):
        if win:
            self.activate(win)
        run("xdotool", "key", "--clearmodifiers", "--delay", "60", *keys)
        self.settle()

    def type(self, text, win=None):
        """Types text; each line break is a press of Return, as xdotool's own is not taken as one."""
        if win:
            self.activate(win)
        for i, line in enumerate(text.split("\n")):
            if i:
                run("xdotool", "key", "--clearmodifiers", "Return")
            for part in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]+", line):
                if part.isascii():
                    run("xdotool", "type", "--delay", "40", "--", part)
                else:
                    self._type_unmapped(part)
        self.settle()

    def _type_unmapped(self, chars):
        """Types characters that no key of the keyboard has. xdotool alone would bind each to a spare key for a
        moment, and a busy program would read the key after the binding had moved on: here each stays bound until
        the program has read it."""
        x = display.Display()
        try:
            first = x.display.info.min_keycode
            keymap = x.get_keyboard_mapping(first, x.display.info.max_keycode - first + 1)
            spare = [first + i for i, syms in enumerate(keymap) if not any(syms) and first + i > 8]
            width = len(keymap[0])
            while chars:
                batch = []
                for c in chars:
                    if c not in batch and len(batch) == len(spare):
                        break
                    if c not in batch:
                        batch.append(c)
                count = next((n for n, c in enumerate(chars) if c not in batch), len(chars))
                syms = [ord(c) if ord(c) < 0x100 else 0x1000000 | ord(c) for c in batch]
                for code, sym in zip(spare, syms):
                    x.change_keyboard_mapping(code, [(sym, sym) + (0,) * (width - 2)])
                x.sync()
                self.settle()
                run("xdotool", "key", "--delay", "40", *["U%04X" % ord(c) for c in chars[:count]])
                self.settle()
                for code in spare[:len(batch)]:
                    x.change_keyboard_mapping(code, [(0,) * width])
                x.sync()
                chars = chars[count:]
        finally:
            x.close()

    def output(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def complaints(self):
        return [line for line in self.output().splitlines() if TOOLKIT_COMPLAINT.search(line)]

    def wait_exit(self, timeout=HANG):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        if self.running():
            self.proc.kill()
            self.proc.wait(5)
        self.log.close()
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)


def memory_copies(pid, secret, least=8):
    """Where the writable memory of process pid holds secret, or any run of least of its characters, in UTF-8,
    UTF-16 or UTF-32 (in this machine's byte order): a list of (encoding, characters found, address, mapping)."""
    pieces = {secret[i:i + least] for i in range(max(1, len(secret) - least + 1))}
    patterns = [(enc, piece, piece.encode(enc)) for enc in ("utf-8", "utf-16-le", "utf-32-le") for piece in pieces]
    found = []
    with open("/proc/%d/maps" % pid) as maps, open("/proc/%d/mem" % pid, "rb", 0) as mem:
        for line in maps:
            fields = line.split()
            if not fields[1].startswith("rw"):
                continue
            start, end = (int(x, 16) for x in fields[0].split("-"))
            try:
                mem.seek(start)
                data = mem.read(end - start)
            except (OSError, ValueError):
                continue
            for enc, piece, pattern in patterns:
                at = data.find(pattern)
                while at >= 0:
                    found.append((enc, piece, hex(start + at), fields[5] if len(fields) > 5 else "anonymous"))
                    at = data.find(pattern, at + 1)
    return found


def screenshot(name, win="root"):
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name + ".png")
    run("import", "-window", win, path)
    return path


def region_stats(path, geometry):
    """Mean and standard deviation (0..1) of the grey levels of one region of an image."""
    out = run("convert", path, "-crop", geometry, "+repage", "-colorspace", "Gray",
              "-format", "%[fx:mean] %[fx:standard_deviation]", "info:").stdout.split()
    return float(out[0]), float(out[1])


def region_differs(a, b, geometry):
    out = run("compare", "-metric", "AE", "-extract", geometry, a, b, "null:", check=False).stderr.strip()
    return float(out.split()[0]) > 0


def icon_sizes(win):
    """The square sizes of the images in a window's _NET_WM_ICON."""
    out = run("xprop", "-id", win, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON").stdout
    if "=" not in out:
        return []
    nums = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    sizes, i = [], 0
    while i + 1 < len(nums):
        w, h = nums[i], nums[i + 1]
        sizes.append((w, h))
        i += 2 + w * h
    return sizes


def geometry(win):
    """x, y, width, height of a window on the screen."""
    out = run("xdotool", "getwindowgeometry", "--shell", win).stdout
    vals = dict(line.split("=") for line in out.split())
    return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])


def changes(win, geometry_spec, action, what):
    """Runs action, then waits until the given region of window win looks different: what a person sees when
    the action has taken effect."""
    before = screenshot("before-change", win)
    saved = before.replace(".png", "-kept.png")
    shutil.copyfile(before, saved)
    action()

    def differs():
        return region_differs(saved, screenshot("after-change", win), geometry_spec)
    wait_until(differs, what=what)
    os.remove(saved)


def drag(frm, to, pids):
    """Presses the left button at frm, moves as a hand would (past the toolkit's threshold, so that a drag
    begins, then on to the target) and lets go at to. pids: the programs taking part, each given the time to
    handle every step."""
    def step(x, y):
        run("xdotool", "mousemove", str(x), str(y))
        settle(*pids)
    step(*frm)
    run("xdotool", "mousedown", "1")
    settle(*pids)
    for i in (1, 2, 3, 10, 19, 20):
        step(frm[0] + (to[0] - frm[0]) * i // 20, frm[1] + (to[1] - frm[1]) * i // 20)
    run("xdotool", "mouseup", "1")
    settle(*pids)


class DragSource:
    """Another program offering a file (as a file manager does) or text for dragging, or text on the clipboard."""

    def __init__(self, kind, value):
        self.typed = tempfile.NamedTemporaryFile("w+", prefix="quorvelle-drag-source-", suffix=".log")
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "drag_source.py"),
                                      kind, value], stdout=self.typed, stderr=subprocess.DEVNULL)
        self.win = wait_until(lambda: find_window("drag-source", cls="drag_source.py"), what="the drag source")

    def keys(self):
        """The names of the keys the source's window received."""
        with open(self.typed.name) as f:
            return f.read().split()

    def lines(self):
        """What the window printed (keys, drops), one entry a line."""
        with open(self.typed.name) as f:
            return f.read().splitlines()

    def centre(self):
        x, y, w, h = geometry(self.win)
        return x + w // 2, y + h // 2

    def close(self):
        self.proc.kill()
        self.proc.wait()
        self.typed.close()


def save_as(p, win, path, password, shortcut="ctrl+s"):
    """Saves the untitled document of window win under path and password, as a person would: the shortcut, the
    whole path typed into the chooser's name field, the password twice. Returns the renamed window."""
    p.key(shortcut, win=win)
    chooser = p.window("名前を付けて保存")
    p.key("ctrl+a", win=chooser)
    p.type(path)
    p.key("Return")
    prompt = p.window("保存")
    p.type(password, win=prompt)
    p.key("Tab")
    p.type(password)
    p.key("Return")
    return p.window(os.path.basename(path) + " - " + APP)


def saved_text(p, win, path, password="pw"):
    """Saves the document of window win (under path with Save As the first time, with Ctrl+S after) and returns
    the text the openssl CLI reads from the file."""
    if not os.path.exists(path):
        save_as(p, win, path, password)
    else:
        before = os.stat(path).st_mtime_ns
        p.key("ctrl+s", win=win)
        wait_until(lambda: os.stat(path).st_mtime_ns != before, what="the file to be written")
    return openssl_dec(path, password).decode("utf-8")


# A desktop's recently-used list, as other programs left it.
RECENT_LIST = os.path.join(".local", "share", "recently-used.xbel")
OTHER_PROGRAMS_RECENT_FILES = """<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///tmp/report.odt" added="2026-12-01T10:00:00.000000Z" modified="2026-12-01T10:00:00.000000Z" \
visited="2026-12-01T10:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:applications>
          <bookmark:application name="Writer" exec="&apos;writer %u&apos;" modified="2026-12-01T10:00:00.000000Z" \
count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
"""


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.programs = []
        # A folder for the test's own files, gone after it (the programs have ended by then).
        self.dir = tempfile.mkdtemp(prefix="quorvelle-%s-" % type(self).__name__.lower())
        self.addCleanup(shutil.rmtree, self.dir, True)
        # What an earlier failure of this test kept is out of date now.
        name = "FAILED-" + self.id().split(".")[-1]
        if os.path.isdir(SHOTS):
            for f in os.listdir(SHOTS):
                if f == name + ".png" or (f.startswith(name + "-") and f.endswith(".log")):
                    os.remove(os.path.join(SHOTS, f))

    def lived_in_home(self):
        """A home folder as a desktop in use has it: with a recently-used list of other programs."""
        home = tempfile.mkdtemp(prefix="quorvelle-home-")
        self.addCleanup(shutil.rmtree, home, True)
        os.makedirs(os.path.dirname(os.path.join(home, RECENT_LIST)))
        with open(os.path.join(home, RECENT_LIST), "w", encoding="utf-8") as f:
            f.write(OTHER_PROGRAMS_RECENT_FILES)
        return home

    def start(self, *args, **kw):
        p = Program(*args, **kw)
        self.programs.append(p)
        return p

    def tearDown(self):
        # A failure keeps what the screen showed and what each program printed, beside the other screenshots.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is not None and any(t is self for t, _ in result.failures + result.errors):
            name = self.id().split(".")[-1]
            try:
                screenshot("FAILED-" + name)
            except Exception:  # noqa: BLE001 - a broken display must not hide the failure itself
                pass
            for i, p in enumerate(self.programs):
                with open(os.path.join(SHOTS, "FAILED-%s-%d.log" % (name, i)), "w") as f:
                    f.write(p.output())
        complaints = [line for p in self.programs for line in p.complaints()]
        for p in self.programs:
            p.stop()
        self.assertEqual(complaints, [], "the program printed toolkit warnings")

    def finish(self, p):
        """Ends one program before the test does, holding it to the same rules."""
        self.assertEqual(p.complaints(), [], "the program printed toolkit warnings")
        p.stop()
        self.programs.remove(p)
