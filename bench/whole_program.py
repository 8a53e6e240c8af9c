"""Whole-program figures for a 10 MB document, against Mousepad run side by side on the same display with the
same plain text, each in a private HOME at 640x480 with word wrapping: time from opening to idle, peak memory
(VmHWM) after the open and after a save. Then the close of a 50 MB document right after it is shown.
Run inside a display with a window manager (scripts/bench does); prints ratios, exits 1 when one misses its goal.

    python3 whole_program.py QUORVELLE_BINARY"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
import harness  # noqa: E402

RUNS = 5
PASSWORD = "bench password"


def document(megabytes):
    """Lines of Japanese and ASCII words, as a person's notes might be."""
    words = ["の", "日本語", "文章", "検索", "置換", "テキスト", "秘密", "鍵", "and", "the", "notes", "2026"]
    seed, lines, size = 7, [], 0
    while size < megabytes << 20:
        line = []
        for _ in range(12):
            seed = (seed * 1103515245 + 12345) & 0xffffffff
            line.append(words[(seed >> 16) % len(words)])
        text = " ".join(line)
        lines.append(text)
        size += len(text.encode("utf-8")) + 1
    return ("\n".join(lines) + "\n").encode("utf-8")


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Run:
    def __init__(self, argv, env_extra, home):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   LANG="C.UTF-8", LC_ALL="C.UTF-8", NO_AT_BRIDGE="1", **env_extra)
        self.log = open(os.path.join(home, "output.log"), "w")
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.log.close()


def mousepad_home(root):
    home = tempfile.mkdtemp(dir=root)
    keyfile = os.path.join(home, ".config", "glib-2.0", "settings")
    os.makedirs(keyfile)
    with open(os.path.join(keyfile, "keyfile"), "w") as f:
        f.write("[org/xfce/mousepad/preferences/view]\nword-wrap=true\n"
                "[org/xfce/mousepad/state/window]\nwidth=640\nheight=480\n")
    return home


def our_home(root):
    home = tempfile.mkdtemp(dir=root)
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "quorvelle.conf"), "w") as f:
        f.write("WindowPosX=100\nWindowPosY=100\nWindowPosWidth=640\nWindowPosHeight=480\nWrap=1\n")
    return home


def measure_mousepad(root, plain_path):
    home = mousepad_home(root)
    run = Run(["mousepad", "--disable-server", plain_path], {"GSETTINGS_BACKEND": "keyfile"}, home)
    try:
        name = os.path.basename(plain_path)
        harness.wait_until(lambda: any(name in harness.window_name(w) for w in harness.program_windows("mousepad")),
                           30, "Mousepad's window with the document")
        idle = harness.wait_idle(run.proc.pid, run.start)
        return idle, peak_kb(run.proc.pid)
    finally:
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


def answer_prompt():
    """Types the password into our open prompt and presses Return; the keyboard helper and the time of Return."""
    prompt = harness.wait_until(lambda: harness.find_window("開く"), 30, "the password prompt")
    p = harness.Program.__new__(harness.Program)  # only its keyboard helpers
    p.activate(prompt)
    harness.run("xdotool", "type", PASSWORD)
    started = time.monotonic()
    harness.run("xdotool", "key", "Return")
    return p, started


def measure_ours(binary, root, sealed_path):
    home = our_home(root)
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    try:
        p, started = answer_prompt()
        idle = harness.wait_idle(run.proc.pid, started)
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


def close_time(binary, root, sealed_path):
    """Seconds from Alt+F4, as soon as the 50 MB text is shown, until the process has ended."""
    home = our_home(root)
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    try:
        p, _ = answer_prompt()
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
    root = tempfile.mkdtemp(prefix="quorvelle-whole-")
    failures = 0
    try:
        text = document(10)
        plain = os.path.join(root, "ten.txt")
        with open(plain, "wb") as f:
            f.write(text)
        sealed = os.path.join(root, "ten.txts")
        harness.openssl_enc(text, sealed, PASSWORD)

        # Side by side: one run of each in turn.
        theirs, ours = [], []
        for _ in range(RUNS):
            theirs.append(measure_mousepad(root, plain))
            ours.append(measure_ours(binary, root, sealed))
        if os.environ.get("BENCH_VERBOSE"):
            print("Mousepad runs (idle s, peak kB):", theirs)
            print("our runs (idle s, peak kB after open, after save):", ours)
        mp_idle = statistics.median(r[0] for r in theirs)
        mp_peak = statistics.median(r[1] for r in theirs)
        our_idle = statistics.median(r[0] for r in ours)
        our_open = statistics.median(r[1] for r in ours)
        our_saved = statistics.median(r[2] for r in ours)

        def report(what, ours_value, theirs_value, unit, goal=1.0):
            nonlocal failures
            ratio = ours_value / theirs_value
            ok = ratio <= goal
            failures += not ok
            print("  %-44s %9.2f %s / %9.2f %s = %5.2f  (goal <= %.2f) %s" % (
                what, ours_value, unit, theirs_value, unit, ratio, goal, "meets the goal" if ok else "ABOVE THE GOAL"))

        print("Whole program against Mousepad, 10 MB, 640x480, wrapping, median of %d runs" % RUNS)
        report("time from open to idle", our_idle, mp_idle, "s ")
        report("peak memory after open", our_open / 1024, mp_peak / 1024, "MB")
        report("peak memory after open + save", our_saved / 1024, mp_peak / 1024, "MB")

        big = document(50)
        big_sealed = os.path.join(root, "fifty.txts")
        harness.openssl_enc(big, big_sealed, PASSWORD)
        closes = [close_time(binary, root, big_sealed) for _ in range(3)]
        close = statistics.median(closes)
        ok = close < 1.0
        failures += not ok
        print("  %-44s %9.2f s  (goal < 1 s) %s" % ("close of 50 MB right after it is shown", close,
                                                   "meets the goal" if ok else "ABOVE THE GOAL"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
