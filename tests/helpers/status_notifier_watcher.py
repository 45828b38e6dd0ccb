#!/usr/bin/python3
"""The desktop's tray watcher as a program meets it on its session bus: what a
panel such as xfce4-panel serves while it runs, and takes along when it ends.

Usage: status_notifier_watcher.py   (on the bus DBUS_SESSION_BUS_ADDRESS names)

Owns org.kde.StatusNotifierWatcher with a host registered, prints "ready" once
it owns the name, then "registered SERVICE" for each item that registers (a
service given as a path is the caller's own name at that path). Ending the
process takes the name away, as a panel that ends does.
"""

import sys

from gi.repository import Gio, GLib

from bus_service import serve

INTERFACE = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg direction="in" type="s"/></method>
    <method name="RegisterStatusNotifierHost"><arg direction="in" type="s"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

items = []


def answer(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = parameters.unpack()
        item = sender + service if service.startswith("/") else service
        items.append(item)
        print("registered " + item, flush=True)
        connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (item,)))
    invocation.return_value(None)


def read_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return serve(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", INTERFACE, answer,
                 read_property)


if __name__ == "__main__":
    sys.exit(main())
