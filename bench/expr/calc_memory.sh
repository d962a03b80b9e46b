#!/usr/bin/env bash
# Peak memory of notavo-calc on very long expressions (a documented script, not a test).
#
#   bench/expr/calc_memory.sh [notavo-calc] [sizes...]
#
#   notavo-calc   the program (default: $NOTAVO_BUILD_DIR/dist/notavo-calc, else
#                 build/dist/notavo-calc); use an optimised build.
#   sizes         input sizes in bytes (default: 1000000 10000000).
#
# Each input is one line on standard input (an argument of that size is beyond what the
# system passes to a program). Shapes:
#   number       one literal of digits only (too large for a double: a conversion error)
#   string       one string literal: 'aaa…a'
#   sum          1+1+…+1
#   sum-cut      1+1+…+1+ (ends in the middle: a syntax error at the end of the text)
#   parens       ((…(1)…))+((…(1)…))+… with 500 levels, within the nesting bound
#   unclosed     ((…(1+1+…: ")" missing at the end, the error quotes what is there
#   calls        pi()+pi()+…+pi() (a call is no constant: one node per call and per "+")
#   faults       1/0+1/0+…+1/0 (kept for the evaluation, which fails on the first)
# For each: peak resident memory (/usr/bin/time -v), its ratio to the input size, the exit
# status, the size of what was written to standard output and standard error, and the wall
# time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

calc=${1:-${NOTAVO_BUILD_DIR:-$root/build}/dist/notavo-calc}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1000000 10000000)
[[ -x $calc ]] || { echo "no program at $calc" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# repeat TEXT SIZE: TEXT repeated to exactly SIZE bytes, no newline.
# (yes and tr end on a closed pipe, which is not a failure here.)
repeat() { { yes -- "$1" || true; } | { tr -d '\n' || true; } | head -c "$2"; }

make_input() {
    local shape=$1 size=$2 deep
    deep="$(printf '(%.0s' {1..500})1$(printf ')%.0s' {1..500})"
    case $shape in
    number) repeat 1 "$size" ;;
    string) printf "'"; repeat a $((size - 2)); printf "'" ;;
    sum) repeat 1+ $((size - 1)); printf 1 ;;
    sum-cut) repeat 1+ "$size" ;;
    parens) repeat "$deep+" $((size - ${#deep} - 1)) | sed 's/+[^+]*$//'; printf '+%s' "$deep" ;;
    unclosed) printf '((('; repeat 1+ $((size - 4)); printf 1 ;;
    calls) repeat 'pi()+' $((size - 4)) | sed 's/+[^+]*$//'; printf '+pi()' ;;
    faults) repeat '1/0+' $((size - 3)) | sed 's/+[^+]*$//'; printf '+1/0' ;;
    esac
    printf '\n'
}

printf '%-9s %10s %10s %7s %6s %10s %10s %7s\n' shape input peak-KB ratio status stdout stderr seconds
for size in "${sizes[@]}"; do
    for shape in number string sum sum-cut parens unclosed calls faults; do
        make_input "$shape" "$size" >"$work/in"
        bytes=$(stat -c %s "$work/in")
        status=0
        /usr/bin/time -v -o "$work/time" "$calc" <"$work/in" >"$work/out" 2>"$work/err" ||
            status=$?
        peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time")
        printf '%-9s %10d %10d %7.1f %6d %10d %10d %7s\n' "$shape" "$bytes" "$peak" \
            "$(echo "$peak * 1024 / $bytes" | bc -l)" "$status" "$(stat -c %s "$work/out")" \
            "$(stat -c %s "$work/err")" "$wall"
    done
done
