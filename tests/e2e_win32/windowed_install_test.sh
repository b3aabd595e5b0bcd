#!/usr/bin/env bash
# The windowed program: a fresh install into an empty game directory over HTTP, with the
# window played by the demo's hands (ORVANE_DEMO_AUTORUN: the server dialog confirmed, update
# and start pressed by clicks posted to the window); then the files, update2.dat and the
# launcher's start are checked.
source "$(dirname "$0")/../e2e/lib.bash"

http_root
root=$HTTP_ROOT
mkdir src
printf 'level %.0s' $(seq 1 800) >src/level.dat
printf 'plain\r\n' >src/notes.txt
new_list "$root"
publish_e "$root" 'data\level.dat' 1 src/level.dat
publish_o "$root" 'notes.txt' 1 src/notes.txt

new_game game "Web $HTTP_HOST 80 5000 none"
cp -r "$(dirname "$0")/../../resources/skin/FTP" game/
cp "$ORVANE_HELPER" game/PlayGate.exe
record="Z:$(pwd | tr / '\\')\\started"
printf '[EXECUTE]\r\nEXEFILE=PlayGate.exe args %s sss\r\n' "$record" >game/FtpConfig.ini

STATUS=0
ORVANE_DEMO_AUTORUN=1 timeout 150 "$ORVANE" --dir game >out.log 2>&1 || STATUS=$?
expect_status 0
grep -qxF 'demo: pressing update' out.log || fail "update was not pressed"
grep -qxF 'demo: pressing start' out.log || fail "start was not pressed"
! grep -q '^demo: error box' out.log || fail "an error box was shown"
expect_same game/data/level.dat src/level.dat
expect_same game/notes.txt src/notes.txt
expect_list game AVWSEN '' 'data\level.dat 1' 'notes.txt 1'
for _ in $(seq 1 150); do
    [ -s started ] && break
    sleep 0.2
done
[ -s started ] || fail "the launcher was not started"
tr '\0' '\n' <started | grep -qxF sss || fail "launcher arguments: $(tr '\0' ' ' <started)"
