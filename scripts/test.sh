#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors, checks formatting and runs
# the whole suite through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh test
bash scripts/check-format.sh
export NOTAVO_BUILD_DIR=${NOTAVO_BUILD_DIR:-$root/build}
bash scripts/build.sh -DNOTAVO_WERROR=ON -DNOTAVO_TESTS=ON
cd "$NOTAVO_BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
