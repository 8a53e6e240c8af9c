"""Drives the built program in a real window under the test display, as a person would: xdotool for keys and
the mouse, ImageMagick's import for screenshots, the openssl CLI to check what reached the disk."""

import atexit
import contextlib
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from openssl_cli import openssl_dec, openssl_enc  # noqa: E402,F401  (the tests take them from here)

BIN = os.environ.get("QUORVELLE_BIN", "build/quorvelle")
_shared_bin = None


def shared_binary():
    """The program where any user may run it: the build's may lie under a folder only its owner may enter (a
    clone in a private temporary folder). Copied once per test process, removed at its end."""
    global _shared_bin
    if _shared_bin is None:
        folder = tempfile.mkdtemp(prefix="quorvelle-bin-")
        os.chmod(folder, 0o755)
        _shared_bin = os.path.join(folder, "quorvelle")
        shutil.copy2(BIN, _shared_bin)
        os.chmod(_shared_bin, 0o755)
        atexit.register(shutil.rmtree, folder, True)
    return _shared_bin
SHOTS = os.path.join(os.path.dirname(os.path.abspath(BIN)), "screenshots")
APP = "クオルヴェル"
TITLE_UNTITLED = "無題 - " + APP


def run(*args, check=True, **kw):
    return subprocess.run(list(args), check=check, capture_output=True, text=True, **kw)


def catalogue(key):
    """The text the program's catalogue holds under key, as its messages show it."""
    import xml.etree.ElementTree as ET
    xrc = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "resource.xrc")
    item = ET.parse(xrc).getroot().find(".//object[@class='AppRes']/item[@key='%s']" % key)
    return item.text.replace("\\n", "\n")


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

    def __init__(self, *args, home=None, lang="C.UTF-8", env=None, wrapper=(), without=(), user=None,
                 read_aloud=False, cwd=None):
        """without: variables of the environment the program does not get; user: the name of the user it runs
        as (the test's own by default), who is given its home; read_aloud: with its accessibility bridge on, as
        on a desktop with a screen reader (atspi.py reads it)."""
        if read_aloud:
            without = tuple(without) + ("NO_AT_BRIDGE", "GTK_A11Y")
        self.own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="quorvelle-home-")
        account = {}
        if user:
            entry = pwd.getpwnam(user)
            account = dict(user=entry.pw_uid, group=entry.pw_gid, extra_groups=[])
            for top, dirs, files in os.walk(self.home):
                for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                    os.chown(name, entry.pw_uid, entry.pw_gid)
            # The display's session bus is the test's user's own, which another user may not use.
            without = tuple(without) + ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")
        # GSETTINGS_BACKEND: the desktop's settings store stays out of the tests, whatever bus the display has.
        env = dict(dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_STATE_HOME=os.path.join(self.home, ".local", "state"), LANG=lang, LC_ALL=lang,
                        NO_AT_BRIDGE="1", GTK_A11Y="none", GSETTINGS_BACKEND="memory"), **(env or {}))
        for name in without:
            env.pop(name, None)
        # Output goes to a file: a pipe nobody reads would fill up and stop the program.
        self.log = tempfile.NamedTemporaryFile("w+", prefix="quorvelle-output-", suffix=".log")
        program = shared_binary() if user else BIN
        self.proc = subprocess.Popen(list(wrapper) + [program] + list(args), env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT, cwd=cwd, **account)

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
                if f == name + ".png" or f.startswith(name + "[") or (f.startswith(name + "-") and f.endswith(".log")):
                    os.remove(os.path.join(SHOTS, f))

    def sealed_by_cli(self, name, text, password="pw"):
        """A file of the test's folder sealed by the openssl command line."""
        path = os.path.join(self.dir, name)
        openssl_enc(text.encode("utf-8"), path, password)
        return path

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
            self._keep_what_failed(self.id().split(".")[-1])
        complaints = [line for p in self.programs for line in p.complaints()]
        for p in self.programs:
            p.stop()
        self.assertEqual(complaints, [], "the program printed toolkit warnings")

    @contextlib.contextmanager
    def subTest(self, *args, **params):
        """A failing case keeps what the screen showed and what its programs printed at the moment it failed,
        before the next case's programs change both."""
        with super().subTest(*args, **params):
            try:
                yield
            except unittest.SkipTest:
                raise
            except Exception:
                case = ",".join("%s=%s" % kv for kv in params.items()) or " ".join(map(str, args))
                self._keep_what_failed("%s[%s]" % (self.id().split(".")[-1], re.sub(r"[^\w=,.-]", "_", case)))
                raise

    def _keep_what_failed(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        try:
            screenshot("FAILED-" + name)
        except Exception:  # noqa: BLE001 - a broken display must not hide the failure itself
            pass
        for i, p in enumerate(self.programs):
            with open(os.path.join(SHOTS, "FAILED-%s-%d.log" % (name, i)), "w") as f:
                f.write(p.output())

    def finish(self, p):
        """Ends one program before the test does, holding it to the same rules."""
        self.assertEqual(p.complaints(), [], "the program printed toolkit warnings")
        p.stop()
        self.programs.remove(p)


# The screen's helpers, for the tests that take everything from here.
from screen import memory_copies, screenshot, region_stats, region_differs, icon_sizes, geometry, changes, drag, DragSource, save_as, saved_text  # noqa: E402,F401
