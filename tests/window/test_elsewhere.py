"""The open document's file changed by another program, as a sync tool delivers another machine's version: a new
file written beside it and renamed over it. The person is asked as soon as they look at the window; yes reads the
new version (under the document's password, or after the prompt where that no longer opens it), no keeps the text
on screen and the next save still asks; the program's own saves never bring the question."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import APP, DragSource, WindowTest, openssl_dec, openssl_enc, run, screenshot, wait_until, windows_titled  # noqa: E402

JA = "ja_JP.UTF-8"


class Elsewhere(WindowTest):
    def deliver(self, path, text, password="pw"):
        """Replaces the file at path as Syncthing does: the new version in a temporary beside it, renamed over it."""
        temporary = os.path.join(os.path.dirname(path), ".syncthing.%s.tmp" % os.path.basename(path))
        openssl_enc(text.encode("utf-8"), temporary, password)
        os.rename(temporary, path)

    def question(self, p):
        return p.window(APP)

    def save(self, p, win, path):
        before = os.stat(path).st_mtime_ns
        p.key("ctrl+s", win=win)
        wait_until(lambda: os.stat(path).st_mtime_ns != before, what="the file to be written")

    def test_a_new_version_is_read_again_on_yes_and_asked_about_once_the_window_is_looked_at(self):
        path = self.sealed_by_cli("同期メモ.txts", "version 1\n")
        p = self.start(path, lang=JA)
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        win = p.window("同期メモ.txts - " + APP)

        # Delivered while the person works in another program: nothing is asked until they come back.
        other = DragSource("clipboard", "another program")
        try:
            p.activate(other.win)
            self.deliver(path, "version 2 from the other machine\n")
            p.settle()
            self.assertEqual(windows_titled(APP), [])
            # The question takes the window's place as the active one at once.
            run("xdotool", "windowactivate", win)
            ask = self.question(p)
        finally:
            other.close()
        screenshot("changed-elsewhere-ja", ask)
        p.key("alt+y", win=ask)
        p.gone(ask)
        # The text is the new version, and saving it asks nothing: the program's own save brings no question.
        p.key("ctrl+End", win=win)
        p.type("and more")
        self.save(p, win, path)
        p.settle()
        self.assertEqual(windows_titled(APP), [])
        self.assertEqual(openssl_dec(path, "pw"), b"version 2 from the other machine\nand more")

    def test_no_keeps_the_unsaved_text_and_the_next_save_still_asks(self):
        path = self.sealed_by_cli("note.txts", "base\n")
        p = self.start(path, lang=JA)
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        win = p.window("note.txts - " + APP)
        p.key("ctrl+End", win=win)
        p.type("typed here")
        self.deliver(path, "theirs\n")
        ask = self.question(p)
        screenshot("changed-elsewhere-unsaved-ja", ask)
        # Unsaved changes here: the default is to keep them.
        p.key("Return", win=ask)
        p.gone(ask)
        p.settle()
        self.assertEqual(windows_titled(APP), [], "the same version is asked about once")
        self.assertEqual(openssl_dec(path, "pw"), b"theirs\n")
        p.key("ctrl+s", win=win)
        overwrite = p.window("保存")
        p.key("alt+y", win=overwrite)
        wait_until(lambda: openssl_dec(path, "pw") == b"base\ntyped here", what="the text on screen to be saved")

    def test_a_version_under_another_password_brings_the_prompt(self):
        path = self.sealed_by_cli("shared.txts", "old\n")
        p = self.start(path, lang=JA)
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        win = p.window("shared.txts - " + APP)
        self.deliver(path, "new under another password\n", "pw2")
        ask = self.question(p)
        p.key("alt+y", win=ask)
        p.gone(ask)
        prompt = p.window("開く")
        p.type("pw2", win=prompt)
        p.key("Return")
        p.gone(prompt)
        p.settle()
        self.assertEqual(windows_titled("開く") + windows_titled(APP), [], "the new version opens under pw2")
        p.key("ctrl+End", win=win)
        p.type("!")
        self.save(p, win, path)
        self.assertEqual(openssl_dec(path, "pw2"), b"new under another password\n!")


if __name__ == "__main__":
    unittest.main(verbosity=2)
