#!/usr/bin/env bash
# The Windows launcher swap: a new launcher arrives with the update as PlayGate.exe.tmp; the
# start puts it in place of the old one and starts it with the EXEFILE command line. The
# launchers are the test helper, which records how it was started: shown normally, from the
# setting's command line.
source "$(dirname "$0")/../e2e/lib.bash"

http_root
root=$HTTP_ROOT
# The same program with different bytes at its end: the old and the new launcher.
cp "$ORVANE_HELPER" old-launcher.exe
printf 'old' >>old-launcher.exe
cp "$ORVANE_HELPER" new-launcher.exe
printf 'new' >>new-launcher.exe
new_list "$root"
publish_o "$root" 'PlayGate.exe.tmp' 2 new-launcher.exe

new_game game "Web $HTTP_HOST 80 5000 none"
cp old-launcher.exe game/PlayGate.exe
record="Z:$(pwd | tr / '\\')\\started"
printf '[EXECUTE]\r\nEXEFILE=playgate.EXE args %s -window "two words"\r\n' "$record" >game/FtpConfig.ini

patch game
expect_status 0
expect_same game/PlayGate.exe old-launcher.exe
[ ! -e started ] || fail "started without --start"

patch game --start
expect_status 0
expect_output "starting the game"
expect_same game/PlayGate.exe new-launcher.exe
[ ! -e game/PlayGate.exe.tmp ] || fail "the waiting launcher is still there"
for _ in $(seq 1 150); do
    [ -s started ] && break
    sleep 0.2
done
[ -s started ] || fail "the launcher was not started"
# The record: show command, command line (as ANSI text, then as UTF-8), then the arguments
# after the record's name.
tr '\0' '\n' <started >started.txt
# Shown normally, as WinExec shows what it starts (SW_SHOWNORMAL is 1).
[ "$(sed -n 1p started.txt)" = 1 ] || fail "show command: $(sed -n 1p started.txt), not SW_SHOWNORMAL (1)"
# The command line: the launcher as the setting names it, in the game directory, with its
# arguments.
sed -n 2p started.txt | grep -qF "\\game\\playgate.EXE\" args " || fail "command line: $(sed -n 2p started.txt)"
grep -qxF -- '-window' started.txt || fail "arguments: $(cat started.txt)"
grep -qxF -- 'two words' started.txt || fail "arguments: $(cat started.txt)"

# A waiting launcher that is not the one the list names is neither put in place nor
# started: the player is told, it is removed, update2.dat forgets it, the launcher already
# installed is started, and the next run fetches the genuine one again.
cp "$ORVANE_HELPER" newer-launcher.exe
printf 'newer' >>newer-launcher.exe
new_list "$root"
publish_o "$root" 'PlayGate.exe.tmp' 3 newer-launcher.exe
digest=$(sha256sum <newer-launcher.exe | cut -c1-64)
sed -i "\$s/\r\$/ sha256=$digest installed-sha256=$digest\r/" "$root/update3.dat"
patch game
expect_status 0
expect_same game/PlayGate.exe.tmp newer-launcher.exe
cp "$ORVANE_HELPER" game/PlayGate.exe.tmp
printf 'tampered' >>game/PlayGate.exe.tmp
rm -f started
patch game --start
grep -qF "PlayGate.exe.tmp does not match the update list, so it was not put in place and has been removed" \
    out.log || fail "the player was not told of the refused launcher"
[ ! -e game/PlayGate.exe.tmp ] || fail "the refused launcher is still there"
expect_same game/PlayGate.exe new-launcher.exe
for _ in $(seq 1 150); do
    [ -s started ] && break
    sleep 0.2
done
[ -s started ] || fail "the installed launcher was not started"
! grep -qi 'playgate.exe.tmp' game/update2.dat || fail "update2.dat still records the launcher"
patch game
expect_status 0
expect_output "[1/1] PlayGate.exe.tmp: updated"
expect_same game/PlayGate.exe.tmp newer-launcher.exe
