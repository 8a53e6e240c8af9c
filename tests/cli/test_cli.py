#!/usr/bin/env python3
"""The built program on a command line without any display: --help and --version answer, a wrong option is
refused with the usage hint, and a start without a display says so once."""
import os
import subprocess
import sys
import unittest

PROGRAM = os.environ["QUORVELLE_BIN"]
VERSION = os.environ["QUORVELLE_VERSION"]
NO_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def run(*args):
    return subprocess.run([PROGRAM] + list(args), capture_output=True, text=True, env=NO_DISPLAY, timeout=30,
                          stdin=subprocess.DEVNULL)


class CommandLine(unittest.TestCase):
    def test_help_and_version_need_no_display(self):
        version = run("--version")
        self.assertEqual((version.returncode, version.stderr), (0, ""))
        self.assertEqual(version.stdout.splitlines()[0], "quorvelle " + VERSION)
        usage = run("--help")
        self.assertEqual((usage.returncode, usage.stderr), (0, ""))
        self.assertTrue(usage.stdout.startswith("Usage: quorvelle [OPTION]... [FILE]\n"), usage.stdout)
        self.assertIn("--version", usage.stdout)

    def test_an_unknown_option_is_refused_with_the_usage_hint(self):
        for option in ("--bogus", "-x"):
            with self.subTest(option=option):
                done = run(option, "note.txts")
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.splitlines(), ["quorvelle: unrecognized option '%s'" % option,
                                                            "Try 'quorvelle --help' for more information."])

    def test_without_a_display_the_program_says_so_once(self):
        for args in ((), ("--", "-note.txts")):
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn("display", done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
