#!/usr/bin/env bash
# --verify and names from the update list: a local name that leads outside the game folder
# is reported as refused, the same whether a file is there or not (so the list learns nothing
# about the machine), and names are printed without their control bytes. A name with a leading
# separator is below the game folder, as AppDir is put in front of it: /etc/hostname is the
# game's etc/hostname, never the system's.
source "$(dirname "$0")/lib.bash"

http_root
printf 'notes\r\n' >notes.txt
digest=$(sha256sum notes.txt | cut -d' ' -f1)
size=$(stat -c %s notes.txt)
cp notes.txt "$HTTP_ROOT/notes.txt"
line() {
    printf 'O notes.txt %s 1 %s sha256=%s installed-sha256=%s\r\n' "$1" "$size" "$digest" "$digest"
}
{
    printf 'ORVANE UPDATE LIST\r\n'
    line 'notes.txt'
    line '..\secret.txt'
    line '/etc/hostname'
    line 'notes.txt:stream'
    line $'gone\e[2J.txt'
} >"$HTTP_ROOT/update3.dat"

new_game game "Web $HTTP_HOST 80 5000 none"
cp notes.txt game/notes.txt
mkdir game/etc && cp notes.txt game/etc/hostname
printf 'AVWSEN\r\nnotes.txt 1\r\n' >game/update2.dat

for secret in present absent; do
    if [ "$secret" = present ]; then
        cp notes.txt secret.txt  # where ..\secret.txt lands, holding the listed bytes
    else
        rm -f secret.txt
    fi
    patch game --verify
    expect_status 5
    expect_output 'verify: ..\secret.txt is refused: the update list names a file outside the game folder or one Windows cannot make'
    expect_output 'verify: notes.txt:stream is refused: the update list names a file outside the game folder or one Windows cannot make'
    grep -q 'hostname' out.log && fail "/etc/hostname was not taken as the game's own file"
    expect_output 'verify: gone?[2J.txt is missing'
    expect_output 'verify: 1 file differs from the update list; orvane --headless --force repairs them'
    expect_output 'verify: 2 lines of the update list refused; the update server'"'"'s operator must correct the list'
    grep -q $'\e' out.log && fail "an escape byte reached the console"
    cp out.log "out-$secret.log"
done
cmp -s out-present.log out-absent.log || fail "the output tells whether ..\\secret.txt exists:
$(diff out-present.log out-absent.log)"
exit 0
