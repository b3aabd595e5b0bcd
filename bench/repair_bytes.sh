#!/usr/bin/env bash
# repair_bytes.sh ORVANE ORVANE-TOOL: bytes fetched by a repair beside a full forced run, on a
# small game like the demo's (30 files: maps, sounds, textures, scripts, a readme), signed, over a
# private nginx on loopback. Two installed files are damaged; the repair is the forced run
# with the published installed-sha256= fields, the full run the same with those fields
# removed from the list (so nothing can be kept). Bytes are nginx's body bytes sent, the
# update list (fetched by the check and again by the forced run) and update3.sig included.
set -euo pipefail
orvane=$(readlink -f "${1:?ORVANE (the built program)}")
tool=$(readlink -f "${2:?ORVANE-TOOL}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'bash "$root/tests/support/nginx_stop.sh" "$work/nginx" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
bash "$root/tests/support/nginx_start.sh" "$work/nginx" 1 >/dev/null
host="127.0.0.1:$(cat "$work/nginx/port")"
www=$work/nginx/www
cd "$work"

src=$work/src
mkdir -p "$src/data/maps" "$src/data/sound" "$src/textures" "$src/scripts"
for i in $(seq -w 1 12); do
    for row in $(seq 1 200); do printf 'map %s row %d: grass water rock tree\r\n' "$i" "$row"; done \
        >"$src/data/maps/map$i.dat"
done
for i in $(seq 1 8); do head -c $((20000 + 1000 * i)) /dev/urandom >"$src/data/sound/fx$i.wav"; done
for name in grass water rock tree stone sky; do
    for row in $(seq 1 300); do printf '%s texel %d\r\n' "$name" "$row"; done >"$src/textures/$name.tex"
done
for name in quest shop guild; do printf 'script %s\r\nsay "Welcome"\r\n' "$name" >"$src/scripts/$name.txt"; done
printf 'The example game.\r\n' >"$src/readme.txt"

"$tool" keygen key.secret key.public >/dev/null
"$tool" publish "$src" "$www/signed" --sign key.secret >/dev/null
cp -r "$www/signed" "$www/plain"
sed -i 's/ installed-sha256=[0-9a-f]*//' "$www/plain/update3.dat"
rm "$www/plain/update3.sig"

# game NAME FOLDER [KEY]: a game folder on the publication FOLDER, installed.
game() {
    mkdir -p "$1"
    printf 'Web %s/%s 80 5000 none\r\nend\r\n' "$host" "$2" >"$1/isp0.dat"
    printf '0\r\n' >"$1/isp1.dat"
    [ -z "${3:-}" ] || printf '[TRUST]\r\nKEY=%s\r\n' "$(cat key.public)" >"$1/FtpConfig.ini"
    "$orvane" --headless --dir "$1" 2>/dev/null
}
damage() {
    printf 'X' | dd of="$1/data/sound/fx3.wav" bs=1 seek=10 conv=notrunc status=none
    rm "$1/textures/rock.tex"
}
# forced NAME: bytes and requests of a forced run of the game NAME.
forced() {
    : >"$work/nginx/access.log"
    "$orvane" --headless --force --dir "$1" 2>/dev/null
    awk '{ bytes += $3; n++ } END { printf "%d bytes in %d requests\n", bytes, n }' \
        "$work/nginx/access.log"
}

game repair signed key
game full plain
damage repair
damage full
served=$(awk 'NR > 1 { s += $5 } END { print s }' "$www/signed/update3.dat")
echo "game: 30 files, $served bytes served; two installed files damaged"
echo "repair (forced run, installed-sha256= kept): $(forced repair)"
echo "full forced run (no installed digests):      $(forced full)"
"$orvane" --headless --verify --dir repair 2>&1 | grep 'verify:' | tail -1
