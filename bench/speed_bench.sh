#!/usr/bin/env bash
# speed_bench.sh BIN WORK [CASE ...]: the whole update of a published game (2,000 files, 500 MiB
# by default; ORVANE_BENCH_FILES and ORVANE_BENCH_MIB change that) into an empty game
# directory over HTTP (nginx), by the headless patcher with its default settings beside its
# peer, `curl --parallel --parallel-max 32` followed by gzip -d on several processes
# (bench/peer_fetch.sh), and beside the link's limit: one curl of a single file as large as
# everything served, plus the round trips the files need at 32 at once.
#
# A CASE is RTT_MS or RTT_MS:LOSS_PERCENT; 0 is loopback (no link). Default: 0 50 100 50:1.
# Over a link the peer decodes on 4 processes, on loopback on as many as there are cores.
# Runs alternate (patcher, peer, bulk) for ROUNDS rounds (3 unless set); each figure is the
# median of its rounds, so ratios are taken within one run. Every run's install is checked
# against the game. Links need root, vde-switch, vde-wirefilter and iproute2.
set -euo pipefail
bin=$(cd "${1:?BIN (folder with orvane)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
shift 2
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(0 50 100 50:1)
root=$(cd "$(dirname "$0")/.." && pwd)
files=${ORVANE_BENCH_FILES:-2000}
mib=${ORVANE_BENCH_MIB:-500}
rounds=${ROUNDS:-3}
game=$work/game-$files-$mib pub=$work/pub-$files-$mib

[ -d "$game" ] || python3 "$root/bench/make_game.py" "$game" "$files" "$mib"
if [ ! -f "$pub/update3.dat" ]; then
    rm -rf "$pub"
    python3 "$root/bench/publish_game.py" "$game" "$pub"
fi
# The bulk file: as many bytes as the game's served files, in one, for the link's limit.
serve=$work/serve-$files-$mib
if [ ! -f "$serve/bulk.bin" ]; then
    rm -rf "$serve" && mkdir -p "$serve"
    cp -al "$pub/." "$serve/" 2>/dev/null || cp -a "$pub/." "$serve/"
    find "$pub" -type f -name '*.gz' -print0 | sort -z | xargs -0 cat >"$serve/bulk.bin"
fi
served=$(stat -c %s "$serve/bulk.bin")

link=$work/link
nginx_pid() { [ -f "$work/nginx/nginx.pid" ] && cat "$work/nginx/nginx.pid"; }
stop_servers() {
    local pid
    pid=$(nginx_pid || true)
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$work/nginx/nginx.pid"
    bash "$root/tests/support/delayed_link.sh" stop "$link" >/dev/null 2>&1 || true
}
trap stop_servers EXIT

. "$root/bench/nginx_conf.sh"

. "$root/bench/bench_lib.sh"

printf '%-10s %9s %9s %9s %9s %11s %11s %9s\n' case patcher peer bulk limit patcher/peer patcher/limit peakMiB
for case in "${cases[@]}"; do
    rtt=${case%%:*} loss=0
    [ "$case" != "$rtt" ] && loss=${case#*:}
    ns=() addr=127.0.0.1 jobs=4
    stop_servers
    if [ "$rtt" -gt 0 ]; then
        bash "$root/tests/support/delayed_link.sh" start "$link" "$rtt" "$loss"
        . "$link/link.env"
        ns=(ip netns exec "$CLIENT_NS")
        addr=$SERVER_ADDR
    else
        jobs=$(nproc)
    fi
    port=$((RANDOM % 20000 + 20000))
    nginx_conf "$work" "$addr" "$port" "$serve"
    chmod -R a+rX "$serve"
    if [ "$rtt" -gt 0 ]; then
        ip netns exec "$SERVER_NS" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
    else
        nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
    fi
    for _ in $(seq 1 50); do "${ns[@]}" curl -sf -o /dev/null "http://$addr:$port/update3.dat" && break; sleep 0.1; done

    rm -f "$work/t-patcher" "$work/t-peer" "$work/t-bulk"
    dir=$work/d-patcher peerdir=$work/d-peer
    for round in $(seq 1 "$rounds"); do
        rm -rf "$dir" && mkdir -p "$dir"
        printf 'bench %s:%s 80 30000 anonymous\r\nend\r\n' "$addr" "$port" >"$dir/isp0.dat"
        printf '0\r\n' >"$dir/isp1.dat"
        timed "$work/t-patcher" "${ns[@]}" "$bin/orvane" --headless --dir "$dir" --yes
        check_install "$game" "$dir" || { echo "MISMATCH: the patcher's install in $dir differs from the game" >&2; exit 1; }
        rm -rf "$peerdir" && mkdir -p "$peerdir"
        timed "$work/t-peer" "${ns[@]}" env PEER_GZIP_JOBS="$jobs" bash "$root/bench/peer_fetch.sh" "http://$addr:$port" "$peerdir"
        check_install "$game" "$peerdir" || { echo "MISMATCH: the peer's install in $peerdir differs from the game" >&2; exit 1; }
        timed "$work/t-bulk" "${ns[@]}" curl -sSf -o /dev/null "http://$addr:$port/bulk.bin"
    done
    patcher=$(cut -d' ' -f1 "$work/t-patcher" | median)
    peak=$(cut -d' ' -f2 "$work/t-patcher" | median)
    peer=$(cut -d' ' -f1 "$work/t-peer" | median)
    bulk=$(cut -d' ' -f1 "$work/t-bulk" | median)
    limit=$(awk -v b="$bulk" -v n="$files" -v r="$rtt" 'BEGIN {print b + n * r / 1000 / 32}')
    label="${rtt} ms"
    [ "$rtt" -eq 0 ] && label=loopback
    [ "$loss" != 0 ] && label="$label ${loss}%"
    awk -v c="$label" -v p="$patcher" -v q="$peer" -v b="$bulk" -v l="$limit" -v k="$peak" 'BEGIN {
        printf "%-10s %8.2fs %8.2fs %8.2fs %8.2fs %11.2f %11.2f %9.1f\n", c, p, q, b, l, p / q, p / l, k / 1024 }'
done
echo "($files files, $served bytes served, $rounds rounds, medians; peer gzip on 4 processes over a link, $(nproc) on loopback)"
