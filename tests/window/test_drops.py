"""Files dropped on the window from another program, as the file managers of this desktop offer them: GNOME Files
(a GTK 4 file list), Nemo and Caja (GTK 3, with their icon list and text targets), Thunar (the URI list alone).
Whatever else a drag offers, a list of files opens its first file of this computer; text alone is inserted;
files elsewhere are refused in one message; and a password typed at once after the drop reaches its prompt."""

import os
import signal
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (APP, DragSource, WindowTest, drag, geometry, openssl_dec, run, screenshot,  # noqa: E402
                     settle, wait_until, windows_titled)

JA = "ja_JP.UTF-8"


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


class Drops(WindowTest):
    def drop(self, p, win, *source_args, keep=False):
        """Drags what a drag source of source_args offers onto the middle of window win; the source is returned
        with keep, closed otherwise."""
        source = DragSource(*source_args)
        try:
            mx, my, mw, mh = geometry(win)
            p.activate(win)
            drag(source.centre(), (mx + mw // 2, my + mh // 2), (source.proc.pid, p.proc.pid))
        except BaseException:
            source.close()
            raise
        if keep:
            return source
        source.close()
        return None

    def answer_prompt(self, p, password):
        prompt = p.window("開く")
        p.type(password, win=prompt)
        p.key("Return")
        p.gone(prompt)

    def test_each_file_managers_drag_opens_the_file_and_text_alone_goes_in(self):
        p = self.start(lang=JA)
        win = p.window()
        for offered in ("gtk4", "gtk3", "uris"):
            with self.subTest(offered=offered):
                # A name a file manager sends percent-encoded.
                path = self.sealed_by_cli("落とした メモ#%s.txts" % offered, "dropped %s\n" % offered, "pw")
                self.drop(p, win, "file", path, offered)
                self.answer_prompt(p, "pw")
                win = p.window(os.path.basename(path) + " - " + APP)
        screenshot("dropped", win)
        # The name of a file as text, with no list of files, is text: it goes into the document.
        self.drop(p, win, "file", path, "text")
        p.key("ctrl+s", win=win)
        wait_until(lambda: path.encode() in openssl_dec(path, "pw"), what="the dropped name in the saved text")
        self.assertEqual(windows_titled("開く"), [])

    def test_files_elsewhere_are_refused_in_one_message_and_of_several_the_first_here_opens(self):
        p = self.start(lang=JA)
        win = p.window()
        self.drop(p, win, "uris", "sftp://server.example/home/me/notes.txts", "https://example.com/notes.txts")
        message = p.window("開く")
        screenshot("dropped-elsewhere", message)
        p.key("Return", win=message)
        p.gone(message)
        self.assertEqual(windows_titled("開く"), [])

        first = self.sealed_by_cli("first.txts", "first\n", "pw")
        second = self.sealed_by_cli("second.txts", "second\n", "pw")
        self.drop(p, win, "uris", "sftp://server.example/a.txts", file_uri(first), file_uri(second))
        self.answer_prompt(p, "pw")
        win = p.window("first.txts - " + APP)
        # Nothing of the drops went into the text: the program ends without a question.
        p.key("ctrl+q", win=win)
        self.assertEqual(p.wait_exit(), 0)

    def test_the_prompt_after_a_drop_takes_the_keyboard(self):
        # The person works in the other program, drags its file over and types the password at once: the window
        # manager gives the prompt the keyboard only if it learns that the drop was the person's doing.
        path = self.sealed_by_cli("from-elsewhere.txts", "dropped text\n", "pw")
        p = self.start(lang=JA)
        win = p.window()
        source = DragSource("file", path, "gtk3")
        try:
            p.activate(source.win)
            mx, my, mw, mh = geometry(win)
            drag(source.centre(), (mx + mw // 2, my + mh // 2), (source.proc.pid, p.proc.pid))
            p.window("開く")
            p.settle()
            p.type("pw")
            p.key("Return")
            settle(source.proc.pid)
            self.assertEqual(source.keys(), [])
            p.window("from-elsewhere.txts - " + APP)
        finally:
            source.close()

    def test_a_password_typed_before_the_prompt_shows_reaches_it(self):
        # Typed as soon as the drop is made, while the prompt is still on its way: the keys come after the drop's
        # data, and none of them may go into the text or be lost. The program is stopped while the source hands
        # the data over, so that the keys are sure to come before the prompt, however quick it is.
        path = self.sealed_by_cli("typed-at-once.txts", "dropped text\n", "pw")
        p = self.start(lang=JA)
        win = p.window()
        source = DragSource("--stop", str(p.proc.pid), "file", path, "gtk4")
        try:
            p.activate(win)
            mx, my, mw, mh = geometry(win)
            try:
                drag(source.centre(), (mx + mw // 2, my + mh // 2), (source.proc.pid, p.proc.pid),
                     wait_for_drop=False)
                wait_until(lambda: "stopped" in source.lines(), what="the drag source to be asked for the file")
                run("xdotool", "type", "--delay", "20", "pw")
                run("xdotool", "key", "Return")
            finally:
                os.kill(p.proc.pid, signal.SIGCONT)
            p.window("typed-at-once.txts - " + APP)
            self.assertEqual(windows_titled("開く"), [])
        finally:
            source.close()

    def test_a_drop_while_the_prompt_is_up_waits_for_it(self):
        # The person drops a second file while still asked for the first one's password: no second prompt
        # stacks over the first; once the first is answered, the dropped file's turn comes.
        first = self.sealed_by_cli("first.txts", "first text\n", "pw")
        second = self.sealed_by_cli("second.txts", "second text\n", "pw2")
        p = self.start(first, lang=JA)
        prompt = p.window("開く")
        win = p.other_window((prompt,))
        source = DragSource("file", second, "gtk3")
        try:
            mx, my, mw, mh = geometry(win)
            px, _, _, _ = geometry(prompt)
            drag(source.centre(), (mx + max(10, (px - mx) // 2), my + mh // 2), (source.proc.pid, p.proc.pid))
            p.settle()
            self.assertEqual(windows_titled("開く"), [prompt])
            self.answer_prompt(p, "pw")
            p.window("first.txts - " + APP)
            self.answer_prompt(p, "pw2")
            p.window("second.txts - " + APP)
        finally:
            source.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
