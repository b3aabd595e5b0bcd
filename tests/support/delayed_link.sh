#!/usr/bin/env bash
# delayed_link.sh start DIR RTT_MS [LOSS_PERCENT] | stop DIR
# A network link with a set round-trip time (and, when given, a share of packets lost), for benchmarks and tests of far-away servers:
# two network namespaces, each with a tap device on its own vde_switch, the switches joined
# by vde_wirefilter delaying each direction by half the round trip. Both ends have addresses
# in 127.0.0.0/8 (route_localnet), so nothing can leave the machine. Needs root, iproute2,
# vde-switch (vde_switch, vde_plug2tap) and vde-wirefilter.
# `start` leaves DIR/link.env: CLIENT_NS, SERVER_NS, CLIENT_ADDR, SERVER_ADDR; run the
# server with `ip netns exec "$SERVER_NS" ...` and the client with `ip netns exec "$CLIENT_NS" ...`.
set -euo pipefail
cmd=${1:?usage: delayed_link.sh start DIR RTT_MS [LOSS_PERCENT] | stop DIR}
dir=$(mkdir -p "${2:?DIR}" && cd "$2" && pwd)
# Names unique to DIR, so runs from different build folders do not meet.
tag=$(printf '%s' "$dir" | md5sum | cut -c1-6)
client_ns=orv-c-$tag server_ns=orv-s-$tag
client_tap=orvc$tag server_tap=orvs$tag
client_addr=127.88.$((0x${tag:0:2})).1 server_addr=127.88.$((0x${tag:0:2})).2

# ours PID: the process PID runs and was started by this link (its command line names DIR), so
# a number reused by another program is never signalled.
ours() {
    local pid=$1
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$dir/"
}

stop() {
    local file pid left=()
    for file in "$dir"/*.pid; do
        [ -f "$file" ] || continue
        pid=$(cat "$file" 2>/dev/null || true)
        if ours "$pid"; then
            kill "$pid" 2>/dev/null || true
            left+=("$pid")
        fi
        rm -f "$file"
    done
    # Gone before the namespaces and sockets are removed (up to 5 s, then killed).
    for _ in $(seq 1 50); do
        local alive=()
        for pid in "${left[@]}"; do ours "$pid" && alive+=("$pid"); done
        left=("${alive[@]}")
        [ ${#left[@]} -eq 0 ] && break
        sleep 0.1
    done
    for pid in "${left[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    ip netns del "$client_ns" 2>/dev/null || true
    ip netns del "$server_ns" 2>/dev/null || true
    rm -rf "$dir/sw-client" "$dir/sw-server" "$dir/link.env"
}

# started PIDFILE WHAT: waits until the daemon WHAT has written PIDFILE with its own number (a
# daemon writes it once it has forked), so that stop can end it by that number.
started() {
    local file=$1 what=$2
    for _ in $(seq 1 50); do
        [ -s "$file" ] && ours "$(cat "$file")" && return 0
        sleep 0.1
    done
    echo "delayed_link: $what did not start (no process of ours in $file)" >&2
    stop
    exit 1
}

# end NS TAP ADDR SWITCH: a namespace whose only way out is a tap on SWITCH.
end() {
    local ns=$1 tap=$2 addr=$3 switch=$4
    ip netns add "$ns"
    # The namespace's own loopback keeps 127.0.0.1 alone, so the rest of 127/8 can be routed.
    ip -n "$ns" link set lo up
    ip -n "$ns" addr del 127.0.0.1/8 dev lo
    ip -n "$ns" addr add 127.0.0.1/32 dev lo
    ip netns exec "$ns" sysctl -qw net.ipv4.conf.all.route_localnet=1
    ip netns exec "$ns" vde_plug2tap -d -P "$dir/plug-$tap.pid" -s "$switch" "$tap"
    started "$dir/plug-$tap.pid" "vde_plug2tap $tap"
    for _ in $(seq 1 50); do ip -n "$ns" link show "$tap" >/dev/null 2>&1 && break; sleep 0.1; done
    ip netns exec "$ns" sysctl -qw "net.ipv4.conf.$tap.route_localnet=1"
    ip -n "$ns" addr add "$addr/24" dev "$tap"
    ip -n "$ns" link set "$tap" up
}

case "$cmd" in
    start)
        rtt=${3:?RTT_MS}
        loss=${4:-0}
        for tool in vde_switch vde_plug2tap wirefilter ip; do
            command -v "$tool" >/dev/null || { echo "delayed_link: $tool is missing (vde-switch, vde-wirefilter, iproute2)" >&2; exit 1; }
        done
        stop
        vde_switch -d -s "$dir/sw-client" -p "$dir/switch-client.pid"
        vde_switch -d -s "$dir/sw-server" -p "$dir/switch-server.pid"
        started "$dir/switch-client.pid" "vde_switch (client side)"
        started "$dir/switch-server.pid" "vde_switch (server side)"
        for _ in $(seq 1 50); do [ -S "$dir/sw-client/ctl" ] && [ -S "$dir/sw-server/ctl" ] && break; sleep 0.1; done
        end "$client_ns" "$client_tap" "$client_addr" "$dir/sw-client"
        end "$server_ns" "$server_tap" "$server_addr" "$dir/sw-server"
        # Half the round trip each way.
        loss_opts=()
        [ "$loss" != 0 ] && loss_opts=(-l "$loss")
        wirefilter -v "$dir/sw-client:$dir/sw-server" -d "$((rtt / 2))" "${loss_opts[@]}" --daemon -p "$dir/wirefilter.pid"
        started "$dir/wirefilter.pid" wirefilter
        cat >"$dir/link.env" <<ENV
CLIENT_NS=$client_ns
SERVER_NS=$server_ns
CLIENT_ADDR=$client_addr
SERVER_ADDR=$server_addr
ENV
        # The first packets wait for neighbour discovery; settle it before anyone measures.
        for _ in $(seq 1 50); do
            ip netns exec "$client_ns" bash -c "exec 3<>/dev/tcp/$server_addr/9" 2>/dev/null && break
            ip -n "$client_ns" neigh show "$server_addr" | grep -q lladdr && break
            sleep 0.1
        done
        ;;
    stop) stop ;;
    *) echo "usage: delayed_link.sh start DIR RTT_MS [LOSS_PERCENT] | stop DIR" >&2; exit 2 ;;
esac
