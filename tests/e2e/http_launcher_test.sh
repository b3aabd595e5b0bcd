#!/usr/bin/env bash
# A new game launcher arrives with the update; --start puts it in place of the old one and
# starts it with its command line, without a shell. The stub launchers record how they were
# started.
source "$(dirname "$0")/lib.bash"

# expect_started LINE: a stub launcher recorded LINE (it starts on its own, so it is waited for).
expect_started() {
    for _ in $(seq 1 100); do
        [ -s started ] && break
        sleep 0.1
    done
    [ "$(cat started 2>/dev/null)" = "$1" ] || fail "started as '$(cat started 2>/dev/null)'"
}

http_root
root=$HTTP_ROOT
cat >new-launcher <<STUB
#!/usr/bin/env bash
printf 'new %s\n' "\$*" >"$SCRATCH/started"
STUB
new_list "$root"
publish_o "$root" 'PlayGate.exe.tmp' 2 new-launcher

new_game game "Web $HTTP_HOST 80 5000 none"
cat >game/PlayGate.exe <<STUB
#!/usr/bin/env bash
printf 'old %s\n' "\$*" >"$SCRATCH/started"
STUB
chmod 755 game/PlayGate.exe

# Without --start nothing is started.
patch game
expect_status 0
[ ! -e started ] || fail "started without --start"

# The list is up to date, the launcher waits beside the old one: --start swaps and starts it.
patch game --start
expect_status 0
expect_output "starting the game"
expect_same game/PlayGate.exe new-launcher
[ ! -e game/PlayGate.exe.tmp ] || fail "the waiting launcher is still there"
[ ! -e game/PlayGate.tmp ] || fail "the backup is still there"
[ -x game/PlayGate.exe ] || fail "the new launcher is not executable"
expect_started "new sss"

# An EXEFILE setting gives the command line.
rm started
printf '[EXECUTE]\r\nEXEFILE=playgate.EXE -window "two words"\r\n' >game/FtpConfig.ini
patch game --start
expect_status 0
expect_started "new -window two words"

# A waiting launcher that is not the one the list names is neither put in place nor
# started: the player is told, it is removed, update2.dat forgets it, and the next run
# fetches the genuine one again.
new_list "$root"
publish_o "$root" 'PlayGate.exe.tmp' 3 new-launcher
sed -i "\$s/\r\$/ sha256=$(sha256sum <new-launcher | cut -c1-64) installed-sha256=$(
    sha256sum <new-launcher | cut -c1-64)\r/" "$root/update3.dat"
cp new-launcher expected-launcher
cp game/PlayGate.exe installed-launcher
rm -f started
patch game
expect_status 0
expect_same game/PlayGate.exe.tmp new-launcher
printf '#!/usr/bin/env bash\nprintf "tampered\\n" >"%s/started"\n' "$SCRATCH" >game/PlayGate.exe.tmp
patch game --start
expect_output "The new game launcher $SCRATCH/game/PlayGate.exe.tmp does not match the update list, so it was not put in place and has been removed; the game launcher already installed is started instead. Please start the updater again to download the new launcher, and tell the game's operator if this goes on."
[ ! -e game/PlayGate.exe.tmp ] || fail "the refused launcher is still there"
expect_same game/PlayGate.exe installed-launcher
expect_started "new -window two words"
! grep -qi 'playgate.exe.tmp' game/update2.dat || fail "update2.dat still records the launcher"
patch game
expect_status 0
expect_output "[1/1] PlayGate.exe.tmp: updated"
expect_same game/PlayGate.exe.tmp new-launcher
