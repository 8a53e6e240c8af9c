"""A stand-in for the desktop's session manager (org.gnome.SessionManager, as GNOME, Cinnamon and MATE speak it)
on the session bus it is given. It prints one line for each thing a client does ("registered APP", "inhibit
FLAGS REASON", "uninhibit COOKIE", "response OK"), and sends each registered client the signal named by each line of
its standard input (QueryEndSession, CancelEndSession, EndSession, Stop). Two lines there steer its answers to
Inhibit: HoldAnswers keeps them back (a slow manager), Answer sends those kept and answers at once again. Prints
"ready" once it owns its name."""

import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

MANAGER = """<node><interface name="org.gnome.SessionManager">
  <method name="RegisterClient"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="o" direction="out"/></method>
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="u" direction="in"/><arg type="u" direction="out"/></method>
  <method name="Uninhibit"><arg type="u" direction="in"/></method>
</interface></node>"""
CLIENT = """<node><interface name="org.gnome.SessionManager.ClientPrivate">
  <method name="EndSessionResponse"><arg type="b" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
clients = []
cookies = iter(range(1, 1000))
held = None  # Inhibit calls not answered yet, while answers are held back


def say(line):
    print(line, flush=True)


def client_call(connection, sender, path, interface, method, args, invocation):
    if method == "EndSessionResponse":
        say("response %s" % ("true" if args[0] else "false"))
    invocation.return_value(None)


def manager_call(connection, sender, path, interface, method, args, invocation):
    if method == "RegisterClient":
        client = "/org/gnome/SessionManager/Client%d" % (len(clients) + 1)
        bus.register_object(client, Gio.DBusNodeInfo.new_for_xml(CLIENT).interfaces[0], client_call, None, None)
        clients.append((sender, client))
        say("registered " + args[0])
        invocation.return_value(GLib.Variant("(o)", (client,)))
    elif method == "Inhibit":
        say("inhibit %d %s" % (args[3], args[2]))
        if held is not None:
            held.append(invocation)
        else:
            invocation.return_value(GLib.Variant("(u)", (next(cookies),)))
    elif method == "Uninhibit":
        say("uninhibit %d" % args[0])
        invocation.return_value(None)


def command(channel, condition):
    # Read unbuffered: a buffered line would wait there for the next line to come.
    data = os.read(sys.stdin.fileno(), 4096).decode()
    if not data:
        loop.quit()
        return False
    global held
    for signal in data.split():
        if signal == "HoldAnswers":
            held = []
            continue
        if signal == "Answer":
            for invocation in held:
                invocation.return_value(GLib.Variant("(u)", (next(cookies),)))
            held = None
            continue
        args = GLib.Variant("(u)", (0,)) if signal in ("QueryEndSession", "EndSession") else None
        for sender, client in clients:
            bus.emit_signal(sender, client, "org.gnome.SessionManager.ClientPrivate", signal, args)
    return True


def owned(*_):
    say("ready")


bus.register_object("/org/gnome/SessionManager", Gio.DBusNodeInfo.new_for_xml(MANAGER).interfaces[0],
                    manager_call, None, None)
Gio.bus_own_name_on_connection(bus, "org.gnome.SessionManager", Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, command)
loop = GLib.MainLoop()
loop.run()
