#!/usr/bin/env bash
# Makes the README's pictures of Notavo in use, cropped to the windows:
#
#   scripts/readme-pictures.sh [build-dir] [output-folder]   (defaults: build, docs/images)
#
#   notes-pages.png        several pages of real notes and a quick calculation (Ctrl+Enter)
#   reminders-desktop.png  the first page's reminder lines (highlighted) and the same page
#                          drawn on the desktop
#   messenger-offer.png    the messenger: a conversation and an offered folder
#
# Two programs (张三 and 李四) run on two hosts of the namespaced lab (scripts/lab/lab.sh,
# root only) and share one X session (Xvfb + icewm); everything is typed with xdotool. The
# pages are written as page files before the start; the dates are relative to today, so the
# reminder lines are always ahead.
set -euo pipefail
[[ -n ${PICTURES_TRACE:-} ]] && set -x
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ ${1:-} != --inside ]]; then
    build=$(realpath "${1:-$root/build}")
    out=$(realpath -m "${2:-$root/docs/images}")
    [[ -x $build/dist/Notavo ]] || { echo "no $build/dist/Notavo: build first" >&2; exit 1; }
    mkdir -p "$out"
    exec bash "$root/scripts/xsession.sh" --size 1024x768x24 -- bash "$0" --inside "$build" "$out"
fi

build=$2
out=$3
notavo=$build/dist/Notavo
# shellcheck source=scripts/lab/lab.sh
source "$root/scripts/lab/lab.sh"
lab_up 2 || exit $?
tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-pictures.XXXXXX")
pids=()
finish() {
    local status=$? pid
    trap - EXIT
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    sleep 1
    lab_down || true
    rm -rf "$tmp"
    exit "$status"
}
trap finish EXIT
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$tmp/no-system-bus

utf16_file() { # file, text with \r\n line ends
    {
        printf '\xff\xfe'
        printf '%b' "$2" | iconv -f UTF-8 -t UTF-16LE
    } >"$1"
}
page() { # home number title lines...
    local home=$1 number=$2 title=$3 text="" line
    shift 3
    for line in "$@"; do text+="$line\r\n"; done
    mkdir -p "$home/Data"
    utf16_file "$home/Data/$title.txt" "$number\r\n$title\r\n\r\n$text"
}

tomorrow=$(date -d '+1 day' +%Y-%m-%d)
later=$(date -d '+3 days' +%Y-%m-%d)
yesterday=$(date -d '-1 day' +%Y-%m-%d)

h1=$tmp/h1
h2=$tmp/h2
for h in "$h1" "$h2"; do mkdir -p "$h/home" "$h/config" "$h/data" "$h/run"; done
chmod 0700 "$h1/run" "$h2/run"
utf16_file "$h1/home/Config.ini" '[Messager]\r\nHideOnStart=True\r\n'
utf16_file "$h1/home/MSGConfig.ini" '[Messager]\r\nUserName=张三\r\n'
utf16_file "$h2/home/Config.ini" '[Messager]\r\nHideOnStart=False\r\n[Desktop]\r\nOnDesktop=False\r\n'
utf16_file "$h2/home/MSGConfig.ini" '[Messager]\r\nUserName=李四\r\n'
page "$h1/home" 0 备忘 "本周要事" "-" "交季度报告 @$tomorrow 17:00" "部门例会 @$later 09:30" \
    "订会议室 @$yesterday 10:00√" "给王经理回电话 @$yesterday 15:00√" "-" "常用电话：客服 8008-123-456"
page "$h1/home" 1 工作 "季度报告提纲" "1. 销售额对比（一季度 / 二季度）" "2. 新客户名单" \
    "3. 下季度计划" "" "差旅费（北京出差）：" "火车票 553，住宿 2 晚 × 380，餐费 215" ""
page "$h1/home" 2 会议记录 "12月14日 部门例会" "- 年终总结下周五前交" "- 新系统培训安排在月底" \
    "- 元旦值班表由李四整理"
page "$h1/home" 3 购物 "打印纸 A4 五包" "白板笔（黑、红）" "订书钉"
mkdir -p "$h1/offer/季度报告/附件"
printf '季度报告正文\r\n' >"$h1/offer/季度报告/季度报告.txt"
printf '销售明细\r\n' >"$h1/offer/季度报告/附件/销售明细.csv"

start() { # host home cwd arguments...
    local host=$1 home=$2 cwd=$3
    shift 3
    ip netns exec "$LAB-$host" env -C "$cwd" NOTAVO_HOME="$home/home" \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        "$notavo" "$@" >>"$tmp/notavo.log" 2>&1 &
    pids+=($!)
}
window_of() { # pid title
    timeout 20 xdotool search --sync --all --onlyvisible --pid "$1" --name "^$2\$" | head -n 1
}
activate() {
    local _
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && return 0
        timeout 2 xdotool windowactivate --sync "$1" 2>/dev/null || true
    done
}
type_slowly() { xdotool type --delay 90 -- "$1"; } # Chinese needs a slow pace
client_xy() { # window x y -> screen point at that client offset
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$((X + $2)) $((Y + $3))"
}
# The window with its frame, as it shows on the screen.
picture() { # window file
    local left right top bottom extents
    eval "$(xdotool getwindowgeometry --shell "$1")"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"${extents:-0 0 0 0}"
    import -window root -crop "$((WIDTH + left + right))x$((HEIGHT + top + bottom))+$((X - left))+$((Y - top))" \
        +repage "$out/$2"
    echo "wrote $out/$2"
}

start h1 "$h1" "$h1/offer/季度报告"
notes=$(window_of "${pids[0]}" Notavo)
sleep 7 # its own online notice has gone

# ---- several pages and a quick calculation -------------------------------------------------
activate "$notes"
xdotool key alt+2 ctrl+End
xdotool type --delay 30 "553+2*380+215"
xdotool key ctrl+Return
sleep 0.5
picture "$notes" notes-pages.png

# ---- the reminders and the desktop -----------------------------------------------------------
xdotool key alt+1 ctrl+Home
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$notes")"
import -window root -crop "$((1024 - X + 40))x$((Y + HEIGHT + 10))+$((X - 40))+0" +repage \
    "$out/reminders-desktop.png"
echo "wrote $out/reminders-desktop.png"

# ---- the messenger: a conversation and an offered folder ------------------------------------
start h2 "$h2" "$tmp" /min
mine=$(window_of "${pids[1]}" 'Notavo-信使') # 李四's
sleep 1
say_to() { # window name text: ticks the name through the search box, then sends the text
    activate "$1"
    # shellcheck disable=SC2046 # "X Y"
    xdotool mousemove $(client_xy "$1" 120 178) click 1 # the search box
    type_slowly "$2"
    xdotool key Return
    # shellcheck disable=SC2046
    xdotool mousemove $(client_xy "$1" 290 240) click 1 # the input box
    type_slowly "$3"
    xdotool key ctrl+Return
    sleep 1
}
say_to "$mine" 张三 "张三，下午三点开会，记得带上季度报告。"
activate "$notes"
xdotool key alt+m a # 信使 → 激活信使
theirs=$(window_of "${pids[0]}" 'Notavo-信使')
say_to "$theirs" 李四 "好的，报告和附件一起发给你了。"
activate "$theirs" # 李四's window came forward with the line
xdotool key alt+d
window_of "${pids[0]}" '要添加的文件夹为：' >/dev/null
xdotool key Return
sleep 0.5
xdotool key alt+s
sleep 1
activate "$mine"
sleep 6 # the popups have gone
picture "$mine" messenger-offer.png
