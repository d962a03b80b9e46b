#!/usr/bin/env bash
# The package installed on this machine with apt, used, and purged again (root; it changes
# the system while it runs, so it is no CTest test: run it on a machine meant for it):
#
#   tests/installer/package_apt.sh <notavo_VERSION_ARCH.deb>
#
#   1. apt-get installs the .deb with what it depends on; nothing was installed before.
#   2. notavo-calc and notavo-rendezvous run from the PATH and have manual pages; the menu
#      entry and the service pass desktop-file-validate and systemd-analyze verify (with the
#      manual page this time); the service is installed but not enabled.
#   3. An ordinary user (nobody, private home) starts Notavo from the menu entry's Exec line
#      (offscreen, no network): the notes go to ~/.local/share/Notavo. Root does the same
#      and writes nothing into /opt/Notavo.
#   4. apt-get purge removes every file of the package, /etc/default/notavo-rendezvous
#      included, and leaves the users' notes.
set -euo pipefail
deb=$(realpath "${1:?usage: package_apt.sh <notavo_VERSION_ARCH.deb>}")
[[ $(id -u) == 0 ]] || { echo "package_apt: run it as root" >&2; exit 2; }
if dpkg-query -W -f='${Status}' notavo 2>/dev/null | grep -q 'install ok'; then
    echo "package_apt: notavo is installed already; purge it first" >&2
    exit 2
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/notavo-apt.XXXXXX")
chmod 0755 "$tmp"
installed=""
cleanup() {
    local status=$?
    trap - EXIT
    [[ -z $installed ]] || apt-get purge -y -qq notavo >/dev/null 2>&1 || true
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "== $*"; }
export DEBIAN_FRONTEND=noninteractive

# 1. Install.
step "apt-get install $deb"
start=$(date +%s)
apt-get install -y -qq "$deb" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "apt-get install failed"; }
installed=yes
echo "   installed in $(($(date +%s) - start)) s: $(dpkg-query -W -f='${Package} ${Version} ${Status}' notavo)"

# 2. Commands, manual pages, menu entry, service.
[[ $(notavo-calc '553+2*380+215') == 1528 ]] || fail "notavo-calc on the PATH: $(notavo-calc '553+2*380+215' 2>&1)"
notavo-rendezvous --help | grep -q -- '--port' || fail "notavo-rendezvous --help"
for page in notavo-calc notavo-rendezvous; do
    man -w "$page" >/dev/null || fail "no manual page for $page"
done
desktop-file-validate /usr/share/applications/Notavo.desktop || fail "the menu entry is invalid"
systemd-analyze verify /usr/lib/systemd/system/notavo-rendezvous.service ||
    fail "systemd-analyze verify rejects the service"
[[ -z $(find /etc/systemd/system -name 'notavo-rendezvous*' 2>/dev/null) ]] ||
    fail "the service was enabled at installation"
echo "   commands, manual pages, menu entry and service as expected; the service is not enabled"

# 3. Start it from the menu entry, as an ordinary user and as root.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/Notavo.desktop)
program=${exec_line//\"/}
[[ $program == /opt/Notavo/Notavo ]] || fail "the menu entry starts $exec_line"
before=$(find /opt/Notavo -printf '%p %s %T@\n' | sort)
run_notavo() { # home uid
    local home=$1 uid=$2 pid status=0
    mkdir -p "$home/run"
    chmod 0700 "$home/run"
    printf '\xff\xfe' >"$tmp/bom"
    mkdir -p "$home/.local/share/Notavo"
    { cat "$tmp/bom"; printf '[Messager]\r\nMessager=0\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
        >"$home/.local/share/Notavo/Config.ini"
    chown -R "$uid:$uid" "$home"
    unshare -n setpriv --reuid="$uid" --regid="$uid" --clear-groups \
        env -i HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus" "$program" >"$tmp/notavo.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 400); do
        [[ -f $home/.config/autostart/Notavo.desktop ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || status=$?
    ((status == 0)) || fail "Notavo (uid $uid) ended with status $status: $(cat "$tmp/notavo.log")"
    [[ -d $home/.local/share/Notavo/Data ]] || fail "uid $uid: no notes in ~/.local/share/Notavo"
}
run_notavo "$tmp/user" 65534
run_notavo "$tmp/root" 0
after=$(find /opt/Notavo -printf '%p %s %T@\n' | sort)
[[ $before == "$after" ]] || fail "running Notavo changed /opt/Notavo"
echo "   Notavo ran for an ordinary user and for root; notes in ~/.local/share/Notavo, /opt/Notavo untouched"

# 4. Purge.
step "apt-get purge notavo"
start=$(date +%s)
apt-get purge -y -qq notavo >"$tmp/purge.log" 2>&1 || { cat "$tmp/purge.log" >&2; fail "apt-get purge failed"; }
installed=""
echo "   purged in $(($(date +%s) - start)) s"
left=()
for path in /opt/Notavo /usr/bin/notavo-calc /usr/bin/notavo-rendezvous /etc/default/notavo-rendezvous \
    /usr/lib/systemd/system/notavo-rendezvous.service /usr/share/applications/Notavo.desktop \
    /usr/share/doc/notavo /usr/share/metainfo/example.notavo.Notavo.metainfo.xml; do
    [[ -e $path || -L $path ]] && left+=("$path")
done
((${#left[@]} == 0)) || fail "left after the purge: ${left[*]}"
known=$(dpkg-query -W -f='${Status}' notavo 2>/dev/null || true)
[[ -z $known || $known == *not-installed* ]] || fail "dpkg still has notavo: $known"
[[ -d $tmp/user/.local/share/Notavo/Data ]] || fail "the purge removed a user's notes"
echo "   nothing of the package is left; the users' notes stay"
step "passed"
