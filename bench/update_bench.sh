#!/usr/bin/env bash
# update_bench.sh BIN WORK [RTT_MS]: a whole update of a published game (2,000 files, 500 MiB
# by default; ORVANE_BENCH_FILES and ORVANE_BENCH_MIB change that) into an empty game
# directory, by the patcher (headless) and by its peer, a plain script of curl and gzip -d on
# the same content, over nginx (HTTP) and vsftpd (FTP) on loopback. With RTT_MS the HTTP runs
# go over a link of that round-trip time (tests/support/delayed_link.sh), where the patcher
# runs once fetching one file at a time ([HTTP] PARALLEL=1) and once with its default.
# Prints one line per run: seconds, peak memory, and the bytes installed, and checks that
# every run installed exactly the published tree. ORVANE_BENCH_SERIAL=0 leaves out the run one
# file at a time; ORVANE_BENCH_AHEAD_MB="8 64 ..." adds a default run for each [HTTP] MEMORY
# (the disk budget of files fetched ahead) named.
set -euo pipefail
bin=$(cd "${1:?BIN (folder with orvane and orvane-tool)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
rtt=${3:-0}
root=$(cd "$(dirname "$0")/.." && pwd)
files=${ORVANE_BENCH_FILES:-2000}
mib=${ORVANE_BENCH_MIB:-500}
game=$work/game-$files-$mib pub=$work/pub-$files-$mib

[ -d "$game" ] || python3 "$root/bench/make_game.py" "$game" "$files" "$mib"
if [ ! -f "$pub/update3.dat" ]; then
    rm -rf "$pub"
    python3 "$root/bench/publish_game.py" "$game" "$pub"
fi

cleanup() {
    [ -f "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
    bash "$root/tests/support/vsftpd_stop.sh" "$work/vsftpd" >/dev/null 2>&1 || true
    [ "$rtt" -gt 0 ] && bash "$root/tests/support/delayed_link.sh" stop "$work/link" || true
}
trap cleanup EXIT

# ---- servers -------------------------------------------------------------------------------
ns=() addr=127.0.0.1
if [ "$rtt" -gt 0 ]; then
    bash "$root/tests/support/delayed_link.sh" start "$work/link" "$rtt"
    . "$work/link/link.env"
    ns=(ip netns exec "$CLIENT_NS")
    addr=$SERVER_ADDR
fi
port=$((RANDOM % 20000 + 20000))
. "$root/bench/nginx_conf.sh"
nginx_conf "$work" "$addr" "$port" "$pub"
chmod -R a+rX "$pub"
if [ "$rtt" -gt 0 ]; then
    ip netns exec "$SERVER_NS" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
else
    nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
fi
for _ in $(seq 1 50); do "${ns[@]}" curl -sf -o /dev/null "http://$addr:$port/update3.dat" && break; sleep 0.1; done

ftp=""
if [ "$rtt" -eq 0 ]; then
    bash "$root/tests/support/vsftpd_start.sh" "$work/vsftpd" >/dev/null
    rm -rf "$work/vsftpd/root" && mkdir -p "$work/vsftpd" && cp -r "$pub" "$work/vsftpd/root"
    read -r ftp_host ftp_port <"$work/vsftpd/address"
    ftp="$ftp_host $ftp_port"
fi

# ---- runs ----------------------------------------------------------------------------------
results=$work/results.txt
: >"$results"

# fresh DIR: an empty game directory.
fresh() { rm -rf "$1" && mkdir -p "$1"; }

# check DIR: the install equals the published tree (the launcher arrives as PlayGate.exe.tmp).
check() {
    local dir=$1 bad=0
    (cd "$game" && find . -type f | sort) >"$work/want"
    (cd "$dir" && find . -type f ! -name 'update2.dat' ! -name 'update3.dat' ! -name 'isp*.dat' \
        ! -name FtpConfig.ini ! -name 'bulletin.htm' | sed 's/PlayGate.exe.tmp$/PlayGate.exe/' | sort) >"$work/got"
    if ! cmp -s "$work/want" "$work/got"; then
        echo "MISMATCH: $dir holds other files than the game" >&2; bad=1
    fi
    if ! (cd "$game" && find . -type f ! -name PlayGate.exe -print0 | xargs -0 -n 200 sh -c \
        'for f; do cmp -s "$f" "'"$dir"'/$f" || { echo "$f"; exit 1; }; done' sh) >/dev/null; then
        echo "MISMATCH: a file of $dir differs from the game" >&2; bad=1
    fi
    return $bad
}

# measure NAME DIR COMMAND...: time and peak memory of a whole command.
measure() {
    local name=$1 dir=$2; shift 2
    local out
    out=$( { /usr/bin/time -f '%e %M' "$@" >/dev/null 2>"$work/$name.log"; } 2>&1 | tail -n1 )
    tail -n1 "$work/$name.log" | grep -qE '^[0-9.]+ [0-9]+$' && out=$(tail -n1 "$work/$name.log")
    local seconds=${out% *} kib=${out#* }
    local status=ok
    check "$dir" || status=WRONG
    printf '%-28s %8.2f s %8d KiB peak  %s\n' "$name" "$seconds" "$kib" "$status" | tee -a "$results"
}

patcher_dir() {  # DIR LINE [PARALLEL [MEMORY]]
    fresh "$1"
    printf 'bench %s\r\nend\r\n' "$2" >"$1/isp0.dat"
    printf '0\r\n' >"$1/isp1.dat"
    [ -n "${3:-}" ] && printf '[HTTP]\r\nPARALLEL=%s\r\n' "$3" >"$1/FtpConfig.ini"
    [ -n "${4:-}" ] && printf 'MEMORY=%s\r\n' "$4" >>"$1/FtpConfig.ini"
    return 0
}

http_line="$addr:$port 80 30000 anonymous"
if [ "${ORVANE_BENCH_SERIAL:-1}" != 0 ]; then
    patcher_dir "$work/d-http-serial" "$http_line" 1
    measure "patcher HTTP, P=1" "$work/d-http-serial" "${ns[@]}" "$bin/orvane" --headless --dir "$work/d-http-serial" --yes
fi
for budget in ${ORVANE_BENCH_AHEAD_MB:-}; do
    patcher_dir "$work/d-http-budget" "$http_line" 32 "$budget"
    measure "patcher HTTP, MEMORY=$budget" "$work/d-http-budget" "${ns[@]}" "$bin/orvane" --headless --dir "$work/d-http-budget" --yes
done
patcher_dir "$work/d-http" "$http_line"
measure "patcher HTTP, default" "$work/d-http" "${ns[@]}" "$bin/orvane" --headless --dir "$work/d-http" --yes
fresh "$work/d-curl-http"
measure "curl+gzip HTTP" "$work/d-curl-http" "${ns[@]}" bash "$root/bench/peer_fetch.sh" "http://$addr:$port" "$work/d-curl-http"

# Idle: a run that finds nothing to update, for the memory the program needs at all.
measure "patcher idle (up to date)" "$work/d-http" "${ns[@]}" "$bin/orvane" --headless --dir "$work/d-http" --yes

if [ -n "$ftp" ]; then
    patcher_dir "$work/d-ftp" "$ftp_host 21 30000 anonymous"
    [ "$ftp_port" = 21 ] || echo "note: vsftpd is on port $ftp_port, the patcher needs 21 (run as root)" >&2
    measure "patcher FTP, default" "$work/d-ftp" "$bin/orvane" --headless --dir "$work/d-ftp" --yes
    patcher_dir "$work/d-ftp-serial" "$ftp_host 21 30000 anonymous"
    printf '[FTP]\r\nPARALLEL=1\r\n' >"$work/d-ftp-serial/FtpConfig.ini"
    measure "patcher FTP, P=1" "$work/d-ftp-serial" "$bin/orvane" --headless --dir "$work/d-ftp-serial" --yes
    fresh "$work/d-curl-ftp"
    measure "curl+gzip FTP" "$work/d-curl-ftp" bash "$root/bench/peer_fetch.sh" "ftp://$ftp_host:$ftp_port" "$work/d-curl-ftp"
    if command -v lftp >/dev/null; then
        # The mirroring peer: eight transfers at once, then gzip -d on every core.
        fresh "$work/d-lftp"
        measure "lftp mirror P=8 + gzip" "$work/d-lftp" bash "$root/bench/peer_fetch.sh" --lftp "ftp://$ftp_host:$ftp_port" "$work/d-lftp"
    fi
fi
echo "results in $results"
