#!/usr/bin/env bash
# Over HTTP with [TRUST] KEY, at a real size: a 500-file game (its list past 64 KiB) is signed,
# verified and installed; openssl's signature of it is the same and accepted; a list padded
# past the signature is refused and the next server used; a damaged update3.serial stops the
# check before any server; a key change through two keys, then the old key dropped.
source "$(dirname "$0")/lib.bash"

http_root
fixed_key old 1
fixed_key new 2
big_game src 500
status=0
"$TOOL" publish src "$HTTP_ROOT/good" --sign old.secret >summary 2>err || status=$?
[ "$status" = 0 ] || fail "publish --sign of 500 files: status $status, $(cat err)"
good=$HTTP_ROOT/good
size=$(stat -c %s "$good/update3.dat")
[ "$size" -gt 65536 ] || fail "the list has $size bytes, not past 64 KiB"
! ls -a "$HTTP_ROOT" | grep -q '^\.good\.' || fail "a work folder was left beside the output"
"$TOOL" verify "$good/update3.dat" "$good/update3.sig" old.public >verified ||
    fail "verify refuses what publish signed"
grep -qF "good signature by the key of the key file old.public, serial 1" verified ||
    fail "verify does not name the key's source: $(cat verified)"

# openssl signs the same bytes the same way (Ed25519 is deterministic).
cp -r "$good" "$HTTP_ROOT/resigned"
sign_with "$HTTP_ROOT/resigned/update3.dat" old
cmp -s "$HTTP_ROOT/resigned/update3.sig" "$good/update3.sig" ||
    fail "openssl's signature differs from the publisher's"
new_game whole "Web $HTTP_HOST/resigned 80 5000 none"
trust_game whole old
patch whole
expect_status 0
expect_same whole/data/file500.dat src/data/file500.dat
[ "$(tr -d '\r\n' <whole/update3.serial)" = 1 ] || fail "whole: serial 1 not recorded"

# Padded past the signature: refused, never a crash; alone, nothing is installed.
cp -r "$good" "$HTTP_ROOT/padded"
pad_list "$HTTP_ROOT/padded/update3.dat"
new_game alone "Web $HTTP_HOST/padded 80 5000 none"
trust_game alone old
patch alone
expect_status 4
grep -qF "$HTTP_HOST/padded is refused: update3.dat is not signed by the key" "$SCRATCH/out.log" ||
    fail "alone: no refusal naming the server"
[ ! -e alone/data ] && [ ! -e alone/update3.serial ] || fail "alone: something was installed"
# Then the good server is used.
new_game fallover "Web $HTTP_HOST/padded 80 5000 none" "Web $HTTP_HOST/good 80 5000 none"
trust_game fallover old
patch fallover
expect_status 0
expect_same fallover/data/file1.dat src/data/file1.dat
[ "$(tr -d '\r\n' <fallover/update3.serial)" = 1 ] || fail "fallover: serial 1 not recorded"

# A damaged record of the accepted serial: the check stops before any server, naming it.
rm -rf damaged
new_game damaged "Web $HTTP_HOST/good 80 5000 none"
trust_game damaged old
printf '\x8f\x03garbage\r\n' >damaged/update3.serial
# (the log is shared by the HTTP tests that run at the same time: counted, never emptied)
requests_settled
before=$(requests | wc -l)
patch damaged
expect_status 4
# (the folder as the program names it: under Wine a Windows path)
grep -qE "The record of accepted update lists .*damaged.update3.serial is damaged: it does not hold a serial number\." \
    "$SCRATCH/out.log" || fail "damaged: no message naming update3.serial"
requests_settled
[ -z "$(requests | tail -n +$((before + 1)))" ] ||
    fail "damaged: a server was asked: $(requests | tail -n +$((before + 1)))"
[ ! -e damaged/data ] || fail "damaged: something was installed"
[ "$(cat -v damaged/update3.serial)" = 'M-^O^Cgarbage^M' ] || fail "damaged: the record was changed"

# A key change: players trust both keys, the next list is signed by the new one.
"$TOOL" publish src "$HTTP_ROOT/rotated" --previous "$good/update3.dat" --sign new.secret >/dev/null
printf '[TRUST]\r\nKEY=%s, %s\r\n' "$(tr -d '\r\n' <old.public)" "$(tr -d '\r\n' <new.public)" \
    >both.ini
"$TOOL" verify "$HTTP_ROOT/rotated/update3.dat" "$HTTP_ROOT/rotated/update3.sig" --config both.ini \
    >verified || fail "verify --config refuses the new key's list"
grep -qF "good signature by the second key of [TRUST] KEY in both.ini, serial 2" verified ||
    fail "verify does not name the second key: $(cat verified)"
new_game rotating "Web $HTTP_HOST/rotated 80 5000 none"
cp both.ini rotating/FtpConfig.ini
echo 1 >rotating/update3.serial
patch rotating
expect_status 0
expect_same rotating/data/file250.dat src/data/file250.dat
[ "$(tr -d '\r\n' <rotating/update3.serial)" = 2 ] || fail "rotating: serial 2 not recorded"
# The old key dropped: a list it signs is refused.
trust_game rotating new
rm -rf "$HTTP_ROOT/oldkey"
cp -r "$good" "$HTTP_ROOT/oldkey"
sed -i '1s/serial=1 /serial=3 /' "$HTTP_ROOT/oldkey/update3.dat"
sign_with "$HTTP_ROOT/oldkey/update3.dat" old
new_game dropped "Web $HTTP_HOST/oldkey 80 5000 none"
trust_game dropped new
patch dropped
expect_status 4
grep -qF "is refused: update3.dat is not signed by the key" "$SCRATCH/out.log" ||
    fail "dropped: the old key's list was not refused"
