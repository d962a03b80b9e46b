#!/usr/bin/env bash
# End-to-end test of Chinese input: pinyin typed through a real input method, fcitx5 with
# its pinyin engine and its Qt 6 module, into the real Notavo on a real X server (Xvfb +
# icewm), then the page file read back.
#
#   tests/e2e/chinese_input.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks, each time with Ctrl+Space (the input method on), pinyin, Space (the first
# candidate) and Ctrl+Space (off again):
#   1. The page: "nihao" and "shijie" give 你好世界; the candidate window shows while
#      "nihao" is being typed.
#   2. The find box (Ctrl+F): "shijie" gives 世界, and Enter finds it in the page, where the
#      typed "OK" then replaces it.
#   3. The messenger's input box (信使 → 激活信使): "xiexie" gives 谢谢, which is cut and
#      pasted at the end of the page.
#   4. After Esc (a save point) the page file holds 你好OK谢谢.
# The messenger broadcasts at start: everything runs in a network namespace of its own
# (loopback only), with private home, XDG and NOTAVO_HOME folders.
# Exit status: 0 passed, 1 failed, 77 skipped (fcitx5, its pinyin engine or its Qt 6 module
# missing, another tool missing, or network namespaces not permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    for tool in fcitx5; do
        if ! command -v "$tool" >/dev/null; then
            echo "chinese_input: skipped, $tool is not installed (scripts/setup.sh test installs it)"
            exit 77
        fi
    done
    if ! ls /usr/lib/*/fcitx5/libpinyin.so >/dev/null 2>&1; then
        echo "chinese_input: skipped, fcitx5's pinyin engine (fcitx5-pinyin) is not installed"
        exit 77
    fi
    if ! ls /usr/lib/*/qt6/plugins/platforminputcontexts/*fcitx5* >/dev/null 2>&1; then
        echo "chinese_input: skipped, fcitx5's Qt 6 module (fcitx5-frontend-qt6) is not installed"
        exit 77
    fi
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/chinese_input.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
export HOME=$tmp/user
mkdir -p "$HOME"
# Loopback carries the messenger's broadcast, and nothing leaves the namespace.
ip link set lo up
ip route add default dev lo src 127.0.0.1

# ---- the input method ------------------------------------------------------------------
# One input state for all windows, English and pinyin, Ctrl+Space between them.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ShareInputState=All
CONFIG
fcitx5 --replace >"$tmp/fcitx5.log" 2>&1 &
pids+=($!)
fcitx_pid=$!
# Asked of the bus itself: a question to fcitx5 before it owns its name would start another.
fcitx_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
}
wait_for 20 "fcitx5 did not come up: $(tail -n 5 "$tmp/fcitx5.log")" fcitx_up
step "fcitx5 is up (process $fcitx_pid)"
export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx

current_im() { fcitx5-remote -n 2>/dev/null; }
im_is() { [[ $(current_im) == "$1" ]]; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.2; }
# pinyin, then Space for the first candidate, with the input method on only for it.
type_pinyin() {
    key ctrl+space
    wait_for 5 "Ctrl+Space did not switch to pinyin (input method: $(current_im))" im_is pinyin
    xdotool type --delay 60 -- "$1"
    sleep 0.5
    [[ -z ${2:-} ]] || "$2"
    key space
    key ctrl+space
    wait_for 5 "Ctrl+Space did not switch back (input method: $(current_im))" im_is keyboard-us
}
candidates_shown() {
    local w
    for w in $(xdotool search --pid "$fcitx_pid" 2>/dev/null); do
        viewable "$w" && return 0
    done
    return 1
}
check_candidates() {
    wait_for 5 "no candidate window of fcitx5 while pinyin was typed" candidates_shown
    import -window root "$shots/chinese-input-candidates.png" 2>/dev/null || true
    step "  the candidate window is shown"
}

# ---- the program --------------------------------------------------------------------------
printf '\xff\xfe' >"$tmp/bom"
mkdir -p "$NOTAVO_HOME/Data"
{ cat "$tmp/bom"; printf '0\r\n输入\r\n\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$NOTAVO_HOME/Data/p0.txt"
# The messenger runs, hidden until it is asked for.
{ cat "$tmp/bom"; printf '[Messager]\r\nMessager=True\r\nHideOnStart=True\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
    >"$NOTAVO_HOME/Config.ini"
{ cat "$tmp/bom"; printf '[Messager]\r\nUserName=张三\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
    >"$NOTAVO_HOME/MSGConfig.ini"
step "start $notavo"
start_notes_window
sleep 0.5

# 1. The page.
step "pinyin into the page"
key ctrl+End
type_pinyin nihao check_candidates
type_pinyin shijie

# 2. The find box finds what was typed into it.
step "pinyin into the find box"
key ctrl+Home
existing=$(viewable_ids "$notavo_pid")
key ctrl+f
find_up() { new_viewable "$notavo_pid" "$existing"; }
wait_for 10 "Ctrl+F opened no find box" find_up
sleep 0.3
type_pinyin shijie
key Return
sleep 0.3
key Escape
wait_for 5 "the notes window was not active again after the find box" is_active "$win"
xdotool type --delay 30 -- "OK"

# 3. The messenger's input box.
step "pinyin into the messenger's input box"
key alt+m a
messenger=$(timeout 20 xdotool search --sync --onlyvisible --pid "$notavo_pid" --name '^Notavo-信使$' 2>/dev/null | head -n 1) || true
[[ -n $messenger ]] || fail "信使 → 激活信使 showed no messenger window"
xdotool windowactivate --sync "$messenger" 2>/dev/null || true
wait_for 5 "the messenger did not become active" is_active "$messenger"
eval "$(xdotool getwindowgeometry --shell "$messenger")"
xdotool mousemove $((X + 290)) $((Y + 240)) click 1 # the input box
sleep 0.3
type_pinyin xiexie
import -window root "$shots/chinese-input-messenger.png" 2>/dev/null || true
key ctrl+a ctrl+x
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the notes window did not become active again" is_active "$win"
key ctrl+End ctrl+v
import -window root "$shots/chinese-input.png" 2>/dev/null || true

# 4. A save point, and the page file.
key Escape
wait_for 5 "Esc did not hide the notes window" hidden "$win"
got=$(decode_utf16 "$NOTAVO_HOME/Data/p0.txt" | tail -n +4)
[[ $got == "你好OK谢谢" ]] || fail "the page holds '$got', expected 你好OK谢谢"
step "  the page file holds $got"
terminate "$notavo_pid"
step "passed"
