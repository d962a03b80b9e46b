#!/usr/bin/env bash
# Lines per second of notavo-calc reading standard input, against bc on the same lines (a
# documented script, not a test).
#
#   bench/expr/calc_throughput.sh [notavo-calc] [LINES=200000] [RUNS=5]
#
#   notavo-calc   the program (default: $NOTAVO_BUILD_DIR/dist/notavo-calc, else
#                 build/dist/notavo-calc); use an optimised build.
#
# The input is LINES lines of the sums people type for a quick calculation, eight forms in
# turn with numbers that change from line to line: integers, decimals, parentheses, a
# division, a negation. bc (with scale=15, as many decimals as notavo-calc shows) reads the
# same lines. Each program is run RUNS times, alternating which goes first, after one
# untimed run of each; every figure is the whole process, output to /dev/null. Printed: the
# median lines/s of each and the median of the per-pair ratios.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

calc=${1:-${NOTAVO_BUILD_DIR:-$root/build}/dist/notavo-calc}
lines=${2:-200000}
runs=${3:-5}
[[ -x $calc ]] || { echo "no program at $calc" >&2; exit 2; }
command -v bc >/dev/null || { echo "needs bc (Debian package bc)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$lines" 'BEGIN {
    for (i = 0; i < n; i++) {
        a = i % 997 + 1; b = (i * 7) % 1000 + 3; c = i % 89 + 2
        f = i % 8
        if (f == 0) printf "%d+2*%d+%d\n", a, b, c
        else if (f == 1) printf "(%d.5+%d.25)*%d\n", a, b, c
        else if (f == 2) printf "%d/%d\n", b * 8, c
        else if (f == 3) printf "3.14159*%d*%d\n", c, c
        else if (f == 4) printf "(%d+%d)*(%d+4)-%d\n", a, b, c, a
        else if (f == 5) printf "%d*%d\n", b * 100 + a, b * 99 + c
        else if (f == 6) printf "%d/3\n", a
        else printf "%d-%d*2.5\n", a, b
    }
}' >"$work/input"
{ echo "scale=15"; cat "$work/input"; } >"$work/input.bc"

# run_s COMMAND...: wall time of the whole process in seconds (input from $in).
run_s() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" <"$in" >/dev/null || { echo "$* failed on the input" >&2; exit 1; }
    t1=$(date +%s%N)
    echo "scale=6; ($t1 - $t0) / 1000000000" | bc
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

in=$work/input run_s "$calc" >/dev/null
in=$work/input.bc run_s bc >/dev/null
ours=() theirs=() ratios=()
for ((r = 0; r < runs; r++)); do
    if ((r % 2 == 0)); then
        a=$(in=$work/input run_s "$calc"); b=$(in=$work/input.bc run_s bc)
    else
        b=$(in=$work/input.bc run_s bc); a=$(in=$work/input run_s "$calc")
    fi
    ours+=("$(echo "$lines / $a" | bc)")
    theirs+=("$(echo "$lines / $b" | bc)")
    ratios+=("$(echo "scale=2; $b / $a" | bc)")
done
printf 'notavo-calc, %d lines: %s lines/s (median of %d; runs %s)\n' "$lines" \
    "$(printf '%s\n' "${ours[@]}" | median)" "$runs" "${ours[*]}"
printf 'bc, same lines:        %s lines/s (runs %s)\n' \
    "$(printf '%s\n' "${theirs[@]}" | median)" "${theirs[*]}"
printf 'notavo-calc / bc:      %s (median of the pair ratios; pairs %s)\n' \
    "$(printf '%s\n' "${ratios[@]}" | median)" "${ratios[*]}"
