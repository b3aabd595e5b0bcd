#!/usr/bin/env bash
# Over HTTP under a signed list: files dropped from the game leave the player's disk when
# they hold the bytes last published (a package member too), each said in a line; a
# player's own file of such a name stays; a publication that only removes files still makes
# a run; a player who skipped a publication gets the removal later.
source "$(dirname "$0")/lib.bash"

http_root
keygen publisher
mkdir -p src/data src/maps
printf 'level %.0s' $(seq 1 300) >src/data/level.dat
printf 'gone %.0s' $(seq 1 200) >src/data/gone.dat
printf 'own %.0s' $(seq 1 200) >src/data/own.dat
printf 'map one' >src/maps/one.map
printf 'map two' >src/maps/two.map
printf 'plain text\r\n' >src/readme.txt
publish() {
    "$TOOL" publish src "$HTTP_ROOT/out" --plain '*.txt' --package maps \
        --sign publisher.secret >/dev/null
}
publish
new_game game "Web $HTTP_HOST/out 80 5000 none"
trust_game game publisher
patch game
expect_status 0
expect_same game/data/gone.dat src/data/gone.dat
expect_same game/maps/two.map src/maps/two.map
cp -r game behind  # a player who skips the next publication

printf 'my own version' >game/data/own.dat
rm src/data/gone.dat src/data/own.dat src/maps/two.map
publish
grep -q 'removed-sha256=.*:data\\gone\.dat' "$HTTP_ROOT/out/update3.dat" ||
    fail "the header does not name data\\gone.dat"
# A check of the installation alone changes nothing.
patch game --verify
[ -e game/data/gone.dat ] || fail "--verify removed a file"
patch game
expect_status 0
expect_output 'data\gone.dat: removed, the game no longer uses it'
expect_output 'maps\two.map: removed, the game no longer uses it'
expect_no_output 'data\own.dat: removed, the game no longer uses it'
[ ! -e game/data/gone.dat ] || fail "data\\gone.dat is still there"
[ ! -e game/maps/two.map ] || fail "maps\\two.map is still there"
[ "$(cat game/data/own.dat)" = 'my own version' ] || fail "the player's own file was touched"
expect_same game/maps/one.map src/maps/one.map
grep -q 'gone\.dat' game/update2.dat && fail "update2.dat still records data\\gone.dat"

# Nothing left to do: no removal is said again.
patch game
expect_status 0
expect_no_output 'data\gone.dat: removed, the game no longer uses it'

# The next publication changes nothing but still names the removals for those behind.
printf 'level two %.0s' $(seq 1 300) >src/data/level.dat
publish
patch behind
expect_status 0
expect_same behind/data/level.dat src/data/level.dat
expect_output 'data\gone.dat: removed, the game no longer uses it'
expect_output 'data\own.dat: removed, the game no longer uses it'
[ ! -e behind/data/gone.dat ] && [ ! -e behind/data/own.dat ] ||
    fail "the removals did not reach a player who skipped a publication"
