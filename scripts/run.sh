#!/usr/bin/env bash
# Installs what is missing, builds and starts Notavo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" build
export NOTAVO_BUILD_DIR=${NOTAVO_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
dist=$NOTAVO_BUILD_DIR/dist
if [[ ! -x $dist/Notavo ]]; then
    echo "Built into $dist. The notes program itself is not part of this version yet;"
    echo "try the calculator:  $dist/notavo-calc '1+2*3'"
    exit 0
fi
exec "$dist/Notavo" "$@"
