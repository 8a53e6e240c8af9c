"""The program starts in a real window with its title, icon and Japanese menu bar, takes typed text and ends
with status 0 when its window is closed."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (APP, WindowTest, cpu_seconds, geometry, icon_sizes, region_differs, region_stats,  # noqa: E402
                     screenshot, wait_idle, wait_until)


class Startup(WindowTest):
    def test_window_icon_menus_typing_and_close(self):
        p = self.start()
        win = p.window()

        self.assertEqual(sorted(icon_sizes(win)), [(16, 16), (32, 32), (48, 48), (256, 256)])

        p.activate(win)
        wait_idle(p.proc.pid, time.monotonic(), quiet=0.3)  # drawn, and nothing more to draw
        before = screenshot("startup-empty", win)
        x, y, w, h = geometry(win)
        # The menu bar is the top strip of the client area; its labels make dark pixels on a light bar.
        mean, dev = region_stats(before, "%dx24+0+0" % w)
        self.assertGreater(dev, 0.05, "the menu bar shows no text")

        p.type("Hello, world\n")
        p.type("二行目のテキスト")
        wait_until(lambda: region_differs(before, screenshot("startup-typed", win), "%dx%d+0+40" % (w, h - 60)),
                   what="the typed text to appear")

        # The typed text is unsaved: closing asks first, and No ends the program.
        p.key("alt+F4", win=win)
        ask = p.window(APP)
        p.key("alt+n", win=ask)
        self.assertEqual(p.wait_exit(), 0)


    def test_an_idle_editor_uses_no_cpu(self):
        p = self.start()
        win = p.window()
        p.type("some text to keep the update rules busy", win=win)
        p.key("shift+Home", "ctrl+c")  # text on the clipboard, a selection in the editor

        wait_idle(p.proc.pid, time.monotonic(), quiet=0.5)  # the last key's work done before the measurement
        start, before = time.monotonic(), cpu_seconds(p.proc.pid)
        time.sleep(10)
        used = cpu_seconds(p.proc.pid) - before
        share = used / (time.monotonic() - start)
        print("idle CPU over 10 s: %.3f s (%.2f%%)" % (used, share * 100), file=sys.stderr)
        self.assertLess(share, 0.01)


if __name__ == "__main__":
    unittest.main(verbosity=2)
