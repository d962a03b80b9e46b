#!/usr/bin/env bash
# Notavo started natively on Wayland: a headless weston compositor, Qt's wayland platform, and
# a desktop portal with global shortcuts (tests/platform/portal_mock.py) on a private session
# bus, all inside a private network namespace. The program must come up, bind its two hotkeys
# through the portal with the user's keys as the preferred triggers, take a press of one, and
# end cleanly on SIGTERM with its default page written.
#
#   tests/e2e/wayland_session.sh <path-to-Notavo>
#
# Exit status 77 (skipped): weston, Qt's wayland platform, python3-dbus or network namespaces
# are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
name=wayland_session

if [[ ${1:-} != --inside ]]; then
    (($# >= 1)) || { echo "usage: $0 <path-to-Notavo>" >&2; exit 2; }
    notavo=$(realpath "$1")
    command -v weston >/dev/null || { echo "$name: skipped, weston is not installed"; exit 77; }
    qtplugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    ls "$qtplugins"/platforms/libqwayland* >/dev/null 2>&1 ||
        { echo "$name: skipped, Qt's wayland platform (qt6-wayland) is not installed"; exit 77; }
    /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null ||
        { echo "$name: skipped, python3-dbus or python3-gi is missing"; exit 77; }
    if unshare -n true 2>/dev/null; then
        exec unshare -n -- bash "$0" --inside "$notavo"
    elif unshare -rn true 2>/dev/null; then
        exec unshare -rn -- bash "$0" --inside "$notavo"
    fi
    echo "$name: skipped, creating a network namespace is not permitted here"
    exit 77
fi

# ---- inside the network namespace --------------------------------------------------------
notavo=$2
ip link set lo up 2>/dev/null || true
tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-wayland.XXXXXX")
export NOTAVO_HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
export XDG_CACHE_HOME=$tmp/cache XDG_RUNTIME_DIR=$tmp/run
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$tmp/no-system-bus
mkdir -p "$NOTAVO_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
started=$(date +%s%N)
step() { printf '[%5.1f s] %s\n' "$((($(date +%s%N) - started) / 1000000))e-3" "$*"; }
weston_pid='' notavo_pid='' mock_pid=''
cleanup() {
    [[ -n $notavo_pid ]] && kill -KILL "$notavo_pid" 2>/dev/null
    [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null
    [[ -n $mock_pid ]] && kill "$mock_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "---- Notavo's output" >&2
    cat "$tmp/notavo.log" >&2 2>/dev/null || true
    exit 1
}

step "weston, headless"
weston --backend=headless-backend.so --socket=wl-notavo --idle-time=0 >"$tmp/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/wl-notavo ]] && break; sleep 0.1; done
[[ -S $XDG_RUNTIME_DIR/wl-notavo ]] || fail "weston did not open its socket: $(cat "$tmp/weston.log")"

step "the portal on a private session bus"
coproc MOCK { exec /usr/bin/python3 "$root/tests/platform/portal_mock.py"; }
mock_pid=$MOCK_PID
read -r -t 10 address <&"${MOCK[0]}" || fail "the portal mock did not start"
export DBUS_SESSION_BUS_ADDRESS=$address
mock_calls() { # the calls the portal received, one JSON line each
    echo calls >&"${MOCK[1]}"
    local line
    while read -r -t 5 line <&"${MOCK[0]}"; do
        [[ $line == end ]] && return 0
        echo "$line"
    done
    return 1
}

step "Notavo on wayland"
WAYLAND_DISPLAY=wl-notavo QT_QPA_PLATFORM=wayland "$notavo" >"$tmp/notavo.log" 2>&1 &
notavo_pid=$!
bound=''
for _ in $(seq 100); do
    kill -0 "$notavo_pid" 2>/dev/null || fail "Notavo ended on its own"
    calls=$(mock_calls) || fail "the portal mock stopped answering"
    if grep -q '"notavo-show-notes"' <<<"$calls" && grep -q '"notavo-messenger"' <<<"$calls"; then
        bound=$calls
        break
    fi
    sleep 0.1
done
[[ -n $bound ]] || fail "no hotkey was bound through the portal: $calls"
grep -q '"preferred_trigger": "CTRL+d"' <<<"$bound" || fail "the notes hotkey is not Ctrl+D: $bound"
grep -q '"preferred_trigger": "CTRL+ALT+d"' <<<"$bound" || fail "the messenger hotkey is not Ctrl+Alt+D: $bound"
grep -q '显示或隐藏 Notavo 便笺窗口' <<<"$bound" || fail "the notes hotkey has no description: $bound"
step "  both hotkeys bound with the user's keys as the preferred triggers"

echo "activate notavo-show-notes" >&"${MOCK[1]}"
read -r -t 5 reply <&"${MOCK[0]}" && [[ $reply == ok ]] || fail "the portal could not send a press"
sleep 1
kill -0 "$notavo_pid" 2>/dev/null || fail "Notavo ended after a press of its hotkey"
step "  a press of the notes hotkey taken"

kill -TERM "$notavo_pid"
status=0
for _ in $(seq 100); do kill -0 "$notavo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$notavo_pid" 2>/dev/null && fail "Notavo did not end within 10 s of SIGTERM"
wait "$notavo_pid" || status=$?
notavo_pid=''
((status == 0)) || fail "Notavo ended with status $status after SIGTERM"
pages=("$NOTAVO_HOME"/Data/*.txt)
[[ -f ${pages[0]} ]] || fail "no page file was written"
tail -c +3 "${pages[0]}" | iconv -f UTF-16LE -t UTF-8 | grep -q '默认页' || fail "the page file is not the default page"
step "  SIGTERM ended it with status 0; the default page is written"
step "passed"
