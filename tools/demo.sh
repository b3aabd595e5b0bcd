#!/usr/bin/env bash
# The demo: what the patcher does with an update, step by step, on a built-in example in a
# scratch directory. A publisher packs and compresses game files; the patcher compares the
# lists, decodes the downloads, and unpacks the package below the game directory.
set -euo pipefail
BIN=$(cd "$1" && pwd)
TOOL="$BIN/orvane-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

step() {
    printf '\n== %s\n' "$*"
}
run() {
    printf '$ orvane-tool %s\n' "$*"
    "$TOOL" "$@" 2>&1 | sed 's/^/  /'
    return "${PIPESTATUS[0]}"
}
HELP=$("$TOOL" --help)
has_command() {
    grep -q "^  $1 " <<< "$HELP"
}

step "The publisher's new game files"
mkdir -p src/data/sound
for i in $(seq 1 2000); do printf 'tile %d grass water rock\r\n' "$i"; done > src/data/map01.dat
head -c 300000 /dev/urandom > src/data/sound/bgm.dat
printf 'Orvane patch 2: new map, new music.\r\n' > src/readme.txt
(cd src && find . -type f -printf '  %P (%s bytes)\n' | sort)

step "A package for the map and the music (one \"C\" entry installs both)"
mkdir server
run pack server/maps.pak 'data\map01.dat=src/data/map01.dat' 'data\sound\bgm.dat=src/data/sound/bgm.dat'
run list server/maps.pak
gzip -9 -n -c server/maps.pak > server/maps.gz
gzip -9 -n -c src/readme.txt > server/readme.gz
rm server/maps.pak
printf '  compressed for the server: maps.gz (%s bytes), readme.gz (%s bytes)\n' \
    "$(stat -c %s server/maps.gz)" "$(stat -c %s server/readme.gz)"

mkdir -p game/data
printf 'Orvane patch 1.\r\n' > game/readme.txt
if has_command todo; then
    step "The update check: the server's list against the installed versions"
    printf 'ORVANE UPDATE LIST\r\nC maps.gz maps.pak 2 %s\r\nE readme.gz readme.txt 2 %s\r\n' \
        "$(stat -c %s server/maps.gz)" "$(stat -c %s server/readme.gz)" > server/update3.dat
    printf 'AVWSEN\r\nreadme.txt 1\r\n' > game/update2.dat
    printf '  update3.dat (server):\n'
    sed 's/\r$//; s/^/    /' server/update3.dat
    printf '  update2.dat (installed):\n'
    sed 's/\r$//; s/^/    /' game/update2.dat
    run todo server/update3.dat game/update2.dat
fi

step "Installing: each download is gunzipped, the package unpacked below the game directory"
run gunzip server/readme.gz game/readme.txt
run gunzip server/maps.gz game/maps.pak
run unpack game/maps.pak game
rm game/maps.pak
(cd game && find . -type f -printf '  %P (%s bytes)\n' | sort)
for f in data/map01.dat data/sound/bgm.dat readme.txt; do
    cmp -s "src/$f" "game/$f" && printf '  %s: identical to the published file\n' "$f"
done

step "Damaged or hostile input is refused, never half-installed"
cp server/readme.gz bad.gz
printf '\xff' | dd of=bad.gz bs=1 seek=20 conv=notrunc status=none
run gunzip bad.gz out.bin || true
printf '\x1f\x8b\x09\x00' > bad-header.gz
run gunzip bad-header.gz out.bin || true
# A package whose first member tries to climb out of the game directory.
{
    printf 'EVILgood'
    printf '\x02\x00\x00\x00'; head -c 85 /dev/zero
    printf '\x00\x00\x00\x00\x04\x00\x00\x00\x0d..\\..\\autorun'; head -c 67 /dev/zero
    printf '\x04\x00\x00\x00\x08\x00\x00\x00\x08safe.txt'; head -c 72 /dev/zero
    head -c $((98 * 89)) /dev/zero
} > hostile.pak
run list hostile.pak
mkdir -p jail/game
run unpack hostile.pak jail/game
(cd jail && find . -type f -printf '  written: %P\n')
printf '\nDone.\n'
