"""The whole-program benchmark's measures, each of one editor on one document: ours, Mousepad and gedit started as
an ordinary user in private homes (editors.py), timed from the screen and from their processor time."""

import os
import shutil
import threading
import time

import harness
from editors import (LARGEST_SEALED_FILE, PASSWORD, Run, answer_prompt, cpu_ns, gedit_text, helpers, mnemonic, mousepad_text, our_home,
                     our_window, peak_kb, start_theirs)
from on_screen import FirstText, Repaint, gone_after_return, press


def measure_theirs(editor, root, plain_path, wrap=True):
    """Mousepad's or gedit's seconds from launch to idle and to the first text shown, peak kB."""
    run, home, find = start_theirs(editor, root, plain_path, wrap)
    first = FirstText(find, editor)
    try:
        harness.wait_until(find, 30, "the window of %s with the document" % editor)
        idle = run.watch.settled(run.start)
        return idle, peak_kb(run.proc.pid), first.after(run.start)
    finally:
        first.running = False
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


# How long gedit's first text is waited for before it is given up and counted as never shown.
GEDIT_FIRST_TEXT_WITHIN = 120


def first_text(editor, binary, root, path):
    """Seconds until editor's first text shows: ours from launch until its prompt is at rest (and before it,
    above 64 MiB, its question), plus from Return; the others from launch. The editor is stopped then, whatever of the document it still has to take in."""
    if editor == "ours":
        home = our_home(root)
        run = Run([binary, path], {"GSETTINGS_BACKEND": "memory"}, home)
        first = FirstText(lambda: our_window(path), "ours")
    else:
        run, home, find = start_theirs(editor, root, path)
        first = FirstText(find, editor)
    try:
        if editor == "gedit":
            try:
                return first.after(run.start, timeout=GEDIT_FIRST_TEXT_WITHIN)
            except AssertionError:
                return float("inf")
        if editor != "ours":
            return first.after(run.start)
        asked, since = 0.0, None
        if os.path.getsize(path) > LARGEST_SEALED_FILE:
            # Above what it opens quickly ours asks first (No by default); the wait for the person's Yes is
            # left out.
            question = harness.wait_until(lambda: harness.find_window("開く"), 30, "the question before a large open")
            asked = run.watch.settled(run.start)
            helpers(run).activate(question)
            since = press("alt+y")
            harness.wait_until(lambda: not harness.is_viewable(question), 30, "the question to close")
        _, started, to_prompt = answer_prompt(run, since=since)
        return asked + to_prompt + first.after(started)
    finally:
        first.running = False
        ended(run, home)


def measure_ours(binary, root, sealed_path, wrap=True):
    """Seconds from launch to the prompt plus from Return to idle, and to the first text shown; peak kB after the
    open and after a save."""
    home = our_home(root, wrap)
    title = os.path.basename(sealed_path) + " - " + harness.APP
    run = Run([binary, sealed_path], {"GSETTINGS_BACKEND": "memory"}, home)
    first = FirstText(lambda: our_window(sealed_path), "ours")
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


def at_rest_with(editor, binary, root, path):
    """editor opened on path (sealed for ours, plain for the others), at rest with its window active: the run,
    its home, keyboard helpers."""
    if editor == "ours":
        return ours_with(binary, root, path)
    run, home, find = start_theirs(editor, root, path)
    win = harness.wait_until(find, 30, "the window of " + editor)
    p = helpers(run)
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


def at_rest_theirs(editor, root, plain_path=None):
    """Mousepad's or gedit's memory at rest, empty or with plain_path open."""
    run, home, find = start_theirs(editor, root, plain_path)
    try:
        harness.wait_until(find, 30, "the window of " + editor)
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


def launch(editor, binary, root, path):
    """editor ("ours", "mousepad" or "gedit") started on path (the sealed file for ours, the plain one for the
    others), the password answered for ours: its run, its home, how to find its window, and the watch for its
    first text."""
    if editor == "ours":
        home = our_home(root)
        run = Run([binary, path], {"GSETTINGS_BACKEND": "memory"}, home)
        find = lambda: our_window(path)  # noqa: E731
    else:
        run, home, find = start_theirs(editor, root, path)
    first = FirstText(find, editor)
    if editor == "ours":
        answer_prompt(run, timed=False)
    return run, home, find, first


def keys_on_screen(editor, binary, root, path, at_rest):
    """Seconds from the press of a letter until it shows, and then from a Page_Down until the view first moves and
    until it has landed (see Repaint.until_landed): the letter 50 ms after the first text shows (at_rest: once the
    editor is at rest), Page_Down at rest."""
    run, home, find, first = launch(editor, binary, root, path)
    screen = None
    try:
        first.after(run.start)
        win = harness.wait_until(find, 30, "the window of " + editor)
        if harness.run("xdotool", "getactivewindow", check=False).stdout.strip() != win:
            harness.run("xdotool", "windowactivate", "--sync", win)
        screen = Repaint(win, editor)
        if at_rest:
            harness.wait_idle(run.proc.pid, time.monotonic())
        else:
            time.sleep(max(0.0, first.seen + 0.05 - time.monotonic()))
        letter = screen.after_press("x")
        harness.wait_idle(run.proc.pid, time.monotonic())
        return (letter,) + screen.until_landed("Next", run.proc.pid)
    finally:
        if screen:
            screen.close()
        first.running = False
        ended(run, home)


