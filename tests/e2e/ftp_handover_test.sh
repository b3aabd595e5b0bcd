#!/usr/bin/env bash
# An FTP server that answers but has no update3.dat hands over to the next server of the
# order, which serves the update.
source "$(dirname "$0")/lib.bash"
need_ftp

empty=$(ftp_root 2)
printf 'not the list\r\n' >"$empty/other.txt"
root=$(ftp_root 1)
printf 'payload\r\n' >payload.txt
new_list "$root"
publish_e "$root" 'payload.txt' 3 payload.txt

new_game game "$(ftp_line 2 Empty)" "$(ftp_line 1 Full)"
patch game
expect_status 0
expect_output "server: Empty"
expect_output "[1/1] payload.txt: updated"
expect_same game/payload.txt payload.txt
expect_list game AVWSEN '' 'payload.txt 3'

# With no server after it, the one without the list ends the check.
new_game lonely "$(ftp_line 2 Empty)"
patch lonely
expect_status 4
expect_output "Disconnected"
[ ! -e lonely/update2.dat ] || fail "update2.dat written after a failed check"
