#!/usr/bin/env bash
# Messenger engines on a namespaced LAN (scripts/lab/lab.sh), measured:
#   1. throughput: one engine sends COUNT chat datagrams (2095 bytes each) to another at RATE
#      per second; the receiver counts what its engine handled (loss = sent - handled);
#   2. soak: three engines send to each other in a ring at SOAK_RATE per second for SECONDS;
#      every datagram must arrive, and the resident memory of each engine must stay flat.
# Nothing leaves the lab's namespaces. Needs root, iproute2 and nft.
#   bench/net/lab_soak.sh <notavo_lab_peer> [SECONDS=180] [RATE=25000] [COUNT=200000] [SOAK_RATE=2000]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
peer_program=$(realpath "$1")
seconds=${2:-180}
rate=${3:-25000}
count=${4:-200000}
soak_rate=${5:-2000}
# shellcheck source=scripts/lab/lab.sh
source "$root/scripts/lab/lab.sh"
lab_up 3 || exit $?
work=$(mktemp -d)
trap 'lab_down; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
start_peer() {
    mkfifo "$work/$1.in"
    lab_exec "$1" "$peer_program" --name "$1" <"$work/$1.in" >"$work/$1.out" 2>&1 &
    exec {fd}>"$work/$1.in"
    eval "fd_$1=$fd"
}
send() { local f="fd_$1"; echo "$2" >&"${!f}"; }
last() { grep "^$2 " "$work/$1.out" | tail -n 1 | cut -d' ' -f2-; }
ask() { # host command answer-word: the answer's value
    local before
    before=$(grep -c "^$3 " "$work/$1.out" || true)
    send "$1" "$2"
    for _ in $(seq 1 200); do
        (($(grep -c "^$3 " "$work/$1.out" || true) > before)) && break
        sleep 0.05
    done
    last "$1" "$3"
}
mac_of() { sed -n 's/^started \([0-9A-F]*\) .*/\1/p' "$work/$1.out"; }

for h in h1 h2 h3; do start_peer "$h"; done
sleep 2
for h in h1 h2 h3; do
    send "$h" quiet
    [[ -n $(mac_of "$h") ]] || fail "$h did not start: $(cat "$work/$h.out")"
done

echo "throughput: $count datagrams h2 -> h1 at $rate/s"
send h2 "flood $(mac_of h1) $count $rate"
for _ in $(seq 1 600); do grep -q '^flooded ' "$work/h2.out" && break; sleep 0.1; done
sleep 1
got=$(ask h1 count count)
took=$(last h2 flooded | cut -d' ' -f2)
awk -v n="$count" -v got="$got" -v s="$took" \
    'BEGIN { printf "  sent %d in %.2f s (%.0f/s), handled %d, lost %d\n", n, s, n / s, got, n - got }'

echo "soak: ring h1 -> h2 -> h3 -> h1 at $soak_rate/s each for $seconds s"
n=$((soak_rate * seconds))
declare -A rss_before got_before
for h in h1 h2 h3; do
    rss_before[$h]=$(ask "$h" rss rss | awk '{print $1}')
    got_before[$h]=$(ask "$h" count count)
done
send h1 "flood $(mac_of h2) $n $soak_rate"
send h2 "flood $(mac_of h3) $n $soak_rate"
send h3 "flood $(mac_of h1) $n $soak_rate"
for h in h1 h2 h3; do
    for _ in $(seq 1 $((seconds * 20 + 600))); do grep -q '^flooded ' "$work/$h.out" && break; sleep 0.05; done
done
sleep 1
status=0
for h in h1 h2 h3; do
    rss=$(ask "$h" rss rss | awk '{print $1}')
    got=$(($(ask "$h" count count) - got_before[$h]))
    printf '  %s: handled %d of %d, lost %d; resident %d KB -> %d KB\n' \
        "$h" "$got" "$n" $((n - got)) "${rss_before[$h]}" "$rss"
    ((got == n)) || status=1
    ((rss - rss_before[$h] < 4096)) || status=1
done
((status == 0)) && echo "soak: ok" || fail "datagrams lost or memory grew"
