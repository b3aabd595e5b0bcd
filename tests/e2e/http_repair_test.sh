#!/usr/bin/env bash
# Repair over HTTP: --verify names the installed files that differ from the list (exit
# status 5) and changes nothing; --force then fetches exactly the two damaged files (counted
# in nginx's access log) and keeps the others.
source "$(dirname "$0")/lib.bash"

http_root
keygen publisher
mkdir -p src/data
for n in 1 2 3 4 5; do
    head -c 3000 /dev/urandom >"src/data/file$n.bin"
done
printf 'plain text\r\n' >src/readme.txt
"$TOOL" publish src "$HTTP_ROOT/out" --plain '*.txt' --sign publisher.secret >/dev/null
new_game game "Web $HTTP_HOST/out 80 5000 none"
trust_game game publisher
patch game
expect_status 0

# Clean: nothing differs.
patch game --verify
expect_status 0
expect_output "verify: 0 files differ from the update list"

# Two damaged files: one changed in place (same size), one removed.
printf 'X' | dd of=game/data/file2.bin bs=1 seek=100 conv=notrunc status=none
rm game/readme.txt
cp game/update2.dat before.list
patch game --verify
expect_status 5
expect_output 'verify: data\file2.bin differs from the update list'
expect_output "verify: readme.txt is missing"
expect_output "verify: 2 files differ from the update list; orvane --headless --force repairs them"
expect_same game/update2.dat before.list

# The log is shared: only this test's lines count, and those before this point are told
# apart by their count.
requests_settled
before=$(requests | wc -l)
patch game --force
expect_status 0
expect_same game/data/file2.bin src/data/file2.bin
expect_same game/readme.txt src/readme.txt
expect_same game/update2.dat before.list
requests_settled
fetched=$(requests | tail -n +$((before + 1)) | grep -v -e '/update3.dat$' -e '/update3.sig$' |
    sort | tr '\n' ' ')
# The served names of the two damaged files, as the list gives them.
expected=$(awk -v base="/$TEST_NAME/out/" '$3 == "data\\file2.bin" || $3 == "readme.txt" {
    print base $2 }' "$HTTP_ROOT/out/update3.dat" | sort | tr '\n' ' ')
[ -n "$expected" ] && [ "$fetched" = "$expected" ] ||
    fail "the repair fetched: $fetched"
expect_output '[1/6] data\file1.bin: already installed, kept'
