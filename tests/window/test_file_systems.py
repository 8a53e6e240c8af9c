"""Documents on the file systems people keep notes on besides their own disk, mounted as a desktop mounts them
through FUSE: one that shows owners of its own (as sshfs shows the server's), a locked stick (read-only), a FAT
stick without long names. Each save does what the person asked, and each refusal says what really stopped it."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import alert, application, message_of  # noqa: E402
from harness import APP, WindowTest, catalogue, openssl_dec, screenshot, wait_until, windows_titled  # noqa: E402

JA = "ja_JP.UTF-8"
# The person's own account, which the program runs as where the test may choose (as root).
PERSON = "nobody"


class FileSystems(WindowTest):
    def mounted(self, *command):
        """The mount point of a FUSE file system that command mounts on the last of its arguments; unmounted after
        the test."""
        point = command[-1]
        done = subprocess.run(list(command), capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest("cannot mount here: " + done.stderr.strip())
        unmount = shutil.which("fusermount3") or shutil.which("fusermount")
        self.addCleanup(subprocess.run, [unmount, "-u", point], capture_output=True)
        return point

    def open_as_person(self, path, password="pw"):
        p = self.start(path, lang=JA, user=PERSON)
        prompt = p.window("開く")
        p.type(password, win=prompt)
        p.key("Return")
        return p, p.window(os.path.basename(path) + " - " + APP)

    def test_where_the_file_system_shows_its_own_owners_a_save_asks_nothing(self):
        if os.geteuid() != 0 or not shutil.which("bindfs"):
            self.skipTest("needs root and bindfs, to show files of the person as another user's")
        # Every file there, and every new one, shows as the daemon account's, as sshfs shows the server's user.
        os.chmod(self.dir, 0o755)
        real, shown = os.path.join(self.dir, "real"), os.path.join(self.dir, "mount")
        os.mkdir(real)
        os.mkdir(shown)
        self.mounted("bindfs", "-o", "allow_other", "--force-user=daemon", "--force-group=daemon", "--perms=a+rwX",
                     real, shown)
        path = self.sealed_by_cli(os.path.join("mount", "リモートのメモ.txts"), "from the server\n")
        self.assertNotEqual(os.stat(path).st_uid, 65534)
        p, win = self.open_as_person(path)
        p.key("ctrl+End", win=win)
        p.type("edited here")
        before = os.stat(path).st_mtime_ns
        p.key("ctrl+s", win=win)
        wait_until(lambda: os.stat(path).st_mtime_ns != before or windows_titled("保存"),
                   what="the save, or a question")
        self.assertEqual(windows_titled("保存"), [], "a question about the file's owner")
        self.assertEqual(openssl_dec(path, "pw"), b"from the server\nedited here")
        self.assertEqual(sorted(os.listdir(shown)), ["リモートのメモ.txts"])

    def test_where_the_owner_really_changes_the_question_still_comes(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to give the file to another user")
        os.chmod(self.dir, 0o777)
        path = self.sealed_by_cli("daemons.txts", "the daemon account's\n")
        os.chown(path, 1, 1)
        os.chmod(path, 0o666)
        p, win = self.open_as_person(path)
        p.type("x", win=win)
        p.key("ctrl+s")
        ask = p.window("保存")
        screenshot("other-owner-ja", ask)
        p.key("Return", win=ask)  # No, the default
        p.gone(ask)
        self.assertEqual(openssl_dec(path, "pw"), b"the daemon account's\n")


    def refusal(self, p, app, caption):
        """What the message box under caption, once it comes, says; it is answered."""
        box = alert(app)
        said = message_of(box)
        win = p.window(caption)
        screenshot("refused-" + caption, win)
        p.key("Return", win=win)
        p.gone(win)
        return said

    def test_a_locked_stick_is_said_to_be_read_only(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to mount")
        real, stick = os.path.join(self.dir, "real"), os.path.join(self.dir, "stick")
        os.mkdir(real)
        os.mkdir(stick)
        path = self.sealed_by_cli(os.path.join("real", "memo.txts"), "on the stick\n")
        if subprocess.run(["mount", "--bind", real, stick], capture_output=True).returncode != 0:
            self.skipTest("cannot mount here")
        self.addCleanup(subprocess.run, ["umount", stick], capture_output=True)
        subprocess.run(["mount", "-o", "remount,bind,ro", stick], check=True)
        path = os.path.join(stick, "memo.txts")
        p = self.start(path, lang=JA, read_aloud=True)
        app = application(p.proc.pid)
        p.type("pw", win=p.window("開く"))
        p.key("Return")
        win = p.window("memo.txts - " + APP)
        p.type("more", win=win)
        p.key("ctrl+s")
        self.assertEqual(self.refusal(p, app, "保存"), catalogue("save_error_read_only"))
        self.assertEqual(openssl_dec(path, "pw"), b"on the stick\n")

    def test_a_name_the_stick_cannot_hold_is_said_to_be_refused(self):
        # FAT through FUSE, as a desktop mounts a stick; this driver stores no names but ASCII ones, and refuses
        # others with EPERM, which says nothing of rights.
        image = os.path.join(self.dir, "stick.img")
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        subprocess.run(["mkfs.vfat", image], check=True, capture_output=True)
        stick = os.path.join(self.dir, "stick")
        os.mkdir(stick)
        self.mounted("fusefat", "-o", "rw+", image, stick)
        p = self.start(lang=JA, read_aloud=True)
        app = application(p.proc.pid)
        win = p.window()
        p.type("メモの本文", win=win)
        p.key("ctrl+s")
        chooser = p.window("名前を付けて保存")
        p.key("ctrl+a", win=chooser)
        p.type(os.path.join(stick, "買い物メモ"))
        p.key("Return")
        prompt = p.window("保存")
        p.type("pw", win=prompt)
        p.key("Tab")
        p.type("pw")
        p.key("Return")
        p.gone(prompt)
        self.assertEqual(self.refusal(p, app, "名前を付けて保存"), catalogue("save_error_refused"))
        self.assertEqual(os.listdir(stick), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
