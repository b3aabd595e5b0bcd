#!/usr/bin/env bash
# Over FTP: the first server refuses, the second serves a fresh install (gzip files, a plain
# file, a package, the news page); a second publication changes one file; then nothing is
# left to update; then a forced run fetches everything again.
source "$(dirname "$0")/lib.bash"
need_ftp

root=$(ftp_root 1)
mkdir src
printf 'map data %.0s' $(seq 1 500) >src/map.dat
head -c 70000 /dev/urandom >src/music.bin
printf 'plain text\r\n' >src/readme.txt
printf 'member one\r\n' >src/m1.txt
head -c 5000 /dev/urandom >src/m2.bin
printf '<html><body>news</body></html>' >"$root/bulletin.htm"
new_list "$root"
publish_e "$root" 'data\map.dat' 1 src/map.dat
publish_e "$root" 'data\sound\music.bin' 1 src/music.bin
publish_o "$root" 'readme.txt' 1 src/readme.txt
publish_c "$root" 'pack.pak' 1 'data\m1.txt=src/m1.txt' 'data\deep\m2.bin=src/m2.bin'

new_game game "$(refusing_ftp_line Dead)" "$(ftp_line 1 Live)"
patch game
expect_status 0
expect_output "server: Dead"
expect_output "4files remain to be updated"
expect_output "[4/4] pack.pak: updated"
expect_output "files updated"
expect_same game/data/map.dat src/map.dat
expect_same game/data/sound/music.bin src/music.bin
expect_same game/readme.txt src/readme.txt
expect_same game/data/m1.txt src/m1.txt
expect_same game/data/deep/m2.bin src/m2.bin
expect_same game/bulletin.htm "$root/bulletin.htm"
expect_same game/update3.dat "$root/update3.dat"
[ ! -e game/pack.pak ] || fail "the package file was left behind"
[ ! -e game/data_map.dat.gz ] || fail "the download of an E entry was left behind"
expect_list game AVWSEN '' 'data\map.dat 1' 'data\sound\music.bin 1' 'readme.txt 1' 'pack.pak 1'

# A new version of one file: only that one is fetched, its line changed in place.
printf 'map data, version two %.0s' $(seq 1 300) >src/map.dat
new_list "$root"
publish_e "$root" 'data\map.dat' 2 src/map.dat
publish_e "$root" 'data\sound\music.bin' 1 src/music.bin
publish_o "$root" 'readme.txt' 1 src/readme.txt
publish_c "$root" 'pack.pak' 1 'data\m1.txt=src/m1.txt' 'data\deep\m2.bin=src/m2.bin'
patch game
expect_status 0
expect_output "1file remain to be updated"
expect_output "[1/1] data\\map.dat: updated"
expect_same game/data/map.dat src/map.dat
expect_list game AVWSEN '' 'data\map.dat 2' 'data\sound\music.bin 1' 'readme.txt 1' 'pack.pak 1'

# Nothing to update: update2.dat is not written again.
touch -d '2001-01-01 00:00' game/update2.dat
patch game
expect_status 0
expect_output "No files updateing needed"
[ "$(stat -c %Y game/update2.dat)" = "$(date -d '2001-01-01 00:00' +%s)" ] ||
    fail "update2.dat was rewritten with nothing to update"

# A forced run: every file again, the local list rebuilt from its header.
rm game/data/sound/music.bin
patch game --force
expect_status 0
expect_output "[4/4] pack.pak: updated"
expect_same game/data/sound/music.bin src/music.bin
expect_list game AVWSEN '' 'data\map.dat 2' 'data\sound\music.bin 1' 'readme.txt 1' 'pack.pak 1'
