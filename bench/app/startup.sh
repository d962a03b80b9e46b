#!/usr/bin/env bash
# Start-up time and idle memory of the notes program on a real X server, against a minimal
# Qt window (a documented script, not a test).
#
#   bench/app/startup.sh [build-dir] [--runs N] [--pages N] [--no-reference]
#
#   build-dir        where Notavo and the benchmarks were built (default: $NOTAVO_BUILD_DIR,
#                    else build); needs <build-dir>/dist/Notavo and bench/app's
#                    notavo-minimal-window (-DNOTAVO_BENCH=ON). Use an optimised build.
#   --runs N         rounds (default 7), after one untimed round that warms the caches.
#   --pages N        the many-pages case (default 10000 pages of 2 KB).
#   --no-reference   skip FeatherPad.
#
# Each round starts, in turn and in an order that rotates from round to round, each case
# below once, in a private X session (scripts/xsession.sh: Xvfb + icewm) and network
# namespace, with private NOTAVO_HOME and XDG folders that are removed afterwards:
#   - the minimal Qt window: Qt's plain-text editor alone, showing the same one page
#     (bench/app/MinimalWindow.cpp) — the reference;
#   - Notavo with one page;
#   - Notavo with N pages of 2 KB;
#   - FeatherPad, a small Qt text editor from Debian, when it is installed.
# Start to mapped window: from launching the program to its top-level window being viewable
# (`xprop -spy` on the window manager's client list, no polling delay). Idle memory: VmRSS
# 3 s after the window is up. Ratios are taken round by round (each case against the
# minimal window of the same round), and their median printed with their range.
# Aims: one page at most 1.1 × the minimal window's start and 1.15 × its idle memory; N
# pages at most 2 × the one-page start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/app/bench_lib.sh
source "$here/bench_lib.sh"

if [[ ${1:-} != --inside ]]; then
    build=${NOTAVO_BUILD_DIR:-$root/build}
    runs=7 pages=10000 reference=1
    while (($#)); do
        case "$1" in
            --runs) runs=$2; shift 2 ;;
            --pages) pages=$2; shift 2 ;;
            --no-reference) reference=0; shift ;;
            -h | --help) sed -n "2,/^set -euo/{/^#/p}" "$0" | cut -c3-; exit 0 ;;
            *) build=$1; shift ;;
        esac
    done
    build=$(realpath "$build")
    needs startup "$build" dist/Notavo bench/app/notavo-minimal-window
    ((reference)) && ! command -v featherpad >/dev/null &&
        echo "startup: FeatherPad is not installed; its row is skipped"
    echo "startup: $build, $runs rounds"
    enter_session "$here/startup.sh" --inside "$build" "$runs" "$pages" "$reference"
fi

build=$2 runs=$3 pages=$4 reference=$5
start_scratch

echo "generating page files ..."
make_pages "$tmp/one" 1
make_pages "$tmp/many" "$pages"
one_page=$(echo "$tmp"/one/Data/*.txt)

# The cases: label, window title, command (run with NOTAVO_HOME set by the case).
labels=("minimal Qt window, one page" "Notavo, 1 page" "Notavo, $pages pages of 2 KB")
titles=(Minimal Notavo Notavo)
homes=("$tmp/one" "$tmp/one" "$tmp/many")
commands=("$build/bench/app/notavo-minimal-window $one_page" "$build/dist/Notavo" "$build/dist/Notavo")
if ((reference)) && command -v featherpad >/dev/null; then
    labels+=("FeatherPad, empty page") titles+=('Untitled|.*FeatherPad.*') homes+=("$tmp/one")
    commands+=("featherpad --standalone")
fi
n=${#labels[@]}
declare -A start_us rss_kb

for ((r = 0; r <= runs; r++)); do
    for ((k = 0; k < n; k++)); do
        c=$(((k + r) % n))
        export NOTAVO_HOME=${homes[c]}
        rm -f "$NOTAVO_HOME/Config.ini" "$XDG_CONFIG_HOME/autostart/Notavo.desktop"
        rm -rf "$XDG_CONFIG_HOME/featherpad"
        # shellcheck disable=SC2086 # the command is split on purpose
        start_and_wait "${titles[c]}" ${commands[c]}
        sleep 3
        start_us[$r,$c]=$elapsed_us
        rss_kb[$r,$c]=$(rss_kb "$app_pid")
        stop_app
    done
done

echo
printf '%-36s %9s %9s %9s %8s   %s\n' "case" "median s" "min s" "max s" "RSS MB" \
    "ratios to the minimal window: start (range); memory (range)"
for ((c = 0; c < n; c++)); do
    times=() mems=() tr=() mr=()
    for ((r = 1; r <= runs; r++)); do
        times+=("${start_us[$r,$c]}")
        mems+=("${rss_kb[$r,$c]}")
        tr+=("$(echo "scale=3; ${start_us[$r,$c]} / ${start_us[$r,0]}" | bc)")
        mr+=("$(echo "scale=3; ${rss_kb[$r,$c]} / ${rss_kb[$r,0]}" | bc)")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    printf '%-36s %9s %9s %9s %8s   %s (%s-%s); %s (%s-%s)\n' "${labels[c]}" \
        "$(ms "$(median <<<"${times[*]}" | cut -d. -f1)")" "$(ms "$(head -n 1 <<<"$sorted")")" \
        "$(ms "$(tail -n 1 <<<"$sorted")")" \
        "$(echo "scale=1; $(median <<<"${mems[*]}") / 1024" | bc)" \
        "$(median <<<"${tr[*]}")" "$(printf '%s\n' "${tr[@]}" | sort -g | head -n 1)" \
        "$(printf '%s\n' "${tr[@]}" | sort -g | tail -n 1)" \
        "$(median <<<"${mr[*]}")" "$(printf '%s\n' "${mr[@]}" | sort -g | head -n 1)" \
        "$(printf '%s\n' "${mr[@]}" | sort -g | tail -n 1)"
done
# The many-pages start against the one-page start, round by round.
pr=()
for ((r = 1; r <= runs; r++)); do
    pr+=("$(echo "scale=3; ${start_us[$r,2]} / ${start_us[$r,1]}" | bc)")
done
echo "Notavo, $pages pages / 1 page, start: $(median <<<"${pr[*]}") ($(printf '%s\n' "${pr[@]}" | sort -g | head -n 1)-$(printf '%s\n' "${pr[@]}" | sort -g | tail -n 1))"
echo "Qt $(/usr/bin/python3 -c 'import os; print(os.path.realpath("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6").rsplit(".so.", 1)[1])' 2>/dev/null), $(nproc) CPU(s), Xvfb + icewm"
