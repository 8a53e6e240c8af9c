"""The program in a Wayland session: a compositor nested in the test display, its keyboard driven through the
compositor's window, and no X connection for the program. A sealed file opened from the command line is edited
and saved as anywhere else; a start with only the compositor's default socket opens its window; a compositor
without a seat does not bring the program down."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import WindowTest, openssl_dec, openssl_enc, run, wait_until  # noqa: E402

DEFAULT_SOCKET = "wayland-0"


class Compositor:
    """A weston of its own: the x11 backend draws it in a window of the test display and takes its keyboard
    from there; the headless one has no seat at all."""

    def __init__(self, backend="x11", socket=DEFAULT_SOCKET):
        self.runtime = tempfile.mkdtemp(prefix="quorvelle-wayland-")
        self.socket = socket
        self.log = tempfile.NamedTemporaryFile("w+", prefix="quorvelle-weston-", suffix=".log")
        size = ["--width=1024", "--height=768"] if backend == "x11" else []
        self.proc = subprocess.Popen(["weston", "--backend=%s-backend.so" % backend, "--socket=" + socket,
                                      "--idle-time=0"] + size,
                                     env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
                                     stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, socket)) or self.proc.poll() is not None,
                   what="the compositor's socket")
        if self.proc.poll() is not None:
            raise AssertionError("weston did not start:\n" + self.output())
        # A program waiting for the compositor or its shell is not at rest.
        self.pids = [self.proc.pid] + [int(p) for p in run("pgrep", "-P", str(self.proc.pid), check=False)
                                       .stdout.split()]
        harness.DISPLAY_PIDS.extend(self.pids)
        self.window = None
        if backend == "x11":
            self.window = wait_until(lambda: run("xdotool", "search", "--class", "Weston Compositor",
                                                 check=False).stdout.split(), what="the compositor's window")[0]

    def env(self, named=True):
        """What a program of this session gets: the runtime folder, and the socket by name unless named is
        false (then only the default socket leads to it)."""
        env = {"XDG_RUNTIME_DIR": self.runtime}
        if named:
            env["WAYLAND_DISPLAY"] = self.socket
        return env

    def output(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def stop(self):
        for pid in self.pids:
            if pid in harness.DISPLAY_PIDS:
                harness.DISPLAY_PIDS.remove(pid)
        self.proc.terminate()
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Wayland(WindowTest):
    def compositor(self, **kw):
        c = Compositor(**kw)
        self.addCleanup(c.stop)
        return c

    def start_on(self, compositor, *args, named=True, **kw):
        return self.start(*args, env=dict(compositor.env(named), **kw.pop("env", {})),
                          without=("DISPLAY", "GDK_BACKEND") + (() if named else ("WAYLAND_DISPLAY",)), **kw)

    def test_open_edit_save_and_quit_a_sealed_file(self):
        weston = self.compositor(socket="quorvelle-test")
        path = os.path.join(self.dir, "note.txts")
        openssl_enc(b"first line\n", path, "pw")
        home = tempfile.mkdtemp(prefix="quorvelle-home-")
        self.addCleanup(shutil.rmtree, home, True)
        store = os.path.join(home, ".config", "quorvelle.conf")
        os.makedirs(os.path.dirname(store))
        with open(store, "w") as f:
            f.write("WindowPosX=123\nWindowPosY=77\nWindowPosWidth=700\nWindowPosHeight=500\n")

        p = self.start_on(weston, path, home=home)
        p.activate(weston.window)
        # The prompt has the keyboard once the program is at rest.
        p.type("pw\n")
        # Once the prompt is gone, the compositor does not always hand the keyboard back to the window (after
        # other programs have run on this display it may leave it with none): its window switcher gives it to
        # the window, as a person would.
        p.key("super+Tab")
        p.key("ctrl+End")
        p.type("second line")
        p.key("ctrl+s")
        wait_until(lambda: openssl_dec(path, "pw") == b"first line\nsecond line", what="the saved text")
        p.key("ctrl+q")
        self.assertEqual(p.wait_exit(), 0)

        # Wayland tells no window its position: the stored one stays for the next session that can place it.
        with open(store) as f:
            kept = dict(line.strip().split("=", 1) for line in f if "=" in line)
        self.assertEqual((kept["WindowPosX"], kept["WindowPosY"]), ("123", "77"))
        self.assertGreater(int(kept["WindowPosWidth"]), 0)

    def test_only_the_default_socket_opens_a_window_named_for_its_desktop_file(self):
        weston = self.compositor()
        p = self.start_on(weston, named=False, env={"WAYLAND_DEBUG": "client"})
        wait_until(lambda: 'set_app_id("org.quorvelle.Quorvelle")' in p.output(), what="the window's application id")
        p.activate(weston.window)
        p.key("ctrl+q")
        self.assertEqual(p.wait_exit(), 0)
        self.assertNotIn("cannot open a window", p.output())

    def test_a_compositor_without_a_seat_does_not_bring_the_program_down(self):
        weston = self.compositor(backend="headless", socket="quorvelle-headless")
        path = os.path.join(self.dir, "note.txts")
        openssl_enc(b"kept\n", path, "pw")
        p = self.start_on(weston, path, env={"WAYLAND_DEBUG": "client"})
        wait_until(lambda: "set_title" in p.output() or not p.running(), what="the window")
        p.settle()
        self.assertTrue(p.running(), p.output())
        # Nobody can answer the prompt: it is cancelled unseen, and the file stays as it was.
        self.assertEqual(openssl_dec(path, "pw"), b"kept\n")
        # GTK itself complains that there is no seat to take a keyboard from, as it does for every program there.
        self.assertTrue(all("gdk_seat_get_keyboard" in line for line in p.complaints()), p.complaints())
        # The prompt nobody saw holds nothing up: the end of the session ends the program at once.
        p.proc.send_signal(signal.SIGTERM)
        self.assertEqual(p.wait_exit(), 0)
        self.programs.remove(p)
        p.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
