#!/usr/bin/env bash
# sed over the same 10-million-character page that bench_searchreplace replaces in, as the
# yardstick for Replace All. Usage: bench/core/replace_all_vs_sed.sh [build-dir] [runs]
# Prints sed's best time of each case, then runs the benchmark's matching cases.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/page.txt" <<'PY'
import sys
parts, n, i = [], 0, 0
while n < 10_000_000:
    line = f"line {i}: the quick brown fox jumps over the lazy dog\r\n"
    parts.append(line); n += len(line); i += 1
open(sys.argv[1], "w", newline="").write("".join(parts)[:10_000_000])
PY
best() { # best wall time in ms of running "$@" $runs times
    local b=999999
    for _ in $(seq "$runs"); do
        local s e
        s=$(date +%s%N)
        "$@" >/dev/null
        e=$(date +%s%N)
        b=$(((e - s) / 1000000 < b ? (e - s) / 1000000 : b))
    done
    echo "$b"
}
export LC_ALL=C.UTF-8
for expr in 's/fox/cat/g' 's/FOX/cat/gI' 's/o/0/g' 's/O/0/gI' 's/zebra/cat/gI'; do
    printf 'sed %-14s %5s ms\n' "$expr" "$(best sed "$expr" "$work/page.txt")"
done
"$build/bench/core/bench_searchreplace" --benchmark_repetitions=1
