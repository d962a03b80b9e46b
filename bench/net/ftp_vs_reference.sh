#!/usr/bin/env bash
# The messenger's FTP server and client beside vsftpd and curl, all on 127.0.0.1, active mode:
#   1. server: a SIZE_MB file fetched with curl from our server and from vsftpd, alternated,
#      RUNS times each; MB/s of every run and the median of each server;
#   2. client: the same file from vsftpd with our client (notavo-ftp-fetch) and with curl,
#      alternated, RUNS times each; MB/s and medians; then part 1 again with our client, as
#      curl's small reads can be what limits part 1;
#   3. connections: CONNECTIONS control connections to our server at once (its cap set to
#      exactly that many), all logged in and held, then every one must answer NOOP, and one
#      more must be turned away with 421; the time taken and the server's memory and threads.
# Every download goes to /dev/null, so the figures are the servers, the clients and the
# loopback, not the disk; the file is read from the page cache after the first run.
# Needs root (vsftpd drops to the ftp user for anonymous logins), vsftpd, curl and python3, and
# a build with -DNOTAVO_BENCH=ON (notavo-ftp-serve, notavo-ftp-fetch in BUILD/bench/net).
#   bench/net/ftp_vs_reference.sh BUILD [SIZE_MB=1024] [RUNS=3] [CONNECTIONS=100]
#
# Figures (Release build, 2-core VM, vsftpd 3.0.3, curl 7.88.1; medians of 3, MB/s, two
# sessions of the script; single runs vary by up to a third with the machine's load):
#   curl from our server / from vsftpd ............ 673 / 723     1192 / 1138
#   from vsftpd, our client / curl ................ 1401 / 838    1494 / 1107
#   our client from our server / from vsftpd ...... 1496 / 1349   1444 / 1573
#   100 connections logged in and held in 0.08-0.2 s, every one answered NOOP within 10 ms,
#   the 101st turned away with 421; the server grew from 13.0 MB to 14.7 MB resident and from
#   3 to 103 threads.
set -euo pipefail
build=$(realpath "${1:?usage: ftp_vs_reference.sh BUILD [SIZE_MB] [RUNS] [CONNECTIONS]}")
size_mb=${2:-1024}
runs=${3:-3}
connections=${4:-100}
serve=$build/bench/net/notavo-ftp-serve
fetch=$build/bench/net/notavo-ftp-fetch
python=/usr/bin/python3

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ $(id -u) == 0 ]] || fail "vsftpd needs root"
for p in /usr/sbin/vsftpd /usr/bin/curl "$python" "$serve" "$fetch"; do
    [[ -x $p ]] || fail "missing $p"
done

