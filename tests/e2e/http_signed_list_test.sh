#!/usr/bin/env bash
# Over HTTP with [TRUST] KEY: a list published with --sign is accepted and its serial
# recorded; a list changed by one byte, a signature by another key, a missing update3.sig, an
# older serial and an expired list are refused like a server without a list (exit status 4,
# nothing installed or recorded); a second server with a valid list is used after a refused
# first one; a served file with the listed size but other bytes is not installed.
source "$(dirname "$0")/lib.bash"

http_root
keygen publisher
keygen stranger
mkdir src
printf 'map data %.0s' $(seq 1 300) >src/map.dat
printf 'plain text\r\n' >src/readme.txt
"$TOOL" publish src "$HTTP_ROOT/good" --plain '*.txt' --sign publisher.secret >/dev/null
good=$HTTP_ROOT/good
grep -q '^ORVANE-LIST serial=1 expires=' "$good/update3.dat" || fail "no signed header"
"$TOOL" verify "$good/update3.dat" "$good/update3.sig" publisher.public >/dev/null ||
    fail "orvane-tool verify refuses what publish signed"
cp -r "$good" "$SCRATCH/serial1"

# serve NAME: a copy of the good publication as HTTP_ROOT/NAME, for the game folder NAME.
serve() {
    rm -rf "${HTTP_ROOT:?}/$1"
    cp -r "$good" "$HTTP_ROOT/$1"
    rm -rf "$1"
    new_game "$1" "Web $HTTP_HOST/$1 80 5000 none"
    trust_game "$1" publisher
}

# refused NAME CAUSE: the check refused the list of NAME for CAUSE and installed nothing.
refused() {
    patch "$1"
    expect_status 4
    grep -qF "is refused: $2" "$SCRATCH/out.log" || fail "$1: the refusal does not say \"$2\""
    grep -qF "$HTTP_HOST/$1" "$SCRATCH/out.log" || fail "$1: the refusal does not name the server"
    [ ! -e "$1/update3.serial" ] || fail "$1: a serial was recorded"
    [ ! -e "$1/map.dat" ] && [ ! -e "$1/readme.txt" ] || fail "$1: a file was installed"
}

# Accepted: installed, serial recorded.
serve accepted
patch accepted
expect_status 0
expect_same accepted/map.dat src/map.dat
[ "$(tr -d '\r\n' <accepted/update3.serial)" = 1 ] || fail "serial 1 not recorded"

# One byte of the list changed (a version 1 becomes 2).
serve changed
sed -i '2s/ 0000000001 / 0000000002 /' "$HTTP_ROOT/changed/update3.dat"
refused changed "update3.dat is not signed by the key"

# Signed by another key (openssl signs, so the check is not only against our own signer).
serve stranger
sign_with "$HTTP_ROOT/stranger/update3.dat" stranger
refused stranger "update3.dat is not signed by the key"

# The same list re-signed by openssl with the right key is accepted.
serve resigned
sign_with "$HTTP_ROOT/resigned/update3.dat" publisher
patch resigned
expect_status 0

# No update3.sig.
serve unsigned
rm "$HTTP_ROOT/unsigned/update3.sig"
refused unsigned "the list's signature update3.sig is missing"

# A 256 MiB update3.sig (sparse: nginx streams it, nothing is stored) is refused unread as a
# file without a signature.
serve bigsig
rm "$HTTP_ROOT/bigsig/update3.sig"
truncate -s 256M "$HTTP_ROOT/bigsig/update3.sig"
refused bigsig "update3.sig does not hold a signature"

# Expired: the header's expiry in the past, correctly signed.
serve expired
sed -i '1s/expires=[^ ]*/expires=2020-01-01T00:00:00Z/' "$HTTP_ROOT/expired/update3.dat"
sign_with "$HTTP_ROOT/expired/update3.dat" publisher
refused expired "update3.dat expired at 2020-01-01T00:00:00Z"

# An older serial: the game accepted serial 2, the server goes back to serial 1.
"$TOOL" publish src "$good" --plain '*.txt' --previous "$good/update3.dat" \
    --sign publisher.secret >/dev/null
grep -q '^ORVANE-LIST serial=2 ' "$good/update3.dat" || fail "the second publication is not serial 2"
serve rollback
patch rollback
expect_status 0
rm -rf "$HTTP_ROOT/rollback"
cp -r "$SCRATCH/serial1" "$HTTP_ROOT/rollback"
rm rollback/map.dat
patch rollback
expect_status 4
grep -qF "is refused: " "$SCRATCH/out.log" || fail "rollback: no refusal"
grep -qF "update3.dat has serial 1, older than the serial 2" "$SCRATCH/out.log" || fail "rollback: the refusal does not name the serials"
[ "$(tr -d '\r\n' <rollback/update3.serial)" = 2 ] || fail "rollback: serial 2 was not kept"
[ ! -e rollback/map.dat ] || fail "rollback: a file was installed"

# A refused first server, then one with a valid list.
rm -rf "$HTTP_ROOT/bad"
cp -r "$good" "$HTTP_ROOT/bad"
sed -i '2s/ 0000000001 / 0000000002 /' "$HTTP_ROOT/bad/update3.dat"
rm -rf second
new_game second "Web $HTTP_HOST/bad 80 5000 none" "Web $HTTP_HOST/good 80 5000 none"
trust_game second publisher
patch second
expect_status 0
expect_same second/map.dat src/map.dat
[ "$(tr -d '\r\n' <second/update3.serial)" = 2 ] || fail "second: serial 2 not recorded"

# A served file of the listed size with other bytes: not installed, nothing recorded.
serve digest
python3 - "$HTTP_ROOT/digest/readme.txt" <<'PY'
import sys
p = sys.argv[1]
data = bytearray(open(p, 'rb').read())
data[0] ^= 0x20
open(p, 'wb').write(data)
PY
patch digest
expect_status 5
expect_output "Web is busy, try later, please"
grep -qF "readme.txt: not updated (readme.txt: the bytes the server sent for readme.txt are not the ones the update list names" \
    "$SCRATCH/out.log" || fail "digest: no digest mismatch reported"
[ ! -e digest/readme.txt ] || fail "digest: the changed file was installed"
! grep -q 'readme.txt' digest/update2.dat || fail "digest: readme.txt was recorded"

# A malformed key: a clear message naming the settings file, and no server is asked.
rm -rf badkey
new_game badkey "Web $HTTP_HOST/good 80 5000 none"
printf '[TRUST]\r\nKEY=not-a-key\r\n' >badkey/FtpConfig.ini
patch badkey
expect_status 4
grep -qF "[TRUST] KEY in $SCRATCH/badkey/FtpConfig.ini is not an Ed25519 public key" \
    "$SCRATCH/out.log" || fail "badkey: no message naming the setting"
[ ! -e badkey/update2.dat ] || fail "badkey: the check went on"
