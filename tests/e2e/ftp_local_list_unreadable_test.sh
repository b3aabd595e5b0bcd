#!/usr/bin/env bash
# Over FTP an update2.dat that cannot be read (a folder stands in its place): the check says
# it failed instead of reporting nothing to update, and nothing is written.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
printf 'x\r\n' >x.txt
new_list "$root"
publish_e "$root" 'x.txt' 1 x.txt
new_game game "$(ftp_line 1 Live)"
mkdir game/update2.dat
patch game
expect_status 4
expect_output "Failed to initialize, try later, please"
expect_no_output "No files updateing needed"
expect_no_output "0files remain to be updated"
[ -d game/update2.dat ] || fail "update2.dat was replaced"
[ ! -e game/x.txt ] || fail "a file was fetched"