def save_time(editor, binary, root, path):
    """Seconds from Ctrl+S, with a letter typed at rest, until the editor is at rest again and the file at path
    (sealed for ours, plain for the others) holds the change."""
    run, home, find, first = launch(editor, binary, root, path)
    try:
        first.after(run.start)
        win = harness.wait_until(find, 30, "the window of " + editor)
        if harness.run("xdotool", "getactivewindow", check=False).stdout.strip() != win:
            harness.run("xdotool", "windowactivate", "--sync", win)
        harness.wait_idle(run.proc.pid, time.monotonic())
        press("x")
        harness.wait_idle(run.proc.pid, time.monotonic())
        # The file is watched until the editor is at rest, and the later of the two counts: a save that waits
        # for the disk is not busy while it waits.
        def look():
            try:
                st = os.stat(path)
            except FileNotFoundError:  # between a removal and a rename
                return None
            return st.st_ino, st.st_mtime_ns, st.st_size
        state = {"file": look(), "changed": None, "watching": True}

        def watch():
            while state["watching"]:
                now = look()
                if now != state["file"]:
                    state["file"], state["changed"] = now, time.monotonic()
                time.sleep(0.0005)
        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        sent = press("ctrl+s")
        took = run.watch.settled(sent)
        state["watching"] = False
        watcher.join()
        if state["changed"] is None:
            raise AssertionError(editor + " did not save " + path)
        return max(took, state["changed"] - sent)
    finally:
        first.running = False
        ended(run, home)


def dialog_of(editor, title):
    """The window of editor titled title (one of its dialogs), once it shows."""
    cls = "quorvelle" if editor == "ours" else editor
    return harness.wait_until(lambda: next((w for w in harness.program_windows(cls)
                                            if harness.window_name(w) == title), None), 30, title)


def replace_all(editor, binary, root, path, what, with_):
    """Seconds from the press of Replace All (in the whole document) until editor is at rest, the rest of its
    dialog filled in beforehand and the editor at rest."""
    run, home, p = at_rest_with(editor, binary, root, path)
    try:
        if editor == "ours":
            p.key("ctrl+h")
            dialog_of(editor, "置換")
            p.type(what)
            p.key("Tab")
            p.type(with_)
            # Past match case, the direction, Find, Cancel and Replace, to Replace all.
            p.key(*["Tab"] * 6)
            button = "space"
        elif editor == "mousepad":
            p.key("ctrl+r")
            dialog_of(editor, mousepad_text("Find and Replace"))
            p.type(what)
            p.key("Tab")
            p.type(with_)
            # To "Replace all in", ticked; past its choice (the document) and Find, to Replace.
            p.key(*["Tab"] * 6)
            p.key("space")
            p.key("Tab", "Tab", "Tab")
            button = "space"
        else:
            p.key("ctrl+h")
            dialog_of(editor, gedit_text("Find and Replace"))
            p.type(what)
            p.key("Tab")
            p.type(with_)
            # The button's mnemonic: "Replace _All".
            button = "alt+" + mnemonic(gedit_text("Replace _All"))
        # Mousepad counts the occurrences and gedit marks them while the person fills the dialog in.
        harness.wait_idle(run.proc.pid, time.monotonic())
        return run.watch.settled(press(button))
    finally:
        ended(run, home)


def find_again(editor, binary, root, path, what):
    """With what searched for once already, found nowhere, and the search closed: seconds from Find Next (F3 in
    ours, Ctrl+G in the others) until ours shows its not-found box (None for the others, which show none), and
    until the editor is at rest; and the processor seconds it used meanwhile."""
    run, home, p = at_rest_with(editor, binary, root, path)
    try:
        if editor == "ours":
            def notice():
                return next((w for w in harness.program_windows() if harness.window_name(w) == harness.APP), None)
            p.key("ctrl+f")
            dialog = dialog_of(editor, "検索")
            p.type(what)
            p.key("Return")
            harness.wait_until(notice, 120, "the not-found box")
            p.key("Return")
            p.activate(dialog)
            p.key("Escape")
            harness.wait_until(lambda: not harness.find_window("検索"), 30, "the find dialog to close")
            key = "F3"
        else:
            # Both search as the word is typed into their search bar; Escape closes the bar, the word stays.
            p.key("ctrl+f")
            harness.wait_idle(run.proc.pid, time.monotonic())
            p.type(what)
            harness.wait_idle(run.proc.pid, time.monotonic())
            p.key("Escape")
            key = "ctrl+g"
        harness.wait_idle(run.proc.pid, time.monotonic())
        used = cpu_ns(run.proc.pid)
        started = press(key)
        shown = None
        if editor == "ours":
            harness.wait_until(notice, 30, "the not-found box again")
            shown = time.monotonic() - started
        rest = run.watch.settled(started)
        return shown, rest, (cpu_ns(run.proc.pid) - used) / 1e9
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
