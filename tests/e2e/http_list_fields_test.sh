#!/usr/bin/env bash
# Against nginx: a sixth field that is no digest (a comment, a build tag) is ignored and the
# file installed; an update2.dat without its header line says the install state is unknown,
# keeps a file that already matches its installed-sha256= without a download and fetches the
# others.
source "$(dirname "$0")/lib.bash"

http_root
root=$HTTP_ROOT
printf 'notes\r\n' >notes.txt
printf 'map data\r\n' >map.dat
digest() { sha256sum "$1" | cut -d' ' -f1; }
{
    printf 'ORVANE UPDATE LIST\r\n'
    printf 'O notes.txt notes.txt 1 %s build-42\r\n' "$(stat -c %s notes.txt)"
    printf 'O map.dat map.dat 1 %s sha256=%s installed-sha256=%s\r\n' "$(stat -c %s map.dat)" \
        "$(digest map.dat)" "$(digest map.dat)"
} >"$root/update3.dat"
cp notes.txt map.dat "$root/"

# A comment in field 6: installed as any file.
new_game game "Web $HTTP_HOST 80 5000 none"
patch game
expect_status 0
expect_output "2files remain to be updated"
expect_output "files updated"
expect_same game/notes.txt notes.txt
expect_list game AVWSEN '' 'notes.txt 1' 'map.dat 1'

# update2.dat lost its header (cut by a crash): nothing is taken as installed; map.dat already
# matches and is kept without a download, notes.txt differs and is fetched again.
new_game repair "Web $HTTP_HOST 80 5000 none"
cp map.dat repair/map.dat
printf 'stale\r\n' >repair/notes.txt
printf 'notes.txt 1\r\nmap.dat 1\r\n' >repair/update2.dat
rm -f "$root/map.dat"  # a download of it would fail the run
patch repair
expect_status 0
grep -qF 'update2.dat is empty or damaged (it does not begin with its AVWSEN line)' out.log ||
    fail "the unknown install state is not told"
expect_no_output "No files updateing needed"
expect_same repair/notes.txt notes.txt
expect_same repair/map.dat map.dat
grep -q '^AVWSEN' repair/update2.dat || fail "update2.dat has no header: $(cat -A repair/update2.dat)"
grep -q '^map.dat 1' repair/update2.dat || fail "map.dat is not recorded: $(cat -A repair/update2.dat)"
grep -q '^notes.txt 1' repair/update2.dat || fail "notes.txt is not recorded: $(cat -A repair/update2.dat)"
exit 0
