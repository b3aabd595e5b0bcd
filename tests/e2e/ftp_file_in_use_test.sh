#!/usr/bin/env bash
# Over FTP a file that cannot be written (a folder stands where it goes): the in-use message,
# the run ends and the entry is not recorded; what came before it is.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
printf 'one\r\n' >one.txt
printf 'two\r\n' >two.txt
printf 'three\r\n' >three.txt
new_list "$root"
publish_e "$root" 'one.txt' 1 one.txt
publish_e "$root" 'data\two.txt' 1 two.txt
publish_e "$root" 'three.txt' 1 three.txt

new_game game "$(ftp_line 1 Live)"
mkdir -p game/data/two.txt
patch game
expect_status 5
expect_output "The file is useing"
expect_list game AVWSEN '' 'one.txt 1'
[ ! -e game/three.txt ] || fail "the run went on after the in-use message"
