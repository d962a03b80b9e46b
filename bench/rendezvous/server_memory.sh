#!/usr/bin/env bash
# What one notavo-rendezvous process holds: its resident memory empty and with N copies
# registered, and how long registering them took. The server listens on 127.0.0.1 inside a
# network namespace of its own; N registrations come from N loopback addresses
# (127.x.y.z, one port each), as N machines behind N routers would look. Root.
#
#   bench/rendezvous/server_memory.sh <notavo-rendezvous> [N] [extra server options...]
#
# Each registration waits for the server's answer before the next (a sender that does not
# wait only fills the server's receive buffer). Prints one line per stage, e.g.
# "100000 registered: RSS 51.7 MB (+39.2 MB, 411 bytes each)".
set -euo pipefail
server=$(realpath "${1:?usage: server_memory.sh <notavo-rendezvous> [N] [options...]}")
count=${2:-100000}
shift $(($# >= 2 ? 2 : 1))
if [[ ${1:-} != --inside ]]; then
    exec unshare -n bash "$0" "$server" "$count" --inside "$@"
fi
shift
ip link set lo up
log=$(mktemp)
"$server" --listen 127.0.0.1 --port 5432 --expire 3600 "$@" 2>"$log" &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 1 100); do
    grep -q 'listening on' "$log" && break
    sleep 0.05
done
rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
empty=$(rss)
echo "empty: RSS $(awk -v k="$empty" 'BEGIN {printf "%.1f MB", k / 1024}')"
/usr/bin/python3 - "$count" <<'PY'
import socket, sys, time
count = int(sys.argv[1])
def presence(i):
    b = bytearray(74)               # Presence: kind 0, prompt flag, name, network-card address
    b[5] = 1
    name = ("user%d" % i).encode("utf-16-le")
    mac = ("%012X" % (0x020000000000 + i)).encode("utf-16-le")
    b[6:6 + len(name)] = name
    b[48:48 + len(mac)] = mac
    return bytes(b)
start = time.monotonic()
answered = 0
for i in range(count):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.%d.%d.%d" % (1 + i // (256 * 254), i // 254 % 256, 1 + i % 254), 0))
    s.settimeout(1.0)
    for attempt in range(3):        # each copy waits for its answer, as the messenger does
        s.sendto(presence(i), ("127.0.0.1", 5432))
        try:
            s.recv(2048)
            answered += 1
            break
        except socket.timeout:
            pass
    s.close()
print("%d registrations answered in %.1f s" % (answered, time.monotonic() - start))
PY
sleep 1
held=$(rss)
kill -TERM $pid
wait $pid || true
# The server's own count, from its last line ("ending: N registered, ...").
registered=$(sed -n 's/.*ending: \([0-9]*\) registered.*/\1/p' "$log")
awk -v n="${registered:-0}" -v e="$empty" -v h="$held" 'BEGIN {
    printf "%d registered: RSS %.1f MB (+%.1f MB, %d bytes each)\n",
           n, h / 1024, (h - e) / 1024, n ? (h - e) * 1024 / n : 0 }'
