"""A small window that offers one thing, as another program would: `drag_source.py file PATH` offers the file
for dragging as a file manager does (a percent-encoded file URI), `drag_source.py text TEXT` offers plain text
for dragging, `drag_source.py clipboard TEXT` puts the text on the clipboard. Used by the window tests to drop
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
