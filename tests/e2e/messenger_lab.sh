#!/usr/bin/env bash
# End-to-end test of the messenger: three real Notavo programs, one on each host of the
# namespaced lab's LAN (scripts/lab/lab.sh: 198.51.100.11-13 on one bridge), sharing one X
# session (Xvfb + icewm), driven with keys and clicks through xdotool.
#
#   tests/e2e/messenger_lab.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks:
#   1. While the messenger runs hidden, keys typed in the notes window go into the page; the
#      messenger shown through 信使 → 激活信使 opens at the right edge, 580 x 590, on first start.
#   2. A program that comes online is announced by a popup at the others.
#   3. Each program finds the two others: a line sent to everyone (全选, Ctrl+Enter) from
#      each host reaches both others.
#   4. A folder with a Chinese name and a sub-folder, offered by 张三 through "添加文件夹"
#      and "发送", is saved by 李四 and 王五 through "保存" into folders of their own, byte
#      for byte, over the sender's FTP server.
#   5. Ctrl+Alt+D hides and shows the messenger from another program's window. Hiding the
#      window writes chat.txt (and its backup copy) with the conversation;
#      ending the program (SIGTERM) writes MSGConfig.ini with the window's bounds; the
#      others show a popup when a program goes offline.
# Exit status: 0 passed, 1 failed, 77 skipped (no root, network namespaces, nft or X tools).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [[ ${1:-} != --inside ]]; then
    (($# >= 1)) || { echo "usage: $0 <path-to-Notavo> [screenshot-folder]" >&2; exit 2; }
    notavo=$(realpath "$1")
    shots=${2:-$(dirname "$(dirname "$notavo")")/screenshots}
    for tool in Xvfb xdotool xwininfo import iconv ip nft; do
        if ! command -v "$tool" >/dev/null; then
            echo "messenger_lab: skipped, $tool is not installed (scripts/setup.sh test installs it)"
            exit 77
        fi
    done
    mkdir -p "$shots"
    exec bash "$root/scripts/xsession.sh" -- bash "$0" --inside "$notavo" "$shots"
fi

# ---- inside the X session -----------------------------------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
# shellcheck source=scripts/lab/lab.sh
source "$root/scripts/lab/lab.sh"
lab_up 3 || exit $?

finish() {
    local status=$?
    trap - EXIT
    ((status == 0)) || import -window root "$shots/messenger_lab_failed.png" 2>/dev/null || true
    for pid in "${pids[@]}"; do
        stop_pid "$pid"
    done
    lab_down || true
    rm -rf "$tmp"
    exit "$status"
}
trap finish EXIT

names=("" 张三 李四 王五)
host_pid=()
home_of() { echo "$tmp/h$1/home"; }

utf16_file() { # file, text with \r\n line ends
    {
        printf '\xff\xfe'
        printf '%b' "$2" | iconv -f UTF-8 -t UTF-16LE
    } >"$1"
}

# The folder 张三 offers: a Chinese name, a text file, a sub-folder with a binary file.
offered="$tmp/h1/offer/季度报告"
mkdir -p "$offered/子目录"
printf '第一季度销售额：120万\r\n第二季度：135万\r\n' >"$offered/报表.txt"
head -c 300000 /dev/urandom >"$offered/子目录/数据.bin"
: >"$offered/子目录/空文件.txt"

# start_host N: the program on host hN. 李四's and 王五's show the messenger at start and keep
# the notes window in the tray; 张三's shows the notes window and keeps the messenger hidden
# until asked. 张三's program runs in the offered folder, where its folder dialog opens.
start_host() {
    local n=$1 home cwd="$tmp" hide=False args=(/min)
    home=$(home_of "$n")
    mkdir -p "$home" "$tmp/h$n/config" "$tmp/h$n/data" "$tmp/h$n/run"
    chmod 0700 "$tmp/h$n/run"
    local desk=False
    ((n == 1)) && { cwd=$offered hide=True args=() desk=True; }
    utf16_file "$home/Config.ini" "[Messager]\r\nHideOnStart=$hide\r\n[Desktop]\r\nOnDesktop=$desk\r\n"
    utf16_file "$home/MSGConfig.ini" "[Messager]\r\nUserName=${names[n]}\r\n"
    ip netns exec "$LAB-h$n" env -C "$cwd" NOTAVO_HOME="$home" XDG_CONFIG_HOME="$tmp/h$n/config" \
        XDG_DATA_HOME="$tmp/h$n/data" XDG_RUNTIME_DIR="$tmp/h$n/run" \
        "$notavo" "${args[@]}" >>"$log" 2>&1 &
    host_pid[n]=$!
    pids+=("${host_pid[n]}")
}

window_of() { # pid title -> the viewable window of that title
    local w pattern
    # shellcheck disable=SC2001 # every regular-expression character escaped at once
    pattern=$(sed 's/[][().*+?^$|\\{}]/\\&/g' <<<"$2")
    for w in $(xdotool search --all --pid "$1" --name "^$pattern\$" 2>/dev/null); do
        viewable "$w" && { echo "$w"; return 0; }
    done
    return 1
}
has_window() { window_of "$@" >/dev/null; }
no_window() { ! has_window "$@"; }
# A popup: a viewable 200-pixel-wide frameless window of the program.
popup_ids() {
    local w x y width height
    for w in $(viewable_ids "$1"); do
        read -r x y width height < <(geometry_of "$w")
        ((width == 200)) && echo "$w"
    done
    return 0
}
new_popup() { # pid "ids seen before"
    local w
    for w in $(popup_ids "$1"); do
        grep -qxF "$w" <<<"$2" || return 0
    done
    return 1
}

messenger=()
wait_messenger() {
    local n=$1
    wait_for 20 "the messenger window of ${names[n]} did not open" has_window "${host_pid[n]}" 'Notavo-信使'
    messenger[n]=$(window_of "${host_pid[n]}" 'Notavo-信使')
}

# Asked again until it holds: a window that shows itself at the same moment (an offer
# coming in) can take the focus back once.
activate_now() {
    is_active "$1" && return 0
    timeout 2 xdotool windowactivate --sync "$1" 2>/dev/null || true
    is_active "$1"
}
activate() { wait_for 10 "window $1 did not become active" activate_now "$1"; }

# A picture of the window as it shows on the screen (popups above it included).
picture() { # window file
    local x y width height
    read -r x y width height < <(geometry_of "$1")
    import -window root -crop "${width}x${height}+${x}+${y}" +repage "$shots/$2" 2>/dev/null || true
}

file_text() { decode_utf16 "$1"; }
holds() { [[ -f $1 ]] && file_text "$1" | grep -qF -- "$2"; }

# ---- 1, 2: start-up, online popups, placement ------------------------------------------------
step "starting ${names[1]} on h1"
start_host 1
wait_for 20 "the notes window of ${names[1]} did not open" has_window "${host_pid[1]}" Notavo
notes1=$(window_of "${host_pid[1]}" Notavo)

# While the messenger runs hidden, what is typed in the notes window goes into the page,
# also after a popup has come and gone (张三 hears of itself coming online).
no_popup() { [[ -z $(popup_ids "$1") ]]; }
wait_for 10 "${names[1]} showed no popup of its own start" new_popup "${host_pid[1]}" ""
wait_for 20 "${names[1]}'s popup did not go away" no_popup "${host_pid[1]}"
activate "$notes1"
xdotool key --clearmodifiers alt+1 ctrl+End
xdotool type --delay 20 "1+2"
xdotool key --clearmodifiers ctrl+Return
sleep 0.5
no_window "${host_pid[1]}" 'Notavo-信使' || fail "keys in the notes window showed the messenger"
is_active "$notes1" || fail "a box took the keys typed in the notes window"

seen=$(popup_ids "${host_pid[1]}")
step "starting ${names[2]} on h2 and ${names[3]} on h3"
start_host 2
wait_messenger 2
wait_for 10 "${names[1]} showed no popup when ${names[2]} came online" new_popup "${host_pid[1]}" "$seen"
start_host 3
wait_messenger 3
step "  two messenger windows; ${names[1]} showed the online popup"
activate "$notes1"
xdotool key --clearmodifiers alt+m a # 信使 → 激活信使
wait_messenger 1
screen_width=$(xwininfo -root | awk '/^ *Width:/ {print $NF}')
# Once framed, the window is brought fully onto the screen, its frame at the right edge.
at_right_edge() {
    read -r x y width height < <(geometry_of "${messenger[1]}")
    ((x + width <= screen_width && x + width >= screen_width - 12 && y >= 0))
}
wait_for 5 "the messenger window is not at the right edge ($screen_width)" at_right_edge
((width == 580 && height == 590)) || fail "the messenger window is ${width} x ${height}, not 580 x 590"
step "  ${names[1]}'s messenger shown through its menu: $width x $height at $x,$y"

# ---- 3: a line from each to everyone ------------------------------------------------------
input_box() { # window -> a point inside the input box (below the user list and locate bar)
    local x y width height
    read -r x y width height < <(geometry_of "$1")
    echo "$((x + width / 2)) $((y + 240))"
}
send_line() { # host text
    local n=$1
    activate "${messenger[n]}"
    xdotool key --clearmodifiers alt+a # 全选
    # shellcheck disable=SC2046 # "X Y"
    xdotool mousemove $(input_box "${messenger[n]}") click 1
    xdotool type --delay 10 -- "$2"
    xdotool key --clearmodifiers ctrl+Return
}
sleep 2 # the last one's announcement has been answered
for n in 1 2 3; do
    send_line "$n" "Hello from h$n, ${n}0 pages are ready."
done
step "  each sent a line to everyone"

# ---- 4: the folder offer, saved by the two others ----------------------------------------
activate "${messenger[1]}"
xdotool key --clearmodifiers alt+d # 添加文件夹
wait_for 10 "the folder dialog did not open" has_window "${host_pid[1]}" '要添加的文件夹为：'
xdotool key Return # the folder the dialog opened in
wait_for 10 "the folder dialog did not close" no_window "${host_pid[1]}" '要添加的文件夹为：'
xdotool key --clearmodifiers alt+s # 发送
step "  ${names[1]} offered the folder"

save_offer() { # host target-folder
    local n=$1 target=$2
    mkdir -p "$target"
    activate "${messenger[n]}"
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        xdotool key --clearmodifiers alt+s # 保存, once the offer is in
        sleep 0.5
        has_window "${host_pid[n]}" '把文件夹保存到：' && break
    done
    wait_for 5 "${names[n]} got no offer to save" has_window "${host_pid[n]}" '把文件夹保存到：'
    xdotool type --delay 5 -- "$target"
    xdotool key Return
    wait_for 30 "${names[n]}'s download did not finish" has_window "${host_pid[n]}" '文件(夹)传输完成'
    diff -r "$offered" "$target/季度报告" >&2 || fail "${names[n]}'s copy differs from the offered folder"
    xdotool key --clearmodifiers alt+c # 关闭
    wait_for 5 "the finished box did not close" no_window "${host_pid[n]}" '文件(夹)传输完成'
}
activate "${messenger[2]}"
sleep 0.5
picture "${messenger[2]}" messenger_offer.png
save_offer 2 "$tmp/h2/saved"
save_offer 3 "$tmp/h3/saved"
step "  ${names[2]} and ${names[3]} saved the folder byte for byte"
activate "${messenger[2]}"
picture "${messenger[2]}" messenger_saved.png

# Ctrl+Alt+D, held by the first program started, hides and shows 张三's messenger from anywhere.
activate "${messenger[2]}"
xdotool key --clearmodifiers ctrl+alt+d
wait_for 5 "Ctrl+Alt+D did not hide ${names[1]}'s visible messenger" hidden "${messenger[1]}"
xdotool key --clearmodifiers ctrl+alt+d
wait_for 5 "Ctrl+Alt+D did not show ${names[1]}'s messenger again" viewable "${messenger[1]}"
step "  Ctrl+Alt+D hid and showed ${names[1]}'s messenger"

# ---- 5: a long line arrives whole; what was said survives a crash ------------------------
# 1,500 characters: more than one chat datagram holds, sent in pieces and joined again. 李四
# sends it (张三 still holds its own offer, which a send would ask about first).
long_line="long:$(printf 'abcdefghij%.0s' $(seq 1 149))abcde"
send_line 2 "$long_line"
for n in 1 3; do
    wait_for 20 "${names[n]} did not get the 1,500-character line whole in chat.txt" \
        holds "$(home_of "$n")/chat.txt" "  $long_line"
done
# Nothing was hidden or closed yet: what is on disk was written as it arrived. 王五 crashes.
kill -KILL "${host_pid[3]}"
wait "${host_pid[3]}" 2>/dev/null || true
forget_pid "${host_pid[3]}"
step "  the 1,500-character line reached both others whole; ${names[3]} killed with SIGKILL"

# ---- 6: hide writes the conversation; exit writes the settings ---------------------------
for n in 1 2; do
    activate "${messenger[n]}"
    xdotool key Escape
    wait_for 5 "${names[n]}'s messenger did not hide on Esc" hidden "${messenger[n]}"
    wait_for 5 "${names[n]}'s chat.txt was not written at hide" \
        holds "$(home_of "$n")/chat.txt" "Hello from h$n"
    [[ -f $(home_of "$n")/chat_bak.txt ]] || fail "${names[n]}'s chat_bak.txt was not written"
done
for n in 1 2 3; do
    chat=$(file_text "$(home_of "$n")/chat.txt")
    for m in 1 2 3; do
        line="Hello from h$m, ${m}0 pages are ready."
        if ((m == n)); then
            grep -qF "你对 大家 说：" <<<"$chat" || fail "${names[n]}'s log lacks its own line"
        else
            grep -qF "${names[m]} 对 大家 说：" <<<"$chat" ||
                fail "${names[n]} did not hear ${names[m]}: $chat"
        fi
        grep -qF "  $line" <<<"$chat" || fail "${names[n]}'s log lacks '$line'"
    done
done
for n in 2 3; do
    chat=$(file_text "$(home_of "$n")/chat.txt")
    grep -qF "${names[1]} 发给 大家 文件(夹):" <<<"$chat" || fail "${names[n]}'s log lacks the offer"
    grep -qF "最近保存的文件(夹):$tmp/h$n/saved/季度报告" <<<"$chat" ||
        fail "${names[n]}'s log lacks the saved folder"
done
step "  chat.txt of each holds the three lines, the offer and the saved folder (${names[3]}'s too, after SIGKILL)"

seen1=$(popup_ids "${host_pid[1]}")
terminate "${host_pid[2]}"
wait_for 10 "${names[1]} showed no popup when ${names[2]} went offline" \
    new_popup "${host_pid[1]}" "$seen1"
terminate "${host_pid[1]}"
for n in 1 2; do
    settings=$(file_text "$(home_of "$n")/MSGConfig.ini")
    for key in "UserName=${names[n]}" WinLeft= WinTop= WinRight= WinBottom=; do
        grep -qF "$key" <<<"$settings" || fail "${names[n]}'s MSGConfig.ini lacks $key: $settings"
    done
done
step "  MSGConfig.ini written at exit; the offline popup shown"
decode_utf16 "$(home_of 1)"/Data/*.txt | grep -qF "1+2 = 3" ||
    fail "the quick calculation typed in ${names[1]}'s notes window is not in the page"
step "passed"
