#!/usr/bin/env bash
# End-to-end test of the notes window's keys and window handling, as a person uses them: the
# real Notavo on a real X server (Xvfb + icewm with its tray), keys and clicks through
# xdotool, then the page files read back.
#
#   tests/e2e/notes_keys.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks:
#   1. Ctrl+Tab, Alt+End and the page menu (Alt+D) go to pages not shown yet in this run;
#      Ctrl+A and typing there replace that page's text, and no other page changes.
#   2. Alt+Right and Alt+Left move one page per press.
#   3. Alt+1 and Alt+D type nothing into the page; Alt+D opens one page menu.
#   4. A new page's editor fills the page: a right click near its bottom-right corner opens
#      the editor's menu.
#   5. F6 on and off leaves the window where it was, at its size.
#   6. The first hide shows the balloon for seconds, not milliseconds.
#   7. A right click on the tray icon opens its menu while the window is hidden.
#   8. Started maximised, un-maximising gives the saved rectangle back.
#   9. The global hotkey Ctrl+D hides the window in front and shows it again.
#  10. F5 and Ctrl+- insert the date and time and a separator line.
#  11. Ctrl+H and Replace All change the page; the page file follows.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing or network namespaces are
# not permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/notes_keys.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

page() { write_page "$@"; } # page N NUMBER TITLE TEXT
key() { xdotool key --clearmodifiers "$@"; sleep 0.15; }
type_over() { # select all, then type
    key ctrl+a
    xdotool type --delay 15 -- "$1"
    sleep 0.1
}
# Saves every page: Esc hides into the tray (a save point), a tray click shows it again.
save_and_show() {
    key Escape
    wait_for 5 "Esc did not hide the window" hidden "$win"
    click_tray_icon "$pid"
    wait_for 5 "the tray click did not show the window" viewable "$win"
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    wait_for 5 "the window did not become active" is_active "$win"
}

for n in 0 1 2 3 4 5; do
    page "$n" "$n" "P$n" "text $n"
done

step "start Notavo with six pages"
start_notavo
pid=$notavo_pid
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo$' 2>/dev/null | head -n 1) || true
[[ -n $win ]] || fail "the notes window did not appear within 20 s"
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the window did not become active" is_active "$win"
wait_for 5 "no tray icon" has_tray_icon "$pid"

# 6. The first hide shows the balloon; it is still up two seconds later.
step "first hide: the balloon"
before=$(viewable_ids "$pid")
key Escape
wait_for 5 "Esc did not hide the window" hidden "$win"
wait_for 3 "no balloon appeared at the first hide" new_viewable "$pid" "$before"
sleep 2
new_viewable "$pid" "$before" || fail "the balloon was gone within two seconds"
import -window root "$shots/balloon.png"

# 7. The tray menu opens while the window is hidden.
step "tray menu while hidden"
before=$(viewable_ids "$pid")
centre=$(tray_icon_centre "$pid") || fail "the tray icon cannot be found"
# shellcheck disable=SC2086 # "X Y"
xdotool mousemove $centre click 3
wait_for 5 "a right click on the tray icon opened no menu while the window was hidden" \
    new_viewable "$pid" "$before"
key Escape
click_tray_icon "$pid"
wait_for 5 "the tray click did not show the window" viewable "$win"
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the window did not become active" is_active "$win"

# 1. Pages not shown yet take the typing.
step "Ctrl+Tab, Alt+End, page menu: typing lands on the page on screen"
key ctrl+Tab
type_over "one"
key alt+End
type_over "five"
key alt+d
key Down Down Down Return # 页 menu: pages 0..5, the current (5) ticked; Down from the top
type_over "menu"
save_and_show
expect_text 0 "text 0"
expect_text 1 "one"
expect_text 5 "five"
menu_page=""
for n in 2 3 4; do
    [[ $(text_of "$n") == menu ]] && menu_page=$n
done
[[ -n $menu_page ]] || fail "the page picked from the page menu did not take the typing"
step "  page menu picked page $menu_page"

# 2. and 3. One press, one page; Alt+1 and Alt+D type nothing.
step "Alt+Home, Alt+Right, Alt+Left, Alt+1, Alt+D"
key alt+Home
key alt+Right
type_over "right"
key alt+Left
key alt+Left
type_over "left"
key alt+1
before=$(viewable_windows "$pid")
key alt+d
more_viewable_windows "$pid" "$before" || fail "Alt+D opened no page menu"
(($(viewable_windows "$pid") == before + 1)) || fail "Alt+D opened $(($(viewable_windows "$pid") - before)) menus"
key Escape
save_and_show
expect_text 1 "right"
expect_text 5 "left"
expect_text 0 "text 0"

# 4. A new page's editor fills the page.
step "Ctrl+N: the editor fills the page"
key ctrl+n
read -r x y w h < <(geometry_of "$win")
before=$(viewable_ids "$pid")
xdotool mousemove $((x + w - 40)) $((y + h - 40)) click 3
wait_for 3 "a right click near the new page's bottom-right corner reached no editor" \
    new_viewable "$pid" "$before"
key Escape

# 5. Stay on top leaves the window where it is.
step "F6 on and off"
read -r x0 y0 w0 h0 < <(geometry_of "$win")
key F6
sleep 0.5
key F6
sleep 0.5
read -r x1 y1 w1 h1 < <(geometry_of "$win")
[[ "$x1 $y1 $w1 $h1" == "$x0 $y0 $w0 $h0" ]] ||
    fail "F6 on and off moved the window from $x0,$y0 ${w0}x$h0 to $x1,$y1 ${w1}x$h1"
