#!/usr/bin/env bash
# Delta update over HTTP (one get at a time): a changed large file is rebuilt from the chunks
# the player has and the few fetched from orvane-chunks/, not fetched whole; without the
# chunk folder on the server it is fetched whole. Requests counted in nginx's access log.
source "$(dirname "$0")/lib.bash"

# patch_counted: patches the game, checks it installed the build, and sets FETCHED to the
# paths nginx served for that run.
patch_counted() {
    requests_settled
    local before
    before=$(requests | wc -l)
    patch game
    expect_status 0
    expect_same game/data/big.dat src/data/big.dat
    requests_settled
    FETCHED=$(requests | tail -n +$((before + 1)))
}

http_root
mkdir -p src/data
head -c $((4 << 20)) /dev/urandom >src/data/big.dat
printf 'plain text\r\n' >src/readme.txt
"$TOOL" publish src "$HTTP_ROOT/out" --plain '*.txt' >/dev/null
new_game game "Web $HTTP_HOST/out 80 5000 none"
printf '[HTTP]\r\nPARALLEL=1\r\n' >game/FtpConfig.ini
patch game
expect_status 0
expect_same game/data/big.dat src/data/big.dat

# 100 KiB inserted at 1 MiB.
{ head -c $((1 << 20)) src/data/big.dat; head -c $((100 << 10)) /dev/urandom
  tail -c +$(((1 << 20) + 1)) src/data/big.dat; } >big.new
mv big.new src/data/big.dat
"$TOOL" publish src "$HTTP_ROOT/out" --plain '*.txt' >/dev/null
patch_counted
echo "$FETCHED" | grep -q '/out/data+big\.dat\(\.gz\)\?$' && fail "the whole file was fetched: $FETCHED"
echo "$FETCHED" | grep -q '/out/orvane-chunks/[0-9a-f]\{64\}\.idx$' || fail "no index fetched: $FETCHED"
chunks=$(echo "$FETCHED" | grep -c '/out/orvane-chunks/[0-9a-f]\{64\}\.gz$' || true)
# The inserted bytes are random: cut at 16 KiB at least, they make at most 7 new chunks, and
# the chunks on either side of them are cut anew.
[ "$chunks" -ge 1 ] && [ "$chunks" -le 9 ] || fail "$chunks chunks fetched for a 100 KiB insertion"
[ -z "$(find game -name '*.orvane-*')" ] || fail "a temporary was left behind"
expect_list game AVWSEN '' 'data\big.dat 0000000002' 'readme.txt 0000000001'

# The server without its chunk folder: the whole file, as any patcher gets it.
head -c 5000 /dev/urandom >>src/data/big.dat
"$TOOL" publish src "$HTTP_ROOT/out" --plain '*.txt' >/dev/null
rm -r "$HTTP_ROOT/out/orvane-chunks"
patch_counted
echo "$FETCHED" | grep -q '/out/data+big\.dat\(\.gz\)\?$' ||
    fail "the whole file was not fetched without the chunk folder"
expect_list game AVWSEN '' 'data\big.dat 0000000003' 'readme.txt 0000000001'
