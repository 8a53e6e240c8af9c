"""What a screen reader learns through AT-SPI, on the test display's private session bus: each dialog is a
dialog that says what it is about (the prompts name the file), the status line reads the caret's place, and no
accessible object of the program holds a typed password."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import alert, application, showing, text_of, walk, window_named  # noqa: E402
from harness import APP, WindowTest, openssl_enc, wait_until  # noqa: E402

PASSWORD = "hunter2-secret"


class Accessibility(WindowTest):
    def start_read(self, *args, **kw):
        """The program with its accessibility bridge on, as on a desktop with a screen reader."""
        p = self.start(*args, read_aloud=True, **kw)
        return p, application(p.proc.pid)

    def assert_dialog(self, window, *said):
        self.assertEqual(window.getRoleName(), "dialog")
        for words in said:
            self.assertIn(words, window.description)

    def test_the_open_prompt_says_which_file_and_no_object_holds_the_password(self):
        path = os.path.join(self.dir, "家計簿 2026.txts")
        openssl_enc("一行目\n二行目の文\n".encode("utf-8"), path, PASSWORD)
        p, app = self.start_read(path)
        prompt = window_named(app, "開く")
        self.assert_dialog(prompt, path, "パスワード")

        p.type(PASSWORD, win=p.window("開く"))
        fields = [a for a in walk(prompt) if a.getRoleName() == "password text"]
        self.assertEqual(len(fields), 1)
        wait_until(lambda: text_of(fields[0]) == "●" * len(PASSWORD), what="the dots in the field")
        for a in walk(app):
            self.assertNotIn(PASSWORD, a.name + "\n" + a.description + "\n" + text_of(a), a.getRoleName())

        p.key("Return")
        win = p.window(os.path.basename(path) + " - " + APP)
        main = window_named(app, os.path.basename(path) + " - " + APP)
        for a in walk(main):
            self.assertNotIn(PASSWORD, a.name + "\n" + a.description + "\n" + text_of(a), a.getRoleName())

        # The status line, shown from the menu with wrapping off, follows the caret.
        p.key("alt+o", "w", win=win)
        p.key("alt+v", "s", win=win)

        def status():
            return next((a.name for a in walk(main) if a.getRoleName() == "status bar"), None)
        wait_until(lambda: status() == "1 行、1 列", what="the status line at the start (%r)" % status())
        p.key("Down", "End", win=win)
        wait_until(lambda: status() == "2 行、6 列", what="the status line after the caret moved (%r)" % status())

    def test_every_dialog_is_read_as_a_dialog_with_its_text(self):
        p, app = self.start_read(lang="ja_JP.UTF-8")
        win = p.window()
        p.type("x", win=win)

        # The toolkit's words are in the desktop's language too: a message box's are GTK's. Its buttons are
        # exposed a moment after the alert itself.
        p.key("ctrl+n", win=win)
        ask = alert(app)

        def buttons():
            return [a.name for a in walk(ask) if a.getRoleName() == "push button"]
        wait_until(lambda: "いいえ(N)" in buttons(), what="the question's buttons (%r)" % buttons())
        box = p.window(APP)
        p.key("Escape", win=box)
        p.gone(box)

        # Save As: the chooser is the toolkit's own; the prompt after it names the file being sealed.
        path = os.path.join(self.dir, "新しいメモ.txts")
        p.key("ctrl+s", win=win)
        chooser = p.window("名前を付けて保存")
        p.key("ctrl+a", win=chooser)
        p.type(path)
        p.key("Return")
        self.assert_dialog(window_named(app, "保存"), path, "パスワード")
        # Cancelled, the prompt gives the chooser back, which is cancelled too.
        p.key("Escape", win=p.window("保存"))
        chooser = p.window("名前を付けて保存")
        p.key("Escape", win=chooser)
        p.gone(chooser)

        p.key("alt+h", "a", win=win)
        about = window_named(app, "バージョン情報")
        self.assert_dialog(about, APP, "バージョン: 1.0.0.110", "OpenSSL")
        p.key("Return", win=p.window("バージョン情報"))

        for keys, title in ((("ctrl+g",), "行へ移動"), (("ctrl+f",), "検索"), (("ctrl+h",), "置換")):
            p.key(*keys, win=win)
            dialog = window_named(app, title)
            self.assert_dialog(dialog)
            if title != "行へ移動":
                # Every label is the catalogue's, the mnemonic read as Japanese menus write it.
                names = {a.getRoleName(): [] for a in walk(dialog)}
                for a in walk(dialog):
                    names[a.getRoleName()].append(a.name)
                self.assertIn("大文字小文字を区別(M)", names.get("check box", []))
                self.assertIn("キャンセル(C)", names.get("push button", []), names)
                self.assertIn("検索内容(N):", names.get("label", []), names)
            dialog = p.window(title)
            p.key("Escape", win=dialog)
            p.gone(dialog)


if __name__ == "__main__":
    unittest.main(verbosity=2)
