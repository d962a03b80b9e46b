#!/usr/bin/env bash
# Runs one command inside a private X session and tears the session down afterwards.
#
#   scripts/xsession.sh [--size WxHxDEPTH] [--] command [arguments...]
#
# The session: Xvfb on a display it picks itself (so sessions never collide), guarded by a
# fresh MIT cookie; icewm as window manager with its tray; a private 0700 XDG_RUNTIME_DIR;
# and, when dbus-run-session is there, a private session bus. The command runs with DISPLAY,
# XAUTHORITY, XDG_RUNTIME_DIR and QT_QPA_PLATFORM=xcb set, plus NOTAVO_XSESSION_DIR, a
# scratch folder that lives as long as the session. Whatever way the script ends (the
# command finishing, a failure, Ctrl+C, a signal), the command's process group, the window
# manager and the X server are stopped and the scratch folder is removed.
#
# Exit status: the command's; 77 when Xvfb is not installed (callers can treat that as
# "skipped"); 70 when the session could not be started.
set -euo pipefail

size=1024x768x24
while (($#)); do
    case "$1" in
        --size) size=$2; shift 2 ;;
        --) shift; break ;;
        -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
        *) break ;;
    esac
done
if (($# == 0)); then
    echo "xsession.sh: no command given (see --help)" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "xsession.sh: Xvfb is not installed" >&2
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/notavo-xsession.XXXXXX")
xvfb_pid=""
wm_pid=""
cmd_pid=""

# Stops a process group we started: politely, then firmly.
stop_group() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill -TERM -- "-$pid" 2>/dev/null || true
    for i in $(seq 1 30); do
        kill -0 -- "-$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    stop_group "$cmd_pid"
    stop_group "$wm_pid"
    stop_group "$xvfb_pid"
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "xsession.sh: $*" >&2
    [[ -s $scratch/xvfb.log ]] && sed 's/^/  Xvfb: /' "$scratch/xvfb.log" >&2
    exit 70
}

# The X server accepts only clients that know this cookie. The server reads every entry of
# its file whatever the display number; clients get their own file once the number is known.
auth_args=()
cookie=""
if command -v xauth >/dev/null; then
    cookie=$(mcookie 2>/dev/null || od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    xauth -q -f "$scratch/server.auth" add :0 . "$cookie" 2>/dev/null
    auth_args=(-auth "$scratch/server.auth")
fi

# Starts Xvfb and the window manager; false (session_error says why) when either fails. A
# display that another session frees and takes again at the same moment can make the window
# manager fail to connect: the caller then tries a new session.
start_session() {
    # -displayfd: the server takes the first free display and writes its number when it is
    # ready for clients.
    setsid Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "${auth_args[@]}" \
        3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display=""
    for i in $(seq 1 100); do
        display=$(tr -dc '0-9' 2>/dev/null <"$scratch/display" || true)
        [[ -n $display ]] && break
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            session_error="Xvfb ended before it was ready"
            return 1
        fi
        sleep 0.1
    done
    if [[ -z $display ]]; then
        session_error="Xvfb did not report a display within 10 s"
        return 1
    fi
    export DISPLAY=":$display"
    if [[ -n $cookie ]]; then
        xauth -q -f "$scratch/Xauthority" add "$DISPLAY" . "$cookie" 2>/dev/null
        export XAUTHORITY=$scratch/Xauthority
    fi

    mkdir -p -m 0700 "$scratch/runtime" "$scratch/icewm" "$scratch/work"
    export XDG_RUNTIME_DIR=$scratch/runtime
    export NOTAVO_XSESSION_DIR=$scratch/work
    export QT_QPA_PLATFORM=xcb

    # icewm keeps its own settings in a private folder, not in the user's home. Its fonts are
    # set to one with Chinese characters so window titles read in screenshots.
    cat >"$scratch/icewm/preferences" <<'PREFS'
TitleFontNameXft="WenQuanYi Zen Hei:size=10,DejaVu Sans:size=10"
MenuFontNameXft="WenQuanYi Zen Hei:size=10,DejaVu Sans:size=10"
NormalTaskBarFontNameXft="WenQuanYi Zen Hei:size=10,DejaVu Sans:size=10"
ActiveTaskBarFontNameXft="WenQuanYi Zen Hei:size=10:bold,DejaVu Sans:size=10:bold"
PREFS
    ICEWM_PRIVCFG=$scratch/icewm setsid icewm >"$scratch/icewm.log" 2>&1 &
    wm_pid=$!
    # The window manager is up once it has announced itself on the root window.
    for i in $(seq 1 100); do
        if command -v xprop >/dev/null; then
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        elif ((i >= 15)); then
            break
        fi
        if ! kill -0 "$wm_pid" 2>/dev/null; then
            session_error="icewm ended at start-up: $(tail -n 3 "$scratch/icewm.log")"
            return 1
        fi
        sleep 0.1
    done
    sleep 0.3 # the taskbar and its tray come up just after the manager itself
    return 0
}

session_error=""
for attempt in 1 2 3; do
    start_session && break
    stop_group "$wm_pid"
    stop_group "$xvfb_pid"
    wm_pid=""
    xvfb_pid=""
    rm -f "$scratch/display"
    ((attempt < 3)) || fail "$session_error"
    echo "xsession.sh: $session_error; starting another session" >&2
done

run=("$@")
if command -v dbus-run-session >/dev/null; then
    run=(dbus-run-session -- "$@")
fi
setsid "${run[@]}" &
cmd_pid=$!
set +e
wait "$cmd_pid"
status=$?
set -e
cmd_pid_done=$cmd_pid
cmd_pid=""
# Helpers the command left behind in its group go with the session.
stop_group "$cmd_pid_done"
exit "$status"
