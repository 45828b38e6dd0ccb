#!/usr/bin/python3
"""The desktop's file manager as a program meets it on its session bus.

Usage: file_manager.py   (on the bus DBUS_SESSION_BUS_ADDRESS names)

Owns org.freedesktop.FileManager1, prints "ready" once it owns the name, then
one JSON line per ShowItems call with the URIs and the startup id it was sent.
"""

import json
import sys

from gi.repository import Gio

from bus_service import serve

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg direction="in" type="as"/><arg direction="in" type="s"/>
    </method>
    <method name="ShowItems">
      <arg direction="in" type="as"/><arg direction="in" type="s"/>
    </method>
    <method name="ShowItemProperties">
      <arg direction="in" type="as"/><arg direction="in" type="s"/>
    </method>
  </interface>
</node>
"""


def answer(connection, sender, path, interface, method, parameters, invocation):
    uris, startup = parameters.unpack()
    print(json.dumps({"method": method, "uris": list(uris), "startup": startup}), flush=True)
    invocation.return_value(None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return serve(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", INTERFACE, answer)


if __name__ == "__main__":
    sys.exit(main())
