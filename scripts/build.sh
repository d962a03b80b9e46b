#!/usr/bin/env bash
# Configures and builds into ${NOTAVO_BUILD_DIR:-build}; extra arguments go to CMake.
#
#   scripts/build.sh [--programs] [CMake options...]
#
# --programs builds only what a user runs, the distribution folder build/dist (Notavo, Setup,
# notavo-calc, notavo-rendezvous, libdeskhook.so), and none of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NOTAVO_BUILD_DIR:-$root/build}
targets=()
if [[ ${1:-} == --programs ]]; then
    shift
    targets=(--target Notavo Setup notavo-calc notavo-rendezvous deskhook)
fi
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" "${targets[@]}"
