#!/usr/bin/env python3
"""Saves killed at each of their system calls, failed by a full or broken disk, and killed at random times.

Whatever happens, the document is its old or its new version, whole (checked with the openssl command line), and
anything left beside it is a temporary file that the next save removes. The save is the sealed-file code's own,
run by the save_once helper; strace attaches once the helper is ready, so it sees the save's system calls only.
"""
import os
import random
import re
import shutil
import subprocess
import tempfile
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from openssl_cli import openssl_dec, openssl_enc  # noqa: E402

SAVE_ONCE = os.environ["SAVE_ONCE"]
PASSWORD = "crash-test-password"
DOCUMENT = "文書.txts"
OLD_TEXT = "the old version\n".encode()
TEMPORARY = re.compile(r"^\.quorvelle-[A-Za-z0-9]{16}$")
# The calls through which a save touches the disk; a kill at each of them must leave a whole document.
WATCHED = {"openat", "getdents64", "flock", "fchmod", "fchown", "write", "sync_file_range", "fsync",
           "fdatasync", "linkat", "renameat", "renameat2", "unlinkat", "close"}
LINE = re.compile(r"^(\d+)\s+(\w+)\(")


def seal(path, plain):
    openssl_enc(plain, path, PASSWORD)


def unseal(path):
    return openssl_dec(path, PASSWORD)


class Save:
    """One run of save_once, optionally traced by strace with the given arguments once it is ready."""

    def __init__(self, folder, plain_file, strace=None, go=True, name=DOCUMENT, env=None):
        self.helper = subprocess.Popen([SAVE_ONCE, os.path.join(folder, name), PASSWORD, plain_file],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                       env=dict(os.environ, **(env or {})))
        assert self.helper.stdout.readline().strip() == "ready"
        self.tracer = None
        if strace is not None:
            self.tracer = subprocess.Popen(["strace", "-f", "-p", str(self.helper.pid)] + strace,
                                           stderr=subprocess.PIPE, text=True)
            while "attached" not in self.tracer.stderr.readline():
                pass
        if go:
            self.go()

    def go(self):
        self.started = time.monotonic()
        self.helper.stdin.write("go\n")
        self.helper.stdin.flush()

    def wait(self):
        status = self.helper.wait(timeout=120)
        self.helper.stdin.close()
        self.helper.stdout.close()
        if self.tracer:
            self.tracer.stderr.read()
            self.tracer.stderr.close()
            self.tracer.wait(timeout=60)
        return status


