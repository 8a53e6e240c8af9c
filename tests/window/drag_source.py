"""A small window that offers one thing, as another program would:

- `drag_source.py file PATH [SET]` offers the file for dragging with the targets a file manager offers (SET):
  `gtk4` as a GTK 4 file list does (GNOME Files: `text/uri-list`, `text/plain;charset=utf-8`), `gtk3` as the GTK 3
  managers do (Nemo, Caja: `x-special/gnome-icon-list`, `text/uri-list`, `UTF8_STRING`, `text/plain`), `uris`
  (the default, Thunar's) the URI list alone, `text` the path as text alone;
- `drag_source.py uris URI...` offers those URIs as a file list, with the text targets of the GTK 3 managers;
- `drag_source.py text TEXT` offers plain text for dragging, `drag_source.py clipboard TEXT` puts the text on the
  clipboard;
- `drag_source.py target HINT` takes drops and prints "offered:" with the targets of each and, where HINT is
  among them, "HINT: " and its value.

With `--stop PID` before the other arguments, the window never takes the keyboard, and stops process PID
(SIGSTOP) the moment it is asked for what it offers, printing "stopped": what the test types then reaches that
process after the drop's data, however quick it is.

Used by the window tests to drop on the editor with a real drag, or to paste. Every key the window receives is
printed, one name a line: what a file manager's type-ahead search would have read."""

import os
import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

args = sys.argv[1:]
stop = None
if args[0] == "--stop":
    stop, args = int(args[1]), args[2:]
kind, values = args[0], args[1:]
value = values[0]

URIS, TEXT, ICONS = 1, 2, 3
TARGET_SETS = {
    "gtk4": [("text/uri-list", URIS), ("text/plain;charset=utf-8", TEXT)],
    "gtk3": [("x-special/gnome-icon-list", ICONS), ("text/uri-list", URIS), ("UTF8_STRING", TEXT),
             ("text/plain", TEXT)],
    "uris": [("text/uri-list", URIS)],
    "text": [("UTF8_STRING", TEXT), ("text/plain", TEXT), ("text/plain;charset=utf-8", TEXT)],
}

if kind == "file":
    uris = [GLib.filename_to_uri(value, None)]
    offered = TARGET_SETS[values[1] if len(values) > 1 else "uris"]
elif kind == "uris":
    uris = values
    offered = TARGET_SETS["gtk3"]
else:
    uris, offered = [], TARGET_SETS["text"]

window = Gtk.Window(title="drag-source")
window.set_default_size(160, 100)
window.set_accept_focus(stop is None)
window.move(20, 20)
button = Gtk.Button(label="drag me")
if kind == "target":
    hint = Gdk.Atom.intern(value, False)
    button.drag_dest_set(0, [], Gdk.DragAction.COPY)

    def on_motion(widget, context, x, y, time):
        Gdk.drag_status(context, Gdk.DragAction.COPY, time)
        return True

    def on_drop(widget, context, x, y, time):
        targets = context.list_targets()
        print("offered: " + " ".join(t.name() for t in targets), flush=True)
        if hint in targets:
            widget.drag_get_data(context, hint, time)
        else:
            Gtk.drag_finish(context, False, False, time)
        return True

    def on_received(widget, context, x, y, data, info, time):
        print(value + ": " + (data.get_data() or b"").decode(), flush=True)
        Gtk.drag_finish(context, True, False, time)

    button.connect("drag-motion", on_motion)
    button.connect("drag-drop", on_drop)
    button.connect("drag-data-received", on_received)
else:
    button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new(name, 0, info) for name, info in offered],
                           Gdk.DragAction.COPY)


def on_get(widget, context, data, info, time):
    if stop is not None:
        os.kill(stop, signal.SIGSTOP)
        print("stopped", flush=True)
    if info == URIS:
        data.set_uris(uris)
    elif info == ICONS:
        # Each file as a URI and where its icon stood, as the GTK 3 managers write it.
        data.set(data.get_target(), 8, "".join("%s\r16:16:48:48\r\n" % u for u in uris).encode())
    elif uris:
        # A file manager's text is the files' paths, or their URIs where they have none.
        names = [GLib.filename_from_uri(u)[0] if u.startswith("file:") else u for u in uris]
        data.set_text("\n".join(names), -1)
    else:
        data.set_text(value, -1)


def on_key(widget, event):
    print(Gdk.keyval_name(event.keyval), flush=True)
    return False


button.connect("drag-data-get", on_get)
window.connect("key-press-event", on_key)
if kind == "clipboard":
    Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(value, -1)
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
