#!/usr/bin/env python3
"""The built program on a command line without any display: --help and --version answer, a wrong option is
refused with the usage hint, and a start without a display says so once; in Japanese under a Japanese locale, as
the windows speak, and in English under any other."""
import os
import pwd
import subprocess
import sys
import tempfile
import unittest

PROGRAM = os.environ["QUORVELLE_BIN"]
VERSION = os.environ["QUORVELLE_VERSION"]
# The toolkit also looks for a Wayland display's default socket in XDG_RUNTIME_DIR: an empty one has none.
NO_DISPLAY = dict({k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND", "LC_ALL", "LC_MESSAGES", "LANG",
                                "LANGUAGE")}, XDG_RUNTIME_DIR=tempfile.mkdtemp(prefix="quorvelle-runtime-"))
ENGLISH = dict(NO_DISPLAY, LANG="C.UTF-8")
JAPANESE = dict(NO_DISPLAY, LANG="ja_JP.UTF-8")


def run(*args, env=ENGLISH):
    return subprocess.run([PROGRAM] + list(args), capture_output=True, text=True, env=env, timeout=30,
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

    def test_help_names_the_settings_file_and_the_manual_page(self):
        # The settings file's place as the program finds it: XDG_CONFIG_HOME only when absolute.
        for env, said in ((ENGLISH, "Settings are kept in %s\n"), (JAPANESE, "設定の保存先: %s\n")):
            account = pwd.getpwuid(os.getuid()).pw_dir
            for config, home, place in (("/x/conf", "/h/me", "/x/conf/quorvelle.conf"),
                                        ("rel", "/h/me", "/h/me/.config/quorvelle.conf"),
                                        (None, "/h/me", "/h/me/.config/quorvelle.conf"),
                                        (None, "", account + "/.config/quorvelle.conf")):
                with self.subTest(config=config, home=home, said=said):
                    named = dict(env, HOME=home)
                    named.pop("XDG_CONFIG_HOME", None)
                    if config:
                        named["XDG_CONFIG_HOME"] = config
                    usage = run("--help", env=named).stdout
                    self.assertIn(said % place, usage)
                    self.assertIn("man quorvelle\n", usage)
                    self.assertIn("-pbkdf2", usage)

    def test_an_unknown_option_is_refused_with_the_usage_hint(self):
        for option in ("--bogus", "-x"):
            with self.subTest(option=option):
                done = run(option, "note.txts")
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.splitlines(), ["quorvelle: unrecognized option '%s'" % option,
                                                            "Try 'quorvelle --help' for more information."])

    def test_without_a_display_the_program_says_so_once(self):
        # None named, or one named that does not answer: the same one message.
        for env, word in ((ENGLISH, "display"), (JAPANESE, "ディスプレイ")):
            for args, named in (((), {}), (("--", "-note.txts"), {}), ((), {"DISPLAY": ":97"}),
                                ((), {"WAYLAND_DISPLAY": "no-such-socket"})):
                with self.subTest(args=args, word=word, named=named):
                    done = run(*args, env=dict(env, **named))
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stdout, "")
                    self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                    for said in (word, "DISPLAY", "WAYLAND_DISPLAY"):
                        self.assertIn(said, done.stderr)

    def test_under_a_japanese_locale_the_answers_are_japanese(self):
        version = run("--version", env=JAPANESE)
        self.assertEqual((version.returncode, version.stderr), (0, ""))
        self.assertEqual(version.stdout.splitlines()[:3], ["quorvelle " + VERSION,
                                                           "Copyright (C) 2026 The Quorvelle developers",
                                                           "ライセンス: MIT <https://opensource.org/licenses/MIT>"])
        usage = run("--help", env=JAPANESE)
        self.assertEqual((usage.returncode, usage.stderr), (0, ""))
        self.assertTrue(usage.stdout.startswith("使い方: quorvelle [オプション]... [ファイル]\n"), usage.stdout)
        self.assertIn("  --version  バージョン情報を表示して終了します\n", usage.stdout)
        wrong = run("--bogus", env=JAPANESE)
        self.assertEqual((wrong.returncode, wrong.stdout), (2, ""))
        self.assertEqual(wrong.stderr.splitlines(), ["quorvelle: 認識できないオプション '--bogus' です",
                                                     "詳しくは 'quorvelle --help' を実行してください。"])
        # Any other locale, or a Japanese one whose terminal would not show UTF-8, gets English.
        for lang in ("en_US.UTF-8", "ja_JP.eucJP"):
            with self.subTest(lang=lang):
                self.assertTrue(run("--help", env=dict(NO_DISPLAY, LANG=lang)).stdout.startswith("Usage: "))


if __name__ == "__main__":
    unittest.main(verbosity=2)
