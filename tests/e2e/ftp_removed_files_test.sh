#!/usr/bin/env bash
# Over FTP: a file dropped from the game is removed from the player's disk and update2.dat,
# even when the publication changes nothing else; one the player changed stays.
source "$(dirname "$0")/lib.bash"
need_ftp

mkdir -p src/data
printf 'level %.0s' $(seq 1 300) >src/data/level.dat
printf 'gone %.0s' $(seq 1 200) >src/data/gone.dat
printf 'own %.0s' $(seq 1 200) >src/data/own.dat
root=$(ftp_root 1)
serve() { ftp_publish "$root"; }
serve
new_game game "$(ftp_line 1 Ftp)"
patch game --yes
expect_status 0
expect_list game AVWSEN '' 'data\gone.dat 0000000001' 'data\level.dat 0000000001' \
    'data\own.dat 0000000001'

printf 'changed by the player' >game/data/own.dat
rm src/data/gone.dat src/data/own.dat
serve
patch game --yes
expect_status 0
expect_output 'data\gone.dat: removed, the game no longer uses it'
expect_no_output 'data\own.dat: removed, the game no longer uses it'
[ ! -e game/data/gone.dat ] || fail "data\\gone.dat is still there"
[ "$(cat game/data/own.dat)" = 'changed by the player' ] || fail "the player's own file was touched"
expect_list game AVWSEN '' 'data\level.dat 0000000001' 'data\own.dat 0000000001'
