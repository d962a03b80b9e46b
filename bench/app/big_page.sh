#!/usr/bin/env bash
# A very large page on a real X server (a documented script, not a test).
#
#   bench/app/big_page.sh [build-dir] [--mb SIZE] [--runs N] [--watch SECONDS] [--no-reference]
#
#   build-dir        where Notavo and the benchmarks were built (default: $NOTAVO_BUILD_DIR,
#                    else build); needs <build-dir>/dist/Notavo and, from bench/app,
#                    notavo-xping and notavo-minimal-window (-DNOTAVO_BENCH=ON).
#   --mb SIZE        the page file's size in MB (default 50: 1.6 million lines of 16
#                    characters, UTF-16 as the program stores pages).
#   --runs N         starts of each program (default 3), alternating which goes first.
#   --watch SECONDS  how long each start is watched (default 10; the reference gets 6 times
#                    as long).
#   --no-reference   skip Qt's plain editor.
#
# Each start, in a private X session (Xvfb + icewm) and network namespace with private
# NOTAVO_HOME and XDG folders: the program is launched with the page as its only page, and
# watched (bench/app/watch_program.py) for
#   mapped: launch to the window being viewable;
#   usable: the answer to the first window-manager ping after which every ping is answered
#           within 100 ms (its event loop takes input);
#   idle:   the moment after which it uses under 3 % of a core over a second;
#   peak:   its peak resident memory, also as a multiple of the page file's size.
# The reference is notavo-minimal-window, Qt's QPlainTextEdit given the same text.
# Goals: usable within 2 s, idle within 3 s, peak at most 4 × the file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/app/bench_lib.sh
source "$here/bench_lib.sh"

if [[ ${1:-} != --inside ]]; then
    build=${NOTAVO_BUILD_DIR:-$root/build}
    mb=50 runs=3 watch=10 reference=1
    while (($#)); do
        case "$1" in
            --mb) mb=$2; shift 2 ;;
            --runs) runs=$2; shift 2 ;;
            --watch) watch=$2; shift 2 ;;
            --no-reference) reference=0; shift ;;
            -h | --help) sed -n "2,/^set -euo/{/^#/p}" "$0" | cut -c3-; exit 0 ;;
            *) build=$1; shift ;;
        esac
    done
    build=$(realpath "$build")
    needs big_page "$build" dist/Notavo bench/app/notavo-xping bench/app/notavo-minimal-window
    enter_session "$here/big_page.sh" --inside "$build" "$mb" "$runs" "$watch" "$reference"
fi

build=$2 mb=$3 runs=$4 watch=$5 reference=$6
start_scratch

export NOTAVO_HOME=$tmp/home
make_big_page "$NOTAVO_HOME" "$mb"
page=$(echo "$NOTAVO_HOME"/Data/*.txt)
page_kb=$(($(stat -c %s "$page") / 1024))
lines=$(($(stat -c %s "$page") / 32))
echo "big_page: a page file of $((page_kb / 1024)) MB ($lines lines); $runs starts each, watched for $watch s"

rows=()
# watch_case <label> <title-regex> <seconds> <command...>
watch_case() {
    local label=$1 title=$2 seconds=$3
    shift 3
    rm -f "$NOTAVO_HOME/Config.ini"
    start_and_wait "$title" "$@"
    local usable idle peak
    read -r usable idle peak < <(/usr/bin/python3 "$here/watch_program.py" "$app_pid" "$window" \
        "$build/bench/app/notavo-xping" "$seconds" "$launched_us")
    stop_app
    rows+=("$(printf '%-40s %8s %8s %8s %9s %7s' "$label" "$(ms "$elapsed_us")" "$usable" "$idle" \
        "$((peak / 1024))" "$(echo "scale=2; $peak / $page_kb" | bc)")")
}

for ((r = 0; r < runs; r++)); do
    if ((reference && r % 2 == 1)); then
        watch_case "Qt's QPlainTextEdit (reference)" Minimal $((watch * 6)) \
            "$build/bench/app/notavo-minimal-window" "$page"
    fi
    watch_case "Notavo" Notavo "$watch" "$build/dist/Notavo"
    if ((reference && r % 2 == 0)); then
        watch_case "Qt's QPlainTextEdit (reference)" Minimal $((watch * 6)) \
            "$build/bench/app/notavo-minimal-window" "$page"
    fi
done

echo
printf '%-40s %8s %8s %8s %9s %7s\n' "start" "mapped s" "usable s" "idle s" "peak MB" "× file"
printf '%s\n' "${rows[@]}" | sort -s -k1,1
echo "(goals: usable within 2 s, idle within 3 s, peak at most 4 × the file; $(nproc) CPUs, Xvfb + icewm)"
