#!/usr/bin/env bash
# The Debian package, built and looked at without installing it on this machine:
#
#   tests/installer/package_deb.sh <build-folder>
#
#   1. cpack -G DEB builds it (into a temporary folder, not the build folder).
#   2. dpkg-deb shows its control fields: versioned dependencies computed from the programs
#      (libc6, libstdc++6, Qt), the input methods recommended; its maintainer scripts and
#      conffiles; and its contents, nothing more: the distribution files and the package's
#      mark in /opt/Notavo (programs executable, the rest read-only, all owned by root), the
#      /usr/bin links of notavo-calc and notavo-rendezvous with their manual pages, the menu
#      entry, icon and AppStream file, copyright and changelog, the service and its settings.
#   3. lintian finds no error but dir-or-file-in-opt; desktop-file-validate accepts the menu
#      entry, appstreamcli (without network) the AppStream file, systemd-analyze the service;
#      the programs are stripped and hardened (read-only relocations bound at start, checked
#      string functions, stack protector) and find every library (RUNPATH $ORIGIN).
#   4. dpkg -x unpacks it into a temporary folder; the unpacked Notavo starts (offscreen,
#      private home and XDG folders, messenger off, without network when a namespace can be
#      made), writes its log-in entry naming itself and ends with status 0 on SIGTERM; run as
#      root without NOTAVO_HOME it keeps its files in root's ~/.local/share/Notavo and writes
#      nothing into the package's folder.
#   5. As root: an ordinary user's notes go to ~/.local/share/Notavo; a user who switches
#      from a Setup installation to the package, and back, finds the notes each time; the
#      rendezvous server runs the way the service starts it (an unprivileged user without new
#      privileges, a read-only file system, the settings file's values).
# Exit status: 0 passed, 1 failed, 77 skipped (dpkg-deb or cpack missing).
set -euo pipefail
build=$(realpath "${1:?usage: package_deb.sh <build-folder>}")
here=$(cd "$(dirname "$0")" && pwd)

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
log=$tmp/notavo.log
fail() {
    echo "FAIL: $*" >&2
    [[ -s $log ]] && sed 's/^/  Notavo: /' "$log" >&2
    exit 1
}
t0=$(date +%s%N)
took() { echo "$((($(date +%s%N) - t0) / 1000000)) ms"; }

# 1. Build the package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$tmp"/pkg/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    fail "expected one .deb, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes) in $(took)"

