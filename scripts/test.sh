#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors, checks formatting and runs
# the whole suite through CTest; arguments go to CTest. The benchmarks are built too with
# NOTAVO_BENCH=ON (scripts/setup.sh bench installs Google Benchmark).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
groups=(test)
[[ ${NOTAVO_BENCH:-OFF} == ON ]] && groups+=(bench)
bash scripts/setup.sh "${groups[@]}"
bash scripts/check-format.sh
export NOTAVO_BUILD_DIR=${NOTAVO_BUILD_DIR:-$root/build}
bash scripts/build.sh -DNOTAVO_WERROR=ON -DNOTAVO_TESTS=ON -DNOTAVO_BENCH="${NOTAVO_BENCH:-OFF}"
cd "$NOTAVO_BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