class CrashTest(unittest.TestCase):
    # What is saved, and how the helper is told to: the document itself.
    document = DOCUMENT
    helper_env = {}

    def saved(self, plain, strace=None, go=True):
        return Save(self.folder, plain, strace, go, name=self.document, env=self.helper_env)

    def seal_old(self, path):
        seal(path, OLD_TEXT)

    def read(self, path):
        return unseal(path)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="crash-")
        self.folder = os.path.join(self.work, "documents")
        os.mkdir(self.folder)
        # Sixteen writes of the worker's 64 KiB, and a write-behind flush on the way.
        self.new_text = self.text(1_100_000)
        self.plain = os.path.join(self.work, "new.txt")
        with open(self.plain, "wb") as f:
            f.write(self.new_text)

    def tearDown(self):
        shutil.rmtree(self.work)

    @staticmethod
    def text(size):
        line = "機密のメモ secret note 0123456789\n".encode()
        return (line * (size // len(line) + 1))[:size]

    def fresh_document(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        self.seal_old(os.path.join(self.folder, self.document))

    def calls(self, extra=()):
        """The watched calls of the saving thread, in order, as (name, occurrence) pairs."""
        log = os.path.join(self.work, "trace.log")
        self.fresh_document()
        self.assertEqual(self.saved(self.plain, ["-o", log] + list(extra)).wait(), 0)
        main, seen, calls = str(None), {}, []
        with open(log) as f:
            lines = [LINE.match(line) for line in f]
        main = lines[0].group(1)
        for match in filter(None, lines):
            tid, name = match.groups()
            if tid == main or name not in WATCHED:
                continue
            seen[name] = seen.get(name, 0) + 1
            calls.append((name, seen[name]))
        # The main thread makes none of these calls once the helper is ready, so the counts are the saver's.
        self.assertFalse([m for m in lines if m and m.group(1) == main and m.group(2) in WATCHED])
        return calls

    def state(self):
        """The document's text (None when torn or missing) and the names beside it."""
        names = sorted(os.listdir(self.folder))
        return self.read(os.path.join(self.folder, self.document)), [n for n in names if n != self.document]

    def assert_whole(self, context, leftovers_allowed):
        text, others = self.state()
        self.assertIn(text, (OLD_TEXT, self.new_text), context + ": the document is torn or gone")
        for name in others:
            self.assertRegex(name, TEMPORARY, context)
        if not leftovers_allowed:
            self.assertEqual(others, [], context + ": a temporary file was left")
        if others:
            # The next save removes what this one left, once it has lain longer than any save takes.
            long_ago = time.time() - 3600
            for name in others:
                os.utime(os.path.join(self.folder, name), (long_ago, long_ago))
            self.assertEqual(self.saved(self.plain).wait(), 0)
            self.assertEqual(self.state(), (self.new_text, []), context)
        return text

    def kill_at_each_call(self, extra, named_from):
        calls = self.calls(extra)
        self.assertIn(("renameat", 1), calls)
        first_named = calls.index(named_from)
        renamed = calls.index(("renameat", 1))
        outcomes = []
        for at, (name, occurrence) in enumerate(calls):
            if any(e.startswith("inject=%s:" % name) for e in extra):
                continue  # one injection per call: this one already fails on purpose
            self.fresh_document()
            inject = ["-o", "/dev/null", "-e", "inject=%s:signal=KILL:when=%d" % (name, occurrence)] + list(extra)
            status = self.saved(self.plain, inject).wait()
            context = "killed at %s #%d" % (name, occurrence)
            self.assertEqual(status, -9, context)
            # Only a file named and not yet renamed can be left.
            outcomes.append(self.assert_whole(context, first_named <= at <= renamed))
        print("%d kill points: %d old, %d new, 0 torn" % (len(outcomes), outcomes.count(OLD_TEXT),
                                                          outcomes.count(self.new_text)))
        return calls, outcomes

    def test_a_save_killed_at_any_of_its_calls_leaves_the_old_or_new_file_and_nothing_else(self):
        calls, outcomes = self.kill_at_each_call([], ("linkat", 1))
        names = [name for name, _ in calls]
        for expected in ("openat", "write", "sync_file_range", "fsync", "linkat", "renameat"):
            self.assertIn(expected, names)
        self.assertIn(OLD_TEXT, outcomes)
        self.assertEqual(outcomes[-1], self.new_text)

    def test_where_unnamed_files_are_not_supported_a_kill_leaves_only_what_the_next_save_removes(self):
        # The second openat of the saver is the unnamed file's (the folder is held from the plan on, then come the
        # listing and the file): refused, the save names its file from the start.
        tmpfile = ["-e", "inject=openat:error=EOPNOTSUPP:when=2"]
        calls = self.calls(tmpfile)
        self.assertNotIn(("linkat", 1), calls)
        self.kill_at_each_call(tmpfile, ("openat", 3))

    def test_a_full_or_failing_disk_keeps_the_old_file(self):
        writes = sum(1 for name, _ in self.calls() if name == "write")
        cases = [  # call, occurrence, error, the save succeeds
            ("write", 1, "ENOSPC", False),
            ("write", writes // 2, "EDQUOT", False),
            ("write", writes, "EIO", False),
            ("fchmod", 1, "EIO", False),
            ("fsync", 1, "EIO", False),
            ("linkat", 1, "ENOSPC", False),
            ("renameat", 1, "EIO", False),
            ("openat", 2, "EACCES", False),
            # A mode the file system cannot hold (FAT), cleaning up after others (the folder's listing among it)
            # and flushing the folder once the file is in place do not fail a save.
            ("openat", 1, "EACCES", True),
            ("fchmod", 1, "EPERM", True),
            ("fchmod", 1, "ENOSYS", True),
            ("getdents64", 1, "EIO", True),
            ("fsync", 2, "EIO", True),
        ]
        for name, occurrence, error, saves in cases:
            with self.subTest(call=name, occurrence=occurrence, error=error):
                self.fresh_document()
                inject = ["-o", "/dev/null", "-e", "inject=%s:error=%s:when=%d" % (name, error, occurrence)]
                self.assertEqual(Save(self.folder, self.plain, inject).wait(), 0 if saves else 1)
                self.assertEqual(self.state(), (self.new_text if saves else OLD_TEXT, []))

    def test_a_small_file_system_that_fills_up_keeps_the_old_file_byte_for_byte(self):
        if subprocess.run(["unshare", "-rm", "true"], capture_output=True).returncode != 0:
            self.skipTest("this machine does not allow a private mount namespace")
        self.fresh_document()
        old = os.path.join(self.work, "old.txts")
        shutil.copy(os.path.join(self.folder, DOCUMENT), old)
        kept = os.path.join(self.work, "kept")
        os.mkdir(kept)
        # A 256 KiB file system of its own holds the old document; the new text is four times as large.
        script = ('mount -t tmpfs -o size=256k tmpfs "$1" && cp "$2" "$1/%s" && echo go | "$3" "$1/%s" "$4" "$5"; '
                  'status=$?; cp -a "$1/." "$6/"; exit $status') % (DOCUMENT, DOCUMENT)
        done = subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", self.folder, old, SAVE_ONCE, PASSWORD,
                               self.plain, kept], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(sorted(os.listdir(kept)), [DOCUMENT])
        with open(old, "rb") as a, open(os.path.join(kept, DOCUMENT), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_a_usb_stick_formatted_fat_takes_saves_or_keeps_the_old_file(self):
        # FAT through FUSE, as a desktop mounts a stick: no unnamed files, and chmod answers ENOSYS. Some versions
        # of the driver cannot rename over an existing file (EEXIST): there the save must fail and keep the old
        # file whole, with nothing left beside it.
        image = os.path.join(self.work, "stick.img")
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        subprocess.run(["mkfs.vfat", image], check=True, capture_output=True)
        unmount = shutil.which("fusermount3") or shutil.which("fusermount")
        mounted = subprocess.run(["fusefat", "-o", "rw+", image, self.folder], capture_output=True, text=True)
        if mounted.returncode != 0 or unmount is None:
            self.skipTest("no FUSE here: " + mounted.stderr.strip())
        # This FUSE driver takes ASCII names only.
        name = "doc.txts"
        try:
            replaces = self.renames_over_a_file(self.folder)
            seal(os.path.join(self.folder, name), OLD_TEXT)
            for run in range(2):
                status = Save(self.folder, self.plain, name=name).wait()
                self.assertEqual(status, 0 if replaces else 1, "save %d" % run)
                self.assertEqual(unseal(os.path.join(self.folder, name)), self.new_text if replaces else OLD_TEXT,
                                 "save %d" % run)
                self.assertEqual(os.listdir(self.folder), [name], "save %d" % run)
        finally:
            subprocess.run([unmount, "-u", self.folder], check=True)

    @staticmethod
    def renames_over_a_file(folder):
        first, second = os.path.join(folder, "a"), os.path.join(folder, "b")
        for path in (first, second):
            with open(path, "wb") as f:
                f.write(b"x")
        try:
            os.rename(first, second)
            return True
        except FileExistsError:
            os.unlink(first)
            return False
        finally:
            os.unlink(second)

    def test_two_windows_saving_one_file_at_once_leave_one_of_them_whole(self):
        # Two processes, as two windows are: each save replaces the file whole, so the last one wins.
        other_text = self.text(4_000_000).replace(b"secret", b"second")
        self.new_text = self.text(4_000_000)
        other = os.path.join(self.work, "other.txt")
        for path, text in ((self.plain, self.new_text), (other, other_text)):
            with open(path, "wb") as f:
                f.write(text)
        winners = []
        for run in range(12):
            self.fresh_document()
            saves = [Save(self.folder, self.plain, go=False), Save(self.folder, other, go=False)]
            for save in saves:
                save.go()
            self.assertEqual([save.wait() for save in saves], [0, 0])
            text, others = self.state()
            self.assertIn(text, (self.new_text, other_text), "run %d" % run)
            self.assertEqual(others, [], "run %d" % run)
            winners.append(text == other_text)
        print("two saves at once: the first won %d times, the second %d" % (winners.count(False), winners.count(True)))

    def test_a_big_save_killed_at_random_times_leaves_a_whole_file(self):
        self.new_text = self.text(24_000_000)
        with open(self.plain, "wb") as f:
            f.write(self.new_text)
        self.fresh_document()
        save = Save(self.folder, self.plain)
        self.assertEqual(save.wait(), 0)
        duration = time.monotonic() - save.started
        # A run that finds a torn file is replayed with CRASH_SEED set to the seed it printed.
        seed = int(os.environ.get("CRASH_SEED", "0")) or random.SystemRandom().randrange(1, 2**32)
        print("random kills: CRASH_SEED=%d" % seed, flush=True)
        rng = random.Random(seed)
        outcomes = []
        for run in range(24):
            self.fresh_document()
            save = Save(self.folder, self.plain)
            deadline = save.started + rng.uniform(0, duration * 1.2)
            while time.monotonic() < deadline and save.helper.poll() is None:
                time.sleep(0.001)
            save.helper.kill()
            save.wait()
            outcomes.append(self.assert_whole("random kill %d" % run, True))
        print("random kills: %d old, %d new, 0 torn" % (outcomes.count(OLD_TEXT), outcomes.count(self.new_text)))


class RecoveryCopyCrashTest(CrashTest):
    """The same for a recovery copy of unsaved changes, written beside the copy it replaces: a kill at any of its
    calls leaves the previous copy or the new one, whole, and nothing the next copy does not remove."""
    document = "recovery-abcdefghijklmnop.txts"
    helper_env = {"SAVE_ONCE_AS_COPY": "1"}

    @staticmethod
    def header(made):
        return b"quorvelle recovery 1\n" + "/doc.txts".encode().hex().encode() + b"\n" + b"%d\n" % made

    def seal_old(self, path):
        seal(path, self.header(1) + OLD_TEXT)

    def read(self, path):
        text = unseal(path)
        if text is None or text.count(b"\n") < 3:
            return None
        mark, hexpath, made, rest = text.split(b"\n", 3)
        return rest if mark + b"\n" + hexpath + b"\n" + made + b"\n" == self.header(int(made)) else None

    # A copy is written as any file is: what concerns the save alone is not tried again here.
    test_where_unnamed_files_are_not_supported_a_kill_leaves_only_what_the_next_save_removes = None
    test_a_full_or_failing_disk_keeps_the_old_file = None
    test_a_small_file_system_that_fills_up_keeps_the_old_file_byte_for_byte = None
    test_a_usb_stick_formatted_fat_takes_saves_or_keeps_the_old_file = None
    test_two_windows_saving_one_file_at_once_leave_one_of_them_whole = None
    test_a_big_save_killed_at_random_times_leaves_a_whole_file = None


if __name__ == "__main__":
    unittest.main(verbosity=2)
