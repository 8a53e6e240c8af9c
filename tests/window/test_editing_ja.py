"""Editing as a person on a Japanese desktop expects it, by keyboard alone: the last match stays selected after
"not found", Replace All follows its case box, undo back to the saved text needs no question, wrapping switches
in place, go to line takes full-width digits, and the status read-out follows the caret after commands. What the
user sees is checked: the text (saved and read back with the openssl CLI), the title, the guard's question or
its absence, and the read-out as it shows on the screen."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (APP, TITLE_UNTITLED, WindowTest, geometry, openssl_dec, program_windows, region_differs,  # noqa: E402
                     save_as, saved_text, screenshot, wait_idle, wait_until)

JA = "ja_JP.UTF-8"


class EditingAsExpected(WindowTest):
    def saved(self, p, win, name="doc.txts"):
        return saved_text(p, win, os.path.join(self.dir, name))

    def dismiss_not_found(self, p, win):
        """Waits for the "not found" message over the window and closes it with Return."""
        message = p.window(APP, besides=(win,))
        p.key("Return", win=message)
        p.gone(message)

    def test_not_found_keeps_the_last_match_selected(self):
        p = self.start(lang=JA)
        win = p.window()
        p.type("aaa", win=win)
        p.key("ctrl+Home", "ctrl+f")
        finder = p.window("検索")
        p.type("aa", win=finder)
        p.key("Return")  # columns 1-2
        p.key("Return")  # nothing more
        self.dismiss_not_found(p, win)
        p.key("Escape", win=finder)
        p.gone(finder)
        p.type("X", win=win)  # takes the place of the selected match
        self.assertEqual(self.saved(p, win), "Xa")

        # F3 without the dialog alike.
        p.key("ctrl+End", "Return", win=win)
        p.type("aaa")
        p.key("ctrl+Home", "F3")  # the match on line 2
        p.key("F3")
        self.dismiss_not_found(p, win)
        p.type("Y", win=win)
        self.assertEqual(self.saved(p, win), "Xa\nYa")

    def test_replace_all_follows_the_case_box_as_one_step(self):
        p = self.start(lang=JA)
        win = p.window()
        p.type("abc ABC aBc ＡＢＣ ａｂｃ", win=win)
        p.key("ctrl+h")
        replacer = p.window("置換")
        p.type("abc", win=replacer)
        p.key("Tab")
        p.type("Z")
        p.key("alt+a")  # Replace all, with 大文字小文字を区別 off as it starts
        p.key("Escape", win=replacer)
        p.gone(replacer)
        self.assertEqual(self.saved(p, win), "Z Z Z ＡＢＣ ａｂｃ")
        p.key("ctrl+z", win=win)
        self.assertEqual(self.saved(p, win), "abc ABC aBc ＡＢＣ ａｂｃ")

        # Letters beyond ASCII fold as well (full-width ones here: xdotool types them as they are).
        p.key("ctrl+h", win=win)
        replacer = p.window("置換")
        p.key("ctrl+a", win=replacer)
        p.type("ａｂｃ")
        p.key("alt+a")
        p.key("Escape", win=replacer)
        p.gone(replacer)
        self.assertEqual(self.saved(p, win), "abc ABC aBc Z Z")

    def test_undo_back_to_the_saved_text_asks_nothing(self):
        p = self.start(lang=JA)
        win = p.window()
        p.type("kept as saved", win=win)
        win = save_as(p, win, os.path.join(self.dir, "doc.txts"), "pw")
        p.type("!", win=win)
        p.key("ctrl+z")
        p.key("ctrl+n")  # unchanged again: no question
        p.window(TITLE_UNTITLED)
        self.assertEqual(program_windows(), [win])

        # A step away from the saved text, the guard asks; Cancel keeps the document.
        p.key("ctrl+o", win=win)
        chooser = p.window("開く")
        p.type(os.path.join(self.dir, "doc.txts"), win=chooser)
        p.key("Return")
        p.gone(chooser)
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        win = p.window("doc.txts - " + APP)
        p.key("ctrl+End", win=win)
        p.type("?")
        p.key("ctrl+z", "ctrl+y")
        p.key("ctrl+n")
        question = p.window(APP, besides=(win,))
        p.key("Escape", win=question)
        p.gone(question)
        p.window("doc.txts - " + APP)
        p.key("ctrl+z", win=win)
        p.key("ctrl+n")
        p.window(TITLE_UNTITLED)
        self.assertEqual(program_windows(), [win])

    def test_wrap_switches_in_place(self):
        p = self.start(lang=JA)
        win = p.window()
        p.type("alpha beta", win=win)
        p.key("shift+ctrl+Left")  # "beta" selected
        p.key("alt+o", "w", win=win)  # wrapping off
        p.type("X", win=win)  # the selection is still there
        self.assertEqual(self.saved(p, win), "alpha X")
        p.key("alt+o", "w", win=win)  # and on again
        p.key("ctrl+z", win=win)
        self.assertEqual(self.saved(p, win), "alpha beta")
        p.key("ctrl+z", win=win)  # the typing from before both switches
        self.assertEqual(self.saved(p, win), "")

    def test_go_to_line_takes_full_width_digits(self):
        p = self.start(lang=JA)
        win = p.window()
        p.type("one\ntwo\nthree\nfour\nfive", win=win)
        for number, mark in (("３", "3>"), ("＋２", "2>")):
            p.key("ctrl+g", win=win)
            jump = p.window("行へ移動")
            p.key("ctrl+a", win=jump)
            p.type(number)
            p.key("Return")
            p.gone(jump)
            p.type(mark, win=win)
        self.assertEqual(self.saved(p, win), "one\n2>two\n3>three\nfour\nfive")

    def test_every_control_of_the_dialogs_takes_its_key(self):
        """Labels, boxes, choices and buttons each answer Alt and their letter, from the first dialog of the run."""
        p = self.start(lang=JA)
        win = p.window()
        p.type("ab AB ab\nline two", win=win)
        p.key("ctrl+g", win=win)  # before any find dialog has opened
        jump = p.window("行へ移動")
        p.key("ctrl+a", win=jump)
        p.type("2 ")  # the blank an input method can leave
        p.key("alt+o")
        p.gone(jump)
        p.type("2>", win=win)

        # From the end of line 1 upward with the case matched: the middle "AB".
        p.key("Up", "End", win=win)
        p.key("ctrl+f")
        finder = p.window("検索")
        p.key("alt+m", "alt+u", "alt+n", win=finder)
        p.type("AB")
        p.key("alt+f")
        p.key("alt+c")
        p.gone(finder)
        p.type("X", win=win)

        p.key("ctrl+h", win=win)
        replacer = p.window("置換")
        p.key("alt+n", win=replacer)
        p.key("ctrl+a")
        p.type("ab")
        p.key("alt+e")
        p.type("Z")
        p.key("alt+a")
        p.key("alt+c")
        p.gone(replacer)

        # The password prompt's Cancel gives the chooser back.
        p.key("ctrl+s", win=win)
        chooser = p.window("名前を付けて保存")
        p.key("ctrl+a", win=chooser)
        p.type(os.path.join(self.dir, "doc.txts"))
        p.key("Return")
        prompt = p.window("保存")
        p.key("alt+c", win=prompt)
        p.gone(prompt)
        p.key("Return", win=p.window("名前を付けて保存"))

        # Each field by its key, in the order opposite to Tab's, then OK by its key.
        prompt = p.window("保存")
        p.key("alt+r", win=prompt)
        p.type("pw")
        p.key("alt+p")
        p.type("pw")
        p.key("alt+o")
        p.gone(prompt)
        path = os.path.join(self.dir, "doc.txts")
        wait_until(lambda: os.path.exists(path), what="the file to be written")
        self.assertEqual(openssl_dec(path, "pw").decode("utf-8"), "Z X Z\n2>line two")

    def test_the_read_out_follows_the_caret_after_commands(self):
        p = self.start(lang=JA)
        win = p.window()
        p.key("alt+o", "w", win=win)  # wrapping off
        p.key("alt+v", "s", win=win)  # status bar on
        p.type("alpha\nbeta\ngamma here\ndelta", win=win)
        p.key("ctrl+Home")
        _, _, w, h = geometry(win)
        read_out = "%dx%d+%d+%d" % (w // 4 - 20, 20, w - w // 4, h - 22)

        def read_out_moves(name, action):
            """The read-out changes after the command without a key or click in the editor, and a key that moves
            nothing (Shift, which refreshes it) shows nothing newer."""
            wait_idle(p.proc.pid, time.monotonic(), quiet=0.3)
            before = screenshot("read-out-before-" + name, win)
            action()
            wait_until(lambda: region_differs(before, screenshot("read-out-after-" + name, win), read_out),
                       what="the read-out to follow " + name)
            wait_idle(p.proc.pid, time.monotonic(), quiet=0.3)
            shown = screenshot("read-out-shown-" + name, win)
            p.key("shift", win=win)
            wait_idle(p.proc.pid, time.monotonic(), quiet=0.3)
            self.assertFalse(region_differs(shown, screenshot("read-out-refreshed-" + name, win), read_out), name)

        def find():
            p.key("ctrl+f", win=win)
            finder = p.window("検索")
            p.key("ctrl+a", win=finder)
            p.type("here")
            p.key("Return")
            p.key("Escape")
            p.gone(finder)

        def go_to_line():
            p.key("ctrl+g", win=win)
            jump = p.window("行へ移動")
            p.key("ctrl+a", win=jump)
            p.type("２")
            p.key("Return")
            p.gone(jump)

        read_out_moves("find", find)
        read_out_moves("go to line", go_to_line)
        p.type("++", win=win)
        read_out_moves("undo", lambda: p.key("ctrl+z", win=win))
        self.assertEqual(self.saved(p, win), "alpha\nbeta\ngamma here\ndelta")


if __name__ == "__main__":
    unittest.main(verbosity=2)
