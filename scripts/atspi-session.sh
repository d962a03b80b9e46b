#!/usr/bin/env bash
# Runs one command with an accessibility bus, as a desktop with a screen reader has one.
#
#   scripts/atspi-session.sh [--] command [arguments...]
#
# Needs a session bus (scripts/xsession.sh starts a private one). Starts at-spi-bus-launcher
# on it, which owns org.a11y.Bus and runs the accessibility bus (the registry daemon starts
# there on demand), waits for the name, and runs the command with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so that Qt programs serve their accessibility tree at
# once. The launcher and its bus are stopped afterwards, however the command ends.
#
# Exit status: the command's; 77 when at-spi-bus-launcher or the session bus is missing.
set -euo pipefail
[[ ${1:-} == -- ]] && shift
if (($# == 0)); then
    echo "atspi-session.sh: no command given" >&2
    exit 2
fi
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [[ -x $candidate ]] && launcher=$candidate && break
done
if [[ -z $launcher ]]; then
    echo "atspi-session.sh: at-spi-bus-launcher is not installed (package at-spi2-core)" >&2
    exit 77
fi
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    echo "atspi-session.sh: no session bus (run it inside scripts/xsession.sh)" >&2
    exit 77
fi

# Its own process group, so that the bus daemon it starts goes with it.
setsid "$launcher" --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
cleanup() {
    kill -TERM -- "-$launcher_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 1 100); do
    bus_up && break
    sleep 0.05
done
if ! bus_up; then
    echo "atspi-session.sh: the accessibility bus did not come up" >&2
    exit 70
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
"$@" || status=$?
exit "$status"
