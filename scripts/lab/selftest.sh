#!/usr/bin/env bash
# Checks the lab itself: the LAN hosts reach each other directly and by broadcast, and reach
# the server only through the address translation (the server sees the NAT's address).
# Exit status: 0 passed, 1 failed, 77 skipped (no root, no namespaces, no nft).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/lab/lab.sh
source "$here/lab.sh"
lab_up 3 || exit $?

fail() { echo "FAIL: $*" >&2; exit 1; }

# seen RECEIVER SENDER ADDRESS [socat send options]: what the receiver saw as the sender's
# address and port of one datagram to ADDRESS:5432 (empty when nothing arrived).
seen() {
    local out=/tmp/$LAB.seen
    : >"$out"
    lab_exec "$1" timeout 3 socat -u UDP4-RECVFROM:5432,reuseaddr \
        SYSTEM:'echo $SOCAT_PEERADDR $SOCAT_PEERPORT' >"$out" &
    local receiver=$!
    sleep 0.3
    echo hello | lab_exec "$2" socat -u - "UDP4-SENDTO:$3:5432,sourceport=3574${4:-}"
    wait "$receiver" || true
    cat "$out"
    rm -f "$out"
}

[[ $(seen h2 h1 198.51.100.12) == "198.51.100.11 3574" ]] || fail "h1 does not reach h2 directly"
# The server sees the NATs' public addresses, the source port kept.
got=$(seen srv h1 203.0.113.10)
[[ $got == "203.0.113.1 3574" ]] || fail "the server saw h1 as '$got', expected 203.0.113.1:3574"
got=$(seen srv far 203.0.113.10)
[[ $got == "203.0.113.2 3574" ]] || fail "the server saw far as '$got', expected 203.0.113.2:3574"
# Nothing from outside reaches a LAN host through its NAT unasked.
[[ -z $(seen h1 srv 203.0.113.1) ]] || fail "the NAT let an unasked datagram in"

# A broadcast on LAN A reaches the other LAN hosts.
lab_exec h2 timeout 3 socat -u UDP4-RECV:3574 STDOUT >"/tmp/$LAB.bc" &
sleep 0.3
echo hi | lab_exec h1 socat -u - UDP4-DATAGRAM:255.255.255.255:3574,broadcast,sourceport=3574
wait || true
[[ $(cat "/tmp/$LAB.bc") == hi ]] || fail "a broadcast from h1 did not reach h2"
rm -f "/tmp/$LAB.bc"
echo "lab: ok (LAN, both NATs, broadcast)"
