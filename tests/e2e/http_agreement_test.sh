#!/usr/bin/env bash
# The agreement in headless mode: its text on standard error; declined unless --yes, and then
# nothing is fetched and no file written.
source "$(dirname "$0")/lib.bash"

http_root
root=$HTTP_ROOT
printf 'x\r\n' >x.txt
new_list "$root"
publish_o "$root" 'x.txt' 1 x.txt
new_game game "Web $HTTP_HOST 80 5000 none"
mkdir -p game/data
printf 'Play fair.\r\n' >agree.txt
"$TOOL" scramble agree.txt game/data/agree.dat >/dev/null

patch game
expect_status 3
grep -q 'Play fair.' out.log || fail "the agreement text was not shown"
expect_output "agreement not accepted: run with --yes to accept it"
[ ! -e game/update2.dat ] || fail "update2.dat written after a declined agreement"
[ ! -e game/x.txt ] || fail "a file was fetched after a declined agreement"

patch game --yes
expect_status 0
expect_output "agreement accepted (--yes)"
expect_list game AVWSEN '' 'x.txt 1'
