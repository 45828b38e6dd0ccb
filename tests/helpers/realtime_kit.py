#!/usr/bin/python3
"""The desktop's real-time broker as a program meets it on its system bus.

Usage: realtime_kit.py [--refuse]   (on the bus DBUS_SYSTEM_BUS_ADDRESS names)

Owns org.freedesktop.RealtimeKit1 and prints "ready" once it owns the name,
then one JSON line per request: the method, the thread and the level asked.
With --refuse it answers every request with the broker's refusal.
"""

import json
import os
import sys

from gi.repository import Gio

from bus_service import serve

INTERFACE = """
<node>
  <interface name="org.freedesktop.RealtimeKit1">
    <method name="MakeThreadRealtime">
      <arg direction="in" type="t"/><arg direction="in" type="u"/>
    </method>
    <method name="MakeThreadHighPriority">
      <arg direction="in" type="t"/><arg direction="in" type="i"/>
    </method>
  </interface>
</node>
"""

refuse = "--refuse" in sys.argv[1:]


def answer(connection, sender, path, interface, method, parameters, invocation):
    thread, level = parameters.unpack()
    print(json.dumps({"method": method, "thread": thread, "level": level}), flush=True)
    if refuse:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied", "Operation not permitted")
    else:
        invocation.return_value(None)


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SYSTEM_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    return serve(bus, "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1", INTERFACE, answer)


if __name__ == "__main__":
    sys.exit(main())
