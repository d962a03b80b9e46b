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
root=$(cd "$here/../.." && pwd)

if [[ ${1:-} != --inside ]]; then
    # ---- outside: check the tools, then run the part below in a fresh X session ---------
    if (($# < 1)); then
        echo "usage: $0 <path-to-Notavo> [screenshot-folder]" >&2
        exit 2
    fi
    notavo=$(realpath "$1")
    shots=${2:-$(dirname "$(dirname "$notavo")")/screenshots}
    [[ -x $notavo ]] || { echo "notes_window: $notavo is not an executable" >&2; exit 1; }
    for tool in Xvfb xdotool xwininfo xprop import iconv unshare ip; do
        if ! command -v "$tool" >/dev/null; then
            echo "notes_window: skipped, $tool is not installed (scripts/setup.sh test installs it)"
            exit 77
        fi
    done
    # A network namespace of our own: as root directly, otherwise inside a user namespace.
    if unshare -n true 2>/dev/null; then
        netns=(unshare -n)
    elif unshare -rn true 2>/dev/null; then
        netns=(unshare -rn)
    else
        echo "notes_window: skipped, creating a network namespace (unshare -n) is not permitted here"
        exit 77
    fi
    mkdir -p "$shots"
    exec bash "$root/scripts/xsession.sh" -- "${netns[@]}" -- \
        bash "$here/notes_window.sh" --inside "$notavo" "$shots"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
started_ms=$((${EPOCHREALTIME/./} / 1000))

tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-e2e.XXXXXX")
export NOTAVO_HOME=$tmp/home
export XDG_CONFIG_HOME=$tmp/config
export XDG_DATA_HOME=$tmp/data
export XDG_CACHE_HOME=$tmp/cache
mkdir -p "$NOTAVO_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
log=$tmp/notavo.log

pids=() # every process this script started and may still have to stop

# Once reaped, a process id may be handed to someone else: it leaves the list then.
forget_pid() {
    local keep=() p
    for p in "${pids[@]}"; do
        [[ $p == "$1" ]] || keep+=("$p")
    done
    pids=("${keep[@]}")
}

stop_pid() {
    local pid=$1
    if kill -TERM "$pid" 2>/dev/null; then
        for _ in $(seq 1 40); do
            alive "$pid" || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    forget_pid "$pid"
}

cleanup() {
    local status=$?
    trap - EXIT
    for pid in "${pids[@]}"; do
        stop_pid "$pid"
    done
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $log ]]; then
        echo "--- Notavo's output:" >&2
        sed 's/^/  /' "$log" >&2
    fi
    exit 1
}
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
step() {
    local ms=$(($(now_ms) - started_ms))
    printf '[%3d.%d s] %s\n' $((ms / 1000)) $((ms % 1000 / 100)) "$*"
}

# Children that ended stay zombies until reaped; they count as ended here.
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n $state && $state != Z ]]
}
ended() { ! alive "$1"; }

# wait_for <seconds> <what> <command...>: polls the command until it succeeds.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local deadline=$(($(now_ms) + limit * 1000))
    until "$@"; do
        (($(now_ms) < deadline)) || fail "$what (waited ${limit} s)"
        sleep 0.05
    done
}

# ---- X helpers ---------------------------------------------------------------------------
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! viewable "$1"; }
visible_notes_windows() { xdotool search --onlyvisible --name '^Notavo$' 2>/dev/null || true; }
one_visible_notes_window() { [[ $(visible_notes_windows | wc -l) -eq 1 ]]; }
is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The topmost managed window (last in the stacking list) is the given one.
on_top() {
    local last
    last=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*[ ,]//')
    [[ -n $last ]] && (($(printf '%d' "$last") == $1))
}
in_front() { is_active "$1" && on_top "$1"; }
geometry_of() { # window -> "x y width height" of the client area on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# The tray icon: a small viewable window of the program that the tray has embedded (its
# parent is not the root window). Prints the centre of the icon on the screen.
root_window=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
tray_icon_centre() {
    local pid=$1 w x y width height parent
    for w in $(xdotool search --pid "$pid" 2>/dev/null); do
        viewable "$w" || continue
        read -r x y width height < <(geometry_of "$w")
        ((width >= 8 && width <= 64 && height >= 8 && height <= 64)) || continue
        parent=$(xwininfo -tree -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [[ -n $parent && $parent != "$root_window" ]] || continue
        echo "$((x + width / 2)) $((y + height / 2))"
        return 0
    done
    return 1
}
has_tray_icon() { tray_icon_centre "$1" >/dev/null; }
viewable_windows() {
    local w n=0
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        viewable "$w" && n=$((n + 1))
    done
    echo "$n"
}
more_viewable_windows() { (($(viewable_windows "$1") > $2)); }

last_tray_click=0
click_tray_icon() {
    local pid=$1 centre
    centre=$(tray_icon_centre "$pid") || fail "the tray icon of process $pid cannot be found"
    # Two clicks closer together than the double-click time would toggle twice more.
    local gap=$(($(now_ms) - last_tray_click))
    ((gap >= 700)) || sleep "0.$(printf '%03d' $((700 - gap)))"
    # shellcheck disable=SC2086 # "X Y"
    xdotool mousemove $centre click 1
    last_tray_click=$(now_ms)
    xdotool mousemove 20 20
}

# ---- program helpers ---------------------------------------------------------------------
start_notavo() { # arguments... ; sets $notavo_pid
    "$notavo" "$@" >>"$log" 2>&1 &
    notavo_pid=$!
    pids+=("$notavo_pid")
}

# A second start: it must end by itself with status 0, and quickly.
second_start() {
    local t0 status=0
    t0=$(now_ms)
    timeout 10 "$notavo" >>"$log" 2>&1 || status=$?
    local took=$(($(now_ms) - t0))
    ((status != 124)) || fail "a second start did not end within 10 s"
    ((status == 0)) || fail "a second start ended with status $status"
    step "  second start ended with status 0 after $took ms"
}

# SIGTERM: the program must end by itself with status 0.
terminate() {
    local pid=$1 status=0
    kill -TERM "$pid"
    wait_for 10 "process $pid did not end within 10 s of SIGTERM" ended "$pid"
    wait "$pid" || status=$?
    forget_pid "$pid"
    ((status == 0)) || fail "process $pid ended with status $status after SIGTERM"
}

decode_utf16() { # file -> UTF-8 text on stdout, CR removed; fails unless UTF-16LE with BOM
    local bom
    bom=$(head -c 2 "$1" | od -An -tx1 | tr -d ' \n')
    [[ $bom == fffe ]] || fail "$1 does not start with the UTF-16LE byte-order mark (got '$bom')"
    tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' || fail "$1 is not valid UTF-16LE"
}

page_file() {
    local files=("$NOTAVO_HOME"/Data/*.txt)
    if ((${#files[@]} != 1)) || [[ ! -f ${files[0]} ]]; then
        fail "expected exactly one page file in Data/, found: ${files[*]##*/}"
    fi
    echo "${files[0]}"
}
page_holds() { decode_utf16 "$(page_file)" | grep -qF -- "$1"; }

type_text() { # window, text
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    wait_for 5 "the notes window did not become active for typing" is_active "$1"
    xdotool type --delay 15 -- "$2"
}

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
