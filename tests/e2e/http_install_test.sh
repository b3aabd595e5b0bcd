#!/usr/bin/env bash
# Over HTTP: a fresh install (a gzip file, a plain file, a package), a changed file, nothing
# left to update, a forced run. The news page is not fetched over HTTP, and the update list
# stays in memory.
source "$(dirname "$0")/lib.bash"

http_root
root=$HTTP_ROOT
mkdir src
printf 'level %.0s' $(seq 1 800) >src/level.dat
printf 'plain\r\n' >src/notes.txt
head -c 3000 /dev/urandom >src/icon.bin
printf 'news' >"$root/bulletin.htm"
publish() {
    new_list "$root"
    publish_e "$root" 'data\level.dat' "$1" src/level.dat
    publish_o "$root" 'notes.txt' 1 src/notes.txt
    publish_c "$root" 'icons.pak' 1 'gfx\icon.bin=src/icon.bin'
}
publish 1

new_game game "Web $HTTP_HOST 80 5000 none"
patch game
expect_status 0
expect_output "3files remain to be updated"
expect_output "files updated"
expect_same game/data/level.dat src/level.dat
expect_same game/notes.txt src/notes.txt
expect_same game/gfx/icon.bin src/icon.bin
[ ! -e game/bulletin.htm ] || fail "bulletin.htm fetched over HTTP"
[ ! -e game/update3.dat ] || fail "update3.dat written over HTTP"
expect_list game AVWSEN '' 'data\level.dat 1' 'notes.txt 1' 'icons.pak 1'

printf 'level two %.0s' $(seq 1 900) >src/level.dat
publish 2
patch game
expect_status 0
expect_output "[1/1] data\\level.dat: updated"
expect_same game/data/level.dat src/level.dat
expect_list game AVWSEN '' 'data\level.dat 2' 'notes.txt 1' 'icons.pak 1'

touch -d '2001-01-01 00:00' game/update2.dat
patch game
expect_status 0
expect_output "No files updateing needed"
[ "$(stat -c %Y game/update2.dat)" = "$(date -d '2001-01-01 00:00' +%s)" ] ||
    fail "update2.dat was rewritten with nothing to update"

printf 'damaged' >game/notes.txt
patch game --force
expect_status 0
expect_same game/notes.txt src/notes.txt
expect_list game AVWSEN '' 'data\level.dat 2' 'notes.txt 1' 'icons.pak 1'

# Without --yes the force question is answered by --force alone; a question that --force
# does not answer (none here) would be No.
expect_output "[3/3] icons.pak: updated"
