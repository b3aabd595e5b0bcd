#!/usr/bin/env bash
# Delta update over FTP: a changed large file is rebuilt from the chunks the player has and
# the few fetched from orvane-chunks/; a damaged chunk on the server makes the patcher fetch
# the whole file, and the file installed is the published one either way.
source "$(dirname "$0")/lib.bash"
need_ftp

mkdir -p src/data
head -c $((4 << 20)) /dev/urandom >src/data/big.dat
printf 'plain text\r\n' >src/readme.txt
root=$(ftp_root 1)
serve() { ftp_publish "$root" --plain '*.txt'; }
serve
new_game game "$(ftp_line 1 Ftp)"
patch game --yes
expect_status 0
expect_same game/data/big.dat src/data/big.dat

# 1 MiB overwritten in the middle: the chunks around it are fetched, not the 4 MiB.
head -c $((1 << 20)) /dev/urandom | dd of=src/data/big.dat bs=1 seek=$((2 << 20)) conv=notrunc status=none
serve
whole=$(ls "$root" | grep -E '^data\+big\.dat(\.gz)?$')
chmod a-r "$root/$whole"  # a fetch of the whole file would fail: only the chunks can do it
patch game --yes
expect_status 0
expect_same game/data/big.dat src/data/big.dat
[ -z "$(find game -name '*.orvane-*')" ] || fail "a temporary was left behind"
expect_list game AVWSEN '' 'data\big.dat 0000000002' 'readme.txt 0000000001'

# A damaged chunk: the whole file instead.
head -c 3000 /dev/urandom >>src/data/big.dat
serve
for chunk in "$root"/orvane-chunks/*.gz; do
    printf 'damaged' | dd of="$chunk" bs=1 seek=20 conv=notrunc status=none
done
patch game --yes
expect_status 0
expect_same game/data/big.dat src/data/big.dat
expect_list game AVWSEN '' 'data\big.dat 0000000003' 'readme.txt 0000000001'
