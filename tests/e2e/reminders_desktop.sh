#!/usr/bin/env bash
# End-to-end test of the reminders, the scheduled shutdown and the desktop text, with the
# real clock: the real Notavo on a real X server (Xvfb + icewm), a logind mock on a private
# system bus, the tune captured through an ALSA file device.
#
#   tests/e2e/reminders_desktop.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks:
#   1. The first page's lines are drawn on the desktop: text pixels in the desktop colour
#      near the right edge (right-aligned by default, margin 10) and a separator line in
#      the separator colour (pure green) for the "-" line; the window of the program stays
#      above them.
#   2. A line due in the next minute fires at the first check: the tune is played (3 s of
#      samples reach the sound device) and then the box "时间到：…" appears; Enter closes it.
#   3. The page file then ends that line with "√".
#   4. The shutdown armed for the same minute reaches logind once, with the message, a
#      power-off 30 s later, and Config.ini is written with ShutDown disarmed.
# Exit status: 0 passed, 1 failed, 77 skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    [[ -x /usr/bin/python3 ]] && /usr/bin/python3 -c 'import dbusmock' 2>/dev/null || {
        echo "reminders_desktop: skipped, python3-dbusmock is not installed"
        exit 77
    }
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/reminders_desktop.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

# The logind mock: its bus becomes the program's system bus.
coproc LOGIND { exec /usr/bin/python3 "$here/../platform/logind_mock.py"; }
pids+=("$LOGIND_PID")
read -r -t 20 bus <&"${LOGIND[0]}" || fail "the logind mock did not start"
export DBUS_SYSTEM_BUS_ADDRESS=$bus
logind_calls() {
    echo calls >&"${LOGIND[1]}"
    local line
    while read -r -t 10 line <&"${LOGIND[0]}"; do
        [[ $line == end ]] && return 0
        echo "$line"
    done
    fail "the logind mock did not answer"
}

# The tune goes into a file instead of a sound card.
cat >"$tmp/alsa.conf" <<CONF
pcm.!default { type file slave.pcm "null" file "$tmp/tune.raw" format "raw" }
CONF
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$tmp/alsa.conf

# Due in the next minute: the first check, a minute after the start, finds it.
due=$(date -d "+1 minute" '+%Y-%m-%d %H:%M')
mkdir -p "$NOTAVO_HOME/Data"
{
    printf '\xff\xfe'
    printf '0\r\n备忘\r\n\r\nNOTAVO DESKTOP\r\n-\r\n交周报 @%s  \r\n' "$due" | iconv -f UTF-8 -t UTF-16LE
} >"$NOTAVO_HOME/Data/p0.txt"
{
    printf '\xff\xfe'
    printf '[Alarm]\r\nShutDown=True\r\nShutDownTime=%s:00\r\n' "$due" | iconv -f UTF-8 -t UTF-16LE
} >"$NOTAVO_HOME/Config.ini"

step "start (reminder and shutdown due at $due)"
start_notavo
wait_for 20 "the notes window did not appear" one_visible_notes_window
win=$(visible_notes_windows)
sleep 1

# ---- 1. the desktop text --------------------------------------------------------------------
import -window root "$tmp/desk.png"
cp "$tmp/desk.png" "$shots/desktop-text.png"
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
[[ -n ${screen_w:-} ]] || read -r screen_w screen_h < <(geometry_of "$root_window" | awk '{print $3, $4}')
# Every pixel of the top strip: "x y kind", kind w for the text colour (white, allowing for
# smoothed edges), g for the separator colour (pure green), - for others.
convert "$tmp/desk.png" -crop "${screen_w}x200+0+0" +repage txt:- |
    awk -F'[,:() ]+' 'NR > 1 {
        k = ($3 >= 224 && $4 >= 224 && $5 >= 224) ? "w" : ($3 < 64 && $4 >= 224 && $5 < 64) ? "g" : "-"
        print $1, $2, k }' >"$tmp/pixels"
