#!/usr/bin/env bash
# Repair over HTTP: --verify names the installed files that differ from the list, package
# members among them with their package (exit status 5), and changes nothing; --force then
# fetches exactly the two damaged files and the one package that holds damaged members
# (counted in nginx's access log) and keeps the others, the untouched package too.
source "$(dirname "$0")/lib.bash"

http_root
keygen publisher
mkdir -p src/data src/maps src/sounds
for n in 1 2 3 4 5; do
    head -c 3000 /dev/urandom >"src/data/file$n.bin"
done
for n in 1 2 3; do
    head -c 5000 /dev/urandom >"src/maps/map$n.bin"
    head -c 4000 /dev/urandom >"src/sounds/s$n.wav"
done
printf 'plain text\r\n' >src/readme.txt
"$TOOL" publish src "$HTTP_ROOT/out" --plain '*.txt' --package maps --package sounds \
    --sign publisher.secret >/dev/null
new_game game "Web $HTTP_HOST/out 80 5000 none"
trust_game game publisher
patch game
expect_status 0

# Clean: nothing differs.
patch game --verify
expect_status 0
expect_output "verify: 0 files differ from the update list"

# Two damaged files and two damaged members of one package: one of each changed in place
# (same size), one of each removed.
printf 'X' | dd of=game/data/file2.bin bs=1 seek=100 conv=notrunc status=none
rm game/readme.txt
printf 'X' | dd of=game/maps/map2.bin bs=1 seek=10 conv=notrunc status=none
rm game/maps/map3.bin
cp game/update2.dat before.list
patch game --verify
expect_status 5
expect_output 'verify: data\file2.bin differs from the update list'
expect_output "verify: readme.txt is missing"
expect_output 'verify: maps\map2.bin (from the package maps\__package1.pak) differs from the update list'
expect_output 'verify: maps\map3.bin (from the package maps\__package1.pak) is missing'
expect_output "verify: 4 files differ from the update list; orvane --headless --force repairs them"
expect_same game/update2.dat before.list

# The log is shared: only this test's lines count, and those before this point are told
# apart by their count.
requests_settled
before=$(requests | wc -l)
patch game --force
expect_status 0
for n in 1 2 3 4 5; do
    expect_same "game/data/file$n.bin" "src/data/file$n.bin"
done
for n in 1 2 3; do
    expect_same "game/maps/map$n.bin" "src/maps/map$n.bin"
    expect_same "game/sounds/s$n.wav" "src/sounds/s$n.wav"
done
expect_same game/readme.txt src/readme.txt
expect_same game/update2.dat before.list
requests_settled
fetched=$(fetched_since "$before")
# The served names of the two damaged files and of the package, as the list gives them.
expected=$(awk -v base="/$TEST_NAME/out/" '$3 == "data\\file2.bin" || $3 == "readme.txt" ||
    $3 == "maps\\__package1.pak" { print base $2 }' "$HTTP_ROOT/out/update3.dat" | sort |
    tr '\n' ' ')
[ -n "$expected" ] && [ "$fetched" = "$expected" ] ||
    fail "the repair fetched: $fetched"
expect_output '[1/8] data\file1.bin: already installed, kept'
expect_output '[8/8] sounds\__package1.pak: already installed, kept'
patch game --verify
expect_status 0
