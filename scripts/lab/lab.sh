# A private network lab of namespaces, for tests that run the messenger on real sockets.
# Source it, then:
#   lab_up [HOSTS]   makes the lab (HOSTS LAN hosts, default 3) and a trap that removes it
#   lab_exec NAME CMD...   runs a command on a host: h1..hN, nat, srv, far, farnat
#   lab_down         removes everything (also run on every exit path by the trap)
#
#   LAN A 198.51.100.0/24 (bridge in namespace $LAB-lan)
#     h1..hN     198.51.100.11.. , default route via the NAT
#     nat        198.51.100.1 | 203.0.113.1   masquerades LAN A on the WAN
#   WAN 203.0.113.0/24 (bridge in namespace $LAB-wan)
#     srv        203.0.113.10   the rendezvous server
#     farnat     203.0.113.2 | 192.0.2.1      masquerades LAN B on the WAN
#   LAN B 192.0.2.0/24 (bridge in namespace $LAB-lanb)
#     far        192.0.2.11, default route via farnat
#
# Every address, route and bridge lives in the lab's own namespaces: nothing is added to the
# host's namespace, and broadcasts stay on the lab's bridges. Needs root, iproute2, nft.
# shellcheck shell=bash

LAB=${LAB:-nvlab$$}
lab_hosts=0
lab_namespaces=()

lab_exec() {
    local name=$1
    shift
    ip netns exec "$LAB-$name" "$@"
}

lab_ns() { # name
    ip netns add "$LAB-$1"
    lab_namespaces+=("$LAB-$1")
    ip -n "$LAB-$1" link set lo up
}

lab_bridge() { # switch namespace name
    lab_ns "$1"
    ip -n "$LAB-$1" link add br0 type bridge
    ip -n "$LAB-$1" link set br0 up
}

# lab_plug HOST IFNAME SWITCH ADDRESS/PREFIX: a veth from the host to the switch's bridge.
lab_plug() {
    local host=$1 ifname=$2 switch=$3 address=$4 port
    port="p$((${#lab_namespaces[@]}))$RANDOM"
    port=${port:0:15}
    ip link add "$port" netns "$LAB-$switch" type veth peer name "$ifname" netns "$LAB-$host"
    ip -n "$LAB-$switch" link set "$port" master br0 up
    ip -n "$LAB-$host" addr add "$address" dev "$ifname"
    ip -n "$LAB-$host" link set "$ifname" up
}

lab_router() { # name lan-address wan-address
    lab_ns "$1"
    ip netns exec "$LAB-$1" sysctl -qw net.ipv4.ip_forward=1
}

# A home router: the LAN goes out under the router's public address, and what comes in from
# outside unasked is dropped without a trace. Dropped before its connection entry is kept, an
# unasked datagram (a punch that arrives before this side's own) leaves no entry behind that
# would make the router give this side's next flow another port.
lab_masquerade() { # router wan-interface
    ip netns exec "$LAB-$1" nft -f - <<NFT
table ip nat {
    chain post {
        type nat hook postrouting priority 100;
        oifname "$2" masquerade
    }
}
table ip filter {
    chain input {
        type filter hook input priority 0;
        iifname "$2" ct state new drop
    }
    chain forward {
        type filter hook forward priority 0;
        iifname "$2" ct state new drop
    }
}
NFT
}

lab_up() {
    local hosts=${1:-3} i
    command -v nft >/dev/null || { echo "lab: nft is missing (scripts/setup.sh test)" >&2; return 77; }
    ip netns add "$LAB-probe" 2>/dev/null || { echo "lab: network namespaces are not permitted" >&2; return 77; }
    ip netns del "$LAB-probe"
    trap lab_down EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT

    lab_bridge lan
    lab_bridge wan
    lab_bridge lanb

    lab_router nat
    lab_plug nat lan0 lan 198.51.100.1/24
    lab_plug nat wan0 wan 203.0.113.1/24
    lab_masquerade nat wan0

    lab_router farnat
    lab_plug farnat lan0 lanb 192.0.2.1/24
    lab_plug farnat wan0 wan 203.0.113.2/24
    lab_masquerade farnat wan0

    lab_ns srv
    lab_plug srv eth0 wan 203.0.113.10/24
    ip -n "$LAB-srv" route add default dev eth0

    lab_ns far
    lab_plug far eth0 lanb 192.0.2.11/24
    ip -n "$LAB-far" route add default via 192.0.2.1

    for ((i = 1; i <= hosts; i++)); do
        lab_ns "h$i"
        lab_plug "h$i" eth0 lan "198.51.100.$((10 + i))/24"
        ip -n "$LAB-h$i" route add default via 198.51.100.1
    done
    lab_hosts=$hosts
}

lab_down() {
    local status=$? ns
    trap - EXIT
    for ns in "${lab_namespaces[@]}"; do
        # Whatever still runs in it goes first.
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        ip netns del "$ns" 2>/dev/null || true
    done
    lab_namespaces=()
    return "$status"
}
