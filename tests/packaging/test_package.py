#!/usr/bin/env python3
"""The Debian source and binary packages as scripts/package makes them (dpkg-buildpackage with debian/rules),
inspected with dpkg-deb and lintian: the binary's files are the installation's under /usr, its dependencies name
the libraries the program was built against, and Debian's checker finds nothing to say of either."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_files import FILES, appstream_problems  # noqa: E402

BUILD = os.environ["QUORVELLE_BUILD"]
VERSION = os.environ["QUORVELLE_VERSION"]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="quorvelle-package-")
        done = subprocess.run([os.path.join(ROOT, "scripts", "package"), cls.out], capture_output=True, text=True,
                              timeout=1200)
        assert done.returncode == 0, done.stdout + done.stderr
        architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout
        cls.deb = os.path.join(cls.out, "quorvelle_%s_%s.deb" % (VERSION, architecture.strip()))
        cls.changes = os.path.join(cls.out, "quorvelle_%s_%s.changes" % (VERSION, architecture.strip()))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

    def unpack(self):
        into = os.path.join(self.out, "unpacked")
        done = subprocess.run(["dpkg-deb", "-x", self.deb, into], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return into

    def dpkg_deb(self, *args):
        done = subprocess.run(["dpkg-deb"] + list(args) + [self.deb], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_the_package_holds_the_installation_under_usr(self):
        listing = self.dpkg_deb("-c")
        files = sorted(line.split()[-1][len("./usr/"):] for line in listing.splitlines() if line.startswith("-"))
        self.assertEqual(files, FILES)
        self.assertRegex(listing, r"-rwxr-xr-x root/root +\d+ [\d-]+ [\d:]+ \./usr/bin/quorvelle\n")

    def test_debians_checker_finds_no_error_and_no_warning(self):
        # The source package and the binary together, as an upload holds them.
        self.assertTrue(os.path.exists(os.path.join(self.out, "quorvelle_%s.dsc" % VERSION)))
        done = subprocess.run(["lintian", "-I", self.changes], capture_output=True, text=True, timeout=280)
        # Nor any of its notes on hardening: the program holds secrets.
        self.assertEqual([line for line in done.stdout.splitlines() if "hardening-" in line], [], done.stdout)
        self.assertEqual(appstream_problems(done.stdout), [])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        # The failed validation lintian may report is the missing homepage alone.
        if "appstream-metadata-validation-failed" in done.stdout:
            tree = subprocess.run(["appstreamcli", "validate-tree", "--no-net", self.unpack()], capture_output=True,
                                  text=True, timeout=120)
            self.assertEqual(appstream_problems(tree.stdout + tree.stderr), [])
            self.assertIn("url-homepage-missing", tree.stdout)

    def test_both_manual_pages_read_without_a_complaint(self):
        unpacked = self.unpack()
        for page, expected in (("share/man/man1/quorvelle.1.gz", "openssl enc -d -aes-256-cbc -md md5"),
                               ("share/man/ja/man1/quorvelle.1.gz", "パスワードで暗号化したテキスト文書を編集する")):
            with self.subTest(page=page):
                shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", os.path.join(unpacked, "usr", page)],
                                       capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8",
                                                                                 MANPAGER="cat", MANWIDTH="80"))
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertEqual(shown.stderr, "")
                self.assertIn(expected, shown.stdout.replace("\u2010", "-"))

    def test_the_control_fields_name_the_version_and_the_libraries(self):
        info = self.dpkg_deb("-I")
        fields = dict(re.findall(r"^ (\w[\w-]*): (.*)$", info, re.M))
        self.assertEqual(fields["Package"], "quorvelle")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "editors")
        depends = [d.split()[0] for d in fields["Depends"].split(", ")]
        # Debian 13 renamed the libraries whose interface changed with 64-bit times (t64); Debian 12 has the old names.
        for library in ("libwxgtk3.2-1", "libwxbase3.2-1", "libgtk-3-0", "libssl3", "libc6", "wx3.2-i18n"):
            self.assertTrue(library in depends or library + "t64" in depends, (library, depends))

    def test_the_manual_pages_and_the_metainfo_name_the_packages_version(self):
        unpacked = os.path.join(self.unpack(), "usr", "share")
        for page in ("man/man1/quorvelle.1.gz", "man/ja/man1/quorvelle.1.gz"):
            with self.subTest(page=page), gzip.open(os.path.join(unpacked, page), "rt", encoding="utf-8") as f:
                self.assertEqual(f.readline().split('"')[3], "quorvelle " + VERSION)
        with open(os.path.join(unpacked, "metainfo", "org.quorvelle.Quorvelle.metainfo.xml"), encoding="utf-8") as f:
            newest = re.search(r'<release version="([^"]+)"', f.read())
        self.assertEqual(newest.group(1), VERSION)


if __name__ == "__main__":
    unittest.main(verbosity=2)
