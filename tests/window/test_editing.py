"""Editing by keyboard alone, as a person would: undo and redo, selecting, cutting and pasting, the date stamp,
find, replace all, go to line and the Edit menu's letters. Each result is saved and read back with the openssl
CLI."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (DragSource, WindowTest, changes, drag, geometry, run, saved_text,  # noqa: E402
                     screenshot)


class Editing(WindowTest):
    def saved(self, p, win, name="doc.txts"):
        return saved_text(p, win, os.path.join(self.dir, name))

    def test_undo_redo_cut_paste_and_stamp(self):
        p = self.start()
        win = p.window()
        p.type("alpha beta\ngamma", win=win)
        p.key("ctrl+z")  # the run "gamma"
        p.key("ctrl+z")  # "alpha beta" and its line break
        p.key("ctrl+y")
        p.key("ctrl+shift+z")
        p.key("ctrl+z")
        # Select "beta" with the keyboard, cut it, paste it at the very end.
        p.key("End", "shift+ctrl+Left")
        p.key("ctrl+x")
        p.key("ctrl+End")
        p.key("ctrl+v")
        p.key("Return", "F5")
        text = self.saved(p, win)
        lines = text.split("\n")
        self.assertEqual(lines[0], "alpha beta")
        self.assertEqual(len(lines), 3, text)
        self.assertEqual(lines[1], "", text)
        self.assertRegex(lines[2], r"^[0-2]\d:[0-5]\d \d{4}/[01]\d/[0-3]\d$")

        # Now cut and paste for real: "beta" goes to the end of the stamp's line.
        p.key("ctrl+Home", "End", "shift+ctrl+Left", "ctrl+x", "ctrl+End", "space", "ctrl+v", win=win)
        text = self.saved(p, win)
        self.assertTrue(text.startswith("alpha \n\n"), text)
        self.assertTrue(text.endswith(" beta"), text)
        p.key("ctrl+z", "ctrl+z", "ctrl+z", win=win)  # the paste, the space, the cut
        self.assertEqual(self.saved(p, win).split("\n")[0], "alpha beta")

    def test_find_replace_all_and_go_to_line(self):
        p = self.start(lang="ja_JP.UTF-8")  # the find dialog's screenshot in Japanese
        win = p.window()
        p.type("one fish\ntwo fish\nred fish\nblue fish", win=win)
        p.key("ctrl+Home")
        p.key("ctrl+f")
        finder = p.window("検索")
        screenshot("find-dialog", finder)
        p.type("red", win=finder)
        p.key("Return")  # Find, the default button
        p.key("Escape")
        p.gone(finder)
        # The match is selected: typing replaces it.
        p.type("green", win=win)

        p.key("ctrl+h")
        replacer = p.window("置換")
        p.type("fish", win=replacer)
        p.key("Tab")
        p.type("cat")
        p.key("alt+a")  # Replace all
        p.key("Escape", win=replacer)
        p.gone(replacer)

        # Line 2, then type at its start.
        p.key("ctrl+g", win=win)
        jump = p.window("行へ移動")
        p.key("ctrl+a", win=jump)
        p.type("2")
        p.key("Return")
        p.gone(jump)
        p.type(">> ", win=win)
        self.assertEqual(self.saved(p, win), "one cat\n>> two cat\ngreen cat\nblue cat")

        # Replace all is one step to undo.
        p.key("ctrl+z", "ctrl+z", win=win)
        self.assertEqual(self.saved(p, win), "one fish\ntwo fish\ngreen fish\nblue fish")

    def test_edit_menu_by_its_letters(self):
        p = self.start()
        win = p.window()
        p.type("keep this", win=win)
        p.key("alt+e", "a")  # select all
        p.key("alt+e", "c")  # copy
        p.key("ctrl+End", "Return")
        p.key("alt+e", "p")  # paste
        p.key("shift+Home")
        p.key("alt+e", "l")  # delete
        p.key("alt+e", "d")  # date and time
        p.key("alt+e", "u")  # undo the stamp
        p.key("alt+e", "t", "Escape")  # cut is disabled with nothing selected: the menu stays until Escape
        self.assertEqual(self.saved(p, win), "keep this\n")

    def test_dragged_text_is_inserted_and_moved_as_one_step(self):
        p = self.start()
        win = p.window()
        p.type("AAAA BBBB\n\n\n", win=win)
        x, y, w, h = geometry(win)
        # Below the text, inside the part of the window on the screen: a drop there lands at the text's end.
        below = (x + 100, min(y + h, self.screen_height()) - 40)
        text_area = "%dx%d+0+40" % (w, 100)

        # Text from another program goes in where it is dropped.
        source = DragSource("text", "dropped words")
        try:
            p.activate(win)
            changes(win, text_area, lambda: drag(source.centre(), below, (source.proc.pid, p.proc.pid)), "the dropped text")
        finally:
            source.close()
        self.assertEqual(self.saved(p, win), "AAAA BBBB\n\n\ndropped words")
        p.key("ctrl+z", win=win)
        self.assertEqual(self.saved(p, win), "AAAA BBBB\n\n\n")

        # A selection dragged within the editor moves.
        p.key("ctrl+Home", "shift+ctrl+Right", win=win)
        line = self.first_line(win)
        changes(win, text_area, lambda: drag((line[0] + 12, line[1]), below, (p.proc.pid,)), "the moved text")
        self.assertEqual(self.saved(p, win), " BBBB\n\n\nAAAA")
        p.key("ctrl+z", win=win)
        self.assertEqual(self.saved(p, win), "AAAA BBBB\n\n\n")

    def screen_height(self):
        return int(re.search(r"dimensions:\s+\d+x(\d+)", run("xdpyinfo").stdout).group(1))

    def first_line(self, win):
        """A point in the first line of text: just below the menu bar at the window's left."""
        info = run("xwininfo", "-id", win).stdout
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        return x, y + 40


if __name__ == "__main__":
    unittest.main(verbosity=2)