# 2. Control fields, control files and contents.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == notavo ]] || fail "Package is '$(field Package)'"
version=$(sed -n 's/^project(Notavo VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for dep in 'libc6 (>= 2.' 'libstdc++6 (>= ' 'libqt6widgets6 (>= 6.' 'libqt6network6 (>= 6.' \
    'libqt6dbus6 (>= 6.' 'qt6-qpa-plugins (>= 6.4)' 'libxcb-keysyms1 (>= ' 'libasound2 (>= '; do
    [[ $depends == *"$dep"* ]] || fail "Depends lacks '$dep…': $depends"
done
[[ $(field Recommends) == *"fcitx5-frontend-qt6 | ibus"* ]] ||
    fail "Recommends lacks the input methods: $(field Recommends)"
for f in Maintainer Description Homepage Section Priority; do
    [[ -n $(field "$f") ]] || fail "$f is empty"
done
echo "control: $(field Package) $(field Version) $(field Architecture); depends: $depends"

mkdir -p "$tmp/control"
dpkg-deb -e "$deb" "$tmp/control"
[[ $(cat "$tmp/control/conffiles") == /etc/default/notavo-rendezvous ]] ||
    fail "conffiles: $(cat "$tmp/control/conffiles")"
for script in postinst prerm postrm; do
    [[ -x $tmp/control/$script ]] || fail "the $script script is missing or not executable"
    sh -n "$tmp/control/$script" || fail "the $script script does not parse"
done

dpkg-deb -c "$deb" >"$tmp/contents"
# mode owner size date time path [-> target]
files=$(awk '$1 !~ /^d/ {print $6 ($7 == "->" ? " -> " $8 : "")}' "$tmp/contents" | sort)
expected=$(printf '%s\n' ./opt/Notavo/Notavo ./opt/Notavo/Setup ./opt/Notavo/notavo-calc \
    ./opt/Notavo/notavo-rendezvous ./opt/Notavo/libdeskhook.so ./opt/Notavo/Readme.txt \
    ./opt/Notavo/Reame.TXT ./opt/Notavo/打开就能玩的热门游戏.url ./opt/Notavo/Notavo.png \
    ./opt/Notavo/Notavo.package \
    './usr/bin/notavo-calc -> /opt/Notavo/notavo-calc' \
    './usr/bin/notavo-rendezvous -> /opt/Notavo/notavo-rendezvous' \
    ./usr/share/man/man1/notavo-calc.1.gz ./usr/share/man/man1/notavo-rendezvous.1.gz \
    ./usr/share/applications/Notavo.desktop ./usr/share/icons/hicolor/64x64/apps/notavo.png \
    ./usr/share/metainfo/example.notavo.Notavo.metainfo.xml \
    ./usr/share/doc/notavo/copyright ./usr/share/doc/notavo/changelog.gz \
    ./usr/lib/systemd/system/notavo-rendezvous.service ./etc/default/notavo-rendezvous | sort)
[[ $files == "$expected" ]] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$files") || true)"
while read -r mode owner _ _ _ path _; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    [[ $mode == d* ]] && continue
    case $path in
        */Notavo | */Setup | ./opt/Notavo/notavo-calc | ./opt/Notavo/notavo-rendezvous)
            [[ $mode == -rwxr-xr-x ]] || fail "$path has mode $mode" ;;
        ./usr/bin/*) [[ $mode == lrwxrwxrwx ]] || fail "$path has mode $mode" ;;
        *) [[ $mode == -rw-r--r-- ]] || fail "$path has mode $mode" ;;
    esac
done <"$tmp/contents"
echo "contents: $(wc -l <<<"$files") files and links, as expected"

# 3. The checkers, and the programs' build.
dpkg -x "$deb" "$tmp/root"
dir=$tmp/root/opt/Notavo
menu=$tmp/root/usr/share/applications/Notavo.desktop
if command -v lintian >/dev/null; then
    t0=$(date +%s%N)
    status=0
    lintian --suppress-tags dir-or-file-in-opt --fail-on error --display-level '>=info' \
        "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
    sed 's/^/  lintian: /' "$tmp/lintian.log"
    ((status == 0)) || fail "lintian reports errors (above)"
    echo "lintian: no errors ($(grep -c '^W:' "$tmp/lintian.log" || true) warnings) in $(took)"
else
    echo "lintian: not installed, not run"
fi
if command -v desktop-file-validate >/dev/null; then
    said=$(desktop-file-validate "$menu" 2>&1) || fail "desktop-file-validate: $said"
    [[ -z $said ]] || fail "desktop-file-validate: $said"
    echo "desktop-file-validate: the menu entry is valid"
fi
grep -qxF 'Exec="/opt/Notavo/Notavo"' "$menu" || fail "menu Exec: $(grep ^Exec "$menu")"
grep -q '^Keywords=.*笔记' "$menu" || fail "the menu entry has no keywords"
grep -q '^Categories=Utility;' "$menu" || fail "menu Categories: $(grep ^Categories "$menu")"
grep -qxF 'Icon=notavo' "$menu" || fail "menu Icon: $(grep ^Icon "$menu")"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$tmp"/root/usr/share/metainfo/*.metainfo.xml >"$tmp/as.log" 2>&1 ||
        { cat "$tmp/as.log" >&2; fail "appstreamcli validate rejects the AppStream file"; }
    echo "appstreamcli: $(tail -n 1 "$tmp/as.log")"
fi
unit=$tmp/root/usr/lib/systemd/system/notavo-rendezvous.service
if command -v systemd-analyze >/dev/null; then
    # Checked with the program where it is unpacked; the unit as it is and its manual page
    # are checked once the package is installed (package_apt.sh).
    mkdir -p "$tmp/unit"
    sed "s#/usr/bin/notavo-rendezvous#$dir/notavo-rendezvous#" "$unit" >"$tmp/unit/${unit##*/}"
    said=$(systemd-analyze verify --man=no "$tmp/unit/${unit##*/}" 2>&1) ||
        fail "systemd-analyze verify: $said"
    [[ -z $said ]] || fail "systemd-analyze verify: $said"
    echo "systemd-analyze verify: the service is valid"
fi
grep -qxF 'DynamicUser=yes' "$unit" && grep -qxF 'NoNewPrivileges=yes' "$unit" &&
    grep -qxF 'ProtectSystem=strict' "$unit" && grep -qxF 'Restart=on-failure' "$unit" ||
    fail "the service lacks its confinement or restart settings"
grep -q '^URL=http' "$dir/打开就能玩的热门游戏.url" || fail "the game link has no address"
for program in Notavo Setup notavo-calc notavo-rendezvous libdeskhook.so; do
    elf=$dir/$program
    if command -v readelf >/dev/null; then
        dynamic=$(readelf -d "$elf")
        # shellcheck disable=SC2016 # the literal text $ORIGIN
        [[ $dynamic == *'runpath: [$ORIGIN]'* ]] ||
            fail "$program: $(grep -i path <<<"$dynamic" || echo no RUNPATH)"
        [[ $dynamic =~ BIND_NOW|FLAGS_1.*NOW ]] || fail "$program is not bound at start"
        [[ $(readelf -S -W "$elf") =~ \.(symtab|debug_info) ]] && fail "$program is not stripped"
        [[ $(readelf -l -W "$elf") == *GNU_RELRO* ]] || fail "$program has no read-only relocations"
        [[ $(readelf --dyn-syms -W "$elf") == *__stack_chk_fail* ]] ||
            fail "$program has no stack protector"
    fi
    missing=$(ldd "$elf" | grep 'not found' || true)
    [[ -z $missing ]] || fail "$program misses libraries: $missing"
done
[[ $(readelf --dyn-syms -W "$dir/Notavo") =~ __[a-z]+_chk@ ]] || fail "Notavo uses no checked string functions"
echo "programs: stripped, hardened, every library found"
[[ $("$dir/notavo-calc" 6*7 2>&1) == 42 ]] || fail "the unpacked notavo-calc says: $("$dir/notavo-calc" 6*7 2>&1)"

# 4. The unpacked Notavo.
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/user NOTAVO_HOME=$tmp/home
export QT_QPA_PLATFORM=offscreen DBUS_SYSTEM_BUS_ADDRESS=unix:path=$tmp/no-system-bus
mkdir -p "$NOTAVO_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
utf16_file() { # file, text with \r\n line ends
    mkdir -p "$(dirname "$1")"
    {
        printf '\xff\xfe'
        printf '%b' "$2" | iconv -f UTF-8 -t UTF-16LE
    } >"$1"
}
utf16_file "$NOTAVO_HOME/Config.ini" '[Messager]\r\nMessager=0\r\n'
netns=()
if unshare -n true 2>/dev/null; then
    netns=(unshare -n)
elif unshare -rn true 2>/dev/null; then
    netns=(unshare -rn)
fi
# start_as USER-ARGS... -- PROGRAM: starts it in the background (no network); sets notavo_pid.
start_notavo() {
    "${netns[@]}" "$@" >"$log" 2>&1 &
    notavo_pid=$!
}
# Waits until the command succeeds while Notavo runs.
wait_running() { # what command...
    local what=$1
    shift
    for _ in $(seq 1 400); do
        "$@" && return 0
        kill -0 "$notavo_pid" 2>/dev/null || fail "Notavo ended at start ($what)"
        sleep 0.05
    done
    fail "Notavo did not come up within 20 s ($what)"
}
stop_notavo() {
    local status=0
    kill -TERM "$notavo_pid"
    wait "$notavo_pid" || status=$?
    notavo_pid=""
    ((status == 0)) || fail "Notavo ended with status $status after SIGTERM"
}

start_notavo "$dir/Notavo"
entry=$XDG_CONFIG_HOME/autostart/Notavo.desktop
wait_running "its log-in entry" test -f "$entry"
grep -qxF "Exec=\"$dir/Notavo\" /min" "$entry" || fail "log-in entry: $(grep ^Exec "$entry")"
stop_notavo
[[ -s $NOTAVO_HOME/Config.ini ]] || fail "the unpacked Notavo wrote no Config.ini"
echo "the unpacked Notavo started from $dir and ended cleanly"

# Root, without NOTAVO_HOME: the package's folder stays as the package made it.
before=$(find "$dir" -printf '%p %s %T@\n' | sort)
root_home=$tmp/roothome
mkdir -p "$root_home/run"
chmod 0700 "$root_home/run"
utf16_file "$root_home/.local/share/Notavo/Config.ini" '[Messager]\r\nMessager=0\r\n'
start_notavo env -i HOME="$root_home" XDG_RUNTIME_DIR="$root_home/run" QT_QPA_PLATFORM=offscreen \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus" "$dir/Notavo"
wait_running "root's log-in entry" test -f "$root_home/.config/autostart/Notavo.desktop"
stop_notavo
[[ -d $root_home/.local/share/Notavo/Data ]] || fail "root's notes are not in ~/.local/share/Notavo"
after=$(find "$dir" -printf '%p %s %T@\n' | sort)
[[ $before == "$after" ]] || fail "running as root changed the package's folder:
$(diff <(echo "$before") <(echo "$after") || true)"
echo "run by root, Notavo wrote nothing into the package's folder"

# 5. Ordinary users, changing the way Notavo is installed, and the service's confinement.
if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
    echo "not root: the ordinary user's runs and the service's confinement are not tried"
    exit 0
fi
chmod 0755 "$tmp"
user_home=$tmp/nobody
mkdir -p "$user_home/run"
chmod 0700 "$user_home/run"
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups
    env -i HOME="$user_home" XDG_RUNTIME_DIR="$user_home/run" QT_QPA_PLATFORM=offscreen
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus")
page_text() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'; }

# A user with notes from a Setup installation in Setup's default folder.
setup_dir=$user_home/.local/opt/Notavo
mkdir -p "$setup_dir"
cp "$dir/Notavo" "$dir/libdeskhook.so" "$setup_dir/"
utf16_file "$setup_dir/Config.ini" '[Messager]\r\nMessager=0\r\n'
utf16_file "$setup_dir/Data/p0.txt" '0\r\n工作\r\n\r\n交周报 @2026-12-18 17:00\r\n'
chown -R 65534:65534 "$user_home"
start_notavo "${as_user[@]}" "$dir/Notavo"
user_data=$user_home/.local/share/Notavo
user_entry=$user_home/.config/autostart/Notavo.desktop
# Up (its window made, so SIGTERM ends it cleanly) once its log-in entry is written.
wait_running "the notes taken over" test -f "$user_entry"
stop_notavo
rm -f "$user_entry"
grep -q "在“$setup_dir/”找到了以前的笔记" "$log" || fail "the user was not told where the notes came from"
[[ $(page_text "$user_data/Data/p0.txt") == *"交周报 @2026-12-18 17:00"* ]] ||
    fail "the package's Notavo did not take over the notes of the Setup installation"
[[ $(page_text "$setup_dir/Data/p0.txt") == *"交周报"* ]] || fail "the Setup installation's notes changed"
[[ ! -e $dir/Config.ini && ! -e $dir/Data ]] || fail "notes were written into the package's folder"
echo "Setup installation to package: the notes are in ~/.local/share/Notavo"

# Back to a Setup installation elsewhere: it finds the notes in ~/.local/share/Notavo.
utf16_file "$user_data/Data/p0.txt" '0\r\n工作\r\n\r\n在软件包中写的\r\n'
touch -d '+1 minute' "$user_data/Data/p0.txt" # newer than those of the first installation
again=$user_home/apps/Notavo
mkdir -p "$again"
cp "$dir/Notavo" "$dir/libdeskhook.so" "$again/"
chown -R 65534:65534 "$user_home"
start_notavo "${as_user[@]}" "$again/Notavo"
wait_running "the notes taken over again" test -f "$user_entry"
stop_notavo
grep -q "在“$user_data/”找到了以前的笔记" "$log" || fail "the user was not told where the notes came from"
[[ $(page_text "$again/Data/p0.txt") == *"在软件包中写的"* ]] ||
    fail "the new Setup installation did not take over the newest notes: $(cat "$log")"
echo "package to Setup installation: the newest notes are beside the program"

# The rendezvous server the way its service starts it: the settings file's values, a user of
# its own without new privileges, a file system it cannot write.
settings=$tmp/root/etc/default/notavo-rendezvous
command=$(
    set -a
    # shellcheck source=/dev/null
    . "$settings"
    line=$(sed -n 's/^ExecStart=//p' "$unit")
    while [[ $line =~ \$\{([A-Z_]+)\} ]]; do
        name=${BASH_REMATCH[1]}
        line=${line//"\${$name}"/${!name}}
    done
    echo "$line"
)
read -ra words <<<"$command"
[[ ${words[0]} == /usr/bin/notavo-rendezvous ]] || fail "the service starts ${words[0]}"
words[0]=$dir/notavo-rendezvous
if "${words[0]}" --help | grep -q -- '--max-users'; then
    unshare -m -n bash -c 'mount --make-rprivate / && mount -o remount,bind,ro / &&
        ip link set lo up && exec setpriv --reuid=61234 --regid=61234 --clear-groups \
        --no-new-privs env -i HOME=/ "$@"' bash "${words[@]}" >"$tmp/rendezvous.log" 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
        grep -q 'listening on' "$tmp/rendezvous.log" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    if ! grep -q 'listening on 0.0.0.0:5432' "$tmp/rendezvous.log"; then
        kill "$server" 2>/dev/null || true
        fail "the confined server did not start: $(cat "$tmp/rendezvous.log")"
    fi
    kill -TERM "$server"
    status=0
    wait "$server" || status=$?
    ((status == 0)) || fail "the confined server ended with $status: $(cat "$tmp/rendezvous.log")"
    echo "the rendezvous server runs confined as its service starts it: ${command}"
else
    echo "this notavo-rendezvous knows no --max-users yet: the service's command is not tried"
fi
