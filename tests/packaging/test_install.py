#!/usr/bin/env python3
"""`cmake --install` into a DESTDIR: exactly the expected files, a desktop entry and metainfo that validate, and a
MIME package that makes a sealed file and a .txts name the sealed-text type, opened by the editor."""
import gzip
import os
import shutil
import subprocess
import tempfile
import sys
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_files import APP_ID, FILES, ICON, TYPE, appstream_problems  # noqa: E402

BUILD = os.environ["QUORVELLE_BUILD"]
EXPECTED = ["usr/" + f for f in FILES]


def columns(line):
    """How many terminal columns a line takes: two for a wide character."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def run(*args, env=None):
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=120)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="quorvelle-install-")
        cls.root = os.path.join(cls.work, "root")
        done = run("cmake", "--install", BUILD, "--prefix", "/usr", env=dict(os.environ, DESTDIR=cls.root))
        assert done.returncode == 0, done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def installed(self, path):
        return os.path.join(self.root, path)

    def test_the_installation_holds_exactly_the_expected_files(self):
        found = sorted(os.path.relpath(os.path.join(d, f), self.root)
                       for d, _, files in os.walk(self.root) for f in files)
        self.assertEqual(found, EXPECTED)
        self.assertTrue(os.access(self.installed("usr/bin/quorvelle"), os.X_OK))

    def test_the_installed_texts_name_the_sealing_as_the_dialogs_do(self):
        # The dialogs say 暗号化 (encrypt); the menu entry, file type, description and manual use the same word.
        for path in ("share/applications/%s.desktop" % APP_ID, "share/metainfo/%s.metainfo.xml" % APP_ID,
                     "share/mime/packages/quorvelle.xml", "share/man/ja/man1/quorvelle.1.gz"):
            with self.subTest(path=path):
                opener = gzip.open if path.endswith(".gz") else open
                with opener(self.installed("usr/" + path), "rt", encoding="utf-8") as f:
                    text = f.read()
                self.assertIn("暗号化", text)
                self.assertNotIn("封印", text)

    def test_the_manual_pages_read_well_at_80_columns(self):
        # As man shows them in a terminal of 80 columns, each page in its own language.
        for page, lang in (("share/man/man1/quorvelle.1.gz", "C.UTF-8"),
                           ("share/man/ja/man1/quorvelle.1.gz", "ja_JP.UTF-8")):
            with self.subTest(page=page):
                env = dict(os.environ, MANWIDTH="80", LANG=lang, LC_ALL=lang, MAN_KEEP_FORMATTING="")
                done = run("man", "-l", self.installed("usr/" + page), env=env)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stdout.splitlines()
                for line in lines:
                    self.assertLessEqual(columns(line), 80, line)
                text = "\n".join(lines)
                self.assertIn("-pbkdf2", text)
                self.assertIn("-a", text)
                if lang.startswith("ja"):
                    # Short source lines stand as lines: never joined by an ASCII space after a sentence or a
                    # clause, never a number broken from its counter.
                    self.assertNotRegex(text, r"[。、）] ")
                    self.assertNotRegex(text, r"[0-9]\n *(つ|回|バイト)")
                    self.assertIn("-md md5 を付けずに", text)

    def test_the_desktop_entry_and_the_metainfo_validate(self):
        desktop = self.installed("usr/share/applications/%s.desktop" % APP_ID)
        done = run("desktop-file-validate", desktop)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        done = run("appstreamcli", "validate", "--no-net", self.installed("usr/share/metainfo/%s.metainfo.xml" % APP_ID))
        self.assertEqual(appstream_problems(done.stdout + done.stderr), [])
        self.assertIn(done.returncode, (0, 3), done.stdout + done.stderr)
        with open(desktop, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Exec"], "quorvelle %f")
        self.assertEqual(entry["Name[ja]"], "クオルヴェル")
        self.assertEqual(entry["MimeType"], TYPE + ";")
        self.assertIn("TextEditor", entry["Categories"].split(";"))
        self.assertTrue(os.path.exists(self.installed("usr/share/icons/hicolor/48x48/apps/%s.png" % entry["Icon"])))

    def test_sealed_files_and_txts_names_are_the_sealed_text_type_and_open_in_the_editor(self):
        data = os.path.join(self.work, "xdg")
        os.makedirs(os.path.join(data, "mime", "packages"))
        shutil.copytree(self.installed("usr/share/applications"), os.path.join(data, "applications"))
        shutil.copy(self.installed("usr/share/mime/packages/quorvelle.xml"), os.path.join(data, "mime", "packages"))
        env = dict(os.environ, XDG_DATA_HOME=data, XDG_DATA_DIRS="/usr/share", HOME=self.work)
        env.pop("XDG_CURRENT_DESKTOP", None)
        self.assertEqual(run("update-mime-database", os.path.join(data, "mime"), env=env).returncode, 0)
        self.assertEqual(run("update-desktop-database", os.path.join(data, "applications"), env=env).returncode, 0)

        files = os.path.join(self.work, "files")
        os.mkdir(files)
        sealed = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-md", "md5", "-pass", "pass:pw"],
                                input=b"secret", capture_output=True, check=True).stdout
        cases = [  # name, content, type
            ("note", sealed, TYPE),              # by its first bytes
            ("memo.txts", sealed, TYPE),
            ("damaged.txts", b"\x00\x17 not sealed", TYPE),  # by its name
            ("letter.txt", sealed, "text/plain"),  # a name that says otherwise wins over the first bytes
        ]
        for name, content, expected in cases:
            with self.subTest(name=name):
                path = os.path.join(files, name)
                with open(path, "wb") as f:
                    f.write(content)
                done = run("gio", "info", "-a", "standard::content-type,standard::icon", path, env=env)
                self.assertIn("standard::content-type: " + expected, done.stdout)
                if expected == TYPE:
                    self.assertIn(ICON, done.stdout)
                    self.assertEqual(run("xdg-mime", "query", "filetype", path, env=env).stdout.strip(), TYPE)
        done = run("xdg-mime", "query", "default", TYPE, env=env)
        self.assertEqual(done.stdout.strip(), APP_ID + ".desktop")


if __name__ == "__main__":
    unittest.main(verbosity=2)
