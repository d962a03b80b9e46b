#!/usr/bin/python3
"""A logind for tests on a private system bus.

Prints the bus address on the first line, then answers commands on standard input:
  calls   prints one line per ScheduleShutdown and SetWallMessage call received, as JSON
Ends (removing the bus) when standard input closes. With --refuse, ScheduleShutdown fails
with AccessDenied."""
import json
import os
import signal
import subprocess
import sys

import dbusmock

# A terminated mock still takes its bus down.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
refuse = "--refuse" in sys.argv[1:]
dbusmock.DBusTestCase.start_system_bus()
server, obj = dbusmock.DBusTestCase.spawn_server_template(
    "logind", {}, stdout=subprocess.DEVNULL)
schedule = ('raise dbus.exceptions.DBusException("refused", '
            'name="org.freedesktop.DBus.Error.AccessDenied")' if refuse else "")
obj.AddMethods("org.freedesktop.login1.Manager", [
    ("ScheduleShutdown", "st", "", schedule),
    ("CancelScheduledShutdown", "", "b", "ret = True"),
    ("SetWallMessage", "sb", "", ""),
])
print(os.environ["DBUS_SYSTEM_BUS_ADDRESS"], flush=True)
try:
    for line in sys.stdin:
        if line.strip() == "calls":
            for method in ("SetWallMessage", "ScheduleShutdown"):
                for stamp, args in obj.GetMethodCalls(method):
                    print(json.dumps([method] + [a.real if hasattr(a, "real") and not
                                                 isinstance(a, str) else str(a) for a in args],
                                     ensure_ascii=False))
            print("end", flush=True)
finally:
    server.terminate()
    server.wait()
    dbusmock.DBusTestCase.stop_dbus(dbusmock.DBusTestCase.system_bus_pid)
