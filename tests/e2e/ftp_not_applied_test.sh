#!/usr/bin/env bash
# Over FTP against vsftpd, a file whose size disagrees with the update list is passed over: the
# run installs the others, names the file not applied and why, is not up to date (exit status
# 5, no "files updated"), and records only what was installed; once the server is right, the
# next start brings it.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
printf 'first\r\n' >first.txt
printf 'second\r\n' >second.txt
printf 'third\r\n' >third.txt
new_list "$root"
publish_o "$root" 'first.txt' 1 first.txt
publish_o "$root" 'second.txt' 1 second.txt
publish_e "$root" 'third.txt' 1 third.txt
# The server now holds another second.txt than the list announces.
printf 'second, but longer\r\n' >"$root/second.txt"

new_game game "$(ftp_line 1 Live)"
patch game
expect_status 5
expect_output "[2/3] second.txt: not updated (second.txt: the server sent 20 bytes where the update list gives 8)"
expect_output "[3/3] third.txt: updated"
expect_output "1 files not updated"
expect_output "1 of the 3 files to update could not be installed; they keep their old versions and the game is not up to date:"
expect_output "second.txt: the server sent 20 bytes where the update list gives 8"
expect_no_output "files updated"
expect_same game/first.txt first.txt
expect_same game/third.txt third.txt
[ ! -e game/second.txt ] || fail "the download of the wrong size was installed"
expect_list game AVWSEN '' 'first.txt 1' 'third.txt 1'

cp second.txt "$root/second.txt"
patch game
expect_status 0
expect_output "1file remain to be updated"
expect_output "files updated"
expect_same game/second.txt second.txt
expect_list game AVWSEN '' 'first.txt 1' 'third.txt 1' 'second.txt 1'
exit 0
