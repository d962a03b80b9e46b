#!/usr/bin/env bash
# End-to-end test of pages that another program changes while Notavo runs: the real Notavo
# on a real X server (Xvfb + icewm), a page file replaced the way sync tools do it (a
# temporary file renamed over it), keys typed with xdotool, then the files read back.
#
#   tests/e2e/outside_changes.sh <path-to-Notavo> [screenshot-folder]
#
# What it checks:
#   1. A page without unsaved edits that is replaced outside shows the new version: text
#      typed into it afterwards ends up in the file together with the other program's text.
#   2. A page with unsaved edits that is replaced outside keeps the edits, and the other
#      version becomes a page of its own titled "笔记（外部修改）": after the program ends
#      (SIGTERM, which saves) both texts are in their files and nothing was written over.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool missing, or network namespaces not
# permitted).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    # shellcheck source=tests/e2e/e2e_enter.sh
    source "$here/e2e_enter.sh"
    enter_x_session "$here/outside_changes.sh" "$@"
fi

# ---- inside the X session and the network namespace ------------------------------------
notavo=$2
shots=$3
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

printf '\xff\xfe' >"$tmp/bom"
utf16_page() { # number title text -> page file bytes on stdout
    cat "$tmp/bom"
    printf '%s\r\n%s\r\n\r\n%s\r\n' "$1" "$2" "$3" | iconv -f UTF-8 -t UTF-16LE
}
# The other program: writes a temporary beside the page file, then renames it over it.
rewrite_by_rename() { # text
    utf16_page 0 笔记 "$1" >"$NOTAVO_HOME/Data/.笔记.sync-tmp"
    mv -f "$NOTAVO_HOME/Data/.笔记.sync-tmp" "$NOTAVO_HOME/Data/p0.txt"
}
page_with_title() { # title -> path of the page file with that title
    local f
    for f in "$NOTAVO_HOME"/Data/*.txt; do
        if [[ $(decode_utf16 "$f" | sed -n 2p) == "$1" ]]; then
            echo "$f"
            return 0
        fi
    done
    return 1
}
page_count() { find "$NOTAVO_HOME/Data" -maxdepth 1 -name '*.txt' | wc -l; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.2; }

mkdir -p "$NOTAVO_HOME/Data"
utf16_page 0 笔记 original >"$NOTAVO_HOME/Data/p0.txt"
{ cat "$tmp/bom"; printf '[Messager]\r\nMessager=False\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
    >"$NOTAVO_HOME/Config.ini"
step "start $notavo"
start_notes_window
sleep 0.5

# 1. Replaced while unchanged in the window: the page shows the new version.
step "the page file is replaced by rename while the page has no edits"
rewrite_by_rename theirs-one
sleep 1.5
key ctrl+End
type_text "$win" "mine-one"
sleep 0.3

# 2. Replaced while the page holds unsaved edits ("mine-one"): both are kept.
step "the page file is replaced by rename while the page has unsaved edits"
rewrite_by_rename theirs-two
kept_page_appears() { page_with_title 笔记（外部修改） >/dev/null; }
wait_for 10 "no page file titled 笔记（外部修改） appeared" kept_page_appears
sleep 0.5
import -window root "$shots/outside-changes.png" 2>/dev/null || true

step "end the program (SIGTERM saves the pages)"
terminate "$notavo_pid"

mine=$(decode_utf16 "$NOTAVO_HOME/Data/p0.txt")
[[ $(sed -n 2p <<<"$mine") == 笔记 ]] || fail "the page lost its title: $mine"
grep -qF theirs-one <<<"$mine" || fail "the reloaded text is not in the page: $mine"
grep -qF mine-one <<<"$mine" || fail "the typed text is not in the page: $mine"
grep -qF theirs-two <<<"$mine" && fail "the page file still holds the other version: $mine"
step "  the page holds: $(tail -n +4 <<<"$mine" | tr '\n' ' ')"
kept=$(page_with_title 笔记（外部修改）) || fail "the other version has no page file"
theirs=$(decode_utf16 "$kept")
[[ $(tail -n +4 <<<"$theirs") == theirs-two ]] || fail "the kept page holds: $theirs"
step "  the page 笔记（外部修改） holds: $(tail -n +4 <<<"$theirs")"
(($(page_count) == 2)) || fail "expected two page files, found $(page_count)"
[[ $(sed -n 1p <<<"$theirs") == 1 ]] || fail "the kept page is not numbered 1: $theirs"
step "passed"
