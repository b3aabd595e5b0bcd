#!/usr/bin/env bash
# delta_bench.sh BIN WORK [RTT_MS]: a delta update of one large file, measured end to end.
# A 256 MiB game-like file (ORVANE_DELTA_MIB) is published and installed by the headless
# patcher, then its next version (1 MiB overwritten in the middle, 100 KiB inserted at 1 MiB)
# is published and the patcher updates it, once one get at a time ([HTTP] PARALLEL=1) and
# once with its default; nginx logs every request's body bytes, so the bytes fetched are
# measured, not computed. Side by side over the same link: rsync (daemon, file to file) and
# zsync (its control file served by the same nginx). With ORVANE_DELTA_SPARSE_MIB (e.g. 4096)
# a mostly-zero file of that size is updated the same way, for the patcher's peak memory.
# With RTT_MS everything goes over a link of that round-trip time (delayed_link.sh).
# Prints one line per run: seconds, peak memory, bytes fetched, and whether the file is right.
set -euo pipefail
bin=$(cd "${1:?BIN (folder with orvane and orvane-tool)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
rtt=${3:-0}
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${ORVANE_DELTA_MIB:-256}
sparse_mib=${ORVANE_DELTA_SPARSE_MIB:-0}

cleanup() {
    [ -f "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
    [ -f "$work/rsyncd.pid" ] && kill "$(cat "$work/rsyncd.pid")" 2>/dev/null || true
    [ "$rtt" -gt 0 ] && bash "$root/tests/support/delayed_link.sh" stop "$work/link" || true
}
trap cleanup EXIT

ns=() srv=() addr=127.0.0.1
if [ "$rtt" -gt 0 ]; then
    bash "$root/tests/support/delayed_link.sh" start "$work/link" "$rtt"
    . "$work/link/link.env"
    ns=(ip netns exec "$CLIENT_NS") srv=(ip netns exec "$SERVER_NS")
    addr=$SERVER_ADDR
fi
mkdir -p "$work/www"
port=$((RANDOM % 20000 + 20000))
. "$root/bench/nginx_conf.sh"
nginx_conf "$work" "$addr" "$port" "$work/www" '$uri $status $body_bytes_sent'
chmod -R a+rX "$work/www"
"${srv[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"

rport=$((port + 1))
cat >"$work/rsyncd.conf" <<CONF
pid file = $work/rsyncd.pid
use chroot = no
[new]
    path = $work/rsync-src
    read only = yes
    uid = root
    gid = root
CONF
mkdir -p "$work/rsync-src"
"${srv[@]}" rsync --daemon --config="$work/rsyncd.conf" --address="$addr" --port="$rport"

results=$work/results.txt
: >"$results"
. "$root/bench/served_log.sh"
line() {  # NAME SECONDS KIB BYTES STATUS
    printf '%-30s %8.2f s %8d KiB peak %12d bytes fetched  %s\n' "$@" | tee -a "$results"
}

# patch_run NAME GAME OLD NEW [PARALLEL]: installs OLD's publication, then measures the
# update to NEW's.
patch_run() {
    local name=$1 game=$2 old=$3 new=$4 parallel=${5:-}
    rm -rf "$game" && mkdir -p "$game/data"
    printf 'bench %s:%s/out 80 30000 anonymous\r\nend\r\n' "$addr" "$port" >"$game/isp0.dat"
    printf '0\r\n' >"$game/isp1.dat"
    [ -n "$parallel" ] && printf '[HTTP]\r\nPARALLEL=%s\r\n' "$parallel" >"$game/FtpConfig.ini"
    # A file past the default bound of what a gzip file may decode to.
    local need=$((($(stat -c %s "$new") >> 20) + 1))
    [ "$need" -gt 1024 ] && printf '[LIMITS]\r\nMAXFILEMB=%s\r\n' "$need" >>"$game/FtpConfig.ini"
    rm -rf "$work/www/out"
    cp -al "$work/pub-old/." "$work/www/out" 2>/dev/null || cp -r "$work/pub-old/." "$work/www/out"
    "${ns[@]}" "$bin/orvane" --headless --dir "$game" --yes 2>"$work/$name.install.log" ||
        { echo "install failed: $(tail -3 "$work/$name.install.log")" >&2; return 1; }
    cmp -s "$game/data/big.dat" "$old" || { echo "install of $name is wrong" >&2; return 1; }
    rm -rf "$work/www/out"
    cp -al "$work/pub-new/." "$work/www/out" 2>/dev/null || cp -r "$work/pub-new/." "$work/www/out"
    empty_log
    timed "$work/$name" "${ns[@]}" "$bin/orvane" --headless --dir "$game" --yes
    sleep 0.3
    local status=ok
    cmp -s "$game/data/big.dat" "$new" || status=WRONG
    grep -q 'data+big\.dat\(\.gz\)\? ' "$work/nginx/access.log" && status="$status (whole file fetched)"
    line "$name" "$SECONDS_TAKEN" "$PEAK_KIB" "$(served)" "$status, $(requests) requests"
}

# publish_pair OLD NEW: both publications, the new one over the old in one OUT.
publish_pair() {
    rm -rf "$work/src" "$work/pub-old" "$work/pub-new" "$work/pubout"
    mkdir -p "$work/src/data"
    cp "$1" "$work/src/data/big.dat"
    "$bin/orvane-tool" publish "$work/src" "$work/pubout" >/dev/null
    cp -r "$work/pubout" "$work/pub-old"
    cp "$2" "$work/src/data/big.dat"
    "$bin/orvane-tool" publish "$work/src" "$work/pubout" >/dev/null
    cp -r "$work/pubout" "$work/pub-new"
    chmod -R a+rX "$work/pub-old" "$work/pub-new"
}

old=$work/old.bin new=$work/new.bin
[ -f "$old" ] && [ "$(stat -c %s "$old")" -eq $((mib << 20)) ] ||
    python3 "$root/bench/make_delta_pair.py" "$old" "$new" "$mib"
publish_pair "$old" "$new"
patch_run "patcher, P=1" "$work/g1" "$old" "$new" 1
patch_run "patcher, default" "$work/g2" "$old" "$new"

# rsync, file to file over the same link.
cp "$new" "$work/rsync-src/big.dat"
cp "$old" "$work/rsync-dst.bin"
timed "$work/rsync" "${ns[@]}" rsync --stats --no-whole-file \
    "rsync://$addr:$rport/new/big.dat" "$work/rsync-dst.bin"
got=$(awk -F': ' '/^Total bytes received/ { gsub(",", "", $2); print $2 }' "$work/rsync.out")
sent=$(awk -F': ' '/^Total bytes sent/ { gsub(",", "", $2); print $2 }' "$work/rsync.out")
status=ok
cmp -s "$work/rsync-dst.bin" "$new" || status=WRONG
line "rsync (daemon)" "$SECONDS_TAKEN" "$PEAK_KIB" "$got" "$status, $sent bytes sent"

# zsync: the control file and the ranges it asks for, from the same nginx.
if command -v zsyncmake >/dev/null; then
    mkdir -p "$work/www/z"
    cp "$new" "$work/www/z/big.dat"
    (cd "$work/www/z" && zsyncmake -u big.dat -o big.dat.zsync big.dat >/dev/null)
    chmod -R a+rX "$work/www/z"
    rm -f "$work/zsync-out.bin"
    empty_log
    timed "$work/zsync" "${ns[@]}" zsync -q -i "$old" -o "$work/zsync-out.bin" \
        "http://$addr:$port/z/big.dat.zsync"
    sleep 0.3
    status=ok
    cmp -s "$work/zsync-out.bin" "$new" || status=WRONG
    line "zsync" "$SECONDS_TAKEN" "$PEAK_KIB" "$(served)" "$status, $(requests) requests"
fi

if [ "$sparse_mib" -gt 0 ]; then
    sold=$work/sparse-old.bin snew=$work/sparse-new.bin
    [ -f "$sold" ] && [ "$(stat -c %s "$sold")" -eq $((sparse_mib << 20)) ] ||
        python3 "$root/bench/make_delta_pair.py" "$sold" "$snew" "$sparse_mib" sparse
    publish_pair "$sold" "$snew"
    patch_run "patcher ${sparse_mib} MiB, default" "$work/g3" "$sold" "$snew"
    # Idle: a run with nothing to update, for the memory the program needs at all.
    timed "$work/idle" "${ns[@]}" "$bin/orvane" --headless --dir "$work/g3" --yes
    line "patcher idle (up to date)" "$SECONDS_TAKEN" "$PEAK_KIB" 0 ok
    rm -rf "$work/g3"
fi
echo "results in $results"
