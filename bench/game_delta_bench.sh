#!/usr/bin/env bash
# game_delta_bench.sh BIN WORK [RTT_MS]: a realistic patch of a whole game, measured end to end.
# A 2,000-file, 500 MiB game (make_game.py; ORVANE_BENCH_FILES and ORVANE_BENCH_MIB change it)
# and its next version with 5% of its bytes changed over 40 files (make_game_patch.py:
# overwrites, insertions and deletions) are published with `orvane-tool publish`, one over the
# other in one OUT; the older one is installed by the headless patcher, then the patcher updates
# it to the newer one. nginx logs every request's body bytes, so the bytes fetched are what the
# server sent during the update. The peer fetches just the changed bytes over the same link:
# curl --parallel --parallel-max 32 on one gzip member per changed region. With RTT_MS
# everything goes over a link of that round-trip time (tests/support/delayed_link.sh).
# Prints the bytes changed and fetched, their ratio, both wall times and theirs, and checks the
# updated game byte for byte, with a timeline of the patcher's requests. ORVANE_BENCH_WRAP puts a
# command before the patcher's (a profiler: "perf record -g -o FILE").
set -euo pipefail
bin=$(cd "${1:?BIN (folder with orvane and orvane-tool)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
rtt=${3:-0}
root=$(cd "$(dirname "$0")/.." && pwd)
files=${ORVANE_BENCH_FILES:-2000}
mib=${ORVANE_BENCH_MIB:-500}
read -r -a wrap <<<"${ORVANE_BENCH_WRAP:-}"
old=$work/game-old-$files-$mib new=$work/game-new-$files-$mib patch=$work/regions-$files-$mib

cleanup() {
    [ -f "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
    [ "$rtt" -gt 0 ] && bash "$root/tests/support/delayed_link.sh" stop "$work/link" || true
}
trap cleanup EXIT

[ -d "$old" ] || python3 "$root/bench/make_game.py" "$old" "$files" "$mib"
[ -f "$patch.figures" ] ||
    python3 "$root/bench/make_game_patch.py" "$old" "$new" "$patch" >"$patch.figures"
. "$patch.figures"  # changed_bytes deleted_bytes changed_files regions game_bytes

# Both publications, the newer over the older in one OUT, as an operator publishes.
rm -rf "$work/pubout" "$work/pub-old" "$work/pub-new"
"$bin/orvane-tool" publish "$old" "$work/pubout" >/dev/null
cp -r "$work/pubout" "$work/pub-old"
"$bin/orvane-tool" publish "$new" "$work/pubout" >/dev/null
mv "$work/pubout" "$work/pub-new"
chmod -R a+rX "$work/pub-old" "$work/pub-new" "$patch"

ns=() srv=() addr=127.0.0.1
if [ "$rtt" -gt 0 ]; then
    bash "$root/tests/support/delayed_link.sh" start "$work/link" "$rtt"
    . "$work/link/link.env"
    ns=(ip netns exec "$CLIENT_NS") srv=(ip netns exec "$SERVER_NS")
    addr=$SERVER_ADDR
fi
rm -rf "$work/www" && mkdir -p "$work/www"
ln -s "$patch" "$work/www/regions"
port=$((RANDOM % 20000 + 20000))
. "$root/bench/nginx_conf.sh"
nginx_conf "$work" "$addr" "$port" "$work/www" '$uri $status $body_bytes_sent $msec $connection'
"${srv[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"

results=$work/results.txt
: >"$results"
. "$root/bench/served_log.sh"
serve() { rm -f "$work/www/out" && ln -s "$1" "$work/www/out"; }

# timeline BEGAN ENDED: when each kind of request of the patcher's run ended (nginx logs a
# request at its end), in seconds from the patcher's start, with the connections they used.
timeline() {
    awk -v t0="$1" -v t1="$2" '
        { kind = $1 ~ /\.idx$/ ? "indexes" : $1 ~ /\/orvane-chunks\// ? "chunks" : $1 ~ /update3/ ? "list" : "whole files"
          t = $4 - t0
          if (!(kind in first)) { first[kind] = t; order[++kinds] = kind }
          last[kind] = t; n[kind]++
          if (!((kind, $5) in seen)) { seen[kind, $5] = 1; conns[kind]++ } }
        END {
          for (k = 1; k <= kinds; k++)
              printf "%-12s %4d requests on %3d connections, ended %6.3f to %6.3f s\n", order[k], n[order[k]], conns[order[k]], first[order[k]], last[order[k]]
          printf "%-12s %6.3f s\n", "exit", t1 - t0 }' "$work/nginx/access.log"
}

# same DIR TREE: DIR holds TREE's files byte for byte (the launcher may wait as .exe.tmp).
same() {
    local dir=$1 tree=$2
    (cd "$tree" && find . -type f -print0) | (cd "$dir" && while IFS= read -r -d '' f; do
        g=$f
        [ -f "$g" ] || g=$f.tmp
        cmp -s "$tree/$f" "$g" || { echo "$f differs" >&2; exit 1; }
    done)
}

# The older version installed once (not measured), then copied for the run.
game=$work/game
if [ ! -f "$work/installed.ok" ] || [ "$(cat "$work/installed.ok")" != "$files-$mib" ]; then
    rm -rf "$work/installed" && mkdir -p "$work/installed"
    printf 'bench %s:%s/out 80 30000 anonymous\r\nend\r\n' "$addr" "$port" >"$work/installed/isp0.dat"
    printf '0\r\n' >"$work/installed/isp1.dat"
    serve "$work/pub-old"
    "${ns[@]}" "$bin/orvane" --headless --dir "$work/installed" --yes >"$work/install.log" 2>&1 ||
        { echo "install failed: $(tail -3 "$work/install.log")" >&2; exit 1; }
    same "$work/installed" "$old" || { echo "the install is not the older version" >&2; exit 1; }
    printf '%s' "$files-$mib" >"$work/installed.ok"
fi
rm -rf "$game" && cp -a "$work/installed" "$game"
# The server line names the server of this run (its port changes from run to run).
printf 'bench %s:%s/out 80 30000 anonymous\r\nend\r\n' "$addr" "$port" >"$game/isp0.dat"

serve "$work/pub-new"
empty_log
began=$(date +%s.%N)
timed "$work/patcher" "${ns[@]}" "${wrap[@]}" "$bin/orvane" --headless --dir "$game" --yes
ended=$(date +%s.%N)
patcher_seconds=$SECONDS_TAKEN patcher_kib=$PEAK_KIB
sleep 0.3
timeline "$began" "$ended" >"$work/timeline.txt"
fetched=$(served) patcher_requests=$(requests)
status=ok
same "$game" "$new" || status=WRONG
whole=$(awk '$1 !~ /\/(orvane-chunks\/|update3)/ { n++ } END { print n + 0 }' "$work/nginx/access.log")
cp "$work/nginx/access.log" "$work/patcher.access.log"

# The peer: every changed region at once, up to 32 at a time.
ls "$patch" | sed "s|.*|url = \"http://$addr:$port/regions/&\"\noutput = \"$work/peer/&\"|" \
    >"$work/peer.curl"
rm -rf "$work/peer" && mkdir -p "$work/peer"
empty_log
timed "$work/curl" "${ns[@]}" curl -sSf --parallel --parallel-max 32 -K "$work/peer.curl"
peer_seconds=$SECONDS_TAKEN
sleep 0.3
peer_fetched=$(served)
peer_status=ok
diff -rq "$work/peer" "$patch" >/dev/null || peer_status=WRONG

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
{
    printf 'game: %d files, %d bytes; patch: %d files, %d regions\n' "$files" "$game_bytes" "$changed_files" "$regions"
    printf 'bytes changed       %12d (new bytes; %d bytes deleted besides)\n' "$changed_bytes" "$deleted_bytes"
    printf 'patcher fetched     %12d in %d requests (%d whole files): %sx the changed bytes\n' \
        "$fetched" "$patcher_requests" "$whole" "$(ratio "$fetched" "$changed_bytes")"
    printf 'patcher             %8.2f s %8d KiB peak  %s\n' "$patcher_seconds" "$patcher_kib" "$status"
    printf 'curl, changed bytes %8.2f s  %12d bytes fetched  %s\n' "$peer_seconds" "$peer_fetched" "$peer_status"
    printf 'patcher / curl      %8sx\n' "$(ratio "$patcher_seconds" "$peer_seconds")"
} | tee -a "$results"
sed 's/^/  /' "$work/timeline.txt" | tee -a "$results"
echo "results in $results"
