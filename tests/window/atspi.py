"""What a screen reader learns of the program through AT-SPI, on the test display's private session bus: its
application, its windows and what they say. The program must be started with its bridge on (`read_aloud` in
harness.Program's arguments)."""

import pyatspi

from harness import wait_until


def application(pid):
    """The program's accessible application: what a screen reader finds on the desktop."""
    def found():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        return None
    return wait_until(found, what="the program on the accessibility bus")


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def window_named(app, name):
    """The program's showing top-level window with this accessible name."""
    return wait_until(lambda: next((w for w in app if w is not None and w.name == name and showing(w)), None),
                      what="the accessible window " + name)


def alert(app):
    """The program's showing message box."""
    return wait_until(lambda: next((w for w in app if w is not None and w.getRoleName() == "alert" and showing(w)),
                                   None), what="a message box")


def message_of(box):
    """What a message box says: its labels, one after the other."""
    return "\n\n".join(a.name for a in walk(box) if a.getRoleName() == "label" and a.name)
