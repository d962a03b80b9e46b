# Start of the end-to-end scripts that drive the real Notavo: checks the tools, then runs
# the script again ("--inside <Notavo> <pictures>") in a fresh X session (Xvfb + icewm with its
# tray, scripts/xsession.sh) inside a private network namespace. Exit status 77 (a tool
# missing, no network namespaces allowed) counts as skipped.
# shellcheck shell=bash

# enter_x_session <script> <path-to-Notavo> [screenshot-folder]
enter_x_session() {
    local script=$1 name
    name=$(basename "$script" .sh)
    shift
    if (($# < 1)); then
        echo "usage: $script <path-to-Notavo> [screenshot-folder]" >&2
        exit 2
    fi
    local notavo shots root
    notavo=$(realpath "$1")
    shots=${2:-$(dirname "$(dirname "$notavo")")/screenshots}
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    [[ -x $notavo ]] || { echo "$name: $notavo is not an executable" >&2; exit 1; }
    for tool in Xvfb xdotool xwininfo xprop import iconv unshare ip; do
        if ! command -v "$tool" >/dev/null; then
            echo "$name: skipped, $tool is not installed (scripts/setup.sh test installs it)"
            exit 77
        fi
    done
    # A network namespace of our own: as root directly, otherwise inside a user namespace.
    local netns
    if unshare -n true 2>/dev/null; then
        netns=(unshare -n)
    elif unshare -rn true 2>/dev/null; then
        netns=(unshare -rn)
    else
        echo "$name: skipped, creating a network namespace (unshare -n) is not permitted here"
        exit 77
    fi
    mkdir -p "$shots"
    exec bash "$root/scripts/xsession.sh" -- "${netns[@]}" -- \
        bash "$script" --inside "$notavo" "$shots"
}
