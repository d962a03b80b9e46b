#!/usr/bin/env bash
# Renders the page tab strip, message boxes, the rename dialog, the options dialog, the
# shortcut list and the About box with Chinese text on a real
# X server (Xvfb + icewm, see xsession.sh), drives them with xdotool, checks what they
# answer, and saves PNG pictures for a person to look at:
#
#   scripts/screenshots.sh [build-dir]      (default: $NOTAVO_BUILD_DIR, else build)
#
# Pictures land in <build-dir>/screenshots/. Without Xvfb, xdotool or ImageMagick the script
# says so and exits 0 (skipped). It needs tests/gui/notavo_gui_showcase from the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ ${1:-} == --inside ]]; then
    # ---- runs inside the X session ------------------------------------------------------
    showcase=$2
    out=$3
    app_pid=""
    trap '[[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT

    # Waits for a visible window whose title matches; prints its id.
    find_window() {
        timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
    }
    # Counts the pixels of one colour (#rrggbb) in a picture.
    count_colour() {
        convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
    }
    expect_colour() { # picture, colour, what it shows
        local n
        n=$(count_colour "$1" "$2")
        if ((n == 0)); then
            echo "FAIL: $(basename "$1") shows no $3 ($2)" >&2
            exit 1
        fi
    }
    snap() { # window id or root, file name
        sleep 0.4
        import -window "$1" "$out/$2"
        echo "  $out/$2"
    }
    start() {
        "$showcase" "$@" >"$NOTAVO_XSESSION_DIR/answer" 2>"$NOTAVO_XSESSION_DIR/log" &
        app_pid=$!
    }
    finish() { # expected answer lines...
        local status=0
        timeout 10 tail --pid="$app_pid" -f /dev/null || status=$?
        if ((status != 0)); then
            echo "FAIL: the dialog did not close" >&2
            exit 1
        fi
        wait "$app_pid" || true
        app_pid=""
        for line in "$@"; do
            if ! grep -qxF -- "$line" "$NOTAVO_XSESSION_DIR/answer"; then
                echo "FAIL: expected '$line', the program said: $(tr '\n' ' ' <"$NOTAVO_XSESSION_DIR/answer")" >&2
                exit 1
            fi
        done
    }

    # 1. The tab strip in a small notes window, then with the pointer over a tab, then with
    #    the page menu open.
    start tabs
    win=$(find_window '^Notavo 标签栏$')
    [[ -n $win ]] || { echo "FAIL: the tab strip window did not appear" >&2; cat "$NOTAVO_XSESSION_DIR/log" >&2; exit 1; }
    snap "$win" tabstrip.png
    expect_colour "$out/tabstrip.png" '#F2F3F3' 'selected tab'
    expect_colour "$out/tabstrip.png" '#C7C7C5' 'normal tab'
    expect_colour "$out/tabstrip.png" '#B7B6B4' 'tab strip band'
    xdotool mousemove --window "$win" 40 14
    snap "$win" tabstrip-hover.png
    expect_colour "$out/tabstrip-hover.png" '#E4E4E3' 'hover tab'
    # Rolling the wheel toward the user scrolls later tabs into view.
    xdotool click 5
    snap "$win" tabstrip-scrolled.png
    changed=$(compare -metric AE "$out/tabstrip-hover.png" "$out/tabstrip-scrolled.png" null: 2>&1 || true)
    if [[ ${changed%% *} == 0 ]]; then
        echo "FAIL: the wheel did not scroll the tabs" >&2
        exit 1
    fi
    xdotool mousemove --window "$win" 12 10 click 1
    sleep 0.3
    snap root tabstrip-pagemenu.png
    xdotool key Escape
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""

    # 2. Six hundred pages: the page menu keeps to the screen and scrolls; it opens at the
    #    current (first) page, and Up goes round to the last one.
    start tabs-many
    win=$(find_window '^Notavo 六百页$')
    [[ -n $win ]] || { echo "FAIL: the 600-page strip did not appear" >&2; exit 1; }
    xdotool mousemove --window "$win" 12 10 click 1
    sleep 0.3
    snap root tabstrip-pagemenu-600.png
    xdotool key Up
    snap root tabstrip-pagemenu-600-end.png
    xdotool key Return
    finish "page=599"

    # 3. A confirmation over its owner; Esc answers No (7).
    start msgbox
    win=$(find_window '^确认$')
    [[ -n $win ]] || { echo "FAIL: the confirmation box did not appear" >&2; exit 1; }
    snap root msgbox-screen.png
    snap "$win" msgbox.png
    xdotool windowactivate --sync "$win" key Escape
    finish "result=7"

    # 4. A long information text wraps at half the screen width; Enter answers OK (1).
    start msgbox-long
    win=$(find_window '^提示$')
    [[ -n $win ]] || { echo "FAIL: the information box did not appear" >&2; exit 1; }
    snap "$win" msgbox-long.png
    width=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    if ((width > 1024 / 2 + 120)); then
        echo "FAIL: the long message box is $width pixels wide" >&2
        exit 1
    fi
    xdotool windowactivate --sync "$win" key Return
    finish "result=1"

    # 5. A quick-calculation error quoting a 5,000-character line: the expression breaks
    #    across lines instead of widening the box, and the text scrolls inside it.
    start msgbox-word
    win=$(find_window '^提示$')
    [[ -n $win ]] || { echo "FAIL: the error box did not appear" >&2; exit 1; }
    snap "$win" msgbox-word.png
    geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    read -r width height <<<"$geometry"
    if ((width > 1024 / 2 + 120 || height > 768)); then
        echo "FAIL: the error box is ${width}x${height} pixels" >&2
        exit 1
    fi
    xdotool windowactivate --sync "$win" key Return
    finish "result=1"

    # 6. The rename dialog: a new title typed and confirmed with Enter.
    start input
    win=$(find_window '^修改页面标题$')
    [[ -n $win ]] || { echo "FAIL: the rename dialog did not appear" >&2; exit 1; }
    snap "$win" input.png
    xdotool windowactivate --sync "$win" key ctrl+a BackSpace
    snap "$win" input-empty.png
    xdotool type --delay 20 'Plan B'
    xdotool key Return
    finish "result=1" "value=Plan B"

    # 7. The options dialog, a picture of each page; Esc cancels. On the hotkey page Ctrl+E
    #    typed into the hotkey field keeps E alone, and Enter stores E (38) with Ctrl (2).
    for page in 0 2 3 4; do
        start config "$page"
        win=$(find_window '^设置$')
        [[ -n $win ]] || { echo "FAIL: the options dialog did not appear" >&2; exit 1; }
        snap "$win" "config-page$page.png"
        xdotool windowactivate --sync "$win" key Escape
        finish "result=2"
    done
    start config 1
    win=$(find_window '^设置$')
    [[ -n $win ]] || { echo "FAIL: the options dialog did not appear" >&2; exit 1; }
    xdotool windowactivate --sync "$win" key ctrl+e
    snap "$win" config-page1.png
    xdotool key Return
    finish "result=1" "HotKeyBase=38" "HotKeyModifiers=2" "AligmentSpace=10"

    # 8. The shortcut list; Esc closes it.
    start shortcuts
    win=$(find_window '^快捷键列表$')
    [[ -n $win ]] || { echo "FAIL: the shortcut list did not appear" >&2; exit 1; }
    snap "$win" shortcuts.png
    xdotool windowactivate --sync "$win" key Escape
    finish "closed"

    # 9. The About box: the web link turns red and underlined under the pointer; clicking the
    #    mail link asks for a mail to the author; Enter closes the box.
    start about
    win=$(find_window '^关于$')
    [[ -n $win ]] || { echo "FAIL: the About box did not appear" >&2; exit 1; }
    snap "$win" about.png
    xdotool mousemove --window "$win" 104 129
    snap "$win" about-hover.png
    expect_colour "$out/about-hover.png" '#FF0000' 'hovered link'
    xdotool mousemove --window "$win" 104 111 click 1
    xdotool windowactivate --sync "$win" key Return
    finish "open=mailto:author@notavo.example" "closed"
    exit 0
fi

# ---- outside: check the tools, then run the part above in a fresh X session ------------
build=${1:-${NOTAVO_BUILD_DIR:-$root/build}}
for tool in Xvfb xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshots: skipped, $tool is not installed (scripts/setup.sh test installs it)"
        exit 0
    fi
done
showcase=$build/tests/gui/notavo_gui_showcase
if [[ ! -x $showcase ]]; then
    echo "screenshots: $showcase is missing; build the tests first" >&2
    exit 1
fi
out=$build/screenshots
mkdir -p "$out"
rm -f "$out"/tabstrip*.png "$out"/msgbox*.png "$out"/input*.png "$out"/config*.png \
    "$out"/shortcuts.png "$out"/about*.png
echo "screenshots: writing to $out"
exec bash "$root/scripts/xsession.sh" -- bash "$root/scripts/screenshots.sh" --inside "$showcase" "$out"
