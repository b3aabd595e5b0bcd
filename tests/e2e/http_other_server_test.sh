#!/usr/bin/env bash
# The dialog's last entry, "Other" (any server), remembered in isp1.dat: no server line is
# taken as the choice, every line is tried until one gives the list, and the choice stays as
# the player left it.
source "$(dirname "$0")/lib.bash"

http_root
root=$HTTP_ROOT
printf 'notes\r\n' >notes.txt
new_list "$root"
publish_o "$root" 'notes.txt' 1 notes.txt
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$root/empty"

new_game game "Refusing 127.0.0.1:$closed 80 3000 none" "Empty $HTTP_HOST/empty 80 3000 none" \
    "Live $HTTP_HOST 80 3000 none"
printf '3\r\n' >game/isp1.dat  # after the three servers: "Other"
patch game
expect_status 0
expect_output "server: Other"
expect_no_output "No server is selected: isp1.dat remembers a choice that isp0.dat does not list. Please choose a server again, or delete isp1.dat."
expect_output "files updated"
expect_same game/notes.txt notes.txt
expect_list game AVWSEN '' 'notes.txt 1'
[ "$(cat game/isp1.dat)" = $'3\r' ] || fail "isp1.dat changed: $(cat -A game/isp1.dat)"

# One past "Other" is no entry of the dialog: nothing is tried.
printf '4\r\n' >game/isp1.dat
rm game/update2.dat game/notes.txt
patch game
expect_output "No server is selected: isp1.dat remembers a choice that isp0.dat does not list. Please choose a server again, or delete isp1.dat."
[ ! -e game/notes.txt ] || fail "a server was tried without a choice"
exit 0
