#!/usr/bin/env bash
# ftp_link_bench.sh BIN WORK [RTT_MS]: the whole update of a published game (500 files, 100 MiB
# by default; ORVANE_BENCH_FILES and ORVANE_BENCH_MIB change that) from vsftpd over a link of
# RTT_MS round trip (50 unless given; tests/support/delayed_link.sh), into an empty game
# folder: the headless patcher with `[FTP] PARALLEL` at its default and at 1, beside
# `lftp mirror --parallel=8` followed by gzip -d on 4 processes (bench/peer_fetch.sh --lftp).
# Runs alternate for ROUNDS rounds (3 unless set); medians. Every install is checked against
# the game. Needs root (port 21 and the namespaces), vsftpd, lftp, vde-switch, vde-wirefilter.
set -euo pipefail
bin=$(cd "${1:?BIN (folder with orvane)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
rtt=${3:-50}
root=$(cd "$(dirname "$0")/.." && pwd)
files=${ORVANE_BENCH_FILES:-500}
mib=${ORVANE_BENCH_MIB:-100}
rounds=${ROUNDS:-3}
game=$work/game-$files-$mib pub=$work/pub-$files-$mib

[ -d "$game" ] || python3 "$root/bench/make_game.py" "$game" "$files" "$mib"
if [ ! -f "$pub/update3.dat" ]; then
    rm -rf "$pub"
    python3 "$root/bench/publish_game.py" "$game" "$pub"
fi

link=$work/link ftp=$work/vsftpd
cleanup() {
    bash "$root/tests/support/vsftpd_stop.sh" "$ftp" >/dev/null 2>&1 || true
    bash "$root/tests/support/delayed_link.sh" stop "$link" >/dev/null 2>&1 || true
}
trap cleanup EXIT

bash "$root/tests/support/delayed_link.sh" start "$link" "$rtt"
. "$link/link.env"
rm -rf "$ftp" && mkdir -p "$ftp" && cp -a "$pub" "$ftp/root" && chmod -R a+rX "$ftp/root"
ip netns exec "$SERVER_NS" bash "$root/tests/support/vsftpd_start.sh" "$ftp" "$SERVER_ADDR" >/dev/null
read -r _ ftp_port <"$ftp/address"
[ "$ftp_port" = 21 ] || { echo "vsftpd is not on port 21 (run as root)" >&2; exit 1; }
client=(ip netns exec "$CLIENT_NS")

. "$root/bench/bench_lib.sh"
patcher() {  # DIR PARALLEL
    rm -rf "$1" && mkdir -p "$1"
    printf 'bench %s 21 30000 anonymous\r\nend\r\n' "$SERVER_ADDR" >"$1/isp0.dat"
    printf '0\r\n' >"$1/isp1.dat"
    [ -n "$2" ] && printf '[FTP]\r\nPARALLEL=%s\r\n' "$2" >"$1/FtpConfig.ini"
    timed "$work/t-p$2" "${client[@]}" "$bin/orvane" --headless --dir "$1" --yes
    check_install "$game" "$1" || { echo "MISMATCH: the patcher's install in $1" >&2; exit 1; }
}

rm -f "$work"/t-*
for _ in $(seq 1 "$rounds"); do
    patcher "$work/d-default" ""
    patcher "$work/d-one" 1
    rm -rf "$work/d-lftp" && mkdir -p "$work/d-lftp"
    timed "$work/t-lftp" "${client[@]}" env PEER_GZIP_JOBS=4 bash "$root/bench/peer_fetch.sh" --lftp "ftp://$SERVER_ADDR:21" "$work/d-lftp"
    check_install "$game" "$work/d-lftp" || { echo "MISMATCH: lftp's install" >&2; exit 1; }
done
d=$(cut -d' ' -f1 "$work/t-p" | median) one=$(cut -d' ' -f1 "$work/t-p1" | median)
l=$(cut -d' ' -f1 "$work/t-lftp" | median)
awk -v d="$d" -v o="$one" -v l="$l" -v r="$rtt" -v n="$files" 'BEGIN {
    printf "FTP over %d ms, %d files: patcher default %.2f s, PARALLEL=1 %.2f s, lftp mirror --parallel=8 + gzip %.2f s: %.2fx\n", r, n, d, o, l, d / l }'