work=$(mktemp -d)
serve_pid=
vsftpd_pid=
cleanup() {
    exec 7>&-
    if [[ -n $serve_pid ]]; then wait "$serve_pid" 2>/dev/null || true; fi
    if [[ -n $vsftpd_pid ]]; then kill "$vsftpd_pid" 2>/dev/null || true; fi
    if [[ -n $vsftpd_pid ]]; then wait "$vsftpd_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n' | tr a-f A-F; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# curl's figure for one download: MB/s over the whole fetch, login included. Without SIZE:
# attachment connections refuse it, and curl takes that for a missing file.
curl_mbs() {
    curl -sS --ftp-port 127.0.0.1 --ignore-content-length "$@" -o /dev/null -w '%{size_download} %{time_total}\n' |
        awk -v want=$((size_mb << 20)) '$1 != want {exit 1} {printf "%.0f\n", $1 / $2 / 1e6}'
}

# Our client's figure for one download (PORT USER PASSWORD NAME).
fetch_mbs() {
    local out
    out=$("$fetch" "$@" /dev/null) || return 1
    [[ $out == "$((size_mb << 20)) bytes in "*" MB/s" ]] || return 1
    sed 's/.*: \([0-9]*\) MB\/s/\1/' <<<"$out"
}

# The anonymous root belongs to root and is not writable by the ftp user.
chmod 755 "$work"
mkdir -m 755 "$work/anon"
file=$work/anon/big.bin
head -c $((size_mb << 20)) /dev/urandom >"$file"
chmod 644 "$file"

vs_port=$(free_port)
cat >"$work/vsftpd.conf" <<EOF
listen=YES
listen_address=127.0.0.1
listen_port=$vs_port
background=NO
anonymous_enable=YES
local_enable=NO
write_enable=NO
anon_root=$work/anon
seccomp_sandbox=NO
port_enable=YES
connect_from_port_20=YES
ftp_data_port=$(free_port)
EOF
/usr/sbin/vsftpd "$work/vsftpd.conf" &
vsftpd_pid=$!

our_port=$(free_port)
mkfifo "$work/serve.in"
"$serve" "$our_port" "$(free_port)" "$connections" "$file" <"$work/serve.in" >"$work/serve.out" &
serve_pid=$!
exec 7>"$work/serve.in"
for _ in $(seq 100); do
    grep -q '^ready' "$work/serve.out" && curl -s "ftp://127.0.0.1:$vs_port/" -o /dev/null && break
    sleep 0.1
done
grep -q '^ready' "$work/serve.out" || fail "our server did not start"

user=ParentDir
password=$(hex "$work/anon/")
name=$(hex big.bin)
our_url="ftp://127.0.0.1:$our_port/$name"
vs_url="ftp://127.0.0.1:$vs_port/big.bin"

echo "file: ${size_mb} MiB, $runs runs each, alternated; MB/s (1 MB = 10^6 bytes)"
rm -f "$work/ours" "$work/vs"
for i in $(seq "$runs"); do
    a=$(curl_mbs -u "$user:$password" "$our_url") || fail "curl from our server"
    b=$(curl_mbs "$vs_url") || fail "curl from vsftpd"
    echo "$a" >>"$work/ours"
    echo "$b" >>"$work/vs"
    echo "  run $i: curl from our server $a, from vsftpd $b"
done
echo "server median: ours $(median <"$work/ours"), vsftpd $(median <"$work/vs")"

rm -f "$work/client" "$work/curl"
for i in $(seq "$runs"); do
    a=$(fetch_mbs "$vs_port" anonymous notavo@ big.bin) || fail "our client"
    b=$(curl_mbs "$vs_url") || fail "curl from vsftpd"
    echo "$a" >>"$work/client"
    echo "$b" >>"$work/curl"
    echo "  run $i: from vsftpd with our client $a, with curl $b"
done
echo "client median: ours $(median <"$work/client"), curl $(median <"$work/curl")"

# curl reads in small blocks and may be the limit of part 1; our client is not.
rm -f "$work/ours" "$work/vs"
for i in $(seq "$runs"); do
    a=$(fetch_mbs "$our_port" "$user" "$password" "$name") || fail "our client from our server"
    b=$(fetch_mbs "$vs_port" anonymous notavo@ big.bin) || fail "our client from vsftpd"
    echo "$a" >>"$work/ours"
    echo "$b" >>"$work/vs"
    echo "  run $i: our client from our server $a, from vsftpd $b"
done
echo "server median with our client: ours $(median <"$work/ours"), vsftpd $(median <"$work/vs")"

"$python" - "$our_port" "$user" "$password" "$connections" "$serve_pid" <<'EOF'
import socket
import sys
import time

port, user, password, count, pid = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]


def expect(conn, code):
    line = conn[1].readline().decode("latin-1").strip()
    if not line.startswith(code):
        sys.exit("FAIL: expected %s, got %r" % (code, line))


def server_status():
    fields = dict(l.split(":", 1) for l in open("/proc/%s/status" % pid))
    return "%s resident, %s threads" % (fields["VmRSS"].strip(), fields["Threads"].strip())


idle = server_status()
start = time.perf_counter()
held = []
for _ in range(count):
    s = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
    conn = (s, s.makefile("rb"))
    held.append(conn)
    expect(conn, "220")
    s.sendall(("USER %s\r\n" % user).encode())
    expect(conn, "331")
    s.sendall(("PASS %s\r\n" % password).encode())
    expect(conn, "230")
logged_in = time.perf_counter() - start
busy = server_status()
start = time.perf_counter()
for s, _ in held:
    s.sendall(b"NOOP\r\n")
for conn in held:
    expect(conn, "200")
answered = time.perf_counter() - start
extra = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
expect((extra, extra.makefile("rb")), "421")
print("connections: %d logged in and held in %.3f s, all answered NOOP in %.3f s; "
      "connection %d turned away with 421" % (count, logged_in, answered, count + 1))
print("our server: idle %s; with %d connections %s" % (idle, count, busy))
for s, f in held:
    s.sendall(b"QUIT\r\n")
    s.close()
EOF
