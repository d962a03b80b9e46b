# Helpers of the scripts in bench/app: checking what they need and entering their X session
# (scripts/xsession.sh) from outside; inside, a scratch folder and the programs' start, watch
# and stop.
# shellcheck shell=bash
app_pid=""
spy_pid=""
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# needs <script name> <build-dir> <programs...>: ends the script unless each program (a path
# below build-dir) is built and the tools of the session are installed.
needs() {
    local name=$1 build=$2 f tool
    shift 2
    for f in "$@"; do
        [[ -x $build/$f ]] || { echo "$name: $build/$f is missing; build it first" >&2; exit 1; }
    done
    for tool in Xvfb xprop xwininfo unshare stdbuf /usr/bin/python3; do
        command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
    done
}

# enter_session <script> <arguments...>: runs the script again inside a private X session and
# a network namespace of its own (a messenger that starts announces itself only there).
enter_session() {
    local netns=(unshare -n)
    unshare -n true 2>/dev/null || netns=(unshare -rn)
    exec bash "$bench_root/scripts/xsession.sh" -- "${netns[@]}" -- bash "$@"
}

# start_scratch: inside the session, the loopback up; $tmp, a scratch folder, with $log for the
# programs' output and private XDG folders. However the script ends, a program it left
# running is killed and the folder removed.
start_scratch() {
    ip link set lo up 2>/dev/null || true
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-bench.XXXXXX")
    log=$tmp/programs.log
    export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    trap bench_cleanup EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
}
bench_cleanup() {
    local status=$?
    trap - EXIT
    [[ -n $spy_pid ]] && kill "$spy_pid" 2>/dev/null
    [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$tmp"
    exit "$status"
}

fail() {
    echo "bench: $*" >&2
    [[ -s $log ]] && tail -n 20 "$log" | sed 's/^/  /' >&2
    exit 1
}
now_us() { echo "${EPOCHREALTIME/./}"; }

# make_pages <folder> <count>: <count> pages of about 2 KB in <folder>/Data, in the program's
# page layout: UTF-16LE with BOM; number, title, an empty line, the text; CR LF after every
# line; named {GUID}.txt.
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

# make_big_page <folder> <megabytes>: one page file of that size in <folder>/Data, of short
# lines (16 characters with CR LF, Chinese and Latin).
make_big_page() {
    /usr/bin/python3 - "$1/Data" "$2" <<'PY'
import os, sys
folder, mb = sys.argv[1], float(sys.argv[2])
os.makedirs(folder, exist_ok=True)
count = int(mb * 1024 * 1024 / 32)
with open(os.path.join(folder, "{0B5C2D1E-0000-4000-8000-000000000001}.txt"), "wb") as f:
    f.write(b"\xff\xfe" + "0\r\n大页面\r\n\r\n".encode("utf-16-le"))
    chunk = []
    for i in range(count):
        chunk.append(f"{i:07d} 记事 abc\r\n")
        if len(chunk) == 65536:
            f.write("".join(chunk).encode("utf-16-le"))
            chunk = []
    f.write("".join(chunk).encode("utf-16-le"))
PY
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
title_matches() { xprop -id "$1" WM_NAME _NET_WM_NAME 2>/dev/null | grep -qE "= \"($2)\"$"; }
ids_of() { grep -o '0x[0-9a-f]*' <<<"$1" || true; }

# start_and_wait <title-regex> <command...> (the regex matches the whole title): launches the
# command, sets $app_pid, $window (the window's id), $launched_us and $elapsed_us (launch to
# the first viewable managed window whose title matches). The window is caught without
# polling delays: `xprop -spy` reports each change of the window manager's client list, and
# the new client's title and map state are checked at once.
start_and_wait() {
    local title=$1
    shift
    coproc SPY { exec stdbuf -oL xprop -root -spy _NET_CLIENT_LIST 2>/dev/null; }
    # shellcheck disable=SC2153 # SPY_PID is set by coproc
    spy_pid=$SPY_PID
    local line known id t deadline
    read -r -t 5 line <&"${SPY[0]}" || fail "xprop -spy gave no first line"
    known=" $(ids_of "$line" | tr '\n' ' ') "
    launched_us=$(now_us)
    "$@" >>"$log" 2>&1 &
    app_pid=$!
    elapsed_us=""
    while [[ -z $elapsed_us ]]; do
        read -r -t 120 line <&"${SPY[0]}" || fail "no window titled '$title' within 120 s: $*"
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
            elapsed_us=$((t - launched_us))
            window=$id
            break
        done
    done
    kill "$spy_pid" 2>/dev/null || true
    wait "$spy_pid" 2>/dev/null || true
    spy_pid=""
}

# Ends the program with SIGTERM; counts in $case_unclean the ones that needed SIGKILL after 5 s.
stop_app() {
    kill -TERM "$app_pid" 2>/dev/null || true
    local deadline=$(($(now_us) + 5000000))
    while kill -0 "$app_pid" 2>/dev/null && (($(now_us) < deadline)); do
        sleep 0.02
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        case_unclean=$((${case_unclean:-0} + 1))
        kill -KILL "$app_pid" 2>/dev/null || true
    fi
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ms() { printf '%d.%03d' $(($1 / 1000000)) $(($1 / 1000 % 1000)); }
