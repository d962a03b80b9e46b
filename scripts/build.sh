#!/usr/bin/env bash
# Configures and builds into ${NOTAVO_BUILD_DIR:-build}; extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NOTAVO_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
