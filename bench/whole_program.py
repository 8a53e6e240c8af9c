"""Whole-program figures of ours against Mousepad and gedit run side by side on the same display with the same
plain text, each in a private HOME with the same text area, wrap state and font, all in ja_JP.UTF-8 (see
editors.LOCALE), in rounds of the three with the order rotating: opening documents of 2 KB to 60 MB and a 5 MB
single line (ours: launch until the prompt is shown and its work done, plus Return until the work is done, or
until the first line of text is drawn; the others: launch until the same; see Watch.settled and FirstText), peak
memory (VmHWM) after the open and after a save; a letter typed soon after a document shows and a Page_Down, from
the press until the screen shows them. Our window and gedit's are sized first so that their text areas are
Mousepad's, as screenshots measure them (see calibrate). Then how soon each dialog is gone after Return, memory at
rest, Replace All, Find Next again, and the close of a 50 MB document right after it is shown. Run inside a display
with a window manager (scripts/bench does); started as root, it runs the editors as nobody. Prints ratios, exits 1
when one misses its goal.

    python3 whole_program.py QUORVELLE_BINARY"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
import harness  # noqa: E402
from editors import PASSWORD, RUNS, SESSION_BUS, calibrate, document, ordinary_user, owned, single_line  # noqa: E402
from measures import (  # noqa: E402
    at_rest_ours, at_rest_theirs, close_time, dialog_times, find_again, first_text, keys_on_screen, measure_ours,
    measure_theirs, replace_all, save_time)


# gedit 44.2 here leaves its window unpainted for over ten minutes with 60 MB open, at a seventh of a core: its
# opens are timed up to 10 MB, and above that only its first text, given up after a while (measures.first_text).
GEDIT_OPENS_UP_TO = 11 << 20
# Nor does it show a window for the single line of 5 MB in four minutes, a core busy all along: that open is ours
# against Mousepad alone.


def main():
    binary = os.path.abspath(sys.argv[1])
    ordinary_user()
    root = owned(tempfile.mkdtemp(prefix="quorvelle-whole-"))
    failures = 0

    def report(what, ours_value, theirs_value, unit, goal=1.0, ratio=None):
        nonlocal failures
        ratio = ours_value / theirs_value if ratio is None else ratio
        ok = ratio <= goal
        failures += not ok
        print("  %-48s %9.2f %s / %9.2f %s = %5.2f  (goal <= %.2f) %s" % (
            what, ours_value, unit, theirs_value, unit, ratio, goal, "meets the goal" if ok else "ABOVE THE GOAL"))

    def side_by_side(name, text, wrap, runs):
        """Rounds of the three editors opening the same text, the order rotating from round to round so that
        none always goes first, in series of `runs` rounds until the last two series agree within 5 % on our time
        to idle against Mousepad's (at most four series). Each round: the three results by editor."""
        plain = os.path.join(root, name + ".txt")
        with open(plain, "wb") as f:
            f.write(text)
        sealed = os.path.join(root, name + ".txts")
        harness.openssl_enc(text, sealed, PASSWORD)
        owned(plain)
        owned(sealed)
        measures = [("ours", lambda: measure_ours(binary, root, sealed, wrap)),
                    ("mousepad", lambda: measure_theirs("mousepad", root, plain, wrap)),
                    ("gedit", lambda: measure_theirs("gedit", root, plain, wrap))]
        if len(text) > GEDIT_OPENS_UP_TO or b"\n" not in text:
            measures.pop()
        rounds, series = [], []
        while True:
            for _ in range(runs):
                k = len(rounds) % len(measures)
                rounds.append({who: measure() for who, measure in measures[k:] + measures[:k]})
            series.append(statistics.median(r["ours"][0] / r["mousepad"][0] for r in rounds[-runs:]))
            if len(series) == 4 or len(series) >= 2 and abs(series[-1] - series[-2]) <= 0.05 * series[-2]:
                break
        if os.environ.get("BENCH_VERBOSE"):
            print("   ", name, "rounds (ours: idle s, peak kB after open, after save, first text s; others: idle s, "
                  "peak kB, first text s):", rounds)
        return rounds, series, sealed

    def report_rounds(what, rounds, values, unit, goal, gedit_goal=None):
        """One line for a measure taken in every round: the medians, and against Mousepad's and gedit's the
        median of the rounds' own ratios (each round runs all three under what load the machine has then) with
        their range."""
        nonlocal failures
        line = "  %-40s ours %7.2f %s" % (what, statistics.median(values["ours"](r["ours"]) for r in rounds), unit)
        for other, other_goal in (("mousepad", goal), ("gedit", gedit_goal)):
            if other not in rounds[0]:
                line += " | gedit not run here (see GEDIT_OPENS_UP_TO)"
                continue
            ratios = [values["ours"](r["ours"]) / values[other](r[other]) for r in rounds]
            ratio = statistics.median(ratios)
            line += " | %s %7.2f %s: %5.2f (%.2f-%.2f)" % (
                "Mousepad" if other == "mousepad" else "gedit",
                statistics.median(values[other](r[other]) for r in rounds), unit, ratio, min(ratios), max(ratios))
            if other_goal is not None:
                ok = ratio <= other_goal
                failures += not ok
                line += " goal <= %.2f %s" % (other_goal, "met" if ok else "ABOVE THE GOAL")
        print(line)

    def rounds_of_three(name, text, measure, with_gedit=False):
        """RUNS rounds of measure(editor, path) for the three editors with the order rotating, on text written
        as name.txt (the others' file) and sealed as name.txts (ours); gedit only up to GEDIT_OPENS_UP_TO unless
        with_gedit."""
        plain = os.path.join(root, name + ".txt")
        with open(plain, "wb") as f:
            f.write(text)
        sealed = plain + "s"
        harness.openssl_enc(text, sealed, PASSWORD)
        owned(plain)
        owned(sealed)
        editors = ["ours", "mousepad"] + (["gedit"] if len(text) <= GEDIT_OPENS_UP_TO or with_gedit else [])
        n = len(editors)
        return [{e: measure(e, sealed if e == "ours" else plain) for e in editors[r % n:] + editors[:r % n]}
                for r in range(RUNS)]

    same = {"ours": lambda k: k, "mousepad": lambda k: k, "gedit": lambda k: k}

    def keys_rounds():
        """Keys as the screen shows them: the first letter typed soon after a document appears, and at rest in
        10 MB, then a Page_Down; rounds of the three with the order rotating."""
        for label, megabytes, at_rest, goal in (("2 KB, 50 ms after it shows", 0.002, False, 1.0),
                                                ("1 MB, 50 ms after it shows", 1, False, 1.0),
                                                ("10 MB at rest", 10, True, 1.0)):
            rounds = rounds_of_three("keys", document(megabytes),
                                     lambda e, path: keys_on_screen(e, binary, root, path, at_rest))
            # Page_Down counts once the view shows the page it moves to: the others glide there, and their first
            # frame, a few lines on, says little of when the page is seen (printed without a goal).
            for i, what, row_goal in ((0, "a letter's echo", goal), (1, "Page_Down's first frame", None),
                                      (2, "Page_Down until the page is shown", goal)):
                report_rounds("%s: %s" % (label, what), [{e: r[e][i] * 1e3 for e in r} for r in rounds], same,
                              "ms", row_goal)

    def saves_rounds(sizes):
        """Saves as the disk sees them: Ctrl+S with a letter typed at rest, until the editor is at rest and the
        file written; rounds of the three with the order rotating."""
        for label in sizes:
            rounds = rounds_of_three("save", document(float(label.split()[0])),
                                     lambda e, path: save_time(e, binary, root, path))
            report_rounds("save of %s: Ctrl+S to the file on disk and rest" % label,
                          [{e: r[e] * 1e3 for e in r} for r in rounds], same, "ms", 1.0)

    def first_text_rounds():
        """The first screen of 1 to 200 MB, the editors stopped as soon as it shows: at once whatever the size, and
        as soon as gedit's, which shows its first piece while the rest goes in."""
        nonlocal failures
        medians = {}
        for label in ("1 MB", "10 MB", "60 MB", "200 MB"):
            gave_up = []

            def measure(e, path):
                # gedit once given up at a size is not waited for again there.
                if e == "gedit" and gave_up:
                    return float("inf")
                took = first_text(e, binary, root, path)
                if took == float("inf"):
                    gave_up.append(e)
                return took
            rounds = rounds_of_three("first", document(float(label.split()[0])), measure, with_gedit=True)
            medians[label] = statistics.median(r["ours"] for r in rounds)
            report_rounds("first text of %s" % label, rounds, same, "s", None, 1.0)
        ratio = medians["60 MB"] / medians["1 MB"]
        ok = ratio <= 1.5
        failures += not ok
        print("  %-40s %5.2f (goal <= 1.50) %s" % ("our first text, 60 MB / 1 MB", ratio,
                                                    "met" if ok else "ABOVE THE GOAL"))

    def finds_rounds():
        """Replace All of a common word in 10 MB (most lines hold it), and Find Next again of a word found
        nowhere; rounds of the three with the order rotating."""
        nonlocal failures
        rounds = rounds_of_three("find", document(10),
                                 lambda e, path: replace_all(e, binary, root, path, "the", "THE"))
        report_rounds("Replace All of \"the\" in 10 MB: time to rest", rounds, same, "s", 1.0)
        rounds = rounds_of_three("find", document(10), lambda e, path: find_again(e, binary, root, path, "zebra"))
        # The others show nothing when the word is found nowhere, and their search is over before a core is
        # busy for long enough to count as work: their processor time is what compares.
        report_rounds("Find Next again in 10 MB, not found: processor time",
                      [{e: r[e][2] * 1e3 for e in r} for r in rounds], same, "ms", None)
        shown = statistics.median(r["ours"][0] for r in rounds)
        print("  %-40s ours %7.2f ms" % ("Find Next again in 10 MB, not found: box shown", shown * 1e3))
        # Whatever the others take, the work of a search found nowhere stays under 30 ms.
        rest = statistics.median(r["ours"][1] for r in rounds)
        ok = rest <= 0.03
        failures += not ok
        print("  %-40s ours %7.2f ms (goal <= 30 ms) %s" % ("Find Next again in 10 MB, not found: work done",
                                                            rest * 1e3, "met" if ok else "ABOVE THE GOAL"))

    try:
        print("Whole program against Mousepad and gedit, the same text area and font, rounds of all three with the "
              "order rotating: medians of each, and the median of the rounds' own ratios with their range")
        if not calibrate(binary, root):
            failures += 1
            print("  the text areas or the fonts differ: ABOVE THE GOAL")
        # Goals: a note of 2 KB ready sooner than in Mousepad; every size at par in either wrap state, with the
        # same layout work; the long line within 1.2 in time and 1.5 in memory.
        cases = [("2 KB", document(0.002), True, 7, 0.9),
                 ("10 KB", document(0.01), True, 7, 1.0), ("10 KB", document(0.01), False, 7, 1.0),
                 ("1 MB", document(1), True, 5, 1.0), ("1 MB", document(1), False, 5, 1.0),
                 ("10 MB", document(10), True, 5, 1.0), ("10 MB", document(10), False, 5, 1.0),
                 ("60 MB", document(60), True, 3, 1.0), ("60 MB", document(60), False, 3, 1.0),
                 ("5 MB single line", single_line(5), True, 3, 1.2)]
        # BENCH_KEYS=1 measures the keys alone, BENCH_SAVES=1 (or "10 MB") the saves alone, BENCH_FINDS=1 Replace
        # All and Find Next alone, BENCH_FIRST=1 the first screens of 1 to 200 MB alone.
        if os.environ.get("BENCH_KEYS"):
            keys_rounds()
            return 1 if failures else 0
        save_sizes = ("10 MB", "60 MB")
        if os.environ.get("BENCH_FIRST"):
            first_text_rounds()
            return 1 if failures else 0
        if os.environ.get("BENCH_FINDS"):
            finds_rounds()
            return 1 if failures else 0
        if os.environ.get("BENCH_SAVES"):
            chosen = os.environ["BENCH_SAVES"]
            saves_rounds(save_sizes if chosen == "1" else [n.strip() for n in chosen.split(",")])
            return 1 if failures else 0
        # BENCH_OPENS=NAME,NAME... measures those opens alone (say "10 MB,60 MB"), and nothing after them.
        # BENCH_OPENS=none leaves the opens out and measures all that comes after them.
        only = [n.strip() for n in os.environ.get("BENCH_OPENS", "").split(",") if n.strip()]
        after_opens = only == ["none"]
        if only:
            cases = [c for c in cases if c[0] in only]
        ten_sealed = None
        idle = {"ours": lambda o: o[0], "mousepad": lambda t: t[0], "gedit": lambda t: t[0]}
        first = {"ours": lambda o: o[3], "mousepad": lambda t: t[2], "gedit": lambda t: t[2]}
        peak = {"ours": lambda o: o[1] / 1024, "mousepad": lambda t: t[1] / 1024, "gedit": lambda t: t[1] / 1024}
        after_save = dict(peak, ours=lambda o: o[2] / 1024)
        for name, text, wrap, runs, goal in cases:
            rounds, series, sealed = side_by_side(name.replace(" ", "-"), text, wrap, runs)
            label = "%s, wrap %s" % (name, "on" if wrap else "off")
            print("  open %s: %d rounds; series of %d, our time to idle / Mousepad's: %s" % (
                label, len(rounds), runs, " ".join("%.2f" % x for x in series)))
            report_rounds("  time to idle", rounds, idle, "s", goal)
            # The first screen of a large text as soon as gedit's, which shows its first piece at once.
            report_rounds("  first text shown", rounds, first, "s", goal,
                          1.0 if name in ("10 MB", "60 MB") else None)
            if name == "10 MB" and wrap:
                ten_sealed = sealed
                report_rounds("  peak memory", rounds, peak, "MB", 1.0)
                report_rounds("  peak memory after a save", rounds, after_save, "MB", 1.0)
            if name.startswith("5 MB"):
                report_rounds("  peak memory", rounds, peak, "MB", 1.5)

        if only and not after_opens:
            return 1 if failures else 0
        if ten_sealed is None:
            ten_sealed = os.path.join(root, "10-MB.txts")
            harness.openssl_enc(document(10), ten_sealed, PASSWORD)
            owned(ten_sealed)
        prompts, jumps = zip(*[dialog_times(binary, root, ten_sealed) for _ in range(RUNS)])
        for what, times in (("open prompt", prompts), ("go to line", jumps)):
            gone = statistics.median(times)
            ok = gone < 0.05
            failures += not ok
            print("  %-48s %9.3f s  (goal < 0.05 s) %s" % ("Return until the %s is gone" % what, gone,
                                                         "meets the goal" if ok else "ABOVE THE GOAL"))

        # Memory at rest: an empty start, and a note of 2 KB open.
        note = document(0.002)
        note_plain, note_sealed = os.path.join(root, "note.txt"), os.path.join(root, "note.txts")
        with open(note_plain, "wb") as f:
            f.write(note)
        harness.openssl_enc(note, note_sealed, PASSWORD)
        owned(note_plain)
        owned(note_sealed)
        # PSS divides shared pages among the processes mapping them: with other copies of the same libraries
        # running (the toolkit's, OpenSSL's provider), it says as much about them as about the editor measured, so
        # it is printed without a goal.
        for label, theirs_file, ours_file in (("empty start", None, None), ("a 2 KB note", note_plain, note_sealed)):
            rounds = []
            for r in range(3):
                measures = [("ours", lambda: at_rest_ours(binary, root, ours_file)),
                            ("mousepad", lambda: at_rest_theirs("mousepad", root, theirs_file)),
                            ("gedit", lambda: at_rest_theirs("gedit", root, theirs_file))]
                rounds.append({who: measure() for who, measure in measures[r:] + measures[:r]})
            for i, kind in enumerate(("RSS", "PSS (not comparable: shared pages)")):
                size = {who: (lambda k, i=i: k[i] / 1024) for who in ("ours", "mousepad", "gedit")}
                report_rounds("memory at rest, %s: %s" % (label, kind), rounds, size, "MB", 1.05 if i == 0 else None)

        first_text_rounds()
        keys_rounds()
        saves_rounds(save_sizes)
        finds_rounds()

        big = document(50)
        big_sealed = os.path.join(root, "fifty.txts")
        harness.openssl_enc(big, big_sealed, PASSWORD)
        owned(big_sealed)
        closes = [close_time(binary, root, big_sealed) for _ in range(3)]
        close = statistics.median(closes)
        ok = close < 1.0
        failures += not ok
        print("  %-48s %9.2f s  (goal < 1 s) %s" % ("close of 50 MB right after it is shown", close,
                                                  "meets the goal" if ok else "ABOVE THE GOAL"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
        if SESSION_BUS:
            subprocess.run(["kill", SESSION_BUS["pid"]])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
