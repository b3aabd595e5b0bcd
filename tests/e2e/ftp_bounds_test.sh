#!/usr/bin/env bash
# Over FTP every download is bounded by the list: a file that vsftpd announces larger than
# its entry's size is not read, a gzip bomb stops decoding at the recorded installed size,
# and the control connection stays usable, so the entry after them is still installed.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
new_list "$root"
head -c 1048576 /dev/urandom >"$root/big.txt"
printf 'O big.txt big.txt 1 100\r\n' >>"$root/update3.dat"
head -c 67108864 /dev/zero | gzip -9 -n >"$root/bomb.gz"
printf 'E bomb.gz bomb.dat 1 %s sha256=%s installed-sha256=%s installed-size=1000\r\n' \
    "$(stat -c %s "$root/bomb.gz")" "$(sha256sum "$root/bomb.gz" | cut -c1-64)" \
    "$(printf '%064d' 0)" >>"$root/update3.dat"
printf 'after\r\n' >"$SCRATCH/after.txt"
publish_o "$root" after.txt 1 "$SCRATCH/after.txt"
chmod -R a+rX "$root"

new_game game "$(ftp_line 1 Bounded)"
patch game
expect_status 5
expect_output "[1/3] big.txt: not updated (big.txt: the server sent 1048576 bytes where the update list gives 100)"
expect_output "[2/3] bomb.dat: not updated (bomb.dat: The file bomb.dat decodes to more than the 1000 bytes the update list gives for it (installed-size=): the download is not the published file. Tell the server's operator)"
expect_output "[3/3] after.txt: updated"
expect_same game/after.txt "$SCRATCH/after.txt"
[ ! -e game/big.txt ] || fail "the oversized file was installed"
[ ! -e game/bomb.dat ] && [ ! -e game/bomb.gz ] || fail "the bomb left a file behind"
[ -z "$(find game -name '*.orvane-*')" ] || fail "a temporary file was left behind"
grep -q '^after.txt 1' game/update2.dat || fail "after.txt was not recorded"
! grep -q 'big.txt\|bomb.dat' game/update2.dat || fail "a refused file was recorded"

# A list past [LIMITS] LISTMB is not taken: the check stops naming the bound and its setting,
# and what arrived of it is not left as update3.dat.
head -c 2097152 /dev/zero | tr '\0' '#' >>"$root/update3.dat"
new_game biglist "$(ftp_line 1 Bounded)"
printf '[LIMITS]\r\nLISTMB=1\r\n' >biglist/FtpConfig.ini
patch biglist
expect_status 4
grep -qF "update3.dat is larger than the 1 MiB a check takes, the limit that [LIMITS] LISTMB in FtpConfig.ini sets" \
    "$SCRATCH/out.log" || fail "biglist: the refusal does not name the bound"
[ ! -e biglist/update3.dat ] || fail "biglist: part of the list was left as update3.dat"
