#!/usr/bin/env bash
# Repair of package members over HTTP: --verify names a damaged and a missing member with
# their package (exit status 5); --force fetches only the package that holds them (counted in
# nginx's access log), keeps the untouched package and the other files, and mends both.
source "$(dirname "$0")/lib.bash"

http_root
keygen publisher
mkdir -p src/maps src/sounds src/data
for n in 1 2 3; do
    head -c 5000 /dev/urandom >"src/maps/map$n.bin"
    head -c 4000 /dev/urandom >"src/sounds/s$n.wav"
done
head -c 3000 /dev/urandom >src/data/file.bin
"$TOOL" publish src "$HTTP_ROOT/out" --package maps --package sounds --sign publisher.secret \
    >/dev/null
grep -q 'member-sha256=' "$HTTP_ROOT/out/update3.dat" || fail "the list records no members"
new_game game "Web $HTTP_HOST/out 80 5000 none"
trust_game game publisher
patch game
expect_status 0
patch game --verify
expect_status 0
expect_output "verify: 0 files differ from the update list"

# One member changed in place (same size), one removed.
printf 'X' | dd of=game/maps/map2.bin bs=1 seek=10 conv=notrunc status=none
rm game/maps/map3.bin
cp game/update2.dat before.list
patch game --verify
expect_status 5
expect_output 'verify: maps\map2.bin (from the package maps\__package1.pak) differs from the update list'
expect_output 'verify: maps\map3.bin (from the package maps\__package1.pak) is missing'
expect_output "verify: 2 files differ from the update list; orvane --headless --force repairs them"
expect_same game/update2.dat before.list

requests_settled
before=$(requests | wc -l)
patch game --force
expect_status 0
for n in 1 2 3; do
    expect_same "game/maps/map$n.bin" "src/maps/map$n.bin"
    expect_same "game/sounds/s$n.wav" "src/sounds/s$n.wav"
done
expect_same game/update2.dat before.list
requests_settled
fetched=$(requests | tail -n +$((before + 1)) | grep -v -e '/update3.dat$' -e '/update3.sig$' |
    sort | tr '\n' ' ')
expected=$(awk -v base="/$TEST_NAME/out/" '$3 == "maps\\__package1.pak" { print base $2 }' \
    "$HTTP_ROOT/out/update3.dat" | tr '\n' ' ')
[ -n "$expected" ] && [ "$fetched" = "$expected" ] || fail "the repair fetched: $fetched"
expect_output '[3/3] sounds\__package1.pak: already installed, kept'
patch game --verify
expect_status 0
