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
vsftpd_pid=""
cleanup() {
    if [ -n "$vsftpd_pid" ]; then
        kill "$vsftpd_pid" 2>/dev/null || true
        wait "$vsftpd_pid" 2>/dev/null || true
    fi
    bash "$root/tests/support/delayed_link.sh" stop "$link" >/dev/null 2>&1 || true
}
trap cleanup EXIT

bash "$root/tests/support/delayed_link.sh" start "$link" "$rtt"
. "$link/link.env"
rm -rf "$ftp" && mkdir -p "$ftp/empty" && cp -a "$pub" "$ftp/root" && chmod -R a+rX "$ftp/root"
cat >"$ftp/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=$SERVER_ADDR
listen_port=21
background=NO
run_as_launching_user=YES
seccomp_sandbox=NO
anonymous_enable=YES
no_anon_password=YES
anon_root=$ftp/root
anon_world_readable_only=NO
local_enable=NO
write_enable=NO
port_enable=YES
pasv_enable=NO
connect_from_port_20=NO
secure_chroot_dir=$ftp/empty
xferlog_enable=NO
dirmessage_enable=NO
vsftpd_log_file=$ftp/log
max_per_ip=0
max_clients=0
CONF
ip netns exec "$SERVER_NS" "$(command -v vsftpd || echo /usr/sbin/vsftpd)" "$ftp/vsftpd.conf" >>"$ftp/log" 2>&1 &
vsftpd_pid=$!
for _ in $(seq 1 50); do
    ip netns exec "$CLIENT_NS" bash -c "exec 3<>/dev/tcp/$SERVER_ADDR/21" 2>/dev/null && break
    sleep 0.1
done
client=(ip netns exec "$CLIENT_NS")

check() {
    local dir=$1
    (cd "$game" && find . -type f ! -name PlayGate.exe -print0 | xargs -0 -n 200 sh -c \
        'for f; do cmp -s "$f" "'"$dir"'/$f" || exit 1; done' sh)
}
timed() {
    local file=$1; shift
    /usr/bin/time -o "$work/time.out" -f '%e %M' "$@" >/dev/null 2>"$work/run.log" || {
        echo "FAILED: $*" >&2; tail -n 5 "$work/run.log" >&2; return 1; }
    cat "$work/time.out" >>"$file"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
patcher() {  # DIR PARALLEL
    rm -rf "$1" && mkdir -p "$1"
    printf 'bench %s 21 30000 anonymous\r\nend\r\n' "$SERVER_ADDR" >"$1/isp0.dat"
    printf '0\r\n' >"$1/isp1.dat"
    [ -n "$2" ] && printf '[FTP]\r\nPARALLEL=%s\r\n' "$2" >"$1/FtpConfig.ini"
    timed "$work/t-p$2" "${client[@]}" "$bin/orvane" --headless --dir "$1" --yes
    check "$1" || { echo "MISMATCH: the patcher's install in $1" >&2; exit 1; }
}

rm -f "$work"/t-*
for _ in $(seq 1 "$rounds"); do
    patcher "$work/d-default" ""
    patcher "$work/d-one" 1
    rm -rf "$work/d-lftp" && mkdir -p "$work/d-lftp"
    timed "$work/t-lftp" "${client[@]}" env PEER_GZIP_JOBS=4 bash "$root/bench/peer_fetch.sh" --lftp "ftp://$SERVER_ADDR:21" "$work/d-lftp"
    check "$work/d-lftp" || { echo "MISMATCH: lftp's install" >&2; exit 1; }
done
d=$(cut -d' ' -f1 "$work/t-p" | median) one=$(cut -d' ' -f1 "$work/t-p1" | median)
l=$(cut -d' ' -f1 "$work/t-lftp" | median)
awk -v d="$d" -v o="$one" -v l="$l" -v r="$rtt" -v n="$files" 'BEGIN {
    printf "FTP over %d ms, %d files: patcher default %.2f s, PARALLEL=1 %.2f s, lftp mirror --parallel=8 + gzip %.2f s: %.2fx\n", r, n, d, o, l, d / l }'
