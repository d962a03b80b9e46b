# Helpers of the end-to-end scripts that drive the real Notavo on an X session: sourced
# inside the session, after $notavo (the program) and $shots (picture folder) are set.
# Gives every run private NOTAVO_HOME and XDG folders (removed at the end), a log of the
# program's output, process bookkeeping, waiting, X queries, the tray icon and page files.
# shellcheck shell=bash
started_ms=$((${EPOCHREALTIME/./} / 1000))

tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-e2e.XXXXXX")
export NOTAVO_HOME=$tmp/home
export XDG_CONFIG_HOME=$tmp/config
export XDG_DATA_HOME=$tmp/data
export XDG_CACHE_HOME=$tmp/cache
mkdir -p "$NOTAVO_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
log=$tmp/notavo.log
# No program started here ever reaches the machine's real logind: a script that wants a
# system bus starts a mock and points this at it.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$tmp/no-system-bus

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
# The notes window of a process: its visible window named Notavo that the window manager
# manages (the tray icon's window, embedded in the tray, carries the same name).
managed_notes_window() {
    local w managed
    managed=$(xprop -root _NET_CLIENT_LIST 2>/dev/null) || return 1
    for w in $(xdotool search --onlyvisible --pid "$1" --name '^Notavo$' 2>/dev/null); do
        if grep -qw -- "$(printf '0x%x' "$w")" <<<"$managed"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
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
viewable_ids() {
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        viewable "$w" && echo "$w"
    done
}
# new_viewable PID "IDS": a window of the process is viewable that was not among IDS.
new_viewable() {
    local w
    for w in $(viewable_ids "$1"); do
        grep -qxF "$w" <<<"$2" || return 0
    done
    return 1
}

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
# write_page N NUMBER TITLE TEXT: Data/pN.txt as the program writes a page (UTF-16LE with its
# byte-order mark, CR LF): the position number, the title, an empty line, the text.
write_page() {
    mkdir -p "$NOTAVO_HOME/Data"
    { printf '\xff\xfe'; printf '%s\r\n%s\r\n\r\n%s\r\n' "$2" "$3" "$4" | iconv -f UTF-8 -t UTF-16LE; } \
        >"$NOTAVO_HOME/Data/p$1.txt"
}
text_of() { decode_utf16 "$NOTAVO_HOME/Data/p$1.txt" | tail -n +4; } # the text of Data/pN.txt
expect_text() { # N, expected text
    local got
    got=$(text_of "$1")
    [[ $got == "$2" ]] || fail "page $1 holds '$got', expected '$2'"
}
# Starts Notavo (arguments go to it) and waits for its notes window, active: sets $win.
start_notes_window() {
    start_notavo "$@"
    wait_for 20 "the notes window did not appear" managed_notes_window "$notavo_pid"
    win=$(managed_notes_window "$notavo_pid")
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    wait_for 5 "the notes window did not become active" is_active "$win"
}

type_text() { # window, text
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    wait_for 5 "the notes window did not become active for typing" is_active "$1"
    xdotool type --delay 15 -- "$2"
}

