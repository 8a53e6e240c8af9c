"""A stand-in clipboard manager, as every desktop runs one: it owns the CLIPBOARD_MANAGER selection and writes
one line to the log file it is given each time a program asks it to keep the clipboard (SAVE_TARGETS), as GTK
programs do when they quit with something stored on it. `clipboard_manager.py LOG`; prints "ready" once it
owns the selection."""

import sys

from Xlib import X, display
from Xlib.protocol import event

log = sys.argv[1]
d = display.Display()
window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
manager = d.intern_atom("CLIPBOARD_MANAGER")
save_targets = d.intern_atom("SAVE_TARGETS")
window.set_selection_owner(manager, X.CurrentTime)
d.flush()
if d.get_selection_owner(manager) != window:
    sys.exit("could not own CLIPBOARD_MANAGER")
open(log, "a").close()
print("ready", flush=True)

while True:
    request = d.next_event()
    if request.type != X.SelectionRequest:
        continue
    answered = X.NONE
    if request.target == save_targets:
        with open(log, "a") as f:
            f.write("asked to keep the clipboard\n")
        # Done at once: a real manager would first copy the clipboard's contents.
        request.requestor.change_property(request.property, d.intern_atom("NULL"), 32, [])
        answered = request.property
    request.requestor.send_event(event.SelectionNotify(time=request.time, requestor=request.requestor,
                                                       selection=request.selection, target=request.target,
                                                       property=answered))
    d.flush()
