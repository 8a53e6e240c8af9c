"""Whole-program figures against Mousepad run side by side on the same display with the same plain text, each in
a private HOME with the same text area, wrap state and font, both in ja_JP.UTF-8 (see editors.LOCALE), one run of
each in turn: opening documents of 10 KB, 1 MB, 10 MB and 60 MB and a 5 MB single line (ours: launch until the
prompt is shown and its work done, plus Return until the work is done, or until the first line of text is drawn;
Mousepad: launch until the same; see Watch.settled and FirstText), peak memory (VmHWM) after the open and after a
save. Our window is sized first so that its text area is Mousepad's, as screenshots of both measure it (see
calibrate). Then how soon each dialog is gone after Return, and the close of a 50 MB document right after it is
shown. Run inside a display with a window manager (scripts/bench does); started as root, it runs both editors as
nobody. Prints ratios, exits 1 when one misses its goal.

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
from editors import (  # noqa: E402
    FirstText, PASSWORD, RUNS, Run, SESSION_BUS, answer_prompt, calibrate, cpu_ns, document, gone_after_return,
    helpers, mousepad_home, mousepad_text, mousepad_window, ordinary_user, our_home, owned, peak_kb, press,
    single_line)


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
        title = mousepad_text("Find and Replace")
        harness.wait_until(lambda: any(harness.window_name(w) == title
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
        # BENCH_OPENS=NAME,NAME... measures those opens alone (say "10 MB,60 MB"), and nothing after them.
        only = [n.strip() for n in os.environ.get("BENCH_OPENS", "").split(",") if n.strip()]
        if only:
            cases = [c for c in cases if c[0] in only]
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

        if only:
            return 1 if failures else 0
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
