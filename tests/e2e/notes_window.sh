#!/usr/bin/env bash
# End-to-end test of the notes window: the real Notavo program on a real X server (Xvfb +
# icewm with its tray, see scripts/xsession.sh), driven with xdotool.
#
#   tests/e2e/notes_window.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks, in one session:
#   1. A start maps the window "Notavo" at 560 x 430 (client area or frame) in the
#      bottom-right corner of the work area, writes the autostart entry, and takes typed text.
#   2. A second start while the window is covered ends with status 0, leaves exactly one notes
#      window and brings it to the front.
#   3. Alt+F4 hides the window into the tray (the process lives on) and saves the page.
#   4. A second start while the window is hidden shows it again.
#   5. Esc hides it; left clicks on the tray icon show, hide and show it again.
#   6. SIGTERM ends the program with status 0, having written Config.ini (UTF-16LE with BOM,
#      the four sections, 40 keys, the window rectangle, the balloon flag cleared) and the page
#      with everything typed.
#   7. A start with "/min" keeps the window hidden (the tray icon is there); a second start
#      then shows it.
#   8. Exit in the tray icon's menu ends the program with status 0.
# A picture of the notes window lands in the screenshot folder as notes-window.png.
#
# The program runs with private NOTAVO_HOME and XDG folders (removed at the end) inside a
# private network namespace (unshare -n, loopback only), so nothing it may send reaches the
# host's network. Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing or network
# namespaces are not permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/notes_window.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

# ==== the scenario =========================================================================
text1='Buy milk at 10:30'
text2=' and call Alice back'

# 1. First start.
step "start Notavo"
start_notavo
first=$notavo_pid
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo$' 2>/dev/null | head -n 1) || true
[[ -n $win ]] || fail "the notes window did not appear within 20 s"
[[ $(xdotool getwindowpid "$win") == "$first" ]] || fail "the window 'Notavo' belongs to another process"
alive "$first" || fail "Notavo ended right after start"
step "  window $win mapped"

# Without Config.ini the window sits in the bottom-right corner of the work area at 560 x 430.
# 560 x 430 is taken either as the client area or as the whole frame.
numbers() { sed -n 's/.*= \([0-9].*\)/\1/p' | tr -d ','; }
frame_in_corner() {
    local x y w h left right top bottom wa_x wa_y wa_w wa_h
    read -r x y w h < <(geometry_of "$win")
    read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | numbers) || return 1
    read -r wa_x wa_y wa_w wa_h _ < <(xprop -root _NET_WORKAREA | numbers) || return 1
    ((w == 560 && h == 430)) || ((left + w + right == 560 && top + h + bottom == 430)) || return 1
    ((x + w + right == wa_x + wa_w && y + h + bottom == wa_y + wa_h))
}
wait_for 5 "the window is not 560 x 430 in the bottom-right corner of the work area (client x y w h: $(geometry_of "$win"))" frame_in_corner

autostart=$XDG_CONFIG_HOME/autostart/Notavo.desktop
[[ -f $autostart ]] || fail "no autostart entry at $autostart"
grep -qxF "Exec=\"$notavo\" /min" "$autostart" || fail "autostart Exec is wrong: $(grep '^Exec' "$autostart")"

type_text "$win" "$text1"
step "  typed '$text1'"

# 2. A second start while another window covers the notes window.
if command -v xmessage >/dev/null; then
    xmessage -geometry +440+300 -timeout 60 "covering the notes window" >/dev/null 2>&1 &
    cover=$!
    pids+=("$cover")
    cover_win=$(timeout 10 xdotool search --sync --onlyvisible --class '^Xmessage$' 2>/dev/null | head -n 1) || true
    [[ -n $cover_win ]] || fail "the covering window did not appear"
    xdotool windowactivate --sync "$cover_win" 2>/dev/null || true
    wait_for 5 "the covering window did not come to the front" in_front "$cover_win"
    step "second start while the window is covered"
    second_start
    wait_for 5 "the notes window was not brought to the front by the second start" in_front "$win"
    one_visible_notes_window || fail "expected one notes window, found: $(visible_notes_windows | tr '\n' ' ')"
    stop_pid "$cover"
else
    step "second start while the window is visible (xmessage missing: no covering window)"
    second_start
    wait_for 5 "the notes window is not active after the second start" is_active "$win"
fi
alive "$first" || fail "the first copy ended during the second start"
one_visible_notes_window || fail "expected one notes window, found: $(visible_notes_windows | tr '\n' ' ')"

