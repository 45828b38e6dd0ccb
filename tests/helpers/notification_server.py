#!/usr/bin/python3
"""The desktop's notification service as a program meets it on its session bus.

Usage: notification_server.py   (on the bus DBUS_SESSION_BUS_ADDRESS names)

Owns org.freedesktop.Notifications, answers GetServerInformation and
GetCapabilities, and prints "ready" once it owns the name, then one JSON line
per Notify call with what the caller sent: application, icon, summary, body
and the hints that are strings.
"""

import json
import sys

from gi.repository import Gio, GLib

from bus_service import serve

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
  </interface>
</node>
"""

shown = 0


def answer(connection, sender, path, interface, method, parameters, invocation):
    global shown
    if method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("tests", "sorelle", "1", "1.2")))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "Notify":
        application, _, icon, summary, body, _, hints, _ = parameters.unpack()
        shown += 1
        print(json.dumps({"application": application, "icon": icon, "summary": summary, "body": body,
                          "hints": {k: v for k, v in hints.items() if isinstance(v, str)}},
                         ensure_ascii=False), flush=True)
        invocation.return_value(GLib.Variant("(u)", (shown,)))
    else:
        invocation.return_value(None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return serve(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", INTERFACE, answer)


if __name__ == "__main__":
    sys.exit(main())
