"""The open-edit-save cycle in a real window, driven as a person would, checked with the openssl CLI."""

import os
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import alert, application, message_of  # noqa: E402
from harness import (APP, TITLE_UNTITLED, WindowTest, find_window, geometry, is_viewable,  # noqa: E402
                     openssl_dec, openssl_enc, screenshot, wait_until, windows_titled)

SAVE_AS = "名前を付けて保存"
# Behind a wrong password, a text this long shows as no text at all under the wrong key.
LONG_ENOUGH = ", long enough that a wrong key shows in its first 64 bytes"


class Documents(WindowTest):
    def type_and_save_as(self, p, text, path):
        """Types text into a new document and saves it: Ctrl+S, then the path in the chooser."""
        win = p.window()
        p.type(text, win=win)
        p.key("ctrl+s", win=win)
        chooser = p.window(SAVE_AS)
        # The name field has the focus; a whole path typed there is taken as it stands.
        p.key("ctrl+a", win=chooser)
        p.type(path)
        p.key("Return")
        p.gone(chooser)

    def append_and_save(self, p, win, path, text):
        """Types text at the end of the open document and saves it with Ctrl+S; returns once the file changed."""
        p.key("ctrl+End", win=win)
        p.type(text)
        before = os.stat(path).st_mtime_ns
        p.key("ctrl+s", win=win)
        wait_until(lambda: os.stat(path).st_mtime_ns != before, what="the file to be written")

    def answer_open_prompt(self, p, password, besides=()):
        """Types password into the open prompt (a window other than those in besides: the chooser has the same
        title, and may still be on its way out) and presses Return; returns the prompt."""
        prompt = p.window("開く", besides=besides)
        p.type(password, win=prompt)
        p.key("Return")
        return prompt

    def test_typed_text_saved_under_a_password_opens_with_the_cli(self):
        p = self.start()
        text = "秘密のメモ、一行目\nsecond line: ASCII & symbols <>\n\n最後の行"
        path = os.path.join(self.dir, "メモ.txts")
        self.type_and_save_as(p, text, path)

        prompt = p.window("保存")
        screenshot("save-prompt", prompt)
        p.type("pässwörd 秘密", win=prompt)
        p.key("Tab")
        p.type("pässwörd 秘密")
        p.key("Return")

        p.window("メモ.txts - " + APP)
        self.assertEqual(openssl_dec(path, "pässwörd 秘密"), text.encode("utf-8"))
        self.assertIsNone(openssl_dec(path, "wrong"))

    def test_file_from_the_command_line_opens_edits_and_saves(self):
        path = self.sealed_by_cli("note.txts", "first line\n二行目\n", "pw")
        p = self.start(path)
        prompt = p.window("開く")
        main = find_window(TITLE_UNTITLED)
        self.assertIsNotNone(main, "the main window is visible before the prompt")
        # The prompt sits over the main window.
        mx, my, mw, mh = geometry(main)
        px, py, pw_, ph = geometry(prompt)
        cx, cy = px + pw_ // 2, py + ph // 2
        self.assertTrue(mx <= cx <= mx + mw and my <= cy <= my + mh,
                        "prompt centre %s outside the main window %s" % ((cx, cy), (mx, my, mw, mh)))
        screenshot("open-prompt", prompt)
        p.type("pw", win=prompt)
        p.key("Return")

        win = p.window("note.txts - " + APP)
        self.append_and_save(p, win, path, "追記 added")
        self.assertEqual(openssl_dec(path, "pw"), "first line\n二行目\n追記 added".encode("utf-8"))
        self.assertEqual(windows_titled("保存"), [], "a plain save asks for nothing")

    def test_a_wrong_password_brings_the_prompt_back_and_the_right_one_opens(self):
        path = self.sealed_by_cli("note.txts", "secret" + LONG_ENOUGH, "right")
        p = self.start(path, lang="ja_JP.UTF-8")

        def centre_offset(win):
            """How far the prompt's centre lies from the main window's."""
            main = find_window(TITLE_UNTITLED)
            mx, my, mw, mh = geometry(main)
            px, py, pw_, ph = geometry(win)
            return (px + pw_ // 2) - (mx + mw // 2), (py + ph // 2) - (my + mh // 2)

        first = centre_offset(p.window("開く"))
        # Centred by the frames, which the window manager draws a little higher above a window than below it.
        self.assertTrue(all(abs(d) <= 3 for d in first), first)
        prompt = self.answer_open_prompt(p, "wrong")
        error = p.window("開く", besides=(prompt,))
        screenshot("open-error", error)
        p.key("Return", win=error)
        p.gone(error)
        # The prompt for the same file, empty, without the chooser, where the first one was.
        again = p.window("開く")
        p.settle()
        self.assertEqual(centre_offset(again), first)
        p.type("right", win=again)
        p.key("Return")
        p.window("note.txts - " + APP)
        self.assertEqual(windows_titled("開く"), [])

    def test_files_of_every_cli_form_open_and_keep_their_form(self):
        forms = {"md5.txts": ("-md", "md5"), "sha256.txts": (), "pbkdf2.txts": ("-pbkdf2",)}
        for name, options in forms.items():
            with self.subTest(form=name):
                path = os.path.join(self.dir, name)
                openssl_enc("一行目\n".encode("utf-8"), path, "pw", options)
                p = self.start(path)
                self.answer_open_prompt(p, "pw")
                win = p.window(name + " - " + APP)
                self.append_and_save(p, win, path, "edited")
                self.assertEqual(openssl_dec(path, "pw", options), "一行目\nedited".encode("utf-8"))
                p.key("ctrl+q", win=win)
                self.assertEqual(p.wait_exit(), 0)

    def test_an_empty_password_is_refused_with_no_and_taken_with_yes(self):
        p = self.start()
        path = os.path.join(self.dir, "open.txts")
        self.type_and_save_as(p, "open to anyone", path)
        for answer in ("Return", "alt+y"):  # いいえ is the default
            prompt = p.window("保存")
            p.key("Return", win=prompt)
            ask = p.window(SAVE_AS)
            screenshot("ask-empty-password", ask)
            p.key(answer, win=ask)
            p.gone(ask)
            if answer == "Return":
                self.assertFalse(os.path.exists(path), "nothing is written on No")
        p.window("open.txts - " + APP)
        self.assertEqual(openssl_dec(path, ""), b"open to anyone")

    def test_a_name_that_is_not_utf8_opens_from_the_command_line_and_saves_back_to_it(self):
        path = os.path.join(os.fsencode(self.dir), b"caf\xe9 \xe6\x97\xa5.txts")  # Latin-1 and UTF-8 mixed
        openssl_enc(b"old\n", os.fsdecode(path), "pw")
        p = self.start(path)
        self.answer_open_prompt(p, "pw")
        win = p.window("caf\ufffd \u65e5.txts - " + APP)
        self.append_and_save(p, win, path, "new")
        self.assertEqual(openssl_dec(os.fsdecode(path), "pw"), b"old\nnew")

    def test_a_folder_whose_name_is_not_utf8_works_through_the_chooser(self):
        folder = os.path.join(os.fsencode(self.dir), b"\xe9t\xe9")  # Latin-1
        os.mkdir(folder)
        first = os.path.join(folder, b"caf\xe9.txts")
        openssl_enc(b"first\n", os.fsdecode(first), "pw")
        p = self.start(first)
        self.answer_open_prompt(p, "pw")
        win = p.window("caf\ufffd.txts - " + APP)
        # Save As starts in the document's folder, under its name: a new name typed there is saved there.
        p.key("alt+f", win=win)
        p.key("a")
        chooser = p.window(SAVE_AS)
        p.key("ctrl+a", win=chooser)
        p.type("copy.txts")
        p.key("Return")
        prompt = p.window("保存")
        p.type("pw2", win=prompt)
        p.key("Tab")
        p.type("pw2")
        p.key("Return")
        p.window("copy.txts - " + APP)
        self.assertEqual(openssl_dec(os.fsdecode(os.path.join(folder, b"copy.txts")), "pw2"), b"first\n")
        # Open starts there too, and opens the file named there.
        p.key("ctrl+o", win=win)
        chooser = p.window("開く")
        p.key("ctrl+l", win=chooser)
        p.type("copy.txts")
        p.key("Return")
        self.answer_open_prompt(p, "pw2", besides=(chooser,))
        p.window("copy.txts - " + APP)
        self.assertEqual(p.complaints(), [])

    def test_closing_with_unsaved_text_asks(self):
        p = self.start()
        win = p.window()
        p.type("unsaved words", win=win)
        p.key("alt+F4", win=win)
        ask = p.window(APP)
        screenshot("ask-save", ask)
        p.key("Escape", win=ask)
        p.gone(ask)
        self.assertTrue(p.running())
        self.assertTrue(is_viewable(win))

        p.key("alt+F4", win=win)
        ask = p.window(APP)
        p.key("alt+n", win=ask)
        self.assertEqual(p.wait_exit(), 0)
        # Only the settings were written, and nothing of the text.
        written = [os.path.join(d, f) for d, _, files in os.walk(p.home) for f in files]
        self.assertEqual(written, [os.path.join(p.home, ".config", "quorvelle.conf")])
        with open(written[0], "rb") as f:
            self.assertNotIn(b"unsaved", f.read())


    def test_an_armoured_file_opens_and_is_saved_armoured_as_openssl_writes_it(self):
        path = os.path.join(self.dir, "armoured.txts")
        text = "base64 で保存したメモ\n" * 20
        openssl_enc(text.encode("utf-8"), path, "pw", options=("-md", "md5", "-a"))
        p = self.start(path, lang="ja_JP.UTF-8")
        self.answer_open_prompt(p, "pw")
        win = p.window("armoured.txts - " + APP)
        p.key("ctrl+End", win=win)
        p.type("追記")
        self.append_and_save(p, win, path, "!")
        self.assertEqual(openssl_dec(path, "pw", options=("-md", "md5", "-a")), (text + "追記!").encode("utf-8"))
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        self.assertTrue(lines[0].startswith(b"U2FsdGVkX1"))
        self.assertEqual(lines[-1], b"")
        self.assertEqual({len(line) for line in lines[:-2]}, {64})

    def test_a_damaged_file_opens_with_what_is_intact_and_is_not_replaced_unasked(self):
        text = "".join("%d行目: 壊れたメモ、a line of the note\n" % i for i in range(1, 600))
        damages = {
            "flipped": lambda b: b[:len(b) // 2] + bytes([b[len(b) // 2] ^ 0x10]) + b[len(b) // 2 + 1:],
            "cut short": lambda b: b[:-17],
            "zeroed page": lambda b: b[:8192] + bytes(4096) + b[8192 + 4096:],
        }
        for name, damage in damages.items():
            with self.subTest(damage=name):
                whole = os.path.join(self.dir, "whole.txts")
                openssl_enc(text.encode("utf-8"), whole, "pw")
                path = os.path.join(self.dir, "damaged-%s.txts" % name.replace(" ", "-"))
                with open(whole, "rb") as f, open(path, "wb") as out:
                    out.write(damage(f.read()))
                with open(path, "rb") as f:
                    damaged_bytes = f.read()
                p = self.start(path, lang="ja_JP.UTF-8", read_aloud=True)
                app = application(p.proc.pid)
                self.answer_open_prompt(p, "pw")
                said = message_of(alert(app))
                self.assertIn("バイト", said)
                box = p.window("開く")
                screenshot("damaged-%s-ja" % name.replace(" ", "-"), box)
                p.key("Return", win=box)
                p.gone(box)
                win = p.window(os.path.basename(path) + " - " + APP)
                # The first save asks for a name: the damaged file is never replaced unasked.
                p.key("ctrl+s", win=win)
                chooser = p.window(SAVE_AS)
                p.key("ctrl+a", win=chooser)
                saved = os.path.join(self.dir, "recovered.txts")
                if os.path.exists(saved):
                    os.remove(saved)
                p.type(saved)
                p.key("Return")
                prompt = p.window("保存")
                p.type("pw", win=prompt)
                p.key("Tab")
                p.type("pw")
                p.key("Return")
                p.window("recovered.txts - " + APP)
                recovered = openssl_dec(saved, "pw").decode("utf-8")
                self.assertEqual(recovered.count("\ufffd"), 1)
                before, after = recovered.split("\ufffd")
                self.assertTrue(text.startswith(before[:-16]))
                # No more is lost than the damaged blocks, the most of which is the zeroed page.
                kept = len(before.encode("utf-8")) + len(after.encode("utf-8"))
                self.assertGreaterEqual(kept, len(text.encode("utf-8")) - 4096 - 64)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), damaged_bytes)
                self.finish(p)

    def test_a_text_in_shift_jis_is_named_with_the_command_that_converts_it(self):
        # A note from an old Windows machine, sealed with openssl's default form: the message names the encoding,
        # and the command it gives turns the file into one this program opens, without plain text on disk.
        text = "昔のメモ: 日本語の文、ｶﾀｶﾅ も。\r\n"
        path = os.path.join(self.dir, "old-memo.txts")
        openssl_enc(text.encode("cp932"), path, "pw", options=("-md", "sha256"))
        p = self.start(path, lang="ja_JP.UTF-8", read_aloud=True)
        app = application(p.proc.pid)
        self.answer_open_prompt(p, "pw")
        said = message_of(alert(app))
        self.assertIn("Shift_JIS", said)
        command = next(line for line in said.splitlines() if line.startswith("openssl enc -d"))
        converted = os.path.join(self.dir, "converted.txts")
        command = (command.replace("元のファイル", shlex.quote(path)).replace("新しいファイル", shlex.quote(converted))
                   .replace("openssl enc", "openssl enc -pass env:QV_PASS"))
        subprocess.run(command, shell=True, check=True, env=dict(os.environ, QV_PASS="pw"), capture_output=True)
        self.assertEqual(openssl_dec(converted, "pw", options=("-md", "sha256")), text.encode("utf-8"))
        box = p.window("開く")
        p.key("Return", win=box)
        p.gone(box)


if __name__ == "__main__":
    unittest.main(verbosity=2)