white_right=$(awk '$3 == "w" {if ($1 > m) m = $1} END {print m + 0}' "$tmp/pixels")
white_count=$(awk '$3 == "w" {n++} END {print n + 0}' "$tmp/pixels")
green_row=$(awk '$3 == "g" {n[$2]++} END {m = 0; for (y in n) if (n[y] > m) m = n[y]; print m}' "$tmp/pixels")
step "  desktop: $white_count white pixels, rightmost at x=$white_right; longest green row $green_row px"
((white_count > 50)) || fail "no text in the desktop colour at the top of the screen"
((white_right >= screen_w - 40 && white_right <= screen_w - 5)) ||
    fail "the desktop text is not right-aligned with a margin of 10 (rightmost at $white_right of $screen_w)"
((green_row >= 30)) || fail "no separator line in the separator colour"
# The notes window stays above the desktop text.
on_top "$win" || fail "the notes window is not above the desktop text"

# ---- the insert keys: Ctrl+T, Ctrl+E, Ctrl+M and Ctrl+Alt+L on lines of their own ---------
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the notes window did not become active" is_active "$win"
stamp_before=$(date -d "+30 minutes" '+%Y-%m-%d %H:%M')
# The page ends with a line break: its last line is empty.
for k in ctrl+End ctrl+t Return ctrl+e Return ctrl+m Return ctrl+alt+l; do
    xdotool key --clearmodifiers "$k"
    sleep 0.15
done
stamp_after=$(date -d "+30 minutes" '+%Y-%m-%d %H:%M')
step "insert keys typed (stamp $stamp_before)"

# ---- 2. the reminder fires -------------------------------------------------------------
step "wait for the first check (about a minute after the start)"
box_up() { xdotool search --onlyvisible --name '^提示$' >/dev/null 2>&1; }
wait_for 90 "the reminder box did not appear" box_up
box=$(xdotool search --onlyvisible --name '^提示$' | head -1)
import -window root "$shots/reminder-box.png"
tune_bytes=$(stat -c %s "$tmp/tune.raw" 2>/dev/null || echo 0)
step "  box up; the tune wrote $tune_bytes bytes of samples"
# The reminder tune: 3000 ms of 16-bit mono samples at 48 kHz, all written before the box.
((tune_bytes == 3 * 48000 * 2)) || fail "the tune before the box wrote $tune_bytes bytes, not 3 s of samples"

# ---- 4. the shutdown request (made by the same check, before the reminder) --------------
calls=$(logind_calls)
step "  logind received: $calls"
[[ $(grep -c ScheduleShutdown <<<"$calls") -eq 1 ]] || fail "expected one shutdown request, got: $calls"
grep -qF '["SetWallMessage", "这是由Notavo发起的自动关机！", 1]' <<<"$calls" ||
    fail "the wall message is missing or wrong: $calls"
grep -qF '["ScheduleShutdown", "poweroff",' <<<"$calls" || fail "not a power-off: $calls"

xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for 5 "Enter did not close the reminder box" bash -c '! xdotool search --onlyvisible --name "^提示$" >/dev/null 2>&1'

# ---- 3. the mark reaches the page file ---------------------------------------------------
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers Escape
wait_for 5 "Esc did not hide the window" hidden "$win"
wait_for 5 "the page file does not end the line with the mark" \
    bash -c "tail -c +3 '$NOTAVO_HOME/Data/p0.txt' | iconv -f UTF-16LE -t UTF-8 | grep -qF '交周报 @$due  √'"
page_text=$(decode_utf16 "$NOTAVO_HOME/Data/p0.txt")
step "  page file: $(tail -n 5 <<<"$page_text" | tr '\n' '|')"
for stamp in "$stamp_before" "$stamp_after"; do
    tail -n 5 <<<"$page_text" | cmp -s - <(printf '交周报 @%s  √\n@%s\n√\n^\n-\n' "$due" "$stamp") && break
    [[ $stamp == "$stamp_after" ]] || continue
    fail "the insert keys did not put the stamp, the marks and nothing else on their lines: $(tr "\n" "|" <<<"$page_text")"
done

terminate "$notavo_pid"
decode_utf16 "$NOTAVO_HOME/Config.ini" | grep -qx 'ShutDown=False' ||
    fail "Config.ini does not hold ShutDown=False after the shutdown request"
[[ $(grep -c ScheduleShutdown <<<"$(logind_calls)") -eq 1 ]] || fail "more than one shutdown request"
step "passed"
