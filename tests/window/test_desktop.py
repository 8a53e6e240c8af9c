"""The program on a Japanese desktop: the toolkit speaks Japanese, a file saved as "memo" is memo.txts, private
and found again where it was saved, nothing lands in the recently-used list, and file names work whatever the
locale."""

import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import APP, OTHER_PROGRAMS_RECENT_FILES, RECENT_LIST, WindowTest, openssl_dec, openssl_enc, screenshot  # noqa: E402

JA = "ja_JP.UTF-8"


class Desktop(WindowTest):
    def test_memo_is_saved_privately_as_memo_txts_and_found_again(self):
        home = self.lived_in_home()
        recent = os.path.join(home, RECENT_LIST)
        p = self.start(lang=JA, home=home)
        win = p.window()
        p.type("secret memo", win=win)
        p.key("ctrl+s")
        chooser = p.window("名前を付けて保存")
        screenshot("save-chooser-ja", chooser)
        p.key("ctrl+a", win=chooser)
        p.type(os.path.join(self.dir, "memo"))
        p.key("Return")
        # Cancelled, the prompt gives way to the chooser, back in the same folder with the same name.
        prompt = p.window("保存")
        p.key("Escape", win=prompt)
        p.gone(prompt)
        chooser = p.window("名前を付けて保存")
        p.key("Return", win=chooser)
        prompt = p.window("保存")
        p.type("pw", win=prompt)
        p.key("Tab")
        p.type("pw")
        p.key("Return")
        win = p.window("memo.txts - " + APP)

        path = os.path.join(self.dir, "memo.txts")
        self.assertEqual(openssl_dec(path, "pw"), b"secret memo")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "memo")))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)

        # The unsaved-change question in Japanese, then the open chooser in the document's folder: the name
        # alone finds the file.
        p.type(" more", win=win)
        p.key("ctrl+o")
        ask = p.window(APP, besides=(win,))
        screenshot("ask-save-ja", ask)
        p.key("alt+n", win=ask)
        chooser = p.window("開く")
        screenshot("open-chooser-ja", chooser)
        p.type("memo.txts", win=chooser)
        p.key("Return")
        prompt = p.window("開く", besides=(chooser,))
        p.type("pw", win=prompt)
        p.key("Return")
        p.gone(prompt)
        self.assertEqual(p.window("memo.txts - " + APP), win)
        # Neither a trail of this program's files nor an emptied list.
        with open(recent, encoding="utf-8") as f:
            self.assertEqual(f.read(), OTHER_PROGRAMS_RECENT_FILES)

    def test_a_home_without_a_recently_used_list_gets_none(self):
        p = self.start(lang=JA)
        win = p.window()
        p.key("ctrl+o", win=win)
        chooser = p.window("開く")
        p.key("Escape", win=chooser)
        p.gone(chooser)
        p.key("ctrl+q", win=win)
        self.assertEqual(p.wait_exit(), 0)
        self.assertFalse(os.path.exists(os.path.join(p.home, RECENT_LIST)))

    def test_a_japanese_name_opens_from_the_command_line_in_any_locale(self):
        path = os.path.join(self.dir, "日本語の名前.txts")
        openssl_enc("本文".encode("utf-8"), path, "pw")
        for lang in ("C", JA):
            p = self.start(path, lang=lang)
            prompt = p.window("開く")
            p.type("pw", win=prompt)
            p.key("Return")
            p.window("日本語の名前.txts - " + APP)
            self.finish(p)


if __name__ == "__main__":
    unittest.main(verbosity=2)
