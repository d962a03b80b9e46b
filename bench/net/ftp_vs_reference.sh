#!/usr/bin/env bash
# The messenger's FTP server and client beside vsftpd and curl, all on 127.0.0.1, active mode:
#   1. server: a SIZE_MB file fetched with curl from our server and from vsftpd;
#   2. client: the same file from vsftpd with our client (notavo-ftp-fetch) and with curl;
#   3. our client from our server and from vsftpd;
#   4. connections: CONNECTIONS control connections to our server at once (its caps set to
#      exactly that many), all logged in and held, then every one must answer NOOP, and one
#      more must be turned away with 421; the time taken and the server's memory and threads.
# Each comparison first fetches once from each side untimed (page cache, servers and clients
# warm), then RUNS pairs; which side goes first alternates from pair to pair. Every figure is
# one whole client process from its start to its exit, timed by this script in the same way
# for curl and for our client; every download goes to /dev/null and must arrive complete.
# Each pair gives a ratio (the first-named side's speed over the other's); the summary is
# the median ratio with its range, beside the median MB/s of each side.
# Our server runs in a session of its own, as vsftpd runs each connection (see below).
# Needs root (vsftpd drops to the ftp user for anonymous logins), vsftpd, curl, python3,
# setsid, and a build with -DNOTAVO_BENCH=ON (notavo-ftp-serve, notavo-ftp-fetch in
# BUILD/bench/net); use a Release build for figures. The README's benchmark section has them.
#   bench/net/ftp_vs_reference.sh BUILD [SIZE_MB=1024] [RUNS=5] [CONNECTIONS=100]
set -euo pipefail
build=$(realpath "${1:?usage: ftp_vs_reference.sh BUILD [SIZE_MB] [RUNS] [CONNECTIONS]}")
size_mb=${2:-1024}
runs=${3:-5}
connections=${4:-100}
serve=$build/bench/net/notavo-ftp-serve
fetch=$build/bench/net/notavo-ftp-fetch
python=/usr/bin/python3
bytes=$((size_mb << 20))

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
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# The downloads; each prints the number of bytes that arrived. curl goes without SIZE, which
# attachment connections refuse (curl takes that for a missing file).
curl_get() {
    curl -sS --ftp-port 127.0.0.1 --ignore-content-length -o /dev/null -w '%{size_download}' "$@"
}
fetch_get() { # PORT USER PASSWORD NAME
    "$fetch" "$@" /dev/null | sed -n 's/^\([0-9]*\) bytes in .*/\1/p'
}
curl_ours() { curl_get -u "$user:$password" "$our_url"; }
curl_vsftpd() { curl_get "$vs_url"; }
client_ours() { fetch_get "$our_port" "$user" "$password" "$name"; }
client_vsftpd() { fetch_get "$vs_port" anonymous notavo@ big.bin; }

# Seconds that one whole download process (FUNCTION) takes; fails unless every byte arrived.
timed() {
    local start end got
    start=$EPOCHREALTIME
    got=$("$1") || return 1
    end=$EPOCHREALTIME
    [[ $got == "$bytes" ]] || return 1
    awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}
mbs() { awk -v b="$bytes" -v t="$1" 'BEGIN {printf "%.0f\n", b / t / 1e6}'; }

# compare TITLE NAME_A FUNCTION_A NAME_B FUNCTION_B
compare() {
    local title=$1 name_a=$2 a=$3 name_b=$4 b=$5 i ta tb first ratio
    "$a" >/dev/null || fail "$name_a (warm-up)"
    "$b" >/dev/null || fail "$name_b (warm-up)"
    : >"$work/a"
    : >"$work/b"
    : >"$work/ratio"
    echo "$title"
    for i in $(seq "$runs"); do
        if ((i % 2)); then
            first=$name_a
            ta=$(timed "$a") || fail "$name_a"
            tb=$(timed "$b") || fail "$name_b"
        else
            first=$name_b
            tb=$(timed "$b") || fail "$name_b"
            ta=$(timed "$a") || fail "$name_a"
        fi
        ratio=$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.3f\n", b / a}')
        mbs "$ta" >>"$work/a"
        mbs "$tb" >>"$work/b"
        echo "$ratio" >>"$work/ratio"
        printf '  pair %d (%s first): %s %s MB/s, %s %s MB/s, ratio %s\n' "$i" "$first" \
            "$name_a" "$(mbs "$ta")" "$name_b" "$(mbs "$tb")" "$ratio"
    done
    printf '  median %s %s MB/s, %s %s MB/s; %s/%s ratio: median %s, range %s-%s\n' \
        "$name_a" "$(median <"$work/a")" "$name_b" "$(median <"$work/b")" "$name_a" "$name_b" \
        "$(median <"$work/ratio")" "$(sort -g "$work/ratio" | head -1)" \
        "$(sort -g "$work/ratio" | tail -1)"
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
# In a session of its own, as vsftpd puts each of its connections: with the scheduler's
# session groups (sched_autogroup_enabled), a server left in this script's session would share
# one group's CPU with the client it is measured with, while vsftpd gets a group to itself.
setsid "$serve" "$our_port" "$(free_port)" "$connections" "$file" <"$work/serve.in" \
    >"$work/serve.out" &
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

echo "file: ${size_mb} MiB, $runs pairs per comparison; MB/s (10^6 bytes) of whole processes"
compare "1. server, curl as the client" ours curl_ours vsftpd curl_vsftpd
compare "2. client, from vsftpd" notavo-ftp-fetch client_vsftpd curl curl_vsftpd
compare "3. server, our client" ours client_ours vsftpd client_vsftpd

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
