#!/usr/bin/env bash
# Fails when any C++ file of the tree differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -v '^build' || true)
[ -z "$files" ] && exit 0
if ! echo "$files" | xargs clang-format --dry-run --Werror 2>/tmp/notavo-format.$$; then
    head -n 40 /tmp/notavo-format.$$
    rm -f /tmp/notavo-format.$$
    echo "Formatting drift: run  clang-format -i \$(git ls-files '*.h' '*.cpp')" >&2
    exit 1
fi
rm -f /tmp/notavo-format.$$
echo "format: ok"
