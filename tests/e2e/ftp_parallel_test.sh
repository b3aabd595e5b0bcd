#!/usr/bin/env bash
# Over FTP, a game of a few hundred files fetched over eight sessions at once and over the one
# session of the check: both install the same files and record the same update2.dat; a second
# publication with a few changed files fetches only those, over the sessions again.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
mkdir -p src/data
for i in $(seq 1 300); do
    head -c $((i * 37 % 9000 + 1)) /dev/urandom >"src/data/f$i.bin"
done
printf 'plain text\r\n' >src/readme.txt
head -c 300000 /dev/urandom >src/big.bin
publish() {
    new_list "$root"
    for i in $(seq 1 300); do
        publish_e "$root" "data\\f$i.bin" "$1" "src/data/f$i.bin"
    done
    publish_o "$root" 'readme.txt' 1 src/readme.txt
    publish_e "$root" 'big.bin' "$1" src/big.bin
}
publish 1

for parallel in 8 1; do
    new_game "game$parallel" "$(ftp_line 1 Live)"
    printf '[FTP]\r\nPARALLEL=%s\r\n' "$parallel" >"game$parallel/FtpConfig.ini"
    patch "game$parallel"
    expect_status 0
    expect_output "files updated"
    for i in 1 150 300; do
        expect_same "game$parallel/data/f$i.bin" "src/data/f$i.bin"
    done
    expect_same "game$parallel/big.bin" src/big.bin
    leftovers=$(find "game$parallel" -name '*.orvane-*' | head -3)
    [ -z "$leftovers" ] || fail "temporaries left behind: $leftovers"
done
cmp -s game8/update2.dat game1/update2.dat || fail "the runs recorded different update2.dat"
for i in $(seq 1 300); do
    cmp -s "game8/data/f$i.bin" "src/data/f$i.bin" || fail "data/f$i.bin differs after the run"
done

# Three files change: only they are fetched, over the sessions.
for i in 7 70 200; do
    head -c 5000 /dev/urandom >"src/data/f$i.bin"
done
new_list "$root"
for i in $(seq 1 300); do
    case $i in 7 | 70 | 200) version=2 ;; *) version=1 ;; esac
    publish_e "$root" "data\\f$i.bin" "$version" "src/data/f$i.bin"
done
publish_o "$root" 'readme.txt' 1 src/readme.txt
publish_e "$root" 'big.bin' 1 src/big.bin
patch game8
expect_status 0
expect_output "3files remain to be updated"
for i in 7 70 200; do
    expect_same "game8/data/f$i.bin" "src/data/f$i.bin"
done
