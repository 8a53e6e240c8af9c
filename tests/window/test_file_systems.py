"""Documents on the file systems people keep notes on besides their own disk, mounted as a desktop mounts them
through FUSE: one that shows owners of its own (as sshfs shows the server's), a locked stick (read-only), a FAT
stick without long names. Each save does what the person asked, and each refusal says what really stopped it."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import APP, WindowTest, openssl_dec, screenshot, wait_until, windows_titled  # noqa: E402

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
