#!/usr/bin/env bash
# Fails when a layer includes headers it must not know about.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root/src" || exit 2
status=0
check() { # folder, forbidden include pattern, reason
    [ -d "$1" ] || return 0
    local hits
    hits=$(grep -rnE "#include *[<\"]($2)" "$1" 2>/dev/null)
    if [ -n "$hits" ]; then
        printf '%s must not include %s (%s):\n%s\n' "$1" "$2" "$3" "$hits"
        status=1
    fi
}
check core 'QtWidgets|QtGui|QWidget|QApplication|QtNetwork|QTcp|QUdp|xcb|alsa|QtDBus|gui/|net/|platform/|expr/' 'core uses QtCore only'
check expr 'QtWidgets|QtGui|QWidget|QApplication|QtNetwork|xcb|alsa|QtDBus|core/|gui/|net/|platform/' 'expr depends on nothing of ours'
check net 'QtWidgets|QWidget|QApplication|gui/|platform/linux' 'net has no widgets'
check rendezvous 'QtWidgets|QtGui|QWidget|QApplication|gui/|platform/' 'the server needs no desktop'
check gui 'platform/linux|xcb|alsa/|QtDBus' 'gui sees platform interfaces only'
check gui 'net/UdpDatagramSocket' 'the program wires the messenger socket in'
for folder in shell widgets dialogs; do
    check gui/$folder 'gui/notes/|gui/messenger/' 'reusable parts know neither window'
done
for d in platform; do
    [ -d "$d" ] || continue
    hits=$(grep -rnE '#include *[<"](xcb|alsa|QtDBus|QDBus|X11)' "$d" --include='*.h' --include='*.cpp' | grep -v "^$d/linux/")
    if [ -n "$hits" ]; then
        printf 'OS headers belong under platform/linux only:\n%s\n' "$hits"
        status=1
    fi
done
[ $status -eq 0 ] && echo "layering: ok"
exit $status
