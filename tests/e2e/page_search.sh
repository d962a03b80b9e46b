#!/usr/bin/env bash
# End-to-end test of the search across every page, as a person uses it: the real Notavo on a
# real X server (Xvfb + icewm), keys through xdotool, then the page files read back.
#
#   tests/e2e/page_search.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks:
#   1. Ctrl+Shift+F opens "全部页面查找" with the keyboard in its text field.
#   2. A word and Enter list the matches; Enter again shows the first one: its page (one not
#      shown yet in this run) comes up with the match selected and the keyboard in its editor.
#   3. What is typed then replaces the match, in that page only; after 文件 → 退出 the page
#      files say so.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing or network namespaces are
# not permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/page_search.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

page() { write_page "$1" "$1" "$2" "$3"; } # page N TITLE TEXT, at position N
key() { xdotool key --clearmodifiers "$@"; sleep 0.2; }

page 0 备忘 "milk and bread"
page 1 工作 "weekly meeting notes"
page 2 购物 "buy kiwi today"
page 3 杂项 "nothing here"

step "start Notavo with four pages"
start_notavo
pid=$notavo_pid
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo$' 2>/dev/null | head -n 1) || true
[[ -n $win ]] || fail "the notes window did not appear within 20 s"
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the window did not become active" is_active "$win"

step "Ctrl+Shift+F: the dialog, ready to type"
key ctrl+shift+f
search_win=$(timeout 5 xdotool search --sync --onlyvisible --name '^全部页面查找$' 2>/dev/null | head -n 1) || true
[[ -n $search_win ]] || fail "Ctrl+Shift+F opened no dialog 全部页面查找"
wait_for 5 "the search dialog did not become active" is_active "$search_win"

step "kiwi, Enter: the matches; Enter: the first one in its page"
xdotool type --delay 30 -- "kiwi"
key Return
import -window root "$shots/page-search.png"
key Return
wait_for 5 "Enter on the match did not bring the notes window to the front" is_active "$win"

step "type over the match, then 文件 → 退出"
xdotool type --delay 30 -- "KIWI2"
sleep 0.3
key alt+f
key x
wait_for 10 "Notavo did not end after 文件 → 退出" ended "$pid"
wait "$pid" || fail "Notavo ended with status $?"
forget_pid "$pid"

expect_text 0 "milk and bread"
expect_text 1 "weekly meeting notes"
expect_text 2 "buy KIWI2 today"
expect_text 3 "nothing here"
step "passed"
