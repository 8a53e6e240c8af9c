"""What a careful adversary looks for once the person is done: copies of the password in the program's memory
after New, the text in any file the program writes, and what odd files on disk do to the program."""

import glob
import os
import re
import subprocess
import sys
import unittest

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import application, walk, window_named  # noqa: E402
from harness import (APP, DragSource, WindowTest, drag, geometry, memory_copies, openssl_dec, openssl_enc,  # noqa: E402
                     program_windows, save_as, screenshot, wait_until, windows_titled)

ENCODINGS = ("utf-8", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be")
# strace -y -xx: every string in hexadecimal escapes, each descriptor followed by <what it is>.
HEX = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')
CALL = re.compile(r"^\d+\s+(\w+)\((.*)")
DESCRIPTOR = re.compile(r"(?:AT_FDCWD|\d+)<((?:\\x[0-9a-f]{2})*)>")
WRITES = {"write", "pwrite64", "writev", "pwritev", "pwritev2"}
CREATES = {"open", "openat", "creat", "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat",
           "mkdir", "mkdirat", "truncate"}


def unhex(text):
    return bytes.fromhex(text.replace("\\x", ""))


def traced_files(log):
    """From an strace -f -y -xx log: the bytes written to each file, and the paths of every file or folder
    created, opened for writing, renamed or linked (both ends, made absolute; failed calls left out)."""
    written, touched = {}, set()
    with open(log, encoding="ascii", errors="replace") as f:
        for line in f:
            call = CALL.match(line)
            if not call:
                continue
            name, args = call.groups()
            if name in WRITES:
                fd = DESCRIPTOR.match(args)
                path = unhex(fd.group(1)).decode(errors="replace") if fd else ""
                if path.startswith("/") and not path.startswith("/dev/"):
                    data = b"".join(unhex(h) for h in HEX.findall(args))
                    written[path] = written.get(path, b"") + data
            elif name in CREATES and " = -1 " not in args:
                if name in ("open", "openat") and not re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE", args):
                    continue
                folders = [unhex(d).decode(errors="replace") for d in DESCRIPTOR.findall(args.split(" = ")[0])]
                for i, path in enumerate(unhex(h).decode(errors="replace") for h in HEX.findall(args)):
                    if name in ("linkat", "link") and path.startswith("/proc/self/fd/"):
                        continue
                    if not path.startswith("/") and folders:
                        path = os.path.join(folders[min(i, len(folders) - 1)], path)
                    touched.add(os.path.normpath(path))
    return written, touched


class Secrets(WindowTest):
    def test_after_new_no_copy_of_the_password_or_the_text_is_left_in_memory(self):
        for how in ("typed", "pasted"):
            with self.subTest(how=how):
                password = "Kanari-%s-秘密の合言葉-2026!" % how.capitalize()
                path = os.path.join(self.dir, how + ".txts")
                text = "本文 the text that was %s open, and nothing else" % how
                openssl_enc((text + "\n").encode(), path, password)
                # Dumpable, so that this test may read the program's memory as an adversary with the rights would.
                p = self.start(path, env={"QUORVELLE_DUMPABLE": "1"})
                prompt = p.window("開く")
                if how == "typed":
                    p.type(password, win=prompt)
                else:
                    source = DragSource("clipboard", password)
                    p.key("ctrl+v", win=prompt)
                    source.close()
                p.key("Return")
                win = p.window(how + ".txts - " + APP)
                # The open document keeps its password for the next save: the scan finds it there.
                self.assertTrue([c for c in memory_copies(p.proc.pid, password) if c[1] == password[:8]])
                self.assertTrue(memory_copies(p.proc.pid, text, least=12))
                p.key("ctrl+n", win=win)
                p.window()
                self.assertEqual(memory_copies(p.proc.pid, password), [])
                # Nor of the text, in whatever buffer of the toolkit it passed through.
                self.assertEqual(memory_copies(p.proc.pid, text, least=12), [])
                self.finish(p)

    def test_after_new_no_copy_of_what_was_searched_for_is_left_in_memory(self):
        # What was searched for may be as secret as the text: it goes with the search, and New starts a new one,
        # whether the find dialog was closed before or is still up.
        for closed in (True, False):
            with self.subTest(closed=closed):
                pattern = "NEEDLE-zq81-search-%s" % ("closed" if closed else "open")
                p = self.start(env={"QUORVELLE_DUMPABLE": "1"})
                win = p.window()
                p.type("a text without it", win=win)
                p.key("ctrl+f")
                find = p.window("検索")
                p.type(pattern, win=find)
                p.key("Return")
                box = p.window(APP, besides=(win,))  # not found
                p.key("Return", win=box)
                p.gone(box)
                if closed:
                    p.key("Escape", win=find)
                    p.gone(find)
                self.assertTrue(memory_copies(p.proc.pid, pattern, least=12))
                p.key("ctrl+n", win=win)
                p.key("alt+n", win=p.window(APP, besides=(win,)))
                p.window()
                p.settle()
                self.assertEqual(memory_copies(p.proc.pid, pattern, least=12), [])
                self.finish(p)

    def test_after_opening_another_file_no_copy_of_the_first_text_is_left_in_memory(self):
        first = "the first file's words, which nobody may find once it is closed"
        paths = [os.path.join(self.dir, name) for name in ("first.txts", "second.txts")]
        openssl_enc(first.encode(), paths[0], "pw")
        openssl_enc(b"the second file", paths[1], "pw")
        # Dumpable, so that this test may read the program's memory as an adversary with the rights would.
        p = self.start(paths[0], env={"QUORVELLE_DUMPABLE": "1"})
        p.type("pw", win=p.window("開く"))
        p.key("Return")
        win = p.window("first.txts - " + APP)
        self.assertTrue(memory_copies(p.proc.pid, first, least=12))
        p.key("ctrl+o", win=win)
        chooser = p.window("開く")
        p.type(paths[1], win=chooser)
        p.key("Return")
        p.gone(chooser)
        p.type("pw", win=p.window("開く"))
        p.key("Return")
        p.window("second.txts - " + APP)
        self.assertEqual(memory_copies(p.proc.pid, first, least=12), [])

    def test_no_copy_is_left_after_a_save_and_new_or_a_wrong_password(self):
        # Dumpable, so that this test may read the program's memory as an adversary with the rights would.
        env = {"QUORVELLE_DUMPABLE": "1"}
        saved = "Kanari-Saved-保存の合言葉-2026!"
        path = os.path.join(self.dir, "saved.txts")
        p = self.start(env=env)
        win = save_as(p, p.window(), path, saved)
        # Long enough that the wrong password below shows as no text at all under the wrong key.
        more = "more text, long enough that a wrong key shows in its first 64 bytes"
        p.type(more, win=win)
        p.key("ctrl+s", win=win)
        wait_until(lambda: (openssl_dec(path, saved) or b"").endswith(more.encode()), what="the plain save")
        p.key("ctrl+n", win=win)
        p.window()
        self.assertEqual(memory_copies(p.proc.pid, saved), [])
        self.finish(p)

        # A wrong password, then Cancel in the prompt that comes back.
        wrong = "Kanari-Wrong-間違いの合言葉-2026!"
        p = self.start(path, env=env)
        prompt = p.window("開く")
        p.type(wrong, win=prompt)
        p.key("Return")
        error = p.window("開く", besides=(prompt,))
        p.key("Return", win=error)
        p.gone(error)
        prompt = p.window("開く")
        p.key("Escape", win=prompt)
        p.gone(prompt)
        p.window()
        self.assertEqual(memory_copies(p.proc.pid, wrong), [])
        self.finish(p)

    def test_the_clipboard_carries_the_secret_hint_and_goes_with_the_program(self):
        log = os.path.join(self.dir, "manager.log")
        manager = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "clipboard_manager.py"),
                                    log], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(manager.stdout.readline().strip(), "ready")
            p = self.start()
            win = p.window()
            p.type("clipboard secret", win=win)
            p.key("ctrl+a", "ctrl+c", win=win)

            def clipboard(target):
                done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], capture_output=True)
                return done.stdout.decode() if done.returncode == 0 else None

            wait_until(lambda: "x-kde-passwordManagerHint" in (clipboard("TARGETS") or ""), what="the hint")
            self.assertEqual(clipboard("x-kde-passwordManagerHint"), "secret")
            # Other programs paste as always.
            self.assertEqual(clipboard("UTF8_STRING"), "clipboard secret")
            # A field's copy is the same.
            p.key("ctrl+f", win=win)
            find = p.window("検索")
            p.type("field secret", win=find)
            p.key("ctrl+a", "ctrl+c", win=find)
            wait_until(lambda: clipboard("UTF8_STRING") == "field secret", what="the field's copy")
            self.assertEqual(clipboard("x-kde-passwordManagerHint"), "secret")
            p.key("Escape", win=find)
            p.gone(find)

            p.key("ctrl+q", win=win)
            ask = p.window(APP)
            p.key("alt+n", win=ask)
            self.assertEqual(p.wait_exit(), 0)
            with open(log) as f:
                self.assertEqual(f.read(), "", "the program offered its clipboard for keeping")
        finally:
            manager.kill()
            manager.wait()
            manager.stdout.close()

    def test_text_dragged_out_of_the_editor_carries_the_secret_hint(self):
        p = self.start()
        win = p.window()
        p.type("dragged secret", win=win)
        p.key("ctrl+a", win=win)
        target = DragSource("target", "x-kde-passwordManagerHint")
        try:
            mx, my, mw, mh = geometry(win)
            p.activate(win)
            drag((mx + 30, my + 12), target.centre(), (target.proc.pid, p.proc.pid))
            offered = wait_until(lambda: next((line for line in target.lines() if line.startswith("offered:")), None),
                                 what="the drop")
            self.assertIn("x-kde-passwordManagerHint", offered.split())
            wait_until(lambda: "x-kde-passwordManagerHint: secret" in target.lines(), what="the hint's value")
        finally:
            target.close()
        self.finish(p)

    def test_what_a_field_selects_or_drags_out_carries_the_secret_hint(self):
        # The find field's selection, what a middle click pastes elsewhere, and its text dragged to another
        # program: each with the hint, as the editor's are. The go-to-line field's selection as well.
        def primary(target):
            done = subprocess.run(["xclip", "-o", "-selection", "primary", "-t", target], capture_output=True)
            return done.stdout.decode() if done.returncode == 0 else None

        p = self.start(lang="ja_JP.UTF-8", read_aloud=True)
        app = application(p.proc.pid)
        win = p.window()
        p.type("one\ntwo\nthree", win=win)
        p.key("ctrl+f")
        find = p.window("検索")
        p.type("needle words", win=find)
        p.key("ctrl+a")
        wait_until(lambda: "x-kde-passwordManagerHint" in (primary("TARGETS") or ""), what="the hint in the primary")
        self.assertEqual(primary("x-kde-passwordManagerHint"), "secret")
        self.assertEqual(primary("UTF8_STRING"), "needle words")

        field = next(a for a in walk(window_named(app, "検索")) if a.getRoleName() == "text")
        x, y, w, h = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        target = DragSource("target", "x-kde-passwordManagerHint")
        try:
            drag((x + 12, y + h // 2), target.centre(), (target.proc.pid, p.proc.pid))
            offered = wait_until(lambda: next((line for line in target.lines() if line.startswith("offered:")), None),
                                 what="the drop")
            self.assertIn("x-kde-passwordManagerHint", offered.split())
            wait_until(lambda: "x-kde-passwordManagerHint: secret" in target.lines(), what="the hint's value")
        finally:
            target.close()
        p.key("Escape", win=find)
        p.gone(find)

        p.key("ctrl+g", win=win)
        jump = p.window("行へ移動")
        p.key("ctrl+a", win=jump)
        wait_until(lambda: "x-kde-passwordManagerHint" in (primary("TARGETS") or ""), what="the hint in the primary")
        p.key("Escape", win=jump)
        self.finish(p)

    def test_the_text_reaches_no_file_but_the_sealed_document(self):
        canaries = ("CANARY-zq81", "カナリア鳥")
        home = self.lived_in_home()
        log = os.path.join(self.dir, "trace.log")
        path = os.path.join(self.dir, "canary.txts")
        p = self.start(home=home, wrapper=["strace", "-f", "-y", "-qq", "-xx", "-s", "4194304", "-o", log, "-e",
                                           "trace=%file,write,writev,pwrite64,pwritev,pwritev2"])
        win = p.window()
        p.type("%s %s first\n" % canaries, win=win)
        win = save_as(p, win, path, "pw")
        p.type("second %s %s" % canaries, win=win)
        # The unsaved changes reach the state folder too: as a sealed recovery copy.
        copies = os.path.join(home, ".local", "state", "quorvelle")
        wait_until(lambda: any(b"second" in (openssl_dec(c, "pw") or b"")
                               for c in glob.glob(os.path.join(copies, "recovery-*.txts"))), what="the recovery copy")
        p.key("ctrl+s", win=win)
        self.assertIn(b"second", openssl_dec(path, "pw") or b"")
        p.key("ctrl+q", win=win)
        self.assertEqual(p.wait_exit(30), 0)

        written, touched = traced_files(log)
        for file, data in written.items():
            for canary in canaries:
                for encoding in ENCODINGS:
                    self.assertNotIn(canary.encode(encoding), data, "%s in %s (%s)" % (canary, file, encoding))
        # What went to the state folder was sealed, as the document is.
        to_copies = [data for file, data in written.items() if file.startswith(copies + "/")]
        self.assertTrue(to_copies, "no recovery copy written")
        self.assertTrue(all(data.startswith(b"Salted__") for data in to_copies))
        settings = os.path.join(home, ".config", "quorvelle.conf")
        own = {path, settings, os.path.dirname(path), os.path.dirname(settings), copies}
        temporary = re.compile(r"^(%s|%s|%s)/(\.quorvelle-\w+|#\d+|recovery-[a-z0-9]{16}\.txts)$"
                               % (re.escape(self.dir), re.escape(os.path.dirname(settings)), re.escape(copies)))
        # What matters is files: folders GTK and an input method make (~/.config/ibus), devices a session bus
        # opens (/dev/null) hold nothing of the text.
        files = {t for t in touched | set(written) if t not in own and not temporary.match(t) and os.path.isfile(t)}
        self.assertEqual(files, set(), "regular files written besides the document and the settings")
        self.assertTrue(written, "the trace saw no writes")


    def test_a_pipe_and_a_swapped_in_link_each_bring_one_message_and_the_program_goes_on(self):
        document = os.path.join(self.dir, "doc.txts")
        openssl_enc("本文\n".encode(), document, "pw")
        pipe = os.path.join(self.dir, "pipe.txts")
        os.mkfifo(pipe)
        private = os.path.join(self.dir, "private.txt")
        with open(private, "w") as f:
            f.write("a private file of the user\n")

        p = self.start(document)
        prompt = p.window("開く")
        prompt_size = geometry(prompt)[2:]
        p.type("pw", win=prompt)
        p.key("Return")
        win = p.window("doc.txts - " + APP)

        # A pipe chosen in the open chooser: the open error at once, no password prompt, no hang.
        p.key("ctrl+o", win=win)
        chooser = p.window("開く")
        p.type(pipe, win=chooser)
        p.key("Return")
        p.gone(chooser)
        message = p.other_window(besides=(win,))
        screenshot("pipe-open-error", message)
        self.assertNotEqual(geometry(message)[2:], prompt_size, "a password prompt came instead of the message")
        p.key("Return", win=message)
        p.gone(message)
        wait_until(lambda: program_windows() == [win], what="the main window alone")

        # The document's path is swapped for a link to another file: the save asks first (default: no), and
        # neither the link nor the file it leads to is touched.
        p.type("edited ", win=win)
        os.remove(document)
        os.symlink(private, document)
        p.key("ctrl+s", win=win)
        question = p.other_window(besides=(win,))
        screenshot("swapped-link-question", question)
        p.key("Return", win=question)
        p.gone(question)
        self.assertEqual(os.readlink(document), private)
        with open(private) as f:
            self.assertEqual(f.read(), "a private file of the user\n")
        self.assertTrue(p.running())
        wait_until(lambda: program_windows() == [win], what="the main window alone")


    def test_where_passwords_cannot_be_held_in_memory_the_person_is_told_once(self):
        # No right to lock memory and a limit of nothing: the program works on, and says once that passwords
        # may reach swap.
        path = os.path.join(self.dir, "memo.txts")
        openssl_enc(b"text\n", path, "pw")
        wrapper = (["setpriv", "--bounding-set", "-ipc_lock"] if os.geteuid() == 0 else []) + ["prlimit",
                                                                                                 "--memlock=0:0"]
        p = self.start(path, wrapper=wrapper)
        prompt = p.window("開く")
        p.type("pw", win=prompt)
        p.key("Return")
        told = p.window(APP)
        p.key("Return", win=told)
        win = p.window("memo.txts - " + APP)
        p.key("ctrl+n", win=win)
        win = p.window()
        p.type("new")
        save_as(p, win, os.path.join(self.dir, "new.txts"), "pw2")
        p.settle()
        self.assertEqual(windows_titled(APP), [])
        self.assertEqual(openssl_dec(os.path.join(self.dir, "new.txts"), "pw2"), b"new")

if __name__ == "__main__":
    unittest.main(verbosity=2)
