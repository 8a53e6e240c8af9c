"""A small window that offers one file for dragging, as a file manager would: run with the file's path.
Used by the window tests to drop a file on the editor with a real drag."""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

path = sys.argv[1]
uri = "file://" + path

window = Gtk.Window(title="drag-source")
window.set_default_size(160, 100)
window.move(20, 20)
button = Gtk.Button(label="drag me")
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_add_uri_targets()


def on_get(widget, context, data, info, time):
    data.set_uris([uri])


button.connect("drag-data-get", on_get)
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
