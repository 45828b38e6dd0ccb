"""A D-Bus service of a test's own: one object under one well-known name.

serve() registers the object, prints "ready" once the name is owned and
answers calls (and reads of its properties, when given a reader) until the
name is lost (then it returns 1, the exit status).
"""

import sys

from gi.repository import Gio, GLib


def serve(bus, name, path, interface_xml, answer, read_property=None):
    info = Gio.DBusNodeInfo.new_for_xml(interface_xml)
    bus.register_object(path, info.interfaces[0], answer, read_property, None)
    loop = GLib.MainLoop()

    def owned(*_):
        print("ready", flush=True)

    def lost(*_):
        print("lost the name", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, owned, lost)
    loop.run()
    return 1
