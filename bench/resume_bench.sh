#!/usr/bin/env bash
# resume_bench.sh BIN WORK [TYPE]: a 1 GiB file (ORVANE_BENCH_MIB changes the size) published as
# an "O" entry (TYPE E: gzip-compressed) with its served digest, served by nginx on loopback at
# 200 MB/s; the headless patcher is killed (SIGKILL) once 90% of the file is on disk, then run
# again to the end. Prints how many bytes the second run fetched, as a share of the file, and
# checks the installed file.
set -euo pipefail
bin=$(cd "${1:?BIN (folder with orvane)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
type=${3:-O}
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${ORVANE_BENCH_MIB:-1024}
pub=$work/resume-pub-$type-$mib game=$work/resume-game-$mib

if [ ! -f "$game/big.bin" ]; then
    mkdir -p "$game"
    head -c $((mib << 20)) /dev/urandom >"$game/big.bin"
fi
if [ ! -f "$pub/update3.dat" ]; then
    rm -rf "$pub" && mkdir -p "$pub"
    if [ "$type" = E ]; then remote=big.gz; gzip -1 -n -c "$game/big.bin" >"$pub/$remote"
    else remote=big.bin; cp "$game/big.bin" "$pub/$remote"; fi
    size=$(stat -c %s "$pub/$remote")
    digest=$(sha256sum "$pub/$remote" | cut -d' ' -f1)
    printf 'ORVANE UPDATE LIST\r\n%s %s big.bin 1 %s sha256=%s\r\n' "$type" "$remote" "$size" "$digest" \
        >"$pub/update3.dat.tmp"
    mv "$pub/update3.dat.tmp" "$pub/update3.dat"
fi
remote=$(sed -n '2s/^[EO] \([^ ]*\) .*/\1/p' "$pub/update3.dat")
size=$(stat -c %s "$pub/$remote")

patcher=""
cleanup() {
    [ -n "$patcher" ] && kill -9 "$patcher" 2>/dev/null || true
    [ -f "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
}
trap cleanup EXIT
port=$((RANDOM % 20000 + 20000))
. "$root/bench/nginx_conf.sh"
nginx_conf "$work" 127.0.0.1 "$port" "$pub" '$request_uri $status $body_bytes_sent'
sed -i 's/sendfile on;/sendfile on; limit_rate 200m;/' "$work/nginx/nginx.conf"
chmod -R a+rX "$pub"
: >"$work/nginx/access.log"
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
for _ in $(seq 1 50); do curl -sf -o /dev/null "http://127.0.0.1:$port/update3.dat" && break; sleep 0.1; done

dir=$work/resume-d
rm -rf "$dir" && mkdir -p "$dir"
printf 'bench 127.0.0.1:%s 80 30000 anonymous\r\nend\r\n' "$port" >"$dir/isp0.dat"
printf '0\r\n' >"$dir/isp1.dat"

# The first run, killed at 90%: whatever of the file is on disk then, under any name.
"$bin/orvane" --headless --dir "$dir" --yes >/dev/null 2>&1 &
patcher=$!
cut=$((size * 9 / 10))
while kill -0 "$patcher" 2>/dev/null; do
    held=$( (find "$dir" -maxdepth 1 -name 'big.bin.orvane-*' -printf '%s\n'; echo 0) | sort -n | tail -1)
    [ "$held" -ge "$cut" ] && break
    sleep 0.01
done
kill -9 "$patcher" 2>/dev/null || true
wait "$patcher" 2>/dev/null || true
patcher=""
kept=$( (find "$dir" -maxdepth 1 -name 'big.bin.orvane-part-*' -printf '%s\n'; echo 0) | sort -n | tail -1)
first=$(awk -v r="/$remote" '$1 == r { s += $3 } END { print s + 0 }' "$work/nginx/access.log")
: >"$work/nginx/access.log"

"$bin/orvane" --headless --dir "$dir" --yes >/dev/null 2>&1
sleep 0.2  # nginx writes its log line as the request ends
second=$(awk -v r="/$remote" '$1 == r { s += $3 } END { print s + 0 }' "$work/nginx/access.log")
status=ok
cmp -s "$game/big.bin" "$dir/big.bin" || status=WRONG
printf 'type %s, %d bytes: first run sent %d before the kill, %d kept; the second run fetched %d (%.1f%% of the file)  %s\n' \
    "$type" "$size" "$first" "$kept" "$second" "$(echo "100 * $second / $size" | bc -l)" "$status"
