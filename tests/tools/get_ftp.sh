#!/usr/bin/env bash
# orvane-tool get over FTP, against a vsftpd of its own on loopback. Port 21 is what makes a
# server line FTP, so this needs root (vsftpd then listens on a random 127.x.y.z:21).
set -euo pipefail
tool=$1
scratch=$2
support=$(cd "$(dirname "$0")/../support" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "get over FTP: skipped, port 21 needs root"
    exit 0
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
bash "$support/vsftpd_start.sh" "$scratch/ftp" >/dev/null
trap 'bash "$support/vsftpd_stop.sh" "$scratch/ftp"' EXIT
read -r host port <ftp/address
[ "$port" -eq 21 ] || { echo "vsftpd not on port 21" >&2; exit 1; }
printf 'AVWSEN\r\na.gz 1\r\n' >ftp/root/update3.dat
head -c 300000 /dev/urandom >ftp/root/game.bin
line="Local $host 21 5000 anonymous"

fail() { echo "FAIL: $*" >&2; cat log >&2 2>/dev/null || true; exit 1; }

"$tool" get "$line" game.bin game.out >log || fail "game.bin not fetched"
cmp -s game.out ftp/root/game.bin || fail "game.bin differs"
grep -qx "listing: update3.dat" log || fail "listing not printed"
grep -qx "listing: game.bin" log || fail "listing not printed"
grep -qx "status: Connected" log || fail "no connect text"
grep -qx "status: Data Transfer Complete" log || fail "no transfer text"
grep -qx "byte total: 300000" log || fail "byte total"
grep -qx "bytes received: 300000" log || fail "bytes received"

grep -qx "server: $host port 21 over FTP, user anonymous, time-out 5000 ms" log ||
    fail "server line: $(head -n 1 log)"

# A missing file: the download fails with the server's reply, exit status 1, nothing
# written, and an old OUT stays as it was.
status=0
"$tool" get "$line" missing.dat missing.out >log 2>err || status=$?
[ "$status" -eq 1 ] || fail "missing file exit status $status"
grep -qx "status: Download failure" log || fail "no failure text"
grep -q "not in the listing" log || fail "no listing note"
[ ! -e missing.out ] || fail "output written for a missing file"
grep -qE "^orvane-tool get: cannot download \"missing.dat\" from $host: 550 " err ||
    fail "failure message: $(cat err)"
printf 'old' > kept.out
"$tool" get "$line" missing.dat kept.out >log 2>err && fail "missing file fetched"
[ "$(cat kept.out)" = old ] || fail "a failed download changed OUT"
[ -z "$(find . -maxdepth 1 -name '*.tmp')" ] || fail "temporary file left: $(find . -name '*.tmp')"

# A good download replaces an old OUT whole.
head -c 500000 /dev/zero > game.out
"$tool" get "$line" game.bin game.out >log || fail "game.bin not fetched over an old file"
cmp -s game.out ftp/root/game.bin || fail "game.bin over an old file differs"

# A login that fails names the server and the user.
status=0
"$tool" get "Local $host 21 5000 nobody-here" game.bin x.out >log 2>err || status=$?
[ "$status" -eq 1 ] || fail "bad user: exit status $status"
grep -q "^orvane-tool get: " err || fail "bad user: no message"
grep -q "$host" err || fail "bad user: the message does not name the server: $(cat err)"
[ ! -e x.out ] || fail "bad user: output written"
echo "get over FTP: ok"
