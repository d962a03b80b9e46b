#!/usr/bin/env bash
# Start-up benchmark of the notes program on a real X server (a documented script, not a test).
#
#   bench/app/startup.sh [build-dir] [--runs N] [--no-reference]
#
#   build-dir        where Notavo was built (default: $NOTAVO_BUILD_DIR, else build); the
#                    program is <build-dir>/dist/Notavo. Use an optimised build (the default
#                    RelWithDebInfo is fine).
#   --runs N         timed starts per case (default 5), after one untimed warm-up start.
#   --no-reference   skip the reference editor.
#
# What it measures, each in a private X session (scripts/xsession.sh: Xvfb + icewm) and a
# private network namespace (unshare -n, loopback only), with private NOTAVO_HOME and XDG
# folders that are removed afterwards:
#   - start to mapped window: from launching the program to its top-level window being
#     viewable on the screen, with 1 page, 1,000 pages of 2 KB and 100 pages; median, minimum
#     and maximum of the timed starts. The window is caught without polling delays:
#     `xprop -spy` reports each change of the window manager's client list, and the new
#     client's title and map state are checked at once.
#   - idle memory: VmRSS from /proc/PID/status 2 s after the window of the last start is up
#     (the aim is for 100 pages); the 100-page case runs once more with Qt's GLX
#     integration allowed (QT_XCB_GL_INTEGRATION=xcb_glx instead of the program's "none");
#   - which OpenGL libraries the running program has mapped (/proc/PID/maps) and how much of
#     them is resident (/proc/PID/smaps);
#   - how many starts did not end within 5 s of SIGTERM (they are killed);
#   - FeatherPad, a small Qt text editor from Debian, as a reference (start to mapped, idle
#     memory). When it is not installed and apt-cache offers it, the script installs it with
#     apt-get (as root, saying so first); otherwise that row is skipped.
# Page files are written in the program's own layout: UTF-16LE with BOM; number, title, an
# empty line, the text; CR LF after every line; named {GUID}.txt.
#
# Aims: 1 page about as fast as a small Qt editor (~0.16 s); 1,000 pages at most twice the
# 1-page time; idle memory at most 45 MB with 100 pages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [[ ${1:-} != --inside ]]; then
    # ---- outside: arguments, tools, the reference editor, then the X session --------------
    build=${NOTAVO_BUILD_DIR:-$root/build}
    runs=5
    reference=1
    while (($#)); do
        case "$1" in
            --runs) runs=$2; shift 2 ;;
            --no-reference) reference=0; shift ;;
            -h | --help) sed -n "2,/^set -euo/{/^#/p}" "$0" | cut -c3-; exit 0 ;;
            *) build=$1; shift ;;
        esac
    done
    notavo=$(realpath "$build/dist/Notavo" 2>/dev/null || true)
    if [[ ! -x $notavo ]]; then
        echo "startup: $build/dist/Notavo is missing; build it first (scripts/build.sh)" >&2
        exit 1
    fi
    for tool in Xvfb xprop xwininfo unshare ip stdbuf /usr/bin/python3; do
        if ! command -v "$tool" >/dev/null; then
            echo "startup: $tool is not installed (scripts/setup.sh test installs the X session tools)" >&2
            exit 1
        fi
    done
    if ((reference)) && ! command -v featherpad >/dev/null; then
        candidate=$(apt-cache policy featherpad 2>/dev/null | sed -n 's/^ *Candidate: //p')
        if [[ -n $candidate && $candidate != "(none)" && $(id -u) == 0 ]]; then
            echo "startup: installing FeatherPad $candidate from Debian as the reference editor (apt-get install featherpad)"
            DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends featherpad >/dev/null ||
                echo "startup: FeatherPad could not be installed; the reference row is skipped"
        else
            echo "startup: FeatherPad is not installed and cannot be installed here; the reference row is skipped"
        fi
    fi
    if unshare -n true 2>/dev/null; then
        netns=(unshare -n)
    elif unshare -rn true 2>/dev/null; then
        netns=(unshare -rn)
    else
        echo "startup: creating a network namespace (unshare -n) is not permitted here" >&2
        exit 1
    fi
    echo "startup: $notavo, $runs timed starts per case"
    exec bash "$root/scripts/xsession.sh" -- "${netns[@]}" -- \
        bash "$here/startup.sh" --inside "$notavo" "$runs"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
