#!/usr/bin/env bash
# --start starts the game only when the install is up to date: a check that fetched no list
# and a run that left an entry not applied end with their statuses and start nothing.
source "$(dirname "$0")/lib.bash"

http_root
root=$HTTP_ROOT
printf 'first file\n' >a.txt
printf 'second file, larger than its list says\n' >b.txt

new_game game "Web $HTTP_HOST 80 5000 none"
cat >game/PlayGate.exe <<STUB
#!/usr/bin/env bash
printf 'started %s\n' "\$*" >"$SCRATCH/started"
STUB
chmod 755 game/PlayGate.exe

# No update3.dat on the server: the check fails.
patch game --start
expect_status 4
expect_no_output "starting the game"
[ ! -e started ] || fail "started after a check that fetched no list"

# A list whose second entry is wrongly sized: the run ends not up to date.
new_list "$root"
publish_o "$root" 'a.txt' 2 a.txt
cp b.txt "$root/b.txt"
printf 'O b.txt b.txt 2 5\r\n' >>"$root/update3.dat"
patch game --start
expect_status 5
expect_output "the install is not up to date (exit status 5)"
expect_no_output "starting the game"
[ ! -e started ] || fail "started after a run that left an entry not applied"

# The same game once the list is right: started, so the refusals above were the rule's.
new_list "$root"
publish_o "$root" 'a.txt' 2 a.txt
publish_o "$root" 'b.txt' 2 b.txt
patch game --start
expect_status 0
expect_output "starting the game"
for _ in $(seq 1 100); do
    [ -s started ] && break
    sleep 0.1
done
[ -s started ] || fail "not started once up to date"
