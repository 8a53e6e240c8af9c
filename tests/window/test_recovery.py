"""Nothing typed is lost: while a sealed document has unsaved changes, a copy of its text is kept in the state
folder, sealed under the document's password. A kill, a crash or a power cut leaves it there; the next open of the
file with its password offers it back. Saving, or letting the changes go, removes it; a wrong password never says
that one exists."""

import glob
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import APP, WindowTest, openssl_dec, screenshot, wait_until, windows_titled  # noqa: E402

JA = "ja_JP.UTF-8"


class Recovery(WindowTest):
    def setUp(self):
        super().setUp()
        self.home = self.lived_in_home()
        self.copies = os.path.join(self.home, ".local", "state", "quorvelle")
        self.path = self.sealed_by_cli("メモ.txts", "base\n")

    def copies_holding(self, text):
        """The copies of the state folder whose sealed text holds text (their own password is the document's)."""
        found = []
        for copy in glob.glob(os.path.join(self.copies, "recovery-*.txts")):
            plain = openssl_dec(copy, "pw")
            if plain is not None and text.encode("utf-8") in plain:
                found.append(copy)
        return found

    def opened(self, password="pw"):
        p = self.start(self.path, lang=JA, home=self.home)
        prompt = p.window("開く")
        p.type(password, win=prompt)
        p.key("Return")
        return p

    def crash_with(self, typed):
        """Opens the file, types at its end, waits for the copy to hold what was typed, and kills the program."""
        p = self.opened()
        win = p.window("メモ.txts - " + APP)
        p.key("ctrl+End", win=win)
        p.type(typed)
        copy = wait_until(lambda: self.copies_holding(typed), what="the recovery copy")[0]
        self.assertEqual(os.stat(self.copies).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(copy).st_mode & 0o777, 0o600)
        # The name says nothing of the document.
        self.assertRegex(os.path.basename(copy), r"^recovery-[a-z0-9]{16}\.txts$")
        p.proc.send_signal(signal.SIGKILL)
        p.wait_exit()
        self.programs.remove(p)
        p.stop()
        return copy

    def test_after_a_kill_the_changes_come_back_and_undo_goes_back_to_the_file(self):
        self.crash_with("打ったまま保存しなかった文")
        p = self.opened()
        ask = p.window(APP)
        screenshot("restore-ja", ask)
        p.key("alt+y", win=ask)
        p.gone(ask)
        win = p.window("メモ.txts - " + APP)
        # Undone, the text is the file's; redone, it is what was typed; saved, the copy goes.
        p.key("ctrl+z", win=win)
        p.key("ctrl+y", win=win)
        before = os.stat(self.path).st_mtime_ns
        p.key("ctrl+s", win=win)
        wait_until(lambda: os.stat(self.path).st_mtime_ns != before, what="the save")
        self.assertEqual(openssl_dec(self.path, "pw").decode("utf-8"), "base\n打ったまま保存しなかった文")
        wait_until(lambda: not glob.glob(os.path.join(self.copies, "recovery-*")), what="the copy to go")

    def test_a_wrong_password_says_nothing_of_a_copy_and_no_keeps_it_until_the_close(self):
        copy = self.crash_with("kept for later")
        p = self.opened("wrong password")
        message = p.window("開く")
        # The wrong password's message, and the prompt again: no question about a copy.
        self.assertEqual(windows_titled(APP), [])
        p.key("Return", win=message)
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        ask = p.window(APP)
        p.key("alt+n", win=ask)
        p.gone(ask)
        win = p.window("メモ.txts - " + APP)
        self.assertTrue(os.path.exists(copy))
        p.key("ctrl+q", win=win)
        self.assertEqual(p.wait_exit(), 0)
        self.assertFalse(os.path.exists(copy))

    def test_changes_let_go_take_their_copy_with_them(self):
        p = self.opened()
        win = p.window("メモ.txts - " + APP)
        p.key("ctrl+End", win=win)
        p.type("let go")
        wait_until(lambda: self.copies_holding("let go"), what="the recovery copy")
        p.key("ctrl+n", win=win)
        ask = p.window(APP, besides=(win,))
        p.key("alt+n", win=ask)
        p.window()
        wait_until(lambda: not glob.glob(os.path.join(self.copies, "recovery-*")), what="the copy to go")


if __name__ == "__main__":
    unittest.main(verbosity=2)
