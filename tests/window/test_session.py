"""The end of the program that the person did not ask for in the window: the desktop's session ending (through a
stand-in session manager on a private bus), and the signals that end programs."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import APP, WindowTest, wait_idle, wait_until  # noqa: E402

UNSAVED = "保存されていない変更があります"


class SessionManager:
    """A private session bus with a stand-in for the desktop's session manager on it (session_manager.py)."""

    def __init__(self):
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.bus.stdout.readline().strip()
        self.said = tempfile.NamedTemporaryFile("w+", prefix="quorvelle-session-manager-", suffix=".log")
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__),
                                                                     "session_manager.py")],
                                     stdin=subprocess.PIPE, stdout=self.said, text=True,
                                     env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address))
        self.wait("ready")

    def lines(self):
        """What clients did, one entry a line."""
        with open(self.said.name) as f:
            return f.read().splitlines()

    def wait(self, line, count=1):
        """Waits until the manager has said line count times."""
        wait_until(lambda: self.lines().count(line) >= count, what="the session manager to say " + line)

    def send(self, signal):
        """Sends every client the signal (QueryEndSession, CancelEndSession, EndSession, Stop)."""
        self.proc.stdin.write(signal + "\n")
        self.proc.stdin.flush()

    def close(self):
        for proc in (self.proc, self.bus):
            proc.kill()
            proc.wait()
        self.proc.stdin.close()
        self.bus.stdout.close()
        self.said.close()


class SessionEnd(WindowTest):
    def assert_nothing_of_the_text_written(self, p, text):
        written = [os.path.join(d, f) for d, _, files in os.walk(p.home) for f in files]
        self.assertEqual(written, [os.path.join(p.home, ".config", "quorvelle.conf")])
        with open(written[0], "rb") as f:
            self.assertNotIn(text.encode(), f.read())

    def start_registered(self):
        """The program on a bus of its own with a session manager, once registered there."""
        manager = SessionManager()
        self.addCleanup(manager.close)
        p = self.start(env={"DBUS_SESSION_BUS_ADDRESS": manager.address})
        win = p.window()
        manager.wait("registered quorvelle")
        return manager, p, win

    def test_a_signal_ends_the_program_at_once_without_writing_the_text(self):
        # With the unsaved-change question up, too: the question goes unanswered, nothing is saved.
        for sig, question_up in ((signal.SIGTERM, False), (signal.SIGHUP, True)):
            with self.subTest(signal=sig.name, question_up=question_up):
                p = self.start()
                win = p.window()
                p.type("unsaved secret", win=win)
                if question_up:
                    p.key("ctrl+q", win=win)
                    p.window(APP)
                p.proc.send_signal(sig)
                self.assertEqual(p.wait_exit(), 0, "ended by the signal, not by the program")
                self.assert_nothing_of_the_text_written(p, "secret")
                self.finish(p)

    def test_the_session_ends_only_after_the_person_let_the_unsaved_text_go(self):
        manager, p, win = self.start_registered()
        p.type("unsaved secret", win=win)
        manager.wait("inhibit 1 " + UNSAVED)

        # Asked, and cancelled: the logout stays held.
        manager.send("QueryEndSession")
        manager.wait("response true")
        ask = p.window(APP)
        p.key("Escape", win=ask)
        p.gone(ask)
        manager.send("CancelEndSession")
        self.assertNotIn("uninhibit", manager.lines())
        self.assertTrue(p.running())

        # Asked again, and the text let go: the session may end, and then the program does.
        manager.send("QueryEndSession")
        manager.wait("response true", 2)
        ask = p.window(APP)
        p.key("alt+n", win=ask)
        manager.wait("uninhibit 1")
        manager.send("EndSession")
        self.assertEqual(p.wait_exit(), 0)
        manager.wait("response true", 3)
        self.assert_nothing_of_the_text_written(p, "secret")

    def test_a_forced_logout_asks_about_the_unsaved_text_while_the_session_lets_the_program_live(self):
        # The session ends without asking first: the manager is answered at once, and the person asked then.
        manager, p, win = self.start_registered()
        p.type("unsaved secret", win=win)
        manager.wait("inhibit 1 " + UNSAVED)
        manager.send("EndSession")
        manager.wait("response true")
        ask = p.window(APP)
        # Cancelled, the text stays while the program lives; the next end that does not wait ends it.
        p.key("Escape", win=ask)
        p.gone(ask)
        self.assertTrue(p.running())
        manager.send("EndSession")
        manager.wait("response true", 2)
        p.key("alt+n", win=p.window(APP))
        self.assertEqual(p.wait_exit(), 0)
        self.assert_nothing_of_the_text_written(p, "secret")

    def test_a_slow_manager_is_asked_for_one_hold_at_a_time_and_each_is_let_go(self):
        # The changes are undone and made again while the manager has not answered yet.
        manager, p, win = self.start_registered()
        manager.send("HoldAnswers")
        p.type("a", win=win)
        manager.wait("inhibit 1 " + UNSAVED)
        p.key("ctrl+z", win=win)
        p.type("b", win=win)
        wait_idle(p.proc.pid, time.monotonic())
        manager.send("Answer")
        p.key("ctrl+z", win=win)
        manager.wait("uninhibit 1")
        wait_idle(p.proc.pid, time.monotonic())
        inhibits = [line for line in manager.lines() if line.startswith("inhibit")]
        uninhibits = [line for line in manager.lines() if line.startswith("uninhibit")]
        self.assertEqual((len(inhibits), uninhibits), (1, ["uninhibit 1"]))


if __name__ == "__main__":
    unittest.main()
