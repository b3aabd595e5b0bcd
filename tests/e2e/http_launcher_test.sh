#!/usr/bin/env bash
# A new game launcher arrives with the update; --start puts it in place of the old one and
# starts it with its command line, without a shell. The stub launchers record how they were
# started.
source "$(dirname "$0")/lib.bash"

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
for _ in $(seq 1 100); do
    [ -s started ] && break
    sleep 0.1
done
[ "$(cat started 2>/dev/null)" = "new sss" ] || fail "started as '$(cat started 2>/dev/null)'"

# An EXEFILE setting gives the command line.
rm started
printf '[EXECUTE]\r\nEXEFILE=playgate.EXE -window "two words"\r\n' >game/FtpConfig.ini
patch game --start
expect_status 0
for _ in $(seq 1 100); do
    [ -s started ] && break
    sleep 0.1
done
[ "$(cat started 2>/dev/null)" = "new -window two words" ] ||
    fail "started as '$(cat started 2>/dev/null)'"
