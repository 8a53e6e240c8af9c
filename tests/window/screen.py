"""What the window tests do on the screen beyond keys: screenshots and what they show, the mouse's drags and a
drag source of our own, the Save As dialog filled in as a person would, and the memory of a process searched for
a secret."""

import os
import shutil
import subprocess
import tempfile

from harness import APP, SHOTS, find_window, openssl_dec, run, settle, wait_until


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


def drag(frm, to, pids, wait_for_drop=True):
    """Presses the left button at frm, moves as a hand would (past the toolkit's threshold, so that a drag
    begins, then on to the target) and lets go at to. pids: the programs taking part, each given the time to
    handle every step (and the drop itself, unless wait_for_drop is false)."""
    def step(x, y):
        run("xdotool", "mousemove", str(x), str(y))
        settle(*pids)
    step(*frm)
    run("xdotool", "mousedown", "1")
    settle(*pids)
    for i in (1, 2, 3, 10, 19, 20):
        step(frm[0] + (to[0] - frm[0]) * i // 20, frm[1] + (to[1] - frm[1]) * i // 20)
    run("xdotool", "mouseup", "1")
    if wait_for_drop:
        settle(*pids)


class DragSource:
    """Another program offering a file (as a file manager does, with its set of targets) or text for dragging, or
    text on the clipboard: the arguments of drag_source.py."""

    def __init__(self, kind, *values):
        self.typed = tempfile.NamedTemporaryFile("w+", prefix="quorvelle-drag-source-", suffix=".log")
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "drag_source.py"),
                                      kind, *values], stdout=self.typed, stderr=subprocess.DEVNULL)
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
