#!/usr/bin/env bash
# End-to-end test of the installer: the real Setup program on a real X server (Xvfb + icewm,
# see scripts/xsession.sh), driven with xdotool.
#
#   tests/e2e/setup_install.sh <path-to-Setup> [screenshot-folder]
#
# What it checks, in one session:
#   1. Setup, started from a copy of the distribution folder in the system's temporary
#      folder (as an unpacked download), shows "Notavo安装" with a 313 x 144 client area.
#   2. The target folder typed into the edit (with a blank in its name, and a trailing "/"),
#      the start-menu box ticked, a click on 开始(&S): every distribution file lands in the
#      target, the readme is handed to the desktop's opener (a recording xdg-open), and the
#      question "马上启动Notavo吗?" comes; Alt+N answers 否(&N) and Setup ends with status 0
#      without starting Notavo.
#   3. The shortcuts: Notavo.desktop (mode 0755) on the desktop and in the applications menu,
#      none in autostart, and the game link on the desktop.
#   4. The desktop shortcut's Exec line, run in its Path folder, starts the installed Notavo:
#      its window appears; SIGTERM ends it with status 0.
# Pictures of the Setup window and the started Notavo land in the screenshot folder.
#
# Home, XDG folders and NOTAVO_HOME are private temporary folders (removed at the end), and
# everything runs in a private network namespace. Exit status: 0 passed, 1 failed, 77
# skipped (a tool is missing or network namespaces are not permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/setup_install.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
setup=$2
shots=$3
notavo="" # set once installed; e2e_lib's start_notavo starts it
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
export HOME=$tmp/user
mkdir -p "$HOME"
log=$tmp/setup.log

# The desktop's opener, recording what it is asked to open.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$tmp/opened"
OPENER
chmod +x "$tmp/bin/xdg-open"
export PATH=$tmp/bin:$PATH

dist=$(dirname "$setup")
unpacked=$tmp/download/dist
mkdir -p "$unpacked"
cp -a "$dist/." "$unpacked/"
target="$tmp/installed/Notavo 2"

# 1. The window.
step "start Setup from $unpacked"
"$unpacked/Setup" >>"$log" 2>&1 &
setup_pid=$!
pids+=("$setup_pid")
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo安装$' 2>/dev/null | head -n 1) || true
[[ -n $win ]] || fail "the Setup window did not appear within 20 s"
read -r _ _ w h < <(geometry_of "$win")
((w == 313 && h == 144)) || fail "the Setup window's client area is $w x $h, not 313 x 144"
step "  window $win, $w x $h"
import -window root "$shots/setup-window.png" 2>/dev/null || true

# 2. Target, start menu, 开始.
xdotool windowactivate --sync "$win" 2>/dev/null || true
wait_for 5 "the Setup window did not become active" is_active "$win"
xdotool mousemove --window "$win" 140 37 click 1     # EditStoreDir
xdotool key ctrl+a
xdotool type --delay 10 -- "$target/"
xdotool mousemove --window "$win" 40 101 click 1     # CheckBoxStartMenu
existing=$(viewable_ids "$setup_pid")
xdotool mousemove --window "$win" 251 86 click 1     # btnStart
question_up() { new_viewable "$setup_pid" "$existing"; }
wait_for 20 "no question came after 开始" question_up
step "  question shown"
[[ -f $target/Notavo ]] || fail "Notavo was not copied before the question"
readme_opened() { grep -qxF "file://${target// /%20}/Reame.TXT" "$tmp/opened" 2>/dev/null; }
wait_for 10 "the readme was not handed to xdg-open (it got: $(cat "$tmp/opened" 2>/dev/null))" readme_opened
xdotool key alt+n
wait_for 10 "Setup did not end after 否(&N)" ended "$setup_pid"
status=0
wait "$setup_pid" || status=$?
forget_pid "$setup_pid"
((status == 0)) || fail "Setup ended with status $status"
step "  Setup ended with status 0"

for f in "$dist"/*; do
    name=$(basename "$f")
    cmp -s "$f" "$target/$name" || fail "$name was not installed as it is in the distribution"
done
[[ -x $target/Notavo ]] || fail "the installed Notavo is not executable"
runs_installed() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$target/Notavo" ]] && return 0
    done
    return 1
}
! runs_installed || fail "Notavo was started although 否(&N) was answered"
installed=("$target"/*)
step "  ${#installed[@]} files installed into '$target'"

# 3. Shortcuts and game link.
shortcut=$HOME/Desktop/Notavo.desktop
[[ -f $shortcut ]] || fail "no desktop shortcut at $shortcut"
[[ $(stat -c %a "$shortcut") == 755 ]] || fail "the desktop shortcut has mode $(stat -c %a "$shortcut")"
[[ -f $XDG_DATA_HOME/applications/Notavo.desktop ]] || fail "no menu entry"
[[ ! -e $XDG_CONFIG_HOME/autostart/Notavo.desktop ]] || fail "a log-in entry was made"
cmp -s "$dist/打开就能玩的热门游戏.url" "$HOME/Desktop/打开就能玩的热门游戏.url" ||
    fail "the game link is not on the desktop"
grep -qxF "Path=$target/" "$shortcut" || fail "shortcut Path: $(grep ^Path "$shortcut")"

# 4. Start through the shortcut: the Exec line, unquoted the way desktops do.
exec_line=$(sed -n 's/^Exec=//p' "$shortcut")
[[ $exec_line =~ ^\"(.*)\"$ ]] || fail "Exec is not one quoted program: $exec_line"
notavo=$(sed -e 's/\\\\/\\/g' -e 's/\\\(.\)/\1/g' <<<"${BASH_REMATCH[1]}")
[[ $notavo == "$target/Notavo" ]] || fail "Exec names '$notavo', not the installed program"
log=$tmp/notavo.log
step "start $notavo through the shortcut"
cd "$target"
# shellcheck disable=SC2119 # the Exec line has no arguments
start_notavo
cd /
nwin=$(timeout 20 xdotool search --sync --onlyvisible --name '^Notavo$' 2>/dev/null | head -n 1) || true
[[ -n $nwin ]] || fail "the installed Notavo showed no window within 20 s"
[[ $(xdotool getwindowpid "$nwin") == "$notavo_pid" ]] || fail "the window 'Notavo' belongs to another process"
[[ $(readlink "/proc/$notavo_pid/exe") == "$target/Notavo" ]] || fail "the started program is not the installed one"
step "  window $nwin of the installed Notavo"
import -window root "$shots/setup-installed-notavo.png" 2>/dev/null || true
terminate "$notavo_pid"
step "passed"
