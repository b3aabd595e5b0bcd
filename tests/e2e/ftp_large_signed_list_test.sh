#!/usr/bin/env bash
# Over FTP with [TRUST] KEY, at a real size: a 500-file game's list (past 64 KiB) padded past
# its signature is refused, never put in place, and its .part files go; the second server's
# valid list is then used and installed.
source "$(dirname "$0")/lib.bash"
need_ftp

fixed_key publisher 1
big_game src 500
"$TOOL" publish src out --sign publisher.secret >/dev/null
[ "$(stat -c %s out/update3.dat)" -gt 65536 ] || fail "the list is not past 64 KiB"
padded=$(ftp_root 1)
good=$(ftp_root 2)
cp out/* "$padded/"
cp out/* "$good/"
pad_list "$padded/update3.dat"
chmod -R a+rX "$padded" "$good"

new_game alone "$(ftp_line 1 Padded)"
trust_game alone publisher
patch alone
expect_status 4
grep -qF "is refused: update3.dat is not signed by the key" "$SCRATCH/out.log" ||
    fail "alone: no refusal"
[ ! -e alone/update3.dat ] || fail "alone: the refused list was put in place"
[ -z "$(find alone -name '*.part')" ] || fail "alone: a temporary download was left behind"
[ ! -e alone/data ] && [ ! -e alone/update3.serial ] || fail "alone: something was installed"

new_game both "$(ftp_line 1 Padded)" "$(ftp_line 2 Good)"
trust_game both publisher
patch both
expect_status 0
expect_same both/update3.dat "$good/update3.dat"
expect_same both/data/file500.dat src/data/file500.dat
[ "$(tr -d '\r\n' <both/update3.serial)" = 1 ] || fail "both: serial 1 not recorded"
[ -z "$(find both -name '*.part')" ] || fail "both: a temporary download was left behind"
