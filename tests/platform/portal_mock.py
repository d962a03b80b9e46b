#!/usr/bin/python3
"""A desktop portal with global shortcuts for tests, on a private session bus.

Prints the bus address on the first line, then answers commands on standard input:
  calls          prints one line per CreateSession and BindShortcuts call received, as JSON,
                 then "end"
  activate ID    emits Activated for the shortcut ID in the latest session, then prints "ok"
Ends (removing the bus) when standard input closes.
Options:
  --absent                the bus has no portal at all
  --no-shortcuts          the portal lacks the global shortcuts interface
  --session-response N    CreateSession answers with response N (0: granted)
  --bind-response N       BindShortcuts answers with response N
  --silent                requests are never answered"""
import json
import os
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
import subprocess
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
DESKTOP = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"

args = sys.argv[1:]


def option(name, default):
    return int(args[args.index(name) + 1]) if name in args else default


absent = "--absent" in args
no_shortcuts = "--no-shortcuts" in args
silent = "--silent" in args
session_response = option("--session-response", 0)
bind_response = option("--bind-response", 0)


def plain(value):
    """dbus-python values as JSON-friendly ones."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dict, dbus.Dictionary)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple, dbus.Array, dbus.Struct)):
        return [plain(v) for v in value]
    if isinstance(value, (int, float)) and not isinstance(value, str):
        return value.real
    return str(value)


def sender_path(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.portal = portal

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.portal.calls.append(["Close", str(self.__dbus_object_path__)])
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, DESKTOP)
        self.bus = bus
        self.calls = []
        self.session = None
        self.serial = 0

    def answer(self, path, response, results):
        if silent:
            return
        request = Request(self.bus, path)

        def emit():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        # After the method's reply, as a real portal does.
        GLib.idle_add(emit)

    def request_path(self, sender, options):
        self.serial += 1
        token = str(options.get("handle_token", "mock%d" % self.serial))
        return "%s/request/%s/%s" % (DESKTOP, sender_path(sender), token)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SHORTCUTS and name == "version" and not no_shortcuts:
            return dbus.UInt32(2)
        raise dbus.exceptions.DBusException(
            "no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender):
        if no_shortcuts:
            raise dbus.exceptions.DBusException(
                "no such interface", name="org.freedesktop.DBus.Error.UnknownMethod")
        self.calls.append(["CreateSession", plain(options)])
        path = self.request_path(sender, options)
        session = "%s/session/%s/%s" % (DESKTOP, sender_path(sender),
                                        options.get("session_handle_token", "s%d" % self.serial))
        results = {}
        if session_response == 0:
            self.session = Session(self.bus, session, self)
            results["session_handle"] = dbus.String(session, variant_level=1)
        self.answer(path, session_response, results)
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
        self.calls.append(["BindShortcuts", str(session), plain(shortcuts), str(parent_window)])
        path = self.request_path(sender, options)
        bound = dbus.Array([dbus.Struct((sid, dbus.Dictionary(
            {"description": info.get("description", ""),
             "trigger_description": info.get("preferred_trigger", "")}, signature="sv")))
            for sid, info in shortcuts], signature="(sa{sv})")
        self.answer(path, bind_response, {"shortcuts": bound} if bind_response == 0 else {})
        return dbus.ObjectPath(path)

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass


# A terminated mock still takes its bus down.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
# The mock's own bus, away from the user's session.
daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
address = daemon.stdout.readline().strip()
bus = dbus.bus.BusConnection(address)
portal = None
if not absent:
    name = dbus.service.BusName(PORTAL, bus)
    portal = Portal(bus)

loop = GLib.MainLoop()
pending = b""


def command(line):
    words = line.split()
    if words == ["calls"]:
        for call in portal.calls if portal else []:
            print(json.dumps(call, ensure_ascii=False))
        print("end", flush=True)
    elif len(words) == 2 and words[0] == "activate":
        if portal and portal.session:
            portal.Activated(dbus.ObjectPath(portal.session.__dbus_object_path__), words[1],
                             dbus.UInt64(1234), dbus.Dictionary({}, signature="sv"))
        print("ok", flush=True)


def readable(fd, condition):
    global pending
    data = os.read(fd, 4096)
    if not data:
        loop.quit()
        return False
    pending += data
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        command(line.decode())
    return True


print(address, flush=True)
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, readable)
try:
    loop.run()
finally:
    bus.close()
    daemon.terminate()
    daemon.wait()
