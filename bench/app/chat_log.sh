#!/usr/bin/env bash
# The messenger window with a long conversation log on a real X server (a documented script,
# not a test).
#
#   bench/app/chat_log.sh [build-dir] [--mb SIZE] [--runs N] [--watch SECONDS]
#
#   build-dir        where Notavo and the benchmarks were built (default: $NOTAVO_BUILD_DIR,
#                    else build); needs <build-dir>/dist/Notavo and bench/app's notavo-xping
#                    (-DNOTAVO_BENCH=ON).
#   --mb SIZE        the size of chat.txt in MB (default 50: about 450,000 lines of talk,
#                    UTF-16 as the program stores it).
#   --runs N         starts of each case (default 3), alternating which goes first.
#   --watch SECONDS  how long each start is watched (default 10).
#
# Each start, in a private X session (Xvfb + icewm) and network namespace with private
# NOTAVO_HOME and XDG folders: Notavo starts with the messenger on and its window shown at
# start, once with an empty chat.txt and once with the long one, and the messenger window
# ("Notavo-信使") is watched (bench/app/watch_program.py) for
#   mapped: launch to the window being viewable;
#   usable: the answer to the first window-manager ping after which every ping is answered
#           within 100 ms;
#   idle:   the moment after which the program uses under 3 % of a core over a second;
#   peak:   the program's peak resident memory.
# Goals: the long log at most 2 × the empty log's times, and a peak of at most 200 MB.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/app/bench_lib.sh
source "$here/bench_lib.sh"

if [[ ${1:-} != --inside ]]; then
    build=${NOTAVO_BUILD_DIR:-$root/build}
    mb=50 runs=3 watch=10
    while (($#)); do
        case "$1" in
            --mb) mb=$2; shift 2 ;;
            --runs) runs=$2; shift 2 ;;
            --watch) watch=$2; shift 2 ;;
            -h | --help) sed -n "2,/^set -euo/{/^#/p}" "$0" | cut -c3-; exit 0 ;;
            *) build=$1; shift ;;
        esac
    done
    build=$(realpath "$build")
    needs chat_log "$build" dist/Notavo bench/app/notavo-xping
    enter_session "$here/chat_log.sh" --inside "$build" "$mb" "$runs" "$watch"
fi

build=$2 mb=$3 runs=$4 watch=$5
start_scratch

# make_chat <file> <megabytes>: a conversation log of lines as the messenger writes them.
make_chat() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
path, mb = sys.argv[1], float(sys.argv[2])
size = int(mb * 1024 * 1024)
talk = ["明天上午十点的会议改到三楼会议室，请大家准时参加。",
        "OK, I will send the report before lunch.",
        "收到，文件已经放在共享文件夹里了。",
        "Could you check the budget sheet again? 数字好像不对。"]
with open(path, "wb") as f:
    f.write(b"\xff\xfe")
    written, i, chunk = 2, 0, []
    while written < size:
        line = f"同事{i % 7}({10 + i // 3600 % 12:02d}:{i // 60 % 60:02d}:{i % 60:02d}):\r\n  {talk[i % 4]}\r\n"
        data = line.encode("utf-16-le")
        chunk.append(data)
        written += len(data)
        i += 1
        if len(chunk) == 4096:
            f.write(b"".join(chunk))
            chunk = []
    f.write(b"".join(chunk))
PY
}

homes=("$tmp/empty" "$tmp/long")
mkdir -p "${homes[@]}"
printf '\xff\xfe' >"${homes[0]}/chat.txt"
make_chat "${homes[1]}/chat.txt" "$mb"
echo "chat_log: chat.txt of $(($(stat -c %s "${homes[1]}/chat.txt") / 1024 / 1024)) MB; $runs starts each, watched for $watch s"

declare -A rows
# watch_case <index> <label>
watch_case() {
    local c=$1 label=$2
    export NOTAVO_HOME=${homes[c]}
    printf '[Messager]\nMessager=1\nHideOnStart=0\n' >"$NOTAVO_HOME/Config.ini"
    start_and_wait "Notavo-信使" "$build/dist/Notavo"
    local usable idle peak
    read -r usable idle peak < <(/usr/bin/python3 "$here/watch_program.py" "$app_pid" "$window" \
        "$build/bench/app/notavo-xping" "$watch" "$launched_us")
    stop_app
    rows[$c]+="$(printf '%-28s %8s %8s %8s %9s' "$label" "$(ms "$elapsed_us")" "$usable" "$idle" \
        "$((peak / 1024))")"$'\n'
}

for ((r = 0; r < runs; r++)); do
    if ((r % 2 == 0)); then
        watch_case 0 "empty chat.txt"
        watch_case 1 "chat.txt of $mb MB"
    else
        watch_case 1 "chat.txt of $mb MB"
        watch_case 0 "empty chat.txt"
    fi
done

echo
printf '%-28s %8s %8s %8s %9s\n' "messenger window" "mapped s" "usable s" "idle s" "peak MB"
printf '%s' "${rows[0]}" "${rows[1]}"
echo "(goals: the long log at most 2 × the empty one, peak at most 200 MB; $(nproc) CPUs, Xvfb + icewm)"
