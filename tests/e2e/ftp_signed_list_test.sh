#!/usr/bin/env bash
# Over FTP with [TRUST] KEY: a refused list (changed by one byte) is never put in place as
# update3.dat; the second server's valid list is then used. With only the refused server
# left, the check stops with the refusal, the game folder as it was.
source "$(dirname "$0")/lib.bash"
need_ftp

keygen publisher
mkdir src
printf 'map data %.0s' $(seq 1 300) >src/map.dat
printf 'plain text\r\n' >src/readme.txt
"$TOOL" publish src out --plain '*.txt' --sign publisher.secret >/dev/null
bad=$(ftp_root 1)
good=$(ftp_root 2)
cp out/* "$bad/"
cp out/* "$good/"
sed -i '2s/ 0000000001 / 0000000002 /' "$bad/update3.dat"
chmod -R a+rX "$bad" "$good"

# Only the tampered server: refused, no update3.dat, no leftovers.
new_game alone "$(ftp_line 1 Tampered)"
trust_game alone publisher
patch alone
expect_status 4
grep -qF "is refused: update3.dat is not signed by the key" "$SCRATCH/out.log" ||
    fail "alone: no refusal"
[ ! -e alone/update3.dat ] || fail "alone: the refused list was put in place"
[ -z "$(find alone -name '*.part')" ] || fail "alone: a temporary download was left behind"
[ ! -e alone/map.dat ] && [ ! -e alone/update3.serial ] || fail "alone: something was installed"

# The tampered server first, then the good one.
new_game both "$(ftp_line 1 Tampered)" "$(ftp_line 2 Good)"
trust_game both publisher
patch both
expect_status 0
expect_same both/update3.dat "$good/update3.dat"
expect_same both/map.dat src/map.dat
[ "$(tr -d '\r\n' <both/update3.serial)" = 1 ] || fail "both: serial 1 not recorded"
[ -z "$(find both -name '*.part')" ] || fail "both: a temporary download was left behind"

# Without a key the same servers behave as always: the first list is taken as it is.
new_game nokey "$(ftp_line 1 Tampered)"
patch nokey
expect_status 0
expect_same nokey/update3.dat "$bad/update3.dat"
[ ! -e nokey/update3.serial ] || fail "nokey: a serial was recorded without a key"

# A 256 MiB update3.sig (a sparse file: the server streams it, nothing is stored) is refused
# unread as a file without a signature; the good server's list is used, nothing is left.
cp "$good/update3.dat" "$bad/update3.dat"
rm "$bad/update3.sig"
truncate -s 256M "$bad/update3.sig"
chmod a+r "$bad/update3.sig"
new_game bigsig "$(ftp_line 1 Hostile)"
trust_game bigsig publisher
patch bigsig
expect_status 4
grep -qF "is refused: update3.sig does not hold a signature" "$SCRATCH/out.log" ||
    fail "bigsig: the oversized signature was not refused as such"
[ -z "$(find bigsig -name '*.part')" ] || fail "bigsig: a temporary download was left behind"
[ ! -e bigsig/update3.dat ] || fail "bigsig: the list was put in place"
new_game bigsig2 "$(ftp_line 1 Hostile)" "$(ftp_line 2 Good)"
trust_game bigsig2 publisher
patch bigsig2
expect_status 0
expect_same bigsig2/map.dat src/map.dat

# A list padded past [LIMITS] LISTMB is refused unread past the bound, naming it, and the next
# server's list is used; no .part is left.
cp "$good/update3.sig" "$bad/update3.sig"
head -c 2097152 /dev/zero | tr '\0' '#' >>"$bad/update3.dat"
new_game padded "$(ftp_line 1 Padded)" "$(ftp_line 2 Good)"
trust_game padded publisher
printf '[LIMITS]\r\nLISTMB=1\r\n' >>padded/FtpConfig.ini
patch padded
expect_status 0
expect_same padded/update3.dat "$good/update3.dat"
expect_same padded/map.dat src/map.dat
[ -z "$(find padded -name '*.part')" ] || fail "padded: a temporary download was left behind"
new_game padded2 "$(ftp_line 1 Padded)"
trust_game padded2 publisher
printf '[LIMITS]\r\nLISTMB=1\r\n' >>padded2/FtpConfig.ini
patch padded2
expect_status 4
grep -qF "is refused: update3.dat is larger than the 1 MiB a check takes, the limit that [LIMITS] LISTMB" \
    "$SCRATCH/out.log" || fail "padded2: the refusal does not name the bound"
[ -z "$(find padded2 -name '*.part')" ] || fail "padded2: a temporary download was left behind"
