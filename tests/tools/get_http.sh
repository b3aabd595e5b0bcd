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
# The port the get uses is the one in the host field; the port field's 80 is not shown.
grep -qx "server: http://127.0.0.1:$port/ over HTTP, time-out 5000 ms" log ||
    fail "server line: $(head -n 1 log)"
cmp -s out.txt nginx/www/small.txt || fail "small.txt differs"
size=$(stat -c %s nginx/www/small.txt)
grep -qx "status: Get Succeeded" log || fail "no success text"
grep -qx "byte total: $size" log || fail "byte total"
grep -qx "bytes received: $size" log || fail "bytes received"

"$tool" get "$line" big.bin big.out >log || fail "big.bin not fetched"
cmp -s big.out nginx/www/big.bin || fail "big.bin differs"

"$tool" get "$line" empty.bin empty.out >log || fail "empty.bin not fetched"
[ -f empty.out ] && [ ! -s empty.out ] || fail "empty.bin not written empty"

# expect_attempts STATUS REASON LINE NAME: three attempts, each failed with REASON, then the
# closing message; an old OUT stays as it was and nothing is left beside it.
expect_attempts() {
    local want_status=$1 reason=$2 server=$3 name=$4 status=0 url i
    url="http://$(cut -d' ' -f2 <<<"$server")/$name"
    printf 'old' > kept.out
    "$tool" get "$server" "$name" kept.out >log 2>err || status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: exit status $status"
    : > expected.err
    for i in 1 2 3; do
        printf 'orvane-tool get: attempt %d of 3: %s: %s\n' "$i" "$url" "$reason" >> expected.err
    done
    printf 'orvane-tool get: cannot get %s: 3 attempts failed\n' "$url" >> expected.err
    cmp -s err expected.err || fail "$name: stderr '$(cat err)'"
    [ "$(cat kept.out)" = old ] || fail "$name: a failed get changed OUT"
    [ -z "$(find . -maxdepth 1 -name '*.tmp')" ] || fail "$name: temporary file left"
}

# A missing file: three failed gets, each with the server's answer.
expect_attempts 1 'the server answered "HTTP/1.1 404 Not Found"' "$line" missing.dat
[ "$(grep -cx 'status: Get Failed' log)" -eq 3 ] || fail "not three failures"

# Nothing listens; a server that never answers: each attempt says so.
expect_attempts 1 'Connection refused' "Local 127.0.0.1:1 80 500 guest" small.txt
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' > silent.port &
silent=$!
trap 'kill $silent 2>/dev/null; bash "$support/nginx_stop.sh" "$scratch/nginx"' EXIT
for _ in $(seq 50); do [ -s silent.port ] && break; sleep 0.1; done
expect_attempts 1 'The server did not answer in time' \
    "Local 127.0.0.1:$(cat silent.port) 80 300 guest" small.txt

# Server lines that are not one: the field, what is wrong and the expected form, before any
# connection is tried and with OUT untouched.
form='expected "NAME HOST PORT TIME-OUT-MS USER", for example "Main 10.0.0.5 21 30000 anonymous"'
check_line() {
    local server=$1 want=$2 status=0
    printf 'old' > kept.out
    "$tool" get "$server" small.txt kept.out >log 2>err || status=$?
    [ "$status" -eq 1 ] || fail "line '$server': exit status $status"
    [ "$(cat err)" = "orvane-tool get: $want" ] || fail "line '$server': stderr '$(cat err)'"
    [ ! -s log ] || fail "line '$server': stdout $(cat log)"
    [ "$(cat kept.out)" = old ] || fail "line '$server': OUT changed"
}
check_line "Local 127.0.0.1 eighty 500 guest" \
    "field 3 (port) of the server line: 'eighty' is not a valid integer value; $form"
check_line "Local 127.0.0.1 80 soon guest" \
    "field 4 (time-out in milliseconds) of the server line: 'soon' is not a valid integer value; $form"
check_line "Local 127.0.0.1 80 500" "the server line has 4 fields, not 5; $form"
check_line "127.0.0.1" "the server line has 1 field, not 5; $form"
check_line "" "the server line has 0 fields, not 5; $form"
check_line "end" "\"end\" closes the server list and names no server; $form"
for host in 127.0.0.1:http 127.0.0.1:0 127.0.0.1:65536 127.0.0.1: 127.0.0.1:99999999999999999999; do
    check_line "Web $host 80 500 guest" \
        "field 2 (host) of the server line is \"$host\": the port after ':' must be a number from 1 to 65535; $form"
done
check_line "Web :8080 80 500 guest" \
    "field 2 (host) of the server line is \":8080\": it names no host; $form"
check_line "Main 127.0.0.1:21 21 500 anonymous" \
    "field 2 (host) of the server line is \"127.0.0.1:21\": an FTP server's port is field 3, not part of the host; $form"
check_line "Web https://127.0.0.1 443 500 guest" \
    "field 2 (host) of the server line is \"https://127.0.0.1\": give the host name alone, without a scheme (https is not supported); $form"

# Port 443 is HTTP like any port but 21: said, and the get goes to port 80 of the host.
status=0
"$tool" get "Web 127.0.0.1:1 443 500 guest" small.txt x.out >log 2>err || status=$?
[ "$status" -eq 1 ] || fail "port 443: exit status $status"
grep -qx 'orvane-tool get: note: port 443 is taken as HTTP like any port but 21: https is not supported, the get goes to http://127.0.0.1:1/' err ||
    fail "port 443: no note: $(cat err)"

# OUT is checked before the transfer: a folder, or a folder that does not exist.
mkdir -p folder
for out in folder nodir/x.out; do
    status=0
    "$tool" get "$line" small.txt "$out" >log 2>err || status=$?
    [ "$status" -eq 1 ] || fail "OUT $out: exit status $status"
    reason='No such file or directory'
    [ "$out" = folder ] && reason='Is a directory'
    [ "$(cat err)" = "orvane-tool get: cannot write \"$out\": $reason" ] || fail "OUT $out: $(cat err)"
    ! grep -q '^status:' log || fail "OUT $out: a transfer was tried"
done
echo "get over HTTP: ok"
