#!/usr/bin/env bash
# Delta update over HTTP with the default settings (files fetched ahead, several gets at
# once): a changed large file is rebuilt from the chunks the player has and the chunks
# fetched several at once, never fetched whole, while the other changed files are fetched
# ahead; with damaged chunks on the server it is fetched whole at its turn.
source "$(dirname "$0")/lib.bash"

http_root
mkdir -p src/data
head -c $((6 << 20)) /dev/urandom >src/data/big.dat
for n in 1 2 3 4 5; do printf "small $n %.0s" $(seq 1 100) >"src/data/s$n.dat"; done
"$TOOL" publish src "$HTTP_ROOT/out" >/dev/null
new_game game "Web $HTTP_HOST/out 80 5000 none"
patch game
expect_status 0
expect_same game/data/big.dat src/data/big.dat

# 2 MiB inserted at 1 MiB: some 32 chunks, more than one window of them, and the small files.
{ head -c $((1 << 20)) src/data/big.dat; head -c $((2 << 20)) /dev/urandom
  tail -c +$(((1 << 20) + 1)) src/data/big.dat; } >big.new
mv big.new src/data/big.dat
for n in 1 2 3 4 5; do printf "changed $n %.0s" $(seq 1 100) >"src/data/s$n.dat"; done
"$TOOL" publish src "$HTTP_ROOT/out" >/dev/null
requests_settled
before=$(requests | wc -l)
patch game
expect_status 0
expect_same game/data/big.dat src/data/big.dat
for n in 1 2 3 4 5; do expect_same "game/data/s$n.dat" "src/data/s$n.dat"; done
requests_settled
fetched=$(requests | tail -n +$((before + 1)))
echo "$fetched" | grep -q '/out/data+big\.dat\(\.gz\)\?$' && fail "the whole file was fetched"
chunks=$(echo "$fetched" | grep -c '/out/orvane-chunks/[0-9a-f]\{64\}\.gz$' || true)
[ "$chunks" -ge 20 ] && [ "$chunks" -le 50 ] || fail "$chunks chunks fetched for a 2 MiB insertion"
[ "$(echo "$fetched" | grep -c '/out/orvane-chunks/[0-9a-f]\{64\}\.idx$')" -eq 1 ] ||
    fail "the index was not fetched exactly once"
[ "$(echo "$fetched" | grep -c '/out/data+s[1-5]\.dat\.gz$')" -eq 5 ] || fail "small files: $fetched"
[ -z "$(find game -name '*.orvane-*')" ] || fail "a temporary was left behind"

# Damaged chunks: the whole file, fetched at its turn.
head -c 70000 /dev/urandom >>src/data/big.dat
"$TOOL" publish src "$HTTP_ROOT/out" >/dev/null
for chunk in "$HTTP_ROOT"/out/orvane-chunks/*.gz; do
    printf 'damaged' | dd of="$chunk" bs=1 seek=20 conv=notrunc status=none
done
requests_settled
before=$(requests | wc -l)
patch game
expect_status 0
expect_same game/data/big.dat src/data/big.dat
requests_settled
requests | tail -n +$((before + 1)) | grep -q '/out/data+big\.dat\(\.gz\)\?$' ||
    fail "the whole file was not fetched after damaged chunks"
[ -z "$(find game -name '*.orvane-*')" ] || fail "a temporary was left behind"
