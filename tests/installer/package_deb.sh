#!/usr/bin/env bash
# The Debian package, built and looked at without installing it on this machine:
#
#   tests/installer/package_deb.sh <build-folder>
#
#   1. cpack -G DEB builds it (into a temporary folder, not the build folder);
#   2. dpkg-deb shows its control fields (name, version, architecture, dependencies) and its
#      contents: the distribution files in /opt/Notavo (programs executable, the rest and
#      the library read-only, as Debian has shared libraries; all owned by root) and the
#      menu entry in /usr/share/applications, nothing else;
#   3. dpkg -x unpacks it into a temporary folder; the menu entry starts /opt/Notavo/Notavo,
#      the programs find every library (RPATH $ORIGIN), and the unpacked Notavo starts
#      (offscreen, private NOTAVO_HOME and XDG folders, messenger off, and without network
#      when a namespace can be made): it writes its log-in entry naming itself, and ends with
#      status 0 on SIGTERM, having written Config.ini.
# Exit status: 0 passed, 1 failed, 77 skipped (dpkg-deb or cpack missing).
set -euo pipefail
build=$(realpath "${1:?usage: package_deb.sh <build-folder>}")

for tool in dpkg-deb cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "package_deb: skipped, $tool is not installed"
        exit 77
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-deb.XXXXXX")
notavo_pid=""
cleanup() {
    local status=$?
    trap - EXIT
    if [[ -n $notavo_pid ]]; then
        kill -KILL "$notavo_pid" 2>/dev/null || true
        wait "$notavo_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ -s $tmp/notavo.log ]] && sed 's/^/  Notavo: /' "$tmp/notavo.log" >&2
    exit 1
}

# 1. Build the package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$tmp"/pkg/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    fail "expected one .deb, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# 2. Control fields and contents.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == notavo ]] || fail "Package is '$(field Package)'"
version=$(sed -n 's/^project(Notavo VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
for dep in libqt6widgets6 libqt6network6 libqt6dbus6 qt6-qpa-plugins libxcb-keysyms1 libasound2; do
    field Depends | grep -q "\b$dep\b" || fail "Depends lacks $dep: $(field Depends)"
done
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "Maintainer or Description empty"
echo "control: $(field Package) $(field Version) $(field Architecture); depends: $(field Depends)"

dpkg-deb -c "$deb" >"$tmp/contents"
files=$(awk '$1 !~ /^d/ {print $NF}' "$tmp/contents" | sort)
expected=$(printf '%s\n' ./opt/Notavo/Notavo ./opt/Notavo/Setup ./opt/Notavo/notavo-calc \
    ./opt/Notavo/notavo-rendezvous ./opt/Notavo/libdeskhook.so ./opt/Notavo/Readme.txt \
    ./opt/Notavo/Reame.TXT ./opt/Notavo/打开就能玩的热门游戏.url ./opt/Notavo/Notavo.png \
    ./usr/share/applications/Notavo.desktop | sort)
[[ $files == "$expected" ]] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$files") || true)"
while read -r mode owner _ _ _ path; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    case $path in
        */Notavo | */Setup | */notavo-calc | */notavo-rendezvous)
            [[ $mode == -rwxr-xr-x ]] || fail "$path has mode $mode" ;;
        *) [[ $mode == d* || $mode == -rw-r--r-- ]] || fail "$path has mode $mode" ;;
    esac
done <"$tmp/contents"
echo "contents: $(wc -l <<<"$files") files, as expected"

