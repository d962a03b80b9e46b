#!/usr/bin/env bash
# Messenger engines on the hosts of the namespaced lab (scripts/lab/lab.sh):
#   h1, h2, h3 on LAN A behind one address translation, far on LAN B behind another, and
#   notavo-rendezvous on the server network between them.
# Checks: the LAN hosts find each other by broadcast ("内网" rows by their own addresses);
# far and the LAN hosts meet through the server and get "外网" rows with the public
# addresses the translations gave them; a chat line goes directly both ways across both
# translations (hole punching); a LAN chat line; an Offline removes the row with a popup;
# the server logs registrations and introductions, and answers no stranger's list request.
#   tests/rendezvous/lab_rendezvous.sh <notavo_lab_peer> <notavo-rendezvous>
# Exit status: 0 passed, 1 failed, 77 skipped (no root, namespaces or nft).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
peer_program=$(realpath "$1")
server_program=$(realpath "$2")
# shellcheck source=scripts/lab/lab.sh
source "$here/../../scripts/lab/lab.sh"
lab_up 3 || exit $?

work=$(mktemp -d)
cleanup_work() { rm -rf "$work"; }
trap 'lab_down; cleanup_work' EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.out "$work"/server.log; do
        [[ -f $f ]] && { echo "--- ${f##*/}" >&2; sed 's/^/  /' "$f" >&2; }
    done
    exit 1
}
wait_for() { # seconds what command...
    local limit=$1 what=$2 i
    shift 2
    for ((i = 0; i < limit * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what (waited $limit s)"
}

lab_exec srv "$server_program" --listen 203.0.113.10 --expire 30 2>"$work/server.log" &
# A copy registers once, at its start (and on refresh): the server must be listening first.
wait_for 5 "the server did not start" grep -q ' listening on ' "$work/server.log"

# start_peer HOST NAME: the engine reads commands from a fifo and writes to HOST.out.
start_peer() {
    mkfifo "$work/$1.in"
    lab_exec "$1" "$peer_program" --name "$2" --server 203.0.113.10 \
        <"$work/$1.in" >"$work/$1.out" 2>"$work/$1.err" &
    exec {fd}>"$work/$1.in"
    eval "fd_$1=$fd"
}
send() { # host command
    local fd_name="fd_$1"
    echo "$2" >&"${!fd_name}"
}
peers_of() { # host: refreshes HOST.peers with its rows
    : >"$work/$1.peers"
    local before
    before=$(grep -c '^end$' "$work/$1.out" || true)
    send "$1" peers
    for _ in $(seq 1 50); do
        (($(grep -c '^end$' "$work/$1.out" || true) > before)) && break
        sleep 0.05
    done
    awk -v n="$before" '/^end$/ {seen++; next} seen == n && /^peer / {print substr($0, 6)}' \
        "$work/$1.out" >"$work/$1.peers"
}
mac_of() { sed -n 's/^started \([0-9A-F]*\) .*/\1/p' "$work/$1.out"; }
has_row() { # host "name|address-pattern|type"
    peers_of "$1"
    local name=${2%%|*} type=${2##*|} address
    address=${2#*|}
    address=${address%|*}
    grep -qE "^$name\|$address\|[0-9A-F]{12}\|$type\$" "$work/$1.peers"
}

start_peer h1 甲
start_peer h2 乙
start_peer h3 丙
start_peer far 远
for h in h1 h2 h3 far; do
    wait_for 5 "$h did not start" grep -q '^started [0-9A-F]\{12\} ' "$work/$h.out"
done

# The LAN: by broadcast, with their own addresses.
wait_for 10 "h1 does not list h2 on the LAN" has_row h1 '乙|198\.51\.100\.12|内网'
wait_for 10 "h1 does not list h3 on the LAN" has_row h1 '丙|198\.51\.100\.13|内网'
wait_for 10 "h2 does not list h1 on the LAN" has_row h2 '甲|198\.51\.100\.11|内网'

# Across the translations, through the server: the public addresses.
wait_for 20 "far does not list h1 as remote" has_row far '甲|203\.0\.113\.1:[0-9]+|外网'
wait_for 20 "h1 does not list far as remote" has_row h1 '远|203\.0\.113\.2:[0-9]+|外网'
grep -q ' registered .* at 203\.0\.113\.2:' "$work/server.log" || fail "the server did not log far's registration"
grep -q ' introduced ' "$work/server.log" || fail "the server did not log an introduction"

# A list request from a port nobody registered from gets nothing back: with a forged source
# it would make the server flood someone else.
stranger=$(lab_exec far /usr/bin/python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(1.5)
s.sendto(b"\x04\x00\x00\x00\x00", ("203.0.113.10", 5432))
try:
    print(len(s.recv(4096)))
except socket.timeout:
    print("none")
')
[[ $stranger == none ]] || fail "the server answered a stranger's list request ($stranger bytes)"

# Chat straight through both translations (the paths the punches opened).
send far "chat $(mac_of h1) 你好，穿过两层地址转换"
wait_for 10 "h1 did not get far's line" grep -qF 'chat   你好，穿过两层地址转换\r\n' "$work/h1.out"
grep -qF '远 对 甲 说：' "$work/h1.out" || fail "h1 got no heading from far"
send h1 "chat $(mac_of far) 收到"
wait_for 10 "far did not get h1's answer" grep -qF 'chat   收到\r\n' "$work/far.out"
# On the LAN.
send h2 "chat $(mac_of h1) 午饭？"
wait_for 10 "h1 did not get h2's line" grep -qF 'chat   午饭？\r\n' "$work/h1.out"

# h3 leaves: its row goes from h1's list, with the notice.
h3_mac=$(mac_of h3)
send h3 quit
wait_for 10 "h1 did not show h3 leaving" grep -qF 'popup 下线提示：好友：丙 已经下线！' "$work/h1.out"
peers_of h1
! grep -q "|$h3_mac|内网\$" "$work/h1.peers" || fail "h3's row is still listed on h1"

echo "lab_rendezvous: ok ($(grep -c registered "$work/server.log") registrations," \
    "$(grep -c introduced "$work/server.log") introductions)"
