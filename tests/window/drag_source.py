"""A small window that offers one thing, as another program would: `drag_source.py file PATH` offers the file
for dragging as a file manager does (a percent-encoded file URI), `drag_source.py text TEXT` offers plain text
for dragging, `drag_source.py clipboard TEXT` puts the text on the clipboard, `drag_source.py target HINT` takes
drops and prints "offered:" with the targets of each and, where HINT is among them, "HINT: " and its value. Used by the window tests to drop
on the editor with a real drag, or to paste. Every key the window receives is printed, one name a line: what a
file manager's type-ahead search would have read."""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

kind, value = sys.argv[1], sys.argv[2]

window = Gtk.Window(title="drag-source")
window.set_default_size(160, 100)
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
    button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
if kind == "file":
    button.drag_source_add_uri_targets()
else:
    button.drag_source_add_text_targets()


def on_get(widget, context, data, info, time):
    if kind == "file":
        data.set_uris([GLib.filename_to_uri(value, None)])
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
