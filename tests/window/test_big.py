"""Large documents: a 10 MB document opened, edited and saved, checked with the openssl CLI; a long paragraph
opened through the prompt laid out no more often than the view needs; a file larger than the program opens
refused with one message; a large document closed right after it is shown."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (APP, WindowTest, openssl_dec, saved_text, screenshot, wait_idle,  # noqa: E402
                     wait_until, windows_titled)

TITLE_UNTITLED = "無題 - " + APP
# Logs the paragraphs GTK lays out (layout_log.cpp); ctest names it.
LAYOUT_SHIM = os.environ.get("QUORVELLE_LAYOUT_SHIM")


def lines(megabytes):
    words = ["の", "日本語", "秘密", "notes", "and", "2026", "テキスト"]
    out, size, seed = [], 0, 3
    while size < megabytes << 20:
        seed = (seed * 1103515245 + 12345) & 0xffffffff
        line = " ".join(words[(seed >> s) % len(words)] for s in range(0, 24, 2))
        out.append(line)
        size += len(line.encode("utf-8")) + 1
    return "\n".join(out) + "\n"


class Big(WindowTest):
    def opened(self, p, path):
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        return p.window(os.path.basename(path) + " - " + APP)

    def test_ten_megabytes_open_edit_and_save(self):
        text = lines(10)
        path = self.sealed_by_cli("ten.txts", text)
        p = self.start(path)
        win = self.opened(p, path)
        p.key("ctrl+End", win=win)
        p.type("最後に追記 appended")
        before = os.stat(path).st_mtime_ns
        p.key("ctrl+s", win=win)
        wait_until(lambda: os.stat(path).st_mtime_ns != before, what="the file to be written")
        self.assertEqual(openssl_dec(path, "pw").decode("utf-8"), text + "最後に追記 appended")

    @unittest.skipUnless(LAYOUT_SHIM, "QUORVELLE_LAYOUT_SHIM names the layout logger (ctest sets it)")
    def test_a_long_paragraph_opened_through_the_prompt_is_laid_out_twice(self):
        # Once measured, once drawn. GTK lays a view's text out again when the view first has the focus in the
        # active window, which comes back when the prompt closes: four times, when the focus came after the text.
        text = "秘密の鍵 and words of a long paragraph " * 30000
        path = self.sealed_by_cli("line.txts", text)
        log = os.path.join(self.dir, "layouts.log")
        home = os.path.join(self.dir, "home")
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "quorvelle.conf"), "w") as f:
            f.write("WindowPosWidth=640\nWindowPosHeight=480\nWrap=1\nFontInfo=Monospace 10\n")
        p = self.start(path, home=home, env={"LD_PRELOAD": LAYOUT_SHIM, "QUORVELLE_LAYOUT_FROM": str(1 << 20),
                                             "QUORVELLE_LAYOUT_LOG": log})
        win = self.opened(p, path)
        wait_idle(p.proc.pid, time.monotonic(), quiet=1.0)
        with open(log) as f:
            layouts = f.read().split()
        self.assertEqual(len(layouts), 2, layouts)
        self.assertEqual(saved_text(p, win, path), text)

    def test_a_file_too_large_is_refused_before_the_prompt(self):
        path = os.path.join(self.dir, "huge.txts")
        with open(path, "wb") as f:
            f.write(b"Salted__")
            f.truncate(100 << 20)  # sparse: nothing of it is ever read
        p = self.start(path)
        message = p.window("開く")
        screenshot("too-large", message)
        p.key("Return", win=message)
        p.gone(message)
        # Nothing follows (a prompt answered with Return would bring the open error): the program is idle,
        # untitled and on screen.
        wait_until(lambda: windows_titled(TITLE_UNTITLED), what="the main window")
        self.assertEqual(windows_titled("開く"), [])
        self.assertTrue(p.running())

    def test_a_large_document_closes_right_after_it_is_shown(self):
        path = self.sealed_by_cli("fifty.txts", lines(50))
        p = self.start(path)
        win = self.opened(p, path)
        p.key("alt+F4", win=win)
        self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