runs=$3
ip link set lo up
ip route add default dev lo src 127.0.0.1 2>/dev/null || true

tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-bench.XXXXXX")
log=$tmp/programs.log
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
app_pid=""
spy_pid=""
cleanup() {
    local status=$?
    trap - EXIT
    [[ -n $spy_pid ]] && kill "$spy_pid" 2>/dev/null
    [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
    echo "startup: $*" >&2
    [[ -s $log ]] && tail -n 20 "$log" | sed 's/^/  /' >&2
    exit 1
}
now_us() { echo "${EPOCHREALTIME/./}"; }

# Writes <count> pages of about 2 KB into <folder>/Data in the program's page layout.
make_pages() {
    /usr/bin/python3 - "$1/Data" "$2" <<'PY'
import os, sys, uuid
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
lines_pool = [
    "Meeting notes: budget review moved to Thursday 15:00, room B.",
    "会议记录：周四下午三点讨论预算，地点二号会议室。",
    "TODO: send the quarterly report, call the supplier, book train tickets.",
    "待办：发送季度报告，联系供应商，预订火车票。",
]
for number in range(count):
    lines = [str(number), f"页面{number + 1}", ""]
    i = 0
    # Each file ends up at about 2 KB (UTF-16: two bytes per character, CR LF per line).
    while 2 + 2 * sum(len(l) + 2 for l in lines) < 2048 - 2 * 80:
        lines.append(f"{i + 1:3}. {lines_pool[(number + i) % len(lines_pool)]}")
        i += 1
    data = "".join(l + "\r\n" for l in lines).encode("utf-16-le")
    name = "{" + str(uuid.uuid4()).upper() + "}.txt"
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"\xff\xfe" + data)
PY
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
title_matches() { xprop -id "$1" WM_NAME _NET_WM_NAME 2>/dev/null | grep -qE "= \"($2)\"$"; }
ids_of() { grep -o '0x[0-9a-f]*' <<<"$1" || true; }

# start_and_wait <title-regex> <command...> (the regex matches the whole title): launches the command, sets $app_pid and
# $elapsed_us (launch to the first viewable managed window whose title matches).
start_and_wait() {
    local title=$1
    shift
    coproc SPY { exec stdbuf -oL xprop -root -spy _NET_CLIENT_LIST 2>/dev/null; }
    # shellcheck disable=SC2153 # SPY_PID is set by coproc
    spy_pid=$SPY_PID
    local line known id t t0 deadline
    read -r -t 5 line <&"${SPY[0]}" || fail "xprop -spy gave no first line"
    known=" $(ids_of "$line" | tr '\n' ' ') "
    t0=$(now_us)
    "$@" >>"$log" 2>&1 &
    app_pid=$!
    elapsed_us=""
    while [[ -z $elapsed_us ]]; do
        read -r -t 60 line <&"${SPY[0]}" || fail "no window titled '$title' within 60 s: $*"
        t=$(now_us)
        for id in $(ids_of "$line"); do
            [[ $known == *" $id "* ]] && continue
            known+="$id "
            deadline=$((t + 2000000))
            until title_matches "$id" "$title"; do
                (($(now_us) < deadline)) || continue 2
                sleep 0.002
            done
            until viewable "$id"; do
                (($(now_us) < deadline)) || fail "window $id never became viewable"
                sleep 0.001
                t=$(now_us)
            done
            elapsed_us=$((t - t0))
            break
        done
    done
    kill "$spy_pid" 2>/dev/null || true
    wait "$spy_pid" 2>/dev/null || true
    spy_pid=""
}

stop_app() {
    kill -TERM "$app_pid" 2>/dev/null || true
    local deadline=$(($(now_us) + 5000000))
    while kill -0 "$app_pid" 2>/dev/null && (($(now_us) < deadline)); do
        sleep 0.02
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        case_unclean=$((case_unclean + 1))
        kill -KILL "$app_pid" 2>/dev/null || true
    fi
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
gl_pattern='(libGL|libEGL|libOpenGL|libgbm|_dri[.]so|libLLVM|libglapi|glx-integration|egl-integration)'
gl_libraries() {
    local names resident
    names=$(grep -oE "[^/ ]*${gl_pattern}[^ ]*" "/proc/$1/maps" 2>/dev/null | sort -u | tr '\n' ' ')
    # Resident memory of those mappings, from smaps.
    resident=$(awk -v re="$gl_pattern" '/^[0-9a-f]+-[0-9a-f]+ / {gl = ($0 ~ re)} gl && /^Rss:/ {kb += $2}
        END {print kb + 0}' "/proc/$1/smaps" 2>/dev/null)
    [[ -n $names ]] && echo "${names}(${resident} KB resident)"
}

median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }
ms() { printf '%d.%03d' $(($1 / 1000000)) $(($1 / 1000 % 1000)); }

rows=()
gl_notes=()
term_notes=()
# bench_case <label> <title-regex> <measure rss: 0/1> <prepare-command> -- <command...>
bench_case() {
    local label=$1 title=$2 want_rss=$3 prepare=$4
    shift 5
    local times=() i rss="-" gl=""
    case_unclean=0
    for ((i = 0; i <= runs; i++)); do
        eval "$prepare"
        start_and_wait "$title" "$@"
        if ((i == runs && want_rss)); then
            sleep 2
            rss=$(($(rss_kb "$app_pid") / 1024))
            gl=$(gl_libraries "$app_pid")
        fi
        stop_app
        ((i == 0)) || times+=("$elapsed_us") # the first start only warms the caches
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    rows+=("$(printf '%-52s %9s %9s %9s %8s' "$label" \
        "$(ms "$(median <<<"${times[*]}")")" "$(ms "$(head -n 1 <<<"$sorted")")" \
        "$(ms "$(tail -n 1 <<<"$sorted")")" "$rss")")
    [[ -n $gl ]] && gl_notes+=("$label: $gl")
    ((case_unclean == 0)) ||
        term_notes+=("$label: $case_unclean of $((runs + 1)) starts did not end within 5 s of SIGTERM (killed)")
    printf '  %-52s done\n' "$label"
}

echo "generating page files ..."
for n in 1 100 1000; do
    mkdir -p "$tmp/home$n"
    make_pages "$tmp/home$n" "$n"
done
echo "  $(du -sk "$tmp/home1000/Data" | cut -f1) KB in $(find "$tmp/home1000/Data" -name '*.txt' | wc -l) files for 1,000 pages"

# Every start finds the same files: the settings of the previous start are removed.
fresh() { rm -f "$NOTAVO_HOME/Config.ini" "$XDG_CONFIG_HOME/autostart/Notavo.desktop"; }

export NOTAVO_HOME=$tmp/home1
bench_case "Notavo, 1 page" 'Notavo' 1 fresh -- "$notavo"
export NOTAVO_HOME=$tmp/home1000
bench_case "Notavo, 1,000 pages of 2 KB" 'Notavo' 1 fresh -- "$notavo"
export NOTAVO_HOME=$tmp/home100
bench_case "Notavo, 100 pages" 'Notavo' 1 fresh -- "$notavo"
bench_case "Notavo, 100 pages, QT_XCB_GL_INTEGRATION=xcb_glx" 'Notavo' 1 fresh -- \
    env QT_XCB_GL_INTEGRATION=xcb_glx "$notavo"
unset NOTAVO_HOME
if command -v featherpad >/dev/null; then
    fp_version=$(featherpad --version 2>/dev/null | head -n 1 | grep -oE "[0-9.]+" | head -n 1)
    fp_qt=$(ldd "$(command -v featherpad)" 2>/dev/null | grep -oE 'libQt[56]Core' | head -n 1 | tr -dc 56)
    bench_case "FeatherPad $fp_version (Qt ${fp_qt:-?}), empty page" \
        'Untitled|.*FeatherPad.*' 1 "rm -rf '$XDG_CONFIG_HOME/featherpad'" -- featherpad --standalone
fi

echo
printf '%-52s %9s %9s %9s %8s\n' "case" "median s" "min s" "max s" "RSS MB"
printf '%s\n' "${rows[@]}"
echo
echo "OpenGL libraries mapped 2 s after start:"
for note in "${gl_notes[@]}"; do
    echo "  $note"
done
if ((${#term_notes[@]})); then
    echo "Ending by SIGTERM:"
    printf '  %s\n' "${term_notes[@]}"
fi
echo "Qt $(/usr/bin/python3 -c 'import os; print(os.path.realpath("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6").rsplit(".so.", 1)[1])' 2>/dev/null), $(nproc) CPU(s), Xvfb + icewm"
