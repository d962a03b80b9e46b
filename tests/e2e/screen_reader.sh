#!/usr/bin/env bash
# End-to-end test of what a screen reader gets from the notes window: the real Notavo on a
# real X server (Xvfb + icewm), read through AT-SPI by python3's pyatspi on an accessibility
# bus of the test's own session (scripts/atspi-session.sh).
#
#   tests/e2e/screen_reader.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks, with three pages 工作, 生活 and 草稿 written beforehand:
#   1. The page-tab list "页面" holds the three tabs by their titles, 工作 selected; its
#      buttons are named 标签列表, 向左滚动 and 向右滚动.
#   2. The focused editor is named after the page shown: 工作.
#   3. Choosing the tab 草稿 through AT-SPI (its action, as a screen reader's "click")
#      selects it and puts the focus in the editor named 草稿.
#   4. No control of the notes window is left without a name (atspi_probe.py unnamed).
#   5. Text typed then (xdotool) reaches 草稿's page file and no other, after Esc (a save
#      point).
#   6. No control of the messenger window is left without a name either (shown with Ctrl+Alt+D).
# Runs in a network namespace of its own with private home, XDG and NOTAVO_HOME folders.
# Exit status: 0 passed, 1 failed, 77 skipped (at-spi2-core or pyatspi missing, another tool
# missing, or network namespaces not permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/atspi_probe.py

if [[ ${1:-} != --inside ]]; then
    if [[ ! -x /usr/libexec/at-spi-bus-launcher && ! -x /usr/lib/at-spi2-core/at-spi-bus-launcher ]]; then
        echo "screen_reader: skipped, at-spi-bus-launcher is not installed (scripts/setup.sh test installs it)"
        exit 77
    fi
    if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
        echo "screen_reader: skipped, python3-pyatspi is not installed (scripts/setup.sh test installs it)"
        exit 77
    fi
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/screen_reader.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
if [[ -z ${QT_LINUX_ACCESSIBILITY_ALWAYS_ON:-} ]]; then
    # Once more with the accessibility bus of this session.
    exec bash "$here/../../scripts/atspi-session.sh" -- bash "$0" "$@"
fi
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
export HOME=$tmp/user
mkdir -p "$HOME"
ip link set lo up
ip route add default dev lo src 127.0.0.1

page() { write_page "$1" "$1" "$2" "$3"; } # page N TITLE TEXT, at position N
probe() { /usr/bin/python3 "$probe" "$1" Notavo "${@:2}"; }

page 0 工作 one
page 1 生活 two
page 2 草稿 three

step "start $notavo"
start_notavo
# The notes window is the one the window manager manages; the desktop display, a window of
# the same name, is not.
notes_window() {
    local w managed
    managed=$(xprop -root _NET_CLIENT_LIST 2>/dev/null)
    for w in $(xdotool search --onlyvisible --pid "$notavo_pid" --name '^Notavo$' 2>/dev/null); do
        grep -qw "$(printf '0x%x' "$w")" <<<"$managed" && win=$w && return 0
    done
    return 1
}
wait_for 20 "the notes window did not appear" notes_window
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the notes window did not become active" is_active "$win"
probe wait 20 || fail "Notavo did not appear on the accessibility bus within 20 s"
step "Notavo is on the accessibility bus"

# 1. The tabs.
tabs_are() { [[ $(probe tabs | cut -f1,2 | tr '\t\n' ':,') == "$1" ]]; }
expected='工作:selected,生活:-,草稿:-,'
wait_for 5 "the page tabs read '$(probe tabs | cut -f1,2 | tr '\t\n' ':,')', expected '$expected'" \
    tabs_are "$expected"
buttons=$(probe buttons | tr '\n' ',')
[[ $buttons == '标签列表,向左滚动,向右滚动,' ]] || fail "the tab strip's buttons read '$buttons'"
step "  tabs: $expected buttons: $buttons"

# 2. The editor of the page shown.
editor_is() { [[ $(probe editor 2>/dev/null) == "$1" ]]; }
wait_for 5 "the focused editor is named '$(probe editor 2>/dev/null)', expected 工作" editor_is 工作
step "  the focused editor is named 工作"

# 3. Choosing a tab as a screen reader does.
probe select 草稿 || fail "the tab 草稿 could not be chosen through AT-SPI"
expected='工作:-,生活:-,草稿:selected,'
wait_for 5 "after choosing 草稿 the tabs read '$(probe tabs | cut -f1,2 | tr '\t\n' ':,')'" \
    tabs_are "$expected"
wait_for 5 "after choosing 草稿 the focused editor is named '$(probe editor 2>/dev/null)'" editor_is 草稿
step "  chosen through AT-SPI: 草稿 is selected and its editor has the focus"

# 4. Every control of the notes window has a name.
unnamed=$(probe unnamed Notavo) || fail "controls without a name in the notes window:"$'\n'"$unnamed"
step "  every control of the notes window is named"

# 5. Typing reaches that page.
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 15 -- 'spoken'
sleep 0.3
import -window root "$shots/screen-reader.png" 2>/dev/null || true
xdotool key --clearmodifiers Escape
saved() { [[ $(text_of 2) == $'three\nspoken' ]]; }
wait_for 5 "page 草稿 holds '$(text_of 2)', expected 'three' and 'spoken'" saved
[[ $(text_of 0) == one && $(text_of 1) == two ]] ||
    fail "another page changed: 工作 '$(text_of 0)', 生活 '$(text_of 1)'"
step "  the typed text is in 草稿's page file only"

# 6. Every control of the messenger window has a name too (Ctrl+Alt+D shows it).
xdotool key --clearmodifiers ctrl+alt+d
messenger_shown() { xdotool search --onlyvisible --pid "$notavo_pid" --name '^Notavo-信使$' >/dev/null 2>&1; }
wait_for 10 "Ctrl+Alt+D did not show the messenger window" messenger_shown
sleep 0.5
unnamed=$(probe unnamed Notavo Notavo-信使) ||
    fail "controls without a name in the messenger window:"$'\n'"$unnamed"
step "  every control of the messenger window is named"

terminate "$notavo_pid"
step "passed"
