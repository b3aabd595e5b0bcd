#!/usr/bin/env bash
# Over FTP against vsftpd: a server that refuses the connection and one without update3.dat are
# each named with their cause in the "Disconnected" box (a line each, headless), and nothing is
# installed.
source "$(dirname "$0")/lib.bash"
need_ftp

ftp_root 1 >/dev/null
dead=$(refusing_ftp_line Dead)
read -r _ dead_host dead_port _ <<<"$dead"
read -r live_host live_port <"$E2E_SERVERS/ftp1/address"

new_game game "$dead" "$(ftp_line 1 Empty)"
patch game
expect_status 4
expect_output "Disconnected"
expect_output "Disconnected: no server gave an update list that could be used."
expect_output "$dead_host:$dead_port: the server refused the connection"
expect_output "$live_host: no update3.dat on the server"
[ ! -e game/update2.dat ] || fail "update2.dat was written without a list"
exit 0
