#!/usr/bin/env bash
# Over HTTP a file whose size disagrees with the update list: the busy message, the run ends,
# update2.dat keeps what was applied before it; the next start fetches the rest.
source "$(dirname "$0")/lib.bash"

http_root
root=$HTTP_ROOT
printf 'first\r\n' >first.txt
printf 'second\r\n' >second.txt
printf 'third\r\n' >third.txt
new_list "$root"
publish_o "$root" 'first.txt' 1 first.txt
publish_o "$root" 'second.txt' 1 second.txt
publish_o "$root" 'third.txt' 1 third.txt
# The server now holds another second.txt than the list announces.
printf 'second, but longer\r\n' >"$root/second.txt"

new_game game "Web $HTTP_HOST 80 5000 none"
patch game
expect_status 5
expect_output "Web is busy, try later, please"
expect_output "[2/3] second.txt: not updated (second.txt: the server sent more than the 8 bytes the update list gives for second.txt; the transfer was stopped there. Tell the server's operator)"
expect_no_output "files updated"
expect_list game AVWSEN '' 'first.txt 1'
[ ! -e game/third.txt ] || fail "the run went on after the busy message"

# Once the server is right, the next start brings the rest.
cp second.txt "$root/second.txt"
patch game
expect_status 0
expect_output "2files remain to be updated"
expect_list game AVWSEN '' 'first.txt 1' 'second.txt 1' 'third.txt 1'
