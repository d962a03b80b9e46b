#!/usr/bin/env bash
# Makes every picture of the README from the real programs, cropped to their windows:
#
#   scripts/readme-pictures.sh [build-dir] [output-folder]   (defaults: build, docs/images)
#
#   notes-pages.png        several pages of real notes and a quick calculation (Ctrl+Enter)
#   reminders-desktop.png  the first page's reminder lines (highlighted) and the same page
#                          drawn on the desktop
#   tabstrip-pagemenu.png  the page menu (Alt+D) over the tab strip
#   msgbox.png             the question Ctrl+Del asks before a page goes to the trash
#   options-hotkey.png     the options (F8), hotkey page, with the default Ctrl+D
#   page-search.png        the search across every page (Ctrl+Shift+F) for 报告
#   tray-balloon.png       the balloon of the first hide into the tray
#   messenger.png          the messenger: a line from 张三 has arrived
#   messenger-offer.png    the messenger: a conversation and an offered folder
#   setup.png              Setup, started from an unpacked download
#   reminder.png           a reminder fires: its box, and the first page on the desktop
#
# Two programs (张三 and 李四) run on two hosts of the namespaced lab (scripts/lab/lab.sh,
# root only) and share one X session (Xvfb + icewm); everything is typed and clicked with
# xdotool. The pages are written as page files before the start; the dates are relative to
# today, so the reminder lines are always ahead, and the last picture waits for the minute
# of a reminder (about a minute). Setup runs from a copy of the distribution folder in the
# temporary folder, with a private home, and is closed without installing.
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

# The window's rectangle on the screen with its frame: "x y width height".
frame_rect() {
    local left right top bottom extents
    eval "$(xdotool getwindowgeometry --shell "$1")"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //; s/,//gp')
    read -r left right top bottom <<<"${extents:-0 0 0 0}"
    echo "$((X - left)) $((Y - top)) $((WIDTH + left + right)) $((HEIGHT + top + bottom))"
}
# The smallest rectangle around the windows (a window and its menu), with a margin.
picture_of() { # file margin window...
    local file=$1 margin=$2 x y w h x0=99999 y0=99999 x1=0 y1=0
    shift 2
    for win in "$@"; do
        read -r x y w h < <(frame_rect "$win")
        ((x < x0)) && x0=$x
        ((y < y0)) && y0=$y
        ((x + w > x1)) && x1=$((x + w))
        ((y + h > y1)) && y1=$((y + h))
    done
    x0=$((x0 > margin ? x0 - margin : 0))
    y0=$((y0 > margin ? y0 - margin : 0))
    x1=$((x1 + margin < 1024 ? x1 + margin : 1024))
    y1=$((y1 + margin < 768 ? y1 + margin : 768))
    import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$out/$file"
    echo "wrote $out/$file"
}
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }
# Waits for a window of the process that was not among the ids given; prints its id.
new_window() { # pid ids-before
    local w _
    for _ in $(seq 1 150); do
        for w in $(windows_of "$1"); do
            grep -qxF "$w" <<<"$2" || { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    echo "no new window of process $1" >&2
    return 1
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

# ---- the page menu over the tab strip -------------------------------------------------------
before=$(windows_of "${pids[0]}")
xdotool key alt+d
menu=$(new_window "${pids[0]}" "$before")
sleep 0.5
picture_of tabstrip-pagemenu.png 0 "$notes" "$menu"
xdotool key Escape
sleep 0.3

# ---- the question before a page goes to the trash --------------------------------------------
xdotool key alt+4
before=$(windows_of "${pids[0]}")
xdotool key ctrl+Delete
box=$(new_window "${pids[0]}" "$before")
sleep 0.5
picture "$box" msgbox.png
xdotool key alt+n # 否(&N): the page stays
sleep 0.3

# ---- the options, hotkey page -----------------------------------------------------------------
activate "$notes"
before=$(windows_of "${pids[0]}")
xdotool key F8
options=$(new_window "${pids[0]}" "$before")
activate "$options"
xdotool key ctrl+Tab # 常规 → 热键
sleep 0.5
picture "$options" options-hotkey.png
xdotool key Escape
sleep 0.3

# ---- the search across every page ------------------------------------------------------------
activate "$notes"
before=$(windows_of "${pids[0]}")
xdotool key ctrl+shift+f
search=$(new_window "${pids[0]}" "$before")
activate "$search"
type_slowly "报告"
xdotool key Return
sleep 0.5
picture_of page-search.png 0 "$notes" "$search"
xdotool key Escape
sleep 0.3

# ---- the first hide into the tray, and back with the hotkey -----------------------------------
activate "$notes"
xdotool key Escape
sleep 1.5
import -window root -crop 424x130+600+638 +repage "$out/tray-balloon.png"
echo "wrote $out/tray-balloon.png"
xdotool key ctrl+d
notes=$(window_of "${pids[0]}" Notavo)
sleep 5 # the balloon has gone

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
sleep 6 # 李四's window came forward with the line; the popups have gone
picture "$mine" messenger.png
activate "$theirs"
xdotool key alt+d
window_of "${pids[0]}" '要添加的文件夹为：' >/dev/null
xdotool key Return
sleep 0.5
xdotool key alt+s
sleep 1
activate "$mine"
sleep 6 # the popups have gone
picture "$mine" messenger-offer.png

# ---- Setup, from an unpacked download ---------------------------------------------------------
mkdir -p "$tmp/download/Notavo" "$tmp/setup-home"
cp -a "$build/dist/." "$tmp/download/Notavo/"
HOME=$tmp/setup-home XDG_CONFIG_HOME=$tmp/setup-home/.config XDG_DATA_HOME=$tmp/setup-home/.local/share \
    "$tmp/download/Notavo/Setup" >>"$tmp/notavo.log" 2>&1 &
pids+=($!)
setup=$(window_of "${pids[-1]}" 'Notavo安装')
activate "$setup"
sleep 0.5
picture "$setup" setup.png
xdotool key alt+c # 关闭(&C): nothing installed

# ---- a reminder fires ---------------------------------------------------------------------------
for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()
h3=$tmp/h3
mkdir -p "$h3/home" "$h3/config" "$h3/data" "$h3/run"
chmod 0700 "$h3/run"
utf16_file "$h3/home/Config.ini" '[Messager]\r\nMessager=False\r\n'
due=$(date -d '+1 minute' '+%Y-%m-%d %H:%M') # found by the first check, a minute after the start
page "$h3/home" 0 备忘 "本周要事" "-" "交周报 @$due" "部门例会 @$later 09:30" "订会议室 @$yesterday 10:00√"
start h1 "$h3" "$tmp"
notes=$(window_of "${pids[0]}" Notavo)
before=$(windows_of "${pids[0]}")
echo "waiting for the reminder at $due"
reminder=""
for _ in $(seq 1 100); do
    reminder=$(new_window "${pids[0]}" "$before" 2>/dev/null) && break
done
[[ -n $reminder ]] || { echo "the reminder did not fire" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$notes")"
import -window root -crop "$((1024 - X + 40))x$((Y + HEIGHT + 3))+$((X - 40))+0" +repage \
    "$out/reminder.png"
echo "wrote $out/reminder.png"
xdotool key Return
