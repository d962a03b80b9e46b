#!/usr/bin/env bash
# End-to-end test of what Notavo keeps when the disk or the folders work against it: the real
# program (offscreen: nothing here needs a screen), started and ended with SIGTERM as a
# session end does, then every file is read back.
#
#   tests/e2e/data_safety.sh <path-to-Notavo>
#
# Cases, each in a fresh program folder:
#   full-disk     a 300 KB tmpfs filled up: a page numbered 7 (it needs renumbering) and a
#                 Config.ini with values keep their bytes; the failure is on standard error;
#                 the exit status is not 0.
#   links         a page that is a link to a file outside Data/ and one to /dev/zero: the
#                 target keeps its bytes, memory stays bounded, the program ends normally.
#   read-only     Data/ read-only with pages numbered 0, 5, 9: the program starts (no abort),
#                 one SIGTERM ends it while the start-up box is open, the files are unchanged.
#   config-ro     Config.ini read-only at start, writable again before the end: the user's
#                 settings are written back, not the defaults.
#   two-displays  a second copy on another display with the same program folder ends with a
#                 message; the first runs on.
# Runs inside private mount and network namespaces (unshare -m -n), which needs root; exit
# status 0 passed, 1 failed, 77 skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
    (($# >= 1)) || { echo "usage: $0 <path-to-Notavo>" >&2; exit 2; }
    notavo=$(realpath "$1")
    [[ -x $notavo ]] || { echo "data_safety: $notavo is not an executable" >&2; exit 1; }
    for tool in unshare mount iconv cmp; do
        command -v "$tool" >/dev/null || { echo "data_safety: skipped, no $tool"; exit 77; }
    done
    if ! unshare -m -n true 2>/dev/null; then
        echo "data_safety: skipped, private mount namespaces (unshare -m) need root"
        exit 77
    fi
    exec unshare -m --propagation private -n bash "$here/data_safety.sh" --inside "$notavo"
fi

# ---- inside the private namespaces -------------------------------------------------------
notavo=$2
ip link set lo up 2>/dev/null || true
tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-safety.XXXXXX")
pids=()
cleanup() {
    local status=$?
    trap - EXIT
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    # Mounts die with the namespace; unmount anyway so the folder can be removed.
    grep -o " $tmp[^ ]*" /proc/self/mounts | sort -r | while read -r m; do
        umount -l "$m" 2>/dev/null || true
    done
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL [$case_name]: $*" >&2
    if [[ -s ${log:-/dev/null} ]]; then
        echo "--- Notavo's output:" >&2
        sed 's/^/  /' "$log" >&2
    fi
    failures=$((failures + 1))
}
case_start=0
begin() {
    case_name=$1
    case_start=$failures
}
pass() { ((failures > case_start)) || echo "ok   [$case_name] $*"; }

# utf16 TEXT FILE: writes TEXT (printf escapes, \r\n line ends) as UTF-16LE with BOM.
utf16() {
    mkdir -p "$(dirname "$2")"
    { printf '\xff\xfe'; printf "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$2"
}
as_utf8() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'; }

config_text='[Config]\r\nRunOnStartup=False\r\nWordWrap=False\r\nFontSize=17\r\n\r\n[Messager]\r\nMessager=False\r\n\r\n'

# start HOME DISPLAY: starts Notavo with that program folder and display name (the
# single-instance name follows the display); sets $pid and $log.
start() {
    local home=$1 display=$2
    log=$tmp/$case_name-$display.log
    mkdir -p "$tmp/run-$display" "$tmp/xdg-$case_name"
    chmod 700 "$tmp/run-$display"
    env NOTAVO_HOME="$home" QT_QPA_PLATFORM=offscreen DISPLAY="$display" \
        XDG_RUNTIME_DIR="$tmp/run-$display" XDG_CONFIG_HOME="$tmp/xdg-$case_name/config" \
        XDG_DATA_HOME="$tmp/xdg-$case_name/data" XDG_CACHE_HOME="$tmp/xdg-$case_name/cache" \
        "$notavo" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
}

# settle: waits until the program has started (its single-instance socket is there) and has
# had time to open its start-up box.
settle() {
    local display=$1
    for _ in $(seq 1 100); do
        compgen -G "$tmp/run-$display/notavo-*" >/dev/null && break
        sleep 0.05
    done
    sleep 1.5
}

# end_once PID: one SIGTERM; the program must end within 10 s. Sets $status.
end_once() {
    local p=$1
    kill -TERM "$p" 2>/dev/null || true
    for _ in $(seq 1 200); do
        kill -0 "$p" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$p" 2>/dev/null; then
        fail "still running 10 s after one SIGTERM"
        kill -KILL "$p" 2>/dev/null || true
    fi
    status=0
    wait "$p" 2>/dev/null || status=$?
}

same() { cmp -s "$1" "$2"; }

# ---- full disk ----------------------------------------------------------------------------
begin full-disk
home=$tmp/full
mkdir -p "$home"
mount -t tmpfs -o size=300k tmpfs "$home"
page=$home/Data/{0A1B2C3D-0000-0000-0000-000000000007}.txt
utf16 '7\r\n重要\r\n\r\n第一行\r\n第二行\r\n' "$page"
big=$home/Data/{0A1B2C3D-0000-0000-0000-000000000009}.txt
utf16 "9\r\n大页\r\n\r\n$(head -c 20000 /dev/zero | tr '\0' 'x')\r\n" "$big"
utf16 "$config_text" "$home/Config.ini"
cp "$page" "$tmp/page.orig"
cp "$big" "$tmp/big.orig"
cp "$home/Config.ini" "$tmp/config.orig"
dd if=/dev/zero of="$home/filler" bs=4k 2>/dev/null || true
start "$home" :61
settle :61
kill -0 "$pid" 2>/dev/null || fail "ended by itself on a full disk"
end_once "$pid"
same "$page" "$tmp/page.orig" || fail "the page numbered 7 changed: $(wc -c <"$page") bytes"
same "$big" "$tmp/big.orig" || fail "the 20 KB page changed: $(wc -c <"$big") bytes"
same "$home/Config.ini" "$tmp/config.orig" || fail "Config.ini changed: $(wc -c <"$home/Config.ini") bytes"
[[ $status -ne 0 ]] || fail "exit status 0 although nothing could be written"
grep -q "无法写入" "$log" || fail "no word on standard error about the failed writes"
leftovers=$(find "$home" -name '*.txt.??????' -o -name 'Config.ini.??????' | wc -l)
[[ $leftovers -eq 0 ]] || fail "$leftovers temporary files left behind"
pass "pages and Config.ini kept, status $status"

# ---- links --------------------------------------------------------------------------------
begin links
home=$tmp/links
mkdir -p "$home/Data" "$tmp/outside"
printf 'root:x:0:0:root:/root:/bin/bash\n' >"$tmp/outside/passwd"
cp "$tmp/outside/passwd" "$tmp/passwd.orig"
ln -s "$tmp/outside/passwd" "$home/Data/{0A1B2C3D-0000-0000-0000-000000000001}.txt"
ln -s /dev/zero "$home/Data/{0A1B2C3D-0000-0000-0000-000000000002}.txt"
utf16 '5\r\n正常页\r\n\r\n内容\r\n' "$home/Data/{0A1B2C3D-0000-0000-0000-000000000005}.txt"
start "$home" :62
settle :62
kill -0 "$pid" 2>/dev/null || fail "ended by itself with a link to /dev/zero"
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
((rss < 400000)) || fail "uses $rss kB with a link to /dev/zero"
end_once "$pid"
same "$tmp/outside/passwd" "$tmp/passwd.orig" || fail "the link's target outside Data/ was rewritten"
[[ -L "$home/Data/{0A1B2C3D-0000-0000-0000-000000000001}.txt" ]] || fail "the link was replaced"
[[ $(as_utf8 "$home/Data/{0A1B2C3D-0000-0000-0000-000000000005}.txt" | head -1) == 0 ]] ||
    fail "the ordinary page was not renumbered"
[[ $status -eq 0 ]] || fail "exit status $status"
pass "target untouched, $rss kB resident"

# ---- read-only Data -----------------------------------------------------------------------
begin read-only
home=$tmp/ro
for n in 0 5 9; do
    utf16 "$n\r\n页$n\r\n\r\n文字$n\r\n" "$home/Data/{0A1B2C3D-0000-0000-0000-00000000000$n}.txt"
done
cp -r "$home/Data" "$tmp/ro.orig"
mount --bind "$home/Data" "$home/Data"
mount -o remount,bind,ro "$home/Data"
start "$home" :63
settle :63
kill -0 "$pid" 2>/dev/null || fail "did not start with a read-only Data folder"
end_once "$pid"
diff -r "$home/Data" "$tmp/ro.orig" >/dev/null || fail "page files changed"
pass "started, ended on the first SIGTERM, status $status"

# ---- Config.ini read-only at start --------------------------------------------------------
begin config-ro
home=$tmp/cfg
mkdir -p "$home"
utf16 "$config_text" "$home/Config.ini"
mount --bind "$home/Config.ini" "$home/Config.ini"
mount -o remount,bind,ro "$home/Config.ini"
start "$home" :64
settle :64
umount "$home/Config.ini"
end_once "$pid"
settings=$(as_utf8 "$home/Config.ini")
for kv in RunOnStartup=False WordWrap=False FontSize=17 Messager=False; do
    grep -qx "$kv" <<<"$settings" || fail "Config.ini lost $kv"
done
pass "the user's settings were written back"

# ---- two copies, one program folder, two displays ------------------------------------------
begin two-displays
home=$tmp/two
utf16 '0\r\n页\r\n\r\n甲\r\n' "$home/Data/{0A1B2C3D-0000-0000-0000-000000000000}.txt"
start "$home" :65
first=$pid
settle :65
start "$home" :66
second=$pid
# The second copy says why in a box (and on standard error) and ends when it is closed.
for _ in $(seq 1 100); do
    grep -q "另一个 Notavo 正在使用程序文件夹" "$log" && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.05
done
grep -q "另一个 Notavo 正在使用程序文件夹" "$log" || fail "the second copy said nothing"
kill -TERM "$second" 2>/dev/null || true
wait "$second" 2>/dev/null || true
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
end_once "$first"
[[ $status -eq 0 ]] || fail "the first copy ended with status $status"
pass "the second copy ended with a message"

if ((failures > 0)); then
    echo "data_safety: $failures failure(s)" >&2
    exit 1
fi
echo "data_safety: all cases passed"
