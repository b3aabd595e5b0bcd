#!/usr/bin/env bash
# orvane-tool get over HTTP, against an nginx of its own on loopback.
set -euo pipefail
tool=$1
scratch=$2
support=$(cd "$(dirname "$0")/../support" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
bash "$support/nginx_start.sh" "$scratch/nginx" 1 >/dev/null
trap 'bash "$support/nginx_stop.sh" "$scratch/nginx"' EXIT
port=$(cat nginx/port)
# The port field only says "not FTP"; the host field carries the real port.
line="Local 127.0.0.1:$port 80 5000 guest"

fail() { echo "FAIL: $*" >&2; cat log >&2 2>/dev/null || true; exit 1; }

"$tool" get "$line" small.txt out.txt >log || fail "small.txt not fetched"
cmp -s out.txt nginx/www/small.txt || fail "small.txt differs"
size=$(stat -c %s nginx/www/small.txt)
grep -qx "status: Get Succeeded" log || fail "no success text"
grep -qx "byte total: $size" log || fail "byte total"
grep -qx "bytes received: $size" log || fail "bytes received"

"$tool" get "$line" big.bin big.out >log || fail "big.bin not fetched"
cmp -s big.out nginx/www/big.bin || fail "big.bin differs"

"$tool" get "$line" empty.bin empty.out >log || fail "empty.bin not fetched"
[ -f empty.out ] && [ ! -s empty.out ] || fail "empty.bin not written empty"

# A missing file: three failed gets, nothing written, exit status 1.
status=0
"$tool" get "$line" missing.dat missing.out >log 2>err || status=$?
[ "$status" -eq 1 ] || fail "missing file exit status $status"
[ "$(grep -cx 'status: Get Failed' log)" -eq 3 ] || fail "not three failures"
[ ! -e missing.out ] || fail "output written for a missing file"

# Nothing listens: fails, exit status 1.
status=0
"$tool" get "Local 127.0.0.1:1 80 500 guest" small.txt x.out >log 2>err || status=$?
[ "$status" -eq 1 ] || fail "refused connect exit status $status"

# A server line whose port is not a number is refused with the conversion error.
status=0
"$tool" get "Local 127.0.0.1 eighty 500 guest" small.txt x.out >log 2>err || status=$?
[ "$status" -ne 0 ] || fail "bad port accepted"
grep -q "'eighty' is not a valid integer value" err || fail "no conversion error"
echo "get over HTTP: ok"
