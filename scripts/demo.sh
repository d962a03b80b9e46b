#!/usr/bin/env bash
# Runs inside an X session: starts Notavo from the given dist folder with its program folder
# under build/demo-home, waits for the notes window, saves a screenshot, ends it with SIGTERM
# (which saves pages and settings like Exit does).
set -euo pipefail
dist=${1:?dist folder}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${NOTAVO_BUILD_DIR:-$root/build}
export NOTAVO_HOME=$out/demo-home
export XDG_CONFIG_HOME=$out/demo-home/.config
mkdir -p "$NOTAVO_HOME" "$XDG_CONFIG_HOME"
"$dist/Notavo" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true' EXIT
if ! win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo$' | head -n 1); then
    echo "Notavo did not show its window" >&2
    exit 1
fi
sleep 1
import -window root "$out/notavo-screenshot.png"
kill -TERM $pid
wait $pid || true
trap - EXIT
echo "Screenshot of the notes window: $out/notavo-screenshot.png"
echo "Its program folder (Config.ini, Data/): $NOTAVO_HOME"
