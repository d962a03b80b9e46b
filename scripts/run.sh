#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests) and starts Notavo.
# Without a display it starts Notavo on a virtual display inside a private network namespace,
# saves a screenshot of the notes window under build/ and ends the program cleanly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export NOTAVO_BUILD_DIR=${NOTAVO_BUILD_DIR:-$root/build}
dist=$NOTAVO_BUILD_DIR/dist

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    bash "$root/scripts/setup.sh" build
    bash "$root/scripts/build.sh" --programs
    exec "$dist/Notavo" "$@"
fi

bash "$root/scripts/setup.sh" build xsession
bash "$root/scripts/build.sh" --programs
echo "No display: starting Notavo on a virtual display (private network namespace)."
# The messenger broadcasts on start: a namespace of its own keeps that off every real network.
exec unshare -n bash -c '
    ip link set lo up 2>/dev/null || true
    ip route add default dev lo src 127.0.0.1 2>/dev/null || true
    exec bash "$0/scripts/xsession.sh" bash "$0/scripts/demo.sh" "$1"' "$root" "$dist"