# Maximised and back in this run: the same rectangle again.
key alt+F10 # icewm: maximise
wide() { read -r _ _ ww _ < <(geometry_of "$win"); ((ww > 900)); }
wait_for 5 "Alt+F10 did not maximise the window" wide
key alt+F5 # icewm: restore
same_place() { [[ "$(geometry_of "$win")" == "$x0 $y0 $w0 $h0" ]]; }
wait_for 5 "maximised and restored, the window is at $(geometry_of "$win"), not $x0 $y0 $w0 $h0" same_place

# 9. The global hotkey Ctrl+D hides the window in front and brings it back from anywhere.
step "global hotkey Ctrl+D"
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the window did not become active" is_active "$win"
xdotool key --clearmodifiers ctrl+d
wait_for 5 "Ctrl+D did not hide the notes window that was in front" hidden "$win"
xdotool key --clearmodifiers ctrl+d
# Qt may give the window a new X id when it shows it again after a change of its flags (F6).
notes_window_of() { win=$(xdotool search --all --onlyvisible --pid "$1" --name '^Notavo$' 2>/dev/null | head -n 1); [[ -n $win ]]; }
wait_for 5 "Ctrl+D did not show the hidden notes window" notes_window_of "$pid"
wait_for 5 "the window shown by Ctrl+D did not come to the front" is_active "$win"
expect_text 0 "text 0" # the key reached no page
# With another program's window in front, Ctrl+D brings the notes window to the front.
if command -v xmessage >/dev/null; then
    xmessage -geometry +300+200 -timeout 60 "another program" >/dev/null 2>&1 &
    cover=$!
    pids+=("$cover")
    cover_win=$(timeout 10 xdotool search --sync --onlyvisible --class '^Xmessage$' 2>/dev/null | head -n 1) || true
    [[ -n $cover_win ]] || fail "the covering window did not appear"
    xdotool windowactivate --sync "$cover_win" 2>/dev/null || true
    wait_for 5 "the covering window did not become active" is_active "$cover_win"
    xdotool key --clearmodifiers ctrl+d
    wait_for 5 "Ctrl+D did not bring the covered notes window to the front" is_active "$win"
    stop_pid "$cover"
fi
# While the options dialog (F8) is open the hotkey is dead; it works again afterwards.
key F8
options_win=$(timeout 5 xdotool search --sync --onlyvisible --name '^设置$' 2>/dev/null | head -n 1) || true
[[ -n $options_win ]] || fail "F8 opened no options dialog"
xdotool key --clearmodifiers ctrl+d
sleep 0.5
viewable "$win" || fail "Ctrl+D hid the notes window while the options dialog was open"
xdotool windowactivate --sync "$options_win" 2>/dev/null || true
key Escape
wait_for 5 "Esc did not close the options dialog" hidden "$options_win"
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the window did not become active" is_active "$win"
xdotool key --clearmodifiers ctrl+d
wait_for 5 "Ctrl+D did not work after the options dialog closed" hidden "$win"
xdotool key --clearmodifiers ctrl+d
wait_for 5 "Ctrl+D did not show the window again" notes_window_of "$pid"
xdotool windowactivate --sync "$win" 2>/dev/null || true

# 10. F5 and Ctrl+- insert the date and a separator line into the page file.
step "F5 and Ctrl+-"
key alt+Home
type_over "x"
key F5
key ctrl+minus
save_and_show
got=$(text_of 0)
[[ $got =~ ^x[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}$'\n'-{80}$ ]] ||
    fail "F5 and Ctrl+- gave '$got'"

# 11. Ctrl+H, Replace All: the new text reaches the page file at the next save point.
step "Ctrl+H, Replace All"
key ctrl+h
replace_win=$(timeout 5 xdotool search --sync --onlyvisible --name '^替换$' 2>/dev/null | head -n 1) || true
[[ -n $replace_win ]] || fail "Ctrl+H opened no replace dialog"
xdotool windowactivate --sync "$replace_win" 2>/dev/null || true
xdotool type --delay 15 -- "-"
key Tab
xdotool type --delay 15 -- "="
key alt+a
key Escape
hidden "$replace_win" || fail "Esc did not close the replace dialog"
xdotool windowactivate --sync "$win" 2>/dev/null || true
save_and_show
got=$(text_of 0)
[[ $got == *$'\n'"$(printf '=%.0s' {1..80})" ]] || fail "Replace All gave '$got'"
terminate "$pid"
ini=$(decode_utf16 "$NOTAVO_HOME/Config.ini")
value() { sed -n "s/^$1=//p" <<<"$ini"; }
saved="$(value WinLeft) $(value WinTop) $(value WinRight) $(value WinBottom)"

# 8. Started maximised, un-maximising restores the saved rectangle.
step "start maximised, then un-maximise"
ini_max=$(sed 's/^WinMaximized=.*/WinMaximized=True/' <<<"$ini")
{ printf '\xff\xfe'; sed 's/$/\r/' <<<"$ini_max" | iconv -f UTF-8 -t UTF-16LE; } >"$NOTAVO_HOME/Config.ini"
start_notavo
pid=$notavo_pid
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo$' 2>/dev/null | head -n 1) || true
[[ -n $win ]] || fail "the notes window did not appear within 20 s"
wait_for 5 "the window did not start maximised ($(geometry_of "$win"))" wide
xdotool windowactivate --sync "$win" 2>/dev/null || true
key alt+F5 # icewm: restore
narrow() { read -r _ _ ww hh < <(geometry_of "$win"); ((ww < 900 && hh < 700)); }
wait_for 5 "un-maximising kept the full-screen size ($(geometry_of "$win"))" narrow
read -r x y w h < <(geometry_of "$win")
read -r l t r b <<<"$saved"
((w == r - l && h == b - t)) || fail "un-maximised to ${w}x$h, the saved rectangle is $((r - l))x$((b - t))"
terminate "$pid"
step "passed"
