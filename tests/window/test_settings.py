"""What a close leaves, the next start restores: placement, maximised state, font, wrapping and the status
bar, set from the menus and the window manager as a person would. Also the version dialog by its keys."""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import WindowTest, geometry, program_windows, run, screenshot, wait_until  # noqa: E402


def net_wm_state(win):
    return run("xprop", "-id", win, "_NET_WM_STATE", check=False).stdout


class Settings(WindowTest):
    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="quorvelle-settings-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.store = os.path.join(self.home, ".config", "quorvelle.conf")

    def session(self, env=None):
        """A run of the program on the shared private HOME, and its main window."""
        p = self.start(home=self.home, env=env)
        return p, p.window()

    def close(self, p, win):
        p.key("alt+F4", win=win)
        self.assertEqual(p.wait_exit(), 0)

    def read_store(self):
        with open(self.store, encoding="utf-8") as f:
            return dict(line.split("=", 1) for line in f.read().splitlines())

    def test_menus_font_and_placement_survive_restarts(self):
        p, win = self.session()
        p.key("alt+o", "w", win=win)  # wrapping off
        p.key("alt+v", "s", win=win)  # status bar on
        p.key("alt+o", "f", win=win)  # the font dialog: search, take the first match, OK
        fonts = p.other_window(besides=(win,))
        p.type("Mono", win=fonts)
        p.key("Down", "Return")
        p.gone(fonts)
        run("xdotool", "windowsize", win, "733", "517")
        run("xdotool", "windowmove", win, "111", "93")
        wait_until(lambda: geometry(win)[2:] == (733, 517), what="the new size")
        placed = geometry(win)
        screenshot("settings-before-close", win)
        self.close(p, win)

        stored = self.read_store()
        self.assertEqual(sorted(stored), sorted(["WindowMaximized", "WindowPosX", "WindowPosY", "WindowPosWidth",
                                                 "WindowPosHeight", "FontInfo", "Wrap", "StatusBar"]))
        self.assertEqual((stored["Wrap"], stored["StatusBar"], stored["WindowMaximized"]), ("0", "1", "0"))
        self.assertRegex(stored["FontInfo"], "(?i)mono")

        # Three restarts in a row: not a pixel of drift, and the same settings each time.
        for i in range(3):
            p, win = self.session()
            wait_until(lambda: geometry(win) == placed, what="the window back at %s (run %d: %s)"
                       % (placed, i + 1, geometry(win)))
            screenshot("settings-restart-%d" % (i + 1), win)
            self.close(p, win)
            self.assertEqual(self.read_store(), stored)

    def test_at_a_window_scale_of_2_the_size_comes_back_exactly(self):
        # Sizes in the display's pixels; at scale 2 the toolkit's are twice as large.
        scaled = {"GDK_SCALE": "2"}
        p, win = self.session(scaled)
        run("xdotool", "windowsize", win, "734", "518")
        run("xdotool", "windowmove", win, "111", "93")
        wait_until(lambda: geometry(win)[2:] == (734, 518), what="the new size")
        self.close(p, win)
        # A corner on an odd pixel cannot be reached in the toolkit's units: the place may move by that pixel
        # once, then holds; the size never changes.
        places = []
        for i in range(3):
            p, win = self.session(scaled)
            wait_until(lambda: geometry(win)[2:] == (734, 518), what="the size back (run %d: %s)"
                       % (i + 1, geometry(win)))
            places.append(geometry(win)[:2])
            self.close(p, win)
        self.assertEqual(places[1:], places[:1] * 2)

    def test_maximised_window_comes_back_maximised(self):
        p, win = self.session()
        run("xdotool", "windowmove", win, "50", "60")
        wait_until(lambda: geometry(win)[:2] != (0, 0), what="the move")
        # A double click on the title bar, just above the window's own area, maximises it.
        info = run("xwininfo", "-id", win).stdout
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        run("xdotool", "mousemove", str(x + 100), str(y - 8), "click", "--repeat", "2", "--delay", "80", "1")
        wait_until(lambda: "MAXIMIZED_HORZ" in net_wm_state(win), what="the window maximised")
        self.close(p, win)
        self.assertEqual(self.read_store()["WindowMaximized"], "1")

        p, win = self.session()
        wait_until(lambda: "MAXIMIZED_HORZ" in net_wm_state(win), what="the window maximised again")
        screenshot("settings-maximised", win)
        self.close(p, win)

    def test_a_settings_folder_that_cannot_be_made_keeps_quitting_quiet(self):
        blocked = os.path.join(self.dir, "a file, not a folder")
        with open(blocked, "w") as f:
            f.write("in the way")
        p = self.start(env={"XDG_CONFIG_HOME": blocked})
        win = p.window()
        p.key("ctrl+q", win=win)
        # A message box would hold the program open.
        self.assertEqual(p.wait_exit(), 0)

    def test_the_settings_follow_no_link_a_neighbour_planted(self):
        # The settings folder is one others may write (a shared XDG_CONFIG_HOME): a neighbour puts a link there,
        # named as the settings file, to the person's sealed notes. The close writes nothing through it, and the
        # next start says nothing of it.
        if os.geteuid() != 0:
            self.skipTest("needs root, to plant the link as another user")
        shared = os.path.join(self.dir, "shared-config")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        notes = os.path.join(self.dir, "notes.txts")
        with open(notes, "wb") as f:
            f.write(b"Salted__ the person's sealed notes")
        os.chmod(notes, 0o600)
        store = os.path.join(shared, "quorvelle.conf")
        os.symlink(notes, store)
        os.lchown(store, 65534, 65534)
        for run_ in range(2):
            p, win = self.session(env={"XDG_CONFIG_HOME": shared})
            p.settle()
            self.assertEqual([w for w in program_windows() if w != win], [], "a question at the start")
            self.close(p, win)
            with open(notes, "rb") as f:
                self.assertEqual(f.read(), b"Salted__ the person's sealed notes")
            self.assertTrue(os.path.islink(store))

    def test_the_persons_own_link_is_followed_and_a_relative_folder_is_not_used(self):
        # Settings kept in a folder of dotfiles, linked from the settings folder, as people keep them.
        dotfiles = os.path.join(self.home, "dotfiles")
        os.makedirs(os.path.join(self.home, ".config"))
        os.mkdir(dotfiles)
        with open(os.path.join(dotfiles, "quorvelle.conf"), "w") as f:
            f.write("StatusBar=1\n")
        os.symlink(os.path.join(dotfiles, "quorvelle.conf"), self.store)
        # XDG_CONFIG_HOME must be absolute: a relative one is ignored, as the XDG rules say.
        p = self.start(home=self.home, env={"XDG_CONFIG_HOME": "relative-config"}, cwd=self.dir)
        win = p.window()
        p.key("alt+o", "w", win=win)  # wrapping off
        self.close(p, win)
        self.assertTrue(os.path.islink(self.store))
        self.assertEqual(self.read_store()["Wrap"], "0")
        self.assertEqual(self.read_store()["StatusBar"], "1")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "relative-config")))

    def test_about_by_its_keys(self):
        p, win = self.session()
        p.key("alt+h", "a", win=win)
        about = p.window("バージョン情報")
        screenshot("about", about)
        p.key("Return", win=about)
        p.gone(about)
        self.close(p, win)


if __name__ == "__main__":
    unittest.main(verbosity=2)