# 3. Unpacked into a temporary folder.
dpkg -x "$deb" "$tmp/root"
dir=$tmp/root/opt/Notavo
menu=$tmp/root/usr/share/applications/Notavo.desktop
grep -qxF 'Exec="/opt/Notavo/Notavo"' "$menu" || fail "menu Exec: $(grep ^Exec "$menu")"
grep -qxF 'Type=Application' "$menu" || fail "the menu entry is no application"
grep -qxF 'Icon=/opt/Notavo/Notavo.png' "$menu" || fail "menu Icon: $(grep ^Icon "$menu")"
grep -q '^URL=http' "$dir/打开就能玩的热门游戏.url" || fail "the game link has no address"
for program in Notavo Setup notavo-calc notavo-rendezvous libdeskhook.so; do
    if command -v readelf >/dev/null; then
        # shellcheck disable=SC2016 # the literal text $ORIGIN
        readelf -d "$dir/$program" | grep -qF 'runpath: [$ORIGIN]' ||
            fail "$program: $(readelf -d "$dir/$program" | grep -i path || echo no RUNPATH)"
    fi
    missing=$(ldd "$dir/$program" | grep 'not found' || true)
    [[ -z $missing ]] || fail "$program misses libraries: $missing"
done
[[ $("$dir/notavo-calc" 6*7 2>&1) == 42 ]] || fail "the unpacked notavo-calc says: $("$dir/notavo-calc" 6*7 2>&1)"

export NOTAVO_HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
export XDG_CACHE_HOME=$tmp/cache XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/user
export QT_QPA_PLATFORM=offscreen DBUS_SYSTEM_BUS_ADDRESS=unix:path=$tmp/no-system-bus
mkdir -p "$NOTAVO_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
printf '[Messager]\r\nMessager=0\r\n' >"$NOTAVO_HOME/Config.ini"
netns=()
if unshare -n true 2>/dev/null; then
    netns=(unshare -n)
elif unshare -rn true 2>/dev/null; then
    netns=(unshare -rn)
fi
"${netns[@]}" "$dir/Notavo" >"$tmp/notavo.log" 2>&1 &
notavo_pid=$!
entry=$XDG_CONFIG_HOME/autostart/Notavo.desktop
for _ in $(seq 1 400); do
    [[ -f $entry ]] && break
    kill -0 "$notavo_pid" 2>/dev/null || fail "the unpacked Notavo ended at start"
    sleep 0.05
done
[[ -f $entry ]] || fail "the unpacked Notavo did not come up within 20 s"
grep -qxF "Exec=\"$dir/Notavo\" /min" "$entry" || fail "log-in entry: $(grep ^Exec "$entry")"
kill -TERM "$notavo_pid"
status=0
wait "$notavo_pid" || status=$?
notavo_pid=""
((status == 0)) || fail "the unpacked Notavo ended with status $status after SIGTERM"
[[ -s $NOTAVO_HOME/Config.ini ]] || fail "the unpacked Notavo wrote no Config.ini"
echo "the unpacked Notavo started from $dir and ended cleanly"

# 4. An ordinary user, who may not write under the package's folder: the notes and settings
#    go to the user's data folder.
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
    chmod 0755 "$tmp"
    user_home=$tmp/nobody
    mkdir -p "$user_home/run"
    chmod 0700 "$user_home/run"
    chown -R 65534:65534 "$user_home"
    "${netns[@]}" setpriv --reuid=65534 --regid=65534 --clear-groups \
        env -i HOME="$user_home" XDG_RUNTIME_DIR="$user_home/run" QT_QPA_PLATFORM=offscreen \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus" "$dir/Notavo" >"$tmp/user.log" 2>&1 &
    notavo_pid=$!
    user_data=$user_home/.local/share/Notavo
    for _ in $(seq 1 400); do
        [[ -f $user_home/.config/autostart/Notavo.desktop ]] && break
        kill -0 "$notavo_pid" 2>/dev/null || fail "Notavo ended at start for an ordinary user: $(cat "$tmp/user.log")"
        sleep 0.05
    done
    kill -TERM "$notavo_pid"
    status=0
    wait "$notavo_pid" || status=$?
    notavo_pid=""
    ((status == 0)) || fail "Notavo ended with status $status for an ordinary user: $(cat "$tmp/user.log")"
    [[ -s $user_data/Config.ini && -d $user_data/Data ]] ||
        fail "an ordinary user's Config.ini and Data/ are not in $user_data: $(cat "$tmp/user.log")"
    [[ ! -e $dir/Config.ini ]] || fail "Config.ini was written into the package's folder"
    echo "an ordinary user's notes and settings went to ~/.local/share/Notavo"
fi
