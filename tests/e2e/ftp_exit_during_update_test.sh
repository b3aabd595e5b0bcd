#!/usr/bin/env bash
# The exit confirmed during an update over FTP: update2.dat holds the files applied so far,
# the process ends at once (the client is still connected), and the next start goes on.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
new_list "$root"
for i in 1 2 3; do
    head -c $((i * 10000)) /dev/urandom >"file$i.bin"
    publish_e "$root" "data\\file$i.bin" 1 "file$i.bin"
done

new_game game "$(ftp_line 1 Live)"
ORVANE_TEST_EXIT_AFTER_FILES=1 patch game
expect_status 6
expect_output "[1/3] data\\file1.bin: updated"
expect_output "exit requested (test hook)"
expect_no_output "[2/3] data\\file2.bin: updated"
expect_list game AVWSEN '' 'data\file1.bin 1'
expect_same game/data/file1.bin file1.bin
[ ! -e game/data/file2.bin ] || fail "the run went on after the exit"

patch game
expect_status 0
expect_output "2files remain to be updated"
expect_list game AVWSEN '' 'data\file1.bin 1' 'data\file2.bin 1' 'data\file3.bin 1'