# 3. Alt+F4 hides into the tray and saves the page.
step "Alt+F4"
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
wait_for 5 "Alt+F4 did not hide the notes window" hidden "$win"
alive "$first" || fail "Alt+F4 ended the program instead of hiding the window"
[[ -z $(visible_notes_windows) ]] || fail "a notes window is still visible after Alt+F4"
wait_for 5 "hiding did not save the typed text into the page file" page_holds "$text1"
step "  hidden, process alive, page saved"

# 4. A second start while the window is hidden in the tray shows it again.
step "second start while hidden"
second_start
wait_for 5 "the second start did not show the hidden window" viewable "$win"
wait_for 5 "the shown window did not come to the front" in_front "$win"
one_visible_notes_window || fail "expected one notes window, found: $(visible_notes_windows | tr '\n' ' ')"

# 5. Esc hides; the tray icon toggles.
step "Esc, then tray icon clicks"
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers Escape
wait_for 5 "Esc did not hide the notes window" hidden "$win"
wait_for 5 "no tray icon of the program in the tray" has_tray_icon "$first"
step "  tray icon at $(tray_icon_centre "$first")"
click_tray_icon "$first"
wait_for 5 "a click on the tray icon did not show the hidden window" viewable "$win"
wait_for 5 "the window shown from the tray did not come to the front" in_front "$win"
click_tray_icon "$first"
wait_for 5 "a click on the tray icon did not hide the visible window" hidden "$win"
alive "$first" || fail "the tray click ended the program"
click_tray_icon "$first"
wait_for 5 "a third click on the tray icon did not show the window" viewable "$win"
one_visible_notes_window || fail "expected one notes window, found: $(visible_notes_windows | tr '\n' ' ')"

type_text "$win" "$text2"
step "  typed '$text2'"
sleep 0.3 # let the last key land before the picture
import -window root "$shots/notes-window.png"
step "  picture: $shots/notes-window.png"

# 6. SIGTERM ends the program cleanly.
step "SIGTERM"
terminate "$first"
config=$NOTAVO_HOME/Config.ini
[[ -f $config ]] || fail "Config.ini was not written"
ini=$(decode_utf16 "$config")
for section in Config Alarm Desktop Messager; do
    grep -qxF "[$section]" <<<"$ini" || fail "Config.ini lacks the section [$section]"
done
sections=$(grep -c '^\[' <<<"$ini")
keys=$(grep -cE '^[A-Za-z]+=' <<<"$ini")
((sections == 4)) || fail "Config.ini has $sections sections, expected 4"
((keys == 40)) || fail "Config.ini has $keys keys, expected 40"
# The window rectangle and the cleared balloon flag were stored on the way out.
value() { sed -n "s/^$1=//p" <<<"$ini"; }
(($(value WinRight) - $(value WinLeft) == 560 && $(value WinBottom) - $(value WinTop) == 430)) ||
    fail "Config.ini holds the window rectangle $(value WinLeft),$(value WinTop),$(value WinRight),$(value WinBottom)"
[[ $(value PromptMinToTray) == False ]] || fail "PromptMinToTray is '$(value PromptMinToTray)' after the first hide"
page_holds "$text1$text2" || fail "the page file lacks the typed text: $(decode_utf16 "$(page_file)" | tr '\n' '|')"
step "  ended with status 0; Config.ini has 4 sections and 40 keys; the page holds the text"

# 7. "/min" starts hidden; a second start shows the window.
step "start Notavo /min"
start_notavo /min
second=$notavo_pid
wait_for 20 "the tray icon of the /min start did not appear" has_tray_icon "$second"
sleep 0.5 # the window must stay hidden also a moment after the program is up
alive "$second" || fail "Notavo /min ended by itself"
[[ -z $(visible_notes_windows) ]] || fail "'Notavo /min' showed its window"
step "  running hidden with its tray icon"
second_start
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Notavo$' 2>/dev/null | head -n 1) || true
[[ -n $win ]] || fail "the second start did not show the window of the /min copy"
[[ $(xdotool getwindowpid "$win") == "$second" ]] || fail "the shown window belongs to another process"
wait_for 5 "the window of the /min copy did not come to the front" in_front "$win"
step "  shown by a second start"

# 8. Exit in the tray menu ends the program.
step "tray menu, Exit"
before=$(viewable_windows "$second")
centre=$(tray_icon_centre "$second") || fail "the tray icon of process $second cannot be found"
# shellcheck disable=SC2086 # "X Y"
xdotool mousemove $centre click 3
wait_for 5 "a right click on the tray icon opened no menu" more_viewable_windows "$second" "$before"
xdotool key x # 退出(&X)
wait_for 10 "Exit in the tray menu did not end the program" ended "$second"
status=0
wait "$second" || status=$?
forget_pid "$second"
((status == 0)) || fail "Exit ended the program with status $status"
step "  ended with status 0"

step "passed"
